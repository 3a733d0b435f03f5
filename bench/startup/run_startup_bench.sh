#!/usr/bin/env bash
# Start-up benchmark, measured from outside the programs: the time from exec to the first
# top-level window mapped on a private Xvfb display, and the peak RSS, for
#   form      bare Qt program with the sign-in form's widgets and font (bench/startup/sign_in_form.cpp)
#   console   korvane-admin as the run command starts it (from the repository root, against the auth
#             emulator on a loopback port), with no kept session, so it shows the sign-in form
#   keepassxc KeePassXC from Debian (installed here when missing) with a fresh home: its welcome window
# alternated form, console, keepassxc, ... after one uncounted warm-up round. Reports medians and the
# ratios console / form (goal <= 1.6x) and console / keepassxc (goal <= 0.5x). The CPU time each
# program had used when its window was mapped is reported beside: it moves far less than the wall
# time when the machine is busy (give the load average with the figures).
#
# Usage: bench/startup/run_startup_bench.sh <build-dir> [runs]   (runs per program, default 15)
# The build folder should be a Release build; the script builds the targets it runs (-j3).
#
# How: bin/startup-watch (startup_watch.c) watches the root window for MapNotify, spawns the program
# with a launch time taken just before exec, and reads the peak RSS from wait4 once the program has
# idled on screen and been closed with WM_DELETE_WINDOW. Nothing inside the programs takes part.
# Everything runs in a private D-Bus session bus with an unlocked, empty keyring (as a desktop has
# one), each program with its own fresh home kept over its runs. Only loopback traffic: run as root,
# the programs run in a network namespace of their own that holds only loopback. Xvfb, the
# emulator, the keyring and the scratch folders go at exit. Per-run figures go to
# <build-dir>/startup-bench.csv, the programs' output to <build-dir>/startup-bench-logs/.
set -euo pipefail
BUILD=$(cd "${1:?usage: run_startup_bench.sh <build-dir> [runs]}" && pwd)
RUNS=${2:-15}
REPO=$(cd "$(dirname "$0")/../.." && pwd)

if [[ -z "${STARTUP_BENCH_STAGE:-}" ]]; then
  for tool in Xvfb dbus-daemon dbus-send gnome-keyring-daemon; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install_deps.sh installs it)" >&2; exit 1; }
  done
  if ! command -v keepassxc >/dev/null; then
    [[ $(id -u) == 0 ]] || { echo "KeePassXC is missing: apt-get install keepassxc" >&2; exit 1; }
    apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends keepassxc >/dev/null
  fi
  cmake --build "$BUILD" -j3 --target korvane-admin auth-emulator bare-sign-in-form >/dev/null
  cmake --build "$BUILD" -j3 --target startup-watch >/dev/null 2>&1 ||
    { echo "the start-up watcher did not build: it needs libxcb1-dev (then configure again)" >&2; exit 1; }
  # Where allowed, the runs go in a network namespace that holds only loopback, so no program can
  # reach further (unshare execs: this stays one process, and a signal to it cleans up).
  if command -v ip >/dev/null && unshare -n true 2>/dev/null; then
    STARTUP_BENCH_STAGE=1 exec unshare -n bash -c 'ip link set lo up && exec bash "$0" "$@"' "$0" "$@"
  fi
  echo "no private network namespace here (needs root): the programs share the machine's network" >&2
fi

