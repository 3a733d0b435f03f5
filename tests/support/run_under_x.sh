#!/usr/bin/env bash
# Runs a test program on a virtual X screen of its own: run_under_x.sh <none|openbox> <WxH> <program> [args]
# With "openbox" a real window manager runs first (it decorates, reparents and activates windows);
# with "none" the program's windows are plain top-levels of the X server, as on a bare kiosk display.
set -euo pipefail
WM=${1:?none or openbox} SIZE=${2:?WxH} PROGRAM=${3:?program}
shift 3
work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; wait "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
# -displayfd: the server picks a free display itself; -noreset: it never resets between clients.
Xvfb -displayfd 3 -screen 0 "${SIZE}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for ((i = 0; i < 300; i++)); do
  [[ -s "$work/display" ]] && break
  kill -0 "${pids[0]}" 2>/dev/null || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
  sleep 0.1
done
[[ -s "$work/display" ]] || { echo "Xvfb gave no display within 30 s"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
for ((i = 0; i < 100; i++)); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done

if [[ "$WM" == openbox ]]; then
  HOME=$work XDG_CONFIG_HOME=$work openbox --sm-disable >"$work/wm.log" 2>&1 &
  pids+=($!)
  # Ready once it has claimed the screen (it names its check window on the root).
  for ((i = 0; i < 300; i++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    kill -0 "${pids[1]}" 2>/dev/null || { echo "openbox ended:"; cat "$work/wm.log"; exit 1; }
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || { echo "openbox did not start"; cat "$work/wm.log"; exit 1; }
elif [[ "$WM" != none ]]; then
  echo "unknown window manager: $WM"; exit 2
fi

export QT_QPA_PLATFORM=xcb KORVANE_X11_WM=$WM XDG_RUNTIME_DIR=$work
"$PROGRAM" "$@"
