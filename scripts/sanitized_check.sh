#!/usr/bin/env bash
# The whole suite once more under AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer, in its own build folder (build-sanitize/, or the
# one given as KESTRO_SANITIZE_BUILD): every ctest test, then all-computer games
# on the simulator over 1 to 8 players with its board checks, then every fuzz
# program with an explicit number of random inputs. A finding stops the program
# that made it with a non-zero exit, and so fails this script.
#
#   scripts/sanitized_check.sh        # CI runs it after ./test.sh
#
# KESTRO_SIMULATOR_GAMES (games over the 8 player counts, default 20000) and
# KESTRO_FUZZ_INPUTS (random inputs per fuzz program, default 100000) can be
# raised for a longer run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTRO_SANITIZE_BUILD:-$root/build-sanitize}"
games="${KESTRO_SIMULATOR_GAMES:-20000}"
inputs="${KESTRO_FUZZ_INPUTS:-100000}"
jobs="$(nproc 2>/dev/null || echo 2)"

"$root/scripts/setup.sh" --packages-only   # the sanitizer runtimes come with g++

phase() { echo; echo "== sanitized check: $* =="; }
took() { echo "== sanitized check: $1 took $(($SECONDS - $2)) s =="; }

# -O1 is the usual level for AddressSanitizer: it keeps the checks and builds and
# runs far faster than -O0; -g1 gives the line numbers a report needs. Debug also
# turns on Qt's own assertions in its headers.
phase "build in $build"
start=$SECONDS
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DKESTRO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1"
fi
cmake --build "$build" -j"$jobs"
took build $start

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

# The fuzz programs run below with their input count given; ctest runs the rest.
phase "ctest"
start=$SECONDS
ctest --test-dir "$build" --output-on-failure -j"$jobs" -E '^fuzz_'
took ctest $start

phase "simulator, $games games over 1 to 8 players"
start=$SECONDS
"$build/tools/simulator" --games "$games" --players 1-8 --seed 1
took simulator $start

phase "fuzz programs, $inputs random inputs each"
start=$SECONDS
mapfile -t fuzzers < <(ctest --test-dir "$build" -N -R '^fuzz_' | sed -n 's/^ *Test *#[0-9]*: *\(fuzz_[A-Za-z0-9_]*\)$/\1/p')
if ((${#fuzzers[@]} == 0)); then echo "no fuzz programs found" >&2; exit 1; fi
for fuzzer in "${fuzzers[@]}"; do
  "$build/tests/$fuzzer" "$inputs"
done
took "${#fuzzers[@]} fuzz programs" $start

# One line for the whole: the ctest tests, the simulator run and the fuzz programs.
tests="$(ctest --test-dir "$build" -N -E '^fuzz_' | sed -n 's/^Total Tests: *//p')"
echo
echo "sanitized: $((tests + 1 + ${#fuzzers[@]})) passed, 0 failed"
