#!/usr/bin/env bash
# The 64-bit DLL under Wine against the Linux library, in one run on one machine:
# the default pie, the twelve bars and the 4 x 250-point line graph as PNG (and as
# BMP, nearly the rendering alone), processor time per chart, each side measured
# twice in turn and its best kept. Prints the ratio DLL / Linux per chart.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash tools/build.sh >/dev/null
bash tools/windows.sh >/dev/null
cmake --build build --target pv_bench >/dev/null
export LC_ALL=C.UTF-8 WINEDEBUG=-all WINEPREFIX=${WINEPREFIX:-$root/build-wine}
wine64=/usr/lib/wine/wine64
[ -f "$WINEPREFIX/.made" ] || bash tools/windows/test.sh prefix >/dev/null
timeout 120 "$wine64" regsvr32 /s "$(echo "Z:$root/build-win64/Plotvane64.dll" | tr / '\\')"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for turn in 1 2; do
  build/bench/pv_bench --benchmark_filter='BM_Output/(pie|bars|lines)/(PNG|BMP)(/real_time/threads:1)?$' \
    --benchmark_min_time=1 --benchmark_format=json >"$out/linux$turn.json"
  timeout 600 "$wine64" build-win64/pv_dll_rate.exe Plotvane64.Draw 1 2>/dev/null | tr -d '\r' >"$out/dll$turn.txt"
done
python3 - "$out" <<'PY'
import json, pathlib, re, sys
out = pathlib.Path(sys.argv[1])
linux, dll = {}, {}
for f in out.glob("linux*.json"):
    for b in json.loads(f.read_text())["benchmarks"]:
        m = re.match(r"BM_Output/(\w+)/(PNG|BMP)", b["name"])
        key = f"{m.group(1)}/{m.group(2)}"
        linux[key] = min(linux.get(key, float("inf")), b["cpu_time"])
for f in out.glob("dll*.txt"):
    for line in f.read_text().split("\n"):
        if line.strip():
            key, micros = line.split()
            dll[key] = min(dll.get(key, float("inf")), float(micros))
print(f"{'chart':12} {'Linux us':>9} {'DLL us':>9} {'DLL/Linux':>9}")
for key in sorted(linux, key=lambda k: (k.split('/')[1] != 'PNG', k)):
    print(f"{key:12} {linux[key]:9.1f} {dll.get(key, float('nan')):9.1f} {dll.get(key, float('nan')) / linux[key]:9.2f}")
PY
