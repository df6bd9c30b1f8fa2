#!/usr/bin/env bash
# The include check itself: on a small tree that breaks each rule once (and keeps the allowed
# includes beside them), it fails and names exactly the files and includes that break a rule.
set -uo pipefail
here=$(dirname "$0")
out=$("$here/check_includes.sh" "$here/fixture/src")
rc=$?
if [ "$rc" -ne 1 ]; then
  echo "the check exited with $rc on a tree that breaks the rule" >&2
  exit 1
fi
diff -u "$here/fixture/expected.txt" <(printf '%s\n' "$out")
