// query_exports.cpp - what the IDE asks the virtual machine about classes and their members.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "qxvm190.h"
#include "source/class_model.h"
#include "source/source_lexer.h"

using qxvm::HighWord;
using qxvm::kChainWord;
using qxvm::kNoClassId;
using qxvm::kNoHandle;
using qxvm::LowWord;
using qxvm::MachineModel;
using qxvm::MakeHandle;
using qxvm::ModelClass;
using qxvm::ModelMember;
using qxvm::ModelVariable;
using qxvm::SessionModel;
using qxvm::SourceArgument;
using qxvm::SourceModel;

namespace {

// Running out of memory is turned into null here, which callers treat like a session without a
// model. The catch is needed on its own because VmEnumClasses calls this outside Guarded.
SessionModel* ModelOf(void* handle) {
  try {
    return SessionModel::Of(qxvm::VmSessionFromHandle(handle));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Every export catches what the standard library may throw: nothing crosses the module's boundary.
template <typename Result, typename Body>
Result Guarded(Result failure, Body body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return failure;
  }
}

// A class with its tables, from an id or a handle.
ModelClass* ClassWithTables(SessionModel* model, DWORD idOrHandle) {
  return model ? model->WithTables(model->ClassOf(idOrHandle)) : nullptr;
}

// One pool block of count elements of T followed by room for texts.
template <typename T>
T* NewList(SessionModel* model, size_t count, size_t textChars = 0) {
  // A count of 0 still reserves one element. VmGetClassMember relies on this: a member without
  // arguments gets a block, so null there means failure.
  SIZE_T bytes = sizeof(T) * (count ? count : 1) + textChars * sizeof(char16_t);
  // The block comes from the session's pool, so it is freed with VmFree on the same session.
  // Callers must test for null, because a failed allocation here does not throw.
  return static_cast<T*>(ShrHeapAlloc(model->Session()->pool, bytes, 0));
}

// "w_main.win" -> "w_main" and the kind letter of "win"; a name without a known suffix is kept whole.
std::u16string ObjectOfEntry(std::u16string_view entry, char16_t* letter) {
  *letter = 0;
  size_t dot = entry.rfind(u'.');
  // A name without a dot keeps the letter 0, which leaves the kind open for the caller to choose.
  if (dot == std::u16string_view::npos) return std::u16string(entry);
  std::u16string_view suffix = entry.substr(dot + 1);
  for (char16_t candidate : std::u16string_view(u"afmsuwxd")) {
    if (qxvm::SourceWordIs(suffix, qxvm::EntrySuffixOf(candidate))) {
      *letter = candidate;
      return std::u16string(entry.substr(0, dot));
    }
  }
  // Source suffixes are "sr" and a kind letter: "w_main.srw" gives "w_main" and 'w'. When the
  // third character stands for no known kind the suffix is still cut off, but the letter stays 0.
  if (suffix.size() == 3 && qxvm::SourceWordIs(suffix.substr(0, 2), u"sr")) {
    char16_t kind = suffix[2];
    if (kind >= u'A' && kind <= u'Z') kind = static_cast<char16_t>(kind - u'A' + u'a');
    if (!qxvm::EntrySuffixOf(kind).empty()) *letter = kind;
    return std::u16string(entry.substr(0, dot));
  }
  return std::u16string(entry);
}

// Accepts a null class and an index past the end, so exports can pass the result of
// ClassWithTables straight in and test only the member.
const ModelMember* MemberAt(ModelClass* cls, WORD index) {
  return cls && index < cls->members.size() ? &cls->members[index] : nullptr;
}

// The records borrow their names from the model's strings, so freeing the block leaves the names
// alone. The count is set only once the list is complete; on failure it stays 0 beside the null
// answer.
VmVariableRecord* VariableList(SessionModel* model, const std::vector<ModelVariable>& variables, LONG* count) {
  if (count) *count = 0;
  if (variables.empty()) return nullptr;
  auto* records = NewList<VmVariableRecord>(model, variables.size());
  if (!records) return nullptr;
  for (size_t i = 0; i < variables.size(); ++i) {
    const ModelVariable& variable = variables[i];
    VmVariableRecord& record = records[i];
    record.name = variable.name.c_str();
    record.type = variable.typeHandle;
    // 0 marks a variable that is a sub-object and 1 a plain one. VmGetMemberInfo reads a DWORD of
    // this sort through the pointer it is given.
    record.memberInfo = variable.subObject ? 0 : 1;
    record.flags = variable.array ? VM_VARIABLE_ARRAY : 0;
    record.access = static_cast<DWORD>(variable.access);
    record.readAccess = static_cast<DWORD>(variable.readAccess);
    record.writeAccess = static_cast<DWORD>(variable.writeAccess);
    record.marks = static_cast<BYTE>((variable.inherited ? VM_MARK_INHERITED : 0) | (variable.hidden ? VM_MARK_HIDDEN : 0));
  }
  if (count) *count = static_cast<LONG>(variables.size());
  return records;
}

// The indexes are positions in the class's member table, which the other member exports take. With
// an event, a function and an external function in that order, events give 0, functions give 1,
// and functions with externals give 1 and 2.
WORD* IndexList(SessionModel* model, ModelClass* cls, bool events, bool withExternal, LONG* count) {
  if (count) *count = 0;
  if (!cls) return nullptr;
  std::vector<WORD> indexes;
  for (size_t i = 0; i < cls->members.size(); ++i) {
    const ModelMember& member = cls->members[i];
    if (member.event != events || (!events && member.external && !withExternal)) continue;
    indexes.push_back(static_cast<WORD>(i));
  }
  if (indexes.empty()) return nullptr;
  auto* list = NewList<WORD>(model, indexes.size());
  if (!list) return nullptr;
  std::copy(indexes.begin(), indexes.end(), list);
  if (count) *count = static_cast<LONG>(indexes.size());
  return list;
}

// The pairs point to names inside the model's classes, so only the block itself belongs to the
// caller. An empty list answers null with a count of 0.
VmClassPair* PairList(SessionModel* model, const std::vector<const ModelClass*>& classes, LONG* count) {
  if (count) *count = 0;
  if (classes.empty()) return nullptr;
  auto* pairs = NewList<VmClassPair>(model, classes.size());
  if (!pairs) return nullptr;
  for (size_t i = 0; i < classes.size(); ++i) pairs[i] = {classes[i]->name.c_str(), classes[i]->Handle()};
  if (count) *count = static_cast<LONG>(classes.size());
  return pairs;
}

// Joins the argument types with commas and no spaces, as in "ref long,readonly string[],...".
// Argument names are left out, and a variadic argument is written as "..." alone.
std::u16string TypeList(const std::vector<SourceArgument>& arguments) {
  std::u16string text;
  for (const auto& argument : arguments) {
    if (!text.empty()) text += u',';
    if (argument.variadic) {
      text += u"...";
      continue;
    }
    if (argument.byRef) text += u"ref ";
    if (argument.readOnly) text += u"readonly ";
    text += argument.type;
    if (argument.array) text += u"[]";
  }
  return text;
}

std::u16string KeyOf(const char* what, DWORD handle, DWORD index) {
  std::u16string key(what, what + std::strlen(what));
  // The numbers go in as raw 16-bit units, not as digits: handle 0x00120003 with index 5 adds
  // 0x0012, 0x0003 and 0x0005. A zero unit does no harm, since the string keeps its own length.
  key += u':' + std::u16string(1, static_cast<char16_t>(handle >> 16)) +
         std::u16string(1, static_cast<char16_t>(handle & 0xFFFF)) + std::u16string(1, static_cast<char16_t>(index));
  return key;
}

// The text of the help comment "// <name>: <text>" on the line just above a declaration line.
std::u16string HelpAbove(const std::u16string& source, int line, std::u16string_view name) {
  // The first line has nothing above it.
  if (line < 2) return {};
  size_t at = 0;
  for (int current = 1; current < line - 1 && at != std::u16string::npos; ++current) {
    at = source.find(u'\n', at);
    if (at != std::u16string::npos) ++at;
  }
  if (at == std::u16string::npos) return {};
  size_t end = source.find(u'\n', at);
  std::u16string_view text(source.data() + at, (end == std::u16string::npos ? source.size() : end) - at);
  while (!text.empty() && (text.back() == u'\r' || text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  if (text.substr(0, 2) != u"//") return {};
  text.remove_prefix(2);
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  // The comment must begin with the member's own name followed directly by a colon, so an ordinary
  // remark above a declaration is not taken for help. "// of_save: Writes the file." gives "Writes
  // the file." for of_save.
  if (text.size() <= name.size() || !qxvm::SourceWordIs(text.substr(0, name.size()), qxvm::LowerName(name)) ||
      text[name.size()] != u':')
    return {};
  text.remove_prefix(name.size() + 1);
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  return std::u16string(text);
}

// Lines first..last of a text, each ended with CR LF.
std::u16string LinesOf(const std::u16string& source, int first, int last) {
  std::u16string out;
  size_t at = 0;
  for (int line = 1; at <= source.size() && line <= last; ++line) {
    // The last line may lack a line end; it then runs to the end of the text.
    size_t end = source.find(u'\n', at);
    if (end == std::u16string::npos) end = source.size();
    if (line >= first) {
      std::u16string_view text(source.data() + at, end - at);
      // The line's own carriage return is removed before CR LF is added, so sources with either
      // kind of line end come out alike.
      if (!text.empty() && text.back() == u'\r') text.remove_suffix(1);
      (out += text) += u"\r\n";
    }
    at = end + 1;
  }
  return out;
}

LPCWSTR KeepHelp(SessionModel* model, const char* what, DWORD handle, DWORD index, std::u16string text) {
  // Records whether this ask found a text; VmGetHelpTopic reports the flag afterwards.
  model->Session()->helpFound = text.empty() ? 0 : 1;
  if (text.empty()) return nullptr;
  // The text is handed to the model under a key of purpose, handle and index, since the local
  // string ends with this call.
  return model->Keep(KeyOf(what, handle, index), text);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Lookup and resolution.

QXVMAPI WORD VmFindClassByName(void* session, LPCWSTR library, LPCWSTR name, LONG kind) {
  return Guarded<WORD>(kNoClassId, [&]() -> WORD {
    SessionModel* model = ModelOf(session);
    if (!model || !name || !name[0]) return kNoClassId;
    // Only the kinds of object entries narrow the search; other codes do not.
    char16_t letter = qxvm::LetterOfKindCode(kind);
    if (kind == 1) letter = 0;
    // Without a library the search gets an empty library name. The name is used as it stands, with
    // no suffix cut off.
    const ModelClass* cls = model->FindObject(library ? library : u"", name, letter);
    return cls ? cls->id : kNoClassId;
  });
}

// Turns a bare class id into a full handle. Only the id counts; kNoClassId is refused before the
// model is asked.
QXVMAPI DWORD VmGetClassHandle(void* session, WORD id, LPCWSTR name) {
  (void)name;
  return Guarded<DWORD>(kNoHandle, [&]() -> DWORD {
    SessionModel* model = ModelOf(session);
    const ModelClass* cls = model && id != kNoClassId ? model->Class(id) : nullptr;
    return cls ? cls->Handle() : kNoHandle;
  });
}

// Needs both the library and the entry's name. The kind comes from the entry's suffix, and unlike
// VmResolveObject there is no second try with another kind.
QXVMAPI WORD VmLookupClass(void* session, LPCWSTR library, LPCWSTR entry) {
  return Guarded<WORD>(kNoClassId, [&]() -> WORD {
    SessionModel* model = ModelOf(session);
    if (!model || !library || !library[0] || !entry || !entry[0]) return kNoClassId;
    char16_t letter = 0;
    std::u16string object = ObjectOfEntry(entry, &letter);
    const ModelClass* cls = model->FindObject(library, object, letter);
    return cls ? cls->id : kNoClassId;
  });
}

// Callers of VmResolveObject pass the library path before the name as well as after it, and some pass the
// target record the session was opened for in the name's place, asking for the name along the list.
void ResolveObjectArguments(const qxvm::VmSessionRecord* session, LPCWSTR* name, LPCWSTR* library) {
  // The pointers themselves are compared, not the texts: a name argument equal to the session's
  // opener is a target record and must not be read as a string.
  if (session->opener && static_cast<const void*>(*name) == session->opener) {
    *name = *library;
    *library = nullptr;
    return;
  }
  if (!*name || !*library) return;
  std::u16string_view first(*name);
  // A backslash or slash can only belong to a path. A library named without either is recognised
  // by comparing it with the session's list, ignoring case.
  bool firstIsLibrary = first.find_first_of(u"\\/") != std::u16string_view::npos;
  for (LONG i = 0; i < session->libraryCount && !firstIsLibrary; ++i)
    firstIsLibrary = qxvm::LowerName(first) == qxvm::LowerName(session->libraries[i]);
  // A call with the library path first and "w_main" second continues with "w_main" as the name and
  // the path as the library.
  if (firstIsLibrary) std::swap(*name, *library);
}

QXVMAPI DWORD VmResolveObject(void* session, LPCWSTR name, LPCWSTR library, WORD* id, LONG kind) {
  // Set before anything can fail, so the caller does not read a stale id beside kNoHandle.
  if (id) *id = kNoClassId;
  return Guarded<DWORD>(kNoHandle, [&]() -> DWORD {
    SessionModel* model = ModelOf(session);
    if (!model) return kNoHandle;
    ResolveObjectArguments(model->Session(), &name, &library);
    if (!name || !name[0]) return kNoHandle;
    char16_t letter = 0;
    // A suffix in the name decides the kind; the kind argument is used only when the suffix gave
    // none.
    std::u16string object = ObjectOfEntry(name, &letter);
    std::u16string_view where = library ? library : u"";
    // The asked kind is tried first; an object of another kind answers when there is none of it.
    const ModelClass* cls = model->FindObject(where, object, letter ? letter : qxvm::LetterOfKindCode(kind));
    if (!cls) cls = model->FindObject(where, object, 0);
    if (!cls) return kNoHandle;
    if (id) *id = cls->id;
    return cls->Handle();
  });
}

QXVMAPI DWORD VmFindUserObjectClass(void* session, LPCWSTR name, WORD* id) {
  return VmFindClassOfKind(session, name, id, 16517);
}

QXVMAPI DWORD VmFindClassOfKind(void* session, LPCWSTR name, WORD* id, LONG kind) {
  if (id) *id = kNoClassId;
  return Guarded<DWORD>(kNoHandle, [&]() -> DWORD {
    SessionModel* model = ModelOf(session);
    if (!model || !name || !name[0]) return kNoHandle;
    // The name is taken whole and no library is given. When no object of this kind has the name
    // the answer is kNoHandle, without the second try that VmResolveObject makes.
    const ModelClass* cls = model->FindObject({}, name, qxvm::LetterOfKindCode(kind));
    if (!cls) return kNoHandle;
    if (id) *id = cls->id;
    return cls->Handle();
  });
}

QXVMAPI LONG VmGetObjectValue(void* session, DWORD handle) {
  return Guarded<LONG>(0, [&]() -> LONG {
    SessionModel* model = ModelOf(session);
    const ModelClass* cls = model ? model->ClassOf(handle) : nullptr;
    // Gives the source time of the entry that holds the class, so a nested class answers the same
    // as its object. Machine classes and unknown handles answer 0.
    return cls && cls->entry && !qxvm::IsMachineId(cls->id) ? cls->entry->sourceTime : 0;
  });
}

// ---------------------------------------------------------------------------------------------------------
// Names and places.

QXVMAPI LPCWSTR VmGetClassInfo(void* session, DWORD classOrType) {
  return Guarded<LPCWSTR>(nullptr, [&]() -> LPCWSTR {
    SessionModel* model = ModelOf(session);
    if (!model) return nullptr;
    // The name is borrowed from the model; the caller must not free it.
    if (const ModelClass* cls = model->ClassOf(classOrType)) return cls->name.c_str();
    // Data types and enumerated types have names but no class.
    WORD high = HighWord(classOrType);
    // The id is in the high word of a full handle and in the low word otherwise: 0x00120003 asks
    // for type 0x0012, and a plain 7 for type 7.
    WORD id = high && high != kChainWord ? high : LowWord(classOrType);
    return MachineModel::Get().TypeName(id);
  });
}

// Only the first value is used; it can be a class or a type, as in VmGetClassInfo.
QXVMAPI LPCWSTR VmGetAncestorName(void* session, DWORD ancestor, WORD high) {
  (void)high;
  return VmGetClassInfo(session, ancestor);
}

QXVMAPI LONG VmGetClassKind(void* session, DWORD handle) {
  return Guarded<LONG>(0, [&]() -> LONG {
    SessionModel* model = ModelOf(session);
    return model ? model->KindOf(model->ClassOf(handle)) : 0;
  });
}

// The bare id can go through VmGetClassKind because ClassOf accepts an id as well as a handle.
QXVMAPI LONG VmGetClassByIndex(void* session, DWORD id) { return VmGetClassKind(session, id); }

// A class without a library path answers null rather than an empty text. The path is the model's
// own string.
QXVMAPI LPCWSTR VmGetClassLibrary(void* session, DWORD handle) {
  return Guarded<LPCWSTR>(nullptr, [&]() -> LPCWSTR {
    SessionModel* model = ModelOf(session);
    const ModelClass* cls = model ? model->ClassOf(handle) : nullptr;
    return cls && !cls->library.empty() ? cls->library.c_str() : nullptr;
  });
}

// Passing each answer back in walks up the ancestors. The walk is over when the answer is 0, which
// also stands for a class that is not found.
QXVMAPI DWORD VmGetClassParent(void* session, DWORD handle) {
  return Guarded<DWORD>(0, [&]() -> DWORD {
    SessionModel* model = ModelOf(session);
    // A handle that already marks the machine ends the chain.
    if (!model || HighWord(handle) == kChainWord) return 0;
    const ModelClass* cls = model->ClassOf(handle);
    if (!cls) return 0;
    // A machine class has its parent stored ready; the parent of a session class is asked of the
    // model.
    return qxvm::IsMachineId(cls->id) ? cls->parent : model->Parent(cls);
  });
}

// A class without a container answers the chain word with id 0 instead of kNoHandle, and so does
// every failure. Callers cannot tell the two apart.
QXVMAPI DWORD VmGetContainingClass(void* session, DWORD handle) {
  return Guarded<DWORD>(MakeHandle(kChainWord, 0), [&]() -> DWORD {
    SessionModel* model = ModelOf(session);
    const ModelClass* cls = model ? model->ClassOf(handle) : nullptr;
    const ModelClass* container = cls && cls->container ? model->Class(cls->container) : nullptr;
    return container ? container->Handle() : MakeHandle(kChainWord, 0);
  });
}

QXVMAPI LPCWSTR VmOpenClassGroup(void* session, DWORD id) {
  return Guarded<LPCWSTR>(nullptr, [&]() -> LPCWSTR {
    SessionModel* model = ModelOf(session);
    const ModelClass* cls = model ? model->ClassOf(id) : nullptr;
    const ModelClass* object = cls ? model->Class(cls->group) : nullptr;
    // A machine class does not belong to an object of the session, so it stands for itself here
    // instead of the class its group would name.
    if (cls && qxvm::IsMachineId(cls->id)) object = cls;
    return object ? object->name.c_str() : nullptr;
  });
}

QXVMAPI DWORD VmGetObjectClassOfGroup(void* session, DWORD handle) {
  return Guarded<DWORD>(kNoHandle, [&]() -> DWORD {
    SessionModel* model = ModelOf(session);
    const ModelClass* cls = model ? model->ClassOf(handle) : nullptr;
    if (!cls) return kNoHandle;
    // A machine class is its own object class. For a session class the group is the id of the
    // outermost class of its entry.
    if (qxvm::IsMachineId(cls->id)) return cls->Handle();
    const ModelClass* object = model->Class(cls->group);
    return object ? object->Handle() : kNoHandle;
  });
}

QXVMAPI DWORD VmGetGroupClass(void* session, DWORD handle) {
  return Guarded<DWORD>(kNoHandle, [&]() -> DWORD {
    SessionModel* model = ModelOf(session);
    const ModelClass* cls = model ? model->ClassOf(handle) : nullptr;
    if (!cls) return kNoHandle;
    // A machine class is answered with the chain word above its id, a form for which
    // VmGetClassParent gives 0. A session class gives its ordinary handle.
    return qxvm::IsMachineId(cls->id) ? MakeHandle(kChainWord, cls->id) : cls->Handle();
  });
}

// ---------------------------------------------------------------------------------------------------------
// Lists.

QXVMAPI VmClassPair* VmFindClass(void* session, DWORD groupOrHandle, LONG kind, LONG* count) {
  if (count) *count = 0;
  return Guarded<VmClassPair*>(nullptr, [&]() -> VmClassPair* {
    SessionModel* model = ModelOf(session);
    if (!model) return nullptr;
    std::vector<const ModelClass*> classes;
    // The high word tells the two uses apart: a class handle has its id there, while a group
    // leaves it 0 or holds the chain word.
    WORD high = HighWord(groupOrHandle);
    if (high && high != kChainWord) {
      // A class handle: the classes declared within it.
      const ModelClass* owner = model->ClassOf(groupOrHandle);
      // Only the direct children are looked at here; the group form further down also goes into
      // nested classes.
      for (WORD child : owner ? owner->children : std::vector<WORD>{}) {
        const ModelClass* cls = model->Class(child);
        if (cls && model->KindOf(cls) == kind) classes.push_back(cls);
      }
      return PairList(model, classes, count);
    }
    WORD group = LowWord(groupOrHandle);
    const auto& machine = MachineModel::Get();
    if (kind == VM_KIND_SYSTEM_FUNCTIONS) {
      if (const ModelClass* functions = machine.Class(VM_KIND_SYSTEM_FUNCTIONS)) classes.push_back(functions);
    } else if (kind == VM_KIND_SYSTEM_CLASS || kind == VM_KIND_ALL_CLASSES) {
      for (const ModelClass* cls : machine.Classes())
        if (cls->id != VM_KIND_SYSTEM_FUNCTIONS) classes.push_back(cls);
      // The session's objects are added only when all classes are asked of the machine's group;
      // with another group the list has machine classes alone.
      if (kind == VM_KIND_ALL_CLASSES && group == qxvm::kMachineGroup) {
        auto objects = model->AllObjectClasses(0);
        classes.insert(classes.end(), objects.begin(), objects.end());
      }
    } else if (kind == VM_KIND_STRUCTURE || kind == VM_KIND_GROUP_CLASSES) {
      // Only a session class can own declarations here; group 0 or a machine id leaves the list
      // empty.
      const ModelClass* object = group && !qxvm::IsMachineId(group) ? model->Class(group) : nullptr;
      // A copy, because the loop appends to it while the model's own list must stay as it is. The
      // append can move the storage, hence the loop by index. Children A and B with A1 inside A
      // are visited as A, B, A1.
      std::vector<WORD> pending = object ? object->children : std::vector<WORD>{};
      // Everything the object declares, nested ones included, in source order.
      for (size_t i = 0; i < pending.size(); ++i) {
        const ModelClass* cls = model->Class(pending[i]);
        if (!cls) continue;
        if (kind == VM_KIND_GROUP_CLASSES || model->KindOf(cls) == VM_KIND_STRUCTURE) classes.push_back(cls);
        pending.insert(pending.end(), cls->children.begin(), cls->children.end());
      }
    }
    return PairList(model, classes, count);
  });
}

QXVMAPI LPWSTR* VmListClassNames(void* session, LONG kind, LONG* count) {
  if (count) *count = 0;
  return Guarded<LPWSTR*>(nullptr, [&]() -> LPWSTR* {
    SessionModel* model = ModelOf(session);
    char16_t letter = qxvm::LetterOfKindCode(kind);
    // A kind code that stands for no object letter has no names to list, and code 1 is refused as
    // well.
    if (!model || !letter || kind == 1) return nullptr;
    std::vector<std::u16string> names = model->ListObjectNames(letter);
    if (names.empty()) return nullptr;
    size_t chars = 0;
    for (const auto& name : names) chars += name.size() + 1;
    // One block holds the pointers and then the texts, because the names come from a temporary
    // vector and cannot be borrowed. For "w_a" and "w_bc" that is three pointers followed by 4 + 5
    // characters.
    auto* list = NewList<LPWSTR>(model, names.size() + 1, chars);
    if (!list) return nullptr;
    // The texts begin after names.size() + 1 pointers, which must agree with the count given to
    // NewList above.
    auto* cursor = reinterpret_cast<char16_t*>(list + names.size() + 1);
    for (size_t i = 0; i < names.size(); ++i) {
      std::memcpy(cursor, names[i].c_str(), (names[i].size() + 1) * sizeof(char16_t));
      list[i] = cursor;
      cursor += names[i].size() + 1;
    }
    if (count) *count = static_cast<LONG>(names.size());
    return list;
  });
}

// Each row gives its parent as a position in the same table, so the caller can build the tree
// without further calls.
QXVMAPI VmClassHierarchyEntry* VmGetClassHierarchy(void* session, LONG* count, LONG kind) {
  if (count) *count = 0;
  return Guarded<VmClassHierarchyEntry*>(nullptr, [&]() -> VmClassHierarchyEntry* {
    SessionModel* model = ModelOf(session);
    char16_t letter = qxvm::LetterOfKindCode(kind);
    if (!model || !letter) return nullptr;
    auto classes = model->AllObjectClasses(letter);
    if (classes.empty()) return nullptr;
    auto* table = NewList<VmClassHierarchyEntry>(model, classes.size());
    if (!table) return nullptr;
    for (size_t i = 0; i < classes.size(); ++i) {
      DWORD parent = model->Parent(classes[i]);
      // 0xFFFF marks a row whose parent is not in the table, such as a class that derives directly
      // from a machine class. If row 0 is the ancestor of row 2, row 2 holds 0.
      table[i] = {classes[i]->name.c_str(), classes[i]->Handle(), 0xFFFF};
      for (size_t j = 0; j < classes.size(); ++j)
        if (j != i && classes[j]->Handle() == parent) table[i].parent = static_cast<DWORD>(j);
    }
    if (count) *count = static_cast<LONG>(classes.size());
    return table;
  });
}

QXVMAPI void VmFreeClassHierarchy(void* session, VmClassHierarchyEntry* table, LONG count) {
  (void)count;
  // Only the block is freed. The names in it belong to the model.
  VmFree(session, table);
}

QXVMAPI VmClassPair* VmListEnumeratedTypes(void* session, DWORD group, LONG* count) {
  (void)group;
  if (count) *count = 0;
  return Guarded<VmClassPair*>(nullptr, [&]() -> VmClassPair* {
    SessionModel* model = ModelOf(session);
    if (!model) return nullptr;
    const auto& enumerations = MachineModel::Get().Enumerations();
    if (enumerations.empty()) return nullptr;
    auto* pairs = NewList<VmClassPair>(model, enumerations.size());
    if (!pairs) return nullptr;
    for (size_t i = 0; i < enumerations.size(); ++i)
      pairs[i] = {enumerations[i].name.c_str(), MakeHandle(enumerations[i].id, qxvm::kMachineGroup)};
    if (count) *count = static_cast<LONG>(enumerations.size());
    return pairs;
  });
}

QXVMAPI VmEnumValue* VmListEnumValues(void* session, DWORD type, LONG* count) {
  if (count) *count = 0;
  return Guarded<VmEnumValue*>(nullptr, [&]() -> VmEnumValue* {
    SessionModel* model = ModelOf(session);
    // Takes both a handle from VmListEnumeratedTypes, with the id in its high word, and a bare id
    // in the low word.
    WORD id = HighWord(type) ? HighWord(type) : LowWord(type);
    const auto* enumeration = model ? MachineModel::Get().FindEnumeration(id) : nullptr;
    if (!enumeration || enumeration->values.empty()) return nullptr;
    auto* values = NewList<VmEnumValue>(model, enumeration->values.size());
    if (!values) return nullptr;
    for (size_t i = 0; i < enumeration->values.size(); ++i)
      values[i] = {enumeration->values[i].c_str(), static_cast<LONG>(i)};
    if (count) *count = static_cast<LONG>(enumeration->values.size());
    return values;
  });
}

QXVMAPI LPCWSTR* VmEnumMembers(void* session, DWORD handle, LONG kind, LONG mode, WORD** ids, LONG* count) {
  (void)mode;
  if (ids) *ids = nullptr;
  if (count) *count = 0;
  return Guarded<LPCWSTR*>(nullptr, [&]() -> LPCWSTR* {
    SessionModel* model = ModelOf(session);
    const ModelClass* owner = model ? model->ClassOf(handle) : nullptr;
    if (!owner || owner->children.empty()) return nullptr;
    // Asked with the system-class kind: the sub-objects an instance holds (controls, menu items), never the
    // structures declared beside them; with another kind, the declared classes of that kind.
    std::vector<const ModelClass*> kept;
    for (WORD id : owner->children) {
      const ModelClass* child = model->Class(id);
      if (!child) continue;
      LONG childKind = model->KindOf(child);
      if (kind == VM_KIND_SYSTEM_CLASS ? childKind != VM_KIND_STRUCTURE : childKind == kind) kept.push_back(child);
    }
    if (kept.empty()) return nullptr;
    size_t n = kept.size();
    // The names and the ids are two blocks with matching positions, each to be freed by the
    // caller. The names inside the first one are borrowed from the model.
    auto* names = NewList<LPCWSTR>(model, n);
    auto* classIds = NewList<WORD>(model, n);
    // If one of the two allocations fails the other is given back, so the caller sees either both
    // lists or none.
    if (!names || !classIds) {
      VmFree(session, names);
      VmFree(session, classIds);
      return nullptr;
    }
    for (size_t i = 0; i < n; ++i) {
      names[i] = kept[i]->name.c_str();
      classIds[i] = kept[i]->id;
    }
    // A caller that does not ask for the ids would have no pointer to free them by, so they are
    // released here.
    if (ids) {
      *ids = classIds;
    } else {
      VmFree(session, classIds);
    }
    if (count) *count = static_cast<LONG>(n);
    return names;
  });
}

// ---------------------------------------------------------------------------------------------------------
// Variables.

QXVMAPI VmVariableRecord* VmGetEntryList(void* session, DWORD handle, LONG* count) {
  if (count) *count = 0;
  return Guarded<VmVariableRecord*>(nullptr, [&]() -> VmVariableRecord* {
    SessionModel* model = ModelOf(session);
    // The tables of a class need not be present yet; ClassWithTables has the model supply them
    // before the properties are read.
    ModelClass* cls = ClassWithTables(model, handle);
    return cls ? VariableList(model, cls->properties, count) : nullptr;
  });
}

QXVMAPI VmVariableRecord* VmGetInstanceVariables(void* session, DWORD handle, LONG* count) {
  if (count) *count = 0;
  return Guarded<VmVariableRecord*>(nullptr, [&]() -> VmVariableRecord* {
    SessionModel* model = ModelOf(session);
    ModelClass* cls = ClassWithTables(model, handle);
    return cls ? VariableList(model, cls->instance, count) : nullptr;
  });
}

QXVMAPI VmVariableRecord* VmListInstanceVariables(void* session, DWORD handle, LONG* count) {
  return VmGetInstanceVariables(session, handle, count);
}

QXVMAPI VmVariableRecord* VmGetScopedVariables(void* session, DWORD handle, LONG shared, LONG global,
                                               LONG* count) {
  if (count) *count = 0;
  return Guarded<VmVariableRecord*>(nullptr, [&]() -> VmVariableRecord* {
    SessionModel* model = ModelOf(session);
    ModelClass* cls = ClassWithTables(model, handle);
    // Exactly one of the two switches must be set. With both or neither the answer is null and the
    // count stays 0.
    if (!cls || (shared != 0) == (global != 0)) return nullptr;
    return VariableList(model, shared ? cls->shared : cls->globals, count);
  });
}

QXVMAPI LONG VmGetMemberInfo(void* session, DWORD handle, const void* memberInfo) {
  (void)session;
  (void)handle;
  // Reads the first DWORD behind the pointer; a null pointer answers 0. The session and the handle
  // have no part in it.
  return memberInfo && *static_cast<const DWORD*>(memberInfo) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------------
// Events and functions.

QXVMAPI WORD* VmGetEventIndexes(void* session, DWORD handle, LONG mode, LONG* count) {
  (void)mode;
  if (count) *count = 0;
  return Guarded<WORD*>(nullptr, [&]() -> WORD* {
    SessionModel* model = ModelOf(session);
    // Events of the class are listed by position in its member table; the external switch has no
    // effect on events.
    return model ? IndexList(model, ClassWithTables(model, handle), true, false, count) : nullptr;
  });
}

QXVMAPI WORD* VmGetFunctionIndexes(void* session, DWORD handle, LONG mode, LONG withExternal, LONG* count) {
  (void)mode;
  (void)withExternal;
  if (count) *count = 0;
  return Guarded<WORD*>(nullptr, [&]() -> WORD* {
    SessionModel* model = ModelOf(session);
    // External functions are listed too: callers sort them apart by the member's external flag.
    return model ? IndexList(model, ClassWithTables(model, handle), false, true, count) : nullptr;
  });
}

QXVMAPI WORD* VmEnumClasses(void* session, DWORD handle, LONG mode, LONG withExternal, LONG* count) {
  // Asked with a group: the functions of the group's object class.
  SessionModel* model = ModelOf(session);
  const ModelClass* cls = model ? model->ClassOf(handle) : nullptr;
  // A value with an empty high word is replaced by the class's full handle; an unknown one is
  // passed on unchanged.
  if (cls && !HighWord(handle)) handle = cls->Handle();
  return VmGetFunctionIndexes(session, handle, mode, withExternal, count);
}

QXVMAPI VmArgumentRecord* VmGetClassMember(void* session, DWORD handle, WORD index, LONG* argCount, LPCWSTR* name,
                                           LPCWSTR* returnType, LONG* access, LONG* external, LONG* hidden,
                                           LONG* unused7, LONG* unused8, LONG* inherited, LONG* unused10,
                                           LONG* unused11) {
  // All results are cleared before the lookup, so after a failure the caller reads zeros. The
  // outputs unused7, unused8, unused10 and unused11 keep that 0.
  for (LONG* out : {argCount, access, external, hidden, unused7, unused8, inherited, unused10, unused11})
    if (out) *out = 0;
  if (name) *name = nullptr;
  if (returnType) *returnType = nullptr;
  return Guarded<VmArgumentRecord*>(nullptr, [&]() -> VmArgumentRecord* {
    SessionModel* model = ModelOf(session);
    ModelClass* cls = ClassWithTables(model, handle);
    const ModelMember* member = MemberAt(cls, index);
    // Null means no such member. A member that takes no arguments gets a block with an argument
    // count of 0.
    if (!member) return nullptr;
    if (argCount) *argCount = static_cast<LONG>(member->arguments.size());
    if (name) *name = member->name.c_str();
    if (returnType && !member->returnType.empty()) *returnType = member->returnType.c_str();
    if (access) *access = member->access;
    if (external) *external = member->external ? 1 : 0;
    if (hidden) *hidden = member->hidden ? 1 : 0;
    // The member table includes members of ancestors; one counts as inherited when another class
    // declared it.
    if (inherited) *inherited = member->declaredBy != cls->id ? 1 : 0;
    // The block holds the records, then their names and types.
    size_t chars = 0;
    // The 2 is for the two terminators: an argument as_name of type string takes 7 + 6 + 2 = 15
    // characters.
    for (const auto& argument : member->arguments) chars += argument.name.size() + argument.type.size() + 2;
    auto* block = NewList<VmArgumentRecord>(model, member->arguments.size(), chars);
    if (!block) return nullptr;
    // Starts behind the records. The 1 for an empty list matches the single element NewList then
    // reserves.
    auto* cursor = reinterpret_cast<char16_t*>(block + (member->arguments.empty() ? 1 : member->arguments.size()));
    // Copies a text with its terminator to the cursor, answers where it was put and moves on. The
    // names and types thus live and end with the block.
    auto put = [&](const std::u16string& text) {
      std::memcpy(cursor, text.c_str(), (text.size() + 1) * sizeof(char16_t));
      LPCWSTR at = cursor;
      cursor += text.size() + 1;
      return at;
    };
    for (size_t i = 0; i < member->arguments.size(); ++i) {
      const SourceArgument& argument = member->arguments[i];
      VmArgumentRecord& record = block[i];
      record.name = put(argument.name);
      record.type = put(argument.type);
      // The codes are 0 by value, 1 by reference, 2 variadic and 3 read-only. The order of the
      // tests matters: an argument marked both ref and readonly gives 1.
      record.passing = argument.variadic ? 2 : argument.byRef ? 1 : argument.readOnly ? 3 : 0;
      if (argument.array) {
        record.isArray = 1;
        record.arrayText = ShrHeapStrDup(model->Session()->pool, u"[]", 0);
      }
    }
    return block;
  });
}

// Three answers: 1 for an event, 0 for a function and -1 when there is no such member, so -1 must
// be tested before the value is used as a flag.
QXVMAPI LONG VmGetFunctionInfo(void* session, DWORD handle, WORD index) {
  return Guarded<LONG>(-1, [&]() -> LONG {
    const ModelMember* member = MemberAt(ClassWithTables(ModelOf(session), handle), index);
    return member ? (member->event ? 1 : 0) : -1;
  });
}

// An index that belongs to a function answers null, just as an index out of range does.
QXVMAPI LPCWSTR VmGetEventName(void* session, DWORD handle, WORD index) {
  return Guarded<LPCWSTR>(nullptr, [&]() -> LPCWSTR {
    const ModelMember* member = MemberAt(ClassWithTables(ModelOf(session), handle), index);
    return member && member->event ? member->name.c_str() : nullptr;
  });
}

QXVMAPI LPCWSTR VmGetFunctionSignature(void* session, DWORD handle, WORD index) {
  return Guarded<LPCWSTR>(nullptr, [&]() -> LPCWSTR {
    SessionModel* model = ModelOf(session);
    ModelClass* cls = ClassWithTables(model, handle);
    const ModelMember* member = MemberAt(cls, index);
    if (!member) return nullptr;
    // Return type first, then the argument types, as in "integer(ref long,string[])". A member
    // without a return type starts with the parenthesis.
    std::u16string signature = member->returnType + u'(' + TypeList(member->arguments) + u')';
    // The text is kept by the model under this class and index, so the caller does not free it.
    return model->Keep(KeyOf("signature", cls->Handle(), index), signature);
  });
}

QXVMAPI LONG VmIsFunctionDefinedIn(void* session, DWORD handle, WORD index) {
  return Guarded<LONG>(0, [&]() -> LONG {
    ModelClass* cls = ClassWithTables(ModelOf(session), handle);
    const ModelMember* member = MemberAt(cls, index);
    // The opposite of the inherited flag of VmGetClassMember, except that a missing member answers
    // 0 here.
    return member && member->declaredBy == cls->id ? 1 : 0;
  });
}

QXVMAPI LONG VmClassDeclaresFunction(void* session, DWORD handle, WORD index) {
  return VmIsFunctionDefinedIn(session, handle, index);
}

QXVMAPI LONG VmHasMemberScript(void* session, DWORD handle, WORD index) {
  return Guarded<LONG>(0, [&]() -> LONG {
    ModelClass* cls = ClassWithTables(ModelOf(session), handle);
    if (!cls) return 0;
    // Looks only in the scripts of this class. A member in the table whose code is in an ancestor
    // therefore answers 0.
    return std::any_of(cls->scripts.begin(), cls->scripts.end(),
                       [&](const qxvm::ModelScript& script) { return script.member == index; })
               ? 1
               : 0;
  });
}

QXVMAPI LPCWSTR VmGetMemberScript(void* session, DWORD handle, WORD index) {
  return Guarded<LPCWSTR>(nullptr, [&]() -> LPCWSTR {
    SessionModel* model = ModelOf(session);
    ModelClass* cls = ClassWithTables(model, handle);
    if (!cls) return nullptr;
    for (const auto& script : cls->scripts) {
      if (script.member != index) continue;
      // Cuts the script from the source text by its line numbers, the first and the last line
      // included. Line ends become CR LF.
      std::u16string text = LinesOf(model->SourceOf(cls), script.line, script.endLine);
      if (text.empty()) return nullptr;
      return model->Keep(KeyOf("script", cls->Handle(), index), text);
    }
    return nullptr;
  });
}

// Answers the number of exception types, which is also stored in count. The caller frees the ids.
QXVMAPI LONG VmGetThrows(void* session, DWORD handle, WORD index, WORD** ids, LONG* count, WORD* group) {
  if (ids) *ids = nullptr;
  if (count) *count = 0;
  if (group) *group = qxvm::kMachineGroup;
  return Guarded<LONG>(0, [&]() -> LONG {
    SessionModel* model = ModelOf(session);
    ModelClass* cls = ClassWithTables(model, handle);
    const ModelMember* member = MemberAt(cls, index);
    if (!member || member->throws.empty()) return 0;
    auto* list = NewList<WORD>(model, member->throws.size());
    if (!list) return 0;
    for (size_t i = 0; i < member->throws.size(); ++i) {
      DWORD type = model->ResolveTypeName(cls, member->throws[i]);
      // Only the id goes into the list. The group, which is the low word, is reported once, for
      // the first type, so ids from other groups do not carry their own.
      list[i] = HighWord(type);
      if (group && i == 0) *group = LowWord(type);
    }
    if (ids) {
      *ids = list;
    } else {
      VmFree(session, list);
    }
    if (count) *count = static_cast<LONG>(member->throws.size());
    return static_cast<LONG>(member->throws.size());
  });
}

// ---------------------------------------------------------------------------------------------------------
// Help.

QXVMAPI LPCWSTR VmGetHelpFile(void* session, DWORD handle, LPCWSTR name) {
  return Guarded<LPCWSTR>(nullptr, [&]() -> LPCWSTR {
    SessionModel* model = ModelOf(session);
    const ModelClass* cls = model ? model->ClassOf(handle) : nullptr;
    if (!model) return nullptr;
    // Cleared before the checks, so that a refused ask does not leave the flag of an earlier one
    // for VmGetHelpTopic.
    model->Session()->helpFound = 0;
    // The declaration line comes from the class's type, so a class without one can have no help.
    if (!cls || !cls->Type() || !name || !name[0]) return nullptr;
    // 0xFFFF stands in the index place because this help belongs to the class and not to a member.
    return KeepHelp(model, "help", cls->Handle(), 0xFFFF, HelpAbove(model->SourceOf(cls), cls->Type()->line, name));
  });
}

QXVMAPI LPCWSTR VmGetMemberHelp(void* session, DWORD handle, WORD index, LPCWSTR name) {
  return Guarded<LPCWSTR>(nullptr, [&]() -> LPCWSTR {
    SessionModel* model = ModelOf(session);
    if (!model) return nullptr;
    model->Session()->helpFound = 0;
    ModelClass* cls = ClassWithTables(model, handle);
    const ModelMember* member = MemberAt(cls, index);
    if (!member || !name || !name[0]) return nullptr;
    // The help stands where the member is declared, which may be an ancestor's source.
    const ModelClass* declaring = model->Class(member->declaredBy);
    if (!declaring) return nullptr;
    return KeepHelp(model, "memberhelp", cls->Handle(), index,
                    HelpAbove(model->SourceOf(declaring), member->line, name));
  });
}

// Reads the flag left by the last help ask on this session, so it has to be called before another
// one. It does not need the class model.
QXVMAPI LONG VmGetHelpTopic(void* session) {
  auto* record = qxvm::VmSessionFromHandle(session);
  return record ? record->helpFound : 0;
}

// ---------------------------------------------------------------------------------------------------------
// References.

QXVMAPI VmReferenceList* VmGetReferencedObjects(void* session, LPCWSTR library, LPCWSTR name, LONG kind) {
  return Guarded<VmReferenceList*>(nullptr, [&]() -> VmReferenceList* {
    SessionModel* model = ModelOf(session);
    if (!model || !name || !name[0]) return nullptr;
    char16_t letter = 0;
    std::u16string object = ObjectOfEntry(name, &letter);
    // The suffix of the name goes before the kind argument, as in VmResolveObject, but an object
    // of another kind is not tried.
    if (!letter) letter = qxvm::LetterOfKindCode(kind);
    const ModelClass* cls = model->FindObject(library ? library : u"", object, letter);
    if (!cls || !cls->entry) return nullptr;
    // Every class name the entry uses, once, in the order it first appears.
    std::vector<std::u16string> names;
    auto add = [&](std::u16string_view used) {
      // Cuts at a backquote, so a type written "w_main`cb_ok" counts as a use of w_main. Empty
      // names and the object's own name are not listed.
      std::u16string lower = qxvm::LowerName(used.substr(0, used.find(u'`')));
      if (lower.empty() || lower == qxvm::LowerName(object)) return;
      if (std::find(names.begin(), names.end(), lower) == names.end()) names.push_back(lower);
    };
    const SourceModel& source = cls->entry->model;
    for (const auto& type : source.types) {
      add(type.ancestor);
      for (const auto& property : type.properties) {
        add(property.type);
        // A window names its menu by text.
        if (qxvm::LowerName(property.name) == u"menuname" && property.value.size() > 2)
          add(std::u16string_view(property.value).substr(1, property.value.size() - 2));
      }
    }
    for (const auto& variable : source.variables) add(variable.type);
    // Prototypes and scripts are treated alike: return type, argument types and thrown types are
    // uses of a class.
    for (const auto* scripts : {&source.prototypes, &source.scripts}) {
      for (const auto& script : *scripts) {
        add(script.returnType);
        for (const auto& argument : script.arguments) add(argument.type);
        for (const auto& thrown : script.throws) add(thrown);
      }
    }
    // A script names objects by themselves too ("Open(w_orders)"): a word of a script's body that names an
    // object of the list. Any other word is a variable, a control or a function, never an unresolved class.
    std::vector<std::pair<int, int>> bodies;
    for (const auto& script : source.scripts)
      if (script.endLine > script.line + 1) bodies.emplace_back(script.line + 1, script.endLine - 1);
    if (!bodies.empty()) {
      // The source is read once from start to end, and each line is checked against the bodies,
      // because the reader gives lines in order and cannot jump to a script.
      qxvm::SourceLineReader reader(model->SourceOf(cls));
      qxvm::SourceLine line;
      while (reader.Next(&line)) {
        const bool inBody = std::any_of(bodies.begin(), bodies.end(), [&](const std::pair<int, int>& body) {
          return line.number >= body.first && line.number <= body.second;
        });
        if (!inBody) continue;
        for (const qxvm::SourceToken& token : line.tokens) {
          if (token.kind != qxvm::TokenKind::Word) continue;
          std::u16string lower = qxvm::LowerName(token.text);
          if (std::find(names.begin(), names.end(), lower) == names.end() && lower != qxvm::LowerName(object) &&
              model->FindObject({}, lower, 0))
            names.push_back(std::move(lower));
        }
      }
    }
    std::vector<VmReference> references;
    std::vector<const ModelClass*> found;
    for (const auto& used : names) {
      // Looks the name up along the session without a library or kind, so the reference shows
      // where the object is found now. Its strings are borrowed from the model.
      const ModelClass* target = model->FindObject({}, used, 0);
      if (target) {
        found.push_back(target);
        LONG targetKind = qxvm::KindCodeOfLetter(target->entryKind);
        references.push_back({target->library.c_str(), target->object.c_str(), targetKind, 1});
      } else if (!MachineModel::Get().FindClass(used) && MachineModel::Get().FindType(used) == kNoClassId) {
        // An unresolved name has no library, the chain word as its kind and 0 as its last field,
        // where a found object has 1. The text is given to the model because names ends with this
        // call.
        references.push_back({nullptr, model->Keep(u"unresolved:" + used, used), static_cast<LONG>(kChainWord), 0});
      }
    }
    // The list record is made even when there are no references, so a count of 0 with null entries
    // means "none" and a null answer means failure.
    auto* list = NewList<VmReferenceList>(model, 1);
    auto* entries = references.empty() ? nullptr : NewList<VmReference>(model, references.size());
    if (!list || (!references.empty() && !entries)) {
      VmFree(session, list);
      VmFree(session, entries);
      return nullptr;
    }
    std::copy(references.begin(), references.end(), entries);
    list->count = static_cast<LONG>(references.size());
    list->entries = entries;
    return list;
  });
}

QXVMAPI void VmReleaseClass(void* session, VmReferenceList* list) {
  if (!list) return;
  // The entries go first, because their pointer is stored in the list. The names they point to
  // belong to the model and are not freed here.
  VmFree(session, list->entries);
  VmFree(session, list);
}

// ---------------------------------------------------------------------------------------------------------
// Entries.

QXVMAPI LONG VmGetEntryInfo(void* session, LPCWSTR library, LPCWSTR entry, LONG* flag) {
  if (flag) *flag = 0;
  return Guarded<LONG>(0, [&]() -> LONG {
    auto* record = qxvm::VmSessionFromHandle(session);
    if (!record || !library || !entry) return 0;
    // The library is opened for reading in the session's pool and closed as soon as the bytes are
    // copied; the decoding works on the copy.
    HLIBRARY file = ShrLibraryOpen(record->pool, library, SHR_LIBRARY_READ, 0);
    if (!file) return 0;
    std::string bytes;
    bool read = qxvm::ReadLibraryEntry(file, entry, &bytes);
    ShrLibraryClose(file);
    qxvm::CompiledEntry decoded;
    // A damaged entry of the current format is no question of versions.
    if (!read || qxvm::DecodeCompiledEntry(bytes.data(), bytes.size(), &decoded) || decoded.version == 0 ||
        decoded.version == qxvm::kCompiledFormatVersion)
      return 0;
    // An older entry answers 0 and shows itself only through the flag and the session's version
    // state. A current, unreadable or missing entry also answers 0 but leaves the flag at 0.
    if (decoded.version < qxvm::kCompiledFormatVersion) {
      record->versionState = qxvm::kVmVersionMustMigrate;
      if (flag) *flag = 1;
      return 0;
    }
    // Only an entry newer than kCompiledFormatVersion gets here; the answer is its version number.
    return static_cast<LONG>(decoded.version);
  });
}

// Gives the state stored in the session, which VmGetEntryInfo sets on meeting an older entry. That
// export does not set it back for a current one.
QXVMAPI LONG VmGetVersionState(void* session) {
  auto* record = qxvm::VmSessionFromHandle(session);
  return record ? record->versionState : 0;
}
