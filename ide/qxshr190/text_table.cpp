// text_table.cpp - the table of distinct texts.
#include <functional>
#include <new>
#include <set>
#include <string>

#include "qxshr190/objects.h"

struct ShrTable {
  explicit ShrTable(ShrTableCompare compare)
      : keys([compare](const std::u16string& a, const std::u16string& b) {
          return compare ? compare(a.c_str(), b.c_str()) < 0 : a < b;
        }) {}
  std::set<std::u16string, std::function<bool(const std::u16string&, const std::u16string&)>> keys;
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
    return table->keys.emplace(key).second ? 1 : 2;
  } catch (...) {
    return -1;
  }
}

SHRAPI LPCWSTR ShrTableFind(ShrTable* table, LPCWSTR key) {
  if (!table || !key) return nullptr;
  try {
    auto found = table->keys.find(key);
    return found == table->keys.end() ? nullptr : found->c_str();
  } catch (...) {
    return nullptr;
  }
}

SHRAPI void ShrTableDestroy(ShrTable* table) { delete table; }
