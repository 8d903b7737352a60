#!/usr/bin/env bash
# The Node.js host's benchmarks (bench/node): charts per second beside the Python
# host and ECharts' server-side SVG, the event loop's delay while four 4000 x 3000
# PNGs draw through render(), and the resident size over 100,000 objects (with the
# event loop turning every 100 objects, then never). Only this benchmark installs
# ECharts (bench/node/package-lock.json); the build and the tests never need it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh >/dev/null
if ! cmp -s bench/node/package-lock.json bench/node/node_modules/.plotvane-lock; then
  npm ci --prefix bench/node --ignore-scripts --no-audit --no-fund
  cp bench/node/package-lock.json bench/node/node_modules/.plotvane-lock
fi
export LC_ALL=C.UTF-8 PYTHONPATH=build/python
node bench/node/charts.mjs "${1:-3}"
node bench/node/event_loop.mjs
node bench/node/memory.mjs 100000 100
node bench/node/memory.mjs 100000 0
