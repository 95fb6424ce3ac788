// entry_source_edit.cpp - declarations taken out of a source text by their lines.
#include "source/entry_source_edit.h"

#include <algorithm>
#include <cstring>

#include "source/class_model.h"

namespace qxvm {

namespace {

// Takes declarations out of a source text by marking whole physical lines and copying the unmarked
// ones. Load keeps the text, its line offsets, its lexed lines and its parsed model; the cutting
// methods find declarations in the model or among the tokens and add line numbers to one shared
// set, from which Result builds the new text. Load comes first, and CutType has to run before
// CutStatementsNamingCutTypes, which works from the type names CutType gathered. The text itself
// is not edited meanwhile, so line numbers stay valid from one cut to the next.
bool CutterWordIs(const SourceLine& line, size_t i, std::u16string_view keyword) {
  return i < line.tokens.size() && line.tokens[i].kind == TokenKind::Word && SourceWordIs(line.tokens[i].text, keyword);
}

// An empty answer stands for a missing token or one that is no word, so CutType can look it up
// among its names without a bounds check of its own.
std::u16string CutterLowerWord(const SourceLine& line, size_t i) {
  if (i >= line.tokens.size() || line.tokens[i].kind != TokenKind::Word) return {};
  return LowerName(line.tokens[i].text);
}

bool CutterIsEnd(const SourceLine& line, std::u16string_view what) {
  return line.tokens.size() == 2 && CutterWordIs(line, 0, u"end") && CutterWordIs(line, 1, what);
}

// The same argument types, as an override or an overload is told apart.
bool CutterSameArguments(const std::vector<SourceArgument>& a, const std::vector<SourceArgument>& b) {
  // Argument names play no part and types compare in lower case: "(long a)" and "(LONG b)" are the
  // same arguments.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].variadic != b[i].variadic || a[i].array != b[i].array || LowerName(a[i].type) != LowerName(b[i].type))
      return false;
  }
  return true;
}

// Statements that open or close a block: taking one out would unbalance the script.
bool CutterIsBlockStatement(const SourceLine& line) {
  // Only the line's first word is compared, so a one-line "if ... then destroy m_file" counts as a
  // block statement too and is left in place.
  static constexpr std::u16string_view kBlockWords[] = {u"if",   u"elseif", u"else", u"end", u"for",
                                                        u"next", u"do",     u"loop", u"choose", u"case",
                                                        u"try",  u"catch",  u"finally"};
  return std::any_of(std::begin(kBlockWords), std::end(kBlockWords),
                     [&](std::u16string_view word) { return CutterWordIs(line, 0, word); });
}

}  // namespace

bool StoredSourceFromBytes(const std::string& bytes, StoredSource* source) {
  source->text.clear();
  source->finalNul = false;
  // Both fields are reset before this test, so a refused entry leaves an empty text behind and
  // nothing of an earlier one.
  if (bytes.size() % 2) return false;
  source->text.resize(bytes.size() / 2);
  if (!bytes.empty()) std::memcpy(source->text.data(), bytes.data(), bytes.size());
  // One NUL at most is taken off and remembered, so that StoredSourceBytes gives the same bytes
  // back: 61 00 00 00 becomes "a" with finalNul set, and four bytes again when written.
  if (!source->text.empty() && source->text.back() == u'\0') {
    source->text.pop_back();
    source->finalNul = true;
  }
  return true;
}

std::string StoredSourceBytes(const StoredSource& source) {
  std::string bytes(reinterpret_cast<const char*>(source.text.data()), source.text.size() * sizeof(char16_t));
  if (source.finalNul) bytes.append(2, '\0');
  return bytes;
}

bool SourceCutter::Load(std::u16string text) {
  m_text = std::move(text);
  m_cut.clear();
  m_cutTypes.clear();
  // Line n runs from entry n-1 to entry n. "a\nb" gives 0, 2 and the added end 3, two lines; "a\n"
  // gives 0 and 2, where the last start is already the end, so one line; an empty text has none.
  m_lineStarts.assign(1, 0);
  for (size_t i = 0; i < m_text.size(); ++i)
    if (m_text[i] == u'\n') m_lineStarts.push_back(i + 1);
  if (m_lineStarts.back() != m_text.size()) m_lineStarts.push_back(m_text.size());
  // Lexed from the member, not from the parameter, which has been moved from: the tokens are views
  // and need a text that lives as long as they do.
  m_lexed = LexSource(m_text);
  SourceError error;
  return !m_lexed.errorLine && ParseSource(m_text, {}, &m_model, &error);
}

bool SourceCutter::IsCutType(std::u16string_view name) const { return m_cutTypes.count(LowerName(name)) > 0; }

