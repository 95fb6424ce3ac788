// author_system_dialog_resources.cpp - the Git author dialog (100) and the source-control system choice (105).
#include "resources/register.h"

namespace qxlib {
namespace {

// DS_SETFONT makes the dialog use the face and size given in the template. Positions and sizes are
// in dialog units, which scale with that font, so changing the font resizes the whole layout.
constexpr DWORD kChoiceDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
// A control without WS_VISIBLE is created hidden, so shown controls must carry it. The static
// labels name WS_VISIBLE alone, which keeps them out of the Tab order.
constexpr DWORD kChoiceTab = WS_TABSTOP | WS_VISIBLE;
// ES_AUTOHSCROLL lets a name or address run past the visible width of the box; without it, typing
// would stop at the right edge.
constexpr DWORD kChoiceField = ES_AUTOHSCROLL | WS_BORDER | kChoiceTab;

// Both templates leave their input empty: the two edit fields have no text and the combo box 1036
// has no entries, so the code that opens a dialog must fill them. CBS_DROPDOWNLIST limits the
// choice to those entries.
void RegisterAuthorSystemDialogResources(HINSTANCE instance) {
  // Edges line up by sum: the fields end at 73 + 148 = 221, as does Cancel at 161 + 60. Move them
  // together.
  platform::RegisterDialog(instance, 100,
                           {kChoiceDialogStyle, 0, 0, 0, 252, 110, u"Author Information", u"Tahoma", 8, u"", {},
                            {{u"Static", 1003, u"Author Name:", SS_LEFT | WS_VISIBLE, 25, 20, 48, 8},
                             {u"Edit", 1004, u"", kChoiceField, 73, 19, 148, 12},
                             {u"Static", 1005, u"Author Email:", SS_LEFT | WS_VISIBLE, 25, 49, 46, 8},
                             {u"Edit", 1006, u"", kChoiceField, 73, 47, 148, 12},
                             {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | kChoiceTab, 91, 86, 60, 14},
                             {u"Button", IDCANCEL, u"Cancel", kChoiceTab, 161, 86, 60, 14}}});

  // The upload check box and its explanation exist but are never shown: the libraries always go up.
  platform::RegisterDialog(
      instance, 105,
      {kChoiceDialogStyle, 0, 0, 0, 289, 106, u"Add to Source Control", u"MS Shell Dlg", 8, u"", {},
       {{u"Static", 114, u"Please select the source control provider you want to use for the current workspace:",
         SS_LEFT | WS_VISIBLE, 7, 13, 275, 8},
        {u"ComboBox", 1036, u"", CBS_DROPDOWNLIST | WS_VSCROLL | kChoiceTab, 9, 38, 203, 30},
        {u"Button", 241, u"Upload the QXL files to the source control server", BS_AUTOCHECKBOX | WS_DISABLED, 13, 51,
         197, 10},
        {u"Static", -1,
         u"This option is recommended for LAN network because it adds QXLs to source control. Note that if you do "
         u"not select this option, QXLs can be compiled when their source files are downloaded, but in rare cases "
         u"a compiled QXL file may fail to work.",
         SS_LEFT | WS_DISABLED, 17, 62, 186, 10},
        {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | kChoiceTab, 153, 80, 60, 14},
        {u"Button", IDCANCEL, u"Cancel", kChoiceTab, 219, 80, 60, 14}}});
}

// Constructing this object is what hands the function over; it has internal linkage and no other
// use. Nothing outside refers to this file by name, so a linker could drop it from a static
// library, while an object library keeps it.
const ResourceTable kAuthorSystemDialogResources(RegisterAuthorSystemDialogResources);

}  // namespace
}  // namespace qxlib
