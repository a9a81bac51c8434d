#!/usr/bin/env bash
# The start-up of the lock beside the small screen lockers of Debian (slock,
# xsecurelock, i3lock -n; installed here with apt when missing), on private Xvfb
# servers of 1280x1024, 3840x2160 and 7680x4320, every run interleaved (not part of
# CI): a locked start to the grabs and to the cover, the longest stall another
# client sees meanwhile beside one full-screen copy, the memory locked; a first
# lock from the icon against "xwd -root", the memory iconic; then the animation's
# figures (press to first frame, waves, CPU share) and the pattern build, which
# must stay where they are. The machine's load is printed before and after.
#   bench/x/startup.sh BUILD_DIR [RUNS] [BEFORE]
# (a Release build; RUNS interleaved rounds, 10; BEFORE, the program of another
# build, is started beside this one)
set -euo pipefail
build=${1:?usage: bench/x/startup.sh BUILD_DIR [RUNS] [BEFORE]}
runs=${2:-10}
before=${3:-}

. "$(dirname "$0")/servers.sh"
install_lockers i3lock suckless-tools xsecurelock
prepare_slock
displays=()
for size in 1280x1024 3840x2160 7680x4320; do
  start_xvfb "$size"
  displays+=("$display")
done

# The servers ahead of the machine's other work where that is allowed: the stall
# figures then show less of the load and more of what the lockers ask of them.
if renice -n -10 -p "${servers[@]}" >/dev/null 2>&1; then
  echo "X servers at nice -10"
else
  echo "X servers at the default priority (renice not allowed)"
fi
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
lockers=("slock=$slock" "xsecurelock=$(command -v xsecurelock)" "i3lock -n=$(command -v i3lock) -n")
[ -n "$before" ] && lockers=("nkvl -o, before=$before -o" "${lockers[@]}")
"$build/bench/bench_x_start" "$runs" "${displays[@]}" -- "${lockers[@]}"
DISPLAY=${displays[0]} "$build/bench/bench_x_lock" --benchmark_filter='BM_PressToFirstFrame|BM_Wave'
"$build/bench/bench_patterns" --benchmark_filter=Load
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
