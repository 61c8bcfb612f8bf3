#!/usr/bin/env bash
# The terminal front end in a real terminal: programs run in tmux panes of 100 x 40 cells, get
# their keys from tmux send-keys and are read back with capture-pane. Checks what the screen
# shows (text, colours, cursor, braille graphics fitted to the pane, re-fitted on a size
# change), that keys arrive as PC key codes, and that the terminal's settings are the same
# after the program as before it, however it ended.
#
# usage: terminal_test.sh BIN_DIR WORK_DIR CASE
# Exits 77 (skipped) when tmux is not installed.
set -u
# Braille patterns are matched as characters.
export LC_ALL=C.UTF-8

bin=$1
work=$2
case_name=$3
here=$(cd "$(dirname "$0")" && pwd)

command -v tmux >/dev/null 2>&1 || {
  echo "tmux is not installed"
  exit 77
}

rm -rf "$work"
mkdir -p "$work"
socket_base="pc-terminal-test-$$-$case_name"
socket=$socket_base
starts=0
conf="$work/tmux.conf"
cat >"$conf" <<'EOF'
set -g status off
set -g escape-time 0
EOF

tm() { tmux -L "$socket" -f "$conf" "$@"; }
trap 'tm kill-server >/dev/null 2>&1' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# start COMMAND...: a fresh pane runs COMMAND, with the terminal's settings saved before and
# after it and its exit status shown as "exit=N" on the line after its output.
start() {
  # Each run gets a server of its own: a new one on the socket of one that is still shutting
  # down could meet the old one.
  tm kill-server >/dev/null 2>&1
  starts=$((starts + 1))
  socket="$socket_base-$starts"
  rm -f "$work/stty-before" "$work/stty-after"
  {
    echo "ulimit -c 0"
    echo "stty -a > '$work/stty-before'"
    # The colours that the pane announces: 16 unless a case asks for more.
    echo "unset COLORTERM; export TERM=${pane_term:-screen}"
    [ -n "${pane_colorterm:-}" ] && echo "export COLORTERM=$pane_colorterm"
    printf '%q ' "$@"
    echo
    echo "echo \"exit=\$?\""
    echo "stty -a > '$work/stty-after'"
    echo "exec sleep 600"
  } >"$work/case.sh"
  tm new-session -d -s t -x 100 -y 40 "bash --norc --noprofile '$work/case.sh'"
}

screen() { tm capture-pane -p -t t; }

# wait_for PATTERN: until a line of the pane matches the extended regular expression (or a
# generous limit passes, which fails the check).
wait_for() {
  local i
  for i in $(seq 1 400); do
    if screen | grep -Eq -- "$1"; then return 0; fi
    sleep 0.025
  done
  fail "the screen never showed /$1/"
  screen | sed 's/^/  | /'
  return 1
}

keys() { tm send-keys -t t "$@"; }

# The program has ended: its exit status is shown and the terminal is as it was.
expect_end() {
  wait_for "^exit=$1\$" || return
  for i in $(seq 1 400); do
    [ -s "$work/stty-after" ] && break
    sleep 0.025
  done
  if ! cmp -s "$work/stty-before" "$work/stty-after"; then
    fail "terminal settings differ after the program"
    diff "$work/stty-before" "$work/stty-after" | sed 's/^/  | /'
  fi
}

# line N: line N (0-based) of the pane.
line() { screen | sed -n "$(($1 + 1))p"; }

