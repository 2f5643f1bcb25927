#!/usr/bin/env bash
# Installs what is missing, builds Korvane (release build in build/) and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_BUILD_TESTS=OFF
cmake --build build
if [ -x build/app/korvane ]; then
  exec build/app/korvane "$@"
fi
exec build/cli/korvane-split --help
