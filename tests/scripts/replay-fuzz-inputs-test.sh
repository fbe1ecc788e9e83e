#!/usr/bin/env bash
# The replay of the committed fuzz inputs against trees of its own: stand-in binaries record
# the inputs they were given and fail on an input that says "fail". Each case changes a
# whole, passing tree and states the exit status and a part of the message it must give.
#   replay-fuzz-inputs-test.sh SCRIPT
set -uo pipefail
script="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# A tree with the targets alpha and beta: alpha has two corpus inputs and a found one, beta
# one corpus input and an empty found folder.
make_tree() {
  local tree="$1"
  mkdir -p "$tree/bin" "$tree/fuzz/corpus/alpha" "$tree/fuzz/corpus/beta" "$tree/fuzz/found/alpha" \
    "$tree/fuzz/found/beta"
  printf 'alpha\nbeta\n' >"$tree/targets.txt"
  for target in alpha beta; do
    cat >"$tree/bin/fuzz_$target" <<STUB
#!/usr/bin/env bash
for argument in "\$@"; do
  case "\$argument" in -*) continue ;; esac
  echo "$target \${argument#$tree/fuzz/}" >>"$tree/ran"
  if grep -q fail "\$argument"; then exit 1; fi
done
STUB
    chmod +x "$tree/bin/fuzz_$target"
  done
  echo a1 >"$tree/fuzz/corpus/alpha/a1"
  echo a2 >"$tree/fuzz/corpus/alpha/a2"
  touch "$tree/fuzz/corpus/alpha/.gitkeep" "$tree/fuzz/found/alpha/.gitkeep" "$tree/fuzz/found/beta/.gitkeep"
  echo f1 >"$tree/fuzz/found/alpha/f1"
  echo b1 >"$tree/fuzz/corpus/beta/b1"
}

failures=0
# check NAME STATUS MESSAGE CHANGE: CHANGE runs in a fresh tree (as $tree), then the replay.
check() {
  local name="$1" want_status="$2" want_message="$3" change="$4"
  local tree="$scratch/$((++case_number))"
  make_tree "$tree"
  (cd "$tree" && tree="$tree" eval "$change")
  local output status
  output="$(PATH="$tree/path:$PATH" "$script" "$tree/targets.txt" "$tree/bin" "$tree/fuzz" "$tree/log" 2>&1)"
  status=$?
  if [ "$status" -ne "$want_status" ] || [[ "$output" != *"$want_message"* ]]; then
    echo "FAIL $name: status $status (want $want_status), output:"
    echo "$output" | sed 's/^/  /'
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}
case_number=0

check "a whole tree replays every input" 0 "fuzz_beta ran its 1 committed inputs" ':'
ran="$(cat "$scratch/1/ran")"
want="$(printf 'alpha corpus/alpha/a1\nalpha corpus/alpha/a2\nalpha found/alpha/f1\nbeta corpus/beta/b1')"
if [ "$ran" != "$want" ]; then
  echo "FAIL the whole tree ran other inputs than its own:"
  echo "$ran" | sed 's/^/  /'
  failures=$((failures + 1))
fi
check "a target without found inputs" 0 "fuzz_alpha ran its 3 committed inputs" 'rm -r fuzz/found/beta'
check "a corpus removed, an input in found" 1 "the target beta has no corpus" \
  'rm -r fuzz/corpus/beta; echo x >fuzz/found/beta/x'
check "a corpus of a dot file only" 1 "of beta has no inputs" 'rm fuzz/corpus/beta/b1; touch fuzz/corpus/beta/.gitkeep'
check "a corpus that is a file" 1 "fuzz/corpus/beta is not a folder" 'rm -r fuzz/corpus/beta; echo b1 >fuzz/corpus/beta'
check "a found folder of no target" 1 "fuzz/found/gamma belongs to no fuzz target" \
  'mkdir fuzz/found/gamma; echo g >fuzz/found/gamma/g'
check "an empty corpus folder of no target" 1 "fuzz/corpus/gamma belongs to no fuzz target" 'mkdir fuzz/corpus/gamma'
check "a target without its binary" 1 "no libFuzzer binary" 'rm bin/fuzz_beta'
check "a found input that fails" 1 "fuzz_alpha failed on a committed input" 'echo fail >fuzz/found/alpha/f1'
check "a corpus input that fails" 1 "fuzz_beta failed on a committed input" 'echo fail >fuzz/corpus/beta/b1'
check "an empty list of targets" 1 "is empty" ': >targets.txt'
check "no list of targets" 1 "no list of targets" 'rm targets.txt'
# find reports an error (an unreadable folder, say) and exits 1 after listing what it could.
check "a folder find cannot read" 1 "cannot list the inputs" \
  'mkdir path; printf "#!/bin/sh\n/usr/bin/find \"\$@\"\necho \"find: unreadable\" >&2\nexit 1\n" >path/find; chmod +x path/find'

if ((failures)); then
  echo "$failures case(s) failed"
  exit 1
fi
