#!/usr/bin/env bash
# The real program and what a person's system does to it while it runs:
# each quit signal (TERM, INT, HUP, QUIT), in front or in the background,
# ends it by its exit path with status 0; a signal ignored when it started
# stays ignored (under nohup, or started by a script's "cmd &"); a burst of
# quit signals still ends it with 0; a file-size limit below the size of its
# temporary pictures does not kill it; and when its X server goes away
# while its sound mixes it ends with Xlib's error line and status 1 and no
# crash, leaving no temporary picture behind.
# Usage: signals_test.sh <run dir> <build dir>
set -uo pipefail
RUN_DIR=$(cd "$1" && pwd)
GAME=$RUN_DIR/treatfever
source "$(dirname "$0")/support/checks.sh"
checks_begin signals 1024x768x24

# launch <label> [env option or wrapper...]: the game in a run folder of its
# own, $D, started by "env --default-signal" with them (--ignore-signal=...,
# or a command such as nohup that runs the game); sets GAME_PID and WIN once
# its window shows.
launch() {
    local label=$1
    shift
    D=$WORK/$label
    link_run_folder "$RUN_DIR" "$D"
    (cd "$D" && exec env --default-signal "$@" "$GAME" >"$D.out" 2>"$D.err") &
    GAME_PID=$!
    WIN=$(x_window '^TREAT FEVER$') || fail "$label: no window"
}
# start: as launch, then waits until it runs (both temporary pictures).
start() {
    launch "$@"
    wait_files "$D" tmp_bg.ptg tmp_ws.ptg || fail "$1: not running"
}
# Once the game ended (STATUS set): its status, and no temporary file left.
ends_with() {  # label, expected status
    GAME_PID=
    [ "$STATUS" = "$2" ] || fail "$1: exit status $STATUS, expected $2"
    local left
    left=$(cd "$D" && ls tmp_* data/*.tmp 2>/dev/null)
    [ -z "$left" ] || fail "$1: left $left"
}
esc_ends_it() {  # label
    x_esc_until_exit "$WIN" "$GAME_PID"
    ends_with "$1" 0
}
# Whether the game still runs $2 seconds after $1 was sent to it.
survives() {  # signals, seconds
    local s
    for s in $1; do kill -s "$s" "$GAME_PID"; done
    sleep "$2"
    kill -0 "$GAME_PID" 2>/dev/null
}
# The signals the game ignores now, by name.
ignored() {
    local mask s names=
    mask=$((16#$(sed -n 's/^SigIgn:\t//p' "/proc/$1/status")))
    for s in HUP INT QUIT TERM; do
        (((mask >> ($(kill -l "$s") - 1)) & 1)) && names+="$s "
    done
    echo "$names"
}

# 1. Each quit signal ends it by its exit path: in front, and while the
# window is in the background (the game waits for its return there).
for signal in TERM INT HUP QUIT; do
    for where in front background; do
        label="SIG$signal $where"
        start "$signal-$where"
        xdotool windowfocus "$WIN" 2>/dev/null
        if [ "$where" = background ]; then
            xlogo -geometry 100x100+0+0 2>/dev/null &
            OTHER_PID=$!
            other=$(x_window '^xlogo$') || fail "$label: no other window"
            sleep 0.2
            xdotool windowfocus "$other" 2>/dev/null
        fi
        sleep 0.3
        kill -s "$signal" "$GAME_PID"
        wait_exit "$GAME_PID" 3
        ends_with "$label" 0
        if [ -n "$OTHER_PID" ]; then kill "$OTHER_PID"; wait "$OTHER_PID" 2>/dev/null; OTHER_PID=; fi
    done
done

# 2. Signals ignored at the start stay ignored: under nohup a hang-up does
# not end it; started by a script's "cmd &" (INT and QUIT ignored) neither
# does. Esc still ends it.
start nohup nohup
[ "$(ignored "$GAME_PID")" = "HUP " ] || fail "nohup: ignores '$(ignored "$GAME_PID")', expected HUP only"
survives HUP 1 || fail "nohup: a hang-up ended it"
esc_ends_it nohup

start script-background --ignore-signal=INT,QUIT
[ "$(ignored "$GAME_PID")" = "INT QUIT " ] ||
    fail "cmd &: ignores '$(ignored "$GAME_PID")', expected INT and QUIT only"
survives "INT QUIT" 1 || fail "cmd &: SIGINT or SIGQUIT ended it"
esc_ends_it "cmd &"

# 3. A burst of quit signals, back to back for 2 s, on the menu (Z ends the
# logo): the first starts the exit path, the rest change nothing, however
# late in it they come.
start burst
xdotool windowfocus "$WIN" 2>/dev/null
x_hold z 1.0
sleep 1
end=$((${EPOCHREALTIME/./} + 2000000))
while ((${EPOCHREALTIME/./} < end)); do
    for s in TERM INT HUP QUIT; do kill -s "$s" "$GAME_PID" 2>/dev/null; done
done
wait_exit "$GAME_PID" 3
ends_with burst 0

# 4. A file-size limit below the size of the temporary pictures (921,654
# bytes): the pictures cannot be written, the game plays on without them.
launch fsize prlimit --fsize=102400
x_screen_lit "$GAME_PID" 10 || fail "fsize: the start-up did not reach the logo"
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || fail "fsize: ended by itself"
esc_ends_it fsize

# 5. Last, as it takes the X server: the server goes away under the running
# game, 5 s after its start, while a sound device (SDL's dummy driver)
# mixes. Xlib ends it with its error line and status 1, and with nothing
# else: a crash as the process ends (the mixing reading freed memory) must
# not pass for Xlib's exit. Under the address sanitizer, leak checking at
# the exit keeps the process up long enough for such a read to be caught
# (tests/support/lsan.supp: what it would report that is none of ours).
T0=$SECONDS
start display SDL_AUDIODRIVER=dummy "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1" \
    "LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")" && pwd)/support/lsan.supp:print_suppressions=0"
sleep $((T0 + 5 - SECONDS > 0 ? T0 + 5 - SECONDS : 0))
game_alive || fail "display gone: the game ended before the display went"
kill "$XVFB_PID"
wait_exit "$GAME_PID" 5
GAME_PID=
[ "$STATUS" = 1 ] || fail "display gone: exit status $STATUS, expected 1"
grep -Eq '^XIO: +fatal IO error|X connection to .* broken' "$D.err" || fail "display gone: no line of Xlib's"
if grep -Eq 'Sanitizer|runtime error|^ *#[0-9]+ 0x' "$D.err"; then
    fail "display gone: a report on the way out"
    head -n 30 "$D.err"
fi
left=$(cd "$D" && ls tmp_* 2>/dev/null)
[ -z "$left" ] || fail "display gone: left $left"

checks_end "all signal checks passed"
