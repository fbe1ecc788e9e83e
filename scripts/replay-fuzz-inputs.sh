#!/usr/bin/env bash
# Runs every committed input of every fuzz target once through its libFuzzer binary:
#   replay-fuzz-inputs.sh TARGETS BINARIES FUZZ LOG
# TARGETS lists the targets one a line (the fuzz build writes it from fuzz/CMakeLists.txt),
# BINARIES holds fuzz_<target>, FUZZ holds corpus/<target> and found/<target>, LOG takes each
# binary's output. Every target must have its binary and a corpus of at least one input;
# found/<target> (the inputs that once failed) may be missing or empty. A corpus or found
# folder of no target, a folder that cannot be listed and an input that fails all stop the
# run with a non-zero exit.
set -euo pipefail
if (($# != 4)); then
  echo "usage: $0 TARGETS BINARIES FUZZ LOG" >&2
  exit 2
fi
targets_file="$1" binaries="$2" fuzz="$3" log="$4"
fail() {
  echo "fuzz replay: $*" >&2
  exit 1
}

# The files of one folder (no dot files), sorted, one a line.
list_inputs() {
  find "$1" -maxdepth 1 -type f ! -name '.*' | sort
}

[ -f "$targets_file" ] || fail "no list of targets at $targets_file"
mapfile -t targets <"$targets_file"
((${#targets[@]})) || fail "the list of targets $targets_file is empty"
declare -A known=()
for target in "${targets[@]}"; do
  [[ "$target" =~ ^[A-Za-z0-9_]+$ ]] || fail "'$target' in $targets_file is not a target name"
  known[$target]=1
done

# Every folder of committed inputs belongs to a target.
for kind in corpus found; do
  [ -d "$fuzz/$kind" ] || fail "no folder $fuzz/$kind"
  for folder in "$fuzz/$kind"/*; do
    [ -e "$folder" ] || continue  # the folder is empty
    name="$(basename "$folder")"
    [ -d "$folder" ] || fail "$folder is not a folder"
    [ -n "${known[$name]:-}" ] || fail "$folder belongs to no fuzz target (the targets: ${targets[*]})"
  done
done

for target in "${targets[@]}"; do
  binary="$binaries/fuzz_$target"
  [ -x "$binary" ] || fail "no libFuzzer binary $binary for the target $target"
  [ -d "$fuzz/corpus/$target" ] || fail "the target $target has no corpus $fuzz/corpus/$target"
  # A folder find cannot read fails its listing, and with it the run.
  corpus="$(list_inputs "$fuzz/corpus/$target")" || fail "cannot list the inputs of $fuzz/corpus/$target"
  [ -n "$corpus" ] || fail "the corpus $fuzz/corpus/$target of $target has no inputs"
  found=""
  if [ -e "$fuzz/found/$target" ]; then
    found="$(list_inputs "$fuzz/found/$target")" || fail "cannot list the inputs of $fuzz/found/$target"
  fi
  mapfile -t inputs <<<"$corpus"
  if [ -n "$found" ]; then
    mapfile -t found_inputs <<<"$found"
    inputs+=("${found_inputs[@]}")
  fi
  # Given files, libFuzzer runs each once and stops at the first that fails.
  if ! "$binary" -rss_limit_mb=2048 -timeout=60 "${inputs[@]}" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    fail "fuzz_$target failed on a committed input (log: $log)"
  fi
  echo "fuzz replay: fuzz_$target ran its ${#inputs[@]} committed inputs"
done
