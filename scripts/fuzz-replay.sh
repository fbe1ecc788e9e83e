#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs every committed input of every fuzz target once through its libFuzzer binary: the
# corpus (fuzz/corpus/<target>) and the inputs that once failed (fuzz/found/<target>). Nothing
# is fuzzed, so the run is deterministic; a target that no longer builds, a corpus without its
# target and an input that fails again all stop it with a non-zero exit.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" clang libclang-rt-14-dev cmake ninja-build
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
log="$root/build/fuzz/replay.log"
for corpus in fuzz/corpus/*/; do
  target="$(basename "$corpus")"
  binary="build/fuzz/fuzz/fuzz_$target"
  if [ ! -x "$binary" ]; then
    echo "fuzz replay: no libFuzzer binary $binary for the corpus $corpus" >&2
    exit 1
  fi
  mapfile -t inputs < <(find "fuzz/corpus/$target" "fuzz/found/$target" -maxdepth 1 -type f ! -name '.*' 2>/dev/null | sort)
  if ((${#inputs[@]} == 0)); then
    echo "fuzz replay: $target has no inputs" >&2
    exit 1
  fi
  # Given files, libFuzzer runs each once and stops at the first that fails.
  if ! "$binary" -rss_limit_mb=2048 -timeout=60 "${inputs[@]}" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz replay: fuzz_$target failed on a committed input (log: $log)" >&2
    exit 1
  fi
  echo "fuzz replay: fuzz_$target ran its ${#inputs[@]} committed inputs"
done
