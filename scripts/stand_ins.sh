# Starts the local stand-ins built in build folder $1 on loopback and exports the settings
# that point the console at them. Sourced by run.sh; adds to the caller's pids array.
start_stand_ins() {
  local build=$1
  # What the next run needs to remember (accounts, the keyring): kept in the build folder.
  local state
  state="$(cd "$build" && pwd)/run-state"
  mkdir -p "$state"
  chmod 700 "$state"
  start_secret_store "$state"
  start_auth_emulator "$build" "$state"
  start_brain_pc_simulator "$build"
  # The engine stand-in (built beside the console) keeps its storage here.
  export KORVANE_ENGINE_STORAGE_DIR="$(cd "$build" && pwd)/engine-storage"
  mkdir -p "$KORVANE_ENGINE_STORAGE_DIR/tmp"
}

# True when a Secret Service answers (or can be started) on the session bus.
secret_store_reachable() {
  [[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]] || return 1
  local call=(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus)
  "${call[@]}" org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true && return 0
  "${call[@]}" org.freedesktop.DBus.ListActivatableNames 2>/dev/null | grep -qw org.freedesktop.secrets
}

# The console keeps its sign-in session in the Secret Service. Without one (a virtual display, a
# bare server), a private session bus with a keyring whose files live in $1/keyring, unlocked with a
# fixed development password, as the test command does; a restart then finds the session again.
start_secret_store() {
  local state=$1
  secret_store_reachable && return 0
  if ! command -v dbus-daemon >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
    echo "No secret store: the session lasts for this run only." >&2
    return 0
  fi
  local out
  out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || {
    echo "No private session bus: the session lasts for this run only." >&2
    return 0
  }
  export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$out")
  pids+=("$(sed -n 2p <<<"$out")")
  mkdir -p "$state/keyring"
  # The keyring daemon ends with its bus.
  echo -n korvane-run | XDG_DATA_HOME="$state/keyring" gnome-keyring-daemon --unlock --components=secrets \
    >/dev/null 2>&1 || true
  echo "Private secret store (development keyring) in $state/keyring"
}

# The auth emulator (a development stand-in for the hosted auth service) on an ephemeral loopback
# port. Its accounts, sessions and anonymous key are kept in $2/auth-emulator.json between runs.
start_auth_emulator() {
  local build=$1 state=$2 emulator="$1/bin/auth-emulator" log="$1/auth-emulator.log" port= key=
  [[ -x "$emulator" ]] || return 0
  "$emulator" --port 0 --state-file "$state/auth-emulator.json" >"$log" 2>&1 &
  local pid=$!
  pids+=($pid)
  for _ in $(seq 1 100); do
    port=$(sed -n 's/^PORT=\([0-9]*\)$/\1/p' "$log")
    [[ -n "$port" ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  key=$(sed -n 's/^ANON_KEY=\(.*\)$/\1/p' "$log")
  if [[ -z "$port" || -z "$key" ]]; then
    echo "auth emulator did not start:" >&2
    cat "$log" >&2
    return 1
  fi
  export KORVANE_BACKEND_URL="http://127.0.0.1:$port"
  export KORVANE_BACKEND_ANON_KEY="$key"
  echo "Auth emulator (development stand-in) on $KORVANE_BACKEND_URL"
  register_deep_link_scheme "$build"
}

# Registers korvaneadmin:// for this user: the browser then starts the console built in $1 with
# the sign-in callback link, and that launch hands the link to the running console.
register_deep_link_scheme() {
  local exe apps list
  exe="$(cd "$1/bin" && pwd)/korvane-admin"
  apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
  list="${XDG_CONFIG_HOME:-$HOME/.config}/mimeapps.list"
  mkdir -p "$apps" "$(dirname "$list")"
  sed "s|^Exec=.*|Exec=\"$exe\" %u|" assets/korvaneadmin.desktop >"$apps/korvaneadmin.desktop"
  touch "$list"
  if ! grep -q '^x-scheme-handler/korvaneadmin=' "$list"; then
    if grep -q '^\[Default Applications\]' "$list"; then
      sed -i '/^\[Default Applications\]/a x-scheme-handler/korvaneadmin=korvaneadmin.desktop' "$list"
    else
      printf '[Default Applications]\nx-scheme-handler/korvaneadmin=korvaneadmin.desktop\n' >>"$list"
    fi
  fi
  if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database -q "$apps" || true
  fi
}

# The Brain PC stand-in on 127.0.0.1:8080, the port the console uses: HTTP API and the /ws
# metrics stream, a frame every 5 seconds.
start_brain_pc_simulator() {
  local build=$1 simulator="$1/bin/brain-pc-simulator" log="$1/brain-pc-simulator.log"
  [[ -x "$simulator" ]] || return 0
  "$simulator" --port 8080 --interval-ms 5000 >"$log" 2>&1 &
  local pid=$!
  pids+=($pid)
  for _ in $(seq 1 100); do
    grep -q 'listening on' "$log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q 'listening on' "$log"; then
    # The console reaches the Brain PC on port 8080 only: one run command per machine.
    echo "Brain PC simulator did not start (is 127.0.0.1:8080 in use, by another run command?):" >&2
    cat "$log" >&2
    return 1
  fi
  export KORVANE_BRAIN_PC_HOST=127.0.0.1
  echo "Brain PC simulator (development stand-in) on http://127.0.0.1:8080"
}
