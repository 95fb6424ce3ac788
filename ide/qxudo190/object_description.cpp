// object_description.cpp - the printed description of a library object: its entry, its ancestor and the
// members its class declares.
#include "object_description.h"

#include <qxsys190/context.h>
#include <qxsys190/profile.h>
#include <qxvm190.h>

#include <iterator>
#include <optional>

namespace qxudo {
namespace {

struct ObjectKind {
  char16_t letter;
  std::u16string_view compiledSuffix;
  std::u16string_view name;
  LONG vmKind;  // 0: an object without a class
};

constexpr ObjectKind kObjectKinds[] = {
    {u'a', u"apl", u"Application", VM_KIND_APPLICATION}, {u'd', u"gto", u"Gridlet", VM_KIND_GRIDLET},
    {u'f', u"fun", u"Function", VM_KIND_FUNCTION},       {u'j', u"jjj", u"Project", 0},
    {u'm', u"men", u"Menu", VM_KIND_MENU},               {u'p', u"pip", u"Pipeline", 0},
    {u'q', u"qry", u"Query", 0},                         {u's', u"str", u"Structure", VM_KIND_STRUCTURE},
    {u'u', u"udo", u"User Object", VM_KIND_USER_OBJECT}, {u'w', u"win", u"Window", VM_KIND_WINDOW},
    {u'x', u"xxy", u"Proxy", VM_KIND_PROXY}};

// The kind of an entry named by its export suffix ("srw") or its compiled one ("win").
const ObjectKind* KindOfSuffix(std::u16string_view suffix) {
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
  VmBlock(void* session, T* block) : m_session(session), m_block(block) {}
  ~VmBlock() { VmFree(m_session, m_block); }
  VmBlock(const VmBlock&) = delete;
  VmBlock& operator=(const VmBlock&) = delete;
  T* Get() const { return m_block; }

 private:
  void* m_session;
  T* m_block;
};

std::optional<std::u16string> EntryComment(HLIBRARY library, const std::u16string& name) {
  ShrEntryInfo info{};
  if (ShrEntryGetInfo(library, name.c_str(), &info) != 0) return std::nullopt;
  return std::u16string(info.comment);
}

std::u16string_view AccessWord(DWORD access) {
  switch (access) {
    case 1: return u"private";
    case 2: return u"protected";
    default: return u"public";
  }
}

std::u16string TypeName(void* session, DWORD type) {
  LPCWSTR name = VmGetClassInfo(session, type);
  return name ? name : u"?";
}

std::u16string VariableText(void* session, const VmVariableRecord& variable) {
  std::u16string line = TypeName(session, variable.type) + u" " + variable.name;
  if (variable.flags & VM_VARIABLE_ARRAY) line += u"[]";
  return line;
}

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
  VmBlock<VmVariableRecord> block(session, records);
  std::vector<std::u16string> lines;
  for (LONG i = 0; records && i < count; ++i) {
    if (records[i].marks & (VM_MARK_INHERITED | VM_MARK_HIDDEN)) continue;
    if (!withSubObjects && records[i].memberInfo == 0) continue;
    lines.push_back(format(session, records[i]));
  }
  return lines;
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
    text += TypeName(session, (static_cast<DWORD>(ids[i]) << 16) | group);
  }
  return text;
}

std::u16string ArgumentsText(void* session, VmArgumentRecord* arguments, LONG count) {
  std::u16string text;
  for (LONG i = 0; i < count; ++i) {
    const VmArgumentRecord& argument = arguments[i];
    if (i) text += u", ";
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
    VmFree(session, argument.arrayText);
  }
  return text;
}

