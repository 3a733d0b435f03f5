#!/usr/bin/env bash
# Starts the console under Xvfb and waits for a top-level window titled "Korvane Admin".
set -euo pipefail
APP=${1:?executable}
unset QT_QPA_PLATFORM
export HOME=$(mktemp -d)
# A runtime folder of its own: the single-instance socket lives there, and a console of another
# run on this machine must not take this launch's hand-over.
export XDG_RUNTIME_DIR=$HOME
trap 'rm -rf "$HOME"' EXIT
# xvfb-run -a alone starts looking at :99, which any other xvfb-run on the machine also takes; two
# starting together can both pick it, and one then talks to the other's (or a closing) server.
# Start the search at a display number of our own instead.
FIRST_DISPLAY=$((200 + RANDOM % 700))
xvfb-run -n "$FIRST_DISPLAY" -a -s "-screen 0 1280x1024x24" bash -c '
  "'"$APP"'" >"$HOME/app.log" 2>&1 &
  pid=$!
  # A wall-clock ceiling, generous for a sanitizer build on a busy machine.
  start=$(date +%s%N)
  deadline=$((SECONDS + 60))
  while [ $SECONDS -lt $deadline ]; do
    if xwininfo -root -tree 2>/dev/null | grep -q "\"Korvane Admin\""; then
      echo "window shown after $((($(date +%s%N) - start) / 1000000)) ms"
      kill $pid; wait $pid 2>/dev/null || true
      exit 0
    fi
    if ! kill -0 $pid 2>/dev/null; then echo "console exited early:"; cat "$HOME/app.log"; exit 1; fi
    sleep 0.1
  done
  echo "no Korvane Admin window within 60 s"; cat "$HOME/app.log"; kill $pid || true; exit 1'
