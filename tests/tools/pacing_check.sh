#!/usr/bin/env bash
# Checks a pace_probe log: the mean time between presented play frames must
# stay within 5% of 17 ms plus the mean work of a frame (its start to its
# present). Prints the figures; exit code 1 when outside.
# Usage: pacing_check.sh <pace_probe log>
set -euo pipefail
awk '
  { start[NR] = $2; shown[NR] = $3 }
  END {
    if (NR < 2) { print "pacing: too few frames"; exit 1 }
    for (i = 1; i <= NR; i++) work += shown[i] - start[i]
    work /= NR * 1e6
    gap = (shown[NR] - shown[1]) / (NR - 1) / 1e6
    for (i = 2; i <= NR; i++) { d = (shown[i] - shown[i - 1]) / 1e6; if (d > worst) worst = d }
    want = 17 + work
    off = (gap - want) / want * 100
    printf "frames %d  mean gap %.3f ms  mean work %.3f ms  17 ms + work %.3f ms  off by %+.2f%%  longest gap %.3f ms\n", NR, gap, work, want, off, worst
    if (off > 5 || off < -5) { print "pacing: outside 5%"; exit 1 }
    print "pacing: within 5%"
  }' "$1"
