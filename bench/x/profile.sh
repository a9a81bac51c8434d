#!/usr/bin/env bash
# Where a locked start spends its time on the way to the grab and the cover: marks
# noted inside the program (bench/x/start_marks.cpp, loaded with LD_PRELOAD), in ms
# from the exec, the median (least-most) of RUNS starts, the programs started in
# turn, on a private 1280x1024 Xvfb (not part of CI). The load is printed before
# and after.
#   bench/x/profile.sh BUILD_DIR [RUNS] [BEFORE]
# (a Release build; RUNS counted rounds, 11, after one that warms the caches;
# BEFORE, the program of another build, is started beside this one)
set -euo pipefail
build=${1:?usage: bench/x/profile.sh BUILD_DIR [RUNS] [BEFORE]}
runs=${2:-11}
programs=("$build/nkvl")
[ -n "${3:-}" ] && programs+=("$3")
marks=$(realpath "$build/bench/libnkvl_start_marks.so")

. "$(dirname "$0")/servers.sh"
work=$(mktemp -d /tmp/nkvl-profile-XXXXXX)
trap 'stop_xvfb; rm -rf "$work"' EXIT
start_xvfb 1280x1024
export DISPLAY=$display NKVL_WINDIR=$work QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
# A client that stays connected: the server never resets between two starts.
xprop -root -spy >/dev/null 2>&1 &
servers+=($!)

# The first start computes the frames and asks over its lock: Return answers.
"${programs[0]}" -o >/dev/null 2>&1 &
first=$!
for _ in $(seq 300); do
  xdotool search --onlyvisible --name '^Windows Korvel$' >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 0.3
xdotool key Return
for _ in $(seq 300); do
  [ "$(stat -c %s "$work/nkvlbmp.dat" 2>/dev/null || echo 0)" = 109237 ] && break
  sleep 0.1
done
kill "$first"
wait "$first" || true

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq 0 "$runs"); do
  for i in "${!programs[@]}"; do
    rm -f "$work/marks"
    (
      export LD_PRELOAD=$marks NKVL_MARKS_OUT=$work/marks
      export NKVL_MARKS_T0=$EPOCHREALTIME
      exec "${programs[$i]}" -o >/dev/null 2>&1
    ) &
    pid=$!
    for _ in $(seq 100); do
      grep -q '^first_map ' "$work/marks" 2>/dev/null && break
      sleep 0.05
    done
    sleep 0.2
    kill "$pid"
    wait "$pid" || true
    [ "$round" -gt 0 ] && sed "s/^/$i /" "$work/marks" >>"$work/all"
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

for i in "${!programs[@]}"; do
  [ "$i" -eq 0 ] && echo "nkvl -o (this build)" || echo "nkvl -o, before (${programs[$i]})"
  for mark in main plugin_scan x_connection locale_files passwd input_context keyboard_grab first_map; do
    awk -v i="$i" -v m="$mark" '$1 == i && $2 == m { print $3 }' "$work/all" | sort -g |
      awk -v m="$mark" '{ v[NR] = $1 }
        END { if (NR == 0) { printf "  %-14s missing\n", m; exit }
              med = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              printf "  %-14s %6.1f ms (%.1f-%.1f, %d starts)\n", m, med, v[1], v[NR], NR }'
  done
done
