#!/usr/bin/env bash
# Builds everything and runs every test: GoogleTest and pytest through CTest, the
# same again under the sanitizers with the fuzz smoke (tools/test_sanitized.sh),
# then the Windows DLLs under Wine (tools/windows/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh
# Pictures and texts are checked in English (United States) settings, whatever the machine uses.
export LC_ALL=C.UTF-8
ctest --test-dir build --output-on-failure -j2
bash tools/test_sanitized.sh
bash tools/windows/test.sh
