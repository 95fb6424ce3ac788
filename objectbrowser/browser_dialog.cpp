// browser_dialog.cpp - the object Browser dialog: opening, tabs, filter, legend, layout, commands and closing.
#include "objectbrowser/browser_dialog.h"

#include <ide_services.h>
#include <qxsys190.h>
#include <qxshr190/image_lists.h>
#include <qxvm190.h>

#include <new>
#include <string>
#include <vector>

#include "entrydialogs/messages/entry_messages.h"
#include "entrydialogs/prototypes/prototypes.h"
#include "objectbrowser/browser_commands.h"
#include "objectbrowser/class_listing.h"
#include "objectbrowser/multi_tree.h"
#include "objectbrowser/object_tree.h"

namespace qxlib::browser {

// Runs the modeless Browser dialog from opening to destruction. PL_Browser reuses an open dialog
// or creates one, and InitDialog builds the record, tabs and panes around a BrowserState.
// PL_BrowseDlgProc then sends notices and commands to handlers that share this record and
// Globals(). Tab changes, filter input, new requests and target changes all end in OnTabChange,
// which fills the panes through this table; row number and tab index are the same. A new selection
// on the left relists the right pane. Closing saves the settings first, and the record and state
// are freed last, after the default WM_DESTROY handling.
const BrowserTab kBrowserTabs[kTabCount] = {
    {30122, kTabApplication, false, true, true, true}, {30124, kTabGridlet, false, true, true, true},
    {30134, kTabWindow, true, true, true, true},       {30128, kTabMenu, true, true, true, true},
    {30132, kTabUserObject, true, true, true, true},   {30126, kTabFunction, false, true, true, true},
    {30233, kTabProxy, false, false, true, true},      {30237, kTabSystem, true, false, false, true},
    {30238, kTabEnumerated, false, false, false, true}, {30130, kTabStructure, false, true, true, true},
    {30239, kTabDatatype, false, false, false, false}, {30240, kTabOle, false, false, false, false},
    {30246, kTabUses, false, true, false, false},
};

namespace {

constexpr int kFilterId = 10490;
// Row numbers in kBrowserTabs, so they must move with the table. Rows below 11 are class tabs
// filled from the VM's classes; this one and the next fill their panes in their own way.
constexpr int kOleTab = 11;
constexpr int kUsesTab = 12;
// Sent by PL_Browser to a dialog that is already open, with the requested class in lParam.
constexpr UINT kNewRequest = WM_USER;

// Holds the open dialog when the context has no windows record to keep it in.
HWND g_fallbackBrowser = nullptr;

// Returns a reference, so the same call serves to look up, set and clear the open dialog.
HWND& BrowserSlot(IdeContext* context) {
  return context && context->windows ? context->windows->browser : g_fallbackBrowser;
}

// Null before InitDialog attaches the record and again after the default WM_DESTROY handling; the
// dialog procedure tests for it.
BrowserDialogRecord* RecordOf(HWND dialog) { return static_cast<BrowserDialogRecord*>(ShrDialogGetContext(dialog)); }

// The caller owns the reference and must release it. Null stands for no context, no provider or a
// failed query.
IQX_Workspace* QueryWorkspace(IdeContext* context) {
  IQX_Workspace* workspace = nullptr;
  if (!context || !context->serviceProvider ||
      FAILED(context->serviceProvider->QueryService(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(&workspace))))
    return nullptr;
  return workspace;
}

HWND Left(BrowserDialogRecord* record) { return record->leftPane; }
HWND Right(BrowserDialogRecord* record) { return record->rightPane; }

int CurrentTab(BrowserDialogRecord* record) { return TabCtrl_GetCurSel(record->tabs); }

// The check marks in the pane menus are where the view options live while the dialog is open;
// OnClose reads them to save the settings.
bool MenuChecked(HWND pane, UINT id) { return SendMessageW(pane, MTM_GETMENUSTATE, id, MF_CHECKED) != 0; }

void SetRedraw(HWND window, bool on) { SendMessageW(window, WM_SETREDRAW, on, 0); }

bool HierarchyUsed(BrowserDialogRecord* record, int tab) {
  // The range test comes first because the tab control answers -1 when no tab is selected.
  return tab >= 0 && tab < 11 && kBrowserTabs[tab].hierarchy && MenuChecked(Left(record), 20055);
}

// Shows the number gathered in Globals().itemCount and sets it back to 0 for the next fill, so it
// has to run once after each fill. Hierarchy views and the last two tabs get an empty text, yet
// the counter is cleared for them too.
void ShowCount(HWND dialog, BrowserDialogRecord* record, int tab) {
  BrowserGlobals& globals = Globals();
  std::u16string count;
  if (tab != kOleTab && tab != kUsesTab && !HierarchyUsed(record, tab))
    count = text::Format(u"%d items", static_cast<int>(globals.itemCount));
  SetDlgItemTextW(dialog, 10500, count.c_str());
  globals.itemCount = 0;
}

void SetLegend(HWND dialog, HWND tree, HTREEITEM item) {
  WCHAR legend[200] = {};
  BrowserLegendText(tree, item, legend, 200);
  SetDlgItemTextW(dialog, 10043, legend);
  // Control 10044 is drawn in WM_DRAWITEM from the current right selection, so it has to be
  // repainted along with the text.
  InvalidateRect(GetDlgItem(dialog, 10044), nullptr, TRUE);
}

void UpdatePasteItem(BrowserDialogRecord* record) {
  BrowserEnableCopyPasteItem(record, 20048, ScriptWindowCanPaste(record->state->context) ? MF_ENABLED : MF_GRAYED);
}

// The requested object's line, found along its chain of containers.
void SelectRequest(BrowserDialogRecord* record) {
  BrowserState* state = record->state;
  HWND left = Left(record);
  if (!state->request) {
    // With the selection cleared first, choosing the root is a real change even if the root was
    // selected before.
    TreeView_SelectItem(left, nullptr);
    TreeView_SelectItem(left, nullptr);
    TreeView_SelectItem(left, TreeView_GetRoot(left));
    return;
  }
  std::u16string untitled = LoadText(30172);
  if (state->containmentChain) {
    // Starts the walk through the chain from its beginning.
    state->containmentChain->cursor = nullptr;
    while (void* element = ShrListNext(state->containmentChain)) {
      DWORD classId = *static_cast<DWORD*>(element);
      LPCWSTR name = VmGetClassInfo(state->context ? state->context->vm : nullptr, classId);
      HTREEITEM found = name ? BrowserTree_FindText(left, name) : nullptr;
      if (!found) {
        // A class that isn't listed under its name is looked for under the untitled line; either
        // way the loop goes on with the next element.
        if (HTREEITEM fallback = BrowserTree_FindText(left, untitled.c_str())) {
          SetFocus(left);
          TreeView_SelectItem(left, fallback);
          TreeView_Expand(left, fallback, TVE_EXPAND);
        }
        continue;
      }
      SetFocus(left);
      TreeView_SelectItem(left, found);
      // Expanding lets the dialog fill in the lines below, where the next class of the chain may
      // be found.
      TreeView_Expand(left, found, TVE_EXPAND);
      HTREEITEM root = BrowserTree_GetRoot(left, found);
      // Once the class was found outside the untitled root, that root line is a leftover and is
      // removed. The loop stops right after the deletion, as the handle it would step on from is
      // gone.
      if (!root || !text::EqualNoCase(BrowserTree_ItemText(left, root), untitled)) {
        for (HTREEITEM at = TreeView_GetRoot(left); at; at = TreeView_GetNextSibling(left, at))
          if (text::EqualNoCase(BrowserTree_ItemText(left, at), untitled)) {
            TreeView_DeleteItem(left, at);
            break;
          }
      }
    }
    ShrListNext(state->containmentChain);
    while (void* element = ShrListNext(state->containmentChain)) {
      // The element leaves the list before its memory is freed, so the list never points to freed
      // memory.
      ShrListRemoveCurrent(state->containmentChain);
      ShrHeapFree(state->pool, element);
    }
  }
  // Cleared so that a later tab change selects the root instead of looking for the same object
  // again.
  state->request = 0;
}

// Rebuilds both panes for the tab now selected. It also serves as the general refill: the filter,
// a new request and BrowserShowView reach it through a TCN_SELCHANGE that the dialog sends itself.
// Redrawing stays off from start to end, so the steps between are not painted.
void OnTabChange(HWND dialog, BrowserDialogRecord* record) {
  BrowserState* state = record->state;
  HWND left = Left(record), right = Right(record);
  SetRedraw(left, false);
  SetRedraw(right, false);
  // While this is set, OnTreeNotify ignores selection changes; without it each selection made
  // below would relist the right pane again.
  record->switchingTab = 1;
  bool hierarchyChecked = MenuChecked(left, 20055);
  HWND filter = GetDlgItem(dialog, kFilterId);
  EnableWindow(filter, TRUE);
  int tab = CurrentTab(record);
  // No selected tab, reported as -1, falls back to the first row, so the table is never read out
  // of range.
  if (tab < 0 || tab >= kTabCount) tab = 0;
  const BrowserTab& info = kBrowserTabs[tab];
  SendMessageW(left, MTM_ENABLEMENUITEM, 20055, info.hierarchy ? MF_ENABLED : MF_GRAYED);
  SendMessageW(left, MTM_ENABLEMENUITEM, 20060, info.edit ? MF_ENABLED : MF_GRAYED);
  SendMessageW(left, MTM_ENABLEMENUITEM, 20059, info.regenerate ? MF_ENABLED : MF_GRAYED);
  SendMessageW(record->panes, MTM_SHOWRIGHTPANE, info.rightPane ? 2 : 1, 0);
  bool hierarchy = info.hierarchy && hierarchyChecked;
  // The filter works on the flat class lists only, so it is turned off for a hierarchy and for the
  // last two tabs.
  if (hierarchy || tab == kOleTab || tab == kUsesTab) EnableWindow(filter, FALSE);
  // Row 9 is the structures tab. Copying is allowed at once on these two tabs, without waiting for
  // a selection notice.
  if (tab == 9 || tab == kUsesTab) BrowserUpdateCopyPaste(record, 1);
  if (tab < kOleTab) {
    BrowserFillClassPane(record, dialog, record->panes, info.kindCode, hierarchy);
    // The class must be selected before the categories are listed, because they describe the
    // selected class.
    TreeView_SelectItem(left, TreeView_GetRoot(left));
    BrowserListCategories(state, dialog, record->panes, info.kindCode, record->refilled);
    TreeView_SelectItem(right, TreeView_GetRoot(right));
  } else if (tab == kOleTab) {
    TreeView_DeleteAllItems(left);
    // The VM fills both panes itself here; a negative result is shown as an error and the tab
    // stays selected.
    LONG result = VmOleBrowseBegin(left, right, 0, 0);
    if (result < 0) VmShowError(record->panes, result);
    // ClearPanes tests this kind to know that the panes must go through VmReleaseObject before
    // they are emptied.
    state->currentKind = kTabOle;
  } else {
    // Made on the first visit to this tab and kept until OnDestroy. The loop adds the 11 bitmaps
    // 3000 to 3010, which matches the initial size of the list.
    if (!record->usesImages) {
      record->usesImages = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 11, 0);
      for (UINT bitmap = 3000; bitmap <= 3010; ++bitmap)
        ShrImageListAddMasked(record->usesImages, Instance(), bitmap, 0xFF00FF);
    }
    TreeView_SetImageList(left, record->usesImages, TVSIL_NORMAL);
    if (BrowserObjectTree* tree = record->objectTree) {
      // The date format is worked out once per object tree and must be there before the refill.
      if (!tree->dateFormat) {
        tree->dateFormat = static_cast<LPWSTR>(ShrHeapAlloc(tree->pool, 128 * sizeof(WCHAR), 0));
        if (tree->dateFormat) ShrFormatDateTime(u"[SHORTDATE] [TIME]", tree->dateFormat, 128);
      }
      ObjectTreeRefill(tree);
      ObjectTreeFocus(tree);
    }
    state->currentKind = kTabUses;
  }
  // Only class tabs can show a requested object. The other two drop the request, so it doesn't
  // come up at a later tab change.
  if (tab < kOleTab) SelectRequest(record);
  else state->request = 0;
  if (tab == kUsesTab) {
    SetDlgItemTextW(dialog, 10043, u"");
  } else {
    SetLegend(dialog, right, nullptr);
  }
  ShowCount(dialog, record, tab);
  // Released only now, after the last selection has been made.
  record->switchingTab = 0;
  record->restoring = 0;
  SetRedraw(left, true);
  SetRedraw(right, true);
  // Turning redraw on again doesn't paint what changed meanwhile, so the pane is invalidated.
  InvalidateRect(left, nullptr, TRUE);
}

// The open headings show the class now selected, their lines changed in place; the last one is selected, as
// when they are opened one after another.
void RefillOpenHeadings(BrowserDialogRecord* record, HWND dialog, int tab, const std::vector<OpenHeading>& open) {
  HWND left = Left(record), right = Right(record);
  // Refilling a heading changes neither the selected class nor the menu.
  ShownClass shown = BrowserShownClass(left, right);
  for (const auto& [heading, category] : open) {
    // Usually the lines are changed in place. Only when that is not possible does the heading go
    // through a full collapse and expansion below.
    if (BrowserRefillCategory(record->state, dialog, tab, left, right, heading, category, &shown, record->refilled))
      continue;
    // TVE_COLLAPSERESET deletes the child lines and forgets that the heading was ever expanded.
    // The next expansion therefore sends TVN_ITEMEXPANDING again, and that notice refills it. The
    // heading is selected in between because the fill looks at the selected line of the right
    // pane.
    TreeView_Expand(right, heading, TVE_COLLAPSE | TVE_COLLAPSERESET);
    TreeView_SelectItem(right, heading);
    TreeView_Expand(right, heading, TVE_EXPAND);
  }
  // The selection is set only when it differs, which saves a needless change notice.
  if (!open.empty() && TreeView_GetSelection(right) != open.back().item) TreeView_SelectItem(right, open.back().item);
}

// keepHeadings: another class of the same tab is shown, so the heading lines stay and only the open ones refill.
void Relist(BrowserDialogRecord* record, HWND dialog, bool keepHeadings = false) {
  HWND right = Right(record);
  // Tells OnTreeNotify not to repaint after each heading that is opened below.
  record->restoring = 1;
  int tab = CurrentTab(record);
  std::vector<OpenHeading> open;
  // The short way needs the caller's consent and the agreement of BrowserKeepCategories. If either
  // is lacking, the open headings are noted, the pane is rebuilt and the headings are opened
  // again.
  if (keepHeadings && BrowserKeepCategories(Left(record), right, TabKindCode(tab), &open, record->refilled)) {
    RefillOpenHeadings(record, dialog, tab, open);
  } else {
    BrowserExpandedHeadings headings{};
    LONG any = BrowserSaveExpandedHeadings(right, &headings);
    BrowserListCategories(record->state, dialog, record->panes, TabKindCode(tab), record->refilled);
    if (any) BrowserRestoreExpandedHeadings(right, &headings);
  }
  record->restoring = 0;
}

// Opens the selected line and the lines that follow it, up to its next sibling; without a
// selection it does nothing.
void ExpandAll(HWND pane) {
  HTREEITEM selected = TreeView_GetSelection(pane);
  if (!selected) return;
  SetRedraw(pane, false);
  HTREEITEM stop = TreeView_GetNextSibling(pane, selected);
  // The next item is taken after the expansion, so children that only appear through it are
  // visited as well.
  for (HTREEITEM at = selected; at && at != stop; at = BrowserTree_NextItem(pane, at))
    TreeView_Expand(pane, at, TVE_EXPAND);
  SetRedraw(pane, true);
}

// A null value is stored as an empty string. If the string can't be created, the property is left
// unset and the caller isn't told.
void SetText(IPropertySetObject* set, LPCWSTR name, LPCWSTR value) {
  IStringObject* text = nullptr;
  if (FAILED(ShrStringCreate(value ? value : u"", &text)) || !text) return;
  set->Set(name, text);
  text->Release();
}

// The member's script in its painter: the painter's URL with the member named in it.
void OpenMemberScript(BrowserDialogRecord* record, BrowserListNode* leftNode, BrowserListNode* rightNode) {
  IdeContext* context = record->state->context;
  void* vm = context ? context->vm : nullptr;
  DWORD classId = leftNode->classId;
  LPCWSTR group = VmOpenClassGroup(vm, classId);
  LPCWSTR library = VmGetClassLibrary(vm, classId);
  DWORD objectClass = VmGetObjectClassOfGroup(vm, classId);
  // One block with fixed places: the group at byte 0, the library at byte 520 behind 260 two-byte
  // characters, and the painter number at byte 1046. The offsets are part of what SysQueryService
  // reads, so they can't be shifted.
  BYTE request[1052] = {};
  lstrcpynW(reinterpret_cast<LPWSTR>(request), group ? group : u"", 260);
  lstrcpynW(reinterpret_cast<LPWSTR>(request + 520), library ? library : u"", 260);
  // Stays 0 for a kind that has no case below.
  WORD painter = 0;
  switch (VmGetClassKind(vm, objectClass)) {
    case 16511: case VM_KIND_USER_OBJECT: painter = 1022; break;
    case VM_KIND_APPLICATION: painter = 1000; break;
    case VM_KIND_WINDOW: painter = 1002; break;
    case VM_KIND_MENU: painter = 1004; break;
    case VM_KIND_SYSTEM_FUNCTIONS: painter = 1018; break;
    default: break;
  }
  std::memcpy(request + 1046, &painter, sizeof(painter));
  IStringObject* text = nullptr;
  // The service answers with the painter's URL as text. It is split into named parts so that the
  // member can be added and the whole put together again.
  if (FAILED(SysQueryService(context, request, &text)) || !text) return;
  IPropertySetObject* url = nullptr;
  HRESULT parsed = ShrUrlParse(text, &url);
  text->Release();
  if (FAILED(parsed) || !url) return;
  SetText(url, u"line", u"1");
  WORD index = rightNode->memberIndex;
  // The answer decides the URL: 1 names an event, 0 a function. With another value opened stays
  // false and no painter is called.
  LONG kind = VmGetFunctionInfo(vm, classId, index);
  bool opened = false;
  if (kind == 1) {
    SetText(url, u"event", VmGetEventName(vm, classId, index));
    // A control is named only when the member's class is not the object's own class, as for a
    // button's event in a window.
    if (classId != objectClass) SetText(url, u"control", VmGetClassInfo(vm, classId));
    opened = true;
  } else if (kind == 0) {
    LONG argCount = 0;
    LPCWSTR name = nullptr, result = nullptr;
    VmArgumentRecord* arguments = VmGetClassMember(vm, classId, index, &argCount, &name, &result, nullptr, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // 8000 bytes, which is room for 4000 characters with the end.
    auto* block = static_cast<LPWSTR>(ShrHeapAlloc(context->pool, 8000, 0));
    if (block) {
      PL_UtilFormatFunction(context, block, name, argCount, arguments, result);
      std::u16string prototype = block;
      // The result clause follows the argument list: an argument named "returnsize" is not one.
      size_t close = prototype.find(u')');
      // The search starts at the closing parenthesis. For "of_init (long returnsize)" nothing is
      // found behind it, so " returns (none)" is added, although an argument contains the word.
      if (close == std::u16string::npos || prototype.find(u"returns", close) == std::u16string::npos)
        prototype += u" returns (none)";
      // The function name is the prototype up to its first blank.
      SetText(url, u"function", prototype.substr(0, prototype.find(u' ')).c_str());
      SetText(url, u"itemlabel", prototype.c_str());
      ShrHeapFree(context->pool, block);
      opened = true;
    }
    // Freed only here, since the prototype above is formatted from these arguments, and freed also
    // when the text block could not be allocated.
    VmFree(vm, arguments);
  }
  IStringObject* formatted = nullptr;
  if (opened && SUCCEEDED(ShrUrlFormat(url, &formatted)) && formatted) {
    LPCWSTR value = nullptr;
    formatted->GetBuffer(&value);
    SysGetActiveObject(context, value);
    formatted->Release();
  }
  url->Release();
}

// Edits whatever is selected: the object tree handles its own tab, a member line opens its script,
// and anything less opens the selected class in its painter.
void OnEdit(HWND dialog, BrowserDialogRecord* record) {
  int tab = CurrentTab(record);
  if (tab == kUsesTab) {
    ObjectTreeCommand(record->objectTree, 3218, TreeView_GetSelection(Left(record)));
    return;
  }
  BrowserListNode* leftNode = BrowserTree_GetSelectedData(Left(record));
  BrowserListNode* rightNode = BrowserTree_GetSelectedData(Right(record));
  if (!leftNode || !rightNode) {
    // Goes through the command so that menu and button open a class in the same way.
    SendMessageW(dialog, WM_COMMAND, 10049, 0);
    return;
  }
  // The class id must be resolved first, as every query in OpenMemberScript uses it.
  if (ResolveNode(record->state, leftNode)) OpenMemberScript(record, leftNode, rightNode);
}

// "qx_help" of the class and its ancestors, or of a member of them; 0 when none of them has one.
LONG HelpTopicOf(void* vm, DWORD classId, WORD member) {
  // Starts with the class itself and moves to its parents, so the closest help entry wins.
  for (DWORD at = classId; !IsNoClass(at); at = VmGetClassParent(vm, at)) {
    LPCWSTR text = member != kNoMember ? VmGetMemberHelp(vm, at, member, u"qx_help") : VmGetHelpFile(vm, at, u"qx_help");
    if (VmGetHelpTopic(vm) && text) return SysGetHelpId(text);
  }
  return 0;
}

// Looks for the most specific topic and then widens the search: the selected member, the selected
// class on the left, the class of its root line, and at last the general topic 60.
void ShowHelp(BrowserDialogRecord* record, HWND sender) {
  BrowserState* state = record->state;
  IdeContext* context = state->context;
  void* vm = context ? context->vm : nullptr;
  HWND left = Left(record);
  int tab = CurrentTab(record);
  HTREEITEM selected = TreeView_GetSelection(left);
  LONG topic = 0;
  if (tab != kOleTab && selected) {
    DWORD shown = kNoClass;
    if (tab == kUsesTab) {
      // On this tab the item data is a BrowserObjectNode, not the BrowserListNode of the class
      // tabs, so it is read directly from the tree and cast accordingly.
      TVITEMW query{};
      query.mask = TVIF_PARAM;
      query.hItem = selected;
      if (TreeView_GetItem(left, &query) && query.lParam)
        shown = reinterpret_cast<BrowserObjectNode*>(query.lParam)->classId;
    } else if (BrowserListNode* root = BrowserTree_GetItemData(left, BrowserTree_GetRoot(left, selected))) {
      // When none of these conditions holds, the root has no class yet and is looked up by its
      // name and kind.
      if (root->kind == 0x408F || root->kind == 0 || !IsNoClass(root->classId)) {
        shown = root->classId;
      } else {
        WORD id = VmFindClassByName(vm, nullptr, root->text, root->kind);
        if (id != VM_NO_CLASS) shown = VmGetClassHandle(vm, id, root->text);
      }
    }
    if (!IsNoClass(shown)) {
      if (tab != kUsesTab) {
        // The line comes from the pane whose menu was used, so a member topic is possible only
        // when that line carries a member index.
        BrowserListNode* line = BrowserTree_GetSelectedData(sender);
        if (line && line->memberIndex != kNoMember) topic = HelpTopicOf(vm, shown, line->memberIndex);
        BrowserListNode* own = BrowserTree_GetSelectedData(left);
        if (!topic && own && !IsNoClass(own->classId)) topic = HelpTopicOf(vm, own->classId, kNoMember);
      }
      if (!topic) topic = HelpTopicOf(vm, shown, kNoMember);
    }
  }
  // The general topic also serves the OLE tab and a missing selection, for which no class is
  // looked up.
  SysGetHelpContext(context, 1, topic ? topic : 60);
}

// Flips the check mark and refills only the left pane. The selected line is remembered by its
// text, because refilling makes the old item handles invalid.
void ToggleHierarchy(HWND dialog, BrowserDialogRecord* record) {
  HWND left = Left(record);
  SetRedraw(left, false);
  bool checked = MenuChecked(left, 20055);
  SendMessageW(left, MTM_CHECKMENUITEM, 20055, checked ? MF_UNCHECKED : MF_CHECKED);
  WCHAR remembered[258] = {};
  BrowserTree_GetSelectedText(left, remembered, 258);
  int tab = CurrentTab(record);
  // The variable checked holds the state before the flip, hence the negation. The test against
  // kOleTab comes before the table is used.
  bool hierarchy = !checked && tab < kOleTab && kBrowserTabs[tab].hierarchy;
  BrowserFillClassPane(record, dialog, record->panes, TabKindCode(tab), hierarchy);
  EnableWindow(GetDlgItem(dialog, kFilterId), !hierarchy);
  // Must follow the fill, whose count it shows and clears.
  ShowCount(dialog, record, tab);
  HTREEITEM found = remembered[0] ? BrowserTree_FindText(left, remembered) : nullptr;
  if (found) SetFocus(left);
  // The remembered line may be missing from the new view, so the root takes its place.
  TreeView_SelectItem(left, found ? found : TreeView_GetRoot(left));
  SetRedraw(left, true);
  InvalidateRect(left, nullptr, TRUE);
}

// Handles the menu commands of both panes. Several are passed on as WM_COMMAND, so a menu item and
// its button share one path; sender is the pane whose menu was used.
void OnMenuCommand(HWND dialog, BrowserDialogRecord* record, HWND sender, UINT command) {
  HWND right = Right(record);
  switch (command) {
    case 20048: SendMessageW(dialog, WM_COMMAND, 10037, 0); break;
    case 20049: ExpandAll(sender); break;
    case 20050: SendMessageW(dialog, WM_COMMAND, 10035, 0); break;
    case 20051: SendMessageW(dialog, WM_COMMAND, 10036, 0); break;
    case 20052: ShowHelp(record, sender); break;
    case 20053: {
      bool checked = MenuChecked(sender, 20053);
      SendMessageW(sender, MTM_CHECKMENUITEM, 20053, checked ? MF_UNCHECKED : MF_CHECKED);
      // Asks for the full rebuild and not for kept headings, as the inherited option changes what
      // is listed for the same class.
      Relist(record, dialog);
      TreeView_SelectItem(right, TreeView_GetRoot(right));
      break;
    }
    case 20054: {
      bool checked = MenuChecked(right, 20054);
      SendMessageW(right, MTM_CHECKMENUITEM, 20054, checked ? MF_UNCHECKED : MF_CHECKED);
      // Nothing has changed its size; the message makes LayOut show or hide the legend row and
      // give the panes the rest.
      SendMessageW(dialog, WM_SIZE, 0, 0);
      break;
    }
    case 20055: ToggleHierarchy(dialog, record); break;
    case 20059: SendMessageW(dialog, WM_COMMAND, 10041, 0); break;
    case 20060: OnEdit(dialog, record); break;
    case 20114: {
      BrowserListNode* leftNode = BrowserTree_GetSelectedData(Left(record));
      BrowserListNode* rightNode = BrowserTree_GetSelectedData(right);
      IdeContext* context = record->state->context;
      if (!leftNode || !rightNode || !ShowSignatureProperties) break;
      ShowSignatureProperties(context, dialog, rightNode->text,
                              VmGetFunctionSignature(context ? context->vm : nullptr, leftNode->classId,
                                                     rightNode->memberIndex));
      break;
    }
    default: break;
  }
}

// Handles the notices of both trees. It depends on two record flags: switchingTab mutes selection
// changes during a tab change, and restoring holds back repaints while headings are opened again.
LRESULT OnTreeNotify(HWND dialog, BrowserDialogRecord* record, NMHDR* header) {
  BrowserState* state = record->state;
  HWND left = Left(record), right = Right(record);
  // Comes first because it arrives for each line when a tree is emptied, and none of the work
  // further down should run then.
  if (header->code == TVN_DELETEITEMW) {
    if (header->hwndFrom == right && state) {
      const TVITEMW& gone = reinterpret_cast<NMTREEVIEWW*>(header)->itemOld;
      // The handle must be dropped from the refill records before the node goes. refilled can be
      // null, as its allocation may fail.
      if (record->refilled) record->refilled->LineDeleted(gone.hItem);
      BrowserFreeLineNode(state, reinterpret_cast<BrowserListNode*>(gone.lParam));
    }
    return 0;
  }
  UpdatePasteItem(record);
  int tab = CurrentTab(record);
  switch (header->code) {
    case TVN_ITEMEXPANDINGW: {
      auto* expanding = reinterpret_cast<NMTREEVIEWW*>(header);
      // Only expansions need a fill; a collapse keeps its lines.
      if (expanding->action & TVE_COLLAPSE) break;
      if (tab == kOleTab) {
        VmOleBrowseExpand(left, right, expanding);
      } else if (tab == kUsesTab) {
        ObjectTreeCommand(record->objectTree, 2, expanding->itemNew.hItem);
      } else if (header->hwndFrom == left) {
        LONG kind = state->currentKind;
        bool hierarchyKind = kind == kTabMenu || kind == kTabSystem || kind == kTabUserObject || kind == kTabWindow;
        // In a hierarchy view of these four kinds the child lines are not filled on demand, so
        // expanding leaves them alone.
        if (!(HierarchyUsed(record, tab) && hierarchyKind)) BrowserExpandClass(state, left, expanding->itemNew.hItem);
      } else if (header->hwndFrom == right) {
        WCHAR selected[258] = {};
        // A category is filled only when a real class is selected on the left and the selected
        // heading has no lines yet, so opening it a second time doesn't add them twice.
        if (BrowserTree_GetSelectedText(left, selected, 258) && selected[0] &&
            BrowserCompareResText(selected, kEmptyListString) && !TreeView_GetChild(right, TreeView_GetSelection(right))) {
          SetRedraw(right, false);
          BrowserExpandCategory(state, dialog, tab, left, right);
          // While headings are being restored, drawing is not turned on here, so they don't flash
          // up one by one.
          if (!record->restoring) {
            SetRedraw(right, true);
            InvalidateRect(right, nullptr, TRUE);
          }
        }
      }
      break;
    }
    case TVN_SELCHANGEDW: {
      // OnTabChange makes its own selections and lists the categories itself.
      if (record->switchingTab) break;
      BrowserUpdateCopyPaste(record, 1);
      if (Globals().leftFocus) {
        // A tab without a right pane has nothing to relist.
        if (header->hwndFrom != left || !IsWindowVisible(right)) break;
        // A one-time pass: a set flag skips the relisting for this selection and is cleared just
        // below.
        if (!record->skipRelist) {
          HCURSOR cursor = SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));
          SetRedraw(right, false);
          // Another class of the same tab is shown, so the heading lines may stay.
          Relist(record, dialog, true);
          SetCursor(cursor);
        }
        record->skipRelist = 0;
        SetRedraw(right, true);
        InvalidateRect(right, nullptr, TRUE);
        InvalidateRect(left, nullptr, TRUE);
      } else if (header->hwndFrom == right) {
        HTREEITEM item = TreeView_GetSelection(right);
        if (!item) break;
        // A heading has no script text, so copy and paste are grayed again after having been
        // allowed above.
        if (BrowserTree_IsHeading(right, item)) BrowserUpdateCopyPaste(record, 0);
        SetLegend(dialog, right, item);
        if (!record->restoring) InvalidateRect(right, nullptr, TRUE);
      }
      break;
    }
    case TVN_KEYDOWN:
      PL_BrowserTogglePaneFocus(reinterpret_cast<NMTVKEYDOWN*>(header), record, header->hwndFrom);
      break;
    case static_cast<UINT>(MTN_MENUCOMMAND):
      // In this notice idFrom carries the menu command and not a control id.
      OnMenuCommand(dialog, record, header->hwndFrom, static_cast<UINT>(header->idFrom));
      break;
    default:
      break;
  }
  return 0;
}

