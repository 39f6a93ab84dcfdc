#!/usr/bin/env bash
# The real program under Xvfb, in copies of the run folder: the data files it
# creates, its temporary pictures, Esc held and a closed window as ways out,
# a second copy refused, missing pictures and sounds, a start with the
# standard descriptors closed, pictures cut short while they are read, the
# temporary pictures' mode whatever stood at their names, and a picture
# swapped in only while it is opened to be loaded back.
# Usage: shell_startup_test.sh <run dir> <build dir>
set -uo pipefail
RUN_DIR=$(cd "$1" && pwd)
BUILD_DIR=$(cd "$2" && pwd)
source "$(dirname "$0")/support/checks.sh"
checks_begin shell 1024x768x24

# A fresh copy of the run folder: program, pictures, sounds, empty data/.
copy_run_folder() {
    local dir=$WORK/$1
    mkdir -p "$dir/data"
    cp -rL "$RUN_DIR/img" "$RUN_DIR/sound" "$RUN_DIR/treatfever" "$dir/"
    echo "$dir"
}

# Waits up to 10 s for the game to end; sets STATUS.
wait_game() {
    wait_exit "$GAME_PID"
    GAME_PID=
}

hold_esc() {
    x_esc_until_exit "$1" "$GAME_PID"
    GAME_PID=
}

