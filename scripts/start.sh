#!/usr/bin/env bash
# Installs what building and running need, builds Korvane (release build in build/, its own
# settings every time) and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_SANITIZE=OFF \
  -DKORVANE_BUILD_TESTS=OFF -DKORVANE_BUILD_BENCH=OFF -DKORVANE_FUZZ=OFF
cmake --build build -j"${KORVANE_JOBS:-$(nproc)}"
if [ -x build/app/korvane ]; then
  exec build/app/korvane "$@"
fi
exec build/cli/korvane-split --help
