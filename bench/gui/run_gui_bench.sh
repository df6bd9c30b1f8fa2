#!/usr/bin/env bash
# Runs the window benchmark under its own Xvfb: the presentations of 1,000,000 rows (TEXT
# against the same work done plainly into the same box, LIST against FILE), then the start-up
# of Tarvolent to its first mapped window against a floor of the same toolkit. Runs of the two
# sides alternate; each figure is the median of the runs with min and max.
# The start-up floor is a frame with the program's menu, toolbar and status bar, built from the
# same command table, started with the same OpenGL setting as the program.
# Usage: run_gui_bench.sh <tarvolent_gui_bench> <tarvolent> <tarvolent_minimal_frame>
set -euo pipefail
bench=$1
program=$2
minimal=$3
runs=${TARVOLENT_BENCH_RUNS:-5}
rows=${TARVOLENT_BENCH_ROWS:-1000000}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -s "$bench" "$program" "$minimal" "$runs" "$rows" \
  "$work" <<'INNER'
set -euo pipefail
bench=$1; program=$2; minimal=$3; runs=$4; rows=$5; work=$6

# "median (min .. max)" of the numbers on standard input, with printf format $1.
stats() {
  sort -g | awk -v f="$1" '{a[NR]=$1} END {
    m = (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2;
    printf(f " (" f " .. " f ")\n", m, a[1], a[NR]) }'
}
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0 && a > 0) printf("%.2f", a / b); else print "nan" }'; }

echo "== Presentation of $rows rows x 10 columns from SQLite, record limit lifted; $runs alternating runs each =="
"$bench" --prepare "$work/bench.db" "$rows"
for i in $(seq "$runs"); do
  for mode in text anchor list file; do
    "$bench" "$work/bench.db" "$mode" 2>/dev/null | tail -n 1 | sed "s/^/$mode /" >> "$work/runs"
  done
done
# Fields: mode seconds kB-above-baseline text-bytes rows hash floor-seconds
field() { awk -v m="$1" -v k="$2" '$1 == m {print $k}' "$work/runs"; }
per_byte() { awk -v m="$1" '$1 == m && $4 > 0 {printf("%.4f\n", $3 * 1024 / $4)}' "$work/runs"; }
for mode in text anchor list file; do
  printf '%-7s time %s s   above baseline %s MB   text %s MB   rows %s\n' "$mode" \
    "$(field $mode 2 | stats %.3f)" "$(field $mode 3 | awk '{print $1/1024}' | stats %.1f)" \
    "$(field $mode 4 | awk '{print $1/1048576}' | stats %.1f)" "$(field $mode 5 | sort -u | tr '\n' ' ')"
done
echo "anchor: SetTextRaw and paint alone (the box's own floor) $(field anchor 7 | stats %.3f) s"
echo "memory per byte of text: TEXT $(per_byte text | stats %.2f), plain box $(per_byte anchor | stats %.2f), LIST $(per_byte list | stats %.2f)"
same_text=$([ "$( (field text 6; field anchor 6) | sort -u | wc -l)" -eq 1 ] && echo yes || echo no)
same_rows=$([ "$( (field text 5; field anchor 5; field list 5; field file 5) | sort -u | wc -l)" -eq 1 ] && echo yes || echo no)
echo "outputs: the TEXT box and the plain box hold the same bytes: $same_text; the same rows everywhere: $same_rows"

text_time=$(ratio "$(field text 2 | median)" "$(field anchor 2 | median)")
list_time=$(ratio "$(field list 2 | median)" "$(field file 2 | median)")
[ "$same_text" = yes ] || text_time=nan
[ "$same_rows" = yes ] || list_time=nan
text_memory=$(per_byte text | median)
list_memory=$(per_byte list | median)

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

echo
# A start takes a fraction of a second and varies with the machine's load: more runs.
startup_runs=$(( runs * 2 + 1 ))
echo "== Start-up to the first window, $startup_runs alternating runs each (ms) =="
# One run of each first, not counted: the files come into the page cache for both alike.
startup "TARVOLENT" "$program" >/dev/null
startup "MINIMAL FRAME" "$minimal" >/dev/null
for i in $(seq "$startup_runs"); do
  startup "TARVOLENT" "$program" >> "$work/ours"
  startup "MINIMAL FRAME" "$minimal" >> "$work/theirs"
done
echo "tarvolent                           $(stats %.0f < "$work/ours")"
echo "floor: frame, menu, toolbar, status $(stats %.0f < "$work/theirs")"
start_up=$(ratio "$(median < "$work/ours")" "$(median < "$work/theirs")")

echo
echo "goal text-time ratio $text_time limit 1.20"
echo "goal text-memory ratio $(printf %.2f "$text_memory") limit 3.00"
echo "goal list-memory ratio $(printf %.2f "$list_memory") limit 1.60"
echo "goal list-time ratio $list_time limit 1.50"
echo "goal start-up ratio $start_up limit 1.20"
INNER
