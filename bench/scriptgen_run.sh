#!/usr/bin/env bash
# The "play" command under Wine, from start to script written: zirgen.exe alone and through ZIRMgr.cmd
# (cmd.exe in front), and zirassist.dll's zirQuickTest over 10 runs. Run through ./zir bench scriptgen_run.
# RUNS overrides 10.
set -euo pipefail
runs="${RUNS:-10}"
work=$(mktemp -d /tmp/zir-gen-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
root="$work/ZIR 3.1"
mkdir -p "$root/Settings" "$root/Profiles" "$root/AVS"
printf '[main]\r\nFileName=a.mkv\r\nFilePath=C:\\V\r\nXish=1920\r\nYish=1080\r\nAutoCrop=\r\nCropParams=0:140:0:140\r\nCBHWidth=1920\r\nCBHHeight=800\r\nResWidth=1280\r\nResHeight=536\r\nWithZuvadavovadWidth=1280\r\nWithZuvadavovadHeight=720\r\nFPS=23.976\r\nnum=5\r\nden=2\r\nframeorder=\r\nFres=59.94\r\nExAspect=5625\r\nNewAspect=5625\r\nMonWidth=1920\r\nMonHeight=1080\r\nMonFreq=60\r\nMonFreqD3D=60\r\nOptProfile=1920x1080@23.976\r\nLightsZoom=0' > "$root/Settings/MediaInfo.ini"
cp "$ZIR_DIST/Resources/Profiles/1920x1080@23.976" "$root/Profiles/"
winroot="Z:${root//\//\\}\\"
ms() { date +%s%N; }
wineboot -i >/dev/null 2>&1 || true   # the prefix is up before the first timing
measure() {
  local label="$1"; shift
  local total=0 min=999999 max=0 t0 t1 d
  for _ in $(seq 1 "$runs"); do
    rm -f "$root/AVS/ffdShow.avs"
    t0=$(ms); "$@" >/dev/null 2>&1; t1=$(ms)
    [ -f "$root/AVS/ffdShow.avs" ] || { echo "$label: no script written" >&2; exit 1; }
    d=$(( (t1 - t0) / 1000000 )); total=$((total + d))
    [ "$d" -lt "$min" ] && min=$d; [ "$d" -gt "$max" ] && max=$d
  done
  echo "$label: mean $((total / runs)) ms, min $min ms, max $max ms ($runs runs)"
}
measure "zirgen.exe under Wine" wine "$ZIR_DIST/Utilities/zirgen.exe" play "$winroot" avs x86
measure "ZIRMgr.cmd play under Wine" wine cmd /c "$ZIR_DIST/ZIRMgr.cmd" play "$winroot" avs x86
echo "zirQuickTest ($runs runs, score and time):"
wine "$ZIR_DIST/../testbin/assist_probe.exe" "$ZIR_DIST/zirassist.dll" "$runs" | grep '^zirQuickTest ' |
  awk '{print "  " $0; s+=$2; ss+=$2*$2; t+=$3; if(min==""||$2<min)min=$2; if($2>max)max=$2; n++}
       END {m=s/n; sd=sqrt(ss/n-m*m); printf "  score mean %.0f, min %d, max %d, sd %.1f (%.1f%%); mean time %.1f ms\n", m, min, max, sd, 100*sd/m, t/n}'
