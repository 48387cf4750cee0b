; The ZIR Manager installer. Built by `./zir package`, which passes:
;   VERSION           the executable's file version (four numbers)
;   SETTINGS_VERSION  its first two numbers, which name the settings root "ZIR <major>.<minor>"
;   DIST              the program folder as the build lays it out
;   FILES             the folder holding install_files.nsh and uninstall_files.nsh, generated from DIST
;   YEAR              the build's year, for the copyright line
;   ICON              the executable's main icon
;   OUTFILE           the installer to write
;
; Command line, besides NSIS's own /S (silent) and /D=<folder> (last, unquoted):
;   installer:   /NOAUTORUN       do not start the manager with Windows
;   uninstaller: /REMOVESETTINGS  also remove the user's settings root, the manager's user key and any files
;                                 the user added to the program folder (kept otherwise)

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define PRODUCT "ZIR Manager"
!define EXE "ZIRMgr.exe"
!define UNINSTALLER "Uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZIR"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "ZIRMgr"
!define USER_KEY "Software\ZIR-Team\ZIR"
!define MENU_FOLDER "ZIR"
; The manager's hidden applet window and its single-instance mutex.
!define APPLET_CLASS "ZIRMgrApplet"
!define MUTEX "ZIRMgr"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\ZIR"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "ZIR"
VIAddVersionKey /LANG=0 "CompanyName" "ZIR-Team"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "ZIR-Team 2009-${YEAR}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

; The manager speaks Russian first; an English Windows gets the English pages.
!insertmacro MUI_LANGUAGE "Russian"
!insertmacro MUI_LANGUAGE "English"

LangString SecProgram ${LANG_RUSSIAN} "ZIR Manager (папка программы)"
LangString SecProgram ${LANG_ENGLISH} "ZIR Manager (program folder)"
LangString SecMenu ${LANG_RUSSIAN} "Ярлыки в меню «Пуск»"
LangString SecMenu ${LANG_ENGLISH} "Start menu shortcuts"
LangString SecAutorun ${LANG_RUSSIAN} "Загружать вместе с Windows"
LangString SecAutorun ${LANG_ENGLISH} "Start with Windows"
LangString SecUnProgram ${LANG_RUSSIAN} "ZIR Manager (папка программы, ярлыки, автозапуск)"
LangString SecUnProgram ${LANG_ENGLISH} "ZIR Manager (program folder, shortcuts, autorun)"
LangString SecUnSettings ${LANG_RUSSIAN} "Мои настройки, профили и журналы (ZIR ${SETTINGS_VERSION})"
LangString SecUnSettings ${LANG_ENGLISH} "My settings, profiles and logs (ZIR ${SETTINGS_VERSION})"
LangString StillRunning ${LANG_RUSSIAN} "ZIR Manager не закрывается. Закройте его (меню в трее, «Выход») и нажмите «Повтор»."
LangString StillRunning ${LANG_ENGLISH} "ZIR Manager does not close. Close it (tray menu, Exit) and press Retry."
LangString UninstallLink ${LANG_RUSSIAN} "Удалить ZIR Manager"
LangString UninstallLink ${LANG_ENGLISH} "Uninstall ZIR Manager"

; Files of a running manager cannot be replaced or removed: ask it to close as a log-off would (WM_CLOSE to its
; applet window) and wait until its mutex is free. A silent run that cannot close it ends with an error.
!macro CLOSE_MANAGER UN
Function ${UN}CloseManager
  StrCpy $R1 0
  retry:
  FindWindow $R0 "${APPLET_CLASS}"
  ${If} $R0 <> 0
    SendMessage $R0 ${WM_CLOSE} 0 0 /TIMEOUT=5000
  ${EndIf}
  ${Do}
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${MUTEX}") p .R0'
    ${If} $R0 = 0
      Return
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p R0)'
    Sleep 200
    IntOp $R1 $R1 + 1
  ${LoopUntil} $R1 >= 75
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(StillRunning)" /SD IDCANCEL IDRETRY again
  SetErrorLevel 3
  Quit
  again:
  StrCpy $R1 0
  Goto retry
FunctionEnd
!macroend
!insertmacro CLOSE_MANAGER ""
!insertmacro CLOSE_MANAGER "un."

Section "$(SecProgram)" SEC_PROGRAM
  SectionIn RO
  Call CloseManager
  SetOutPath "$INSTDIR"
  !include "${FILES}/install_files.nsh"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "ZIR-Team"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "$(SecMenu)" SEC_MENU
  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\${MENU_FOLDER}"
  CreateShortcut "$SMPROGRAMS\${MENU_FOLDER}\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0
  CreateShortcut "$SMPROGRAMS\${MENU_FOLDER}\$(UninstallLink).lnk" "$INSTDIR\${UNINSTALLER}"
SectionEnd

; The same entry the manager's "start with Windows" menu item keeps: the quoted full path of the executable.
Section "$(SecAutorun)" SEC_AUTORUN
  WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\${EXE}"'
SectionEnd

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/NOAUTORUN" $1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SEC_AUTORUN}
  ${EndIf}
FunctionEnd

Section "un.$(SecUnProgram)" SEC_UN_PROGRAM
  SectionIn RO
  Call un.CloseManager
  !include "${FILES}/uninstall_files.nsh"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"

  SetShellVarContext all
  Delete "$SMPROGRAMS\${MENU_FOLDER}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${MENU_FOLDER}\$(UninstallLink).lnk"
  RMDir "$SMPROGRAMS\${MENU_FOLDER}"

  ; Only this installation's autorun entry goes: one that starts a copy elsewhere is the user's.
  ReadRegStr $0 HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${If} $0 == '"$INSTDIR\${EXE}"'
  ${OrIf} $0 == "$INSTDIR\${EXE}"
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${EndIf}
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; The settings root the manager uses: SettingsFolderType under HKLM, else under HKCU; 1 (the default) is the
; user's roaming application data, anything else the all-users one.
Section /o "un.$(SecUnSettings)" SEC_UN_SETTINGS
  ClearErrors
  ReadRegDWORD $0 HKLM "${USER_KEY}" "SettingsFolderType"
  ${If} ${Errors}
    ClearErrors
    ReadRegDWORD $0 HKCU "${USER_KEY}" "SettingsFolderType"
    ${If} ${Errors}
      StrCpy $0 1
    ${EndIf}
  ${EndIf}
  ${If} $0 = 1
    SetShellVarContext current
  ${Else}
    SetShellVarContext all
  ${EndIf}
  RMDir /r "$APPDATA\ZIR ${SETTINGS_VERSION}"
  SetShellVarContext current
  DeleteRegKey HKCU "${USER_KEY}"
  DeleteRegKey /ifempty HKCU "Software\ZIR-Team"
  RMDir /r "$INSTDIR"
SectionEnd

Function un.onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVESETTINGS" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SEC_UN_SETTINGS}
  ${EndIf}
FunctionEnd
