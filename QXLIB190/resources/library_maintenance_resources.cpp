// library_maintenance_resources.cpp - the library's property page and the texts of deleting, removing and the
// other library maintenance.
#include "resources/register.h"

namespace qxlib {
namespace {

void RegisterLibraryMaintenance(HINSTANCE instance) {
  platform::RegisterStrings(
      instance,
      {
          {30079, u"Library"},
          {30081, u"Delete Library"},
          {30082, u"Delete library %s?"},
          {30148, u"Properties"},
          {30248, u"Delete failed. Possible causes:\n 1 - Library does not exist\n 2 - Invalid library name\n 3 - "
                  u"Invalid path name"},
          {30250, u"Modification of comments failed. Possible causes:\n 1 - Library does not exist\n 2 - Invalid "
                  u"library name\n 3 - Invalid path name"},
          {30260, u"Delete failed. Libraries in the current\nlibrary list cannot be deleted."},
          {30688, u"Remove Library"},
          {30689, u"Remove library %s?"},
          {30690, u"Library Remove Error"},
          {30691, u"Cannot Remove Main Library %s"},
      });
  platform::RegisterDialog(
      instance, 8126,
      {DS_SETFONT | WS_CHILD | WS_CAPTION, 0, 0, 0, 227, 130, u"General", u"Tahoma", 8, u"", {},
       {
           {u"Static", -1, u"Name:", SS_LEFT | WS_VISIBLE, 7, 10, 45, 8},
           {u"Static", 10056, u"", SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 55, 10, 165, 8},
           {u"Static", -1, u"Created:", SS_LEFT | WS_VISIBLE, 7, 24, 45, 8},
           {u"Static", 10019, u"", SS_LEFT | WS_VISIBLE, 55, 24, 165, 8},
           {u"Static", -1, u"&Comments:", SS_LEFT | WS_VISIBLE, 7, 40, 60, 8},
           {u"Edit", 10023, u"", ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 7,
            51, 213, 70},
       }});
}

const ResourceTable kLibraryMaintenance(RegisterLibraryMaintenance);

}  // namespace
}  // namespace qxlib
