// commit_file_tree.cpp - the check-box file tree of the commit dialogs.
#include "sourcecontrolui/commit_file_tree.h"

#include <qxshr190.h>
#include <qxshr190/image_lists.h>

#include "framework/module_instance.h"

namespace {

// Shows a linked tree of file nodes as tree-view items with three-state check boxes and writes the
// ticks back into the nodes' `checked`. Attach, or SetRoot followed by Fill once the list exists,
// evaluates the states and inserts items; folders left closed get an empty placeholder child that
// OnExpanded swaps for the real children. A node finds its item through its binding and an item
// its node through lParam, so ticks also reach nodes that have no item yet. The nodes must outlive
// this object unless Clear runs first, because freeing the bindings walks them.
constexpr int kItemTextCapacity = 300;
// A tree view keeps the state image index in bits 12 to 15 of the item state, so index 3 becomes
// 0x3000.
constexpr UINT kStateShift = 12;

// Item images of the normal list.
constexpr int kClosedFolderImage = 0;
constexpr int kOpenFolderImage = 1;
constexpr int kFileImage = 2;

constexpr LONG kFolderKind = 1;

// The order must match the image constants above: an icon's position here is its index in the
// list.
constexpr UINT kNormalIcons[] = {1031, 1033, 1035};
// A tree view reads state index 0 as "no state image", so the first icon only fills that slot;
// 1039, 1041 and 1043 stand for unchecked, partly checked and checked.
constexpr UINT kStateIcons[] = {1037, 1039, 1041, 1043};

// Suffixes by file status (index = status).
constexpr UINT kStatusTexts[] = {0, 134, 133, 135, 137};
constexpr UINT kLockedText = 902;

// Adds the icons in array order and raises *added once for each success without resetting it, so
// the caller's counter must start at 0. Null when the list cannot be created.
HIMAGELIST MakeImageList(HINSTANCE module, int size, const UINT* icons, int count, LONG* added) {
  HIMAGELIST list = ShrImageListCreate(size, size, ILC_COLOR32, count, count);
  if (!list) return nullptr;
  for (int i = 0; i < count; ++i) {
    HICON icon = LoadIconW(module, MAKEINTRESOURCEW(icons[i]));
    if (!icon) continue;
    if (ShrImageListAddIcon(list, -1, icon) >= 0) ++*added;
    DestroyIcon(icon);
  }
  return list;
}

}  // namespace

CCommitFileTree::CCommitFileTree()
    : m_root(nullptr),
      m_tree(nullptr),
      m_filled(0),
      m_linkMode(kLinked),
      m_normalImages(nullptr),
      m_normalCount(0),
      m_stateImages(nullptr),
      m_stateCount(0),
      m_anyChecked(-1),
      m_expandAll(0),
      m_hasLocked(0) {}

// A tree view does not destroy the normal and state lists assigned to it, so they are released
// here. After Clear the root is null and the loop has nothing left to free.
CCommitFileTree::~CCommitFileTree() {
  for (FileStatusNode* node = m_root; node; node = node->next) FreeBindings(node);
  ShrBitmapRelease(m_normalImages);
  ShrBitmapRelease(m_stateImages);
}

void CCommitFileTree::Attach(FileStatusNode* root, HWND tree, HINSTANCE module) {
  m_root = root;
  m_tree = tree;
  CreateImageLists(module);
  if (m_tree) {
    // Both lists are in place before Fill, so items have their images from the moment they are
    // inserted.
    TreeView_SetImageList(m_tree, m_normalImages, TVSIL_NORMAL);
    TreeView_SetImageList(m_tree, m_stateImages, TVSIL_STATE);
  }
  Fill();
}

// The first root stays, which keeps its bindings reachable for freeing. Nothing is shown until
// Fill is called.
void CCommitFileTree::SetRoot(FileStatusNode* root) {
  if (!m_root) m_root = root;
}

void CCommitFileTree::CreateImageLists(HINSTANCE module) {
  if (!m_normalImages) m_normalImages = MakeImageList(module, 16, kNormalIcons, 3, &m_normalCount);
  if (!m_stateImages) m_stateImages = MakeImageList(module, 15, kStateIcons, 4, &m_stateCount);
}

// ---- Bindings and states ----------------------------------------------------------------------------------

TreeItemBinding* CCommitFileTree::BindingOf(const FileStatusNode* node) {
  return node ? static_cast<TreeItemBinding*>(node->binding) : nullptr;
}

