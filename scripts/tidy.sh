#!/usr/bin/env bash
# clang-tidy (.clang-tidy, warnings as errors) over the sources of the folders marked "tidy" in
# cmake/strict-folders.txt, with the compile commands of the build folder given (default
# build-clang, configured with clang).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-clang}
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json" >&2; exit 2; }
folders=()
while read -r folder; do
    folders+=("$folder")
done < <(grep -v '^#' cmake/strict-folders.txt | awk '$2 == "tidy" { print $1 }')
# Each folder's own sources (not its subfolders, which the list names on their own).
files=()
for folder in "${folders[@]}"; do
    while IFS= read -r file; do
        files+=("$file")
    done < <(git ls-files "$folder/*.cpp" | awk -F/ -v depth="$(tr -cd / <<<"$folder/" | wc -c)" \
        'NF - 1 == depth')
done
# Headers are checked only where they belong to a listed folder.
headers="^$PWD/($(IFS='|'; echo "${folders[*]}"))/[^/]*\.h\$"
printf '%s\n' "${files[@]}" | xargs -P2 -n4 clang-tidy -p "$build" --quiet \
    --header-filter="$headers" 2>&1 |
    grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Use .* to display errors' |
    tee "$build/tidy.log" || true
! grep -q -E '(warning|error):' "$build/tidy.log"
