#!/usr/bin/env bash
# Installs what is missing, configures once (Ninja) and builds everything into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja
cmake --build build
