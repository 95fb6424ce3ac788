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
//
// It also gives a target's application object its project object, hands a target's .NET assemblies to the
// browsers, and hosts painters: the publisher, sites and layout manager a painter gets from the IDE.
#pragma once

#include <qxsys190.h>

#define DEVAPI extern "C" __attribute__((visibility("default")))

struct IQX_Publisher;
struct IVS_LayoutManager;
struct IVS_ViewSite;
struct QX_DotNetAssemblyRecord;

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

// {331E3E91-E5BC-11D1-92C0-00A0247712F1}: the project object of a target's application, which opens a project
// entry ("<name>.srj") of a library and runs or debugs it.
inline constexpr IID IID_IQX_DevProject = {0x331E3E91, 0xE5BC, 0x11D1, {0x92, 0xC0, 0x00, 0xA0, 0x24, 0x77, 0x12, 0xF1}};

// Running and debugging are the IDE's: the host records them (qxsys::RecordIdeEvent "Project.Run" and
// "Project.Debug", lParam the target's context record, text "<library>(<name>)"), as it does an open.
struct IQX_DevProject : IUnknown {
  // 3: opens the project name of the library (string objects), closing the one open before; the three
  // reserved values are 0. *opened (may be null) 1 on success, else 0. E_INVALIDARG for a missing text, else
  // the failure of reading the project as an HRESULT of its Win32 code (as AplGetTarget reports it).
  virtual HRESULT OpenProject(IStringObject* library, IStringObject* name, LONG reserved1, LONG reserved2,
                              LONG reserved3, LONG* opened) = 0;
  virtual HRESULT Reserved4() = 0;
  // 5, 6: E_UNEXPECTED when no project is open.
  virtual HRESULT RunProject() = 0;
  virtual HRESULT DebugProject() = 0;
  virtual HRESULT Reserved7() = 0;
  // 8: 1 when the open project can be published (its PUBLISH line says 1), else 0; E_UNEXPECTED (0) when no
  // project is open.
  virtual HRESULT GetPublishState(LONG* state) = 0;
};

// An interface of an application object (the second word of a target's context record). For
// IID_IQX_DevProject a new project object of that target, referenced for the caller: E_NOINTERFACE when the
// object is not the application of a context record. Any other id is asked of the object itself. E_POINTER
// for a null out, E_INVALIDARG for a null object.
DEVAPI HRESULT DevQueryInterface(IUnknown* application, REFIID id, void** out);

// The characters of the texts DevGetProjectInfo fills, terminator included.
#define DEV_ASSEMBLY_TEXT_CHARS 261
// Copies an assembly record of a target's .NET assemblies list (its target text and its path) into two
// buffers of DEV_ASSEMBLY_TEXT_CHARS. 1 when both were copied; 0, both buffers emptied, for a missing record,
// text or buffer, or a text that does not fit (ERROR_INSUFFICIENT_BUFFER): a cut path would name another file.
DEVAPI LONG DevGetProjectInfo(const QX_DotNetAssemblyRecord* entry, LPWSTR target, LPWSTR path);

// Painter hosting, from the IDE's painter site service (the context of SysGetContext); each object is new and
// referenced for the caller, null when the IDE has none to give.
// A publisher of its own for a painter's views or a dialog's browser.
DEVAPI IQX_Publisher* DevRegisterSite();
// The two site objects a painter registers in its container ({4E8BE2D2-A27B-11D1-BB1D-000086095DDA} and
// {53E2F182-5115-11D1-9B56-006097558DDF}); each answers its id.
DEVAPI IUnknown* DevRegisterSite2();
DEVAPI IUnknown* DevRegisterSite3();
// A layout manager that lays out its views in the painter window. services, the painter's own container, is
// not read. E_POINTER for a null out; E_INVALIDARG when painter is no window; E_FAIL without an IDE.
DEVAPI HRESULT DevAttachPainter(IQX_ServiceContainer* services, HWND painter, IVS_LayoutManager** manager);
// A site for the one view a painter makes without a layout manager. E_POINTER, E_FAIL as above.
DEVAPI HRESULT DevGetPainterInfo(IVS_ViewSite** site);
// Reports the text (an error met while reading an assembly) as a line in the output window "Default" of the
// context's IDE (null: SysGetContext). 1 when it was written, 0 without a text or an output window.
DEVAPI LONG DevGetAssemblyPath(IdeContext* context, LPCWSTR text);
