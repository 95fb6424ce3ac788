// text_table.cpp - the table of distinct texts.
#include <new>
#include <set>
#include <string>
#include <unordered_set>

#include "qxshr190/objects.h"

// Without an order of its own the table hashes its texts: callers fill it with thousands of paths, and a
// tree of strings compared through an indirect call is what they would pay for. An order given by the caller
// (e.g. one that ignores case) keeps a tree ordered by it.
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
    bool added = table->byOrder ? table->ordered.emplace(key).second : table->hashed.emplace(key).second;
    return added ? 1 : 2;
  } catch (...) {
    return -1;
  }
}

SHRAPI LPCWSTR ShrTableFind(ShrTable* table, LPCWSTR key) {
  if (!table || !key) return nullptr;
  try {
    const std::u16string wanted(key);
    if (table->byOrder) {
      auto found = table->ordered.find(wanted);
      return found == table->ordered.end() ? nullptr : found->c_str();
    }
    auto found = table->hashed.find(wanted);
    return found == table->hashed.end() ? nullptr : found->c_str();
  } catch (...) {
    return nullptr;
  }
}

SHRAPI void ShrTableDestroy(ShrTable* table) { delete table; }
