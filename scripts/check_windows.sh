#!/usr/bin/env bash
# Compiles every product source for Windows x64 with MinGW-w64 (syntax only) against Qt's headers
# and the generated files of the given builds (default build-test), with the definitions CMake
# passes there. Fails on any error. It shows that the sources compile against real Windows and Qt
# headers, not that they link or run on Windows.
#   bash scripts/check_windows.sh [build-dir ...]
set -euo pipefail
cd "$(dirname "$0")/.."
SOURCE=$PWD
BUILDS=("$@")
((${#BUILDS[@]})) || BUILDS=(build-test)
CXX=x86_64-w64-mingw32-g++-posix
command -v "$CXX" >/dev/null 2>&1 || bash scripts/install_deps.sh g++-mingw-w64-x86-64-posix
OUT=${BUILDS[0]}/windows-check
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)

# Headers the product takes from /usr/include, which must not be searched as a whole (glibc's
# headers would come before MinGW's).
SYSTEM_HEADERS=$OUT/system-headers
rm -rf "$SYSTEM_HEADERS"
mkdir -p "$SYSTEM_HEADERS"
for h in nlohmann qt6keychain qcustomplot.h sqlite3.h sqlite3ext.h; do
  [[ -e /usr/include/$h ]] && ln -s "/usr/include/$h" "$SYSTEM_HEADERS/$h"
done
QT_MKSPECS=$(dirname "$(find /usr/lib/x86_64-linux-gnu/qt6/mkspecs -maxdepth 1 -name linux-g++ -print -quit)")

dirs=$(IFS=';'; echo "${BUILDS[*]}")
cmake -DSOURCE_DIR="$SOURCE" -DBUILD_DIRS="$dirs" -DOUT_DIR="$OUT/commands" -DSYSTEM_HEADERS="$SYSTEM_HEADERS" \
  -DQT_MKSPECS="$QT_MKSPECS" -P scripts/windows_check_commands.cmake

# One compiler per source, all cores busy; each writes its own log.
JOBS=${KORVANE_CHECK_JOBS:-$(nproc)}
export CXX
status=0
cut -f1 "$OUT/commands/sources.txt" | xargs -P "$JOBS" -I{} sh -c '"$CXX" "@$1" >"$1.log" 2>&1 || echo "$1" >>"$1.failed"' _ {} \
  || status=$?
failed=0
while IFS=$'\t' read -r rsp file; do
  if [[ -e $rsp.failed ]]; then
    failed=$((failed + 1))
    echo "== $file"
    cat "$rsp.log"
  fi
done <"$OUT/commands/sources.txt"
total=$(wc -l <"$OUT/commands/sources.txt")
# The executable's Windows resource (icon, version), where the build wrote one.
rcs=0
for build in "${BUILDS[@]}"; do
  while IFS= read -r rc; do
    rcs=$((rcs + 1))
    if ! x86_64-w64-mingw32-windres -i "$rc" -O coff -o "$OUT/$(basename "$rc" .rc).res" 2>"$OUT/windres.log"; then
      failed=$((failed + 1))
      echo "== $rc"
      cat "$OUT/windres.log"
    fi
  done < <(find "$build/src" -name '*.rc' 2>/dev/null)
done
total=$((total + rcs))
if ((failed || status)); then
  echo "Windows compile check: $failed of $total sources fail ($CXX)" >&2
  exit 1
fi
echo "Windows compile check: $total sources compile ($CXX -fsyntax-only; $rcs resource files, windres)"
