#!/usr/bin/env bash
# The round trip of one GetParam from the manager's ffdshow link to a decoder emulator under Wine.
# Run through ./zir bench getparam_roundtrip (it prepares Xvfb and a fresh prefix). COUNT overrides 2000.
set -euo pipefail
count="${COUNT:-2000}"
testbin="$ZIR_DIST/../testbin"
wine reg add 'HKCU\Software\GNU\ffdshow' /v isRemote /t REG_DWORD /d 1 /f >/dev/null 2>&1
wine "$testbin/ffdemu.exe" --playing >/dev/null 2>&1 &
emu=$!
wine "$testbin/zirrobot.exe" wait --class ffdshow_remote_class --timeout 20000 >/dev/null
for run in 1 2 3; do
  wine "$ZIR_DIST/../bench/getparam_roundtrip.exe" "$count"
done
wine "$testbin/zirrobot.exe" emu close >/dev/null 2>&1 || true
wait "$emu" 2>/dev/null || true
