// indexed_list.h - a sequence with insertion, removal and access by position in O(log n): an implicit treap.
// Sorted list boxes and list views place rows in the middle of long lists; a vector would move every row
// behind the new one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform::controls {

template <typename T>
class IndexedList {
 public:
  IndexedList() = default;
  IndexedList(const IndexedList&) = delete;
  IndexedList& operator=(const IndexedList&) = delete;
  ~IndexedList() { clear(); }

  size_t size() const { return SizeOf(m_root); }
  bool empty() const { return m_root == nullptr; }

  T& operator[](size_t index) { return At(index)->value; }
  const T& operator[](size_t index) const { return At(index)->value; }
  // The last value (the list must not be empty), down the right edge alone.
  const T& back() const {
    const Node* node = m_root;
    while (node->right) node = node->right;
    return node->value;
  }

  // Inserts so that the value ends up at position index (index == size() appends).
  // One descent to where the node's priority places it, then a split of the (on average small) subtree below.
  void insert(size_t index, T value) {
    Forget();
    Node* node = NewNode(std::move(value));
    Node** link = &m_root;
    while (*link && (*link)->priority > node->priority) {
      Node* above = *link;
      ++above->size;
      size_t leftSize = SizeOf(above->left);
      if (index <= leftSize) {
        link = &above->left;
      } else {
        index -= leftSize + 1;
        link = &above->right;
      }
    }
    auto [left, right] = Split(*link, index);
    node->left = left;
    node->right = right;
    Update(node);
    *link = node;
  }

  // Removes the value at index (which must exist) and hands it back: its children merge in its place.
  T take(size_t index) {
    Forget();
    Node** link = &m_root;
    for (;;) {
      Node* node = *link;
      size_t leftSize = SizeOf(node->left);
      if (index == leftSize) break;
      --node->size;
      if (index < leftSize) {
        link = &node->left;
      } else {
        index -= leftSize + 1;
        link = &node->right;
      }
    }
    Node* gone = *link;
    *link = Merge(gone->left, gone->right);
    T value = std::move(gone->value);
    DeleteNode(gone);
    return value;
  }

  void erase(size_t index) { take(index); }

  void clear() {
    Forget();
    // Values that need no destructor go with their blocks, without a walk of the tree.
    if constexpr (!std::is_trivially_destructible_v<T>) Free(m_root);
    // The blocks stay for the rows that come next: a list refilled again and again reuses them.
    m_root = nullptr;
    m_current = 0;
    m_used = 0;
    m_free = nullptr;
  }

  // Every value in order, leaving the list empty.
  std::vector<T> TakeAll() {
    std::vector<T> out;
    out.reserve(size());
    Collect(m_root, out);
    clear();
    return out;
  }

  // Puts the values in the order given: position i takes the value that was at order[i], order being a
  // permutation of the positions. The tree keeps its shape; only the values move.
  void Reorder(const std::vector<int>& order) {
    std::vector<T> values;
    values.reserve(size());
    Collect(m_root, values);
    size_t at = 0;
    Place(m_root, at, values, order);
  }

  // Replaces the contents with the values in order.
  void Assign(std::vector<T> values) {
    clear();
    for (auto& value : values) insert(size(), std::move(value));
  }

  // The first position whose value fails before(index, value), the values that pass coming first: one descent
  // of the tree. Any answers end somewhere in [0, size()].
  template <typename F>
  size_t PartitionPoint(F&& before) const {
    size_t result = size(), offset = 0;
    for (const Node* node = m_root; node;) {
      size_t index = offset + SizeOf(node->left);
      if (before(index, node->value)) {
        offset = index + 1;
        node = node->right;
      } else {
        result = index;
        node = node->left;
      }
    }
    return result;
  }

  // Calls f(index, value) for every value in order, in O(n).
  template <typename F>
  void ForEach(F&& f) const {
    size_t index = 0;
    Visit(m_root, index, f);
  }
  template <typename F>
  void ForEach(F&& f) {
    size_t index = 0;
    Visit(m_root, index, f);
  }

 private:
  struct Node {
    T value;
    Node* left;
    Node* right;
    uint32_t priority;
    size_t size;
  };

  static size_t SizeOf(const Node* node) { return node ? node->size : 0; }
  static void Update(Node* node) { node->size = 1 + SizeOf(node->left) + SizeOf(node->right); }

  uint32_t NextPriority() {
    // xorshift: enough randomness to keep the treap balanced, and the same shape on every run.
    m_seed ^= m_seed << 13;
    m_seed ^= m_seed >> 17;
    m_seed ^= m_seed << 5;
    return m_seed;
  }

