// browser_helpers.cpp - settings, line nodes, tree wrappers and texts the Browser's parts share.
#include "objectbrowser/browser_helpers.h"

#include <qxgte190.h>
#include <qxsys190.h>
#include <qxsys190/profile_values.h>
#include <qxvm190.h>

#include <array>
#include <cstring>
#include <string>

#include "framework/module_instance.h"

namespace qxlib::browser {

// Built zeroed at the first call and shared by the whole process. BrowserInsertNodeList reads the
// filter from it and only adds to itemCount, so a caller that wants a fresh total has to clear the
// count before it inserts.
BrowserGlobals& Globals() {
  static BrowserGlobals globals{};
  return globals;
}

HINSTANCE Instance() { return ModuleInstance(); }

std::u16string LoadText(UINT id, int capacity) { return LoadModuleText(id, capacity); }

namespace {

// Handed to the profile read as its default: getting it back means that the key is absent.
constexpr WCHAR kAbsent[] = u"DHS:TRAP";

// key is the id of the string resource that names the key, not the name itself. An empty value
// counts as not found, just as an absent one does, and the text returned may then be the marker,
// so callers look at found before they use it.
std::u16string ReadSetting(BrowserState* state, UINT key, bool* found) {
  WCHAR value[40] = {};
  std::u16string section = LoadText(30381, 40), name = LoadText(key, 40);
  int read = SysReadProfileString(state ? state->context : nullptr, section.c_str(), name.c_str(), kAbsent, value, 40);
  *found = read != 0 && std::u16string_view(value) != kAbsent;
  return value;
}

// The buffer must already end in a zero. lstrcpynW counts that zero in its limit, so with capacity
// 10 and 7 characters present the limit is 3 and at most 2 more characters go in; the rest is cut
// without notice.
void AppendCut(LPWSTR buffer, int capacity, const std::u16string& text) {
  int length = lstrlenW(buffer);
  if (length >= capacity - 1) return;
  lstrcpynW(buffer + length, text.c_str(), capacity - length);
}

}  // namespace

// Starts from the default settings and overwrites what the profile holds. The words TRUE and FALSE
// are compared exactly, case included.
void BrowserReadSettings(BrowserState* state, BrowserSettings* settings) {
  *settings = BrowserSettings{};
  bool found = false;
  std::u16string window = ReadSetting(state, 30382, &found);
  if (found) {
    // Blanks end the words; at most five are looked at, four are used.
    LONG values[4] = {50, 50, 500, 500};
    size_t at = 0;
    for (int word = 0; word < 5 && at <= window.size(); ++word) {
      // "10 20 300 400" gives those four values. Each single blank ends a word, so "10  20 300
      // 400" yields 10, 0, 20, 300: the empty word reads as 0 and the placement is refused below.
      size_t end = window.find(u' ', at);
      if (end == std::u16string::npos) end = window.size();
      // A text that ends early or in a blank leaves the remaining values at their defaults.
      if (word < 4 && at < window.size()) {
        std::string digits = text::ToUtf8(window.substr(at, end - at));
        values[word] = std::atol(digits.c_str());
      }
      at = end + 1;
    }
    settings->x = values[0];
    settings->y = values[1];
    settings->width = values[2];
    settings->height = values[3];
    // A zero in any of the four, a left or top edge of 0 included, refuses the placement.
    settings->placementValid = values[0] && values[1] && values[2] && values[3];
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    // With a desktop 1920 wide, x 1500 and width 500 reach 2000, and the placement is refused
    // rather than moved.
    if (settings->x + settings->width > desktop.right || settings->y + settings->height > desktop.bottom)
      settings->placementValid = 0;
  }
  std::u16string value = ReadSetting(state, 30391, &found);
  if (found) settings->showHierarchy = value == u"TRUE";
  value = ReadSetting(state, 30392, &found);
  // This flag and the legend's are on unless the profile says FALSE, whereas the hierarchy needs
  // an explicit TRUE to be switched on from here.
  settings->showInherited = !found || value != u"FALSE";
  value = ReadSetting(state, 30393, &found);
  settings->showLegend = !found || value != u"FALSE";
}

// The placement comes from the dialog's window as it stands now, not from settings, which supplies
// only the two flags. The window must therefore still exist when this is called.
void BrowserWriteSettings(BrowserState* state, HWND dialog, const BrowserSettings* settings) {
  RECT window{}, desktop{};
  GetWindowRect(dialog, &window);
  GetWindowRect(GetDesktopWindow(), &desktop);
  // Only the right edge is brought back; a window past the bottom is stored as it stands.
  if (window.right > desktop.right) {
    // Moving both edges keeps the width. On a desktop 1920 wide, a window from 1700 to 2100 shifts
    // by 180 and is stored as 1520 with width 400, which ends exactly at the edge and so passes
    // the test on reading.
    LONG shift = window.right - desktop.right;
    window.left -= shift;
    window.right -= shift;
  }
  WCHAR place[31] = {};
  std::u16string formatted =
      text::Format(u"%d %d %d %d", window.left, window.top, window.right - window.left, window.bottom - window.top);
  // Room for 30 characters and the end: four numbers of six characters with three blanks take 27.
  lstrcpynW(place, formatted.c_str(), 31);
  IdeContext* context = state ? state->context : nullptr;
  std::u16string section = LoadText(30381, 40);
  std::u16string yes = LoadText(30394, 40), no = LoadText(30395, 40);
  std::u16string placeKey = LoadText(30382, 40), inheritedKey = LoadText(30392, 40),
                 legendKey = LoadText(30393, 40);
  // One write of the profile for the three values.
  const LPCWSTR keys[] = {placeKey.c_str(), inheritedKey.c_str(), legendKey.c_str()};
  // Both arrays only point into the strings above, which have to live until the write returns.
  const LPCWSTR values[] = {place, settings->showInherited ? yes.c_str() : no.c_str(),
                            settings->showLegend ? yes.c_str() : no.c_str()};
  SysWriteProfileStrings(context, section.c_str(), keys, values, 3);
}

// Builds the text piece by piece from the line's image number alone: inherited or not, the access
// group, then the read and write restrictions that differ from that group. With no item, or an
// image outside 10 to 105, the text is string 30402.
void BrowserLegendText(HWND tree, HTREEITEM item, LPWSTR buffer, int capacity) {
  if (!buffer || capacity <= 0) return;
  buffer[0] = 0;
  LONG image = item ? BrowserTree_GetItemImage(tree, item) : 0;
  if (!item || image < 10 || image > 105) {
    AppendCut(buffer, capacity, LoadText(30402));
    return;
  }
  // The image is 10 + 48 * inherited + 16 * group + 4 * read + write. For 79 the rest is 69, so
  // inherited is 1 and u is 21, which gives group 1, read 1 and write 1. Mark 1 belongs to group
  // 0, not 1, so both restrictions are named, by strings 30411 and 30415.
  LONG inherited = (image - 10) / 48, u = (image - 10) % 48;
  LONG group = u / 16, read = (u % 16) / 4, write = u % 4;
  if (inherited) AppendCut(buffer, capacity, LoadText(30403));
  static constexpr UINT kGroups[3] = {30406, 30405, 30404};
  AppendCut(buffer, capacity, LoadText(kGroups[group]));
  HTREEITEM parent = TreeView_GetParent(tree, item);
  LONG parentImage = parent ? BrowserTree_GetItemImage(tree, parent) : 0;
  // Lines directly under a parent with image 2 or 3 get no read or write part.
  if (parentImage == 2 || parentImage == 3) return;
  // A restriction names a mark other than the member's own access; mark 1 public, 2 protected, 3 private.
  static constexpr LONG kGroupOfMark[4] = {-1, 0, 1, 2};
  UINT readText = 0, writeText = 0;
  if (read == 0)
    readText = 30412;
  else if (kGroupOfMark[read] != group)
    readText = 30412 - read;
  if (write == 0)
    writeText = 30416;
  else if (kGroupOfMark[write] != group)
    writeText = 30416 - write;
  if (readText) {
    AppendCut(buffer, capacity, LoadText(30407));
    AppendCut(buffer, capacity, LoadText(readText));
  }
  if (writeText) {
    // String 30407 introduces the first restriction named; 30408 takes its place when a read
    // restriction already stands before this one.
    AppendCut(buffer, capacity, LoadText(readText ? 30408 : 30407));
    AppendCut(buffer, capacity, LoadText(writeText));
  }
}

namespace {

// The headings' texts, read once for a pass over the headings rather than once for each line.
std::array<std::u16string, 9> ExpandedHeadingTexts() {
  std::array<std::u16string, 9> texts;
  for (int i = 0; i < 9; ++i) texts[i] = LoadText(kHeadingStrings[i], 150);
  return texts;
}

}  // namespace

// Looks at the top-level lines only and knows a heading by its shown text. The result is kept by
// heading index rather than by item handle, so it still holds after the tree has been emptied and
// filled again. Returns 1 when at least one heading was open.
LONG BrowserSaveExpandedHeadings(HWND tree, BrowserExpandedHeadings* headings) {
  *headings = BrowserExpandedHeadings{};
  LONG any = 0;
  const std::array<std::u16string, 9> texts = ExpandedHeadingTexts();
  for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextSibling(tree, item)) {
    std::u16string text = BrowserTree_ItemText(tree, item);
    UINT state = TreeView_GetItemState(tree, item, TVIS_EXPANDED);
    for (int i = 0; i < 9; ++i) {
      if (text != texts[i] || !(state & TVIS_EXPANDED)) continue;
      headings->expanded[i] = 1;
      any = 1;
    }
  }
  return any;
}

