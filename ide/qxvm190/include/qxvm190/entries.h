// entries.h - deleting, copying and moving the objects of a library, deleting a structure or a function of an
// object, and the menus whose items inherit from items an ancestor no longer declares.
//
// An object is its compiled entry "<name>.<suffix>", its source "<name>.sr<letter>" and, when present, its
// binary companion "<name>.bin". Every change to one library is one transaction of that library: a process
// that dies halfway leaves the object as it was. A change that rewrites a source compiles it again against
// the session (the classes of its library list, of the library written and of the machine) in the same
// transaction, and is refused, changing nothing, when the new source does not compile. Each change drops the
// classes the session derived, so that later queries see it (texts answered before then are gone, as after
// VmResetSession).
//
// Each function answers 1 on success and 0 otherwise, with the reason in last error.
#pragma once

#include <qxvm190.h>

// Deletes the object's source, compiled and binary entries from the library at once. kind is an object kind
// code (16518, 16509, 16564, 16510, 16517, 16602, 16522; 16527 a Gridlet) naming the entries' suffixes. 0
// when the kind is none of these, the library does not open for writing or holds neither the source nor the
// compiled entry (ERROR_FILE_NOT_FOUND). The session may be null; then no session is told.
QXVMAPI LONG VmDeleteObject(void* session, LPCWSTR library, LPCWSTR name, LONG kind);

// A run of deletions, copies and moves: from VmBeginEntryRun to VmEndEntryRun the session keeps each library
// its queries read and VmDeleteObject, VmCopyEntry and VmMoveEntry write open, instead of opening it again for
// every object, and a copy compiles against the classes read for the one before, as the run's own changes and
// any other writer's since left them. Each object still changes in a transaction of its own, and no lock is
// held between two objects. Runs nest; the outermost end closes
// the libraries. Whatever replaces or removes a library file must come after the end. VmBeginEntryRun answers
// 0 for a handle that is no session.
QXVMAPI LONG VmBeginEntryRun(void* session);
QXVMAPI void VmEndEntryRun(void* session);
// The handle through which the session's run writes the library, for a caller whose own changes of it belong
// with the run's: both then go through one connection, so that neither has what it read of the file dropped
// at every commit of the other, and a batch the caller begins on it is joined by the run's writes (a compile's)
// until the caller ends it. The run keeps the handle: the caller never closes it and ends its batches before
// the run ends. Null outside a run, or when the library does not open for writing (last error tells why).
QXVMAPI HLIBRARY VmEntryRunLibrary(void* session, LPCWSTR library);

// Deletes a structure that an object declares, given by its class handle (as VmFindClass lists the object's
// structures): its declaration, those of the classes declared within it, and their forward declarations and
// the comment lines just above each, leave the object's source. 0 for a class that is not a structure
// declared within an object (ERROR_INVALID_PARAMETER), a source that cannot be read or does not parse, or a
// source that no longer compiles without it (ERROR_INVALID_DATA), for instance one that still uses it.
QXVMAPI LONG VmDeleteStructure(void* session, DWORD handle);

// Deletes a function of an object, given by the object's group (or any class handle of it) and the member
// index that VmEnumClasses answers: its prototype and its body leave the source, with the comment lines just
// above each. 0 for an event, a function the object only inherits, or no such member
// (ERROR_INVALID_PARAMETER), and as VmDeleteStructure.
QXVMAPI LONG VmDeleteFunction(void* session, DWORD group, WORD index);

// Copies an object, named by its entry ("w_main.win", or its source "w_main.srw"), from one library into
// another: its source, binary companion and a compiled entry made again in the destination against the
// session (an object kept only compiled is copied as it is). An object the destination holds already is
// replaced whole, a companion the source library lacks going too (callers ask before). 0, changing
// nothing, for the same library, a missing object (ERROR_FILE_NOT_FOUND), or a source that does not compile
// in the destination (ERROR_INVALID_DATA: an ancestor or a type the session does not reach).
QXVMAPI LONG VmCopyEntry(void* session, LPCWSTR entry, LPCWSTR sourceLibrary, LPCWSTR destinationLibrary);
// The same, and the object's entries leave the source library, only once the destination holds all of it:
// the source library's deletions wait, staged, for the destination's commit and commit right after it.
// NOTE: two libraries cannot commit as one. A process that dies during the second commit leaves the object
// whole in both libraries; a later move of it completes. Should that commit fail, 0 is answered and the
// destination keeps its copy.
QXVMAPI LONG VmMoveEntry(void* session, LPCWSTR entry, LPCWSTR sourceLibrary, LPCWSTR destinationLibrary);

// Menu inheritance of a menu of the library, named by its object or entry name, along the session's list:
// the menu's source (else its compiled entry) and the compiled entries of its ancestors. Items inherit as
// "type m_file from m_a`m_file within m_b".
#define VM_MENU_CONSISTENT 0
// Some items of the menu inherit from items that their ancestor menu no longer declares: they can be removed.
#define VM_MENU_ORPHANED_ITEMS 1
// The hierarchy above the menu is inconsistent: an ancestor is missing, not a menu or its own descendant, or
// an ancestor menu still holds items that inherit from items deleted further up (it must be regenerated first).
#define VM_MENU_INCONSISTENT 2
// Answers one of the three; VM_MENU_CONSISTENT too for anything that is not a menu or cannot be read (its
// import reports that). mode is 1 as callers pass it.
QXVMAPI LONG VmCheckMenuInheritance(void* session, LPCWSTR library, LPCWSTR name, LONG mode);
// Rewrites the menu's source without its orphaned items (their declarations, the items declared within them,
// their scripts and the statements of create and destroy scripts that name them) and compiles it. 1 also when
// nothing is orphaned; 0 for an inconsistent hierarchy (ERROR_INVALID_DATA) and as VmDeleteStructure.
QXVMAPI LONG VmRemoveInheritedMenuItems(void* session, LPCWSTR library, LPCWSTR name);
QXVMAPI LONG VmRemoveOrphanedMenuItems(void* session, LPCWSTR library, LPCWSTR name);
