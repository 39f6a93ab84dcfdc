#!/usr/bin/env bash
# The real program when it cannot run: without a display it fails at once
# with one line on stderr and writes nothing more; a second copy says the
# game is already running. The single-instance lock: one per user in /tmp,
# whatever $XDG_RUNTIME_DIR says, and one in $XDG_RUNTIME_DIR as well when
# that is an absolute path; another user's lock file neither stops the game
# nor lets it run twice. The rows that look at or plant lock files in /tmp
# get a private /tmp for that.
# Usage: no_display_test.sh <run dir> <build dir>
set -uo pipefail
RUN_DIR=$(cd "$1" && pwd)
GAME=$RUN_DIR/treatfever
source "$(dirname "$0")/support/checks.sh"
checks_begin nodisplay 1024x768x24
chmod 755 "$WORK"

# A run folder: pictures and sounds linked, data/ made.
run_folder() {
    link_run_folder "$RUN_DIR" "$WORK/$1" && echo "$WORK/$1"
}
listing() { (cd "$1" && find . -printf '%p %s %T@\n' | sort); }
wait_running() { wait_files "$1" tmp_bg.ptg tmp_ws.ptg; }

# private_tmp <name>: a fresh folder to stand in for /tmp. "${IN_TMP[@]}"
# <folder> <command...> runs the command (in the current folder) with that
# folder mounted over /tmp, in a mount namespace of its own, so that what it
# leaves in /tmp is found there. X is still reached through its abstract
# socket. Nothing under the real /tmp can be named there (this folder, or a
# build that lives in /tmp), so the program runs as ./treatfever, a copy in
# its run folder, reached through the current folder. Needs root;
# PRIVATE_TMP_SKIP says why not.
PRIVATE_TMP_SKIP=
if [ "$(id -u)" -ne 0 ] || ! unshare --mount true 2>/dev/null; then
    PRIVATE_TMP_SKIP="cannot mount a private /tmp (needs root and unshare)"
fi
private_tmp() {
    mkdir -m 1777 "$WORK/$1" && echo "$WORK/$1"
}
IN_TMP=(unshare --mount --propagation private sh -c 'mount --bind "$0" /tmp && exec "$@"')

# 1. No display: unset, or one that does not answer; with and without a
# runtime folder (without one libwayland would complain on its own).
printf '[settings]\r\nfullscreen=0\r\ndebugparams=0\r\n' >"$WORK/init.ini"
N=$(run_folder none)
cp "$WORK/init.ini" "$N/data/init.ini"
cp "$GAME" "$N/"
before=$(listing "$N")
for setting in "-u DISPLAY" "DISPLAY=:999" "-u DISPLAY -u XDG_RUNTIME_DIR" "DISPLAY=:999 WAYLAND_DISPLAY=wayland-99"; do
    runner=()
    if [[ $setting == *XDG_RUNTIME_DIR* ]]; then
        if [ -n "$PRIVATE_TMP_SKIP" ]; then echo "SKIP [$setting]: $PRIVATE_TMP_SKIP"; continue; fi
        runner=("${IN_TMP[@]}" "$(private_tmp no-display-tmp)")
    fi
    (cd "$N" && exec "${runner[@]}" env $setting ./treatfever >"$WORK/out" 2>"$WORK/err") &
    pid=$!
    wait_exit $pid 5
    [ "$STATUS" = 255 ] || fail "[$setting]: exit status $STATUS, expected 255 within 5 s"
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

# 3. The lock outside $XDG_RUNTIME_DIR, in one private /tmp for all rows.
LOCK_ROWS_SKIP=$PRIVATE_TMP_SKIP
[ -n "$LOCK_ROWS_SKIP" ] || command -v setpriv >/dev/null || LOCK_ROWS_SKIP="no setpriv to run as user 65534"
if [ -n "$LOCK_ROWS_SKIP" ]; then
    echo "SKIP lock rows: $LOCK_ROWS_SKIP"
    checks_end "all no-display checks passed"
fi
T=$(private_tmp tmp)
PIDS=()
cleanup_lock_rows() {
    local pid
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    checks_cleanup
}
trap cleanup_lock_rows EXIT

