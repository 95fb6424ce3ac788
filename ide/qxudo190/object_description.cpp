// object_description.cpp - the printed description of a library object: its entry, its ancestor and the
// members its class declares.
#include "object_description.h"

#include <qxsys190/context.h>
#include <qxsys190/profile.h>
#include <qxvm190.h>

#include <iterator>
#include <map>
#include <optional>
#include <set>

namespace qxudo {
namespace {

// Turns a library entry such as "w_main.srw" into lines of text. DescribeObject finds the kind by
// the suffix, reads comment and source from the library, writes the heading and, for a kind that
// has a class, goes on to DescribeClass. There two sources meet: the parsed source gives property
// lines as they were written, and queries to the VM session give members, scripts and what the
// source does not name. SubObjects repeats this for nested controls or items with the same parsed
// source. The flags from PrintChoicesOf choose among the sections, and VmBlock holds answers that
// the session has to free.
struct ObjectKind {
  char16_t letter;
  std::u16string_view compiledSuffix;
  std::u16string_view name;
  LONG vmKind;  // 0: an object without a class
};

// Each row serves both ways: to recognize a suffix and to build the two entry names, so for 'w'
// the names end in ".srw" and ".win". A class kind of 0 ends the description after the heading.
constexpr ObjectKind kObjectKinds[] = {
    {u'a', u"apl", u"Application", VM_KIND_APPLICATION}, {u'd', u"gto", u"Gridlet", VM_KIND_GRIDLET},
    {u'f', u"fun", u"Function", VM_KIND_FUNCTION},       {u'j', u"jjj", u"Project", 0},
    {u'm', u"men", u"Menu", VM_KIND_MENU},               {u'p', u"pip", u"Pipeline", 0},
    {u'q', u"qry", u"Query", 0},                         {u's', u"str", u"Structure", VM_KIND_STRUCTURE},
    {u'u', u"udo", u"User Object", VM_KIND_USER_OBJECT}, {u'w', u"win", u"Window", VM_KIND_WINDOW},
    {u'x', u"xxy", u"Proxy", VM_KIND_PROXY}};

// The kind of an entry named by its export suffix ("srw") or its compiled one ("win").
const ObjectKind* KindOfSuffix(std::u16string_view suffix) {
  // Case does not matter: "SRW" becomes "srw" and fits the row with letter 'w', as "win" does by
  // its compiled suffix. The length is tested before the third character is read.
  std::u16string lower = text::ToLower(suffix);
  for (const ObjectKind& kind : kObjectKinds)
    if ((lower.size() == 3 && lower.compare(0, 2, u"sr") == 0 && lower[2] == kind.letter) ||
        lower == kind.compiledSuffix)
      return &kind;
  return nullptr;
}

// A block a class query answered, freed with the session.
template <typename T>
class VmBlock {
 public:
  // Takes over the block: nobody else may free it, and the session must outlive this holder.
  VmBlock(void* session, T* block) : m_session(session), m_block(block) {}
  ~VmBlock() { VmFree(m_session, m_block); }
  // A copy would free the same block a second time.
  VmBlock(const VmBlock&) = delete;
  VmBlock& operator=(const VmBlock&) = delete;
  T* Get() const { return m_block; }

