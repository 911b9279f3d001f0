; The Windows installer, built on Linux with makensis by scripts/build-windows.sh:
;   makensis -DVERSION=0.1 -DSTAGE=DIR -DOUTFILE=FILE -DICON=barrowdeep.ico installer.nsi
; STAGE holds what the zip holds (barrowdeep.exe, the Barrowdeep data folder, README.txt,
; LICENSE.txt) and files.nsh, the uninstaller's list of the data files (one Delete line each).
;
; It installs for the user who runs it, without administrator rights, into
; %LOCALAPPDATA%\Programs\Barrowdeep (another folder can be chosen), with a Start-menu entry and
; an entry in the list of installed programs. The uninstaller removes exactly what was
; installed: the player's files the game keeps in the data folder (LevelInfo.dat, settings.txt,
; resume.txt, replays\) stay, and so does the folder that holds them. /S installs and
; uninstalls silently; /D=FOLDER (last on the line) installs elsewhere.
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user
!include "MUI2.nsh"

!define APP "Barrowdeep"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "Software\${APP}\Install" "Folder"
BrandingText "${APP} ${VERSION}"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "${APP}"
VIAddVersionKey /LANG=1033 "FileDescription" "${APP} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "The Barrowdeep developers"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 The Barrowdeep developers (MIT licence)"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\barrowdeep.exe"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Barrowdeep"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${STAGE}\barrowdeep.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  SetOutPath "$INSTDIR\Barrowdeep"
  File "${STAGE}\Barrowdeep\*.dat"
  File "${STAGE}\Barrowdeep\*.wav"
  File "${STAGE}\Barrowdeep\*.txt"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKCU "Software\${APP}\Install" "Folder" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Barrowdeep developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\barrowdeep.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; Last, so that the entry is there only once the rest is.
  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\barrowdeep.exe" "" "$INSTDIR\barrowdeep.exe" 0
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${APP}.lnk"
  Delete "$INSTDIR\barrowdeep.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  ; The data files, by name: whatever else is in the folder is the player's and stays.
  !include "${STAGE}\files.nsh"
  RMDir "$INSTDIR\Barrowdeep"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\${APP}\Install"
  DeleteRegKey /ifempty HKCU "Software\${APP}"
  ; Last, so that once it is gone the rest is.
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
