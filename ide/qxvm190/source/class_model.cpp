// class_model.cpp - classes of the machine and of a session's libraries, loaded from compiled entries on first
// need, and their member tables.
#include "source/class_model.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <set>

#include "source/entry_run.h"
#include "source/source_lexer.h"
#include "system/system_library.h"

namespace qxvm {

// Folds only A to Z; other letters stay as they are. The map keys of the session model are built
// with it, so a lookup must fold its name the same way or it misses.
std::u16string LowerName(std::u16string_view name) {
  std::u16string lower(name);
  for (auto& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return lower;
}

namespace {

// Ties together the three ways one kind is written: the letter, the entry suffix and the numeric
// code. A kind added to the table below is picked up by the conversions and by the object lookup
// alike.
struct KindLetter {
  char16_t letter;
  std::u16string_view suffix;
  LONG kind;
};
// The entry kinds whose compiled entries declare classes, in the order a lookup tries them.
constexpr KindLetter kObjectKinds[] = {{u'w', u"win", 16522}, {u'u', u"udo", 16517}, {u'm', u"men", 16564},
                                       {u'f', u"fun", 16509}, {u's', u"str", 16510}, {u'a', u"apl", 16518},
                                       {u'x', u"xxy", 16602}};

// Any word other than the two, an empty one included, counts as public.
int AccessOf(std::u16string_view word) {
  if (SourceWordIs(word, u"private")) return 1;
  if (SourceWordIs(word, u"protected")) return 2;
  return 0;
}

// "privatewrite" and friends restrict one direction only; 3 is unrestricted.
void ApplyVariableAccess(std::u16string_view word, ModelVariable* variable) {
  // A one-way word changes one side and leaves access at 0: "privatewrite" gives read 3, write 1.
  // A plain word sets all three fields, so "private" gives 1, 1, 1 and "public" gives 0, 0, 0.
  variable->readAccess = variable->writeAccess = 3;
  if (SourceWordIs(word, u"privatewrite")) {
    variable->writeAccess = 1;
  } else if (SourceWordIs(word, u"protectedwrite")) {
    variable->writeAccess = 2;
  } else if (SourceWordIs(word, u"privateread")) {
    variable->readAccess = 1;
  } else if (SourceWordIs(word, u"protectedread")) {
    variable->readAccess = 2;
  } else {
    variable->access = AccessOf(word);
    variable->readAccess = variable->writeAccess = variable->access;
  }
}

// Compares by position: the count, the variadic and array flags and the type name in any case.
// Nothing else in an argument distinguishes two overloads.
bool SameArguments(const std::vector<SourceArgument>& a, const std::vector<SourceArgument>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].variadic != b[i].variadic || a[i].array != b[i].array ||
        LowerName(a[i].type) != LowerName(b[i].type))
      return false;
  }
  return true;
}

// The member an own declaration overrides: same name and, for functions, the same argument types.
ModelMember* FindOverridden(std::vector<ModelMember>& members, bool event, std::u16string_view name,
                            const std::vector<SourceArgument>* arguments) {
  // Events match by name alone, and so do functions when arguments is null. The result points into
  // the vector, so it holds only until the next push_back.
  for (auto& member : members) {
    if (member.event != event || LowerName(member.name) != LowerName(name)) continue;
    if (!event && arguments && !SameArguments(member.arguments, *arguments)) continue;
    return &member;
  }
  return nullptr;
}

// The line break keeps the two parts apart: "ab" with "c" and "a" with "bc" would otherwise give
// the same key. Callers append another line break and the type name to reach one class.
std::u16string EntryKey(std::u16string_view library, std::u16string_view object) {
  return LowerName(library) + u'\n' + LowerName(object);
}

}  // namespace

std::u16string_view EntrySuffixOf(char16_t letter) {
  for (const auto& kind : kObjectKinds)
    if (kind.letter == letter) return kind.suffix;
  // 'd' is kept out of the table because the table drives the search for classes; its entries can
  // still be listed by suffix and converted to a code.
  if (letter == u'd') return u"gto";
  return {};
}

LONG KindCodeOfLetter(char16_t letter) {
  for (const auto& kind : kObjectKinds)
    if (kind.letter == letter) return kind.kind;
  return letter == u'd' ? 16527 : 0;
}

// Not a strict inverse of KindCodeOfLetter: both 1 and 16522 give 'w', and 'w' goes back to 16522.
// An unknown code gives 0.
char16_t LetterOfKindCode(LONG kind) {
  if (kind == 1) return u'w';  // the executable wizard's code of a window
  for (const auto& entry : kObjectKinds)
    if (entry.kind == kind) return entry.letter;
  return kind == 16527 ? u'd' : 0;
}