void BrowserRestoreExpandedHeadings(HWND tree, const BrowserExpandedHeadings* headings) {
  const std::array<std::u16string, 9> texts = ExpandedHeadingTexts();
  for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextSibling(tree, item)) {
    std::u16string text = BrowserTree_ItemText(tree, item);
    for (int i = 0; i < 9; ++i) {
      if (!headings->expanded[i] || text != texts[i]) continue;
      // Each match is selected before it is opened, so the last heading restored ends up as the
      // selection.
      TreeView_SelectItem(tree, item);
      TreeView_Expand(tree, item, TVE_EXPAND);
    }
  }
}

// Gives at most capacity - 1 characters, and an empty string for a null item or a failed request;
// callers can't tell those from a line without text.
std::u16string BrowserTree_ItemText(HWND tree, HTREEITEM item, int capacity) {
  if (!item || capacity <= 0) return {};
  // Read into room on the stack: a line's text is short, and the answer is made at its length.
  constexpr int kStackRoom = 512;
  WCHAR room[kStackRoom];
  std::u16string large;
  LPWSTR buffer = room;
  if (capacity > kStackRoom) {
    large.resize(static_cast<size_t>(capacity));
    buffer = large.data();
  }
  buffer[0] = 0;
  TVITEMW query{};
  query.mask = TVIF_TEXT;
  query.hItem = item;
  query.pszText = buffer;
  query.cchTextMax = capacity;
  if (!TreeView_GetItem(tree, &query)) return {};
  return std::u16string(buffer, text::Length(buffer));
}

