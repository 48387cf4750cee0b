#!/usr/bin/env bash
# The manager's memory under Wine, beside the floor program: working set and private bytes after start-up,
# while the first video plays, after it, after a row of videos, and over a long playback with the engine's
# pipe and the crop detection on (it must not creep); and the first video's set-up beyond the "play"
# command against a later one's. Run through ./zir bench memory (Xvfb and a fresh prefix).
# VIDEOS overrides 20 videos in a row, SECONDS_LONG overrides 1800 s of playback (sampled every
# SAMPLE_EVERY s, 60 unless told).
set -euo pipefail
videos="${VIDEOS:-20}"
long="${SECONDS_LONG:-1800}"
every="${SAMPLE_EVERY:-60}"
tools="$ZIR_DIST/../bench"
testbin="$ZIR_DIST/../testbin"
user=$(ls "$WINEPREFIX/drive_c/users" | grep -v Public | head -1)
root="$WINEPREFIX/drive_c/users/$user/AppData/Roaming/ZIR 3.1"
work=$(mktemp -d /tmp/zir-memory-bench.XXXXXX)
cmdfile="$ZIR_DIST/ZIRMgr.cmd"
[ -f "$cmdfile" ] && cp "$cmdfile" "$work/shipped.cmd"
floor_pid=
cleanup() {
  [ -n "$floor_pid" ] && kill "$floor_pid" 2>/dev/null || true
  wine "$testbin/zirrobot.exe" emu close >/dev/null 2>&1 || true
  wine taskkill /IM ZIRMgr.exe >/dev/null 2>&1 || true
  if [ -f "$work/shipped.cmd" ]; then cp "$work/shipped.cmd" "$cmdfile"; else rm -f "$cmdfile"; fi
  rm -rf "$work"
}
trap cleanup EXIT

printf '@echo off\r\necho ffdShow_source()>"%%~2AVS\\ffdShow.avs"\r\n' > "$cmdfile"
wine reg add 'HKCU\Software\GNU\ffdshow\default' /v dropOnDelay /t REG_DWORD /d 1 /f >/dev/null 2>&1
rm -rf "$root"
mkdir -p "$root/Settings"
printf '[main]\r\nLNGFile=Russian\r\nAutoCrop=1\r\nzir_libflowgpu=0\r\n' > "$root/Settings/settings.ini"
sed 's/Silent=0/Silent=1/' "$ZIR_DIST/Resources/Settings/ZIRMgr.ini" > "$root/Settings/ZIRMgr.ini"

# The Linux processes of an image in this bench's prefix (other benches have their own prefixes); the
# measuring process has the manager's image and is left out by its switch.
bench_pids() {
  local p
  for p in $(pgrep -x "$1"); do
    tr '\0' '\n' < "/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
    tr '\0' ' ' < "/proc/$p/cmdline" 2>/dev/null | grep -q MeasureRefresh && continue
    echo "$p"
  done
  return 0
}
measuring() { for p in $(pgrep -x ZIRMgr.exe); do tr '\0' ' ' < "/proc/$p/cmdline" | grep -q MeasureRefresh && echo "$p"; done; return 0; }
# "working set / private" in MB of the first such process: the kernel's resident set (Wine's working set)
# and its private resident pages (anonymous memory: Wine's private bytes less what is never touched).
mem() {
  local p
  p=$(bench_pids "$1" | head -1)
  [ -z "$p" ] && { echo "n/a"; return; }
  LC_ALL=C awk '/^VmRSS:/ {r = $2} /^RssAnon:/ {a = $2} END {printf "%.1f MB / %.1f MB", r / 1024, a / 1024}' "/proc/$p/status"
}
rss_kb() { local p; p=$(bench_pids "$1" | head -1); awk '/^VmRSS:/ {print $2}' "/proc/$p/status"; }
setup_span() {
  awk -F'\t' '
    $3 == "remote" && index($0, "\tname=set\t") && index($0, "\tparam=1801\t") && index($0, "\targ=0\t") && !s { s = $1 }
    $3 == "copydata" && index($0, "\tparam=1254\t") && index($0, "AVS\\\\ffdshow.avs") && s && !m { m = $1 }
    END { print (m && s ? m - s : -1) }' "$1"
}
play_video() {  # $1 index; prints the manager's own set-up time
  local journal="$work/video$1.journal" span playms
  wine "$testbin/ffdemu.exe" --file "C:\\Videos\\clip$1.mkv" --size 1280x720 --rate 23.976 --duration 7200 \
    --engine-pipe --black-bars 100:100:100:100 --journal "Z:${journal//\//\\}" >/dev/null 2>&1 &
  for t in $(seq 1 600); do
    grep -qa 'AVS\\\\ffdshow.avs' "$journal" 2>/dev/null && break
    sleep 0.05
  done
  span=$(setup_span "$journal")
  playms=$(iconv -f cp1251 -t utf-8 "$root/Logs/Log.txt" | grep -a "ZIRMgr play " | tail -1 | sed 's/.*: \([0-9]*\) ms.*/\1/')
  echo $((span - playms))
}
close_video() {
  wine "$testbin/zirrobot.exe" emu close --timeout 5000 >/dev/null 2>&1 || true
}

