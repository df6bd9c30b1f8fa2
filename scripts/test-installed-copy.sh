#!/usr/bin/env bash
# The installed-copy test: installs the build into a staging prefix, starts the installed program
# under Xvfb as a user who cannot write that prefix, and checks that the program keeps its files
# in that user's data directory and finds its help book where it was installed.
set -euo pipefail
build=$(cd "${1:?usage: test-installed-copy.sh BUILD_FOLDER}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x-session.sh"

work=$(mktemp -d /tmp/tarvolent-installed.XXXXXX)
XVFB_PID=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/usr
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/tarvolent share/tarvolent/VONK.HLP share/applications/org.tarvolent.Tarvolent.desktop \
         share/metainfo/org.tarvolent.Tarvolent.metainfo.xml \
         share/icons/hicolor/scalable/apps/org.tarvolent.Tarvolent.svg \
         share/icons/hicolor/16x16/apps/org.tarvolent.Tarvolent.png \
         share/icons/hicolor/256x256/apps/org.tarvolent.Tarvolent.png; do
  [ -f "$prefix/$f" ] || fail "the installation lacks $f"
done

# The user: as root, nobody, who cannot write the root-owned prefix; else the current user with
# the prefix made read-only.
home=$work/home
mkdir -p "$home" "$work/xdg"
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$work"
  chown nobody:nogroup "$home" "$work/xdg"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
else
  chmod -R a-w "$prefix"
  as_user=()
fi
if "${as_user[@]}" test -w "$prefix/bin"; then fail "the test user can write $prefix/bin"; fi

start_xvfb
stamp=$work/stamp
touch "$stamp"

# Starts the installed program as the test user with a clean environment plus "$@".
start_program() {
  "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$DISPLAY" "$@" \
    "$prefix/bin/tarvolent" >"$work/program.log" 2>&1 &
  program_pid=$!
  wait_for_window "TARVOLENT - not connected" >/dev/null ||
    { cat "$work/program.log" >&2; fail "the installed program showed no main window"; }
}
stop_program() {
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  program_pid=
}

# 1. Without XDG_DATA_HOME the program directory is ~/.local/share/tarvolent, made private to
#    the user on first use.
start_program
user_dir=$home/.local/share/tarvolent
[ -d "$user_dir" ] || fail "$user_dir was not created"
[ "$(stat -c %a "$user_dir")" = 700 ] || fail "$user_dir is not private: $(stat -c %a "$user_dir")"
[ "$(stat -c %U "$user_dir")" = "$("${as_user[@]}" id -un)" ] || fail "$user_dir has the wrong owner"

# 2. The help book is found where it was installed: Help using opens the help window.
main=$(wait_for_window "TARVOLENT - not connected")
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
xdotool key --window "$main" alt+h
sleep 0.5
xdotool key Return
wait_for_window "Help: " 10 >/dev/null || fail "Help using opened no help window from the installed book"
stop_program

# 3. With XDG_DATA_HOME the program directory is $XDG_DATA_HOME/tarvolent.
start_program XDG_DATA_HOME="$work/xdg"
[ -d "$work/xdg/tarvolent" ] || fail "$work/xdg/tarvolent was not created"
stop_program

# Nothing was written into the installation.
written=$(find "$prefix" -newer "$stamp" 2>/dev/null || true)
[ -z "$written" ] || fail "the program wrote into the installation: $written"
echo "installed copy: files in the user's data directory, help book from $prefix/share/tarvolent"
