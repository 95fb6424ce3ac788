// class_listing.cpp - the classes of a tab in the left pane and the category headings of the right pane.
#include "objectbrowser/class_listing.h"

#include <qxsys190.h>

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>
#include <vector>

#include "objectbrowser/multi_tree.h"

namespace qxlib::browser {
namespace {

// Fills the left pane with the classes of a tab and the right pane with the headings a class
// offers. The rows of kTabs drive both: they give the kind to ask the virtual machine for, the
// cache slot, the first category and the headings. BrowserFillClassPane stores the tab kind in the
// shared BrowserState, and BrowserGetClassList then builds that tab's list once and keeps it
// there. Object nodes start with only a name and kind, so ResolveNode finds their handles when
// needed and BrowserExpandClass reads sub-objects on first opening. The heading functions read the
// left pane's selection, so that pane must be filled first.
struct TabInfo {
  LONG kindCode;
  LONG objectKind;
  UINT nameId;
  LONG defaultCategory;
  // Slot in classLists and hierarchyBuilt, not the tab's position: the window tab is at position 2
  // but uses slot 10. Two rows with the same slot would show each other's cached list.
  int listIndex;
  // Each number also serves as the image index of its heading line, which BrowserKeepCategories
  // checks.
  std::initializer_list<int> headings;  // category numbers 1 to 9
};

// By tab position 0 to 10.
const TabInfo kTabs[11] = {
    {kTabApplication, VM_KIND_APPLICATION, 30122, kCategoryGlobals, 0, {1, 2, 3, 4, 6, 7, 8, 9}},
    {kTabGridlet, VM_KIND_GRIDLET, 30124, kCategoryProperties, 1, {1, 3}},
    {kTabWindow, VM_KIND_WINDOW, 30134, kCategoryInstance, 10, {1, 2, 3, 4, 7, 8, 9}},
    {kTabMenu, VM_KIND_MENU, 30128, kCategoryInstance, 4, {1, 2, 3, 4, 7, 8, 9}},
    {kTabUserObject, VM_KIND_USER_OBJECT, 30132, kCategoryFunctions, 8, {1, 2, 3, 4, 7, 8, 9}},
    {kTabFunction, VM_KIND_FUNCTION, 30126, kCategoryFunctions, 3, {3, 9}},
    {kTabProxy, VM_KIND_PROXY, 30233, 0, 9, {1, 2, 3, 7}},
    {kTabSystem, 0, 30237, kCategoryFunctions, 7, {1, 2, 3}},
    {kTabEnumerated, 0, 30238, kCategoryProperties, 2, {1}},
    {kTabStructure, VM_KIND_STRUCTURE, 30130, kCategoryProperties, 6, {1}},
    {kTabDatatype, 0, 30239, kCategoryNone, 5, {}},
};

// Null for a kind without a row, such as kTabOle or kTabUses, so callers test the result before
// using it.
const TabInfo* InfoOf(LONG kindCode) {
  for (const TabInfo& info : kTabs)
    if (info.kindCode == kindCode) return &info;
  return nullptr;
}

// Category codes by heading number 1 to 9.
constexpr LONG kCategoryOfNumber[10] = {0,
                                        kCategoryProperties,
                                        kCategoryEvents,
                                        kCategoryFunctions,
                                        kCategoryExternal,
                                        kCategorySystemFunctions,
                                        kCategoryGlobals,
                                        kCategoryInstance,
                                        kCategoryShared,
                                        kCategoryStructures};

// The headings' texts, read once: the module's strings do not change while it runs, and every class shown
// compares the right pane's headings with them.
const std::u16string& HeadingText(int number) {
  // Strings 30371 to 30379 go to slots 1 to 9. Slot 0 stays empty so that a heading number is the
  // index itself.
  static const auto texts = [] {
    std::array<std::u16string, 10> all;
    for (int n = 1; n <= 9; ++n) all[n] = LoadText(30370 + n);
    return all;
  }();
  // There is no range check; callers pass 1 to 9.
  return texts[number];
}

// PL_SortAlpha takes the addresses of string pointers, as a qsort callback does, hence the two
// locals.
int CompareNodes(void* a, void* b) {
  LPCWSTR first = static_cast<BrowserListNode*>(a)->text, second = static_cast<BrowserListNode*>(b)->text;
  return PL_SortAlpha(&first, &second);
}

void* Vm(BrowserState* state) { return state->context ? state->context->vm : nullptr; }

// Replaces the message that ObjectList leaves in the status line while it reads a tab.
void ResetStatus(BrowserState* state) {
  IdeContext* context = state->context;
  SysShowStatus(context, context ? context->statusModule : nullptr, 150, 0, nullptr);
}

// Holds one node at most; without a current application the list is empty, not null.
ShrList* ApplicationList(BrowserState* state) {
  ShrList* list = ShrListCreate(state->pool, 0);
  LPCWSTR library = nullptr, name = nullptr;
  if (!VmGetApplication(Vm(state), &library, &name) || !name || !*name) return list;
  WORD id = VM_NO_CLASS;
  DWORD handle = VmResolveObject(Vm(state), name, library, &id, VM_KIND_APPLICATION);
  // An application that cannot be resolved is still listed, without a handle. Its kind is set
  // below because ResolveNode searches by name and kind.
  BrowserListNode* node = BrowserNewListNode(state, list, name, IsNoClass(handle) ? nullptr : &handle, 0, kNoMember);
  if (node) node->kind = VM_KIND_APPLICATION;
  return list;
}

ShrList* EnumeratedList(BrowserState* state) {
  ShrList* list = ShrListCreate(state->pool, 0);
  LONG count = 0;
  VmClassPair* types = VmListEnumeratedTypes(Vm(state), VM_SYSTEM_GROUP, &count);
  for (LONG i = 0; i < count; ++i) {
    BrowserListNode* node = BrowserNewListNode(state, list, types[i].name, nullptr, 0, kNoMember);
    if (!node) continue;
    node->classId = types[i].handle;
    node->enumerated = 1;
  }
  // Freed only here because the loop reads names and handles straight from this array.
  VmFree(Vm(state), types);
  ShrListSort(list, CompareNodes);
  return list;
}

ShrList* DatatypeList(BrowserState* state) {
  ShrList* list = ShrListCreate(state->pool, 0);
  // These 24 lines are plain names with no class behind them. The loaded string lasts only until
  // the call returns.
  for (UINT id = 7101; id <= 7124; ++id) BrowserNewListNode(state, list, LoadText(id).c_str(), nullptr, 0, kNoMember);
  ShrListSort(list, CompareNodes);
  return list;
}

// The "corba" prefix matches in any case, while the other three names must match exactly:
// "CorbaObject" is hidden, "StatusBar" is not.
bool IsHiddenSystemClass(std::u16string_view name) {
  if (name.size() >= 5 && text::EqualNoCase(name.substr(0, 5), u"corba")) return true;
  return name == u"ribbonspinitem" || name == u"dynamictab" || name == u"statusbar";
}

ShrList* SystemList(BrowserState* state) {
  ShrList* list = ShrListCreate(state->pool, 0);
  // Both kinds end up in one list and are sorted together after the loop; the hidden names are
  // left out of the classes only.
  for (LONG kind : {VM_KIND_SYSTEM_CLASS, VM_KIND_SYSTEM_FUNCTIONS}) {
    LONG count = 0;
    VmClassPair* classes = VmFindClass(Vm(state), VM_SYSTEM_GROUP, kind, &count);
    for (LONG i = 0; i < count; ++i) {
      if (kind == VM_KIND_SYSTEM_CLASS && IsHiddenSystemClass(classes[i].name)) continue;
      BrowserNewListNode(state, list, classes[i].name, &classes[i].handle, 0, kNoMember);
    }
    VmFree(Vm(state), classes);
  }
  ShrListSort(list, CompareNodes);
  return list;
}

ShrList* ObjectList(BrowserState* state, const TabInfo& info) {
  // The earlier cursor is kept and put back at the end, so a new early return in between would
  // have to restore it too.
  HCURSOR cursor = SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));
  IdeContext* context = state->context;
  std::u16string tabName = LoadText(info.nameId, 121);
  SysShowStatus(context, Instance(), 30169, 0, tabName.c_str());
  ShrList* list = ShrListCreate(state->pool, 0);
  LONG count = 0;
  LPWSTR* names = VmListClassNames(Vm(state), info.objectKind, &count);
  // The set holds views into the machine's strings, so names must not be freed before the loop is
  // done.
  std::unordered_set<std::u16string_view> seen;
  seen.reserve(count > 0 ? static_cast<size_t>(count) : 0);
  for (LONG i = 0; i < count; ++i) {
    // Null entries are skipped, and of several equal names only the first gets a line.
    if (!names[i] || !seen.insert(names[i]).second) continue;
    // No handle is looked up here, so opening a tab with many classes does not resolve each of
    // them; ResolveNode does that for a node when it is needed.
    BrowserListNode* node = BrowserNewListNode(state, list, names[i], nullptr,
                                               info.objectKind == VM_KIND_STRUCTURE ? 0 : 1, kNoMember);
    if (!node) continue;
    node->kind = static_cast<WORD>(info.objectKind);
    BrowserMarkGridletNode(node);
  }
  VmFree(Vm(state), names);
  // When the Browser was opened for an object, one more line stands for that object's outermost
  // class. Its handle comes from BrowserSelectObjectTab, which must have run before, and not from
  // a search for the line's text.
  if (state->request) {
    BrowserListNode* untitled =
        BrowserNewListNode(state, list, LoadText(30172).c_str(), nullptr, 1, kNoMember);
    if (untitled) {
      untitled->kind = static_cast<WORD>(info.objectKind);
      untitled->classId = state->outermostClass;
      BrowserMarkGridletNode(untitled);
    }
  }
  ShrListSort(list, CompareNodes);
  SetCursor(cursor);
  return list;
}

}  // namespace

