#!/usr/bin/env bash
# The gates CI adds to the sanitizer test suite: format, a Release build of the engine and
# korvane-split with their tests, a clang build (with the fuzz targets replaying their seeds), and
# clang-tidy with warnings as errors over the folders in cmake/strict-folders.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(korvane_engine_tests korvane_cli_tests korvane-split korvane-bench korvane-reflink-bench
    korvane-fuzz)

echo "== clang-format"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== Release build (GCC): engine and korvane-split tests"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j2 --target "${targets[@]}"
build-release/tests/engine/korvane_engine_tests --gtest_brief=1
build-release/tests/cli/korvane_cli_tests --gtest_brief=1

echo "== clang build: engine and korvane-split tests, fuzz seeds"
CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_GLOBAL_AUTOGEN_TARGET=ON >/dev/null
cmake --build build-clang -j2 --target "${targets[@]}"
build-clang/tests/engine/korvane_engine_tests --gtest_brief=1
build-clang/tests/cli/korvane_cli_tests --gtest_brief=1
ctest --test-dir build-clang -R '^fuzz\.' --output-on-failure

echo "== clang-tidy"
# Sources that include their own moc output need it generated, though nothing else of theirs is built.
cmake --build build-clang -j2 --target autogen
bash scripts/tidy.sh build-clang
