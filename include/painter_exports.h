// painter_exports.h - the exports of the painter library (QXLIB190) that other modules look up by name: the
// Git/Subversion engine, the IDE host and its program, the IDE's system library. This header is their one
// declaration: the painter's sources that define them include it, and the callers take their pointer types
// from it (QX_EXPORT). It lives here, beside the interfaces the modules share, because the painter's own
// headers pull in the painter's inner classes, which the IDE's libraries must not see.
#pragma once

#include <windows.h>

#define QX_PAINTER_EXPORT extern "C" __attribute__((visibility("default")))

struct ExeBuildRecord;
struct IdeContext;
struct IQX_ServiceContainer;
struct IQX_SourceControl;
struct IStringObject;
struct LibraryHandle;
struct ShrList;
struct ShrPool;
struct ShrTable;

// The factory export of both deliverables (the engine exports it too): the object of the given type, or null.
QX_PAINTER_EXPORT void* CreateSourceControlInterface(SHORT type);
// The source-management log writer. Levels decide file and pane: 0 file only (whenever a file is named), 1 file
// at configured level 1 or more and the pane, 2 and 3 file at that configured level, 4 pane only. Modes matter
// for the pane: 0 start, 1 append, 2 finish, 3 no pane. 1 when the file step was skipped (level 4) or written.
QX_PAINTER_EXPORT LONG PL_UtilWriteSmsLog(LPCWSTR text, LONG level, LONG mode);
// The tree browser, told that the engine changed what it shows.
QX_PAINTER_EXPORT HRESULT QX_TreeBrowser_OnNotify(IUnknown* browser);

// The SCC client of a configured workspace (its "SourceControl" section names a provider); E_FAIL when none
// is configured.
QX_PAINTER_EXPORT HRESULT QX_CreateSourceControl(IUnknown* workspace, IQX_SourceControl** out);
// Drains a request queue the queue thread posted with 0x45F, on the calling (user-interface) thread, and
// releases the reference the post held.
QX_PAINTER_EXPORT HRESULT QX_LaunchProcessSccQueue(void* queue);

// An entry's source as the painter composes it for export; the text and comment are blocks of the pool.
QX_PAINTER_EXPORT int PL_UtilReadEntrySource(ShrPool* pool, LibraryHandle* library, LPCWSTR sourceName,
                                             LPWSTR* text, int* bytes, LPWSTR* comment);
// Runs the list through import, type compile and regeneration and rebuilds the application as the mode says: 1
// when every selected item passed every pass that ran and the rebuild did not fail, else 0.
QX_PAINTER_EXPORT LONG PL_UtilImportAndRebuild(IdeContext* context, ShrTable* libraries, HWND owner, LONG count,
                                               ShrList* items, LONG rebuildMode);
// The Orvalang branch of the IDE's system tree, filled into the tree control.
QX_PAINTER_EXPORT HRESULT PL_OrvalangBrowser(IQX_ServiceContainer* host, HWND tree);
// The library painter's window.
QX_PAINTER_EXPORT HWND PL_Create(LONG first, LONG mode, LONG second, LONG third, IdeContext* context);
// The progress callback of an executable build (the machine's ExeBuildProgress): shows the record's phase.
QX_PAINTER_EXPORT void PL_ExeStatus(ExeBuildRecord* record);
// The object browser dialog.
QX_PAINTER_EXPORT LONG PL_Browser(IdeContext* context, DWORD request);
// A growing UTF-16 text of a pool, always ended by a 0 character; all zero before the first append.
struct RtfText {
  LONG capacity;  // characters
  LONG length;    // characters
  LPWSTR text;
};
// The Browser's rich-text document of what its tabs and panes show, appended to rtf (freed with ShrFree).
QX_PAINTER_EXPORT void PL_BuildBrowserRtf(ShrPool* pool, HWND tabs, HWND panes, RtfText* rtf);
// The tree and list browsers, and the provider manager.
QX_PAINTER_EXPORT HRESULT PL_CreateTreeBrowser(IQX_ServiceContainer* services, REFIID riid, HWND host, void** out);
QX_PAINTER_EXPORT HRESULT PL_CreateListBrowser(IQX_ServiceContainer* services, REFIID riid, HWND host,
                                               LONG withColumns, void** out);
QX_PAINTER_EXPORT HRESULT PL_CreateProviderManager(IQX_ServiceContainer* services, REFIID riid, void** out);
// The file provider's expansions of an URL.
QX_PAINTER_EXPORT HRESULT FP_CreateFileExpansions(IQX_ServiceContainer* services, IStringObject* url, REFIID riid,
                                                  void** out);
