// open_dialog_resources.cpp - the open-object dialog: its template, prompts, captions, kind labels and
// messages.
#include "resources/register.h"

namespace qxlib {
namespace {

// Registers the texts of the open-object dialog first and then its template, 8121. Texts and
// template are tied only by numbers: the prompts belong to the label above the name box, and the
// rest are captions, messages and file-dialog settings. Neither half reads the other, so their
// order is free.
void RegisterOpenDialogResources(HINSTANCE instance) {
  // Format texts fix the number and order of their arguments: 31211 takes three strings, 31209
  // one. "Select " keeps its trailing space so that a kind can follow it. The filter 30196
  // separates label and pattern with bars and ends with two, the form MFC file dialogs take, while
  // 30150 is the bare extension without a dot.
  platform::RegisterStrings(
      instance,
      {
          // Prompts above the name.
          {30123, u"&Applications:"},
          {30125, u"&Gridlets:"},
          {30127, u"&Functions:"},
          {30129, u"&Menus:"},
          {30131, u"&Structures:"},
          {30133, u"&User Objects:"},
          {30135, u"&Windows:"},
          {30181, u"&Reports:"},
          {30183, u"&Queries:"},
          {30199, u"&Data Pipelines:"},
          {30212, u"&Projects:"},
          {30482, u"&Object:"},
          {31200, u"&Forms:"},
          {31201, u"&Proxys:"},
          // The kind list's labels are the library items' category texts; this one only it has.
          {31202, u"Reports"},
          // Captions and labels.
          {30396, u"Run/Preview"},
          {31203, u"Open"},
          {31204, u"Select "},
          {31205, u"Object"},
          {31206, u"Select Object"},
          {31207, u"&Library:"},
          {31208, u"&Preview"},
          // Messages.
          {31209, u"'%s' is an invalid library name. Library may be read only."},
          {31210, u"Library Error: Possible cause is that the library is in the style library list."},
          {31211, u"Open of %s %s failed. %s"},
          {31212, u"Application"},
          {31213, u"\nThe object was created in a newer version of Orvanta."},
          {31214, u"Library '%s' does not exist. Applications can be accessed only in existing libraries. Create a "
                  u"new application?"},
          {31215, u"Unable to load the file:\n%s.\n\nVerify that you have adequate access permissions\nand that the "
                  u"file is a valid Orvanta library."},
          {30196, u"QX Libraries (*.qxl)|*.qxl||"},
          {30150, u"qxl"},
          {31216, u"Select Application Library"},
      });

  // The two styles a control needs to be seen and reached with Tab. The buttons that leave out
  // this constant start hidden.
  constexpr DWORD kButton = WS_TABSTOP | WS_VISIBLE;
  // Other, Browse and Inherit have WS_DISABLED and lack WS_VISIBLE, so code that offers one must
  // both show and enable it. The label 10018 starts as "&Windows:", the same text as prompt 30135.
  // The kind list draws its own items but keeps their strings, and its height of 100 covers the
  // dropped list and not just the closed box.
  platform::RegisterDialog(
      instance, 8121,
      {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT, 0, 0, 0, 280, 236, u"Open", u"MS Shell Dlg", 8,
       u"", {},
       {{u"Static", 10018, u"&Windows:", SS_LEFT | WS_VISIBLE, 7, 7, 200, 8},
        {u"Edit", 10056, u"", ES_LOWERCASE | ES_AUTOHSCROLL | WS_BORDER | kButton, 7, 18, 200, 12},
        {u"ListBox", 10058, u"", LBS_SORT | LBS_HASSTRINGS | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | kButton, 7, 32,
         200, 72},
        {u"Static", 10197, u"&Comments:", SS_LEFT | WS_VISIBLE, 7, 108, 100, 8},
        {u"Edit", 10023, u"", ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER | kButton, 7, 118, 200, 24},
        {u"Static", 10157, u"&Application Libraries:", SS_LEFT | WS_VISIBLE, 7, 146, 200, 8},
        {u"ListBox", 10070, u"",
         LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | WS_BORDER |
             kButton,
         7, 156, 200, 52},
        {u"Button", 10118, u"&Other...", WS_TABSTOP | WS_DISABLED, 215, 156, 56, 14},
        {u"Static", 10198, u"Object &Type:", SS_LEFT | WS_VISIBLE, 7, 214, 50, 8},
        {u"ComboBox", 10153, u"",
         CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | kButton, 60, 212, 147, 100},
        {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | kButton, 215, 7, 56, 14},
        {u"Button", IDCANCEL, u"Cancel", kButton, 215, 24, 56, 14},
        {u"Button", 10021, u"&Browse...", WS_TABSTOP | WS_DISABLED, 215, 41, 56, 14},
        {u"Button", 10026, u"&Inherit...", WS_TABSTOP | WS_DISABLED, 215, 58, 56, 14},
        {u"Button", 10116, u"&Help", kButton, 215, 75, 56, 14}}});
}

// Ties the texts and the template to one table entry, so they are registered together.
const ResourceTable kOpenDialogResources(RegisterOpenDialogResources);

}  // namespace
}  // namespace qxlib
