// rtf_text.h - between an RTF document and its plain text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qxrtc {

// What a reader sees of the document: paragraphs (and "\line") end with CR LF, "\tab" and "\cell" are tabs,
// "\uN" and "\'hh" are their characters ("\'hh" of a symbol font is U+F000 + hh, as symbol fonts map), and
// destinations that are not shown are left out. Any text gives an answer; what is not RTF is read as text.
std::u16string RtfPlainText(std::u16string_view rtf);
// The same of a document of bytes in the current code page: it reads as the UTF-16 document they convert to.
std::u16string RtfPlainText(std::string_view rtf);

// An RTF document whose plain text is exactly the given text.
std::u16string RtfDocumentOf(std::u16string_view plain);

// What a stretch of shown text looks like: "\fN" (-1: the document's default font), "\fsN" (0: none given),
// "\b", "\i" and "\cfN" (-1: none given), as the group it stands in sets them; "\plain" resets them all.
struct RtfFormat {
  int font = -1;
  int size = 0;
  bool bold = false;
  bool italic = false;
  int color = -1;
  bool operator==(const RtfFormat&) const = default;
};
// Characters [start, start + length) of the plain text, shown in one format.
struct RtfRun {
  size_t start;
  size_t length;
  RtfFormat format;
  bool operator==(const RtfRun&) const = default;
};
// A document as the control keeps it: its plain text, the runs that cover it in order (neighbours differ in
// format), and its font and colour tables as it writes them ("{\fonttbl...}", empty when it has none).
struct RtfContent {
  std::u16string plain;
  std::vector<RtfRun> runs;
  std::u16string fontTable;
  std::u16string colorTable;
  int defaultFont = 0;
};
RtfContent RtfRead(std::u16string_view rtf);
RtfContent RtfRead(std::string_view rtf);
// The characters [first, last) of the plain text as a document of their own, each run in its format, with the
// tables of the document they came from: read again, it gives that text in those formats.
std::u16string RtfDocumentOf(const RtfContent& content, size_t first, size_t last);

}  // namespace qxrtc