// Works from the top row down and from the bottom edge up; tabs and panes get what is left
// between. Redraw is off meanwhile, so one repaint at the end covers everything.
void LayOut(HWND dialog, BrowserDialogRecord* record) {
  SetRedraw(dialog, false);
  RECT client{};
  GetClientRect(dialog, &client);
  LONG rightEdge = client.right, bottom = client.bottom;
  HWND combo = GetDlgItem(dialog, 10159), filter = GetDlgItem(dialog, kFilterId);
  RECT comboRect{};
  GetWindowRect(combo, &comboRect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&comboRect), 2);
  // The height of the combo box also serves as the gap between the controls of the top row.
  LONG h = comboRect.bottom - comboRect.top;
  // Shared two to one by combo box and filter. With a client width of 640, a combo box at 50 and a
  // height of 20, the width is 550: the combo box gets 366, and the filter 183 starting at 436.
  LONG width = rightEdge - 2 * h - comboRect.left - client.left;
  SetWindowPos(combo, nullptr, comboRect.left, comboRect.top, 2 * width / 3, h, SWP_NOZORDER);
  SetWindowPos(filter, nullptr, comboRect.left + 2 * width / 3 + h, comboRect.top, width / 3, h, SWP_NOZORDER);
  RECT text{};
  GetClientRect(filter, &text);
  // Moves the text down by three pixels inside the box. EM_SETRECT has an effect only in a
  // multiline edit control.
  OffsetRect(&text, 0, 3);
  SendMessageW(filter, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&text));
  HWND button = GetDlgItem(dialog, 10044), legend = GetDlgItem(dialog, 10043), count = GetDlgItem(dialog, 10500);
  if (MenuChecked(Right(record), 20054)) {
    RECT legendRect{};
    GetWindowRect(legend, &legendRect);
    LONG l = legendRect.bottom - legendRect.top;
    // The row is at least 16 high, which is the height of the legend picture.
    bottom -= l > 16 ? l : 16;
    // With a width of 640 and a legend height of 16 this gives 512. The legend then runs from 32
    // to 544 and the count from 560 to 624, leaving 16 pixels for the size grip.
    LONG t = rightEdge - 5 * l - 48;
    SetWindowPos(button, nullptr, 0, bottom, 26, 16, SWP_NOZORDER);
    SetWindowPos(legend, nullptr, 32, bottom, t, l, SWP_NOZORDER);
    SetWindowPos(count, nullptr, t + 3 * l, bottom, rightEdge - t - 3 * l - 16, l, SWP_NOZORDER);
    for (HWND shown : {button, legend, count}) ShowWindow(shown, SW_SHOW);
    bottom -= 6;
  } else {
    for (HWND hidden : {button, legend, count}) ShowWindow(hidden, SW_HIDE);
  }
  if (HWND grip = Globals().sizeGrip) {
    // Uses client.bottom, since bottom may already have been reduced by the legend row.
    SetWindowPos(grip, nullptr, rightEdge - 16, client.bottom - 16, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    ShowWindow(grip, SW_SHOW);
  }
  // Without a workspace the target box is hidden, so the tabs start at the top edge.
  LONG top = Globals().workspace ? comboRect.bottom + 3 : 0;
  SetWindowPos(record->tabs, nullptr, 0, top, rightEdge, bottom - top, SWP_NOZORDER);
  RECT display{0, 0, rightEdge, bottom - top};
  // Gives the area inside the tab frame, counted from the tab control's own corner; the shift by
  // top then makes it dialog coordinates.
  TabCtrl_AdjustRect(record->tabs, FALSE, &display);
  OffsetRect(&display, 0, top);
  // Panes and tab control are siblings, so the panes are put on top to remain visible over it.
  SetWindowPos(record->panes, HWND_TOP, display.left, display.top, display.right - display.left,
               display.bottom - display.top, 0);
  BrowserPlaceHostedView(dialog, record);
  SetRedraw(dialog, true);
  InvalidateRect(dialog, nullptr, TRUE);
}

