// source_parser.cpp - declarations of an Orvalang source: blocks by their opening and closing lines, then the
// checks that need the whole text (parents, ancestry, names of types).
#include "source/source_digest.h"
#include "source/source_lexer.h"
#include "source/source_model.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace qxvm {

namespace {

constexpr std::u16string_view kBuiltinTypes[] = {
    u"any",     u"blob",    u"boolean", u"byte",     u"char",  u"character", u"date",   u"datetime",
    u"dec",     u"decimal", u"double",  u"int",      u"integer", u"long",    u"longlong", u"longptr",
    u"real",    u"string",  u"time",    u"uint",     u"ulong", u"unsignedint", u"unsignedinteger",
    u"unsignedlong"};

constexpr std::u16string_view kAccessWords[] = {u"public",        u"protected",     u"private",
                                                u"privatewrite",  u"protectedwrite", u"privateread",
                                                u"protectedread", u"global"};

std::u16string LowerSourceName(std::u16string_view name) {
  std::u16string lower(name);
  for (auto& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return lower;
}

bool IsAccessWord(std::u16string_view word) {
  return std::any_of(std::begin(kAccessWords), std::end(kAccessWords),
                     [&](std::u16string_view access) { return SourceWordIs(word, access); });
}

bool IsBuiltinType(std::u16string_view word) {
  return std::any_of(std::begin(kBuiltinTypes), std::end(kBuiltinTypes),
                     [&](std::u16string_view type) { return SourceWordIs(word, type); });
}

// The class part of an ancestor: "A`item" is a control of A.
std::u16string_view AncestorClass(std::u16string_view ancestor) {
  return ancestor.substr(0, ancestor.find(u'`'));
}

std::u16string Quoted(std::u16string_view text) { return u"\"" + std::u16string(text) + u"\""; }

// The types of a model by name; the views are of the names the model holds.
using TypesByName = std::unordered_map<std::u16string_view, const SourceType*, SourceNameHash, SourceNameEqual>;

// Names met so far (views of names that outlive it): compared in a list of its own while they are few, in a
// set once they are many.
class SeenNames {
 public:
  bool Contains(std::u16string_view name) const {
    if (!m_many.empty()) return m_many.count(name) > 0;
    for (size_t i = 0; i < m_count; ++i)
      if (SameSourceName(m_few[i], name)) return true;
    return false;
  }
  // A name not met before.
  void Add(std::u16string_view name) {
    if (!m_many.empty()) {
      m_many.insert(name);
    } else if (m_count < kFew) {
      m_few[m_count++] = name;
    } else {
      m_many.insert(m_few.begin(), m_few.end());
      m_many.insert(name);
    }
  }
  // False when the name was met before.
  bool Insert(std::u16string_view name) {
    if (Contains(name)) return false;
    Add(name);
    return true;
  }
  void Clear() {
    m_count = 0;
    m_many.clear();
  }

 private:
  static constexpr size_t kFew = 16;
  std::array<std::u16string_view, kFew> m_few;
  size_t m_count = 0;
  std::unordered_set<std::u16string_view, SourceNameHash, SourceNameEqual> m_many;
};

// Hashes of the keys of scripts, each with the script's position: a list while they are few, a map once they
// are many.
class ScriptKeyHashes {
 public:
  // The positions whose hash is this one, each given to found until it answers true; true then.
  template <typename Found>
  bool Any(size_t hash, Found found) const {
    if (!m_many.empty()) {
      auto [first, last] = m_many.equal_range(hash);
      for (auto at = first; at != last; ++at)
        if (found(at->second)) return true;
      return false;
    }
    for (const auto& [kept, position] : m_few)
      if (kept == hash && found(position)) return true;
    return false;
  }
  void Add(size_t hash, size_t position) {
    if (m_many.empty() && m_few.size() < kFew) {
      if (m_few.empty()) m_few.reserve(kFew);
      m_few.emplace_back(hash, position);
      return;
    }
    if (m_many.empty()) m_many.insert(m_few.begin(), m_few.end());
    m_many.emplace(hash, position);
  }

 private:
  static constexpr size_t kFew = 64;
  std::vector<std::pair<size_t, size_t>> m_few;
  std::unordered_multimap<size_t, size_t> m_many;
};

class SourceParser {
 public:
  // reader, when given, hands out the lines of the text as the parse asks for them.
  SourceParser(SourceLineReader* reader, const SourceParseOptions& options, SourceModel* model)
      : m_reader(reader), m_options(options), m_model(*model) {}

  // A line the reader cannot cut ends the lines; the caller reports it. The checks of the whole wait for a text
  // that reads to its end.
  bool Parse(SourceError* error) {
    bool ok = ParseTopLevel();
    // The scripts of an earlier parse that this one did not reuse go.
    m_model.scripts.resize(m_scriptCount);
    m_model.prototypes.resize(m_prototypeCount);
    ok = ok && !m_reader->Failed() && CheckWhole();
    if (!ok && error) *error = {m_errorLine, m_errorMessage};
    return ok;
  }

  // The model's checks alone, for a model that a parse made already.
  bool Check(SourceError* error) {
    bool ok = CheckDeclarations();
    if (!ok && error) *error = {m_errorLine, m_errorMessage};
    return ok;
  }

 private:
  bool Fail(int line, std::u16string message) {
    m_errorLine = line;
    m_errorMessage = std::move(message);
    return false;
  }

  // Token i of a line, as a word; empty when it is not a word.
  static std::u16string_view WordAt(const SourceLine& line, size_t i) {
    return i < line.tokens.size() && line.tokens[i].kind == TokenKind::Word ? line.tokens[i].text
                                                                            : std::u16string_view();
  }
  static bool WordAtIs(const SourceLine& line, size_t i, std::u16string_view keyword) {
    return SourceWordIs(WordAt(line, i), keyword);
  }
  // A symbol is one to three characters: its first and its length mostly tell.
  static bool SymbolAt(const SourceLine& line, size_t i, std::u16string_view symbol) {
    if (i >= line.tokens.size()) return false;
    const SourceToken& token = line.tokens[i];
    return token.kind == TokenKind::Symbol && token.text.size() == symbol.size() && token.text[0] == symbol[0] &&
           (symbol.size() == 1 || token.text == symbol);
  }
  // "end <what>" alone on a line.
  static bool IsEnd(const SourceLine& line, std::u16string_view what) {
    return line.tokens.size() == 2 && WordAtIs(line, 0, u"end") && WordAtIs(line, 1, what);
  }
  // The text from token i to the end of the line's last token.
  static std::u16string RestOf(const SourceLine& line, size_t i) {
    if (i >= line.tokens.size()) return {};
    const char16_t* begin = line.tokens[i].text.data();
    const char16_t* end = line.tokens.back().text.data() + line.tokens.back().text.size();
    return std::u16string(begin, end);
  }

  bool ParseTopLevel() {
    while (NextLine()) {
      const SourceLine& line = m_line;
      if (line.tokens.size() == 1 && WordAtIs(line, 0, u"forward")) {
        if (!ParseForward()) return false;
      } else if (line.tokens.size() == 2 && WordAtIs(line, 1, u"prototypes") &&
                 (WordAtIs(line, 0, u"forward") || WordAtIs(line, 0, u"type") || WordAtIs(line, 0, u"global"))) {
        if (!ParsePrototypes()) return false;
      } else if (line.tokens.size() == 2 && WordAtIs(line, 1, u"variables")) {
        if (!ParseVariables()) return false;
      } else if (WordAtIs(line, 0, u"type") || (WordAtIs(line, 0, u"global") && WordAtIs(line, 1, u"type"))) {
        if (!ParseType(false)) return false;
      } else if (WordAtIs(line, 0, u"global") && !WordAtIs(line, 1, u"function") &&
                 !WordAtIs(line, 1, u"subroutine")) {
        if (!ParseGlobalLine(line)) return false;
      } else if (WordAtIs(line, 0, u"on")) {
        if (!ParseEventScript()) return false;
      } else if (IsAccessWord(WordAt(line, 0)) &&
                 (WordAtIs(line, 1, u"function") || WordAtIs(line, 1, u"subroutine"))) {
        if (!ParseFunctionScript()) return false;
      } else {
        return Fail(line.number, u"unexpected line: " + Quoted(RestOf(line, 0)));
      }
    }
    return true;
  }

  // The lines of a block up to its closing line; false when the text ends first.
  bool NextInBlock(int openLine, std::u16string_view opening, std::u16string_view closing) {
    if (NextLine()) return true;
    return Fail(openLine, Quoted(opening) + u" is not closed by " + Quoted(closing));
  }

  bool ParseForward() {
    int open = m_line.number;
    while (NextInBlock(open, u"forward", u"end forward")) {
      const SourceLine& line = m_line;
      if (IsEnd(line, u"forward")) return true;
      if (WordAtIs(line, 0, u"type") || (WordAtIs(line, 0, u"global") && WordAtIs(line, 1, u"type"))) {
        if (!ParseType(true)) return false;
      } else if (WordAtIs(line, 0, u"global")) {
        if (!ParseGlobalLine(line)) return false;
      } else {
        return Fail(line.number, u"a forward block holds type declarations and globals only");
      }
    }
    return false;
  }

  // "global T name" on one line.
  bool ParseGlobalLine(const SourceLine& line) {
    SourceVariable variable;
    variable.scope = VariableScope::Global;
    variable.access = u"global";
    if (!ParseDeclaration(line, 1, &variable.type, &variable.name, &variable.array, &variable.value))
      return false;
    variable.line = line.number;
    return AddVariable(std::move(variable));
  }

  // "T name[[...]] [= value]" from token i; comma-separated names share the type only in variable blocks.
  bool ParseDeclaration(const SourceLine& line, size_t i, std::u16string* type, std::u16string* name, bool* array,
                        std::u16string* value) {
    std::u16string_view typeWord = WordAt(line, i);
    std::u16string_view nameWord = WordAt(line, i + 1);
    if (typeWord.empty() || nameWord.empty())
      return Fail(line.number, u"a declaration is a type and a name: " + Quoted(RestOf(line, 0)));
    *type = std::u16string(typeWord);
    *name = std::u16string(nameWord);
    size_t at = i + 2;
    *array = false;
    if (SymbolAt(line, at, u"[")) {
      while (at < line.tokens.size() && !SymbolAt(line, at, u"]")) ++at;
      if (at == line.tokens.size()) return Fail(line.number, u"\"[\" without \"]\"");
      *array = true;
      ++at;
    }
    value->clear();
    if (at == line.tokens.size()) return true;
    if (!SymbolAt(line, at, u"="))
      return Fail(line.number, u"unexpected " + Quoted(line.tokens[at].text) + u" after " + Quoted(nameWord));
    if (at + 1 == line.tokens.size()) return Fail(line.number, u"\"=\" without a value");
    *value = RestOf(line, at + 1);
    return true;
  }

  bool AddVariable(SourceVariable variable) {
    std::u16string key = static_cast<char16_t>(u'0' + static_cast<int>(variable.scope)) + LowerSourceName(variable.name);
    if (!m_variableKeys.insert(std::move(key)).second)
      return Fail(variable.line, u"duplicate variable " + Quoted(variable.name));
    m_model.variables.push_back(std::move(variable));
    return true;
  }

  bool ParseVariables() {
    const SourceLine& header = m_line;
    VariableScope scope;
    if (WordAtIs(header, 0, u"global")) {
      scope = VariableScope::Global;
    } else if (WordAtIs(header, 0, u"shared")) {
      scope = VariableScope::Shared;
    } else if (WordAtIs(header, 0, u"type")) {
      scope = VariableScope::Instance;
    } else {
      return Fail(header.number, u"variables are global, shared or type variables");
    }
    int open = header.number;
    while (NextInBlock(open, u"variables", u"end variables")) {
      const SourceLine& line = m_line;
      if (IsEnd(line, u"variables")) return true;
      size_t i = 0;
      std::u16string access;
      if (IsAccessWord(WordAt(line, 0)) && !WordAt(line, 2).empty()) access = std::u16string(WordAt(line, i++));
      // "long a, b = 2, c[]": one type, several names.
      std::u16string type(WordAt(line, i));
      if (type.empty()) return Fail(line.number, u"a declaration is a type and a name: " + Quoted(RestOf(line, 0)));
      size_t start = i + 1;
      while (true) {
        // A comma inside an initial value "{1, 2}" or a call does not start a new name.
        size_t end = start;
        for (int depth = 0; end < line.tokens.size() && (depth > 0 || !SymbolAt(line, end, u",")); ++end) {
          if (SymbolAt(line, end, u"{") || SymbolAt(line, end, u"(") || SymbolAt(line, end, u"[")) ++depth;
          if (SymbolAt(line, end, u"}") || SymbolAt(line, end, u")") || SymbolAt(line, end, u"]")) --depth;
        }
        std::vector<SourceToken> partTokens{line.tokens[i]};
        partTokens.insert(partTokens.end(), line.tokens.begin() + static_cast<std::ptrdiff_t>(start),
                          line.tokens.begin() + static_cast<std::ptrdiff_t>(end));
        SourceLine part = line;
        part.tokens = partTokens;
        SourceVariable variable;
        variable.scope = scope;
        variable.access = access;
        variable.line = line.number;
        if (!ParseDeclaration(part, 0, &variable.type, &variable.name, &variable.array, &variable.value))
          return false;
        if (!AddVariable(std::move(variable))) return false;
        if (end == line.tokens.size()) break;
        start = end + 1;
      }
    }
    return false;
  }

  bool ParseType(bool inForward) {
    const SourceLine& header = m_line;
    SourceType type;
    size_t i = 0;
    if (WordAtIs(header, 0, u"global")) {
      type.global = true;
      i = 1;
    }
    type.line = header.number;
    type.forwardOnly = inForward;
    if (!WordAtIs(header, i, u"type") || WordAt(header, i + 1).empty() || !WordAtIs(header, i + 2, u"from") ||
        WordAt(header, i + 3).empty())
      return Fail(header.number, u"a type is declared as \"type <name> from <ancestor>\"");
    const std::u16string_view nameToken = WordAt(header, i + 1);
    type.name = std::u16string(nameToken);
    type.ancestor = std::u16string(WordAt(header, i + 3));
    size_t end = i + 4;
    if (WordAtIs(header, end, u"within")) {
      if (WordAt(header, end + 1).empty()) return Fail(header.number, u"\"within\" without a parent");
      type.parent = std::u16string(WordAt(header, end + 1));
      end += 2;
    }
    if (end != header.tokens.size())
      return Fail(header.number, u"unexpected " + Quoted(header.tokens[end].text) + u" in a type declaration");
    if (type.global && !type.parent.empty()) return Fail(header.number, u"a global type has no parent");
    if (!type.global && type.parent.empty())
      return Fail(header.number, u"type " + Quoted(type.name) + u" needs \"within\" its parent");

    int open = header.number;
    std::u16string opening = u"type " + type.name;
    // Views of the names' tokens: the text outlives the parse.
    auto& eventNames = m_eventNames;
    auto& propertyNames = m_propertyNames;
    eventNames.Clear();
    propertyNames.Clear();
    while (NextInBlock(open, opening, u"end type")) {
      const SourceLine& line = m_line;
      if (IsEnd(line, u"type")) return AddType(std::move(type), nameToken);
      if (WordAtIs(line, 0, u"event")) {
        SourceEvent event;
        event.line = line.number;
        event.name = std::u16string(WordAt(line, 1));
        if (event.name.empty()) return Fail(line.number, u"an event needs a name");
        size_t at = 2;
        if (SymbolAt(line, at, u"(") && !ParseArguments(line, &at, &event.arguments)) return false;
        if (at != line.tokens.size())
          return Fail(line.number, u"unexpected " + Quoted(line.tokens[at].text) + u" after the event");
        if (!eventNames.Insert(WordAt(line, 1)))
          return Fail(line.number, u"duplicate event " + Quoted(event.name));
        type.events.push_back(std::move(event));
        continue;
      }
      SourceProperty property;
      property.line = line.number;
      if (!ParseDeclaration(line, 0, &property.type, &property.name, &property.array, &property.value))
        return false;
      // ParseDeclaration took the name from the second token.
      if (!propertyNames.Insert(WordAt(line, 1)))
        return Fail(line.number, u"duplicate property " + Quoted(property.name));
      type.properties.push_back(std::move(property));
    }
    return false;
  }

  // A forward declaration is completed by the full one with the same header.
  // nameToken is the name as the text holds it: the index keeps views of the text, which outlives the parse.
  bool AddType(SourceType type, std::u16string_view nameToken) {
    auto [found, added] = m_typeIndex.emplace(nameToken, m_model.types.size());
    if (!added) {
      auto& other = m_model.types[found->second];
      if (!other.forwardOnly || type.forwardOnly)
        return Fail(type.line, u"duplicate type " + Quoted(type.name));
      if (!SameSourceName(other.ancestor, type.ancestor) || !SameSourceName(other.parent, type.parent) ||
          other.global != type.global)
        return Fail(type.line, u"type " + Quoted(type.name) + u" differs from its forward declaration");
      other = std::move(type);
      m_lastType = other.name;
      return true;
    }
    if (!type.forwardOnly) m_lastType = type.name;
    m_model.types.push_back(std::move(type));
    return true;
  }

  // A new argument, in the room of one an earlier parse read when there is one: its texts need not allocate.
  SourceArgument SpareArgument() {
    if (m_spareArguments.empty()) return {};
    SourceArgument spare = std::move(m_spareArguments.back());
    m_spareArguments.pop_back();
    SourceArgument argument;
    argument.type = std::move(spare.type);
    argument.name = std::move(spare.name);
    argument.type.clear();
    argument.name.clear();
    return argument;
  }

  // From the "(" at *at to its ")": "[ref|readonly] T name[[]]" or "...", separated by commas.
  bool ParseArguments(const SourceLine& line, size_t* at, std::vector<SourceArgument>* arguments) {
    size_t i = *at + 1;
    if (SymbolAt(line, i, u")")) {
      *at = i + 1;
      return true;
    }
    // Sized once by the commas before the ")": the list would otherwise grow one argument at a time. A reused
    // script's list has its room already.
    if (arguments->capacity() == 0) {
      size_t count = 1;
      for (size_t k = i; k < line.tokens.size() && !SymbolAt(line, k, u")"); ++k) count += SymbolAt(line, k, u",");
      arguments->reserve(count);
    }
    while (true) {
      SourceArgument argument = SpareArgument();
      if (!arguments->empty() && arguments->back().variadic)
        return Fail(line.number, u"\"...\" must be the last argument");
      if (SymbolAt(line, i, u"...")) {
        argument.variadic = true;
        ++i;
      } else {
        if (WordAtIs(line, i, u"ref")) {
          argument.byRef = true;
          ++i;
        } else if (WordAtIs(line, i, u"readonly")) {
          argument.readOnly = true;
          ++i;
        }
        argument.type.assign(WordAt(line, i));
        argument.name.assign(WordAt(line, i + 1));
        if (argument.type.empty() || argument.name.empty())
          return Fail(line.number, u"an argument is a type and a name");
        i += 2;
        if (SymbolAt(line, i, u"[")) {
          if (!SymbolAt(line, i + 1, u"]")) return Fail(line.number, u"an array argument is written \"name[]\"");
          argument.array = true;
          i += 2;
        }
      }
      arguments->push_back(std::move(argument));
      if (SymbolAt(line, i, u")")) {
        *at = i + 1;
        return true;
      }
      if (!SymbolAt(line, i, u",")) return Fail(line.number, u"\",\" or \")\" expected in the argument list");
      ++i;
    }
  }

  // "<access> function <type> <name>(...)" or "<access> subroutine <name>(...)", then an optional throws list and,
  // for a prototype, an optional "library" of an external function.
  bool ParseScriptHeader(const SourceLine& line, bool prototype, SourceScript* script) {
    script->prototype = prototype;
    script->line = line.number;
    script->access.assign(WordAt(line, 0));
    size_t i = 2;
    if (WordAtIs(line, 1, u"function")) {
      script->kind = ScriptKind::Function;
      script->returnType.assign(WordAt(line, i++));
      if (script->returnType.empty()) return Fail(line.number, u"a function needs a return type");
    } else {
      script->kind = ScriptKind::Subroutine;
    }
    script->name.assign(WordAt(line, i++));
    if (script->name.empty() || !SymbolAt(line, i, u"("))
      return Fail(line.number, u"\"<name>(\" expected after " + Quoted(RestOf(line, 0).substr(0, 40)));
    if (!ParseArguments(line, &i, &script->arguments)) return false;
    if (WordAtIs(line, i, u"throws")) {
      ++i;
      while (true) {
        if (WordAt(line, i).empty()) return Fail(line.number, u"\"throws\" needs the names of its exceptions");
        script->throws.emplace_back(WordAt(line, i++));
        if (!SymbolAt(line, i, u",")) break;
        ++i;
      }
    }
    if (prototype && WordAtIs(line, i, u"library")) {
      if (i + 1 >= line.tokens.size() || line.tokens[i + 1].kind != TokenKind::String)
        return Fail(line.number, u"\"library\" needs the library's name in quotes");
      std::u16string_view quoted = line.tokens[i + 1].text;
      script->externalLibrary.assign(quoted.substr(1, quoted.size() - 2));
      i += 2;
      if (WordAtIs(line, i, u"alias") && WordAtIs(line, i + 1, u"for") && i + 2 < line.tokens.size() &&
          line.tokens[i + 2].kind == TokenKind::String)
        i += 3;
    }
    if (SymbolAt(line, i, u";") && i + 1 == line.tokens.size()) ++i;
    if (i != line.tokens.size())
      return Fail(line.number, u"unexpected " + Quoted(line.tokens[i].text) + u" after the argument list");
    return true;
  }

  static void AppendLower(std::u16string& to, std::u16string_view name) {
    for (char16_t c : name) to.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c);
  }

  // "owner.name(type,type[],...," in lower case, built in one string.
  static std::u16string ScriptKey(const SourceScript& script) {
    size_t length = script.owner.size() + script.name.size() + 2;
    for (const auto& argument : script.arguments) length += argument.type.size() + 4;
    std::u16string key;
    key.reserve(length);
    AppendLower(key, script.owner);
    key += u'.';
    AppendLower(key, script.name);
    key += u'(';
    for (const auto& argument : script.arguments) {
      if (argument.variadic) {
        key += u"...,";
        continue;
      }
      AppendLower(key, argument.type);
      key += argument.array ? u"[]," : u",";
    }
    return key;
  }

  // The hash of ScriptKey(script), taken without building the key.
  static size_t ScriptKeyHash(const SourceScript& script) {
    uint64_t h = 1469598103934665603u;
    auto add = [&](std::u16string_view part) {
      for (char16_t c : part) h = (h ^ FoldSourceChar(c)) * 1099511628211u;
    };
    add(script.owner);
    add(u".");
    add(script.name);
    add(u"(");
    for (const auto& argument : script.arguments) {
      if (argument.variadic) {
        add(u"...,");
        continue;
      }
      add(argument.type);
      add(argument.array ? u"[]," : u",");
    }
    return static_cast<size_t>(h);
  }

  // Whether a script of the list has the same key: keys are built only for scripts whose hashes meet.
  bool HasScriptKey(const std::vector<SourceScript>& scripts, const ScriptKeyHashes& keys, size_t hash,
                    const SourceScript& script) {
    std::u16string key;
    return keys.Any(hash, [&](size_t position) {
      if (key.empty()) key = ScriptKey(script);
      return ScriptKey(scripts[position]) == key;
    });
  }

  // The next script of the list, in the place of a script of an earlier parse when the list has one: its texts
  // and lists keep their room, and its arguments are kept for the arguments read next.
  SourceScript& ScriptSlot(std::vector<SourceScript>* scripts, size_t count) {
    if (count < scripts->size()) {
      SourceScript& script = (*scripts)[count];
      for (auto& argument : script.arguments) m_spareArguments.push_back(std::move(argument));
      script.Clear();
      return script;
    }
    // Room for a typical object's scripts at once, rather than moving them all at each doubling.
    if (scripts->empty()) scripts->reserve(16);
    return scripts->emplace_back();
  }

  // Counts the script in the slot after the *count added so far, unless it repeats one of them.
  bool AddScript(std::vector<SourceScript>* scripts, size_t* count) {
    const SourceScript& script = (*scripts)[*count];
    auto& keys = scripts == &m_model.prototypes ? m_prototypeKeys : m_scriptKeys;
    size_t hash = ScriptKeyHash(script);
    if (HasScriptKey(*scripts, keys, hash, script)) {
        return Fail(script.line, u"duplicate " + std::u16string(script.kind == ScriptKind::Event ? u"event script "
                                                                                                    : u"function ") +
                                     Quoted(script.name));
    }
    keys.Add(hash, *count);
    ++*count;
    return true;
  }

  bool ParsePrototypes() {
    int open = m_line.number;
    while (NextInBlock(open, u"prototypes", u"end prototypes")) {
      const SourceLine& line = m_line;
      if (IsEnd(line, u"prototypes")) return true;
      if (!IsAccessWord(WordAt(line, 0)) || !(WordAtIs(line, 1, u"function") || WordAtIs(line, 1, u"subroutine")))
        return Fail(line.number, u"a prototype is \"<access> function\" or \"<access> subroutine\"");
      SourceScript& script = ScriptSlot(&m_model.prototypes, m_prototypeCount);
      if (!ParseScriptHeader(line, true, &script) || !AddScript(&m_model.prototypes, &m_prototypeCount)) return false;
    }
    return false;
  }

  bool ParseFunctionScript() {
    const SourceLine& line = m_line;
    SourceScript& script = ScriptSlot(&m_model.scripts, m_scriptCount);
    if (!ParseScriptHeader(line, false, &script)) return false;
    if (!script.externalLibrary.empty()) return Fail(line.number, u"an external function has no body");
    bool function = script.kind == ScriptKind::Function;
    if (!ParseBody(&script, function ? u"function" : u"subroutine")) return false;
    return AddScript(&m_model.scripts, &m_scriptCount);
  }

  // "on owner.event", "on event" or "on event;": an event without owner belongs to the type declared last.
  bool ParseEventScript() {
    const SourceLine& line = m_line;
    SourceScript& script = ScriptSlot(&m_model.scripts, m_scriptCount);
    script.kind = ScriptKind::Event;
    script.line = line.number;
    size_t i = 1;
    if (SymbolAt(line, 2, u".")) {
      script.owner.assign(WordAt(line, 1));
      script.name.assign(WordAt(line, 3));
      i = 4;
    } else {
      script.owner = m_lastType;
      script.name.assign(WordAt(line, 1));
      i = 2;
    }
    if (SymbolAt(line, i, u";")) ++i;
    if (script.name.empty() || i != line.tokens.size())
      return Fail(line.number, u"an event script begins \"on <object>.<event>\" or \"on <event>\"");
    if (!ParseBody(&script, u"on")) return false;
    return AddScript(&m_model.scripts, &m_scriptCount);
  }

  // Statements up to "end <closing>", with their "if" blocks balanced and calls and strings checked.
  bool ParseBody(SourceScript* script, std::u16string_view closing) {
    // Named in errors only.
    auto opening = [&] {
      return std::u16string(closing) + u" " +
             (script->owner.empty() ? script->name : script->owner + u"." + script->name);
    };
    // Kept from one body to the next, so that a body's first open "if" does not allocate.
    std::vector<int>& openIfs = m_openIfs;
    openIfs.clear();
    while (true) {
      // A statement is told by its first word: only the lines that word names are cut whole, below.
      if (!NextLine(1)) {
        return Fail(script->line,
                    Quoted(opening()) + u" is not closed by " + Quoted(u"end " + std::u16string(closing)));
      }
      const SourceLine& line = m_line;
      // The statements that matter begin with a word whose length alone tells which it can be.
      const std::u16string_view first = WordAt(line, 0);
      bool isEnd = false, isIf = false, isElseIf = false, isElse = false, isCall = false;
      switch (first.size()) {
        case 2: isIf = SourceWordIs(first, u"if"); break;
        case 3: isEnd = SourceWordIs(first, u"end"); break;
        case 4: isElse = SourceWordIs(first, u"else"), isCall = !isElse && SourceWordIs(first, u"call"); break;
        case 6: isElseIf = SourceWordIs(first, u"elseif"); break;
        default: break;
      }
      if (isEnd || isIf || isElseIf || isCall) m_reader->CutWhole(&m_line);
      if (isEnd && line.tokens.size() == 2) {
        std::u16string_view what = WordAt(line, 1);
        if (SourceWordIs(what, u"if")) {
          if (openIfs.empty()) return Fail(line.number, u"\"end if\" without \"if\"");
          openIfs.pop_back();
          continue;
        }
        bool scriptEnd = SourceWordIs(what, u"function") || SourceWordIs(what, u"subroutine") ||
                         SourceWordIs(what, u"on");
        bool blockEnd = SourceWordIs(what, u"type") || SourceWordIs(what, u"variables") ||
                        SourceWordIs(what, u"prototypes") || SourceWordIs(what, u"forward");
        if (scriptEnd || blockEnd) {
          if (!SourceWordIs(what, closing))
            return Fail(line.number, Quoted(RestOf(line, 0)) + u" cannot close " + Quoted(opening()));
          if (!openIfs.empty()) return Fail(openIfs.back(), u"\"if\" is not closed by \"end if\"");
          script->endLine = line.number;
          return true;
        }
        continue;
      }
      if (isIf || isElseIf) {
        bool elseIf = isElseIf;
        size_t then = 1;
        while (then < line.tokens.size() && !WordAtIs(line, then, u"then")) ++then;
        if (then == line.tokens.size()) return Fail(line.number, Quoted(line.tokens[0].text) + u" without \"then\"");
        if (elseIf && openIfs.empty()) return Fail(line.number, u"\"elseif\" without \"if\"");
        if (!elseIf && then + 1 == line.tokens.size()) openIfs.push_back(line.number);
        continue;
      }
      if (isElse) {
        if (openIfs.empty()) return Fail(line.number, u"\"else\" without \"if\"");
        continue;
      }
      if (isCall) {
        if (WordAt(line, 1).empty() || !SymbolAt(line, 2, u"::") || WordAt(line, 3).empty())
          return Fail(line.number, u"\"call\" names \"<ancestor>::<event>\"");
      }
    }
  }

  // Checks that need every declaration: parents, ancestry without cycles, and known names.
  bool CheckWhole() {
    if (!m_sawLine) return Fail(1, u"empty source");
    return CheckDeclarations();
  }

  bool CheckDeclarations() {
    TypesByName byName;
    for (const auto& type : m_model.types) byName[type.name] = &type;
    for (const auto& type : m_model.types) {
      if (type.forwardOnly)
        return Fail(type.line, u"type " + Quoted(type.name) + u" is declared forward but never defined");
      if (!type.parent.empty() && !byName.count(std::u16string_view(type.parent)))
        return Fail(type.line, u"unknown parent " + Quoted(type.parent) + u" of type " + Quoted(type.name));
    }
    for (const auto& type : m_model.types) {
      if (!CheckChain(type, byName, [](const SourceType& t) -> const std::u16string& { return t.ancestor; },
                      u"ancestry"))
        return false;
      if (!CheckChain(type, byName, [](const SourceType& t) -> const std::u16string& { return t.parent; },
                      u"parents"))
        return false;
    }
    for (const auto& type : m_model.types) {
      if (type.global && !CheckChainAcrossEntries(type, byName)) return false;
    }
    for (const auto& script : m_model.scripts) {
      if (script.kind == ScriptKind::Event && !script.owner.empty() && !byName.count(std::u16string_view(script.owner)))
        return Fail(script.line, u"event script of an unknown object " + Quoted(script.owner));
    }
    if (!m_options.isKnownClass) return true;
    auto known = [&](std::u16string_view name) {
      return IsBuiltinType(name) || byName.count(name) || m_options.isKnownClass(name);
    };
    for (const auto& type : m_model.types) {
      if (!known(AncestorClass(type.ancestor)))
        return Fail(type.line, u"unknown ancestor " + Quoted(type.ancestor));
      for (const auto& property : type.properties) {
        if (!known(property.type)) return Fail(property.line, u"unknown type " + Quoted(property.type));
      }
      for (const auto& event : type.events) {
        if (!CheckArgumentTypes(event.arguments, event.line, known)) return false;
      }
    }
    for (const auto& variable : m_model.variables) {
      if (!known(variable.type)) return Fail(variable.line, u"unknown type " + Quoted(variable.type));
    }
    for (const auto* scripts : {&m_model.prototypes, &m_model.scripts}) {
      for (const auto& script : *scripts) {
        if (!script.returnType.empty() && !known(script.returnType))
          return Fail(script.line, u"unknown type " + Quoted(script.returnType));
        if (!CheckArgumentTypes(script.arguments, script.line, known)) return false;
      }
    }
    return true;
  }

  template <typename Known>
  bool CheckArgumentTypes(const std::vector<SourceArgument>& arguments, int line, const Known& known) {
    for (const auto& argument : arguments) {
      if (!argument.variadic && !known(argument.type)) return Fail(line, u"unknown type " + Quoted(argument.type));
    }
    return true;
  }

  template <typename Next>
  bool CheckChain(const SourceType& start, const TypesByName& byName, Next next, std::u16string_view what) {
    SeenNames seen;
    seen.Add(start.name);
    const SourceType* at = &start;
    while (true) {
      auto found = byName.find(std::u16string_view(next(*at)));
      if (found == byName.end()) return true;
      at = found->second;
      bool again = seen.Contains(at->name);
      if (!again) seen.Add(at->name);
      if (again) {
        if (at != &start) return true;  // a cycle further up is reported from its own members
        return Fail(start.line, u"cyclic " + std::u16string(what) + u" of type " + Quoted(start.name));
      }
    }
  }

  // An ancestry that runs through other entries and back to this type. The walk stops at a class declared
  // nowhere, at a control's class ("A`item"), and at a cycle that does not come back here (its own entries
  // report it).
  bool CheckChainAcrossEntries(const SourceType& start, const TypesByName& byName) {
    if (!m_options.ancestorOf) return true;
    SeenNames seen;  // beside the type's own name
    std::u16string_view next = start.ancestor;
    while (!next.empty() && next.find(u'`') == std::u16string_view::npos) {
      if (SameSourceName(next, start.name)) return Fail(start.line, u"cyclic ancestry of type " + Quoted(start.name));
      if (seen.Contains(next)) return true;
      seen.Add(next);
      auto found = byName.find(next);
      next = found != byName.end() ? std::u16string_view(found->second->ancestor) : m_options.ancestorOf(next);
    }
    return true;
  }

  // The line read last; its tokens last until the next is read, so a block keeps what it needs of its opening
  // line before it reads on.
  bool NextLine(size_t tokenLimit = SIZE_MAX) {
    if (!m_reader || !m_reader->Next(&m_line, tokenLimit)) return false;
    m_sawLine = true;
    return true;
  }

  SourceLineReader* m_reader;
  SourceLine m_line;
  bool m_sawLine = false;
  const SourceParseOptions& m_options;
  SourceModel& m_model;
  std::u16string m_lastType;
  std::unordered_map<std::u16string_view, size_t, SourceNameHash, SourceNameEqual> m_typeIndex;
  std::unordered_set<std::u16string> m_variableKeys;
  // Hash of each script's key: its position in the model's scripts, or prototypes.
  // The scripts and prototypes added so far: the model's lists may hold more, of an earlier parse, to be reused.
  size_t m_scriptCount = 0;
  size_t m_prototypeCount = 0;
  ScriptKeyHashes m_scriptKeys;
  ScriptKeyHashes m_prototypeKeys;
  // The names of the type being read, kept from one type to the next.
  SeenNames m_eventNames;
  SeenNames m_propertyNames;
  std::vector<int> m_openIfs;  // the lines of the "if" blocks open in the body being read
  std::vector<SourceArgument> m_spareArguments;  // of the scripts of an earlier parse, for their room
  int m_errorLine = 0;
  std::u16string m_errorMessage;
};

}  // namespace

