#!/usr/bin/env bash
# Runs the benchmarks that need an X server, on private Xvfb servers started here:
# the running lock at 1280x1024 (without sounds, with a long sound, and idle), opening
# the password dialog at 1280x1024, and the animation step at 1280x1024 and 3840x2160.
#   bench/x/run.sh BUILD_DIR     (a Release build with bench_x_lock and bench_x_step)
set -euo pipefail
build=${1:?usage: bench/x/run.sh BUILD_DIR}
. "$(dirname "$0")/servers.sh"

start_xvfb 1280x1024
small=$display
start_xvfb 3840x2160
large=$display
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"

DISPLAY=$small "$build/bench/bench_x_lock" --benchmark_filter=-BM_IdleSwitches
# A 3-minute CD-quality WAVE file in the impact slots, its output captured: the
# first frame still follows the press at once, and the sound starts during the wave.
DISPLAY=$small NKVL_BENCH_SOUND_MS=180000 NKVL_BENCH_AUDIO=disk "$build/bench/bench_x_lock" \
  --benchmark_filter=BM_PressToFirstFrame
# A short impact sound through SDL's dummy driver standing in for a device, then
# 20 s without input locked and 20 s iconic: no thread of the program should wake.
DISPLAY=$small NKVL_BENCH_SOUND_MS=300 "$build/bench/bench_x_lock" \
  --benchmark_filter='BM_PressToFirstFrame|BM_IdleSwitches'
DISPLAY=$small "$build/bench/bench_x_dialog"
DISPLAY=$small "$build/bench/bench_x_step" --benchmark_out=/tmp/nkvl-step-small.csv --benchmark_out_format=csv
DISPLAY=$large "$build/bench/bench_x_step" --benchmark_out=/tmp/nkvl-step-large.csv --benchmark_out_format=csv
# The ratio of the large screen's step to the small one's, by median, for the
# opaque and the transparent lock.
median() { grep "^\"$2/[0-9x]*/[^\"]*_median\"" "$1" | cut -d, -f3; }
for kind in BM_Step BM_StepTransparent; do
  awk -v k="$kind" -v s="$(median /tmp/nkvl-step-small.csv "$kind")" -v l="$(median /tmp/nkvl-step-large.csv "$kind")" \
    'BEGIN { if (s == "" || l == "" || s == 0) printf "%s 3840x2160 / 1280x1024 (median): missing\n", k;
             else printf "%s 3840x2160 / 1280x1024 (median): %.2f\n", k, l / s }'
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
