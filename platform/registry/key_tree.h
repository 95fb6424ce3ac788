// key_tree.h - the in-memory form of a hive: keys with subkeys and typed values.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace platform::registry {

// Longest key name component, and how deep a hive may nest.
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;
constexpr size_t kMaxDepth = 512;

// Names compare without regard to case; the map keys are the folded names, the records keep the spelling.
std::u16string FoldName(std::u16string_view name);

struct Value {
  std::u16string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct Key {
  std::u16string name;
  ULONGLONG lastWrite = 0;  // FILETIME ticks
  std::map<std::u16string, Value> values;
  std::map<std::u16string, std::unique_ptr<Key>> subkeys;

  Key* FindSubkey(std::u16string_view name) const;
  const Value* FindValue(std::u16string_view name) const;
  // Follows a path of names from this key; null when a step is missing.
  Key* Walk(const std::vector<std::u16string>& path) const;
  // Marks the key written now.
  void Touch();
};

// The current time as FILETIME ticks (100 ns since 1601).
ULONGLONG FileTimeNow();

}  // namespace platform::registry
