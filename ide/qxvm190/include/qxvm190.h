// qxvm190.h - the IDE's virtual machine, as the rest of the IDE calls it by export name.
//
// Listing: a library opened through LMI_OpenLibrary is a library of the shared container (qxshr190);
// LMI_ListEntriesExtended lists its entries into the callback it is given, and LMI_GetLibEntryListInfo is the
// callback that writes an entry's listing line, the same line ShrCollectEntry writes.
//
// Orvalang sources are read by one parser (source/source_model.h). Forms of our own there: a comment begins
// with "//" outside a string and runs to the line end; a throws list follows the argument list as
// "throws e_one, e_two". Compiled entries are of our own format (source/compiled_entry.h).
#pragma once

#include <qxshr190.h>

#define QXVMAPI extern "C" __attribute__((visibility("default")))

// Opens a library by its path in the multi-byte code page; mode as ShrLibraryOpen. Null when it does not open.
QXVMAPI void* LMI_OpenLibrary(void* heap, const char* path, LONG mode, LONG reserved);
// The same for a path as it stands (UTF-16): a folder named outside the multi-byte code page opens too.
QXVMAPI void* LMI_OpenLibraryW(void* heap, LPCWSTR path, LONG mode, LONG reserved);
// Calls callback(const ShrEntryListRecordEx*, entryList) for each entry whose name matches the pattern (a
// multi-byte pattern of ShrLibraryListEntriesEx). Answers the number of entries listed, -1 for a null library,
// callback or an invalid pattern.
QXVMAPI LONG LMI_ListEntriesExtended(void* library, const char* pattern, ShrListEntriesExCallback callback,
                                     void* entryList);
// The listing callback, of the container's callback type: context is an EntryListContext. 1 when the line was added.
QXVMAPI int LMI_GetLibEntryListInfo(const ShrEntryListRecordEx* record, void* context);
// Closes what LMI_OpenLibrary opened; null is fine. Answers 0.
QXVMAPI LONG LMI_CloseLibrary(void* library);

// The IDE enable switch: the IDE's frame window (of the context SysGetContext gives) is disabled by
// QX_EnableIDE(0) and enabled by QX_EnableIDE(1); without a frame the switch keeps the state itself.
// QX_EnableIDE answers 1; QX_IsEnableIDE answers 1 while the IDE is enabled, else 0.
QXVMAPI LONG QX_EnableIDE(LONG flag);
QXVMAPI LONG QX_IsEnableIDE();

// One section of a source as a text search walks it: kind 1 a body (the lines after a header through its
// closing line, each ending in CR LF), 2 a forward block or a prototype block's own lines, 3 a type header,
// 4 an event script's "on" line, 5 a function and 6 a subroutine header (written as a prototype ending in
// ";"), 7 "shared variables", 8 "type variables", 9 "global variables" or a one-line global.
struct VmSourceSection {
  LONG kind;
  LONG line;     // the source line where the section begins, 1-based
  LPCWSTR text;  // inside the returned text, followed by a NUL
  LONG length;   // characters of text: a string literal may hold a NUL of its own
};
// Cuts a source of length characters into its sections, in text order. Answers the text that the sections
// point into, or null (with *sections null and *count 0) when the source does not parse. The text and the
// section table are freed with ShrFree.
QXVMAPI LPWSTR VmParseSourceSections(void* vm, LPCWSTR text, LONG length, VmSourceSection** sections, LONG* count,
                                     LONG reserved);

// VM sessions. A session holds a library list (paths in list order), a list mode and the current
// application. The session record and every list it answers are blocks of the pool it was opened with (null:
// the process pool): a caller frees a list with VmFree, and may free the session itself with ShrHeapFree on
// that pool. The machine's own library is named "qxvm190.dll"; its one application is
// "__qx_default_application".
//
// Opens a session over count library paths (copied); opener is kept for the host, current and the two
// reserved values are not used. Null for a negative count, a missing table or a null or empty path, with
// *error (when given) and last error set; *error is 0 on success.
QXVMAPI void* VmOpenSession(void* opener, LONG reserved, const LPCWSTR* libraries, LONG count, ShrPool* pool,
                            LONG flags, void* current, LONG* error);
