// text.cpp - measuring and "drawing" text with the fixed metrics of the selected font.
#include <algorithm>
#include <string>
#include <vector>

#include "gdi/font_metrics.h"
#include "gdi/gdi_table.h"
#include "win/error.h"
#include "win/text.h"
#include "win/window.h"

using namespace platform::gdi;

namespace {

// Measures text with the fixed metrics that MetricsOf derives from a DC's font, and accepts
// drawing calls without painting. The measuring calls follow one path: check the arguments, check
// the DC, take its font, then compute widths and heights from the metrics. DrawTextW first turns
// the text into what would be shown, splits it into lines, wraps them on request and only then
// measures. No state is kept between calls.
constexpr int kTabColumns = 8;

std::u16string_view TextArgument(LPCWSTR text, int count) {
  if (!text) return {};
  // A negative count means null-terminated text; otherwise exactly count characters are viewed,
  // embedded nulls included.
  return count < 0 ? text::View(text) : std::u16string_view(text, static_cast<size_t>(count));
}

// What DrawText shows of a text: '&' marks the next character (and "&&" is one '&'); tabs may expand.
std::u16string Displayed(std::u16string_view text, UINT format) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'&' && !(format & DT_NOPREFIX)) {
      // The increment consumes the marked character, so the second '&' of a pair is not read as a
      // new prefix. A lone '&' at the end shows nothing.
      if (++i < text.size()) out.push_back(text[i]);  // "&x" shows x underlined, "&&" shows '&'
      continue;
    }
    if (c == u'\t' && (format & DT_EXPANDTABS)) {
      // With 2 characters already out this adds 8 - 2 % 8 = 6 spaces, and with 8 a full 8, so a
      // tab is at least one space wide.
      out.append(kTabColumns - out.size() % kTabColumns, u' ');
      continue;
    }
    out.push_back(c);
  }
  return out;
}

std::vector<std::u16string> SplitLines(const std::u16string& text, UINT format) {
  std::vector<std::u16string> lines;
  if (format & DT_SINGLELINE) {
    lines.push_back(text);
    return lines;
  }
  std::u16string line;
  for (char16_t c : text) {
    if (c == u'\r') continue;
    if (c == u'\n') {
      lines.push_back(std::move(line));
      line.clear();
      continue;
    }
    line.push_back(c);
  }
  // Added even when empty, so empty text still measures one line high and a text ending in a line
  // feed gets an empty last line.
  lines.push_back(std::move(line));
  return lines;
}

// Breaks a line at spaces so that each piece fits the width; a word wider than the width keeps its own line.
std::vector<std::u16string> Wrap(const std::u16string& line, const FontMetrics& m, int width) {
  std::vector<std::u16string> out;
  std::u16string current;
  size_t i = 0;
  while (i < line.size()) {
    size_t end = line.find(u' ', i);
    if (end == std::u16string::npos) end = line.size();
    std::u16string word = line.substr(i, end - i);
    std::u16string candidate = current.empty() ? word : current + u" " + word;
    // The first word is taken without a width test, otherwise an over-wide word would push an
    // empty piece before it. If "one two" measures 49 and the width is 40, "one" is closed and
    // "two" starts the next piece.
    if (!current.empty() && TextWidth(m, candidate) > width) {
      out.push_back(std::move(current));
      current = word;
    } else {
      current = std::move(candidate);
    }
    i = end + 1;
  }
  out.push_back(std::move(current));
  return out;
}

}  // namespace