printf '[settings]\r\nfullscreen=0\r\ndebugparams=0\r\n' >"$WORK/init.ini"
printf '[score]\r\n1st=0\r\n2nd=0\r\n3rd=0\r\n' >"$WORK/score.psf"
check_data_files() {  # folder, label
    cmp -s "$1/data/init.ini" "$WORK/init.ini" || fail "$2: data/init.ini is not the 41 bytes"
    cmp -s "$1/data/score.psf" "$WORK/score.psf" || fail "$2: data/score.psf is not the 30 bytes"
}
check_no_temp_files() {  # folder, label
    local left
    left=$(cd "$1" && ls tmp_bg.ptg tmp_ws.ptg data/*.tmp 2>/dev/null)
    [ -z "$left" ] || fail "$2: left behind: $left"
}
wait_running() {  # folder: both temporary pictures and the score file exist
    wait_files "$1" tmp_bg.ptg tmp_ws.ptg data/score.psf
}

# 1. First start, a second copy meanwhile, then Esc held.
A=$(copy_run_folder a)
(cd "$A" && exec ./treatfever) &
GAME_PID=$!
WIN=$(x_window '^TREAT FEVER$') || fail "first start: no window"
wait_running "$A" || fail "first start: temporary pictures or score file missing while running"
check_data_files "$A" "first start"
before=$(cd "$A" && find . -path ./img -prune -o -path ./sound -prune -o -type f -printf '%p %s %T@\n' | sort)
(cd "$A" && exec timeout 10 ./treatfever)
second=$?
after=$(cd "$A" && find . -path ./img -prune -o -path ./sound -prune -o -type f -printf '%p %s %T@\n' | sort)
[ "$second" = 255 ] || fail "second copy: exit status $second, expected 255"
[ "$before" = "$after" ] || fail "second copy touched files: $before / $after"
kill -0 "$GAME_PID" 2>/dev/null || fail "first copy ended when the second started"
hold_esc "$WIN"
[ "$STATUS" = 0 ] || fail "Esc held: exit status $STATUS"
check_data_files "$A" "after Esc"
check_no_temp_files "$A" "after Esc"

# 2. Window closed.
B=$(copy_run_folder b)
(cd "$B" && exec ./treatfever) &
GAME_PID=$!
WIN=$(x_window '^TREAT FEVER$') || fail "close: no window"
wait_running "$B" || fail "close: not running"
x_close "$BUILD_DIR" "$WIN" || fail "close: could not send the close message"
wait_game
[ "$STATUS" = 0 ] || fail "window closed: exit status $STATUS"
check_data_files "$B" "window closed"
check_no_temp_files "$B" "window closed"

# 3. Some pictures and sounds missing: runs and ends the same.
C=$(copy_run_folder c)
rm -f "$C/img/title.bmp" "$C/img/mapchip.bmp" "$C/img/player.bmp" "$C/sound/se_damage.wav" "$C/sound/se_pico1.wav"
(cd "$C" && exec ./treatfever) &
GAME_PID=$!
WIN=$(x_window '^TREAT FEVER$') || fail "missing assets: no window"
wait_running "$C" || fail "missing assets: not running"
hold_esc "$WIN"
[ "$STATUS" = 0 ] || fail "missing assets: exit status $STATUS"
check_data_files "$C" "missing assets"
check_no_temp_files "$C" "missing assets"

# Once a copy was started in the background (GAME_PID): its window, and it
# runs (both temporary pictures and the score file).
started() {  # label, folder
    WIN=$(x_window '^TREAT FEVER$') || fail "$1: no window"
    wait_running "$2" || fail "$1: not running"
}
esc_ends_it() {  # label
    hold_esc "$WIN"
    [ "$STATUS" = 0 ] || fail "$1: Esc held: exit status $STATUS"
}

# 4. Standard input, output and error closed, as some launchers leave them,
# and no sound device: ALSA with a device that cannot open, whose library
# then writes its complaint to descriptor 2. The game runs and ends as ever,
# and leaves no lock held: a second start runs too.
D=$(copy_run_folder closed)
(cd "$D" && exec env SDL_AUDIODRIVER=alsa AUDIODEV=tf-no-such-device ./treatfever <&- >&- 2>&-) &
GAME_PID=$!
started "closed descriptors" "$D"
esc_ends_it "closed descriptors"
check_data_files "$D" "closed descriptors"
check_no_temp_files "$D" "closed descriptors"
(cd "$D" && exec ./treatfever >"$D.out" 2>"$D.err") &
GAME_PID=$!
started "after closed descriptors" "$D"
esc_ends_it "after closed descriptors"

# 5. A picture cut short while the game reads it, as when new pictures are
# copied in while it starts: tests/shims/cut_after_fstat.cpp cuts the file
# right after the game took its size. The picture counts as missing; the
# game plays, and Esc ends it.
# A preloaded library comes before a sanitizer's runtime; tell it that is meant.
CUT=(LD_PRELOAD="$BUILD_DIR/libcut_after_fstat.so"
     ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
for row in "img/howtoplay1.bmp 1000" "img/mapchip.bmp 0"; do
    read -r picture keep <<<"$row"
    label="cut $picture to $keep bytes"
    E=$(copy_run_folder "cut-$(basename "$picture" .bmp)")
    (cd "$E" && exec env "${CUT[@]}" TF_CUT_FILE="/$picture" TF_CUT_TO="$keep" ./treatfever >"$E.out" 2>"$E.err") &
    GAME_PID=$!
    started "$label" "$E"
    x_screen_lit "$GAME_PID" 10 || fail "$label: nothing shown"
    esc_ends_it "$label"
    [ "$(stat -c %s "$E/$picture")" = "$keep" ] || fail "$label: the file was not cut"
    check_no_temp_files "$E" "$label"
done

# Through the logo and the menu into a round, in the window WIN: returns
# once the field has faded in. Pixels are read of that window from then on.
into_round_of_window() {
    PIXEL_WINDOW=$WIN
    xdotool windowfocus "$WIN" 2>/dev/null
    x_hold z 1.0
    into_round "$BACK"
    sleep 1.5
}
BACK=$(menu_back_pixel "$RUN_DIR/img") || give_up "cannot read img/menu_back.bmp"

# 6. As a player without root's rights (user 65534 when run as root), under
# umask 022: a leftover tmp_bg.ptg of mode 0000 and a tmp_ws.ptg linked to
# a file of mode 0777 elsewhere. Both new pictures are files of mode 0644,
# the linked file stays as it was, and the field is drawn from the picture.
F=$(copy_run_folder player)
chmod 755 "$WORK"
printf 'an older picture' >"$F/tmp_bg.ptg"
chmod 0000 "$F/tmp_bg.ptg"
printf 'not a picture of the game' >"$WORK/elsewhere"
chmod 0777 "$WORK/elsewhere"
ln -s "$WORK/elsewhere" "$F/tmp_ws.ptg"
RUNTIME=$WORK/player-runtime
mkdir -m 700 "$RUNTIME"
AS_PLAYER=()
if [ "$(id -u)" -eq 0 ]; then
    AS_PLAYER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chown -hR 65534:65534 "$F" "$RUNTIME"
fi
(cd "$F" && umask 022 && XDG_RUNTIME_DIR=$RUNTIME exec "${AS_PLAYER[@]}" ./treatfever >"$F.out" 2>"$F.err") &
GAME_PID=$!
started "player" "$F"
for name in tmp_bg.ptg tmp_ws.ptg; do
    [ -f "$F/$name" ] && [ ! -L "$F/$name" ] || fail "player: $name is no file of its own"
    mode=$(stat -c %a "$F/$name")
    [ "$mode" = 644 ] || fail "player: $name has mode $mode, expected 644"
done
[ "$(stat -c %a "$WORK/elsewhere")" = 777 ] && [ "$(cat "$WORK/elsewhere")" = 'not a picture of the game' ] ||
    fail "player: the linked file changed"
field=$(picture_pixel "$F/tmp_bg.ptg")
[ -n "$field" ] || fail "player: tmp_bg.ptg is no picture"
into_round_of_window
wait_pixel "$field" 10   # the field's border, drawn from the picture
esc_ends_it "player"
check_no_temp_files "$F" "player"

# 7. Another picture at tmp_bg.ptg only while the game opens it to load it
# back (tests/shims/swap_at_open.cpp): the name holds the saved picture just
# before and just after. The picture counts as missing: the field's border
# stays black, never the other picture's magenta.
G=$(copy_run_folder swapped)
convert -size 640x480 xc:'#FF00FF' -type truecolor "bmp3:$G/other.bmp" || give_up "convert failed"
SWAP=(LD_PRELOAD="$BUILD_DIR/libswap_at_open.so" TF_SWAP_NAME=tmp_bg.ptg TF_SWAP_IN="$G/other.bmp"
      ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
(cd "$G" && exec env "${SWAP[@]}" ./treatfever >"$G.out" 2>"$G.err") &
GAME_PID=$!
started "swapped at the open" "$G"
into_round_of_window
[ ! -e "$G/other.bmp" ] || fail "swapped at the open: the other picture was not swapped in"
border=$(screen_pixel 630 300)
[ "$border" = "#000000" ] || fail "swapped at the open: the field's border shows $border, expected black"
esc_ends_it "swapped at the open"
check_no_temp_files "$G" "swapped at the open"

checks_end "all shell start-up checks passed"
