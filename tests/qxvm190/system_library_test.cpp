// The machine's own library: every system class is a source that the parser reads as that one class, every
// type a member names belongs to the library, ids keep their ranges and kind codes, the classes form one tree in
// which each class declares only what it adds, help comments stand where the browser looks for them, and what
// the IDE's generated texts call and set is there.
#include "system/system_library.h"

#include "source_test_support.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace {

using qxvm::ParseSource;
using qxvm::SourceArgument;
using qxvm::SourceError;
using qxvm::SourceModel;
using qxvm::SourceParseOptions;
using qxvm::SourceScript;
using qxvm::SystemClassDef;
using qxvm::SystemClasses;
using qxvm::SystemDataTypes;
using qxvm::SystemEnumDef;
using qxvm::SystemEnumerations;

std::u16string Lower(std::u16string_view name) {
  std::u16string lower(name);
  for (auto& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return lower;
}

std::vector<std::u16string> ValuesOf(const SystemEnumDef& enumeration) {
  std::vector<std::u16string> values;
  for (auto value = enumeration.values; *value; ++value) values.emplace_back(*value);
  return values;
}

// Every name the library gives a type.
SourceParseOptions LibraryTypes() {
  std::set<std::u16string> names;
  for (auto type : SystemDataTypes()) names.insert(type);
  for (const auto& c : SystemClasses()) names.insert(c.name);
  for (const auto& e : SystemEnumerations()) names.insert(e.name);
  return vmtest::KnownClasses(std::move(names));
}

const SystemClassDef* FindClass(std::u16string_view name) {
  for (const auto& c : SystemClasses())
    if (Lower(c.name) == Lower(name)) return &c;
  return nullptr;
}

const SystemEnumDef* FindEnumeration(std::u16string_view name) {
  for (const auto& e : SystemEnumerations())
    if (Lower(e.name) == Lower(name)) return &e;
  return nullptr;
}

SourceModel ParsedClass(const SystemClassDef& c, const SourceParseOptions& options = {}) {
  SourceModel model;
  SourceError error;
  EXPECT_TRUE(ParseSource(c.source, options, &model, &error))
      << text::ToUtf8(c.name) << " line " << error.line << ": " << text::ToUtf8(error.message);
  return model;
}

// The ancestors of a class, nearest first. Bounded, so that a cycle fails its own test instead of hanging this
// one.
std::vector<const SystemClassDef*> AncestorsOf(const SystemClassDef& c) {
  std::vector<const SystemClassDef*> chain;
  size_t steps = SystemClasses().size();
  for (auto* at = &c; at->ancestor && steps--;) {
    at = FindClass(at->ancestor);
    if (!at) break;
    chain.push_back(at);
  }
  return chain;
}

bool DescendsFrom(const SystemClassDef& c, std::u16string_view ancestor) {
  auto chain = AncestorsOf(c);
  return std::any_of(chain.begin(), chain.end(), [&](const SystemClassDef* at) { return Lower(at->name) == ancestor; });
}

std::u16string ArgumentTypes(const std::vector<SourceArgument>& arguments) {
  std::u16string types;
  for (const auto& argument : arguments)
    types += (argument.variadic ? u"..." : Lower(argument.type) + (argument.array ? u"[]" : u"")) + u",";
  return types;
}

// How the class model matches a descendant's member with its ancestor's: an event by its name alone, a function
// by its name and argument types. Properties are compared by name, apart.
std::set<std::u16string> MemberKeysOf(const SourceModel& model) {
  std::set<std::u16string> keys;
  for (const auto& e : model.types.at(0).events) keys.insert(u"event " + Lower(e.name));
  for (const auto& f : model.prototypes) keys.insert(u"function " + Lower(f.name) + u"(" + ArgumentTypes(f.arguments));
  return keys;
}

void ExpectOnlyItsOwnClass(const SystemClassDef& c, const SourceParseOptions& known) {
  std::u16string_view source = c.source;
  ASSERT_TRUE(source.ends_with(u"\r\n"));
  for (size_t at = source.find(u'\n'); at != std::u16string_view::npos; at = source.find(u'\n', at + 1))
    ASSERT_EQ(u'\r', source[at - 1]) << "LF without CR at " << at;
  EXPECT_EQ(Lower(c.name), c.name);

  SourceModel model = ParsedClass(c);
  ASSERT_EQ(1u, model.types.size());
  const auto& type = model.types[0];
  EXPECT_TRUE(type.global);
  EXPECT_EQ(c.name, type.name);
  EXPECT_EQ(c.ancestor ? c.ancestor : u"any", type.ancestor);
  EXPECT_TRUE(model.variables.empty());
  EXPECT_TRUE(model.scripts.empty());
  for (const auto& f : model.prototypes) {
    SCOPED_TRACE(text::ToUtf8(f.name));
    EXPECT_TRUE(f.access == u"public" || f.access == u"protected" || f.access == u"private");
    EXPECT_TRUE(f.externalLibrary.empty());
    EXPECT_TRUE(f.throws.empty());
  }
  // The same text again, now with every type it names checked against the library.
  ParsedClass(c, known);
}

TEST(SystemLibrary, EachSourceDeclaresOnlyItsOwnClass) {
  const SourceParseOptions known = LibraryTypes();
  for (const auto& c : SystemClasses()) {
    SCOPED_TRACE(text::ToUtf8(c.name));
    ExpectOnlyItsOwnClass(c, known);
  }
}

TEST(SystemLibrary, IdsKeepTheirRangesAndKindCodes) {
  struct Fixed {
    std::u16string_view name;
    WORD id;
  };
  const Fixed fixed[] = {
      {u"globalfunction", 0x407D}, {u"structure", 0x407E},  {u"userobject", 0x4085},   {u"application", 0x4086},
      {u"window", 0x408A},          {u"gridlet", 0x408F}, {u"pipeline", 0x409A},     {u"menu", 0x40B4},
      {u"systemfunctions", 0x40D5}, {u"proxyobject", 0x40DA}, {u"picture", 0x40A1},     {u"label", 0x40A2},
      {u"pushbutton", 0x40A4},   {u"graph", 0x40A9},      {u"line", 0x40AE},         {u"ellipse", 0x40B7},
      {u"olebox", 0x40BB},      {u"rectangle", 0x40BE},  {u"roundrectangle", 0x40C0}, {u"systemobject", 0x4140},
  };
  std::set<WORD> fixedIds;
  for (const auto& f : fixed) {
    SCOPED_TRACE(text::ToUtf8(f.name));
    const SystemClassDef* c = FindClass(f.name);
    EXPECT_NE(nullptr, c);
    if (c) {
      EXPECT_EQ(f.id, c->id);
    }
    fixedIds.insert(f.id);
  }

  std::set<WORD> ids;
  for (const auto& c : SystemClasses()) {
    SCOPED_TRACE(text::ToUtf8(c.name));
    EXPECT_TRUE(ids.insert(c.id).second) << "id used twice: " << c.id;
    if (fixedIds.count(c.id)) continue;
    if (c.id >= 0x40A1 && c.id <= 0x413F) {
      EXPECT_TRUE(DescendsFrom(c, u"windowobject")) << "not a control, in the controls' range";
    } else {
      EXPECT_TRUE(c.id >= 0x4140 && c.id <= 0x41FF) << "id out of range: " << c.id;
      // Above the controls' range only the abstract window objects, the ancestors of the controls.
      if (DescendsFrom(c, u"windowobject")) {
        bool isAncestor = false;
        for (const auto& other : SystemClasses()) isAncestor |= other.ancestor && Lower(other.ancestor) == c.name;
        EXPECT_TRUE(isAncestor) << "a control outside the controls' range";
      }
    }
  }
  for (const auto& e : SystemEnumerations()) {
    SCOPED_TRACE(text::ToUtf8(e.name));
    EXPECT_TRUE(e.id >= 0x4400 && e.id <= 0x44FF);
    EXPECT_TRUE(ids.insert(e.id).second) << "id used twice: " << e.id;
  }

  // Data type ids come from the order; these anchor it.
  auto types = SystemDataTypes();
  ASSERT_EQ(24u, types.size());
  const Fixed typeIds[] = {{u"blob", 0x4001}, {u"integer", 0x400B}, {u"string", 0x400E}, {u"any", 0x4015},
                           {u"longptr", 0x4018}};
  for (const auto& t : typeIds) {
    SCOPED_TRACE(text::ToUtf8(t.name));
    EXPECT_EQ(t.name, types[t.id - 0x4001]);
  }
}

TEST(SystemLibrary, ClassesFormOneTreeUnderTheRoot) {
  std::set<std::u16string> names;
  for (auto type : SystemDataTypes()) EXPECT_TRUE(names.insert(type).second) << text::ToUtf8(type);
  for (const auto& e : SystemEnumerations()) EXPECT_TRUE(names.insert(Lower(e.name)).second) << text::ToUtf8(e.name);
  for (const auto& c : SystemClasses()) EXPECT_TRUE(names.insert(Lower(c.name)).second) << text::ToUtf8(c.name);

  const size_t count = SystemClasses().size();
  int roots = 0;
  for (const auto& c : SystemClasses()) {
    SCOPED_TRACE(text::ToUtf8(c.name));
    if (!c.ancestor) {
      ++roots;
      EXPECT_EQ(std::u16string_view(u"systemobject"), c.name);
      continue;
    }
    size_t steps = 0;
    const SystemClassDef* at = &c;
    while (at->ancestor && steps <= count) {
      const SystemClassDef* up = FindClass(at->ancestor);
      EXPECT_NE(nullptr, up) << "unknown ancestor " << text::ToUtf8(at->ancestor);
      if (!up) break;
      at = up;
      ++steps;
    }
    EXPECT_LE(steps, count) << "cyclic ancestry";
  }
  EXPECT_EQ(1, roots);
}

// The class model gives each class its ancestors' members; one written again would show as declared by the
// descendant and hide that it is inherited. Only a property given another value may be written again.
TEST(SystemLibrary, NoClassDeclaresAgainWhatAnAncestorDeclares) {
  struct Override {
    std::u16string_view className;
    std::u16string_view member;  // as MemberKeysOf writes it, or "property <name>"
    std::u16string_view reason;
  };
  // What a class declares again on purpose, each with its reason. None so far.
  const std::vector<Override> deliberate;
  std::set<std::pair<std::u16string, std::u16string>> allowed, used;
  for (const auto& o : deliberate) allowed.emplace(o.className, o.member);

  std::map<std::u16string, SourceModel> models;
  for (const auto& c : SystemClasses()) models[c.name] = ParsedClass(c);
  for (const auto& c : SystemClasses()) {
    SCOPED_TRACE(text::ToUtf8(c.name));
    const auto& model = models[c.name];
    if (model.types.size() != 1) continue;  // reported by the test of the sources
    // Nearest first, so that a property is compared with the value it would replace.
    std::map<std::u16string, std::u16string> inherited;  // member key -> the ancestor declaring it
    std::map<std::u16string, const qxvm::SourceProperty*> inheritedProperties;
    for (const auto* up : AncestorsOf(c)) {
      const auto& ancestor = models[up->name];
      if (ancestor.types.size() != 1) break;
      for (const auto& key : MemberKeysOf(ancestor)) inherited.emplace(key, up->name);
      for (const auto& p : ancestor.types[0].properties) inheritedProperties.emplace(Lower(p.name), &p);
    }
    auto isDeliberate = [&](const std::u16string& key) {
      if (!allowed.count({c.name, key})) return false;
      used.emplace(c.name, key);
      return true;
    };
    for (const auto& p : model.types[0].properties) {
      auto found = inheritedProperties.find(Lower(p.name));
      if (found == inheritedProperties.end()) continue;
      const auto& base = *found->second;
      bool anotherValue = Lower(base.type) == Lower(p.type) && base.array == p.array && !p.value.empty() &&
                          Lower(p.value) != Lower(base.value);
      EXPECT_TRUE(anotherValue || isDeliberate(u"property " + Lower(p.name)))
          << "property " << text::ToUtf8(p.name) << " declared again without another value";
    }
    for (const auto& key : MemberKeysOf(model)) {
      auto found = inherited.find(key);
      if (found == inherited.end()) continue;
      EXPECT_TRUE(isDeliberate(key)) << text::ToUtf8(key) << " already declared by " << text::ToUtf8(found->second);
    }
  }
  for (const auto& o : deliberate)
    EXPECT_TRUE(used.count({std::u16string(o.className), std::u16string(o.member)}))
        << text::ToUtf8(o.className) << ": " << text::ToUtf8(o.member) << " is listed but not declared again";
}

// The text of the help comment "// qx_help: <text>" on a line, or nothing when the line is none.
std::optional<std::u16string> HelpOf(std::u16string_view line) {
  while (!line.empty() && (line.front() == u' ' || line.front() == u'\t')) line.remove_prefix(1);
  constexpr std::u16string_view kHelp = u"// qx_help:";
  if (Lower(line.substr(0, kHelp.size())) != kHelp) return std::nullopt;
  line.remove_prefix(kHelp.size());
  while (!line.empty() && line.front() == u' ') line.remove_prefix(1);
  return std::u16string(line);
}

std::vector<std::u16string_view> LinesOf(std::u16string_view source) {
  std::vector<std::u16string_view> lines;
  for (size_t at = 0; at < source.size();) {
    size_t end = source.find(u"\r\n", at);
    if (end == std::u16string_view::npos) end = source.size();
    lines.push_back(source.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The browser's help query reads the line just above a declaration; a help comment anywhere else is lost.
TEST(SystemLibrary, HelpCommentsStandDirectlyAboveADeclaration) {
  for (const auto& c : SystemClasses()) {
    SCOPED_TRACE(text::ToUtf8(c.name));
    SourceModel model = ParsedClass(c);
    if (model.types.size() != 1) continue;
    std::set<int> declarations{model.types[0].line};
    for (const auto& e : model.types[0].events) declarations.insert(e.line);
    for (const auto& f : model.prototypes) declarations.insert(f.line);
    for (const auto& p : model.types[0].properties) declarations.insert(p.line);
    auto lines = LinesOf(c.source);
    for (size_t i = 0; i < lines.size(); ++i) {
      const int line = static_cast<int>(i) + 1;
      if (lines[i].find(u"//") == std::u16string_view::npos) continue;
      // The mark that hides a member stands above its declaration, over its help comment when it has one.
      if (lines[i] == u"// qx_hidden") {
        size_t below = i + 1;
        while (below < lines.size() && HelpOf(lines[below])) ++below;
        EXPECT_TRUE(declarations.count(static_cast<int>(below) + 1)) << "line " << line << " hides no declaration";
        continue;
      }
      auto help = HelpOf(lines[i]);
      // The library's sources carry no other comments: one that is not a help comment is a misspelt one.
      EXPECT_TRUE(help.has_value()) << "line " << line << " is no help comment";
      if (!help) continue;
      EXPECT_FALSE(help->empty()) << "line " << line << " has no text";
      EXPECT_TRUE(declarations.count(line + 1)) << "line " << line << " stands above no declaration";
    }
  }

  // The best-known classes and functions have their help.
  struct Helped {
    std::u16string_view className;
    std::u16string_view function;  // empty for the class itself
    size_t arguments;
  };
  const Helped helped[] = {
      {u"window", {}, 0},     {u"menu", {}, 0},           {u"pushbutton", {}, 0},
      {u"application", {}, 0}, {u"gridlet", {}, 0},     {u"window", u"setfocus", 0},
      {u"systemfunctions", u"messagebox", 2},
  };
  for (const auto& h : helped) {
    SCOPED_TRACE(text::ToUtf8(h.className) + "." + text::ToUtf8(h.function));
    const SystemClassDef* c = FindClass(h.className);
    ASSERT_NE(nullptr, c);
    SourceModel model = ParsedClass(*c);
    ASSERT_EQ(1u, model.types.size());
    int line = 0;
    if (h.function.empty()) {
      line = model.types[0].line;
    } else {
      for (const auto& f : model.prototypes)
        if (Lower(f.name) == h.function && f.arguments.size() == h.arguments) line = f.line;
    }
    ASSERT_GT(line, 1) << "no declaration with a line above it";
    auto help = HelpOf(LinesOf(c->source).at(line - 2));
    EXPECT_TRUE(help && !help->empty()) << "no help above line " << line;
  }
}

TEST(SystemLibrary, EnumerationValuesAreDistinctWords) {
  for (const auto& e : SystemEnumerations()) {
    SCOPED_TRACE(text::ToUtf8(e.name));
    EXPECT_EQ(Lower(e.name), e.name);
    auto values = ValuesOf(e);
    EXPECT_GE(values.size(), 2u);
    std::set<std::u16string> seen;
    for (const auto& value : values) {
      EXPECT_TRUE(seen.insert(Lower(value)).second) << "twice: " << text::ToUtf8(value);
      EXPECT_FALSE(value.empty());
      for (char16_t ch : value)
        EXPECT_TRUE((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z')) << text::ToUtf8(value);
    }
  }
}

// The parser takes exactly the library's data types as basic types, so a source may name them without a class.
TEST(SystemLibrary, DataTypesAreTheParsersBasicTypes) {
  SourceParseOptions nothingElse;
  nothingElse.isKnownClass = [](std::u16string_view) { return false; };
  auto propertyOf = [](std::u16string_view type) {
    return u"global type t from any\r\n" + std::u16string(type) + u" v\r\nend type\r\n";
  };
  for (auto type : SystemDataTypes()) {
    SCOPED_TRACE(text::ToUtf8(type));
    SourceModel model;
    SourceError error;
    EXPECT_TRUE(ParseSource(propertyOf(type), nothingElse, &model, &error)) << text::ToUtf8(error.message);
  }
  for (auto type : {u"window", u"pointer"}) {
    SCOPED_TRACE(text::ToUtf8(type));
    SourceModel model;
    SourceError error;
    EXPECT_FALSE(ParseSource(propertyOf(type), nothingElse, &model, &error));
  }
}

// The function of systemfunctions that a call with that many arguments finds; null when none fits.
const SourceScript* FindGlobalFunction(const SourceModel& functions, std::u16string_view name, size_t argumentCount) {
  for (const auto& f : functions.prototypes) {
    if (Lower(f.name) != name) continue;
    bool variadic = !f.arguments.empty() && f.arguments.back().variadic;
    size_t fixedCount = f.arguments.size() - (variadic ? 1 : 0);
    if (argumentCount == fixedCount || (variadic && argumentCount > fixedCount)) return &f;
  }
  return nullptr;
}

TEST(SystemLibrary, WhatTheGeneratedTextsCallAndSetIsThere) {
  const SystemClassDef* systemFunctions = FindClass(u"systemfunctions");
  ASSERT_NE(nullptr, systemFunctions);
  SourceModel functions = ParsedClass(*systemFunctions);
  struct Call {
    std::u16string_view name;
    size_t arguments;
    int enumArgument;  // the argument that passes enumValue; -1 for none
    std::u16string_view enumValue;
  };
  const Call calls[] = {
      {u"setpointer", 1, 0, u"HourGlass"},
      {u"opensheet", 5, 4, u"Layered"},
      {u"opensheetwithparm", 6, 5, u"Layered"},
      {u"opensheet", 2, -1, {}},
      {u"open", 1, -1, {}},
      {u"openwithparm", 3, -1, {}},
      {u"messagebox", 2, -1, {}},
      {u"messagebox", 4, 2, u"Exclamation"},
      {u"profilestring", 4, -1, {}},
      {u"profileint", 4, -1, {}},
      {u"setprofilestring", 4, -1, {}},
      {u"fileexists", 1, -1, {}},
      {u"isvalid", 1, -1, {}},
      {u"upperbound", 1, -1, {}},
      {u"pos", 2, -1, {}},
      {u"upper", 1, -1, {}},
      {u"string", 1, -1, {}},
      {u"close", 1, -1, {}},
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(text::ToUtf8(call.name) + "/" + std::to_string(call.arguments));
    const SourceScript* f = FindGlobalFunction(functions, call.name, call.arguments);
    EXPECT_NE(nullptr, f) << "no such function";
    if (!f || call.enumArgument < 0) continue;
    const auto& argumentType = f->arguments.at(call.enumArgument).type;
    const SystemEnumDef* type = FindEnumeration(argumentType);
    EXPECT_NE(nullptr, type) << text::ToUtf8(argumentType) << " is not an enumeration";
    if (!type) continue;
    auto values = ValuesOf(*type);
    bool hasValue = std::any_of(values.begin(), values.end(),
                                [&](const auto& v) { return Lower(v) == Lower(call.enumValue); });
    EXPECT_TRUE(hasValue) << text::ToUtf8(argumentType) << " has no " << text::ToUtf8(call.enumValue);
  }

  // "w_Frame = ParentWindow.ParentWindow()" in a menu item, and the properties the texts assign.
  struct Member {
    std::u16string_view className;
    std::u16string_view member;
    std::u16string_view type;  // the property's type; empty for a function
  };
  const Member members[] = {
      {u"menu", u"parentwindow", u"window"},  {u"window", u"parentwindow", {}},
      {u"menu", u"text", u"string"},          {u"menu", u"microhelp", u"string"},
      {u"menu", u"tag", u"string"},           {u"menu", u"toolbaritemname", u"string"},
      {u"menu", u"toolbaritemtext", u"string"}, {u"menu", u"visible", u"boolean"},
      {u"menu", u"item", u"menu"},            {u"window", u"title", u"string"},
      {u"window", u"menuname", u"string"},    {u"window", u"menuid", u"menu"},
      {u"application", u"toolbartext", u"boolean"}, {u"transaction", u"dbms", u"string"},
      {u"transaction", u"autocommit", u"boolean"}, {u"transaction", u"dbparm", u"string"},
      {u"transaction", u"sqlcode", u"long"},  {u"transaction", u"sqlerrtext", u"string"},
  };
  for (const auto& m : members) {
    SCOPED_TRACE(text::ToUtf8(m.className) + "." + text::ToUtf8(m.member));
    const SystemClassDef* c = FindClass(m.className);
    ASSERT_NE(nullptr, c);
    // The class or an ancestor declares it.
    auto chain = AncestorsOf(*c);
    chain.insert(chain.begin(), c);
    bool found = false;
    for (const auto* at : chain) {
      SourceModel model = ParsedClass(*at);
      if (m.type.empty()) {
        for (const auto& f : model.prototypes) found |= Lower(f.name) == m.member && f.arguments.empty();
      } else {
        for (const auto& type : model.types)
          for (const auto& p : type.properties) found |= Lower(p.name) == m.member && Lower(p.type) == m.type;
      }
    }
    EXPECT_TRUE(found);
  }
}

// The browser sorts out some classes by name and some members by their names and access; they must be there
// for it to have something to sort out.
TEST(SystemLibrary, NamesTheBrowserSortsOutArePresent) {
  for (auto name : {u"corbaobject", u"corbaunion", u"ribbonspinitem", u"dynamictab", u"statusbar"})
    EXPECT_NE(nullptr, FindClass(name)) << text::ToUtf8(name);
  int privateFunctions = 0, hiddenProperties = 0, underscoredEvents = 0;
  for (const auto& c : SystemClasses()) {
    SourceModel model = ParsedClass(c);
    for (const auto& f : model.prototypes) privateFunctions += f.access == u"private" && f.name.starts_with(u"__");
    for (const auto& type : model.types) {
      for (const auto& p : type.properties) hiddenProperties += p.name.starts_with(u"__");
      for (const auto& e : type.events) underscoredEvents += e.name.find(u'_') != std::u16string::npos;
    }
  }
  EXPECT_GT(privateFunctions, 0);
  EXPECT_GT(hiddenProperties, 0);
  EXPECT_GT(underscoredEvents, 0);
}

// A property the machine keeps for itself ("__hwnd", "__hmenu") is marked hidden, so that no Properties list or
// printed description shows it: the mark stands above its declaration, over its help comment when it has one.
// (Private "__" functions stay unmarked: the Browser sorts them out by their names.)
TEST(SystemLibrary, EveryPropertyTheMachineKeepsForItselfIsMarkedHidden) {
  for (const auto& c : SystemClasses()) {
    SourceModel model = ParsedClass(c);
    auto lines = LinesOf(c.source);
    auto expectHidden = [&](const std::u16string& name, int line) {
      if (!name.starts_with(u"__")) return;
      SCOPED_TRACE(text::ToUtf8(c.name) + "." + text::ToUtf8(name));
      size_t above = static_cast<size_t>(line) - 1;
      while (above > 0 && HelpOf(lines[above - 1])) --above;
      EXPECT_TRUE(above > 0 && lines[above - 1] == u"// qx_hidden");
    };
    for (const auto& type : model.types)
      for (const auto& p : type.properties) expectHidden(p.name, p.line);
  }
}

}  // namespace