// Switches the box between its placeholder and a live filter. The flag filterActive tells the two
// apart, so the word "Filter..." is never used as a filter.
void OnFilter(HWND dialog, UINT code) {
  BrowserGlobals& globals = Globals();
  HWND filter = GetDlgItem(dialog, kFilterId);
  if (code == EN_SETFOCUS && !globals.filterActive) {
    globals.filterActive = 1;
    globals.filter[0] = 0;
    SetWindowTextW(filter, u"");
  } else if (code == EN_CHANGE && globals.filterActive) {
    // The box may hold more than the text has room for: at most 255 characters and the end.
    GetWindowTextW(filter, globals.filter, 256);
    // Lowers only A to Z, in place; other letters stay as typed.
    for (WCHAR* at = globals.filter; *at; ++at)
      if (*at >= u'A' && *at <= u'Z') *at = static_cast<WCHAR>(*at - u'A' + u'a');
    // Refills the current tab with the new filter text by the usual route.
    NMHDR change{nullptr, 0, static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&change));
  } else if (code == EN_KILLFOCUS && !globals.filter[0]) {
    // The flag falls before the placeholder is written, so a change notice caused by that text
    // would be ignored.
    globals.filterActive = 0;
    SetWindowTextW(filter, u"Filter...");
  }
}

