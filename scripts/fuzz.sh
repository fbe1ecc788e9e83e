#!/usr/bin/env bash
# Installs clang and its libFuzzer runtime, builds the fuzz preset and fuzzes the converter
# (StreamsImageConv::Convert) for SECONDS (default 600) under AddressSanitizer and
# UndefinedBehaviorSanitizer. New inputs go to a scratch corpus (build/fuzz/corpus), seeded
# from the committed one; a failing input is written to build/fuzz/artifacts/ and belongs in
# fuzz/found/convert/ once its fault is mended, where the linux preset replays it.
# Further arguments go to libFuzzer (for example -jobs=4).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
shift || true
packages=(clang libclang-rt-14-dev cmake ninja-build)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
corpus="$root/build/fuzz/corpus"
artifacts="$root/build/fuzz/artifacts"
mkdir -p "$corpus" "$artifacts"
# Inputs stay small (at most 4 KiB) so that one run takes milliseconds.
exec "$root/build/fuzz/fuzz/fuzz_convert" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/" "$@" \
  "$corpus" "$root/fuzz/corpus/convert" "$root/fuzz/found/convert"