TreeItemBinding* CCommitFileTree::EnsureBinding(FileStatusNode* node) {
  if (!node->binding) {
    auto* binding = static_cast<TreeItemBinding*>(ShrAlloc(sizeof(TreeItemBinding)));
    // Without memory the node goes on without one: it shows no state image and reads as its `checked`.
    if (!binding) return nullptr;
    // The memory comes raw from ShrAlloc, so both fields are set by hand. The first index is only
    // 1 or 3; partly checked comes later from comparing children.
    binding->stateIndex = CheckedToIndex(node->checked);
    binding->item = nullptr;
    node->binding = binding;
  }
  return BindingOf(node);
}

LONG CCommitFileTree::GetStateIndex(const FileStatusNode* node) {
  const TreeItemBinding* binding = BindingOf(node);
  return binding ? binding->stateIndex : CheckedToIndex(node->checked);
}

// Keeps the shown state and the node's `checked` in step: index 1 stores 0, while 2 and 3 both
// store 1, so a partly checked folder counts as ticked.
void CCommitFileTree::SetStateIndex(FileStatusNode* node, LONG state) {
  if (TreeItemBinding* binding = EnsureBinding(node)) binding->stateIndex = state;
  node->checked = IndexToChecked(state);
}

void CCommitFileTree::FreeBindings(FileStatusNode* node) {
  for (FileStatusNode* child = node->firstChild; child; child = child->next) FreeBindings(child);
  if (node->binding) {
    ShrFree(node->binding);
    // Cleared so that a later pass neither frees the record twice nor reads it.
    node->binding = nullptr;
  }
}

// ---- Items ------------------------------------------------------------------------------------------------

void CCommitFileTree::SetItemImage(HTREEITEM item, int image) {
  TVITEMW tv{};
  tv.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  tv.hItem = item;
  tv.iImage = image;
  tv.iSelectedImage = image;
  TreeView_SetItem(m_tree, &tv);
}

void CCommitFileTree::SetItemState(HTREEITEM item, LONG state) {
  TVITEMW tv{};
  tv.mask = TVIF_HANDLE | TVIF_STATE;
  tv.hItem = item;
  tv.state = static_cast<UINT>(state) << kStateShift;
  tv.stateMask = TVIS_STATEIMAGEMASK;
  TreeView_SetItem(m_tree, &tv);
}

// A node whose item is not inserted yet keeps its state in the binding alone; InsertNode applies
// it when the item appears.
void CCommitFileTree::ShowNodeState(FileStatusNode* node) {
  const TreeItemBinding* binding = BindingOf(node);
  if (binding && binding->item && m_tree) SetItemState(binding->item, binding->stateIndex);
}

// Null for a missing item or tree, a failed read, and a placeholder, whose lParam is null. Callers
// rely on that last case to tell placeholders from real items.
FileStatusNode* CCommitFileTree::GetItemNode(HTREEITEM item) {
  if (!item || !m_tree) return nullptr;
  TVITEMW tv{};
  tv.mask = TVIF_HANDLE | TVIF_PARAM;
  tv.hItem = item;
  if (!TreeView_GetItem(m_tree, &tv)) return nullptr;
  return reinterpret_cast<FileStatusNode*>(tv.lParam);
}

void CCommitFileTree::BuildItemText(const FileStatusNode* node, WCHAR* text, int capacity) {
  lstrcpynW(text, node->path, capacity);
  UINT suffix = 0;
  if (node->status >= 1 && node->status <= 4) suffix = kStatusTexts[node->status];
  // A locked folder is not marked: the lock belongs to the files in it.
  bool locked = (node->extra & 1) != 0 && GetFileAttributesW(node->path) != FILE_ATTRIBUTE_DIRECTORY;
  if (locked) {
    m_hasLocked = 1;
    // A status text wins over the lock text, yet m_hasLocked is set either way. As this runs on
    // insertion, HasLocked reflects the nodes inserted so far.
    if (!suffix) suffix = kLockedText;
  }
  if (!suffix) return;
  int used = lstrlenW(text);
  // Leaves at least one character for LoadStringW, which given a size of 0 would store a pointer
  // to the resource instead of text. With capacity 300, a 299-character path gets no suffix.
  if (used + 1 >= capacity) return;
  text[used++] = u' ';
  text[used] = 0;
  LoadStringW(qxlib::ModuleInstance(), suffix, text + used, capacity - used);
}

HTREEITEM CCommitFileTree::InsertNode(HTREEITEM parent, FileStatusNode* node) {
  WCHAR text[kItemTextCapacity];
  BuildItemText(node, text, kItemTextCapacity);
  int image = node->kind == kFolderKind ? kClosedFolderImage : kFileImage;
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent ? parent : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  insert.item.pszText = text;
  insert.item.iImage = image;
  insert.item.iSelectedImage = image;
  insert.item.lParam = reinterpret_cast<LPARAM>(node);
  HTREEITEM item = TreeView_InsertItem(m_tree, &insert);
  if (!item) return nullptr;
  if (TreeItemBinding* binding = EnsureBinding(node)) {
    SetItemState(item, binding->stateIndex);
    // The binding keeps the first item made for the node, the one ShowNodeState updates.
    if (!binding->item) binding->item = item;
  }
  return item;
}

