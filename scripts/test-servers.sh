#!/usr/bin/env bash
# Runs a command with real database servers for the tests: a throwaway PostgreSQL server in a
# temporary directory (socket there, a free port on 127.0.0.1), a streaming standby of it (on a
# port of its own, its socket in the same directory), a throwaway MariaDB server (its own data
# folder and socket there, a free port on 127.0.0.1) and a temporary ODBC configuration with the
# SQLite3, PostgreSQL (Unicode and ANSI) and MariaDB drivers and a few DSNs. Everything is
# removed afterwards.
#
#   scripts/test-servers.sh COMMAND [ARGS...]
#
# The command sees:
#   TARVOLENT_PG_CONNINFO       libpq conninfo of the test database (superuser, unix socket)
#   TARVOLENT_PG_TCP_CONNINFO   the same database over TCP, for password logins
#   TARVOLENT_PG_USER / TARVOLENT_PG_PASSWORD   a role that logs in with a password over TCP
#   TARVOLENT_PG_PORT, TARVOLENT_PG_SOCKET_DIR
#   TARVOLENT_PG_BIN            the server programs, for tests that run a server of their own
#   TARVOLENT_PG_STANDBY_PORT   the standby (hot standby: it reads, it refuses writes)
#   TARVOLENT_PG_STANDBY_CONNINFO   the test database on the standby (superuser, unix socket)
#   TARVOLENT_PG_PAIR_CONNINFO  both servers as one data source over TCP, the standby first:
#                               host=127.0.0.1,127.0.0.1 port=STANDBY,PRIMARY (log in as
#                               TARVOLENT_PG_USER); add target_session_attrs to choose
#   ODBCSYSINI, ODBCINI         the temporary ODBC configuration
#   TARVOLENT_ODBC_SQLITE_DSN, TARVOLENT_ODBC_SQLITE_DB   DSN of an SQLite file and that file
#   TARVOLENT_ODBC_PG_DSN       DSN of the PostgreSQL test database (the Unicode driver)
#   TARVOLENT_ODBC_PG_ANSI_DSN  DSN of the same database through psqlODBC's ANSI driver
#   TARVOLENT_MARIADB_SOCKET, TARVOLENT_MARIADB_PORT   the MariaDB server (socket: its root
#                               logs in without a password; TCP: passwords only)
#   TARVOLENT_MARIADB_DATABASE  its test database
#   TARVOLENT_MARIADB_USER / TARVOLENT_MARIADB_PASSWORD   a user that logs in with a password
#                               over TCP (made afresh for each run), owner of that database
#                               and of any database named tarvolent_... that a test makes
#   TARVOLENT_ODBC_MARIADB_DSN  DSN of that database through MariaDB's ODBC driver, over TCP;
#                               it holds no login: add UID and PWD of the user above
#   TARVOLENT_TEST_SERVERS=1
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$pg_bin" ]; then
  echo "PostgreSQL server binaries not found; run scripts/setup.sh" >&2
  exit 1
fi

work=$(mktemp -d /tmp/tarvolent-test.XXXXXX)
chmod 755 "$work"
as_pg=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres: "$work"
  as_pg=(runuser -u postgres --)
fi