 private:
  void* m_session;
  T* m_block;
};

// The source text of an entry, empty when it cannot be read.
std::u16string SourceText(HLIBRARY library, const std::u16string& name) {
  ShrEntryHeader header{};
  std::u16string text;
  if (ShrEntryOpen(library, name.c_str(), SHR_ENTRY_READ, nullptr) != 0) return text;
  if (ShrEntryReadInfo(library, name.c_str(), &header) == 0) {
    // The size is in bytes, and a text needs whole 16-bit units: 101 bytes are read as 100, which
    // makes 50 characters.
    text.assign((header.size & ~1u) / sizeof(char16_t), u'\0');
    if (!text.empty() && ShrEntryRead(library, text.data(), header.size & ~1u) < 0) text.clear();
  }
  // Reached after every successful open, whether or not the reading worked.
  ShrEntryClose(library);
  return text;
}

// Answers a view into the caller's text. Only blanks and tabs go; a carriage return stays, which
// is why SourceTypeBodies takes it off itself.
std::u16string_view Trimmed(std::u16string_view line) {
  while (!line.empty() && (line.front() == u' ' || line.front() == u'\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == u' ' || line.back() == u'\t')) line.remove_suffix(1);
  return line;
}

// The word after `after` ("type") in a type header; empty when there is none.
std::u16string WordAfter(std::u16string_view text, std::u16string_view after) {
  // In "global type w_main from window" the word after "type" is "w_main". The words are compared
  // in lower case, so `after` has to be given in lower case.
  std::vector<std::u16string_view> words;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find_first_of(u" \t\r\n", at);
    if (end == std::u16string_view::npos) end = text.size();
    // Two separators in a row enclose nothing and add no word.
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  // Stops one short of the end, since the last word has none after it.
  for (size_t i = 0; i + 1 < words.size(); ++i)
    if (text::ToLower(words[i]) == after) return text::ToLower(words[i + 1]);
  return {};
}

// The declared name of a property line ("string title = \"Orders\"" names title), lower case.
std::u16string DeclaredName(std::u16string_view line) {
  // The value goes first, so that its blanks do not count: "integer ii_list[] = {1, 2}" shrinks to
  // "integer ii_list[]", the last word is "ii_list[]", and the bracket is cut below. Without '='
  // the whole line stays.
  line = line.substr(0, line.find(u'='));
  line = Trimmed(line);
  size_t space = line.find_last_of(u" \t");
  std::u16string_view name = space == std::u16string_view::npos ? line : line.substr(space + 1);
  return text::ToLower(name.substr(0, name.find(u'[')));
}

// The lines of each type block of the source, by the block's type name in lower case: what the object and
// each of its controls declare and the values they set, as written.
using TypeBodies = std::map<std::u16string, std::vector<std::u16string>>;
TypeBodies SourceTypeBodies(void* session, const std::u16string& source) {
  TypeBodies bodies;
  if (source.empty()) return bodies;
  VmSourceSection* table = nullptr;
  LONG count = 0;
  LPWSTR text = VmParseSourceSections(session, source.data(), static_cast<LONG>(source.size()), &table, &count, 0);
  // Stops before the last section because each step also looks at the one after it.
  for (LONG i = 0; text && i + 1 < count; ++i) {
    // Only a section of kind 3 directly followed by one of kind 1 is used: the first gives the
    // type name, the second the lines.
    if (table[i].kind != 3 || table[i + 1].kind != 1) continue;
    std::u16string name = WordAfter(std::u16string_view(table[i].text, static_cast<size_t>(table[i].length)), u"type");
    // A type that occurs more than once collects the lines of all its blocks under one name, in
    // source order.
    std::vector<std::u16string>& lines = bodies[name];
    std::u16string_view body(table[i + 1].text, static_cast<size_t>(table[i + 1].length));
    while (!body.empty()) {
      size_t end = body.find(u'\n');
      std::u16string_view line = Trimmed(body.substr(0, end == std::u16string_view::npos ? body.size() : end));
      // Lines were split at "\n", so one that ended in "\r\n" still carries the "\r". The second
      // trim removes blanks that stood before it.
      if (!line.empty() && line.back() == u'\r') line = Trimmed(line.substr(0, line.size() - 1));
      body = end == std::u16string_view::npos ? std::u16string_view{} : body.substr(end + 1);
      const std::u16string lower = text::ToLower(line);
      // Events are left out because OwnMembers lists them from the session.
      if (line.empty() || lower == u"end type" || lower.starts_with(u"event ")) continue;
      lines.emplace_back(line);
    }
  }
  // The lines are copies, so the parsed text and its table can go now.
  ShrFree(table);
  ShrFree(text);
  return bodies;
}

// What a block's properties print as: the lines its source block holds (the values it sets, what it
// declares), then what the machine knows it declares that the block does not name; never its sub-objects.
std::vector<std::u16string> PropertyLines(const TypeBodies& bodies, const std::u16string& typeName,
                                          const std::set<std::u16string>& subObjects,
                                          const std::vector<std::pair<std::u16string, std::u16string>>& declared) {
  std::vector<std::u16string> lines;
  std::set<std::u16string> named;
  // Without source there is no body, and only what the session declares is printed.
  if (auto body = bodies.find(text::ToLower(typeName)); body != bodies.end()) {
    for (const std::u16string& line : body->second) {
      std::u16string name = DeclaredName(line);
      // A control shows up in its parent's block as a declaration like "cb_ok cb_ok"; it has a
      // section of its own, so its line is dropped here.
      if (subObjects.count(name)) continue;
      named.insert(name);
      lines.push_back(line);
    }
  }
  // Compared by name in lower case, so a variable that the source already gave, perhaps with its
  // value, is not printed twice.
  for (const auto& [name, line] : declared)
    if (!named.count(text::ToLower(name))) lines.push_back(line);
  return lines;
}

// No value means that the entry's information could not be had, an empty text that it has no
// comment. DescribeObject depends on the difference to tell whether an entry exists.
std::optional<std::u16string> EntryComment(HLIBRARY library, const std::u16string& name) {
  ShrEntryInfo info{};
  if (ShrEntryGetInfo(library, name.c_str(), &info) != 0) return std::nullopt;
  return std::u16string(info.comment);
}

// Every value but 1 and 2 reads as public.
std::u16string_view AccessWord(DWORD access) {
  switch (access) {
    case 1: return u"private";
    case 2: return u"protected";
    default: return u"public";
  }
}

// A type the session cannot name prints as "?", so the line keeps its shape.
std::u16string TypeName(void* session, DWORD type) {
  LPCWSTR name = VmGetClassInfo(session, type);
  return name ? name : u"?";
}

std::u16string VariableText(void* session, const VmVariableRecord& variable) {
  std::u16string line = TypeName(session, variable.type) + u" " + variable.name;
  if (variable.flags & VM_VARIABLE_ARRAY) line += u"[]";
  return line;
}

// An access of 3 adds no word. With access 0, read access 3 and write access 1 a long il_count
// prints as "public privatewrite long il_count".
std::u16string InstanceVariableText(void* session, const VmVariableRecord& variable) {
  std::u16string line(AccessWord(variable.access));
  // A narrower read or write access than the variable's own is declared apart.
  if (variable.readAccess != 3 && variable.readAccess != variable.access)
    line += u" " + std::u16string(AccessWord(variable.readAccess)) + u"read";
  if (variable.writeAccess != 3 && variable.writeAccess != variable.access)
    line += u" " + std::u16string(AccessWord(variable.writeAccess)) + u"write";
  return line + u" " + VariableText(session, variable);
}

// The variables a query answered that the class itself declares; a sub-object (a control or an item, named
// like its class) only when asked for.
template <typename Format>
std::vector<std::u16string> OwnVariables(void* session, VmVariableRecord* records, LONG count, Format format,
                                         bool withSubObjects = true) {
  // Takes over the records at once, so they are freed on return and the caller must not use them
  // again.
  VmBlock<VmVariableRecord> block(session, records);
  std::vector<std::u16string> lines;
  for (LONG i = 0; records && i < count; ++i) {
    if (records[i].marks & (VM_MARK_INHERITED | VM_MARK_HIDDEN)) continue;
    // A member information of 0 is how a sub-object is told from a plain variable.
    if (!withSubObjects && records[i].memberInfo == 0) continue;
    lines.push_back(format(session, records[i]));
  }
  return lines;
}

// The variables the class itself declares, by name, as VariableText writes them; a sub-object only when asked
// for.
std::vector<std::pair<std::u16string, std::u16string>> OwnProperties(void* session, DWORD handle,
                                                                     bool withSubObjects = false) {
  LONG count = 0;
  VmVariableRecord* records = VmGetEntryList(session, handle, &count);
  VmBlock<VmVariableRecord> block(session, records);
  std::vector<std::pair<std::u16string, std::u16string>> properties;
  for (LONG i = 0; records && i < count; ++i) {
    if (records[i].marks & (VM_MARK_INHERITED | VM_MARK_HIDDEN)) continue;
    if (!withSubObjects && records[i].memberInfo == 0) continue;
    // The bare name goes along with the line because PropertyLines uses it to find doubles.
    properties.emplace_back(text::View(records[i].name), VariableText(session, records[i]));
  }
  return properties;
}

// " throws a,b" of a member that declares exceptions; empty otherwise.
std::u16string ThrowsText(void* session, DWORD handle, WORD index) {
  WORD* ids = nullptr;
  LONG count = 0;
  WORD group = 0;
  VmGetThrows(session, handle, index, &ids, &count, &group);
  VmBlock<WORD> block(session, ids);
  std::u16string text;
  for (LONG i = 0; ids && i < count; ++i) {
    text += i ? u"," : u" throws ";
    // The ids share one group: the id fills the upper 16 bits and the group the lower, so id
    // 0x0012 in group 0x0003 gives 0x00120003.
    text += TypeName(session, (static_cast<DWORD>(ids[i]) << 16) | group);
  }
  return text;
}

// Also frees the array text of each argument, so it must run exactly once for a block, and before
// the block itself is freed.
std::u16string ArgumentsText(void* session, VmArgumentRecord* arguments, LONG count) {
  std::u16string text;
  for (LONG i = 0; i < count; ++i) {
    const VmArgumentRecord& argument = arguments[i];
    if (i) text += u", ";
    // A variable argument list has neither type nor name to print.
    if (argument.passing == 2) {
      text += u"...";
    } else {
      if (argument.passing == 1) text += u"ref ";
      if (argument.passing == 3) text += u"readonly ";
      text += text::View(argument.type);
      text += u' ';
      text += text::View(argument.name);
      text += text::View(argument.arrayText);
    }
    // Outside the branches, so the array text of a "..." argument is released as well.
    VmFree(session, argument.arrayText);
  }
  return text;
}

// The events (or functions) the class declares or scripts itself.
std::vector<std::u16string> OwnMembers(void* session, DWORD handle, bool events) {
  LONG count = 0;
  // The query fills count while the holder is built, so count is valid by the time the loop
  // starts.
  VmBlock<WORD> indexes(session, events ? VmGetEventIndexes(session, handle, 1, &count)
                                        : VmGetFunctionIndexes(session, handle, 1, 1, &count));
  std::vector<std::u16string> lines;
  for (LONG i = 0; indexes.Get() && i < count; ++i) {
    WORD index = indexes.Get()[i];
    LONG argumentCount = 0, access = 0, external = 0, hidden = 0, inherited = 0;
    LPCWSTR name = nullptr, result = nullptr;
    VmBlock<VmArgumentRecord> arguments(
        session, VmGetClassMember(session, handle, index, &argumentCount, &name, &result, &access, &external, &hidden,
                                  nullptr, nullptr, &inherited, nullptr, nullptr));
    if (!arguments.Get()) continue;
    // Built before the member is judged, because building it is also what frees the array texts;
    // skipping first would leak those of hidden and inherited members.
    std::u16string argumentText = ArgumentsText(session, arguments.Get(), argumentCount);
    // An inherited event still counts as the class's own when the class holds a script for it. An
    // inherited function is left out in any case.
    if (!name || hidden || (inherited && !(events && VmHasMemberScript(session, handle, index)))) continue;
    std::u16string line;
    if (events) {
      line = u"event " + std::u16string(name) + u" (" + argumentText + u")";
    } else {
      line = std::u16string(AccessWord(static_cast<DWORD>(access)));
      // A null or empty result type marks a subroutine.
      line += result && *result ? u" function " + std::u16string(result) + u" " : std::u16string(u" subroutine ");
      line += std::u16string(name) + u" (" + argumentText + u")";
      line += ThrowsText(session, handle, index);
      if (external) line += u" external";
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

void AddSection(std::vector<std::u16string>* lines, std::u16string_view heading,
                const std::vector<std::u16string>& members) {
  // A section without members leaves no heading behind, so callers need not test first.
  if (members.empty()) return;
  lines->emplace_back(heading);
  for (const auto& member : members) lines->push_back(u"    " + member);
}

// The text of every script the class itself holds, line by line.
std::vector<std::u16string> OwnScripts(void* session, DWORD handle) {
  // Scripts of events come first, then those of functions, each group in the order the session
  // lists it.
  std::vector<std::u16string> lines;
  for (bool events : {true, false}) {
    LONG count = 0;
    VmBlock<WORD> indexes(session, events ? VmGetEventIndexes(session, handle, 1, &count)
                                          : VmGetFunctionIndexes(session, handle, 1, 1, &count));
    for (LONG i = 0; indexes.Get() && i < count; ++i) {
      WORD index = indexes.Get()[i];
      // The lists also hold members without a script here; those add no lines.
      if (!VmHasMemberScript(session, handle, index)) continue;
      std::u16string_view script = text::View(VmGetMemberScript(session, handle, index));
      while (!script.empty()) {
        // Empty lines inside a script are kept: "a\r\n\r\nb" gives "a", an empty line and "b". A
        // break at the very end adds no further line.
        size_t end = script.find(u"\r\n");
        lines.emplace_back(script.substr(0, end));
        script = end == std::u16string_view::npos ? std::u16string_view{} : script.substr(end + 2);
      }
    }
  }
  return lines;
}

// The sub-objects of the class (its controls or items): each with its class and, as chosen, its own properties
// and its scripts, four blanks deeper.
// The names of the class's sub-objects (its controls or items), lower case.
std::set<std::u16string> SubObjectNames(void* session, DWORD handle) {
  WORD* ids = nullptr;
  LONG count = 0;
  VmBlock<LPCWSTR> names(session, VmEnumMembers(session, handle, VM_KIND_SYSTEM_CLASS, 2, &ids, &count));
  // The ids are not needed here, but the query allocates them, so they are held to be freed.
  VmBlock<WORD> idBlock(session, ids);
  std::set<std::u16string> lower;
  for (LONG i = 0; names.Get() && i < count; ++i) lower.insert(text::ToLower(text::View(names.Get()[i])));
  return lower;
}

// A menu's items hold items of their own; a cycle of classes never ends the walk on its own.
constexpr int kDeepestSubObject = 16;

// The top level is depth 0 and depth 16 is still listed without its own children, so at most 17
// levels are printed. The bodies come from the outermost object's source, where nested items are
// found by their names.
std::vector<std::u16string> SubObjects(void* session, DWORD handle, bool attributes, bool scripts,
                                       const TypeBodies& bodies, std::u16string_view heading, int depth = 0) {
  WORD* ids = nullptr;
  LONG count = 0;
  VmBlock<LPCWSTR> names(session, VmEnumMembers(session, handle, VM_KIND_SYSTEM_CLASS, 2, &ids, &count));
  VmBlock<WORD> idBlock(session, ids);
  std::vector<std::u16string> lines;
  for (LONG i = 0; names.Get() && ids && i < count; ++i) {
    DWORD child = VmGetClassHandle(session, ids[i], names.Get()[i]);
    LPCWSTR ancestor = VmGetAncestorName(session, VmGetClassParent(session, child), 0);
    const std::u16string name(text::View(names.Get()[i]));
    lines.push_back(name + u" (" + std::u16string(text::View(ancestor)) + u")");
    // Gathered apart so that it can be indented as a whole below the name.
    std::vector<std::u16string> detail;
    // The child's own sub-objects are taken out of its properties, as DescribeClass does for the
    // outer object.
    if (attributes)
      AddSection(&detail, u"Properties:",
                 PropertyLines(bodies, name, SubObjectNames(session, child), OwnProperties(session, child)));
    if (scripts) AddSection(&detail, u"Scripts:", OwnScripts(session, child));
    if (depth < kDeepestSubObject)
      AddSection(&detail, heading, SubObjects(session, child, attributes, scripts, bodies, heading, depth + 1));
    // Indents add up: a control's property gets four blanks from its section, four here and four
    // from the "Controls:" section, twelve in all.
    for (const auto& line : detail) lines.push_back(u"    " + line);
  }
  return lines;
}

// The objects an application names, each with its library.
std::vector<std::u16string> UsedObjects(void* session, const std::u16string& library, const std::u16string& object) {
  VmReferenceList* list = VmGetReferencedObjects(session, library.c_str(), object.c_str(), VM_KIND_APPLICATION);
  std::vector<std::u16string> lines;
  for (LONG i = 0; list && i < list->count; ++i) {
    const VmReference& used = list->entries[i];
    std::u16string line(text::View(used.name));
    // An entry without a library prints its name alone.
    if (used.library) line += u" (" + std::u16string(used.library) + u")";
    lines.push_back(std::move(line));
  }
  // The names were copied into the lines, so the list can be released.
  VmReleaseClass(session, list);
  return lines;
}

void DescribeClass(void* session, DWORD handle, LONG kind, const PrintChoices& choices,
                   const std::u16string& library, const std::u16string& object, const TypeBodies& bodies,
                   std::vector<std::u16string>* lines) {
  LPCWSTR ancestor = VmGetAncestorName(session, VmGetClassParent(session, handle), 0);
  lines->push_back(u"Ancestor: " + std::u16string(text::View(ancestor)));
  const bool windowLike = kind == VM_KIND_WINDOW || kind == VM_KIND_USER_OBJECT;
  const bool menu = kind == VM_KIND_MENU;
  const bool application = kind == VM_KIND_APPLICATION;
  // These defaults hold for kinds without choices, such as functions and structures: properties
  // are printed and scripts are not. An application changes only the second.
  bool properties = true, scripts = false;
  if (windowLike) {
    properties = choices.windowProperties;
    scripts = choices.windowScripts;
  } else if (menu) {
    properties = choices.menuAttributes;
    scripts = choices.menuScripts;
  } else if (application) {
    scripts = choices.applicationScripts;
  }
  LONG count = 0;
  if (properties) {
    // Controls and items have sections of their own.
    const std::set<std::u16string> subObjects =
        windowLike || menu ? SubObjectNames(session, handle) : std::set<std::u16string>{};
    // Kinds other than windows, user objects and menus get no section for sub-objects, so theirs
    // stay among the properties.
    AddSection(lines, u"Properties:",
               PropertyLines(bodies, object, subObjects, OwnProperties(session, handle, !windowLike && !menu)));
  }
  // A statement of its own, because count must be filled before it is passed on. OwnVariables
  // frees the records, which leaves the pointer free for the next query.
  VmVariableRecord* records = VmGetInstanceVariables(session, handle, &count);
  AddSection(lines, u"Instance variables:", OwnVariables(session, records, count, InstanceVariableText));
  records = VmGetScopedVariables(session, handle, 1, 0, &count);
  AddSection(lines, u"Shared variables:", OwnVariables(session, records, count, VariableText));
  AddSection(lines, u"Events:", OwnMembers(session, handle, true));
  AddSection(lines, u"Functions:", OwnMembers(session, handle, false));
  // The heading is passed along as well, for controls that hold controls of their own.
  if (windowLike && choices.windowControls)
    AddSection(lines, u"Controls:",
               SubObjects(session, handle, choices.controlAttributes, choices.controlScripts, bodies, u"Controls:"));
  if (menu)
    AddSection(lines, u"Items:",
               SubObjects(session, handle, choices.menuAttributes, choices.menuScripts, bodies, u"Items:"));
  if (application && choices.applicationExplosion)
    AddSection(lines, u"Objects used:", UsedObjects(session, library, object));
  if (scripts) AddSection(lines, u"Scripts:", OwnScripts(session, handle));
}

// The profile keys of the choices, in the order of the dialog's block.
constexpr const char16_t* kChoiceKeys[] = {
    u"ApplicationExplosion", u"ApplicationScripts",      u"MenuAttributes",       u"MenuScripts",
    u"WindowAttributes",     u"WindowObjects",           u"WindowObjectsAttributes", u"WindowObjectsScripts",
    u"WindowPicture",        u"WindowScripts"};

}  // namespace

PrintChoices PrintChoicesOf(IdeContext* context) {
  PrintChoices choices;
  // Runs in step with kChoiceKeys and with the context's block: position i means the same choice
  // in all three, so an entry must be moved or added in each of them together.
  bool* order[] = {&choices.applicationExplosion, &choices.applicationScripts, &choices.menuAttributes,
                   &choices.menuScripts,          &choices.windowProperties,   &choices.windowControls,
                   &choices.controlAttributes,    &choices.controlScripts,     &choices.windowPicture,
                   &choices.windowScripts};
  for (size_t i = 0; i < std::size(order); ++i) {
    // The block is there from the dialog's OK until the painter has printed.
    *order[i] = context && context->printOptions ? context->printOptions[i] != 0
                                                 : SysReadProfileInt(context, u"Library", kChoiceKeys[i], 1) != 0;
  }
  return choices;
}

bool DescribeObject(void* session, const std::u16string& library, std::u16string_view entry,
                    const PrintChoices& choices, std::vector<std::u16string>* lines) {
  // The last dot splits the name: "w_main.srw" gives object "w_main" and suffix "srw". A dot in
  // first place would leave no object name.
  size_t dot = entry.rfind(u'.');
  if (dot == std::u16string_view::npos || dot == 0) return false;
  const ObjectKind* kind = KindOfSuffix(entry.substr(dot + 1));
  if (!kind) return false;
  std::u16string object(entry.substr(0, dot));
  HLIBRARY handle = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READ, 0);
  if (!handle) return false;
  // Both forms are looked up whichever suffix the caller gave, and one of them is enough.
  std::optional<std::u16string> source = EntryComment(handle, object + u".sr" + kind->letter);
  std::optional<std::u16string> compiled = EntryComment(handle, object + u"." + std::u16string(kind->compiledSuffix));
  // Has to be read before the library is closed. Without a source entry the text is empty, and the
  // properties come from the session alone.
  const std::u16string sourceText = source ? SourceText(handle, object + u".sr" + kind->letter) : std::u16string();
  ShrLibraryClose(handle);
  if (!source && !compiled) return false;
  // The source entry's comment wins unless it is empty; then the compiled entry's is used, if
  // there is one.
  std::u16string comment = source && !source->empty() ? *source : compiled.value_or(u"");

  // All the ways to answer false lie above, so a refused entry adds nothing to lines.
  lines->push_back(u"Object: " + object);
  lines->push_back(u"Kind: " + std::u16string(kind->name));
  lines->push_back(u"Library: " + library);
  lines->push_back(u"Comment: " + comment);
  if (!kind->vmKind) return true;
  WORD id = VmFindClassByName(session, library.c_str(), object.c_str(), kind->vmKind);
  // A class that the session cannot find still counts as described, with the heading alone.
  if (id == VM_NO_CLASS) return true;
  DescribeClass(session, VmGetClassHandle(session, id, object.c_str()), kind->vmKind, choices, library, object,
                SourceTypeBodies(session, sourceText), lines);
  return true;
}

}  // namespace qxudo
