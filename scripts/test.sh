#!/usr/bin/env bash
# Sets up missing packages, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, fuzzes each parser for 30 seconds (clang,
# libFuzzer, in build-fuzz/; see fuzz/README.md), and runs every test
# through CTest, every benchmark once among them (label "bench"). Fails
# when a test, a benchmark or the fuzzing fails. Ends with the time each
# phase took.
# KITE_FUZZ_SECONDS=0 skips the fuzzing but still builds the fuzz targets and
# replays their seeds and saved findings.
#
# Arguments go to ctest and make a run of the tests they select only
# (./scripts/test.sh -R test_base): only those tests' programs are built
# (with what they need: the engine, and the generated resources for a
# program that reads them), and the fuzz build and the fuzzing are left
# out; the replay of the fuzz inputs, CTest entries fuzz_replay_<name> of
# this build, runs when selected. A selection of no test fails.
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

# test_programs <folder>: "<test name> <program>" for every test that CTest
# reads in the folder's CTestTestfile.cmake and in the folders it names.
test_programs() {
  local file="$1/CTestTestfile.cmake" line sub
  [[ -f "$file" ]] || return 0
  while IFS= read -r line; do
    if [[ $line =~ ^add_test\(\[=\[([^]]*)\]=\]\ \"([^\"]*)\" ]]; then
      printf '%s %s\n' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
    elif [[ $line =~ ^subdirs\(\"([^\"]*)\"\)$ ]]; then
      sub=${BASH_REMATCH[1]}
      [[ $sub == /* ]] || sub="$1/$sub"
      test_programs "$sub"
    fi
  done <"$file"
}

# build_selected <ctest arguments...>: builds the programs of the tests the
# arguments select, each the target of its name (its dependencies come with
# it). A test whose program is not a target of this build's gets the whole
# build; one that runs a program from elsewhere (cmake -P) needs nothing.
build_selected() {
  local names programs targets known name program target
  names=$(ctest --test-dir "$build" -N "$@" | sed -n 's/^ *Test *#[0-9]*: //p')
  if [[ -z "$names" ]]; then
    echo "test: no test matches the arguments $*" >&2
    return 1
  fi
  programs=$(test_programs "$build")
  known=$(cmake --build "$build" --target help | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p')
  targets=()
  while read -r name; do
    program=$(awk -v n="$name" '$1 == n { sub(/^[^ ]* /, ""); print; exit }' <<<"$programs")
    if [[ -n "$program" && "$program" != "$build"/* ]]; then
      continue
    fi
    target=${program##*/}
    if [[ -z "$program" ]] || ! grep -qxF -- "$target" <<<"$known"; then
      echo "test: the program of $name is not a target of its own; building everything"
      cmake --build "$build" -j "$jobs"
      return
    fi
    targets+=("$target")
  done <<<"$names"
  if ((${#targets[@]} == 0)); then
    echo "test: the selected tests need nothing of this build"
    return 0
  fi
  mapfile -t targets < <(printf '%s\n' "${targets[@]}" | sort -u)
  echo "test: building ${targets[*]}"
  cmake --build "$build" -j "$jobs" --target "${targets[@]}"
}

phase packages "$root/scripts/setup.sh"
phase configure cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKITE_SANITIZE=ON
fuzz_status=0
if (($# == 0)); then
  phase build cmake --build "$build" -j "$jobs"
  # Before the tests, so that CTest's summary closes the output.
  phase "fuzz build" env KITE_FUZZ_STEP=build "$root/scripts/fuzz.sh"
  phase fuzzing env KITE_FUZZ_STEP=run "$root/scripts/fuzz.sh" || fuzz_status=$?
else
  phase build build_selected "$@"
fi
cd "$build"
phase tests ctest --output-on-failure -j "$jobs" "$@"
if ((fuzz_status != 0)); then
  echo "test: the fuzzing found a fault (see the fuzz: lines above)" >&2
  exit "$fuzz_status"
fi
