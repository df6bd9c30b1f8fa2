#!/usr/bin/env bash
# SQL file runs through the real main window (File Open, answered Yes) against the command-line
# clients on the same file, each run a process of its own, the two sides alternating:
#   sqlfile-transaction-sqlite    100,000 INSERTs in one BEGIN ... COMMIT, against sqlite3 <
#                                 (and 10,000 of them, to show the time per statement and the
#                                 memory stay flat)
#   sqlfile-transaction-postgres  the same file against psql -f (and the run one statement at
#                                 a time, as before the statements were sent ahead)
#   sqlfile-autocommit-postgres   10,000 autocommit INSERTs against psql -f (the same)
#   sqlfile-autocommit-sqlite     10,000 INSERTs, each its own transaction, against sqlite3 <
#   sqlfile-pgtap                 pgtap.sql of postgresql-15-pgtap into a fresh database,
#                                 against psql -f
# Every run's rows (or functions) are checked, and every run of ours must report one line per
# statement with no error. A client's own start (and connect) is timed alone, alternating with
# the runs, and taken off its runs, as our runs start timing with the window up and connected.
# TARVOLENT_BENCH_LONG=1 adds 1,000,000 INSERTs in one transaction and 100,000 autocommit ones.
#   run_sqlfile_bench.sh <tarvolent_sqlfile_bench>     (under xvfb-run and scripts/test-servers.sh)
set -euo pipefail
bench=$1
runs=${TARVOLENT_BENCH_RUNS:-5}
long=${TARVOLENT_BENCH_LONG:-0}
# TARVOLENT_SQLFILE_ONLY=postgres (or sqlite) runs only those cases; the others print nan.
only=${TARVOLENT_SQLFILE_ONLY:-}
transaction_sqlite=nan transaction_postgres=nan autocommit_sqlite=nan autocommit_postgres=nan
pgtap_ratio=nan flat=-
pg=${TARVOLENT_PG_CONNINFO:?run through scripts/test-servers.sh}
work=$(mktemp -d /tmp/tarvolent-sqlfile.XXXXXX)
trap 'rm -rf "$work"' EXIT
psql=(psql -X -q -v ON_ERROR_STOP=1)
table=bench_sqlfile

now() { date +%s%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f\n", (b - a) / 1e9 }'; }
# "median min max" of the numbers on standard input.
stats() {
  sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
    printf "%.4f %.4f %.4f\n", m, v[1], v[NR] }'
}
show() { read -r m lo hi <<< "$1"; printf '%.3f s (%.3f .. %.3f)' "$m" "$lo" "$hi"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a > 0 && b > 0) printf "%.2f", a / b; else print "nan" }'; }
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# One run of ours: "seconds baseline_kb above_kb lines errors" into the named file's end.
ours() {  # connection file expected_lines out
  local line
  line=$("$bench" --run "$1" "$2" 2>/dev/null | tail -n 1)
  read -r s base above lines errors <<< "$line"
  [ "${lines:-}" = "$3" ] || fail "our run of $2 reported ${lines:-no} lines, not $3"
  [ "${errors:-1}" = 0 ] || fail "our run of $2 reported ${errors:-?} errors"
  echo "$s $base $above" >> "$4"
}

sqlite_check() {  # db expected who
  local got
  got=$(sqlite3 "$1" "select count(*) || '|' || sum(id) from $table")
  [ "$got" = "$2" ] || fail "$3 left $got in $table, not $2"
}

# The SQLite cases: file of N statements in MODE, against sqlite3 <.
sqlite_case() {  # name statements mode
  local name=$1 n=$2 mode=$3 file=$work/$1-$2.sql
  local expected lines
  "$bench" --write "$file" "$n" "$mode" "$table"
  expected="$n|$(awk -v n="$n" 'BEGIN { printf "%.0f", n * (n - 1) / 2 }')"
  lines=$n
  [ "$mode" = transaction ] && lines=$((n + 2))
  : > "$work/ours"; : > "$work/theirs"; : > "$work/empty"
  for ((i = 0; i < runs; i++)); do
    for db in a b; do
      rm -f "$work/$db.db"
      sqlite3 "$work/$db.db" "create table $table (id integer, name text)"
    done
    local t0 t1
    t0=$(now); sqlite3 "$work/a.db" < "$file" > /dev/null; t1=$(now)
    seconds "$t0" "$t1" >> "$work/theirs"
    ours "Provider=SQLite;Data Source=$work/b.db;" "$file" "$lines" "$work/ours"
    t0=$(now); sqlite3 "$work/a.db" < /dev/null > /dev/null; t1=$(now)
    seconds "$t0" "$t1" >> "$work/empty"
    sqlite_check "$work/a.db" "$expected" sqlite3
    sqlite_check "$work/b.db" "$expected" tarvolent
  done
  report "$name" "$n" sqlite3
}

