#!/usr/bin/env bash
# The memory a lock holds, and what it makes the X server hold, at 1280x1024,
# 3840x2160 and 7680x4320, beside slock (installed here with apt when missing; not
# part of CI): this build locked with --hide-desktop and showing the desktop, and
# BEFORE, the program of another build, with --hide-desktop beside it.
#   bench/x/memory.sh BUILD_DIR [RUNS] [BEFORE]   (RUNS interleaved rounds, 3)
set -euo pipefail
build=${1:?usage: bench/x/memory.sh BUILD_DIR [RUNS] [BEFORE]}
runs=${2:-3}
before=${3:-}

. "$(dirname "$0")/servers.sh"
install_lockers suckless-tools
prepare_slock
targets=()
for size in 1280x1024 3840x2160 7680x4320; do
  start_xvfb "$size"
  targets+=("$display=${servers[-1]}")
done

program=$build/nkvl
lockers=("nkvl -o --hide-desktop=$program -o --hide-desktop" "nkvl -o=$program -o")
[ -n "$before" ] && lockers+=("before -o --hide-desktop=$before -o --hide-desktop")
lockers+=("slock=$slock")
"$build/bench/bench_x_memory" "$runs" "${targets[@]}" -- "${lockers[@]}"
