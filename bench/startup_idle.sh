#!/usr/bin/env bash
# Start-up time and idle cost of the manager under Wine, beside the reference floor watcher.
# Run through ./zir bench startup_idle (it prepares Xvfb and a fresh prefix). SECONDS_IDLE overrides 60.
set -euo pipefail
idle="${SECONDS_IDLE:-60}"
tools="$ZIR_DIST/../bench"
root="$WINEPREFIX/drive_c/users/$(ls "$WINEPREFIX/drive_c/users" | grep -v Public | head -1)/AppData/Roaming/ZIR 3.1"

done_line=$(printf 'Start: подготовка к работе завершена' | iconv -f utf-8 -t cp1251)
measure_start() {
  rm -rf "$root"
  local t0 t1
  t0=$(date +%s%N)
  wine "$ZIR_DIST/ZIRMgr.exe" >/dev/null 2>&1 &
  until grep -qa "$done_line" "$root/Logs/Log.txt" 2>/dev/null; do sleep 0.005; done
  t1=$(date +%s%N)
  echo $(( (t1 - t0) / 1000000 ))
}

echo "== start-up: process start to \"Start: подготовка к работе завершена\""
# The first start in a prefix also pays for Wine's own warm-up; report it apart from the warm starts.
times=()
for i in 1 2 3 4 5 6; do
  ms=$(measure_start)
  times+=("$ms")
  wine taskkill /IM ZIRMgr.exe >/dev/null 2>&1 || true
  wineserver -w 2>/dev/null || sleep 1
  sleep 0.5
done
echo "first start in a fresh prefix: ${times[0]} ms; warm starts (first seeding each time): ${times[*]:1} ms"
printf '%s\n' "${times[@]:1}" | sort -n | LC_ALL=C awk '{a[NR]=$1} END {print "median warm start: " a[int((NR+1)/2)] " ms"}'
echo "in-log span of the last start (first to last start-up line):"
iconv -f cp1251 -t utf-8 "$root/Logs/Log.txt" | awk -F';' 'NR==1{print "  first " $1} END{print "  last  " $1}'

echo "== ${idle} s of idle waiting: manager beside floor.exe waiting"
wine "$ZIR_DIST/ZIRMgr.exe" >/dev/null 2>&1 &
until grep -qa "$done_line" "$root/Logs/Log.txt" 2>/dev/null; do sleep 0.05; done
before=$(wine "$tools/procstat.exe" ZIRMgr.exe | tr -d '\r')
wine "$tools/floor.exe" waiting "$idle" > /tmp/zir-floor.$$ 2>/dev/null &
floor_pid=$!
sleep $((idle / 2))
# Under Wine even an empty program's working set is mostly Wine's own mapped libraries: the floor shows it.
echo "floor memory:   $(wine "$tools/procstat.exe" floor.exe | tr -d '\r')"
sleep $((idle - idle / 2))
wait $floor_pid || true
after=$(wine "$tools/procstat.exe" ZIRMgr.exe | tr -d '\r')
echo "manager before: $before"
echo "manager after:  $after"
echo "floor:          $(tr -d '\r' < /tmp/zir-floor.$$)"
cpu0=$(sed -n 's/.*cpu_ms=\([0-9.]*\).*/\1/p' <<<"$before")
cpu1=$(sed -n 's/.*cpu_ms=\([0-9.]*\).*/\1/p' <<<"$after")
floor=$(sed -n 's/.*cpu_ms=\([0-9.]*\).*/\1/p' /tmp/zir-floor.$$)
LC_ALL=C awk -v a="$cpu0" -v b="$cpu1" -v f="$floor" 'BEGIN {
  m = b - a; printf "manager idle CPU: %.1f ms; floor: %.1f ms; ratio: %s\n", m, f, (f > 0 ? sprintf("%.2f", m / f) : "n/a") }'
rm -f /tmp/zir-floor.$$
wine taskkill /IM ZIRMgr.exe >/dev/null 2>&1 || true