// ---------------------------------------------------------------------------------------------------------
// Member tables.

void BuildClassTables(SessionModel* session, const MachineModel& machine, ModelClass* cls, const ModelClass* parent) {
  // The parent's tables are copied, so they must be finished first; later changes to the parent
  // would not arrive here. Inherited members come first and keep their positions, which is why an
  // override below replaces its slot instead of being appended. Shared and global variables are
  // not handed down.
  if (parent) {
    cls->members = parent->members;
    for (const auto* list : {&parent->properties, &parent->instance}) {
      auto& target = list == &parent->properties ? cls->properties : cls->instance;
      target = *list;
      for (auto& variable : target) variable.inherited = true;
    }
  }
  const SourceType* type = cls->Type();
  // Without a type in an entry there is nothing of its own to add, and the class keeps just what
  // it inherited.
  if (!type) return;
  // The machine's tables are built without a session, so their names resolve among the machine's
  // own classes first and data types second. The first data type, id 0x4001, becomes handle
  // 0x40014000; an unknown name becomes kNoHandle.
  auto resolve = [&](std::u16string_view name) -> DWORD {
    if (session) return session->ResolveTypeName(cls, name);
    if (const ModelClass* found = machine.FindClass(name)) return found->Handle();
    WORD id = machine.FindType(name);
    return id == kNoClassId ? kNoHandle : MakeHandle(id, kMachineGroup);
  };
  auto makeVariable = [&](std::u16string_view access, const std::u16string& varType, const std::u16string& name,
                          bool array) {
    ModelVariable variable;
    variable.name = name;
    variable.type = varType;
    variable.array = array;
    ApplyVariableAccess(access, &variable);
    variable.typeHandle = resolve(varType);
    return variable;
  };
  for (const auto& property : type->properties) {
    // A property the ancestor has is given a value here, not declared again.
    bool known = std::any_of(cls->properties.begin(), cls->properties.end(), [&](const ModelVariable& v) {
      return LowerName(v.name) == LowerName(property.name);
    });
    if (known) continue;
    ModelVariable variable = makeVariable(u"public", property.type, property.name, property.array);
    // "m_file m_file": the class's own sub-object, not a variable.
    if (LowerName(property.name) == LowerName(property.type)) {
      for (const auto& other : cls->entry->model.types)
        if (LowerName(other.name) == LowerName(property.type) && LowerName(other.parent) == LowerName(cls->name))
          variable.subObject = true;
    }
    cls->properties.push_back(std::move(variable));
  }
  for (const auto& event : type->events) {
    ModelMember* overridden = FindOverridden(cls->members, true, event.name, nullptr);
    // An event declared again replaces the inherited one completely, so declaredBy and line move
    // to this class while the position in the table stays.
    ModelMember member;
    member.event = true;
    member.name = event.name;
    member.arguments = event.arguments;
    member.declaredBy = cls->id;
    member.line = event.line;
    if (overridden) {
      *overridden = std::move(member);
    } else {
      cls->members.push_back(std::move(member));
    }
  }
  const SourceModel& model = cls->entry->model;
  // The entry's variables and functions belong to its global type. Types declared within it get
  // only properties and events from this function.
  if (type->global) {
    for (const auto& variable : model.variables) {
      ModelVariable made = makeVariable(variable.access, variable.type, variable.name, variable.array);
      switch (variable.scope) {
        case VariableScope::Instance: cls->instance.push_back(std::move(made)); break;
        case VariableScope::Shared: cls->shared.push_back(std::move(made)); break;
        case VariableScope::Global: cls->globals.push_back(std::move(made)); break;
      }
    }
    // Prototypes first, so that a body found later finds its declaration and keeps its place.
    for (const auto* scripts : {&model.prototypes, &model.scripts}) {
      for (const auto& script : *scripts) {
        // Event bodies carry an owner and are matched to their class in the last loop.
        if (script.kind == ScriptKind::Event) continue;
        ModelMember* overridden = FindOverridden(cls->members, false, script.name, &script.arguments);
        ModelMember member;
        member.name = script.name;
        member.returnType = script.returnType;
        member.arguments = script.arguments;
        member.throws = script.throws;
        member.access = AccessOf(script.access);
        member.external = !script.externalLibrary.empty();
        member.declaredBy = cls->id;
        member.line = script.line;
        // The position is kept rather than a pointer, since push_back may move the vector's
        // contents.
        size_t index;
        if (overridden) {
          // A body after its own prototype keeps the prototype's line as the declaration.
          if (overridden->declaredBy == cls->id) member.line = overridden->line;
          *overridden = std::move(member);
          index = static_cast<size_t>(overridden - cls->members.data());
        } else {
          cls->members.push_back(std::move(member));
          index = cls->members.size() - 1;
        }
        // A prototype makes a member but no script entry, so the scripts table lists just what has
        // a body in this class.
        if (!script.prototype) cls->scripts.push_back({static_cast<WORD>(index), script.line, script.endLine});
      }
    }
  }
  // Runs for nested types too: the entry holds the event scripts of all its types in one list, and
  // the owner name picks those of this class.
  for (const auto& script : model.scripts) {
    if (script.kind != ScriptKind::Event || LowerName(script.owner) != LowerName(cls->name)) continue;
    ModelMember* member = FindOverridden(cls->members, true, script.name, nullptr);
    // A script for an event that neither this class nor its ancestors declare still needs a member
    // to refer to, so one is made without arguments.
    if (!member) {
      ModelMember made;
      made.event = true;
      made.name = script.name;
      made.declaredBy = cls->id;
      made.line = script.line;
      cls->members.push_back(std::move(made));
      member = &cls->members.back();
    }
    // For an inherited event that is only scripted here, declaredBy stays with the ancestor. This
    // entry is then the sole sign that the class has a body for it.
    cls->scripts.push_back({static_cast<WORD>(member - cls->members.data()), script.line, script.endLine});
  }
}

