#!/usr/bin/env bash
# The real program under Xvfb, resetting the high scores on the score page
# (menu, Down, Z, R, Y) while the system works against the save, and leaving
# a run folder that was moved while it ran:
#  - in a data/ that takes no new file the in-place save's flush fails
#    (strace injects EIO into fsync): the old bytes are put back, and the
#    reset ends the game as a failed write does;
#  - a symlink to a folder, a symlink to a FIFO, a device node at score.psf:
#    the reset cannot open it, ends the game, and the thing stays as it was;
#  - root resets a file of another user and group, a player of the file's
#    group resets one of another user: the owner and group stay where the
#    system allows (root both, the player the group);
#  - a save killed at its flush leaves a write-only temporary file (as
#    write-only as score.psf); the next save clears it away;
#  - the close after the new file is renamed in place fails (strace injects
#    EIO into it): the reset has happened and the game plays on;
#  - the run folder moved (mv) while the game runs: Esc still removes both
#    temporary pictures from it.
# Every game ends with exit status 0.
# Usage: score_file_test.sh <run dir> <build dir>
set -uo pipefail
RUN_DIR=$(cd "$1" && pwd)
source "$(dirname "$0")/support/checks.sh"
checks_begin scorefile 640x480x24
chmod 755 "$WORK"

SETTINGS=$'[settings]\r\nfullscreen=0\r\ndebugparams=0\r\n'
SCORES=$'[score]\r\n1st=300\r\n2nd=200\r\n3rd=100'
ZEROS=$'[score]\r\n1st=0\r\n2nd=0\r\n3rd=0'
OTHER_USER=4242
SHARED_GROUP=4343

ROOT=
[ "$(id -u)" -eq 0 ] && ROOT=1
command -v strace >/dev/null || give_up "strace is missing (scripts/setup installs it)"

# new_folder <label>: a run folder of its own, $D, with the settings file and
# a table of 300, 200, 100.
new_folder() {
    D=$WORK/$1
    link_run_folder "$RUN_DIR" "$D"
    printf '%s' "$SETTINGS" >"$D/data/init.ini"
    printf '%s' "$SCORES" >"$D/data/score.psf"
}
# give_folder <user id>: the run folder and its files to that user (root only).
give_folder() {
    chown -hR "$1:$1" "$D"
}

# launch <label> <user> [wrapper...]: the game in $D, as the present user
# ("self"), as user 65534 ("nobody") or as user 65534 in the shared group
# ("player"), under the wrapper (strace) if any; sets GAME_PID and WIN once
# its window shows. Its single-instance lock lives in a folder of its own.
launch() {
    local label=$1 user=$2 runtime=$WORK/$1-runtime
    shift 2
    local runner=()
    mkdir -m 700 "$runtime"
    if [ -n "$ROOT" ]; then
        case $user in
            nobody) runner=(setpriv --reuid=65534 --regid=65534 --clear-groups) ;;
            player) runner=(setpriv --reuid=65534 --regid=65534 --groups="$SHARED_GROUP") ;;
        esac
        [ "$user" = self ] || chown 65534:65534 "$runtime"
    fi
    (cd "$D" && XDG_RUNTIME_DIR=$runtime exec "${runner[@]}" "$@" "$RUN_DIR/treatfever" \
        >"$WORK/$label.out" 2>"$WORK/$label.err") &
    GAME_PID=$!
    WIN=$(x_window '^TREAT FEVER$') || fail "$label: no window"
}

press() {  # key [seconds held]
    x_hold "$1" "${2:-0.08}"
}

# reset <label>: on the menu, to the score page, R, then Y.
reset() {
    x_screen_lit "$GAME_PID" 10 || fail "$1: the start-up did not reach the logo"
    xdotool windowfocus "$WIN" 2>/dev/null
    sleep 4.5                   # the logo, then the menu fades in
    press Down; sleep 0.4
    press z; sleep 1.5          # fade out, the score page fades in
    press r; sleep 0.6
    press y
}

# Once the game ended (STATUS set): its status, and no temporary picture left.
ended() {  # label, folder
    GAME_PID=
    [ "$STATUS" = 0 ] || fail "$1: exit status $STATUS, expected 0"
    local left
    left=$(cd "$2" && ls tmp_* 2>/dev/null)
    [ -z "$left" ] || fail "$1: left $left"
}
# The reset failed: the game ends by itself through its exit path.
ends_by_itself() {  # label
    wait_exit "$GAME_PID" 5
    ended "$1" "$D"
}
# The reset went through: the game plays on until Esc.
plays_on() {  # label
    sleep 1.5
    kill -0 "$GAME_PID" 2>/dev/null || fail "$1: the game ended after the reset"
    x_esc_until_exit "$WIN" "$GAME_PID"
    ended "$1" "$D"
}
holds() {  # label, file, expected bytes
    cmp -s "$2" <(printf '%s' "$3") || fail "$1: $(basename "$2") holds $(od -An -c "$2" | tr -s ' ' | head -c 120)"
}
temporary_files() {  # folder: the save's temporary files in it
    find "$1" -maxdepth 1 -name 'score.psf.*.tmp' -printf '%f %m\n'
}

