#!/usr/bin/env bash
# Sourced: starts a private Xvfb on a free display, exports DISPLAY, and stops the
# server when the calling shell exits.
nkvl_start_xvfb() {
  local n=90
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/tmp/nkvl-xvfb-$n.log 2>&1 &
  NKVL_XVFB_PID=$!
  trap 'kill $NKVL_XVFB_PID 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.05
  done
  export DISPLAY=":$n"
}
