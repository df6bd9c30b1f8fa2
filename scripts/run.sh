#!/usr/bin/env bash
# The run command: installs what is missing, configures and builds Tarvolent, then starts it
# connected to the sample database. The build puts the help book VONK.HLP and the sample
# database sample.db beside the program; the connection file sample.cnn written next to them is
# opened at start, as File Open opens one. Arguments replace the connection file: a file named
# there opens instead.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Tarvolent is a desktop program and needs a display, but neither DISPLAY nor" >&2
  echo "WAYLAND_DISPLAY is set. Run this from a desktop session (or under xvfb-run)." >&2
  exit 1
fi

scripts/setup.sh

build=${TARVOLENT_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# setup.sh installs sqlite3, from which the build makes the sample database.
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" \
  --target tarvolent tarvolent_help tarvolent_sample

program="$build/src/tarvolent"
if [ "$#" -eq 0 ] && [ -f "$build/src/sample.db" ]; then
  connection=$(scripts/sample-connection.sh "$build/src")
  echo "Sample database: $(cd "$build/src" && pwd)/sample.db"
  echo "Connection file: $connection (confirm the User ID and Password prompt; the sample needs none)"
  exec "$program" "$connection"
fi
exec "$program" "$@"