wine "$tools/floor.exe" waiting 100000 > /dev/null 2>&1 &
floor_pid=$!
done_line=$(printf 'Start: подготовка к работе завершена' | iconv -f utf-8 -t cp1251)
wine "$ZIR_DIST/ZIRMgr.exe" >/dev/null 2>&1 &
until grep -qa "$done_line" "$root/Logs/Log.txt" 2>/dev/null; do sleep 0.05; done
for t in $(seq 1 300); do [ -z "$(measuring)" ] && break; sleep 0.05; done
sleep 3
echo "== working set / private (MB)"
echo "floor program, waiting:            $(mem floor.exe)"
echo "manager after start-up:            $(mem ZIRMgr.exe)"
grep -a "Display#" "$root/Logs/Log.txt" | iconv -f cp1251 -t utf-8 | sed 's/^/  log: /'
first=$(play_video 1)
sleep 2
echo "manager while the first video plays: $(mem ZIRMgr.exe)"
close_video
sleep 8
echo "manager 8 s after the player closed: $(mem ZIRMgr.exe)"
iconv -f cp1251 -t utf-8 "$root/Logs/Log.txt" | grep -a -E "Display#|уточнение" | sed 's/^/  log: /'
later=()
for i in $(seq 2 "$videos"); do
  later+=("$(play_video "$i")")
  sleep 1
  close_video
  sleep 1.5
done
echo "manager after $videos videos:          $(mem ZIRMgr.exe)"
echo "== the first video's set-up beyond the \"play\" command: $first ms; later ones: ${later[*]} ms"
printf '%s\n' "${later[@]}" | sort -n | awk -v f="$first" '{a[NR]=$1} END {m = a[int((NR+1)/2)]; print "median later: " m " ms; first - median later: " f - m " ms (goal <= 250)"}'

echo "== ${long} s of playback with the engine's pipe and the crop detection (sample every ${every} s)"
play_video long >/dev/null
sleep 2
start_kb=$(rss_kb ZIRMgr.exe)
elapsed=0
while [ "$elapsed" -lt "$long" ]; do
  sleep "$every"
  elapsed=$((elapsed + every))
  echo "  ${elapsed} s: $(mem ZIRMgr.exe)"
done
end_kb=$(rss_kb ZIRMgr.exe)
echo "growth over ${long} s: $(( (end_kb - start_kb) )) kB; pipe: $(grep -ac "PipePoll: connected" "$root/Logs/Log.txt" || true) connection(s)"
echo "floor program at the end:          $(mem floor.exe)"
