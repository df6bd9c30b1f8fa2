#!/usr/bin/env bash
# Builds and runs every benchmark, with the same throwaway servers as the tests, and ends with
# one line per goal: `goal NAME ratio R limit L` (a goal holds when R <= L; nan never holds).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build-bench -j "$(nproc 2>/dev/null || echo 2)"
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
      xvfb-run -a -s "-screen 0 1280x1024x24" "$bench" 2>&1 | tee -a "$log" || status=1 ;;
    # The SQL file benchmark runs the real window beside sqlite3 and psql.
    */tarvolent_sqlfile_bench)
      scripts/test-servers.sh xvfb-run -a -s "-screen 0 1280x1024x24" "$bench" 2>&1 |
        tee -a "$log" || status=1 ;;
    *) scripts/test-servers.sh "$bench" 2>&1 | tee -a "$log" || status=1 ;;
  esac
done
echo
echo "== Goals"
for name in text-time text-memory list-memory list-time odbc-sqlite3-read odbc-psqlodbc-read \
  sqlite-read postgres-read file-sqlite file-postgres first70-sqlite first70-postgres \
  first70-odbc-sqlite3 first70-odbc-psqlodbc start-up execute-select1 execute-first70 \
  export-csv-postgres export-csv-sqlite; do
  grep -m 1 "^goal $name " "$log" || { echo "goal $name ratio nan limit -"; status=1; }
done
exit "$status"