// Empties both panes while the lines they show still stand: a right-pane line frees its own node as it goes.
void ClearPanes(BrowserDialogRecord* record) {
  // The OLE lines have to be released by the VM while they are still in the trees.
  if (record->state->currentKind == kTabOle) VmReleaseObject(Left(record), Right(record));
  TreeView_DeleteAllItems(Right(record));
  TreeView_DeleteAllItems(Left(record));
}

// Takes down everything that belongs to the old target before the state is filled for the new one.
// The order matters: tree and lines are freed with the help of the state, so the state goes last.
void OnTargetChosen(HWND dialog, BrowserDialogRecord* record) {
  BrowserState* state = record->state;
  BrowserGlobals& globals = Globals();
  BrowserFreeObjectTree(record);
  ClearPanes(record);
  PL_BrowserFreeState(state);
  if (!globals.workspace || !globals.targetList) return;
  IUnknown* ideObject = nullptr;
  globals.workspace->GetHostObject(&ideObject);
  IQX_Target* target = nullptr;
  reinterpret_cast<IQX_TargetListService*>(globals.targetList)->GetSelectedTarget(&target);
  if (target) {
    // The reference from GetSelectedTarget is kept in the state and so is not released here,
    // unlike ideObject.
    state->target = target;
    IdeContext* context = PL_UtilGetInterface(target);
    if (context) BrowserInitState(context, 0, state);
  }
  if (ideObject) ideObject->Release();
  BrowserShowView(dialog, record);
}

