#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Tarvolent needs, when it is
# missing. Runs apt-get through sudo when not root.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config clang-format
  libsqlite3-dev libpq-dev unixodbc-dev unixodbc libwxgtk3.2-dev libglib2.0-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # run
  xdg-utils
  # tests and benchmarks: real servers and drivers, a display, the command-line clients
  postgresql libsqliteodbc odbc-postgresql odbcinst sqlite3 xvfb xauth xdotool imagemagick procps
  # the clipboard read from outside the window, and the reader of exported CSV files
  xclip python3
  # installing: icon renders, desktop entry and metainfo checks, the Debian package
  librsvg2-bin desktop-file-utils appstream dpkg-dev file
  lintian shared-mime-info libglib2.0-bin
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
