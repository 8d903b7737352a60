#!/usr/bin/env bash
# Runs a Windows program of the build under Wine: wine-run.sh PREFIX PROGRAM ARGS...
# The prefix is the build's own (made on first use), nothing is shown, and a run
# that hangs is ended.
set -euo pipefail
export WINEPREFIX=$1
export WINEDEBUG=-all
shift
program=$1
shift
loader=wine
# A 64-bit program needs the 64-bit loader; `wine` alone starts the 32-bit one.
if file -b "$program" | grep -q 'PE32+'; then loader=/usr/lib/wine/wine64; fi
status=0
timeout 300 "$loader" "$program" "$@" || status=$?
timeout 60 wineserver -w || true
exit "$status"
