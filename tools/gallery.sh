#!/usr/bin/env bash
# Builds everything, then renders the gallery into out/: every chart kind in every format, as SVG
# and at Scale 2, and out/index.html with their image maps and inline SVGs (examples/gallery.py),
# the drawing surface's test cards in out/cards (examples/gallery.cpp), and the reference of every
# member, out/reference.html and .md, linked to the gallery (docs/write_reference.py; the copy in
# docs/ is refreshed too).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh
mkdir -p out/cards
build/examples/gallery out/cards > /dev/null
PYTHONPATH=build/python python3 examples/gallery.py out
PYTHONPATH=build/python python3 docs/write_reference.py out
PYTHONPATH=build/python python3 docs/write_reference.py docs --gallery ../out/index.html > /dev/null
