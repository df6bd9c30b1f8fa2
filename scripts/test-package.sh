#!/usr/bin/env bash
# The package test: builds the Debian package as a packaging build does (scripts/package.sh: the
# flags of dpkg-buildflags, no tests, no GoogleTest), checks it with lintian and appstreamcli
# (an error or a warning fails), installs it with apt-get, answers --help and --version without
# a display, finds the connection file's type in the system's MIME database, starts the
# installed `tarvolent` from the PATH under Xvfb as an ordinary user with a file to open (as the
# menu entry's "Open with" does: a connection file to the installed sample database), and
# removes the package again.
# Installing needs root: it runs as root, through sudo in CI, and is skipped elsewhere.
# Usage: scripts/test-package.sh [PACKAGE_BUILD_FOLDER]   (default build-package)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}
. scripts/x-session.sh

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if [ -z "${CI:-}" ]; then
    echo "SKIPPED: the package test installs tarvolent_*.deb system-wide and needs root;" \
         "run scripts/test.sh as root (CI does) to include it."
    exit 0
  fi
  sudo=(sudo)
fi
if dpkg-query -W -f='${Status}' tarvolent 2>/dev/null | grep -q "install ok installed"; then
  echo "FAIL: a tarvolent package is installed already; remove it first" \
       "(apt-get remove tarvolent) so that the test can install and remove its own." >&2
  exit 1
fi
fail() { echo "FAIL: $*" >&2; exit 1; }

deb=$(scripts/package.sh "$build") || fail "the packaging build failed"
build=$(cd "$build" && pwd)
deb=$build/$(basename "$deb")
[ -f "$deb" ] || fail "cpack made no package"
# The packaging build looked for neither GoogleTest nor the benchmark library.
if grep -iE "^(GTEST|GMOCK|benchmark)[A-Z_]*(:|_DIR)" "$build/CMakeCache.txt"; then
  fail "the packaging build looked for GoogleTest or the benchmark library"
fi

# Debian's checks of the package: no error and no warning (the information tags it overrides
# are the program's own texts, and the override file says why).
status=0
lintian -EvIL +pedantic --fail-on error,warning "$deb" >"$build/lintian.log" 2>&1 || status=$?
grep -v "^running with root privileges" "$build/lintian.log" || true
if [ "$status" -ne 0 ] || grep -qE "^[EW]: " "$build/lintian.log"; then
  fail "lintian found errors or warnings in $(basename "$deb"), or could not check it" \
       "(status $status)"
fi

work=$(mktemp -d /tmp/tarvolent-package.XXXXXX)
XVFB_PID=
program_pid=
installed=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  if [ -n "$installed" ]; then
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove -y --purge tarvolent >/dev/null 2>&1
  fi
  rm -rf "$work"
}
trap cleanup EXIT

export DEBIAN_FRONTEND=noninteractive
installed=1
"${sudo[@]}" apt-get install -y --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get could not install $deb"; }
[ "$(command -v tarvolent)" = /usr/bin/tarvolent ] || fail "tarvolent is not on the PATH"
desktop-file-validate /usr/share/applications/org.tarvolent.Tarvolent.desktop
metainfo=/usr/share/metainfo/org.tarvolent.Tarvolent.metainfo.xml
# A warning fails the validation (status 3); the hints and notes are printed.
appstreamcli validate --no-net --pedantic "$metainfo" ||
  fail "appstreamcli found errors or warnings in the installed metainfo"
for f in /usr/share/tarvolent/VONK.HLP /usr/share/tarvolent/sample.db \
         /usr/share/icons/hicolor/48x48/apps/org.tarvolent.Tarvolent.png \
         /usr/share/icons/hicolor/scalable/apps/org.tarvolent.Tarvolent.svg \
         /usr/share/doc/tarvolent/copyright /usr/share/doc/tarvolent/changelog.gz \
         /usr/share/man/man1/tarvolent.1.gz /usr/share/lintian/overrides/tarvolent \
         /usr/share/mime/packages/org.tarvolent.Tarvolent.xml; do
  [ -f "$f" ] || fail "the package did not install $f"