void OnCommand(HWND dialog, BrowserDialogRecord* record, WPARAM wParam) {
  BrowserState* state = record->state;
  switch (LOWORD(wParam)) {
    case 10035:
      BrowserCopySelection(state, record->panes, state->outermostClass, state->currentCategory, state->currentKind);
      break;
    case 10036:
      ShrDialogBoxModal(Instance(), 8147, dialog, PL_BrowsePrintProc, reinterpret_cast<LPARAM>(record));
      break;
    case 10037:
      // Pasting is a copy followed by a message to the editor. If the copy fails, no message is
      // sent, so the editor can't insert older clipboard content.
      if (BrowserCopySelection(state, record->panes, state->outermostClass, state->currentCategory,
                               state->currentKind) &&
          state->context && state->context->windows && state->context->windows->scriptEditor)
        SendMessageW(state->context->windows->scriptEditor, 0x433, 0, 0);
      break;
    case 10038: SendMessageW(dialog, WM_CLOSE, 0, 0); break;
    case 10041: BrowserRegenerateSelection(dialog, record); break;
    case 10049: BrowserOpenSelectedClass(dialog, record); break;
    case 10116: SysShowDialogHelp(state->context, 60); break;
    case 10159:
      // Reacts to an accepted choice only, not to each entry passed while the list is open.
      if (HIWORD(wParam) == CBN_SELENDOK) OnTargetChosen(dialog, record);
      break;
    case kFilterId: OnFilter(dialog, HIWORD(wParam)); break;
    default: break;
  }
}