// Position 11 is kTabOle; every other position outside the table, negative ones included, answers
// kTabUses.
LONG TabKindCode(int tab) { return tab >= 0 && tab < 11 ? kTabs[tab].kindCode : tab == 11 ? kTabOle : kTabUses; }

LONG ObjectKindOfTab(LONG tabKind) {
  const TabInfo* info = InfoOf(tabKind);
  return info ? info->objectKind : 0;
}

int TabOfKindCode(LONG tabKind) {
  // The reverse of TabKindCode; a kind that is neither in the table nor kTabOle answers 12.
  for (int tab = 0; tab < 11; ++tab)
    if (kTabs[tab].kindCode == tabKind) return tab;
  return tabKind == kTabOle ? 11 : 12;
}

// Compares with the loaded heading texts exactly, so it recognises a line only by the wording
// BrowserListCategories gave it. The text of heading 3 answers kCategoryFunctions.
LONG CategoryOfHeading(const std::u16string& text) {
  for (int number = 1; number <= 9; ++number)
    if (text == HeadingText(number)) return kCategoryOfNumber[number];
  return 0;
}

bool ResolveNode(BrowserState* state, BrowserListNode* node) {
  if (!node) return false;
  // A handle found once stays in the node, so later calls end here. A failed search stores no
  // handle and is tried again next time.
  if (!IsNoClass(node->classId)) return true;
  WORD id = VmFindClassByName(Vm(state), nullptr, node->text, node->kind);
  if (id == VM_NO_CLASS) return false;
  node->classId = VmGetClassHandle(Vm(state), id, node->text);
  return !IsNoClass(node->classId);
}

