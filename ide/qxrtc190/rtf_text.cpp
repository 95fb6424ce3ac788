// rtf_text.cpp - reading the plain text out of an RTF document, and writing plain text as one.
#include "rtf_text.h"

#include <simd_text.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <vector>

namespace qxrtc {
namespace {

// Control words a reader acts on, sorted for a binary search: a document names one every few characters.
enum class WordKind {
  Hidden, Text, Unicode, UnicodeSkip, Binary, FontTable, ColorTable, Font, Charset, DefaultFont, Plain,
  Bold, Italic, Color, FontSize
};
struct KnownWord {
  std::string_view word;
  WordKind kind;
  std::u16string_view text = {};
};
constexpr KnownWord kKnownWords[] = {
    {"b", WordKind::Bold},
    {"bin", WordKind::Binary},
    {"bkmkend", WordKind::Hidden},
    {"bkmkstart", WordKind::Hidden},
    {"bullet", WordKind::Text, u"\u2022"},
    {"cell", WordKind::Text, u"\t"},
    {"cf", WordKind::Color},
    {"colortbl", WordKind::ColorTable},
    {"datastore", WordKind::Hidden},
    {"deff", WordKind::DefaultFont},
    {"emdash", WordKind::Text, u"\u2014"},
    {"emspace", WordKind::Text, u"\u2003"},
    {"endash", WordKind::Text, u"\u2013"},
    {"enspace", WordKind::Text, u"\u2002"},
    {"f", WordKind::Font},
    {"fcharset", WordKind::Charset},
    {"filetbl", WordKind::Hidden},
    {"fldinst", WordKind::Hidden},
    {"fonttbl", WordKind::FontTable},
    {"footer", WordKind::Hidden},
    {"footerf", WordKind::Hidden},
    {"footerl", WordKind::Hidden},
    {"footerr", WordKind::Hidden},
    {"footnote", WordKind::Hidden},
    {"fs", WordKind::FontSize},
    {"generator", WordKind::Hidden},
    {"header", WordKind::Hidden},
    {"headerf", WordKind::Hidden},
    {"headerl", WordKind::Hidden},
    {"headerr", WordKind::Hidden},
    {"i", WordKind::Italic},
    {"info", WordKind::Hidden},
    {"latentstyles", WordKind::Hidden},
    {"ldblquote", WordKind::Text, u"\u201C"},
    {"line", WordKind::Text, u"\r\n"},
    {"listoverridetable", WordKind::Hidden},
    {"listtable", WordKind::Hidden},
    {"lquote", WordKind::Text, u"\u2018"},
    {"nonshppict", WordKind::Hidden},
    {"object", WordKind::Hidden},
    {"par", WordKind::Text, u"\r\n"},
    {"pict", WordKind::Hidden},
    {"plain", WordKind::Plain},
    {"qmspace", WordKind::Text, u"\u2005"},
    {"rdblquote", WordKind::Text, u"\u201D"},
    {"revtbl", WordKind::Hidden},
    {"row", WordKind::Text, u"\r\n"},
    {"rquote", WordKind::Text, u"\u2019"},
    {"rsidtbl", WordKind::Hidden},
    {"sect", WordKind::Text, u"\r\n"},
    {"stylesheet", WordKind::Hidden},
    {"tab", WordKind::Text, u"\t"},
    {"tc", WordKind::Hidden},
    {"themedata", WordKind::Hidden},
    {"u", WordKind::Unicode},
    {"uc", WordKind::UnicodeSkip},
    {"xe", WordKind::Hidden},
    {"xmlnstbl", WordKind::Hidden},
};
static_assert(std::ranges::is_sorted(kKnownWords, {}, &KnownWord::word));

// Where the words of each first letter start in the table, and where the last ends.
constexpr std::array<unsigned char, 27> kFirstLetterStarts = [] {
  std::array<unsigned char, 27> starts{};
  size_t at = 0;
  for (size_t letter = 0; letter <= 26; ++letter) {
    while (at < std::size(kKnownWords) && static_cast<size_t>(kKnownWords[at].word[0] - 'a') < letter) ++at;
    starts[letter] = static_cast<unsigned char>(at);
  }
  return starts;
}();

// Most words a document names are not known: they fail on their first letter or their length.
const KnownWord* FindWord(std::string_view word) {
  if (word.empty() || word[0] < 'a' || word[0] > 'z') return nullptr;
  const size_t letter = static_cast<size_t>(word[0] - 'a');
  for (size_t i = kFirstLetterStarts[letter]; i < kFirstLetterStarts[letter + 1]; ++i)
    if (kKnownWords[i].word == word) return &kKnownWords[i];
  return nullptr;
}

constexpr int kSymbolCharset = 2;
constexpr size_t kLongestWord = 32;  // a longer word is read by its first letters

template <typename Char>
bool IsLetter(Char c) { return static_cast<unsigned>((c | 0x20) - 'a') < 26u; }
template <typename Char>
bool IsDigit(Char c) { return c >= '0' && c <= '9'; }

// The first letter of a word that does nothing in hidden text: not "\\bin", "\\deff", "\\u", "\\uc" nor a
// font table's words, which act on what follows the group.
template <typename Char>
bool IsInertWhenHidden(Char c) {
  return IsLetter(c) && c != 'b' && c != 'd' && c != 'f' && c != 'u';
}

template <typename Char>
int HexValue(Char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Characters that end a run of text: groups, controls, the RTF text's own line ends and NUL.
template <typename Char>
constexpr bool EndsRun(Char c) { return c == '{' || c == '}' || c == '\\' || c == '\r' || c == '\n' || c == 0; }

// The same by table, with the bytes above 7 bits, which the code page reads, stopping a run of 7-bit text.
constexpr std::array<bool, 256> kStopsSevenBitRun = [] {
  std::array<bool, 256> stops{};
  for (int c = 0; c < 256; ++c) stops[static_cast<size_t>(c)] = c >= 0x80 || EndsRun(c);
  return stops;
}();

// Where the next "{", "}" or "\\" is at or after `at`; the text's size when there is none. A document's
// pictures (megabytes of hex) pass through here, a block of characters at a time where the machine allows.
size_t NextSpecial(std::u16string_view text, size_t at) {
  return simdtext::FindStop(text, at, {{u'{', u'}', u'\\', u'\\'}});
}

size_t NextSpecial(std::string_view text, size_t at) { return simdtext::FindByte(text, at, '{', '}', '\\'); }

struct GroupState {
  bool hidden = false;     // inside a destination nobody sees
  bool fontTable = false;  // inside the font table: fonts are defined there, not used
  bool colorTable = false;
  RtfFormat format;        // what the group's text is shown in
  int unicodeSkip = 1;     // "\ucN": how many characters after "\uN" stand in for it
  size_t opened = 0;       // where the group's "{" stands in the document
};

// Reads a document of UTF-16 characters, or of bytes of the current code page.
template <typename Char>
class RtfReader {
 public:
  using View = std::basic_string_view<Char>;
  static constexpr bool kBytes = sizeof(Char) == 1;

  explicit RtfReader(View rtf, RtfContent* content = nullptr) : m_rtf(rtf), m_content(content) {}

  std::u16string Read() {
    while (m_at < m_rtf.size()) {
      // What nobody sees (a picture's data above all) is passed over up to the next group or control.
      if (m_pendingSkip == 0 && (State().hidden || State().fontTable)) {
        m_at = NextSpecial(m_rtf, m_at);
        if (m_at == m_rtf.size()) break;
        // So is a word that changes nothing beyond its hidden group: its letters, number and delimiter pass
        // as data.
        if (State().hidden && m_rtf[m_at] == '\\' && m_at + 1 < m_rtf.size() && IsInertWhenHidden(m_rtf[m_at + 1])) {
          m_at += 2;
          continue;
        }
      }
      Char c = m_rtf[m_at++];
      switch (c) {
        case '{':
          m_stack.push_back(m_stack.back());
          m_stack.back().opened = m_at - 1;
          m_pendingSkip = 0;
          break;
        case '}':
          if (m_content && m_stack.size() > 1) KeepTable();
          if (m_stack.size() > 1) m_stack.pop_back();
          m_pendingSkip = 0;
          break;
        case '\\':
          ReadControl();
          break;
        case '\r':
        case '\n':
        case 0:
          break;  // line ends of the RTF text itself are not text
        default:
          if (m_pendingSkip > 0) {
            --m_pendingSkip;
          } else {
            // Text comes in runs between controls: the run goes out at once.
            const size_t start = m_at - 1;
            if constexpr (kBytes) {
              while (m_at < m_rtf.size() && !kStopsSevenBitRun[static_cast<unsigned char>(m_rtf[m_at])]) ++m_at;
              const bool sevenBit = static_cast<unsigned char>(c) < 0x80 &&
                                    (m_at == m_rtf.size() || static_cast<unsigned char>(m_rtf[m_at]) < 0x80);
              // Code page text is read up to the run's end at once, so that no character is cut in two.
              if (!sevenBit)
                while (m_at < m_rtf.size() && !EndsRun(m_rtf[m_at])) ++m_at;
              EmitBytes(m_rtf.substr(start, m_at - start), sevenBit);
            } else {
              while (m_at < m_rtf.size() && !EndsRun(m_rtf[m_at])) ++m_at;
              Emit(m_rtf.substr(start, m_at - start));
            }
          }
          break;
      }
    }
    if (m_content) m_content->defaultFont = m_defaultFont;
    return std::move(m_text);
  }

 private:
  GroupState& State() { return m_stack.back(); }
  bool Shown() { return !State().hidden && !State().fontTable; }

  void Emit(std::u16string_view text) {
    if (!Shown()) return;
    const size_t at = m_text.size();
    m_text += text;
    NoteRun(at);
  }

  // The characters from `at` on were shown in the group's format: they extend the last run or begin one.
  void NoteRun(size_t at) {
    if (!m_content || m_text.size() == at) return;
    std::vector<RtfRun>& runs = m_content->runs;
    if (!runs.empty() && runs.back().format == State().format && runs.back().start + runs.back().length == at) {
      runs.back().length += m_text.size() - at;
      return;
    }
    runs.push_back({at, m_text.size() - at, State().format});
  }

  // The font and colour tables as the document writes them, for a part of it written again.
  void KeepTable() {
    const GroupState& closing = State();
    const GroupState& outer = m_stack[m_stack.size() - 2];
    std::u16string* table = closing.fontTable && !outer.fontTable     ? &m_content->fontTable
                            : closing.colorTable && !outer.colorTable ? &m_content->colorTable
                                                                      : nullptr;
    if (!table || !table->empty()) return;
    const View group = m_rtf.substr(closing.opened, m_at - closing.opened);
    if constexpr (kBytes)
      *table = text::FromAnsi(group);
    else
      table->assign(group);
  }

  // Bytes of the document as they stand: characters of the code page.
  void EmitBytes(std::string_view run, bool sevenBit) {
    if (!Shown()) return;
    const size_t at = m_text.size();
    if (!sevenBit) {
      m_text += text::FromAnsi(run);
      NoteRun(at);
      return;
    }
    m_text.resize(at + run.size());
    char16_t* out = m_text.data() + at;
    for (char c : run) *out++ = static_cast<char16_t>(c);
    NoteRun(at);
  }

  void EmitByte(unsigned char byte) {
    int font = State().format.font < 0 ? m_defaultFont : State().format.font;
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
    Char c = m_rtf[m_at];
    if (!IsLetter(c)) {
      ++m_at;
      if (c == '\'') {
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
    // Letters only: the word is read as bytes, whatever the document's characters.
    const size_t start = m_at;
    while (m_at < m_rtf.size() && IsLetter(m_rtf[m_at])) ++m_at;
    const size_t length = std::min(m_at - start, kLongestWord);
    char copied[kLongestWord];
    const char* word = copied;
    if constexpr (kBytes) {
      word = m_rtf.data() + start;
    } else {
      for (size_t i = 0; i < length; ++i) copied[i] = static_cast<char>(m_rtf[start + i]);
    }
    bool negative = m_at < m_rtf.size() && m_rtf[m_at] == '-';
    if (negative) ++m_at;
    bool hasParameter = false;
    long long parameter = 0;
    while (m_at < m_rtf.size() && IsDigit(m_rtf[m_at])) {
      hasParameter = true;
      parameter = std::min<long long>(parameter * 10 + (m_rtf[m_at++] - '0'), 0x7FFFFFFF);
    }
    if (negative) parameter = -parameter;
    if (m_at < m_rtf.size() && m_rtf[m_at] == ' ') ++m_at;  // the delimiter belongs to the word
    if (m_pendingSkip > 0) {
      --m_pendingSkip;
      return;
    }
    ControlWord(std::string_view(word, length), hasParameter, static_cast<long>(parameter));
  }

  void ControlSymbol(Char c) {
    switch (c) {
      case '\\':
      case '{':
      case '}': {
        char16_t symbol = static_cast<char16_t>(c);
        Emit(std::u16string_view(&symbol, 1));
        return;
      }
      case '~':
        Emit(u"\u00A0");
        return;
      case '_':
        Emit(u"\u2011");
        return;
      case '\r':
      case '\n':
        Emit(u"\r\n");  // a backslash before a line end is a paragraph
        return;
      case '*':
        State().hidden = true;  // an optional destination: whoever does not know it skips it
        return;
      default:
        return;  // "\-" optional hyphens, "\|" and the rest show nothing
    }
  }

  void ControlWord(std::string_view word, bool hasParameter, long parameter) {
    const KnownWord* known = FindWord(word);
    if (!known) return;
    switch (known->kind) {
      case WordKind::Unicode:
        if (hasParameter) {
          char16_t c = static_cast<char16_t>(parameter < 0 ? parameter + 65536 : parameter);
          Emit(std::u16string_view(&c, 1));
          m_pendingSkip = State().unicodeSkip;
        }
        return;
      case WordKind::UnicodeSkip:
        State().unicodeSkip = std::clamp<long>(parameter, 0, 16);
        return;
      case WordKind::Binary:
        // Binary data of that many characters follows; it is never text.
        m_at += std::min<size_t>(static_cast<size_t>(std::max<long>(parameter, 0)), m_rtf.size() - m_at);
        return;
      case WordKind::FontTable:
        State().fontTable = true;
        return;
      case WordKind::ColorTable:
        State().colorTable = State().hidden = true;
        return;
      case WordKind::Font:
        if (State().fontTable)
          m_definingFont = static_cast<int>(parameter);
        else
          State().format.font = static_cast<int>(parameter);
        return;
      case WordKind::Bold:
        State().format.bold = !hasParameter || parameter != 0;
        return;
      case WordKind::Italic:
        State().format.italic = !hasParameter || parameter != 0;
        return;
      case WordKind::Color:
        State().format.color = hasParameter ? static_cast<int>(parameter) : 0;
        return;
      case WordKind::FontSize:
        State().format.size = hasParameter ? static_cast<int>(parameter) : 0;
        return;
      case WordKind::Charset:
        if (State().fontTable) m_charsets[m_definingFont] = static_cast<int>(parameter);
        return;
      case WordKind::DefaultFont:
        m_defaultFont = static_cast<int>(parameter);
        return;
      case WordKind::Plain:
        State().format = RtfFormat{};
        return;
      case WordKind::Text:
        Emit(known->text);
        return;
      case WordKind::Hidden:
        State().hidden = true;
        return;
    }
  }

  View m_rtf;
  RtfContent* m_content;  // the runs and tables are kept only when asked for
  size_t m_at = 0;
  std::vector<GroupState> m_stack{GroupState{}};
  std::map<int, int> m_charsets;  // font number -> "\fcharsetN"
  int m_definingFont = -1;
  int m_defaultFont = 0;
  int m_pendingSkip = 0;  // stand-in characters after "\uN" still to drop
  std::u16string m_text;
};

}  // namespace

std::u16string RtfPlainText(std::u16string_view rtf) { return RtfReader<char16_t>(rtf).Read(); }

std::u16string RtfPlainText(std::string_view rtf) { return RtfReader<char>(rtf).Read(); }

RtfContent RtfRead(std::u16string_view rtf) {
  RtfContent content;
  content.plain = RtfReader<char16_t>(rtf, &content).Read();
  return content;
}

RtfContent RtfRead(std::string_view rtf) {
  RtfContent content;
  content.plain = RtfReader<char>(rtf, &content).Read();
  return content;
}

namespace {

// Plain text as RTF: paragraphs, tabs and escapes; what 7 bits cannot hold as "\uN?".
void AppendEscaped(std::u16string& out, std::u16string_view plain) {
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
}

void AppendFormat(std::u16string& out, const RtfFormat& format) {
  out += u"\\plain";
  if (format.font >= 0) out += text::Format(u"\\f%d", format.font);
  if (format.size > 0) out += text::Format(u"\\fs%d", format.size);
  if (format.bold) out += u"\\b";
  if (format.italic) out += u"\\i";
  if (format.color >= 0) out += text::Format(u"\\cf%d", format.color);
  out += u' ';
}

}  // namespace

std::u16string RtfDocumentOf(std::u16string_view plain) {
  std::u16string out = u"{\\rtf1\\ansi\\deff0\\uc1 ";
  AppendEscaped(out, plain);
  out += u'}';
  return out;
}

std::u16string RtfDocumentOf(const RtfContent& content, size_t first, size_t last) {
  last = std::min(last, content.plain.size());
  std::u16string out = text::Format(u"{\\rtf1\\ansi\\deff%d\\uc1 ", content.defaultFont);
  out += content.fontTable;
  out += content.colorTable;
  // The runs cover what the document shows, one after the other; each goes out in its own group.
  auto run = std::upper_bound(content.runs.begin(), content.runs.end(), first,
                              [](size_t at, const RtfRun& r) { return at < r.start + r.length; });
  for (; first < last && run != content.runs.end() && run->start < last; ++run) {
    const size_t from = std::max(first, run->start), to = std::min(last, run->start + run->length);
    out += u'{';
    AppendFormat(out, run->format);
    AppendEscaped(out, std::u16string_view(content.plain).substr(from, to - from));
    out += u'}';
  }
  out += u'}';
  return out;
}

}  // namespace qxrtc
