#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in a build folder of their own and runs each for the
# given number of seconds (default 60). Exits non-zero when the fuzzer finds a fault; the
# reproducer is left in the build folder (crash-*, leak-*, timeout-*).
#   scripts/fuzz.sh 30
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN=${1:-60}
[[ "$SECONDS_TO_RUN" =~ ^[0-9]+$ ]] || { echo "usage: $0 <seconds>" >&2; exit 2; }
bash scripts/install_deps.sh
BUILD=${KORVANE_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_BUILD_FUZZ=ON \
  -DKORVANE_SANITIZE=OFF -DKORVANE_BUILD_TESTS=OFF -DKORVANE_BUILD_BENCH=OFF >"$BUILD.configure.log" 2>&1 \
  || { cat "$BUILD.configure.log"; exit 1; }
cmake --build "$BUILD" --target fuzz_brain_frames -j "$(nproc)"

# The working corpus grows in the build folder; the checked-in seeds stay as they are.
corpus="$BUILD/fuzz-corpus/brain_frames"
mkdir -p "$corpus"
echo "Fuzzing the Brain PC frame handler and record readers for ${SECONDS_TO_RUN}s"
(cd "$BUILD" && ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1} ./bin/fuzz_brain_frames \
  -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1 \
  -close_fd_mask=2 -dict=../fuzz/brain_frames.dict "fuzz-corpus/brain_frames" ../fuzz/corpus/brain_frames)
