#!/usr/bin/env bash
# Charts per second through the Python host beside matplotlib and gnuplot. Only
# this benchmark installs matplotlib and gnuplot (Debian packages); the build
# and the tests never need them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh python3-matplotlib gnuplot-nox
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja
cmake --build build --target plotvane
# Debian's interpreter: the module is built for it and matplotlib is installed for it.
LC_ALL=C.UTF-8 PYTHONPATH=build/python /usr/bin/python3 bench/python_compare.py "$@"
