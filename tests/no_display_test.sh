#!/usr/bin/env bash
# The real program when it cannot run: without a display it fails at once
# with one line on stderr and writes nothing more; a second copy says the
# game is already running.
# Usage: no_display_test.sh <run dir> <build dir>
set -uo pipefail
RUN_DIR=$(cd "$1" && pwd)
GAME=$RUN_DIR/treatfever
source "$(dirname "$0")/support/checks.sh"
checks_begin nodisplay

export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
xvfb_start 1024x768x24 || give_up "Xvfb did not start"

# A run folder: pictures and sounds linked, data/ made.
run_folder() {
    link_run_folder "$RUN_DIR" "$WORK/$1" && echo "$WORK/$1"
}
listing() { (cd "$1" && find . -printf '%p %s %T@\n' | sort); }

wait_running() { wait_files "$1" tmp_bg.ptg tmp_ws.ptg; }

# 1. No display: unset, or one that does not answer; with and without a
# runtime folder (without one libwayland would complain on its own).
printf '[settings]\r\nfullscreen=0\r\ndebugparams=0\r\n' >"$WORK/init.ini"
N=$(run_folder none)
cp "$WORK/init.ini" "$N/data/init.ini"
before=$(listing "$N")
for setting in "-u DISPLAY" "DISPLAY=:999" "-u DISPLAY -u XDG_RUNTIME_DIR" "DISPLAY=:999 WAYLAND_DISPLAY=wayland-99"; do
    (cd "$N" && exec env $setting "$GAME" >"$WORK/out" 2>"$WORK/err") &
    pid=$!
    wait_exit $pid 5
    if [ "$STATUS" != 255 ]; then
        fail "[$setting]: exit status $STATUS, expected 255 within 5 s"
    elif grep -q "already running" "$WORK/err"; then
        echo "SKIP [$setting]: another copy holds the shared lock in /tmp"
        continue
    fi
    [ "$(wc -l <"$WORK/err")" = 1 ] || fail "[$setting]: stderr is not one line: $(cat "$WORK/err")"
    grep -q "no display found" "$WORK/err" || fail "[$setting]: stderr does not say so: $(cat "$WORK/err")"
    [ -s "$WORK/out" ] && fail "[$setting]: printed on stdout: $(cat "$WORK/out")"
    [ "$(listing "$N")" = "$before" ] || fail "[$setting]: the run folder changed: $(listing "$N")"
done
grep -q "DISPLAY=:999" "$WORK/err" || fail "the line does not name the display tried: $(cat "$WORK/err")"

# A fresh folder without a display: the settings are read (and written)
# before the platform starts, so data/init.ini is all that it leaves.
F=$(run_folder fresh)
(cd "$F" && exec env -u DISPLAY "$GAME" 2>/dev/null)
STATUS=$?
[ "$STATUS" = 255 ] || fail "fresh folder: exit status $STATUS"
left=$(cd "$F" && find . -type f | sort | tr '\n' ' ')
[ "$left" = "./data/init.ini " ] || fail "fresh folder: left $left"
cmp -s "$F/data/init.ini" "$WORK/init.ini" || fail "fresh folder: data/init.ini is not the default"

# 2. The display back: the game runs, a second copy says it is already
# running, Esc held ends the first.
(cd "$N" && exec "$GAME" 2>/dev/null) &
GAME_PID=$!
WIN=$(x_window '^TREAT FEVER$') || fail "normal start: no window"
wait_running "$N" || fail "normal start: not running"
(cd "$N" && exec timeout 10 "$GAME" >"$WORK/out" 2>"$WORK/err")
STATUS=$?
[ "$STATUS" = 255 ] || fail "second copy: exit status $STATUS"
[ "$(wc -l <"$WORK/err")" = 1 ] && grep -q "already running" "$WORK/err" ||
    fail "second copy: stderr is not the one line: $(cat "$WORK/err")"
kill -0 "$GAME_PID" 2>/dev/null || fail "the first copy ended when the second started"
x_esc_until_exit "$WIN" "$GAME_PID"
GAME_PID=
[ "$STATUS" = 0 ] || fail "Esc held: exit status $STATUS"

checks_end "all no-display checks passed"
