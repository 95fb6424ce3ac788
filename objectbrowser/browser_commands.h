// browser_commands.h - the Browser's commands on the selected line (copy as script text, open in a painter,
// regenerate) and the preparation of its state, panes, icon and view.
#pragma once


#include <vector>

#include "entrydialogs/records/entry_records.h"
#include "objectbrowser/browser_types.h"

namespace qxlib::browser {

// The options the Browser regenerates with.
struct BrowserRegenerateOptions {
  LONG collectErrors;
  LONG reserved[7];
};

LONG BrowserCopySelection(BrowserState* state, HWND panes, DWORD outermostClass, LONG category, LONG tabKind);
void BrowserQualifyClass(IdeContext* context, LPWSTR buffer, size_t capacity, DWORD classId, DWORD outermostClass);
void BrowserOpenSelectedClass(HWND dialog, BrowserDialogRecord* record);
LPWSTR BrowserFindEntryLibrary(ShrPool* pool, LPCWSTR name, LPCWSTR suffix, const LPWSTR* libraries, LONG count);
void BrowserRegenerateSelection(HWND dialog, BrowserDialogRecord* record);
void BrowserCollectEntries(IdeContext* context, HWND left, std::vector<LibEntryRecord*>& list, HTREEITEM item, LPCWSTR suffix,
                           LONG kind, const BrowserState* state);
LONG BrowserRegenerateEntries(IdeContext* context, const BrowserRegenerateOptions* options, const std::vector<LibEntryRecord*>& list,
                              HWND owner, LONG refresh);
void BrowserUpdateCopyPaste(BrowserDialogRecord* record, LONG copyAllowed);
// Enables or grays Copy (20050) or Paste (20048) in the menu of both panes, telling a pane only of a change.
void BrowserEnableCopyPasteItem(BrowserDialogRecord* record, UINT id, LPARAM state);
void BrowserInitState(IdeContext* context, DWORD object, BrowserState* state);
void BrowserPreparePanes(HWND dialog);
void BrowserSetIcon(IdeContext* context, HWND dialog);
void BrowserShowView(HWND dialog, BrowserDialogRecord* record);
// Lays the IDE's hosted view, when there is one, over the tab control.
void BrowserPlaceHostedView(HWND dialog, BrowserDialogRecord* record);

// Whether the IDE's script window is there and can paste now.
bool ScriptWindowCanPaste(IdeContext* context);

}  // namespace qxlib::browser
