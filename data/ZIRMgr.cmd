@echo off
rem ZIR command script: "play" and "encode" write the AviSynth script that smooths the video, from
rem Settings\MediaInfo.ini and the profile it names (OptProfile).
rem   ZIRMgr play|encode "<settings root>\" avs|avs+ x86|x64
rem This shipped version passes the source through unchanged; the interpolation scripts replace it.
setlocal
set "root=%~2"
set "out="
if /i "%~1"=="play" set "out=%root%AVS\ffdShow.avs"
if /i "%~1"=="encode" set "out=%root%AVS\encode.avs"
if not defined out (
  echo ZIRMgr: unknown command %1 1>&2
  exit /b 1
)
> "%out%" echo ffdShow_source()
exit /b 0