// Null for lines inserted without data, such as the empty-list line. The node belongs to its list,
// not to the tree, so the pointer is good only until that list is freed.
BrowserListNode* BrowserTree_GetItemData(HWND tree, HTREEITEM item) {
  if (!item) return nullptr;
  TVITEMW query{};
  query.mask = TVIF_PARAM;
  query.hItem = item;
  if (!TreeView_GetItem(tree, &query)) return nullptr;
  return reinterpret_cast<BrowserListNode*>(query.lParam);
}

BrowserListNode* BrowserTree_GetSelectedData(HWND tree) {
  return BrowserTree_GetItemData(tree, TreeView_GetSelection(tree));
}

// A null item or a failed request gives 0, which neither BrowserTree_HasNoImage nor
// BrowserTree_IsHeading accepts.
LONG BrowserTree_GetItemImage(HWND tree, HTREEITEM item) {
  if (!item) return 0;
  TVITEMW query{};
  query.mask = TVIF_IMAGE;
  query.hItem = item;
  if (!TreeView_GetItem(tree, &query)) return 0;
  return query.iImage;
}

LONG BrowserTree_HasNoImage(HWND tree, HTREEITEM item) { return item && BrowserTree_GetItemImage(tree, item) == -1; }

// Goes by the image alone, whatever the line's depth or text, so images 1 to 9 can't be given to
// other lines without their counting as headings here.
LONG BrowserTree_IsHeading(HWND tree, HTREEITEM item) {
  LONG image = BrowserTree_GetItemImage(tree, item);
  return item && image >= 1 && image <= 9;
}

