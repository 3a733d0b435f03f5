# Starts the local stand-ins built in build folder $1 on loopback and exports the settings
# that point the console at them. Sourced by run.sh; adds to the caller's pids array.
start_stand_ins() {
  local build=$1
  start_auth_emulator "$build"
  start_brain_pc_simulator "$build"
  # The engine stand-in (built beside the console) keeps its storage here.
  export KORVANE_ENGINE_STORAGE_DIR="$(cd "$build" && pwd)/engine-storage"
  mkdir -p "$KORVANE_ENGINE_STORAGE_DIR/tmp"
}

# The auth emulator (a development stand-in for the hosted auth service) on an ephemeral loopback
# port, with a fresh anonymous key; users live in its memory for this run only.
start_auth_emulator() {
  local build=$1 emulator="$1/bin/auth-emulator" log="$1/auth-emulator.log" port=
  [[ -x "$emulator" ]] || return 0
  local key
  key=$(head -c 24 /dev/urandom | base64 | tr '+/' '-_' | tr -d '=')
  "$emulator" --port 0 --anon-key "$key" >"$log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do
    port=$(sed -n 's/^PORT=\([0-9]*\)$/\1/p' "$log")
    [[ -n "$port" ]] && break
    sleep 0.1
  done
  if [[ -z "$port" ]]; then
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
    echo "Brain PC simulator did not start (is 127.0.0.1:8080 in use?):" >&2
    cat "$log" >&2
    return 1
  fi
  export KORVANE_BRAIN_PC_HOST=127.0.0.1
  echo "Brain PC simulator (development stand-in) on http://127.0.0.1:8080"
}
