#!/usr/bin/env bash
# Starts the console with a manifest address that is not https, then with a plain-http backend
# address off this machine: start-up stops at the settings error window (its debug line names the
# setting) instead of going on to the sign-in.
set -euo pipefail
APP=${1:?executable}
export HOME=$(mktemp -d)
export TMPDIR=$HOME XDG_RUNTIME_DIR=$HOME QT_QPA_PLATFORM=offscreen
trap 'rm -rf "$HOME"' EXIT
for case in "manifest http://127.0.0.1:8443/version.json" "manifest ftp://127.0.0.1/version.json" \
            "backend http://auth.korvane.example:54321"; do
  setting=${case%% *} address=${case#* }
  if [ "$setting" = manifest ]; then
    expected="Settings check failed: manifestUrl must be an https address, got \"$address\""
    KORVANE_MANIFEST_URL=$address "$APP" >"$HOME/app.log" 2>&1 &
  else
    # Refused before any request: the name is never even looked up.
    expected="backendUrl must be an https address (plain http only for 127.0.0.0/8, ::1 and localhost), got \"$address\""
    KORVANE_BACKEND_URL=$address KORVANE_BACKEND_ANON_KEY=k "$APP" >"$HOME/app.log" 2>&1 &
  fi
  pid=$!
  # A wall-clock ceiling, generous for a sanitizer build on a busy machine.
  deadline=$((SECONDS + 60))
  found=
  while [ $SECONDS -lt $deadline ]; do
    if grep -qF "$expected" "$HOME/app.log"; then
      found=1
      break
    fi
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  # Still running: the error window waits for Close.
  alive=; kill -0 $pid 2>/dev/null && alive=1
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  if [ -z "$found" ] || [ -z "$alive" ] || grep -q "\[Korvane DB\]" "$HOME/app.log" ||
     { [ "$setting" = manifest ] && grep -q "Backend init failed" "$HOME/app.log"; }; then
    echo "no settings error for $address:"; cat "$HOME/app.log"; exit 1
  fi
  echo "settings error shown for $address"
done
