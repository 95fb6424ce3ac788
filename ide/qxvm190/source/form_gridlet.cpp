// form_gridlet.cpp - the Gridlet form: the Gridlet's attributes and its objects, and the answers a Gridlet
// control gives of them.
#include "source/form_model.h"

#include <windows.h>

#include <algorithm>
#include <unordered_set>

#include "source/form_lines.h"
#include "source/source_lexer.h"

namespace qxvm {

namespace {

// Reads a Gridlet's text into a form or reports the first error, and answers queries about a
// finished form. ParseGridletForm lexes the text and gives the lines to a GridletReader, which
// takes each apart into a type word and its attributes and checks an object before adding it.
// Blanks are not tokens, so the reader compares token addresses to see them; that works only while
// the tokens point into the one text that was lexed. DescribeGridlet relies on the name rules
// enforced here, names being unique without regard to case and never "gridlet".
constexpr std::u16string_view kGridletObjectTypes[] = {
    u"column", u"compute", u"text",   u"bitmap",    u"ellipse",        u"graph",  u"line",     u"ole",
    u"rectangle", u"report", u"tableblob", u"roundrectangle", u"button", u"groupbox", u"inkpic"};

// Compared with a value already in lower case, so entries have to be lower case as well.
constexpr std::u16string_view kPlainColumnTypes[] = {u"long", u"ulong", u"real",     u"number",
                                                     u"date", u"datetime", u"time", u"timestamp"};

// The end of a token, to tell whether the next one follows without a blank.
const char16_t* GridletTokenEnd(const SourceToken& token) { return token.text.data() + token.text.size(); }

bool GridletSymbolIs(const SourceToken& token, std::u16string_view symbol) {
  return token.kind == TokenKind::Symbol && token.text == symbol;
}

// "long", "char(40)", "decimal(2)".
bool IsGridletColumnType(std::u16string_view value) {
  std::u16string lower = text::ToLower(value);
  if (std::find(std::begin(kPlainColumnTypes), std::end(kPlainColumnTypes), lower) != std::end(kPlainColumnTypes))
    return true;
  for (std::u16string_view sized : {u"char(", u"decimal("}) {
    std::u16string_view rest(lower);
    // The prefix ends in "(" and the suffix is ")", so a value passing both tests has at least one
    // character more than the prefix and the length below cannot go negative.
    if (!rest.starts_with(sized) || !rest.ends_with(u")")) continue;
    // For "char(40)" this takes 8 - 5 - 1 = 2 characters from position 5, "40".
    rest = rest.substr(sized.size(), rest.size() - sized.size() - 1);
    // FormNumber refuses an empty text, so "char()" is no type; "char(65535)" is the largest
    // accepted and "char(65536)" is not.
    return FormNumber(rest, 0xFFFF, nullptr);
  }
  return false;
}

// One reader serves one text: m_names carries the object names from line to line. Objects go into
// the caller's form as they are read, so a failure leaves some there, and ParseGridletForm empties
// it.
class GridletReader {
 public:
  explicit GridletReader(GridletForm* form) : m_form(*form) {}

  bool Read(const SourceLexResult& lexed, SourceError* error) {
    m_error = error;
    m_form.lineCount = lexed.lineCount;
    if (lexed.lines.empty()) return FormFailure(error, 1, u"empty Gridlet");
    for (const SourceLine& line : lexed.lines) {
      if (!ReadLine(line, &line == &lexed.lines.front())) return false;
    }
    return true;
  }

 private:
  bool Fail(int line, std::u16string message) { return FormFailure(m_error, line, std::move(message)); }

