#!/usr/bin/env bash
# The performance window's paint time with a full 1536-sample history, under Wine on Xvfb.
# Run through ./zir bench perf_window_paint (it prepares Xvfb and a fresh prefix). COUNT overrides 200.
set -euo pipefail
for run in 1 2 3; do
  wine "$ZIR_DIST/../bench/perf_window_paint.exe" "${COUNT:-200}"
done
