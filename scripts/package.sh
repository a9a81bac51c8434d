#!/usr/bin/env bash
# Builds the release, installs it into a staging directory and checks what was
# installed, then builds the Debian package and shows its contents and
# dependencies: scripts/package.sh [BUILD_DIR]   (default build-pkg/)
# The package is left in the build directory.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
dir=${1:-$top/build-pkg}
"$top/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -DNKVL_TESTS=OFF -DNKVL_BENCH=OFF

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$dir" --prefix /usr >/dev/null

passed=0
failed=0
check() {  # check WHAT COMMAND...: runs the command, counts and reports the outcome
  local what=$1
  shift
  if out=$("$@" 2>&1); then
    passed=$((passed + 1))
    echo "ok    $what"
  else
    failed=$((failed + 1))
    echo "FAIL  $what"
    [ -z "$out" ] || printf '%s\n' "$out" | sed 's/^/      /'
  fi
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
usr=$stage/usr
runs_version() { [ "$("$usr/bin/nkvl" --version)" = "Windows Korvel $version" ]; }
png_of_size() { file -b "$1" | grep -q "^PNG image data, $2 x $2,"; }
is_svg() { file -b "$1" | grep -q 'SVG'; }
# man prints what groff warns about on its standard error.
man_renders() {
  local text warnings
  warnings=$(MANWIDTH=80 man --warnings -l "$1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { printf '%s\n' "$warnings"; return 1; }
  text=$(MANWIDTH=80 man -l "$1" 2>/dev/null)
  for word in -o -t --exit-after-unlock win.ini nkvlbmp.dat DefaultPassword xss-lock SIGTERM Wayland; do
    grep -q -- "$word" <<<"$text" || { echo "the page does not mention $word"; return 1; }
  done
}

check "nkvl --version gives $version" runs_version
check "the menu entry validates" desktop-file-validate "$usr/share/applications/nkvl.desktop"
for size in 16 22 24 32 48 64 128 256; do
  check "icon ${size}x${size}" png_of_size "$usr/share/icons/hicolor/${size}x${size}/apps/nkvl.png" "$size"
done
check "scalable icon" is_svg "$usr/share/icons/hicolor/scalable/apps/nkvl.svg"
check "the manual page renders without warnings" man_renders "$usr/share/man/man1/nkvl.1.gz"
check "the README" test -s "$usr/share/doc/windows-korvel/README.md"

(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/windows-korvel_"$version"_*.deb)
echo "== $deb"
dpkg-deb --contents "$deb"
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for dep in fonts-ipafont-gothic qt6-translations-l10n libqt6gui6 libqt6widgets6 libsdl2-2.0-0 libxcb1 libc6; do
  check "the package depends on $dep" grep -q "\\b$dep\\b" <<<"$depends"
done
same_files() { diff <(cd "$stage" && find . -type f | sort) <(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sort); }
check "the package holds what cmake --install installs" same_files

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
