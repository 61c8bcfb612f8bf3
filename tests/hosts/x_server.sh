# Sourced by the window tests: their pass/fail tally, waiting for a condition, and a virtual
# X server (Xvfb) of its own for the test, in the current folder.

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

# Waits up to 20 s for a condition (a command).
await() {
  local i
  for ((i = 0; i < 400; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# The window's leak checker (under the sanitizers) passes over what the X libraries keep.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/window_lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# focus_window_of NAME PID: waits up to 20 s for PID's window, sets window to it and gives it
# the keyboard; a failure of NAME (status 1) when none appears or it takes no focus.
focus_window_of() {
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$2" 2>/dev/null | head -n 1)
  if [ -z "$window" ]; then
    fail "$1: no window appeared"
    return 1
  fi
  if ! xdotool windowfocus --sync "$window"; then
    fail "$1: its window took no focus"
    return 1
  fi
}

# require_tools TOOL...: the test is skipped (status 77) when one of the tools is missing.
require_tools() {
  local needed
  for needed in "$@"; do
    if ! command -v "$needed" >/dev/null 2>&1; then
      echo "SKIPPED: $needed is missing (Debian packages xvfb, xdotool, x11-utils, x11-xkb-utils)"
      exit 77
    fi
  done
}

# enter_fresh_folder DIR: DIR made anew and the current folder.
enter_fresh_folder() {
  rm -rf "$1"
  mkdir -p "$1"
  cd "$1" || exit 2
}

# end_at_exit VARIABLE...: at the test's exit, the processes whose ids the variables hold then
# and the X server are ended.
end_at_exit() {
  xvfb_pid=
  end_at_exit_names=("$@")
  trap end_at_exit_now EXIT
}
end_at_exit_now() {
  local name
  for name in "${end_at_exit_names[@]}"; do
    [ -n "${!name:-}" ] && kill "${!name}" 2>/dev/null
  done
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}

# start_x_server [WIDTHxHEIGHT]: Xvfb (a screen of 1280x1024 unless given) chooses a free
# display and writes its number once it accepts clients; sets xvfb_pid and DISPLAY, and the
# window then goes to X11 whatever the environment says.
start_x_server() {
  mkfifo display.fifo
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp -noreset 3>display.fifo 2>xvfb.log &
  xvfb_pid=$!
  local display_number
  read -r display_number <display.fifo
  if [ -z "$display_number" ]; then
    echo "Xvfb did not start:"
    cat xvfb.log
    exit 1
  fi
  export DISPLAY=":$display_number"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}
