#!/usr/bin/env bash
# The MariaDB server the database tests run against.
#   test-mariadb.sh start <state folder>
#     makes a data folder in the temporary folder, starts mariadbd on
#     127.0.0.1 and a free port, waits until it answers and writes the port
#     to <state folder>/port (the tests read it there);
#   test-mariadb.sh stop <state folder>
#     stops that server by its PID and removes its data folder.
# root logs in over TCP without a password. Nothing reads the system's
# MariaDB configuration, and no system service is involved.
set -euo pipefail

usage() { echo "usage: $0 start|stop <state folder>" >&2; exit 2; }
[[ $# -eq 2 ]] || usage
command=$1
state=$2

# Small buffers: the tests keep a few rows.
server_options=(--innodb-buffer-pool-size=32M --innodb-log-file-size=8M)
user_option=()
[[ $(id -u) -eq 0 ]] && user_option=(--user=root)

# Whether PID is the mariadbd of data folder DATA (a PID may have been reused).
is_our_server() {
  local pid=$1 data=$2
  [[ -r /proc/$pid/cmdline ]] && tr '\0' '\n' < "/proc/$pid/cmdline" | grep -qxF -- "--datadir=$data/data"
}

stop_server() {
  [[ -f $state/datadir ]] || return 0
  local data pid
  data=$(cat "$state/datadir")
  if [[ -f $data/mariadbd.pid ]]; then
    pid=$(cat "$data/mariadbd.pid")
    if is_our_server "$pid" "$data"; then
      kill -TERM "$pid" 2>/dev/null || true
      for _ in $(seq 300); do
        is_our_server "$pid" "$data" || break
        sleep 0.1
      done
      if is_our_server "$pid" "$data"; then
        echo "test-mariadb: server $pid did not stop in 30 s; killing it" >&2
        kill -KILL "$pid" 2>/dev/null || true
      fi
    fi
  fi
  # Only the folder this script made.
  [[ $data == */tallyvox-mariadb.* ]] && rm -rf -- "$data"
  rm -f -- "$state/port" "$state/datadir"
}

# Answers the data folder of the server on PORT, if one answers there.
server_datadir() {
  mariadb --no-defaults --protocol=tcp -h 127.0.0.1 -P "$1" -u root -N -B \
          --connect-timeout=2 -e 'SELECT @@datadir' 2>/dev/null || true
}

# Starts the server on PORT; 0 once it answers, 1 when the port is taken,
# 2 on any other failure.
try_port() {
  local data=$1 port=$2 pid
  : >"$data/error.log"
  setsid mariadbd --no-defaults "${user_option[@]}" "${server_options[@]}" \
      --datadir="$data/data" --socket="$data/mariadbd.sock" \
      --pid-file="$data/mariadbd.pid" --log-error="$data/error.log" \
      --bind-address=127.0.0.1 --port="$port" </dev/null >>"$data/server.out" 2>&1 &
  pid=$!
  for _ in $(seq 600); do
    # The answer must come from this server, not from another one on that port.
    if [[ $(server_datadir "$port") == "$data/data/" ]]; then
      echo "$port" >"$state/port"
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      grep -q "Address already in use" "$data/error.log" 2>/dev/null && return 1
      return 2
    fi
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  return 2
}

start_server() {
  stop_server
  mkdir -p "$state"
  local data
  data=$(mktemp -d "${TMPDIR:-/tmp}/tallyvox-mariadb.XXXXXX")
  echo "$data" >"$state/datadir"
  if ! mariadb-install-db --no-defaults --auth-root-authentication-method=normal \
         --skip-test-db "${user_option[@]}" "${server_options[@]}" \
         --datadir="$data/data" >"$data/install.log" 2>&1; then
    echo "test-mariadb: mariadb-install-db failed:" >&2
    cat "$data/install.log" >&2
    stop_server
    return 1
  fi
  local attempt port status
  for attempt in $(seq 20); do
    port=$((20000 + RANDOM % 40000))
    status=0
    try_port "$data" "$port" || status=$?
    if [[ $status -eq 0 ]]; then
      echo "test-mariadb: server $(cat "$data/mariadbd.pid") on 127.0.0.1:$port, data in $data"
      return 0
    fi
    [[ $status -eq 1 ]] && continue
    break
  done
  echo "test-mariadb: the server did not start:" >&2
  cat "$data/error.log" >&2 2>/dev/null || true
  stop_server
  return 1
}

case $command in
  start) start_server ;;
  stop) stop_server ;;
  *) usage ;;
esac
