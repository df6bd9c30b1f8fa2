#!/usr/bin/env bash
# The test command: installs what is missing, configures and builds (a normal build and one with
# AddressSanitizer and UndefinedBehaviorSanitizer), starts throwaway database servers and runs
# every test against them.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVOLENT_SANITIZE=ON \
  -DTARVOLENT_GUI=OFF -DTARVOLENT_BENCH=OFF
cmake --build build-asan -j "$jobs"

# The ODBC drivers are loaded into the test process and keep a few allocations for its lifetime;
# leaks of the project's own code are still found by the core tests, which load no driver.
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

scripts/test-servers.sh bash -c '
  set -e
  ctest --test-dir build --output-on-failure -j '"$jobs"'
  ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -j '"$jobs"' -L core
  ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-asan --output-on-failure -j '"$jobs"' -L db
'

# The Debian package: installed, started and removed again (as root only; CI runs as root).
scripts/test-package.sh build
