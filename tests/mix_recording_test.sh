#!/usr/bin/env bash
# What a player hears, recorded: the real program under Xvfb with SDL's disk
# audio driver as its sound device, over a session as a new player plays it
# (the logo, the menu with its music and cursor sounds, the confirm sound,
# the round start, walking the field for cookies, Esc). No sample of the
# recording may stand at full scale, the play part must keep a game's
# loudness (RMS at least 3000 of 32767, -21 dBFS), and the recording must
# cover the session. Keeps the recording as <build dir>/mix_recording.raw
# (44.1 kHz, 16-bit, two channels).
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

now() { date +%s.%N; }
# calc <awk expression>: prints its value with two decimals; holds
# <awk condition>: whether it is true.
calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }
holds() { awk "BEGIN { exit !($1) }"; }
BACK=$(menu_back_pixel "$RUN_DIR/img") || give_up "cannot read img/menu_back.bmp"

T0=$(now)
(cd "$D" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$RAW exec "$GAME" >"$WORK/game.out" 2>"$WORK/game.err") &
GAME_PID=$!
WIN=$(x_window '^TREAT FEVER$') || give_up "no game window"
xdotool windowfocus "$WIN" 2>/dev/null

x_hold z 1.0                        # through the logo
wait_pixel "$BACK" 10                # the menu and its music
sleep 1.5
x_hold Down 0.08; sleep 0.5         # the cursor sound, twice
x_hold Up 0.08; sleep 0.5
x_hold z 0.3                        # the confirm sound; the round starts
wait_pixel "$BACK" 10 "!"
PLAY_FROM=$(now)

# Walk the field for cookies for 15 s.
steps=(Right Down Left Up)
n=0
walk_end=$((SECONDS + 15))
while [ "$SECONDS" -lt "$walk_end" ]; do
    game_alive || give_up "the game ended during the round"
    x_hold "${steps[$((n % 4))]}" 0.6
    n=$((n + 1))
done
[ "$(screen_pixel 630 300)" != "$BACK" ] || fail "the round ended before the walk did"
PLAY_TO=$(now)
x_esc_until_exit "$WIN" "$GAME_PID"
GAME_PID=
[ "$STATUS" = 0 ] || fail "exit status $STATUS"
SESSION=$(calc "$(now) - $T0")

[ -s "$RAW" ] || give_up "nothing recorded at $RAW"
cp "$RAW" "$BUILD_DIR/mix_recording.raw"
read -r _ seconds _ full _ peak _ rms < <("$LEVELS" "$RAW") || give_up "pcm_levels failed"
echo "session $SESSION s, recorded $seconds s: $full samples at full scale, peak $peak, RMS $rms"
[ "$full" = 0 ] || fail "$full samples at full scale"
# The device opens with the window, within a second of the start; the disk
# driver writes as fast as the sound plays.
holds "$seconds >= $SESSION - 1.5" || fail "the recording ($seconds s) does not cover the session ($SESSION s)"

# The play part: from a second after the field showed (the ready text and
# the round's tune) to the last step.
from=$(calc "$PLAY_FROM - $T0 + 1")
to=$(calc "$PLAY_TO - $T0")
read -r _ _ _ full _ peak _ rms < <("$LEVELS" "$RAW" "$from" "$to") || give_up "pcm_levels failed on $from..$to s"
echo "play, $from..$to s: peak $peak, RMS $rms"
holds "$rms >= 3000" || fail "the play part's RMS is $rms, under 3000 (-21 dBFS)"

checks_end "PASS: the mix never reaches full scale and keeps its loudness"
