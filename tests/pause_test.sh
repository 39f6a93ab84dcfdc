#!/bin/bash
# The pause in the real program under Xvfb, driven with held keys as a
# person taps them: in a round, a tap of P (0.1 s, let go within the pause's
# first 200 ms) stops the picture until the next tap, after which it moves
# again; R in the pause goes to the menu; Esc in the pause ends the game with
# exit status 0. Screenshots go to $PAUSE_SHOTS (default
# <build dir>/pause_shots).
# Usage: pause_test.sh <run dir> <build dir>
set -uo pipefail
RUN_DIR=$(realpath "$1")
BUILD_DIR=$(realpath "$2")
SHOTS=${PAUSE_SHOTS:-$BUILD_DIR/pause_shots}
source "$(dirname "$0")/support/checks.sh"
checks_begin pause 640x480x24
rm -rf "$SHOTS"
mkdir -p "$SHOTS" || give_up "cannot make $SHOTS"

GAME=$WORK/game
link_run_folder "$RUN_DIR" "$GAME" || give_up "cannot make a run folder"
cp "$RUN_DIR/treatfever" "$GAME/" || give_up "cannot copy the program"

(cd "$GAME" && exec ./treatfever >"$WORK/game.out" 2>"$WORK/game.err") &
GAME_PID=$!
WID=$(x_window '^TREAT FEVER$') || give_up "no game window"
xdotool windowfocus --sync "$WID" 2>/dev/null || xdotool windowfocus "$WID"

back_pixel=$(menu_back_pixel "$GAME/img") || give_up "cannot read img/menu_back.bmp"

shot() { import -window root "$SHOTS/$1.png" 2>/dev/null || give_up "no screenshot $1"; }
# Pixels that differ between two screenshots.
changed() { compare -metric AE "$SHOTS/$1.png" "$SHOTS/$2.png" null: 2>&1 || true; }
tap() { x_hold "$1" 0.1; }

# From the menu into a round: the menu fades out, the field fades in, the
# ready text blinks, then play.
start_round() {
    into_round "$back_pixel"
    sleep 3
}

# The picture moves in play, stands still for 1.6 s after a tap of P.
moving() {  # name
    shot "$1_a"; sleep 0.5; shot "$1_b"
    local n
    n=$(changed "$1_a" "$1_b")
    echo "$1: $n pixels changed in 0.5 s"
    [ "$n" -gt 0 ] 2>/dev/null || fail "$1: the picture does not move"
}
still() {  # name
    shot "$1_a"; sleep 1.6; shot "$1_b"
    local n
    n=$(changed "$1_a" "$1_b")
    echo "$1: $n pixels changed in 1.6 s"
    [ "$n" = 0 ] || fail "$1: the picture moved during the pause"
}

x_hold z 1.0   # the logo
start_round
moving play
tap p; sleep 0.3
still paused
tap p; sleep 0.6
moving goes_on
tap p; sleep 0.3
still paused_again
tap r          # the menu entry, straight from the pause
start_round
moving play2
tap p; sleep 0.3
still paused3
x_hold Escape 0.3
wait_exit "$GAME_PID" 5
GAME_PID=
[ "$STATUS" = 0 ] || fail "Esc in the pause: exit status $STATUS"
checks_end "the pause under Xvfb: ok"
