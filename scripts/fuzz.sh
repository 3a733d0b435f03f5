#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in a build folder of their own and fuzzes every target;
# the given number of seconds (default 60) is the wall-clock time for all of them, which run side
# by side, one per core. Exits non-zero when a fuzzer finds a fault; the reproducer is left in the
# build folder (crash-*, leak-*, timeout-*).
#   scripts/fuzz.sh 30
#   KORVANE_FUZZ_EACH=1 scripts/fuzz.sh 150     (150 seconds for each target, per wave)
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN=${1:-60}
[[ "$SECONDS_TO_RUN" =~ ^[0-9]+$ ]] || { echo "usage: $0 <seconds>" >&2; exit 2; }
bash scripts/install_deps.sh
BUILD=${KORVANE_FUZZ_BUILD_DIR:-build-fuzz}
TARGETS=(brain_frames update_manifest auth_answers iso_date_time metrics_history)
# KORVANE_FUZZ_PREBUILT=1: the targets are already built in $BUILD (the test command's build).
if [[ -z "${KORVANE_FUZZ_PREBUILT:-}" ]]; then
  # -O1 with line tables: what libFuzzer needs for speed and readable reports, at half the compile time
  # of -O2 -g.
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_BUILD_FUZZ=ON \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DKORVANE_SANITIZE=OFF -DKORVANE_BUILD_TESTS=OFF -DKORVANE_BUILD_BENCH=OFF >"$BUILD.configure.log" 2>&1 \
    || { cat "$BUILD.configure.log"; exit 1; }
  cmake --build "$BUILD" --target "${TARGETS[@]/#/fuzz_}" -j "${KORVANE_FUZZ_JOBS:-$(nproc)}"
fi

# Targets run side by side, one per core: the time given is wall-clock time for all of them.
slots=$(nproc)
(( slots > ${#TARGETS[@]} )) && slots=${#TARGETS[@]}
waves=$(( (${#TARGETS[@]} + slots - 1) / slots ))
if [[ -n "${KORVANE_FUZZ_EACH:-}" ]]; then
  per_target=$SECONDS_TO_RUN
else
  per_target=$(( SECONDS_TO_RUN / waves ))
  (( per_target > 0 )) || per_target=1
fi

fuzz_one() {
  local target=$1
  # The working corpus grows in the build folder; the checked-in seeds stay as they are.
  local corpus="$BUILD/fuzz-corpus/$target" seeds=() dict=()
  mkdir -p "$corpus"
  [[ -d "fuzz/corpus/$target" ]] && seeds=("$PWD/fuzz/corpus/$target")
  [[ -f "fuzz/$target.dict" ]] && dict=("-dict=$PWD/fuzz/$target.dict")
  (cd "$BUILD" && ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1} "./bin/fuzz_$target" \
    -max_total_time="$per_target" -timeout=10 -rss_limit_mb=2048 -max_len=262144 -print_final_stats=1 \
    -close_fd_mask=2 "${dict[@]}" "fuzz-corpus/$target" "${seeds[@]}")
}

failed=0
for ((first = 0; first < ${#TARGETS[@]}; first += slots)); do
  pids=()
  wave=("${TARGETS[@]:first:slots}")
  for target in "${wave[@]}"; do
    echo "Fuzzing $target for ${per_target}s"
    fuzz_one "$target" >"$BUILD/fuzz-$target.log" 2>&1 &
    pids+=($!)
  done
  for i in "${!wave[@]}"; do
    if ! wait "${pids[$i]}"; then
      failed=1
      echo "fuzz_${wave[$i]} found a fault (reproducer in $BUILD):"
    fi
    cat "$BUILD/fuzz-${wave[$i]}.log"
  done
done
exit "$failed"