mariadb_pid=
cleanup() {
  if [ -n "$mariadb_pid" ]; then
    kill -KILL "$mariadb_pid" 2>/dev/null || true
    wait "$mariadb_pid" 2>/dev/null || true
  fi
  "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/standby" -m immediate stop >/dev/null 2>&1 || true
  "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/pgdata" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# A port on 127.0.0.1 that nothing listens on: bash's /dev/tcp finds no listener there.
free_port() {
  local p
  for _ in $(seq 1 100); do
    p=$((20000 + RANDOM % 20000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
      echo "$p"
      return
    fi
  done
  echo $((20000 + RANDOM % 20000))
}

port=$(free_port)
pg_password="tarvolent-test-$RANDOM$RANDOM"
pg_user=tarvolent_login
superuser=$([ "$(id -u)" -eq 0 ] && echo postgres || id -un)

echo "$pg_password" > "$work/pwfile"
"${as_pg[@]}" "$pg_bin/initdb" -D "$work/pgdata" -U "$superuser" -A trust -E UTF8 --locale=C.UTF-8 \
  >"$work/initdb.log" 2>&1 || { cat "$work/initdb.log" >&2; exit 1; }
# The socket trusts local users; TCP asks for a password, so wrong passwords can be tested.
cat > "$work/pgdata/pg_hba.conf" <<HBA
local all all trust
local replication all trust
host all all 127.0.0.1/32 scram-sha-256
HBA
[ "$(id -u)" -eq 0 ] && chown postgres: "$work/pgdata/pg_hba.conf"
"${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/pgdata" -l "$work/pg.log" -w -t 60 \
  -o "-k $work -p $port -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start \
  >/dev/null || { cat "$work/pg.log" >&2; exit 1; }

psql=$(command -v psql || echo "$pg_bin/psql")
"$psql" -X -q -v ON_ERROR_STOP=1 -h "$work" -p "$port" -U "$superuser" -d postgres <<SQL
CREATE DATABASE tarvolent_test;
CREATE ROLE $pg_user LOGIN PASSWORD '$pg_password';
GRANT ALL ON DATABASE tarvolent_test TO $pg_user;
SQL
"$psql" -X -q -v ON_ERROR_STOP=1 -h "$work" -p "$port" -U "$superuser" -d tarvolent_test \
  -c "GRANT ALL ON SCHEMA public TO $pg_user;"

# The standby: a copy of the server as it now stands (pg_basebackup -R writes the settings that
# make it follow the server), started on a port of its own. Tests that stop or promote a server
# run a pair of their own (tests/support/own_postgres.h); this one keeps serving. It follows
# through a replication slot: the tests write WAL fast (each CREATE DATABASE copies a database
# into it and checkpoints), and without a slot the server recycles segments a standby slowed by
# a loaded machine has not yet received, after which it can never catch up again.
standby_port=$(free_port)
while [ "$standby_port" = "$port" ]; do standby_port=$(free_port); done
"${as_pg[@]}" "$pg_bin/pg_basebackup" -D "$work/standby" -h "$work" -p "$port" -U "$superuser" \
  -R -C -S tarvolent_standby -X stream -c fast >"$work/basebackup.log" 2>&1 ||
  { cat "$work/basebackup.log" >&2; exit 1; }
"${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/standby" -l "$work/standby.log" -w -t 60 \
  -o "-k $work -p $standby_port -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" \
  start >/dev/null || { cat "$work/standby.log" >&2; exit 1; }

# MariaDB: a data folder of its own, the socket, log and process id beside it. The server
# refuses to run as root, so as root it runs as the mysql user of the server package (it
# changes to that user itself), in a folder that user owns. Durability is off: it is thrown away.
# Its packets may be 256 MB, so that the load tests' value of 100 MB goes through (16 MB by
# default).
mariadbd=$(command -v mariadbd || echo /usr/sbin/mariadbd)
if [ ! -x "$mariadbd" ] || ! command -v mariadb-install-db >/dev/null; then
  echo "MariaDB server programs not found; run scripts/setup.sh" >&2
  exit 1
fi
mariadb_port=$(free_port)
while [ "$mariadb_port" = "$port" ] || [ "$mariadb_port" = "$standby_port" ]; do
  mariadb_port=$(free_port)
done
mariadb_dir="$work/mariadb"
mkdir -p "$mariadb_dir"
mariadb_as=()
if [ "$(id -u)" -eq 0 ]; then
  chown mysql: "$mariadb_dir"
  mariadb_as=(--user=mysql)
fi
mariadb_options=(--no-defaults "${mariadb_as[@]}" --datadir="$mariadb_dir/data"
  --innodb-buffer-pool-size=32M --innodb-log-file-size=8M --innodb-flush-method=nosync
  --innodb-doublewrite=0 --innodb-flush-log-at-trx-commit=0 --skip-name-resolve --skip-log-bin
  --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci)
mariadb-install-db "${mariadb_options[@]}" --auth-root-authentication-method=normal \
  --skip-test-db >"$work/mariadb-install.log" 2>&1 || { cat "$work/mariadb-install.log" >&2; exit 1; }
"$mariadbd" "${mariadb_options[@]}" --socket="$mariadb_dir/mariadb.sock" --port="$mariadb_port" \
  --bind-address=127.0.0.1 --pid-file="$mariadb_dir/mariadb.pid" \
  --log-error="$mariadb_dir/mariadb.log" --max-connections=200 --max-allowed-packet=256M \
  >/dev/null 2>&1 &
mariadb_pid=$!
mariadb_root=(mariadb --no-defaults --socket="$mariadb_dir/mariadb.sock" -uroot)
# Ready once it answers on its socket; it is given up when the server process has ended, or after
# a minute.
for _ in $(seq 1 600); do
  if mariadb-admin --no-defaults --socket="$mariadb_dir/mariadb.sock" -uroot ping \
    >/dev/null 2>&1; then
    break
  fi
  if ! kill -0 "$mariadb_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
mariadb_password="tarvolent-test-$RANDOM$RANDOM$RANDOM"
mariadb_user=tarvolent_login
"${mariadb_root[@]}" <<SQL || { cat "$mariadb_dir/mariadb.log" >&2; exit 1; }
CREATE DATABASE tarvolent_test CHARACTER SET utf8mb4;
CREATE USER '$mariadb_user'@'127.0.0.1' IDENTIFIED BY '$mariadb_password';
GRANT ALL ON \`tarvolent_%\`.* TO '$mariadb_user'@'127.0.0.1';
SQL

# ODBC: the drivers and a DSN for each. Their files are where the driver packages
# registered them in the system configuration; a name without a directory is looked up among
# the package's files.
driver_file() { # PACKAGE DRIVER-NAME KEY
  local file
  file=$(env -u ODBCSYSINI -u ODBCINI odbcinst -q -d -n "$2" 2>/dev/null |
    sed -n "s/^$3[[:space:]]*=[[:space:]]*//p" | head -n 1)
  [ -n "$file" ] || return 0
  case "$file" in
    /*) [ -f "$file" ] && echo "$file" ;;
    *) dpkg -L "$1" 2>/dev/null | grep -m 1 "/$file\$" || true ;;
  esac
}
sqlite_driver=$(driver_file libsqliteodbc SQLite3 Driver)
pg_driver=$(driver_file odbc-postgresql "PostgreSQL Unicode" Driver)
pg_setup=$(driver_file odbc-postgresql "PostgreSQL Unicode" Setup)
pg_ansi_driver=$(driver_file odbc-postgresql "PostgreSQL ANSI" Driver)
pg_ansi_setup=$(driver_file odbc-postgresql "PostgreSQL ANSI" Setup)
mariadb_driver=$(driver_file odbc-mariadb "MariaDB Unicode" Driver)
if [ -z "$sqlite_driver" ] || [ -z "$pg_driver" ] || [ -z "$pg_ansi_driver" ] ||
  [ -z "$mariadb_driver" ]; then
  echo "ODBC drivers SQLite3, PostgreSQL Unicode and ANSI, MariaDB Unicode not registered;" \
    "run scripts/setup.sh" >&2
  exit 1
fi
mkdir -p "$work/odbc"
cat > "$work/odbc/odbcinst.ini" <<INI
[SQLite3]
Description=SQLite3 ODBC Driver
Driver=$sqlite_driver
Setup=$sqlite_driver
UsageCount=1

[PostgreSQL Unicode]
Description=PostgreSQL ODBC driver (Unicode version)
Driver=$pg_driver
Setup=${pg_setup:-$pg_driver}
UsageCount=1

[PostgreSQL ANSI]
Description=PostgreSQL ODBC driver (ANSI version)
Driver=$pg_ansi_driver
Setup=${pg_ansi_setup:-$pg_ansi_driver}
UsageCount=1

[MariaDB Unicode]
Description=MariaDB Connector/ODBC (Unicode)
Driver=$mariadb_driver
UsageCount=1
INI
cat > "$work/odbc/odbc.ini" <<INI
[TarvolentSQLite]
Description=Tarvolent test SQLite file
Driver=SQLite3
Database=$work/odbc/odbc-test.db

[TarvolentPG]
Description=Tarvolent test PostgreSQL database
Driver=PostgreSQL Unicode
Servername=$work
Port=$port
Database=tarvolent_test
Username=$superuser

[TarvolentPGAnsi]
Description=Tarvolent test PostgreSQL database through the ANSI driver
Driver=PostgreSQL ANSI
Servername=$work
Port=$port
Database=tarvolent_test
Username=$superuser

[TarvolentMariaDB]
Description=Tarvolent test MariaDB database
Driver=MariaDB Unicode
Server=127.0.0.1
Port=$mariadb_port
Database=tarvolent_test
INI
chmod -R a+rwX "$work/odbc"

export ODBCSYSINI="$work/odbc"
export ODBCINI="$work/odbc/odbc.ini"
export TARVOLENT_PG_PORT="$port"
export TARVOLENT_PG_SOCKET_DIR="$work"
export TARVOLENT_PG_BIN="$pg_bin"
export TARVOLENT_PG_STANDBY_PORT="$standby_port"
export TARVOLENT_PG_STANDBY_CONNINFO="host=$work port=$standby_port dbname=tarvolent_test user=$superuser"
export TARVOLENT_PG_PAIR_CONNINFO="host=127.0.0.1,127.0.0.1 port=$standby_port,$port dbname=tarvolent_test"
export TARVOLENT_PG_CONNINFO="host=$work port=$port dbname=tarvolent_test user=$superuser"
export TARVOLENT_PG_TCP_CONNINFO="host=127.0.0.1 port=$port dbname=tarvolent_test"
export TARVOLENT_PG_USER="$pg_user"
export TARVOLENT_PG_PASSWORD="$pg_password"
export TARVOLENT_ODBC_SQLITE_DSN=TarvolentSQLite
export TARVOLENT_ODBC_SQLITE_DB="$work/odbc/odbc-test.db"
export TARVOLENT_ODBC_PG_DSN=TarvolentPG
export TARVOLENT_ODBC_PG_ANSI_DSN=TarvolentPGAnsi
export TARVOLENT_ODBC_MARIADB_DSN=TarvolentMariaDB
export TARVOLENT_MARIADB_SOCKET="$mariadb_dir/mariadb.sock"
export TARVOLENT_MARIADB_PORT="$mariadb_port"
export TARVOLENT_MARIADB_DATABASE=tarvolent_test
export TARVOLENT_MARIADB_USER="$mariadb_user"
export TARVOLENT_MARIADB_PASSWORD="$mariadb_password"
export TARVOLENT_TEST_SERVERS=1

set +e
"$@"
status=$?
set -e
exit $status
