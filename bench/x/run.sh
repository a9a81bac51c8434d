#!/usr/bin/env bash
# Runs the benchmarks that need an X server, on private Xvfb servers started here:
# the running lock at 1280x1024 (without sounds, with a long sound, and idle), and
# the animation step at 1280x1024 and 3840x2160.
#   bench/x/run.sh BUILD_DIR     (a Release build with bench_x_lock and bench_x_step)
set -euo pipefail
build=${1:?usage: bench/x/run.sh BUILD_DIR}
servers=()
trap 'for p in "${servers[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT

# Starts a server of this size on a free display and sets $display to it.
start_xvfb() {
  local n=83
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 "${1}x24" -nolisten tcp >"/tmp/nkvl-xvfb-$n.log" 2>&1 &
  servers+=($!)
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.05
  done
  display=":$n"
}

start_xvfb 1280x1024
small=$display
start_xvfb 3840x2160
large=$display

DISPLAY=$small "$build/bench/bench_x_lock" --benchmark_filter=-BM_IdleSwitches
# A 3-minute CD-quality WAVE file in the impact slots, its output captured: the
# first frame still follows the press at once, and the sound starts during the wave.
DISPLAY=$small NKVL_BENCH_SOUND_MS=180000 NKVL_BENCH_AUDIO=disk "$build/bench/bench_x_lock" \
  --benchmark_filter=BM_PressToFirstFrame
# A short impact sound through SDL's dummy driver standing in for a device, then
# 20 s without input locked and 20 s iconic: no thread of the program should wake.
DISPLAY=$small NKVL_BENCH_SOUND_MS=300 "$build/bench/bench_x_lock" \
  --benchmark_filter='BM_PressToFirstFrame|BM_IdleSwitches'
DISPLAY=$small "$build/bench/bench_x_step" --benchmark_out=/tmp/nkvl-step-small.csv --benchmark_out_format=csv
DISPLAY=$large "$build/bench/bench_x_step" --benchmark_out=/tmp/nkvl-step-large.csv --benchmark_out_format=csv
# The ratio of the large screen's step to the small one's, by median.
median() { grep '_median"' "$1" | cut -d, -f3; }
awk -v s="$(median /tmp/nkvl-step-small.csv)" -v l="$(median /tmp/nkvl-step-large.csv)" \
  'BEGIN { printf "step 3840x2160 / 1280x1024 (median): %.2f\n", l / s }'
