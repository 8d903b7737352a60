#!/usr/bin/env bash
# The chart service's figures (bench/service/measure.py): HTTP against in-process drawing, the
# cache against nginx, parsing against drawing, and memory. Installs wrk and nginx-light, which
# only this needs. Argument: seconds per load (10 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh wrk nginx-light
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja
cmake --build build --target plotvane-server pv_service_bench
export LC_ALL=C.UTF-8
python3 bench/service/measure.py build "$@"
