// rtf_text.cpp - reading the plain text out of an RTF document, and writing plain text as one.
#include "rtf_text.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qxrtc {
namespace {

using namespace std::string_view_literals;

// Destinations whose text a reader does not see.
constexpr std::u16string_view kHiddenDestinations[] = {
    u"bkmkend",  u"bkmkstart",  u"colortbl", u"datastore",   u"filetbl",   u"fldinst",  u"footer",
    u"footerf",  u"footerl",    u"footerr",  u"footnote",    u"generator", u"header",   u"headerf",
    u"headerl",  u"headerr",    u"info",     u"latentstyles", u"listoverridetable", u"listtable",
    u"nonshppict", u"object",   u"pict",     u"revtbl",      u"rsidtbl",   u"stylesheet", u"tc",
    u"themedata", u"xe",        u"xmlnstbl"};

struct NamedText {
  std::u16string_view word;
  std::u16string_view text;
};
constexpr NamedText kNamedTexts[] = {
    {u"par", u"\r\n"},         {u"line", u"\r\n"},        {u"sect", u"\r\n"},       {u"row", u"\r\n"},
    {u"tab", u"\t"},           {u"cell", u"\t"},          {u"emdash", u"\u2014"},   {u"endash", u"\u2013"},
    {u"bullet", u"\u2022"},    {u"lquote", u"\u2018"},    {u"rquote", u"\u2019"},   {u"ldblquote", u"\u201C"},
    {u"rdblquote", u"\u201D"}, {u"emspace", u"\u2003"},   {u"enspace", u"\u2002"},  {u"qmspace", u"\u2005"}};

constexpr int kSymbolCharset = 2;

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsSpecial(char16_t c) { return c == u'{' || c == u'}' || c == u'\\'; }

int HexValue(char16_t c) {
  if (IsDigit(c)) return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Where the next "{", "}" or "\\" is at or after `at`; the text's size when there is none. A document's
// pictures (megabytes of hex) pass through here, eight characters at a time where the machine allows.
size_t NextSpecial(std::u16string_view text, size_t at) {
  const char16_t* data = text.data();
  const size_t size = text.size();
#if defined(__SSE2__)
  const __m128i open = _mm_set1_epi16(u'{'), close = _mm_set1_epi16(u'}'), backslash = _mm_set1_epi16(u'\\');
  for (; at + 8 <= size; at += 8) {
    __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chars, open), _mm_cmpeq_epi16(chars, close)),
                                _mm_cmpeq_epi16(chars, backslash));
    if (int mask = _mm_movemask_epi8(hits))
      return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask))) / 2;
  }
#endif
  while (at < size && !IsSpecial(data[at])) ++at;
  return at;
}

struct GroupState {
  bool hidden = false;     // inside a destination nobody sees
  bool fontTable = false;  // inside the font table: fonts are defined there, not used
  int font = -1;           // -1: the document's default font
  int unicodeSkip = 1;     // "\ucN": how many characters after "\uN" stand in for it
};

class RtfReader {
 public:
  explicit RtfReader(std::u16string_view rtf) : m_rtf(rtf) {}

  std::u16string Read() {
    while (m_at < m_rtf.size()) {
      // What nobody sees (a picture's data above all) is passed over up to the next group or control.
      if (m_pendingSkip == 0 && (State().hidden || State().fontTable)) {
        m_at = NextSpecial(m_rtf, m_at);
        if (m_at == m_rtf.size()) break;
      }
      char16_t c = m_rtf[m_at++];
      switch (c) {
        case u'{':
          m_stack.push_back(m_stack.back());
          m_pendingSkip = 0;
          break;
        case u'}':
          if (m_stack.size() > 1) m_stack.pop_back();
          m_pendingSkip = 0;
          break;
        case u'\\':
          ReadControl();
          break;
        case u'\r':
        case u'\n':
        case u'\0':
          break;  // line ends of the RTF text itself are not text
        default:
          if (m_pendingSkip > 0)
            --m_pendingSkip;
          else
            Emit(std::u16string_view(&c, 1));
          break;
      }
    }
    return std::move(m_text);
  }

 private:
  GroupState& State() { return m_stack.back(); }

  void Emit(std::u16string_view text) {
    if (!State().hidden && !State().fontTable) m_text += text;
  }

  void EmitByte(unsigned char byte) {
    int font = State().font < 0 ? m_defaultFont : State().font;
    auto charset = m_charsets.find(font);
    if (charset != m_charsets.end() && charset->second == kSymbolCharset) {
      char16_t symbol = static_cast<char16_t>(0xF000 + byte);
      Emit(std::u16string_view(&symbol, 1));
      return;
    }
    Emit(text::FromAnsi(std::string(1, static_cast<char>(byte))));
  }

