#!/usr/bin/env bash
# The Linux test suite again, built by clang with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitized/, then each fuzz target from its
# kept corpus for a fixed time (PV_FUZZ_SECONDS, 60 by default) at the limits
# that fuzz/README.md gives. Any sanitizer report, failed test, crash, leak,
# timeout or out-of-memory fails the run; a fuzz finding is printed with the
# commands that replay and minimise it. The one build serves both parts.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh clang libclang-rt-14-dev

build=build-sanitized
seconds=${PV_FUZZ_SECONDS:-60}
fuzzers=(fuzz_script fuzz_canvas fuzz_valuetext fuzz_png fuzz_png_reader fuzz_document)

# Line tables are enough for the reports' stacks and build much faster than full
# debug information; -O1 as the sanitizers advise.
[ -f "$build/build.ninja" ] || CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja \
  -DPV_SANITIZE=ON -DPV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG"
SECONDS=0
cmake --build "$build" --target test_text test_surface test_regional test_com test_encoders test_codecs \
  test_engine test_automation test_service plotvane svg_charts plotvane-server "${fuzzers[@]}"
echo "sanitized build: ${SECONDS} s"

export LC_ALL=C.UTF-8
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp"
SECONDS=0
ctest --test-dir "$build" --output-on-failure -j2
echo "sanitized suite: ${SECONDS} s"

# Where each target's kept inputs are, its own folder first; the PNG reader also
# starts from the PngSuite.
corpus_of() {
  echo "fuzz/corpus/${1#fuzz_}"
  [ "$1" != fuzz_png_reader ] || echo tests/codecs/pngsuite
}

# New inputs go to a scratch folder, so the kept corpus stays as it is.
fuzz_smoke() {
  local name=$1 work="$build/fuzz-work/$1" binary="$build/fuzz/$1"
  rm -rf "$work" && mkdir -p "$work" "$build/fuzz-findings"
  local log="$build/fuzz-work/$name.log" status=0
  # shellcheck disable=SC2046
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-findings/$name-" "$work" $(corpus_of "$name" | while read -r d; do [ ! -d "$d" ] || echo "$d"; done) >"$log" 2>&1 || status=$?
  grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 | sed "s/^/$name: /" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    local found
    found=$(grep -o "Test unit written to .*" "$log" | sed 's/Test unit written to //' | tail -1)
    echo "FUZZ FAILURE in $name (exit $status); full log: $log"
    if [ -n "$found" ]; then
      echo "replay:   $binary $found"
      echo "minimise: $binary -minimize_crash=1 -runs=10000 $found"
      echo "then keep the minimised input in $(corpus_of "$name" | head -1)/ and a test of it"
    fi
    return 1
  fi
}

SECONDS=0
failed=0
for f in "${fuzzers[@]}"; do fuzz_smoke "$f" || failed=1; done
echo "fuzz smoke: ${SECONDS} s for ${#fuzzers[@]} targets of ${seconds} s"
exit "$failed"
