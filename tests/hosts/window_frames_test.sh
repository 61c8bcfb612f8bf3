#!/usr/bin/env bash
# The window as the PC's monitor shows the screen, on a virtual X server (Xvfb) with keys from
# xdotool: every captured frame of vga_scroll and vga_boxes is a whole frame of the headless
# run (never a step half drawn), and the Pause key stops the program and its clock until the
# next key, which the program does not get, at no cost of CPU.
#
# usage: window_frames_test.sh BIN_DIR SCRATCH_DIR SCENARIO   (whole-frames or pause)
# Exit status 77 (skipped) when Xvfb, xdotool or xprop is missing.
set -u

bin=$(cd "$1" && pwd)
dir=$2
scenario=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/x_server.sh
. "$here/x_server.sh"

require_tools Xvfb xdotool xprop
enter_fresh_folder "$dir"
pid=
end_at_exit pid
start_x_server

# start NAME PROGRAM ARGS...: runs PROGRAM in folder NAME; sets pid and window.
start() {
  local name=$1 program=$2
  shift 2
  mkdir -p "$name"
  (cd "$name" && exec "$bin/$program" --scale 1 "$@" >out.txt 2>err.txt) &
  pid=$!
  focus_window_of "$name" "$pid" || return 1
}

# finish: the final screen dismissed by a key once the title says so; sets status to the
# program's exit status; it must end within 20 s.
title() { xprop -id "$window" _NET_WM_NAME 2>/dev/null | sed -nE 's/^_NET_WM_NAME\(UTF8_STRING\) = "(.*)"$/\1/p'; }
ended() { title | grep -q "ended, exit status"; }
finish() {
  await ended && xdotool key space
  if ! await eval '! kill -0 "$pid" 2>/dev/null'; then
    kill "$pid"
    wait "$pid"
    pid=
    status="still running"
    return
  fi
  wait "$pid"
  status=$?
  pid=
}

# cpu_ticks: the program's processor time so far, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }

# whole_frames NAME PROGRAM SCRIPT HEADLESS_SCRIPT MINIMUM: PROGRAM's capture in the window
# with SCRIPT shows only pictures that the headless run with HEADLESS_SCRIPT's {shot:}s took.
whole_frames() {
  local name=$1 program=$2 script=$3 headless=$4 minimum=$5
  mkdir -p "$name/shots"
  (cd "$name" && "$bin/$program" --headless --keys "$headless" >/dev/null 2>&1)
  start "$name" "$program" --keys "$script" --capture capture.gif || return
  finish
  [ "$status" = 0 ] || fail "$name: exit status $status"
  if /usr/bin/python3 "$here/whole_frames.py" "$name/capture.gif" "$name/shots" "$minimum"; then
    pass "$name: every frame shown is a whole frame"
  else
    fail "$name: frames shown in the middle of a drawing (or fewer than $minimum frames)"
  fi
}

# shots N: {shot:} at each of the first N frames.
shots() {
  local s="" i
  for ((i = 0; i < $1; i++)); do s+="{shot:shots/$i.png}{frames:1}"; done
  printf '%s' "$s"
}

case "$scenario" in
  whole-frames)
    # vga_scroll: its 42 steps after the first key; vga_boxes: its figures drawn and erased in
    # the retrace, the first key test after 450 frames ending it.
    # (A capture keeps a screen for 2/100 s at least, so it holds about every other frame.)
    whole_frames scroll vga_scroll '{frames:30}a{frames:80}b' "{frames:30}a$(shots 90)b" 15
    whole_frames boxes vga_boxes '{frames:450}x' "$(shots 700)x" 200
    ;;
  pause)
    # The probe paces frame by frame, counting them on the screen. Pause holds it: the title
    # says so, no CPU is used, and the program's clock stands still; the key that ends the
    # pause does not reach it (it would end the count and be echoed as 121).
    start pause window_probe --final-snap end.txt || exit 1
    xdotool key p
    sleep 0.5
    xdotool key Pause
    await eval 'title | grep -qx "window_probe - paused"' || fail "the title does not say paused: '$(title)'"
    before=$(cpu_ticks)
    sleep 2
    used=$(($(cpu_ticks) - before))
    [ "$used" -le 5 ] || fail "the paused window used $used ticks of CPU in 2 s"
    xdotool key y
    await eval '[ "$(title)" = window_probe ]' || fail "the title after the pause: '$(title)'"
    sleep 0.5
    xdotool key q
    finish
    [ "$status" = 0 ] || fail "exit status $status"
    paced=$(sed -nE 's/^paced ([0-9]+).*/\1/p' pause/end.txt)
    # 0.5 s before and after the pause, and the keys' way through X: well below the 180
    # frames that the 2 s pause alone would have added.
    if [ -n "$paced" ] && [ "$paced" -ge 30 ] && [ "$paced" -lt 150 ]; then
      pass "the clock stood still in the pause ($paced frames paced)"
    else
      fail "frames paced: '$paced'"
      cat pause/end.txt
    fi
    grep -q 121 pause/end.txt && fail "the key that ended the pause reached the program"
    ;;
  *)
    echo "unknown scenario $scenario"
    exit 2
    ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "ok"