// The empty child gives a closed folder its expand button. Its lParam stays null, which marks it
// as a placeholder.
HTREEITEM CCommitFileTree::InsertPlaceholder(HTREEITEM parent) {
  WCHAR empty[1] = {0};
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent ? parent : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  insert.item.pszText = empty;
  return TreeView_InsertItem(m_tree, &insert);
}

void CCommitFileTree::InsertChildren(HTREEITEM item) {
  FileStatusNode* node = GetItemNode(item);
  if (!node) return;
  HTREEITEM first = TreeView_GetChild(m_tree, item);
  if (first) {
    // A real first child means the folder was filled before; inserting again would double its
    // files on every expansion.
    if (GetItemNode(first)) return;
    TreeView_DeleteItem(m_tree, first);
  }
  for (FileStatusNode* child = node->firstChild; child; child = child->next) {
    HTREEITEM childItem = InsertNode(item, child);
    if (childItem && child->firstChild) InsertPlaceholder(childItem);
  }
}

// The eager counterpart of InsertChildren: it inserts all levels below the item and expands from
// the bottom up, since an item can only expand once it has children.
void CCommitFileTree::FillSubtree(HTREEITEM item, BOOL expand) {
  FileStatusNode* node = GetItemNode(item);
  if (!node) return;
  HTREEITEM first = TreeView_GetChild(m_tree, item);
  if (first && !GetItemNode(first)) {
    TreeView_DeleteItem(m_tree, first);
    first = nullptr;
  }
  if (!first) {
    for (FileStatusNode* child = node->firstChild; child; child = child->next) {
      HTREEITEM childItem = InsertNode(item, child);
      if (childItem && child->firstChild) FillSubtree(childItem, expand);
    }
  }
  if (expand && node->firstChild) TreeView_Expand(m_tree, item, TVE_EXPAND);
}

// ---- Filling and expanding --------------------------------------------------------------------------------

void CCommitFileTree::Fill() {
  // The flag is set only when tree and root are both present, so a call made before the list
  // arrives does not use up the one fill.
  if (m_filled || !m_tree || !m_root) return;
  m_filled = 1;
  for (FileStatusNode* node = m_root; node; node = node->next) {
    // Runs before InsertNode so that the binding already holds the evaluated state the new item
    // shows.
    EvaluateStates(node, m_linkMode);
    HTREEITEM item = InsertNode(nullptr, node);
    if (!item) continue;
    if (m_expandAll) {
      FillSubtree(item, TRUE);
    } else if (node == m_root && !m_root->next) {
      // A single top-level folder is opened one level deep; its subfolders stay closed behind
      // placeholders.
      InsertChildren(item);
      TreeView_Expand(m_tree, item, TVE_EXPAND);
    } else if (node->firstChild) {
      // Further top-level folders open on demand, so their files stay reachable.
      InsertPlaceholder(item);
    }
  }
  RecomputeAnyChecked();
}

void CCommitFileTree::OnExpanded(UINT action, HTREEITEM item) {
  if (!m_tree || !item) return;
  // The low byte holds the action; flags such as TVE_EXPANDPARTIAL (0x4000) lie above it, so
  // 0x4002 still counts as TVE_EXPAND.
  switch (action & 0xFF) {
    case TVE_EXPAND:
      InsertChildren(item);
      SetItemImage(item, kOpenFolderImage);
      break;
    case TVE_COLLAPSE:
      SetItemImage(item, kClosedFolderImage);
      break;
    default:
      break;
  }
}

// ---- Checking ---------------------------------------------------------------------------------------------

// The common state of a node's direct children: the first child's, partly checked as soon as one differs; 0
// without children.
LONG CCommitFileTree::CommonChildState(const FileStatusNode* node) {
  const FileStatusNode* child = node->firstChild;
  if (!child) return 0;
  // Compares state indexes rather than `checked`, which is 1 for both partly and fully checked
  // children. States 3, 3, 1 give 2; 2, 2 give 2.
  LONG common = GetStateIndex(child);
  for (child = child->next; child; child = child->next)
    if (GetStateIndex(child) != common) return kPartlyChecked;
  return common;
}

