#!/usr/bin/env bash
# Installs what is missing (Debian 12) and builds Scenecase into build/
# (with --no-build it only installs).
set -euo pipefail
cd "$(dirname "$0")/.."

# clang and its runtimes build the sanitizer tree with the fuzz targets; lld
# links it. ccache keeps compiled objects between runs on one machine.
PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-webengine-dev
          libsqlite3-dev libgtest-dev libgmock-dev clang libclang-rt-14-dev lld ccache
          dpkg-dev desktop-file-utils appstream shared-mime-info)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

[ "${1:-}" = "--no-build" ] && exit 0
# ccache is chosen when the tree is made: turning it on later would rebuild
# everything.
extra=()
[ ! -f build/CMakeCache.txt ] && extra+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >/dev/null
cmake --build build -j "$(nproc)"
