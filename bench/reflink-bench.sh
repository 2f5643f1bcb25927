#!/usr/bin/env bash
# Runs korvane-reflink-bench on a fresh XFS image with reflink, mounted on a loop device: the time
# and the df figures of each kind of cut. Needs root; the image lives in a temporary folder
# and everything is unmounted and removed at the end, however the run ends.
#   bench/reflink-bench.sh BUILD_DIR [SIZE_MIB]
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [SIZE_MIB]}
size=${2:-1024}
scratch=$(mktemp -d)
mounted=
cleanup() {
  if [ -n "$mounted" ]; then umount "$scratch/mnt" || umount -l "$scratch/mnt"; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
truncate -s "$((size * 3 + 1024))M" "$scratch/xfs.img"
mkfs.xfs -q -m reflink=1 "$scratch/xfs.img"
mkdir "$scratch/mnt"
mount -o loop "$scratch/xfs.img" "$scratch/mnt"
mounted=1
df -k "$scratch/mnt"
"$build/bench/korvane-reflink-bench" "$scratch/mnt" "$size"
