#!/usr/bin/env bash
# Quick statements through Execute in the real window, this build against the build of an
# earlier commit (before work moved to a worker thread): both built here from their own
# sources with the same flags, run alternately (A B A B ...) under one display, each figure
# the median of the runs' medians with min and max. Outputs (list cells and report line) must
# be the same for the ratio to count.
#   run_execute_bench.sh [BEFORE_COMMIT]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
before=${1:-1384980}
runs=${TARVOLENT_EXECUTE_RUNS:-7}
rounds=${TARVOLENT_EXECUTE_ROUNDS:-40}
work=${TARVOLENT_BENCH_DIR:-$(mktemp -d /tmp/tarvolent-execute.XXXXXX)}
mkdir -p "$work"

if [ "${2:-}" != "--inner" ]; then
  # The earlier sources, unpacked from the repository (no worktree is left behind).
  rm -rf "$work/before-src" && mkdir -p "$work/before-src"
  git -C "$root" archive "$before" | tar -x -C "$work/before-src"
  for side in before after; do
    tree=$root
    [ "$side" = before ] && tree=$work/before-src
    cmake -S "$root/bench/execute/standalone" -B "$root/build-bench-execute/$side" -G Ninja \
      -DCMAKE_BUILD_TYPE=Release -DTARVOLENT_TREE="$tree" > /dev/null
    cmake --build "$root/build-bench-execute/$side" -j "$(nproc 2>/dev/null || echo 2)" \
      --target tarvolent_execute_bench > /dev/null
  done
  "$root/build-bench-execute/after/tarvolent_execute_bench" --prepare "$work/big.db" 1000000
  TARVOLENT_BENCH_DIR=$work exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$before" --inner
fi

results=$work/execute-results
: > "$results"
for ((i = 0; i < runs; i++)); do
  for side in before after; do
    line=$("$root/build-bench-execute/$side/tarvolent_execute_bench" "$work/big.db" "$rounds")
    echo "$side $line" >> "$results"
  done
done

stats() {  # side column: "median min max" of the runs
  awk -v s="$1" -v c="$2" '$1 == s { print $c }' "$results" | sort -g |
    awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
           printf "%.1f %.1f %.1f\n", m, v[1], v[NR] }'
}
hashes=$(awk '{ print $7 }' "$results" | sort -u | wc -l)
echo "Execute in the real window, SQLite, $runs runs of each build alternating, $rounds executes" \
  "of each statement per run (microseconds per Execute: median (min .. max) of the runs' medians)"
for goal in select1:3 first70:5; do
  name=${goal%%:*}
  column=${goal##*:}
  read -r bm bmin bmax <<< "$(stats before "$column")"
  read -r am amin amax <<< "$(stats after "$column")"
  ratio=$(awk -v a="$am" -v b="$bm" -v h="$hashes" 'BEGIN { if (h != 1) print "nan"; else printf "%.2f", a / b }')
  echo "$name: before $bm ($bmin .. $bmax) us, now $am ($amin .. $amax) us"
  echo "goal execute-$name ratio $ratio limit 1.10"
done
[ "$hashes" = 1 ] || echo "the two builds showed different results"
