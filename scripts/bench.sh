#!/usr/bin/env bash
# Builds and runs every benchmark, with the same throwaway servers as the tests, and ends with
# one line per goal: `goal NAME ratio R limit L` (a goal holds when R <= L; nan never holds).
# Exits 0 when every goal holds, apart from those listed as waiting (below), which are shown
# and not counted. TARVOLENT_BENCH_LONG=1 adds the long cases (a million statements in one
# transaction, 100,000 autocommit statements: half an hour on their own).
set -euo pipefail
started=$(date +%s)
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build-bench -j "$(nproc 2>/dev/null || echo 2)" > /dev/null
export TARVOLENT_BENCH_DIR
TARVOLENT_BENCH_DIR=$(mktemp -d /tmp/tarvolent-bench.XXXXXX)
trap 'rm -rf "$TARVOLENT_BENCH_DIR"' EXIT
chmod 777 "$TARVOLENT_BENCH_DIR"
log="$TARVOLENT_BENCH_DIR/bench.log"
status=0
for bench in build-bench/bench/*/tarvolent_*_bench; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  case "$bench" in
    # The window benchmark brings its own display.
    */tarvolent_gui_bench)
      bench/gui/run_gui_bench.sh "$bench" build-bench/src/tarvolent \
        build-bench/bench/gui/tarvolent_minimal_frame 2>&1 | tee -a "$log" || status=1 ;;
    # Quick statements in the window, against the build from before the worker thread.
    */tarvolent_execute_bench)
      bench/execute/run_execute_bench.sh 2>&1 | tee -a "$log" || status=1 ;;
    */tarvolent_history_bench)
      xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$bench" 2>&1 | tee -a "$log" || status=1 ;;
    # The SQL file benchmark runs the real window beside sqlite3 and psql.
    */tarvolent_sqlfile_bench)
      scripts/test-servers.sh xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
        bench/sqlfile/run_sqlfile_bench.sh "$bench" 2>&1 | tee -a "$log" || status=1 ;;
    */tarvolent_execute_overhead_bench)
      xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$bench" 2>&1 | tee -a "$log" || status=1 ;;
    *) scripts/test-servers.sh "$bench" 2>&1 | tee -a "$log" || status=1 ;;
  esac
done
echo
echo "== Goals"
# Goals shown but not counted, while the work they wait for is under way (none today: the SQL
# file run is on the worker thread as a whole).
waiting=" "
for name in text-time text-memory list-memory list-time odbc-sqlite3-read odbc-psqlodbc-read \
  sqlite-read postgres-read file-sqlite file-postgres first70-sqlite first70-postgres \
  first70-odbc-sqlite3 first70-odbc-psqlodbc first70-odbc-psqlodbc-ansi first70-odbc-mariadb start-up execute-select1 execute-first70 \
  execute-overhead sqlfile-transaction-sqlite sqlfile-transaction-postgres \
  sqlfile-autocommit-sqlite sqlfile-autocommit-postgres sqlfile-pgtap far-connect-tree far-first70 far-sqlfile-10k \
  export-csv-postgres export-csv-sqlite; do
  line=$(grep -m 1 "^goal $name " "$log" || echo "goal $name ratio nan limit -")
  read -r _ _ _ ratio _ limit _ <<< "$line"
  if awk -v r="$ratio" -v l="$limit" 'BEGIN { exit !(r == r + 0 && l == l + 0 && r <= l) }'; then
    echo "$line"
  elif [[ "$waiting" == *" $name "* ]]; then
    echo "$line   (waiting, not counted)"
  else
    echo "$line   NOT MET"
    status=1
  fi
done
echo "bench.sh took $(( ($(date +%s) - started) / 60 )) min $(( ($(date +%s) - started) % 60 )) s"
exit "$status"
