#!/usr/bin/env bash
# The display the window tests run on keeps its state when its last client leaves. An X server
# resets by default at that moment and hangs up on a client that connects meanwhile: a program
# started while xdotool's last poll was leaving could not open the display. A property set on
# the root window by a client that has left must still be there for the next one.
# Usage: own_display_test.sh
set -euo pipefail
exec "$(dirname "$0")/../../scripts/with-display.sh" bash -s <<'INNER'
set -euo pipefail
xprop -root -f _TARVOLENT_KEPT 8s -set _TARVOLENT_KEPT kept
kept=$(xprop -root _TARVOLENT_KEPT) ||
  { echo "the next client could not open the display" >&2; exit 1; }
case $kept in
  *'"kept"'*) echo "the display kept its state after its last client left" ;;
  *) echo "the display reset when its last client left: $kept" >&2; exit 1 ;;
esac
INNER
