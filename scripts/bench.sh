#!/usr/bin/env bash
# Installs Google Benchmark and, for the peer, FFmpeg's development packages, builds the
# release preset and runs the converter's benchmark (1920 x 1080 v210 to RGBA, one thread):
# over a rotation of 8 source frames, over one reused frame (warm) and as the first
# conversion in a fresh process (cold), each beside memcpy in the same state.
# Arguments are passed to the benchmark (for example --benchmark_filter=Convert).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/install-deps.sh" libbenchmark-dev libavcodec-dev libswscale-dev libavutil-dev pkg-config
cmake -S "$root" --preset release >/dev/null
cmake --build "$root/build/release" --target vyx_bench_convert
exec "$root/build/release/bench/vyx_bench_convert" "$@"
