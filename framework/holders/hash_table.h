// hash_table.h - CUB_HashTable: a small chained hash table from integer keys to pointer-sized values, its nodes
// and buckets in the IDE's shared allocator.
#pragma once

#include <windows.h>

#include <qxshr190/memory.h>

#include <cstdint>
#include <cstring>

// Keys go to bucket key mod count; each chain keeps its keys in first-insertion order. Lookup answers -1 for a
// miss, so -1 is no value to store. The browser uses CUB_HashTable<UINT_PTR> (keyed by pointers) and
// CUB_HashTable<WORD> (keyed by menu command ids).
// The nodes lie in one array in the order they were made, linked by index: a table of tens of thousands of
// keys is read from one dense block rather than from a small allocation per key spread over the heap.
template <typename Key>
class CUB_HashTable {
 public:
  using Value = LONG_PTR;
  static constexpr Value kMissing = -1;
  // A table written before it was sized gets this many buckets.
  static constexpr int kDefaultBuckets = 17;

  CUB_HashTable() = default;
  CUB_HashTable(const CUB_HashTable& other) { *this = other; }
  CUB_HashTable& operator=(const CUB_HashTable& other) {
    if (this == &other) return *this;
    Init(other.m_bucketCount);
    if (m_bucketCount == 0 || other.m_nodeCount == 0) return *this;
    if (!Reserve(other.m_nodeCount)) {
      for (int i = 0; i < m_bucketCount; ++i) m_buckets[i] = kNone;
      return *this;
    }
    // Node for node, links and all: the copy walks in the same order.
    std::memcpy(m_buckets, other.m_buckets, sizeof(int32_t) * static_cast<size_t>(m_bucketCount));
    std::memcpy(m_nodes, other.m_nodes, sizeof(Node) * static_cast<size_t>(other.m_nodeCount));
    m_nodeCount = other.m_nodeCount;
    m_free = other.m_free;
    m_count = other.m_count;
    return *this;
  }
  ~CUB_HashTable() {
    ShrFree(m_nodes);
    ShrFree(m_buckets);
  }

  // Drops every entry and makes count empty buckets; a count that is not positive, or a failed allocation,
  // leaves the table unsized.
  void Init(int count) {
    RemoveAll();
    ShrFree(m_buckets);
    m_buckets = nullptr;
    m_bucketCount = 0;
    if (count <= 0) return;
    m_buckets = static_cast<int32_t*>(ShrAlloc(sizeof(int32_t) * static_cast<SIZE_T>(count)));
    if (!m_buckets) return;
    for (int i = 0; i < count; ++i) m_buckets[i] = kNone;
    m_bucketCount = count;
  }

  // Replaces the value of a key that is present, in its place; else adds the key at the end of its chain.
  // False when the table could not be sized or the node could not be made.
  bool Set(Key key, Value value) {
    if (m_bucketCount == 0) Init(kDefaultBuckets);
    if (m_bucketCount == 0) return false;
    const size_t bucket = BucketOf(key);
    int32_t last = kNone;
    for (int32_t at = m_buckets[bucket]; at != kNone; at = m_nodes[at].next) {
      if (m_nodes[at].key == key) {
        m_nodes[at].value = value;
        return true;
      }
      last = at;
    }
    const int32_t made = NewNode(key, value);
    if (made == kNone) return false;
    (last == kNone ? m_buckets[bucket] : m_nodes[last].next) = made;
    return true;
  }

  Value Lookup(Key key) const {
    if (m_bucketCount == 0) return kMissing;
    for (int32_t at = m_buckets[BucketOf(key)]; at != kNone; at = m_nodes[at].next) {
      if (m_nodes[at].key == key) return m_nodes[at].value;
    }
    return kMissing;
  }

  // Frees every node; the buckets stay.
  void RemoveAll() {
    for (int i = 0; i < m_bucketCount; ++i) m_buckets[i] = kNone;
    ShrFree(m_nodes);
    m_nodes = nullptr;
    m_capacity = 0;
    m_nodeCount = 0;
    m_free = kNone;
    m_count = 0;
  }

  int Count() const { return m_count; }

