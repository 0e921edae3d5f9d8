#!/usr/bin/env bash
# Installs what is missing, builds, and starts Scenecase on its home collection.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exec build/bin/Scenecase "$@"
