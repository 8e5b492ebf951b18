; The clock's installer and uninstaller, for the current user without administrator rights.
;
;   makensis -DVERSION=a.b.c.d -DPROGRAM32=lumidal.exe -DPROGRAM64=lumidal.exe -DICON=lumidal.ico
;            -DOUTFILE=setup.exe lumidal.nsi
;
; Installs the 64-bit program on x64 Windows and the 32-bit one elsewhere (32-bit Windows, and
; ARM64 Windows, which runs x86 programs on every version) into the user's
; %LOCALAPPDATA%\Programs, with a Start-menu shortcut and an entry in the user's list of
; installed programs. A clock that runs is closed first, as its own "Close" does, so that it
; saves its position and releases its file. The settings are the clocks' own (each clock's key
; below Software\Quorvane\Lumidal): the installer never touches them, so an upgrade keeps them;
; the uninstaller removes that whole key with everything else.
; In silent mode (/S) the clock is not started at the end.

!ifdef VERSION & PROGRAM32 & PROGRAM64 & ICON & OUTFILE
!else
  !error "VERSION, PROGRAM32, PROGRAM64, ICON and OUTFILE must be defined"
!endif

Unicode true
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define PRODUCT "Quorvane Desktop Clock"
!define COMPANY "Quorvane"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QuorvaneDesktopClock"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
; The running clock's application window, whose "Close" ends the program (forms/Forms.cpp).
!define CLOCK_WINDOW_CLASS "LumidalApplication"
; How long the clock may take to close, in milliseconds.
!define CLOCK_CLOSE_TIMEOUT 10000
!define SYNCHRONIZE 0x00100000

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; An upgrade goes where the installed version is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

; Like the program's own version record, the installer's names no copyright.
!pragma warning disable 9100
VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh
!include WinVer.nsh
!include x64.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\lumidal.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start the clock"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; CloseRunningClock and un.CloseRunningClock: asks every running clock to close, through its
; application window's WM_CLOSE (as its "Close" command does: it stores its position and ends),
; and waits for its process to end. A clock that does not end in time leaves the choice to retry
; or to give up, which aborts; in silent mode it aborts at once.
!macro CloseRunningClock un
Function ${un}CloseRunningClock
  ${Do}
    FindWindow $0 "${CLOCK_WINDOW_CLASS}"
    ${If} $0 = 0
      ${Break}
    ${EndIf}
    System::Call "user32::GetWindowThreadProcessId(p r0, *i 0 r1)"
    System::Call "kernel32::OpenProcess(i ${SYNCHRONIZE}, i 0, i r1) p .r2"
    SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=${CLOCK_CLOSE_TIMEOUT}
    System::Call "kernel32::WaitForSingleObject(p r2, i ${CLOCK_CLOSE_TIMEOUT}) i .r3"
    System::Call "kernel32::CloseHandle(p r2)"
    ${If} $3 <> 0
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} does not close. Close it, then choose Retry." \
        /SD IDCANCEL IDRETRY retry
      Abort "${PRODUCT} is still running."
    ${EndIf}
    retry:
  ${Loop}
FunctionEnd
!macroend
!insertmacro CloseRunningClock ""
!insertmacro CloseRunningClock "un."

Function .onInit
  SetShellVarContext current
  ; The program imports functions of Windows 7.
  ${IfNot} ${AtLeastWin7}
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} needs Windows 7 or later." /SD IDOK
    Abort
  ${EndIf}
FunctionEnd

Section
  Call CloseRunningClock
  SetOutPath "$INSTDIR"
  ${If} ${IsNativeAMD64}
    File "/oname=lumidal.exe" "${PROGRAM64}"
  ${Else}
    File "/oname=lumidal.exe" "${PROGRAM32}"
  ${EndIf}
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\lumidal.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\lumidal.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

; Only what the installer and the clock made goes: the folder itself only when it is then empty,
; in case it was chosen to hold other files too.
Section "Uninstall"
  Call un.CloseRunningClock
  Delete "$INSTDIR\lumidal.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"
  DeleteRegValue HKCU "Software\Microsoft\Windows\CurrentVersion\Run" "QuorvaneClock"
  ; Every clock's values: Settings, Clock2, Clock3, ..., with the product key that holds them.
  DeleteRegKey HKCU "Software\${COMPANY}\Lumidal"
  DeleteRegKey /ifempty HKCU "Software\${COMPANY}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
