#!/usr/bin/env bash
# Sets everything up, builds and starts Windows Korvel: scripts/run.sh [-o] [-t]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" "$top/build" -DCMAKE_BUILD_TYPE=Release -DNKVL_TESTS=OFF -DNKVL_BENCH=OFF
exec "$top/build/nkvl" "$@"