// Drops what the session derived from its libraries; the list, mode and application stay. 0 for no session.
QXVMAPI LONG VmResetSession(void* session);
// A copy of the library list, null-terminated, with its count; null (count 0) for an empty list or no session.
QXVMAPI LPWSTR* VmGetLibraryList(void* session, LONG* count);
// Frees a block a session query answered; null is fine.
QXVMAPI void VmFree(void* session, void* block);
// Replaces the library list with a copy of count paths and resets the session. 1 on success; 0, keeping the
// list, for no session, a negative count, a missing table or a null or empty path. A caller that hands over
// an array of paths under the name VmSetLibraryList means this call: that name belongs to the list mode.
QXVMAPI LONG VmPutLibraryList(void* session, const LPCWSTR* libraries, LONG count, LONG reserved);
QXVMAPI LONG VmSetSessionLibraryList(void* session, const LPCWSTR* libraries, LONG count, LONG reserved);
// Sets the list mode and answers the one before (0 for a new session); -1 for no session.
QXVMAPI LONG VmSetLibraryList(void* session, LONG mode);
// Makes name the current application: the library must hold the entry "<name>.apl" (the machine's own
// library holds only its default application). 1 on success; 0, keeping the application, otherwise.
QXVMAPI LONG VmSetApplication(void* session, LPCWSTR library, LPCWSTR name);
// The current application's library and name (each may be null), the session's own texts; 1 when the
// session has one, else 0 with both null.
QXVMAPI LONG VmGetApplication(void* session, LPCWSTR* library, LPCWSTR* name);
// 1 when a library of the list holds an entry of that object name ("w_main" for "w_main.srw"), without
// regard to case; libraries that do not open are passed over. 0 otherwise.
QXVMAPI LONG VmIsEntryInList(void* session, LPCWSTR name);
// The 16-bit id of the class of an object, from the object's compiled entry: in the given library, or, with
// no library, in the first library of the session's list that holds the object. kind (an object kind code:
// 16518 application, 16509 function, 16564 menu, 16510 structure, 16517 user object, 16522 window, 16602
// proxy) narrows the search to that kind; other codes do not. 0xFFFF when there is no such class, or its
// compiled entry is damaged.
QXVMAPI WORD VmFindClassByName(void* session, LPCWSTR library, LPCWSTR name, LONG kind);

// ---------------------------------------------------------------------------------------------------------
// Classes and members.
//
// Classes come from the compiled entries of the session's libraries, the first library in list order winning,
// and from the machine's own library "qxvm190.dll" (system classes, the class of the system functions,
// enumerated types and data types). A class id is 16 bits: 0x0001-0x3FFF the session's classes, given out
// on first sight and stable until VmResetSession or a new library list; 0x4000-0x4FFF the machine's (the
// object kind codes below are the ids of the matching system classes); 0xFFFF no class. A class handle is
// (id << 16) | group: the group of a session class is the id of its object's class (the outermost class of
// its entry), that of a machine class is VM_SYSTEM_GROUP, which the session record also carries. A high word
// of 0xC000 means no class, or (from VmGetClassParent, VmGetContainingClass) that the chain reaches the
// machine: its low word is then the machine class's id, 0 at the end.
//
// Every query takes the session first and answers "nothing" (0xFFFF, a 0xC000 handle, null, 0) for no
// session. Lists are blocks of the session's pool, freed with VmFree; texts answered as LPCWSTR belong to the
// session and stay valid until it is reset.
//
// Forms of our own in sources: a help text is a comment "// qx_help: <text>" on the line just above the
// declaration it belongs to (a type, an event, a function or its prototype).

// Object kind codes.
#define VM_KIND_SYSTEM_CLASS 16508
#define VM_KIND_FUNCTION 16509
#define VM_KIND_STRUCTURE 16510
#define VM_KIND_USER_OBJECT 16517
#define VM_KIND_APPLICATION 16518
#define VM_KIND_WINDOW 16522
#define VM_KIND_GRIDLET 16527
#define VM_KIND_PIPELINE 16538
#define VM_KIND_MENU 16564
#define VM_KIND_SYSTEM_FUNCTIONS 16597
#define VM_KIND_PROXY 16602
// Asked of VmFindClass with a group: the classes the group's object declares (two-word elements).
#define VM_KIND_GROUP_CLASSES 0x4081
// Asked of VmFindClass: every class of every kind, the application's own with the machine's.
#define VM_KIND_ALL_CLASSES 0
#define VM_SYSTEM_GROUP 0x4000
#define VM_NO_CLASS 0xFFFF
#define VM_HANDLE_NONE 0xC000FFFFu

