#!/usr/bin/env bash
# What a player hears, recorded: the real program under Xvfb with SDL's disk
# audio driver as its sound device, over a session as a new player plays it
# (the logo, the menu with its music and cursor sounds, the confirm sound,
# the round start, walking the field for cookies, Esc). No sample of the
# recording may stand at full scale, the play part must keep a game's
# loudness (RMS at least 3000 of 32767, -21 dBFS), and the recording must
# grow through every part of the session. The parts are found in the
# recording by what it held when each began, not by the clock: the disk
# driver writes each block as it is mixed, but on a busy machine it mixes
# fewer blocks a second than it plays. Keeps the recording as
# <build dir>/mix_recording.raw (44.1 kHz, 16-bit, two channels).
# Usage: mix_recording_test.sh <run dir> <build dir>
set -uo pipefail
RUN_DIR=$(cd "$1" && pwd)
BUILD_DIR=$(cd "$2" && pwd)
GAME=$RUN_DIR/treatfever
LEVELS=$BUILD_DIR/pcm_levels
source "$(dirname "$0")/support/checks.sh"
checks_begin mix 640x480x24

RAW=$WORK/mix.raw
D=$WORK/run
link_run_folder "$RUN_DIR" "$D"

# calc <awk expression>: prints its value with two decimals; holds
# <awk condition>: whether it is true.
calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }
holds() { awk "BEGIN { exit !($1) }"; }
# How many seconds of sound the recording holds now.
recorded() { calc "$(stat -c %s "$RAW" 2>/dev/null || echo 0) / 176400"; }
BACK=$(menu_back_pixel "$RUN_DIR/img") || give_up "cannot read img/menu_back.bmp"

(cd "$D" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$RAW exec "$GAME" >"$WORK/game.out" 2>"$WORK/game.err") &
GAME_PID=$!
WIN=$(x_window '^TREAT FEVER$') || give_up "no game window"
xdotool windowfocus "$WIN" 2>/dev/null

x_hold z 1.0                        # through the logo
wait_pixel "$BACK" 10                # the menu and its music
MENU_AT=$(recorded)
sleep 1.5
x_hold Down 0.08; sleep 0.5         # the cursor sound, twice
x_hold Up 0.08; sleep 0.5
x_hold z 0.3                        # the confirm sound; the round starts
wait_pixel "$BACK" 10 "!"
PLAY_FROM=$(recorded)

# Walk the field for cookies until the recording holds 15 s of the round.
steps=(Right Down Left Up)
n=0
walk_end=$((SECONDS + 120))
while holds "$(recorded) < $PLAY_FROM + 15"; do
    game_alive || give_up "the game ended during the round"
    [ "$SECONDS" -lt "$walk_end" ] || give_up "the recording did not reach 15 s of the round in 120 s"
    x_hold "${steps[$((n % 4))]}" 0.6
    n=$((n + 1))
done
[ "$(screen_pixel 630 300)" != "$BACK" ] || fail "the round ended before the walk did"
PLAY_TO=$(recorded)
x_esc_until_exit "$WIN" "$GAME_PID"
GAME_PID=
[ "$STATUS" = 0 ] || fail "exit status $STATUS"

[ -s "$RAW" ] || give_up "nothing recorded at $RAW"
cp "$RAW" "$BUILD_DIR/mix_recording.raw"
read -r _ seconds _ full _ peak _ rms < <("$LEVELS" "$RAW") || give_up "pcm_levels failed"
echo "recorded $seconds s (menu from $MENU_AT s, round $PLAY_FROM..$PLAY_TO s): $full samples at full scale, peak $peak, RMS $rms"
[ "$full" = 0 ] || fail "$full samples at full scale"
# The device runs from the window on: sound was written before the menu
# showed and through the menu (and through the walk, which waits for it).
holds "$MENU_AT > 0 && $PLAY_FROM > $MENU_AT" || fail "the recording stopped growing during the session"

# The play part: from a second after the field showed (the ready text and
# the round's tune) to the last step.
from=$(calc "$PLAY_FROM + 1")
read -r _ _ _ full _ peak _ rms < <("$LEVELS" "$RAW" "$from" "$PLAY_TO") || give_up "pcm_levels failed on $from..$PLAY_TO s"
echo "play, $from..$PLAY_TO s: peak $peak, RMS $rms"
holds "$rms >= 3000" || fail "the play part's RMS is $rms, under 3000 (-21 dBFS)"

checks_end "PASS: the mix never reaches full scale and keeps its loudness"
