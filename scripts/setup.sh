#!/usr/bin/env bash
# Installs the Debian packages the build, the program, the tests and the package
# check need, when missing (through sudo when not root).
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-qpa-plugins libxcb1-dev libxcb-composite0-dev libxcb-randr0-dev libxcb-shape0-dev
  libxcb-shm0-dev libx11-dev libx11-xcb-dev libxtst-dev libxcomposite-dev libxkbcommon-dev
  libsdl2-dev
  fonts-ipafont-gothic qt6-translations-l10n
  libgtest-dev libbenchmark-dev
  clang libclang-rt-dev
  xvfb xauth xdotool x11-apps x11-xserver-utils x11-xkb-utils imagemagick openbox trayer
  libpam0g-dev libpam-wrapper
  desktop-file-utils man-db groff-base file gzip dpkg-dev lintian binutils
)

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
