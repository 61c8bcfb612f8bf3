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
# ---- Ctrl+Alt+S and Ctrl+Alt+C (ESC with Ctrl-S or Ctrl-C): the screen saved and a capture
# ---- started and ended, told in the line below the picture; none of them reaches the program.
tmux kill-session -t "$session" 2>/dev/null
mkdir -p keys
tmux new-session -d -s "$session" -x 100 -y 40 -c "$PWD/keys" \
  "$bin/vga_scroll --terminal 2>err.txt; echo exit=\$? >status.txt; sleep 60"
sleep 0.5
tmux send-keys -t "$session" C-M-s
if await shows "saved vga_scroll-001.png" && [ -s keys/vga_scroll-001.png ]; then
  pass "Ctrl+Alt+S saves the screen and says so below the picture"
else
  fail "Ctrl+Alt+S: $(tmux capture-pane -p -t "$session" | tail -3); $(ls keys)"
fi
"$bin/vga_scroll" --headless --keys '{snap:keys/drawn.png}a' >/dev/null 2>&1
cmp -s keys/vga_scroll-001.png keys/drawn.png || fail "Ctrl+Alt+S: not the headless snapshot"
tmux send-keys -t "$session" C-M-c
await shows "capturing to vga_scroll-001.gif" &&
  pass "Ctrl+Alt+C starts a capture and says so" ||
  fail "Ctrl+Alt+C: $(tmux capture-pane -p -t "$session" | tail -3)"
# The drawn halves still wait for their key: neither key was the program's.
tmux send-keys -t "$session" a
sleep 1
tmux send-keys -t "$session" C-M-c
await shows "captured vga_scroll-001.gif" &&
  pass "Ctrl+Alt+C again ends it" || fail "the capture did not end: $(tmux capture-pane -p -t "$session" | tail -3)"
[ "$(tail -c 1 keys/vga_scroll-001.gif | od -An -tx1 | tr -d ' ')" = 3b ] ||
  fail "the capture is not a closed GIF"
# ---- SIGTERM during a capture in the terminal: the GIF closed, the status 143, and the notes
# ---- on standard error once the terminal is given back.
tmux send-keys -t "$session" C-M-c
await shows "capturing to vga_scroll-002.gif" || fail "no second capture"
pid=$(tmux list-panes -t "$session" -F '#{pane_pid}')
program=$(pgrep -P "$pid" vga_scroll)
kill -s TERM "$program"
if await test -s keys/status.txt && [ "$(cat keys/status.txt)" = exit=143 ] &&
  [ "$(tail -c 1 keys/vga_scroll-002.gif | od -An -tx1 | tr -d ' ')" = 3b ]; then
  pass "SIGTERM in the terminal: the capture closed, exit 143"
else
  fail "SIGTERM in the terminal: $(cat keys/status.txt 2>/dev/null), $(ls -la keys)"
fi
grep -q "vga_scroll: captured vga_scroll-001.gif" keys/err.txt ||
  fail "the notes are not on standard error: $(cat keys/err.txt)"

echo "$failures failures"
[ "$failures" -eq 0 ]