// {name, handle}: the element of VmFindClass and VmListEnumeratedTypes (there the handle is the type's).
struct VmClassPair {
  LPCWSTR name;
  DWORD handle;
};
// {name, value}: the element of VmListEnumValues.
struct VmEnumValue {
  LPCWSTR name;
  LONG value;
};
// One property, field or variable of a class, as the variable queries list them: the fields of the IDE's
// record in its order, each at its natural alignment (the record lives in memory only).
struct VmVariableRecord {
  WORD reserved0;
  LPCWSTR name;
  DWORD type;         // the handle of its type: a class, an enumerated type or a data type
  DWORD memberInfo;   // handed to VmGetMemberInfo by address
  WORD flags;         // VM_VARIABLE_ARRAY
  BYTE reserved1[6];
  DWORD access;       // 0 public, 1 private, 2 protected
  DWORD readAccess;   // the same values; 3 unrestricted
  DWORD writeAccess;
  BYTE marks;         // VM_MARK_*
  BYTE reserved2[39];
};
#define VM_VARIABLE_ARRAY 0x2000
#define VM_MARK_NO_WRITE 0x01
#define VM_MARK_INHERITED 0x10
#define VM_MARK_HIDDEN 0x40
// One argument of a member: the argument block of VmGetClassMember is an array of these.
struct VmArgumentRecord {
  LPCWSTR name;
  LPCWSTR type;
  LONG passing;      // 0 by value, 1 by reference, 2 a variable list ("..."), 3 read-only
  LONG isArray;      // 1 when arrayText holds the bounds
  LPWSTR arrayText;  // "[]", a block of its own freed with VmFree by whoever uses it; null otherwise
};
// One class of a hierarchy table; parent is the position of its ancestor in the same table, 0xFFFF when the
// ancestor is a machine class (or not of the table's kind).
struct VmClassHierarchyEntry {
  LPCWSTR name;
  DWORD handle;
  DWORD parent;
};
// What VmGetReferencedObjects answers: the objects whose classes an object names (ancestors, types of its
// properties, variables, arguments and results, the menu its window names). kind is an object kind code,
// 0xC000 for a name no library of the list holds; flag is 1 for every listed window.
struct VmReference {
  LPCWSTR library;
  LPCWSTR name;
  LONG kind;
  LONG flag;
};
struct VmReferenceList {
  LONG count;
  VmReference* entries;
};

// Lookup and resolution.
QXVMAPI DWORD VmGetClassHandle(void* session, WORD id, LPCWSTR name);
// The class of an entry ("w_main.win" or "w_main") in the given library; 0xFFFF when there is none.
QXVMAPI WORD VmLookupClass(void* session, LPCWSTR library, LPCWSTR entry);
// Resolves an object of the given library, or with a null library along the session's list; kind (an object
// kind code, 1 for a window) is preferred, not required. The handle, VM_HANDLE_NONE when not found; *id (when
// given) gets its class id or 0xFFFF. The two texts may come in either order: a first text that is a path
// (or a library of the list) is the library. With the record the session was opened for (VmOpenSession's
// opener) first, the second text is the name, resolved along the list.
QXVMAPI DWORD VmResolveObject(void* session, LPCWSTR name, LPCWSTR library, WORD* id, LONG kind);
// A class id among the session's object classes of the kind (any kind for 0), as a handle: VM_HANDLE_NONE
// when not found.
QXVMAPI DWORD VmFindUserObjectClass(void* session, LPCWSTR name, WORD* id);
QXVMAPI DWORD VmFindClassOfKind(void* session, LPCWSTR name, WORD* id, LONG kind);
// The value the session keeps for a resolved object: the modification time of its source; 0 for none.
QXVMAPI LONG VmGetObjectValue(void* session, DWORD handle);

