// ide_font.cpp - the IDE's list font.
#include "qxsys190/ide_font.h"

SYSAPI HFONT SysGetIdeFont(IdeContext*) {
  // One font for the whole process: every dialog's list shows the same face.
  static const HFONT font = [] {
    LOGFONTW description{};
    description.lfHeight = -11;
    description.lfWeight = FW_NORMAL;
    description.lfCharSet = DEFAULT_CHARSET;
    const char16_t face[] = u"MS Sans Serif";
    for (size_t i = 0; i < sizeof(face) / sizeof(face[0]); ++i) description.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&description);
  }();
  return font;
}
