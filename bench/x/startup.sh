#!/usr/bin/env bash
# The start-up of the lock beside another screen lock, on private Xvfb servers of
# 1280x1024 and 3840x2160 (not part of CI): a locked start to the grabs and to the
# cover against "i3lock -n" (installed here with apt when missing), a first lock
# from the icon against "xwd -root", the resident memory locked and iconic; then
# the animation's figures (press to first frame, waves, CPU share) and the pattern
# build, which must stay where they are.
#   bench/x/startup.sh BUILD_DIR [RUNS]   (a Release build; RUNS interleaved rounds, 20)
set -euo pipefail
build=${1:?usage: bench/x/startup.sh BUILD_DIR [RUNS]}
runs=${2:-20}

if ! command -v i3lock >/dev/null; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends i3lock </dev/null
fi

. "$(dirname "$0")/servers.sh"
start_xvfb 1280x1024
small=$display
start_xvfb 3840x2160
large=$display

"$build/bench/bench_x_start" "$runs" "$small" "$large"
DISPLAY=$small "$build/bench/bench_x_lock" --benchmark_filter='BM_PressToFirstFrame|BM_Wave'
"$build/bench/bench_patterns" --benchmark_filter=Load
