// tree_menu.cpp - the tree's context menu and options dialog.
#include "framework/tree/tree_browser.h"
#include "framework/tree/tree_browser_item.h"

// FIXME: filled in from the browsers' context menu and options dialog.
void CUB_TreeBrowser::ShowContextMenu(CUB_TreeBrowserItem*) {}
void CUB_TreeBrowser::ShowOptionsDialog() {}
