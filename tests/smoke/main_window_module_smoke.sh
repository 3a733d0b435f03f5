#!/usr/bin/env bash
# With a session kept from an earlier run, the real executable opens straight on the main window,
# which it loads from the module beside it: the dashboard's first query opens the database. A copy
# of the executable without the modules beside it shows an error window instead, says that it
# has no network module, and keeps running.
# Usage: main_window_module_smoke.sh <korvane-admin> <auth-emulator> <kept-session>
set -euo pipefail
if [[ "${1:-}" != --inside ]]; then
  export HOME=$(mktemp -d)
  export TMPDIR=$HOME XDG_RUNTIME_DIR=$HOME QT_QPA_PLATFORM=offscreen
  trap 'rm -rf "$HOME"' EXIT
  # A D-Bus session and keyring of its own: other tests keep sessions under the same key.
  dbus-run-session -- bash "$0" --inside "$@"
  exit $?
fi
shift
APP=${1:?executable} EMULATOR=${2:?auth emulator} KEEP=${3:?kept-session helper}
echo -n smoke | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
pids=()
trap 'for p in "${pids[@]+"${pids[@]}"}"; do kill "$p" 2>/dev/null || true; done' EXIT

KEY=smoke-anon-key
"$EMULATOR" --port 0 --anon-key "$KEY" >"$HOME/emulator.log" 2>&1 &
pids+=($!)
port=
for _ in $(seq 1 300); do
  port=$(sed -n 's/^PORT=\([0-9]*\)$/\1/p' "$HOME/emulator.log")
  [[ -n "$port" ]] && break
  sleep 0.1
done
[[ -n "$port" ]] || { echo "auth emulator did not start:"; cat "$HOME/emulator.log"; exit 1; }
export KORVANE_BACKEND_URL=http://127.0.0.1:$port KORVANE_BACKEND_ANON_KEY=$KEY
"$KEEP" || exit 1

# Runs $1 until its log ($2) has the line $3, checking it is still running then.
expect_line() {
  local exe=$1 log=$2 line=$3 pid found=
  "$exe" >"$log" 2>&1 &
  pid=$!
  pids+=($pid)
  # A wall-clock ceiling, generous for a sanitizer build on a busy machine.
  local deadline=$((SECONDS + 60))
  while [ $SECONDS -lt $deadline ]; do
    if grep -qF "$line" "$log"; then found=1; break; fi
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  local alive=
  kill -0 $pid 2>/dev/null && alive=1
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  if [ -z "$found" ] || [ -z "$alive" ]; then
    echo "no \"$line\" from a running $exe:"; cat "$log"; return 1
  fi
}

expect_line "$APP" "$HOME/main.log" "[Korvane DB] Database opened successfully."
if grep -q "Main window failed" "$HOME/main.log"; then cat "$HOME/main.log"; exit 1; fi
echo "main window shown from the module"

mkdir "$HOME/alone"
cp "$APP" "$HOME/alone/korvane-admin"
# The channel listens after the first frame, which shows the error window: its word of the missing
# network module comes last.
expect_line "$HOME/alone/korvane-admin" "$HOME/alone.log" \
  "No single-instance channel: Could not load $HOME/alone/libkorvane_network.so"
grep -qF "Main window failed: Could not load $HOME/alone/libkorvane_main_window.so" "$HOME/alone.log" \
  || { echo "no error for the missing main window module:"; cat "$HOME/alone.log"; exit 1; }
if grep -q "\[Korvane DB\]" "$HOME/alone.log"; then cat "$HOME/alone.log"; exit 1; fi
echo "missing modules shown as an error and reported"
