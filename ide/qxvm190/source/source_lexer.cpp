// source_lexer.cpp - lines and tokens of an Orvalang source.
#include "source/source_lexer.h"

#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include <simd_text.h>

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

// The first line feed from at on, or end. Four characters are tested at once: a line runs some dozens of them.
const char16_t* FindLineFeed(const char16_t* at, const char16_t* end) {
  constexpr uint64_t kLows = 0x7fff7fff7fff7fffu, kFeeds = 0x0001000100010001u * u'\n';
  while (end - at >= 4) {
    uint64_t four;
    std::memcpy(&four, at, sizeof four);
    uint64_t x = four ^ kFeeds;  // a line feed's lane is zero
    // The top bit of each lane that is zero, and of no other: no carry crosses a lane.
    if (uint64_t zero = ~(((x & kLows) + kLows) | x | kLows)) {
      int lane = std::endian::native == std::endian::little ? std::countr_zero(zero) : std::countl_zero(zero);
      return at + lane / 16;
    }
    at += 4;
  }
  while (at != end && *at != u'\n') ++at;
  return at;
}

// Control characters other than TAB, CR and LF mean the text is not a source at all.
bool IsSourceBinary(char16_t c) { return c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n'; }

// The first character from at on that can begin a string or a comment, or is a control character (a line's end
// among them), or end. Eight characters are tested at once where the machine can.
const char16_t* SkipPlain(const char16_t* at, const char16_t* end) {
  return at + simdtext::FindStop(std::u16string_view(at, static_cast<size_t>(end - at)), 0,
                                 {{u'"', u'\'', u'/', u'/'}, /*below=*/0x20});
}

}  // namespace

SourceLineReader::SourceLineReader(std::u16string_view text) : m_at(text.data()), m_end(text.data() + text.size()) {
  if (m_at != m_end && *m_at == u'\uFEFF') ++m_at;
  // Room for a long line's tokens, taken once.
  m_tokens.reserve(64);
}

bool SourceLineReader::Next(SourceLine* out, size_t tokenLimit) {
  if (m_errorLine) return false;
  const char16_t* at = m_at;
  const char16_t* const textEnd = m_end;
  while (at < textEnd) {
    const char16_t* const lineBegin = at;
    ++m_number;
    // An export file's header and comments lines are not source; the comment is free text.
    if (m_number <= 2) {
      const char16_t* lineEnd = FindLineFeed(at, textEnd);
      const char16_t* next = lineEnd == textEnd ? textEnd : lineEnd + 1;
      if (lineEnd != lineBegin && lineEnd[-1] == u'\r') --lineEnd;
      std::u16string_view lineText(lineBegin, static_cast<size_t>(lineEnd - lineBegin));
      bool header = m_number == 1 && lineText.starts_with(u"$QXExportHeader$");
      if (header) m_exportHeader = true;
      if (header || (m_number == 2 && m_exportHeader && lineText.starts_with(u"$QXExportComments$"))) {
        at = next;
        continue;
      }
    }
    const char16_t* lineEnd = textEnd;
    bool cut = false;
    if (!CutLine(lineBegin, tokenLimit, &lineEnd, &cut)) {
      m_at = textEnd;
      return false;
    }
    at = lineEnd;
    if (at != textEnd && *at == u'\r') ++at;
    if (at != textEnd && *at == u'\n') ++at;
    if (m_tokens.empty()) continue;
    m_at = at;
    m_lineBegin = lineBegin;
    out->number = m_number;
    out->text = std::u16string_view(lineBegin, static_cast<size_t>(lineEnd - lineBegin));
    out->tokens = m_tokens;
    out->cut = cut;
    return true;
  }
  m_at = at;
  return false;
}

void SourceLineReader::CutWhole(SourceLine* line) {
  if (!line->cut) return;
  const char16_t* lineEnd = nullptr;
  bool cut = false;
  // The line read without error the first time.
  CutLine(m_lineBegin, SIZE_MAX, &lineEnd, &cut);
  line->tokens = m_tokens;
  line->cut = false;
}

