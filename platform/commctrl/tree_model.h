// tree_model.h - the items of a tree view: links, handles that stay checkable after deletion, the order of
// visible rows, and sorted insertion that stays O(log n) while siblings are in order.
//
// The visible rows are indexed: built on first use after a change to the links or to an expanded state, so that
// row lookups (select, item rectangles, hit tests, keys) are O(1) between changes instead of a walk of the rows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "win/commctrl.h"

namespace platform::commctrl {

struct TreeItem;

// Orders siblings as lstrcmpi does: the order of TVI_SORT and TVM_SORTCHILDREN.
struct TextOrder {
  bool operator()(const TreeItem* a, const TreeItem* b) const;
};
using SiblingIndex = std::multiset<TreeItem*, TextOrder>;

// A walk of the tree (siblings, children, deletion, parameters) reads only the first cache line of each item:
// the links, the parameter and the state lie there, the text and images in the second; inserting and freeing
// an item leave the third alone.
struct alignas(64) TreeItem {
  HTREEITEM handle = nullptr;
  TreeItem* parent = nullptr;
  TreeItem* first = nullptr;
  TreeItem* next = nullptr;
  TreeItem* prev = nullptr;
  LPARAM param = 0;
  UINT state = 0;
  int children = I_CHILDRENAUTO;  // cChildren as given; AUTO: whether child items exist
  bool textCallback = false;  // LPSTR_TEXTCALLBACKW: the parent window gives the text
  bool dying = false;  // its deletion has begun

  TreeItem* last = nullptr;
  std::u16string text;
  // Siblings sorted by text while they are in order; dropped (null) as soon as they are not.
  std::unique_ptr<SiblingIndex> childIndex;
  int image = 0;
  int selectedImage = 0;
  int expandedImage = I_IMAGENONE;
  int integral = 1;

  // Written before they are read: a slot taken again keeps them from before.
  // Its place in the model's row index; valid only while rowStamp is the model's current one.
  int row = -1;
  unsigned rowStamp = 0;
  SiblingIndex::iterator indexPosition;  // in the parent's childIndex, when that exists

  bool Expanded() const { return (state & TVIS_EXPANDED) != 0; }
};

class TreeModel {
 public:
  TreeModel();
  TreeModel(const TreeModel&) = delete;
  TreeModel& operator=(const TreeModel&) = delete;

  // The invisible root that top-level items hang under (TVI_ROOT).
  TreeItem* Root() { return &m_root; }
  // The item a handle names, or null for a stale or foreign handle; TVI_ROOT gives the root only when asked.
  TreeItem* Find(HTREEITEM handle, bool allowRoot = false);
  size_t Count() const { return m_live; }

  // Links a new item under parent: after a sibling, first, last or at its sorted place. A text callback gives
  // the text of callback items when sorting needs it. The model keeps the item's fields in a slot of its own.
  TreeItem* Insert(TreeItem* parent, HTREEITEM after, TreeItem&& fields,
                   const std::function<std::u16string(TreeItem*)>& textOf);
  // Unlinks an item without children and frees it; its handle is invalid from then on.
  void Destroy(TreeItem* item);
  // How many items Destroy has freed so far: while it stays the same, no item pointer went stale.
  uint64_t Destroyed() const { return m_destroyed; }
  // Every item of a subtree, children before their parent.
  std::vector<HTREEITEM> PostOrder(TreeItem* top);
  // The same, each item with its handle, every one marked as dying on the way.
  std::vector<std::pair<TreeItem*, HTREEITEM>> MarkDying(TreeItem* top);
  void SetText(TreeItem* item, std::u16string text, bool callback);
  // Every change of a linked item's state goes through here: a change of TVIS_EXPANDED moves rows.
  void SetState(TreeItem* item, UINT state);
  // Reorders the children of parent as order says (the same items, in the new order).
  void Reorder(TreeItem* parent, const std::vector<TreeItem*>& order);
  // After a sort by text the index is rebuilt; after any other sort it is dropped.
  void RebuildIndex(TreeItem* parent);
  void DropIndex(TreeItem* parent) { parent->childIndex.reset(); }

  // Rows: an item is visible when every ancestor is expanded.
  bool IsVisible(const TreeItem* item) const;
  TreeItem* NextVisible(TreeItem* item);
  TreeItem* PrevVisible(TreeItem* item);
  TreeItem* LastVisible();
  TreeItem* FirstVisibleRow() { return m_root.first; }
  // The row of a visible item counting from the first top-level item, or -1 (also for null).
  int RowOf(const TreeItem* item);
  int VisibleRows();
  TreeItem* ItemAtRow(int row);
  int Depth(const TreeItem* item) const;
  bool IsAncestor(const TreeItem* ancestor, const TreeItem* item) const;  // or the item itself

 private:
  std::vector<std::pair<TreeItem*, HTREEITEM>> Walk(TreeItem* top, bool markDying);
  void Link(TreeItem* parent, TreeItem* before, TreeItem* item);
  void Unlink(TreeItem* item);
  // Keeps a valid index when the item's neighbours allow it, drops it otherwise.
  void IndexAfterLink(TreeItem* item);
  bool InOrderWithNeighbours(TreeItem* item) const;
  // Builds the parent's index when its children are in order and none is a callback.
  bool EnsureIndex(TreeItem* parent);
  void InvalidateRows() { m_rowsValid = false; }
  void EnsureRows();

  TreeItem m_root;
  std::vector<TreeItem*> m_rows;  // the visible items in row order, while m_rowsValid
  unsigned m_rowStamp = 0;
  bool m_rowsValid = false;
  // The items live in blocks that never move, their freed slots reused, so that a tree filled and emptied
  // again and again neither allocates nor frees an item each time; a flat table finds an item by its handle.
  TreeItem* NewSlot();
  void FreeSlot(TreeItem* item);
  struct HandleSlot {
    uintptr_t handle = 0;  // 0: free
    TreeItem* item = nullptr;
  };
  size_t HomeOf(uintptr_t handle) const;
  size_t DistanceOf(size_t at) const;  // of the handle in that slot from its home
  void Place(HandleSlot entry);
  void AddHandle(uintptr_t handle, TreeItem* item);
  void RemoveHandle(uintptr_t handle);
  void GrowHandles();

  std::vector<std::unique_ptr<TreeItem[]>> m_blocks;
  size_t m_blockUsed = 0;  // slots of the last block handed out
  TreeItem* m_freeSlots = nullptr;  // chained through next
  std::vector<HandleSlot> m_handles;  // open addressing, linear probing; the size is a power of two
  size_t m_live = 0;
  uint64_t m_destroyed = 0;
};

}  // namespace platform::commctrl