  // Callers walk rows in order and ask for one row several times: the path to the position found last is
  // kept, so that the same position costs nothing and the next one its in-order step.
  Node* At(size_t index) const {
    if (m_fingerValid && index == m_fingerIndex) return m_finger.back();
    if (!m_inOrder.empty()) return index < m_inOrder.size() ? m_inOrder[index] : nullptr;
    if (m_fingerValid && index == m_fingerIndex + 1) {
      Node* node = m_finger.back();
      if (node->right) {
        for (node = node->right; node; node = node->left) m_finger.push_back(node);
      } else {
        const Node* child = node;
        m_finger.pop_back();
        while (!m_finger.empty() && m_finger.back()->right == child) {
          child = m_finger.back();
          m_finger.pop_back();
        }
      }
      if (m_finger.empty()) {
        m_fingerValid = false;
        return nullptr;
      }
      m_fingerIndex = index;
      return m_finger.back();
    }
    m_fingerValid = false;
    m_finger.clear();
    // A caller that visits the positions in an order of its own (rows in the order their data lie in memory)
    // would descend for every one: once the descents would have cost more than a walk, the nodes are listed
    // in order, and the list answers each position from there until the tree changes shape.
    if (++m_descents > size() / 4 + kDescentsBeforeTable) {
      m_inOrder.reserve(size());
      ListNodes(m_root, m_inOrder);
      return index < m_inOrder.size() ? m_inOrder[index] : nullptr;
    }
    Node* node = m_root;
    size_t rest = index;
    while (node) {
      m_finger.push_back(node);
      size_t leftSize = SizeOf(node->left);
      if (rest < leftSize) {
        node = node->left;
      } else if (rest == leftSize) {
        m_fingerValid = true;
        m_fingerIndex = index;
        return node;
      } else {
        rest -= leftSize + 1;
        node = node->right;
      }
    }
    m_finger.clear();
    return nullptr;  // out of range: callers check the index first
  }

  // The tree changes shape: the kept path no longer holds.
  void Forget() {
    m_fingerValid = false;
    m_finger.clear();
    m_inOrder.clear();
    m_descents = 0;
  }

  // The first count values and the rest.
  static std::pair<Node*, Node*> Split(Node* node, size_t count) {
    if (!node) return {nullptr, nullptr};
    if (SizeOf(node->left) >= count) {
      auto [left, right] = Split(node->left, count);
      node->left = right;
      Update(node);
      return {left, node};
    }
    auto [left, right] = Split(node->right, count - SizeOf(node->left) - 1);
    node->right = left;
    Update(node);
    return {node, right};
  }

  static Node* Merge(Node* left, Node* right) {
    if (!left) return right;
    if (!right) return left;
    if (left->priority > right->priority) {
      left->right = Merge(left->right, right);
      Update(left);
      return left;
    }
    right->left = Merge(left, right->left);
    Update(right);
    return right;
  }

  // Nodes come from blocks of the list's own: a list fills row by row, and a heap allocation per row would cost
  // more than placing it.
  union Slot {
    Slot() {}
    ~Slot() {}
    Node node;
    Slot* next;  // while free
  };

  Node* NewNode(T value) {
    Slot* slot = m_free;
    if (slot) {
      m_free = slot->next;
    } else {
      if (m_blocks.empty() || m_used == BlockSize(m_current)) {
        if (!m_blocks.empty()) ++m_current;
        if (m_current == m_blocks.size()) m_blocks.push_back(std::make_unique<Slot[]>(BlockSize(m_current)));
        m_used = 0;
      }
      slot = &m_blocks[m_current][m_used++];
    }
    return new (&slot->node) Node{std::move(value), nullptr, nullptr, NextPriority(), 1};
  }

  void DeleteNode(Node* node) {
    node->~Node();
    auto* slot = reinterpret_cast<Slot*>(node);
    slot->next = m_free;
    m_free = slot;
  }

  void Free(Node* node) {
    if (!node) return;
    Free(node->left);
    Free(node->right);
    DeleteNode(node);
  }

  static void Place(Node* node, size_t& at, std::vector<T>& values, const std::vector<int>& order) {
    if (!node) return;
    Place(node->left, at, values, order);
    node->value = std::move(values[static_cast<size_t>(order[at++])]);
    Place(node->right, at, values, order);
  }

  static void Collect(Node* node, std::vector<T>& out) {
    if (!node) return;
    Collect(node->left, out);
    out.push_back(std::move(node->value));
    Collect(node->right, out);
  }

  static void ListNodes(Node* node, std::vector<Node*>& out) {
    if (!node) return;
    ListNodes(node->left, out);
    out.push_back(node);
    ListNodes(node->right, out);
  }

  template <typename N, typename F>
  static void Visit(N* node, size_t& index, F& f) {
    if (!node) return;
    Visit(node->left, index, f);
    f(index++, node->value);
    Visit(node->right, index, f);
  }

  static constexpr size_t kFirstBlock = 16;
  static constexpr size_t kLargestBlock = 1024;
  static size_t BlockSize(size_t block) { return block < 6 ? kFirstBlock << block : kLargestBlock; }

  Node* m_root = nullptr;
  uint32_t m_seed = 2463534242u;
  std::vector<std::unique_ptr<Slot[]>> m_blocks;
  size_t m_current = 0;  // the block slots come from
  size_t m_used = 0;     // slots of that block handed out
  Slot* m_free = nullptr;  // slots given back
  // The nodes from the root down to the position found last, while the tree keeps its shape.
  mutable std::vector<Node*> m_finger;
  mutable size_t m_fingerIndex = 0;
  mutable bool m_fingerValid = false;
  // Every node in order, once positions were asked for out of order often enough; empty when not made.
  static constexpr size_t kDescentsBeforeTable = 16;
  mutable std::vector<Node*> m_inOrder;
  mutable size_t m_descents = 0;  // since the tree last changed shape
};

}  // namespace platform::controls
