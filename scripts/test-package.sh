#!/usr/bin/env bash
# The package test: builds the Debian package from the build folder, installs it with apt-get,
# starts the installed `tarvolent` from the PATH under Xvfb as an ordinary user with a file to
# open (as the menu entry's "Open with" does: a connection file to the installed sample
# database), and removes the package again.
# Installing needs root: it runs as root, through sudo in CI, and is skipped elsewhere.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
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

(cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1) ||
  { cat "$build/cpack.log" >&2; fail "cpack could not build the package"; }
deb=$(ls "$build"/tarvolent_*.deb | head -n 1)
[ -f "$deb" ] || fail "cpack made no package"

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
appstreamcli validate --no-net /usr/share/metainfo/org.tarvolent.Tarvolent.metainfo.xml >/dev/null
for f in /usr/share/tarvolent/VONK.HLP /usr/share/tarvolent/sample.db \
         /usr/share/icons/hicolor/48x48/apps/org.tarvolent.Tarvolent.png \
         /usr/share/icons/hicolor/scalable/apps/org.tarvolent.Tarvolent.svg; do
  [ -f "$f" ] || fail "the package did not install $f"
done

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
echo "package: $(basename "$deb") installed, started from the PATH and removed"
