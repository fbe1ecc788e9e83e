#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs every committed input of every fuzz target once through its libFuzzer binary: the
# corpus (fuzz/corpus/<target>) and the inputs that once failed (fuzz/found/<target>). The
# targets are those fuzz/CMakeLists.txt defines; each must have its corpus, and every folder of
# inputs its target (scripts/replay-fuzz-inputs.sh). Nothing is fuzzed, so the run is
# deterministic; a target that no longer builds, a missing corpus, a folder without its target
# and an input that fails again all stop it with a non-zero exit.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" clang libclang-rt-14-dev cmake ninja-build
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
exec "$root/scripts/replay-fuzz-inputs.sh" "$root/build/fuzz/fuzz/targets.txt" "$root/build/fuzz/fuzz" \
  "$root/fuzz" "$root/build/fuzz/replay.log"