// Answers the tab position to open for the requested object. Without a usable request it answers 0
// and leaves the containment chain and outermostClass as they were.
int BrowserSelectObjectTab(BrowserState* state) {
  DWORD object = state->request;
  if (!object || IsNoClass(object)) return 0;
  // The elements were allocated one by one from the pool, so they are freed before the list that
  // leads to them.
  if (ShrList* old = state->containmentChain) {
    for (ShrListNode* at = old->first; at; at = at->next) ShrHeapFree(state->pool, at->data);
    ShrListDestroy(old);
  }
  state->containmentChain = ShrListCreate(state->pool, 0);
  DWORD outermost = object;
  // Walks outward from the object, so the chain runs from innermost to outermost. For a button on
  // a user object in a window it holds button, user object, window; outermost is then the window
  // and the answer is 2. If an allocation fails, the walk stops at the last class stored.
  for (DWORD at = object; !IsNoClass(at); at = VmGetContainingClass(Vm(state), at)) {
    auto* element = static_cast<DWORD*>(ShrHeapAlloc(state->pool, sizeof(DWORD), 0));
    if (!element) break;
    *element = at;
    ShrListAppend(state->containmentChain, element);
    outermost = at;
  }
  state->outermostClass = outermost;
  switch (VmGetClassKind(Vm(state), outermost)) {
    case VM_KIND_GRIDLET: return 1;
    case VM_KIND_WINDOW: return 2;
    case VM_KIND_MENU: return 3;
    case VM_KIND_USER_OBJECT: return 4;
    case VM_KIND_FUNCTION: return 5;
    default: return 0;
  }
}