// The buffer is emptied before the selection is asked for, so it is valid text even when null is
// returned. A null buffer is allowed when only the item is wanted.
HTREEITEM BrowserTree_GetSelectedText(HWND tree, LPWSTR buffer, int capacity) {
  if (buffer && capacity > 0) buffer[0] = 0;
  HTREEITEM item = TreeView_GetSelection(tree);
  if (!item) return nullptr;
  if (buffer && capacity > 0) lstrcpynW(buffer, BrowserTree_ItemText(tree, item, capacity).c_str(), capacity);
  return item;
}

// Walks the tree in reading order, closed branches included: first child, else next sibling, else
// the next sibling of the nearest ancestor that has one. For A with children a1 and a2, followed
// by B, the order is A, a1, a2, B, null.
HTREEITEM BrowserTree_NextItem(HWND tree, HTREEITEM item) {
  if (HTREEITEM child = TreeView_GetChild(tree, item)) return child;
  for (HTREEITEM at = item; at; at = TreeView_GetParent(tree, at))
    if (HTREEITEM next = TreeView_GetNextSibling(tree, at)) return next;
  return nullptr;
}

// Gives the first match in the order of BrowserTree_NextItem, compared exactly. Item texts are
// read at 255 characters at most, so a longer text finds nothing. The text must not be null.
HTREEITEM BrowserTree_FindText(HWND tree, LPCWSTR text) {
  for (HTREEITEM item = TreeView_GetRoot(tree); item; item = BrowserTree_NextItem(tree, item))
    if (BrowserTree_ItemText(tree, item) == text) return item;
  return nullptr;
}

HTREEITEM BrowserTree_GetRoot(HWND tree, HTREEITEM item) {
  while (item) {
    HTREEITEM parent = TreeView_GetParent(tree, item);
    if (!parent) break;
    item = parent;
  }
  return item;
}

HTREEITEM BrowserTree_InsertLine(HWND tree, HTREEITEM parent, LONG image, LPCWSTR text, BrowserListNode* data,
                                 LONG children) {
  // The tree keeps a copy of the text: a line's own text is passed as it is.
  std::u16string empty = image == kEmptyImage ? LoadText(kEmptyListString) : std::u16string();
  // For the empty-list image the caller's text is ignored. shown may point into empty, which is
  // why that string is declared outside the choice and lives until the insertion.
  LPCWSTR shown = image == kEmptyImage ? empty.c_str() : text ? text : u"";
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent ? parent : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.iImage = insert.item.iSelectedImage = image;
  if (shown[0]) {
    insert.item.mask |= TVIF_TEXT;
    insert.item.pszText = const_cast<LPWSTR>(shown);
  }
  if (data) {
    insert.item.mask |= TVIF_PARAM;
    insert.item.lParam = reinterpret_cast<LPARAM>(data);
  }
  if (children) {
    // Shows the expand button although no child line exists yet, so that children can be inserted
    // when the line is opened.
    insert.item.mask |= TVIF_CHILDREN;
    insert.item.cChildren = 1;
  }
  return TreeView_InsertItem(tree, &insert);
}

// The node and its text come from the state's pool. With a list the node is appended and freed
// with it; without one the caller has to keep it. Fields not assigned here, such as subNames and
// image, are later tested against zero, so the block has to come zeroed.
BrowserListNode* BrowserNewListNode(BrowserState* state, ShrList* list, LPCWSTR text, const DWORD* classId,
                                    LONG childCount, WORD memberIndex) {
  auto* node = static_cast<BrowserListNode*>(ShrHeapAlloc(state->pool, sizeof(BrowserListNode), 0));
  if (!node) return nullptr;
  node->text = ShrHeapStrDup(state->pool, text ? text : u"", 0);
  node->classId = kNoClass;
  node->childCount = childCount;
  node->memberIndex = memberIndex;
  if (classId) {
    node->classId = *classId;
    node->kind = static_cast<WORD>(VmGetClassKind(state->context ? state->context->vm : nullptr, *classId));
  }
  if (list) ShrListAppend(list, node);
  return node;
}

