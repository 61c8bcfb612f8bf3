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
