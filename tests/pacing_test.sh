#!/usr/bin/env bash
# Play frames in the real window (Xvfb) keep their pace: over 600 frames the
# mean time between presents stays within 5% of 17 ms plus the frame's own
# work. A timing check on a shared machine: one retry before it fails.
# Usage: pacing_test.sh <run dir> <build dir>
set -euo pipefail
RUN=$(cd "$1" && pwd)
BUILD=$(cd "$2" && pwd)
SRC=$(cd "$(dirname "$0")/.." && pwd)
WORK=$(mktemp -d)
export XDG_RUNTIME_DIR=$WORK
XVFB_PID=
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

for n in $(seq 90 160); do
  [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { DISPLAY_NUM=$n; break; }
done
export DISPLAY=:$DISPLAY_NUM
Xvfb "$DISPLAY" -screen 0 640x480x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

ln -s "$RUN/img" "$WORK/img"
ln -s "$RUN/sound" "$WORK/sound"
mkdir "$WORK/data"
cd "$WORK"
for attempt in 1 2; do
  "$BUILD/pace_probe" "$WORK/pace.log" 600 2>"$WORK/probe.err" || { cat "$WORK/probe.err"; exit 1; }
  bash "$SRC/tests/tools/pacing_check.sh" "$WORK/pace.log" && exit 0
  echo "attempt $attempt outside the bound"
done
exit 1
