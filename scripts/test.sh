#!/usr/bin/env bash
# Installs what is missing (the test tools too), builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-test/, its own settings every time) and runs the whole test
# suite headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --test
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=ON \
  -DKORVANE_BUILD_TESTS=ON -DKORVANE_BUILD_BENCH=ON -DKORVANE_FUZZ=OFF
cmake --build build-test -j"${KORVANE_JOBS:-$(nproc)}"

# Headless, with no sound card, and never touching the real home folder.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/run"
export XDG_DATA_HOME="$scratch/data"  # the marks kept between runs
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export GST_REGISTRY="$scratch/gst-registry.bin"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
# Full stacks, so that the suppressions can name the functions of one-time allocations; GLib's
# slice allocator off, so that every GObject, caps or message is its own allocation LSan can see.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0:fast_unwind_on_malloc=0"
export G_SLICE=always-malloc
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The window and GStreamer tests wait on real time: a few at once, whatever the number of cores.
# A test that fails is run once more, and its first failure stays in the log: a few of the
# real-window tests still depend on how busy the machine is.
ctest --test-dir build-test --output-on-failure -j"${KORVANE_TEST_JOBS:-4}" \
  --repeat until-pass:2 "$@"
