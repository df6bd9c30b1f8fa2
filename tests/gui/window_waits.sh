# Waits the window scripts share, sourced by them. Each is for a condition, polled, with a
# bound that only a fault reaches.
bound=${bound:-60}

# Waits until window $1 has drawn itself (a click sent to a window shown but not yet laid out
# at its size lands elsewhere): its picture holds more than one colour and is the same in two
# shots in a row.
wait_drawn() {
  local end=$((SECONDS + bound)) previous="" current
  while [ "$SECONDS" -lt "$end" ]; do
    current=$(import -window "$1" rgb:- 2>/dev/null | md5sum)
    if [ "$current" = "$previous" ] &&
       [ "$(import -window "$1" png:- 2>/dev/null | identify -format %k - 2>/dev/null)" -gt 1 ]; then
      return 0
    fi
    previous=$current
    sleep 0.1  # the spacing of the polls, not a wait for anything
  done
  echo "the window did not settle into a drawn picture within $bound s" >&2
  return 1
}
