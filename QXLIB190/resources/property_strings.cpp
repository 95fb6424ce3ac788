// property_strings.cpp - the texts of the property pages.
#include "resources/register.h"

#include <vector>

namespace qxlib {
namespace {

constexpr DWORD kPageStyle = DS_SETFONT | WS_CHILD | WS_CAPTION;
constexpr DWORD kLabelStyle = SS_LEFT | WS_VISIBLE;

// The "General" page of a file (with its size) or of a directory.
void RegisterFilePage(HINSTANCE instance, UINT id, bool withSize) {
  std::vector<platform::DialogControl> items = {
      {u"Static", 10056, u"", SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 40, 14, 170, 8},
      {u"Static", -1, u"Location:", kLabelStyle, 7, 40, 40, 8},
      {u"Static", 10162, u"", SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 50, 40, 170, 8},
      {u"Static", -1, u"Date:", kLabelStyle, 7, 70, 40, 8},
      {u"Static", 10163, u"", SS_LEFT | WS_VISIBLE, 50, 70, 170, 8},
      {u"Button", -1, u"Attributes", BS_GROUPBOX | WS_VISIBLE, 7, 90, 213, 30},
      {u"Button", 10164, u"Read Only", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 15, 103, 80, 10},
  };
  if (withSize) {
    items.push_back({u"Static", -1, u"Size:", kLabelStyle, 7, 55, 40, 8});
    items.push_back({u"Static", 10161, u"", SS_LEFT | WS_VISIBLE, 50, 55, 170, 8});
  }
  platform::RegisterDialog(instance, id,
                           {kPageStyle, 0, 0, 0, 227, 130, u"General", u"Tahoma", 8, u"", {}, std::move(items)});
}

void RegisterPropertyStrings(HINSTANCE instance) {
  platform::RegisterStrings(instance, {
                                          {30148, u"Properties"},
                                          {30548, u"%u bytes"},
                                          {30549, u"AM"},
                                          {30550, u"PM"},
                                      });
  RegisterFilePage(instance, 8161, true);
  RegisterFilePage(instance, 8162, false);
}

const ResourceTable kPropertyStrings(RegisterPropertyStrings);

}  // namespace
}  // namespace qxlib
