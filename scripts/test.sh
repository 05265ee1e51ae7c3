#!/usr/bin/env bash
# Sets up missing packages, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, fuzzes each parser for 30 seconds (clang,
# libFuzzer, in build-fuzz/; see fuzz/README.md), and runs every test
# through CTest, every benchmark once among them (label "bench"). Fails
# when a test, a benchmark or the fuzzing fails. Ends with the time each
# phase took.
# KITE_FUZZ_SECONDS=0 skips the fuzzing but still builds the fuzz targets and
# replays their seeds and saved findings.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-asan"
jobs=$(nproc)

phases=()
# phase <name> <command...>: runs the command and notes how long it took.
phase() {
  local name=$1 started=$SECONDS status=0
  shift
  "$@" || status=$?
  phases+=("$(printf '%-14s %5d s' "$name" $((SECONDS - started)))")
  return "$status"
}
report() {
  echo "test: time per phase ($jobs cores):"
  printf '  %s\n' "${phases[@]}"
}
trap report EXIT

phase packages "$root/scripts/setup.sh"
phase configure cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKITE_SANITIZE=ON
phase build cmake --build "$build" -j "$jobs"
# Before the tests, so that CTest's summary closes the output.
fuzz_status=0
phase "fuzz build" env KITE_FUZZ_STEP=build "$root/scripts/fuzz.sh"
phase fuzzing env KITE_FUZZ_STEP=run "$root/scripts/fuzz.sh" || fuzz_status=$?
cd "$build"
phase tests ctest --output-on-failure -j "$jobs" "$@"
if ((fuzz_status != 0)); then
  echo "test: the fuzzing found a fault (see the fuzz: lines above)" >&2
  exit "$fuzz_status"
fi
