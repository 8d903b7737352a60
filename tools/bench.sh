#!/usr/bin/env bash
# Builds and runs the benchmark suite, then prints its tables: per chart kind
# renders and outputs per second with their ratios to the floors, thread
# scaling, the compressor candidates, a Draw object's size and the peak memory
# of each output. Arguments go to the benchmark program (e.g.
# --benchmark_filter=BM_Output). Results: build/bench.json.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja
cmake --build build --target pv_bench
export LC_ALL=C.UTF-8
build/bench/pv_bench --benchmark_out=build/bench.json --benchmark_out_format=json "$@"
python3 bench/report.py build/bench.json
