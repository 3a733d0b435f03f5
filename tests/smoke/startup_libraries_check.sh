#!/usr/bin/env bash
# The console starts without QtNetwork: the libraries loaded before its first frame (the
# executable's and theirs) do not include it; the network module next to it does.
set -euo pipefail
APP=${1:?executable}
MODULE=${2:?network module}
# Whole listings first: grep -q in a pipe would end ldd early, failing the pipe.
app_libraries=$(ldd "$APP")
module_libraries=$(ldd "$MODULE")
if grep -E "libQt6Network|libkorvane_core_net" <<<"$app_libraries"; then
  echo "the console links the network code at start-up (above)"
  exit 1
fi
grep -q libQt6Network <<<"$module_libraries" || { echo "the network module does not bring QtNetwork"; exit 1; }
echo "start-up libraries without QtNetwork"