done
grep -q "^License: Expat" /usr/share/doc/tarvolent/copyright && grep -q "MIT" "$metainfo" ||
  fail "the copyright file or the metainfo does not give the MIT license"
[ "$(man -w tarvolent)" = /usr/share/man/man1/tarvolent.1.gz ] || fail "man finds no tarvolent(1)"
# The screenshot is shipped, the same picture as the repository's, which the metainfo names.
cmp -s packaging/screenshots/main.png /usr/share/tarvolent/screenshots/main.png ||
  fail "the package does not ship packaging/screenshots/main.png"
grep -q '<image type="source"[^>]*>https://[^<]*/packaging/screenshots/main.png</image>' \
  "$metainfo" || fail "the metainfo's screenshot is not the shipped picture's address"

# An ordinary user, who cannot write /usr/bin, opens a connection file with the installed program.
chmod 755 "$work"
home=$work/home
mkdir -p "$home"
printf 'Provider=SQLite;Data Source=/usr/share/tarvolent/sample.db;' >"$work/sample.cnn"
as_user=(env -i PATH=/usr/bin:/bin HOME="$home")
if [ "$(id -u)" -eq 0 ] || [ ${#sudo[@]} -gt 0 ]; then
  "${sudo[@]}" chown nobody:nogroup "$home"
  as_user=("${sudo[@]}" setpriv --reuid=nobody --regid=nogroup --clear-groups -- "${as_user[@]}")
fi

# The command line answers without a display, from the PATH.
"${as_user[@]}" tarvolent --version >"$work/version.txt" || fail "tarvolent --version failed"
grep -q "^tarvolent $(dpkg-deb -f "$deb" Version)$" "$work/version.txt" ||
  fail "tarvolent --version does not give the package's version: $(head -1 "$work/version.txt")"
"${as_user[@]}" tarvolent --help | grep -q "^Usage: tarvolent" || fail "tarvolent --help failed"

# The system's MIME database, remade by the package's trigger, knows the connection file's type,
# and its program is the menu entry.
desktop=("${as_user[@]}" XDG_CURRENT_DESKTOP=GNOME)
type=$("${desktop[@]}" xdg-mime query filetype "$work/sample.cnn")
[ "$type" = application/x-tarvolent-connection ] || fail "xdg-mime gives sample.cnn the type '$type'"
handler=$("${desktop[@]}" xdg-mime query default application/x-tarvolent-connection)
[ "$handler" = org.tarvolent.Tarvolent.desktop ] ||
  fail "connection files open with '$handler', not with the menu entry"

start_xvfb
"${as_user[@]}" DISPLAY="$DISPLAY" tarvolent "$work/sample.cnn" >"$work/program.log" 2>&1 &
program_pid=$!
wait_for_window "TARVOLENT - not connected" >/dev/null ||
  { cat "$work/program.log" >&2; fail "the installed tarvolent showed no main window"; }
# The connection file asks for a user ID and password, then connects to the installed sample.
prompt=$(wait_for_window "User ID and Password" 10) || fail "the connection file asked nothing"
xdotool windowfocus --sync "$prompt" 2>/dev/null || true
xdotool key Return
wait_for_window "Connected to : /usr/share/tarvolent/sample.db" 10 >/dev/null ||
  fail "the installed program did not connect to the installed sample database"
[ -d "$home/.local/share/tarvolent" ] || fail "the user's program directory was not created"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=

"${sudo[@]}" apt-get remove -y --purge tarvolent >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get could not remove tarvolent"; }
installed=
[ ! -e /usr/bin/tarvolent ] || fail "removing the package left /usr/bin/tarvolent"
[ ! -e /usr/share/tarvolent ] || fail "removing the package left /usr/share/tarvolent"
type=$("${desktop[@]}" xdg-mime query filetype "$work/sample.cnn")
[ "$type" != application/x-tarvolent-connection ] ||
  fail "the connection file's type stayed in the MIME database after the package went"
echo "package: $(basename "$deb") clean for lintian and appstreamcli, installed, started from" \
     "the PATH with its file type known, and removed"