# 1. In-place save whose flush fails. As user 65534 in a data/ it may not
# add to, so that the save can only rewrite score.psf itself.
label=inplace-flush-fails
new_folder "$label"
[ -n "$ROOT" ] && give_folder 65534
chmod 555 "$D/data"
launch "$label" nobody strace -f -o /dev/null --seccomp-bpf -e trace=fsync -e inject=fsync:error=EIO
reset "$label"
ends_by_itself "$label"
holds "$label" "$D/data/score.psf" "$SCORES"
[ -z "$(temporary_files "$D/data")" ] || fail "$label: left $(temporary_files "$D/data")"
echo "$label: done"

# 2. What is no regular file at score.psf is never replaced.
for thing in symlink-to-folder symlink-to-fifo device-node; do
    label=$thing
    if [ "$thing" = device-node ] && [ -z "$ROOT" ]; then
        echo "SKIP $label: a device node takes root to make"
        continue
    fi
    new_folder "$label"
    rm "$D/data/score.psf"
    mkdir "$D/outside"
    case $thing in
        symlink-to-folder) mkdir "$D/outside/folder" && ln -s "$D/outside/folder" "$D/data/score.psf" ;;
        symlink-to-fifo) mkfifo "$D/outside/fifo" && ln -s "$D/outside/fifo" "$D/data/score.psf" ;;
        device-node) mknod "$D/data/score.psf" c 1 3 ;;
    esac
    before=$(find "$D/data" "$D/outside" -printf '%p %y %m %l\n' | sort)
    launch "$label" self
    reset "$label"
    ends_by_itself "$label"
    after=$(find "$D/data" "$D/outside" -printf '%p %y %m %l\n' | sort)
    [ "$before" = "$after" ] || fail "$label: changed:
$(diff <(echo "$before") <(echo "$after") | sed 's/^/    /')"
    echo "$label: done"
done

# 3. Owner and group. Root keeps both; a player of the file's group keeps
# the group and becomes the owner. Each row: who resets (self: root, or a
# player of the group in a run folder of their own), the mode, and the
# owner the file has afterwards.
owner_row() {  # label, user, mode, owner after
    local label=$1 got
    new_folder "$label"
    [ "$2" = self ] || give_folder 65534
    chown "$OTHER_USER:$SHARED_GROUP" "$D/data/score.psf"
    chmod "$3" "$D/data/score.psf"
    launch "$label" "$2"
    reset "$label"
    plays_on "$label"
    holds "$label" "$D/data/score.psf" "$ZEROS"
    got=$(stat -c '%u:%g %a' "$D/data/score.psf")
    [ "$got" = "$4:$SHARED_GROUP $3" ] || fail "$label: score.psf is $got, expected $4:$SHARED_GROUP $3"
    echo "$label: done"
}
if [ -n "$ROOT" ]; then
    owner_row root-keeps-owner self 640 "$OTHER_USER"
    owner_row player-keeps-group player 664 65534
else
    echo "SKIP owner and group: files of other users take root to make"
fi

# 4. A save of a write-only score.psf killed at its flush, then the next
# save. As user 65534, who cannot read the leftover.
label=write-only-leftover
new_folder "$label"
chmod 200 "$D/data/score.psf"
[ -n "$ROOT" ] && give_folder 65534
launch "$label-killed" nobody strace -f -o /dev/null -e trace=fsync -e inject=fsync:signal=KILL
reset "$label-killed"
wait_exit "$GAME_PID" 5
GAME_PID=
[ "$STATUS" = 137 ] || fail "$label: the killed save ended with $STATUS, expected 137 (SIGKILL)"
left=$(temporary_files "$D/data")
[ "$(echo "$left" | cut -d' ' -f2)" = 200 ] || fail "$label: the killed save left '$left', expected one file of mode 200"
launch "$label" nobody
reset "$label"
plays_on "$label"
[ -z "$(temporary_files "$D/data")" ] || fail "$label: left $(temporary_files "$D/data")"
holds "$label" "$D/data/score.psf" "$ZEROS"
[ "$(stat -c %a "$D/data/score.psf")" = 200 ] || fail "$label: score.psf is no longer write-only"
echo "$label: done"

# 5. The close after the rename fails: the new file is in place, so the
# reset has happened.
label=close-fails-after-rename
new_folder "$label"
launch "$label" self strace -f -o /dev/null -P "$D/data/score.psf" -e trace=close -e inject=close:error=EIO
reset "$label"
plays_on "$label"
holds "$label" "$D/data/score.psf" "$ZEROS"
[ -z "$(temporary_files "$D/data")" ] || fail "$label: left $(temporary_files "$D/data")"
echo "$label: done"

# 6. The run folder moved while the game runs.
label=run-folder-moved
new_folder "$label"
launch "$label" self
wait_files "$D" tmp_bg.ptg tmp_ws.ptg || fail "$label: not running"
mv "$D" "$D-moved"
D=$D-moved
sleep 0.3
x_esc_until_exit "$WIN" "$GAME_PID"
ended "$label" "$D"
echo "$label: done"

checks_end "all score-file checks passed"
