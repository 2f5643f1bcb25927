#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan+UBSan, in build-fuzz/) and runs each of them.
#
#   bash scripts/fuzz.sh [SECONDS]        run each target for SECONDS (default 20)
#   bash scripts/fuzz.sh --coverage       replay the corpora with coverage; report on engine/
#
# The corpora grow in build-fuzz/corpus/<target>/ from one run to the next; inputs that break an
# invariant or crash are saved in build-fuzz/crashes/ and make the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
targets=(probe piece arguments times cuesheet labels metadata markers)
dictionary() {
    case "$1" in
        arguments) echo tests/fuzz/arguments.dict ;;
        times | cuesheet | labels) echo tests/fuzz/lists.dict ;;
        *) echo tests/fuzz/wav.dict ;;
    esac
}

configure() {  # build folder, extra compiler flags
    CC=clang CXX=clang++ cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKORVANE_FUZZ=ON -DKORVANE_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS="$2" >/dev/null
    cmake --build "$1" -j"${KORVANE_JOBS:-$(nproc)}" --target korvane-fuzz
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

if [ "${1:-}" = "--coverage" ]; then
    # Same sources with clang's source coverage; the corpora of the fuzzing build are replayed.
    build=build-fuzz-coverage
    configure "$build" "-fprofile-instr-generate -fcoverage-mapping"
    rm -rf "$build/profiles" && mkdir -p "$build/profiles"
    objects=()
    for target in "${targets[@]}"; do
        LLVM_PROFILE_FILE="$build/profiles/$target.profraw" \
            "$build/tests/fuzz/korvane-fuzz-$target" -runs=0 "build-fuzz/corpus/$target" \
            >/dev/null 2>&1
        objects+=(-object "$build/tests/fuzz/korvane-fuzz-$target")
    done
    llvm-profdata merge -sparse "$build"/profiles/*.profraw -o "$build/profiles/all.profdata"
    llvm-cov report "${objects[@]:1}" -instr-profile="$build/profiles/all.profdata" \
        "$root/engine" "$root/cli/Arguments.cpp"
    exit 0
fi

seconds=${1:-20}
build=build-fuzz
configure "$build" ""
"$build/tests/fuzz/korvane-fuzz-seeds" "$build/corpus"
mkdir -p "$build/crashes"
failed=0
for target in "${targets[@]}"; do
    echo "== korvane-fuzz-$target for ${seconds}s"
    if ! "$build/tests/fuzz/korvane-fuzz-$target" "$build/corpus/$target" \
        -dict="$(dictionary "$target")" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build/crashes/$target-" 2>"$build/fuzz-$target.log"; then
        failed=1
        tail -n 40 "$build/fuzz-$target.log"
    fi
    grep -E '^(stat::number_of_executed_units|#[0-9]+ +DONE)' "$build/fuzz-$target.log" || true
done
exit "$failed"
