// browser_menu.h - the context menu of the tree and list browsers: navigation entries on empty space, an
// item's own commands (from the item, the source-control engine or the commands a list selection shares)
// and the display choices that switch the item's child types on and off.
#pragma once

#include <windows.h>

#include "framework/holders/string_object_ptr.h"
#include "framework/menus/context_menu.h"

class CUB_Browser;
class CUB_BrowserItem;
struct IUB_ProviderItem;
struct IEnumObjects;

namespace qxlib {

// Menu resources and the command ids their entries and the built entries carry.
enum BrowserMenuId : UINT {
  kTreeContextMenu = 20063,
  kListContextMenu = 20064,
  kMenuBack = 20077,
  kMenuForward = 20079,
  kMenuUpOneLevel = 20081,
  kMenuSetRoot = 20083,
  kMenuRefresh = 20088,
  kDropMenu = 20085,
  kDropMove = 20086,
  kDropCopy = 20087,
  kFirstDisplayChoice = 5200,
  kLastDisplayChoice = 5229,
  kFirstItemCommand = 5230,
  kLastItemCommand = 5259,
};

// Shows the browser's context menu at the cursor for the record under it (null: empty space). A chosen
// entry reaches the browser window as WM_COMMAND with its id. The right-click handlers of the kinds call it
// when "DisplayContextMenu" is on; answers 1.
LONG ShowBrowserContextMenu(CUB_Browser* browser, CUB_BrowserItem* record);

// Enables and labels Back and Forward by the browser's history ("&Back to " and the label of the root
// Back would open); grays them with their plain texts when there is nothing to go to.
void LabelHistoryEntries(CUB_Browser* browser, CUB_ContextMenu& menu);

// Collects the command list for the record's item (tree: from the source-control engine, else the item; list:
// the item, or the commands every selected row has) and adds its entries; the "S&how" submenu made, or null.
HMENU BuildItemCommands(CUB_BrowserItem* record, CUB_ContextMenu& menu, int offset);
// Adds the entries of a command list from the position offset on, registering each command with the
// browser under ids 5230 to 5259; the last "S&how" submenu made, or null.
HMENU AddCommandEntries(CUB_Browser* browser, CUB_ContextMenu& menu, IEnumObjects* commands, int offset);
// Adds a check-marked entry per child type of the record's item into the submenu (null: the popup) from its
// top; the number of entries added.
int AddDisplayChoices(CUB_BrowserItem* record, CUB_ContextMenu& menu, HMENU submenu);

// Asks at the cursor what to do with entries dropped on the painter: the drop menu's "&Copy Here", or "&Move
// Here" as its default entry when Shift is part of the drop's key state (MK_SHIFT). The chosen id: kDropCopy,
// kDropMove, IDCANCEL for Cancel, 0 when the menu was dismissed.
UINT ChooseDropAction(HWND owner, DWORD keyState);

// Whether the browser's "BrowserType" is "List" (else it is a tree).
bool IsListBrowser(CUB_Browser* browser);

// The record item's "URL"; out is emptied first.
void GetURL(CUB_BrowserItem* record, StringObjectPtr& url);
// The "object" (wantObject) or "path" part of the record item's URL; " " when there is none.
void GetUrlPathOrObject(CUB_BrowserItem* record, StringObjectPtr& text, BOOL wantObject);
// 1 when the record item's "Type" is "Drive".
BOOL IsDriveItem(CUB_BrowserItem* record);

}  // namespace qxlib
