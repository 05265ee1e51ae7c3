#!/usr/bin/env bash
# Sets up missing packages, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, fuzzes each parser for 30 seconds (clang,
# libFuzzer, in build-fuzz/; see fuzz/README.md), and runs every test
# through CTest. Fails when a test or the fuzzing fails.
# KITE_FUZZ_SECONDS=0 skips the fuzzing but still builds the fuzz targets and
# replays their seeds and saved findings.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build="$root/build-asan"
jobs=$(nproc)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKITE_SANITIZE=ON
cmake --build "$build" -j "$jobs"
# Before the tests, so that CTest's summary closes the output.
fuzz_status=0
"$root/scripts/fuzz.sh" || fuzz_status=$?
cd "$build"
ctest --output-on-failure -j "$jobs" "$@"
if ((fuzz_status != 0)); then
  echo "test: the fuzzing found a fault (see the fuzz: lines above)" >&2
  exit "$fuzz_status"
fi
