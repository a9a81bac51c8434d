# Sourced by the X benchmark scripts: private Xvfb servers, stopped when the script
# ends. start_xvfb SIZE starts one of that size on a free display and sets $display.
servers=()
stop_xvfb() { for p in "${servers[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap stop_xvfb EXIT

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