// Answers the first node whose text matches exactly, including case.
BrowserListNode* BrowserFindNodeByText(ShrList* list, LPCWSTR text) {
  if (!list || !text) return nullptr;
  for (ShrListNode* at = list->first; at; at = at->next) {
    auto* node = static_cast<BrowserListNode*>(at->data);
    if (std::u16string_view(node->text) == text) return node;
  }
  return nullptr;
}

ShrList* BrowserGetClassList(BrowserState* state, HWND dialog) {
  const TabInfo* info = InfoOf(state->currentKind);
  if (!info) return nullptr;
  // A reference to the slot, so the assignments below fill the cache itself. The row comes from
  // state->currentKind, which the caller must set first.
  ShrList*& cached = state->classLists[info->listIndex];
  if (cached) return cached;
  switch (info->kindCode) {
    case kTabApplication: cached = ApplicationList(state); break;
    case kTabEnumerated: cached = EnumeratedList(state); break;
    case kTabDatatype: cached = DatatypeList(state); break;
    case kTabSystem: cached = SystemList(state); break;
    default: cached = ObjectList(state, *info); break;
  }
  return cached;
}

// Must run only once per list: it appends to hierarchyChildren without emptying it, so a second
// run would enter each child twice. BrowserFillClassPane guards this with hierarchyBuilt.
void BrowserBuildHierarchy(BrowserState* state, ShrList* list) {
  if (!list) return;
  for (ShrListNode* at = list->first; at; at = at->next) {
    auto* node = static_cast<BrowserListNode*>(at->data);
    node->hasParent = 0;
    // A class that cannot be resolved keeps hasParent 0, like one without a parent.
    if (!ResolveNode(state, node)) continue;
    DWORD parent = VmGetClassParent(Vm(state), node->classId);
    if (IsNoClass(parent)) continue;
    LPCWSTR parentName = VmGetClassInfo(Vm(state), parent);
    BrowserListNode* ancestor = BrowserFindNodeByText(list, parentName);
    // The parent may be missing from this list, for instance when it belongs to another tab; the
    // node then counts as having no parent. A node found as its own parent is skipped, as it would
    // make an endless branch.
    if (!ancestor || ancestor == node) continue;
    if (!ancestor->hierarchyChildren) ancestor->hierarchyChildren = ShrListCreate(state->pool, 0);
    ShrListAppend(ancestor->hierarchyChildren, node);
    node->hasParent = 1;
  }
}

void BrowserFillClassPane(BrowserDialogRecord* record, HWND dialog, HWND panes, LONG tabKind, LONG hierarchy) {
  BrowserState* state = record->state;
  HCURSOR cursor = SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));
  state->currentCategory = 0;
  // Set before the list is fetched, because BrowserGetClassList chooses the list by this field.
  state->currentKind = tabKind;
  HWND left = LeftPane(panes);
  TreeView_DeleteAllItems(left);
  TreeView_SetImageList(left, record->leftImages, TVSIL_NORMAL);
  // The old lines are gone, so no class counts as shown until one is selected again.
  if (state->shownClass) *state->shownClass = kNoClass;
  const TabInfo* info = InfoOf(tabKind);
  state->currentCategory = info ? info->defaultCategory : 0;
  ShrList* list = BrowserGetClassList(state, dialog);
  // Only these four tabs have a tree form; the others stay flat even when the hierarchy is asked
  // for.
  bool tree = hierarchy && (tabKind == kTabMenu || tabKind == kTabSystem || tabKind == kTabUserObject ||
                            tabKind == kTabWindow);
  if (tree && info) {
    if (!state->hierarchyBuilt[info->listIndex]) {
      BrowserBuildHierarchy(state, list);
      state->hierarchyBuilt[info->listIndex] = 1;
    }
    BrowserInsertHierarchy(left, list);
  } else {
    BrowserInsertNodeList(left, list, 0, nullptr, 1, 1);
  }
  ResetStatus(state);
  SetCursor(cursor);
}

