#!/usr/bin/env bash
# The installed-copy test: installs the build into a staging prefix, starts the installed program
# under Xvfb as a user who cannot write that prefix, saves the settings, and checks that the
# program keeps TARVOLENT.INI and SQL.TXT in that user's data directory and finds its help book
# where it was installed.
set -euo pipefail
build=$(cd "${1:?usage: test-installed-copy.sh BUILD_FOLDER}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
unset XDG_DATA_HOME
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
         share/icons/hicolor/scalable/apps/org.tarvolent.Tarvolent.svg; do
  [ -f "$prefix/$f" ] || fail "the installation lacks $f"
done
for size in 16 22 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/org.tarvolent.Tarvolent.png
  [ "$(identify -format %wx%h "$icon" 2>/dev/null)" = "${size}x${size}" ] ||
    fail "the ${size} px icon is missing or of another size"
done

# The connection file's type: once the desktop's databases are made from the installation (as
# the package's triggers make them), a .cnn file is of that type, whatever the case of its
# extension, the menu entry is its program, and an SQL file is not claimed.
XDG_DATA_DIRS="$prefix/share:/usr/share" update-mime-database "$prefix/share/mime"
update-desktop-database "$prefix/share/applications"
desktop=(env -i PATH="$prefix/bin:/usr/bin:/bin" HOME="$work" XDG_DATA_HOME="$work/no-data"
         XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_CURRENT_DESKTOP=GNOME)
printf 'DSN=Sales;UID=scott' >"$work/sales.cnn"
printf 'DSN=Sales;UID=scott' >"$work/SALES.CNN"
for f in sales.cnn SALES.CNN; do
  type=$("${desktop[@]}" xdg-mime query filetype "$work/$f")
  [ "$type" = application/x-tarvolent-connection ] || fail "xdg-mime gives $f the type '$type'"
done
handler=$("${desktop[@]}" xdg-mime query default application/x-tarvolent-connection)
[ "$handler" = org.tarvolent.Tarvolent.desktop ] ||
  fail "connection files open with '$handler', not with the menu entry"
if "${desktop[@]}" gio mime application/sql | grep -q org.tarvolent; then
  fail "the menu entry still claims SQL files"
fi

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

# Starts the installed program with the arguments "$@" as the test user, with a clean
# environment (and XDG_DATA_HOME when it is set).
start_program() {
  local xdg=()
  [ -n "${XDG_DATA_HOME:-}" ] && xdg=(XDG_DATA_HOME="$XDG_DATA_HOME")
  "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$DISPLAY" "${xdg[@]}" \
    "$prefix/bin/tarvolent" "$@" >"$work/program.log" 2>&1 &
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
# Chooses a menu item by the keyboard: the menu key once the main window has the focus, the
# item keys once the menu shows; prints the id of the window titled $1 that it opens.
menu_command() {
  local title=$1 menu=$2 shown
  shift 2
  xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
  shown=$(shown_windows "$program_pid")
  xdotool key --window "$main" "$menu"
  wait_for_more_windows "$program_pid" "$shown" || { echo "the menu did not open" >&2; return 1; }
  xdotool key "$@"
  wait_for_window "$title"
}
menu_command "Help: " alt+h Return >/dev/null ||
  fail "Help using opened no help window from the installed book"

# 3. View > Settings: results to a text file, not shown automatically; OK saves the settings.
#    The dialog's controls are found by their place in the dialog's 270 x 204 units.
settings=$(menu_command "^Settings$" alt+v e) || fail "View > Settings opened no Settings dialog"
click_in_dialog() {  # window, x and y in dialog units; the display takes events in order
  local w h
  eval "$(xdotool getwindowgeometry --shell "$1")"
  w=$WIDTH h=$HEIGHT
  xdotool mousemove --window "$1" $(($2 * w / 270)) $(($3 * h / 204)) click 1
}
# Waits until file $1 holds a line matching $2, up to 30 seconds.
wait_for_text() {
  local end=$((SECONDS + 30))
  until grep -q -- "$2" "$1" 2>/dev/null; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}
click_in_dialog "$settings" 18 56    # "Show Text file automatically after query completion" off
click_in_dialog "$settings" 24 118   # "Use a text File to display results"
click_in_dialog "$settings" 60 192   # OK
wait_for_text "$user_dir/TARVOLENT.INI" "OUTPUT_DEVICE=FILE" || {
  [ -f "$user_dir/TARVOLENT.INI" ] || fail "saving the settings wrote no $user_dir/TARVOLENT.INI"
  fail "TARVOLENT.INI lacks the chosen output device: $(cat "$user_dir/TARVOLENT.INI")"
}
stop_program

# 4. The next start reads those settings from the user's directory: a query run on the installed
#    sample database (a connection file named on the command line, as "Open with" passes it)
#    writes its result to SQL.TXT there.
printf 'Provider=SQLite;Data Source=%s;' "$prefix/share/tarvolent/sample.db" >"$home/sample.cnn"
start_program "$home/sample.cnn"
prompt=$(wait_for_window "User ID and Password") || fail "the connection file asked nothing"
xdotool windowfocus --sync "$prompt" 2>/dev/null || true
xdotool key Return
main=$(wait_for_window "Connected to") || fail "the connection file did not connect"
xdotool mousemove --window "$main" 369 163 click 1
xdotool type --delay 5 "select name, city from customers order by id"
xdotool key ctrl+e
wait_for_text "$user_dir/SQL.TXT" "Lindqvist" || {
  [ -f "$user_dir/SQL.TXT" ] || fail "the query wrote no $user_dir/SQL.TXT"
  fail "SQL.TXT lacks the result: $(cat "$user_dir/SQL.TXT")"
}
stop_program

# 5. With XDG_DATA_HOME the program directory is $XDG_DATA_HOME/tarvolent.
XDG_DATA_HOME="$work/xdg" start_program
[ -d "$work/xdg/tarvolent" ] || fail "$work/xdg/tarvolent was not created"
stop_program

# Nothing was written into the installation.
written=$(find "$prefix" -newer "$stamp" 2>/dev/null || true)
[ -z "$written" ] || fail "the program wrote into the installation: $written"
echo "installed copy: TARVOLENT.INI and SQL.TXT in the user's data directory," \
     "help book from $prefix/share/tarvolent"
