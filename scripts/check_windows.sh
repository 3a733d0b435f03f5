#!/usr/bin/env bash
# Compiles every product source for Windows x64 with MinGW-w64 (syntax only) against Qt's headers
# and the generated files of the given builds (default build-test), with the definitions CMake
# passes there, and the executable's Windows resource. Fails on any error. It shows that the
# sources compile against real Windows and Qt headers, not that they link or run on Windows.
#   bash scripts/check_windows.sh [build-dir ...]     (KORVANE_CHECK_JOBS: compilers at once, default all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILDS=("$@")
((${#BUILDS[@]})) || BUILDS=(build-test)
CXX=x86_64-w64-mingw32-g++-posix
command -v "$CXX" >/dev/null 2>&1 || bash scripts/install_deps.sh g++-mingw-w64-x86-64-posix
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

# Headers the product takes from /usr/include, which must not be searched as a whole (glibc's
# headers would come before MinGW's).
mkdir "$OUT/system-headers"
for h in nlohmann qt6keychain qcustomplot.h sqlite3.h sqlite3ext.h; do
  if [[ -e /usr/include/$h ]]; then ln -s "/usr/include/$h" "$OUT/system-headers/$h"; fi
done

dirs=$(IFS=';' && echo "${BUILDS[*]}")
cmake -DSOURCE_DIR="$PWD" -DBUILD_DIRS="$dirs" -DOUT_DIR="$OUT/commands" -DSYSTEM_HEADERS="$OUT/system-headers" \
  -P scripts/windows_check_commands.cmake

# One compiler per source, every core busy; each writes its own log.
export CXX
cut -f1 "$OUT/commands/sources.txt" \
  | xargs -P "${KORVANE_CHECK_JOBS:-$(nproc)}" -I{} sh -c '"$CXX" "@$1" >"$1.log" 2>&1 || touch "$1.failed"' _ {}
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
    if ! x86_64-w64-mingw32-windres -i "$rc" -O coff -o "$OUT/resource-$rcs.res" >"$OUT/windres.log" 2>&1; then
      failed=$((failed + 1))
      echo "== $rc"
      cat "$OUT/windres.log"
    fi
  done < <(find "$build/src" -name '*.rc')
done

if ((failed)); then
  echo "Windows compile check: $failed of $((total + rcs)) files fail ($CXX -fsyntax-only, windres)" >&2
  exit 1
fi
echo "Windows compile check: $total sources and $rcs resource files compile ($CXX -fsyntax-only, windres)"