// Sets up the state, then the record, then the windows, and at last the content. Each stage reads
// what the one before stored, so the order can't be changed freely.
void InitDialog(HWND dialog, BrowserState* state) {
  BrowserGlobals& globals = Globals();
  state->dialog = dialog;
  IUnknown* subscriber = nullptr;
  if (!globals.workspace) {
    // There are no targets to choose from, so the box and its companion are hidden. PL_Browser has
    // already filled the state in this case.
    ShowWindow(GetDlgItem(dialog, 10159), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, 10160), SW_HIDE);
  } else {
    IUnknown* ideObject = nullptr;
    globals.workspace->GetHostObject(&ideObject);
    SysGetGlobalService(ideObject, IID_IQX_TargetListService, reinterpret_cast<void**>(&globals.targetList));
    auto* targets = reinterpret_cast<IQX_TargetListService*>(globals.targetList);
    if (targets) targets->FillCombo(dialog, GetDlgItem(dialog, 10159), 0x3F800);
    subscriber = reinterpret_cast<IUnknown*>(CreateBrowserUpdate(ideObject, dialog));
    IQX_Target* current = nullptr;
    IQX_Target* selected = nullptr;
    if (SUCCEEDED(globals.workspace->GetCurrentTargetToo(&current)) && current && targets &&
        targets->GetSelectedTarget(&selected) == S_OK && selected) {
      // This reference stays with the state, while the one in current is released below.
      state->target = selected;
      if (IdeContext* context = PL_UtilGetInterface(selected)) state->context = context;
      BrowserInitState(state->context, 0, state);
    } else {
      BrowserInitState(state->context, 0, state);
    }
    if (current) current->Release();
    if (ideObject) ideObject->Release();
  }
  auto* record = static_cast<BrowserDialogRecord*>(ShrHeapAlloc(state->pool, sizeof(BrowserDialogRecord), 0));
  if (!record) return;
  // Kept apart from the state because BrowserInitState puts another pool there when a new target
  // is chosen; FreeRecords must return the record to the pool it came from.
  record->pool = state->pool;
  record->state = state;
  // May yield null without an exception, which is why its users test the pointer.
  record->refilled = new (std::nothrow) RefilledHeadings;
  record->subscriber = subscriber;
  globals.leftFocus = 1;
  // Has to be set before BrowserPreparePanes, which takes the record from here.
  globals.record = record;
  // From here on the dialog procedure finds the record; earlier messages got the default handling.
  ShrDialogAttach(dialog, record);
  record->newShell = LOBYTE(LOWORD(GetVersion())) > 3;
  record->tabs = GetDlgItem(dialog, 10039);
  // Inserted in table order, which keeps the tab index equal to the row number.
  for (int tab = 0; tab < kTabCount; ++tab) {
    std::u16string label = LoadText(kBrowserTabs[tab].textId, 121);
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = label.data();
    item.iImage = -1;
    TabCtrl_InsertItem(record->tabs, tab, &item);
  }
  // The window class must be registered before the panes are created from it.
  PL_RegisterMultiTreeClasses(Instance());
  record->panes = CreateWindowExW(0, kMultiTreeClass, u"", 0x52000000, 0, 0, 0, 0, dialog, nullptr, Instance(), state);
  record->leftPane = LeftPane(record->panes);
  record->rightPane = RightPane(record->panes);
  BrowserSetIcon(state->context, dialog);
  BrowserPreparePanes(dialog);
  globals.sizeGrip =
      CreateWindowExW(0, u"SCROLLBAR", u"", 0x54000014, 0, 0, 16, 16, dialog, nullptr, Instance(), nullptr);
  HWND filter = CreateWindowExW(0, u"EDIT", u"Filter...", 0x50810084, 0, 0, 0, 0, dialog,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFilterId)), Instance(), nullptr);
  SendMessageW(filter, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  BrowserShowView(dialog, record);
  // The controls above were created with no size or position of their own, so one layout pass puts
  // them in place.
  SendMessageW(dialog, WM_SIZE, 0, 0);
}

