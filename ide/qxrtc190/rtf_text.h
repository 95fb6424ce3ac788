// rtf_text.h - between an RTF document and its plain text.
#pragma once

#include <string>
#include <string_view>

namespace qxrtc {

// What a reader sees of the document: paragraphs (and "\line") end with CR LF, "\tab" and "\cell" are tabs,
// "\uN" and "\'hh" are their characters ("\'hh" of a symbol font is U+F000 + hh, as symbol fonts map), and
// destinations that are not shown are left out. Any text gives an answer; what is not RTF is read as text.
std::u16string RtfPlainText(std::u16string_view rtf);
// The same of a document of bytes in the current code page: it reads as the UTF-16 document they convert to.
std::u16string RtfPlainText(std::string_view rtf);

// An RTF document whose plain text is exactly the given text.
std::u16string RtfDocumentOf(std::u16string_view plain);

}  // namespace qxrtc
