#!/usr/bin/env bash
# Builds the Debian package (release build in build-package/), checks it with lintian, unpacks it
# into a scratch root and runs both programs from there; validates the desktop entry and the
# AppStream metainfo it holds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --test

build=build-package
# Debian's hardening flags, as a package built by dpkg-buildpackage would get them.
export CPPFLAGS="$(dpkg-buildflags --get CPPFLAGS)"
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DKORVANE_SANITIZE=OFF -DKORVANE_BUILD_TESTS=OFF -DKORVANE_BUILD_BENCH=OFF -DKORVANE_FUZZ=OFF
cmake --build "$build" -j"${KORVANE_JOBS:-$(nproc)}"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/korvane_*.deb)
echo "== $deb"
dpkg-deb --field "$deb" Package Version Depends Recommends

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "== lintian"
# Errors fail the check; warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb"

echo "== contents"
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
app_id=com.morrowlake.Korvane
expected=(
  usr/bin/korvane
  usr/bin/korvane-split
  usr/share/man/man1/korvane.1.gz
  usr/share/man/man1/korvane-split.1.gz
  usr/share/korvane/help/Introduction.htm
  usr/share/applications/$app_id.desktop
  usr/share/metainfo/$app_id.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/$app_id.svg
  usr/share/icons/hicolor/48x48/apps/$app_id.png
  usr/share/icons/hicolor/256x256/apps/$app_id.png
  usr/share/doc/korvane/copyright
)
for path in "${expected[@]}"; do
  [ -e "$root/$path" ] || { echo "missing from the package: $path" >&2; exit 1; }
done

echo "== desktop entry and metainfo"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml"

echo "== the programs, run from the unpacked package"
version=$(sed -n 's/^project(Korvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$("$root/usr/bin/korvane-split" --version)" = "korvane-split $version" ]
# No display is needed for --version and --help.
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/korvane" --version)" = "korvane $version" ]
env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/korvane" --help | grep -q 'FILE'

# A cut: two seconds of 16-bit stereo at 44.1 kHz, in two equal parts and one range.
sox -n -r 44100 -c 2 -b 16 -e signed-integer "$scratch/Song.wav" synth 2 sine 440
[ "$(stat -c %s "$scratch/Song.wav")" -eq $((44 + 2 * 176400)) ]
split="$root/usr/bin/korvane-split"
"$split" info "$scratch/Song.wav"
mkdir "$scratch/parts"
"$split" parts "$scratch/Song.wav" 2 "$scratch/parts"
"$split" range "$scratch/Song.wav" 0:0:1 0:0:2 "$scratch/Second.wav"
for piece in "$scratch/parts/Song_0.wav" "$scratch/parts/Song_1.wav" "$scratch/Second.wav"; do
  size=$(stat -c %s "$piece")
  [ "$size" -eq $((44 + 176400)) ] || { echo "$piece: $size bytes" >&2; exit 1; }
done
# The second second of the source, byte for byte.
cmp <(tail -c 176400 "$scratch/Song.wav") <(tail -c 176400 "$scratch/Second.wav")
echo "package check passed: $deb"
