# Starts the local stand-ins built in build folder $1 on loopback and exports the settings
# that point the console at them. Sourced by run.sh; adds to the caller's pids array.
start_stand_ins() {
  local build=$1
  :
}
