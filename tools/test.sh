#!/usr/bin/env bash
# Builds everything and runs every test: GoogleTest and pytest through CTest, the
# Windows DLLs under Wine (tools/windows/test.sh), then the same suite again under
# the sanitizers with each fuzz target for a minute (tools/test_sanitized.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh
# Pictures and texts are checked in English (United States) settings, whatever the machine uses.
export LC_ALL=C.UTF-8
# The 32-bit DLL's Wine tests are one emulated process at a time (minutes each, one
# core): they run in the background, beside CTest, the 64-bit tests and the
# sanitized suite, once both DLLs are built and the Wine prefix they share is made.
bash tools/windows.sh
cmake --build build --target render_charts
status=0
bash tools/windows/test.sh prefix || status=1
bash tools/windows/test.sh win32 >build/windows-win32.log 2>&1 &
win32=$!
ctest --test-dir build --output-on-failure -j2 || status=1
bash tools/windows/test.sh win64 || status=1
bash tools/test_sanitized.sh || status=1
wait "$win32" || status=1
cat build/windows-win32.log
exit "$status"
