// font_metrics.cpp - character cells of fonts on the null device.
#include "gdi/font_metrics.h"

#include <algorithm>

namespace platform::gdi {

FontMetrics MetricsOf(const LOGFONTW& font) {
  FontMetrics m;
  // A negative height is the character height: the cell adds about a fifth for accents (11 gives 13, as an
  // 8-point dialog font has); a positive height is the cell itself; 0 is the default cell.
  int character = 0;
  if (font.lfHeight < 0) {
    character = -font.lfHeight;
    m.height = character + (character * 2 + 5) / 11;
  } else if (font.lfHeight > 0) {
    m.height = font.lfHeight;
    character = m.height - (m.height * 2 + 5) / 13;
  } else {
    character = 13;
    m.height = 16;
  }
  m.internalLeading = m.height - character;
  m.descent = std::max(1, m.height / 5);
  m.ascent = m.height - m.descent;
  // 6 by 13 and 7 by 16: the dialog font and the system font of the layer.
  m.averageWidth = font.lfWidth > 0 ? font.lfWidth : std::max(1, (m.height * 6 + 6) / 13);
  m.maxWidth = m.averageWidth * 2;
  m.weight = font.lfWeight ? font.lfWeight : FW_NORMAL;
  return m;
}

int TextWidth(const FontMetrics& metrics, std::u16string_view text) {
  return static_cast<int>(text.size()) * metrics.averageWidth;
}

}  // namespace platform::gdi