// ---------------------------------------------------------------------------------------------------------
// The machine.

namespace {

// The lines (1-based) that follow a block of comment lines holding "// qx_hidden": the machine's source marks
// so what it declares for its own use.
std::vector<bool> HiddenLinesOf(std::u16string_view source) {
  // Slot 0 is a filler so that line numbers index directly. For the lines "// qx_hidden", "//
  // note", "foo", "bar" the result is false, false, true, true, false: further comment lines keep
  // the mark, and the first other line, even a blank one, is the last to carry it.
  std::vector<bool> hidden{false};
  bool marked = false;
  while (!source.empty()) {
    size_t end = source.find(u'\n');
    std::u16string_view line = source.substr(0, end);
    // The last line may lack a line break. Without the test, npos + 1 would wrap to 0 and the same
    // text would be read again forever.
    source = end == std::u16string_view::npos ? std::u16string_view{} : source.substr(end + 1);
    while (!line.empty() && (line.back() == u'\r' || line.back() == u' ')) line.remove_suffix(1);
    while (!line.empty() && line.front() == u' ') line.remove_prefix(1);
    hidden.push_back(marked);
    bool comment = line.substr(0, 2) == u"//";
    if (!comment) {
      marked = false;
    } else if (line == u"// qx_hidden") {
      marked = true;
    }
  }
  return hidden;
}

bool IsHiddenLine(const std::vector<bool>& hidden, int line) {
  return line > 0 && static_cast<size_t>(line) < hidden.size() && hidden[static_cast<size_t>(line)];
}

// Marks the properties and members the class itself declares under "// qx_hidden".
void MarkHiddenMembers(ModelClass* cls) {
  const SourceType* type = cls->Type();
  // Session classes have no machineSource and are left alone.
  if (!type || !cls->machineSource) return;
  std::vector<bool> hidden = HiddenLinesOf(cls->machineSource);
  for (const auto& property : type->properties) {
    if (!IsHiddenLine(hidden, property.line)) continue;
    // Inherited properties are passed over because their line numbers belong to another source; a
    // mark they got in their own class came along with the copy.
    for (auto& variable : cls->properties)
      if (!variable.inherited && LowerName(variable.name) == LowerName(property.name)) variable.hidden = true;
  }
  for (auto& member : cls->members)
    if (member.declaredBy == cls->id && IsHiddenLine(hidden, member.line)) member.hidden = true;
}

}  // namespace

