#!/usr/bin/env bash
# The real program full screen (fullscreen=1) while its X server changes
# under it, on a 1920x1080 Xvfb:
# - focus: with no window manager, a small window takes the focus for half a
#   second and goes away, the focus reverting to PointerRoot, to the root
#   (its parent) and to None in turn: each time the menu moves again, and Esc
#   (with no one giving the game the focus) ends it with 0;
# - a window manager (openbox) started after the game keeps it full screen:
#   the window covers the screen at +0+0, carries _NET_WM_STATE_FULLSCREEN,
#   and shows the menu letterboxed; ended under the game, the game covers
#   the screen again;
# - openbox running when the game starts, then ended: the window covers the
#   screen at +0+0, the menu letterboxed;
# - RandR: the screen 1920x1080 -> 1024x768 -> 1920x1080 with no window
#   manager, and 1024x768 at the start -> 1920x1080: the window follows each
#   time, the menu exactly letterboxed.
# Usage: fullscreen_xserver_test.sh <run dir> <build dir>
set -euo pipefail
RUN=$(cd "$1" && pwd)
BUILD=$(cd "$2" && pwd)
source "$(dirname "$0")/support/checks.sh"
checks_begin fullscreen-xserver 1920x1080x24

# start <label>: the game full screen; waits for the menu, letterboxed.
start() {
  start_full_screen "$1"
  xdotool mousemove 960 540
  screen '^menu$' 20 || give_up "$1: the menu never showed letterboxed (last: $SAID)"
}

# finish: Esc held until the game ends, with the focus wherever it is now
# (x_esc_until_exit would give it to the game); exit 0 expected.
finish() {
  xdotool keydown Escape
  wait_exit "$GAME_PID" 10
  xdotool keyup Escape
  GAME_PID=
  [ "$STATUS" = 0 ] || fail "$LABEL: exit status $STATUS after Esc"
}

# moving <seconds>: whether the screen changes within that long.
moving() {
  local _
  import -window root "BMP3:$WORK/before.bmp" 2>/dev/null || return 1
  for _ in $(seq $(($1 * 10))); do
    game_alive || give_up "$LABEL: the game ended early"
    sleep 0.1
    import -window root "BMP3:$WORK/now.bmp" 2>/dev/null || continue
    cmp -s "$WORK/before.bmp" "$WORK/now.bmp" || return 0
  done
  return 1
}

# covers <size> <seconds>: waits until the window covers the screen of
# that size at +0+0.
covers() {
  local _ g=
  for _ in $(seq $(($2 * 10))); do
    g=$(window_geometry "$WIN")
    [ "$g" = "$1+0+0" ] && return 0
    sleep 0.1
  done
  echo "$LABEL: the window is $g" >&2
  return 1
}

# openbox_up: starts openbox and waits until it names a check window of
# its own that answers (the one an openbox ended earlier left named on the
# root points nowhere).
openbox_up() {
  openbox >"$WORK/openbox.out" 2>&1 &
  OTHER_PID=$!
  local _ check
  for _ in $(seq 100); do
    if xprop -root _OPENBOX_PID 2>/dev/null | grep -q "= $OTHER_PID\$"; then
      check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*$') &&
        xprop -id "$check" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "$check\$" && return 0
    fi
    sleep 0.1
  done
  give_up "openbox did not start"
}

openbox_down() {
  kill "$OTHER_PID"
  wait "$OTHER_PID" 2>/dev/null || true
  OTHER_PID=
}

# passed <section> <what>: says what a section showed, when it failed in
# nothing since the last.
SEEN=0
passed() {
  if [ "$FAILS" = "$SEEN" ]; then echo "$1: $2"; fi
  SEEN=$FAILS
}

managed() { xprop -id "$WIN" WM_STATE 2>/dev/null | grep -q 'window state'; }
full_screen_state() { xprop -id "$WIN" _NET_WM_STATE 2>/dev/null | grep -q '_NET_WM_STATE_FULLSCREEN'; }

# ---- the focus taken and given back, no window manager ----
start focus
moving 3 || give_up "focus: the menu does not move at the start"
for revert in pointerroot parent none; do
  "$BUILD/x_take_focus" "$revert" 500 || give_up "focus: x_take_focus $revert failed"
  moving 3 || fail "focus: the menu stands still after the focus reverted to $revert"
done
finish
passed focus "the menu moves after the focus reverted to PointerRoot, the root and None; Esc exits 0"

# ---- a window manager started after the game, then ended ----
start late-wm
openbox_up
for _ in $(seq 100); do managed && break; sleep 0.1; done
managed || give_up "late-wm: openbox never managed the window"
covers 1920x1080 5 || fail "late-wm: the window does not cover the screen under openbox"
full_screen_state || fail "late-wm: no _NET_WM_STATE_FULLSCREEN on the window under openbox"
screen '^menu$' 5 || fail "late-wm: the menu is not letterboxed under openbox (last: $SAID)"
openbox_down
covers 1920x1080 5 || fail "late-wm: the window does not cover the screen once openbox ended"
screen '^menu$' 5 || fail "late-wm: the menu is not letterboxed once openbox ended (last: $SAID)"
finish
passed late-wm "full screen under openbox started after the game and once it ended"

# ---- a window manager running at the start, then ended ----
openbox_up
start leaving-wm
covers 1920x1080 5 || give_up "leaving-wm: openbox did not make the window full screen"
openbox_down
# openbox gives the window back at the place it first asked for: the
# game's centred 640x480 spot.
covers 1920x1080 5 || fail "leaving-wm: the window does not cover the screen once openbox ended"
screen '^menu$' 5 || fail "leaving-wm: the menu is not letterboxed once openbox ended (last: $SAID)"
finish
passed leaving-wm "full screen again once openbox ended"

# ---- RandR size changes, no window manager ----
xrandr --newmode 1024x768 63.50 1024 1072 1176 1328 768 771 775 798 -hsync +vsync &&
  xrandr --addmode screen 1024x768 || give_up "randr: no 1024x768 mode"
start randr
for size in 1024x768 1920x1080; do
  xrandr --output screen --mode "$size" --fb "$size" || give_up "randr: xrandr to $size failed"
  covers "$size" 5 || fail "randr: the window did not follow the screen to $size"
  screen '^menu$' 5 || fail "randr: the menu is not letterboxed at $size (last: $SAID)"
done
finish
# Started on the smaller screen, then enlarged.
xrandr --output screen --mode 1024x768 --fb 1024x768 || give_up "randr: xrandr to 1024x768 failed"
start randr-small
covers 1024x768 5 || fail "randr-small: the window does not cover the 1024x768 screen"
xrandr --output screen --mode 1920x1080 --fb 1920x1080 || give_up "randr-small: xrandr to 1920x1080 failed"
covers 1920x1080 5 || fail "randr-small: the window did not follow the screen to 1920x1080"
screen '^menu$' 5 || fail "randr-small: the menu is not letterboxed at 1920x1080 (last: $SAID)"
finish
passed randr "the window followed 1920x1080 -> 1024x768 -> 1920x1080, and 1024x768 -> 1920x1080 from the start, the menu letterboxed each time"

checks_end "full screen X server test passed"
