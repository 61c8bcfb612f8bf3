#!/usr/bin/env bash
# The window host in a real window on a virtual X server (Xvfb, no window manager): keys typed
# with xdotool reach the program, PrintScreen saves exactly the headless host's snapshot, the
# window shows that picture zoomed with a blinking cursor, and the ways a session ends give the
# right exit codes. Every scenario is one function scenario_NAME below, run on an X server of
# its own, so that scenarios run side by side as separate tests.
#
# usage: window_test.sh PROBE X11_TOOL SCRATCH_DIR SCENARIO
# Exit status 77 (skipped) when Xvfb or xdotool is missing, or the program a scenario runs is
# not built.
set -u

probe=$1
tool=$2
dir=$3
scenario=$4
# In sanitizer builds: what the system libraries under SDL leak is not the program's.
# The golden pictures of the whole-program runs (tests/golden), which the programs' windows
# must show.
golden_dir=$(cd "$(dirname "$0")/../golden" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/x_server.sh
. "$here/x_server.sh"

require_tools Xvfb xdotool setxkbmap
enter_fresh_folder "$dir"
probe_pid=
manager_pid=
end_at_exit probe_pid manager_pid

# start_probe NAME ARGS...: runs the probe in window NAME's own folder; sets probe_pid, window.
start_probe() {
  local name=$1
  shift
  mkdir -p "$name"
  (cd "$name" && exec "$probe" --scale 1 "$@" >out.txt 2>err.txt) &
  probe_pid=$!
  focus_window_of "$name" "$probe_pid" || return 1
}

# ended: the window's title says that the program has ended.
ended() { xdotool getwindowname "$window" 2>/dev/null | grep -q " - ended, exit status "; }
# dismiss: once the program has ended, a key takes the final screen away; a process that goes
# first (its window closed, its display lost) needs none.
dismiss() {
  await eval 'ended || ! kill -0 "$probe_pid" 2>/dev/null' || return 1
  if ended; then xdotool key space; fi
  return 0
}
# finish_probe: the final screen dismissed by a key; sets status to the probe's exit status;
# it must end within 20 s.
finish_probe() {
  kill -0 "$probe_pid" 2>/dev/null && dismiss
  if ! await eval '! kill -0 "$probe_pid" 2>/dev/null'; then
    kill "$probe_pid"
    wait "$probe_pid"
    probe_pid=
    status="still running"
    return
  fi
  wait "$probe_pid"
  status=$?
  probe_pid=
}

saved_count() { grep -c ": saved " "$1/err.txt" 2>/dev/null; }
# print_screen NAME: presses PrintScreen and echoes the file it saved.
print_screen() {
  local name=$1 before
  before=$(saved_count "$name")
  xdotool key Print
  if await eval '[ "$(saved_count "$name")" -gt "$before" ]'; then
    echo "$name/$(grep ": saved " "$name/err.txt" | tail -n 1 | sed 's/.*: saved //')"
  fi
}

headless() {
  timeout 30 "$probe" --headless --keys "$1" >/dev/null 2>&1
}

# ---- Keys reach the program; PrintScreen saves the headless snapshot; the window shows it.
# A German keyboard layout: its own letters are typed as the layout has them (and so never
# through a key map that changes while the key is on its way).
scenario_keys() {
  setxkbmap -layout de
  if start_probe keys; then
    [ "$(xdotool getwindowname "$window")" = window_probe ] || fail "keys: title is not the program's name"
    xdotool type "Hi"
    xdotool key Up Down Left Right Home End Prior Next Insert Delete F1 F10 F11 F12
    xdotool key Return Tab BackSpace Escape ctrl+c ctrl+a ctrl+z
    # The PC's modified keys: Shift-F1 is 0, 84 and Alt-E 0, 18 (its text "e" is no key).
    xdotool key shift+F1 alt+e ctrl+Left shift+Tab alt+1 ctrl+F10
    xdotool type "äß"
    shot=$(print_screen keys)
    # The script's "☺" is code 1, the code of Ctrl-A; Ctrl-Z is 26, the code page's "→".
    headless "Hi{Up}{Down}{Left}{Right}{Home}{End}{PgUp}{PgDn}{Ins}{Del}{F1}{F10}{F11}{F12}{Enter}{Tab}{Backspace}{Esc}{Ctrl-C}☺→{Shift-F1}{Alt-e}{Ctrl-Left}{Shift-Tab}{Alt-1}{Ctrl-F10}äß{snap:keys.png}"
    if [ -z "$shot" ]; then
      fail "keys: PrintScreen saved nothing"
    elif cmp -s "$shot" keys.png; then
      pass "keys: PrintScreen saves what the headless host snapshots"
    else
      fail "keys: PrintScreen differs from the headless snapshot"
    fi
    # Still running after Ctrl-C: it was a key.
    kill -0 "$probe_pid" 2>/dev/null || fail "keys: the program ended at Ctrl-C"
    if "$tool" compare "$window" keys.png >compare.txt; then
      pass "keys: the window shows the snapshot's pixels"
    else
      fail "keys: the window shows other pixels: $(cat compare.txt)"
    fi
    # A second PrintScreen takes a fresh name.
    second=$(print_screen keys)
    [ -n "$second" ] && [ "$second" != "$shot" ] && cmp -s "$second" keys.png ||
      fail "keys: a second PrintScreen did not save a new file of the same screen"
    xdotool key q
    finish_probe
    [ "$status" = 0 ] && pass "keys: q ends with 0" || fail "keys: q ended with $status"
  fi
  setxkbmap -layout us
}

# ---- The cursor blinks in the cell's foreground colour, only in the window.
scenario_cursor() {
  if start_probe cursor; then
    shot=$(print_screen cursor)
    headless "{snap:cursor.png}"
    cmp -s "$shot" cursor.png || fail "cursor: PrintScreen differs from the headless snapshot"
    seen_on=
    seen_off=
    for ((i = 0; i < 200 && (${#seen_on} == 0 || ${#seen_off} == 0); i++)); do
      result=$("$tool" compare "$window" cursor.png | grep '^cursor')
      case "$result" in
        "cursor none") seen_off=1 ;;
        "cursor "*) seen_on=$result ;;
        *) fail "cursor: the window shows other pixels" && break ;;
      esac
      sleep 0.03
    done
    # After "window_probe" and a line end the cursor is at column 0, row 1, over a blank in
    # yellow on blue (attribute 1Eh): the underline is bright yellow.
    if [ "$seen_on" = "cursor 0 1 ffff55" ] && [ -n "$seen_off" ]; then
      pass "cursor: blinks at column 0, row 1 in yellow"
    else
      fail "cursor: on=\"$seen_on\" off=${seen_off:-never}"
    fi
    xdotool key x
    finish_probe
    [ "$status" = 7 ] && pass "cursor: the program's exit code 7" || fail "cursor: exit $status, not 7"
  fi
}

# ---- The 200-line screen shown with its rows doubled, the VGA screen inside its border;
# ---- letterboxing and zoom after resizing and in fullscreen.
scenario_screens() {
  if start_probe screens; then
    xdotool key g
    shot=$(print_screen screens)
    headless "g{snap:cga.png}"
    cmp -s "$shot" cga.png || fail "screens: CGA PrintScreen differs from the headless snapshot"
    if "$tool" compare "$window" cga.png >compare.txt && grep -q "^border 000000" compare.txt; then
      pass "screens: CGA shown with rows doubled"
    else
      fail "screens: CGA: $(cat compare.txt)"
    fi
    xdotool windowmove --sync "$window" 0 0
    xdotool windowsize --sync "$window" 1000 900
    await eval '"$tool" compare "$window" cga.png >compare.txt' &&
      pass "screens: resized window letterboxes the picture" ||
      fail "screens: after resizing: $(cat compare.txt)"
    xdotool key v
    shot=$(print_screen screens)
    headless "v{snap:vga.png}"
    cmp -s "$shot" vga.png || fail "screens: VGA PrintScreen differs from the headless snapshot"
    if await eval '"$tool" compare "$window" vga.png >compare.txt'; then
      # The probe sets the overscan colour 4 (red); a blank snapshot means a VGA without scan-out.
      if "$tool" blank vga.png || grep -q "^border aa0000" compare.txt; then
        pass "screens: VGA shown inside its border"
      else
        fail "screens: VGA border: $(cat compare.txt)"
      fi
    else
      fail "screens: VGA: $(cat compare.txt)"
    fi
    xdotool key q
    finish_probe
    [ "$status" = 0 ] || fail "screens: q ended with $status"
  fi
}

# ---- --aspect 4:3: the text screen and the 200-line screen fill a 4:3 picture as 640 x 480
# ---- does, following the window's size; snapshots stay at the native grid.
scenario_aspect() {
  if start_probe aspect --aspect 4:3; then
    # At zoom 1 the window is 656 x 496: the picture 640 x 480 inside the 8-pixel border.
    await eval '[ "$("$tool" extent "$window")" = "extent 8 8 640 480" ]' &&
      pass "aspect: the text screen fills 640 x 480" ||
      fail "aspect: text screen $("$tool" extent "$window")"
    xdotool key g
    await eval '[ "$("$tool" extent "$window")" = "extent 8 8 640 480" ]' &&
      pass "aspect: the 200-line screen fills 640 x 480" ||
      fail "aspect: 200-line screen $("$tool" extent "$window")"
    shot=$(print_screen aspect)
    headless "g{snap:cga-native.png}"
    [ -n "$shot" ] && cmp -s "$shot" cga-native.png &&
      pass "aspect: PrintScreen saves the native 640 x 200 grid" ||
      fail "aspect: PrintScreen differs from the headless snapshot"
    xdotool windowmove --sync "$window" 0 0
    xdotool windowsize --sync "$window" 1280 1000
    await eval '[ "$("$tool" extent "$window")" = "extent 0 20 1280 960" ]' &&
      pass "aspect: a larger window takes the next whole zoom" ||
      fail "aspect: at 1280 x 1000 $("$tool" extent "$window")"
    xdotool key q
    finish_probe
    [ "$status" = 0 ] || fail "aspect: q ended with $status"
  fi
}

# ---- Alt+Enter toggles fullscreen (the test tool acts as the window manager here).
scenario_fullscreen() {
  "$tool" manage >manager.txt 2>&1 &
  manager_pid=$!
  await grep -q managing manager.txt || fail "fullscreen: the window manager did not start"
  geometry() { xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p'; }
  if start_probe fullscreen; then
    xdotool key g
    headless "g{snap:fullscreen.png}"
    xdotool key alt+Return
    if await eval '[ "$(geometry)" = 1280x1024 ]'; then
      # 1280 x 1024: zoom 2, the 640 x 400 picture letterboxed above and below.
      await eval '"$tool" compare "$window" fullscreen.png >compare.txt' &&
        pass "fullscreen: Alt+Enter covers the screen, picture zoomed by 2" ||
        fail "fullscreen: $(cat compare.txt)"
    else
      fail "fullscreen: Alt+Enter gave $(geometry), not 1280x1024"
    fi
    xdotool key alt+Return
    await eval '[ "$(geometry)" = 656x496 ]' && pass "fullscreen: Alt+Enter again restores the window" ||
      fail "fullscreen: Alt+Enter again gave $(geometry)"
    # Alt+Enter is no key for the program.
    shot=$(print_screen fullscreen)
    cmp -s "$shot" fullscreen.png || fail "fullscreen: Alt+Enter reached the program"
    xdotool key q
    finish_probe
  fi
  if start_probe fullscreen --fullscreen; then
    await eval '[ "$(geometry)" = 1280x1024 ]' && pass "fullscreen: --fullscreen starts so" ||
      fail "fullscreen: --fullscreen gave $(geometry)"
    xdotool key q
    finish_probe
  fi
  kill "$manager_pid"
  wait "$manager_pid" 2>/dev/null
  manager_pid=
}

# ---- After a runtime error (or the graphics library's stop) the final screen stays until a
# ---- key is pressed; the exit code is the error's.
scenario_runtime_errors() {
  for case in "d:200:Runtime error 200 at" "b:1:BGI Error: Graphics not initialized"; do
    key=${case%%:*}
    rest=${case#*:}
    code=${rest%%:*}
    message=${rest#*:}
    if start_probe "error-$key"; then
      xdotool key "$key"
      await grep -q "$message" "error-$key/err.txt" || fail "error $key: no message on stderr"
      kill -0 "$probe_pid" 2>/dev/null || fail "error $key: the window closed at once"
      shot=$(print_screen "error-$key")
      timeout 30 "$probe" --headless --keys "$key" --final-snap "error-$key.png" >/dev/null 2>&1
      cmp -s "$shot" "error-$key.png" && pass "error $key: the final screen shows the message" ||
        fail "error $key: the final screen differs from the headless one"
      xdotool key space
      finish_probe
      [ "$status" = "$code" ] && pass "error $key: a key ends it with $code" ||
        fail "error $key: exit $status, not $code"
    fi
  done
}

# ---- Closing the window ends the program at once with 0, whatever it is doing.
scenario_close() {
  for case in "waiting:" "polling the retrace:r" "pacing:p" "showing an error:d"; do
    what=${case%%:*}
    keys=${case#*:}
    if start_probe close; then
      [ -n "$keys" ] && xdotool key "$keys"
      [ "$keys" = d ] && await grep -q "Runtime error" close/err.txt
      sleep 0.2
      "$tool" close "$window"
      finish_probe
      expected=0
      [ "$keys" = d ] && expected=200
      if [ "$status" = "$expected" ]; then
        pass "close while $what: exit $expected, process gone"
      else
        fail "close while $what: exit $status, not $expected"
      fi
    fi
  done
}

# ---- Real programs: what they show in the window is what they snapshot headless.
bin=$(dirname "$probe")
# needs_program NAME: the scenario is skipped when program NAME is not built.
needs_program() {
  if [ ! -x "$bin/$1" ]; then
    echo "SKIPPED: $1 is not built"
    exit 77
  fi
}
# program_check NAME GOLDEN TYPE_COMMAND...: types the keys (by the command), saves the screen,
# compares it and the window's pixels with the golden picture GOLDEN, a headless snapshot of
# the same keys (tests/golden/cases.txt).
program_check() {
  local name=$1 golden=$golden_dir/$2
  shift 2
  mkdir -p "$name"
  (cd "$name" && exec "$bin/$name" --scale 1 >out.txt 2>err.txt) &
  probe_pid=$!
  focus_window_of "$name" "$probe_pid" || return 1
  "$@"
  shot=$(print_screen "$name")
  rm -f compare.txt
  if [ -n "$shot" ] && "$tool" same "$shot" "$golden" &&
    "$tool" compare "$window" "$golden" >compare.txt; then
    pass "$name: the window shows its golden picture ${golden##*/}"
  else
    fail "$name: window and golden picture ${golden##*/} differ: $(cat compare.txt 2>/dev/null)"
  fi
  return 0
}

# ---- vehicles: the waiting page as its golden picture; page two after a key stays, the
# ---- title saying that the program has ended, until another key.
scenario_vehicles() {
  needs_program vehicles
  if program_check vehicles vehicles_waiting-page1.png true; then
    xdotool key space
    finish_probe
    [ "$status" = 0 ] && pass "vehicles: a key ends it with 0" || fail "vehicles: exit $status"
  fi
  mkdir -p vehicles-end
  timeout 30 "$bin/vehicles" --headless --keys x --final-snap vehicles-end.png >/dev/null 2>&1
  (cd vehicles-end && exec "$bin/vehicles" --scale 1 >out.txt 2>err.txt) &
  probe_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$probe_pid" 2>/dev/null | head -n 1)
  if [ -n "$window" ]; then
    xdotool windowfocus --sync "$window"
    xdotool key x
    if await ended; then
      title=$(xdotool getwindowname "$window")
      [ "$title" = "vehicles - ended, exit status 0" ] || fail "vehicles: title '$title'"
      sleep 0.3
      if kill -0 "$probe_pid" 2>/dev/null &&
        "$tool" compare "$window" vehicles-end.png >compare.txt; then
        pass "vehicles: page two stays after the end, as the headless final snapshot"
      else
        fail "vehicles: the final screen: $(cat compare.txt)"
      fi
    else
      fail "vehicles: the title never said that the program ended"
    fi
    finish_probe
    [ "$status" = 0 ] && pass "vehicles: a key after the end exits 0" || fail "vehicles: exit $status"
  else
    fail "vehicles: no window appeared"
  fi
}

# ---- vehicles: short runs in a row: every one ends with the program's status, never with
# ---- an X error.
scenario_vehicles_short_runs() {
  needs_program vehicles
  mkdir -p short-runs
  bad=0
  for ((run = 0; run < 50; run++)); do
    (cd short-runs && exec "$bin/vehicles" --scale 1 >out.txt 2>err.txt) &
    probe_pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$probe_pid" 2>/dev/null | head -n 1)
    [ -n "$window" ] && xdotool windowfocus --sync "$window" && xdotool key x
    finish_probe
    [ "$status" = 0 ] || { bad=$((bad + 1)); echo "run $run: exit $status: $(cat short-runs/err.txt)"; }
  done
  [ "$bad" = 0 ] && pass "vehicles: 50 short runs all exit 0" || fail "vehicles: $bad of 50 runs failed"
}

# ---- gain_loop: a long run after a key shows "- BUSY -" at once, and closing the window ends it.
scenario_gain_loop_long() {
  needs_program gain_loop
  mkdir -p gain_loop-long
  # The status line waiting for a key, and while a run is drawn (a run that ends by a runtime
  # error mid-way).
  timeout 30 "$bin/gain_loop" --headless --keys "0.1{Enter}10{Enter}1{Enter}sn" \
    --final-snap waiting.png >/dev/null 2>&1
  timeout 30 "$bin/gain_loop" --headless --keys "0.1{Enter}10{Enter}1{Enter}sn{F4}" \
    --final-snap busy.png >/dev/null 2>&1
  # A first run of 10^8 samples, then one of 2 * 10^8 after the key.
  (cd gain_loop-long && exec "$bin/gain_loop" --scale 1 --keys "1e-6{Enter}100{Enter}1{Enter}sn" \
    >out.txt 2>err.txt) &
  probe_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$probe_pid" 2>/dev/null | head -n 1)
  if [ -n "$window" ]; then
    xdotool windowfocus --sync "$window"
    await eval '"$tool" compare "$window" waiting.png 191 199 >/dev/null' ||
      fail "gain_loop: the first run never ended"
    xdotool key Left
    start=$(date +%s%N)
    busy=
    while [ $(($(date +%s%N) - start)) -lt 500000000 ]; do
      if "$tool" compare "$window" busy.png 191 199 >/dev/null; then
        busy=$((($(date +%s%N) - start) / 1000000))
        break
      fi
    done
    [ -n "$busy" ] && pass "gain_loop: \"- BUSY -\" shown ${busy} ms after the key" ||
      fail "gain_loop: no \"- BUSY -\" within 0.5 s of the key"
    sleep 0.3
    kill -0 "$probe_pid" 2>/dev/null || fail "gain_loop: the long run is over too soon"
    start=$(date +%s%N)
    "$tool" close "$window"
    while kill -0 "$probe_pid" 2>/dev/null && [ $(($(date +%s%N) - start)) -lt 1000000000 ]; do
      sleep 0.01
    done
    if kill -0 "$probe_pid" 2>/dev/null; then
      fail "gain_loop: still running 1 s after the close"
      kill "$probe_pid"
    else
      pass "gain_loop: closed during the run, gone after $((($(date +%s%N) - start) / 1000000)) ms"
    fi
    wait "$probe_pid"
    status=$?
    probe_pid=
    [ "$status" = 0 ] || fail "gain_loop: closing the long run exited $status"
  else
    fail "gain_loop: no window appeared"
  fi
}

# ---- gain_loop: the dialog's three numbers, step excitation, no overlay; then an arrow and F1.
type_gain_loop() {
  xdotool type --delay 20 "$(printf '0.5\r10\r1\rSN')"
  # Alt-E is no end key: the simulator ignores it.
  xdotool key Up F1 alt+e
}
scenario_gain_loop() {
  needs_program gain_loop
  if program_check gain_loop gain_loop_window-run.png type_gain_loop; then
    kill -0 "$probe_pid" 2>/dev/null || fail "gain_loop: the program ended at Alt-E"
    xdotool key ctrl+c
    finish_probe
    [ "$status" = 0 ] && pass "gain_loop: Ctrl-C ends it with 0" || fail "gain_loop: exit $status"
  fi
}

# ---- vga_scroll: the two halves as drawn before the first key; the scrolling; the end.
scenario_vga_scroll() {
  needs_program vga_scroll
  if program_check vga_scroll vga_scroll_halves-drawn.png true; then
    xdotool key x y
    finish_probe
    [ "$status" = 0 ] && pass "vga_scroll: two keys end it with 0" || fail "vga_scroll: exit $status"
  fi
}

# ---- dac_ramp: after the first key the bars show the red ramp of the reprogrammed colour tables.
scenario_dac_ramp() {
  needs_program dac_ramp
  if program_check dac_ramp dac_ramp_stages-reds.png xdotool key a; then
    xdotool key b c
    finish_probe
    [ "$status" = 0 ] && pass "dac_ramp: three keys end it with 0" || fail "dac_ramp: exit $status"
  fi
}

# ---- vga_boxes: the animation paced by the retrace ends at a key.
scenario_vga_boxes() {
  needs_program vga_boxes
  mkdir -p vga_boxes
  (cd vga_boxes && exec "$bin/vga_boxes" --scale 1 >out.txt 2>err.txt) &
  probe_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$probe_pid" 2>/dev/null | head -n 1)
  if [ -n "$window" ]; then
    xdotool windowfocus --sync "$window"
    sleep 0.5
    xdotool key space
    finish_probe
    [ "$status" = 0 ] && pass "vga_boxes: a key ends the animation with 0" ||
      fail "vga_boxes: exit $status"
  else
    fail "vga_boxes: no window appeared"
  fi
}

# ---- A key script types as if the user had.
scenario_script() {
  mkdir -p script
  (cd script && exec "$probe" --scale 1 --keys "ac{F2}{snap:window.png}q" >/dev/null 2>err.txt) &
  probe_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$probe_pid" 2>/dev/null | head -n 1)
  finish_probe
  headless "ac{F2}{snap:script.png}q"
  if [ "$status" = 0 ] && cmp -s script/window.png script.png; then
    pass "script: --keys types into the window"
  else
    fail "script: exit $status, snapshots equal: $(cmp -s script/window.png script.png && echo yes || echo no)"
  fi
}

# ---- Without a display: one clear line naming --headless, exit 2, no window.
scenario_no_display() {
  for env_case in "no DISPLAY:env -u DISPLAY" "offscreen driver:env SDL_VIDEODRIVER=offscreen"; do
    what=${env_case%%:*}
    timeout 30 ${env_case#*:} "$probe" >nodisplay.out 2>nodisplay.err
    status=$?
    if [ "$status" = 2 ] && [ "$(wc -l <nodisplay.err)" = 1 ] && grep -q -- "--headless" nodisplay.err; then
      pass "$what: $(cat nodisplay.err)"
    else
      fail "$what: exit $status, stderr: $(cat nodisplay.err)"
    fi
  done
}

# ---- The X server going away: the final snapshot is written and the status is 69, whatever
# the program is doing; with the final screen shown after its end, the status is its own.
scenario_display_lost() {
  for case in "waiting::69" "polling the retrace:r:69" "pacing:p:69" "showing an error:d:200"; do
    IFS=: read -r what keys expected <<<"$case"
    mkdir -p lost
    rm -f lost/display.fifo lost/end.txt
    mkfifo lost/display.fifo
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>lost/display.fifo \
      2>lost/xvfb.log &
    lost_xvfb=$!
    read -r lost_display <lost/display.fifo
    (cd lost && DISPLAY=":$lost_display" exec "$probe" --scale 1 --final-snap end.txt \
      >out.txt 2>err.txt) &
    probe_pid=$!
    lost_window=$(DISPLAY=":$lost_display" timeout 20 xdotool search --sync --onlyvisible \
      --pid "$probe_pid" 2>/dev/null | head -n 1)
    if [ -n "$keys" ]; then
      DISPLAY=":$lost_display" xdotool windowfocus --sync "$lost_window" key "$keys"
    fi
    [ "$keys" = d ] && await grep -q "Runtime error" lost/err.txt
    sleep 0.3
    kill "$lost_xvfb"
    wait "$lost_xvfb" 2>/dev/null
    finish_probe
    if [ "$status" = "$expected" ] && [ -s lost/end.txt ] && grep -q window_probe lost/end.txt; then
      pass "display lost while $what: exit $expected, final snapshot written"
    else
      fail "display lost while $what: exit $status, not $expected; $(cat lost/err.txt)"
    fi
  done
}

if ! declare -F "scenario_$scenario" >/dev/null; then
  echo "window_test.sh: no scenario $scenario"
  exit 2
fi
start_x_server
"scenario_$scenario"

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "all passed"