WINBASEAPI BOOL WINAPI GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics) {
  if (!metrics || !CheckDc(dc)) return FALSE;
  // Kept as a whole record because the style flags, character set and pitch come from the font
  // itself, while the sizes come from MetricsOf.
  LOGFONTW font = FontOfDc(dc);
  FontMetrics m = MetricsOf(font);
  *metrics = TEXTMETRICW{};
  metrics->tmHeight = m.height;
  metrics->tmAscent = m.ascent;
  metrics->tmDescent = m.descent;
  metrics->tmInternalLeading = m.internalLeading;
  metrics->tmAveCharWidth = m.averageWidth;
  metrics->tmMaxCharWidth = m.maxWidth;
  metrics->tmWeight = m.weight;
  metrics->tmDigitizedAspectX = metrics->tmDigitizedAspectY = 96;
  metrics->tmFirstChar = u' ';
  metrics->tmLastChar = 0xFFFC;
  metrics->tmDefaultChar = u'?';
  metrics->tmBreakChar = u' ';
  metrics->tmItalic = font.lfItalic;
  metrics->tmUnderlined = font.lfUnderline;
  metrics->tmStruckOut = font.lfStrikeOut;
  // Windows reports variable pitch with the FIXED_PITCH bit set, and the reverse.
  metrics->tmPitchAndFamily = static_cast<BYTE>((font.lfPitchAndFamily & 0xF0) |
                                                ((font.lfPitchAndFamily & 3) == FIXED_PITCH ? 0 : 1));
  metrics->tmCharSet = font.lfCharSet;
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size) {
  if (!size || count < 0 || (!text && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!CheckDc(dc)) return FALSE;
  FontMetrics m = MetricsOf(FontOfDc(dc));
  size->cx = TextWidth(m, TextArgument(text, count));
  size->cy = m.height;
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, LPINT fit,
                                             LPINT extents, LPSIZE size) {
  if (!size || count < 0 || (!text && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!CheckDc(dc)) return FALSE;
  FontMetrics m = MetricsOf(FontOfDc(dc));
  int fitting = 0;
  for (int i = 0; i < count; ++i) {
    // Extents grow by the average width: at 7 units and a limit of 20, 7 and 14 fit but 21 does
    // not, so fit is 2. The size returned still covers all count characters.
    int extent = (i + 1) * m.averageWidth;
    if (extents) extents[i] = extent;
    if (extent <= maxExtent) fitting = i + 1;
  }
  if (fit) *fit = fitting;
  size->cx = count * m.averageWidth;
  size->cy = m.height;
  return TRUE;
}

WINBASEAPI int WINAPI GetTextFaceW(HDC dc, int count, LPWSTR face) {
  if (!CheckDc(dc)) return 0;
  LOGFONTW font = FontOfDc(dc);
  int length = lstrlenW(font.lfFaceName);
  // A null buffer asks for the room needed, terminator included; the copying path returns the
  // length without it.
  if (!face) return length + 1;
  if (count <= 0) return 0;
  lstrcpynW(face, font.lfFaceName, count);
  return lstrlenW(face);
}

WINBASEAPI BOOL WINAPI GetCharWidth32W(HDC dc, UINT first, UINT last, LPINT widths) {
  if (!widths || last < first) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!CheckDc(dc)) return FALSE;
  FontMetrics m = MetricsOf(FontOfDc(dc));
  for (UINT c = first; c <= last; ++c) widths[c - first] = m.averageWidth;
  return TRUE;
}

WINBASEAPI int WINAPI DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  if (!text || !rect || count < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!CheckDc(dc)) return 0;
  FontMetrics m = MetricsOf(FontOfDc(dc));
  std::vector<std::u16string> lines;
  int available = rect->right - rect->left;
  // Prefix markers are resolved before splitting and wrapping, so a marker that is not shown adds
  // no width and causes no break.
  for (auto& line : SplitLines(Displayed(TextArgument(text, count), format), format)) {
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
      for (auto& piece : Wrap(line, m, available)) lines.push_back(std::move(piece));
    } else {
      lines.push_back(std::move(line));
    }
  }
  int widest = 0;
  for (auto& line : lines) widest = std::max(widest, TextWidth(m, line));
  int height = static_cast<int>(lines.size()) * m.height;
  if (format & DT_CALCRECT) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
  }
  return height;
}

WINBASEAPI BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  // A negative count becomes 0 before the cast to UINT, where -1 would turn into 4294967295
  // characters.
  return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(std::max(count, 0)), nullptr);
}

WINBASEAPI BOOL WINAPI ExtTextOutW(HDC dc, int x, int y, UINT, const RECT*, LPCWSTR text, UINT count, const INT*) {
  if (!text && count > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!CheckDc(dc)) return FALSE;
  // With TA_UPDATECP the current position would advance; nothing else is visible on the null device.
  (void)x;
  (void)y;
  return TRUE;
}
