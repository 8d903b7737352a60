#!/usr/bin/env bash
# Builds everything and renders the example gallery into out/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh
mkdir -p out
build/examples/gallery out
ls out
