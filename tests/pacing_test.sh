#!/usr/bin/env bash
# Play frames in the real window (Xvfb) keep their pace: over 600 frames the
# mean time between presents stays within 5% of 17 ms plus the frame's own
# work. A timing check on a shared machine: one retry before it fails.
# Usage: pacing_test.sh <run dir> <build dir>
set -euo pipefail
RUN=$(cd "$1" && pwd)
BUILD=$(cd "$2" && pwd)
SRC=$(cd "$(dirname "$0")/.." && pwd)
source "$SRC/tests/support/xvfb.sh"
WORK=$(mktemp -d)
cleanup() {
  xvfb_stop
  rm -rf "$WORK"
}
trap cleanup EXIT
xvfb_start 640x480x24 || { echo "Xvfb did not start"; exit 1; }

link_run_folder "$RUN" "$WORK"
cd "$WORK"
for attempt in 1 2; do
  "$BUILD/pace_probe" "$WORK/pace.log" 600 2>"$WORK/probe.err" || { cat "$WORK/probe.err"; exit 1; }
  bash "$SRC/tests/tools/pacing_check.sh" "$WORK/pace.log" && exit 0
  echo "attempt $attempt outside the bound"
done
exit 1
