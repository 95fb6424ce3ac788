// metadata_reader.cpp - reads an assembly's metadata file line by line, keeping a stack of the namespaces
// and types that are open.
#include "metadata_reader.h"

#include <limits>
#include <utility>

namespace qxmt {
namespace {

// Open refuses a block when this many are already open, so 32 nested blocks pass and a 33rd fails.
// The limit also bounds the recursion of copying or destroying nested MetaType values.
constexpr size_t kMaxDepth = 32;

// A carriage return inside a line (mixed line ends) separates words like a blank: kept in a member's text, it
// would become a line end when the text is written again.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r'; }

// The result is a view into the same characters, so it lives no longer than the text passed in.
// Text of blanks alone becomes empty.
std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Code units above 0x7F all pass, so surrogate pairs get through one half at a time. Blanks,
// parentheses and "=" fail, which keeps a name to a single word.
bool IsNameCharacter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c == u'`' || c > 0x7F;
}

// A name, or with dotted set one of names joined by single dots.
bool IsName(std::u16string_view name, bool dotted) {
  if (name.empty() || name.front() == u'.' || name.back() == u'.') return false;
  for (size_t i = 0; i < name.size(); ++i) {
    // Reading name[i + 1] stays in range because a trailing dot was refused above. In "A..B" the
    // first dot is followed by another, falls through to the character test and fails there.
    if (name[i] == u'.' && dotted && name[i + 1] != u'.') continue;
    if (!IsNameCharacter(name[i])) return false;
  }
  return true;
}

// The first word of a declaration and what follows it.
std::pair<std::u16string_view, std::u16string_view> SplitWord(std::u16string_view text) {
  size_t end = 0;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  return {text.substr(0, end), Trimmed(text.substr(end))};
}

// Takes decimal digits with an optional leading minus; a plus sign, inner blanks or a lone "-"
// fail. *value is written only on success.
bool ParseLong(std::u16string_view text, LONG* value) {
  bool negative = !text.empty() && text.front() == u'-';
  if (negative) text.remove_prefix(1);
  // Ten digits are enough for 2147483648, and the cap keeps the sum far inside long long, so the
  // range test after the loop sees the exact number.
  if (text.empty() || text.size() > 10) return false;
  long long number = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    number = number * 10 + (c - u'0');
  }
  if (negative) number = -number;
  if (number < std::numeric_limits<LONG>::min() || number > std::numeric_limits<LONG>::max()) return false;
  *value = static_cast<LONG>(number);
  return true;
}

// One open block: a namespace (no type) or a type being read.
struct OpenBlock {
  // A view into the decoded text that ReadMetadata holds, so that text must outlive the reader.
  std::u16string_view keyword;  // "namespace", "class", "struct", "enum"
  std::u16string prefix;        // the full name of what the block is, for the names inside it
  // Filled while the block is open and moved to its owner by Close; for a namespace it stays at
  // its defaults and is dropped.
  MetaType type;
};

// Takes the declarations one at a time, in file order. After Declare has returned false the
// reading is over: the assembly may be partly filled.
class MetadataReader {
 public:
  explicit MetadataReader(MetaAssembly* assembly) : m_assembly(assembly) {}

  // Reads one declaration; false with the problem in message.
  bool Declare(std::u16string_view line, std::u16string* message);
  bool Finished() const { return m_ended; }

 private:
  bool Open(std::u16string_view keyword, std::u16string_view rest, std::u16string* message);
  bool Close(std::u16string_view rest, std::u16string* message);
  bool AddProperty(std::u16string_view rest, std::u16string* message);
  bool AddMethod(std::u16string_view rest, std::u16string* message);
  bool AddField(std::u16string_view rest, std::u16string* message);
  MetaType* InnermostType();
  // With "namespace Sales" and "class Order" open this gives "Sales.Order.", so a struct Line
  // inside is named "Sales.Order.Line". The assembly's name takes no part.
  std::u16string Prefix() const { return m_blocks.empty() ? std::u16string() : m_blocks.back().prefix + u"."; }

  MetaAssembly* m_assembly;
  std::vector<OpenBlock> m_blocks;
  bool m_begun = false;
  bool m_ended = false;
};