namespace {

// Whether the left pane's selected line is a class rather than the empty-list line (or none).
bool ShowsClass(HWND left) {
  static const std::u16string empty = LoadText(kEmptyListString, 150);
  WCHAR selected[258];  // emptied by the call
  return BrowserTree_GetSelectedText(left, selected, 258) && std::u16string_view(selected) != empty;
}

}  // namespace

void BrowserListCategories(BrowserState* state, HWND dialog, HWND panes, LONG tabKind, RefilledHeadings* refilled) {
  HWND left = LeftPane(panes), right = RightPane(panes);
  TreeView_DeleteAllItems(right);
  // The recorded items were just deleted, and BrowserKeepCategories must not take their handles
  // for live lines.
  if (refilled) refilled->headingItems.clear();
  const TabInfo* info = InfoOf(tabKind);
  if (!info) return;
  bool hasClass = ShowsClass(left);
  std::vector<HTREEITEM> items;
  for (int number : info->headings)
    items.push_back(BrowserTree_InsertLine(right, nullptr, number, HeadingText(number).c_str(), nullptr, hasClass));
  // Recorded only when every insertion succeeded, since BrowserKeepCategories pairs items with
  // headings by position.
  if (refilled && std::find(items.begin(), items.end(), nullptr) == items.end()) {
    refilled->headingsTab = tabKind;
    refilled->headingItems = std::move(items);
  }
}

// Checks everything first and changes the pane only afterwards, so a false answer leaves the
// headings as they were.
bool BrowserKeepCategories(HWND left, HWND right, LONG tabKind, std::vector<OpenHeading>* open,
                           RefilledHeadings* refilled) {
  const TabInfo* info = InfoOf(tabKind);
  if (!info) return false;
  bool hasClass = ShowsClass(left);
  // The lines must be the tab's headings as BrowserListCategories inserts them, nothing more. The ones it
  // inserted last stand, in their order, while none of them was deleted: only their state is read then.
  bool inserted = refilled && refilled->headingsTab == tabKind &&
                  refilled->headingItems.size() == info->headings.size() &&
                  TreeView_GetRoot(right) == refilled->headingItems.front() &&
                  !TreeView_GetNextSibling(right, refilled->headingItems.back());
  std::vector<HTREEITEM> lines;
  std::vector<UINT> states;
  lines.reserve(info->headings.size());
  states.reserve(info->headings.size());
  HTREEITEM item = inserted ? refilled->headingItems.front() : TreeView_GetRoot(right);
  for (int number : info->headings) {
    if (!item) return false;
    WCHAR text[151] = {};
    TVITEMW query{};
    // The text is asked for only when the lines are not known to be ours; for recorded items the
    // images, data and child flag are enough.
    query.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM | TVIF_STATE | (inserted ? 0 : TVIF_TEXT);
    query.stateMask = TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    query.hItem = item;
    query.pszText = text;
    query.cchTextMax = 151;
    // These are the values BrowserListCategories inserts. The child flag depends on whether a
    // class is shown, so going from a class to the empty-list line also fails here and leads to a
    // new listing.
    if (!TreeView_GetItem(right, &query) || query.iImage != number || query.iSelectedImage != number ||
        query.lParam != 0 || (query.cChildren != 0) != hasClass || (!inserted && HeadingText(number) != text))
      return false;
    lines.push_back(item);
    states.push_back(query.state);
    item = inserted ? (lines.size() < info->headings.size() ? refilled->headingItems[lines.size()] : nullptr)
                    : TreeView_GetNextSibling(right, item);
  }
  // A line left over means the pane holds more than this tab's headings.
  if (item) return false;
  // An open heading stays open with its lines for the caller to refill, when a class is shown.
  if (open) {
    open->clear();
    for (size_t i = 0; hasClass && i < lines.size(); ++i)
      if (states[i] & TVIS_EXPANDED) open->push_back({lines[i], kCategoryOfNumber[info->headings.begin()[i]]});
  }
  // As after a rebuild: nothing selected (unless it is the open heading to be selected last), every other heading
  // closed and empty, the first one at the top.
  HTREEITEM current = TreeView_GetSelection(right);
  if (current && (!open || open->empty() || current != open->back().item)) TreeView_SelectItem(right, nullptr);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (open && std::any_of(open->begin(), open->end(), [&](const OpenHeading& h) { return h.item == lines[i]; }))
      continue;
    // A heading that was opened and closed again still carries TVIS_EXPANDEDONCE, so any state bit
    // counts. TVE_COLLAPSERESET removes the child lines and clears that bit; without this the tree
    // would not announce the next opening, and nothing would fill the heading.
    if (states[i] || TreeView_GetChild(right, lines[i]))
      TreeView_Expand(right, lines[i], TVE_COLLAPSE | TVE_COLLAPSERESET);
  }
  if (!lines.empty() && TreeView_GetFirstVisible(right) != lines.front())
    TreeView_Select(right, lines.front(), TVGN_FIRSTVISIBLE);
  return true;
}

