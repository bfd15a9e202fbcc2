; The Windows installer: a per-machine installation into Program Files, a
; Start menu shortcut, an entry in Apps & features, an uninstaller that
; removes exactly what was installed, and a silent mode (/S). Its pages are
; the Modern UI's: welcome, the two licences, the folder, progress, and a
; finish page that offers to start Flickwright. Of the two FFmpeg builds it
; installs the one the machine runs: ffmpeg-x64.exe on x64 Windows, else
; ffmpeg.exe (Windows on ARM runs 32-bit programs on every version, x64 ones
; only on Windows 11).
;
; makensis -DVERSION=1.0.0 -DSTAGE=<folder with the files> -DOUTFILE=<setup.exe>
;          -DICON=<flickwright.ico> [-DWIN64] flickwright.nsi

Unicode true
!ifdef WIN64
  Target amd64-unicode
!endif
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

!define APP "Flickwright"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
; The footer names the program, not the installer's maker.
BrandingText "${APP} ${VERSION}"
; Sharp on a scaled display: Windows lays the pages out at its resolution
; instead of stretching them.
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show
!ifdef WIN64
  InstallDir "$PROGRAMFILES64\${APP}"
!else
  InstallDir "$PROGRAMFILES\${APP}"
!endif

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${APP} ${VERSION} setup"
VIAddVersionKey "CompanyName" "The Flickwright developers"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 The Flickwright developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

; The artwork, drawn by resources/make_artwork.py at each display scale and
; kept there as PNG pictures; Modern UI wants BMP files, made here for this
; build in a folder of its own that goes at the end.
!tempfile ARTWORK
!delfile "${ARTWORK}"
!system 'python3 "${__FILEDIR__}/../../resources/make_artwork.py" --installer-bitmaps "${ARTWORK}"' = 0
; The pictures at 100 %, the sizes Modern UI asks for (164 x 314 beside the
; welcome and finish pages, 150 x 57 in the header); ArtworkForDpi puts the
; ones drawn for the display's scale in their place.
!define MUI_WELCOMEFINISHPAGE_BITMAP "${ARTWORK}/welcome.bmp"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${ARTWORK}/header.bmp"
!define MUI_CUSTOMFUNCTION_GUIINIT ArtworkForDpi
!define MUI_CUSTOMFUNCTION_UNGUIINIT un.ArtworkForDpi
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_HEADER_SUBTEXT "Flickwright's licence (MIT)."
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!define MUI_PAGE_HEADER_SUBTEXT "The licence of FFmpeg, which Flickwright runs: LGPL 2.1 or later."
!define MUI_LICENSEPAGE_TEXT_TOP "FFMPEG.txt in the program's folder says where its source code is."
!insertmacro MUI_PAGE_LICENSE "${STAGE}\FFmpeg-COPYING.LGPLv2.1.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; Started through Explorer, Flickwright runs as the user rather than with
; the installer's administrator rights, so files can be dropped on it.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start Flickwright"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function StartProgram
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\Flickwright.exe"'
FunctionEnd

; The pictures' places are laid out in dialog units, which follow the dialog
; font at the display's resolution: their size in pixels is known only on
; the user's screen, and at 100 % on Windows it is the 100 % pictures'. Each
; is replaced by the smallest drawing that covers its place (the largest
; where none does), which Modern UI then fits to it: a drawing made for about
; that size, never the 100 % one stretched. The installer holds every scale.

; $R2 = the scale, in per cent, of the smallest drawing of width x height at
; 100 % that covers $R0 x $R1 pixels; 200 where none does.
!macro COVERS width height percent
  !define /math FW_W ${width} * ${percent}
  !define /redef /math FW_W ${FW_W} + 50
  !define /redef /math FW_W ${FW_W} / 100
  !define /math FW_H ${height} * ${percent}
  !define /redef /math FW_H ${FW_H} + 50
  !define /redef /math FW_H ${FW_H} / 100
  IntCmp $R0 ${FW_W} 0 0 +3
  IntCmp $R1 ${FW_H} 0 0 +2
  StrCpy $R2 ${percent}
  !undef FW_W
  !undef FW_H
!macroend
!macro SMALLEST_COVERING width height
  StrCpy $R2 200
  !insertmacro COVERS ${width} ${height} 175
  !insertmacro COVERS ${width} ${height} 150
  !insertmacro COVERS ${width} ${height} 125
  !insertmacro COVERS ${width} ${height} 100
!macroend
; Unpacks the drawing of picture at $R2 per cent as target.
!macro UNPACK picture target
  !insertmacro UNPACK_AT ${picture} ${target} 100 ""
  !insertmacro UNPACK_AT ${picture} ${target} 125 _125
  !insertmacro UNPACK_AT ${picture} ${target} 150 _150
  !insertmacro UNPACK_AT ${picture} ${target} 175 _175
  !insertmacro UNPACK_AT ${picture} ${target} 200 _200
!macroend
!macro UNPACK_AT picture target percent suffix
  StrCmp $R2 ${percent} 0 +2
  File "/oname=$PLUGINSDIR\${target}" "${ARTWORK}/${picture}${suffix}.bmp"
!macroend