// The settings are read while the panes still exist, because the check marks vanish with them.
void OnClose(HWND dialog, BrowserDialogRecord* record) {
  BrowserSettings settings{};
  settings.showHierarchy = MenuChecked(Left(record), 20055);
  settings.showInherited = MenuChecked(Right(record), 20053);
  settings.showLegend = MenuChecked(Right(record), 20054);
  BrowserWriteSettings(record->state, dialog, &settings);
  ShrDialogDefault(dialog, WM_CLOSE);
  // Runs the whole WM_DESTROY handling before it returns, and that frees the record and the state.
  // Only Globals() may be used afterwards.
  DestroyWindow(dialog);
  Globals().filter[0] = 0;
  Globals().filterActive = 0;
}

// Releases what the dialog holds but keeps record and state alive, since the default WM_DESTROY
// handling still comes after it. FreeRecords does the rest.
void OnDestroy(HWND dialog, BrowserDialogRecord* record) {
  BrowserGlobals& globals = Globals();
  BrowserState* state = record->state;
  if (globals.targetList) globals.targetList->Release();
  if (globals.workspace) globals.workspace->Release();
  globals.targetList = nullptr;
  globals.workspace = nullptr;
  ShrBitmapRelease(record->leftImages);
  ShrBitmapRelease(record->legendImages);
  ShrBitmapRelease(record->usesImages);
  record->leftImages = record->legendImages = record->usesImages = nullptr;
  // Must run while the pane handles are still known; otherwise the delete notices of the right
  // pane would not be recognised and its nodes not freed.
  ClearPanes(record);
  // The control is gone before its panes: their last notices name no pane of ours.
  record->leftPane = record->rightPane = nullptr;
  DestroyWindow(record->panes);
  record->panes = nullptr;
  PL_UnregisterMultiTreeClass(Instance());
  BrowserFreeObjectTree(record);
  state->dialog = nullptr;
  IdeContext* caller = state->context;
  // With the slot empty, the next PL_Browser call creates a new dialog.
  BrowserSlot(caller) = nullptr;
  if (g_fallbackBrowser == dialog) g_fallbackBrowser = nullptr;
  FreeBrowserUpdate(record->subscriber);
  record->subscriber = nullptr;
  IQX_Publisher* publisher = nullptr;
  if (caller && caller->serviceProvider &&
      SUCCEEDED(caller->serviceProvider->QueryService(IID_IQX_IdeEventSource, reinterpret_cast<void**>(&publisher))) &&
      publisher) {
    LONG reached = 0;
    // Tells the IDE's subscribers that the Browser has closed, after its own subscriber was freed
    // above.
    publisher->Publish(nullptr, kEventBrowserClosed, 0, &reached);
    publisher->Release();
  }
  globals.sizeGrip = nullptr;
}

void FreeRecords(BrowserDialogRecord* record) {
  BrowserGlobals& globals = Globals();
  BrowserState* state = record->state;
  // Cleared only if it still points to this record, so another dialog's record is left alone.
  if (globals.record == record) globals.record = nullptr;
  delete record->refilled;
  ShrHeapFree(record->pool, record);
  // The state and its target go with the Browser.
  ShrPool* own = state->ownPool;
  // The pool is read into a local before this call, because the state's fields can't be relied on
  // once it has been freed.
  PL_BrowserFreeState(state);
  ShrHeapFree(own, state);
}

}  // namespace

}  // namespace qxlib::browser

using namespace qxlib::browser;

