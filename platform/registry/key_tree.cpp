// key_tree.cpp - lookups in the in-memory hive.
#include "registry/key_tree.h"

#include <chrono>

#include "win/text.h"

namespace platform::registry {

// Names are folded to upper case before the maps are searched, so an entry must be inserted under
// FoldName of its name or FindSubkey and FindValue miss it. Walk chains FindSubkey, and an empty
// path yields the starting key itself.
std::u16string FoldName(std::u16string_view name) { return text::ToUpper(name); }

Key* Key::FindSubkey(std::u16string_view name) const {
  auto it = subkeys.find(FoldName(name));
  return it == subkeys.end() ? nullptr : it->second.get();
}

const Value* Key::FindValue(std::u16string_view name) const {
  auto it = values.find(FoldName(name));
  return it == values.end() ? nullptr : &it->second;
}

Key* Key::Walk(const std::vector<std::u16string>& path) const {
  auto* key = const_cast<Key*>(this);
  for (const auto& step : path) {
    key = key->FindSubkey(step);
    if (!key) return nullptr;
  }
  return key;
}

void Key::Touch() { lastWrite = FileTimeNow(); }

ULONGLONG FileTimeNow() {
  constexpr ULONGLONG kUnixEpochTicks = 116444736000000000ULL;
  auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  // Nanoseconds divided by 100 are 100 ns ticks, so one second past the Unix epoch adds 10000000.
  return kUnixEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100;
}

}  // namespace platform::registry
