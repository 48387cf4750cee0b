@echo off
rem ZIR command script: "play" and "encode" write the AviSynth script that smooths the video, from
rem Settings\MediaInfo.ini and the profile it names (OptProfile).
rem   ZIRMgr play|encode "<settings root>\" avs|avs+ x86|x64
rem The script generator Utilities\zirgen.exe does the work; what goes wrong is one line on the error
rem stream, which the manager shows from Logs\WSFError.txt.
setlocal
set "gen=%~dp0Utilities\zirgen.exe"
if not exist "%gen%" (
  echo ZIRMgr: the script generator %gen% is missing 1>&2
  exit /b 1
)
rem The root ends in a backslash; passed on as it is, that backslash would escape the closing quote.
set "root=%~2"
:trim
if "%root:~-1%"=="\" (
  set "root=%root:~0,-1%"
  goto trim
)
"%gen%" %1 "%root%" %3 %4
exit /b %errorlevel%