// Notes whether the given window is the left pane; every other window, or a missing record, counts
// as not left. FocusedPane and the selection handling go by this flag.
HWND PL_SetBrowserLeftFocus(HWND window) {
  BrowserGlobals& globals = Globals();
  HWND left = globals.record ? LeftPane(globals.record->panes) : nullptr;
  globals.leftFocus = left && window == left ? 1 : 0;
  return left;
}

// Opens the Browser or brings the open one to the front, and returns 1 in both cases. A request of
// 0 means no particular object. With a workspace, the current target's application must resolve
// first, or a message is shown and 0 is returned.
LONG PL_Browser(IdeContext* context, DWORD request) {
  if (!context) return 0;
  if (IQX_Workspace* workspace = QueryWorkspace(context)) {
    IQX_Target* target = nullptr;
    bool invalid = false;
    if (SUCCEEDED(workspace->GetCurrentTargetToo(&target)) && target) {
      IdeContext* targetContext = PL_UtilGetInterface(target);
      IdeTargetRecord* record = targetContext ? targetContext->targetRecord : nullptr;
      // A target without an application name is not checked and doesn't stop the Browser from
      // opening.
      if (record && record->applicationName[0]) {
        WORD id = VM_NO_CLASS;
        record->applicationClass = VmResolveObject(targetContext->vm, reinterpret_cast<LPCWSTR>(targetContext),
                                                   record->applicationName, &id, VM_KIND_APPLICATION);
        invalid = IsNoClass(record->applicationClass);
      }
      target->Release();
    }
    workspace->Release();
    if (invalid) {
      SysMessageBoxRes(context, context->frameWindow, nullptr, MB_ICONSTOP, Instance(), 30727);
      return 0;
    }
  }
  // A slot may still hold the handle of a window that is gone, so IsWindow is asked as well.
  HWND& open = BrowserSlot(context);
  if (open && IsWindow(open)) {
    BringWindowToTop(open);
    SendMessageW(open, kNewRequest, 0, static_cast<LPARAM>(request));
    return 1;
  }
  auto* state = static_cast<BrowserState*>(ShrHeapAlloc(context->pool, sizeof(BrowserState), 0));
  if (!state) return 0;
  state->context = context;
  state->pool = context->pool;
  // Remembered separately because state->pool changes with the target, while the state itself must
  // go back to this pool.
  state->ownPool = context->pool;
  BrowserGlobals& globals = Globals();
  if (globals.workspace) globals.workspace->Release();
  globals.workspace = QueryWorkspace(context);
  // With a workspace this is left to InitDialog, which first finds out the selected target and its
  // context.
  if (!globals.workspace) BrowserInitState(context, 0, state);
  state->request = request;
  state->open = 1;
  state->unset = -1;
  HCURSOR cursor = SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));
  // WM_INITDIALOG runs inside this call and reads the state, so request and workspace have to be
  // in place before it.
  HWND dialog = CreateDialogParamW(Instance(), MAKEINTRESOURCEW(8142), context->frameWindow, PL_BrowseDlgProc,
                                   reinterpret_cast<LPARAM>(state));
  SetCursor(cursor);
  if (!dialog) return 0;
  BrowserSlot(context) = dialog;
  return 1;
}

// Looks up the record for each message and passes those it doesn't finish itself to the default
// handling at the end. Messages that arrive while there is no record get only that default.
INT_PTR PL_BrowseDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    InitDialog(dialog, reinterpret_cast<BrowserState*>(lParam));
    ShrDialogDefault(dialog, message);
    return TRUE;
  }
  BrowserDialogRecord* record = RecordOf(dialog);
  if (!record) return ShrDialogDefault(dialog, message);
  BrowserState* state = record->state;
  switch (message) {
    case kNewRequest:
      state->request = static_cast<DWORD>(lParam);
      // A request of 0 leaves tab and selection as they are.
      if (state->request) {
        TabCtrl_SetCurSel(record->tabs, BrowserSelectObjectTab(state));
        NMHDR change{nullptr, 0, static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageW(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&change));
      }
      break;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (!header) break;
      if (header->code == static_cast<UINT>(TCN_SELCHANGING)) {
        // The old tab is still selected at this moment, so its OLE content can be released before
        // the new tab fills the panes.
        if (CurrentTab(record) == kOleTab) VmReleaseObject(Left(record), Right(record));
      } else if (header->code == static_cast<UINT>(TCN_SELCHANGE)) {
        OnTabChange(dialog, record);
      } else if (header->hwndFrom == Left(record) || header->hwndFrom == Right(record)) {
        OnTreeNotify(dialog, record, header);
      }
      break;
    }
    case WM_COMMAND: OnCommand(dialog, record, wParam); break;
    case WM_CTLCOLOREDIT:
      // While the placeholder is shown, the filter's text is gray on white.
      if (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, 10490) && !Globals().filterActive) {
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_GRAYTEXT));
        ShrDialogDefault(dialog, message);
        return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
      }
      break;
    case WM_DRAWITEM: {
      auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (draw->CtlID == 10044u) {
        HWND right = Right(record);
        if (HTREEITEM item = TreeView_GetSelection(right)) {
          // A heading has no legend picture of its own and is drawn with image 0.
          LONG image = BrowserTree_IsHeading(right, item) ? 0 : BrowserTree_GetItemImage(right, item);
          ShrDrawImage(record->legendImages, image, draw->hDC, 0, 0, TRUE);
        }
        ShrDialogDefault(dialog, message);
        return TRUE;
      }
      if (draw->CtlID == 10159u && Globals().targetList)
        reinterpret_cast<IQX_TargetListService*>(Globals().targetList)->DrawItem(draw);
      break;
    }
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (measure->CtlID == 10159u && Globals().targetList)
        reinterpret_cast<IQX_TargetListService*>(Globals().targetList)->MeasureItem(measure);
      break;
    }
    case WM_SIZE: LayOut(dialog, record); break;
    case WM_KILLFOCUS: {
      HWND to = reinterpret_cast<HWND>(wParam);
      // wParam names the window that receives the focus, so the copy items are set for the pane
      // about to become active.
      if (to == Left(record))
        BrowserUpdateCopyPaste(record, 1);
      else if (to == Right(record) && BrowserTree_IsHeading(to, TreeView_GetSelection(to)))
        BrowserUpdateCopyPaste(record, 0);
      SendMessageW(GetDlgItem(dialog, 10490), EM_SETSEL, 0, -1);
      break;
    }
    case WM_CLOSE:
      OnClose(dialog, record);
      // Returns at once, because the record and the state no longer exist here.
      return TRUE;
    case WM_DESTROY: {
      // The default handling unbinds the record, which goes now with the state.
      OnDestroy(dialog, record);
      // The result is kept in a local, so the records can be freed before it is returned.
      INT_PTR result = ShrDialogDefault(dialog, message);
      FreeRecords(record);
      return result;
    }
    default: break;
  }
  return ShrDialogDefault(dialog, message);
}