// Fills the machine model in passes: classes, then data types and enumerations, then member
// tables. The tables come last because a property may name a type that is registered after its
// class.
class ModelBuilder {
 public:
  static void Build(MachineModel* machine) {
    for (const SystemClassDef& def : SystemClasses()) {
      SourceModel model;
      SourceError error;
      // The machine's sources are ours: one that does not parse is a fault of this module, caught by its tests.
      if (!ParseSource(def.source, {}, &model, &error) || model.types.empty()) continue;
      auto cls = std::make_unique<ModelClass>();
      cls->id = def.id;
      cls->group = kMachineGroup;
      cls->library = kVmOwnLibrary;
      cls->object = def.name;
      cls->name = def.name;
      cls->ancestor = def.ancestor ? def.ancestor : u"";
      auto entry = std::make_shared<CompiledEntry>();
      entry->model = std::move(model);
      cls->entry = std::move(entry);
      cls->typeIndex = 0;
      cls->machineSource = def.source;
      machine->m_byName[LowerName(def.name)] = def.id;
      // The raw pointer stays good after the move on the next line, as only ownership passes to
      // the map and the object itself does not move.
      machine->m_ordered.push_back(cls.get());
      machine->m_classes[def.id] = std::move(cls);
    }
    // Data types are numbered by their place in the list: the first gets 0x4001, the second
    // 0x4002. Reordering or inserting names therefore changes the ids and handles of those that
    // follow.
    WORD typeId = kFirstMachineId + 1;
    for (const char16_t* name : SystemDataTypes()) {
      // emplace leaves a name already present alone, so a class registered above keeps its name
      // against a data type. The id is used up and named either way.
      machine->m_byName.emplace(LowerName(name), typeId);
      machine->m_typeNames[typeId++] = name;
    }
    for (const SystemEnumDef& def : SystemEnumerations()) {
      MachineModel::Enumeration enumeration{def.id, def.name, {}};
      // The value list ends with a null pointer, and a null list gives an enumeration without
      // values.
      for (const char16_t* const* value = def.values; value && *value; ++value) enumeration.values.emplace_back(*value);
      machine->m_byName.emplace(LowerName(def.name), def.id);
      machine->m_typeNames[def.id] = def.name;
      machine->m_enumerations.push_back(std::move(enumeration));
    }
    // Ancestors first, so that each class starts from its ancestor's finished tables.
    std::set<WORD> done;
    for (const ModelClass* cls : machine->m_ordered) BuildWithAncestors(machine, cls->id, &done, 0);
  }

 private:
  static void BuildWithAncestors(MachineModel* machine, WORD id, std::set<WORD>* done, int depth) {
    auto found = machine->m_classes.find(id);
    // An id enters the done set only after its ancestors are built, so the set cannot stop a
    // circular ancestry by itself; the depth limit bounds the recursion.
    if (found == machine->m_classes.end() || done->count(id) || depth > 64) return;
    ModelClass* cls = found->second.get();
    const ModelClass* parent = nullptr;
    cls->parentKnown = true;
    // The value for "no ancestor" is 0xC0000000. With a machine ancestor the low word holds its
    // id, so a parent with id 0x407D gives 0xC000407D.
    cls->parent = MakeHandle(kChainWord, 0);
    if (!cls->ancestor.empty()) {
      auto ancestor = machine->m_byName.find(LowerName(cls->ancestor));
      if (ancestor != machine->m_byName.end() && machine->m_classes.count(ancestor->second)) {
        BuildWithAncestors(machine, ancestor->second, done, depth + 1);
        parent = machine->m_classes[ancestor->second].get();
        cls->parent = MakeHandle(kChainWord, parent->id);
      }
    }
    done->insert(id);
    // Passing no session keeps name resolution within the machine model. Hidden marks follow,
    // since they need the finished tables, and they must be set before a descendant copies them.
    BuildClassTables(nullptr, *machine, cls, parent);
    MarkHiddenMembers(cls);
    cls->tablesBuilt = true;
    // Ids from 0x407D to 0x413F, that is 16509 to 16703, serve as their own kind code; the codes
    // in kObjectKinds lie in this range. Other machine classes share 16508.
    cls->kind = (cls->id >= 0x407D && cls->id <= 0x413F) ? cls->id : 16508;
  }
};

MachineModel::MachineModel() { ModelBuilder::Build(this); }

const MachineModel& MachineModel::Get() {
  // The language lets one thread run this initialisation while others wait for it. Afterwards the
  // model is reachable only as const.
  static const MachineModel* machine = new MachineModel;  // shared by every session, never freed
  return *machine;
}

const ModelClass* MachineModel::Class(WORD id) const {
  auto found = m_classes.find(id);
  return found == m_classes.end() ? nullptr : found->second.get();
}

const ModelClass* MachineModel::FindClass(std::u16string_view name) const {
  auto found = m_byName.find(name);
  return found == m_byName.end() ? nullptr : Class(found->second);
}

// Classes share the name map with data types and enumerations, so a class name is turned away
// here. FindClass does the reverse: a data type's id is not among the classes and gives null.
WORD MachineModel::FindType(std::u16string_view name) const {
  auto found = m_byName.find(name);
  if (found == m_byName.end() || m_classes.count(found->second)) return kNoClassId;
  return found->second;
}

const char16_t* MachineModel::TypeName(WORD id) const {
  auto found = m_typeNames.find(id);
  return found == m_typeNames.end() ? nullptr : found->second.c_str();
}

