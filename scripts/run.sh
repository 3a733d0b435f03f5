#!/usr/bin/env bash
# Builds the console and runs it against the local stand-ins on loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
BUILD=${KORVANE_RUN_BUILD_DIR:-build-run}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_SANITIZE=OFF \
  -DKORVANE_BUILD_TESTS=ON -DKORVANE_BUILD_BENCH=OFF >"$BUILD.configure.log" 2>&1 \
  || { cat "$BUILD.configure.log"; exit 1; }
# Only what this script runs: the console, the stand-ins it starts and the engine library (no tests).
cmake --build "$BUILD" -j "$(nproc)" --target korvane-admin auth-emulator brain-pc-simulator korvane_engine_stand_in

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && "${QT_QPA_PLATFORM:-}" != offscreen ]]; then
  echo "No display found: run it under a virtual one with: xvfb-run -a bash scripts/run.sh" >&2
  exit 2
fi

pids=()
cleanup() { for p in "${pids[@]+"${pids[@]}"}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
# Local stand-ins (development only): each is started when it has been built.
source scripts/stand_ins.sh
start_stand_ins "$BUILD"

"$BUILD/bin/korvane-admin"