# Prints the case's figures; sets case_ratio, case_ms (ours per statement, median run),
# case_best_ms (the same, fastest run) and case_peak (MB).
report() {  # name statements client
  local o e t
  o=$(awk '{ print $1 }' "$work/ours" | stats)
  e=$(stats < "$work/empty")
  t=$(stats < "$work/theirs")
  local em tm
  em=$(echo "$e" | cut -d' ' -f1)
  # Their runs less the client's own start, each.
  tm=$(awk -v e="$em" '{ print $1 - e }' "$work/theirs" | stats)
  case_peak=$(awk '{ print $3 / 1024 }' "$work/ours" | sort -g | tail -n 1)
  case_ratio=$(ratio "$(echo "$o" | cut -d' ' -f1)" "$(echo "$tm" | cut -d' ' -f1)")
  case_ms=$(awk -v s="$(echo "$o" | cut -d' ' -f1)" -v n="$2" 'BEGIN { printf "%.4f", s * 1000 / n }')
  case_best_ms=$(awk -v s="$(echo "$o" | cut -d' ' -f2)" -v n="$2" 'BEGIN { printf "%.4f", s * 1000 / n }')
  printf '%-30s %8d  tarvolent %s   %s %s (start alone %s, taken off)   ratio %s\n' "$1" "$2" \
    "$(show "$o")" "$3" "$(show "$tm")" "$(show "$e")" "$case_ratio"
  printf '%-30s %8s  %.4f ms of ours per statement, peak %.1f MB above the window at the start\n' \
    "" "" "$case_ms" "$case_peak"
}

pg_fresh() { "${psql[@]}" -d "$pg" -c "drop table if exists $table; create table $table (id integer, name text)" > /dev/null 2>&1; }
pg_check() {  # expected who
  local got
  got=$("${psql[@]}" -d "$pg" -A -t -c "select count(*) || '|' || sum(id) from $table")
  [ "$got" = "$1" ] || fail "$2 left $got in $table, not $1"
}

echo "SQL files through the real window (File Open, Yes) against the clients on the same file;"
echo "$runs alternating runs each, median (min .. max)"

if [ "$only" != postgres ]; then
# ---- one transaction on SQLite: 10,000 and 100,000 (and 1,000,000 in the long mode)
sizes="10000 100000"
[ "$long" = 1 ] && sizes="$sizes 1000000"
declare -A per_ms best_ms peak
for n in $sizes; do
  sqlite_case sqlfile-transaction-sqlite "$n" transaction
  per_ms[$n]=$case_ms
  best_ms[$n]=$case_best_ms
  peak[$n]=$case_peak
  [ "$n" = 100000 ] && transaction_sqlite=$case_ratio
done
# Linear: the time per statement does not grow with the file, compared on each size's fastest
# run (a busy machine stretches single runs by several times). Flat: what the run holds beyond
# the window grows only by the report lines the box keeps (31 bytes of text each).
linear=$(awk -v a="${best_ms[10000]}" -v b="${best_ms[100000]}" 'BEGIN { print (b <= a * 1.5) ? "yes" : "no" }')
flat=$(awk -v a="${peak[10000]}" -v b="${peak[100000]}" \
  'BEGIN { lines = 90000 * 31 / 1048576; print (b - a <= 4 * lines + 8) ? "yes" : "no" }')
echo "time per statement (median run; fastest run): ${per_ms[10000]}; ${best_ms[10000]} ms at" \
  "10,000, ${per_ms[100000]}; ${best_ms[100000]} ms at 100,000" \
  "${per_ms[1000000]:+, ${per_ms[1000000]}; ${best_ms[1000000]} ms at 1,000,000}: linear $linear"
echo "memory: peak ${peak[10000]} MB at 10,000, ${peak[100000]} MB at 100,000" \
  "${peak[1000000]:+, ${peak[1000000]} MB at 1,000,000} (the box keeps 31 bytes of text a line): flat $flat"
# Either one fails that goal alone; a wrong row or report line fails them all (below).
[ "$linear" = yes ] || { echo "the time per statement grew"; transaction_sqlite=nan; }
[ "$flat" = yes ] || { echo "memory grew"; transaction_sqlite=nan; }
fi

