#!/usr/bin/env bash
# The texts check itself: on a small tree with texts planted in window code (beside literals
# that are no texts, an allowed one and texts of the core), it fails and names exactly the
# planted texts with their files and lines.
set -uo pipefail
here=$(dirname "$0")
out=$("$here/check_texts.py" "$here/fixture/src" "$here/fixture/allowed.txt")
rc=$?
if [ "$rc" -ne 1 ]; then
  echo "the check exited with $rc on a tree with texts in window code" >&2
  exit 1
fi
diff -u "$here/fixture/expected.txt" <(printf '%s\n' "$out")
