#!/usr/bin/env bash
# Sets everything up, builds and runs the whole test suite.
#   scripts/test.sh             optimised build with debug info, in build-test/
#   scripts/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer, in build-asan/
#   scripts/test.sh --clang     the same tree built with clang, in build-clang/: the
#                               unit tests only (the end-to-end tests drive the same
#                               code through X, and are the GCC build's to run)
# Every test runs with its own temporary Windows directory and working directory;
# the end-to-end tests run one at a time on a private Xvfb started here.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" --test

dir="$top/build-test"
opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
unit_only=0
if [ "${1:-}" = "--clang" ]; then
  dir="$top/build-clang"
  export CC=clang CXX=clang++
  unit_only=1
elif [ "${1:-}" = "--sanitize" ]; then
  dir="$top/build-asan"
  opts=(-DCMAKE_BUILD_TYPE=Debug -DNKVL_SANITIZE=ON -DNKVL_BENCH=OFF)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  # Leaks are errors too, but for what libraries keep until exit by design (each
  # entry of the file says why).
  export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
# CI takes every warning as an error.
if [ "${CI:-}" = true ]; then opts+=(-DNKVL_WERROR=ON); else opts+=(-DNKVL_WERROR=OFF); fi
"$top/scripts/build.sh" "$dir" "${opts[@]}"

. "$top/scripts/xvfb.sh"
nkvl_start_xvfb
# No sound server on a test machine: sound tests capture with SDL's disk driver.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

# A test that skips (it lacks what it needs of the machine) says so; under CI it
# fails the run, as one that did not run proves nothing.
status=0
# Under CI=true a test that did not run is a failure, whatever the reason.
nkvl_ctest() {
  local log
  log=$(mktemp)
  ctest --test-dir "$dir" --output-on-failure "$@" | tee "$log" || status=1
  if grep -q "The following tests did not run" "$log" && [ "${CI:-}" = true ]; then
    echo "CI=true: the tests listed above did not run" >&2
    status=1
  fi
  rm -f "$log"
}
nkvl_ctest -j"$(nproc)" -LE e2e
# ctest gives each test a process of its own; once more each unit-test binary
# runs whole, in a random order (the seed is printed), so that no test leans on
# what another left behind.
for t in "$dir"/tests/test_*; do
  if [ -f "$t" ] && [ -x "$t" ]; then "$t" --gtest_shuffle --gtest_brief=1 || status=1; fi
done
if [ $unit_only = 0 ]; then nkvl_ctest -L e2e; fi
exit $status
