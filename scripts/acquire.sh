#!/usr/bin/env bash
# Installs what is needed, builds the linux preset and acquires one frame from the
# simulated card into frame.png. Arguments are passed to vyx-acquire.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" --preset linux >/dev/null
cmake --build "$root/build/linux" --target vyx-acquire VYXCapture
exec "$root/build/linux/platform/host/vyx-acquire" "$@"
