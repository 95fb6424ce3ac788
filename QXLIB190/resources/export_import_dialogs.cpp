// export_import_dialogs.cpp - the export dialog's encoding box, the destination box of the import, and the
// texts of export, import and the import of extensions.
#include "resources/register.h"

namespace qxlib {
namespace {

// The two templates are built for different use. 8186 is a WS_CHILD with DS_CONTROL, without frame
// or buttons, because it is embedded in the file dialog and cannot stand alone; 8116 is a popup
// with its own OK and Cancel. The label "&Encoding:" is written both as string 30696 and inside
// 8186, so a change must be made in both places.
void RegisterExportImportDialogs(HINSTANCE instance) {
  // The filter id is 30940 plus the position of the kind letter in the order given below: "m" is
  // at position 4, so 30944, "*.srm". A letter not in that order, such as "w", falls to 30950, one
  // past the ten listed. Inserting a row would shift the ones after it. 30734 and the texts 30735
  // to 30739 are pieces of one line, with the file name between them: "Importing a.dll  -
  // Success. ". Their outer spaces are part of the layout.
  platform::RegisterStrings(
      instance,
      {
          {30096, u"Importing %s..."},
          {30162, u"sr*"},
          {30231, u"Export Library Entry"},
          {30256, u"Export of library entry failed. Possible causes:\n 1 - Invalid export file name\n 2 - Out of disk "
                  u"space\n 3 - File is Read Only"},
          {30257, u"Import failed. Possible causes:\n 1 - Invalid import file name\n 2 - Invalid destination library "
                  u"name\n 3 - Regeneration of source failed\n 4 - Import file missing export header\nContinue?"},
          {30269, u"Cannot regenerate library entry while it\nis open in another painter. Continue?"},
          {30272, u"'%s' is an invalid name."},
          {30297, u"Import"},
          {30696, u"&Encoding:"},
          {30733, u"Import QX Extension"},
          {30734, u"Importing "},
          {30735, u"  -  Success. "},
          {30736, u"  -  Error: The file is not a valid dll or qxx file."},
          {30737, u"  -  Error: Cannot find exported function \"GetDescription\" in this file."},
          {30738, u"  -  Error: The string returned by function \"GetDescription\" has a syntax error."},
          {30739, u"  -  Error: Cannot create an entry in qxl for this extension."},
          {30770, u"Default"},
          // File-type filters of the export dialog by kind letter, in the order "adfjmpqsux", then any other.
          {30940, u"Applications (*.sra)|*.sra||"},
          {30941, u"Gridlets (*.srd)|*.srd||"},
          {30942, u"Functions (*.srf)|*.srf||"},
          {30943, u"Projects (*.srj)|*.srj||"},
          {30944, u"Menus (*.srm)|*.srm||"},
          {30945, u"Data PipeLines (*.srp)|*.srp||"},
          {30946, u"Queries (*.srq)|*.srq||"},
          {30947, u"Structures (*.srs)|*.srs||"},
          {30948, u"UserObject (*.sru)|*.sru||"},
          {30949, u"Proxy (*.srx)|*.srx||"},
          {30950, u"Window (*.srw)|*.srw||"},
      });
  // The encoding choice below the file dialog's own controls.
  platform::RegisterDialog(instance, 8186,
                           {DS_SETFONT | DS_CONTROL | WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 280, 24, u"", u"MS Shell Dlg",
                            8, u"", {},
                            {{u"Static", 30696, u"&Encoding:", SS_LEFT | WS_VISIBLE, 7, 6, 50, 8},
                             {u"ComboBox", 30697, u"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 60, 4,
                              150, 60}}});
  // The list has no LBS_SORT, unlike the one in dialog 8136, so libraries stay in the order they
  // are added. Its horizontal scroll bar appears only once the code sets a horizontal extent wider
  // than the box; WS_HSCROLL alone does not measure long paths.
  platform::RegisterDialog(
      instance, 8116,
      {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 220, 120,
       u"Import File Into Library Entry", u"MS Shell Dlg", 8, u"", {},
       {{u"Static", -1, u"&Destination Library:", SS_LEFT | WS_VISIBLE, 7, 7, 140, 8},
        {u"ListBox", 10058, u"",
         LBS_NOTIFY | LBS_HASSTRINGS | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | WS_VISIBLE, 7, 18, 150, 95},
        {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 163, 18, 50, 14},
        {u"Button", IDCANCEL, u"Cancel", WS_TABSTOP | WS_VISIBLE, 163, 36, 50, 14},
        {u"Button", 10116, u"&Help", WS_TABSTOP | WS_VISIBLE, 163, 54, 50, 14}}});
}

const ResourceTable kExportImportDialogs(RegisterExportImportDialogs);

}  // namespace
}  // namespace qxlib