// names and ids run in parallel, and ids may be null, which stores 0 for each name. Names that
// PL_IsOrdinaryArgument answers with 0 are left out, and childCount goes down with them.
BrowserListNode* BrowserNewMemberNode(BrowserState* state, ShrList* list, LPCWSTR text, const DWORD* classId,
                                      const LPCWSTR* names, const WORD* ids, LONG count, WORD memberIndex) {
  BrowserListNode* node = BrowserNewListNode(state, list, text, classId, count, memberIndex);
  if (!node) return nullptr;
  // A single implicit name leaves nothing to show, so the arrays aren't allocated and the line
  // gets no expand button.
  if (count == 1 && !PL_IsOrdinaryArgument(node->kind, names[0])) {
    node->childCount = 0;
    return node;
  }
  if (count <= 0) return node;
  node->subNames = static_cast<LPWSTR*>(ShrHeapAlloc(state->pool, sizeof(LPWSTR) * count, 0));
  node->subIds = static_cast<WORD*>(ShrHeapAlloc(state->pool, sizeof(WORD) * count, 0));
  if (!node->subNames || !node->subIds) return node;
  LONG kept = 0;
  for (LONG i = 0; i < count; ++i) {
    // On a window line the names control, x and menuid start with childCount 3; two are dropped, x
    // lands at index 0 and childCount ends at 1. It must equal the names kept, because FreeNode
    // uses it as the length of subNames.
    if (!PL_IsOrdinaryArgument(node->kind, names[i])) {
      --node->childCount;
      continue;
    }
    node->subNames[kept] = ShrHeapStrDup(state->pool, names[i], 0);
    node->subIds[kept++] = ids ? ids[i] : 0;
  }
  return node;
}

namespace {

// Calls BrowserFreeNodeList for the properties and children, which comes back here for each of
// their lines, so a whole branch goes with its top line.
void FreeNode(BrowserState* state, BrowserListNode* node) {
  ShrPool* pool = state->pool;
  ShrHeapFree(pool, node->text);
  if (node->subNames)
    for (LONG i = 0; i < node->childCount; ++i) ShrHeapFree(pool, node->subNames[i]);
  ShrHeapFree(pool, node->subNames);
  ShrHeapFree(pool, node->subIds);
  BrowserFreeNodeList(state, node->propertyList);
  BrowserFreeNodeList(state, node->childList);
  // The hierarchy lists name lines of the class list itself.
  ShrListDestroy(node->hierarchyChildren);
  ShrHeapFree(pool, node);
}

}  // namespace

void BrowserFreeNodeList(BrowserState* state, ShrList* list) {
  if (!list) return;
  // The loop frees only the lines; the list's own links stay until ShrListDestroy, so at->next can
  // still be read after FreeNode.
  for (ShrListNode* at = list->first; at; at = at->next) FreeNode(state, static_cast<BrowserListNode*>(at->data));
  ShrListDestroy(list);
}

// Adds one level of lines under parent, in list order, and marks those with a childCount as
// expandable without inserting their children. The empty-list line appears only when the list
// itself is empty, not when the filter drops its lines.
void BrowserInsertNodeList(HWND tree, ShrList* list, LONG kind, HTREEITEM parent, LONG filter, LONG lineData) {
  if (!list || !list->first) {
    BrowserTree_InsertLine(tree, parent, kEmptyImage, nullptr, nullptr, 0);
    return;
  }
  BrowserGlobals& globals = Globals();
  for (ShrListNode* at = list->first; at; at = at->next) {
    auto* node = static_cast<BrowserListNode*>(at->data);
    if (filter) {
      // The filter matches anywhere in the text, case included, and an empty filter lets every
      // line pass. Lines dropped here aren't counted.
      if (globals.filter[0] && std::u16string_view(node->text).find(globals.filter) == std::u16string_view::npos)
        continue;
      ++globals.itemCount;
    }
    // The caller's kind wins, then an image set on the node itself, such as the 63 of gridlet
    // attributes, and last the image of the node's own kind.
    LONG image = kind ? BrowserKindImage(kind) : node->image ? node->image : BrowserKindImage(node->kind);
    BrowserTree_InsertLine(tree, parent, image, node->text, lineData == 1 ? node : nullptr, node->childCount != 0);
  }
}

