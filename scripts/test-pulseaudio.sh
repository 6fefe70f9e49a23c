#!/usr/bin/env bash
# The PulseAudio server the sound tests run against: two null sinks, A and B.
#   test-pulseaudio.sh start <state folder>
#     makes a folder in the temporary folder, starts the daemon there with
#     its own runtime folder and home, waits until it answers and writes its
#     address to <state folder>/server (the tests read it there and set
#     PULSE_SERVER);
#   test-pulseaudio.sh stop <state folder>
#     asks that daemon to exit (pactl exit), makes sure it is gone and
#     removes its folder.
# Nothing of the user's own sound server is touched: the daemon reads no
# default script (-n), loads only what is named here and never exits on idle.
# It runs as the calling user, root included: --system would make it a
# system-wide service with its own user, which is not what a test wants.
set -euo pipefail

usage() { echo "usage: $0 start|stop <state folder>" >&2; exit 2; }
[[ $# -eq 2 ]] || usage
command=$1
state=$2

# The daemon's environment: its own folders, no link to a desktop session.
daemon_env() {
  local dir=$1
  env -u PULSE_SERVER -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS \
      HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" \
      XDG_RUNTIME_DIR="$dir/runtime" PULSE_RUNTIME_PATH="$dir/runtime" \
      PULSE_STATE_PATH="$dir/state" "${@:2}"
}

client() {
  local dir=$1
  env -u DISPLAY PULSE_SERVER="unix:$dir/runtime/native" HOME="$dir/home" \
      timeout 10 "${@:2}"
}

# Whether PID is the daemon of folder DIR (a PID may have been reused).
is_our_daemon() {
  local pid=$1 dir=$2
  { tr '\0' '\n' < "/proc/$pid/environ"; } 2>/dev/null |
    grep -qxF -- "PULSE_RUNTIME_PATH=$dir/runtime"
}

stop_daemon() {
  [[ -f $state/dir ]] || return 0
  local dir pid=""
  dir=$(cat "$state/dir")
  [[ -f $dir/runtime/pid ]] && pid=$(cat "$dir/runtime/pid" 2>/dev/null || true)
  client "$dir" pactl exit >/dev/null 2>&1 || true
  if [[ -n $pid ]]; then
    for _ in $(seq 100); do
      is_our_daemon "$pid" "$dir" || break
      sleep 0.1
    done
    if is_our_daemon "$pid" "$dir"; then
      echo "test-pulseaudio: daemon $pid did not exit; killing it" >&2
      kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
  # Only the folder this script made.
  [[ $dir == */tallyvox-pulse.* ]] && rm -rf -- "$dir"
  rm -f -- "$state/server" "$state/dir"
}

start_daemon() {
  stop_daemon
  mkdir -p "$state"
  local dir
  dir=$(mktemp -d "${TMPDIR:-/tmp}/tallyvox-pulse.XXXXXX")
  echo "$dir" >"$state/dir"
  mkdir -p "$dir/home/.config" "$dir/runtime" "$dir/state"
  chmod 700 "$dir/runtime"
  if ! daemon_env "$dir" pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
         --realtime=no --high-priority=no --disable-shm=yes \
         --log-target="file:$dir/daemon.log" \
         --load=module-native-protocol-unix \
         --load="module-null-sink sink_name=A sink_properties=device.description=A" \
         --load="module-null-sink sink_name=B sink_properties=device.description=B" \
         </dev/null >"$dir/start.out" 2>&1; then
    echo "test-pulseaudio: the daemon did not start:" >&2
    cat "$dir/start.out" "$dir/daemon.log" >&2 2>/dev/null || true
    stop_daemon
    return 1
  fi
  for _ in $(seq 100); do
    if [[ $(client "$dir" pactl list short sinks 2>/dev/null | cut -f2 | sort | tr '\n' ' ') == "A B " ]]; then
      echo "unix:$dir/runtime/native" >"$state/server"
      echo "test-pulseaudio: daemon $(cat "$dir/runtime/pid") at unix:$dir/runtime/native"
      return 0
    fi
    sleep 0.1
  done
  echo "test-pulseaudio: the daemon does not answer:" >&2
  cat "$dir/daemon.log" >&2 2>/dev/null || true
  stop_daemon
  return 1
}

case $command in
  start) start_daemon ;;
  stop) stop_daemon ;;
  *) usage ;;
esac
