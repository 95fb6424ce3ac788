// browser_menu.cpp - showing a browser's context menu, and the history entries Back and Forward.
#include "framework/menus/browser_menu.h"

#include "framework/browser/browser.h"
#include "framework/browser/browser_item.h"
#include "framework/framework_texts.h"
#include "framework/module_instance.h"
#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"

namespace qxlib {
namespace {

// Shows a browser's context menu and the drop menu at the cursor. The kind of browser picks the
// menu resource, and Back and Forward are labelled from the history. For a record, its commands
// are built before its display choices, because the choices go into the submenu that
// BuildItemCommands returns. The navigation entries are then taken out again, before the menu is
// tracked.
struct HistoryEntry {
  UINT id;
  UINT prefixText;  // "&Back to " or "&Forward to "
  UINT plainText;   // "&Back" or "&Forward"
  bool back;
};

// A failed history call counts as nowhere to go. With a neighbour labelled Src, the Back entry
// becomes "&Back to Src".
void LabelHistoryEntry(CUB_Browser* browser, CUB_ContextMenu& menu, const HistoryEntry& entry, bool tree) {
  LONG can = 0;
  InterfacePtr<IUB_ProviderItem> neighbour;
  HRESULT result = entry.back ? browser->CanGoBack(&can, neighbour.Out()) : browser->CanGoForward(&can, neighbour.Out());
  if (FAILED(result) || !can) {
    menu.EnableItem(entry.id, MF_GRAYED);
    menu.SetItemText(entry.id, LoadText(entry.plainText, kShortTextCapacity).GetText());
    return;
  }
  menu.EnableItem(entry.id, MF_ENABLED);
  StringObjectPtr label;
  // The entry is enabled by now, so a neighbour without a label leaves it usable under the text it
  // already had.
  if (!CUB_BrowserItem::GetItemProperty(neighbour.Get(), u"Label", label)) return;
  // A tree whose root was the workspace list names it, not the workspace's own label.
  StringObjectPtr type;
  if (tree && CUB_BrowserItem::GetItemProperty(neighbour.Get(), u"Type", type) &&
      EqualsText(type, kTextWorkspaces, kShortTextCapacity))
    label = LoadText(kTextCurrentWorkspace, kShortTextCapacity);
  StringObjectPtr text = LoadText(entry.prefixText, kShortTextCapacity).Concat(label);
  menu.SetItemText(entry.id, text.GetText());
}

bool HasObjectPart(CUB_BrowserItem* record) {
  StringObjectPtr url;
  GetURL(record, url);
  ItemUrl parsed = ItemUrl::Parse(url.Get());
  return parsed.IsValid() && parsed.Has(kUrlObject);
}

}  // namespace

// A browser that fails to answer, or answers without text, is treated as a tree.
bool IsListBrowser(CUB_Browser* browser) {
  StringObjectPtr type;
  if (FAILED(browser->GetProperty(StringObjectPtr(u"BrowserType").Get(), type.Out())) || !type.GetText())
    return false;
  return text::View(type.GetText()) == u"List";
}

void LabelHistoryEntries(CUB_Browser* browser, CUB_ContextMenu& menu) {
  bool tree = !IsListBrowser(browser);
  LabelHistoryEntry(browser, menu, {kMenuBack, kTextBackTo, kTextBack, true}, tree);
  LabelHistoryEntry(browser, menu, {kMenuForward, kTextForwardTo, kTextForward, false}, tree);
}

LONG ShowBrowserContextMenu(CUB_Browser* browser, CUB_BrowserItem* record) {
  if (!browser) return 0;
  bool list = IsListBrowser(browser);
  CUB_ContextMenu menu(ModuleInstance(), list ? kListContextMenu : kTreeContextMenu);
  LabelHistoryEntries(browser, menu);
  if (list) {
    LONG can = 0;
    // Grayed only on a clear no: when the call fails, the entry stays as the resource defines it.
    if (SUCCEEDED(browser->CanUpOneLevel(&can)) && !can) menu.EnableItem(kMenuUpOneLevel, MF_GRAYED);
  }
  if (record) {
    // An item whose URL has an object part gets no display choices; one whose URL can't be parsed
    // counts as having none and does get them.
    bool withChoices = !HasObjectPart(record);
    HMENU submenu = BuildItemCommands(record, menu, 0);
    browser->EnsureTypeOverride(record);
    if (withChoices) AddDisplayChoices(record, menu, submenu);
    // An item's menu shows only its own entries.
    for (UINT id : {kMenuBack, kMenuForward, kMenuSetRoot, kMenuUpOneLevel, kMenuRefresh}) menu.RemoveCommand(id);
  }
  POINT cursor = {};
  GetCursorPos(&cursor);
  menu.Track(cursor, browser->Window());
  return 1;
}

UINT ChooseDropAction(HWND owner, DWORD keyState) {
  CUB_ContextMenu menu(ModuleInstance(), kDropMenu);
  // A menu that did not load gives the same 0 as a dismissed one, so the caller sees no choice
  // made.
  if (!menu.Popup()) return 0;
  SetMenuDefaultItem(menu.Popup(), (keyState & MK_SHIFT) ? kDropMove : kDropCopy, FALSE);
  POINT cursor = {};
  GetCursorPos(&cursor);
  return menu.TrackForCommand(cursor, owner);
}

}  // namespace qxlib
