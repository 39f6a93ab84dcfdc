#!/bin/bash
# The real program under Xvfb, driven with held keys: start, Z through the
# logo, the menu, a round played until the lives run out, the results, Z back
# to the menu, Esc. Checks the exit code, the high-score file and that no
# temporary file is left; screenshots of the menu, the ready text, a play
# frame and the results go to $SCENES_SHOTS (default <build dir>/scenes_shots).
# Usage: scenes_game_test.sh <run dir> <build dir>
set -uo pipefail
RUN_DIR=$(realpath "$1")
BUILD_DIR=$(realpath "$2")
SHOTS=${SCENES_SHOTS:-$BUILD_DIR/scenes_shots}
source "$(dirname "$0")/support/checks.sh"
checks_begin scenes 640x480x24
mkdir -p "$SHOTS" || give_up "cannot make $SHOTS"

GAME=$WORK/game
mkdir -p "$GAME/data"
cp -r "$RUN_DIR/img" "$RUN_DIR/sound" "$RUN_DIR/treatfever" "$GAME/" || give_up "cannot copy the run folder"
# Scores below any round's: whatever the round scores takes 1st place.
printf '[score]\r\n1st=-1\r\n2nd=-2\r\n3rd=-3' > "$GAME/data/score.psf"

(cd "$GAME" && exec ./treatfever >"$WORK/game.out" 2>"$WORK/game.err") &
GAME_PID=$!

WID=$(x_window '^TREAT FEVER$') || give_up "no game window"
xdotool windowfocus --sync "$WID" 2>/dev/null || xdotool windowfocus "$WID"

shot() { import -window root "$SHOTS/$1.png" 2>/dev/null; }

back_pixel=$(menu_back_pixel "$GAME/img") || give_up "cannot read img/menu_back.bmp"

# Logo: Z ends its hold.
x_hold z 1.0
# Menu entry: black, then the menu fades in.
wait_pixel "$back_pixel" 10
sleep 0.5
shot menu
# Start a round; the round start fades the menu out and the field in.
x_hold z 0.3
wait_pixel "$back_pixel" 10 "!"
sleep 1.4
for i in 1 2 3 4 5 6 7 8; do shot "ready_$i"; sleep 0.1; done

# Play: walk around the field to meet cookies until the lives run out, which
# ends in the results screen with the menu background at (630, 300).
sleep 1
shot play
deadline=$((SECONDS + 400))
steps=(Right Down Left Up)
n=0
while [ "$(screen_pixel 630 300)" != "$back_pixel" ]; do
    game_alive || give_up "the game ended during the round"
    [ $SECONDS -lt $deadline ] || give_up "the round did not end"
    x_hold "${steps[$((n % 4))]}" 0.6
    n=$((n + 1))
done
sleep 2.5   # the 101 polls, then the loop with the pulsing entry
shot results

# Z: the results fade out, the menu entry comes back.
x_hold z 0.3
wait_pixel "#000000" 10
wait_pixel "$back_pixel" 10
sleep 0.5
shot menu_again
x_hold Escape 0.3

wait_exit "$GAME_PID" 5
GAME_PID=
[ "$STATUS" = 0 ] || fail "Esc: exit status $STATUS"

scores=$(cat "$GAME/data/score.psf")
echo "score file: $(printf '%s' "$scores" | tr '\r\n' '  ')"
printf '%s' "$scores" | od -c | head -n 3
[[ "$scores" =~ ^\[score\]$'\r\n'1st=([0-9]+)$'\r\n'2nd=-1$'\r\n'3rd=-2$ ]] \
    || fail "data/score.psf does not hold the round's score in 1st place"
echo "round score: ${BASH_REMATCH[1]}"
for f in tmp_bg.ptg tmp_ws.ptg; do [ -e "$GAME/$f" ] && fail "$f left behind"; done
left=$(cd "$GAME" && find . -path ./img -prune -o -path ./sound -prune \
    -o -type f -print | sort | tr '\n' ' ')
[ "$left" = "./data/init.ini ./data/score.psf ./treatfever " ] || fail "unexpected files: $left"
checks_end "the whole game under Xvfb: ok"
