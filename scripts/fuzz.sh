#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, then runs each target for a
# while on its seeds (fuzz/corpus/<name>/) and saved findings
# (fuzz/regressions/<name>/). Any crash, leak, hang or broken check fails.
#
#   scripts/fuzz.sh                  every target, 30 seconds each
#   KITE_FUZZ_SECONDS=600 scripts/fuzz.sh plist zip
#   KITE_FUZZ_SECONDS=0 scripts/fuzz.sh     build and replay the inputs only
#   KITE_FUZZ_STEP=build scripts/fuzz.sh    only build (=run: only run, as built)
#
# Targets run side by side, one per core. New inputs found on the way go to
# build-fuzz/fuzz-work/<name>/ (not the repository); a finding is written to
# build-fuzz/fuzz-findings/<name>/ and its path printed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KITE_FUZZ_BUILD:-$root/build-fuzz}
seconds=${KITE_FUZZ_SECONDS:-30}
jobs=${KITE_FUZZ_JOBS:-$(nproc)}
step=${KITE_FUZZ_STEP:-all}

if [[ "$step" != run ]]; then
  # -O1 keeps the runs fast; a Debug build keeps the engine's asserts.
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DKITE_BUILD_FUZZ=ON -DKITE_BUILD_TESTS=OFF -DKITE_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" --target kite_fuzzers -j "$(nproc)"
fi
[[ "$step" != build ]] || exit 0

targets=("$@")
if ((${#targets[@]} == 0)); then
  for exe in "$build"/fuzz/fuzz_*; do
    [[ -x "$exe" ]] && targets+=("${exe##*/fuzz_}")
  done
fi
((${#targets[@]})) || { echo "fuzz: no targets built" >&2; exit 1; }

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Runs one target; its output goes to build-fuzz/fuzz-logs/<name>.log.
run_one() {
  local name=$1
  local exe="$build/fuzz/fuzz_$name"
  local work="$build/fuzz-work/$name" findings="$build/fuzz-findings/$name"
  local log="$build/fuzz-logs/$name.log"
  [[ -x "$exe" ]] || { echo "fuzz: no target named $name" >&2; return 1; }
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  local dirs=("$work" "$root/fuzz/corpus/$name")
  [[ -d "$root/fuzz/regressions/$name" ]] && dirs+=("$root/fuzz/regressions/$name")
  # -timeout is libFuzzer's hang limit for one input, in wall time. Inputs
  # take under a second here (gamesettings sets its own limit), but a busy
  # machine can leave a run a few percent of a core, where a tenth of a
  # second becomes several: the limit is far above that.
  local options=(-timeout=60 -rss_limit_mb=2048 -close_fd_mask=3
                 -artifact_prefix="$findings/" -print_final_stats=1)
  [[ -f "$root/fuzz/dict/$name.dict" ]] && options+=(-dict="$root/fuzz/dict/$name.dict")
  if ((seconds > 0)); then
    options+=(-max_total_time="$seconds")
  else
    options+=(-runs=0)
  fi
  if "$exe" "${options[@]}" "${dirs[@]}" >"$log" 2>&1; then
    echo "fuzz: $name passed ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0) runs)"
    return 0
  fi
  echo "fuzz: $name FAILED; the end of $log:"
  grep -v '^#\|^INFO\|^Loaded\|^Running\|^Executed' "$log" | tail -n 40
  for artifact in "$findings"/*; do
    [[ -f "$artifact" ]] || continue
    echo "fuzz: reproducer $artifact"
    echo "fuzz:   replay: $exe $artifact"
    echo "fuzz:   once fixed, keep it: cp $artifact $root/fuzz/regressions/$name/"
  done
  return 1
}

started=$SECONDS
pids=()
names=()
failed=0
for name in "${targets[@]}"; do
  # At most $jobs at once: wait for the oldest before starting another.
  if ((${#pids[@]} >= jobs)); then
    wait "${pids[0]}" || failed=$((failed + 1))
    pids=("${pids[@]:1}")
  fi
  run_one "$name" &
  pids+=($!)
  names+=("$name")
done
for pid in "${pids[@]}"; do
  wait "$pid" || failed=$((failed + 1))
done
echo "fuzz: ${#names[@]} targets, $failed failed, $((SECONDS - started)) s"
((failed == 0))
