#!/usr/bin/env bash
# A core dump of the running program holds no piece of a password typed into it. The real
# program runs under Xvfb: a password is typed with real keys into the User ID and Password
# prompt of a connection file, and into the Connect dialog; once the connection is open a core
# dump is taken (gcore, which leaves out what the kernel's dump leaves out) and searched for
# every six characters of the password, as UTF-8, UTF-16 and UTF-32. The connection string of
# the open session must be found in it, so that a search that finds nothing proves something.
# The SQLite provider is used, which takes no password: libpq and the ODBC driver manager keep
# copies of their own (libpq in its connection, unixODBC in the freed pairs it parsed the
# connection string into and in its conversion to the driver's encoding).
# Usage: core_dump_test.sh <tarvolent> [artefacts]
set -euo pipefail
program=$1
artefacts=${2:-.}

exec "$(dirname "$0")/../../scripts/with-display.sh" bash -s "$program" "$artefacts" \
  "$(dirname "$0")/window_waits.sh" <<'INNER'
set -euo pipefail
program=$1; artefacts=$2
# shellcheck source=window_waits.sh
source "$3"
work=$(mktemp -d)
pid=
trap 'if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
      rm -rf "$work"' EXIT
# A copy of its own, so that its settings file lies in the test's folder.
cp "$program" "$work/tarvolent"
# Longer than a short string keeps inside itself, so that copies of it go to the heap.
password='Pw-Core;9x}{Qz-long-enough-kX7'
user='dumpuser42'
printf 'Provider=SQLite;Data Source=%s/prompt.db;' "$work" > "$work/prompt.cnn"

wait_for() {  # a visible window of the program whose name matches $1; prints its id
  for _ in $(seq 300); do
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
# Clicks at dialog units x,y of a window of w by h dialog units.
click_at() {  # window w h x y
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove --window "$1" $(( WIDTH * $4 / $2 )) $(( HEIGHT * $5 / $3 )) click 1
}
# A text as a grep -P pattern of its bytes in an encoding.
encoded() {  # text utf-8|utf-16|utf-32
  local out= j c
  for (( j = 0; j < ${#1}; ++j )); do
    c=$(printf '%02x' "'${1:j:1}")
    case $2 in
      utf-8) out+="\\x$c" ;;
      utf-16) out+="\\x$c\\x00" ;;
      utf-32) out+="\\x$c\\x00\\x00\\x00" ;;
    esac
  done
  echo "$out"
}
# Every six characters of the password in one pattern.
pieces() {  # encoding
  local out= i
  for (( i = 0; i + 6 <= ${#password}; ++i )); do
    out+="${out:+|}$(encoded "${password:i:6}" "$1")"
  done
  echo "$out"
}
check_core() {  # what the dump was taken after, the session's connection string
  rm -f "$work"/core.*
  gcore -o "$work/core" "$pid" >/dev/null 2>&1
  local core="$work/core.$pid" found=0 encoding n
  [ -s "$core" ] || { echo "no core dump of $pid" >&2; exit 1; }
  LC_ALL=C grep -q -a -F "$2" "$core" ||
    { echo "$1: the session's connection string is not in the dump: the search proves nothing" >&2
      exit 1; }
  for encoding in utf-8 utf-16 utf-32; do
    n=$(LC_ALL=C grep -c -a -P "$(pieces "$encoding")" "$core" || true)
    if [ "$n" != 0 ]; then
      echo "$1: $n places of the dump hold a piece of the password ($encoding)" >&2
      found=1
    fi
  done
  [ "$found" = 0 ] || exit 1
  echo "$1: no piece of the password in a dump of $(( $(stat -c %s "$core") / 1048576 )) MB"
  rm -f "$core"
}

# The prompt of a connection file (dialog 154, 214 by 109 dialog units).
"$work/tarvolent" "$work/prompt.cnn" >/dev/null 2>&1 &
pid=$!
prompt=$(wait_for "^User ID and Password$")
wait_drawn "$prompt"
click_at "$prompt" 214 109 139 49
xdotool type "$user"
click_at "$prompt" 214 109 139 65
xdotool type "$password"
click_at "$prompt" 214 109 84 100
wait_for "^Connected to : .* - TARVOLENT$" >/dev/null
check_core "the prompt" "Data Source=$work/prompt.db;"

# The Connect dialog (dialog 130, 247 by 186 dialog units), from the first toolbar button.
main=$(wait_for "^Connected to : .* - TARVOLENT$")
wait_drawn "$main"
xdotool mousemove --window "$main" 20 45 click 1
dialog=$(wait_for "^Connect to...$")
wait_drawn "$dialog"
click_at "$dialog" 247 186 108 26
xdotool type "$work/dialog.db"
click_at "$dialog" 247 186 117 42
xdotool type "$user"
click_at "$dialog" 247 186 117 58
xdotool type "$password"
# The provider list holds ODBC, PostgreSQL, SQLite in that order.
click_at "$dialog" 247 186 117 76
xdotool key Down Down Return
click_at "$dialog" 247 186 113 176
wait_for "^Connected to : SQLite - TARVOLENT$" >/dev/null
import -window root "$artefacts/core-dump-connected.png" || true
check_core "the Connect dialog" "Data Source=$work/dialog.db;"
INNER
