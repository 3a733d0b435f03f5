#!/usr/bin/env bash
# Starts the console under Xvfb and waits for a top-level window titled "Korvane Admin"; then a
# second launch hands over to it (the channel listens once the first frame is out) and ends.
set -euo pipefail
APP=${1:?executable}
unset QT_QPA_PLATFORM
export HOME=$(mktemp -d)
# A runtime folder of its own: the single-instance socket lives there, and a console of another
# run on this machine must not take this launch's hand-over.
export XDG_RUNTIME_DIR=$HOME
# A virtual X server of our own. With -displayfd it picks a free display number itself and writes
# it once it accepts connections: picking a number from outside (xvfb-run -a) raced with other
# servers starting on the machine, and xvfb-run then ran the console against a display that
# never came up.
# -noreset: an X server resets itself when its last client disconnects, and refuses connections
# while it does; the window check below connects and disconnects every tenth of a second, so a
# console slow to start on a busy machine met a resetting server ("could not connect to display").
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$HOME/display" 2>"$HOME/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true; rm -rf "$HOME"' EXIT
for ((i = 0; i < 300; i++)); do
  [[ -s "$HOME/display" ]] && break
  kill -0 $xvfb 2>/dev/null || { echo "Xvfb did not start:"; cat "$HOME/xvfb.log"; exit 1; }
  sleep 0.1
done
[[ -s "$HOME/display" ]] || { echo "Xvfb gave no display within 30 s"; cat "$HOME/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n 1 "$HOME/display")"
# The server answers on that display before the console is started.
for ((i = 0; i < 100; i++)); do
  xwininfo -root >/dev/null 2>&1 && break
  kill -0 $xvfb 2>/dev/null || { echo "Xvfb ended:"; cat "$HOME/xvfb.log"; exit 1; }
  sleep 0.1
done

"$APP" >"$HOME/app.log" 2>&1 &
pid=$!
# A wall-clock ceiling, generous for a sanitizer build on a busy machine.
start=$(date +%s%N)
deadline=$((SECONDS + 60))
while [ $SECONDS -lt $deadline ]; do
  if xwininfo -root -tree 2>/dev/null | grep -q "\"Korvane Admin\""; then
    echo "window shown after $((($(date +%s%N) - start) / 1000000)) ms"
    # The second launch retries until the first listens, for up to its 2-second hand-over.
    if ! "$APP" >"$HOME/second.log" 2>&1 || grep -q "did not take" "$HOME/second.log"; then
      echo "the second launch did not hand over:"; cat "$HOME/second.log"; echo "console:"; cat "$HOME/app.log"
      kill $pid; exit 1
    fi
    kill -0 $pid 2>/dev/null || { echo "console ended on the second launch:"; cat "$HOME/app.log"; exit 1; }
    kill $pid; wait $pid 2>/dev/null || true
    exit 0
  fi
  if ! kill -0 $pid 2>/dev/null; then
    echo "console exited early:"; cat "$HOME/app.log"; echo "Xvfb (:${DISPLAY#:}):"; cat "$HOME/xvfb.log"; exit 1
  fi
  sleep 0.1
done
echo "no Korvane Admin window within 60 s"; cat "$HOME/app.log"; kill $pid || true; exit 1
