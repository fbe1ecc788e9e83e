#!/usr/bin/env bash
# Opens the product module's About box and parameter dialog through Windows' own user
# interface under wine on a virtual display (Xvfb), from the module's compiled templates,
# saves screenshots of them to docs/ and closes them. Lists every control as the window
# system laid it out and fails when a shown control cuts its text. Installs what it needs
# (Xvfb, ImageMagick, wine's own fonts). Not part of CI.
#
#   scripts/window-shots.sh            (builds the mingw preset first when needed)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/mingw
module=$build/plugin/VYXCapture.8ba
out=$root/docs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/scripts/install-deps.sh"
"$root/scripts/install-deps.sh" xvfb xauth imagemagick fonts-wine
if [ ! -f "$module" ]; then
  (cd "$root" && cmake --preset mingw >/dev/null && cmake --build --preset mingw -j 8 --target VYXCapture)
fi

x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -static -I"$root" \
  "$root/scripts/window_shots/window_shots.cpp" -o "$work/window_shots.exe" -luser32 -lgdi32

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=${WINEPREFIX:-$work/prefix}
cp "$module" "$work/"
wineboot --init >/dev/null 2>&1
wineserver -w
# The dialogs name MS Sans Serif (the parameter dialog through Helv): wine's bitmap font of
# that name keeps Windows' dialog units and text widths, where the nearest Linux font is wider.
cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
# Wine's own desktop window draws the captions and frames that a window manager would.
xvfb-run -a -s "-screen 0 1024x768x24" \
  wine explorer /desktop=vyx,800x600 "$work/window_shots.exe" "$work/VYXCapture.8ba" "Z:${work//\//\\}" \
  2> >(grep -v -e wine32 -e multiarch -e dpkg -e apt-get -e 'X connection' >&2) || true
wineserver -w  # the prefix is written back before it goes
mkdir -p "$out"
for shot in about-box parameter-dialog; do
  if [ ! -f "$work/$shot.bmp" ]; then
    if [ "$shot" = parameter-dialog ] && ! x86_64-w64-mingw32-objdump -p "$module" | grep -qw UIProc; then
      echo "skipped the parameter dialog: the module exports no UIProc"
      continue
    fi
    echo "no picture of the $shot" >&2
    exit 1
  fi
  # Without the time chunks the same picture gives the same file.
  convert "$work/$shot.bmp" -strip -define png:exclude-chunks=date,time "$out/$shot.png"
  echo "$out/$shot.png"
done
[ -f "$work/controls.txt" ] || { echo "no list of the controls" >&2; exit 1; }
# The dialogs' texts are in the ANSI code page.
iconv -f WINDOWS-1252 -t UTF-8 "$work/controls.txt"
if grep -q ' CUT$' "$work/controls.txt"; then
  echo "a shown control cuts its text (CUT above)" >&2
  exit 1
fi
