// tree_menu.cpp - the tree's context menu and its options dialog, shared with the list browser.
#include "framework/menus/browser_menu.h"
#include "framework/options/browser_options_dialog.h"
#include "framework/tree/tree_browser.h"
#include "framework/tree/tree_browser_item.h"

void CUB_TreeBrowser::ShowContextMenu(CUB_TreeBrowserItem* record) { qxlib::ShowBrowserContextMenu(this, record); }

void CUB_TreeBrowser::ShowOptionsDialog() { qxlib::RunBrowserOptionsDialog(Window(), static_cast<IUB_Browser*>(this)); }
