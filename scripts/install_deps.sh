#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the local run need (or only the packages
# named as arguments); quiet when all are present.
set -euo pipefail
PKGS=(cmake ninja-build ccache g++ clang lld libclang-rt-14-dev qt6-base-dev qt6-websockets-dev qt6-httpserver-dev
  qcoro-qt6-dev libsqlite3-dev sqlite3 nlohmann-json3-dev qtkeychain-qt6-dev libqcustomplot-dev
  libqcustomplot2.1-qt6 fonts-material-design-icons-iconfont fonts-noto-core fonts-noto-color-emoji
  xvfb xauth openssh-client libbenchmark-dev dbus-daemon gnome-keyring libsecret-1-0 libgl-dev
  openssl tzdata time x11-utils libxcb1-dev iproute2 openbox nodejs npm g++-mingw-w64-x86-64-posix)
if (($#)); then PKGS=("$@"); fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
# nodejs/npm may come from outside Debian's archive on some machines; a working node counts as present.
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
  filtered=()
  for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  if [[ $(id -u) -ne 0 ]]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