# ---- PostgreSQL, against psql -f: the file run sends its statements ahead of their results;
# beside it the same run one statement at a time, as it ran before (the same lines and rows).
# N statements in MODE.
pg_case() {  # name statements mode
  local name=$1 n=$2 mode=$3 file=$work/pg-$2-$3.sql
  local lines=$n
  [ "$mode" = transaction ] && lines=$((n + 2))
  "$bench" --write "$file" "$n" "$mode" "$table"
  : > "$work/ours"; : > "$work/theirs"; : > "$work/empty"; : > "$work/before"
  local expected
  expected="$n|$(awk -v n="$n" 'BEGIN { printf "%.0f", n * (n - 1) / 2 }')"
  for ((i = 0; i < runs; i++)); do
    pg_fresh
    t0=$(now); psql -X -d "$pg" -f "$file" > /dev/null; t1=$(now)
    seconds "$t0" "$t1" >> "$work/theirs"
    pg_check "$expected" psql
    pg_fresh
    ours "Provider=PostgreSQL;Data Source={$pg};" "$file" "$lines" "$work/ours"
    pg_check "$expected" tarvolent
    pg_fresh
    line=$("$bench" --run-one-at-a-time "Provider=PostgreSQL;Data Source={$pg};" "$file" 2>/dev/null | tail -n 1)
    read -r s _ _ got _ <<< "$line"
    [ "${got:-}" = "$lines" ] || fail "our run one at a time of $file reported ${got:-no} lines, not $lines"
    echo "$s" >> "$work/before"
    pg_check "$expected" "tarvolent one at a time"
    t0=$(now); psql -X -d "$pg" -c "" > /dev/null; t1=$(now)
    seconds "$t0" "$t1" >> "$work/empty"
  done
  report "$name" "$n" "psql -f"
  local b o
  b=$(stats < "$work/before")
  o=$(awk '{ print $1 }' "$work/ours" | stats)
  printf '%-30s %8s  one statement at a time (as before) %s: sent ahead / one at a time %s\n' \
    "" "" "$(show "$b")" "$(ratio "$(echo "$o" | cut -d' ' -f1)" "$(echo "$b" | cut -d' ' -f1)")"
}

if [ "$only" != sqlite ]; then
  pg_case sqlfile-transaction-postgres 100000 transaction
  transaction_postgres=$case_ratio
  pg_case sqlfile-autocommit-postgres 10000 autocommit
  autocommit_postgres=$case_ratio
  "${psql[@]}" -d "$pg" -c "drop table if exists $table" > /dev/null 2>&1
fi

if [ "$only" != postgres ]; then
# ---- autocommit on SQLite: 10,000 (and 100,000 in the long mode, which runs half an hour)
sqlite_case sqlfile-autocommit-sqlite 10000 autocommit
autocommit_sqlite=$case_ratio
[ "$long" = 1 ] && sqlite_case sqlfile-autocommit-sqlite 100000 autocommit
fi

# ---- pgTAP into a fresh database, against psql -f
pgtap=$(ls /usr/share/postgresql/*/extension/pgtap.sql 2>/dev/null | sort -V | tail -n 1)
if [ "$only" = sqlite ]; then
  :
elif [ -z "$pgtap" ]; then
  fail "pgtap.sql not found (postgresql-15-pgtap, scripts/setup.sh)"
  pgtap_ratio=nan
else
  statements=$("$bench" --count "$pgtap")
  : > "$work/ours"; : > "$work/theirs"; : > "$work/empty"
  fresh_db() { "${psql[@]}" -d "$pg" -c "drop database if exists $1" -c "create database $1" > /dev/null 2>&1; }
  functions() {
    "${psql[@]}" -d "$pg dbname=$1" -A -t -c \
      "select count(*) from pg_proc p join pg_namespace n on n.oid = p.pronamespace where nspname = 'public'"
  }
  for ((i = 0; i < runs; i++)); do
    fresh_db bench_pgtap_theirs
    t0=$(now); psql -X -d "$pg dbname=bench_pgtap_theirs" -f "$pgtap" > /dev/null 2> "$work/psql.err"; t1=$(now)
    seconds "$t0" "$t1" >> "$work/theirs"
    [ ! -s "$work/psql.err" ] || fail "psql reported: $(head -n 1 "$work/psql.err")"
    fresh_db bench_pgtap_ours
    ours "Provider=PostgreSQL;Data Source={$pg dbname=bench_pgtap_ours};" "$pgtap" "$statements" "$work/ours"
    t0=$(now); psql -X -d "$pg dbname=bench_pgtap_theirs" -c "" > /dev/null; t1=$(now)
    seconds "$t0" "$t1" >> "$work/empty"
    theirs_n=$(functions bench_pgtap_theirs)
    ours_n=$(functions bench_pgtap_ours)
    [ "$theirs_n" = "$ours_n" ] || fail "pgTAP: $ours_n functions made by us, $theirs_n by psql"
  done
  report sqlfile-pgtap "$statements" "psql -f"
  echo "pgTAP: $(basename "$pgtap"), $ours_n functions made by each side"
  pgtap_ratio=$case_ratio
  "${psql[@]}" -d "$pg" -c "drop database if exists bench_pgtap_theirs" \
    -c "drop database if exists bench_pgtap_ours" > /dev/null
fi

[ "$failures" = 0 ] || { transaction_sqlite=nan transaction_postgres=nan autocommit_sqlite=nan autocommit_postgres=nan pgtap_ratio=nan; }
echo
echo "goal sqlfile-transaction-sqlite ratio $transaction_sqlite limit 2.00 (memory flat: $flat)"
echo "goal sqlfile-transaction-postgres ratio $transaction_postgres limit 1.50"
echo "goal sqlfile-autocommit-sqlite ratio $autocommit_sqlite limit 1.30"
echo "goal sqlfile-autocommit-postgres ratio $autocommit_postgres limit 1.50"
echo "goal sqlfile-pgtap ratio $pgtap_ratio limit 1.50"
[ "$failures" = 0 ]
