// object_tree.cpp - the Uses tab's tree of referenced objects.
#include "objectbrowser/object_tree.h"

#include <qxsys190.h>


#include <cstring>
#include <ctime>
#include <string>

#include "objectbrowser/browser_helpers.h"

namespace qxlib::browser {
namespace {

// Fills and works a tree of object references. A refill leaves a single application line at the
// root; a command on a line then reads its references from the machine and adds them as children,
// deletes those children, or asks the IDE frame to open the object. Every inserted line carries a
// BrowserObjectNode as item data, which later commands read back through NodeOf. The node's
// inserted count links the steps: expanding needs it to be 0, and collapsing sets it back to 0.
LPWSTR Copy(ShrPool* pool, std::u16string_view text) {
  std::u16string owned(text);
  return ShrHeapStrDup(pool, owned.c_str(), 0);
}

LONG TreeLines(HWND tree) { return static_cast<LONG>(SendMessageW(tree, TVM_GETCOUNT, 0, 0)); }

// Null for a null item and for an item the tree no longer knows, so callers have to test the
// result.
BrowserObjectNode* NodeOf(HWND tree, HTREEITEM item) {
  if (!item) return nullptr;
  TVITEMW query{};
  query.mask = TVIF_PARAM;
  query.hItem = item;
  if (!TreeView_GetItem(tree, &query)) return nullptr;
  return reinterpret_cast<BrowserObjectNode*>(query.lParam);
}

// The references that get a line: resolved, not the application, and windows only when flagged.
bool IsListed(const VmReference& ref) {
  if (ref.kind == 0xC000 || ref.kind == VM_KIND_APPLICATION) return false;
  return ref.kind != VM_KIND_WINDOW || ref.flag != 0;
}

// Kinds outside this list are answered without asking the machine. The application is not in it;
// ObjectTreeInsertNode gives that kind its children flag itself.
bool MayHaveReferences(LONG kind) {
  return kind == VM_KIND_FUNCTION || kind == VM_KIND_MENU || kind == VM_KIND_PROXY || kind == VM_KIND_STRUCTURE ||
         kind == VM_KIND_USER_OBJECT || kind == VM_KIND_WINDOW;
}

bool IsExpandable(LONG kind) {
  return kind == VM_KIND_MENU || kind == VM_KIND_WINDOW || kind == VM_KIND_USER_OBJECT || kind == VM_KIND_APPLICATION;
}

std::u16string DateText(const BrowserObjectTree* tree, bool known, LONG modified) {
  // Fields count as in std::tm, years from 1900 and months from 0, so this fallback is 1999-12-31
  // 23:59:59. It stays when the entry could not be read.
  ShrTime shown{99, 11, 31, 23, 59, 59};
  std::tm local{};
  std::time_t seconds = modified;
  // A time before 1970 does not convert, as the platform's own conversion refuses it.
  if (known && modified >= 0 && localtime_r(&seconds, &local))
    shown = {local.tm_year, local.tm_mon, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  WCHAR text[121] = {};
  ShrFormatFileTime(&shown, tree->dateFormat ? tree->dateFormat : u"yyyy-mm-dd hh:mm:ss", text, 121);
  return text;
}

}  // namespace

// Maps a kind to its image, its two entry suffixes and its painter. A window named w_main gives
// w_main.win as the entry and w_main.srw as the export. Kinds not listed, the application among
// them, get painter 0, which ObjectTreeOpenNode refuses.
ObjectKindInfo ObjectKindOf(LONG kind) {
  switch (kind) {
    case VM_KIND_GRIDLET: return {1, u"gto", u"srd", 1006};
    case VM_KIND_FUNCTION: return {2, u"fun", u"srf", 1018};
    case VM_KIND_MENU: return {3, u"men", u"srm", 1004};
    case VM_KIND_STRUCTURE: return {4, u"str", u"srs", 1008};
    case VM_KIND_USER_OBJECT: return {5, u"udo", u"sru", 1022};
    case VM_KIND_WINDOW: return {6, u"win", u"srw", 1002};
    case 1: return {7, u"win", u"srw", 1030};
    case 2: return {8, u"qry", u"srq", 1032};
    case 4: return {9, u"pip", u"srp", 1064};
    case 3: return {10, u"gto", u"srd", 1034};
    default: return {0, u"apl", u"sra", 0};
  }
}

// Without a context, or when the machine names no application, both application names stay null
// and ObjectTreeRefill leaves the tree empty.
BrowserObjectTree* ObjectTreeCreate(HWND tree, HWND notify, ShrPool* pool, IdeContext* context) {
  auto* record = static_cast<BrowserObjectTree*>(ShrAlloc(sizeof(BrowserObjectTree)));
  if (!record) return nullptr;
  *record = BrowserObjectTree{tree, notify, pool, context, nullptr, nullptr, nullptr, nullptr};
  LPCWSTR library = nullptr, name = nullptr;
  if (context && VmGetApplication(context->vm, &library, &name)) {
    record->applicationName = Copy(pool, name ? name : u"");
    record->applicationLibrary = Copy(pool, library ? library : u"");
  }
  return record;
}

LONG ObjectTreeHasReferences(IdeContext* context, LPCWSTR library, LPCWSTR name, LONG kind) {
  if (!MayHaveReferences(kind)) return 0;
  void* vm = context ? context->vm : nullptr;
  VmReferenceList* list = VmGetReferencedObjects(vm, library, name, kind);
  LONG found = 0;
  // Stops at the first reference that would get a line, by the same test ExpandLevel uses, so the
  // children flag and the lines added later agree.
  for (LONG i = 0; list && i < list->count && !found; ++i) found = IsListed(list->entries[i]);
  VmReleaseClass(vm, list);
  return found;
}

// Returns null when the tree already holds kObjectTreeLimit lines or memory runs out. The depth is
// one more than the parent's: the root is inserted with 0 and becomes 1, and its children become
// 2.
HTREEITEM ObjectTreeInsertNode(BrowserObjectTree* tree, LONG parentDepth, HTREEITEM parent, const VmReference& ref) {
  if (TreeLines(tree->tree) >= kObjectTreeLimit) return nullptr;
  ObjectKindInfo kind = ObjectKindOf(ref.kind);
  std::u16string name = ref.name ? ref.name : u"", library = ref.library ? ref.library : u"";
  WCHAR entryName[45] = {}, exportName[45] = {};
  // The buffer of 45 keeps at most 44 characters and the terminator; a longer name is cut.
  lstrcpynW(entryName, text::Format(u"%s.%s", name.c_str(), kind.entrySuffix).c_str(), 45);
  lstrcpynW(exportName, text::Format(u"%s.%s", name.c_str(), kind.exportSuffix).c_str(), 45);
  bool children = ref.kind == VM_KIND_APPLICATION ||
                  ObjectTreeHasReferences(tree->context, library.c_str(), name.c_str(), ref.kind);
  ShrEntryInfo info{};
  ShrEntryInfo source{};
  bool known = false;
  // One opening of the library serves two reads: size and date from the entry, the comment from
  // the export. For kinds 2 and 4 both reads use the export name. A library that does not open
  // leaves size 0, the fallback date and no comment.
  if (HLIBRARY handle = ShrLibraryOpen(tree->pool, library.c_str(), SHR_LIBRARY_READ, 0)) {
    LPCWSTR read = (ref.kind == 2 || ref.kind == 4) ? exportName : entryName;
    known = ShrEntryGetInfo(handle, read, &info) == 0;
    if (!known) info = ShrEntryInfo{};
    if (ShrEntryGetInfo(handle, exportName, &source) != 0) source = ShrEntryInfo{};
    ShrLibraryClose(handle);
  }
  auto* node = static_cast<BrowserObjectNode*>(ShrHeapAlloc(tree->pool, sizeof(BrowserObjectNode), 0));
  if (!node) return nullptr;
  node->tree = tree->tree;
  node->depth = parentDepth + 1;
  node->name = Copy(tree->pool, name);
  node->sizeText = Copy(tree->pool, text::Format(u"%ld", static_cast<long>(info.size)));
  node->empty = Copy(tree->pool, u"");
  node->library = Copy(tree->pool, library);
  node->comment = Copy(tree->pool, source.comment);
  node->dateText = Copy(tree->pool, DateText(tree, known, info.modifiedTime));
  node->image = kind.image;
  node->kind = static_cast<WORD>(ref.kind);
  node->classId = kNoClass;
  // These kinds are not looked up in the machine and keep kNoClass.
  bool unresolved = ref.kind == 2 || ref.kind == 3 || ref.kind == 4 || ref.kind == VM_KIND_GRIDLET;
  if (!unresolved && tree->context) {
    WORD id = VM_NO_CLASS;
    node->classId = VmResolveObject(tree->context->vm, node->name, node->library, &id, ref.kind);
    if (!IsNoClass(node->classId)) node->classAttribute = VmGetClassAttribute(tree->context->vm, node->classId);
  }
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent ? parent : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
  insert.item.pszText = node->name;
  insert.item.iImage = insert.item.iSelectedImage = node->image;
  // Shows the expand button before any child item exists; the children are read when the line is
  // opened.
  insert.item.cChildren = children ? 1 : 0;
  insert.item.lParam = reinterpret_cast<LPARAM>(node);
  return TreeView_InsertItem(tree->tree, &insert);
}

// Puts the tree back to its root line, dropping whatever was open. Drawing is off meanwhile, so
// the steps do not flicker.
void ObjectTreeRefill(BrowserObjectTree* tree) {
  if (!tree) return;
  SendMessageW(tree->tree, WM_SETREDRAW, FALSE, 0);
  TreeView_DeleteAllItems(tree->tree);
  if (tree->applicationName && *tree->applicationName) {
    VmReference root{tree->applicationLibrary, tree->applicationName, VM_KIND_APPLICATION, 0};
    if (HTREEITEM item = ObjectTreeInsertNode(tree, 0, nullptr, root)) {
      TreeView_SelectItem(tree->tree, item);
      SetFocus(tree->tree);
    }
  }
  SendMessageW(tree->tree, WM_SETREDRAW, TRUE, 0);
  // Turning redraw back on does not repaint by itself what changed while it was off.
  InvalidateRect(tree->tree, nullptr, TRUE);
  // Sent for an empty tree too, with control id 0 and notification code 1.
  SendMessageW(tree->notify, WM_COMMAND, MAKEWPARAM(0, 1), reinterpret_cast<LPARAM>(tree->tree));
}

void ObjectTreeFocus(BrowserObjectTree* tree) {
  if (tree && TreeLines(tree->tree) > 0) SetFocus(tree->tree);
}

namespace {

bool HasChildLines(HWND tree, HTREEITEM item) {
  TVITEMW query{};
  query.mask = TVIF_CHILDREN;
  query.hItem = item;
  return TreeView_GetItem(tree, &query) && query.cChildren;
}

// Below the first level every line with children opens, whatever its kind; the line limit ends objects that
// name each other.
void ExpandLevel(BrowserObjectTree* tree, BrowserObjectNode* node, HTREEITEM item, bool allLevels, bool anyKind) {
  // A count other than 0 means the children are already there, and reading them again would double
  // the lines. The count belongs to the line, not to the object, so one object can be opened in
  // several places.
  if (!node || node->inserted != 0 || (!anyKind && !IsExpandable(node->kind))) return;
  void* vm = tree->context ? tree->context->vm : nullptr;
  VmReferenceList* list = VmGetReferencedObjects(vm, node->library, node->name, node->kind);
  for (LONG i = 0; list && i < list->count; ++i) {
    const VmReference& ref = list->entries[i];
    if (!IsListed(ref)) continue;
    HTREEITEM child = ObjectTreeInsertNode(tree, node->depth, item, ref);
    // Counts a reference even when the line limit refused its line.
    ++node->inserted;
    // Depth first: a child's whole subtree is read before the next reference. At the line limit
    // child is null, which ends the descent.
    if (allLevels && child && HasChildLines(tree->tree, child)) ExpandLevel(tree, NodeOf(tree->tree, child), child, true, true);
  }
  VmReleaseClass(vm, list);
  // With a single level the children are added but the line is not opened here.
  if (allLevels) TreeView_Expand(tree->tree, item, TVE_EXPAND);
}

}  // namespace

void ObjectTreeExpand(BrowserObjectTree* tree, BrowserObjectNode* node, HTREEITEM item, bool allLevels) {
  ExpandLevel(tree, node, item, allLevels, false);
}

void ObjectTreeCollapse(BrowserObjectTree* tree, HTREEITEM item) {
  while (HTREEITEM child = TreeView_GetChild(tree->tree, item)) TreeView_DeleteItem(tree->tree, child);
  // The line shows closed again, so that opening it reads the references anew.
  TVITEMW closed{};
  // The zeroed state with both bits in the mask clears them. While TVIS_EXPANDEDONCE is set, the
  // control sends no expanding notice for the item.
  closed.mask = TVIF_STATE;
  closed.hItem = item;
  closed.stateMask = TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  TreeView_SetItem(tree->tree, &closed);
  // Without this reset ExpandLevel would take the line as filled and add nothing.
  if (BrowserObjectNode* node = NodeOf(tree->tree, item)) node->inserted = 0;
}

// Returns 1 once the request has been sent to the frame window, and 0 when the kind has no
// painter, the context is missing or memory runs out.
LONG ObjectTreeOpenNode(IdeContext* context, const BrowserObjectNode* node, LONG edit) {
  ObjectKindInfo kind = ObjectKindOf(node->kind);
  if (!kind.painter || !context) return 0;
  auto* request = static_cast<SysOpenEntryRequest*>(
      ShrHeapAlloc(context->pool, sizeof(SysOpenEntryRequest), 0));
  if (!request) return 0;
  lstrcpynW(request->entryName, node->name, 260);
  lstrcpynW(request->libraryPath, node->library, 260);
  request->value = edit ? 0 : 2;
  SendMessageW(context->frameWindow, WM_USER + 7, kind.painter, reinterpret_cast<LPARAM>(request));
  return 1;
}

// Returns 0 whatever the command did, so the result does not tell success from failure.
LONG ObjectTreeCommand(BrowserObjectTree* tree, LONG command, HTREEITEM item) {
  if (!tree || !item) return 0;
  BrowserObjectNode* node = NodeOf(tree->tree, item);
  if (!node) return 0;
  switch (command) {
    case 2:
    case 3215:
    case 3216: {
      // The read runs to its end inside this call, so cursor and status text change before it and
      // are set again after it.
      HCURSOR cursor = SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));
      IdeContext* context = tree->context;
      SysShowStatus(context, Instance(), 4088, 0, nullptr);
      ObjectTreeExpand(tree, node, item, command == 3216);
      SysShowStatus(context, context ? context->statusModule : nullptr, 150, 0, nullptr);
      SetCursor(cursor);
      break;
    }
    case 1:
    case 3217:
      ObjectTreeCollapse(tree, item);
      break;
    case 3218:
      if (!ObjectTreeOpenNode(tree->context, node, 1)) MessageBeep(0);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace qxlib::browser
