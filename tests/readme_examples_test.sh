#!/usr/bin/env bash
# Runs the README's examples as they stand: every code block that starts a program with
# --headless is run line by line in a fresh folder, the programs taken from BIN_DIR. A program
# line must end with the exit status its comment gives ("# exit status N") or 0, and must leave
# the snapshots it names (all of them after a normal end, the final one after any end).
#   readme_examples_test.sh README BIN_DIR SCRATCH_DIR
set -uo pipefail
readme=$1
bin=$(cd "$2" && pwd)
scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"

programs='integrator_loop|relay_loop|deadtime_loop|gain_loop|vga_boxes|vga_scroll|dac_ramp|vehicles'
program_line="^(\./run\.sh |build/bin/|build-run/bin/)($programs)( .*)$"

failures=0
examples=0
block=()
blockStart=0

fail() {
  echo "README line $1: $2" >&2
  failures=$((failures + 1))
}

# The snapshot names of a command: {snap:F} and {shot:F} in its scripts, --final-snap F.
snapshots() {
  grep -oE '\{(snap|shot):[^}]*\}' <<<"$1" | sed -E 's/^\{(snap|shot)://; s/\}$//'
}
final_snapshot() {
  sed -nE 's/.*--final-snap ([^ ]+).*/\1/p' <<<"$1"
}

run_block() {
  local headless=0 line
  for line in "${block[@]}"; do
    [[ "$line" =~ $program_line && "$line" == *--headless* ]] && headless=1
  done
  [ "$headless" -eq 1 ] || return 0
  local dir="$scratch/line-$blockStart"
  mkdir -p "$dir"
  local n=$blockStart
  for line in "${block[@]}"; do
    if [[ "$line" =~ $program_line ]]; then
      local program=${BASH_REMATCH[2]} rest=${BASH_REMATCH[3]}
      local expected=0
      [[ "$line" =~ \#\ exit\ status\ ([0-9]+) ]] && expected=${BASH_REMATCH[1]}
      examples=$((examples + 1))
      (cd "$dir" && eval "\"$bin/$program\"$rest") >"$dir/out-$n.txt" 2>"$dir/err-$n.txt"
      local status=$?
      if [ "$status" -ne "$expected" ]; then
        fail "$n" "exit status $status, expected $expected: $line"
        sed 's/^/  /' "$dir/err-$n.txt" >&2
      fi
      local file final
      final=$(final_snapshot "$line")
      if [ -n "$final" ] && [ ! -s "$dir/$final" ]; then fail "$n" "no snapshot $final"; fi
      if [ "$expected" -eq 0 ]; then
        while IFS= read -r file; do
          [ -n "$file" ] && [ ! -s "$dir/$file" ] && fail "$n" "no snapshot $file"
        done < <(snapshots "$line")
      fi
    else
      (cd "$dir" && eval "$line") || fail "$n" "failed: $line"
    fi
    n=$((n + 1))
  done
}

lineNo=0
while IFS= read -r text || [ -n "$text" ]; do
  lineNo=$((lineNo + 1))
  if [[ "$text" == "    "* ]]; then
    [ ${#block[@]} -eq 0 ] && blockStart=$lineNo
    block+=("${text#    }")
  else
    [ ${#block[@]} -gt 0 ] && run_block
    block=()
  fi
done <"$readme"
[ ${#block[@]} -gt 0 ] && run_block

if [ "$examples" -eq 0 ]; then
  echo "no example with --headless found in $readme" >&2
  exit 1
fi
[ "$failures" -eq 0 ] && echo "$examples README examples passed"
[ "$failures" -eq 0 ]
