#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, clang with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs them all in parallel.
#
#   scripts/fuzz.sh [seconds]     seconds per target, 60 unless given
#
# Each target first replays its regression inputs (fuzz/regressions/<target>/) and seed corpus
# (fuzz/corpus/<target>/), then fuzzes for the given time. New inputs it finds go to
# build-fuzz/corpus/<target>/; an input that breaks a property or crashes goes to
# build-fuzz/artifacts/<target>/ and its log to build-fuzz/logs/<target>.log. Copy such an
# input into fuzz/regressions/<target>/ when the fault is mended, so it is replayed for good.
#
# fuzz/known_faults.txt lists properties that fail on the current code and are being mended
# elsewhere: a run reports them and survives them. Nothing else is tolerated.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
jobs=$(nproc 2>/dev/null || echo 2)

scripts/setup.sh

# The clang that set-up installs (clang-14 on Debian 12), else the system's unversioned clang.
cc=clang-14 cxx=clang++-14
if ! command -v "$cc" >/dev/null || ! command -v "$cxx" >/dev/null; then cc=clang cxx=clang++; fi
command -v "$cc" >/dev/null && command -v "$cxx" >/dev/null ||
  { echo "no clang for the fuzz build (clang-14 or clang); run scripts/setup.sh" >&2; exit 1; }

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DTARVOLENT_FUZZ=ON -DTARVOLENT_SANITIZE=ON -DTARVOLENT_GUI=OFF -DTARVOLENT_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_targets

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

known_faults() {  # the tolerated properties of target $1, comma-separated
  sed -e 's/#.*//' fuzz/known_faults.txt 2>/dev/null | awk -v t="$1" '$1 == t { print $2 }' |
    paste -sd, -
}

targets=()
for exe in build-fuzz/fuzz/*_fuzz; do
  [ -x "$exe" ] && targets+=("$(basename "$exe")")
done
mkdir -p build-fuzz/logs

run_target() {
  local name=$1 exe=build-fuzz/fuzz/$1 log=build-fuzz/logs/$1.log
  local work=build-fuzz/corpus/$name artifacts=build-fuzz/artifacts/$name/
  mkdir -p "$work" "$artifacts" "fuzz/corpus/$name"
  export TARVOLENT_FUZZ_KNOWN_FAULTS
  TARVOLENT_FUZZ_KNOWN_FAULTS=$(known_faults "$name")
  : > "$log"
  local inputs=()
  if [ -d "fuzz/regressions/$name" ]; then
    mapfile -t inputs < <(find "fuzz/regressions/$name" -type f | sort)
  fi
  if [ ${#inputs[@]} -gt 0 ]; then
    echo "== regression inputs" >> "$log"
    "$exe" -artifact_prefix="$artifacts" "${inputs[@]}" >> "$log" 2>&1 || return 1
  fi
  echo "== fuzzing $seconds s" >> "$log"
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$artifacts" \
    "$work" "fuzz/corpus/$name" >> "$log" 2>&1
}

pids=()
for name in "${targets[@]}"; do
  run_target "$name" &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  name=${targets[$i]}
  log=build-fuzz/logs/$name.log
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz $name: passed ($runs runs)"
  else
    echo "fuzz $name: FAILED (log $log, inputs in build-fuzz/artifacts/$name/)"
    grep -m 5 -E 'PROPERTY FAILED|ERROR: AddressSanitizer|runtime error|ERROR: libFuzzer' "$log" || true
    failed=1
  fi
  for property in $(known_faults "$name" | tr , ' '); do
    if grep -q "KNOWN FAULT $property:" "$log"; then
      echo "  known fault $property still present: $(grep -m 1 "KNOWN FAULT $property:" "$log" | cut -c1-300)"
    else
      echo "  known fault $property not seen in this run"
    fi
  done
done
exit $failed
