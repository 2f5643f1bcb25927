#!/usr/bin/env bash
# clang-tidy (.clang-tidy, warnings as errors) over every tracked C++ source and the headers beside
# them, with the compile commands of the build folder given (default build-ci-clang, configured
# with clang by scripts/ci-gates.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-ci-clang}
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json" >&2; exit 2; }
# Only sources the build compiles have compile commands; the headers are checked through them.
files=()
while IFS= read -r file; do
    grep -q "\"file\": \"$PWD/$file\"" "$build/compile_commands.json" && files+=("$file")
done < <(git ls-files '*.cpp')
headers="^$PWD/($(git ls-files '*.h' | xargs -n1 dirname | sort -u | paste -sd'|'))/[^/]*\.h\$"
printf '%s\n' "${files[@]}" | xargs -P"${KORVANE_JOBS:-$(nproc)}" -n4 clang-tidy -p "$build" --quiet \
    --header-filter="$headers" 2>&1 |
    grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Use .* to display errors' |
    tee "$build/tidy.log" || true
! grep -q -E '(warning|error):' "$build/tidy.log"
