// context.h - the IDE context record that SysGetContext hands out and the flags it carries.
#pragma once

#include <qxshr190.h>
#include <windows.h>

#define SYSAPI extern "C" __attribute__((visibility("default")))

// ContextFlags bits.
inline constexpr DWORD kContextWorkspace = 0x01;      // workspaces, targets, output window, all entry kinds
inline constexpr DWORD kContextReducedA = 0x02;       // reduced modes: other painters, labels and images
inline constexpr DWORD kContextReducedB = 0x04;
inline constexpr DWORD kContextGridletProject = 0x08;
inline constexpr DWORD kContextWorkspaceB = 0x10;
inline constexpr DWORD kContextWorkspaceC = 0x20;
inline constexpr DWORD kContextFullMask = 0x31;       // any of these: the full environment
inline constexpr DWORD kContextWindowsPipelines = 0x100;  // windows and pipelines in a reduced mode too
inline constexpr DWORD kContextNoLibraryListTest = 0x10000;

// The current application's settings that builds read.
struct IdeApplicationSettings {
  WCHAR libraryPath[260];    // the application library
  WCHAR iconPath[260];       // the executable's icon, kept between builds
  LONG richTextEditType;     // the rich-text edit control the application uses, and its version
  LONG richTextEditVersion;
};

// The application's native PDF settings.
struct IdePdfSettings {
  LONG valid;
  LONG includeCustomFont;
  WCHAR applicationName[260];
};

// The IDE's windows that its painters share; one record for the IDE and all its targets' contexts.
struct IdeWindowRecord {
  HWND browser;       // the open object Browser, null when none
  HWND scriptEditor;  // the current script window: 0x432 asks whether it can paste, 0x433 pastes
};

// The current target's application: its name and, once resolved, its class (high word 0xC000 when not valid).
struct IdeTargetRecord {
  WCHAR applicationName[260];
  DWORD applicationClass;
};

struct IdeContext;
// How the record reaches the host that owns it: open a workspace, target or project file; close the
// workspace. Non-zero on success.
typedef LONG (*IdeOpenFileFunc)(IdeContext* context, LPCWSTR path);
typedef LONG (*IdeCloseWorkspaceFunc)(IdeContext* context);

// The record is owned by the host and never released by callers. Fields that the system reads come first.
struct IdeContext {
  IQX_ServiceContainer* serviceProvider;  // the IDE's services by identifier
  IUnknown* application;                  // the current application object, null when none
  ShrPool* pool;
  DWORD ContextFlags;
  void* compiler;                // compiler handle
  void* vm;                      // virtual-machine handle
  HWND frameWindow;
  HWND clientWindow;             // the frame's MDI client, where painters live; null when none
  HWND dialogParent;             // where dialogs shown for this context sit; null: on the frame window
  HMODULE engineModule;          // the source-control engine, null when not loaded
  void* savedEntryNotice;        // the notice of the last save or delete, for the IDE
  LPWSTR chosenLibrary;          // a pool copy of the library chosen for an import, taken by the reader
  HINSTANCE statusModule;        // whose string table holds the IDE's status texts
  IUnknown* menuExtender;        // what SysGetMenuExtender hands out
  LONG busy;                     // the depth of SysSetBusy(1) calls not yet ended
  // The host's side.
  IdeOpenFileFunc openFile;
  IdeCloseWorkspaceFunc closeWorkspace;
  void* host;
  // The current application's settings; null when the IDE has none.
  IdeApplicationSettings* applicationSettings;
  IdePdfSettings* pdfSettings;
  // The choices of the last "Print Options" dialog (eleven words from the pool), until the painter printed.
  LONG* printOptions;
  // Shared with the targets' contexts; null when the IDE has none.
  IdeWindowRecord* windows;
  IdeTargetRecord* targetRecord;  // the record's own target
  HMODULE module;                 // the IDE's module
};

// The context of the IDE that runs in this process, or null before a host attached one.
SYSAPI IdeContext* SysGetContext();
// The host attaches its record (null detaches).
SYSAPI void SysSetContext(IdeContext* context);
// The workspace object of a context's services (of SysGetContext's when null), with a reference for the
// caller; null when there is no context or its services have no workspace.
SYSAPI IUnknown* SysGetWorkspace(IdeContext* context);
// The plug-in services the IDE knows by class identifier.
SYSAPI HRESULT SysRegisterService(REFCLSID service, IUnknown* object);
SYSAPI HRESULT SysRevokeService(REFCLSID service);
SYSAPI HRESULT SysGetRegisteredService(IUnknown* host, REFCLSID service, REFIID iid, void** out);
// The IDE's menu extender, a plain object; null when the IDE has none. Not referenced for the caller.
SYSAPI IUnknown* SysGetMenuExtender(IdeContext* context);
// Whether the IDE's extensions through its menu extender are on: 1 when the IDE has a menu extender.
SYSAPI LONG SysMenuExtenderGate();
// A service of the IDE object (the IDE's service container, as the workspace's host object), with a reference
// for the caller.
SYSAPI HRESULT SysGetGlobalService(IUnknown* ideObject, REFIID service, void** out);
// The item URL of the painter a request (a block of 1052 bytes: object name and library, 260 characters each,
// 6 bytes, a 16-bit painter code, 4 bytes) opens in, as a new string object; E_INVALIDARG without a request.
SYSAPI HRESULT SysQueryService(IdeContext* context, const void* request, IStringObject** out);
// Opens the painter of an item URL: recorded as "SysGetActiveObject" with the URL.
SYSAPI HRESULT SysGetActiveObject(IdeContext* context, LPCWSTR url);
// Shows a help topic: recorded as "SysGetHelpContext" with the topic.
SYSAPI void SysGetHelpContext(IdeContext* context, LONG command, LONG topic);
// The topic of a help text: its leading decimal number; 0 when it has none.
SYSAPI LONG SysGetHelpId(LPCWSTR text);
// The IDE opens a workspace, target or project file (open 1), or only answers whether it could (0).
SYSAPI LONG SysOpenFile(LPCWSTR path, LONG open);
// Whether a file fetched for the IDE object is one the IDE can take: 0 when the object is given and the path
// names an existing file, else 1.
SYSAPI LONG SysCompareObjects(LPCWSTR path, IUnknown* object);
