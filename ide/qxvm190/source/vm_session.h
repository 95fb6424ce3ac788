// vm_session.h - the record behind a VM session handle.
//
// The record and its lists are blocks of the pool the session was opened with, so that a caller may free the
// session with ShrHeapFree on that pool, as the object browser does, without leaking past the pool. The class
// model lives outside the pool; it goes with a reset, or with the pool when that is destroyed first.
#pragma once

#include <qxshr190.h>

#include <string_view>

namespace qxvm {

constexpr DWORD kVmSessionTag = 0x53564D51;  // "QMVS"

// The machine's own library and its default application.
inline constexpr char16_t kVmOwnLibrary[] = u"qxvm190.dll";
inline constexpr char16_t kVmDefaultApplication[] = u"__qx_default_application";

// Whether a path of a library list names the machine's own library, by itself or in a folder: it is no file
// of entries.
inline bool IsVmOwnLibrary(std::u16string_view path) {
  std::u16string_view own = kVmOwnLibrary;
  if (path.size() < own.size() || !text::EqualNoCase(path.substr(path.size() - own.size()), own)) return false;
  return path.size() == own.size() || path[path.size() - own.size() - 1] == u'\\';
}

class SessionModel;
struct VmPendingMessage;

// The version state of a session: kVmVersionMustMigrate once it has met an entry of an older format that no
// migration has rewritten yet.
constexpr LONG kVmVersionCurrent = 0;
constexpr LONG kVmVersionMustMigrate = 5;

struct VmSessionRecord {
  DWORD tag;
  ShrPool* pool;
  void* opener;
  LPWSTR* libraries;  // one pool block: count + 1 pointers (the last null), then the texts
  LONG libraryCount;
  LONG listMode;
  LPWSTR applicationLibrary;
  LPWSTR applicationName;
  WORD group;          // the machine's class group, as the object browser reads it
  LONG versionState;
  LONG helpFound;      // whether the last help query found a text
  SessionModel* model;  // what the session derived from its libraries; null until first needed
  DWORD generation;  // grows with every reset and every new library list
  // Compile messages not yet taken by the compiler, oldest first; pool blocks, so that freeing the pool
  // frees them too.
  VmPendingMessage* pendingFirst;
  VmPendingMessage* pendingLast;
  LONG pendingCount;
};

// The record of a handle, or null when the handle is not an open session.
inline VmSessionRecord* VmSessionFromHandle(void* handle) {
  auto* record = static_cast<VmSessionRecord*>(handle);
  return record && record->tag == kVmSessionTag ? record : nullptr;
}

}  // namespace qxvm
