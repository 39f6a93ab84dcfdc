#!/usr/bin/env bash
# Play frames in the real window (Xvfb) keep their pace: over 600 frames the
# mean time between presents stays within 5% of 17 ms plus the frame's own
# work. A timing check on a shared machine: one retry before it fails.
# Usage: pacing_test.sh <run dir> <build dir>
set -uo pipefail
RUN=$(cd "$1" && pwd)
BUILD=$(cd "$2" && pwd)
SRC=$(cd "$(dirname "$0")/.." && pwd)
source "$SRC/tests/support/checks.sh"
checks_begin pacing 640x480x24
# The probe opens sound as the machine offers it, as the game does.
unset SDL_AUDIODRIVER

link_run_folder "$RUN" "$WORK/run" || give_up "cannot make a run folder"
cd "$WORK/run" || give_up "cannot enter the run folder"
for attempt in 1 2; do
  "$BUILD/pace_probe" "$WORK/pace.log" 600 2>"$WORK/probe.err" || give_up "the probe failed"
  if bash "$SRC/tests/tools/pacing_check.sh" "$WORK/pace.log"; then
    checks_end "pacing: ok"
    exit 0
  fi
  echo "attempt $attempt outside the bound"
done
fail "outside the bound twice"
checks_end
