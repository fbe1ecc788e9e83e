#!/usr/bin/env bash
# Opens the product module's About box and parameter dialog through Windows' own user
# interface under wine on a virtual display (Xvfb), from the module's compiled templates,
# saves screenshots of them to docs/ and closes them. Not part of CI.
#
#   scripts/window-shots.sh            (builds the mingw preset first when needed)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/mingw
module=$build/plugin/VYXCapture.8ba
out=$root/docs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for tool in xvfb-run wine x86_64-w64-mingw32-g++-posix convert; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 2; }
done
if [ ! -f "$module" ]; then
  (cd "$root" && cmake --preset mingw >/dev/null && cmake --build --preset mingw -j 8 --target VYXCapture)
fi

x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -static -I"$root" \
  "$root/scripts/window_shots/window_shots.cpp" -o "$work/window_shots.exe" -luser32 -lgdi32

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=${WINEPREFIX:-$work/prefix}
cp "$module" "$work/"
# Wine's own desktop window draws the captions and frames that a window manager would.
xvfb-run -a -s "-screen 0 1024x768x24" \
  wine explorer /desktop=vyx,800x600 "$work/window_shots.exe" "$work/VYXCapture.8ba" "Z:${work//\//\\}" \
  2> >(grep -v -e wine32 -e multiarch -e dpkg -e apt-get -e 'X connection' >&2) || true
wineserver -w  # the prefix is written back before it goes
mkdir -p "$out"
for shot in about-box parameter-dialog; do
  [ -f "$work/$shot.bmp" ] || { echo "no picture of the $shot" >&2; exit 1; }
  convert "$work/$shot.bmp" "$out/$shot.png"
  echo "$out/$shot.png"
done
