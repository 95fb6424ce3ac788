// browser_options_dialog.h - CUB_BrowserOptionsDialog: the modal "Browser Options" dialog of the tree and
// list browsers. It shows the object types, the default expansion of the selected type and the reactions to
// a notification; it fills, reads and saves nothing, and OK leaves it open.
#pragma once

#include <windows.h>

#include "framework/windows/pl_dialog.h"

struct IUB_Browser;

class CUB_BrowserOptionsDialog : public PLDialog {
 public:
  // The browser is kept without a reference: the dialog runs modally inside the browser's command.
  CUB_BrowserOptionsDialog(HWND owner, IUB_Browser* browser);

  INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  IUB_Browser* Browser() const { return m_browser; }

 private:
  BOOL OnCommand(int id, LPARAM lParam, int code);

  IUB_Browser* m_browser;
};

namespace qxlib {

inline constexpr UINT kBrowserOptionsDialog = 3300;

// Control ids of the dialog.
enum BrowserOptionsControl : int {
  kObjectTypesList = 10147,
  kDefaultExpansionList = 10148,
  kNoReactionRadio = 10144,
  kSelectObjectRadio = 10145,
  kExpandAtRootRadio = 10146,
};

// What the browser window runs for its options command: the dialog, modally; its end code is not used.
void RunBrowserOptionsDialog(HWND browserWindow, IUB_Browser* browser);

}  // namespace qxlib
