#!/usr/bin/env bash
# Installs what Korvane needs on Debian 12; safe to run again, it installs only what is missing.
#
#   bash scripts/setup.sh          what building and running the program needs
#   bash scripts/setup.sh --test   that, and the tools of the tests, checks and CI
set -euo pipefail

# Building and running: the compiler and build tools, Qt, GStreamer with the plugins that play
# WAV (and the video formats the preview shows), the icon's PNG renderer, and the hashes and XML
# parser korvane-split proves and names its files with.
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-qpa-plugins
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  librsvg2-bin
  libxxhash-dev nettle-dev libpugixml-dev
)

# Tests, checks, benchmarks and CI: add a new test or CI tool to this list.
test_packages=(
  clang clang-format clang-tidy llvm libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  gstreamer1.0-tools gstreamer1.0-plugins-base-apps
  at-spi2-core libatspi2.0-dev dbus-x11 xvfb xauth openbox
  sox mediainfo ffmpeg shntool python3
  desktop-file-utils appstream lintian dpkg-dev
  xfsprogs btrfs-progs exfatprogs exfat-fuse
  heaptrack valgrind
)

case "${1:-}" in
  --test) packages+=("${test_packages[@]}") ;;
  "") ;;
  *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
