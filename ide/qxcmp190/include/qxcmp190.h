// qxcmp190.h - the IDE's compiler, as the rest of the IDE calls it by export name.
//
// A context's `compiler` word is a compiler record: the messages of its compiles in one list, counted, and an
// options word. Compiles run in the virtual machine (qxvm190), which keeps their messages pending in its
// session; the record takes them from the session it was made for whenever the list is read
// (CmpGetErrorList), a message is recorded or a compile step ends (CmpCompileEntry).
#pragma once

#include <qxvm190.h>

#define QXCMPAPI extern "C" __attribute__((visibility("default")))

// Options word bits. This compiler reports errors only; the two message switches are kept for the callers
// that set them from the profile.
#define CMP_OPTION_NO_INFORMATION 0x0800
#define CMP_OPTION_LIST_SHOWN 0x1000  // set while the IDE shows the error list (SysObjectBeginEdit)
#define CMP_OPTION_NO_OBSOLETE 0x2000

// One message of the list: "<library>(<entry>) line <n>: <text>" for an error in a source, and
// "<library>(<entry>): <text>" for a message recorded by number.
struct CmpMessage {
  CmpMessage* next;  // null after the last
  LPWSTR text;
  LONG number;  // the message's number; 0 for an error in a source
  LONG line;    // its 1-based line in the source; 0 for a recorded message
};

// The compiler record; a block of the pool it was made with, as are its messages, so that it goes with the
// pool.
struct CmpCompiler {
  DWORD tag;
  DWORD options;      // CMP_OPTION_*
  LONG messageCount;  // the messages in the list; set lower (0 clears), it drops those after it when the list
                      // is next read or the step ends
  CmpMessage* errors;  // the first message; null when there is none
  ShrPool* pool;
  void* session;  // whose pending messages it takes; null: the session of the IDE's context (SysGetContext)
                  // while its compiler word is this record
  CmpMessage* last;  // the compiler's own: where the next message goes
};

// A compiler record in the pool for the session (null is fine, see above); null without memory.
QXCMPAPI CmpCompiler* CmpCreateCompiler(ShrPool* pool, void* session);
// The list, first message first, with the session's pending messages after the others; null when empty.
QXCMPAPI CmpMessage* CmpGetErrorList(CmpCompiler* compiler);
// Ends a compile step: the session's pending messages join the list and the count. Answers the count; -1 for
// no record.
QXCMPAPI LONG CmpCompileEntry(CmpCompiler* compiler);
// Adds a message of this compiler's by number (765 regeneration failed, 766 library not in the library
// list, 767 entry open in a painter) for an entry of a library. 1 when added; 0 for no record, an unknown
// number (ERROR_RESOURCE_NAME_NOT_FOUND) or no memory.
QXCMPAPI LONG CmpRecordMessage(CmpCompiler* compiler, LONG number, LPCWSTR library, LPCWSTR entry);
QXCMPAPI LONG CmpAddError(CmpCompiler* compiler, LONG number, LPCWSTR library, LPCWSTR entry);
// 1 when the word is reserved in Orvalang (without regard to case), so that nothing may be named so; else 0.
// The compiler may be null.
QXCMPAPI LONG CmpIsReservedWord(CmpCompiler* compiler, LPCWSTR word);

// Rebuilds the objects of a session's library list (VmRebuildObjects): kind 0 incremental, 1 full, 2
// migrate. *result and the answer: 0 when every object compiled, 2 when any did not (the messages wait for
// the compiler of the session's context), -1 for no session or another kind. work is not read: the check
// shows nothing itself.
struct CmpCheckWork {
  void* context;  // the IDE context record the caller works for
  HWND owner;
  LONG reserved;
};
QXCMPAPI LONG CmpCheckEntry(void* session, LONG kind, CmpCheckWork* work, LONG* result);
// Regenerates an entry (a Gridlet: "d_orders.gto" or "d_orders.srd") from its source, as VmRegenerateEntry.
// 1 success, 0 failure.
QXCMPAPI LONG CmpRegenerateEntry(void* session, LPCWSTR library, LPCWSTR entry);

// Extensions. A module file (any extension) is loaded and its export GetDescription, of the type
// CmpExtensionDescription,
// asked for a UTF-16 text that stays valid while the module is loaded. The text declares the objects the
// extension adds, each a non-visual user object whose functions the module provides:
//     object <name> [from <ancestor>]
//     function <type> <name>([<type> <argument>{, <type> <argument>}])
//     subroutine <name>([...])
//     end object
// one declaration a line, lines ending in LF or CR LF, blank lines allowed, words without regard to case; the
// ancestor defaults to serviceobject. Names are made of letters, digits and "_", beginning with a letter, and
// are no reserved words; an argument may be "ref <type> <name>". Each object becomes the user object source
// "<name>.sru" of the library, its functions external functions of the module, and is compiled into
// "<name>.udo".
#define CMP_EXTENSION_DONE 0
#define CMP_EXTENSION_NOT_A_MODULE 1
#define CMP_EXTENSION_NO_DESCRIPTION 2
#define CMP_EXTENSION_BAD_DESCRIPTION 3
#define CMP_EXTENSION_NO_ENTRY 4
// Answers one of the five codes: 4 when the library cannot take the sources (none is written) or they do not
// compile (they stay, and the compile messages join the compiler's list; a compiler without a session compiles
// in one over that library alone). -1 for no record, library or module.
QXCMPAPI LONG CmpCreateEntry(CmpCompiler* compiler, LPCWSTR library, LPCWSTR module);
// The type of an extension module's export GetDescription, which is named by the extension, not declared here.
typedef const char16_t* CmpExtensionDescription();
