#!/usr/bin/env bash
# The terminal front end under tmux: a simulator's parameters in a line below the picture after
# every run, where the terminal has a row to spare.
#
# usage: terminal_outputs_test.sh BIN_DIR SCRATCH_DIR
# Exit status 77 (skipped) when tmux is missing.
set -u
bin=$(cd "$1" && pwd)
dir=$2
command -v tmux >/dev/null 2>&1 || { echo "SKIPPED: tmux is missing"; exit 77; }
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir" || exit 2
session="pc-outputs-$$"
export TMUX_TMPDIR="$PWD"
trap 'tmux kill-server 2>/dev/null' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
shows() { tmux capture-pane -p -t "$session" | grep -qF "$1"; }
await() {
  local i
  for ((i = 0; i < 200; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

tmux new-session -d -s "$session" -x 100 -y 40 "$bin/relay_loop --terminal; sleep 60"
await shows "Abtastzeitkonstante" || fail "relay_loop: no dialog"
tmux send-keys -t "$session" 0.1 Enter 20 Enter 1 Enter s j
if await shows "relay_loop — XOn 0.2 · YHigh 1 · Tt 0.1 s · T1 1 s · K 2"; then
  pass "the parameters stand below the picture after the first run"
else
  fail "no parameter line: $(tmux capture-pane -p -t "$session" | tail -3)"
fi
# Below the picture: the status line of the program's screen comes before it.
line=$(tmux capture-pane -p -t "$session" | grep -n "XOn" | cut -d: -f1)
status=$(tmux capture-pane -p -t "$session" | grep -n "Eingabe:" | cut -d: -f1)
[ -n "$line" ] && [ -n "$status" ] && [ "$line" -gt "$status" ] ||
  fail "the parameter line is not below the picture (rows $line and $status)"
tmux send-keys -t "$session" F2 F6
if await shows "relay_loop — XOn 0.4 · YHigh 1 · Tt 0.2 s · T1 1 s · K 2"; then
  pass "the line follows F2 and F6"
else
  fail "after F2 F6: $(tmux capture-pane -p -t "$session" | tail -3)"
fi
tmux send-keys -t "$session" e

# A dead time longer than the line holds (1 s at T = 1 ms: 1000 samples of 100) stands with the
# one in effect beside it. (A session of its own beside the first.)
session="pc-outputs-dead-$$"
tmux new-session -d -s "$session" -x 100 -y 40 "$bin/deadtime_loop --terminal; sleep 60"
await shows "Abtastzeitkonstante" || fail "deadtime_loop: no dialog"
tmux send-keys -t "$session" 0.001 Enter 0.2 Enter 1 Enter s j
if await shows "deadtime_loop — ForwardGain 1 · Tt 1 s (in effect 0.1 s) · FeedbackGain 0.8"; then
  pass "a dead time cut short by the line stands with the one in effect"
else
  fail "no dead time in effect: $(tmux capture-pane -p -t "$session" | tail -3)"
fi
tmux send-keys -t "$session" e

echo "$failures failures"
[ "$failures" -eq 0 ]