  // "<type>(key=value ...)": the Gridlet on the first line, an object on every other.
  bool ReadLine(const SourceLine& line, bool first) {
    const auto& tokens = line.tokens;
    // A first token that is no word gives an empty word, which then fails as an unknown type or a
    // missing "gridlet" instead of needing an error of its own.
    std::u16string_view word = tokens[0].kind == TokenKind::Word ? tokens[0].text : std::u16string_view();
    bool gridlet = SourceWordIs(word, u"gridlet");
    if (first && !gridlet) return Fail(line.number, u"a Gridlet begins with \"gridlet(\"");
    if (!first && gridlet) return Fail(line.number, u"\"gridlet\" describes the Gridlet on the first line only");
    GridletObject object;
    object.line = line.number;
    if (!gridlet) {
      auto type = std::find_if(std::begin(kGridletObjectTypes), std::end(kGridletObjectTypes),
                               [&](std::u16string_view known) { return SourceWordIs(word, known); });
      if (type == std::end(kGridletObjectTypes))
        return Fail(line.number, u"unknown Gridlet object " + FormQuoted(tokens[0].text));
      // The table's spelling is stored, not the written one, so that "COLUMN(" also meets the
      // plain comparison with "column" in AddObject.
      object.type = std::u16string(*type);
    }
    if (tokens.size() < 2 || !GridletSymbolIs(tokens[1], u"("))
      return Fail(line.number, u"\"(\" expected after " + FormQuoted(tokens[0].text));
    size_t at = 2;
    std::unordered_set<std::u16string> keys;
    // Each successful ReadAttribute moves on by at least three tokens (key, "=" and some value),
    // so the loop ends at the closing ")" or at the end of the line.
    while (true) {
      if (at == tokens.size()) return Fail(line.number, u"\"(\" is not closed by \")\"");
      if (GridletSymbolIs(tokens[at], u")")) break;
      FormAttribute attribute;
      if (!ReadAttribute(line, &at, &attribute)) return false;
      // Keys compare in lower case: "Name=" after "name=" is a duplicate. AddObject can therefore
      // count on finding one name and one type at most.
      if (!keys.insert(text::ToLower(attribute.name)).second)
        return Fail(line.number, u"duplicate attribute " + FormQuoted(attribute.name));
      object.attributes.push_back(std::move(attribute));
    }
    if (at + 1 != tokens.size())
      return Fail(line.number, u"unexpected " + FormQuoted(tokens[at + 1].text) + u" after \")\"");
    if (gridlet) {
      m_form.attributes = std::move(object.attributes);
      return true;
    }
    return AddObject(std::move(object));
  }

  // "key=value" from token *at; a value is the run of tokens that follow each other without a blank, up to the
  // ")" that closes the line.
  bool ReadAttribute(const SourceLine& line, size_t* at, FormAttribute* attribute) {
    const auto& tokens = line.tokens;
    size_t i = *at;
    // The "=" must touch the key, so "name =id" is refused. The caller has checked that *at is a
    // valid token.
    if (tokens[i].kind != TokenKind::Word || i + 1 == tokens.size() || !GridletSymbolIs(tokens[i + 1], u"=") ||
        GridletTokenEnd(tokens[i]) != tokens[i + 1].text.data())
      return Fail(line.number, u"an attribute is written \"key=value\": " + FormQuoted(tokens[i].text));
    attribute->name = std::u16string(tokens[i].text);
    attribute->line = line.number;
    size_t first = i + 2;
    size_t end = first;
    int depth = 0;
    // The first round compares the end of "=" with the next token, so "name= id" stops at once and
    // counts as having no value.
    for (; end < tokens.size() && GridletTokenEnd(tokens[end - 1]) == tokens[end].text.data(); ++end) {
      if (GridletSymbolIs(tokens[end], u"(")) ++depth;
      // A ")" that the value did not open belongs to the object. In "type=char(40))" the depth
      // goes 1, 0, -1: the value is "char(40)" and *at is left on the last ")", which ends
      // ReadLine's loop.
      if (GridletSymbolIs(tokens[end], u")") && --depth < 0) break;
    }
    if (end == first) return Fail(line.number, FormQuoted(attribute->name + u"=") + u" without a value");
    if (depth > 0)
      return Fail(line.number, u"unbalanced parentheses in the value of " + FormQuoted(attribute->name));
    // The tokens of a value have no gaps between them, so one range of characters from the first
    // to the last is the value exactly as written.
    attribute->value = std::u16string(tokens[first].text.data(), GridletTokenEnd(tokens[end - 1]));
    *at = end;
    return true;
  }

