#!/usr/bin/env bash
# What a window session leaves behind, on a virtual X server (Xvfb) with keys from xdotool:
# --record files that replay headless to the window's own final screen, the loop's parameters
# in the title after every run, Ctrl+Alt+S saving the screen and Ctrl+Alt+C starting and
# stopping a capture, neither key reaching the program.
#
# usage: window_outputs_test.sh BIN_DIR X11_TOOL SCRATCH_DIR
# Exit status 77 (skipped) when Xvfb or xdotool is missing.
set -u

bin=$(cd "$1" && pwd)
tool=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
dir=$3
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
  if [ -n "${file_limit:-}" ]; then
    # Standard error through a pipe, which no file size limit touches.
    (cd "$name" && exec >out.txt 2> >(exec cat >err.txt) && ulimit -f "$file_limit" &&
      exec "$bin/$program" --scale 1 "$@") &
  else
    (cd "$name" && exec "$bin/$program" --scale 1 "$@" >out.txt 2>err.txt) &
  fi
  pid=$!
  focus_window_of "$name" "$pid" || return 1
}

# finish: sets status to the program's exit status; it must end within 20 s.
finish() {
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

# closed_gif FILE: the file ends with the GIF trailer.
closed_gif() { [ "$(head -c 6 "$1")" = GIF89a ] && [ "$(tail -c 1 "$1" | od -An -tx1 | tr -d ' ')" = 3b ]; }

# The title as the window manager shows it (UTF-8).
title() { xprop -id "$window" _NET_WM_NAME 2>/dev/null | sed -nE 's/^_NET_WM_NAME\(UTF8_STRING\) = "(.*)"$/\1/p'; }
title_is() { [ "$(title)" = "$1" ]; }
ended() { title | grep -q "ended, exit status"; }
# end_shown: once the title says the program has ended, a key closes the final screen.
end_shown() {
  await ended && xdotool key space
  finish
}

# replay NAME STATUS: the record of NAME replayed headless must end with STATUS on the screen
# that the window's --final-snap saved.
replay() {
  local name=$1 expected=$2
  timeout 60 "$bin/$name" --headless --keys-file "$name/keys.txt" --final-snap "$name/replayed.png" \
    >/dev/null 2>"$name/replay.err"
  local got=$?
  if [ "$got" != "$expected" ]; then
    fail "$name: the replay ended with $got, not $expected: $(cat "$name/replay.err")"
  elif [ -s "$name/window.png" ] && cmp -s "$name/window.png" "$name/replayed.png"; then
    pass "$name: the recorded keys replay headless to the window's final screen"
  else
    fail "$name: the replay's final screen differs from the window's"
  fi
}

# ---- relay_loop: F-keys, arrows and overlay, recorded; the parameters in the title.
if start relay_loop relay_loop --record keys.txt --final-snap window.png; then
  xdotool type --delay 20 "$(printf '0.1\r20\r1\rsj')"
  await title_is "relay_loop — XOn 0.2 · YHigh 1 · Tt 0.1 s · T1 1 s · K 2" &&
    pass "relay_loop: the title shows the defaults after the first run" ||
    fail "relay_loop: title after the first run: $(title)"
  xdotool key F2 F2
  await title_is "relay_loop — XOn 0.6 · YHigh 1 · Tt 0.1 s · T1 1 s · K 2" &&
    pass "relay_loop: the title shows XOn after F2 twice" ||
    fail "relay_loop: title after F2 F2: $(title)"
  xdotool key Left F6 Up F10 F4 Down
  await title_is "relay_loop — XOn 0.6 · YHigh 1.2 · Tt 0.2 s · T1 1 s · K 4" &&
    pass "relay_loop: the title follows F6, F10 and F4" ||
    fail "relay_loop: title after F6 F10 F4: $(title)"
  # The close button ends the session with 0; the final snapshot is the last run.
  sleep 0.3
  "$tool" close "$window"
  finish
  [ "$status" = 0 ] || fail "relay_loop: closed with $status"
  grep -q '{F2}{F2}{Left}{F6}{Up}{F10}{F4}{Down}$' relay_loop/keys.txt ||
    fail "relay_loop: the record is $(cat relay_loop/keys.txt)"
  # The replay waits for a key after the last one: the script is used up (124).
  replay relay_loop 124
fi

# ---- vga_boxes: a key in its third pass (frames 446 to 667, 7.4 s to 11.1 s), recorded.
if start vga_boxes vga_boxes --record keys.txt --final-snap window.png; then
  sleep 8.5
  xdotool key x
  # The key is found after the third pass; the final screen then stays until a key.
  end_shown
  [ "$status" = 0 ] || fail "vga_boxes: ended with $status"
  frames=$(sed -nE 's/^\{frames:([0-9]+)\}x$/\1/p' vga_boxes/keys.txt)
  if [ -n "$frames" ] && [ "$frames" -ge 446 ] && [ "$frames" -le 667 ]; then
    pass "vga_boxes: the key is recorded in the third pass (frame $frames)"
  else
    fail "vga_boxes: the record is $(cat vga_boxes/keys.txt)"
  fi
  replay vga_boxes 0
fi

# ---- Ctrl+Alt+S saves the screen, Ctrl+Alt+C captures; neither reaches the program.
if start keys vga_scroll; then
  sleep 0.3
  xdotool key ctrl+alt+s
  await grep -q "vga_scroll: saved vga_scroll-001.png" keys/err.txt ||
    fail "Ctrl+Alt+S: no screen saved: $(cat keys/err.txt)"
  await title_is "vga_scroll — saved vga_scroll-001.png" && pass "Ctrl+Alt+S: the title tells the file" ||
    fail "Ctrl+Alt+S: the title is $(title)"
  timeout 30 "$bin/vga_scroll" --headless --keys '{snap:keys/drawn.png}a' >/dev/null 2>&1
  cmp -s keys/vga_scroll-001.png keys/drawn.png && pass "Ctrl+Alt+S saves the headless snapshot" ||
    fail "Ctrl+Alt+S: the saved screen differs from the headless snapshot"
  xdotool key ctrl+alt+c
  await grep -q "vga_scroll: capturing to vga_scroll-001.gif" keys/err.txt ||
    fail "Ctrl+Alt+C: no capture started: $(cat keys/err.txt)"
  await title_is "vga_scroll — capturing to vga_scroll-001.gif" &&
    pass "Ctrl+Alt+C: the title tells the capture" || fail "Ctrl+Alt+C: the title is $(title)"
  # Still the drawn halves: neither key was the program's.
  xdotool key a
  sleep 1.5
  xdotool key ctrl+alt+c
  await grep -q "vga_scroll: captured vga_scroll-001.gif" keys/err.txt ||
    fail "Ctrl+Alt+C: the capture did not end: $(cat keys/err.txt)"
  xdotool key b
  end_shown
  [ "$status" = 0 ] || fail "vga_scroll: ended with $status after two keys"
  /usr/bin/python3 - keys/vga_scroll-001.gif keys/drawn.png <<'EOF' && pass "Ctrl+Alt+C: the capture shows the slide from the drawn halves" || fail "Ctrl+Alt+C: the capture is not the slide"
import sys
from PIL import Image, ImageChops
gif = Image.open(sys.argv[1])
gif.seek(0)
first = gif.convert("RGB")
drawn = Image.open(sys.argv[2]).convert("RGB")
ok = ImageChops.difference(first, drawn).getbbox() is None and gif.n_frames >= 20
print(gif.n_frames, "frames")
sys.exit(0 if ok else 1)
EOF
fi

# ---- --capture from the start: the animation has the size of the screen the program shows, and
# ---- its last frame is the window's final screen.
if start capture vga_boxes --capture boxes.gif --final-snap end.png; then
  sleep 2
  xdotool key x
  end_shown
  [ "$status" = 0 ] || fail "capture: vga_boxes ended with $status"
  /usr/bin/python3 - capture/boxes.gif capture/end.png <<'EOF' && pass "capture: 640 x 480 from the first frame to the final screen" || fail "capture: not the session's VGA screen"
import sys
from PIL import Image, ImageChops
gif = Image.open(sys.argv[1])
frames = gif.n_frames
gif.seek(frames - 1)
last = gif.convert("RGB")
end = Image.open(sys.argv[2]).convert("RGB")
print(gif.size, frames, "frames")
ok = gif.size == (640, 480) and frames >= 40 and ImageChops.difference(last, end).getbbox() is None
sys.exit(0 if ok else 1)
EOF
fi

# ---- Ctrl+Alt+C during --capture ends that capture, by its name.
if start ends-capture vga_boxes --capture boxes.gif; then
  sleep 1
  xdotool key ctrl+alt+c
  await grep -q "vga_boxes: captured boxes.gif" ends-capture/err.txt &&
    pass "Ctrl+Alt+C during --capture ends it by name" ||
    fail "Ctrl+Alt+C during --capture: $(cat ends-capture/err.txt)"
  closed_gif ends-capture/boxes.gif || fail "Ctrl+Alt+C during --capture: the GIF is not closed"
  xdotool key x
  end_shown
  [ "$status" = 0 ] || fail "ends-capture: vga_boxes ended with $status"
fi

# ---- Files that cannot be written (no byte may be written: ulimit -f 0): the screen and the
# ---- capture are reported in the title and on standard error, and the session goes on.
file_limit=0
if start full vga_scroll; then
  sleep 0.3
  xdotool key ctrl+alt+s
  await grep -q "vga_scroll: vga_scroll-001.png: File too large" full/err.txt &&
    pass "a screen that cannot be saved is reported" ||
    fail "unsaved screen: $(cat full/err.txt)"
  await title_is "vga_scroll — vga_scroll-001.png: File too large" ||
    fail "unsaved screen: the title is $(title)"
  xdotool key ctrl+alt+c
  xdotool key a
  sleep 0.5
  xdotool key ctrl+alt+c
  await grep -q "vga_scroll: vga_scroll-001.gif: File too large" full/err.txt &&
    pass "a capture that cannot be written is reported" ||
    fail "unwritten capture: $(cat full/err.txt)"
  kill -0 "$pid" 2>/dev/null && pass "the session goes on after the failed files" ||
    fail "the program ended at a failed file"
  xdotool key b
  end_shown
  [ "$status" = 0 ] || fail "full: vga_scroll ended with $status"
  left=$(find full -mindepth 1 ! -name out.txt ! -name err.txt)
  [ -z "$left" ] || fail "full: files left: $left"
fi
file_limit=

# ---- SIGTERM while a capture of the key runs: the GIF closed, the status 143.
if start term vga_boxes --final-snap end.png; then
  xdotool key ctrl+alt+c
  sleep 1
  kill -s TERM "$pid"
  finish
  if [ "$status" = 143 ] && closed_gif term/vga_boxes-001.gif && [ -s term/end.png ]; then
    pass "SIGTERM: the capture closed, the final snapshot written, exit 143"
  else
    fail "SIGTERM: exit $status, $(ls -la term)"
  fi
fi

# ---- SIGINT while the program waits for a key in a graphics screen: the wait ends at once.
if start int vga_scroll --capture scroll.gif; then
  sleep 0.5
  kill -s INT "$pid"
  finish
  [ "$status" = 130 ] && closed_gif int/scroll.gif && pass "SIGINT ends a waiting window: exit 130" ||
    fail "SIGINT while waiting: exit $status"
fi

# ---- The X server lost during a capture: the GIF closed, the status 69.
saved_display=$DISPLAY
saved_xvfb=$xvfb_pid
mkdir -p lost
(cd lost && start_x_server >/dev/null && echo "$xvfb_pid $DISPLAY" >server.txt && exec sleep 600) &
lost_shell=$!
await test -s lost/server.txt
read -r lost_xvfb lost_display <lost/server.txt
export DISPLAY=$lost_display
if start lost vga_boxes --capture boxes.gif; then
  # And a capture of the key after it (the first press ends --capture's), whose end is told on
  # standard error alone.
  xdotool key ctrl+alt+c
  await grep -q "captured boxes.gif" lost/err.txt
  xdotool key ctrl+alt+c
  await grep -q "capturing to vga_boxes-001.gif" lost/err.txt
  sleep 1
  kill "$lost_xvfb"
  finish
  if [ "$status" = 69 ] && closed_gif lost/boxes.gif && closed_gif lost/vga_boxes-001.gif &&
    grep -q "vga_boxes: captured vga_boxes-001.gif" lost/err.txt; then
    pass "display lost: the captures closed, exit 69"
  else
    fail "display lost: exit $status, $(cat lost/err.txt)"
  fi
fi
kill "$lost_shell" 2>/dev/null
export DISPLAY=$saved_display
xvfb_pid=$saved_xvfb

echo "$failures failures"
[ "$failures" -eq 0 ]
