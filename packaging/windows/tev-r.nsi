; The Windows installer: the VST3 into Common Files\VST3, the Standalone into Program Files with a
; Start-menu entry, the factory presets into the all-users VST3 preset folder, and an uninstaller
; registered with Windows. scripts/package-windows.sh passes the product and maker names, the
; version, the output file and the generated lists of files to install and to remove (files.nsh).
;
; The presets go to %PROGRAMDATA%\VST3 Presets, the VST3 preset folder for all users: this
; installer installs for every account (Program Files, elevated), while Documents\VST3 Presets is
; each user's own folder, where hosts save that user's presets and which no installer should own.

; A 64-bit installer for a 64-bit plug-in (it also runs where no 32-bit layer is installed).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "LogicLib.nsh"
!include "WordFunc.nsh"
!include "x64.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TEV-R"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${MAKER}\${PRODUCT}"
BrandingText "${MAKER}"
LicenseData "${LICENSE}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${MAKER}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${MAKER}"

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

!include "${FILES}"

Var installedVersion
Var installedDir

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "${PRODUCT} needs 64-bit Windows." /SD IDOK
        SetErrorLevel 4
        Quit
    ${EndIf}
    SetRegView 64
    SetShellVarContext all

    ReadRegStr $installedVersion HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    ReadRegStr $installedDir HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $installedVersion != ""
        ; 1: the installed version is newer than this one.
        ${VersionCompare} "$installedVersion" "${VERSION}" $0
        ${If} $0 == 1
            ${If} ${Silent}
                SetErrorLevel 3
                Quit
            ${EndIf}
            MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 \
                "${PRODUCT} $installedVersion is installed, newer than this installer's ${VERSION}.$\n$\nReplace it with ${VERSION}?" \
                IDYES +3
            SetErrorLevel 3
            Quit
        ${EndIf}
        ${If} $installedDir != ""
            StrCpy $INSTDIR $installedDir
        ${EndIf}
    ${EndIf}
FunctionEnd

Section "Install"
    SetRegView 64
    SetShellVarContext all

    ; The installed version's own uninstaller first, so that no file it had and this one has not
    ; stays behind. It removes only what it installed.
    ${If} $installedVersion != ""
    ${AndIf} ${FileExists} "$installedDir\Uninstall.exe"
        ExecWait '"$installedDir\Uninstall.exe" /S _?=$installedDir'
        Delete "$installedDir\Uninstall.exe"
    ${EndIf}

    !insertmacro TEVR_INSTALL_FILES

    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${MAKER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT}.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

; Only the files this version installed, then their folders if nothing else is left in them: a
; preset a user saved beside the factory ones stays, and so does its folder.
Section "Uninstall"
    !insertmacro TEVR_UNINSTALL_FILES

    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    RMDir "$PROGRAMFILES64\${MAKER}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
