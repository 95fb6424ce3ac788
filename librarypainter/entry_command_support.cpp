// entry_command_support.cpp - the object painters of the IDE as the entry commands ask them, and the object
// kind codes the IDE knows objects by.
#include <qxsys190/painters.h>
#include <win/text.h>

#include <cstring>

#include "librarypainter/entry_commands.h"

namespace qxlib {

WORD ObjectKindOfType(const std::u16string& type) {
  static constexpr struct {
    const char16_t* type;
    WORD kind;
  } kObjectKinds[] = {{u"Application", 1000}, {u"Window", 1002}, {u"Menu", 1004},       {u"Gridlet", 1006},
                      {u"Structure", 1008},   {u"Function", 1018}, {u"User Object", 1022}, {u"Form", 1030},
                      {u"Query", 1032},       {u"Report", 1034},   {u"Pipeline", 1064},    {u"Project", 1076}};
  for (const auto& known : kObjectKinds)
    if (type == known.type) return known.kind;
  return 0;
}

bool VisitObjectPainterWindows(IdeContext* ide, const std::function<bool(HWND)>& visit) {
  if (!ide || !ide->clientWindow) return false;
  for (HWND child = GetWindow(ide->clientWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetWindow(child, GW_OWNER) || GetWindowLongW(child, kPainterWindowWord) != 0) continue;
    if (visit(child)) return true;
  }
  return false;
}

bool ObjectPainterShows(HWND painter, const std::u16string& objectName, const std::u16string& path) {
  // The whole record: a painter's answer writes past the two texts.
  ObjectShownRecord shown = {};
  if (!SendMessageW(painter, kMessageObjectShown, 0, reinterpret_cast<LPARAM>(&shown))) return false;
  shown.objectName[259] = 0;
  shown.path[259] = 0;
  if (!text::EqualNoCase(text::View(shown.path), path)) return false;
  return objectName.empty() || text::EqualNoCase(text::View(shown.objectName), objectName);
}

}  // namespace qxlib
