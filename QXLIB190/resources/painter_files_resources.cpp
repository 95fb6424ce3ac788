// painter_files_resources.cpp - texts of the painter's export, import, files-into-target and maintenance
// commands, and the signature sheet's page.
#include "resources/register.h"

namespace qxlib {
namespace {

// Registers the texts of the export, import, copy and build commands, then page 8181 with a
// prototype and a signature. The two parts share only the instance; texts and controls are looked
// up by number.
void RegisterPainterFilesResources(HINSTANCE instance) {
  // Two filter notations live side by side. 30213, 30222 and 30732 separate with bars and end in
  // two, while 30622 separates with commas and has no end mark, so each must go to code that
  // splits it the same way.
  platform::RegisterStrings(
      instance,
      {
          {30092, u"Exporting %s . . ."},
          {30213, u"QX Export Files (*.sr*)|*.sr*||"},
          {30214, u"Select Import Files"},
          {30222, u"Gridlets (*.srd)|*.srd||"},
          {30255, u"Export of library entry failed. Possible causes:\n 1 - Invalid export file name\n 2 - Out of "
                  u"disk space\nContinue?"},
          {30337, u"Import of file '%s' failed. Please make sure the file exists and try again."},
          {30542, u"Import Files Into Target"},
          {30543, u"%s already exists. Do you want to overwrite it?"},
          {30620, u"Move File"},
          {30621, u"Copy File"},
          {30622, u"Image Files (*.gif; *.jpg; *.jpeg; *.png),*.gif;*.jpg;*.jpeg;*.png,All Files (*.*),*.*"},
          {30639, u"Build Runtime Library"},
          {30708, u"There must be an open project to complete this operation."},
          // Import QX Extension.
          {30731, u"Select QX Extension Files"},
          {30732, u"QX Extension Files (*.qxx;*.dll)|*.qxx;*.dll||"},
      });
  // WS_CHILD with a caption is the usual form of a property page, whose title becomes the tab's
  // text. Both edits are read-only but still allow selecting and scrolling.
  platform::RegisterDialog(
      instance, 8181,
      {DS_SETFONT | WS_CHILD | WS_CAPTION, 0, 0, 0, 227, 120, u"General", u"Tahoma", 8, u"", {},
       {
           {u"Static", -1, u"Prototype", SS_LEFT | WS_VISIBLE, 7, 8, 100, 8},
           {u"Edit", 10201, u"", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_BORDER | WS_VSCROLL | WS_VISIBLE, 7, 19,
            213, 36},
           {u"Static", -1, u"Signature", SS_LEFT | WS_VISIBLE, 7, 62, 100, 8},
           {u"Edit", 10202, u"", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_BORDER | WS_VSCROLL | WS_VISIBLE, 7, 73,
            213, 36},
       }});
}

// The only reference to the function above.
const ResourceTable kPainterFilesTable(RegisterPainterFilesResources);

}  // namespace
}  // namespace qxlib
