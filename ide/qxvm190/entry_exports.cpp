// entry_exports.cpp - deleting, copying and moving objects and their members, and menus' inherited items.
#include <new>
#include <string>

#include "qxvm190.h"
#include "source/class_model.h"
#include "source/entry_menu_inheritance.h"
#include "source/entry_operations.h"
#include "source/entry_run.h"

using qxvm::VmSessionFromHandle;

namespace {

// The answer of an operation that gives a Windows error: 1 for none, else 0 with the error set. Nothing the
// standard library throws crosses the module's boundary.
template <typename Body>
LONG GuardedEntryChange(Body body) {
  DWORD error;
  try {
    error = body();
  } catch (const std::bad_alloc&) {
    error = ERROR_NOT_ENOUGH_MEMORY;
  }
  // Both ways of failing meet here, so a returned error and a failed allocation look alike to the
  // caller.
  if (error) {
    SetLastError(error);
    return 0;
  }
  return 1;
}

// A menu's object name from an object name or its entry name; empty when the entry is of another kind.
std::u16string MenuObjectOf(LPCWSTR name) {
  // A name without a dot is taken as the object name unchecked, whatever its kind: "w_main" comes
  // back as it is. Only a name with a dot is parsed, and there a letter other than "m" gives the
  // empty string, which callers treat as no menu.
  std::u16string_view given = text::View(name);
  if (given.find(u'.') == std::u16string_view::npos) return std::u16string(given);
  qxvm::ObjectEntries entries;
  return qxvm::ObjectEntriesOfEntry(given, &entries) && entries.letter == u'm' ? entries.object : std::u16string();
}

}  // namespace

QXVMAPI LONG VmDeleteObject(void* session, LPCWSTR library, LPCWSTR name, LONG kind) {
  return GuardedEntryChange([&]() -> DWORD {
    char16_t letter = qxvm::LetterOfKindCode(kind);
    qxvm::ObjectEntries entries;
    // Kind 1 is refused outright, before the name and the letter are turned into entries.
    if (!library || !library[0] || !name || kind == 1 || !qxvm::ObjectEntriesOf(name, letter, &entries))
      return ERROR_INVALID_PARAMETER;
    auto* record = VmSessionFromHandle(session);
    if (DWORD error = qxvm::DeleteObjectEntries(record, library, entries)) return error;
    // The model is dropped only after the delete succeeded; on an error it stays as it was.
    qxvm::SessionModel::Drop(record);
    return 0;
  });
}

// Must come before VmEntryRunLibrary, which finds its run through the session and fails when none
// has begun.
QXVMAPI LONG VmBeginEntryRun(void* session) {
  auto* record = VmSessionFromHandle(session);
  if (!record) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (!qxvm::EntryRun::Begin(record)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  return 1;
}

QXVMAPI void VmEndEntryRun(void* session) { qxvm::EntryRun::End(session); }

QXVMAPI HLIBRARY VmEntryRunLibrary(void* session, LPCWSTR library) {
  qxvm::EntryRun* run = qxvm::EntryRun::Of(VmSessionFromHandle(session));
  if (!run || !library || !library[0]) {
    // A null run covers both an unknown session and one without a run, and both report
    // ERROR_INVALID_HANDLE. A bad library path is reported only once a run exists.
    SetLastError(run ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Has its own guard because it answers a library handle, which the 1 or 0 of GuardedEntryChange
  // cannot carry.
  try {
    return run->Writer(library);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

QXVMAPI LONG VmDeleteStructure(void* session, DWORD handle) {
  return GuardedEntryChange([&]() -> DWORD {
    auto* record = VmSessionFromHandle(session);
    return record ? qxvm::DeleteDeclaredStructure(record, handle) : ERROR_INVALID_HANDLE;
  });
}

QXVMAPI LONG VmDeleteFunction(void* session, DWORD group, WORD index) {
  return GuardedEntryChange([&]() -> DWORD {
    auto* record = VmSessionFromHandle(session);
    return record ? qxvm::DeleteDeclaredFunction(record, group, index) : ERROR_INVALID_HANDLE;
  });
}

// Shares TransferObject with VmMoveEntry; the last argument, false here and true there, is the
// only difference. The session is not tested here but handed on as found.
QXVMAPI LONG VmCopyEntry(void* session, LPCWSTR entry, LPCWSTR sourceLibrary, LPCWSTR destinationLibrary) {
  return GuardedEntryChange([&]() -> DWORD {
    if (!entry || !sourceLibrary || !sourceLibrary[0] || !destinationLibrary || !destinationLibrary[0])
      return ERROR_INVALID_PARAMETER;
    return qxvm::TransferObject(VmSessionFromHandle(session), entry, sourceLibrary, destinationLibrary, false);
  });
}

QXVMAPI LONG VmMoveEntry(void* session, LPCWSTR entry, LPCWSTR sourceLibrary, LPCWSTR destinationLibrary) {
  return GuardedEntryChange([&]() -> DWORD {
    if (!entry || !sourceLibrary || !sourceLibrary[0] || !destinationLibrary || !destinationLibrary[0])
      return ERROR_INVALID_PARAMETER;
    return qxvm::TransferObject(VmSessionFromHandle(session), entry, sourceLibrary, destinationLibrary, true);
  });
}

// Bad input and a failed allocation also answer VM_MENU_CONSISTENT, so that value alone does not
// prove the menu was compared. Only the failed allocation sets the last error here.
QXVMAPI LONG VmCheckMenuInheritance(void* session, LPCWSTR library, LPCWSTR name, LONG mode) {
  (void)mode;
  try {
    auto* record = VmSessionFromHandle(session);
    std::u16string object = MenuObjectOf(name);
    if (!record || !library || !library[0] || object.empty()) return VM_MENU_CONSISTENT;
    return static_cast<LONG>(qxvm::CheckMenuInheritance(record, library, object));
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return VM_MENU_CONSISTENT;
  }
}

QXVMAPI LONG VmRemoveInheritedMenuItems(void* session, LPCWSTR library, LPCWSTR name) {
  return GuardedEntryChange([&]() -> DWORD {
    auto* record = VmSessionFromHandle(session);
    std::u16string object = MenuObjectOf(name);
    // The session is tested before the names, so a call wrong in both reports
    // ERROR_INVALID_HANDLE. Unlike VmCheckMenuInheritance, bad input is an error here.
    if (!record) return ERROR_INVALID_HANDLE;
    if (!library || !library[0] || object.empty()) return ERROR_INVALID_PARAMETER;
    return qxvm::RemoveOrphanedMenuItems(record, library, object);
  });
}

// Another export name for the same operation; a change to VmRemoveInheritedMenuItems changes both.
QXVMAPI LONG VmRemoveOrphanedMenuItems(void* session, LPCWSTR library, LPCWSTR name) {
  return VmRemoveInheritedMenuItems(session, library, name);
}
