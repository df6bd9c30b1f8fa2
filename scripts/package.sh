#!/usr/bin/env bash
# The packaging build: configures a build folder as a Debian package build does (the compiler
# and linker flags of dpkg-buildflags with every hardening feature, no build type flags of
# CMake's own, no tests and no benchmarks, so neither GoogleTest nor the benchmark library is
# needed), builds the program and makes the Debian package tarvolent_<version>_<arch>.deb
# there. Prints the package's path.
# Usage: scripts/package.sh [BUILD_FOLDER]   (default build-package; TARVOLENT_JOBS sets the
# number of parallel build jobs, by default one per core)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}

# Bind-now, fortified functions, the stack protector, read-only relocations, PIE; the
# preprocessor flags go in with the compiler's, as CMake reads no CPPFLAGS.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
export CFLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags"
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"

# Flags are read when a folder is first configured: a packaging folder made with other flags
# starts afresh. Any other build folder is left alone.
mark=$build/.tarvolent-package-build
if [ -f "$build/CMakeCache.txt" ]; then
  [ -f "$mark" ] || { echo "$build is not a packaging build folder; name another" >&2; exit 2; }
  grep -qxF "CMAKE_CXX_FLAGS:STRING=$CXXFLAGS" "$build/CMakeCache.txt" || rm -rf "$build"
fi
mkdir -p "$build"
touch "$mark"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DTARVOLENT_TESTS=OFF -DTARVOLENT_BENCH=OFF >/dev/null
cmake --build "$build" -j "${TARVOLENT_JOBS:-$(nproc 2>/dev/null || echo 2)}" >"$build/build.log" 2>&1 ||
  { cat "$build/build.log" >&2; echo "the packaging build failed" >&2; exit 1; }
rm -f "$build"/tarvolent_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) ||
  { cat "$build/cpack.log" >&2; echo "cpack could not make the package" >&2; exit 1; }
ls "$build"/tarvolent_*.deb
