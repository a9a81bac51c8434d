#!/usr/bin/env bash
# Sourced: starts a private Xvfb, exports DISPLAY once it takes connections, and
# stops the server when the calling shell exits. The server picks a free display
# itself and names it (-displayfd): a number picked here could be taken by another
# run meanwhile, and the tests would talk to that run's server. When it names none,
# DISPLAY is unset and the end-to-end tests say that they have no display.
nkvl_start_xvfb() {
  local named log
  named=$(mktemp)
  log=$(mktemp /tmp/nkvl-xvfb-XXXXXX.log)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$named" >"$log" 2>&1 &
  NKVL_XVFB_PID=$!
  trap 'kill $NKVL_XVFB_PID 2>/dev/null || true' EXIT
  # Far above the tenth of a second a start takes, as the tests' own servers wait.
  for _ in $(seq 300); do
    grep -q '^[0-9]' "$named" && break
    kill -0 "$NKVL_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  if grep -q '^[0-9]' "$named"; then
    export DISPLAY=":$(head -n1 "$named")"
  else
    echo "Xvfb named no display (its output: $log): the end-to-end tests have none" >&2
    unset DISPLAY
  fi
  rm -f "$named"
}
