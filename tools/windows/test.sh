#!/usr/bin/env bash
# Tests Plotvane64.dll and Plotvane32.dll under Wine: tools/windows/test.sh
# [prefix] [win64] [win32], by default all three. `prefix` makes a fresh Wine prefix
# (build-wine/), which both DLLs' tests then share and may use at once (their
# names, identifiers and output folders differ): registration read back, a VBScript
# client, the C++ client built against the DLL's IDL header (byte arrays,
# BMPHandle, two objects, the class factory, failures, the typed tables of IDraw and
# IDraw2, the type library's Invoke, another apartment) and the same charts drawn by
# the Linux library and by each DLL, compared byte for byte as PNG, GIF, BMP, JPEG
# and SVG; then the server's life in a host (tests/windows/lifetime_win.cpp): eight
# threads drawing, then the process ending by itself, and unloading and loading
# again; then (64-bit only) the gallery page's VBScript and C++ code.
#
# 32-bit Wine runs under qemu's emulator where the kernel refuses 32-bit programs
# (tools/windows/i386.sh), at a minute or two for every process: the 32-bit tests
# are four Wine processes (regsvr32, the VBScript client, one C++ client run for
# registration, checks and charts, regsvr32 /u); the 64-bit ones also use `reg
# query`, JScript and a process per step. Making the prefix takes minutes for the
# same reason (its 32-bit half runs emulated). Every Wine call has a timeout; a DLL
# that cannot be tested counts as a failure, never as a pass. Expects the Linux
# build in build/ (tools/test.sh makes it).
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)

