#!/usr/bin/env bash
# The window module is loaded only for a window: no program needs SDL2 to start, every program
# loads the module with all its symbols resolved (a display that cannot be reached is then the
# module's own refusal), and a program without its module refuses the window with the loader's
# reason, exit status 2.
#
# usage: window_module_test.sh BIN_DIR SCRATCH_DIR PROGRAM...
set -u

bin=$(cd "$1" && pwd)
dir=$2
shift 2
rm -rf "$dir"
mkdir -p "$dir/bin"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A display that no X server serves, and no terminal to fall back on.
unset WAYLAND_DISPLAY
export DISPLAY=:9997
for p in "$@"; do
  needed=$(readelf -d "$bin/$p" | grep NEEDED)
  if grep -qi sdl <<<"$needed"; then fail "$p needs SDL2 to start: $needed"; fi

  err=$("$bin/$p" </dev/null 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 2 ] || fail "$p with an unreachable display exits $status"
  [[ "$err" == *"cannot open a window on DISPLAY=:9997"* ]] ||
    fail "$p did not reach the window module's display check: $err"

  # The same program where no module lies beside it.
  cp "$bin/$p" "$dir/bin/$p"
  err=$("$dir/bin/$p" </dev/null 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 2 ] || fail "$p without its module exits $status"
  [[ "$err" == "$p: cannot load the window ("*"pcloops_window.so: cannot open shared object file"*"); run with --headless" ]] ||
    fail "$p without its module says: $err"
  # Headless it runs as ever: to the end of an empty script, vga_boxes (which only polls the
  # keyboard) to its end key.
  keys='' expected=124
  if [ "$p" = vga_boxes ]; then keys='{frames:10}x' expected=0; fi
  (cd "$dir" && "$dir/bin/$p" --headless --keys "$keys" >/dev/null 2>&1)
  status=$?
  [ "$status" -eq "$expected" ] || fail "$p without its module, headless, exits $status"
done

# A program whose own location cannot be known (here: its path is longer than /proc/self/exe
# can give) opens no window, and loads no module from the current folder, where one lies at the
# place the module has beside the program (this one serves the display check, so it shows when
# it is loaded). The program lies 21 folders of 200 bytes deep, reached through two symbolic
# links, since no single path may be that long.
p=$1
deep=$(cd "$dir" && pwd)/deep
mkdir -p "$deep" "$dir/planted/bin" "$dir/planted/lib/pcloops/modules"
cp "$bin/../lib/pcloops/modules/pcloops_window.so" "$dir/planted/lib/pcloops/modules/"
part=$(printf 'd%.0s' {1..200})
(
  cd "$deep" || exit 1
  for level in {1..21}; do
    mkdir "$part" && cd "$part" || exit 1
    if [ "$level" = 10 ]; then ln -s "$(printf "$part/%.0s" {11..21})$p" half; fi
  done
  cp "$bin/$p" "$p"
) || fail "cannot build the deep folder"
ln -s "$deep/$(printf "$part/%.0s" {1..10})half" "$dir/planted/bin/$p"
err=$(cd "$dir/planted/bin" && "./$p" </dev/null 2>&1 >/dev/null)
status=$?
[ "$status" -eq 2 ] || fail "$p of unknown location exits $status"
[[ "$err" == "$p: cannot load the window (the program's own folder is unknown: "*"); run with --headless" ]] ||
  fail "$p of unknown location says: $err"

[ "$failures" -eq 0 ] && echo "the window module: loaded only for a window, by all $# programs"
[ "$failures" -eq 0 ]