bool ParseSource(std::u16string_view text, const SourceParseOptions& options, SourceModel* model,
                 SourceError* error) {
  // The scripts of a model given again lend their room to this parse's; all else starts anew.
  std::vector<SourceScript> scripts = std::move(model->scripts);
  std::vector<SourceScript> prototypes = std::move(model->prototypes);
  *model = {};
  model->scripts = std::move(scripts);
  model->prototypes = std::move(prototypes);
  SourceLineReader reader(text);
  SourceError parseError;
  bool parsed = SourceParser(&reader, options, model).Parse(&parseError);
  // A line that is not source is the error wherever it lies, as if the whole text had been cut first.
  if (!parsed) reader.Finish();
  if (reader.Failed()) {
    if (error) *error = {reader.ErrorLine(), std::u16string(reader.ErrorMessage())};
    *model = {};
    return false;
  }
  // Callers never see half a model.
  if (!parsed) {
    if (error) *error = std::move(parseError);
    *model = {};
    return false;
  }
  model->lineCount = reader.LineCount();
  return true;
}

bool CheckParsedSource(SourceModel* model, const SourceParseOptions& options, SourceError* error) {
  if (SourceParser(nullptr, options, model).Check(error)) return true;
  *model = {};
  return false;
}

bool ParseSourceBytes(const void* data, size_t bytes, const SourceParseOptions& options, SourceModel* model,
                      SourceError* error, uint32_t* digest) {
  std::u16string units((bytes + 1) / 2, u'\0');
  if (data && bytes) std::memcpy(units.data(), data, bytes);
  return ParseSourceUnits(units.data(), bytes, options, model, error, digest);
}

bool ParseSourceUnits(const char16_t* units, size_t bytes, const SourceParseOptions& options, SourceModel* model,
                      SourceError* error, uint32_t* digest) {
  std::u16string_view text(units, bytes / 2);
  if (!text.empty() && text.back() == u'\0') text.remove_suffix(1);
  if (bytes % 2) {
    *model = {};
    int line = 1 + static_cast<int>(std::count(text.begin(), text.end(), u'\n'));
    if (error) *error = {line, u"truncated source: an odd number of bytes"};
    return false;
  }
  if (!ParseSource(text, options, model, error)) return false;
  if (digest) *digest = Crc32c(units, bytes);
  return true;
}

}  // namespace qxvm
