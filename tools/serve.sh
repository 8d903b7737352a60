#!/usr/bin/env bash
# Runs the chart service in the foreground on port 8080 (flags: build/service/plotvane-server --help),
# building what is missing first. Ctrl-C or SIGTERM drains and stops it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja
cmake --build build --target plotvane-server
exec build/service/plotvane-server "$@"
