// hash_table.h - CUB_HashTable: a small chained hash table from integer keys to pointer-sized values, its nodes
// and buckets in the IDE's shared allocator.
#pragma once

#include <windows.h>

#include <qxshr190/memory.h>

// Keys go to bucket key mod count; each chain keeps its keys in first-insertion order. Lookup answers -1 for a
// miss, so -1 is no value to store. The browser uses CUB_HashTable<UINT_PTR> (keyed by pointers) and
// CUB_HashTable<WORD> (keyed by menu command ids).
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
    for (int i = 0; i < m_bucketCount; ++i) {
      Node** tail = &m_buckets[i];
      for (const Node* node = other.m_buckets[i]; node; node = node->next) {
        Node* copy = NewNode(node->key, node->value);
        if (!copy) return *this;
        *tail = copy;
        tail = &copy->next;
      }
    }
    return *this;
  }
  ~CUB_HashTable() {
    RemoveAll();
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
    m_buckets = static_cast<Node**>(ShrAlloc(sizeof(Node*) * static_cast<SIZE_T>(count)));
    if (!m_buckets) return;
    for (int i = 0; i < count; ++i) m_buckets[i] = nullptr;
    m_bucketCount = count;
  }

  // Replaces the value of a key that is present, in its place; else adds the key at the end of its chain.
  // False when the table could not be sized or the node could not be made.
  bool Set(Key key, Value value) {
    if (m_bucketCount == 0) Init(kDefaultBuckets);
    if (m_bucketCount == 0) return false;
    Node** link = &m_buckets[BucketOf(key)];
    for (; *link; link = &(*link)->next) {
      if ((*link)->key == key) {
        (*link)->value = value;
        return true;
      }
    }
    *link = NewNode(key, value);
    return *link != nullptr;
  }

  Value Lookup(Key key) const {
    if (m_bucketCount == 0) return kMissing;
    for (const Node* node = m_buckets[BucketOf(key)]; node; node = node->next) {
      if (node->key == key) return node->value;
    }
    return kMissing;
  }

  // Frees every node; the buckets stay.
  void RemoveAll() {
    for (int i = 0; i < m_bucketCount; ++i) {
      for (Node* node = m_buckets[i]; node;) {
        Node* next = node->next;
        ShrFree(node);
        node = next;
      }
      m_buckets[i] = nullptr;
    }
  }

  int Count() const {
    int count = 0;
    for (int i = 0; i < m_bucketCount; ++i) {
      for (const Node* node = m_buckets[i]; node; node = node->next) ++count;
    }
    return count;
  }

  // Every key and its value, bucket by bucket and each chain in order; both arrays hold Count() entries.
  void GetAll(Key* keys, Value* values) const {
    if (!keys || !values) return;
    int at = 0;
    for (int i = 0; i < m_bucketCount; ++i) {
      for (const Node* node = m_buckets[i]; node; node = node->next, ++at) {
        keys[at] = node->key;
        values[at] = node->value;
      }
    }
  }

  int BucketCount() const { return m_bucketCount; }

  // Spreads the entries whose value keep accepts over count new buckets, taking them bucket by bucket and
  // each chain in order, and frees the others. The nodes move rather than being copied; false, with the
  // table as it was, when the buckets could not be made.
  template <typename Keep>
  bool Rehash(int count, Keep keep) {
    if (count <= 0) return false;
    auto** buckets = static_cast<Node**>(ShrAlloc(sizeof(Node*) * static_cast<SIZE_T>(count)));
    auto** tails = static_cast<Node***>(ShrAlloc(sizeof(Node**) * static_cast<SIZE_T>(count)));
    if (!buckets || !tails) {
      ShrFree(buckets);
      ShrFree(tails);
      return false;
    }
    for (int i = 0; i < count; ++i) {
      buckets[i] = nullptr;
      tails[i] = &buckets[i];
    }
    for (int i = 0; i < m_bucketCount; ++i) {
      for (Node* node = m_buckets[i]; node;) {
        Node* next = node->next;
        if (keep(node->value)) {
          size_t at = static_cast<size_t>(static_cast<UINT_PTR>(node->key) % static_cast<UINT_PTR>(count));
          node->next = nullptr;
          *tails[at] = node;
          tails[at] = &node->next;
        } else {
          ShrFree(node);
        }
        node = next;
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
    Node* next;
    Key key;
    Value value;
  };

  static Node* NewNode(Key key, Value value) {
    auto* node = static_cast<Node*>(ShrAlloc(sizeof(Node)));
    if (node) {
      node->next = nullptr;
      node->key = key;
      node->value = value;
    }
    return node;
  }

  size_t BucketOf(Key key) const {
    return static_cast<size_t>(static_cast<UINT_PTR>(key) % static_cast<UINT_PTR>(m_bucketCount));
  }

  Node** m_buckets = nullptr;
  int m_bucketCount = 0;
};
