#!/usr/bin/env bash
# The playback watcher under Wine: the time from the end of the start delay to the main wrapper (less the
# "play" command's own time), for a few videos, and the manager's CPU use while a video plays beside the
# reference floor watcher. Run through ./zir bench watcher_play (Xvfb and a fresh prefix).
# RUNS overrides 5 videos, SECONDS_PLAY overrides 60. AUTOCROP=1 switches the automatic crop on and
# EMU_ARGS adds the decoder's arguments: with "--engine-pipe --black-bars 100:100:100:100" the engine's
# pipe is polled and the crop detection runs all along (a crop that large is never accepted).
# PERF_WINDOW=1 plays with the index's warnings on and the performance-analysis window open.
# The CPU of the manager and of floor.exe is read from the kernel twice: the tick counts of /proc/PID/stat
# and the run time of every thread in /proc/PID/task/*/schedstat (nanoseconds).
# SERVER_TRACE=1 restarts the wineserver with its request trace (slow: ignore the CPU figures then) and
# prints how many requests of each kind the manager and floor.exe made over the second half of the span:
# under Wine most of a watcher's CPU is these round trips.
set -euo pipefail
runs="${RUNS:-5}"
play="${SECONDS_PLAY:-60}"
autocrop="${AUTOCROP:-0}"
read -r -a emu_args <<< "${EMU_ARGS:-}"
tools="$ZIR_DIST/../bench"
testbin="$ZIR_DIST/../testbin"
user=$(ls "$WINEPREFIX/drive_c/users" | grep -v Public | head -1)
root="$WINEPREFIX/drive_c/users/$user/AppData/Roaming/ZIR 3.1"
work=$(mktemp -d /tmp/zir-watcher-bench.XXXXXX)
cmdfile="$ZIR_DIST/ZIRMgr.cmd"
[ -f "$cmdfile" ] && cp "$cmdfile" "$work/shipped.cmd"
cleanup() {
  wine taskkill /IM ZIRMgr.exe >/dev/null 2>&1 || true
  # The program folder's own command script comes back.
  if [ -f "$work/shipped.cmd" ]; then cp "$work/shipped.cmd" "$cmdfile"; else rm -f "$cmdfile"; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The "play" command: writes the script the wrapper imports, as the real command scripts do.
printf '@echo off\r\necho ffdShow_source()>"%%~2AVS\\ffdShow.avs"\r\n' > "$cmdfile"
wine reg add 'HKCU\Software\GNU\ffdshow\default' /v dropOnDelay /t REG_DWORD /d 1 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
mkdir -p "$root/Settings"
# Timer3's whole watch: the rate monitor runs too (DELTA_FPS=0 switches it off).
printf '[main]\r\nLNGFile=Russian\r\nAutoCrop=%s\r\nzir_libflowgpu=0\r\ndeltaFPS=%s\r\n' "$autocrop" "${DELTA_FPS:-1}" \
  > "$root/Settings/settings.ini"
sed 's/Silent=0/Silent=1/' "$ZIR_DIST/Resources/Settings/ZIRMgr.ini" > "$root/Settings/ZIRMgr.ini"
if [ "${PERF_WINDOW:-0}" = 1 ]; then
  printf 'Index&CPUControl=1\r\nF5Left=40\r\nF5Top=40\r\n' >> "$root/Settings/ZIRMgr.ini"
  export ZIR_TEST_HOOKS=1  # the test channel opens the window
fi

if [ "${SERVER_TRACE:-0}" = 1 ]; then
  wineserver -k 2>/dev/null || true
  sleep 1
  (wineserver -f -d1 2> "$work/server.log" &)
  sleep 1
fi

done_line=$(printf 'Start: подготовка к работе завершена' | iconv -f utf-8 -t cp1251)
wine "$ZIR_DIST/ZIRMgr.exe" >/dev/null 2>&1 &
until grep -qa "$done_line" "$root/Logs/Log.txt" 2>/dev/null; do sleep 0.05; done

# Milliseconds in the journal from the first "1801 = 0" (the set-up begins) to the main wrapper.
setup_span() {
  awk -F'\t' '
    $3 == "remote" && index($0, "\tname=set\t") && index($0, "\tparam=1801\t") && index($0, "\targ=0\t") && !s { s = $1 }
    $3 == "copydata" && index($0, "\tparam=1254\t") && index($0, "AVS\\\\ffdshow.avs") && s && !m { m = $1 }
    END { print (m && s ? m - s : -1) }' "$1"
}

echo "== end of the start delay to the main wrapper ($runs videos, 1280x720 23.976)"
totals=()
for i in $(seq 1 "$runs"); do
  journal="$work/video$i.journal"
  wine "$testbin/ffdemu.exe" --file "C:\\Videos\\clip$i.mkv" --size 1280x720 --rate 23.976 "${emu_args[@]}" \
    --journal "Z:${journal//\//\\}" >/dev/null 2>&1 &
  for t in $(seq 1 400); do
    grep -qa 'AVS\\\\ffdshow.avs' "$journal" 2>/dev/null && break
    sleep 0.05
  done
  span=$(setup_span "$journal")
  playms=$(iconv -f cp1251 -t utf-8 "$root/Logs/Log.txt" | grep -a "ZIRMgr play " | tail -1 | sed 's/.*: \([0-9]*\) ms.*/\1/')
  own=$((span - playms))
  totals+=("$own")
  echo "video $i: $span ms, of which the play command $playms ms: manager's own $own ms"
  if [ "$i" -lt "$runs" ]; then
    wine "$testbin/zirrobot.exe" emu close --timeout 5000 >/dev/null 2>&1 || true
    sleep 1.5
  fi
done
printf '%s\n' "${totals[@]}" | sort -n | awk '{a[NR]=$1} END {print "median manager-own set-up: " a[int((NR+1)/2)] " ms (target < 250 ms)"}'

echo "== ${play} s of playback: manager beside floor.exe playing"
# Wine reports little or nothing of other processes' CPU times (see procstat); the kernel's count of the
# manager's Linux process is used instead, and floor.exe reports its own.
tick=$(getconf CLK_TCK)
bench_pids() {  # the Linux processes named $1 in this bench's prefix only
  local p
  for p in $(pgrep -x "$1"); do
    # Other benches and end-to-end runs on the machine have their own copies in their own prefixes.
    tr '\0' '\n' < "/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && echo "$p"
  done
  return 0
}
proc_cpu_ms() {  # CPU ms of those processes, from the kernel's tick counts
  local total=0 p
  for p in $(bench_pids "$1"); do
    total=$((total + $(awk '{print $14 + $15}' "/proc/$p/stat" 2>/dev/null || echo 0)))
  done
  echo $((total * 1000 / tick))
}
# The same in nanoseconds of run time, summed over the process's threads: the tick counts above move in
# 10 ms steps, which over a few hundred milliseconds is a coarse ratio.
proc_run_ns() {
  local total=0 p
  for p in $(bench_pids "$1"); do
    total=$((total + $(cat /proc/"$p"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d", s}')))
  done
  echo "$total"
}
sleep 2  # the video has settled: Timer2 and Timer3 run
if [ "${PERF_WINDOW:-0}" = 1 ]; then
  wine "$testbin/zirrobot.exe" emu perfwindow --class ZIRMgrForm1 >/dev/null 2>&1
  wine "$testbin/zirrobot.exe" wait --class ZirPerformanceWindow --visible --timeout 10000 >/dev/null 2>&1 ||
    echo "the performance window did not open"
fi
wine "$tools/floor.exe" playing "$play" > "$work/floor" 2>/dev/null &
floor_pid=$!
sleep 1  # floor.exe has started; both are counted over the same span
before=$(proc_cpu_ms ZIRMgr.exe)
floor_before=$(proc_cpu_ms floor.exe)
run_before=$(proc_run_ns ZIRMgr.exe)
floor_run_before=$(proc_run_ns floor.exe)
crop_before=$(grep -ac "crop detected" "$root/Logs/Log.txt" || true)
sleep $((play - 3))
after=$(proc_cpu_ms ZIRMgr.exe)
run_after=$(proc_run_ns ZIRMgr.exe)
floor_run_after=$(proc_run_ns floor.exe)
crop_after=$(grep -ac "crop detected" "$root/Logs/Log.txt" || true)
floor_after=$(proc_cpu_ms floor.exe)
wait $floor_pid || true
echo "procstat:       $(wine "$tools/procstat.exe" ZIRMgr.exe | tr -d '\r')"
echo "floor:          $(tr -d '\r' < "$work/floor")"
LC_ALL=C awk -v a="$before" -v b="$after" -v fa="$floor_before" -v fb="$floor_after" -v s=$((play - 3)) 'BEGIN {
  m = b - a; f = fb - fa
  printf "over %d s, kernel counts: manager %.0f ms, floor %.0f ms; ratio: %s (target <= 1.5)\n", s, m, f,
    (f > 0 ? sprintf("%.2f", m / f) : "n/a") }'
LC_ALL=C awk -v a="$run_before" -v b="$run_after" -v fa="$floor_run_before" -v fb="$floor_run_after" 'BEGIN {
  m = (b - a) / 1e6; f = (fb - fa) / 1e6
  printf "run time (schedstat): manager %.1f ms, floor %.1f ms; ratio: %s (target <= 1.5)\n", m, f,
    (f > 0 ? sprintf("%.2f", m / f) : "n/a") }'
echo "crop reports taken while measured: $((crop_after - crop_before)); engine pipe: $(grep -ac "PipePoll: connected" "$root/Logs/Log.txt" || true) connection(s)"
wine "$testbin/zirrobot.exe" emu close >/dev/null 2>&1 || true
if [ "${SERVER_TRACE:-0}" = 1 ]; then
  # Each process reads its own AppDefaults key first: that names its main thread.
  python3 - "$work/server.log" <<'PY'
import collections, re, sys
lines = open(sys.argv[1], 'rb').read().decode('latin1').splitlines()
def thread(image):
    for l in lines:
        if 'get_key_value( hkey=' in l and l.endswith('\\' + image + '" )'):
            return l[:4]
manager, floor = thread('ZIRMgr.exe'), thread('floor.exe')
rows = [i for i, l in enumerate(lines) if l.startswith(floor + ':')]
first, last = rows[0] + (rows[-1] - rows[0]) // 2, rows[-1]  # floor.exe's own start-up left out
request = re.compile(r'^([0-9a-f]{4}): (\w+)\( ')
counts = {manager: collections.Counter(), floor: collections.Counter()}
for l in lines[first:last]:
    m = request.match(l)
    if m and m.group(1) in counts:
        counts[m.group(1)][m.group(2)] += 1
for name, t in (('manager', manager), ('floor', floor)):
    c = counts[t]
    print(f'server requests, {name}: {sum(c.values())}: ' + ', '.join(f'{k} {v}' for k, v in c.most_common(12)))
PY
fi
