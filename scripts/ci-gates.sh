#!/usr/bin/env bash
# The gates CI adds to the sanitizer test suite: format, a GCC Release build of the whole tree (every
# target, as `cmake --build` makes it with the tests on: -O3 finds warnings the Debug build does
# not) running the engine and korvane-split tests, a clang build (with the fuzz targets replaying
# their seeds), and clang-tidy with warnings as errors over the tracked sources. Its build folders
# (build-ci-*) are its own, configured with all their settings each time.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(korvane_engine_tests korvane_cli_tests korvane-split korvane-bench korvane-reflink-bench
    korvane-fuzz)

echo "== clang-format"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== Release build (GCC) of every target: engine and korvane-split tests"
cmake -S . -B build-ci-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_SANITIZE=OFF \
    -DKORVANE_BUILD_TESTS=ON -DKORVANE_BUILD_BENCH=ON -DKORVANE_FUZZ=OFF >/dev/null
cmake --build build-ci-release -j"${KORVANE_JOBS:-$(nproc)}"
build-ci-release/tests/engine/korvane_engine_tests --gtest_brief=1
build-ci-release/tests/cli/korvane_cli_tests --gtest_brief=1

echo "== clang build: engine and korvane-split tests, fuzz seeds"
CC=clang CXX=clang++ cmake -S . -B build-ci-clang -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DKORVANE_SANITIZE=OFF -DKORVANE_BUILD_TESTS=ON -DKORVANE_BUILD_BENCH=ON -DKORVANE_FUZZ=OFF \
    -DCMAKE_GLOBAL_AUTOGEN_TARGET=ON >/dev/null
cmake --build build-ci-clang -j"${KORVANE_JOBS:-$(nproc)}" --target "${targets[@]}"
build-ci-clang/tests/engine/korvane_engine_tests --gtest_brief=1
build-ci-clang/tests/cli/korvane_cli_tests --gtest_brief=1
ctest --test-dir build-ci-clang -R '^fuzz\.' --output-on-failure

echo "== clang-tidy"
# Sources that include their own moc output need it generated, though nothing else of theirs is built.
cmake --build build-ci-clang -j"${KORVANE_JOBS:-$(nproc)}" --target autogen
bash scripts/tidy.sh build-ci-clang
