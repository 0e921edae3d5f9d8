#!/usr/bin/env bash
# Pictures of every window, offscreen, at the scale factors 1, 1.5 and 2 on a
# 1920 x 1080 screen, into build/screenshots/<scale>/ (or the folder given),
# with a list of anything cut off or hidden behind a toolbar's overflow.
# Exit status 1 when a window has such a problem.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/screenshots}")
[ -d build ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target scenecase_windowshots >/dev/null
screen=$(pwd)/build/windowshots-screen.json
status=0
for scale in 1 1.5 2; do
  rm -rf "$out/$scale"
  QT_QPA_PLATFORM="offscreen:configfile=$screen" QT_SCALE_FACTOR=$scale \
  QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu \
    build/bin/scenecase_windowshots "$out/$scale" 2>/dev/null || status=1
done
echo "Pictures in $out"
exit $status
