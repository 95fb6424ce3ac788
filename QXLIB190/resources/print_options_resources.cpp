// print_options_resources.cpp - "Print Options": its template, the profile keys of its boxes and its message.
#include "resources/register.h"

namespace qxlib {
namespace {

// Registers the "Print Options" dialog, 8120, and the profile keys under which its check boxes are
// known. A box and its key have the same number, so code can go from a control id to its key by
// loading the string with that id, with no table in between. A new box therefore needs both
// entries, under one number.
void RegisterPrintOptionsResources(HINSTANCE instance) {
  // Box 10093, for example, has the key "MenuAttributes". 10101 is skipped because that control is
  // a label. The keys are stored names and not captions: 10095 reads "Properties" on screen but
  // its key is "WindowAttributes", so rewording a caption must leave the key alone.
  platform::RegisterStrings(instance, {
                                          // The profile keys of the boxes, by control id.
                                          {10093, u"MenuAttributes"},
                                          {10094, u"MenuScripts"},
                                          {10095, u"WindowAttributes"},
                                          {10096, u"WindowObjects"},
                                          {10097, u"WindowObjectsAttributes"},
                                          {10098, u"WindowObjectsScripts"},
                                          {10099, u"WindowPicture"},
                                          {10100, u"WindowScripts"},
                                          {10102, u"ApplicationExplosion"},
                                          {10103, u"ApplicationScripts"},
                                          {30270, u"Number of copies is invalid."},
                                      });
  // For the ten option boxes, which switch their own mark when clicked.
  constexpr DWORD kBox = BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE;
  // For the number of copies and the three buttons.
  constexpr DWORD kVisible = WS_TABSTOP | WS_VISIBLE;
  // The label 10101 starts empty and is left for code to fill. The copies edit has no ES_NUMBER,
  // so it accepts any characters and its text has to be checked when read; 30270 is the message
  // for a bad count.
  platform::RegisterDialog(
      instance, 8120,
      {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 250, 190, u"Print Options",
       u"Tahoma", 8, u"", {},
       {{u"Static", 10101, u"", SS_LEFT | WS_VISIBLE, 7, 7, 180, 8},
        {u"Button", -1, u"Application", BS_GROUPBOX | WS_VISIBLE, 7, 20, 180, 30},
        {u"Button", 10102, u"E&xplosion", kBox, 14, 32, 70, 10},
        {u"Button", 10103, u"Scr&ipts", kBox, 100, 32, 70, 10},
        {u"Button", -1, u"Menu", BS_GROUPBOX | WS_VISIBLE, 7, 54, 180, 30},
        {u"Button", 10093, u"Attri&butes", kBox, 14, 66, 70, 10},
        {u"Button", 10094, u"Sc&ripts", kBox, 100, 66, 70, 10},
        {u"Button", -1, u"Window/User Object", BS_GROUPBOX | WS_VISIBLE, 7, 88, 180, 66},
        {u"Button", 10095, u"P&roperties", kBox, 14, 100, 80, 10},
        {u"Button", 10096, u"Co&ntrols", kBox, 100, 100, 80, 10},
        {u"Button", 10097, u"Control A&ttributes", kBox, 14, 114, 80, 10},
        {u"Button", 10098, u"C&ontrol Scripts", kBox, 100, 114, 80, 10},
        {u"Button", 10099, u"&Picture", kBox, 14, 128, 80, 10},
        {u"Button", 10100, u"&Scripts", kBox, 100, 128, 80, 10},
        {u"Static", -1, u"&Copies:", SS_LEFT | WS_VISIBLE, 7, 162, 30, 8},
        {u"Edit", 10056, u"", ES_AUTOHSCROLL | WS_BORDER | kVisible, 40, 160, 30, 12},
        {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | kVisible, 194, 7, 50, 14},
        {u"Button", IDCANCEL, u"Cancel", kVisible, 194, 24, 50, 14},
        {u"Button", 10116, u"&Help", kVisible, 194, 41, 50, 14}}});
}

// Keeps the keys and the dialog in one registration, as one is of no use without the other.
const ResourceTable kPrintOptionsResources(RegisterPrintOptionsResources);

}  // namespace
}  // namespace qxlib
