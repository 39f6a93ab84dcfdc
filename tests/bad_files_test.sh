#!/usr/bin/env bash
# The real program under Xvfb, started in a run folder where one file is not
# what the game expects: a data file that is a symlink to an endless device,
# a FIFO, far too large, or not readable; a symlink planted at a temporary
# picture's name; a picture whose header claims more than the file holds.
# Each row: the window appears and the start-up reaches the logo promptly
# (within PROMPT_MS), Esc ends the game with 0, and nothing that
# existed before changed by a byte (a symlink still points where it did).
#
# One row per case in ROWS below: "<label> <user> <setup function>". The
# setup function runs in the row's run folder (img/ and sound/ symlinked to
# the built ones, data/ holding a valid init.ini and score.psf) and may also
# fill "$OUTSIDE", a folder beside it that the snapshot covers too. <user> is
# "self", or "nobody" for a row that needs file permissions to hold (run as
# user 65534 when the test runs as root). A row that changes a picture calls
# own_img first, which replaces the img/ symlink with a copy of its own.
# Usage: bad_files_test.sh <run dir> <build dir>
set -uo pipefail
RUN_DIR=$(cd "$1" && pwd)
BUILD_DIR=$(cd "$2" && pwd)
source "$(dirname "$0")/support/checks.sh"
checks_begin badfiles 640x480x24
chmod 755 "$WORK"

PROMPT_MS=2000

# How a "nobody" row starts the game.
AS_NOBODY=()
NOBODY_SKIP=
if [ "$(id -u)" -ne 0 ]; then
    :  # permissions already hold for this user
elif command -v setpriv >/dev/null; then
    AS_NOBODY=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
    NOBODY_SKIP="running as root without setpriv: cannot switch to user 65534"
fi

# ---- the rows' setups (current folder: the row's run folder) ---------------

# The data files' valid content, as the game writes them.
SETTINGS=$'[settings]\r\nfullscreen=0\r\ndebugparams=0\r\n'
SCORES=$'[score]\r\n1st=300\r\n2nd=200\r\n3rd=100'

