#!/usr/bin/env bash
# A private MariaDB server for the web exchange's tests.
#   server.sh start DIR   starts mariadbd on 127.0.0.1 with a free port, its data and socket under DIR, creates
#                         the database, the program's user and the web tables (schema.sql), and writes DIR/env
#                         exporting JIDELNA_TEST_DB_HOST, _PORT, _NAME, _USER and _PASSWORD.
#   server.sh stop DIR    shuts that server down and removes its data folder (the logs stay in DIR).
# Installs nothing: mariadb-server comes from scripts/install-deps.sh. Exits non-zero when the server does not
# come up, so that a test run never goes on without it.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
cmd="${1:-}"
dir="${2:-}"
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"

sock="$dir/mysqld.sock"
pidfile="$dir/mysqld.pid"
errlog="$dir/mysqld.err"
datadir="$dir/data"
db_name="jidelna"
db_user="jidelnaPRG"

admin() { mariadb-admin --no-defaults --socket="$sock" -uroot "$@"; }

free_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

server_pid() {
  [ -s "$pidfile" ] && cat "$pidfile"
}

stop_server() {
  local pid
  pid="$(server_pid || true)"
  if [ -S "$sock" ]; then
    admin shutdown 2>/dev/null || true
  fi
  [ -n "$pid" ] || return 0
  wait_gone "$pid" && return 0
  kill "$pid" 2>/dev/null || true
  wait_gone "$pid" || true
}

# Waits up to two minutes for the process to end (a busy machine is slow to shut it down).
wait_gone() {
  for _ in $(seq 1 1200); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

start_server() {
  # A Unix socket path is limited to 107 bytes.
  if [ "${#sock}" -ge 107 ]; then
    echo "server.sh: socket path too long (${#sock} bytes): $sock" >&2
    exit 1
  fi
  for tool in mariadb-install-db mariadbd mariadb-admin mariadb; do
    if ! command -v "$tool" >/dev/null; then
      echo "server.sh: $tool is missing; run scripts/install-deps.sh" >&2
      exit 1
    fi
  done
  # A server left over from an earlier run in the same folder goes first.
  stop_server
  rm -rf "$datadir" "$dir/env"
  if ! mariadb-install-db --no-defaults --user=root --datadir="$datadir" \
      --auth-root-authentication-method=normal --skip-test-db >"$dir/install-db.log" 2>&1; then
    echo "server.sh: mariadb-install-db failed:" >&2
    tail -n 20 "$dir/install-db.log" >&2
    exit 1
  fi

  # The free port may be taken between asking for it and binding it: try a few.
  local port="" attempt up
  for attempt in 1 2 3; do
    port="$(free_port)"
    : >"$errlog"
    # Test programs running side by side wait for each other's table locks, and on a busy machine a
    # client may be slow to answer: the waits the server allows are generous, so that only a stuck test
    # runs into them.
    setsid mariadbd --no-defaults --user=root --datadir="$datadir" --socket="$sock" --pid-file="$pidfile" \
      --bind-address=127.0.0.1 --port="$port" --skip-name-resolve --skip-log-bin \
      --character-set-server=utf8mb4 --log-error="$errlog" \
      --innodb-lock-wait-timeout=600 --connect-timeout=120 --net-read-timeout=120 \
      </dev/null >/dev/null 2>&1 &
    local launched=$!
    # Up within a second or two; the two minutes only catch a server that never comes up.
    up=0
    for _ in $(seq 1 1200); do
      if admin ping >/dev/null 2>&1; then
        up=1
        break
      fi
      kill -0 "$launched" 2>/dev/null || break
      sleep 0.1
    done
    [ "$up" -eq 1 ] && break
    kill "$launched" 2>/dev/null || true
    wait "$launched" 2>/dev/null || true
  done
  if [ "$up" -ne 1 ]; then
    echo "server.sh: mariadbd did not start:" >&2
    tail -n 20 "$errlog" >&2
    exit 1
  fi

  local password
  password="$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')"
  mariadb --no-defaults --socket="$sock" -uroot <<SQL
CREATE DATABASE $db_name;
CREATE USER '$db_user'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, LOCK TABLES ON $db_name.* TO '$db_user'@'127.0.0.1';
SQL
  mariadb --no-defaults --socket="$sock" -uroot --default-character-set=utf8mb4 "$db_name" <"$here/schema.sql"

  cat >"$dir/env" <<ENV
export JIDELNA_TEST_DB_HOST=127.0.0.1
export JIDELNA_TEST_DB_PORT=$port
export JIDELNA_TEST_DB_NAME=$db_name
export JIDELNA_TEST_DB_USER=$db_user
export JIDELNA_TEST_DB_PASSWORD=$password
ENV
}

case "$cmd" in
  start)
    # Whatever fails on the way takes the half-started server down with it.
    trap 'stop_server' EXIT
    start_server
    trap - EXIT
    ;;
  stop)
    stop_server
    # Only a server that is really down leaves its data behind for removal.
    if [ -s "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then
      echo "server.sh: mariadbd did not stop" >&2
      exit 1
    fi
    rm -rf "$datadir" "$dir/env"
    ;;
  *)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
