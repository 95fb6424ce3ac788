// text_table.cpp - the table of distinct texts.
#include <set>
#include <string>
#include <unordered_set>

#include "qxshr190/objects.h"

// Without an order of its own the table hashes its texts. An order given by the caller (e.g. one that ignores
// case) keeps a tree ordered by it. Either keeps each text in a node of its own, so a copy the table handed out
// stays where it is while the table grows.
struct ShrTable {
  struct Order {
    ShrTableCompare compare;
    bool operator()(const std::u16string& a, const std::u16string& b) const {
      return compare(a.c_str(), b.c_str()) < 0;
    }
  };
  explicit ShrTable(ShrTableCompare compare) : ordered(Order{compare}), byOrder(compare != nullptr) {}
  std::set<std::u16string, Order> ordered;
  std::unordered_set<std::u16string> hashed;
  bool byOrder;
};

SHRAPI ShrTable* ShrTableCreate(DWORD, ShrTableCompare compare, DWORD, DWORD, ShrPool*, DWORD) {
  try {
    return new ShrTable(compare);
  } catch (...) {
    return nullptr;
  }
}

SHRAPI int ShrTableInsert(ShrTable* table, LPCWSTR key) {
  if (!table || !key) return -1;
  try {
    const bool added = table->byOrder ? table->ordered.emplace(key).second : table->hashed.emplace(key).second;
    return added ? 1 : 2;
  } catch (...) {
    return -1;
  }
}

SHRAPI BOOL ShrTableReserve(ShrTable* table, ULONG count) {
  if (!table) return FALSE;
  try {
    // A tree has nothing to make ahead.
    if (!table->byOrder) table->hashed.reserve(count);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

SHRAPI LPCWSTR ShrTableFind(ShrTable* table, LPCWSTR key) {
  if (!table || !key) return nullptr;
  try {
    if (!table->byOrder) {
      auto found = table->hashed.find(std::u16string(key));
      return found == table->hashed.end() ? nullptr : found->c_str();
    }
    auto found = table->ordered.find(std::u16string(key));
    return found == table->ordered.end() ? nullptr : found->c_str();
  } catch (...) {
    return nullptr;
  }
}

SHRAPI void ShrTableDestroy(ShrTable* table) { delete table; }
