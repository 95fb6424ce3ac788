// list_context_menu.cpp - the list browser's context menu and options dialog.
#include "framework/list/list_browser.h"
#include "framework/menus/browser_menu.h"
#include "framework/options/browser_options_dialog.h"

LONG CUB_ListBrowser::ShowContextMenu(CUB_ListBrowserItem* record) { return qxlib::ShowBrowserContextMenu(this, record); }

void CUB_ListBrowser::ShowOptionsDialog() { qxlib::RunBrowserOptionsDialog(Window(), this); }
