#!/usr/bin/env bash
# Installs what is needed, replays every fuzz target's committed inputs through its libFuzzer
# binary (the clang fuzz preset), builds the linux and mingw presets and runs every test (the
# Windows ones under wine).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/fuzz-replay.sh
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Create the wine prefix once, before tests run in parallel under it.
wineboot --init >/dev/null 2>&1 || true
wineserver -w || true
for preset in linux mingw; do
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
