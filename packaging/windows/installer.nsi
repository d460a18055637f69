; SPDX-License-Identifier: MIT
; The terminal's 64-bit installer: the program's folder under Program Files,
; two Start-menu shortcuts (the terminal, and the terminal with the simulated
; board for trying it without one), and an uninstaller registered in
; Programs and Features. Installing again upgrades in place: the installed version is
; removed first by its own uninstaller. /S installs silently. The texts are
; Czech on a Czech system and English on any other.
; makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0 -DLISTS=folder -DOUTPUT=setup.exe installer.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
; Drawn sharp at 125 % and 150 %, as most laptops run, not stretched.
ManifestDPIAware true

!include FileFunc.nsh
!include MUI2.nsh
!include x64.nsh

!define PRODUCT "Terminál PICAXE"
!define PROGRAM "picaxe-terminal.exe"
!define BOARD "picaxe-board.exe"
!define DEMO "Terminál PICAXE – ukázka bez desky"
!define UNINSTALLER "uninstall.exe"
!define SHORTCUT_ICON "picaxe-terminal-shortcut.ico"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\PicaxeTerminal"

Name "${PRODUCT}"
OutFile "${OUTPUT}"
InstallDir "$PROGRAMFILES64\PICAXE Terminal"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "MIT License"

!define MUI_ICON "${__FILEDIR__}/../../window/icons/picaxe-terminal.ico"
!define MUI_UNICON "${__FILEDIR__}/../../window/icons/picaxe-terminal.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; English first: the language of any system that is not Czech.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Czech"

LangString NeedsWindows64 ${LANG_ENGLISH} "${PRODUCT} needs 64-bit Windows."
LangString NeedsWindows64 ${LANG_CZECH} "${PRODUCT} potřebuje 64bitová Windows."
LangString OldNotRemoved ${LANG_ENGLISH} "The installed version could not be removed first."
LangString OldNotRemoved ${LANG_CZECH} "Nainstalovanou verzi se nepodařilo nejprve odebrat."

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "$(NeedsWindows64)" /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Install"
  ; An earlier installation goes first, by its own list of files, so that
  ; nothing of an older version stays behind.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\${UNINSTALLER}"
    ExecWait '"$0\${UNINSTALLER}" /S _?=$0' $1
    ${If} $1 != 0
      MessageBox MB_ICONSTOP "$(OldNotRemoved)" /SD IDOK
      Abort
    ${EndIf}
    Delete "$0\${UNINSTALLER}"
    RMDir "$0"
  ${EndIf}

  !include "${LISTS}/installed_files.nsh"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${SHORTCUT_ICON}" 0
  CreateShortcut "$SMPROGRAMS\${DEMO}.lnk" "$INSTDIR\${BOARD}" "--terminal" "$INSTDIR\${SHORTCUT_ICON}" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The PICAXE Terminal authors"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  ; Programs and Features shows the size, in KB.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  !include "${LISTS}/removed_files.nsh"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${DEMO}.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