bool MetadataReader::Declare(std::u16string_view line, std::u16string* message) {
  auto [keyword, rest] = SplitWord(line);
  if (m_ended) return *message = u"Nothing may follow \"end assembly\".", false;
  // Until the assembly line is read, each other declaration is refused here. A second assembly
  // line later matches no keyword and ends as "not a declaration".
  if (!m_begun) {
    if (keyword != u"assembly" || !IsName(rest, true))
      return *message = u"A metadata file begins with \"assembly <name>\".", false;
    m_assembly->name = rest;
    m_begun = true;
    return true;
  }
  if (keyword == u"namespace" || keyword == u"class" || keyword == u"struct" || keyword == u"enum")
    return Open(keyword, rest, message);
  if (keyword == u"end") return Close(rest, message);
  if (keyword == u"property") return AddProperty(rest, message);
  if (keyword == u"method") return AddMethod(rest, message);
  if (keyword == u"field") return AddField(rest, message);
  return *message = u"\"" + std::u16string(keyword) + u"\" is not a declaration.", false;
}

bool MetadataReader::Open(std::u16string_view keyword, std::u16string_view rest, std::u16string* message) {
  const bool isNamespace = keyword == u"namespace";
  if (!IsName(rest, isNamespace)) return *message = u"The " + std::u16string(keyword) + u" has no valid name.", false;
  if (m_blocks.size() >= kMaxDepth) return *message = u"Declarations nest too deep.", false;
  // This pointer leads into m_blocks and is not to be used after the push_back below, which may
  // move the blocks.
  MetaType* outer = InnermostType();
  // Since no namespace can open inside a type, the blocks above an open type are all types, and
  // looking at the last block alone is enough to find the enclosing type.
  if (isNamespace && outer) return *message = u"A namespace cannot lie inside a type.", false;
  if (outer && outer->kind == MetaKind::Enum) return *message = u"An enumeration holds only fields.", false;
  OpenBlock block{keyword, Prefix() + std::u16string(rest), {}};
  if (!isNamespace) {
    block.type.kind = keyword == u"enum" ? MetaKind::Enum : keyword == u"struct" ? MetaKind::Struct : MetaKind::Class;
    block.type.name = rest;
    block.type.fullName = block.prefix;
  }
  m_blocks.push_back(std::move(block));
  return true;
}

bool MetadataReader::Close(std::u16string_view rest, std::u16string* message) {
  if (rest == u"assembly") {
    if (!m_blocks.empty())
      return *message = u"\"end assembly\" comes while a " + std::u16string(m_blocks.back().keyword) + u" is open.",
             false;
    m_ended = true;
    return true;
  }
  // Blocks close strictly in reverse order and by keyword, not by name: with a class open inside a
  // namespace, "end namespace" fails until "end class" has come.
  if (m_blocks.empty() || m_blocks.back().keyword != rest)
    return *message = u"\"end " + std::u16string(rest) + u"\" closes nothing open.", false;
  // The block is taken off the stack before InnermostType is asked, so that the answer is the
  // enclosing type and not the one being closed.
  OpenBlock closed = std::move(m_blocks.back());
  m_blocks.pop_back();
  if (closed.keyword == u"namespace") return true;
  if (MetaType* outer = InnermostType()) {
    outer->nested.push_back(std::move(closed.type));
  } else {
    // Types of all namespaces share this one flat list; only their full names tell the namespace.
    // Siblings cannot overlap, so adding them as they close keeps file order.
    m_assembly->types.push_back(std::move(closed.type));
  }
  return true;
}

// The innermost open type; null when a namespace or nothing is innermost.
MetaType* MetadataReader::InnermostType() {
  if (m_blocks.empty() || m_blocks.back().keyword == u"namespace") return nullptr;
  return &m_blocks.back().type;
}

bool MetadataReader::AddProperty(std::u16string_view rest, std::u16string* message) {
  MetaType* type = InnermostType();
  if (!type || type->kind == MetaKind::Enum)
    return *message = u"A property lies in a class or a structure.", false;
  // The type is one word and the remainder must be a valid name, so "property unsigned int Count"
  // fails: "int Count" contains a blank.
  auto [propertyType, name] = SplitWord(rest);
  if (propertyType.empty() || !IsName(name, false))
    return *message = u"A property is declared as \"property <type> <name>\".", false;
  std::u16string shortName(name);
  type->properties.push_back(
      {shortName, type->fullName + u"." + shortName, std::u16string(propertyType) + u" " + shortName});
  return true;
}

