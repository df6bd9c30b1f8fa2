# Helpers for the scripts that drive the real program on a display of their own: sourced, not run.

# Starts Xvfb on a free display that any local user may reach, and sets DISPLAY and XVFB_PID.
# The server picks the display itself and names it once it takes connections, so that a display
# another program takes at the same moment is never mistaken for ours. It never resets: by
# default an X server resets when its last client leaves (a polling xdotool, a program that was
# stopped), and hangs up on a client that connects meanwhile, which then cannot open the display.
start_xvfb() {
  local named n="" end=$((SECONDS + 30))
  named=$(mktemp /tmp/tarvolent-xvfb.XXXXXX)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -ac -noreset 3>"$named" >/dev/null 2>&1 &
  XVFB_PID=$!
  while [ "$SECONDS" -lt "$end" ] && kill -0 "$XVFB_PID" 2>/dev/null; do
    read -r n < "$named" || true
    [ -n "$n" ] && break
    sleep 0.05
  done
  rm -f "$named"
  if [ -z "$n" ]; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$n"
}

# Waits until a visible window whose title contains $1 shows, up to $2 seconds (30 by default, a
# bound that only a fault reaches); prints its id.
wait_for_window() {
  local title=$1 end=$((SECONDS + ${2:-30})) id
  while [ "$SECONDS" -lt "$end" ]; do
    id=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# How many windows of process $1 are shown (a menu that opens is one more).
shown_windows() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l; }

# Waits until process $1 shows more than $2 windows, up to 30 seconds.
wait_for_more_windows() {
  local end=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$end" ]; do
    [ "$(shown_windows "$1")" -gt "$2" ] && return 0
    sleep 0.05
  done
  return 1
}
