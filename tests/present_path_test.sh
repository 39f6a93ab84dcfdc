#!/usr/bin/env bash
# How frames reach the X screen: the path the platform picks under Xvfb (the
# window surface: Xvfb offers no direct rendering), the accelerated renderer
# forced with SDL_RENDER_DRIVER=opengl, and the renderer the platform falls
# back to where SDL has no window surface (as under its Wayland driver; here
# a preloaded library makes SDL_GetWindowSurface fail). The real program
# whose window surface is lost after a resize takes the renderer then. On
# each, the
# screenshot is the presented picture: in a window, after the window was
# covered and uncovered, and letterboxed full screen. On the surface path,
# also after each of a series of presents that change a few rows or none.
# Xvfb has no window manager: a full-screen window places and sizes itself
# on the screen, where the picture must fill it at twice its size between
# two 160-pixel black bars, drawn once and then presented again. The redraws are checked with the probe's option
# "still": presented once, then the back buffer cleared, as the game clears
# it before it handles the messages.
# Usage: present_path_test.sh <run dir> <build dir>
set -euo pipefail
RUN=$(cd "$1" && pwd)
BUILD=$(cd "$2" && pwd)
PROBE=$BUILD/window_probe
# A preloaded library comes before a sanitizer's runtime; tell it that is meant.
NO_SURFACE=(LD_PRELOAD="$BUILD/libno_window_surface.so"
            ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
source "$(dirname "$0")/support/checks.sh"
checks_begin present 1600x960x24
TITLE="TF present test $$"
remove_tmp_lock "$TITLE"
remove_tmp_lock "$TITLE rows"
unset SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION

wait_for() {   # <file> <regex>: up to 10 s for a matching line
  for _ in $(seq 200); do grep -Eq "$2" "$1" && return 0; sleep 0.05; done
  return 1
}
# start_probe <name> <options> [env...]: starts the probe, waits for READY.
start_probe() {
  local name=$1 options=$2
  shift 2
  env "$@" "$PROBE" "$TITLE" "$WORK/$name.bmp" 30 "$options" >"$WORK/$name.out" 2>/dev/null &
  PROBE_PID=$!
  PIDS+=($PROBE_PID)
  wait_for "$WORK/$name.out" '^(READY|START -1)$' || give_up "$name: no READY"
  WIN=
  grep -q '^READY$' "$WORK/$name.out" || return 0
  WIN=$(x_window "^$TITLE\$") || give_up "$name: no window"
}
stop_probe() {
  kill "$PROBE_PID" 2>/dev/null || true
  wait "$PROBE_PID" 2>/dev/null || true
}
# same <expected> <shot> <label>: pixel for pixel.
same() {
  local diff
  diff=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
  [ "$diff" = "0" ] || give_up "$3: screenshot differs from the presented picture in $diff pixels"
}

# check_path <label> <expected PATH line, a glob> [env...]; only "opengl"
# is skipped where the machine does not offer it.
check_path() {
  local label=$1 path=$2
  shift 2
  # In a window, presented every 10 ms.
  start_probe "$label-win" "" "$@"
  local got
  got=$(sed -n 's/^PATH //p' "$WORK/$label-win.out")
  if [ -z "$WIN" ] || [[ $got != $path ]]; then
    stop_probe
    if [ "$label" = opengl ]; then
      echo "SKIP $label: no OpenGL renderer here (path '$got')"
      return 0
    fi
    [ -n "$WIN" ] || give_up "$label: the window did not open"
    give_up "$label: path '$got', expected '$path'"
  fi
  sleep 0.3
  import -window "$WIN" "$WORK/$label-win.png"
  same "$WORK/$label-win.bmp" "$WORK/$label-win.png" "$label, window"
  stop_probe

  # Covered by another window, then uncovered: redrawn without a present.
  start_probe "$label-cover" still "$@"
  local geometry
  geometry=$(xwininfo -id "$WIN" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x+100 "+" y+80}')
  xlogo -geometry "300x200+${geometry%+*}+${geometry#*+}" 2>/dev/null &
  local logo=$!
  sleep 0.5
  import -window "$WIN" "$WORK/$label-covered.png"
  kill "$logo"
  wait "$logo" 2>/dev/null || true
  sleep 0.3
  import -window "$WIN" "$WORK/$label-cover.png"
  [ "$(compare -metric AE "$WORK/$label-cover.bmp" "$WORK/$label-covered.png" null: 2>&1 || true)" != 0 ] ||
    give_up "$label: the other window did not cover the game's"
  same "$WORK/$label-cover.bmp" "$WORK/$label-cover.png" "$label, uncovered"
  stop_probe

  # Full screen, presented once, then presented again and again.
  for options in fullscreen,still fullscreen; do
    start_probe "$label-${options/,/-}" "$options" "$@"
    sleep 0.4
    import -window root "$WORK/$label-full.png"
    convert "$WORK/$label-${options/,/-}.bmp" -scale 200% -background black -gravity center -extent 1600x960 \
      "$WORK/$label-full-expected.png"
    same "$WORK/$label-full-expected.png" "$WORK/$label-full.png" "$label, $options"
    stop_probe
  done
  echo "$label: $got, every picture as presented"
}

# changed_rows: present_rows_probe's steps, each one screenshot after its
# present; a row sent wrongly or not at all shows as stale.
changed_rows() {
  local fifo=$WORK/rows.in
  mkfifo "$fifo"
  "$BUILD/present_rows_probe" "$TITLE rows" "$WORK" <"$fifo" >"$WORK/rows.out" 2>/dev/null &
  PROBE_PID=$!
  PIDS+=($PROBE_PID)
  exec 7>"$fifo"
  wait_for "$WORK/rows.out" '^STEP 0$' || give_up "rows: no first step"
  grep -q '^PATH surface$' "$WORK/rows.out" || give_up "rows: not on the surface path"
  WIN=$(x_window "^$TITLE rows\$") || give_up "rows: no window"
  local step=0
  while :; do
    wait_for "$WORK/rows.out" "^STEP $step\$" || give_up "rows: no step $step"
    sleep 0.2
    import -window "$WIN" "$WORK/rows-$step.png"
    same "$WORK/step$step.bmp" "$WORK/rows-$step.png" "rows, step $step"
    echo >&7
    step=$((step + 1))
    wait_for "$WORK/rows.out" "^(STEP $step|DONE)\$" || give_up "rows: nothing after step $((step - 1))"
    grep -q '^DONE$' "$WORK/rows.out" && break
  done
  exec 7>&-
  wait "$PROBE_PID" || give_up "rows: probe exit $?"
  [ "$step" -ge 9 ] || give_up "rows: only $step steps"
  echo "changed rows: $step presents, every picture as presented"
}

# fallback_game: the real program without a window surface, in a run folder
# of its own: it starts, its logo shows as drawn (on black, at 225,175, held
# still for 1.5 s) and Esc held ends it with 0.
fallback_game() {
  local dir=$WORK/game diff=none
  link_run_folder "$RUN" "$dir"
  convert -size 640x480 xc:black "$RUN/img/pwlogo.bmp" -geometry +225+175 -composite "$WORK/logo-expected.png"
  (cd "$dir" && exec env "${NO_SURFACE[@]}" "$RUN/treatfever") >"$WORK/game.out" 2>&1 &
  local pid=$!
  PIDS+=($pid)
  WIN=$(x_window '^TREAT FEVER$') || give_up "fallback game: no window"
  for _ in $(seq 60); do
    import -window "$WIN" "$WORK/logo.png" 2>/dev/null || true
    diff=$(compare -metric AE "$WORK/logo-expected.png" "$WORK/logo.png" null: 2>&1 || true)
    [ "$diff" = 0 ] && break
    sleep 0.05
  done
  [ "$diff" = 0 ] || give_up "fallback game: the logo never showed as drawn ($diff pixels differ)"
  xdotool windowfocus "$WIN" 2>/dev/null || true
  xdotool keydown Escape
  wait_exit "$pid"
  xdotool keyup Escape
  [ "$STATUS" = 0 ] || give_up "fallback game: exit status $STATUS after Esc"
  echo "without a window surface: the game showed its logo and ended with 0"
}

# surface_lost_game: the real program in a window whose surface can no
# longer be had once it was resized (the preloaded library): on the menu,
# the window is resized to twice the game's size, and the menu must show in
# it at that size, through the renderer; Esc held ends it with 0. The
# window (made anew where the renderer is OpenGL's) is moved to the
# screen's corner first, so that all of it is on the screen.
surface_lost_game() {
  local dir=$WORK/lost said=
  link_run_folder "$RUN" "$dir"
  (cd "$dir" && exec env "${NO_SURFACE[@]}" NO_WINDOW_SURFACE_AFTER_RESIZE=1 "$RUN/treatfever") \
    >"$WORK/lost.out" 2>&1 &
  local pid=$!
  PIDS+=($pid)
  WIN=$(x_window '^TREAT FEVER$') || give_up "lost surface: no window"
  # shows <size>: the game's window is of that size and shows the menu.
  shows() {
    WIN=$(x_window '^TREAT FEVER$') || return 1
    xdotool windowmove "$WIN" 0 0 2>/dev/null || return 1
    # A window the renderer is making anew can leave import waiting for
    # ever: it is given a few seconds, and the next look tries again.
    timeout 5 import -window "$WIN" "BMP3:$WORK/lost.bmp" 2>/dev/null || return 1
    said=$("$BUILD/screen_check" "$WORK/lost.bmp" "$RUN")
    [ "$(identify -format %wx%h "$WORK/lost.bmp")" = "$1" ] && [ "$said" = menu ]
  }
  local _ shown=
  for _ in $(seq 100); do shows 640x480 && shown=1 && break; sleep 0.2; done
  [ -n "$shown" ] || give_up "lost surface: the menu never showed (last: $said)"
  xdotool windowsize "$WIN" 1280 960
  shown=
  for _ in $(seq 50); do shows 1280x960 && shown=1 && break; sleep 0.2; done
  [ -n "$shown" ] || give_up "lost surface: no menu at 1280x960 after the resize (last: $said)"
  x_esc_until_exit "$WIN" "$pid"
  [ "$STATUS" = 0 ] || give_up "lost surface: exit status $STATUS after Esc"
  echo "surface lost after a resize: the menu showed through the renderer at the new size, exit 0"
}

check_path default surface
changed_rows
check_path opengl "renderer opengl" SDL_RENDER_DRIVER=opengl
check_path no-surface "renderer *" "${NO_SURFACE[@]}"
fallback_game
surface_lost_game
checks_end "present path test passed"