// Names and places. Accept an id or a handle.
QXVMAPI LPCWSTR VmGetClassInfo(void* session, DWORD classOrType);
QXVMAPI LPCWSTR VmGetAncestorName(void* session, DWORD ancestor, WORD high);
QXVMAPI LONG VmGetClassKind(void* session, DWORD handle);
QXVMAPI LONG VmGetClassByIndex(void* session, DWORD id);
// The library's path ("qxvm190.dll" for the machine's classes); null when not known.
QXVMAPI LPCWSTR VmGetClassLibrary(void* session, DWORD handle);
QXVMAPI DWORD VmGetClassParent(void* session, DWORD handle);
QXVMAPI DWORD VmGetContainingClass(void* session, DWORD handle);
// The name of the object that holds the class, and that object's class.
QXVMAPI LPCWSTR VmOpenClassGroup(void* session, DWORD id);
QXVMAPI DWORD VmGetObjectClassOfGroup(void* session, DWORD handle);
QXVMAPI DWORD VmGetGroupClass(void* session, DWORD handle);

// Lists.
// With a class handle: the classes of the kind declared in that class (16510: its structures). With a group:
// VM_KIND_SYSTEM_CLASS gives the machine's classes only; VM_KIND_ALL_CLASSES from VM_SYSTEM_GROUP the
// machine's classes and every object class of the library list (from another group the machine's alone);
// VM_KIND_SYSTEM_FUNCTIONS the class of the system functions; VM_KIND_STRUCTURE and VM_KIND_GROUP_CLASSES the
// structures and all classes the group's object declares.
QXVMAPI VmClassPair* VmFindClass(void* session, DWORD groupOrHandle, LONG kind, LONG* count);
// The names of every object class of the kind in the library list, once per library that holds it.
QXVMAPI LPWSTR* VmListClassNames(void* session, LONG kind, LONG* count);
QXVMAPI VmClassHierarchyEntry* VmGetClassHierarchy(void* session, LONG* count, LONG kind);
QXVMAPI void VmFreeClassHierarchy(void* session, VmClassHierarchyEntry* table, LONG count);
QXVMAPI VmClassPair* VmListEnumeratedTypes(void* session, DWORD group, LONG* count);
QXVMAPI VmEnumValue* VmListEnumValues(void* session, DWORD type, LONG* count);
// With VM_KIND_SYSTEM_CLASS the sub-objects (controls, menu items) of a class, never its structures; with
// another kind the classes of that kind declared within it. Names, with their class ids in *ids.
QXVMAPI LPCWSTR* VmEnumMembers(void* session, DWORD handle, LONG kind, LONG mode, WORD** ids, LONG* count);

// Variables: properties (with the fields of a structure), instance (VmListInstanceVariables is the same query),
// shared (1, 0) and global (0, 1).
QXVMAPI VmVariableRecord* VmGetEntryList(void* session, DWORD handle, LONG* count);
QXVMAPI VmVariableRecord* VmGetInstanceVariables(void* session, DWORD handle, LONG* count);
QXVMAPI VmVariableRecord* VmListInstanceVariables(void* session, DWORD handle, LONG* count);
QXVMAPI VmVariableRecord* VmGetScopedVariables(void* session, DWORD handle, LONG shared, LONG global,
                                               LONG* count);
// Non-zero when a variable named like its type is an ordinary variable rather than a sub-object.
QXVMAPI LONG VmGetMemberInfo(void* session, DWORD handle, const void* memberInfo);

// Events and functions share one index space per class; an inherited member keeps its ancestor's index.
QXVMAPI WORD* VmGetEventIndexes(void* session, DWORD handle, LONG mode, LONG* count);
QXVMAPI WORD* VmGetFunctionIndexes(void* session, DWORD handle, LONG mode, LONG withExternal, LONG* count);
QXVMAPI WORD* VmEnumClasses(void* session, DWORD handle, LONG mode, LONG withExternal, LONG* count);
// Describes a member: the argument block (VmFree), *argCount, *name, *returnType (null for none), *access
// (0 public, 1 private, 2 protected), *external, *hidden, *inherited; the other outs get 0. Null for no such
// member. Any out may be null.
QXVMAPI VmArgumentRecord* VmGetClassMember(void* session, DWORD handle, WORD index, LONG* argCount, LPCWSTR* name,
                                           LPCWSTR* returnType, LONG* access, LONG* external, LONG* hidden,
                                           LONG* unused7, LONG* unused8, LONG* inherited, LONG* unused10,
                                           LONG* unused11);