bool MetadataReader::AddMethod(std::u16string_view rest, std::u16string* message) {
  MetaType* type = InnermostType();
  if (!type || type->kind == MetaKind::Enum) return *message = u"A method lies in a class or a structure.", false;
  size_t open = rest.find(u'(');
  size_t close = rest.find(u')');
  // Without a "(" the find gives npos, and the minimum turns that into the whole rest; the test
  // below then refuses the line.
  std::u16string_view name = Trimmed(rest.substr(0, std::min(open, rest.size())));
  if (open == std::u16string_view::npos || close == std::u16string_view::npos || close < open || !IsName(name, false))
    return *message = u"A method is declared as \"method <name>(<arguments>)\".", false;
  std::u16string_view arguments = Trimmed(rest.substr(open + 1, close - open - 1));
  // The text is rebuilt from trimmed parts: "GetTotal ( int currency )" is shown as "GetTotal(int
  // currency)". The arguments themselves are not parsed, and blanks between their words stay as
  // written.
  std::u16string text = std::u16string(name) + u"(" + std::u16string(arguments) + u")";
  std::u16string_view after = Trimmed(rest.substr(close + 1));
  if (!after.empty()) {
    auto [returns, result] = SplitWord(after);
    // The return type must be a single word, so anything after it is refused, as is "returns" with
    // nothing behind it.
    if (returns != u"returns" || result.empty() || SplitWord(result).second.size())
      return *message = u"Only \"returns <type>\" may follow a method's arguments.", false;
    text += u" returns " + std::u16string(result);
  }
  type->methods.push_back({std::u16string(name), type->fullName + u"." + std::u16string(name), std::move(text)});
  return true;
}

bool MetadataReader::AddField(std::u16string_view rest, std::u16string* message) {
  MetaType* type = InnermostType();
  if (!type || type->kind != MetaKind::Enum) return *message = u"A field lies in an enumeration.", false;
  size_t equals = rest.find(u'=');
  std::u16string_view name = Trimmed(rest.substr(0, std::min(equals, rest.size())));
  if (!IsName(name, false)) return *message = u"A field is declared as \"field <name> [= <integer>]\".", false;
  LONG value = 0;
  // "field A", "field B = 5", "field C" give 0, 5 and 6. A "=" with no number after it is an
  // error, not a default.
  if (equals != std::u16string_view::npos) {
    if (!ParseLong(Trimmed(rest.substr(equals + 1)), &value))
      return *message = u"A field's value is a 32-bit integer.", false;
  } else if (!type->fields.empty()) {
    // Tested before adding, because one more than the largest LONG would be signed overflow.
    if (type->fields.back().value == std::numeric_limits<LONG>::max())
      return *message = u"The field's value passes the 32-bit range.", false;
    value = type->fields.back().value + 1;
  }
  type->fields.push_back({std::u16string(name), value});
  return true;
}

// The text of the bytes, or false when they are not UTF-8 text.
bool DecodeText(std::string_view bytes, std::u16string* content) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  // A NUL is valid UTF-8 and would survive the round trip below, so binary files holding one are
  // turned away here.
  if (bytes.find('\0') != std::string_view::npos) return false;
  *content = text::FromUtf8(bytes);
  // Bytes pass only if converting them to UTF-16 and back reproduces them exactly. The byte-order
  // mark is already removed from the side compared.
  return text::ToUtf8(*content) == bytes;
}

}  // namespace

bool ReadMetadata(std::string_view bytes, MetaAssembly* assembly, MetaError* error) {
  *assembly = {};
  *error = {};
  std::u16string content;
  if (bytes.empty()) return error->message = u"The file is empty.", false;
  if (!DecodeText(bytes, &content)) return error->message = u"The file is not UTF-8 text.", false;
  // Declarations go into a local assembly that is moved out only at the end, so a failure leaves
  // the caller's assembly empty.
  MetaAssembly read;
  MetadataReader reader(&read);
  int lineNumber = 0;
  for (size_t start = 0; start < content.size();) {
    size_t end = content.find(u'\n', start);
    if (end == std::u16string::npos) end = content.size();
    std::u16string_view line = std::u16string_view(content).substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    // For a last line without a line end this passes content.size() and ends the loop.
    start = end + 1;
    // Counted before blank and comment lines are skipped, so that a reported line matches the
    // file.
    ++lineNumber;
    line = Trimmed(line);
    if (line.empty() || line.starts_with(u"//")) continue;
    if (!reader.Declare(line, &error->message)) return error->line = lineNumber, false;
  }
  // error->line stays 0 here, since a truncated file has no single line at fault. A file of
  // comments alone also ends here.
  if (!reader.Finished()) return error->message = u"The file ends before \"end assembly\".", false;
  *assembly = std::move(read);
  return true;
}

}  // namespace qxmt