// Works from the leaves up, because a folder's state depends on its children's. Only the binding
// changes, not `checked`: a ticked folder with children 3 and 1 shows 2 when linked and 3 when
// independent. An unticked folder shows 1 whatever its children hold.
void CCommitFileTree::EvaluateStates(FileStatusNode* node, LONG mode) {
  EnsureBinding(node);
  for (FileStatusNode* child = node->firstChild; child; child = child->next) {
    if (child->firstChild)
      EvaluateStates(child, mode);
    else
      EnsureBinding(child);
  }
  LONG state = CheckedToIndex(node->checked);
  if (mode == kLinked && node->checked && CommonChildState(node) == kPartlyChecked) state = kPartlyChecked;
  if (TreeItemBinding* binding = BindingOf(node)) binding->stateIndex = state;
  ShowNodeState(node);
}

void CCommitFileTree::Toggle(HTREEITEM item) {
  FileStatusNode* node = GetItemNode(item);
  if (!node) return;
  // A partly checked folder has `checked` 1, so clicking it unticks it and, when linked,
  // everything below it.
  LONG state = CheckedToIndex(!node->checked);
  SetStateIndex(node, state);
  ShowNodeState(node);
  // Mode 1 counts as linked here, as the dialogs never set it.
  if (m_linkMode == 1 || m_linkMode == kLinked) {
    PropagateUp(item);
    for (FileStatusNode* child = node->firstChild; child; child = child->next) SetSubtreeState(child, state);
  }
  // A tick proves the answer by itself; after an untick another node may still be ticked, so the
  // tree is searched.
  if (node->checked)
    m_anyChecked = 1;
  else
    RecomputeAnyChecked();
}

void CCommitFileTree::ResyncItem(HTREEITEM item) {
  FileStatusNode* node = GetItemNode(item);
  if (!node) return;
  SetItemState(item, CheckedToIndex(node->checked));
}

// Goes from the nearest folder to the top, each level reading the state just stored one level
// below, so the clicked node must be updated first. With two ticked files, unticking one turns the
// folder to 2 and leaves its `checked` at 1; unticking the other gives 1 and 0.
void CCommitFileTree::PropagateUp(HTREEITEM item) {
  for (HTREEITEM parent = TreeView_GetParent(m_tree, item); parent; parent = TreeView_GetParent(m_tree, parent)) {
    FileStatusNode* node = GetItemNode(parent);
    if (!node) break;
    LONG common = CommonChildState(node);
    SetStateIndex(node, common);
    SetItemState(parent, common);
  }
}

void CCommitFileTree::SetSubtreeState(FileStatusNode* node, LONG state) {
  SetStateIndex(node, state);
  ShowNodeState(node);
  for (FileStatusNode* child = node->firstChild; child; child = child->next) SetSubtreeState(child, state);
}

// Changes only the shown states; the user's ticks survive a switch of mode.
void CCommitFileTree::SetLinkMode(LONG mode) {
  if (mode == m_linkMode) return;
  m_linkMode = mode;
  for (FileStatusNode* node = m_root; node; node = node->next) EvaluateStates(node, mode);
}

void CCommitFileTree::SetAll(LONG value) {
  LONG state = CheckedToIndex(value);
  for (FileStatusNode* node = m_root; node; node = node->next) SetSubtreeState(node, state);
  // Every node now has the same value, so no search is needed; without a root IsAnyChecked still
  // answers false.
  m_anyChecked = value ? 1 : 0;
}

void CCommitFileTree::Clear() {
  // The items go first, while the nodes their lParam points to are still attached.
  if (m_tree) TreeView_DeleteAllItems(m_tree);
  m_tree = nullptr;
  for (FileStatusNode* node = m_root; node; node = node->next) FreeBindings(node);
  m_root = nullptr;
}

// ---- Queries ----------------------------------------------------------------------------------------------

LONG CCommitFileTree::GetRootStateIndex() const {
  // Looks at the first top-level node only, unlike RecomputeAnyChecked.
  const TreeItemBinding* binding = BindingOf(m_root);
  return binding ? binding->stateIndex : 0;
}

// The count starts at -1, not searched yet, which reads as nothing checked.
bool CCommitFileTree::IsAnyChecked() const { return m_root && m_anyChecked > 0; }

// Stops at the first ticked node. Folders count too, so a folder ticked alone in independent mode
// is enough.
void CCommitFileTree::FindAnyChecked(const FileStatusNode* node, LONG* found) {
  if (node->checked) {
    *found = 1;
    return;
  }
  for (const FileStatusNode* child = node->firstChild; child && !*found; child = child->next) {
    if (child->checked)
      *found = 1;
    else
      FindAnyChecked(child, found);
  }
}

LONG CCommitFileTree::RecomputeAnyChecked() {
  LONG found = 0;
  // Every top-level node counts, not only the first: a later one may hold the only ticked file.
  for (const FileStatusNode* node = m_root; node && !found; node = node->next) FindAnyChecked(node, &found);
  m_anyChecked = found;
  return found;
}
