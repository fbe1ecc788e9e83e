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
"$root/scripts/install-deps.sh" clang libclang-rt-14-dev cmake ninja-build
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