SCRATCH=$(mktemp -d)
LOGS="$BUILD/startup-bench-logs"
CSV="$BUILD/startup-bench.csv"
rm -rf "$LOGS" && mkdir -p "$LOGS"
# A desktop session's runtime folder is a private tmpfs (/run/user/<uid>).
XDG_RUNTIME_DIR=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
pids=()
cleanup() {
  for p in "${pids[@]+"${pids[@]}"}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]+"${pids[@]}"}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$SCRATCH" "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT
unset QT_QPA_PLATFORM XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME WAYLAND_DISPLAY
# The console's other peers on loopback, as the run command leaves them (nothing listens there).
export KORVANE_BRAIN_PC_HOST=127.0.0.1 KORVANE_MANIFEST_URL=https://127.0.0.1:8443/version.json
for name in form console keepassxc keyring; do mkdir -p "$SCRATCH/$name"; done

# The display: no window manager, no TCP, no reset between clients (a connection made while the
# server resets can hang).
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$SCRATCH/display" 2>"$LOGS/xvfb.log" &
pids+=($!)
for _ in $(seq 1 100); do grep -q '^[0-9]' "$SCRATCH/display" 2>/dev/null && break; sleep 0.1; done
grep -q '^[0-9]' "$SCRATCH/display" || { echo "Xvfb did not start" >&2; cat "$LOGS/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$SCRATCH/display")"

# A private session bus, as a desktop has one; its end takes the services it started with it.
dbus-daemon --session --nofork --nosyslog --print-address=3 3>"$SCRATCH/bus" 2>"$LOGS/dbus.log" &
pids+=($!)
for _ in $(seq 1 100); do [[ -s "$SCRATCH/bus" ]] && break; sleep 0.1; done
[[ -s "$SCRATCH/bus" ]] || { echo "dbus-daemon did not start" >&2; cat "$LOGS/dbus.log" >&2; exit 1; }
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$SCRATCH/bus")
export DBUS_SESSION_BUS_ADDRESS

# The secret store, empty: the console finds no kept session.
printf k | HOME="$SCRATCH/keyring" gnome-keyring-daemon --foreground --unlock --components=secrets \
  >"$LOGS/keyring.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.1
done

# The auth emulator, started by the run command's own function (ephemeral loopback port, fresh key).
cd "$REPO"
source scripts/stand_ins.sh
HOME="$SCRATCH/console" start_auth_emulator "$BUILD" >/dev/null
export KORVANE_ENGINE_STORAGE_DIR="$SCRATCH/console/engine-storage"
mkdir -p "$KORVANE_ENGINE_STORAGE_DIR/tmp"

programs=(form console keepassxc)
declare -A command=(
  [form]="$BUILD/bin/bare-sign-in-form"
  [console]="$BUILD/bin/korvane-admin"
  [keepassxc]="$(command -v keepassxc)"
)
declare -A times cpus memories
echo "round,program,map_ms,cpu_ms,rss_kb,end" >"$CSV"
measure() { # <round> <program>: appends its map time, CPU time and peak RSS
  local out map cpu rss end
  if ! out=$(HOME="$SCRATCH/$2" "$BUILD/bin/startup-watch" "${command[$2]}" 2>>"$LOGS/$2.log"); then
    echo "$2 failed in round $1:" >&2
    tail -n 20 "$LOGS/$2.log" >&2
    exit 1
  fi
  map=$(awk '$1=="map-ms"{print $2}' <<<"$out")
  cpu=$(awk '$1=="cpu-ms"{print $2}' <<<"$out")
  rss=$(awk '$1=="rss-kb"{print $2}' <<<"$out")
  end=$(awk '$1=="end"{print $2}' <<<"$out")
  echo "$1,$2,$map,$cpu,$rss,$end" >>"$CSV"
  (($1 > 0)) || return 0
  times[$2]+="$map "
  cpus[$2]+="$cpu "
  memories[$2]+="$rss "
}
read -r load_before _ </proc/loadavg
for ((round = 0; round <= RUNS; round++)); do
  for p in "${programs[@]}"; do measure "$round" "$p"; done
done
read -r load_after _ </proc/loadavg

median() { tr ' ' '\n' | grep . | sort -g | awk '{a[NR]=$1} END{print (NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2}'; }
range() { tr ' ' '\n' | grep . | sort -g | awk 'NR==1{lo=$1} {hi=$1} END{printf "%s-%s", lo, hi}'; }
declare -A t c m
echo "exec to first window mapped, $RUNS runs each, medians ($(nproc) CPUs, load average $load_before before, $load_after after):"
for p in "${programs[@]}"; do
  t[$p]=$(median <<<"${times[$p]}")
  c[$p]=$(median <<<"${cpus[$p]}")
  m[$p]=$(median <<<"${memories[$p]}")
  printf '  %-10s %7.1f ms (runs %s), CPU %6.1f ms, peak RSS %6.1f MB\n' "$p" "${t[$p]}" "$(range <<<"${times[$p]}")" \
    "${c[$p]}" "$(awk -v k="${m[$p]}" 'BEGIN{print k/1024}')"
done
ratios() { # <program> <goal>
  awk -v n="$1" -v g="$2" -v t="${t[console]}" -v tb="${t[$1]}" -v c="${c[console]}" -v cb="${c[$1]}" \
    -v m="${m[console]}" -v mb="${m[$1]}" 'BEGIN{
      printf "  console / %-10s time %.2fx (goal <= %sx), CPU %.2fx, memory %.2fx\n", n ":", t/tb, g, c/cb, m/mb }'
}
ratios form 1.6
ratios keepassxc 0.5
not_closed=$(awk -F, 'NR>1 && $6!="closed"' "$CSV" | wc -l)
((not_closed == 0)) || echo "  $not_closed run(s) did not end on WM_DELETE_WINDOW (see $CSV)"
