#!/usr/bin/env bash
# scripts/play on a machine where no package counts as installed: stand-ins
# for dpkg-query, apt-get and sudo record what is asked and do nothing. It
# asks for the game's packages and none that only the tests, benchmarks or
# fuzzers use; builds the treatfever target alone, whose build commands
# touch no test, benchmark or fuzz source; and starts the game, which has no
# display here: its one line and exit status 255. scripts/setup without
# --game and with --fuzz asks for those others. CMake without GoogleTest
# configures the game alone, saying so in one line.
# Usage: play_test.sh <run dir> <build dir>
set -uo pipefail
RUN=$(cd "$1" && pwd)
BUILD=$(cd "$2" && pwd)
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
source "$(dirname "$0")/support/xvfb.sh"
private_game_lock "$0" "$@"

FAILS=0
fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }
WORK=$(mktemp -d /tmp/treatfever-play-XXXXXX) || exit 1
DATA_KEPT=$WORK/data-kept
cleanup() {
    # The run folder's data/ as it was: the game writes its settings there.
    [ -d "$DATA_KEPT" ] && rm -rf "$RUN/data" && cp -a "$DATA_KEPT" "$RUN/data"
    rm -rf "$WORK"
}
trap cleanup EXIT
cp -a "$RUN/data" "$DATA_KEPT"

# Packages that only the tests, benchmarks and fuzzers use.
TEST_ONLY=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool x11-apps x11-utils x11-xserver-utils openbox
           imagemagick strace clang libclang-rt-14-dev)
# Among what the game cannot build or run without.
GAME_NEEDS=(cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libmp3lame-dev
            fonts-dejavu-core)

STANDINS=$WORK/bin
mkdir "$STANDINS"
LOG=$WORK/asked
for tool in dpkg-query apt-get; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\n[ "%s" = apt-get ]\n' "$tool" "$LOG" "$tool" >"$STANDINS/$tool"
done
printf '#!/bin/sh\necho "sudo $*" >>"%s"\nexec "$@"\n' "$LOG" >"$STANDINS/sudo"
# cmake itself, with each call recorded.
printf '#!/bin/sh\necho "cmake $*" >>"%s"\nexec "%s" "$@"\n' "$LOG" "$(command -v cmake)" >"$STANDINS/cmake"
chmod +x "$STANDINS"/*

# installed <log>: the packages apt-get was asked to install.
installed() { grep '^apt-get .*install' "$1" | tr ' ' '\n' | grep -v '^-\|^apt-get$\|^install$' | sort -u; }
# asks_for <what> <log> <package>...: each package was asked for.
asks_for() {
    local p
    for p in "${@:3}"; do installed "$2" | grep -qx "$p" || fail "$1 does not ask for $p"; done
}

# 1. scripts/play: the packages, the build, the start.
: >"$LOG"
(cd "$WORK" && exec env -u DISPLAY -u WAYLAND_DISPLAY PATH="$STANDINS:$PATH" SDL_AUDIODRIVER=dummy \
    "$SOURCE/scripts/play" "$BUILD" >"$WORK/out" 2>"$WORK/err")
STATUS=$?
[ "$STATUS" = 255 ] || fail "scripts/play: exit status $STATUS, expected the game's 255"
# The build's own messages may come first (a build brought up to date).
[ "$(grep -c '^TREAT FEVER' "$WORK/err")" = 1 ] && tail -n1 "$WORK/err" | grep -q "no display found" ||
    fail "scripts/play: stderr does not end with the game's one line: $(cat "$WORK/err")"
asks_for "scripts/play" "$LOG" "${GAME_NEEDS[@]}"
for p in "${TEST_ONLY[@]}"; do installed "$LOG" | grep -qx "$p" && fail "scripts/play asks for $p"; done
builds=$(grep '^cmake --build' "$LOG")
[ "$builds" = "cmake --build $BUILD --target treatfever" ] ||
    fail "scripts/play builds other than the game: ${builds:-nothing}"
# Every command that target needs from scratch, whatever is built already.
commands=$(ninja -C "$BUILD" -t commands treatfever)
others=$(grep -E "$SOURCE/(tests|bench|fuzz)/|_(test|bench|fuzz) " <<<"$commands")
[ -z "$others" ] || fail "building treatfever builds tests, benchmarks or fuzzers: $(head -n3 <<<"$others")"
grep -q 'assetgen --assets' <<<"$commands" || fail "building treatfever makes no run folder (no assetgen --assets)"

# 2. scripts/setup for the tests and for fuzzing asks for the rest.
: >"$LOG"
env PATH="$STANDINS:$PATH" "$SOURCE/scripts/setup" --packages-only >/dev/null || fail "scripts/setup failed"
asks_for "scripts/setup" "$LOG" "${GAME_NEEDS[@]}" libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool \
    x11-apps x11-utils x11-xserver-utils openbox imagemagick strace
: >"$LOG"
env PATH="$STANDINS:$PATH" "$SOURCE/scripts/setup" --fuzz --packages-only >/dev/null ||
    fail "scripts/setup --fuzz failed"
asks_for "scripts/setup --fuzz" "$LOG" "${GAME_NEEDS[@]}" clang libclang-rt-14-dev
grep -q '^cmake' "$LOG" && fail "scripts/setup --packages-only ran cmake"

# 3. Configured where GoogleTest cannot be found: the game alone, one line.
cmake -S "$SOURCE" -B "$WORK/no-gtest" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$WORK/cmake.out" 2>&1 ||
    fail "configuring without GoogleTest failed: $(tail -n5 "$WORK/cmake.out")"
[ "$(grep -ci 'googletest\|benchmark' "$WORK/cmake.out")" = 1 ] && grep -q 'left out' "$WORK/cmake.out" ||
    fail "configuring without GoogleTest does not say so in one line: $(cat "$WORK/cmake.out")"
targets=$(ninja -C "$WORK/no-gtest" -t targets all)
grep -q '^game/treatfever:' <<<"$targets" || fail "configured without GoogleTest: no game target"
grep -E '^[^ ]*_(test|bench|fuzz|probe):|^tf_testsupport:' <<<"$targets" &&
    fail "configured without GoogleTest: test or benchmark targets remain"

if [ "$FAILS" -gt 0 ]; then
    echo "$FAILS failure(s)"
    exit 1
fi
echo "scripts/play: game packages only, the game alone built and started; setup's other sets and a build without GoogleTest"
