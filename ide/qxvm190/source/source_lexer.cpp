// source_lexer.cpp - lines and tokens of an Orvalang source.
#include "source/source_lexer.h"

#include <array>
#include <utility>

namespace qxvm {

namespace {

// Character classes of the ASCII range, looked up once per character: every character of a source passes here.
constexpr unsigned char kWordStart = 1, kWordPart = 2;
constexpr auto kAsciiClasses = [] {
  std::array<unsigned char, 0x80> classes{};
  for (int c = 0; c < 0x80; ++c) {
    bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c == '#' || c == '%';
    bool part = start || (c >= '0' && c <= '9') || c == '`';
    classes[c] = static_cast<unsigned char>((start ? kWordStart : 0) | (part ? kWordPart : 0));
  }
  return classes;
}();

inline bool IsSourceWordStart(char16_t c) { return c >= 0x80 || (kAsciiClasses[c] & kWordStart); }

inline bool IsSourceWordPart(char16_t c) { return c >= 0x80 || (kAsciiClasses[c] & kWordPart); }

bool IsSourceDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Control characters other than TAB, CR and LF mean the text is not a source at all.
bool IsSourceBinary(char16_t c) { return c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n'; }

}  // namespace

bool SourceWordIs(std::u16string_view word, std::u16string_view keyword) {
  if (word.size() != keyword.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char16_t c = word[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != keyword[i]) return false;
  }
  return true;
}

SourceLexResult LexSource(std::u16string_view text) {
  SourceLexResult result;
  int number = 0;
  size_t at = 0;
  if (!text.empty() && text[0] == u'\uFEFF') at = 1;
  bool exportHeader = false;
  // The tokens of all lines share one vector; the lines take their spans once it stops growing.
  std::vector<SourceToken>& tokens = result.tokens;
  std::vector<std::pair<size_t, size_t>> lineTokens;  // first and end of each line's
  // Sized for typical code (a token for every few characters) so that the vector seldom grows.
  tokens.reserve(text.size() / 4 + 16);
  auto settle = [&] {
    for (size_t n = 0; n < result.lines.size(); ++n) {
      auto [first, end] = lineTokens[n];
      result.lines[n].tokens = std::span<const SourceToken>(tokens).subspan(first, end - first);
    }
  };
  while (at < text.size()) {
    size_t end = text.find(u'\n', at);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string_view lineText = text.substr(at, end - at);
    if (!lineText.empty() && lineText.back() == u'\r') lineText.remove_suffix(1);
    at = end + 1;
    ++number;
    // An export file's header and comments lines are not source; the comment is free text.
    if (number == 1 && lineText.starts_with(u"$QXExportHeader$")) {
      exportHeader = true;
      continue;
    }
    if (number == 2 && exportHeader && lineText.starts_with(u"$QXExportComments$")) continue;
    size_t first = tokens.size();
    for (size_t i = 0; i < lineText.size();) {
      char16_t c = lineText[i];
      if (IsSourceBinary(c) || c == u'\r') {
        result.errorLine = number;
        result.errorMessage = u"not source text: control character in the line";
        settle();
        return result;
      }
      if (c == u' ' || c == u'\t') {
        ++i;
        continue;
      }
      if (c == u'/' && i + 1 < lineText.size() && lineText[i + 1] == u'/') break;
      size_t start = i;
      if (c == u'"' || c == u'\'') {
        ++i;
        while (i < lineText.size() && lineText[i] != c) i += lineText[i] == u'~' ? 2 : 1;
        if (i >= lineText.size()) {
          result.errorLine = number;
          result.errorMessage = u"string not closed";
          settle();
          return result;
        }
        ++i;
        tokens.push_back({TokenKind::String, lineText.substr(start, i - start)});
        continue;
      }
      if (IsSourceWordStart(c) || IsSourceDigit(c)) {
        while (i < lineText.size() && (IsSourceWordPart(lineText[i]) || (lineText[i] == u'.' && IsSourceDigit(c))))
          ++i;
        tokens.push_back({TokenKind::Word, lineText.substr(start, i - start)});
        continue;
      }
      // "::" and "..." are one symbol each; any other character is a symbol of its own.
      if (lineText.substr(i, 3) == u"...") {
        i += 3;
      } else if (lineText.substr(i, 2) == u"::") {
        i += 2;
      } else {
        ++i;
      }
      tokens.push_back({TokenKind::Symbol, lineText.substr(start, i - start)});
    }
    if (tokens.size() == first) continue;
    SourceLine& line = result.lines.emplace_back();
    line.number = number;
    line.text = lineText;
    lineTokens.emplace_back(first, tokens.size());
  }
  settle();
  result.lineCount = number;
  return result;
}

}  // namespace qxvm
