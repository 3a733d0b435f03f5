#!/usr/bin/env bash
# With a session kept from an earlier run, the real executable opens straight on the main window
# (the dashboard's first query opens the database). Later launches hand over to it at once: a
# plain one asks for its window and ends, one with a sign-in link gives the link to its client.
# Usage: main_window_module_smoke.sh <korvane-admin> <auth-emulator> <kept-session>
set -euo pipefail
if [[ "${1:-}" != --inside ]]; then
  export HOME=$(mktemp -d)
  # Its keyring in its own home, whatever the caller's data folder.
  export XDG_DATA_HOME=$HOME/.local/share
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

# Waits until file $1 has the line $2; fails if process $3 ends first. A wall-clock ceiling,
# generous for a sanitizer build on a busy machine.
wait_for_line() {
  local log=$1 line=$2 pid=$3 deadline=$((SECONDS + 60))
  while [ $SECONDS -lt $deadline ]; do
    grep -qF "$line" "$log" && return 0
    kill -0 "$pid" 2>/dev/null || { echo "the console ended before \"$line\":"; cat "$log"; return 1; }
    sleep 0.1
  done
  echo "no \"$line\" within 60 s:"; cat "$log"; return 1
}

# Runs a later launch; it must end by itself (within the ceiling) with status 0, having handed over.
later_launch() {
  local log=$1
  shift
  timeout 60 "$APP" "$@" >"$log" 2>&1 || { echo "the later launch failed ($?):"; cat "$log"; return 1; }
  if grep -q "did not take" "$log"; then echo "the later launch was not taken:"; cat "$log"; return 1; fi
}

"$APP" >"$HOME/console.log" 2>&1 &
console=$!
pids+=($console)
wait_for_line "$HOME/console.log" "[Korvane DB] Database opened successfully." $console
echo "main window shown for the kept session"

later_launch "$HOME/plain.log"
wait_for_line "$HOME/console.log" "[Auth] Another launch asked for the window" $console
echo "a plain later launch raised the console's window and ended"

later_launch "$HOME/link.log" "korvaneadmin://login-callback?code=smoke-code"
# No browser sign-in is under way: the console's client took the link and says it ignored it.
wait_for_line "$HOME/console.log" "Ignored a sign-in callback: no browser sign-in is under way" $console
echo "a later launch's sign-in link reached the console's client"
kill -0 $console || { echo "the console ended:"; cat "$HOME/console.log"; exit 1; }