// The events (or functions) the class declares or scripts itself.
std::vector<std::u16string> OwnMembers(void* session, DWORD handle, bool events) {
  LONG count = 0;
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
    std::u16string argumentText = ArgumentsText(session, arguments.Get(), argumentCount);
    if (!name || hidden || (inherited && !(events && VmHasMemberScript(session, handle, index)))) continue;
    std::u16string line;
    if (events) {
      line = u"event " + std::u16string(name) + u" (" + argumentText + u")";
    } else {
      line = std::u16string(AccessWord(static_cast<DWORD>(access)));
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
  if (members.empty()) return;
  lines->emplace_back(heading);
  for (const auto& member : members) lines->push_back(u"    " + member);
}

// The text of every script the class itself holds, line by line.
std::vector<std::u16string> OwnScripts(void* session, DWORD handle) {
  std::vector<std::u16string> lines;
  for (bool events : {true, false}) {
    LONG count = 0;
    VmBlock<WORD> indexes(session, events ? VmGetEventIndexes(session, handle, 1, &count)
                                          : VmGetFunctionIndexes(session, handle, 1, 1, &count));
    for (LONG i = 0; indexes.Get() && i < count; ++i) {
      WORD index = indexes.Get()[i];
      if (!VmHasMemberScript(session, handle, index)) continue;
      std::u16string_view script = text::View(VmGetMemberScript(session, handle, index));
      while (!script.empty()) {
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
std::vector<std::u16string> SubObjects(void* session, DWORD handle, bool attributes, bool scripts) {
  WORD* ids = nullptr;
  LONG count = 0;
  VmBlock<LPCWSTR> names(session, VmEnumMembers(session, handle, VM_KIND_SYSTEM_CLASS, 2, &ids, &count));
  VmBlock<WORD> idBlock(session, ids);
  std::vector<std::u16string> lines;
  for (LONG i = 0; names.Get() && ids && i < count; ++i) {
    DWORD child = VmGetClassHandle(session, ids[i], names.Get()[i]);
    LPCWSTR ancestor = VmGetAncestorName(session, VmGetClassParent(session, child), 0);
    lines.push_back(std::u16string(text::View(names.Get()[i])) + u" (" + std::u16string(text::View(ancestor)) + u")");
    std::vector<std::u16string> detail;
    if (attributes) {
      LONG recordCount = 0;
      VmVariableRecord* records = VmGetEntryList(session, child, &recordCount);
      AddSection(&detail, u"Properties:", OwnVariables(session, records, recordCount, VariableText));
    }
    if (scripts) AddSection(&detail, u"Scripts:", OwnScripts(session, child));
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
    if (used.library) line += u" (" + std::u16string(used.library) + u")";
    lines.push_back(std::move(line));
  }
  VmReleaseClass(session, list);
  return lines;
}

void DescribeClass(void* session, DWORD handle, LONG kind, const PrintChoices& choices,
                   const std::u16string& library, const std::u16string& object, std::vector<std::u16string>* lines) {
  LPCWSTR ancestor = VmGetAncestorName(session, VmGetClassParent(session, handle), 0);
  lines->push_back(u"Ancestor: " + std::u16string(text::View(ancestor)));
  const bool windowLike = kind == VM_KIND_WINDOW || kind == VM_KIND_USER_OBJECT;
  const bool menu = kind == VM_KIND_MENU;
  const bool application = kind == VM_KIND_APPLICATION;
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
    VmVariableRecord* records = VmGetEntryList(session, handle, &count);
    // Controls and items have sections of their own.
    AddSection(lines, u"Properties:", OwnVariables(session, records, count, VariableText, !windowLike && !menu));
  }
  VmVariableRecord* records = VmGetInstanceVariables(session, handle, &count);
  AddSection(lines, u"Instance variables:", OwnVariables(session, records, count, InstanceVariableText));
  records = VmGetScopedVariables(session, handle, 1, 0, &count);
  AddSection(lines, u"Shared variables:", OwnVariables(session, records, count, VariableText));
  AddSection(lines, u"Events:", OwnMembers(session, handle, true));
  AddSection(lines, u"Functions:", OwnMembers(session, handle, false));
  if (windowLike && choices.windowControls)
    AddSection(lines, u"Controls:",
               SubObjects(session, handle, choices.controlAttributes, choices.controlScripts));
  if (menu) AddSection(lines, u"Items:", SubObjects(session, handle, choices.menuAttributes, choices.menuScripts));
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
  size_t dot = entry.rfind(u'.');
  if (dot == std::u16string_view::npos || dot == 0) return false;
  const ObjectKind* kind = KindOfSuffix(entry.substr(dot + 1));
  if (!kind) return false;
  std::u16string object(entry.substr(0, dot));
  HLIBRARY handle = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READ, 0);
  if (!handle) return false;
  std::optional<std::u16string> source = EntryComment(handle, object + u".sr" + kind->letter);
  std::optional<std::u16string> compiled = EntryComment(handle, object + u"." + std::u16string(kind->compiledSuffix));
  ShrLibraryClose(handle);
  if (!source && !compiled) return false;
  std::u16string comment = source && !source->empty() ? *source : compiled.value_or(u"");

  lines->push_back(u"Object: " + object);
  lines->push_back(u"Kind: " + std::u16string(kind->name));
  lines->push_back(u"Library: " + library);
  lines->push_back(u"Comment: " + comment);
  if (!kind->vmKind) return true;
  WORD id = VmFindClassByName(session, library.c_str(), object.c_str(), kind->vmKind);
  if (id == VM_NO_CLASS) return true;
  DescribeClass(session, VmGetClassHandle(session, id, object.c_str()), kind->vmKind, choices, library, object, lines);
  return true;
}

}  // namespace qxudo
