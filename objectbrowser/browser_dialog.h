// browser_dialog.h - the object Browser: a modeless dialog with a tab per object kind over the two-pane control,
// one per process, opened by the IDE through PL_Browser.
#pragma once

#include <painter_exports.h>

#include "objectbrowser/browser_helpers.h"

inline constexpr LONG kEventBrowserClosed = 0x70000065;

namespace qxlib::browser {

// The tab table: string, kind code, Show Hierarchy allowed, Edit allowed, Regenerate allowed, right pane shown.
struct BrowserTab {
  UINT textId;
  LONG kindCode;
  bool hierarchy;
  bool edit;
  bool regenerate;
  bool rightPane;
};
extern const BrowserTab kBrowserTabs[kTabCount];

// The subscriber that refills the target list and lets go when the Browser closes.
struct CBrowserUpdate;
CBrowserUpdate* CreateBrowserUpdate(IUnknown* ideObject, HWND dialog);
// Frees a subscriber that no publisher holds; one that a publisher holds goes when the Browser's close is told.
void FreeBrowserUpdate(IUnknown* subscriber);

}  // namespace qxlib::browser

QX_BROWSER_EXPORT INT_PTR PL_BrowseDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The print view of the Browser, where there is one.
QX_BROWSER_EXPORT INT_PTR PL_BrowsePrintProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
extern "C" __attribute__((weak)) void ShowSignatureProperties(IdeContext* context, HWND owner, LPCWSTR member,
                                                              LPCWSTR signature);
