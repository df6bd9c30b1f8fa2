#!/usr/bin/env bash
# Installs every Debian package that building, running, testing, fuzzing, packaging and
# benchmarking Tarvolent needs, when it is missing (Debian 12). Every program that a script, a
# test or the build calls comes from a package named here. Runs apt-get through sudo when not
# root; does nothing, quickly, when everything is installed.
set -euo pipefail

packages=(
  # build: compilers, build tools and the libraries the program links
  g++ cmake ninja-build pkg-config clang-format git
  libsqlite3-dev libpq-dev unixodbc-dev unixodbc libwxgtk3.2-dev libglib2.0-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # the build's own steps: icon renders (rsvg-convert) and the sample database (sqlite3)
  librsvg2-bin sqlite3
  # scripts/fuzz.sh: clang with libFuzzer and the sanitizers' runtime
  clang-14 libclang-rt-14-dev
  # run: the desktop's file opener
  xdg-utils
  # a monospace face for the editor's fixed font (fontconfig's "monospace")
  fonts-dejavu-core
  # tests and benchmarks: real servers and drivers (initdb, pg_ctl, psql, odbcinst), a display
  # of their own (Xvfb, xvfb-run with xauth, xprop), keys and clicks (xdotool), the clipboard
  # (xclip), screenshots (import, identify), and util-linux's runuser and setpriv for the tests
  # that run as another user
  postgresql postgresql-contrib postgresql-15-pgtap libsqliteodbc odbc-postgresql odbcinst
  xvfb xauth x11-utils xdotool xclip imagemagick procps util-linux
  # the core dump of the running program that the secrets tests search (gcore)
  gdb
  # the reader of exported CSV files in the export tests
  python3
  # MariaDB: the server, its client and its ODBC driver
  mariadb-server mariadb-client odbc-mariadb
  # installing: desktop entry and metainfo checks, the Debian package (dpkg-buildflags; cpack's
  # DEB generator calls dpkg-shlibdeps and file; lintian checks the result, man finds its
  # manual page), the MIME type of connection files (update-mime-database; gio and xdg-mime
  # read it back)
  desktop-file-utils appstream dpkg-dev file lintian man-db shared-mime-info libglib2.0-bin
)

# One query for all of them: the packages not installed yet.
export LC_ALL=C
mapfile -t missing < <(
  comm -13 \
    <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null |
        awk '$2 == "installed" { print $1 }' | sort -u) \
    <(printf '%s\n' "${packages[@]}" | sort -u)
)

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