// 1 for an event, 0 for a function, -1 for no such member.
QXVMAPI LONG VmGetFunctionInfo(void* session, DWORD handle, WORD index);
QXVMAPI LPCWSTR VmGetEventName(void* session, DWORD handle, WORD index);
// The member's type signature, "<result>(<argument types>)", e.g. "long(ref string,integer)".
QXVMAPI LPCWSTR VmGetFunctionSignature(void* session, DWORD handle, WORD index);
// 1 while the class itself declares the member (VmClassDeclaresFunction is the same query).
QXVMAPI LONG VmIsFunctionDefinedIn(void* session, DWORD handle, WORD index);
QXVMAPI LONG VmClassDeclaresFunction(void* session, DWORD handle, WORD index);
QXVMAPI LONG VmHasMemberScript(void* session, DWORD handle, WORD index);
// The script's whole text, from its first line through its closing line, CR LF ended.
QXVMAPI LPCWSTR VmGetMemberScript(void* session, DWORD handle, WORD index);
// The exception classes a member declares: their ids (VmFree), *count and a group for their handles; answers
// the count.
QXVMAPI LONG VmGetThrows(void* session, DWORD handle, WORD index, WORD** ids, LONG* count, WORD* group);

// Help texts: the text of the named help comment, or null; VmGetHelpTopic answers 1 when the last of these
// asks found one.
QXVMAPI LPCWSTR VmGetHelpFile(void* session, DWORD handle, LPCWSTR name);
QXVMAPI LPCWSTR VmGetMemberHelp(void* session, DWORD handle, WORD index, LPCWSTR name);
QXVMAPI LONG VmGetHelpTopic(void* session);

// References between objects; the list is released with VmReleaseClass.
QXVMAPI VmReferenceList* VmGetReferencedObjects(void* session, LPCWSTR library, LPCWSTR name, LONG kind);
QXVMAPI void VmReleaseClass(void* session, VmReferenceList* list);

// Entries: *flag 1 with 0 answered for an entry of an older format (it must be migrated), *flag 0 with the
// format's version answered for a newer one, 0 with *flag 0 otherwise.
QXVMAPI LONG VmGetEntryInfo(void* session, LPCWSTR library, LPCWSTR entry, LONG* flag);
// The session's version state: 5 once it met an entry of an older format that no migration rewrote since,
// else 0 (also for no session).
QXVMAPI LONG VmGetVersionState(void* session);

// Objects open in painters, as the IDE's list of open painters holds them ("<library>\<entry>"):
// VmGetClassGroup answers the class's group while its object is open, else 0; attribute 'W' (0x57) marks a
// class whose object is open, 'R' (0x52) one that an open object inherits from; VmQueryClass answers as 'W'
// and VmGetClassAttribute answers 'W', 'R' or 0. VmIsPainterOpen: a window, menu, function or user object of
// the session's libraries is open; VmCheckBuildable: any object of them is.
QXVMAPI LONG VmGetClassGroup(void* session, DWORD classOrHandle);
QXVMAPI LONG VmClassHasAttribute(void* session, DWORD classOrHandle, LONG attribute);
QXVMAPI LONG VmQueryClass(void* session, DWORD classOrHandle);
QXVMAPI LONG VmGetClassAttribute(void* session, DWORD classOrHandle);
QXVMAPI LONG VmIsPainterOpen(void* session);
QXVMAPI LONG VmCheckBuildable(void* session);

#include <qxvm190/runtime.h>
#include <qxvm190/compile.h>
#include <qxvm190/entries.h>
#include <qxvm190/build.h>
#include <qxvm190/callframe.h>
#include <qxvm190/targetkind.h>
#include <qxvm190/ole.h>
#include <qxvm190/toolbar.h>
