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

}  // namespace

bool TextOrder::operator()(const TreeItem* a, const TreeItem* b) const { return CompareText(a->text, b->text) < 0; }

TreeModel::TreeModel() { m_root.handle = TVI_ROOT; m_root.state = TVIS_EXPANDED; }

TreeItem* TreeModel::Find(HTREEITEM handle, bool allowRoot) {
  if (handle == TVI_ROOT || (allowRoot && !handle)) return allowRoot ? &m_root : nullptr;
  auto it = m_items.find(reinterpret_cast<uintptr_t>(handle));
  return it == m_items.end() ? nullptr : it->second.get();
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

TreeItem* TreeModel::Insert(TreeItem* parent, HTREEITEM after, std::unique_ptr<TreeItem> owned,
                            const std::function<std::u16string(TreeItem*)>& textOf) {
  TreeItem* item = owned.get();
  item->handle = NewHandle();
  m_items.emplace(reinterpret_cast<uintptr_t>(item->handle), std::move(owned));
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
  m_items.erase(reinterpret_cast<uintptr_t>(item->handle));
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
  // Iterative, so that a deep chain of items cannot exhaust the stack.
  std::vector<std::pair<TreeItem*, bool>> stack{{top, false}};
  while (!stack.empty()) {
    auto [item, childrenDone] = stack.back();
    stack.pop_back();
    if (childrenDone) {
      if (item == &m_root) continue;
      if (markDying) item->dying = true;
      order.emplace_back(item, item->handle);
      continue;
    }
    stack.push_back({item, true});
    for (TreeItem* child = item->last; child; child = child->prev) stack.push_back({child, false});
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
