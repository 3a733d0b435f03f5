#!/usr/bin/env bash
# Runs the tests on a loaded machine: beside a second build of the project that compiles from
# scratch, again and again, on the same cores (CPU hogs alone did not show what concurrent
# compiles did). Repeats what failed on a busy machine.
#
#   bash scripts/load_test.sh                      the test command (scripts/test.sh), once
#   bash scripts/load_test.sh NAME [COPIES]        the test NAME (a ctest name), COPIES at once
#                                                  (default 4), from the tests' build folder
#
# KORVANE_LOAD_ROUNDS      how many runs in a row (default 1; each copy of a named test repeats)
# KORVANE_LOAD_JOBS        the load build's parallel jobs (default: as many as cores)
# KORVANE_LOAD_BUILD_DIR   the load build's own folder (default build-load; never the tests')
# KORVANE_TEST_BUILD_DIR   the tests' build folder, as for scripts/test.sh (default build-test);
#                          a named test runs from there, so build it first
# It prints the load averages before, during (every 30 s, to the log) and after each run, each
# run's time and outcome, and exits non-zero when a run failed. Logs go to build-load-logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
NAME=${1:-}
COPIES=${2:-4}
ROUNDS=${KORVANE_LOAD_ROUNDS:-1}
LOAD_JOBS=${KORVANE_LOAD_JOBS:-$(nproc)}
LOAD_DIR=${KORVANE_LOAD_BUILD_DIR:-build-load}
TEST_DIR=${KORVANE_TEST_BUILD_DIR:-build-test}
LOGS=$ROOT/build-load-logs
mkdir -p "$LOGS"
[[ "$LOAD_DIR" != "$TEST_DIR" ]] || { echo "the load build needs a folder of its own" >&2; exit 2; }

loadavg() { cut -d' ' -f1-3 /proc/loadavg; }

# The load: the console built without ccache (its hits would make no load), cleaned and built
# again until the runs are over, in a process group of its own so that it stops with them.
CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S . -B "$LOAD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKORVANE_PCH=OFF >"$LOGS/load-configure.log" 2>&1 || { cat "$LOGS/load-configure.log"; exit 1; }
setsid bash -c '
  export CCACHE_DISABLE=1
  while :; do
    cmake --build "$0" --target clean >/dev/null 2>&1 || true
    cmake --build "$0" -j "$1" >/dev/null 2>&1 || sleep 5
  done' "$LOAD_DIR" "$LOAD_JOBS" &
LOADER=$!
setsid bash -c 'while :; do echo "$(date -u +%T) $(cut -d" " -f1-3 /proc/loadavg)"; sleep 30; done' \
  >"$LOGS/loadavg.log" 2>&1 &
SAMPLER=$!
trap 'kill -- -"$LOADER" -"$SAMPLER" 2>/dev/null || true' EXIT
echo "load: $LOAD_DIR at -j$LOAD_JOBS without ccache; load averages every 30 s in $LOGS/loadavg.log"
# The build warms up before the first run.
sleep "${KORVANE_LOAD_WARMUP:-30}"

failed=0
for ((round = 1; round <= ROUNDS; round++)); do
  echo "run $round/$ROUNDS, load before: $(loadavg)"
  start=$(date +%s)
  if [[ -z "$NAME" ]]; then
    log=$LOGS/test-$round.log
    if bash scripts/test.sh >"$log" 2>&1; then outcome=passed; else outcome=FAILED; failed=1; fi
    summary=$(grep -E "tests passed|tests failed" "$log" | tail -1 || true)
  else
    # Each copy runs from a ctest folder of its own that only lists the tests' build folder, so
    # the copies' logs stay apart; the test's own properties (environment, time-out) apply.
    pids=()
    for ((copy = 1; copy <= COPIES; copy++)); do
      dir=$LOGS/copy-$copy
      mkdir -p "$dir"
      printf 'subdirs("%s")\n' "$(cd "$TEST_DIR" && pwd)" >"$dir/CTestTestfile.cmake"
      (
        export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:quarantine_size_mb=64:handle_sigill=1}
        export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/tests/lsan.supp:print_suppressions=0}
        export QT_QPA_PLATFORM=offscreen
        dbus-run-session -- bash -c '
          echo -n korvane-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
          ctest --test-dir "$0" -R "^$1\$" --output-on-failure --no-tests=error' "$dir" "$NAME"
      ) >"$LOGS/$NAME-$round-$copy.log" 2>&1 &
      pids+=($!)
    done
    outcome=passed
    copiesFailed=0
    for pid in "${pids[@]}"; do
      wait "$pid" || { outcome=FAILED; failed=1; copiesFailed=$((copiesFailed + 1)); }
    done
    summary="$COPIES copies, $copiesFailed failed (logs: $LOGS/$NAME-$round-*.log)"
  fi
  echo "run $round/$ROUNDS $outcome in $(($(date +%s) - start)) s, load after: $(loadavg); $summary"
done
exit "$failed"