failures=0
pass() { echo "ok      $*"; }
fail() { echo "FAILED  $*"; failures=$((failures + 1)); }
check() {  # description, command...
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

bash tools/windows.sh || { echo "FAILED  building the Windows DLLs"; exit 1; }
cmake --build build --target render_charts >/dev/null || { echo "FAILED  building render_charts"; exit 1; }

export WINEDEBUG=-all
wine64=/usr/lib/wine/wine64
export WINEPREFIX=$root/build-wine
steps=("$@")
[ "${#steps[@]}" -gt 0 ] || steps=(prefix win64 win32)

# Unix path to the Wine name of the same file.
winpath() { echo "Z:${1//\//\\}"; }
# Wine's output ends its lines with CR.
run() {  # loader, timeout, program, arguments...
  local loader=$1 limit=$2
  shift 2
  timeout "$limit" "$loader" "$@" 2>/dev/null | tr -d '\r'
  return "${PIPESTATUS[0]}"
}
absent() { ! run "$wine64" 60 reg query "$1" "$2" >/dev/null; }  # key, /reg:32 or /reg:64
has_line() { grep -Fxq -- "$2" <<<"$1"; }
has_prefix() { grep -q -- "^$(sed 's/[][\.*^$/]/\\&/g' <<<"$2")" <<<"$1"; }

# The registry value "(Default)" or NAME of KEY, as `reg query` prints it.
reg_value() {  # loader, key, [name]
  local out
  if [ -n "${3:-}" ]; then
    out=$(run "$1" 60 reg query "$2" /v "$3") || return 1
  else
    out=$(run "$1" 60 reg query "$2" /ve) || return 1
  fi
  sed -n 's/^ *[^ ].*REG_SZ *//p' <<<"$out" | head -n 1
}

# The registration read back with `reg query`, a process per key (64-bit only:
# the 32-bit client reads it back itself, where every process costs minutes).
registry_by_reg_query() {
  local server
  server=$(reg_value "$loader" "$class\\InprocServer32")
  check "$dll_name: CLSID default is \"$description\"" [ "$(reg_value "$loader" "$class")" = "$description" ]
  check "$dll_name: InprocServer32 is the short path ($server)" \
    bash -c '[[ "$1" == *"~"* && "$1" != *" "* && "${1^^}" == *.DLL ]]' _ "$server"
  check "$dll_name: ThreadingModel Both" [ "$(reg_value "$loader" "$class\\InprocServer32" ThreadingModel)" = Both ]
  check "$dll_name: ProgID" [ "$(reg_value "$loader" "$class\\ProgID")" = "$progid" ]
  check "$dll_name: ProgID description" [ "$(reg_value "$loader" "HKCR\\$progid")" = "$description" ]
  check "$dll_name: ProgID Clsid" [ "$(reg_value "$loader" "HKCR\\$progid\\Clsid")" = "{$clsid}" ]
  check "$dll_name: Version 3.1" [ "$(reg_value "$loader" "$class\\Version")" = 3.1 ]
  check "$dll_name: TypeLib" [ "$(reg_value "$loader" "$class\\TypeLib")" = "{$libid}" ]
  check "$dll_name: type library registered" run "$loader" 60 reg query "HKCR\\TypeLib\\{$libid}\\3.1"
  check "$dll_name: type library registered for the neutral locale" \
    run "$loader" 60 reg query "HKCR\\TypeLib\\{$libid}\\3.1\\0\\win64"
  check "$dll_name: IDraw registered for marshalling" run "$loader" 60 reg query "HKCR\\Interface\\{$iid}"
  check "$dll_name: IDraw2 registered for marshalling" run "$loader" 60 reg query "HKCR\\Interface\\{$iid2}"

  local before after
  before=$(run "$loader" 60 reg query "$class" /s; run "$loader" 60 reg query "HKCR\\$progid" /s)
  run "$loader" 120 regsvr32 /s "$dll" >/dev/null
  after=$(run "$loader" 60 reg query "$class" /s; run "$loader" 60 reg query "HKCR\\$progid" /s)
  check "$dll_name: registering twice leaves one set of entries" [ "$before" = "$after" ]
}

# The JScript client, the C++ client's checks and the file test, a process each.
scripts_and_programs_64() {
  local js
  js=$(run "$loader" 120 cscript //nologo "$(winpath "$root/tests/windows/draw_test.js")" "$progid" "$(winpath "$out")")
  echo "$js" | sed 's/^/        js: /'
  check "JScript ran to its end" has_line "$js" "script done"
  check "JScript: ReadName" has_line "$js" "name Two"
  check "JScript: Base64Out GIF" has_prefix "$js" "base64 R0lGOD"
  check "JScript: unwritable path" has_prefix "$js" "unwritable 8000FFFF Cannot create file \"C:\\no\\such\\folder\\x.bmp\". "
  check "JScript: invalid graph type" has_line "$js" "graph type Invalid graph type."
  check "JScript wrote js.png" test -s "$out/js.png"
  check "JScript: a NaN Scale keeps the value" has_line "$js" "scale nan 2.5"
  check "JScript: Scale below 1 reads 1" has_line "$js" "scale low 1"
  check "JScript: IMAlt false at first" has_line "$js" "imalt false"
  check "JScript: SVGBar is an SVG document" has_line "$js" "svg bar true true"
  check "JScript wrote js.svg" test -s "$out/js.svg"

  local client status
  client=$(run "$loader" 300 "$build/pv_client.exe" "$progid" checks "$dll" "$(winpath "$out")")
  status=$?
  echo "$client" | sed 's/^/        client: /'
  check "C++ client: all checks pass and it ran to its end" \
    bash -c '[ "$1" = 0 ] && grep -qx "client done" <<<"$2"' _ "$status" "$client"

  local files
  files=$(run "$loader" 120 "$build/pv_file_test.exe" "$(winpath "$out")")
  status=$?
  echo "$files" | sed 's/^/        files: /'
  check "$bits-bit files read and written whole through the system's calls" \
    bash -c '[ "$1" = 0 ] && grep -qx "file test done" <<<"$2"' _ "$status" "$files"
}

# The server's life in a host: threads in the multithreaded apartment drawing on
# objects of their own, then the process ending by itself; the DLL unloaded and
# loaded again by COM and by hand. Expects test_dll's variables and $out/linux.
lifetime_tests() {
  # Per-thread objects with destructors hung the exit of multithreaded hosts: the
  # C++ runtime's support for them must not be in the DLL at all.
  check "$dll_name: no per-thread destructors linked in" \
    bash -c '! "$1-nm" "$2" | grep -Eq " _?__cxa_thread_atexit$"' _ "$triplet" "$build/$dll_name"
  local charts=(Pie Bar-vertical Line-plain) files=() chart output status started
  for chart in "${charts[@]}"; do files+=("$(winpath "$root/tests/windows/charts/$chart.chart")"); done
  if [ "$bits" = 32 ] && [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then
    echo "        $dll_name: the threads test is not run here: 32-bit Wine runs under qemu-user, where a"
    echo "        process with several threads crashes inside the emulator whatever it runs; the"
    echo "        single-threaded unload and reload cycle below runs instead"
  else
    started=$(date +%s)
    output=$(run "$loader" 60 "$build/pv_lifetime.exe" "$progid" threads 8 50 "$(winpath "$out/linux")" "${files[@]}")
    status=$?
    echo "$output" | sed 's/^/        lifetime: /'
    check "$dll_name: 8 threads drew 50 charts each like Linux, then the process ended by itself ($(($(date +%s) - started)) s, status $status)" \
      bash -c '[ "$1" = 0 ] && grep -qx "client done" <<<"$2"' _ "$status" "$output"
  fi
  output=$(run "$loader" "$limit" "$build/pv_lifetime.exe" "$progid" unload "$dll" 100 "$(winpath "$out/linux")" "${files[0]}")
  status=$?
  echo "$output" | sed 's/^/        lifetime: /'
  check "$dll_name: unloaded and loaded again, 100 load-draw-free cycles without growth" \
    bash -c '[ "$1" = 0 ] && grep -qx "client done" <<<"$2"' _ "$status" "$output"
}

# The gallery page's VBScript and C++ code (examples/cookbook/snippets.py), run as the
# page shows it: the files the gallery writes beside its page, each in a folder of its
# own, the VBScript by cscript, the C++ compiled against the DLL's header. Each must
# write the gallery's PNG, drawn by the Linux library, byte for byte. 64-bit only:
# under the emulator each of these 42 processes would take minutes.
cookbook_tests() {
  local gallery=$out/gallery file name folder output status started
  started=$(date +%s)
  if ! PYTHONPATH="$root/build/python" python3 "$root/examples/gallery.py" "$gallery" >/dev/null; then
    fail "the gallery and its code written on Linux"
    return
  fi
  for file in "$gallery"/code/*.vbs; do
    name=$(basename "$file" .vbs)
    if grep -q "ChrW(" "$file"; then
      echo "        $name.vbs is not run here: Wine 8's VBScript has no ChrW (error 445), which writes"
      echo "        its text; the C++ program below draws the same chart through the DLL"
      continue
    fi
    folder=$out/cookbook/vbs/$name
    mkdir -p "$folder"
    cp "$file" "$folder/"
    output=$(cd "$folder" && run "$loader" "$limit" cscript //nologo "$name.vbs")
    [ -z "$output" ] || echo "$output" | sed "s/^/        $name.vbs: /"
    check "the gallery's VBScript for $name draws its picture" cmp -s "$folder/$name.png" "$gallery/$name.png"
  done
  for file in "$gallery"/code/*.cpp; do
    name=$(basename "$file" .cpp)
    folder=$out/cookbook/cpp/$name
    mkdir -p "$folder"
    if ! "$triplet-g++-posix" -std=c++17 -I"$build" -o "$folder/$name.exe" "$file" -static -lole32 -loleaut32 -luuid; then
      fail "the gallery's C++ for $name compiles"
      continue
    fi
    output=$(cd "$folder" && run "$loader" "$limit" "./$name.exe")
    status=$?
    [ -z "$output" ] || echo "$output" | sed "s/^/        $name.exe: /"
    check "the gallery's C++ for $name draws its picture (status $status)" \
      bash -c '[ "$1" = 0 ] && cmp -s "$2" "$3"' _ "$status" "$folder/$name.png" "$gallery/$name.png"
  done
  echo "        the gallery's code under Wine took $(($(date +%s) - started)) s"
}

# A fresh prefix, with 32-bit programs made runnable first (qemu where the kernel
# refuses them): without them its 32-bit half would be missing.
make_prefix() {
  if ! bash tools/windows/i386.sh; then
    fail "this machine cannot run 32-bit programs: Plotvane32.dll cannot be tested"
    return
  fi
  rm -rf "$WINEPREFIX"
  local started
  started=$(date +%s)
  if ! timeout 900 "$wine64" wineboot -i >/dev/null 2>&1 || ! timeout 300 wineserver -w; then
    fail "making the Wine prefix"
    return
  fi
  touch "$WINEPREFIX/.made"
  echo "Wine prefix made in $(($(date +%s) - started)) s"
}

test_dll() {  # win64 | win32
  local arch=$1 loader bits
  if [ "$arch" = win64 ]; then loader=$wine64 bits=64; else loader=wine bits=32; fi
  local build=$root/build-$arch
  local dll_name=Plotvane$bits.dll progid=Plotvane$bits.Draw
  local description="draw Object" version="Plotvane 3.1.1.0 (64 bit)"
  if [ "$bits" = 32 ]; then description="Draw Object" version="Plotvane 3.1.1.0 (32 bit)"; fi
  echo "--- $dll_name"

  # What can be seen without running it: the file's kind, the four exports by their
  # plain names, and imports of system DLLs only.
  local kind=PE32+ triplet=x86_64-w64-mingw32
  if [ "$bits" = 32 ]; then kind=PE32 triplet=i686-w64-mingw32; fi
  local headers
  headers=$("$triplet-objdump" -p "$build/$dll_name" | grep -E 'DLL Name:|^\s*\[ *[0-9]+\] ')
  check "$dll_name: a $kind DLL" bash -c '[[ "$(file -b "$1")" == "$2 executable (DLL)"* ]]' _ "$build/$dll_name" "$kind"
  local export
  for export in DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer; do
    check "$dll_name: exports $export" grep -Eq "^\s*\[ *[0-9]+\] $export$" <<<"$headers"
  done
  check "$dll_name: imports system DLLs only" bash -c '! grep "DLL Name:" <<<"$1" |
    grep -Eviq "DLL Name: (kernel32|user32|gdi32|advapi32|ole32|oleaut32|msvcrt)\.dll$"' _ "$headers"

  if [ ! -f "$WINEPREFIX/.made" ]; then
    fail "$dll_name: no Wine prefix (tools/windows/test.sh prefix makes it); none of its Wine tests ran"
    return
  fi
  # A minute or two for every 32-bit process under the emulator.
  local limit=120
  [ "$bits" = 32 ] && limit=900
  local status=0
  if [ "$bits" = 64 ]; then
    run "$loader" 60 "$build/pv_client.exe" >/dev/null || status=$?
    if [ "$status" != 2 ]; then
      fail "$dll_name: Wine cannot run the $bits-bit client here (exit status $status); none of its Wine tests ran"
      return
    fi
  fi

  # The GUIDs the type library declares: registration must write these.
  local clsid libid iid iid2
  clsid=$(awk '/uuid\(/ { u = $0 } /coclass Draw/ { print u }' "$build/Plotvane$bits.idl" | grep -o '[0-9A-F-]\{36\}')
  libid=$(grep -m1 -o 'uuid([0-9A-F-]\{36\}), version(3.1), lcid' "$build/Plotvane$bits.idl" | grep -o '[0-9A-F-]\{36\}')
  iid=$(awk '/uuid\(/ { u = $0 } /interface IDraw :/ { print u }' "$build/Plotvane$bits.idl" | grep -o '[0-9A-F-]\{36\}')
  iid2=$(awk '/uuid\(/ { u = $0 } /interface IDraw2 :/ { print u }' "$build/Plotvane$bits.idl" | grep -o '[0-9A-F-]\{36\}')

  # Installed under a path with blanks, so InprocServer32 must hold the short form.
  local folder="$WINEPREFIX/drive_c/Program Files/Plotvane Test $bits"
  mkdir -p "$folder"
  cp "$build/$dll_name" "$folder/"
  local dll="C:\\Program Files\\Plotvane Test $bits\\$dll_name"
  local class="HKCR\\CLSID\\{$clsid}"

  check "$dll_name: regsvr32 registers" run "$loader" "$limit" regsvr32 /s "$dll"
  [ "$bits" = 64 ] && registry_by_reg_query

  local out=$build/wine-out
  rm -rf "$out"
  mkdir -p "$out"

  local vbs
  vbs=$(run "$loader" "$limit" cscript //nologo "$(winpath "$root/tests/windows/draw_test.vbs")" "$progid" "$(winpath "$out")")
  echo "$vbs" | sed 's/^/        vbs: /'
  check "VBScript ran to its end" has_line "$vbs" "script done"
  check "VBScript: data and properties" has_line "$vbs" "count 2"
  check "VBScript: Version" has_line "$vbs" "version $version"
  check "VBScript: Base64Out PNG" has_line "$vbs" "base64 iVBORw0KGgoA"
  check "VBScript: Width" has_line "$vbs" "width 420"
  check "VBScript: a second object has its own Width" bash -c '! grep -qx "second width 420" <<<"$1"' _ "$vbs"
  check "VBScript: unwritable path" has_prefix "$vbs" "unwritable 8000FFFF $progid Cannot create file \"C:\\no\\such\\folder\\x.gif\". "
  check "VBScript: invalid graph type" has_line "$vbs" "graph type 8000FFFF Invalid graph type."
  check "VBScript: wrong argument type" has_line "$vbs" "wrong type 13"
  check "VBScript: unknown ProgID" has_line "$vbs" "unknown progid 429"
  check "VBScript: Scale below 1 reads 1" has_line "$vbs" "scale low 1"
  check "VBScript: Scale above 4 reads 4" has_line "$vbs" "scale high 4"
  check "VBScript: IMAlt" has_line "$vbs" "imalt True"
  check "VBScript: SVGPie is an SVG document with the title" has_line "$vbs" "svg True True True"
  check "VBScript: AltText names the title" has_line "$vbs" "alt True"
  check "VBScript: DataTableHTML is a table of the data" has_line "$vbs" "table True True"
  check "VBScript: SaveSVGPie to an unwritable path" \
    has_prefix "$vbs" "unwritable svg 8000FFFF Cannot create file \"C:\\no\\such\\folder\\x.svg\". "
  check "VBScript: text for Scale" has_line "$vbs" "scale type 13"
  local f
  for f in vbs.png vbs.gif vbs.bmp vbs.jpg vbs.svg; do check "VBScript wrote $f" test -s "$out/$f"; done

  # The picture comparison: the same chart files through Linux and through the DLL.
  local charts=("$root"/tests/windows/charts/*.chart) winCharts=() chart
  for chart in "${charts[@]}"; do winCharts+=("$(winpath "$chart")"); done
  mkdir -p "$out/linux" "$out/windows"
  check "charts drawn on Linux" "$root/build/tests/render_charts" "$out/linux" "${charts[@]}"

  local client
  if [ "$bits" = 64 ]; then
    scripts_and_programs_64
    client=$(run "$loader" 300 "$build/pv_client.exe" "$progid" charts "$(winpath "$out/windows")" "${winCharts[@]}")
    check "charts drawn by $dll_name" bash -c '[ "$1" = 0 ] && grep -qx "client done" <<<"$2"' _ "$?" "$client"
  else
    # One process: the registration read back, every check of the C++ client, the charts.
    client=$(run "$loader" 1200 "$build/pv_client.exe" "$progid" all "$dll" "$(winpath "$out")" "$description" \
               "$(winpath "$out/windows")" "${winCharts[@]}")
    status=$?
    echo "$client" | sed 's/^/        client: /'
    check "C++ client: registration, checks and charts pass and it ran to its end" \
      bash -c '[ "$1" = 0 ] && grep -qx "client done" <<<"$2"' _ "$status" "$client"
  fi
  for f in "$out"/linux/*; do
    check "same picture from Linux and $dll_name: $(basename "$f")" cmp -s "$f" "$out/windows/$(basename "$f")"
  done
  for f in "$out"/linux/*.png; do
    check "same picture from Linux and $dll_name's typed PNG get: $(basename "$f")" \
      cmp -s "$f" "$out/windows/$(basename "$f" .png).typed.png"
  done
  for f in "$out"/linux/*.svg; do
    check "same SVG from Linux and $dll_name's typed IDraw2 get: $(basename "$f")" \
      cmp -s "$f" "$out/windows/$(basename "$f" .svg).typed.svg"
  done

  lifetime_tests
  [ "$bits" = 64 ] && cookbook_tests

  check "$dll_name: regsvr32 /u unregisters" run "$loader" "$limit" regsvr32 /u /s "$dll"
  # Read by the 64-bit reg in the 32-bit view: a 64-bit process starts in a moment.
  local key
  for key in "$class\\TypeLib" "$class\\Version" "$class\\ProgID" "HKCR\\$progid\\Clsid" "HKCR\\$progid" \
             "$class\\InprocServer32" "$class" "HKCR\\TypeLib\\{$libid}"; do
    check "$dll_name: unregistered, no $key" absent "$key" "/reg:$bits"
  done
}

for step in "${steps[@]}"; do
  started=$(date +%s)
  if [ "$step" = prefix ]; then make_prefix; else test_dll "$step"; fi
  echo "$step took $(($(date +%s) - started)) s"
done

if [ "$failures" -gt 0 ]; then
  echo "Windows DLL tests (${steps[*]}): $failures FAILED"
  exit 1
fi
echo "Windows DLL tests (${steps[*]}): all passed"
