#!/usr/bin/env bash
# Builds and runs every benchmark, with the same throwaway servers as the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build-bench -j "$(nproc 2>/dev/null || echo 2)"
export TARVOLENT_BENCH_DIR
TARVOLENT_BENCH_DIR=$(mktemp -d /tmp/tarvolent-bench.XXXXXX)
trap 'rm -rf "$TARVOLENT_BENCH_DIR"' EXIT
chmod 777 "$TARVOLENT_BENCH_DIR"
for bench in build-bench/bench/*/tarvolent_*_bench; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  case "$bench" in
    # The window benchmark brings its own display.
    */tarvolent_gui_bench) bench/gui/run_gui_bench.sh "$bench" build-bench/src/tarvolent ;;
    */tarvolent_history_bench) xvfb-run -a -s "-screen 0 1280x1024x24" "$bench" ;;
    *) scripts/test-servers.sh "$bench" ;;
  esac
done
