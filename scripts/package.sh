#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package of Scenecase
# from the install rules: build/scenecase_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cd build
cpack -G DEB
