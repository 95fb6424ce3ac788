// commit_dialog_resources.cpp - the commit confirmation dialogs' templates: 103 with comment, 104 without.
#include "resources/register.h"

namespace qxlib {
namespace {

// WS_THICKFRAME and the maximize box let the user resize these dialogs. Windows does not move
// controls when a dialog grows, so the template coordinates hold just for the opening size and the
// dialog code has to lay the controls out again.
constexpr DWORD kDialogStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_SETFONT;
constexpr DWORD kTab = WS_TABSTOP | WS_VISIBLE;
// TVS_SHOWSELALWAYS keeps the selected row marked while the focus is on another control, and
// TVS_INFOTIP makes the tree ask its parent for tooltip text.
constexpr DWORD kTreeStyle = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_CHECKBOXES |
                             TVS_TRACKSELECT | TVS_INFOTIP | TVS_FULLROWSELECT | WS_BORDER | WS_HSCROLL | WS_VSCROLL |
                             kTab;
// Read-only but still a tab stop, so a long path can be scrolled, selected and copied although it
// cannot be changed.
constexpr DWORD kPathStyle = ES_READONLY | ES_AUTOHSCROLL | kTab;
// BS_AUTOCHECKBOX flips its own mark on a click; a handler reads the new state and must not toggle
// it again.
constexpr DWORD kCheckStyle = BS_AUTOCHECKBOX | kTab;

// The two templates use the same ids for the controls they share, so one set of handlers can serve
// both. Controls 1014, 1015 and 1024 exist in 103 alone, and looking them up in 104 finds no
// window.
void RegisterCommitDialogResources(HINSTANCE instance) {
  // ES_WANTRETURN gives Enter to the comment box 1015 as a new line. Without it, Enter there would
  // press the default button OK and close the dialog in the middle of a comment.
  platform::RegisterDialog(
      instance, 103,
      {kDialogStyle, 0, 0, 0, 369, 333, u"Add to Souce Control", u"Tahoma", 8, u"", {},
       {{u"Static", 116, u"Add to corresponding folders in the repository:", SS_LEFT | WS_VISIBLE, 17, 6, 336, 8},
        {u"Edit", 128, u"", kPathStyle, 16, 15, 338, 12},
        {u"Static", 1014, u"Comment:", SS_LEFT | WS_VISIBLE, 17, 28, 34, 8},
        {u"Edit", 1015, u"", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_BORDER | WS_VSCROLL | kTab, 16, 37, 338,
         33},
        {u"Static", 1010, u"Files with changes:", SS_LEFT | WS_VISIBLE, 17, 74, 165, 8},
        {u"QXTreeView32_100", 1013, u"", kTreeStyle, 16, 84, 338, 196},
        {u"Button", 1023, u"Select/Deselect all", kCheckStyle, 17, 285, 80, 14},
        {u"Button", 1022, u"Auto-Select associated items", kCheckStyle, 113, 285, 113, 14},
        {u"Button", 1024, u"Keep locks", kCheckStyle, 238, 285, 113, 14},
        {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | kTab, 224, 312, 60, 15},
        {u"Button", IDCANCEL, u"Cancel", kTab, 294, 312, 60, 15}}});

  // Without the comment box the tree moves up from 84 to 42 at the same height of 196, and the
  // check boxes follow by the same 42 units, from 285 to 243.
  platform::RegisterDialog(
      instance, 104,
      {kDialogStyle, 0, 0, 0, 369, 292, u"Commit", u"Tahoma", 8, u"", {},
       {{u"Static", 116, u"Add to corresponding folders in the repository: ", SS_LEFT | WS_VISIBLE, 16, 6, 319, 8},
        {u"Edit", 128, u"", kPathStyle, 16, 15, 338, 12},
        {u"Static", 1010, u"Files with changes:", SS_LEFT | WS_VISIBLE, 16, 32, 165, 8},
        {u"QXTreeView32_100", 1013, u"", kTreeStyle, 16, 42, 338, 196},
        {u"Button", 1023, u"Select/Deselect all", kCheckStyle, 16, 243, 80, 14},
        {u"Button", 1022, u"Auto-Select associated items", kCheckStyle, 112, 243, 113, 14},
        {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | kTab, 224, 264, 60, 15},
        {u"Button", IDCANCEL, u"Cancel", kTab, 294, 264, 60, 15}}});
}

const ResourceTable kCommitDialogResources(RegisterCommitDialogResources);

}  // namespace
}  // namespace qxlib
