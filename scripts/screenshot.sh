#!/usr/bin/env bash
# Takes the metainfo's screenshot from the real window: starts the built program under Xvfb,
# connects to the sample database through the Connect dialog, runs a query, shows a table's
# columns and saves the main window as packaging/screenshots/main.png.
# Usage: scripts/screenshot.sh [BUILD_FOLDER]   (after a build with the sample database)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
. scripts/x-session.sh
[ -f "$build/src/sample.db" ] || { echo "no sample database in $build/src; build first" >&2; exit 1; }

XVFB_PID=
program_pid=
work=$(mktemp -d /tmp/tarvolent-shot.XXXXXX)
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A copy of the sample, so that the picture never depends on what was run against the build's.
cp "$build/src/sample.db" "$work/sample.db"
start_xvfb
"$build/src/tarvolent" >"$work/program.log" 2>&1 &
program_pid=$!
main=$(wait_for_window "TARVOLENT - not connected")
xdotool windowsize --sync "$main" 1000 700 2>/dev/null || xdotool windowsize "$main" 1000 700
sleep 0.5

# The first toolbar button opens the Connect dialog; the SQLite provider with the sample's path.
xdotool mousemove --window "$main" 21 46 click 1
dialog=$(wait_for_window "Connect to")
sleep 0.5
xdotool mousemove --window "$dialog" 216 55 click 1
xdotool type --delay 5 "$work/sample.db"
xdotool mousemove --window "$dialog" 233 165 click 1
sleep 0.5
xdotool key Down Down Return
sleep 0.3
xdotool mousemove --window "$dialog" 225 373 click 1
wait_for_window "Connected to" >/dev/null

# A query in the editor, run with Ctrl+E; then a table's columns from the tree.
xdotool mousemove --window "$main" 609 127 click 1
xdotool type --delay 5 "select * from order_totals order by total desc"
xdotool key ctrl+e
sleep 1
xdotool mousemove --window "$main" 106 169 click 1
xdotool mousemove --window "$main" 990 690
sleep 1
import -window "$main" packaging/screenshots/main.png
echo "packaging/screenshots/main.png: $(identify -format '%wx%h' packaging/screenshots/main.png)"