!macro ARTWORK_FOR_DPI un
Function ${un}ArtworkForDpi
  !if "${un}" == ""
    ; Beside the welcome and finish pages: 109 x 193 dialog units.
    System::Call '*(i 0, i 0, i 109, i 193) p .r2'
    System::Call 'user32::MapDialogRect(p $HWNDPARENT, p r2)'
    System::Call '*$2(i, i, i .R0, i .R1)'
    System::Free $2
    !insertmacro SMALLEST_COVERING 164 314
    !insertmacro UNPACK welcome modern-wizard.bmp
  !endif
  GetDlgItem $0 $HWNDPARENT 1046
  System::Call '*(i 0, i 0, i 0, i 0) p .r2'
  System::Call 'user32::GetClientRect(p r0, p r2)'
  System::Call '*$2(i, i, i .R0, i .R1)'
  System::Free $2
  !insertmacro SMALLEST_COVERING 150 57
  !insertmacro UNPACK header modern-header.bmp
  SetBrandingImage /IMGID=1046 /RESIZETOFIT "$PLUGINSDIR\modern-header.bmp"
FunctionEnd
!macroend
!insertmacro ARTWORK_FOR_DPI ""
!insertmacro ARTWORK_FOR_DPI "un."

; The files, one list for installing and removing; FFmpeg apart (FFMPEG).
!macro FILES action
  !insertmacro ${action} "Flickwright.exe"
  !insertmacro ${action} "Flickwright.dll"
  !insertmacro ${action} "README.txt"
  !insertmacro ${action} "LICENSE.txt"
  !insertmacro ${action} "FFMPEG.txt"
  !insertmacro ${action} "FFmpeg-COPYING.LGPLv2.1.txt"
  !insertmacro ${action} "BUILDINFO.txt"
!macroend
!macro PUT name
  File "${STAGE}\${name}"
!macroend
!macro REMOVE name
  Delete "$INSTDIR\${name}"
!macroend

; The FFmpeg this machine runs, in $R2, and the other one, in $R3.
Function ChooseFfmpeg
  StrCpy $R2 "ffmpeg.exe"
  StrCpy $R3 "ffmpeg-x64.exe"
  ${If} ${RunningX64}
  ${AndIfNot} ${IsNativeARM64}
    StrCpy $R2 "ffmpeg-x64.exe"
    StrCpy $R3 "ffmpeg.exe"
  ${EndIf}
FunctionEnd
Function un.ChooseFfmpeg
  StrCpy $R2 "ffmpeg.exe"
  ${If} ${RunningX64}
  ${AndIfNot} ${IsNativeARM64}
    StrCpy $R2 "ffmpeg-x64.exe"
  ${EndIf}
FunctionEnd

; A folder that holds a file of one of these names and is not where this
; program was installed is the user's: installing there would overwrite the
; user's files, and uninstalling would delete them. Gives 1 for such a
; folder, else 0, in $R0.
!macro CLASH name
  IfFileExists "$INSTDIR\${name}" theirs
!macroend

Function CheckFolder
  StrCpy $R0 0
  ReadRegStr $R1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  StrCmp $R1 "$INSTDIR" done
  !insertmacro FILES CLASH
  !insertmacro CLASH "ffmpeg.exe"
  !insertmacro CLASH "ffmpeg-x64.exe"
  IfFileExists "$INSTDIR\Uninstall.exe" theirs
  Goto done
theirs:
  StrCpy $R0 1
done:
FunctionEnd

; The directory page's Next stays disabled for such a folder.
Function .onVerifyInstDir
  Call CheckFolder
  StrCmp $R0 1 0 +2
    Abort
FunctionEnd

Function .onInit
  SetShellVarContext all
!ifdef WIN64
  SetRegView 64
!endif
FunctionEnd

Function un.onInit
  SetShellVarContext all
!ifdef WIN64
  SetRegView 64
!endif
FunctionEnd

Section "Flickwright"
  ; A folder given with /D= in silent mode does not pass the directory page.
  Call CheckFolder
  StrCmp $R0 1 0 +4
    MessageBox MB_ICONSTOP "$INSTDIR already holds files of the same names as Flickwright's. Choose another folder." /SD IDOK
    SetErrorLevel 2
    Quit
  SetOutPath "$INSTDIR"
  !insertmacro FILES PUT
  ; One FFmpeg. Over an earlier installation (the only folder CheckFolder
  ; lets hold one already) the other one goes: earlier versions installed
  ; the 32-bit ffmpeg.exe everywhere.
  Call ChooseFfmpeg
  ${If} $R2 == "ffmpeg-x64.exe"
    File "${STAGE}\ffmpeg-x64.exe"
  ${Else}
    File "${STAGE}\ffmpeg.exe"
  ${EndIf}
  Delete "$INSTDIR\$R3"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; The shortcut's working folder is where SetOutPath left it: $INSTDIR.
  CreateShortCut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\Flickwright.exe" "" "$INSTDIR\Flickwright.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Flickwright developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Flickwright.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
  ; Only the files installed here: anything the user put in the folder stays,
  ; and the folder with it.
  !insertmacro FILES REMOVE
  Call un.ChooseFfmpeg
  Delete "$INSTDIR\$R2"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${APP}.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

!system 'rm -rf "${ARTWORK}"'
