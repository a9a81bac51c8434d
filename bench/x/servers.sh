# Sourced by the X benchmark scripts: private Xvfb servers, stopped when the script
# ends. start_xvfb SIZE starts one of that size on a free display and sets $display.
# The other lockers: install_lockers PACKAGE... installs (with apt) those whose
# command is missing; prepare_slock sets $slock to one that runs here.
servers=()
peers=$(mktemp -d /tmp/nkvl-peers-XXXXXX)
stop_xvfb() {
  for p in "${servers[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$peers"
}
trap stop_xvfb EXIT

install_lockers() {
  local missing=() p cmd
  for p in "$@"; do
    cmd=$p
    [ "$p" = suckless-tools ] && cmd=slock
    command -v "$cmd" >/dev/null || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
}

# slock comes with file capabilities, which a container may not grant: a copy
# without them runs wherever the user may lock (as root it needs none).
prepare_slock() {
  slock=$(command -v slock)
  if [ "$(id -u)" -eq 0 ] && ! "$slock" -v 2>&1 | grep -q '^slock-'; then
    cp "$slock" "$peers/slock"
    slock=$peers/slock
  fi
}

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
