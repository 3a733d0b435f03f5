#!/usr/bin/env bash
# Start-up to first painted frame: the console against two bare Qt programs (an empty window, and
# the sign-in form's widgets in the theme's font), alternated, offscreen.
# Usage: bench/startup/run_startup_bench.sh <build-dir> [runs]
set -euo pipefail
BUILD=${1:?build dir}
RUNS=${2:-15}
export QT_QPA_PLATFORM=offscreen KORVANE_STARTUP_PROBE=1
export HOME=$(mktemp -d) # no kept session, a fresh Documents folder
# A desktop session's runtime folder is a private tmpfs (/run/user/<uid>). Without one Qt falls
# back to a folder under /tmp, on disk here, where the single-instance channel's lock file cost
# synchronous disk work that no desktop start pays.
XDG_RUNTIME_DIR=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
# Backend settings that need no server: with no kept session the console opens on sign-in.
export KORVANE_BACKEND_URL=http://127.0.0.1:9 KORVANE_BACKEND_ANON_KEY=startup-bench
trap 'rm -rf "$HOME" "$XDG_RUNTIME_DIR"' EXIT
measure() { # prints "<first-frame-ms> <peak-kB>", timed from the launcher's exec of the program
  local out
  out=$("$BUILD/bin/startup-launch" "$1" 2>/dev/null | grep -E '^(first-frame-ms|rss)' | tr '\n' ' ')
  echo "$out" | awk '{for(i=1;i<=NF;i++){if($i=="first-frame-ms")f=$(i+1); if($i=="rss")r=$(i+1)}} END{print f, r}'
}
app_t=(); app_m=(); bare_t=(); bare_m=(); form_t=(); form_m=()
for ((i = 0; i < RUNS; i++)); do
  read -r t m < <(measure "$BUILD/bin/bare-window"); bare_t+=("$t"); bare_m+=("$m")
  read -r t m < <(measure "$BUILD/bin/bare-sign-in-form"); form_t+=("$t"); form_m+=("$m")
  read -r t m < <(measure "$BUILD/bin/korvane-admin"); app_t+=("$t"); app_m+=("$m")
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END{print (NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2}'; }
bt=$(median "${bare_t[@]}"); at=$(median "${app_t[@]}")
bm=$(median "${bare_m[@]}"); am=$(median "${app_m[@]}")
ft=$(median "${form_t[@]}"); fm=$(median "${form_m[@]}")
echo "bare window:    first frame ${bt} ms, peak RSS ${bm} kB"
echo "sign-in form:   first frame ${ft} ms, peak RSS ${fm} kB"
echo "korvane-admin:  first frame ${at} ms, peak RSS ${am} kB"
ratio() { awk -v a="$1" -v b="$2" -v am="$3" -v bm="$4" -v n="$5" \
  'BEGIN{printf "ratio to %s: time %.2fx, memory %.2fx\n", n, a/b, am/bm}'; }
ratio "$at" "$bt" "$am" "$bm" "bare window"
ratio "$at" "$ft" "$am" "$fm" "sign-in form (goal <= 1.3x each)"