own_img() {
    rm img && cp -r "$RUN_DIR/img" img
}
oversized() {  # file: the valid content padded far beyond any real file
    { cat "$1"; head -c 100000 /dev/zero | tr '\0' ' '; } >"$1.big" && mv "$1.big" "$1"
}
score_to_zero() { ln -sf /dev/zero data/score.psf; }
settings_to_zero() { ln -sf /dev/zero data/init.ini; }
score_to_urandom() { ln -sf /dev/urandom data/score.psf; }
score_fifo() { rm data/score.psf && mkfifo data/score.psf; }
settings_fifo() { rm data/init.ini && mkfifo data/init.ini; }
score_oversized() { oversized data/score.psf; }
settings_oversized() { oversized data/init.ini; }
# Written but not read: a rewrite would be allowed, only reading is not.
score_write_only() { chmod 200 data/score.psf; }
settings_write_only() { chmod 200 data/init.ini; }
# A little-endian 32-bit value written over the picture's header at an offset.
put32() {  # file offset value
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($3 & 255)) $(($3 >> 8 & 255)) \
        $(($3 >> 16 & 255)) $(($3 >> 24 & 255)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
# A header claiming 30000 x 30000 pixels (width at byte 18, height at 22):
# beyond the size limit, yet small enough for an allocation to succeed.
picture_huge() {
    own_img && put32 img/menu_back.bmp 18 30000 && put32 img/menu_back.bmp 22 30000
}
# A tile sheet whose header claims 8000 x 8000 pixels: within the size limit,
# but far more pixel data than the file holds.
picture_short() {
    own_img && put32 img/enemy1.bmp 18 8000 && put32 img/enemy1.bmp 22 8000
}
picture_symlink() {
    printf 'the victim file' >"$OUTSIDE/victim"
    ln -s "$OUTSIDE/victim" tmp_bg.ptg
}

ROWS=(
    "score.psf->/dev/zero       self   score_to_zero"
    "init.ini->/dev/zero        self   settings_to_zero"
    "score.psf->/dev/urandom    self   score_to_urandom"
    "score.psf-FIFO             self   score_fifo"
    "init.ini-FIFO              self   settings_fifo"
    "score.psf-oversized        self   score_oversized"
    "init.ini-oversized         self   settings_oversized"
    "score.psf-write-only       nobody score_write_only"
    "init.ini-write-only        nobody settings_write_only"
    "tmp_bg.ptg->victim         self   picture_symlink"
    "menu_back.bmp-huge-header  self   picture_huge"
    "enemy1.bmp-short-data      self   picture_short"
)

# ---- running one row --------------------------------------------------------

# Kind, mode, owner and link target of every entry, and the checksum of every
# regular file (symlinks are not followed), below the given folders; the
# game's own temporary pictures and the built assets are left out.
snapshot() {
    find "$@" -path '*/img' -prune -o -path '*/sound' -prune -o -name 'tmp_??.ptg' -prune -o \
        -printf '%p %y %m %U %l\n' | sort
    find "$@" -path '*/img' -prune -o -path '*/sound' -prune -o -name 'tmp_??.ptg' -prune -o \
        -type f -print0 | sort -z | xargs -0 -r sha256sum
}

# Waits up to 10 s for the game to end; sets STATUS. A hung game is killed
# outright, so that its window cannot stand in for the next row's.
wait_game() {
    wait_exit "$GAME_PID"
    GAME_PID=
}

run_row() {  # label, user, setup function
    local label=$1 user=$2 setup=$3 dir=$WORK/row$4 start wid elapsed
    local runner=()
    if [ "$user" = nobody ]; then
        if [ -n "$NOBODY_SKIP" ]; then echo "SKIP $label: $NOBODY_SKIP"; return; fi
        runner=("${AS_NOBODY[@]}")
    fi
    OUTSIDE=$dir-outside
    mkdir -p "$OUTSIDE"
    link_run_folder "$RUN_DIR" "$dir"
    printf '%s' "$SETTINGS" >"$dir/data/init.ini"
    printf '%s' "$SCORES" >"$dir/data/score.psf"
    (cd "$dir" && "$setup") || { fail "$label: setup failed"; return; }
    # The game's single-instance lock, in a folder this row's user can use.
    local runtime=$dir-runtime
    mkdir -m 700 "$runtime"
    if [ "$user" = nobody ] && [ "$(id -u)" -eq 0 ]; then
        chown -hR 65534:65534 "$dir" "$OUTSIDE" "$runtime"
    fi
    local before after
    before=$(snapshot "$dir" "$OUTSIDE")

    # The screen (the display is the window's size) stays black until the
    # start-up has read the high-score file and the logo shows.
    start=$(date +%s%N)
    (cd "$dir" && XDG_RUNTIME_DIR=$runtime exec "${runner[@]}" "$RUN_DIR/treatfever") &
    GAME_PID=$!
    if ! wid=$(x_window '^TREAT FEVER$'); then
        fail "$label: no window"
    elif ! x_screen_lit "$GAME_PID" 10; then
        fail "$label: the start-up did not reach the logo within 10 s"
    fi
    elapsed=$((($(date +%s%N) - start) / 1000000))
    # Promptly: a good start-up reaches the logo in about 0.1 s here.
    [ "$elapsed" -le "$PROMPT_MS" ] || fail "$label: the logo took $elapsed ms (more than $PROMPT_MS)"
    if [ "$user" = nobody ] && [ "$(id -u)" -eq 0 ] && [ "$(stat -c %u "/proc/$GAME_PID" 2>/dev/null)" != 65534 ]; then
        fail "$label: the game did not run as user 65534"
    fi
    if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then
        [ -n "$wid" ] && xdotool windowfocus "$wid" 2>/dev/null
        x_hold Escape 0.3
    fi
    wait_game
    [ "$STATUS" = 0 ] || fail "$label: exit status $STATUS after Esc"
    after=$(snapshot "$dir" "$OUTSIDE")
    [ "$before" = "$after" ] || fail "$label: files changed:
$(diff <(echo "$before") <(echo "$after") | sed 's/^/    /')"
    [ -e "$dir/tmp_bg.ptg" ] || [ -L "$dir/tmp_bg.ptg" ] && fail "$label: tmp_bg.ptg left behind"
    [ -e "$dir/tmp_ws.ptg" ] && fail "$label: tmp_ws.ptg left behind"
    echo "$label: logo after ${elapsed} ms, exit $STATUS"
}

n=0
for row in "${ROWS[@]}"; do
    read -r label user setup <<<"$row"
    n=$((n + 1))
    run_row "$label" "$user" "$setup" "$n"
done

checks_end "all bad-file rows passed"