// Unlike BrowserInsertNodeList this inserts the whole branch at once, by recursion, so the
// hierarchy must not contain a cycle. A null parent puts the line at the top level.
void BrowserInsertNodeTree(HTREEITEM parent, HWND tree, BrowserListNode* node) {
  bool children = node->hierarchyChildren && node->hierarchyChildren->first;
  LONG image = node->image ? node->image : BrowserKindImage(node->kind);
  HTREEITEM item = BrowserTree_InsertLine(tree, parent, image, node->text, node, children);
  if (!children) return;
  for (ShrListNode* at = node->hierarchyChildren->first; at; at = at->next)
    BrowserInsertNodeTree(item, tree, static_cast<BrowserListNode*>(at->data));
}

void BrowserInsertHierarchy(HWND tree, ShrList* list) {
  if (!list || !list->first) {
    BrowserTree_InsertLine(tree, nullptr, kEmptyImage, nullptr, nullptr, 0);
    return;
  }
  for (ShrListNode* at = list->first; at; at = at->next) {
    auto* node = static_cast<BrowserListNode*>(at->data);
    // Lines with a parent are skipped here because the recursion reaches them through that
    // parent's hierarchyChildren; inserting them as well would show them twice.
    if (!node->hasParent) BrowserInsertNodeTree(nullptr, tree, node);
  }
}

// Kind 16510 stands at position 7 and so has image 7. Moving an entry changes the image of its
// kind, so the table has to keep the order of the image list.
LONG BrowserKindImage(LONG kind) {
  // Position in this table is the image; 1 marks the places no kind takes.
  static constexpr LONG kKinds[53] = {
      1,     1,     16518, 16522, 16564, 16509, 1,     16510, 16527, 16545, 16546, 16547, 16548, 16551,
      16552, 16553, 16554, 16556, 16558, 16559, 16560, 16562, 16566, 16567, 16573, 16574, 16575, 16576,
      16577, 16579, 16581, 16517, 16583, 16585, 16571, 16586, 1,     1,     1,     1,     16578, 16587,
      16555, 16582, 16557, 16584, 16701, 16702, 16699, 16700, 16703, 16733, 16747};
  // Without this test kind 1 would match the filler at position 0 and give image 0 instead of 1.
  if (kind < 16386) return 1;
  for (LONG i = 0; i < 53; ++i)
    if (kKinds[i] == kind) return i;
  return 1;
}

// The type is the index into the table: type 5 gives image 23. Anything outside 0 to 16 gives
// image 1, as do the unused places.
LONG BrowserControlTypeImage(LONG type) {
  static constexpr LONG kImages[17] = {1, 37, 38, 10, 9, 23, 15, 18, 34, 25, 39, 1, 1, 12, 1, 16, 1};
  return type >= 0 && type < 17 ? kImages[type] : 1;
}

void BrowserMarkGridletNode(BrowserListNode* node) {
  if (node && node->kind == VM_KIND_GRIDLET) node->subKind = kGridletMark;
}

// Needs both the kind and the mark: a gridlet line that never went through BrowserMarkGridletNode
// answers 0.
LONG BrowserIsGridletNode(const BrowserListNode* node) {
  return node && node->kind == VM_KIND_GRIDLET && node->subKind == kGridletMark;
}

// Orders the text against the resource as PL_SortAlpha does, so 0 means equal; the resource is
// read at 149 characters at most.
int BrowserCompareResText(LPCWSTR text, UINT id) {
  std::u16string resource = LoadText(id, 150);
  LPCWSTR other = resource.c_str();
  return PL_SortAlpha(&text, &other);
}