  bool AddObject(GridletObject object) {
    const FormAttribute* name = nullptr;
    const FormAttribute* type = nullptr;
    for (const auto& attribute : object.attributes) {
      if (SourceWordIs(attribute.name, u"name")) name = &attribute;
      if (SourceWordIs(attribute.name, u"type")) type = &attribute;
    }
    if (!name) return Fail(object.line, u"a Gridlet object needs \"name=\"");
    // A name is one word, as the Gridlet's queries and scripts address it.
    SourceLexResult word = LexSource(name->value);
    // The value is lexed again by itself, since it may hold several tokens or a string. The digit
    // test comes last because by then the value is known to hold a word and so a first character.
    if (word.lines.size() != 1 || word.lines[0].tokens.size() != 1 ||
        word.lines[0].tokens[0].kind != TokenKind::Word || (name->value[0] >= u'0' && name->value[0] <= u'9'))
      return Fail(object.line, u"an object's name is one word: " + FormQuoted(name->value));
    // DescribeGridlet answers "gridlet.attributes" for the Gridlet itself, so an object of that
    // name would hide it.
    if (SourceWordIs(name->value, u"gridlet"))
      return Fail(object.line, u"\"gridlet\" is the Gridlet's own name");
    // Kept in lower case because DescribeGridlet finds objects without regard to case; "ID" beside
    // "id" could not be reached.
    if (!m_names.insert(text::ToLower(name->value)).second)
      return Fail(object.line, u"duplicate object " + FormQuoted(name->value));
    if (object.type == u"column") {
      if (!type) return Fail(object.line, u"a column needs \"type=\"");
      if (!IsGridletColumnType(type->value))
        return Fail(object.line, u"unknown column type " + FormQuoted(type->value));
    }
    // name points into object.attributes, so the copy has to be made before the object is moved
    // into the form.
    object.name = name->value;
    m_form.objects.push_back(std::move(object));
    return true;
  }

  GridletForm& m_form;
  SourceError* m_error = nullptr;
  std::unordered_set<std::u16string> m_names;
};

// No names give an empty text, which the caller still answers as a success.
std::u16string JoinGridletNames(const std::vector<std::u16string_view>& names) {
  std::u16string joined;
  for (auto name : names) {
    if (!joined.empty()) joined += u'\t';
    joined += name;
  }
  return joined;
}

}  // namespace

bool ParseGridletForm(std::u16string_view text, GridletForm* form, SourceError* error) {
  *form = {};
  SourceLexResult lexed = LexSource(text);
  if (lexed.errorLine) return FormFailure(error, lexed.errorLine, lexed.errorMessage);
  if (GridletReader(form).Read(lexed, error)) return true;
  *form = {};
  return false;
}

bool DescribeGridlet(const GridletForm& form, std::u16string_view query, std::u16string* answer) {
  answer->clear();
  // The last dot divides the query, so "a.b.type" asks for the type of "a.b".
  size_t dot = query.rfind(u'.');
  if (dot == std::u16string_view::npos) return false;
  std::u16string_view owner = query.substr(0, dot);
  std::u16string_view what = query.substr(dot + 1);
  std::vector<std::u16string_view> names;
  bool gridlet = text::EqualNoCase(owner, u"gridlet");
  if (gridlet && text::EqualNoCase(what, u"objects")) {
    for (const auto& object : form.objects) names.push_back(object.name);
    *answer = JoinGridletNames(names);
    return true;
  }
  auto found = std::find_if(form.objects.begin(), form.objects.end(),
                            [&](const GridletObject& object) { return text::EqualNoCase(object.name, owner); });
  const GridletObject* object = found == form.objects.end() ? nullptr : &*found;
  // An object is preferred, then the Gridlet's own attributes when the owner is "gridlet"; any
  // other owner has no answer.
  const std::vector<FormAttribute>* attributes = object ? &object->attributes : gridlet ? &form.attributes : nullptr;
  if (!attributes) return false;
  if (text::EqualNoCase(what, u"attributes")) {
    for (const auto& attribute : *attributes) names.push_back(attribute.name);
    *answer = JoinGridletNames(names);
    return true;
  }
  // "gridlet.type" ends up below with false: the Gridlet has attributes but no object type.
  if (object && text::EqualNoCase(what, u"type")) {
    *answer = object->type;
    return true;
  }
  return false;
}

}  // namespace qxvm
