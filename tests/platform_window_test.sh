#!/usr/bin/env bash
# The real window under Xvfb: the presented picture on the X screen, held
# keys, closing the window, and the single-instance lock.
# Usage: platform_window_test.sh <run dir> <build dir>
set -euo pipefail
BUILD=$(cd "$2" && pwd)
PROBE=$BUILD/window_probe
source "$(dirname "$0")/support/checks.sh"
checks_begin window 640x480x24
TITLE="TF window test $$"
remove_tmp_lock "$TITLE"

# wait_for <file> <regex>: up to 10 s for a line matching the regex.
wait_for() {
  for _ in $(seq 200); do grep -Eq "$2" "$1" && return 0; sleep 0.05; done
  give_up "no '$2' in $1"
}
# wait_last <file> <regex>: up to 10 s for the last line to match.
wait_last() {
  for _ in $(seq 200); do tail -n 1 "$1" | grep -Eq "$2" && return 0; sleep 0.05; done
  give_up "last line of $1 is not '$2'"
}
start_probe() {   # start_probe <name>: runs in the background, waits for READY
  "$PROBE" "$TITLE" "$WORK/$1.bmp" 60 >"$WORK/$1.out" 2>"$WORK/$1.err" &
  PROBE_PID=$!
  PIDS+=($PROBE_PID)
  wait_for "$WORK/$1.out" '^READY$'
}

start_probe first
WINDOW=$(x_window "^$TITLE\$") || give_up "no window titled '$TITLE'"

# The picture on the screen is the back buffer, pixel for pixel.
sleep 0.3
import -window root "$WORK/shot.png"
DIFF=$(compare -metric AE "$WORK/first.bmp" "$WORK/shot.png" null: 2>&1 || true)
[ "$DIFF" = "0" ] || give_up "screenshot differs from the presented picture in $DIFF pixels"

# Held keys reach IsKeyDown by their scan codes (Z also as pad button 1).
xdotool mousemove 320 240
xdotool windowfocus "$WINDOW" 2>/dev/null || true
for pair in Escape:1 r:19 y:21 p:25 z:44 x:45 n:49 F1:59 Up:200 Left:203 Right:205 Down:208; do
  key=${pair%%:*}
  code=${pair##*:}
  xdotool keydown "$key"
  wait_last "$WORK/first.out" "^KEYS $code( pad1)?\$"
  xdotool keyup "$key"
  wait_last "$WORK/first.out" "^KEYS\$"
done
grep -q '^KEYS 44 pad1$' "$WORK/first.out" || give_up "Z did not merge into pad button 1"

# A second copy cannot start while the first runs.
set +e
"$PROBE" "$TITLE" "$WORK/second.bmp" 5 >"$WORK/second.out" 2>&1
rc=$?
set -e
[ $rc -eq 3 ] || give_up "second copy: exit $rc, expected 3 (StartLibrary -1)"

# Closing the window: PumpMessages reports it, and keeps reporting it.
FIRST_PID=$PROBE_PID
x_close "$BUILD" "$WINDOW" || give_up "could not send the close message"
set +e
wait "$FIRST_PID"
rc=$?
set -e
[ $rc -eq 0 ] || give_up "closed probe: exit $rc"
grep -q '^CLOSED$' "$WORK/first.out" || give_up "close not reported"

# A killed copy leaves no lock behind.
start_probe third
kill -9 "$PROBE_PID"
wait "$PROBE_PID" 2>/dev/null || true
start_probe fourth
x_close "$BUILD" "$(x_window "^$TITLE\$")" || give_up "could not close the fourth probe"
wait "$PROBE_PID" || give_up "fourth probe did not end cleanly"
checks_end "window test passed"
