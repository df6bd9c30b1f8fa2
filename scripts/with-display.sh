#!/usr/bin/env bash
# Runs a command on a display of its own: an Xvfb that picks its display number itself and names
# it once it takes connections, so that tests started side by side (ctest -j) never meet on one
# display, as two `xvfb-run -a` started at the same moment can. The server ends with the command.
#
#   scripts/with-display.sh COMMAND [ARGS...]
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi
# shellcheck source=x-session.sh
. "$(dirname "$0")/x-session.sh"
start_xvfb
trap 'kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true' EXIT
set +e
"$@"
status=$?
set -e
exit $status
