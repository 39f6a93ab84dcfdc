# The opening of the scripts that check the real program (tests/*_test.sh
# that run treatfever): the X helpers, a work folder and the game removed at
# exit, a private X server, and counted failures with one summary at the end.
#   source "$(dirname "$0")/support/checks.sh"
#   checks_begin <name> <WxHxD>
#                             WORK=/tmp/treatfever-<name>-XXXXXX, cleaned at
#                             exit; SDL's dummy sound device (silent),
#                             SDL's video driver of its own choice, and
#                             Xvfb with that screen
#   fail <what>               counts a failure and goes on
#   give_up <what>            a failure after which nothing can be checked;
#                             shows what the programs under test printed
#                             ($WORK/*.out and *.err) and ends
#   checks_end <what passed>  the summary; exit status 1 after any failure
#   game_alive                whether GAME_PID still runs
#   screen_pixel <x> <y>      the screen's colour there, as #RRGGBB; of the
#                             window PIXEL_WINDOW where that is set (an X
#                             window id), else of the whole screen
#   picture_pixel <bmp file>  a picture's colour at (630, 300); fails when
#                             unreadable
#   menu_back_pixel <img dir> the same of menu_back.bmp: the menu's background
#   wait_pixel <colour> <s> [!]
#                             waits up to <s> seconds, while the game runs,
#                             until the screen at (630, 300) shows (with !:
#                             no longer shows) <colour>; gives up otherwise
#   into_round <menu colour>  from the menu into a round: waits for the menu
#                             (its background at (630, 300)), holds Z, and
#                             returns once the menu has faded out
#   screen <regex> <seconds> [frame.bmp]
#                             waits up to <s> seconds, while the game runs,
#                             until what tests/tools/screen_check says of the
#                             screen matches <regex>; false otherwise, with
#                             its last word in SAID. Needs RUN and BUILD, the
#                             script's run and build folders, and LABEL, what
#                             it checks now
#   start_full_screen <label>  the game (RUN's) with fullscreen=1 in a run
#                             folder of its own, its output in
#                             $WORK/<label>.out; sets LABEL, GAME_PID, and
#                             WIN once its window shows
#   window_geometry <id>      the window's size and place on the screen, as
#                             WxH+X+Y
#   remove_tmp_lock <title>   the per-user lock file in /tmp that a program
#                             of this title (a probe's own) takes: removed at
#                             exit, as the platform never removes it
# The cleanup kills GAME_PID, OTHER_PID and every pid in PIDS, and the X
# server. Sourcing it runs the script again with a game lock of its own
# (private_game_lock in xvfb.sh): source it before changing folders or
# starting anything.
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
private_game_lock "$0" "$@"

WORK=
GAME_PID=
OTHER_PID=
PIDS=()
FAILS=0
TMP_LOCKS=()

remove_tmp_lock() {
    TMP_LOCKS+=("/tmp/${1//[^A-Za-z0-9._-]/_}-$(id -u).lock")
}

checks_cleanup() {
    local pid
    for pid in $GAME_PID $OTHER_PID "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    xvfb_stop
    [ -z "$WORK" ] || rm -rf "$WORK"
    [ ${#TMP_LOCKS[@]} -eq 0 ] || rm -f "${TMP_LOCKS[@]}"
}

checks_begin() {
    trap checks_cleanup EXIT
    WORK=$(mktemp -d "/tmp/treatfever-$1-XXXXXX") || give_up "cannot make a work folder"
    export SDL_AUDIODRIVER=dummy
    unset SDL_VIDEODRIVER WAYLAND_DISPLAY
    xvfb_start "$2" || give_up "Xvfb did not start"
}

game_alive() { kill -0 "$GAME_PID" 2>/dev/null; }

screen_pixel() {
    import -window "${PIXEL_WINDOW:-root}" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -n1 |
        grep -o '#[0-9A-F]\{6\}'
}

# (630, 300) shows the menu's background on the menu and the results screen,
# and the play field's right border during a round.
picture_pixel() {
    convert "bmp:$1" -crop 1x1+630+300 -depth 8 txt:- 2>/dev/null | tail -n1 | grep -o '#[0-9A-F]\{6\}'
}
menu_back_pixel() { picture_pixel "$1/menu_back.bmp"; }

wait_pixel() {
    local want=$1 limit=$2 negate=${3:-} p
    for _ in $(seq $((limit * 5))); do
        game_alive || give_up "the game ended early"
        p=$(screen_pixel 630 300)
        if [ -z "$negate" ] && [ "$p" = "$want" ]; then return 0; fi
        if [ -n "$negate" ] && [ -n "$p" ] && [ "$p" != "$want" ]; then return 0; fi
        sleep 0.2
    done
    give_up "timed out waiting for pixel $negate$want at (630, 300)"
}
into_round() {
    wait_pixel "$1" 10
    sleep 0.5
    x_hold z 0.3
    wait_pixel "$1" 10 "!"
}

SAID=
screen() {
    local _
    for _ in $(seq $(($2 * 5))); do
        game_alive || give_up "$LABEL: the game ended early"
        import -window root "BMP3:$WORK/shot.bmp" 2>/dev/null || continue
        SAID=$("$BUILD/screen_check" "$WORK/shot.bmp" "$RUN" ${3:+"$3"}) || give_up "screen_check failed"
        [[ $SAID =~ $1 ]] && return 0
        sleep 0.05
    done
    return 1
}

start_full_screen() {
    LABEL=$1
    local dir=$WORK/$1
    link_run_folder "$RUN" "$dir"
    printf '[settings]\r\nfullscreen=1\r\ndebugparams=0\r\n' >"$dir/data/init.ini"
    (cd "$dir" && exec "$RUN/treatfever") >"$WORK/$1.out" 2>&1 &
    GAME_PID=$!
    WIN=$(x_window '^TREAT FEVER$') || give_up "$1: no window"
}

window_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width/ {w=$NF} /Height/ {h=$NF} END {print w "x" h "+" x "+" y}'
}

fail() {
    echo "FAIL: $*"
    FAILS=$((FAILS + 1))
}

give_up() {
    local f
    fail "$@"
    for f in "$WORK"/*.out "$WORK"/*.err; do
        [ -s "$f" ] || continue
        echo "== $f"
        grep -v ALSA "$f" || true
    done
    checks_end
}

checks_end() {
    if [ "$FAILS" -gt 0 ]; then
        echo "$FAILS failure(s)"
        exit 1
    fi
    echo "$1"
}