bool SourceLineReader::CutLine(const char16_t* lineBegin, size_t tokenLimit, const char16_t** lineEnd, bool* cut) {
  const char16_t* const textEnd = m_end;
  // A CR ends a line only before its LF or at the end of the text; anywhere else it is a control character.
  auto endsLine = [&](const char16_t* i) {
    return *i == u'\n' || (*i == u'\r' && (i + 1 == textEnd || i[1] == u'\n'));
  };
  m_tokens.clear();
  *lineEnd = textEnd;
  *cut = false;
  const char16_t* i = lineBegin;
  while (i != textEnd) {
    char16_t c = *i;
    if (c == u' ' || c == u'\t') {
      ++i;
      continue;
    }
    if (c == u'\n' || c == u'\r') {
      if (endsLine(i)) {
        *lineEnd = i;
        return true;
      }
      return Fail(u"not source text: control character in the line");
    }
    if (IsSourceBinary(c)) return Fail(u"not source text: control character in the line");
    if (c == u'/' && i + 1 != textEnd && i[1] == u'/') {
      const char16_t* end = FindLineFeed(i, textEnd);
      if (end != i && end[-1] == u'\r') --end;
      *lineEnd = end;
      return true;
    }
    const char16_t* start = i;
    TokenKind kind;
    if (c == u'"' || c == u'\'') {
      kind = TokenKind::String;
      ++i;
      // "~" takes the next character, which may be the closing quote.
      bool closed = false;
      while (i != textEnd && !endsLine(i)) {
        if (*i == c) {
          closed = true;
          break;
        }
        if (*i == u'~' && (++i == textEnd || endsLine(i))) break;
        ++i;
      }
      if (!closed) return Fail(u"string not closed");
      ++i;
    } else if (m_tokens.size() >= tokenLimit) {
      // Past the limit only a string, a comment, a control character or the line's end needs a look.
      *cut = true;
      i = SkipPlain(i + 1, textEnd);
      continue;
    } else if (IsSourceWordStart(c) || IsSourceDigit(c)) {
      // A line's end is no word part: the words' loops stop at it by themselves.
      kind = TokenKind::Word;
      ++i;
      if (IsSourceDigit(c)) {
        while (i != textEnd && (IsSourceWordPart(*i) || *i == u'.')) ++i;
      } else {
        while (i != textEnd && IsSourceWordPart(*i)) ++i;
      }
    } else {
      // "::" and "..." are one symbol each; any other character is a symbol of its own.
      kind = TokenKind::Symbol;
      if (c == u'.' && textEnd - i >= 3 && i[1] == u'.' && i[2] == u'.') {
        i += 3;
      } else if (c == u':' && textEnd - i >= 2 && i[1] == u':') {
        i += 2;
      } else {
        ++i;
      }
    }
    if (m_tokens.size() >= tokenLimit) {
      *cut = true;
      continue;
    }
    m_tokens.push_back({kind, std::u16string_view(start, static_cast<size_t>(i - start))});
  }
  return true;
}

SourceLexResult LexSource(std::u16string_view text) {
  SourceLexResult result;
  SourceLineReader reader(text);
  // The tokens of all lines share one vector; the lines take their spans once it stops growing.
  std::vector<SourceToken>& tokens = result.tokens;
  std::vector<size_t> firstTokens;
  SourceLine line;
  while (reader.Next(&line)) {
    firstTokens.push_back(tokens.size());
    tokens.insert(tokens.end(), line.tokens.begin(), line.tokens.end());
    result.lines.push_back(line);
  }
  for (size_t n = 0; n < result.lines.size(); ++n) {
    size_t end = n + 1 < result.lines.size() ? firstTokens[n + 1] : tokens.size();
    result.lines[n].tokens = std::span<const SourceToken>(tokens).subspan(firstTokens[n], end - firstTokens[n]);
  }
  if (reader.Failed()) {
    result.errorLine = reader.ErrorLine();
    result.errorMessage = reader.ErrorMessage();
    return result;
  }
  result.lineCount = reader.LineCount();
  return result;
}

}  // namespace qxvm
