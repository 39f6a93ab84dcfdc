# A private X server, the few X helpers and the run-folder helpers shared by
# the scripts that run the real program in a window: tests/*_test.sh and
# scripts/bench source this. Each caller calls xvfb_stop from its own EXIT
# trap.

XVFB_PID=
XVFB_DIR=
XVFB_SERVERS=()   # "<pid> <dir>" of every server started, for xvfb_stop

# private_game_lock <script> [args...]: runs the script again from the start,
# once, in a mount namespace of its own in which the game's per-user lock
# files, /tmp/TREAT_FEVER-<user id>.lock for root and for user 65534 (the
# player the scripts switch to), are fresh files of this run alone: a game
# played meanwhile, or another run of the tests, then does not count as the
# running copy, while the copies this run starts still count for each other.
# Everything else stays shared. The game takes that lock whatever
# XDG_RUNTIME_DIR says, so the private XDG_RUNTIME_DIR of xvfb_start cannot
# keep it apart. Needs root and unshare; elsewhere the script goes on at
# once with the users' own locks.
private_game_lock() {
    [ -z "${TF_PRIVATE_GAME_LOCK:-}" ] && [ "$(id -u)" -eq 0 ] && unshare --mount true 2>/dev/null ||
        return 0
    local binds=() uid shared own
    for uid in 0 65534; do
        shared=/tmp/TREAT_FEVER-$uid.lock
        [ -f "$shared" ] || (umask 077 && : >"$shared" && chown "$uid:$uid" "$shared") 2>/dev/null || return 0
        own=$(mktemp /tmp/treatfever-lock-XXXXXX) || return 0
        chown "$uid:$uid" "$own" || return 0
        binds+=("$own" "$shared")
    done
    export TF_PRIVATE_GAME_LOCK=1
    # The mount holds the file once it is bound: its name can go at once.
    exec unshare --mount --propagation private sh -c '
        while [ "$1" != -- ]; do mount --bind "$1" "$2"; rm -f "$1"; shift 2; done
        shift; exec bash "$@"' sh "${binds[@]}" -- "$@"
}

# xvfb_start <WxHxD>: starts Xvfb on a display it picks itself (-displayfd,
# so no race with other servers on the machine), exports DISPLAY, and waits
# until the server answers. Also exports a private XDG_RUNTIME_DIR, where the
# game keeps its single-instance lock, so that copies run elsewhere on this
# machine do not count as the running copy. Fails if the server never answers.
# Called again, it starts one more: XVFB_PID, XVFB_DIR, DISPLAY and
# XDG_RUNTIME_DIR are then the newest server's, and xvfb_stop stops them all.
xvfb_start() {
    XVFB_DIR=$(mktemp -d /tmp/treatfever-x-XXXXXX) || return 1
    mkdir -m 700 "$XVFB_DIR/runtime" || return 1
    export XDG_RUNTIME_DIR=$XVFB_DIR/runtime
    : >"$XVFB_DIR/display"
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$XVFB_DIR/display" >/dev/null 2>&1 &
    XVFB_PID=$!
    XVFB_SERVERS+=("$XVFB_PID $XVFB_DIR")
    local _
    for _ in $(seq 100); do
        [ "$(wc -l <"$XVFB_DIR/display")" -ge 1 ] && break
        kill -0 "$XVFB_PID" 2>/dev/null || return 1
        sleep 0.1
    done
    export DISPLAY=:$(head -n1 "$XVFB_DIR/display")
    [ "$DISPLAY" != ":" ] || return 1
    for _ in $(seq 100); do
        xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# xvfb_stop: stops every server xvfb_start started and removes its folder.
xvfb_stop() {
    local s pid dir
    for s in "${XVFB_SERVERS[@]}"; do
        pid=${s%% *} dir=${s#* }
        if [ -n "$pid" ]; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
        [ -z "$dir" ] || rm -rf "$dir"
    done
    XVFB_SERVERS=() XVFB_PID= XVFB_DIR=
}

# x_window <title regex>: waits up to 20 s for a window of that title; prints
# its id.
x_window() {
    local _ id
    for _ in $(seq 400); do
        id=$(xdotool search --name "$1" 2>/dev/null | head -n1)
        if [ -n "$id" ]; then echo "$id"; return 0; fi
        sleep 0.05
    done
    return 1
}

# x_hold <key> <seconds>: one xdotool process for both events, so that a busy
# machine cannot stretch the hold.
x_hold() {
    xdotool keydown "$1" sleep "$2" keyup "$1"
}

# x_close <build dir> <window id>: the window manager's close request
# (WM_DELETE_WINDOW), as a close button sends it.
x_close() {
    "$1/x_close_window" "$2"
}

# link_run_folder <run dir> <dir>: makes <dir> a run folder of its own for
# the program of <run dir>: img/ and sound/ linked from it, an empty data/.
link_run_folder() {
    mkdir -p "$2/data" && ln -s "$1/img" "$2/img" && ln -s "$1/sound" "$2/sound"
}

# wait_exit <pid> [seconds]: waits up to that long (default 10) for a child
# to end and sets STATUS to its exit status, or to "timeout" after killing it
# outright (a game stuck in a read ignores SIGTERM).
wait_exit() {
    local _
    for _ in $(seq $((${2:-10} * 20))); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$1" 2>/dev/null; then
        kill -KILL "$1"; wait "$1" 2>/dev/null || true; STATUS=timeout
    else
        wait "$1"; STATUS=$?
    fi
}

# wait_files <folder> <file>...: waits up to 10 s until all of the files exist
# in the folder (the game writes its temporary pictures once it runs).
wait_files() {
    local dir=$1 _ f all
    shift
    for _ in $(seq 200); do
        all=1
        for f in "$@"; do [ -f "$dir/$f" ] || all=; done
        [ -n "$all" ] && return 0
        sleep 0.05
    done
    return 1
}

# x_esc_until_exit <window id> <pid>: holds Esc in the game's window until
# the game ends; sets STATUS as wait_exit does.
x_esc_until_exit() {
    xdotool windowfocus "$1" 2>/dev/null
    xdotool mousemove --window "$1" 100 100 2>/dev/null
    xdotool keydown Escape
    wait_exit "$2"
    xdotool keyup Escape
}

# x_screen_lit <pid> <seconds>: waits up to that long, while the process
# lives, for the screen to be no longer black (the game's start-up is over
# once its logo shows).
x_screen_lit() {
    local _ max
    for _ in $(seq $(($2 * 5))); do
        kill -0 "$1" 2>/dev/null || return 1
        max=$(timeout 5 import -window root -format '%[max]' info: 2>/dev/null)
        [ -n "$max" ] && [ "${max%%.*}" -gt 0 ] && return 0
        sleep 0.2
    done
    return 1
}
