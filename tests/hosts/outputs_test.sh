#!/usr/bin/env bash
# What whole programs do with the files they are given, headless: a session refused for one
# of them leaves every file as it was, two outputs of one file are refused, a write that fails
# leaves the old file, and SIGTERM, SIGINT and SIGHUP end the session with its files whole
# (the export's rows, a closed GIF, the final snapshot) and the status 128 + the signal's
# number.
#
# usage: outputs_test.sh BIN_DIR SCRATCH_DIR
set -u
bin=$(cd "$1" && pwd)
dir=$2
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir" || exit 2

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# The files of the folder, hidden ones too, with their contents' checksums.
listing() { find . -maxdepth 1 -type f -printf '%f\n' | sort | while read -r f; do echo "$f $(cksum <"$f")"; done; }

# refused NAME STATUS MESSAGE PROGRAM ARGS...: the program ends with STATUS and MESSAGE on
# standard error, and no file of the folder has changed or been added.
refused() {
  local name=$1 expected=$2 message=$3 program=$4
  shift 4
  local before after status
  before=$(listing)
  env -u DISPLAY -u WAYLAND_DISPLAY "$bin/$program" "$@" </dev/null >/dev/null 2>../err.txt
  status=$?
  after=$(listing)
  if [ "$status" != "$expected" ]; then
    fail "$name: exit $status, not $expected: $(cat ../err.txt)"
  elif ! grep -qF -- "$message" ../err.txt; then
    fail "$name: the message is $(cat ../err.txt)"
  elif [ "$before" != "$after" ]; then
    fail "$name: the files changed: $(diff <(echo "$before") <(echo "$after"))"
  else
    pass "$name: refused, every file as it was"
  fi
}

mkdir refusals
cd refusals || exit 2

echo keep >keep.csv
echo keep >same.gif
echo keep >x.png
ln -s keep.csv alias.txt

refused "export without a display" 2 "; run with --headless" gain_loop --export keep.csv
refused "capture and record in one file" 2 "--capture same.gif and --record same.gif are the same file" \
  vga_boxes --headless --capture same.gif --record same.gif
refused "export and record in one file" 2 "--export keep.csv and --record keep.csv are the same file" \
  gain_loop --headless --export keep.csv --record keep.csv
refused "record and final snapshot in one file" 2 "--final-snap x.png and --record x.png are the same file" \
  vga_boxes --headless --record x.png --final-snap x.png
refused "one file through another name" 2 "--export ./keep.csv and --record alias.txt are the same file" \
  gain_loop --headless --export ./keep.csv --record alias.txt
refused "a script snapshot into the record" 2 "--record x.png and {snap:} x.png are the same file" \
  vga_boxes --headless --record x.png --keys '{snap:x.png}'
refused "an export into a missing folder" 2 "gone/run.csv: No such file or directory" \
  gain_loop --headless --export gone/run.csv --record keep.csv
cd .. || exit 2

# ---- A snapshot that cannot be written whole (past the file size limit) leaves the old file,
# ---- and the session says so with status 2.
echo old >big.png
(ulimit -f 1 && exec "$bin/vga_boxes" --headless --keys '{frames:400}x' --final-snap big.png) \
  >/dev/null 2>err.txt
status=$?
if [ "$status" = 2 ] && [ "$(cat big.png)" = old ] && grep -q "big.png: File too large" err.txt &&
  [ -z "$(find . -name '.big.png*')" ]; then
  pass "a snapshot past the size limit leaves the old file"
else
  fail "size limit: exit $status, big.png $(head -c 20 big.png | od -c | head -1), $(cat err.txt)"
fi

# ---- Signals: the program computes or animates when the signal comes.
# whole_rows FILE: every line after the header is a comment or five fields, the last line ends.
whole_rows() {
  [ "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" = '\n' ] &&
    awk -F, 'NR > 1 && !/^#/ && (NF != 5 || $5 == "") { exit 1 }' "$1"
}
# closed_gif FILE: the file ends with the GIF trailer.
closed_gif() { [ "$(head -c 6 "$1")" = GIF89a ] && [ "$(tail -c 1 "$1" | od -An -tx1 | tr -d ' ')" = 3b ]; }

# await_part DIR NAME: until the temporary file of NAME in DIR holds some bytes (at most 20 s).
await_part() {
  local i
  for ((i = 0; i < 400; i++)); do
    [ -n "$(find "$1" -name ".$2.*.part" -size +8k 2>/dev/null)" ] && return 0
    sleep 0.05
  done
  return 1
}

# A shell without job control starts its background programs ignoring SIGINT: they get the
# signals' default dispositions back first.
for sig in TERM:143 INT:130 HUP:129; do
  name=${sig%%:*}
  expected=${sig##*:}
  rm -rf "sig-$name"
  mkdir "sig-$name"
  echo old >"sig-$name/run.csv"
  # A long run of small steps, so that the signal comes while the rows are written.
  env --default-signal "$bin/gain_loop" --headless --keys "0.00001{Enter}100{Enter}1{Enter}sj" \
    --export "sig-$name/run.csv" --final-snap "sig-$name/end.png" >/dev/null 2>&1 &
  pid=$!
  await_part "sig-$name" run.csv || fail "SIG$name: the export never began"
  # Under its final name the old file stays until the end.
  [ "$(cat "sig-$name/run.csv")" = old ] || fail "SIG$name: the old export is gone while writing"
  kill -s "$name" "$pid"
  wait "$pid"
  status=$?
  rows=$(wc -l <"sig-$name/run.csv")
  if [ "$status" = "$expected" ] && whole_rows "sig-$name/run.csv" && [ "$rows" -gt 100 ] &&
    [ "$rows" -lt 10000000 ] && [ -s "sig-$name/end.png" ] &&
    [ -z "$(find "sig-$name" -name '.*.part')" ]; then
    pass "SIG$name during --export: exit $expected, whole rows, the final snapshot written"
  else
    fail "SIG$name during --export: exit $status, $rows rows; $(tail -c 60 "sig-$name/run.csv")"
  fi
  rm -f "sig-$name/run.csv"

  env --default-signal "$bin/vga_boxes" --headless --keys '{frames:100000}x' \
    --capture "sig-$name/boxes.gif" --final-snap "sig-$name/boxes.png" >/dev/null 2>&1 &
  pid=$!
  await_part "sig-$name" boxes.gif || fail "SIG$name: the capture never began"
  kill -s "$name" "$pid"
  wait "$pid"
  status=$?
  if [ "$status" = "$expected" ] && closed_gif "sig-$name/boxes.gif" && [ -s "sig-$name/boxes.png" ]; then
    pass "SIG$name during --capture: exit $expected, the GIF closed"
  else
    fail "SIG$name during --capture: exit $status, $(ls -la "sig-$name")"
  fi
done

# ---- Started ignoring a signal (as under nohup), the program keeps ignoring it; a signal it
# ---- takes still ends it.
(trap '' HUP && exec "$bin/vga_boxes" --headless --keys '{frames:1000000}x' --final-snap nohup.png) \
  >/dev/null 2>&1 &
pid=$!
sleep 0.2
kill -s HUP "$pid"
sleep 0.3
if kill -0 "$pid" 2>/dev/null; then
  pass "an ignored SIGHUP stays ignored"
else
  fail "the program ended at an ignored SIGHUP"
fi
kill -s TERM "$pid"
wait "$pid"
status=$?
[ "$status" = 143 ] && [ -s nohup.png ] || fail "SIGTERM after an ignored SIGHUP: exit $status"

echo "$failures failures"
[ "$failures" -eq 0 ]