# marks N: how many cells of line N show something (in a picture: braille patterns).
marks() { local l; l=$(line "$1"); l=${l// /}; echo "${#l}"; }

# repeat CHAR N
repeat() { local s="" i; for ((i = 0; i < $2; i++)); do s+=$1; done; printf '%s' "$s"; }

probe="$bin/terminal_probe"

case "$case_name" in
  keys)
    # Every key as the PC reports it: extended keys as 0 and the scan code.
    start "$probe" --terminal
    wait_for '^Probe:' || exit 1
    cursor=$(tm display -p -t t '#{cursor_x},#{cursor_y}')
    [ "$cursor" = "7,0" ] || fail "cursor at $cursor instead of behind 'Probe: ' (7,0)"
    keys k
    # A lone Escape is known only when nothing follows it: the program, blocked waiting for a
    # key, gets it after the short timeout with no further input.
    keys Escape
    wait_for '^27$' || exit 1
    [ "$(line 1)" = 27 ] || fail "Escape gave '$(line 1)'"
    # With modifiers the PC's own codes: Ctrl-Up 141, Shift-F5 88; Escape and a letter sent
    # together is how a terminal sends Alt with it (Alt-A 0, 30).
    keys F1 Up C-Up S-F5 PageUp PageDown IC DC Home End F10 F11 F12 Escape a BSpace Enter C-c
    keys -l 'äß'
    keys .
    wait_for '^46$' || exit 1
    expected="0 59|0 72|0 141|0 88|0 73|0 81|0 82|0 83|0 71|0 79|0 68|0 133|0 134|0 30|8|13|3|132|225|46"
    got=$(screen | sed -n '3,22p' | paste -sd '|')
    [ "$got" = "$expected" ] || fail "keys gave '$got', expected '$expected'"
    # The cursor follows the output: at the start of the line after the last code.
    cursor=$(tm display -p -t t '#{cursor_x},#{cursor_y}')
    [ "$cursor" = "0,22" ] || fail "cursor at $cursor instead of 0,22"
    keys F2 F3 F4 F5 F6 F7 F8 F9 Down Left Right Tab S-F1 M-e C-Left BTab C-F10 M-F1 ,
    wait_for '^44$' || exit 1
    expected="0 60|0 61|0 62|0 63|0 64|0 65|0 66|0 67|0 80|0 75|0 77|9|0 84|0 18|0 115|0 15|0 103|0 104|44"
    got=$(screen | grep -A 18 -x '0 60' | paste -sd '|')
    [ "$got" = "$expected" ] || fail "keys gave '$got', expected '$expected'"
    keys q
    expect_end 0
    ;;
  colours)
    # Attribute 1Eh is yellow (bright, ANSI 93) on blue (ANSI 44).
    start "$probe" --terminal
    wait_for '^Probe:' || exit 1
    keys c
    wait_for 'Farbe' || exit 1
    coded=$(tm capture-pane -p -e -t t | head -1)
    case "$coded" in
      *$'\e[93m'*$'\e[44m'Farbe* | *$'\e[93;44m'Farbe* | *$'\e[44m'$'\e[93m'Farbe*) ;;
      *) fail "'Farbe' not yellow on blue: $(printf '%q' "$coded")" ;;
    esac
    keys x
    expect_end 0
    # The last screen stays above the shell's next line.
    [ "$(line 0)" = "Probe: Farbe" ] || fail "the final screen is gone: '$(line 0)'"
    [ "$(line 1)" = "exit=0" ] || fail "the shell does not continue below the screen: '$(line 1)'"
    ;;
  pages)
    # Like vehicles: two pages; the second stays readable after the end.
    start "$probe" --terminal
    wait_for '^Probe:' || exit 1
    keys p
    wait_for '^Seite 1: zweite Zeile$' || exit 1
    keys x
    wait_for '^Seite 2: Taste$' || exit 1
    keys x
    expect_end 0
    got=$(screen | sed -n '1,4p' | paste -sd '|')
    expected="Seite 2: erste Zeile|Seite 2: zweite Zeile|Seite 2: Taste|exit=0"
    [ "$got" = "$expected" ] || fail "after the end the pane shows '$got'"
    ;;
  graphics)
    # 640 x 200 at 4:3 in 100 x 40 cells of 1:2: 200 x 150 dots, 100 x 38 cells from row 1.
    # The frame's top edge: dots 1 and 4 of every cell, the corners with their column's dots.
    start "$probe" --terminal
    wait_for '^Probe:' || exit 1
    keys g
    top="⡏$(repeat ⠉ 98)⢹"
    wait_for "^$top\$" || exit 1
    [ "$(line 1)" = "$top" ] || fail "the frame's top is not on row 1"
    [ -z "$(line 0)" ] || fail "row 0 above the picture is not blank: '$(line 0)'"
    # The bottom edge (y = 199, dot row 149: dots 2 and 5 in row 38) and the sides between.
    bottom=$(line 38)
    [[ "$bottom" =~ ^⠓⠒+⠚$ ]] || fail "no bottom edge on row 38: '$bottom'"
    for r in $(seq 2 37); do
      [[ "$(line "$r")" =~ ^⡇.*⢸$ ]] || fail "row $r lacks the frame's sides: '$(line "$r")'"
    done
    # The status line "Eingabe:" at y = 188..195 marks rows 36 and 37 at the left.
    [[ "$(line 36)" =~ ^⡇[^\ ]{6} ]] || fail "no status line text on row 36: '$(line 36)'"
    # The curve: marks inside the frame in the rows between.
    curve_rows=0
    for r in $(seq 2 35); do
      [[ "$(line "$r")" =~ ^⡇\ *[^\ ].*⢸$ ]] && [[ ! "$(line "$r")" =~ ^⡇\ *⢸$ ]] &&
        curve_rows=$((curve_rows + 1))
    done
    [ "$curve_rows" -ge 15 ] || fail "the curve shows in only $curve_rows rows"
    # A one-pixel line at y = 100 (dot row 75: the bottom dots of row 1 + 18) after a key.
    keys l
    wait_for '⣀{60}' || exit 1
    row19=$(line 19)
    marks=$(grep -o '⣀' <<<"$row19" | wc -l)
    [ "$marks" -ge 80 ] || fail "the line at y = 100 is not on row 19: '$row19'"
    # A smaller pane: 60 x 30 cells give 120 x 90 dots, 60 x 23 cells from row 3.
    tm resize-window -t t -x 60 -y 30
    top="⡏$(repeat ⠉ 58)⢹"
    wait_for "^$top\$" || exit 1
    [ "$(line 3)" = "$top" ] || fail "after the resize the frame's top is not on row 3"
    # And back.
    tm resize-window -t t -x 100 -y 40
    top="⡏$(repeat ⠉ 98)⢹"
    wait_for "^$top\$" || exit 1
    [ "$(line 1)" = "$top" ] || fail "after the second resize the frame's top is not on row 1"
    keys q
    expect_end 0
    [ "$(line 0)" = "Ende" ] || fail "the text screen did not come back: '$(line 0)'"
    ;;
  vga)
    # The 640 x 480 screen in 16 colours, fitted like the CGA screen (both are shown at 4:3),
    # each cell in the nearest terminal colour: the yellow frame in bright yellow (93), the red
    # line in red (31), the light blue diagonal in bright blue (94).
    start "$probe" --terminal
    wait_for '^Probe:' || exit 1
    keys v
    wait_for "^⡏.⠉+.*⢹\$" || exit 1
    [[ "$(line 1)" =~ ^⡏.⠉+.*⢹$ ]] || fail "the frame's top is not on row 1: '$(line 1)'"
    [[ "$(line 38)" =~ ^⠓⠒+⠚$ ]] || fail "the frame's bottom is not on row 38: '$(line 38)'"
    # (capture-pane -e writes an attribute only where it changes.)
    coded=$(tm capture-pane -p -e -t t | sed -n 2p)
    case "$coded" in
      $'\e[93m'*⡏*) ;;
      *) fail "the frame is not yellow: $(printf '%q' "$coded")" ;;
    esac
    coded=$(tm capture-pane -p -e -t t | sed -n 11p)
    case "$coded" in
      *$'\e[94m'*$'\e[31m'⡇*) ;;
      *) fail "no light blue diagonal left of a red line: $(printf '%q' "$coded")" ;;
    esac
    keys x
    expect_end 0
    ;;
  truecolour)
    # dac_ramp's red ramp: sixteen bars of red from dark to bright. In true colour each bar
    # keeps its own level; with 256 colours they take the palette's nearest reds; with 16 they
    # fall on black, red and bright red.
    for depth in true 256 16; do
      pane_colorterm=
      pane_term=screen
      [ "$depth" = true ] && pane_colorterm=truecolor
      [ "$depth" = 256 ] && pane_term=xterm-256color
      start "$bin/dac_ramp" --terminal
      wait_for '⣿' || exit 1
      keys a
      sleep 0.5
      coded=$(tm capture-pane -p -e -t t)
      reds=$(grep -o $'\e\[[0-9;]*m' <<<"$coded" | grep -o '38;2;[0-9]*;0;0' | sort -u | wc -l)
      indexed=$(grep -o $'\e\[[0-9;]*m' <<<"$coded" | grep -o '38;5;[0-9]*' | sort -u | wc -l)
      case $depth in
        true) [ "$reds" -ge 14 ] || fail "true colour: $reds levels of red, not 14 or more" ;;
        256) [ "$indexed" -ge 4 ] && [ "$reds" = 0 ] ||
          fail "256 colours: $indexed palette colours, $reds true colours" ;;
        16) [ "$indexed" = 0 ] && [ "$reds" = 0 ] ||
          fail "16 colours: $indexed palette colours, $reds true colours" ;;
      esac
      keys b c
      expect_end 0
    done
    pane_colorterm=
    pane_term=
    ;;
  vehicles)
    # Two pages; the second stays readable after the end, umlauts as typed by the program.
    start "$bin/vehicles" --terminal
    wait_for '^Weiter mit beliebiger Taste$' || exit 1
    [ "$(line 0)" = "Fahrzeug Fahrrad verbraucht 12.0 Liter Limonade pro 100 km" ] ||
      fail "the first page does not start at the top: '$(line 0)'"
    screen | grep -qx ' Es hat 2 Räder und Platz für 1 Personen.' || fail "no umlauts on page 1"
    # The whole first page as the headless host's golden text of it.
    screen | head -n 25 | sed 's/ *$//' >"$work/page1.txt"
    cmp -s "$work/page1.txt" "$(dirname "$0")/../golden/vehicles_pages-page1.txt" ||
      fail "the first page differs from its golden text: $(diff "$work/page1.txt" \
        "$(dirname "$0")/../golden/vehicles_pages-page1.txt" | head -5)"
    keys x
    expect_end 0
    got=$(screen | grep -B 2 -x 'exit=0' | paste -sd '|')
    expected=" Es hat 5 Achsen und ein Maximalgewicht von  32 Tonnen||exit=0"
    [ "$got" = "$expected" ] || fail "the second page's end is not above the shell: '$got'"
    screen | grep -qx 'Fahrzeug Truck verbraucht 50.0 Liter Diesel pro 100 km' ||
      fail "the second page is gone"
    screen | grep -q 'Weiter mit beliebiger Taste' && fail "the first page's prompt is still shown"
    ;;
  vehicles-script)
    # --keys types into the terminal as if by the user: the key of page one, then the end.
    start "$bin/vehicles" --terminal --keys x
    expect_end 0
    screen | grep -qx 'Fahrzeug Truck verbraucht 50.0 Liter Diesel pro 100 km' ||
      fail "the script's key did not reach page two"
    screen | grep -q 'Weiter mit beliebiger Taste' && fail "the first page's prompt is still shown"
    ;;
  live)
    # A run of 10^9 samples in gain_loop: the braille curve grows while the program computes,
    # and a key typed meanwhile (Ctrl-C, the end key) waits for the run to finish.
    start "$bin/gain_loop" --terminal --keys "1e-6{Enter}1000{Enter}1{Enter}sn"
    wait_for '⣿' || exit 1
    first=$(screen | tr -cd '⣿' | wc -c)
    # A loaded machine (a sanitizer build beside other tests) may take a while for the next
    # mark: the curve must grow within 15 s, long before the run could end.
    second=$first
    for _ in $(seq 1 60); do
      sleep 0.25
      second=$(screen | tr -cd '⣿' | wc -c)
      [ "$second" -gt "$first" ] && break
    done
    [ "$second" -gt "$first" ] || fail "the curve did not grow during the run ($first, $second)"
    tm kill-session -t t 2>/dev/null
    ;;
  simulator)
    # relay_loop: the dialog on the text screen, then the plot in braille: frame and curve,
    # with the axis labels and the status line as characters; arrows and function keys start
    # new runs; e and Ctrl-C end it.
    status_line='^ Cursor  <-:t\+  ->:t-  \^:y\+  v:y-    F1\.\.F10:Parameter    e,E:ENDE    Eingabe:$'
    for end_key in e C-c; do
      start "$bin/relay_loop" --terminal
      wait_for '^    Abtastzeitkonstante \[s\] :$' || exit 1
      [ "$(line 0)" = "  Eingabe von Parameterwerten :" ] || fail "dialog title: '$(line 0)'"
      keys 0.1 Enter
      wait_for '^    darzustellender Zeitbereich \[s\] :$' || exit 1
      keys 20 Enter 1 Enter
      wait_for '^    Bitte Anregungsart auswaehlen \(i/r/S\) :$' || exit 1
      [ "$(line 2)" = "    Abtastzeitkonstante [s] : 0.1" ] || fail "no echo of 0.1: '$(line 2)'"
      keys s
      wait_for '^    Ueberlagerte Darstellung der Kurven \? \(j/N\) :$' || exit 1
      keys Enter
      # The status line along the bottom of the picture, as text (row 37 of 0..39).
      wait_for "$status_line" || exit 1
      [[ "$(line 37)" =~ $status_line ]] || fail "no status line on row 37: '$(line 37)'"
      # The axis labels as text: "y" at the top of the y axis, "1.0" at its main tick, the
      # time range at the right end of the t axis.
      screen | grep -Eq '^ +y +⡇' || fail "no label y"
      screen | grep -Eq '^ ?1\.0 ' || fail "no label 1.0"
      screen | grep -Eq ' t=20\.0s$' || fail "no label t=20.0s"
      # The frame's left edge and the curve: marks in most rows of the plot area.
      curve_rows=0
      for r in $(seq 2 34); do
        [ "$(marks "$r")" -ge 3 ] && curve_rows=$((curve_rows + 1))
      done
      [ "$curve_rows" -ge 10 ] || fail "the curve shows in only $curve_rows rows"
      # Every view and parameter key starts a run that draws the picture anew.
      for key in Up Left F6; do
        before=$(screen)
        keys "$key"
        changed=0
        for i in $(seq 1 400); do
          [ "$(screen)" != "$before" ] && changed=1 && break
          sleep 0.025
        done
        [ "$changed" = 1 ] || fail "$key did not change the picture"
        wait_for "$status_line" || exit 1
      done
      # Up doubled the amplitude factor, Left the time range: the old labels are gone.
      screen | grep -Eq '^ ?1\.0 ' && fail "the label 1.0 stayed after Up"
      screen | grep -Eq ' t=40\.0s$' || fail "no label t=40.0s after Left"
      screen | grep -q 't=20\.0s' && fail "the label t=20.0s stayed after Left"
      # Alt-E (ESC e from the terminal) is an extended key, not the end key e.
      keys M-e
      sleep 0.5
      screen | grep -q '^exit=' && fail "Alt-E ended relay_loop"
      keys "$end_key"
      expect_end 0
      [ "$(line 1)" = "exit=0" ] || fail "after $end_key the text screen is not back: '$(line 1)'"
    done
    ;;
  graphics-end)
    # A program that ends in graphics mode leaves its picture above the shell's next line.
    start "$probe" --terminal
    wait_for '^Probe:' || exit 1
    keys g
    wait_for "^⡏⠉+⢹\$" || exit 1
    keys e
    expect_end 0
    # The shell's line feed after "exit=0" on the bottom row has scrolled the picture up by one.
    [ "$(line 38)" = "exit=0" ] || fail "the shell does not continue below the picture"
    [[ "$(line 37)" =~ ^⠓⠒+⠚$ ]] || fail "the picture's bottom is gone: '$(line 37)'"
    [[ "$(line 0)" =~ ^⡏⠉+⢹$ ]] || fail "the picture's top is gone: '$(line 0)'"
    ;;
  runtime-error)
    # The message appears after the terminal is restored, readable on a line of its own.
    start "$probe" --terminal
    wait_for '^Probe:' || exit 1
    keys d
    expect_end 200
    wait_for '^Runtime error 200 at [0-9A-F]{4}:[0-9A-F]{4}\.$' || exit 1
    # The same on the graphics screen.
    start "$probe" --terminal
    wait_for '^Probe:' || exit 1
    keys g
    wait_for "^⡏⠉+⢹\$" || exit 1
    keys d
    expect_end 200
    wait_for '^Runtime error 200 at [0-9A-F]{4}:[0-9A-F]{4}\.$' || exit 1
    ;;
  signals)
    # Ended from outside while waiting for a key: the terminal is given back, then the signal
    # ends the program as usual (exit status 128 + its number).
    for sig in TERM:143 HUP:129 INT:130 QUIT:131; do
      name=${sig%%:*}
      status=${sig##*:}
      start sh -c 'echo $$ > "$0"; exec "$1" --terminal' "$work/pid" "$probe"
      wait_for '^Probe:' || exit 1
      keys k
      keys F1
      wait_for '^0 59$' || exit 1
      kill -s "$name" "$(cat "$work/pid")"
      expect_end "$status"
      [ "$(line 1)" = "0 59" ] || fail "after SIG$name the screen is gone"
    done
    ;;
  ignored-signal)
    # Started ignoring SIGINT (as under nohup), the program keeps ignoring it.
    start bash -c 'trap "" INT; echo $$ > "$0"; exec "$1" --terminal' "$work/pid" "$probe"
    wait_for '^Probe:' || exit 1
    keys k
    kill -s INT "$(cat "$work/pid")"
    keys F1
    wait_for '^0 59$' || exit 1
    keys q
    expect_end 0
    ;;
  hang-up)
    # Started ignoring SIGHUP (as under nohup), the program finds its terminal gone when the
    # terminal's far end closes: the session ends at once, as the signal would end it, with
    # the final snapshot written, exit status 129 and a line on standard error.
    # It runs in a session of its own, so that no job-control signal reaches it: the shell's
    # process group, orphaned when the pane's shell ends, gets SIGHUP and SIGCONT while a
    # member is stopped, and a SIGCONT during the leak checker's stop of the process at its exit
    # leaves the checker waiting for ever.
    start bash -c 'trap "" HUP; setsid "$1" --terminal --final-snap "$2" </dev/tty 2>"$3" &
      echo $! >"$4"; wait $!; echo $? >"$5"' bash \
      "$probe" "$work/final.txt" "$work/err" "$work/pid" "$work/status"
    wait_for '^Probe:' || exit 1
    keys k F1
    wait_for '^0 59$' || exit 1
    tm kill-server
    for i in $(seq 1 200); do
      [ -s "$work/status" ] && break
      sleep 0.025
    done
    if [ -s "$work/status" ]; then
      [ "$(cat "$work/status")" = 129 ] || fail "gone terminal: exit status $(cat "$work/status")"
      grep -qx '0 59' "$work/final.txt" || fail "gone terminal: no final snapshot of the screen"
      grep -qx 'terminal_probe: the terminal is gone' "$work/err" ||
        fail "gone terminal: standard error says '$(cat "$work/err")'"
    else
      fail "the program still runs 5 s after its terminal went away"
      kill -9 "$(cat "$work/pid")"
    fi
    ;;
  huge)
    # A terminal that reports 65535 x 65535 cells: the program runs and draws in part of them
    # (a grid of that size would not fit in memory), keys arrive, it ends normally.
    start bash -c 'stty rows 65535 cols 65535; "$1" --terminal --final-snap "$2" </dev/tty &
      echo $! >"$3"; wait $!; s=$?; stty rows 40 cols 100; exit $s' bash \
      "$probe" "$work/final.png" "$work/pid"
    wait_for '^Probe:' || exit 1
    keys g
    sleep 0.5
    peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$(cat "$work/pid")/status")
    [ "${peak:-0}" -lt 262144 ] || fail "huge terminal: $peak kB of memory"
    keys q
    expect_end 0
    [ -s "$work/final.png" ] || fail "huge terminal: no final snapshot"
    ;;
  too-small)
    # A terminal smaller than the text screen's 80 x 25 cells says how large it must be, and
    # shows the screen again once it is; meanwhile the program runs on.
    start "$probe" --terminal
    wait_for '^Probe:' || exit 1
    tm resize-window -t t -x 60 -y 20
    wait_for '^This terminal has 60 × 20 cells; the screen needs 80 × 25\.$' || exit 1
    [ "$(line 1)" = "It shows again once the terminal is that large." ] ||
      fail "too small: line 1 is '$(line 1)'"
    screen | grep -q '^Probe:' && fail "too small: a part of the screen shows beside the notice"
    keys p
    tm resize-window -t t -x 79 -y 40
    wait_for '^This terminal has 79 × 40 cells; the screen needs 80 × 25\.' || exit 1
    tm resize-window -t t -x 100 -y 24
    wait_for '^This terminal has 100 × 24 cells; the screen needs 80 × 25\.' || exit 1
    tm resize-window -t t -x 80 -y 25
    wait_for '^Seite 1: zweite Zeile$' || exit 1
    screen | grep -q 'This terminal' && fail "too small: the notice stays at 80 x 25"
    tm resize-window -t t -x 100 -y 40
    for i in $(seq 1 400); do
      [ "$(stty size -F "$(tm display -p -t t '#{pane_tty}')")" = "40 100" ] && break
      sleep 0.025
    done
    keys x x
    expect_end 0
    ;;
  stop)
    # A stop from outside gives the terminal back; continuing takes it again and redraws.
    # The program runs in a process group of its own that owns the terminal, as a shell with
    # job control starts it; only then does a stop signal stop it.
    start perl -e 'use POSIX; open(my $f, ">", shift) or die; print $f "$$\n"; close $f;
      setpgid(0, 0); $SIG{TTOU} = "IGNORE"; open(my $tty, "+<", "/dev/tty") or die;
      tcsetpgrp(fileno($tty), getpgrp()); $SIG{TTOU} = "DEFAULT"; exec @ARGV' \
      "$work/pid" "$probe" --terminal
    wait_for '^Probe:' || exit 1
    keys k
    pid=$(cat "$work/pid")
    state() { cut -d' ' -f3 "/proc/$pid/stat"; }
    kill -s TSTP "$pid"
    for i in $(seq 1 400); do
      [ "$(state)" = T ] && break
      sleep 0.025
    done
    [ "$(state)" = T ] || fail "the program did not stop"
    # Stopped, the terminal has its settings from before the program.
    stty -a -F "$(tm display -p -t t '#{pane_tty}')" >"$work/stty-stopped"
    cmp -s "$work/stty-before" "$work/stty-stopped" ||
      fail "terminal settings while stopped differ from those before the program"
    kill -s CONT "$pid"
    keys F12
    wait_for '^0 134$' || exit 1
    keys q
    expect_end 0
    ;;
  stop-orphaned)
    # Started without job control, the program cannot stop (nobody could continue it): a stop
    # signal leaves it running with the terminal still its own, keys arriving as before.
    start sh -c 'echo $$ > "$0"; exec "$1" --terminal' "$work/pid" "$probe"
    wait_for '^Probe:' || exit 1
    keys k
    kill -s TSTP "$(cat "$work/pid")"
    keys F12 x
    wait_for '^120$' || exit 1
    [ "$(screen | grep -c -x '0 134')" = 1 ] || fail "F12 did not arrive as one key"
    screen | grep -q '\^\[' && fail "keys were echoed: the terminal is not raw"
    keys q
    expect_end 0
    ;;
  animation)
    # Pacing by the retrace and the frame clock, with key polls: it runs, and a key ends it.
    start "$probe" --terminal
    wait_for '^Probe:' || exit 1
    keys a
    wait_for '^frames=[1-9][0-9]' || exit 1
    keys x
    expect_end 0
    ;;
  pause)
    # Pause (CSI P, as the Linux console sends it) holds the program, pacing frame by frame,
    # and its clock until the next key, which the program does not get (it would end the count
    # and be echoed as 121); the line below the text screen says so, and no CPU is used.
    start "$bin/window_probe" --terminal
    wait_for '^window_probe' || exit 1
    keys p
    wait_for '^paced [1-9]' || exit 1
    sleep 0.3
    tm send-keys -t t -H 1b 5b 50
    wait_for '^window_probe - paused' || exit 1
    paused=$(screen | sed -nE 's/^paced ([0-9]+).*/\1/p')
    program=$(pgrep -n -f "$bin/window_probe --terminal")
    before=$(awk '{ print $14 + $15 }' "/proc/$program/stat")
    sleep 1.5
    used=$(($(awk '{ print $14 + $15 }' "/proc/$program/stat") - before))
    [ "$used" -le 5 ] || fail "the paused program used $used ticks of CPU in 1.5 s"
    [ "$(screen | sed -nE 's/^paced ([0-9]+).*/\1/p')" = "$paused" ] ||
      fail "the count went on in the pause"
    keys y
    for i in $(seq 1 400); do screen | grep -q 'paused' || break; sleep 0.025; done
    screen | grep -q 'paused' && fail "the pause line stayed"
    sleep 0.5
    keys q
    expect_end 0
    resumed=$(screen | sed -nE 's/^paced ([0-9]+).*/\1/p')
    # 0.5 s after the pause and the keys' way through tmux: far below the 90 frames that the
    # 1.5 s of the pause alone would have added.
    if [ -z "$resumed" ] || [ $((resumed - paused)) -ge 80 ]; then
      fail "the clock ran on in the pause: $paused frames before it, $resumed at the end"
    fi
    screen | grep -q 121 && fail "the key that ended the pause reached the program"
    ;;
  whole-frames)
    # vga_scroll's steps as the terminal shows them, captured: every frame is one that the
    # headless run's {shot:}s took, never a step half drawn.
    mkdir -p "$work/shots"
    script="{frames:30}a"
    for ((i = 0; i < 90; i++)); do script+="{shot:$work/shots/$i.png}{frames:1}"; done
    "$bin/vga_scroll" --headless --keys "${script}b" >/dev/null 2>&1 || fail "the headless run"
    start "$bin/vga_scroll" --terminal --keys '{frames:30}a{frames:80}b' --capture "$work/capture.gif"
    expect_end 0
    /usr/bin/python3 "$here/whole_frames.py" "$work/capture.gif" "$work/shots" 15 ||
      fail "frames shown in the middle of a drawing"
    ;;
  auto)
    # Without a display but in a terminal, the terminal front end is chosen by itself.
    start env -u DISPLAY -u WAYLAND_DISPLAY "$probe"
    wait_for '^Probe:' || exit 1
    keys k F3 q
    wait_for '^0 61$' || exit 1
    expect_end 0
    ;;
  no-terminal)
    # Asked for without a terminal, it says so instead of starting.
    "$probe" --terminal </dev/null >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" = 2 ] || fail "exit status $status without a terminal"
    grep -q -- '--terminal needs a terminal' "$work/err" || fail "no clear message: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "output without a terminal: $(cat -v "$work/out")"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "ok"
