#!/usr/bin/env bash
# The real program full screen (fullscreen=1) on an X server without a
# window manager, 1920x1080: its window takes the whole screen, and the
# picture fills its height, 2.25 times the game's size, between black bars:
# the logo pixel for pixel as drawn, then the menu and a round's play, each
# a frame letterboxed as the game scales it (tests/tools/screen_check: every
# pixel the frame pixel it covers, black around) with the title, the HUD's
# score label and lives where they belong. Esc held ends it with 0. Then
# the same with a window manager (openbox), which makes it full screen
# itself.
# Usage: fullscreen_test.sh <run dir> <build dir>
set -euo pipefail
RUN=$(cd "$1" && pwd)
BUILD=$(cd "$2" && pwd)
source "$(dirname "$0")/support/checks.sh"
checks_begin fullscreen 1920x1080x24

# The logo, on black at 225,175, held still for 1.5 s.
convert -size 640x480 xc:black "$RUN/img/pwlogo.bmp" -geometry +225+175 -composite "BMP3:$WORK/logo.bmp"

# session <label>: one run of the game from start to Esc.
session() {
  start_full_screen "$1"
  local win=$WIN
  screen '^same$' 4 "$WORK/logo.bmp" || give_up "$1: the logo never showed letterboxed as drawn (last: $SAID)"
  local geometry
  geometry=$(window_geometry "$win")
  [ "$geometry" = "1920x1080+0+0" ] || fail "$1: the window is $geometry, not the screen"
  xdotool mousemove 960 540
  screen '^menu$' 20 || give_up "$1: the menu never showed letterboxed (last: $SAID)"
  # Z held from the menu starts a round; let go once play shows.
  xdotool keydown z
  local played=
  screen '^play [1-5]$' 20 && played=1
  xdotool keyup z
  [ -n "$played" ] || give_up "$1: play never showed letterboxed with its HUD (last: $SAID)"
  x_esc_until_exit "$win" "$GAME_PID"
  [ "$STATUS" = 0 ] || fail "$1: exit status $STATUS after Esc"
  echo "$1: logo, menu and play letterboxed at 1920x1080 ($SAID), exit 0"
}

session bare
# The same under a window manager, which takes the full-screen request.
openbox >"$WORK/openbox.out" 2>&1 &
OTHER_PID=$!
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || give_up "openbox did not start"
session openbox
checks_end "full screen test passed"
