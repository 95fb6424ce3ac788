// compile.h - compiling a library's source entries into their compiled entries through a session.
//
// An entry is named by its compiled name ("w_main.win"), its source name ("w_main.srw") or its object name
// ("w_main"); each names the source entry "<object>.sr<letter>" of the library, compiled into the entry
// "<object>.<suffix>" of the same library. Classes the source names but does not declare must be known to the
// session: a class of the machine, or an object of which a library of the session's list (or the library
// compiled into) holds a source or compiled entry, so that the order in which objects are compiled does not
// matter.
//
// A source that does not compile leaves one message in the session, pending until the compiler takes it
// (VmTakeCompileMessages): the library, the compiled entry's name, the 1-based line and the text. A failure to
// read the source or write the compiled entry leaves no message; its code is in last error. A compile that
// changed an entry drops what the session derived from its libraries, so that class queries see the change.
#pragma once

#include <qxvm190.h>

// Compiles an entry's declarations: types, variables and prototypes are read and stored, and the names they
// take from other entries are not resolved, so that entries brought in one after another can name each other
// before all of them are there. declarationsOnly 0 compiles as VmRegenerateEntry does. 1 success, 0 failure.
QXVMAPI LONG VmCompileEntry(void* session, LPCWSTR library, LPCWSTR entry, LONG declarationsOnly);
// Compiles an entry with every name it takes from elsewhere resolved. 1 success, 0 failure.
QXVMAPI LONG VmRegenerateEntry(void* session, LPCWSTR library, LPCWSTR entry);
// The same, for a source entry just written into the library; flag is not read (callers pass 0 or 1).
QXVMAPI LONG VmImportEntry(void* session, LPCWSTR library, LPCWSTR entry, LONG flag);
// The same, for an object whose compiled entry was deleted to be made again from its source.
QXVMAPI LONG VmFindEntry(void* session, LPCWSTR library, LPCWSTR entry);

// Rebuilds the objects of the session's list (Orvalang objects and Gridlets; queries, pipelines and projects
// have nothing to rebuild): VM_REBUILD_INCREMENTAL those whose compiled entry is missing, damaged, of another
// format version or made from another version of the source (its recorded source time differs from the
// source entry's modification time), VM_REBUILD_FULL all of them, VM_REBUILD_MIGRATE all of them and the
// session's version state becomes current. Libraries that do not open (the machine's own) are passed over;
// the entries of one library are compiled in one transaction. Answers 0 when every object compiled, 2 when
// any did not (their messages are pending), -1 for no session or another kind.
#define VM_REBUILD_INCREMENTAL 0
#define VM_REBUILD_FULL 1
#define VM_REBUILD_MIGRATE 2
QXVMAPI LONG VmRebuildObjects(void* session, LONG kind);

// One pending compile message; its texts lie in the same block.
struct VmCompileMessage {
  LPCWSTR library;
  LPCWSTR entry;  // the compiled entry's name
  LONG line;      // 1-based
  LPCWSTR text;
};
// Hands over the session's pending messages, oldest first, as one block freed with VmFree; the session keeps
// none. Null (count 0) when none are pending or for no session.
QXVMAPI VmCompileMessage* VmTakeCompileMessages(void* session, LONG* count);
