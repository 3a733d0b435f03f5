#!/usr/bin/env bash
# Starts the console under Xvfb and waits for a top-level window titled "Korvane Admin".
set -euo pipefail
APP=${1:?executable}
unset QT_QPA_PLATFORM
export HOME=$(mktemp -d)
trap 'rm -rf "$HOME"' EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  "'"$APP"'" >"$HOME/app.log" 2>&1 &
  pid=$!
  for i in $(seq 1 100); do
    if xwininfo -root -tree 2>/dev/null | grep -q "\"Korvane Admin\""; then
      echo "window shown after $((i * 100)) ms"
      kill $pid; wait $pid 2>/dev/null || true
      exit 0
    fi
    if ! kill -0 $pid 2>/dev/null; then echo "console exited early:"; cat "$HOME/app.log"; exit 1; fi
    sleep 0.1
  done
  echo "no Korvane Admin window within 10 s"; cat "$HOME/app.log"; kill $pid || true; exit 1'
