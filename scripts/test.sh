#!/usr/bin/env bash
# The test command: installs what is missing, configures and builds (a normal build, one with
# AddressSanitizer and UndefinedBehaviorSanitizer and one with ThreadSanitizer), starts throwaway
# database servers and runs every test against them.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVOLENT_SANITIZE=ON \
  -DTARVOLENT_GUI=ON -DTARVOLENT_BENCH=OFF
cmake --build build-asan -j "$jobs"

# ThreadSanitizer: the worker thread, the cancel requests and the window's thread, checked on
# the core, database and window tests.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVOLENT_TSAN=ON \
  -DTARVOLENT_GUI=ON -DTARVOLENT_BENCH=OFF
cmake --build build-tsan -j "$jobs"

# A short run of every fuzz target (about 20 s each, all at once) beside the tests.
mkdir -p build-fuzz
scripts/fuzz.sh "${TARVOLENT_FUZZ_SECONDS:-20}" > build-fuzz/fuzz-run.log 2>&1 &
fuzz_pid=$!

# The ODBC drivers are loaded into the test process and keep a few allocations for its lifetime;
# leaks of the project's own code are still found by the core tests, which load no driver.
# The window tests run with leak checks too; tests/gui/lsan.supp names the system libraries
# whose process-wide caches are not ours to free. Their stacks are unwound in full, as the
# system libraries keep no frame pointers and a short stack would hide where a leak came from.
# The window's load cases run in the normal build only, where their figures mean something.
# A ThreadSanitizer report fails the test that made it; in the window tests, tests/gui/tsan.supp
# leaves out what GLib and the toolkit do on threads of their own, and tests/db/tsan.supp what
# an ODBC driver does with its own locks.
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The SQL file runs of a 20,000-statement dump and of a million-statement file that is stopped
# allocate millions of times; a full unwind of each makes the one run for many minutes and the
# other's Stop take seconds to show (a few milliseconds a report line). Under AddressSanitizer
# they run on their own with the short unwind and without the leak check, which the shorter SQL
# file runs keep.
long_gui_cases='AuthoringTest.ADumpOfTwentyThousandInsertsInOneTransactionRunsWhole'
long_gui_cases+=':BackgroundRunTest.AFileOfManyShortStatementsIsStoppedAfterTheStatementInProgress'

scripts/test-servers.sh bash -c '
  set -e
  ctest --test-dir build --output-on-failure -j '"$jobs"'
  grep -h "^load: " build/Testing/Temporary/LastTest.log || true
  ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -j '"$jobs"' -L core
  ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-asan --output-on-failure -j '"$jobs"' -L db
  ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 LSAN_OPTIONS=suppressions='"$PWD"'/tests/gui/lsan.supp \
    GTEST_FILTER=-WindowLoad.*:'"$long_gui_cases"' ctest --test-dir build-asan --output-on-failure -L gui
  ASAN_OPTIONS=detect_leaks=0 scripts/with-display.sh build-asan/tests/gui/tarvolent_gui_tests \
    --gtest_filter='"$long_gui_cases"'
  TSAN_OPTIONS=second_deadlock_stack=1:suppressions='"$PWD"'/tests/db/tsan.supp \
    ctest --test-dir build-tsan --output-on-failure -j '"$jobs"' -L "core|db"
  TSAN_OPTIONS=second_deadlock_stack=1:suppressions='"$PWD"'/tests/gui/tsan.supp \
    GTEST_FILTER=-WindowLoad.* ctest --test-dir build-tsan --output-on-failure -L gui
'

if wait "$fuzz_pid"; then
  grep '^fuzz \|^  known fault' build-fuzz/fuzz-run.log
else
  cat build-fuzz/fuzz-run.log
  echo "The fuzz run failed" >&2
  exit 1
fi

# The Debian package, from a packaging build of its own: checked, installed, started and
# removed again (as root only; CI runs as root).
scripts/test-package.sh build-package
