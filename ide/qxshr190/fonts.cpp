// fonts.cpp - fonts of the IDE's painters.
#include <qxshr190/fonts.h>

SHRAPI HFONT ShrCreateFont(const LOGFONTW* description) {
  return description ? CreateFontIndirectW(description) : nullptr;
}
