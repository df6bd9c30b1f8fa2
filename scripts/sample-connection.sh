#!/usr/bin/env bash
# Writes the connection file of the bundled sample database: sample.cnn beside sample.db in the
# given directory (the build's program directory), holding the SQLite connection string with
# the database's absolute path and nothing else. Prints the connection file's path.
# Usage: sample-connection.sh <directory holding sample.db>
set -euo pipefail
dir=$(cd "$1" && pwd)
if [ ! -f "$dir/sample.db" ]; then
  echo "no sample database in $dir" >&2
  exit 1
fi
# A connection file holds the connection string alone, without a line end.
printf '%s' "Provider=SQLite;Data Source=$dir/sample.db;" > "$dir/sample.cnn.tmp"
mv "$dir/sample.cnn.tmp" "$dir/sample.cnn"
echo "$dir/sample.cnn"
