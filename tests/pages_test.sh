#!/usr/bin/env bash
# The real program under Xvfb, driven with held keys: menu -> score page ->
# reset answered with Y -> back; how to play -> page turn -> back; Esc.
# Checks the exit code, the high-score file and the pages on screen; leaves
# its screenshots in <build dir>/pages_shots.
# Usage: pages_test.sh <run dir> <build dir>
set -uo pipefail
RUN_DIR=$(cd "$1" && pwd)
BUILD_DIR=$(cd "$2" && pwd)
SHOTS=$BUILD_DIR/pages_shots
source "$(dirname "$0")/support/checks.sh"
checks_begin pages 640x480x24
rm -rf "$SHOTS"
mkdir -p "$SHOTS" || give_up "cannot make $SHOTS"

# A copy of the run folder with a known table.
cp -r "$RUN_DIR"/. "$WORK"/ || give_up "cannot copy the run folder"
rm -f "$WORK"/data/* "$WORK"/tmp_*.ptg
printf '[score]\r\n1st=120\r\n2nd=45\r\n3rd=0' > "$WORK/data/score.psf"

(cd "$WORK" && exec ./treatfever >"$WORK/game.out" 2>"$WORK/game.err") &
GAME_PID=$!
WID=$(x_window '^TREAT FEVER$') || give_up "no game window"
xdotool windowfocus "$WID" 2>/dev/null || true

# A short hold: a menu move locks for 16 passes, and a longer hold moves twice.
press() {  # key, seconds held
    x_hold "$1" "${2:-0.08}"
}
shot() { import -window root "$SHOTS/$1.png"; }
# Pixels differing between the same crop of a screenshot and a picture.
differing() {  # shot, picture, geometry
    convert "$SHOTS/$1.png" -crop "$3" +repage "$WORK/a.png"
    convert "$2" -crop "$3" +repage "$WORK/b.png"
    compare -metric AE "$WORK/a.png" "$WORK/b.png" null: 2>&1 || true
}

sleep 5                       # logo, then the menu fades in
shot menu
press Down; sleep 0.4
press z; sleep 1.5            # fade out, fade in, 150 ms
shot score_page
press r; sleep 0.6
shot reset_window
press y; sleep 0.8
shot score_page_reset
cmp -s "$WORK/data/score.psf" <(printf '[score]\r\n1st=0\r\n2nd=0\r\n3rd=0') \
    || fail "data/score.psf not zeroed: $(od -c "$WORK/data/score.psf" | head -3)"
press z; sleep 1.5            # back to the menu, cursor still on the score page
shot menu_back
press Down; sleep 0.4
press z; sleep 1.5
shot howtoplay1
press Right; sleep 1.5        # the slide takes about half a second
shot howtoplay2
press z; sleep 1.5
shot menu_after_howtoplay
press Escape 0.3

wait_exit "$GAME_PID"
GAME_PID=
[ "$STATUS" = 0 ] || fail "exit status $STATUS"
[ ! -e "$WORK/tmp_bg.ptg" ] && [ ! -e "$WORK/tmp_ws.ptg" ] || fail "temporary pictures left behind"

# The screens differ where they must, and each how-to-play page shows its
# picture untouched between its title and its help row.
h() { convert "$SHOTS/$1.png" rgb:- | md5sum | cut -d' ' -f1; }
[ "$(h score_page)" != "$(h menu)" ] || fail "the score page never showed"
[ "$(h reset_window)" != "$(h score_page)" ] || fail "R showed no reset window"
[ "$(h score_page_reset)" != "$(h score_page)" ] || fail "the page was not redrawn with zeros"
[ "$(h howtoplay1)" != "$(h howtoplay2)" ] || fail "the page did not turn"
for page in 1 2; do
    n=$(differing "howtoplay$page" "$WORK/img/howtoplay$page.bmp" 640x360+0+70)
    [ "$n" = "0" ] || fail "how-to-play page $page: $n pixels differ from its picture"
done
checks_end "pages under Xvfb: ok"
