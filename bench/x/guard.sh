#!/usr/bin/env bash
# Another client's raise, lower, unmap and destroy loops against the lock, 5 s each, beside
# "i3lock -n" (installed here with apt when missing), on private Xvfb servers
# without and with the Composite extension that the benchmark starts itself.
#   bench/x/guard.sh BUILD_DIR [ROUNDS [LOOP]]   (a build with bench_x_guard; ROUNDS, 1;
#                                                LOOP: raise, lower, unmap or destroy, all without it)
# NKVL_BENCH_PROGRAM=path measures another build of nkvl (an older one, to compare).
set -euo pipefail
build=${1:?usage: bench/x/guard.sh BUILD_DIR [ROUNDS]}

if ! command -v i3lock >/dev/null; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends i3lock </dev/null
fi

"$build/bench/bench_x_guard" "${2:-1}" ${3:+"$3"}
