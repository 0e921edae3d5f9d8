#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then the same tests
# and the fuzz targets' corpora in the sanitizer build (scripts/sanitize.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
status=0
(cd build && ctest --output-on-failure -j "$(nproc)") || status=1
CXX=clang++ bash scripts/sanitize.sh || status=1
exit $status
