#!/usr/bin/env bash
# The run command's start in the real program under Xvfb: the sample's connection file is
# written as scripts/run.sh writes it, the program is started with it, the User ID and Password
# prompt is confirmed with a click on OK, and the main window's title must then say it is
# connected. A screenshot (the sample's tables in the tree) is left in the artefact directory.
# The program must not have loaded the OpenGL stack, unless the user's GDK_GL asks for it.
# Usage: run_sample_test.sh <tarvolent> <directory holding sample.db> <source dir> [artefacts]
set -euo pipefail
program=$1
dir=$2
source=$3
artefacts=${4:-.}

exec xvfb-run -a -s "-screen 0 1280x1024x24" bash -s "$program" "$dir" "$source" "$artefacts" <<'INNER'
set -euo pipefail
program=$1; dir=$2; source=$3; artefacts=$4

connection=$("$source/scripts/sample-connection.sh" "$dir")
[ "$(cat "$connection")" = "Provider=SQLite;Data Source=$(cd "$dir" && pwd)/sample.db;" ]

"$program" "$connection" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT

wait_for() {  # a visible window of the program whose name matches $1; prints its id
  for _ in $(seq 200); do
    if id=$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -1) &&
       [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  echo "no window named '$1'" >&2
  return 1
}

prompt=$(wait_for "User ID and Password")
# OK sits at 59,93 (50 by 14) of the 214 by 109 dialog units of the prompt.
eval "$(xdotool getwindowgeometry --shell "$prompt")"
xdotool mousemove --window "$prompt" $(( WIDTH * 84 / 214 )) $(( HEIGHT * 100 / 109 )) click 1

main=$(wait_for "^Connected to : .* - TARVOLENT$")
sleep 1
import -window root "$artefacts/run-sample.png" || true
echo "connected: $(xdotool getwindowname "$main")"

# The window uses no OpenGL, so the program starts the toolkit without it.
if grep -E "libGLX_mesa|_dri\.so" "/proc/$pid/maps"; then
  echo "the program loaded the OpenGL stack" >&2
  exit 1
fi
kill "$pid"
wait "$pid" 2>/dev/null || true

# A GDK_GL of the user's own is left as it is.
GDK_GL=always "$program" >/dev/null 2>&1 &
pid=$!
wait_for "^TARVOLENT - not connected$" >/dev/null
grep -q -E "libGLX_mesa|_dri\.so" "/proc/$pid/maps" ||
  { echo "the user's GDK_GL=always was not kept" >&2; exit 1; }
echo "OpenGL: not loaded by default, loaded with the user's GDK_GL=always"
INNER
