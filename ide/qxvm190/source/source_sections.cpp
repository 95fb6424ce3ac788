// source_sections.cpp - the sections of a parsed source, found by the opening and closing lines that the
// parser has already checked.
#include "source/source_sections.h"

#include "source/source_lexer.h"

namespace qxvm {

namespace {

bool SectionLineIsEnd(const SourceLine& line, std::u16string_view what) {
  return line.tokens.size() == 2 && SourceWordIs(line.tokens[0].text, u"end") &&
         SourceWordIs(line.tokens[1].text, what);
}

bool SectionWordIs(const SourceLine& line, size_t i, std::u16string_view keyword) {
  return i < line.tokens.size() && line.tokens[i].kind == TokenKind::Word && SourceWordIs(line.tokens[i].text, keyword);
}

class SectionSplitter {
 public:
  SectionSplitter(const std::vector<SourceLine>& lines, std::vector<SourceSection>* sections)
      : m_lines(lines), m_sections(*sections) {}

  void Split() {
    for (m_at = 0; m_at < m_lines.size(); ++m_at) {
      const SourceLine& line = m_lines[m_at];
      if (line.tokens.size() == 1 && SectionWordIs(line, 0, u"forward")) {
        size_t start = m_at;
        while (!SectionLineIsEnd(m_lines[m_at], u"forward")) ++m_at;
        Add(kSectionForward, start, m_at);
      } else if (line.tokens.size() == 2 && SectionWordIs(line, 1, u"prototypes") &&
                 (SectionWordIs(line, 0, u"forward") || SectionWordIs(line, 0, u"type") ||
                  SectionWordIs(line, 0, u"global"))) {
        // Only these open a block, as the parser reads them: "on prototypes" is an event script.
        Add(kSectionForward, m_at, m_at);
        for (++m_at; !SectionLineIsEnd(m_lines[m_at], u"prototypes"); ++m_at) AddHeader(m_lines[m_at]);
        Add(kSectionForward, m_at, m_at);
      } else if (line.tokens.size() == 2 && SectionWordIs(line, 1, u"variables")) {
        int kind = SectionWordIs(line, 0, u"global")   ? kSectionGlobal
                   : SectionWordIs(line, 0, u"shared") ? kSectionShared
                                                       : kSectionInstance;
        AddWithBody(kind, u"variables");
      } else if (SectionWordIs(line, 0, u"type") || (SectionWordIs(line, 0, u"global") && SectionWordIs(line, 1, u"type"))) {
        AddWithBody(kSectionTypeHeader, u"type");
      } else if (SectionWordIs(line, 0, u"on")) {
        AddWithBody(kSectionEvent, u"on");
      } else if (SectionWordIs(line, 1, u"function") || SectionWordIs(line, 1, u"subroutine")) {
        AddHeader(line);
        AddBody(SectionWordIs(line, 1, u"function") ? u"function" : u"subroutine");
      } else {
        // A one-line global: its own section, and itself as the body a search reads.
        Add(kSectionGlobal, m_at, m_at);
        Add(kSectionBody, m_at, m_at);
      }
    }
  }

 private:
  void Add(int kind, size_t first, size_t last) {
    AddSpan(kind, m_lines[first].number, m_lines[first].text.data(),
            m_lines[last].text.data() + m_lines[last].text.size());
  }
  // The lines as written, blank and comment lines too, so that lines counted in a section match the source.
  void AddSpan(int kind, int line, const char16_t* begin, const char16_t* end) {
    SourceSection section;
    section.kind = kind;
    section.line = line;
    std::u16string_view span(begin, static_cast<size_t>(end - begin));
    for (size_t at = 0; at <= span.size();) {
      size_t next = span.find(u'\n', at);
      if (next == std::u16string_view::npos) next = span.size();
      std::u16string_view one = span.substr(at, next - at);
      if (!one.empty() && one.back() == u'\r') one.remove_suffix(1);
      (section.text += one) += u"\r\n";
      at = next + 1;
    }
    m_sections.push_back(std::move(section));
  }
  // A function or subroutine header, written as a prototype ending in ";".
  void AddHeader(const SourceLine& line) {
    SourceSection section;
    section.kind = SectionWordIs(line, 1, u"function") ? kSectionFunction : kSectionSubroutine;
    section.line = line.number;
    const char16_t* begin = line.tokens.front().text.data();
    const auto& last = line.tokens.back().text;
    section.text.assign(begin, last.data() + last.size());
    if (section.text.back() != u';') section.text += u';';
    m_sections.push_back(std::move(section));
  }
  // From the line after the header's, whatever it holds, through the closing line.
  void AddBody(std::u16string_view closing) {
    const SourceLine& header = m_lines[m_at];
    const char16_t* begin = header.text.data() + header.text.size();
    if (*begin == u'\r') ++begin;
    ++begin;  // the LF: a header is never the last line, its body follows
    while (!SectionLineIsEnd(m_lines[++m_at], closing)) {
    }
    AddSpan(kSectionBody, header.number + 1, begin, m_lines[m_at].text.data() + m_lines[m_at].text.size());
  }
  void AddWithBody(int kind, std::u16string_view closing) {
    Add(kind, m_at, m_at);
    AddBody(closing);
  }

  const std::vector<SourceLine>& m_lines;
  std::vector<SourceSection>& m_sections;
  size_t m_at = 0;
};

}  // namespace

bool SplitSourceSections(std::u16string_view text, std::vector<SourceSection>* sections, SourceError* error) {
  sections->clear();
  SourceModel model;
  if (!ParseSource(text, {}, &model, error)) return false;
  // The parse has checked every block's closing line, so the walk below always finds it.
  SourceLexResult lexed = LexSource(text);
  SectionSplitter(lexed.lines, sections).Split();
  return true;
}

}  // namespace qxvm