  // After a backslash: a control symbol, "\'hh" or a control word with its parameter.
  void ReadControl() {
    if (m_at >= m_rtf.size()) return;
    char16_t c = m_rtf[m_at];
    if (!IsLetter(c)) {
      ++m_at;
      if (c == u'\'') {
        int high = m_at < m_rtf.size() ? HexValue(m_rtf[m_at]) : -1;
        int low = high >= 0 && m_at + 1 < m_rtf.size() ? HexValue(m_rtf[m_at + 1]) : -1;
        if (low < 0) return;
        m_at += 2;
        if (m_pendingSkip > 0)
          --m_pendingSkip;
        else
          EmitByte(static_cast<unsigned char>(high * 16 + low));
        return;
      }
      if (m_pendingSkip > 0) {
        --m_pendingSkip;
        return;
      }
      ControlSymbol(c);
      return;
    }
    size_t start = m_at;
    while (m_at < m_rtf.size() && IsLetter(m_rtf[m_at])) ++m_at;
    std::u16string_view word = m_rtf.substr(start, std::min<size_t>(m_at - start, 32));
    bool negative = m_at < m_rtf.size() && m_rtf[m_at] == u'-';
    if (negative) ++m_at;
    bool hasParameter = false;
    long long parameter = 0;
    while (m_at < m_rtf.size() && IsDigit(m_rtf[m_at])) {
      hasParameter = true;
      parameter = std::min<long long>(parameter * 10 + (m_rtf[m_at++] - u'0'), 0x7FFFFFFF);
    }
    if (negative) parameter = -parameter;
    if (m_at < m_rtf.size() && m_rtf[m_at] == u' ') ++m_at;  // the delimiter belongs to the word
    if (m_pendingSkip > 0) {
      --m_pendingSkip;
      return;
    }
    ControlWord(word, hasParameter, static_cast<long>(parameter));
  }

  void ControlSymbol(char16_t c) {
    switch (c) {
      case u'\\':
      case u'{':
      case u'}':
        Emit(std::u16string_view(&c, 1));
        return;
      case u'~':
        Emit(u"\u00A0");
        return;
      case u'_':
        Emit(u"\u2011");
        return;
      case u'\r':
      case u'\n':
        Emit(u"\r\n");  // a backslash before a line end is a paragraph
        return;
      case u'*':
        State().hidden = true;  // an optional destination: whoever does not know it skips it
        return;
      default:
        return;  // "\-" optional hyphens, "\|" and the rest show nothing
    }
  }

  void ControlWord(std::u16string_view word, bool hasParameter, long parameter) {
    if (word == u"u"sv && hasParameter) {
      char16_t c = static_cast<char16_t>(parameter < 0 ? parameter + 65536 : parameter);
      Emit(std::u16string_view(&c, 1));
      m_pendingSkip = State().unicodeSkip;
      return;
    }
    if (word == u"uc"sv) {
      State().unicodeSkip = std::clamp<long>(parameter, 0, 16);
      return;
    }
    if (word == u"bin"sv) {
      // Binary data of that many characters follows; it is never text.
      m_at += std::min<size_t>(static_cast<size_t>(std::max<long>(parameter, 0)), m_rtf.size() - m_at);
      return;
    }
    if (word == u"fonttbl"sv) {
      State().fontTable = true;
      return;
    }
    if (word == u"f"sv) {
      if (State().fontTable)
        m_definingFont = static_cast<int>(parameter);
      else
        State().font = static_cast<int>(parameter);
      return;
    }
    if (word == u"fcharset"sv) {
      if (State().fontTable) m_charsets[m_definingFont] = static_cast<int>(parameter);
      return;
    }
    if (word == u"deff"sv) {
      m_defaultFont = static_cast<int>(parameter);
      return;
    }
    if (word == u"plain"sv) {
      State().font = -1;
      return;
    }
    for (const auto& named : kNamedTexts) {
      if (named.word == word) {
        Emit(named.text);
        return;
      }
    }
    if (std::find(std::begin(kHiddenDestinations), std::end(kHiddenDestinations), word) !=
        std::end(kHiddenDestinations))
      State().hidden = true;
  }

  std::u16string_view m_rtf;
  size_t m_at = 0;
  std::vector<GroupState> m_stack{GroupState{}};
  std::map<int, int> m_charsets;  // font number -> "\fcharsetN"
  int m_definingFont = -1;
  int m_defaultFont = 0;
  int m_pendingSkip = 0;  // stand-in characters after "\uN" still to drop
  std::u16string m_text;
};

}  // namespace

std::u16string RtfPlainText(std::u16string_view rtf) { return RtfReader(rtf).Read(); }

std::u16string RtfDocumentOf(std::u16string_view plain) {
  std::u16string out = u"{\\rtf1\\ansi\\deff0\\uc1 ";
  for (size_t i = 0; i < plain.size(); ++i) {
    char16_t c = plain[i];
    if (c == u'\r' && i + 1 < plain.size() && plain[i + 1] == u'\n') {
      out += u"\\par\r\n";
      ++i;
      continue;
    }
    if (c == u'\\' || c == u'{' || c == u'}') {
      out += u'\\';
      out += c;
    } else if (c == u'\t') {
      out += u"\\tab ";
    } else if (c >= 0x20 && c < 0x7F) {
      out += c;
    } else {
      // "?" stands in for the character with readers that do not know "\u".
      out += text::Format(u"\\u%d?", c > 32767 ? static_cast<int>(c) - 65536 : static_cast<int>(c));
    }
  }
  out += u'}';
  return out;
}

}  // namespace qxrtc
