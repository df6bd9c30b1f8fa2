#!/usr/bin/env bash
# Runs the window benchmark under its own Xvfb: the presentation timings, then the start-up of
# Tarvolent to its first mapped window beside the start-up of the Debian package sqlitebrowser
# (installed here for this comparison when missing).
# Usage: run_gui_bench.sh <tarvolent_gui_bench> <tarvolent>
set -euo pipefail
bench=$1
program=$2
runs=${TARVOLENT_BENCH_RUNS:-5}

if ! command -v sqlitebrowser >/dev/null 2>&1; then
  echo "Installing sqlitebrowser for the start-up comparison"
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends \
    sqlitebrowser >/dev/null || echo "sqlitebrowser could not be installed; comparing nothing"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sqlite3 "$work/sample.db" "create table t (a integer); insert into t values (1);"

xvfb-run -a -s "-screen 0 1280x1024x24" bash -s "$bench" "$program" "$runs" "$work" <<'INNER'
set -euo pipefail
bench=$1; program=$2; runs=$3; work=$4

echo "== Presentation of 10 columns, record limit lifted =="
"$bench"

# Time from the start of the process until its window is mapped on the screen, in ms.
startup() {
  local name=$1; shift
  local start end pid
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  pid=$!
  # Poll every 10 ms: xdotool's own --sync waits in steps of half a second.
  local deadline=$(( start + 30000000000 ))
  end=-1
  while [ "$(date +%s%N)" -lt "$deadline" ]; do
    if xdotool search --onlyvisible --name "$name" >/dev/null 2>&1; then
      end=$(date +%s%N)
      break
    fi
    sleep 0.01
  done
  if [ "$end" -gt 0 ]; then echo $(( (end - start) / 1000000 )); else echo "-1"; fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  sleep 0.3
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : int((a[NR/2]+a[NR/2+1])/2)}'; }

echo
echo "== Start-up to the first window, median of $runs runs (ms) =="
ours=$(for i in $(seq "$runs"); do startup "TARVOLENT" "$program"; done | median)
echo "tarvolent      $ours"
if command -v sqlitebrowser >/dev/null 2>&1; then
  theirs=$(for i in $(seq "$runs"); do startup "DB Browser for SQLite" sqlitebrowser "$work/sample.db"; done | median)
  echo "sqlitebrowser  $theirs"
fi
INNER
