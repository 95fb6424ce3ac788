// entry_operations.h - the objects of libraries deleted, copied and moved whole, and objects' sources rewritten
// without some of their declarations. Each answers 0 or the Windows error that tells why it changed nothing.
#pragma once

#include <qxshr190.h>

#include <string>
#include <string_view>

#include "source/entry_source_edit.h"
#include "source/vm_session.h"

namespace qxvm {

// The entries of one object.
struct ObjectEntries {
  std::u16string object;
  char16_t letter = 0;
  std::u16string source;    // "w_main.srw"
  std::u16string compiled;  // "w_main.win"
  std::u16string binary;    // "w_main.bin"
};
// From an object name and a kind letter; false for a letter without entries of its own.
bool ObjectEntriesOf(std::u16string_view object, char16_t letter, ObjectEntries* entries);
// From an entry name: the compiled entry's ("w_main.win") or the source's ("w_main.srw").
bool ObjectEntriesOfEntry(std::u16string_view entry, ObjectEntries* entries);

// The object's source text in the library; false when it is missing or unreadable.
bool ReadObjectSource(std::u16string_view library, const ObjectEntries& entries, StoredSource* source);
// Writes the source over the object's source entry and compiles it against the session (its list, the library
// written and the machine), in one transaction of the library; then the session's classes are dropped.
DWORD RewriteObjectSource(VmSessionRecord* session, std::u16string_view library, const ObjectEntries& entries,
                          const StoredSource& source);

// In a run of the session (which may be null) the library is the run's.
DWORD DeleteObjectEntries(VmSessionRecord* session, std::u16string_view library, const ObjectEntries& entries);
DWORD DeleteDeclaredStructure(VmSessionRecord* session, DWORD handle);
DWORD DeleteDeclaredFunction(VmSessionRecord* session, DWORD group, WORD index);
DWORD TransferObject(VmSessionRecord* session, std::u16string_view entry, std::u16string_view from,
                     std::u16string_view to, bool move);

}  // namespace qxvm
