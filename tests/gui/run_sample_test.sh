#!/usr/bin/env bash
# The run command's start in the real program under Xvfb: the sample's connection file is
# written as scripts/run.sh writes it, the program is started with it, the User ID and Password
# prompt is confirmed with a click on OK, and the main window's title must then say it is
# connected. A screenshot (the sample's tables in the tree) is left in the artefact directory.
# The program must not have loaded the OpenGL stack, unless the user's GDK_GL asks for it, nor
# the PostgreSQL client library.
# Usage: run_sample_test.sh <tarvolent> <directory holding sample.db> <source dir> [artefacts]
set -euo pipefail
program=$1
dir=$2
source=$3
artefacts=${4:-.}

exec "$(dirname "$0")/../../scripts/with-display.sh" bash -s "$program" "$dir" "$source" "$artefacts" \
  "$(dirname "$0")/window_waits.sh" <<'INNER'
set -euo pipefail
program=$1; dir=$2; source=$3; artefacts=$4

connection=$("$source/scripts/sample-connection.sh" "$dir")
[ "$(cat "$connection")" = "Provider=SQLite;Data Source=$(cd "$dir" && pwd)/sample.db;" ]

# What the program prints is kept, to be shown when a wait below fails.
out=$(mktemp)
"$program" "$connection" >"$out" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT

# Every wait below is for a condition, polled, with a bound that only a fault reaches.
bound=60
# shellcheck source=window_waits.sh
source "$5"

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
  echo "no window named '$1' within $bound s; the program $(kill -0 "$pid" 2>/dev/null &&
    echo "still runs, showing: $(xdotool search --all --onlyvisible --pid "$pid" --name . \
      getwindowname %@ 2>/dev/null | paste -sd '|')" || echo "has ended"); it printed:" >&2
  cat "$out" >&2
  return 1
}

gl_loaded() { grep -q -E "libGLX_mesa|_dri\.so" "/proc/$1/maps"; }

prompt=$(wait_for "User ID and Password")
# The click waits until the prompt has drawn itself: shown is not yet laid out at its size.
wait_drawn "$prompt"
# OK sits at 59,93 (50 by 14) of the 214 by 109 dialog units of the prompt.
eval "$(xdotool getwindowgeometry --shell "$prompt")"
xdotool mousemove --window "$prompt" $(( WIDTH * 84 / 214 )) $(( HEIGHT * 100 / 109 )) click 1

main=$(wait_for "^Connected to : .* - TARVOLENT$")
wait_drawn "$main"
import -window root "$artefacts/run-sample.png" || true
echo "connected: $(xdotool getwindowname "$main")"

# The window uses no OpenGL, so the program starts the toolkit without it: it has drawn its
# windows without loading it.
if gl_loaded "$pid"; then
  grep -E "libGLX_mesa|_dri\.so" "/proc/$pid/maps"
  echo "the program loaded the OpenGL stack" >&2
  exit 1
fi
# The PostgreSQL client library (with TLS, Kerberos and LDAP under it) is loaded by the first
# PostgreSQL connection only: a session on SQLite never maps it.
if grep -q "libpq\.so" "/proc/$pid/maps"; then
  echo "the program loaded libpq without a PostgreSQL connection" >&2
  exit 1
fi
kill "$pid"
wait "$pid" 2>/dev/null || true

# A GDK_GL of the user's own is left as it is.
GDK_GL=always "$program" >"$out" 2>&1 &
pid=$!
wait_for "^TARVOLENT - not connected$" >/dev/null
end=$((SECONDS + bound))
until gl_loaded "$pid"; do
  [ "$SECONDS" -lt "$end" ] || { echo "the user's GDK_GL=always was not kept" >&2; exit 1; }
  sleep 0.1
done
echo "OpenGL: not loaded by default, loaded with the user's GDK_GL=always"
INNER
