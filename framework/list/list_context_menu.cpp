// list_context_menu.cpp - the list browser's context menu and options dialog.
#include "framework/list/list_browser.h"

// FIXME: the menu object and the options dialog come with the browser menus; until then no menu is shown.
LONG CUB_ListBrowser::ShowContextMenu(CUB_ListBrowserItem* record) { return record ? 1 : 0; }

void CUB_ListBrowser::ShowOptionsDialog() {}
