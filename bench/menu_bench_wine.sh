#!/usr/bin/env bash
# The tray menu's build under Wine: the shipped ZIRMgr.config and one of 2,000 lines (see menu_bench.cpp).
# Run through ./zir bench menu_bench_wine (it prepares Xvfb and a fresh prefix). RUNS overrides 200.
set -euo pipefail
data="$(winepath -w "$ZIR_DIST" 2>/dev/null)"
for run in 1 2 3; do
  wine "$ZIR_DIST/../bench/menu_bench.exe" "${RUNS:-200}" "$data"
done
