// form_lines.cpp - lines, errors and small words of the form checkers.
#include "source/form_lines.h"

#include "source/form_model.h"

namespace qxvm {

// Cuts a text into numbered lines and holds the small conversions and the error reporting that
// form checkers share. FormFailure fills the error and answers false, and both SplitFormLines and
// FormTextFromBytes report through it. The lines are views into the text handed in, so that text
// must outlive them. A CR without an LF behind it does not end a line and is refused as a control
// character.
bool SplitFormLines(std::u16string_view text, std::vector<FormLine>* lines, SourceError* error) {
  lines->clear();
  int number = 1;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\n' || (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) {
      bool crLf = c == u'\r';
      lines->push_back({number++, text.substr(start, i - start), crLf});
      if (crLf) ++i;
      start = i + 1;
      continue;
    }
    if (c < 0x20 && c != u'\t') {
      lines->clear();
      return FormFailure(error, number, u"not a text: control character in the line");
    }
  }
  if (start < text.size()) lines->push_back({number, text.substr(start), false});
  return true;
}

bool FormFailure(SourceError* error, int line, std::u16string message) {
  if (error) *error = {line, std::move(message)};
  return false;
}

std::u16string FormQuoted(std::u16string_view text) {
  // A long line is shown by its beginning: the line number says where the rest is.
  constexpr size_t kShown = 60;
  if (text.size() > kShown) return u"\"" + std::u16string(text.substr(0, kShown)) + u"...\"";
  return u"\"" + std::u16string(text) + u"\"";
}

std::u16string_view FormTrimmed(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  return text;
}

bool FormNumber(std::u16string_view text, unsigned long limit, unsigned long* value) {
  if (text.empty()) return false;
  unsigned long result = 0;
  for (char16_t c : text) {
    // Signs and blanks are refused, while leading zeros pass: "007" gives 7.
    if (c < u'0' || c > u'9') return false;
    result = result * 10 + static_cast<unsigned long>(c - u'0');
    if (result > limit) return false;
  }
  if (value) *value = result;
  return true;
}

bool FormTextFromBytes(const void* data, size_t bytes, std::u16string* text, SourceError* error) {
  text->assign(bytes / 2, u'\0');
  if (data && bytes >= 2) {
    const auto* at = static_cast<const unsigned char*>(data);
    // The bytes are read as unsigned, since a negative low byte would spread its sign over the
    // high one.
    for (size_t i = 0; i < text->size(); ++i)
      (*text)[i] = static_cast<char16_t>(at[2 * i] | (at[2 * i + 1] << 8));
  }
  if (!text->empty() && text->back() == u'\0') text->pop_back();
  if (bytes % 2 == 0) return true;
  // Counting the LFs gives the line the text breaks off on, which is why the text is cleared only
  // afterwards.
  int line = 1;
  for (char16_t c : *text) line += c == u'\n';
  text->clear();
  return FormFailure(error, line, u"truncated text: an odd number of bytes");
}

}  // namespace qxvm
