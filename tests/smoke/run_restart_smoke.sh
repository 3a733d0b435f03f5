#!/usr/bin/env bash
# The run command's stand-ins remember across a restart: started twice from scripts/stand_ins.sh
# over the same build folder, with no session bus of the caller's, the second run still knows the
# account (password sign-in) and the console opens on its main window from the kept session.
set -euo pipefail
SRC=${1:?source folder} APP=${2:?console} EMULATOR=${3:?auth emulator} KEEP=${4:?kept-session helper}
export HOME=$(mktemp -d)
export TMPDIR=$HOME XDG_RUNTIME_DIR=$HOME QT_QPA_PLATFORM=offscreen
# No secret store of the caller's: the stand-ins must start their own.
unset DBUS_SESSION_BUS_ADDRESS
trap 'rm -rf "$HOME"' EXIT
build=$HOME/build
mkdir -p "$build/bin"
ln -s "$EMULATOR" "$build/bin/auth-emulator"
cd "$SRC"

# One run of the command's stand-in part, then what it does ($1), then its clean-up.
run() {
  (
    pids=()
    trap 'for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done' EXIT
    source scripts/stand_ins.sh
    start_stand_ins "$build" >"$HOME/stand-ins.log"
    [[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]] || { echo "no private session bus was started"; exit 1; }
    "$@"
  )
}

first() {
  grep -q "Private secret store" "$HOME/stand-ins.log" || { cat "$HOME/stand-ins.log"; exit 1; }
  "$KEEP" # signs up and keeps the session in the secret store, as a console that signed in would
}

second() {
  # The account is still known to the restarted emulator.
  local answer
  answer=$(curl -s -X POST "$KORVANE_BACKEND_URL/auth/v1/token?grant_type=password" \
    -H "apikey: $KORVANE_BACKEND_ANON_KEY" -H 'Content-Type: application/json' \
    -d '{"email":"smoke-admin@example.com","password":"smoke-password-1"}')
  grep -q '"access_token"' <<<"$answer" || { echo "the account was forgotten: $answer"; exit 1; }
  # The console opens on the main window (its dashboard reads the database), not the sign-in window.
  "$APP" >"$HOME/console.log" 2>&1 &
  local pid=$! found=
  pids+=($pid)
  local deadline=$((SECONDS + 90))
  while [ $SECONDS -lt $deadline ]; do
    if grep -qF "[Korvane DB] Database opened successfully." "$HOME/console.log"; then found=1; break; fi
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  [[ -n "$found" ]] || { echo "the console did not open on the main window:"; cat "$HOME/console.log"; exit 1; }
}

run first
[[ -f "$build/run-state/auth-emulator.json" ]] || { echo "no state file"; exit 1; }
[[ "$(stat -c %a "$build/run-state/auth-emulator.json")" == 600 ]] || { echo "state file readable by others"; exit 1; }
run second
echo "the restarted run knew the account and opened on the main window"
