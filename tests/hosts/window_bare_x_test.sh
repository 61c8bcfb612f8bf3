#!/usr/bin/env bash
# The window on a bare X server (Xvfb of 1600 x 1200 without a window manager, as in a kiosk):
# fullscreen, by Alt+Enter and by --fullscreen, covers the screen with the picture centred in
# it, and a --scale too large for the screen gives way to the largest zoom that fits, saying so.
#
# usage: window_bare_x_test.sh PROBE X11_TOOL SCRATCH_DIR
# Exit status 77 (skipped) when Xvfb or xdotool is missing.
set -u

probe=$1
tool=$2
dir=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/x_server.sh
. "$here/x_server.sh"

require_tools Xvfb xdotool
enter_fresh_folder "$dir"
probe_pid=
end_at_exit probe_pid
start_x_server 1600x1200

# start_probe NAME ARGS...: the probe in folder NAME; sets probe_pid and window.
start_probe() {
  local name=$1
  shift
  mkdir -p "$name"
  (cd "$name" && exec "$probe" "$@" >out.txt 2>err.txt) &
  probe_pid=$!
  focus_window_of "$name" "$probe_pid" || return 1
}
stop_probe() {
  kill "$probe_pid" 2>/dev/null
  wait "$probe_pid" 2>/dev/null
  probe_pid=
}
# place: "X,Y WxH" of the window on the screen.
place() {
  xdotool getwindowgeometry "$window" |
    sed -n 's/.*Position: \([0-9-]*,[0-9-]*\).*/\1/p; s/.*Geometry: //p' | paste -sd ' '
}

# The free screen is 1600 x 1152 (room left for a title bar): zoom 2 is the largest that fits,
# its window 1312 x 992, centred.
if start_probe scale --scale 3; then
  await eval '[ "$(place)" = "144,104 1312x992" ]' &&
    pass "scale: --scale 3 gives way to zoom 2, the window on the screen" ||
    fail "scale: --scale 3 gave a window at $(place)"
  grep -qx "window_probe: --scale 3 needs 1920 × 1440, more than the 1600 × 1152 free on the screen: zoom 2" \
    scale/err.txt || fail "scale: standard error says '$(cat scale/err.txt)'"
  stop_probe
fi
if start_probe scale-fits --scale 2; then
  await eval '[ "$(place)" = "144,104 1312x992" ]' || fail "scale: --scale 2 gave $(place)"
  [ -s scale-fits/err.txt ] && fail "scale: --scale 2 fits, yet: $(cat scale-fits/err.txt)"
  stop_probe
fi

# Fullscreen: the window covers the screen from its top-left corner, and shows the screen as a
# window of that size shows it: zoomed and centred.
timeout 30 "$probe" --headless --keys "g{snap:graphics.png}" >/dev/null 2>&1
[ -s graphics.png ] || fail "no headless snapshot"
if start_probe alt-enter; then
  xdotool key g
  xdotool key alt+Return
  if await eval '[ "$(place)" = "0,0 1600x1200" ]'; then
    await eval '"$tool" compare "$window" graphics.png >compare.txt' &&
      pass "fullscreen: Alt+Enter covers the screen, the picture centred" ||
      fail "fullscreen: Alt+Enter shows $(cat compare.txt)"
  else
    fail "fullscreen: Alt+Enter gave $(place)"
  fi
  xdotool key alt+Return
  await eval '[ "$(place)" = "144,104 1312x992" ]' &&
    pass "fullscreen: Alt+Enter again puts the window back" ||
    fail "fullscreen: Alt+Enter again gave $(place)"
  await eval '"$tool" compare "$window" graphics.png >compare.txt' ||
    fail "fullscreen: back in the window $(cat compare.txt)"
  stop_probe
fi
if start_probe start --fullscreen; then
  xdotool key g
  if await eval '[ "$(place)" = "0,0 1600x1200" ]'; then
    await eval '"$tool" compare "$window" graphics.png >compare.txt' &&
      pass "fullscreen: --fullscreen covers the screen, the picture centred" ||
      fail "fullscreen: --fullscreen shows $(cat compare.txt)"
  else
    fail "fullscreen: --fullscreen gave $(place)"
  fi
  stop_probe
fi

echo "$failures failures"
[ "$failures" -eq 0 ]
