#!/usr/bin/env bash
# Undo after Disconnect in the real program under Xvfb, with real keys: a statement typed into
# the SQL editor, a click on the Disconnect button (the editor is emptied), then Ctrl+Z brings
# the statement back. The editor's text is read through the clipboard (Ctrl+A, Ctrl+C).
# A screenshot of the window after the Undo is left in the artefact directory.
# Usage: undo_after_disconnect_test.sh <tarvolent> [artefacts]
set -euo pipefail
program=$1
artefacts=${2:-.}

exec "$(dirname "$0")/../../scripts/with-display.sh" bash -s "$program" "$artefacts" <<'INNER'
set -euo pipefail
program=$1; artefacts=$2

# The program and its files in a folder of this run: its settings are written beside it.
work=$(mktemp -d)
cp "$program" "$work/tarvolent"
printf 'Provider=SQLite;Data Source=%s/t.db;' "$work" > "$work/t.cnn"

"$work/tarvolent" "$work/t.cnn" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

# The waits below are for a condition, polled, with a bound that only a fault reaches.
bound=60

wait_for() {  # a visible window of the program whose name matches $1; prints its id
  local end=$((SECONDS + bound))
  while [ "$SECONDS" -lt "$end" ]; do
    if id=$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -1) &&
       [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break  # an ended program shows nothing more
    sleep 0.1
  done
  echo "no window named '$1' within $bound s" >&2
  return 1
}

clipboard_is() {  # waits until the clipboard holds exactly $1 (for at most ${2:-100} tenths)
  for _ in $(seq "${2:-100}"); do
    [ "$(xclip -o -selection clipboard 2>/dev/null || true)" = "$1" ] && return 0
    sleep 0.1
  done
  echo "the clipboard holds '$(xclip -o -selection clipboard 2>/dev/null || true)', not '$1'" >&2
  return 1
}

copy_editor() {  # the editor's whole text onto the clipboard (Ctrl+A, Ctrl+C), which must be $1
  printf 'sentinel' | xclip -selection clipboard
  clipboard_is sentinel
  xdotool key ctrl+a ctrl+c
  clipboard_is "$1" "${2:-100}"
}

prompt=$(wait_for "User ID and Password")
# The Return goes to the prompt once it has the keyboard's focus.
xdotool windowfocus --sync "$prompt" 2>/dev/null || true
xdotool key Return
main=$(wait_for "^Connected to : .* - TARVOLENT$")

# A click into the editor, then the statement. The window takes the mouse and keys again once
# the tables are read after the connect: until then the click and the typing are done over.
statement="select 'brought back' as words"
typed=0
for _ in $(seq 20); do
  xdotool mousemove --window "$main" 370 165 click 1
  xdotool key ctrl+a BackSpace
  xdotool type --delay 20 "$statement"
  if copy_editor "$statement" 20 2>/dev/null; then typed=1; break; fi
done
[ "$typed" = 1 ] || { echo "the editor did not take the typed statement" >&2; exit 1; }

# Disconnect, the second toolbar button; the history is unchanged, so nothing is saved.
xdotool mousemove --window "$main" 58 46 click 1
wait_for "^TARVOLENT - not connected$" >/dev/null
# The editor is empty: what is typed now is all it holds.
xdotool type "x"
copy_editor "x"

# Ctrl+Z takes back the x, and once more brings back the statement the disconnect emptied.
xdotool key ctrl+z
xdotool key ctrl+z
copy_editor "$statement"
import -window root "$artefacts/undo-after-disconnect.png" || true
echo "Undo after Disconnect brought back: $statement"
INNER
