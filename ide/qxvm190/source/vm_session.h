// vm_session.h - the record behind a VM session handle.
//
// The record and everything it points to are blocks of the pool the session was opened with, so that a caller
// may free the session with ShrHeapFree on that pool, as the object browser does, without leaking past the pool.
#pragma once

#include <qxshr190.h>

namespace qxvm {

constexpr DWORD kVmSessionTag = 0x53564D51;  // "QMVS"

// The machine's own library and its default application.
inline constexpr char16_t kVmOwnLibrary[] = u"qxvm190.dll";
inline constexpr char16_t kVmDefaultApplication[] = u"__qx_default_application";

// A class the session has looked up: its id is its index, stable until a reset or a new library list.
struct VmClassSlot {
  LPWSTR library;
  LPWSTR name;
  char16_t kind;  // the source kind letter of its entry
};

struct VmSessionRecord {
  DWORD tag;
  ShrPool* pool;
  void* opener;
  LPWSTR* libraries;  // one pool block: count + 1 pointers (the last null), then the texts
  LONG libraryCount;
  LONG listMode;
  LPWSTR applicationLibrary;
  LPWSTR applicationName;
  VmClassSlot* classes;  // one pool block
  LONG classCount;
  DWORD generation;  // grows with every reset and every new library list
};

// The record of a handle, or null when the handle is not an open session.
inline VmSessionRecord* VmSessionFromHandle(void* handle) {
  auto* record = static_cast<VmSessionRecord*>(handle);
  return record && record->tag == kVmSessionTag ? record : nullptr;
}

}  // namespace qxvm
