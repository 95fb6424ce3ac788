// class_model.h - the classes of a session: those its libraries' compiled entries declare, and the machine's
// own, with their members as the queries answer them.
#pragma once

#include <qxshr190.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "source/compiled_entry.h"
#include "source/vm_session.h"

namespace qxvm {

constexpr WORD kNoClassId = 0xFFFF;
constexpr WORD kMachineGroup = 0x4000;
constexpr WORD kFirstMachineId = 0x4000;
constexpr WORD kLastSessionId = 0x3FFF;
constexpr WORD kChainWord = 0xC000;
constexpr DWORD kNoHandle = 0xC000FFFFu;

inline DWORD MakeHandle(WORD id, WORD group) { return (static_cast<DWORD>(id) << 16) | group; }
inline WORD HighWord(DWORD value) { return static_cast<WORD>(value >> 16); }
inline WORD LowWord(DWORD value) { return static_cast<WORD>(value & 0xFFFF); }
inline bool IsMachineId(WORD id) { return id >= kFirstMachineId && id < kChainWord; }

struct ModelMember {
  bool event = false;
  std::u16string name;
  std::u16string returnType;  // empty: none
  std::vector<SourceArgument> arguments;
  std::vector<std::u16string> throws;
  int access = 0;  // 0 public, 1 private, 2 protected
  bool external = false;
  bool hidden = false;           // the machine's own: kept from the lists a person reads
  WORD declaredBy = kNoClassId;  // the class whose source declares it, the latest along the chain
  int line = 0;                  // its declaring line there
};

struct ModelVariable {
  std::u16string name;
  std::u16string type;
  DWORD typeHandle = kNoHandle;
  bool array = false;
  int access = 0;
  int readAccess = 0;
  int writeAccess = 0;
  bool inherited = false;
  bool subObject = false;  // named like its type, which is a sub-object of the class
  bool hidden = false;     // the machine's own: kept from the Properties a person reads
};

struct ModelScript {
  WORD member;
  int line;
  int endLine;
};

struct ModelClass {
  WORD id = kNoClassId;
  WORD group = kNoClassId;
  WORD container = 0;        // the class it is declared within; 0 for none
  LONG kind = 0;             // its object kind code; 0 for a name no library declares
  char16_t entryKind = 0;    // the kind letter of its entry; 0 for the machine's classes
  std::u16string library;    // the library's path; "qxvm190.dll" for the machine's classes
  std::u16string object;     // the object (entry) that declares it
  std::u16string name;
  std::u16string ancestor;   // as written
  std::shared_ptr<const CompiledEntry> entry;
  int typeIndex = -1;        // its type in entry->model
  const char16_t* machineSource = nullptr;  // the machine's classes: their source text

  // Derived on first use.
  bool parentKnown = false;
  DWORD parent = kNoHandle;
  bool tablesBuilt = false;
  bool building = false;
  std::vector<ModelMember> members;
  std::vector<ModelVariable> properties, instance, shared, globals;
  std::vector<ModelScript> scripts;  // members scripted in this class
  std::vector<WORD> children;        // classes declared within it, in source order

  const SourceType* Type() const { return entry && typeIndex >= 0 ? &entry->model.types[typeIndex] : nullptr; }
  DWORD Handle() const { return MakeHandle(id, group); }
};

// The machine's own classes, data types and enumerated types; built once, never changed.
class MachineModel {
 public:
  static const MachineModel& Get();
  const ModelClass* Class(WORD id) const;
  const ModelClass* FindClass(std::u16string_view name) const;
  const std::vector<const ModelClass*>& Classes() const { return m_ordered; }
  // Data types and enumerated types: their names by id, and ids by name; kNoClassId when unknown.
  WORD FindType(std::u16string_view name) const;
  const char16_t* TypeName(WORD id) const;
  struct Enumeration {
    WORD id;
    std::u16string name;
    std::vector<std::u16string> values;
  };
  const std::vector<Enumeration>& Enumerations() const { return m_enumerations; }
  const Enumeration* FindEnumeration(WORD id) const;