void SourceCutter::CutLines(int first, int last, bool withComments) {
  int lineCount = static_cast<int>(m_lineStarts.size()) - 1;
  // A range that does not fit the text is dropped whole, not clipped.
  if (first < 1 || last > lineCount || first > last) return;
  for (int line = first; line <= last; ++line) m_cut.insert(line);
  if (!withComments) return;
  // A comment right above a declaration speaks of it (a help text among others) and would speak of the next one.
  for (int line = first - 1; line >= 1 && !m_cut.count(line); --line) {
    // The view includes the line end, so a blank line shows CR or LF as its first character and
    // ends the walk: a comment set apart by a blank line stays.
    std::u16string_view text(m_text.data() + m_lineStarts[line - 1], m_lineStarts[line] - m_lineStarts[line - 1]);
    size_t begin = text.find_first_not_of(u" \t\uFEFF");
    if (begin == std::u16string_view::npos || text.substr(begin, 2) != u"//") break;
    m_cut.insert(line);
  }
}

bool SourceCutter::CutType(std::u16string_view name) {
  const auto& types = m_model.types;
  if (std::none_of(types.begin(), types.end(), [&](const SourceType& t) { return LowerName(t.name) == LowerName(name); }))
    return false;
  // Passes repeat until one adds nothing, because a child may be listed before its parent. With c
  // (in b) listed before b (in a), cutting a adds b in the first pass, c in the second, and the
  // third ends the loop.
  std::set<std::u16string> names{LowerName(name)};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& type : types)
      if (!type.parent.empty() && names.count(LowerName(type.parent)) && names.insert(LowerName(type.name)).second)
        grew = true;
  }
  // Declaration blocks, the forward ones included: the parser keeps only the line of the full one.
  const auto& lines = m_lexed.lines;
  for (size_t i = 0; i < lines.size(); ++i) {
    // A leading "global" moves the words "type", the name and "from" one token to the right.
    size_t at = CutterWordIs(lines[i], 0, u"global") ? 1 : 0;
    if (!CutterWordIs(lines[i], at, u"type") || !CutterWordIs(lines[i], at + 2, u"from") ||
        !names.count(CutterLowerWord(lines[i], at + 1)))
      continue;
    size_t end = i + 1;
    while (end < lines.size() && !CutterIsEnd(lines[end], u"type")) ++end;
    // A block without its "end type" is left alone, and the search goes on with the next line.
    if (end == lines.size()) continue;
    CutLines(lines[i].number, lines[end].number, true);
    i = end;
  }
  // Types that stay may still declare a cut one as a sub-object, on a line where type and name are
  // the same word. Only that line goes; comments above it are kept.
  for (const auto& type : types) {
    if (names.count(LowerName(type.name))) continue;
    for (const auto& property : type.properties)
      if (LowerName(property.type) == LowerName(property.name) && names.count(LowerName(property.name)))
        CutLines(property.line, property.line, false);
  }
  for (const auto& script : m_model.scripts)
    if (script.kind == ScriptKind::Event && names.count(LowerName(script.owner)))
      CutLines(script.line, script.endLine, true);
  // Names add up over several calls, so one later pass over the create and destroy scripts serves
  // all the types cut.
  m_cutTypes.insert(names.begin(), names.end());
  return true;
}

bool SourceCutter::CutFunction(std::u16string_view name, const std::vector<SourceArgument>& arguments) {
  bool found = false;
  for (const auto* scripts : {&m_model.prototypes, &m_model.scripts}) {
    for (const auto& script : *scripts) {
      if (script.kind == ScriptKind::Event || LowerName(script.name) != LowerName(name) ||
          !CutterSameArguments(script.arguments, arguments))
        continue;
      // An endLine of zero means the declaration has no body, so its own line is the whole range.
      CutLines(script.line, script.endLine ? script.endLine : script.line, true);
      found = true;
    }
  }
  return found;
}

void SourceCutter::CutStatementsNamingCutTypes() {
  if (m_cutTypes.empty()) return;
  for (const auto& script : m_model.scripts) {
    // Scripts owned by a cut type were removed by CutType already; what is left to mend are the
    // create and destroy scripts of the owners that stay.
    if (script.kind != ScriptKind::Event || IsCutType(script.owner) ||
        !(SourceWordIs(script.name, u"create") || SourceWordIs(script.name, u"destroy")))
      continue;
    for (const auto& line : m_lexed.lines) {
      // Both bounds are exclusive: the script's heading and its closing line must survive even if
      // they name a cut type.
      if (line.number <= script.line || line.number >= script.endLine || CutterIsBlockStatement(line)) continue;
      bool names = std::any_of(line.tokens.begin(), line.tokens.end(), [&](const SourceToken& token) {
        return token.kind == TokenKind::Word && IsCutType(token.text);
      });
      if (names) CutLines(line.number, line.number, false);
    }
  }
}

std::u16string SourceCutter::Result() const {
  std::u16string result;
  result.reserve(m_text.size());
  // The byte order mark belongs to the text, not to its first line.
  if (!m_text.empty() && m_text[0] == u'\uFEFF' && m_cut.count(1)) result += u'\uFEFF';
  for (size_t line = 1; line < m_lineStarts.size(); ++line) {
    if (m_cut.count(static_cast<int>(line))) continue;
    // Each line is copied with its own line end, so a text that mixes CR LF and LF keeps the
    // mixture.
    result.append(m_text, m_lineStarts[line - 1], m_lineStarts[line] - m_lineStarts[line - 1]);
  }
  return result;
}

}  // namespace qxvm
