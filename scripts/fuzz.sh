#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (+ ASan, UBSan) and runs each for a
# while, from the committed seeds: scripts/fuzz.sh [--merge] [SECONDS] [TARGET...]
# (default 60 s, every target; CI runs each for a minute). A crash, a leak or a
# failed property check ends the script with an error.
# New inputs go to build-fuzz/corpus/<target>; --merge then adds to the committed
# seeds in tests/fuzz/corpus/<target> those of them that reach code the seeds do
# not (a longer run's findings, to keep).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
merge=0
if [ "${1:-}" = "--merge" ]; then
  merge=1
  shift
fi
seconds=${1:-60}
shift || true
"$top/scripts/setup.sh" --test
dir="$top/build-fuzz"
CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNKVL_FUZZ=ON -DNKVL_BENCH=OFF >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$top"/tests/fuzz/fuzz_*.cpp; do t=$(basename "$f" .cpp); targets+=("${t#fuzz_}"); done
fi
cmake --build "$dir" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for t in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$t"
  echo "== $t: ${seconds} s"
  (cd "$dir" && "$dir/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 \
     "$dir/corpus/$t" "$top/tests/fuzz/corpus/$t")
  if [ $merge -eq 1 ]; then
    (cd "$dir" && "$dir/tests/fuzz/fuzz_$t" -merge=1 "$top/tests/fuzz/corpus/$t" "$dir/corpus/$t")
  fi
done