const MachineModel::Enumeration* MachineModel::FindEnumeration(WORD id) const {
  for (const auto& enumeration : m_enumerations)
    if (enumeration.id == id) return &enumeration;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// A session's classes.

namespace {

// Given the model, not the session: a caller may have freed the session's record by then.
void DropModelAtPoolEnd(void* data) { delete static_cast<SessionModel*>(data); }

}  // namespace

// The session's pointer is set only once the pool has accepted the clean-up call, so a set pointer
// implies a registered one. After a failure nothing is stored, and the next call tries again.
SessionModel* SessionModel::Of(VmSessionRecord* session) {
  if (!session) return nullptr;
  if (!session->model) {
    auto* model = new (std::nothrow) SessionModel(session);
    if (!model) return nullptr;
    // A caller may free the record without a reset; the pool's end still releases the model.
    if (!ShrHeapAtDestroy(session->pool, DropModelAtPoolEnd, model)) {
      delete model;
      return nullptr;
    }
    session->model = model;
  }
  return session->model;
}

void SessionModel::Drop(VmSessionRecord* session) {
  if (!session || !session->model) return;
  // The clean-up call must be withdrawn before the delete, or the pool's end would delete the
  // model a second time. Class pointers and kept texts handed out by the model end here too.
  ShrHeapCancelAtDestroy(session->pool, DropModelAtPoolEnd, session->model);
  delete session->model;
  session->model = nullptr;
}

const ModelClass* SessionModel::Class(WORD id) {
  // The id ranges do not overlap: 1 to 0x3FFF index the session's classes, and 0x4000 to 0xBFFF
  // belong to the machine.
  if (IsMachineId(id)) return MachineModel::Get().Class(id);
  if (id == 0 || id >= m_classes.size()) return nullptr;
  return m_classes[id].get();
}

const ModelClass* SessionModel::ClassOf(DWORD idOrHandle) {
  // A bare id or a handle; a handle whose high word marks the machine names the machine class in its low word.
  WORD high = HighWord(idOrHandle);
  // Examples: 0xC000407D and 0x407D4000 both name machine class 0x407D, 0x00050003 names session
  // class 5 of group 3, and a bare 5 names the same class.
  if (high == kChainWord) return MachineModel::Get().Class(LowWord(idOrHandle));
  return Class(high ? high : LowWord(idOrHandle));
}

ModelClass* SessionModel::NewClass() {
  // A class's id is its index, starting at 1 because slot 0 is taken. The check stops at id
  // 0x3FFF, just below the machine's ids. Classes are held by pointer, so their addresses survive
  // the growth of the vector.
  if (m_classes.size() > kLastSessionId) return nullptr;
  m_classes.push_back(std::make_unique<ModelClass>());
  ModelClass* cls = m_classes.back().get();
  cls->id = static_cast<WORD>(m_classes.size() - 1);
  return cls;
}

const ModelClass* SessionModel::AddEntryClasses(const std::u16string& library, std::u16string_view object,
                                                char16_t letter, std::shared_ptr<const CompiledEntry> entry) {
  const SourceModel& model = entry->model;
  // The object's class is the entry's global type named after it, else its first global type.
  int objectType = -1;
  for (size_t i = 0; i < model.types.size(); ++i) {
    if (!model.types[i].global) continue;
    // The first global type is taken provisionally and replaced when a later one bears the
    // object's name. For the object w_main with global types s_a and w_main, the choice moves from
    // 0 to 1.
    if (objectType < 0 || LowerName(model.types[i].name) == LowerName(object)) objectType = static_cast<int>(i);
  }
  if (objectType < 0) return nullptr;
  // 0 means that a type has no class, which the linking step below uses to skip it.
  std::vector<WORD> ids(model.types.size(), 0);
  // The object's class first: its id is the group of the others.
  std::vector<size_t> order{static_cast<size_t>(objectType)};
  for (size_t i = 0; i < model.types.size(); ++i)
    if (static_cast<int>(i) != objectType) order.push_back(i);
  WORD group = 0;
  for (size_t i : order) {
    const SourceType& type = model.types[i];
    std::u16string key = EntryKey(library, object) + u'\n' + LowerName(type.name);
    auto known = m_byKey.find(key);
    // A type loaded before keeps its class and id, so handles already given out go on naming the
    // same class.
    if (known != m_byKey.end()) {
      ids[i] = known->second;
      if (!group) group = known->second;
      continue;
    }
    ModelClass* cls = NewClass();
    // When the ids run out, the remaining types stay without a class. The object's own class was
    // tried first, so it has the best chance of an id.
    if (!cls) break;
    if (!group) group = cls->id;
    cls->group = group;
    cls->entryKind = letter;
    cls->library = library;
    cls->object = std::u16string(object);
    cls->name = type.name;
    cls->ancestor = type.ancestor;
    // Each class shares ownership of the entry, which keeps the type that Type() points to alive
    // as long as the class.
    cls->entry = entry;
    cls->typeIndex = static_cast<int>(i);
    ids[i] = cls->id;
    m_byKey.emplace(std::move(key), cls->id);
  }
  // Containers and children by the "within" names of the same entry.
  for (size_t i = 0; i < model.types.size(); ++i) {
    if (!ids[i] || model.types[i].parent.empty()) continue;
    for (size_t j = 0; j < model.types.size(); ++j) {
      if (ids[j] && LowerName(model.types[j].name) == LowerName(model.types[i].parent)) {
        ModelClass* child = m_classes[ids[i]].get();
        // A container already set means the child is in that container's list too; adding it again
        // would list it twice.
        if (child->container) break;  // known from an earlier load
        child->container = ids[j];
        m_classes[ids[j]]->children.push_back(ids[i]);
        break;
      }
    }
  }
  return ids[objectType] ? m_classes[ids[objectType]].get() : nullptr;
}

SessionModel::EntryState SessionModel::LoadObject(std::u16string_view library, std::u16string_view object,
                                                  char16_t letter, const ModelClass** found) {
  *found = nullptr;
  std::u16string path(library);
  // Known already: the object's class by its key.
  std::u16string objectKey = EntryKey(path, object) + u'\n' + LowerName(object);
  auto known = m_byKey.find(objectKey);
  if (known != m_byKey.end()) {
    const ModelClass* cls = m_classes[known->second].get();
    if (!letter || cls->entryKind == letter) {
      *found = cls;
      return EntryState::Found;
    }
  }
  // A run keeps the library open for the next object; else it is opened for this one.
  EntryRun* run = EntryRun::Of(m_session);
  HLIBRARY file = run ? run->Reader(path)
                      : ShrLibraryOpen(m_session->pool, path.c_str(), SHR_LIBRARY_READ, 0);
  // A library that cannot be opened counts as not holding the object, so a search along the list
  // goes on to the next one.
  if (!file) return EntryState::Absent;
  EntryState state = EntryState::Absent;
  // The first suffix present in the library decides: with any kind allowed, w_main is looked for
  // as w_main.win, then w_main.udo, and so on down the table.
  for (const auto& kind : kObjectKinds) {
    if (letter && kind.letter != letter) continue;
    std::u16string name = std::u16string(object) + u'.' + std::u16string(kind.suffix);
    if (ShrEntryFind(file, name.c_str()) != 0) continue;
    std::string bytes;
    auto entry = std::make_shared<CompiledEntry>();
    // Assumes damage until the entry is read, decoded and yields a class, so that each failing
    // step leaves the right answer behind.
    state = EntryState::Damaged;
    if (ReadLibraryEntry(file, name.c_str(), &bytes) && DecodeCompiledEntry(bytes.data(), bytes.size(), entry.get())) {
      *found = AddEntryClasses(path, object, kind.letter, std::move(entry));
      if (*found) state = EntryState::Found;
    }
    break;
  }
  // A reader obtained from a run stays with the run; only a library opened here is closed here.
  if (!run) ShrLibraryClose(file);
  return state;
}

const ModelClass* SessionModel::FindObject(std::u16string_view library, std::u16string_view object,
                                           char16_t letter) {
  if (object.empty()) return nullptr;
  const ModelClass* found = nullptr;
  // A named library bypasses the name cache, and the caller gets null for an absent and for a
  // damaged entry alike.
  if (!library.empty()) {
    LoadObject(library, object, letter, &found);
    return found;
  }
  // The first character records the kind asked for: W_Main gives "ww_main" for 'w' and "*w_main"
  // for any kind. The answers can differ, so they are cached apart.
  std::u16string cacheKey = std::u16string(1, letter ? letter : u'*') + LowerName(object);
  auto cached = m_objectByName.find(cacheKey);
  if (cached != m_objectByName.end()) return cached->second == kNoClassId ? nullptr : Class(cached->second);
  // The first library of the list that holds the object decides, even when its compiled entry is damaged.
  for (LONG i = 0; i < m_session->libraryCount; ++i) {
    EntryState state = LoadObject(m_session->libraries[i], object, letter, &found);
    if (state != EntryState::Absent) break;
  }
  // Misses are stored as well, so an unknown name costs one pass over the libraries. The answer
  // then holds until the model is dropped.
  m_objectByName.emplace(std::move(cacheKey), found ? found->id : kNoClassId);
  return found;
}

DWORD SessionModel::ResolveTypeName(const ModelClass* from, std::u16string_view name) {
  // "w_main`cb_ok" splits into the class w_main and the item cb_ok. Without the mark, find gives
  // npos and the whole name is the class name.
  std::u16string_view className = name.substr(0, name.find(u'`'));
  std::u16string_view item = className.size() < name.size() ? name.substr(className.size() + 1) : u"";
  const ModelClass* found = nullptr;
  // A class of the same entry, then an object class along the list, then the machine's.
  if (from && from->entry && !from->library.empty() && !IsMachineId(from->id)) {
    auto key = m_byKey.find(EntryKey(from->library, from->object) + u'\n' + LowerName(className));
    if (key != m_byKey.end()) found = Class(key->second);
  }
  // A session's object is tried before a machine class of the same name and so takes its place.
  // Names used by a machine class skip this step, which keeps session objects out of its
  // resolution.
  if (!found && !IsMachineId(from ? from->id : 0)) found = FindObject({}, className, 0);
  if (!found) found = MachineModel::Get().FindClass(className);
  if (found && !item.empty()) {
    // "A`item": the class declared within A (or within its ancestors) under that name.
    const ModelClass* owner = found;
    found = nullptr;
    for (int depth = 0; owner && !found && depth < 64; ++depth) {
      for (WORD child : owner->children) {
        const ModelClass* candidate = Class(child);
        if (candidate && LowerName(candidate->name) == LowerName(item)) found = candidate;
      }
      DWORD parent = Parent(owner);
      // A parent with the chain word is either none or a machine class, and the walk ends there.
      // The depth limit covers a circular ancestry.
      owner = HighWord(parent) == kChainWord ? nullptr : ClassOf(parent);
    }
  }
  if (found) return found->Handle();
  if (item.empty()) {
    WORD type = MachineModel::Get().FindType(className);
    if (type != kNoClassId) return MakeHandle(type, kMachineGroup);
  }
  // A name nothing declares still has a name to show.
  std::u16string key = LowerName(name);
  auto named = m_namedTypes.find(key);
  if (named != m_namedTypes.end()) return Class(named->second)->Handle();
  // This class has no entry, so its kind is 0. Marking parent and tables as done makes Parent and
  // WithTables return at once, and the map above gives the same handle each time the name is asked
  // for.
  ModelClass* cls = NewClass();
  if (!cls) return kNoHandle;
  cls->group = cls->id;
  cls->name = std::u16string(name);
  cls->parentKnown = true;
  cls->tablesBuilt = true;
  m_namedTypes.emplace(std::move(key), cls->id);
  return cls->Handle();
}

DWORD SessionModel::Parent(const ModelClass* cls) {
  if (!cls) return kNoHandle;
  if (cls->parentKnown) return cls->parent;
  auto* own = const_cast<ModelClass*>(cls);
  // Set before the name is resolved, because resolving "A`item" asks for the parents of other
  // classes and can come back to this one. It then finds "no ancestor" instead of recursing.
  own->parentKnown = true;
  own->parent = MakeHandle(kChainWord, 0);
  if (cls->ancestor.empty()) return cls->parent;
  DWORD parent = ResolveTypeName(cls, cls->ancestor);
  const ModelClass* ancestor = ClassOf(parent);
  // Names that lead to no class, to the class itself or to a class without an entry leave the
  // chain ended here.
  if (!ancestor || ancestor == cls || !ancestor->entry) return cls->parent;
  // A machine ancestor is rewritten from the handle form 0x407D4000 to 0xC000407D, so that callers
  // can recognise the end of the session's part of the chain by its high word.
  own->parent = IsMachineId(ancestor->id) ? MakeHandle(kChainWord, ancestor->id) : parent;
  return own->parent;
}

ModelClass* SessionModel::WithTables(const ModelClass* cls) {
  if (!cls) return nullptr;
  auto* own = const_cast<ModelClass*>(cls);
  if (own->tablesBuilt || IsMachineId(own->id)) return own;
  if (own->building) return nullptr;  // an ancestry cycle across entries
  own->building = true;
  const ModelClass* parent = ClassOf(Parent(own));
  // Null if the ancestor is itself being built further up the call chain; the class then gets just
  // its own declarations.
  const ModelClass* parentTables = parent ? WithTables(parent) : nullptr;
  // Resolving variable types here can load more entries and add classes. The pointer to this class
  // stays valid because the vector holds pointers.
  BuildClassTables(this, MachineModel::Get(), own, parentTables);
  own->building = false;
  own->tablesBuilt = true;
  return own;
}

LONG SessionModel::KindOf(const ModelClass* cls) {
  if (!cls) return 0;
  if (IsMachineId(cls->id)) return cls->kind;
  // 0 also stands for "not worked out yet", so a class without an entry passes through here on
  // each call and gets 0 again at the end.
  if (cls->kind) return cls->kind;
  LONG kind = 16508;
  if (!cls->container && cls->entryKind) {
    kind = KindCodeOfLetter(cls->entryKind);
  } else if (cls->entry) {
    // A class declared within another takes the kind of what it derives from.
    const ModelClass* at = cls;
    // Climbs until it meets a machine class, whose kind is taken, or an object's own class, whose
    // entry letter decides. If the chain ends without either, 16508 remains.
    for (int depth = 0; depth < 64; ++depth) {
      DWORD parent = Parent(at);
      if (HighWord(parent) == kChainWord) {
        if (const ModelClass* machine = MachineModel::Get().Class(LowWord(parent))) kind = machine->kind;
        break;
      }
      at = ClassOf(parent);
      if (!at) break;
      if (!at->container && at->entryKind) {
        kind = KindCodeOfLetter(at->entryKind);
        break;
      }
    }
  } else {
    return 0;
  }
  const_cast<ModelClass*>(cls)->kind = kind;
  return kind;
}

std::vector<std::u16string> SessionModel::ListObjectNames(char16_t letter) {
  std::vector<std::u16string> names;
  std::u16string_view suffix = EntrySuffixOf(letter);
  if (suffix.empty()) return names;
  struct Collect {
    std::u16string_view suffix;
    std::vector<std::u16string>* names;
  } collect{suffix, &names};
  // A name held by several libraries is returned once for each; AllObjectClasses removes the
  // repeats.
  for (LONG i = 0; i < m_session->libraryCount; ++i) {
    HLIBRARY file = ShrLibraryOpen(m_session->pool, m_session->libraries[i], SHR_LIBRARY_READ, 0);
    if (!file) continue;
    ShrLibraryListEntries(
        file, u"^.*$",
        [](const ShrEntryListRecord* record, void* context) -> int {
          auto* c = static_cast<Collect*>(context);
          std::u16string_view name = record->name ? record->name : u"";
          // The last dot separates the suffix, so "a.b.win" gives the name "a.b". An entry with
          // nothing before the dot is skipped.
          size_t dot = name.rfind(u'.');
          if (dot != std::u16string_view::npos && dot > 0 && SourceWordIs(name.substr(dot + 1), c->suffix))
            c->names->emplace_back(name.substr(0, dot));
          return 0;
        },
        &collect);
    ShrLibraryClose(file);
  }
  return names;
}

std::vector<const ModelClass*> SessionModel::AllObjectClasses(char16_t letter) {
  std::vector<const ModelClass*> classes;
  std::set<std::u16string> seen;
  for (const auto& kind : kObjectKinds) {
    if (letter && kind.letter != letter) continue;
    for (const auto& name : ListObjectNames(kind.letter)) {
      // The set spans all kinds, so a name that occurs as two kinds is looked up and returned
      // once.
      if (!seen.insert(LowerName(name)).second) continue;
      if (const ModelClass* cls = FindObject({}, name, 0)) classes.push_back(cls);
    }
  }
  return classes;
}

const char16_t* SessionModel::Keep(const std::u16string& key, const std::u16string& text) {
  // The map does not move its strings as it grows, so pointers for other keys stay valid. Storing
  // again under the same key replaces the text, and the earlier pointer for that key must not be
  // used any more.
  return m_texts.insert_or_assign(key, text).first->second.c_str();
}

const char16_t* SessionModel::Kept(const std::u16string& key) const {
  auto found = m_texts.find(key);
  return found == m_texts.end() ? nullptr : found->second.c_str();
}

const std::u16string& SessionModel::SourceOf(const ModelClass* cls) {
  static const std::u16string kEmpty;
  if (!cls) return kEmpty;
  // The key stops at the object, so all classes of one entry share a single copy of its source.
  std::u16string key = EntryKey(cls->library, cls->object);
  auto found = m_sources.find(key);
  if (found != m_sources.end()) return found->second;
  std::u16string text;
  if (cls->machineSource) {
    text = cls->machineSource;
  } else if (cls->entryKind) {
    HLIBRARY file = ShrLibraryOpen(m_session->pool, cls->library.c_str(), SHR_LIBRARY_READ, 0);
    std::string bytes;
    // The source lies beside the compiled entry under ".sr" and the kind letter: w_main of kind
    // 'w' is read from w_main.srw.
    std::u16string name = cls->object + u".sr" + std::u16string(1, cls->entryKind);
    if (file && ReadLibraryEntry(file, name.c_str(), &bytes)) {
      // Two bytes make one character, and an odd last byte is dropped: 7 bytes give 3 characters.
      text.resize(bytes.size() / 2);
      std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(text.size() * 2),
                reinterpret_cast<char*>(text.data()));
      if (!text.empty() && text.back() == u'\0') text.pop_back();
    }
    if (file) ShrLibraryClose(file);
  }
  // An empty text is stored after a failed read too, so the library is not opened again for it.
  // The reference stays valid while other sources are added.
  return m_sources.emplace(std::move(key), std::move(text)).first->second;
}

}  // namespace qxvm
