# Sourced: starts a private Xvfb on a free display, exports DISPLAY, and stops the
# server when the calling shell exits. The display comes from $NKVL_TEST_DISPLAYS
# (FIRST-LAST, such as 200-299; 90-999 when unset), as the tests' own servers do.
nkvl_start_xvfb() {
  local range=${NKVL_TEST_DISPLAYS:-90-999} first last n ready line
  if ! [[ $range =~ ^([0-9]+)-([0-9]+)$ ]] || ((10#${BASH_REMATCH[1]} > 10#${BASH_REMATCH[2]})); then
    echo "NKVL_TEST_DISPLAYS=$range: want FIRST-LAST, such as 200-299" >&2
    return 1
  fi
  first=$((10#${BASH_REMATCH[1]}))
  last=$((10#${BASH_REMATCH[2]}))
  ready=$(mktemp -d)
  mkfifo "$ready/fd"
  for ((n = first; n <= last; n++)); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    # The server's own lock decides: when another run took the number meanwhile,
    # this server ends at once and closes the pipe without naming it.
    Xvfb ":$n" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
      3>"$ready/fd" >"/tmp/nkvl-xvfb-$n.log" 2>&1 &
    NKVL_XVFB_PID=$!
    line=
    read -r -t 30 line <"$ready/fd" || true
    if [ "$line" = "$n" ]; then
      rm -r "$ready"
      trap 'kill $NKVL_XVFB_PID 2>/dev/null || true' EXIT
      export DISPLAY=":$n"
      return 0
    fi
    kill "$NKVL_XVFB_PID" 2>/dev/null || true
    wait "$NKVL_XVFB_PID" 2>/dev/null || true
  done
  rm -r "$ready"
  # The end-to-end tests then say that they have no display (under CI=true: fail).
  echo "no free display in $range: the end-to-end tests have none" >&2
  unset DISPLAY
}
