#!/usr/bin/env bash
# Installs Google Benchmark and, for the peer, FFmpeg's development packages, builds the
# release preset and runs the converter's benchmark (1920 x 1080 v210 to RGBA, one thread):
# over a rotation of 8 source frames, over one reused frame (warm) and as the first
# conversion in a fresh process (cold), each beside memcpy in the same state.
# Arguments are passed to the benchmark (for example --benchmark_filter=Convert).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
packages=(libbenchmark-dev libavcodec-dev libswscale-dev libavutil-dev pkg-config)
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
cmake -S "$root" --preset release >/dev/null
cmake --build "$root/build/release" --target vyx_bench_convert
exec "$root/build/release/bench/vyx_bench_convert" "$@"
