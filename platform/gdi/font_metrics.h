// font_metrics.h - the fixed metrics of the null device: every character of a font is as wide as its
// average character, so that measured text depends only on its length and the font's size.
#pragma once

#include <string_view>

#include "win/gdi.h"

namespace platform::gdi {

struct FontMetrics {
  int height = 16;  // the character cell
  int ascent = 13;
  int descent = 3;
  int internalLeading = 0;
  int averageWidth = 7;
  int maxWidth = 14;
  int weight = FW_NORMAL;
};

FontMetrics MetricsOf(const LOGFONTW& font);
// The width of a line of text in that font.
int TextWidth(const FontMetrics& metrics, std::u16string_view text);

}  // namespace platform::gdi