# lock_game <label> <self|nobody> <env setting...>: the game in the run
# folder $WORK/<label> (owned by the user it runs as) with the private /tmp,
# in the background; adds it to PIDS.
lock_game() {
    local label=$1 user=$2 dir runner=()
    shift 2
    dir=$(run_folder "$label")
    cp "$GAME" "$dir/"
    if [ "$user" = nobody ]; then
        runner=(setpriv --reuid=65534 --regid=65534 --clear-groups)
        chown -hR 65534:65534 "$dir"
    fi
    (cd "$dir" && exec "${IN_TMP[@]}" "$T" env "$@" "${runner[@]}" ./treatfever 2>"$dir.err") &
    PIDS+=($!)
}
lock_runs() {  # as lock_game; the copy must run
    lock_game "$@"
    wait_running "$WORK/$1" || fail "$1: did not run: $(cat "$WORK/$1.err")"
}
lock_refused() {  # as lock_game; the copy must be refused at once
    lock_game "$@"
    wait_exit "${PIDS[-1]}"
    unset 'PIDS[-1]'
    [ "$STATUS" = 255 ] && grep -q "already running" "$WORK/$1.err" ||
        fail "$1: exit status $STATUS, expected 255 and the one line: $(cat "$WORK/$1.err")"
}
# Ends every copy started so far with SIGTERM; each must end with status 0.
lock_end_all() {
    local pid
    for pid in "${PIDS[@]}"; do
        kill "$pid" 2>/dev/null
        wait_exit "$pid" 5
        [ "$STATUS" = 0 ] || fail "$1: a copy ended with $STATUS"
    done
    PIDS=()
}
lock_file_is() {  # name in /tmp, "<mode> <user id>"
    local got
    got=$(stat -c '%a %u' "$T/$1" 2>/dev/null)
    [ "$got" = "$2" ] || fail "/tmp/$1 is '$got', expected mode and owner '$2'"
}

# A copy started with $XDG_RUNTIME_DIR and one without it (from cron, su or
# an ssh shell) in the same run folder, in either order: the second is
# refused, so that the two never save over each other's high scores. The
# runtime folder lies in the private /tmp, where the copies can reach it.
# Each order in a fresh run folder, where no picture of the last one stands
# (a copy in a private /tmp cannot name its folder to remove them).
mkdir -m 700 "$T/runtime"
for order in "with without" "without with"; do
    S=$(run_folder "same-${order// /-}")
    cp "$GAME" "$S/"
    n=0
    for copy in $order; do
        setting=(-u XDG_RUNTIME_DIR)
        [ "$copy" = with ] && setting=(XDG_RUNTIME_DIR=/tmp/runtime)
        (cd "$S" && exec "${IN_TMP[@]}" "$T" env "${setting[@]}" ./treatfever 2>"$WORK/same-$copy.err") &
        PIDS+=($!)
        n=$((n + 1))
        if [ $n = 1 ]; then
            wait_running "$S" || fail "$copy first: did not run: $(cat "$WORK/same-$copy.err")"
            continue
        fi
        wait_exit "${PIDS[-1]}"
        unset 'PIDS[-1]'
        [ "$STATUS" = 255 ] && grep -q "already running" "$WORK/same-$copy.err" ||
            fail "$copy second: exit status $STATUS, expected 255 and the one line: $(cat "$WORK/same-$copy.err")"
    done
    lock_end_all "$order"
done
[ -f "$T/runtime/TREAT_FEVER.lock" ] || fail "no lock file in the runtime folder"
rm -f "$T/TREAT_FEVER-0.lock"   # the rows below see it made afresh

# Without $XDG_RUNTIME_DIR, or with a relative one (invalid by the XDG rules;
# it would put the lock in the run folder): one lock per user in /tmp.
lock_runs unset self -u XDG_RUNTIME_DIR
lock_file_is TREAT_FEVER-0.lock "600 0"
lock_refused unset-again self -u XDG_RUNTIME_DIR
mkdir -p "$WORK/relative/runtime"
lock_refused relative self XDG_RUNTIME_DIR=runtime
[ -z "$(ls -A "$WORK/relative/runtime")" ] ||
    fail "relative: the lock is in the run folder: $(ls -A "$WORK/relative/runtime")"

# Another user meanwhile: a lock of its own, one copy only, whether the
# first user's copy runs or only its lock file is left.
lock_runs nobody nobody -u XDG_RUNTIME_DIR
lock_file_is TREAT_FEVER-65534.lock "600 65534"
lock_refused nobody-again nobody -u XDG_RUNTIME_DIR
lock_end_all "two users"
lock_runs nobody-left-over nobody -u XDG_RUNTIME_DIR
lock_refused nobody-left-over-again nobody -u XDG_RUNTIME_DIR
lock_end_all "a left-over lock"

# A lock file another user made for everyone (mode 0666) and holds, at the
# old shared name and at this user's own: the game passes it over and
# starts without a lock, so that a second copy starts too.
rm -f "$T"/*.lock
for name in TREAT_FEVER.lock TREAT_FEVER-65534.lock; do
    : >"$T/$name" && chmod 666 "$T/$name"
done
(exec 8<>"$T/TREAT_FEVER.lock" 9<>"$T/TREAT_FEVER-65534.lock" && flock 8 && flock 9 && exec sleep 600) &
OTHER_PID=$!
for _ in $(seq 100); do flock -n "$T/TREAT_FEVER-65534.lock" true || break; sleep 0.05; done
lock_runs held nobody -u XDG_RUNTIME_DIR
lock_runs held-again nobody -u XDG_RUNTIME_DIR
lock_end_all "another user's held lock"

checks_end "all no-display and lock checks passed"
