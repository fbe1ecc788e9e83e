#!/usr/bin/env bash
# Installs clang and its libFuzzer runtime, builds the fuzz preset and fuzzes the converter
# (StreamsImageConv::Convert), or with FUZZ_TARGET=remote the remote-access client, or with
# FUZZ_TARGET=capture the capture device node's frame path, for SECONDS (default 600) under
# AddressSanitizer and
# UndefinedBehaviorSanitizer. New inputs go to a scratch corpus (build/fuzz/corpus/<target>), seeded
# from the committed one; a failing input is written to build/fuzz/artifacts/ and belongs in
# fuzz/found/<target>/ once its fault is mended, where the linux preset replays it.
# Further arguments go to libFuzzer (for example -jobs=4).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
shift || true
"$root/scripts/install-deps.sh" clang libclang-rt-14-dev cmake ninja-build
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
target="${FUZZ_TARGET:-convert}"
corpus="$root/build/fuzz/corpus/$target"
artifacts="$root/build/fuzz/artifacts/$target"
mkdir -p "$corpus" "$artifacts"
# Inputs stay small (at most 4 KiB) so that one run takes milliseconds.
exec "$root/build/fuzz/fuzz/fuzz_$target" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/" "$@" \
  "$corpus" "$root/fuzz/corpus/$target" "$root/fuzz/found/$target"
