; The Windows installer of Tessary, made by `make package-windows` (packaging/windows/make-packages.sh)
; with Debian's makensis. Defines given on the command line:
;   VERSION   the program's version          STAGE   the folder holding the files to install
;   OUTFILE   the installer to write         ICON    the program's icon (.ico)
; A 64-bit installer for the 64-bit program (and for wine without its 32-bit part).
Target amd64-unicode
SetCompressor /SOLID lzma
!include "MUI2.nsh"

Name "Tessary"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tessary"
InstallDirRegKey HKLM "Software\Tessary" "InstallDir"
RequestExecutionLevel admin
BrandingText "Tessary ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessary"
!define SYX_CLASS "Tessary.syx"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Tessary"
VIAddVersionKey "FileDescription" "Tessary installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "The Tessary developers"

Section "Tessary"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "${STAGE}\Tessary.exe"
    File "${STAGE}\tessary-cli.exe"
    File "${STAGE}\Tessary.ico"
    File "${STAGE}\copyright.txt"
    File "${STAGE}\fonts-LICENSE.txt"

    CreateShortCut "$SMPROGRAMS\Tessary.lnk" "$INSTDIR\Tessary.exe" "" "$INSTDIR\Tessary.ico" 0

    ; .syx files open in Tessary (a running Tessary takes them over where it can).
    WriteRegStr HKLM "Software\Classes\.syx" "" "${SYX_CLASS}"
    WriteRegStr HKLM "Software\Classes\${SYX_CLASS}" "" "SysEx preset"
    WriteRegStr HKLM "Software\Classes\${SYX_CLASS}\DefaultIcon" "" "$INSTDIR\Tessary.ico,0"
    WriteRegStr HKLM "Software\Classes\${SYX_CLASS}\shell\open\command" "" '"$INSTDIR\Tessary.exe" "%1"'
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

    WriteRegStr HKLM "Software\Tessary" "InstallDir" "$INSTDIR"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Tessary"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Tessary"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Tessary.ico"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\Tessary.lnk"
    Delete "$INSTDIR\Tessary.exe"
    Delete "$INSTDIR\tessary-cli.exe"
    Delete "$INSTDIR\Tessary.ico"
    Delete "$INSTDIR\copyright.txt"
    Delete "$INSTDIR\fonts-LICENSE.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"

    ; .syx is given back only while it is still Tessary's; the user's presets, library, settings
    ; and kept device changes stay.
    ReadRegStr $0 HKLM "Software\Classes\.syx" ""
    StrCmp $0 "${SYX_CLASS}" 0 +2
    DeleteRegKey HKLM "Software\Classes\.syx"
    DeleteRegKey HKLM "Software\Classes\${SYX_CLASS}"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

    DeleteRegKey HKLM "Software\Tessary"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
