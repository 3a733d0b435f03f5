#!/usr/bin/env bash
# Builds the console with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
BUILD=${KORVANE_TEST_BUILD_DIR:-build-test}
JOBS=$(nproc)
# Tests wait on sockets, child processes and timers for part of their run: half as many again as
# cores keep the cores busy (on 2 cores, 3 at once beat 2 and 4).
TEST_JOBS=$((JOBS + JOBS / 2))
# clang: with the sanitizers it compiles the project in about half the time GCC takes, and its
# AddressSanitizer also checks the use of locals after their scope.
export CC=clang CXX=clang++
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DKORVANE_SANITIZE=ON \
  -DKORVANE_LLD=ON -DKORVANE_BUILD_FUZZ=ON >"$BUILD.configure.log" 2>&1 \
  || { cat "$BUILD.configure.log"; exit 1; }
cmake --build "$BUILD" -j "$JOBS"
# A short fuzzing run of every libFuzzer target with leak detection, before the suite: 8 seconds
# for each target on 2 cores, 16 on 4 or more. The targets are built above, with the sanitizers
# (scripts/fuzz.sh alone builds them at -O1 for longer runs).
KORVANE_FUZZ_BUILD_DIR="$BUILD" KORVANE_FUZZ_PREBUILT=1 bash scripts/fuzz.sh "${KORVANE_FUZZ_SECONDS:-16}"
# Leak detection on; only leaks inside Qt, fontconfig and the system libraries are suppressed
# (each named in tests/lsan.supp).
# A quarter of AddressSanitizer's default quarantine of freed memory: the widget tests free
# megabytes of paint buffers, and holding 256 MB back made every process fault in fresh pages
# (a third of the suite's time was the kernel's).
# handle_sigill: an undefined-behaviour check traps (see CMakeLists.txt); the report gives its stack
# (the test programs have it by default, the console and the stand-ins from here).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:quarantine_size_mb=64:handle_sigill=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
# A wall-clock wait in a test is a limit for a hang (tests/support/wait_factor.h): here twice its
# idle length, for a machine that runs tests side by side and maybe other builds, and three times
# that again in this sanitized build.
export KORVANE_TEST_WAIT_FACTOR=${KORVANE_TEST_WAIT_FACTOR:-2}
# The tests' temporary files (SQLite databases, sockets, keyrings) in memory where the machine has
# a memory file system: on disk, SQLite's syncs made the database tests wait more than they worked.
if [[ -d /dev/shm && -w /dev/shm ]]; then
  TMPDIR=$(mktemp -d /dev/shm/korvane-test.XXXXXX)
  export TMPDIR
  trap 'rm -rf "$TMPDIR"' EXIT
fi
# A test that fails is run once more, and the first failure stays in the log. It guards against a
# leak report at exit for a Qt thread's data (152 bytes allocated inside Qt Core) that hit any test
# now and then under load; tests/support/qt_thread_exit_wait.cpp now waits for ending Qt threads,
# which addresses its cause. A fault of ours fails twice.
RETRY=(--repeat until-pass:2)
# The session store needs a Secret Service: a private D-Bus session with an unlocked keyring, kept
# in a folder of this run (a keyring file left in the home folder by another password stays locked).
dbus-run-session -- bash -c '
  XDG_DATA_HOME=$(mktemp -d)
  export XDG_DATA_HOME
  echo -n korvane-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  ctest --test-dir "'"$BUILD"'" --output-on-failure '"${RETRY[*]}"' -j "'"$TEST_JOBS"'"'
