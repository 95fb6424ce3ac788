// tree_model.cpp - tree items, their handles and links, rows and sorted insertion.
#include "commctrl/tree_model.h"

#include <atomic>

#include "win/text.h"

namespace platform::commctrl {
namespace {

// Handles never repeat, across every tree of the process: a stale handle can always be told apart.
HTREEITEM NewHandle() {
  static std::atomic<uintptr_t> next{0x41000000};
  return reinterpret_cast<HTREEITEM>(next.fetch_add(8));
}

int CompareText(const std::u16string& a, const std::u16string& b) { return text::CompareLinguistic(a, b, true); }

constexpr size_t kBlockItems = 256;

}  // namespace

bool TextOrder::operator()(const TreeItem* a, const TreeItem* b) const { return CompareText(a->text, b->text) < 0; }

TreeModel::TreeModel() { m_root.handle = TVI_ROOT; m_root.state = TVIS_EXPANDED; }

TreeItem* TreeModel::Find(HTREEITEM handle, bool allowRoot) {
  if (handle == TVI_ROOT || (allowRoot && !handle)) return allowRoot ? &m_root : nullptr;
  const uintptr_t key = reinterpret_cast<uintptr_t>(handle);
  if (m_handles.empty() || !key) return nullptr;
  const size_t mask = m_handles.size() - 1;
  for (size_t at = HomeOf(key), distance = 0;; at = (at + 1) & mask, ++distance) {
    const HandleSlot& slot = m_handles[at];
    if (slot.handle == key) return slot.item;
    // A resident closer to its home than the handle would be to its own ends the search.
    if (!slot.handle || DistanceOf(at) < distance) return nullptr;
  }
}

// Handles are handed out in steps of 8, so consecutive ones land in consecutive slots: walking siblings
// inserted one after the other reads the table in order. The table keeps every handle as close to its home
// as the others allow (robin hood), so that a run of consecutive handles is removed without moving the rest.
size_t TreeModel::HomeOf(uintptr_t handle) const { return (handle >> 3) & (m_handles.size() - 1); }

size_t TreeModel::DistanceOf(size_t at) const {
  return (at - HomeOf(m_handles[at].handle)) & (m_handles.size() - 1);
}

void TreeModel::AddHandle(uintptr_t handle, TreeItem* item) {
  if (4 * (m_live + 1) > 3 * m_handles.size()) GrowHandles();
  Place(HandleSlot{handle, item});
  ++m_live;
}

void TreeModel::Place(HandleSlot entry) {
  const size_t mask = m_handles.size() - 1;
  for (size_t at = HomeOf(entry.handle), distance = 0;; at = (at + 1) & mask, ++distance) {
    HandleSlot& slot = m_handles[at];
    if (!slot.handle) {
      slot = entry;
      return;
    }
    const size_t resident = DistanceOf(at);
    if (resident < distance) {
      std::swap(slot, entry);
      distance = resident;
    }
  }
}

void TreeModel::RemoveHandle(uintptr_t handle) {
  if (m_handles.empty()) return;
  const size_t mask = m_handles.size() - 1;
  size_t hole = HomeOf(handle);
  for (size_t distance = 0; m_handles[hole].handle != handle; hole = (hole + 1) & mask, ++distance)
    if (!m_handles[hole].handle || DistanceOf(hole) < distance) return;
  // The handles after it that are away from their home move back by one.
  for (size_t next = (hole + 1) & mask; m_handles[next].handle && DistanceOf(next) > 0; next = (next + 1) & mask) {
    m_handles[hole] = m_handles[next];
    hole = next;
  }
  m_handles[hole] = HandleSlot{};
  --m_live;
}

void TreeModel::GrowHandles() {
  std::vector<HandleSlot> old = std::move(m_handles);
  m_handles.assign(old.empty() ? 64 : 2 * old.size(), HandleSlot{});
  for (const HandleSlot& slot : old)
    if (slot.handle) Place(slot);
}

TreeItem* TreeModel::NewSlot() {
  if (TreeItem* slot = m_freeSlots) {
    m_freeSlots = slot->next;
    slot->next = nullptr;
    return slot;
  }
  if (m_blocks.empty() || m_blockUsed == kBlockItems) {
    m_blocks.push_back(std::make_unique<TreeItem[]>(kBlockItems));
    m_blockUsed = 0;
  }
  return &m_blocks.back()[m_blockUsed++];
}

void TreeModel::FreeSlot(TreeItem* item) {
  // The text and any sibling index go now, not when the slot is reused. The free slots are chained through
  // their own links, so that freeing one never allocates.
  item->handle = nullptr;
  item->parent = item->first = item->prev = item->last = nullptr;
  item->param = 0;
  item->state = 0;
  item->dying = false;
  std::u16string().swap(item->text);
  item->childIndex.reset();
  item->next = m_freeSlots;
  m_freeSlots = item;
}

void TreeModel::Link(TreeItem* parent, TreeItem* before, TreeItem* item) {
  InvalidateRows();
  item->parent = parent;
  item->next = before;
  item->prev = before ? before->prev : parent->last;
  if (item->prev)
    item->prev->next = item;
  else
    parent->first = item;
  if (before)
    before->prev = item;
  else
    parent->last = item;
}

void TreeModel::Unlink(TreeItem* item) {
  InvalidateRows();
  TreeItem* parent = item->parent;
  if (parent->childIndex) parent->childIndex->erase(item->indexPosition);
  if (item->prev)
    item->prev->next = item->next;
  else
    parent->first = item->next;
  if (item->next)
    item->next->prev = item->prev;
  else
    parent->last = item->prev;
  item->next = item->prev = nullptr;
}

bool TreeModel::InOrderWithNeighbours(TreeItem* item) const {
  if (item->textCallback) return false;
  if (item->prev && (item->prev->textCallback || CompareText(item->prev->text, item->text) > 0)) return false;
  if (item->next && (item->next->textCallback || CompareText(item->text, item->next->text) > 0)) return false;
  return true;
}

void TreeModel::IndexAfterLink(TreeItem* item) {
  TreeItem* parent = item->parent;
  if (!parent->childIndex) return;
  if (!InOrderWithNeighbours(item)) {
    parent->childIndex.reset();
    return;
  }
  // Inserted just before its next sibling, so that the index keeps the order of the list among equal texts.
  auto hint = item->next ? item->next->indexPosition : parent->childIndex->end();
  item->indexPosition = parent->childIndex->insert(hint, item);
}

bool TreeModel::EnsureIndex(TreeItem* parent) {
  if (parent->childIndex) return true;
  for (TreeItem* child = parent->first; child; child = child->next) {
    if (child->textCallback) return false;
    if (child->next && (child->next->textCallback || CompareText(child->text, child->next->text) > 0)) return false;
  }
  RebuildIndex(parent);
  return true;
}

void TreeModel::RebuildIndex(TreeItem* parent) {
  auto index = std::make_unique<SiblingIndex>();
  for (TreeItem* child = parent->first; child; child = child->next) {
    if (child->textCallback) {
      parent->childIndex.reset();
      return;
    }
    child->indexPosition = index->insert(index->end(), child);
  }
  parent->childIndex = std::move(index);
}

TreeItem* TreeModel::Insert(TreeItem* parent, HTREEITEM after, TreeItem&& fields,
                            const std::function<std::u16string(TreeItem*)>& textOf) {
  TreeItem* item = NewSlot();
  // The fields an insert gives; the links come from Link, the row and the sibling index are written before
  // they are read.
  item->first = item->last = nullptr;
  item->param = fields.param;
  item->state = fields.state;
  item->children = fields.children;
  item->textCallback = fields.textCallback;
  item->dying = false;
  item->text = std::move(fields.text);
  item->image = fields.image;
  item->selectedImage = fields.selectedImage;
  item->expandedImage = fields.expandedImage;
  item->integral = fields.integral;
  item->handle = NewHandle();
  AddHandle(reinterpret_cast<uintptr_t>(item->handle), item);
  TreeItem* before = nullptr;  // null: at the end
  if (after == TVI_FIRST) {
    before = parent->first;
  } else if (after == TVI_SORT) {
    if (!item->textCallback && EnsureIndex(parent)) {
      // Siblings are in order: the first one that sorts after the new item, by binary search.
      auto it = parent->childIndex->upper_bound(item);
      before = it == parent->childIndex->end() ? nullptr : *it;
    } else {
      // As Windows does on any list: before the first sibling whose text sorts after the new one.
      std::u16string mine = item->textCallback ? textOf(item) : item->text;
      for (before = parent->first; before; before = before->next)
        if (CompareText(before->textCallback ? textOf(before) : before->text, mine) > 0) break;
    }
  } else if (after != TVI_LAST && after != TVI_ROOT) {
    TreeItem* sibling = Find(after);
    before = sibling && sibling->parent == parent ? sibling->next : nullptr;
  }
  Link(parent, before, item);
  IndexAfterLink(item);
  return item;
}

void TreeModel::Destroy(TreeItem* item) {
  while (item->first) Destroy(item->first);
  Unlink(item);
  RemoveHandle(reinterpret_cast<uintptr_t>(item->handle));
  FreeSlot(item);
  ++m_destroyed;
}

std::vector<HTREEITEM> TreeModel::PostOrder(TreeItem* top) {
  std::vector<HTREEITEM> order;
  for (const auto& [item, handle] : Walk(top, false)) order.push_back(handle);
  return order;
}

std::vector<std::pair<TreeItem*, HTREEITEM>> TreeModel::MarkDying(TreeItem* top) { return Walk(top, true); }

std::vector<std::pair<TreeItem*, HTREEITEM>> TreeModel::Walk(TreeItem* top, bool markDying) {
  std::vector<std::pair<TreeItem*, HTREEITEM>> order;
  // Each family in its order, children first: the links lead the way, so neither a deep chain of items nor a
  // long family needs a stack.
  TreeItem* at = top;
  while (at->first) at = at->first;
  for (;;) {
    if (at != &m_root) {
      if (markDying) at->dying = true;
      order.emplace_back(at, at->handle);
    }
    if (at == top) break;
    if (at->next) {
      at = at->next;
      while (at->first) at = at->first;
    } else {
      at = at->parent;
    }
  }
  return order;
}

void TreeModel::SetState(TreeItem* item, UINT state) {
  if ((item->state ^ state) & TVIS_EXPANDED) InvalidateRows();
  item->state = state;
}

void TreeModel::SetText(TreeItem* item, std::u16string newText, bool callback) {
  TreeItem* parent = item->parent;
  if (parent->childIndex) parent->childIndex->erase(item->indexPosition);
  item->text = std::move(newText);
  item->textCallback = callback;
  IndexAfterLink(item);
}

void TreeModel::Reorder(TreeItem* parent, const std::vector<TreeItem*>& order) {
  InvalidateRows();
  parent->first = parent->last = nullptr;
  for (TreeItem* item : order) {
    item->next = item->prev = nullptr;
    Link(parent, nullptr, item);
  }
}

bool TreeModel::IsVisible(const TreeItem* item) const {
  for (const TreeItem* at = item->parent; at && at != &m_root; at = at->parent)
    if (!at->Expanded()) return false;
  return item != &m_root;
}

TreeItem* TreeModel::NextVisible(TreeItem* item) {
  if (item->Expanded() && item->first) return item->first;
  for (TreeItem* at = item; at && at != &m_root; at = at->parent)
    if (at->next) return at->next;
  return nullptr;
}

TreeItem* TreeModel::PrevVisible(TreeItem* item) {
  if (item->prev) {
    TreeItem* at = item->prev;
    while (at->Expanded() && at->last) at = at->last;
    return at;
  }
  return item->parent == &m_root ? nullptr : item->parent;
}

TreeItem* TreeModel::LastVisible() {
  TreeItem* at = m_root.last;
  while (at && at->Expanded() && at->last) at = at->last;
  return at;
}

void TreeModel::EnsureRows() {
  if (m_rowsValid) return;
  m_rows.clear();
  ++m_rowStamp;
  for (TreeItem* at = m_root.first; at; at = NextVisible(at)) {
    at->row = static_cast<int>(m_rows.size());
    at->rowStamp = m_rowStamp;
    m_rows.push_back(at);
  }
  m_rowsValid = true;
}

int TreeModel::RowOf(const TreeItem* item) {
  if (!item) return -1;
  EnsureRows();
  return item->rowStamp == m_rowStamp ? item->row : -1;
}

int TreeModel::VisibleRows() {
  EnsureRows();
  return static_cast<int>(m_rows.size());
}

TreeItem* TreeModel::ItemAtRow(int row) {
  EnsureRows();
  return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[row] : nullptr;
}

int TreeModel::Depth(const TreeItem* item) const {
  int depth = 0;
  for (const TreeItem* at = item->parent; at && at != &m_root; at = at->parent) ++depth;
  return depth;
}

bool TreeModel::IsAncestor(const TreeItem* ancestor, const TreeItem* item) const {
  for (const TreeItem* at = item; at; at = at->parent)
    if (at == ancestor) return true;
  return false;
}

}  // namespace platform::commctrl
