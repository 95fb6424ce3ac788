// form_query.cpp - the query form: one SELECT statement whose strings, names and parentheses are closed.
#include "source/form_model.h"

#include <vector>

#include "source/form_lines.h"
#include "source/source_lexer.h"

namespace qxvm {

namespace {

// Every character from 0x80 on counts as part of a word, so a letter outside ASCII right after
// "select" makes it a different word.
bool IsQueryWordPart(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c == u'$' || c == u'#' || c >= 0x80;
}

// A single pass over the text: m_at only moves forward and m_line counts the line feeds passed, so
// a scanner serves for one Scan.
class QueryScanner {
 public:
  QueryScanner(std::u16string_view text, SourceError* error) : m_text(text), m_error(error) {}

  bool Scan(QueryForm* form) {
    SkipBlanks();
    if (m_at == m_text.size()) return FormFailure(m_error, 1, u"empty query");
    size_t word = m_at;
    while (m_at < m_text.size() && IsQueryWordPart(m_text[m_at])) ++m_at;
    // The whole word is compared, so "selection" is not taken for "select" with something after
    // it.
    if (!SourceWordIs(m_text.substr(word, m_at - word), u"select"))
      return FormFailure(m_error, m_line, u"a query is a SELECT statement");
    form->line = m_line;
    // The end moves only past characters that count, which keeps trailing blanks, comments and the
    // ";" out: "select a ; -- x" is stored as "select a". Comments between two parts of the
    // statement stay in it.
    size_t end = m_at;
    bool listed = false;
    std::vector<int> open;  // the lines of the parentheses not closed yet
    while (true) {
      SkipBlanks();
      if (m_at == m_text.size()) break;
      char16_t c = m_text[m_at];
      if (c == u';') {
        // The last entry is the innermost open parenthesis, and its line is the one reported.
        if (!open.empty()) return FormFailure(m_error, open.back(), u"\"(\" is not closed by \")\"");
        ++m_at;
        SkipBlanks();
        if (m_at != m_text.size())
          return FormFailure(m_error, m_line, u"a query is one statement: text after \";\"");
        break;
      }
      listed = true;
      if (c == u'\'' || c == u'"') {
        // Quoted text is passed over whole, so a parenthesis, ";" or "--" inside it has no effect.
        if (!SkipQuoted(c)) return false;
      } else {
        if (c == u'(') open.push_back(m_line);
        if (c == u')') {
          if (open.empty()) return FormFailure(m_error, m_line, u"\")\" without \"(\"");
          open.pop_back();
        }
        // No Advance is needed, since SkipBlanks has already taken any line feed.
        ++m_at;
      }
      end = m_at;
    }
    if (!open.empty()) return FormFailure(m_error, open.back(), u"\"(\" is not closed by \")\"");
    if (!listed) return FormFailure(m_error, form->line, u"SELECT without a select list");
    form->statement = std::u16string(m_text.substr(word, end - word));
    return true;
  }

 private:
  void Advance() {
    if (m_text[m_at] == u'\n') ++m_line;
    ++m_at;
  }

  // Blanks, line ends and "--" comments.
  void SkipBlanks() {
    while (m_at < m_text.size()) {
      char16_t c = m_text[m_at];
      if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
        Advance();
      } else if (m_text.substr(m_at, 2) == u"--") {
        while (m_at < m_text.size() && m_text[m_at] != u'\n') ++m_at;
      } else {
        return;
      }
    }
  }

  // A string or a quoted name; a doubled quote stands for itself.
  bool SkipQuoted(char16_t quote) {
    // Kept because a string may run over several lines; the error names the line where it opened.
    int line = m_line;
    ++m_at;
    while (m_at < m_text.size()) {
      if (m_text[m_at] == quote) {
        // In 'it''s' the pair is stepped over together and the scan goes on to the last quote.
        if (m_at + 1 < m_text.size() && m_text[m_at + 1] == quote) {
          m_at += 2;
          continue;
        }
        ++m_at;
        return true;
      }
      Advance();
    }
    return FormFailure(m_error, line, quote == u'\'' ? u"string not closed" : u"quoted name not closed");
  }

  std::u16string_view m_text;
  SourceError* m_error;
  size_t m_at = 0;
  int m_line = 1;
};

}  // namespace

bool ParseQueryForm(std::u16string_view text, QueryForm* form, SourceError* error) {
  *form = {};
  std::vector<FormLine> lines;
  // Only the verdict of the split matters here; the scanner reads the text itself and counts its
  // own lines.
  if (!SplitFormLines(text, &lines, error)) return false;
  if (QueryScanner(text, error).Scan(form)) return true;
  *form = {};
  return false;
}

}  // namespace qxvm
