// qxdev190.h - the IDE's development library, as the rest of the IDE calls it by export name: builds of the
// context's application, the current library, the library list of the context's target, the remembered
// library selection and the style libraries.
//
// The context's target is the target of the open workspace whose own context record it is (each target's
// container hands out a record of its own); the IDE's record stands for the workspace's current target.
// A context without a target has no application library and no target file: only its VM session's list.
//
// Library lists are texts of paths, each followed by ";" (a last path without one is taken too); blanks
// around a path are dropped, and a path listed twice (without regard to case) counts once, where it
// stands first.
#pragma once

#include <qxsys190.h>

#define DEVAPI extern "C" __attribute__((visibility("default")))

// Characters a caller's buffer holds: a library path (with its terminator), and a library list. A list
// longer than that is cut after the last whole path that fits.
#define DEV_PATH_CHARS 260
#define DEV_LIST_CHARS 8192

// Builds the context's application through the compiler (qxcmp190, loaded by name): full 1 compiles every
// object of the VM session's libraries, 0 only those whose compiled entry is missing or older than the
// source. source tells where the call comes from (1 a target's command, 0 the IDE without workspaces);
// both build alike. 1 when the application built cleanly; 0 when the compiler reported errors, which are
// then presented (SysObjectBeginEdit on the context's frame window), or when there is no session or no
// compiler (last error set).
DEVAPI LONG DevBuild(IdeContext* context, LONG full, LONG source);

// The painter context these calls take begins with the address of the IDE context record it works for.
//
// Compiles every object of the application in the current format: 1 when that went cleanly, 0 when it did
// not (errors presented as by DevBuild).
DEVAPI LONG DevMigrateApplication(HWND owner, void* painterContext);
// Libraries keep their sources as UTF-16, which is what the application's text is after DevToWide: it
// answers 1 when every source of the session's libraries reads as such. DevToAnsi narrows the sources to
// what the ANSI code page holds, as an application converted to ANSI loses every other character (each
// becomes "?"), and compiles the objects it changed; 1 when all were written and compiled. Both answer 0
// without a context or session.
DEVAPI LONG DevToWide(HWND owner, void* painterContext);
DEVAPI LONG DevToAnsi(HWND owner, void* painterContext);

// The current library: the one last made current for the context, else its application library. Copies
// at most DEV_PATH_CHARS - 1 characters; 1 when there was one, 0 with an empty buffer when not.
DEVAPI LONG DevGetObjectLibrary(IdeContext* context, LPWSTR buffer);
// Make a library the context's current one: as chosen in a dialog, as the working library, and as told
// after an object was saved into it; it stays so while the context's pool lives. 1; 0 for a missing context
// or path, or a context without a pool.
DEVAPI LONG DevSetObjectLibrary(IdeContext* context, LPCWSTR library);
DEVAPI LONG DevSetWorkingLibrary(IdeContext* context, LONG reserved1, LPCWSTR library, LONG reserved2, LONG reserved3,
                                 LONG reserved4);
DEVAPI LONG DevGetObjectName(IdeContext* context, LPCWSTR library);

// The application library of the context's target (DEV_PATH_CHARS), the target's library list and the
// whole list the VM session searches, the machine's own library left out (DEV_LIST_CHARS each). 1 when
// there was a text, 0 with an empty buffer when not.
DEVAPI LONG DevGetApplicationLibrary(IdeContext* context, LPWSTR buffer);
DEVAPI LONG DevGetApplicationLibraryList(IdeContext* context, LPWSTR buffer);
DEVAPI LONG DevGetFullLibraryList(IdeContext* context, LPWSTR buffer);
// The library list of the context's target as a block of the context's pool, freed by the caller with
// ShrHeapFree on that pool; the VM session's list (machine library left out) for a context without a
// target; empty for neither. listField and target are not read: the target is the context's own. Null only
// without a context or memory.
DEVAPI LPWSTR DevGetTargetLibraryList(IdeContext* context, const void* listField, void* target);
DEVAPI LPWSTR DevTargetLibraryList(IdeContext* context, const void* listField, void* target);

// A new library list for the context: DevSetLibraryList gives it to the VM session, the machine's own
// library kept last (a session then forgets the classes it derived); DevApplyLibraryList does the same and,
// with save 1, writes it into the target file, whose target the workspace then reads again. save 0 is for
// a list read from that file. applicationLibrary replaces the target's application library when not empty;
// application is not read. 1 on success; 0 for an empty list, no session, a target file that cannot be
// read or written (nothing changed then), or save 1 for a context without a target (last error set).
DEVAPI LONG DevSetLibraryList(IdeContext* context, LPCWSTR applicationLibrary, const void* application,
                              LPCWSTR libraryList);
DEVAPI LONG DevCreateLibrary(IdeContext* context, LPCWSTR applicationLibrary, const void* application,
                             LPCWSTR libraryList);
DEVAPI LONG DevApplyLibraryList(IdeContext* context, LPCWSTR applicationLibrary, const void* application,
                                LPCWSTR libraryList, LONG save);
DEVAPI LONG DevAddLibrary(IdeContext* context, LPCWSTR applicationLibrary, const void* application, LPCWSTR libraryList,
                          LONG save);

// The libraries selected last in the entry dialogs, a list text kept in the profile for the context's
// application library. DevFindObject copies it when *size (characters, terminator included) holds it and
// answers its length, *size then the room it took; when it does not fit it answers -1 with *size the room
// needed; -1 with *size 0 for a missing context or buffer, or a size of 0 or less. DevGetObjectKind stores
// a selection (an empty text forgets it); 1 on success, 0 when the profile cannot be written.
DEVAPI LONG DevFindObject(IdeContext* context, LPWSTR buffer, LONG* size);
DEVAPI LONG DevGetObjectKind(IdeContext* context, LPCWSTR selection);

// The style libraries the executables are built with.
#define DEV_STYLE_TRADITIONAL u"dxstyletradition190.qxl"
#define DEV_STYLE_CONTEMPORARY u"dxstylecontemp190.qxl"
// The style library to build with: the last of the IDE's library list (SysGetContext) whose file is one of
// the two, else the traditional one beside the IDE's program. 1 with its path (cut to capacity - 1); 0 with
// an empty path when there is none.
DEVAPI LONG DevGetStylePath(LPWSTR path, LONG capacity);
