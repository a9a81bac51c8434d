#!/usr/bin/env bash
# Installs the Debian packages that are missing (through sudo when not root):
#   scripts/setup.sh          what building and running the program need
#   scripts/setup.sh --test   that, and what the tests, the sanitizers, the fuzzers,
#                             the benchmarks and the package check need
set -euo pipefail

# Building and running: the compiler, the toolkit and the X libraries (the keeper's
# keyboard map among them), PAM for the login password, the sound library, the
# Japanese font and the toolkit's Japanese texts.
run_packages=(
  build-essential
  cmake
  pkg-config
  qt6-base-dev
  qt6-qpa-plugins
  qt6-translations-l10n
  libxcb1-dev
  libxcb-composite0-dev
  libxcb-randr0-dev
  libxcb-shape0-dev
  libxcb-shm0-dev
  libx11-dev
  libx11-xcb-dev
  libxkbcommon-dev
  libxkbcommon-x11-dev
  libxcb-xkb-dev
  libpam0g-dev
  libsdl2-dev
  fonts-ipafont-gothic
)

# The tests and benchmarks, the sanitizers and the fuzzers (clang), the X tools the
# end-to-end tests drive (a private Xvfb, a window manager and a tray), the keyboard
# data the key table is checked against, a PAM stack without an account, the
# debugger that makes a crash inside the program, and the package check.
test_packages=(
  libgtest-dev
  libbenchmark-dev
  libxtst-dev
  libxcomposite-dev
  clang
  libclang-rt-dev
  xvfb
  xauth
  xdotool
  x11-apps
  x11-xserver-utils
  x11-xkb-utils
  imagemagick
  openbox
  trayer
  picom
  xcompmgr
  xkb-data
  libpam-wrapper
  gdb
  desktop-file-utils
  man-db
  groff-base
  file
  gzip
  dpkg-dev
  lintian
  binutils
)

packages=("${run_packages[@]}")
[ "${1:-}" = "--test" ] && packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
