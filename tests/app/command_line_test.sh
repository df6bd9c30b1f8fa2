#!/usr/bin/env bash
# The real program's command line without a display: --help and --version answer on standard
# output and exit 0 before the window toolkit starts; an unknown option prints the usage to
# standard error and exits 2; a file argument, also one after "--" that reads like an option,
# and the toolkit's own options go on to the toolkit, which then cannot start (status 1).
# Usage: command_line_test.sh <tarvolent> <version>
set -euo pipefail
program=$1
version=$2
work=$(mktemp -d /tmp/tarvolent-cmdline.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs the program with the arguments "$@" with no display at all; sets $status.
run() {
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY "$program" "$@" >"$work/out" 2>"$work/err" </dev/null ||
    status=$?
}
expect() {  # status, what standard output starts with, what standard error starts with
  local shown="tarvolent ${args[*]}"
  [ "$status" = "$1" ] || fail "$shown: status $status, not $1 (stderr: $(head -3 "$work/err"))"
  if [ -n "$2" ]; then
    [ "$(head -c ${#2} "$work/out")" = "$2" ] || fail "$shown: stdout: $(head -3 "$work/out")"
  else
    [ ! -s "$work/out" ] || fail "$shown wrote to stdout: $(head -3 "$work/out")"
  fi
  if [ -n "$3" ]; then
    grep -qF -- "$3" "$work/err" || fail "$shown: stderr lacks '$3': $(head -3 "$work/err")"
  else
    [ ! -s "$work/err" ] || fail "$shown wrote to stderr: $(head -3 "$work/err")"
  fi
}

for args in "--version" "-V"; do
  read -ra args <<<"$args"; run "${args[@]}"; expect 0 "tarvolent $version" ""
done
grep -q "^License: MIT" "$work/out" || fail "--version does not name the license"
for args in "--help" "-h" "sales.cnn --help"; do
  read -ra args <<<"$args"; run "${args[@]}"; expect 0 "Usage: tarvolent [OPTION]... [FILE]" ""
done
grep -q -- "--version" "$work/out" || fail "--help does not list --version"

for args in "--bogus" "-x" "a.cnn b.cnn" "--display"; do
  read -ra args <<<"$args"; run "${args[@]}"; expect 2 "" "Usage: tarvolent [OPTION]... [FILE]"
done
args=(--bogus); run --bogus; expect 2 "" "tarvolent: unknown option '--bogus'"

# Past the command line: the toolkit finds no display (its own message), for a file, a name
# after "--" and with its own option (which names a display that is not there either).
printf 'DSN=Sales' >"$work/sales.cnn"
for args in "$work/sales.cnn" "-- --help" "--display=:9999 $work/sales.cnn" "--display :9999"; do
  read -ra args <<<"$args"; run "${args[@]}"; expect 1 "" "Unable to initialize GTK"
done

# An answer that cannot be written is not a success.
status=0
env -u DISPLAY "$program" --help >/dev/full 2>/dev/null || status=$?
[ "$status" = 1 ] || fail "--help into a full disk: status $status, not 1"
echo "command line: --help and --version without a display, usage faults with status 2"
