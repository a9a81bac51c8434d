#!/usr/bin/env bash
# Sets everything up, builds and starts Windows Korvel: scripts/run.sh [-o] [-t]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" "$top/build" -DCMAKE_BUILD_TYPE=Release -DNKVL_TESTS=OFF -DNKVL_BENCH=OFF
if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: no X display (DISPLAY is not set)" >&2
  exit 1
fi
exec "$top/build/nkvl" "$@"
