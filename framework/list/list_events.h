// list_events.h - the notifications a list browser sends, the events it obeys and the commands of its
// window.
#pragma once

#include <windows.h>

#include "framework/items/item_interfaces.h"

namespace qxlib {

// Outgoing notifications of the list.
enum ListNotification : LONG {
  kListSelected = 0x70000030,
  kListClick = 0x70000031,
  kListDoubleClick = 0x70000032,
  kListEnter = 0x70000033,
  kListListed = 0x70000034,
  kListCleared = 0x70000035,
  kListFocus = 0x70000036,
  kListBeginDrag = 0x70000037,
  kListBeginRightDrag = 0x70000038,
  kListSetRoot = 0x70000039,
  kListRefreshKey = 0x70000040,
};

// Incoming events the list obeys.
enum ListEvent : LONG {
  kListEventRebuildToTop = 0x70000052,
  kListEventFileChanged = 0x70000053,
  kListEventIsTargetList = 0x70000055,
  kListEventRefresh = 0x70000057,
  kListEventRebuildIfShown = 0x70000059,
  kListEventListedItem = 0x70000061,
  kListEventSelectedLibraries = 0x70000063,
  kListEventEndOpenRequest = 0x70000066,
};

// What kListEventListedItem asks: for an item the list shows, the item it lists (referenced for the asker).
struct ListedItemRequest {
  IUB_ProviderItem* item;
  IUB_ProviderItem* listed;
};

// Commands of the browser window besides those of its context menu (framework/menus/browser_menu.h).
enum ListCommand : WORD {
  kNotImplementedCommand = 20069,
  kOptionsCommand = 20073,
  kCloseCommand = 20075,
};

}  // namespace qxlib
