#!/usr/bin/env bash
# Builds the release, installs it into a staging directory and checks what was
# installed, then builds the Debian package, shows its contents and dependencies
# and has lintian check it (any error or warning fails):
#   scripts/package.sh [BUILD_DIR]   (default build-pkg/)
# The package is left in the build directory.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" --test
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
  for word in -o -t --hide-desktop --exit-after-unlock --transfer-sleep-lock win.ini win.ini.lock nkvlbmp.dat DefaultPassword xss-lock SIGTERM Wayland --login-password pam.d; do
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
doc=$usr/share/doc/windows-korvel
check "the README" test -s "$doc/README.md"
check "the copyright file" grep -q '^License: Expat' "$doc/copyright"
check "the changelog" gzip -t "$doc/changelog.Debian.gz"
for sound in hexagon-impact deploy vanish; do
  check "the sound $sound" grep -q 'WAVE audio' <(file -b "$usr/share/windows-korvel/sounds/$sound.wav")
done
check "the PAM service file" grep -qx '@include common-auth' "$stage/etc/pam.d/windows-korvel"
check "the login helper" test -x "$usr/libexec/windows-korvel/nkvl-login-check"
check "the login helper is not set-uid" test ! -u "$usr/libexec/windows-korvel/nkvl-login-check"
# The release is hardened as a Debian package is built.
hardened() {
  local bin=$1 syms
  syms=$(readelf -sW --dyn-syms "$bin")
  grep -q GNU_RELRO <<<"$(readelf -lW "$bin")" || { echo "no relro"; return 1; }
  grep -q 'BIND_NOW\|FLAGS.*NOW' <<<"$(readelf -dW "$bin")" || { echo "not bound at start"; return 1; }
  grep -q '__stack_chk_fail' <<<"$syms" || { echo "no stack protector"; return 1; }
  grep -q '_chk@' <<<"$syms" || { echo "no fortified call"; return 1; }
}
check "the program the keeper starts" test -x "$usr/libexec/windows-korvel/nkvl-desktop"
check "the keeper is hardened" hardened "$usr/bin/nkvl"
check "the program is hardened" hardened "$usr/libexec/windows-korvel/nkvl-desktop"
# The process whose death would open the session maps no toolkit, sound or font library.
keeper_small() { ! readelf -dW "$usr/bin/nkvl" | grep -E 'NEEDED.*(Qt|SDL|freetype|fontconfig|stdc\+\+)'; }
check "the keeper links no toolkit" keeper_small

(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/windows-korvel_"$version"-*_*.deb)
echo "== $deb"
dpkg-deb --contents "$deb"
depends=$(dpkg-deb --field "$deb" Depends)
recommends=$(dpkg-deb --field "$deb" Recommends)
echo "Depends: $depends"
echo "Recommends: $recommends"
for dep in "fonts-ipafont-gothic | fonts-japanese-gothic" qt6-translations-l10n libqt6gui6 libqt6widgets6 libxcb1 libc6; do
  check "the package depends on $dep" grep -qF -- "$dep" <<<"$depends"
done
# Without the sound library the program runs silent.
check "the package recommends libsdl2-2.0-0" grep -qx libsdl2-2.0-0 <<<"$recommends"
check "the package does not require libsdl2" test -z "$(grep -o 'libsdl2[^,]*' <<<"$depends")"
conffile() { dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx /etc/pam.d/windows-korvel; }
check "the PAM service is a configuration file of the package" conffile
same_files() { diff <(cd "$stage" && find . -type f | sort) <(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sort); }
check "the package holds what cmake --install installs" same_files
check "lintian finds no error and no warning" lintian --fail-on error,warning --info "$deb"

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