 private:
  MachineModel();
  std::unordered_map<WORD, std::unique_ptr<ModelClass>> m_classes;
  std::vector<const ModelClass*> m_ordered;
  // Classes, data types and enumerations, by lower-case name; asked with a name of any case.
  std::unordered_map<std::u16string, WORD, SourceNameHash, SourceNameEqual> m_byName;
  std::unordered_map<WORD, std::u16string> m_typeNames;
  std::vector<Enumeration> m_enumerations;
  friend class ModelBuilder;
};

// What one session derived from its libraries. Made on first need, dropped by a reset.
class SessionModel {
 public:
  explicit SessionModel(VmSessionRecord* session) : m_session(session) {}

  // The session's model, made when missing; null without memory.
  static SessionModel* Of(VmSessionRecord* session);
  static void Drop(VmSessionRecord* session);

  // A class by id: the session's and the machine's.
  const ModelClass* Class(WORD id);
  const ModelClass* ClassOf(DWORD idOrHandle);
  // The class of an object in one library (null: along the list, the first library that holds it deciding).
  // letter narrows to one entry kind (0: any).
  const ModelClass* FindObject(std::u16string_view library, std::u16string_view object, char16_t letter);
  // A type name as a handle: a class declared beside `from` (or within it), an object class along the list,
  // a machine class, data type or enumerated type; a name nothing declares gets a class of its own.
  DWORD ResolveTypeName(const ModelClass* from, std::u16string_view name);
  DWORD Parent(const ModelClass* cls);
  // Builds the member and variable tables of a class and its ancestors.
  ModelClass* WithTables(const ModelClass* cls);
  LONG KindOf(const ModelClass* cls);
  // Every object class of the list (first library wins per name), of one entry kind letter or all (0).
  std::vector<const ModelClass*> AllObjectClasses(char16_t letter);
  // The object names of every entry of one kind in each library of the list.
  std::vector<std::u16string> ListObjectNames(char16_t letter);
  // The session's text for a key, made once; stays valid until the model goes.
  const char16_t* Keep(const std::u16string& key, const std::u16string& text);
  const char16_t* Kept(const std::u16string& key) const;
  // The source text of a class's entry, read on demand; empty when unreadable.
  const std::u16string& SourceOf(const ModelClass* cls);

  VmSessionRecord* Session() const { return m_session; }

 private:
  enum class EntryState { Absent, Found, Damaged };
  EntryState LoadObject(std::u16string_view library, std::u16string_view object, char16_t letter,
                        const ModelClass** found);
  const ModelClass* AddEntryClasses(const std::u16string& library, std::u16string_view object, char16_t letter,
                                    std::shared_ptr<const CompiledEntry> entry);
  ModelClass* NewClass();
  void BuildTables(ModelClass* cls);

  VmSessionRecord* m_session;
  std::vector<std::unique_ptr<ModelClass>> m_classes{1};  // id 0 stays empty
  std::unordered_map<std::u16string, WORD> m_byKey;        // library \n object \n name, lower case
  std::unordered_map<std::u16string, WORD> m_objectByName;  // object along the list: its class, or none
  std::unordered_map<std::u16string, WORD> m_namedTypes;
  std::unordered_map<std::u16string, std::u16string> m_texts;
  std::unordered_map<std::u16string, std::u16string> m_sources;
};

// Member tables shared by both models.
void BuildClassTables(SessionModel* session, const MachineModel& machine, ModelClass* cls, const ModelClass* parent);

std::u16string LowerName(std::u16string_view name);
// The entry suffix of a kind letter ("win" for 'w'); empty for other letters.
std::u16string_view EntrySuffixOf(char16_t letter);
LONG KindCodeOfLetter(char16_t letter);
char16_t LetterOfKindCode(LONG kind);

}  // namespace qxvm