  // Calls visit(key, value) for every entry, bucket by bucket and each chain in order.
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (int i = 0; i < m_bucketCount; ++i) {
      for (int32_t at = m_buckets[i]; at != kNone; at = m_nodes[at].next) visit(m_nodes[at].key, m_nodes[at].value);
    }
  }

  // Every key and its value, bucket by bucket and each chain in order; both arrays hold Count() entries.
  void GetAll(Key* keys, Value* values) const {
    if (!keys || !values) return;
    int at = 0;
    ForEach([&](Key key, Value value) {
      keys[at] = key;
      values[at++] = value;
    });
  }

  int BucketCount() const { return m_bucketCount; }

  // Spreads the entries whose value keep accepts over count new buckets, taking them bucket by bucket and
  // each chain in order, and frees the others. The nodes move rather than being copied; false, with the
  // table as it was, when the buckets could not be made.
  template <typename Keep>
  bool Rehash(int count, Keep keep) {
    if (count <= 0) return false;
    auto* buckets = static_cast<int32_t*>(ShrAlloc(sizeof(int32_t) * static_cast<SIZE_T>(count)));
    auto* tails = static_cast<int32_t*>(ShrAlloc(sizeof(int32_t) * static_cast<SIZE_T>(count)));
    if (!buckets || !tails) {
      ShrFree(buckets);
      ShrFree(tails);
      return false;
    }
    for (int i = 0; i < count; ++i) buckets[i] = tails[i] = kNone;
    for (int i = 0; i < m_bucketCount; ++i) {
      for (int32_t at = m_buckets[i]; at != kNone;) {
        Node& node = m_nodes[at];
        const int32_t next = node.next;
        if (keep(node.value)) {
          size_t bucket = static_cast<size_t>(static_cast<UINT_PTR>(node.key) % static_cast<UINT_PTR>(count));
          node.next = kNone;
          (tails[bucket] == kNone ? buckets[bucket] : m_nodes[tails[bucket]].next) = at;
          tails[bucket] = at;
        } else {
          node.next = m_free;
          m_free = at;
          --m_count;
        }
        at = next;
      }
    }
    ShrFree(tails);
    ShrFree(m_buckets);
    m_buckets = buckets;
    m_bucketCount = count;
    return true;
  }

 private:
  struct Node {
    Value value;
    Key key;
    int32_t next;  // the next node of the chain (or of the free nodes); kNone ends it
  };
  static constexpr int32_t kNone = -1;

  // Room for count nodes in all; false when it cannot be made.
  bool Reserve(int32_t count) {
    if (count <= m_capacity) return true;
    int32_t capacity = m_capacity > 0 ? m_capacity : 16;
    while (capacity < count) capacity *= 2;
    auto* nodes = static_cast<Node*>(ShrAlloc(sizeof(Node) * static_cast<SIZE_T>(capacity)));
    if (!nodes) return false;
    if (m_nodeCount > 0) std::memcpy(nodes, m_nodes, sizeof(Node) * static_cast<size_t>(m_nodeCount));
    ShrFree(m_nodes);
    m_nodes = nodes;
    m_capacity = capacity;
    return true;
  }

  // The index of a new node, a freed one first; kNone when it cannot be made.
  int32_t NewNode(Key key, Value value) {
    int32_t at = m_free;
    if (at != kNone) {
      m_free = m_nodes[at].next;
    } else {
      if (!Reserve(m_nodeCount + 1)) return kNone;
      at = m_nodeCount++;
    }
    m_nodes[at] = Node{value, key, kNone};
    ++m_count;
    return at;
  }

  size_t BucketOf(Key key) const {
    return static_cast<size_t>(static_cast<UINT_PTR>(key) % static_cast<UINT_PTR>(m_bucketCount));
  }

  int32_t* m_buckets = nullptr;  // the first node of each chain
  int m_bucketCount = 0;
  Node* m_nodes = nullptr;
  int32_t m_capacity = 0;
  int32_t m_nodeCount = 0;  // nodes made, live or free
  int32_t m_free = kNone;   // the freed nodes, for the next ones made
  int m_count = 0;          // entries
};