// Matches the exact spelling, blanks between the parentheses included; "create()" is not
// recognised.
LONG PL_IsCreateDestroyPrototype(LPCWSTR prototype) {
  std::u16string_view text(prototype ? prototype : u"");
  return text == u"create ( )" || text == u"destroy ( )";
}

namespace {

// The path is cut at 199 characters, which leaves room for a suffix of up to 16 and the end. The
// text found is copied and given back with GteFreeText here, so callers have nothing to free.
std::u16string FindGridletText(HWND description, LPCWSTR path, const char16_t* suffix) {
  WCHAR name[200 + 16] = {};
  lstrcpynW(name, path ? path : u"", 200);
  lstrcatW(name, suffix);
  LPWSTR found = GteFindObject(description, name);
  std::u16string text = found ? found : u"";
  if (found) GteFreeText(description, found);
  return text;
}

}  // namespace

// Splits the text at tabs and line ends and appends a line for each piece that isn't empty: tab,
// a, tab, b, two line ends, c gives a, b and c. Returns 1 even when nothing was found and the list
// is unchanged.
LONG BrowserGetGridletAttributes(BrowserState* state, HWND description, LPCWSTR path, ShrList* list) {
  std::u16string found = FindGridletText(description, path, u".attributes");
  size_t start = found.find_first_not_of(u'\t');
  if (start == std::u16string::npos) return 1;
  std::u16string_view rest = std::u16string_view(found).substr(start);
  while (!rest.empty()) {
    size_t end = rest.find_first_of(u"\t\n");
    std::u16string part(rest.substr(0, end));
    if (!part.empty()) {
      BrowserListNode* node = BrowserNewListNode(state, list, part.c_str(), nullptr, 0, kNoMember);
      if (node) node->image = 63;
    }
    if (end == std::u16string_view::npos) break;
    rest = rest.substr(end + 1);
  }
  return 1;
}

// The type name must match exactly; an unknown or absent one gives 0. No name has code 14.
LONG BrowserGetGridletControlType(HWND description, LPCWSTR path) {
  static constexpr struct {
    std::u16string_view name;
    LONG code;
  } kTypes[] = {{u"column", 1},     {u"compute", 2},    {u"text", 3},       {u"bitmap", 4},
                {u"ellipse", 5},    {u"graph", 6},      {u"line", 7},       {u"ole", 8},
                {u"rectangle", 9},  {u"report", 10},    {u"tableblob", 11}, {u"roundrectangle", 12},
                {u"button", 13},    {u"groupbox", 15},  {u"inkpic", 16}};
  std::u16string found = FindGridletText(description, path, u".type");
  for (const auto& type : kTypes)
    if (found == type.name) return type.code;
  return 0;
}

void BrowserFreeObjectTree(BrowserDialogRecord* record) {
  if (!record || !record->objectTree) return;
  ShrFree(record->objectTree);
  // Cleared so that a second call does nothing.
  record->objectTree = nullptr;
}

// Reacts to Tab only. Message 1282 asks the two-pane control for its left window with 1 and its
// right with 2; focus anywhere other than the left pane goes to the left.
void PL_BrowserTogglePaneFocus(const NMTVKEYDOWN* key, BrowserDialogRecord* record, HWND sender) {
  if (!key || key->wVKey != VK_TAB || !record) return;
  HWND left = reinterpret_cast<HWND>(SendMessageW(record->panes, 1282, 1, 0));
  HWND right = reinterpret_cast<HWND>(SendMessageW(record->panes, 1282, 2, 0));
  SetFocus(GetFocus() == left ? right : left);
}

}  // namespace qxlib::browser

using namespace qxlib::browser;