// Reads a class's sub-objects on first opening and inserts their lines. Gridlets are described by
// BrowserDescribeGridlet, other classes are enumerated here, and a sub-object uses the names it
// already carries.
void BrowserExpandClass(BrowserState* state, HWND left, HTREEITEM item) {
  BrowserListNode* node = BrowserTree_GetItemData(left, item);
  if (!node) return;
  if (BrowserIsGridletNode(node)) {
    if (!node->membersRead) {
      BrowserDescribeGridlet(state, GetParent(left), node);
      node->membersRead = 1;
    }
  } else if (!node->membersRead) {
    // Returns before membersRead is set, so the next opening tries again.
    if (!ResolveNode(state, node)) return;
    WORD* ids = nullptr;
    LONG count = 0;
    LPCWSTR* names = VmEnumMembers(Vm(state), node->classId, VM_KIND_SYSTEM_CLASS, 2, &ids, &count);
    ShrList* children = ShrListCreate(state->pool, 0);
    LONG kept = 0;
    for (LONG i = 0; i < count; ++i) {
      if (!PL_IsOrdinaryArgument(node->kind, names[i]) || ids[i] == 0xC000) continue;
      DWORD child = VmGetClassHandle(Vm(state), ids[i], names[i]);
      WORD* childIds = nullptr;
      LONG childCount = 0;
      // Reads one level ahead, so that each sub-object's node is made with the names and ids of
      // its own children.
      LPCWSTR* childNames = VmEnumMembers(Vm(state), child, VM_KIND_SYSTEM_CLASS, 2, &childIds, &childCount);
      BrowserListNode* sub =
          BrowserNewMemberNode(state, children, names[i], &child, childNames, childIds, childCount, kNoMember);
      // Marks the names as already read, which sends the sub-object to the last branch when it is
      // opened instead of enumerating it again.
      if (sub) sub->membersRead = 1;
      VmFree(Vm(state), childNames);
      VmFree(Vm(state), childIds);
      ++kept;
    }
    VmFree(Vm(state), names);
    VmFree(Vm(state), ids);
    ShrListSort(children, CompareNodes);
    node->childList = children;
    node->childCount = kept;
    node->membersRead = 1;
  } else if (!node->childList && node->subNames) {
    // A sub-object carries its own names: its children are made on its first opening.
    ShrList* children = ShrListCreate(state->pool, 0);
    // Here childCount is the length of subNames and subIds, including the entries skipped below.
    for (LONG i = 0; i < node->childCount; ++i) {
      if (node->subIds[i] == 0xC000) continue;
      DWORD child = VmGetClassHandle(Vm(state), node->subIds[i], node->subNames[i]);
      WORD* childIds = nullptr;
      LONG childCount = 0;
      LPCWSTR* childNames = VmEnumMembers(Vm(state), child, VM_KIND_SYSTEM_CLASS, 2, &childIds, &childCount);
      BrowserListNode* sub = BrowserNewMemberNode(state, children, node->subNames[i], &child, childNames, childIds,
                                                  childCount, kNoMember);
      if (sub) sub->membersRead = 1;
      VmFree(Vm(state), childNames);
      VmFree(Vm(state), childIds);
    }
    ShrListSort(children, CompareNodes);
    node->childList = children;
  }
  // Lines already under the item are kept, so opening it again adds no duplicates.
  if (TreeView_GetChild(left, item)) return;
  // Redrawing is off during the insertion so that the pane is painted once rather than for each
  // line.
  SendMessageW(left, WM_SETREDRAW, FALSE, 0);
  BrowserInsertNodeList(left, node->childList, 0, item, 0, 1);
  SendMessageW(left, WM_SETREDRAW, TRUE, 0);
}

}  // namespace qxlib::browser