// Takes pointers to the texts, as a sort over an array of strings passes its elements. The order
// is by character code, so "Zeta" comes before "alpha", and a null text sorts as an empty one.
int PL_SortAlpha(LPCWSTR* first, LPCWSTR* second) {
  std::u16string_view a(*first ? *first : u""), b(*second ? *second : u"");
  int order = a.compare(b);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Answers 0 for an argument name that is implicit for the kind. Any other name gives -1 or 1, its
// order against the first implicit name, and both mean ordinary: item in a window gives 1, control
// in a menu gives -1.
LONG PL_IsOrdinaryArgument(WORD kind, LPCWSTR name) {
  std::u16string_view text(name ? name : u"");
  auto differs = [&](std::u16string_view implicit) { return text.compare(implicit); };
  auto result = [](int order) -> LONG { return order < 0 ? -1 : 1; };
  if (kind == 16519) return 0;
  if (kind == VM_KIND_WINDOW) {
    for (auto implicit : {u"control", u"menuid"})
      if (!differs(implicit)) return 0;
    return result(differs(u"control"));
  }
  if (kind == VM_KIND_MENU) {
    for (auto implicit : {u"parentwindow", u"item"})
      if (!differs(implicit)) return 0;
    return result(differs(u"parentwindow"));
  }
  // For the remaining kinds the implicit names of windows and menus all count.
  for (auto implicit : {u"control", u"menuid", u"parentwindow", u"item"})
    if (!differs(implicit)) return 0;
  return result(differs(u"control"));
}

HRESULT PL_FormatArgumentList(ShrPool* pool, LPCWSTR prototype, LPWSTR* out) {
  if (out) *out = nullptr;
  std::u16string_view text(prototype ? prototype : u"");
  // Build first, then allocate exactly: each argument adds four characters of comment marks.
  std::u16string result;
  int state = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (state == 0 && c == u' ') continue;
    if (state == 0 && c == u'(') {
      // An empty list at the end is copied as it stands, blank included, so "create ( )" becomes
      // "create( )".
      if (text.substr(i) == u"( )") {
        result.append(text.substr(i));
        break;
      }
      result += u'(';
      state = 1;
      continue;
    }
    if (state == 1 && c != u' ' && c != u',' && c != u')') {
      result += u"/*";
      state = 2;
    }
    if (c == u',' && state != 0) {
      result += u"*/,";
      state = 1;
      continue;
    }
    if (c == u')' && state != 0) {
      // Only an argument that was opened is closed; in state 1 no comment mark is pending.
      if (state == 2) result += u"*/";
      state = 3;
      result += u')';
      continue;
    }
    result += c;
  }
  auto* block = static_cast<LPWSTR>(ShrHeapAlloc(pool, (result.size() + 1) * sizeof(WCHAR), 0));
  if (!block) return E_OUTOFMEMORY;
  std::memcpy(block, result.c_str(), (result.size() + 1) * sizeof(WCHAR));
  if (out) *out = block;
  return S_OK;
}

// Gives back what the state holds and leaves it ready for the next target; the BrowserState itself
// is not freed. The lists need state->pool, so they must go before the reset.
void PL_BrowserFreeState(BrowserState* state) {
  if (!state) return;
  if (state->target) reinterpret_cast<IUnknown*>(state->target)->Release();
  if (state->shownClass) ShrHeapFree(state->pool, state->shownClass);
  if (state->objectClass) ShrHeapFree(state->pool, state->objectClass);
  // The lists live in the target's pool, which outlives the Browser: no pane may show their lines any more.
  for (ShrList* list : state->classLists) BrowserFreeNodeList(state, list);
  for (LONG i = 0; state->libraries && i < state->libraryCount; ++i) ShrHeapFree(state->pool, state->libraries[i]);
  ShrHeapFree(state->pool, state->libraries);
  if (ShrList* chain = state->containmentChain) {
    // The chain's entries are blocks of its own from the pool, so they are freed before the list
    // that holds them.
    for (ShrListNode* at = chain->first; at; at = at->next) ShrHeapFree(state->pool, at->data);
    ShrListDestroy(chain);
  }
  // The dialog's window and open flag outlive a change of target; the pool comes with the next target.
  HWND dialog = state->dialog;
  LONG open = state->open;
  ShrPool* pool = state->pool;
  ShrPool* ownPool = state->ownPool;
  *state = BrowserState{};
  state->dialog = dialog;
  state->open = open;
  state->pool = pool;
  state->ownPool = ownPool;
}
