// key_operations.cpp - reading and changing keys and values of a hive.
#include "registry/key_operations.h"

#include <algorithm>
#include <iterator>

namespace platform::registry {
namespace {

// Both parts are kept as separate names, so the result is a path from the hive's root that Walk
// can follow.
std::vector<std::u16string> Joined(const std::vector<std::u16string>& base, const std::vector<std::u16string>& more) {
  std::vector<std::u16string> path = base;
  path.insert(path.end(), more.begin(), more.end());
  return path;
}

// Runs read on the key a reference names, or answers ERROR_KEY_DELETED when it is gone.
template <typename Read>
LONG ReadKey(const KeyRef& ref, REGSAM needed, Read&& read) {
  // Rights are tested before the hive is touched, so a reference lacking them gets this answer
  // even if its key is gone.
  if (!ref.Allows(needed)) return ERROR_ACCESS_DENIED;
  return ref.Store().Read([&](const Key& root) -> LONG {
    // The key is looked up by path on each call because a refresh may have replaced the whole
    // tree. The pointer is good only inside the callback, so read must copy out what it wants to
    // keep.
    const Key* key = root.Walk(ref.path);
    return key ? read(*key) : ERROR_KEY_DELETED;
  });
}

// The counterpart of ReadKey for writing, run under the hive's write lock on a freshly checked
// tree. The callback must set changed or its edit is not saved, and must fail before editing
// anything, because Hive::Change keeps the tree after a failed callback.
template <typename Change>
LONG ChangeKey(const KeyRef& ref, REGSAM needed, Change&& change) {
  if (!ref.Allows(needed)) return ERROR_ACCESS_DENIED;
  return ref.Store().Change([&](Key& root, bool& changed) -> LONG {
    Key* key = root.Walk(ref.path);
    return key ? change(*key, changed) : ERROR_KEY_DELETED;
  });
}

// The index is a position, not a lasting id: once entry 1 is erased, the former entry 2 answers to
// 1. An index equal to the size gives end(), which the callers turn into ERROR_NO_MORE_ITEMS.
template <typename Map>
auto NthEntry(const Map& map, DWORD index) {
  return index < map.size() ? std::next(map.begin(), index) : map.end();
}

}  // namespace

// Opens the path as far as it exists and creates the rest. Names are stored as given, so they must
// already satisfy what Reader accepts. The outputs are filled before the hive is saved and count
// only when the call returns ERROR_SUCCESS.
LONG CreateKey(const KeyRef& base, const std::vector<std::u16string>& names, REGSAM access, KeyRef& result,
               bool& createdNew) {
  // Without this limit a deeper key could be saved, but ParseHive would refuse the file at the
  // next load.
  if (base.path.size() + names.size() > kMaxDepth) return ERROR_INVALID_PARAMETER;
  createdNew = false;
  return base.Store().Change([&](Key& root, bool& changed) -> LONG {
    Key* key = root.Walk(base.path);
    if (!key) return ERROR_KEY_DELETED;
    size_t existing = 0;
    // Stops at the first missing name with key on the deepest existing one. For A, B, C where only
    // A exists, existing ends as 1 and the loop below makes B and C.
    for (Key* next; existing < names.size() && (next = key->FindSubkey(names[existing])); ++existing) key = next;
    // The right is needed only if something has to be created, and it is checked while the tree is
    // still unaltered.
    if (existing < names.size() && !base.Allows(KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    result = KeyRef{base.hive, base.path, access, false};
    for (size_t i = 0; i < existing; ++i) result.path.push_back(names[i]);
    for (size_t i = existing; i < names.size(); ++i) {
      auto child = std::make_unique<Key>();
      child->name = names[i];
      child->Touch();
      key->Touch();
      // Taken before the move into the map; the key itself stays where it is on the heap, so the
      // pointer remains valid as the next parent.
      Key* made = child.get();
      key->subkeys.emplace(FoldName(names[i]), std::move(child));
      key = made;
      result.path.push_back(names[i]);
      createdNew = changed = true;
    }
    return ERROR_SUCCESS;
  });
}

LONG OpenKey(const KeyRef& base, const std::vector<std::u16string>& names, REGSAM access, KeyRef& result) {
  return base.Store().Read([&](const Key& root) -> LONG {
    // Walked separately to tell a deleted base from a name that was never found beneath it.
    if (!root.Walk(base.path)) return ERROR_KEY_DELETED;
    auto path = Joined(base.path, names);
    if (!root.Walk(path)) return ERROR_FILE_NOT_FOUND;
    result = KeyRef{base.hive, std::move(path), access, false};
    return ERROR_SUCCESS;
  });
}

LONG CheckKeyExists(const KeyRef& key) {
  // The callback does nothing: the answer comes from whether ReadKey finds the path.
  return ReadKey(key, 0, [](const Key&) -> LONG { return ERROR_SUCCESS; });
}

LONG GetValue(const KeyRef& key, std::u16string_view name, Value& value) {
  return ReadKey(key, KEY_QUERY_VALUE, [&](const Key& k) -> LONG {
    const Value* found = k.FindValue(name);
    if (!found) return ERROR_FILE_NOT_FOUND;
    value = *found;
    return ERROR_SUCCESS;
  });
}

LONG SetValue(const KeyRef& key, std::u16string_view name, DWORD type, const BYTE* data, DWORD size) {
  // Copied before any lock is taken. A size of 0 gives an empty value.
  std::vector<BYTE> bytes(data, data + size);
  return ChangeKey(key, KEY_SET_VALUE, [&](Key& k, bool& changed) -> LONG {
    // A value written again under another spelling keeps the name it was created with.
    auto it = k.values.try_emplace(FoldName(name), Value{std::u16string(name), 0, {}}).first;
    it->second.type = type;
    // Moving is fine because Hive::Change runs the callback at most once per call.
    it->second.data = std::move(bytes);
    k.Touch();
    // Set without comparing with the old content, so storing identical data still rewrites the
    // file.
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG DeleteValue(const KeyRef& key, std::u16string_view name) {
  return ChangeKey(key, KEY_SET_VALUE, [&](Key& k, bool& changed) -> LONG {
    if (k.values.erase(FoldName(name)) == 0) return ERROR_FILE_NOT_FOUND;
    k.Touch();
    changed = true;
    return ERROR_SUCCESS;
  });
}

// Removes one key together with its values. With no names it removes the base key itself.
LONG DeleteKey(const KeyRef& base, const std::vector<std::u16string>& names) {
  auto path = Joined(base.path, names);
  if (path.empty()) return ERROR_ACCESS_DENIED;  // a hive's root stays
  return base.Store().Change([&](Key& root, bool& changed) -> LONG {
    if (!root.Walk(base.path)) return ERROR_KEY_DELETED;
    Key* key = root.Walk(path);
    if (!key) return ERROR_FILE_NOT_FOUND;
    // Only a key without subkeys goes this way; DeleteTree takes whole branches.
    if (!key->subkeys.empty()) return ERROR_ACCESS_DENIED;
    // Cannot be null: the key was just found through this parent, and the lock is still held.
    Key* parent = root.Walk(std::vector<std::u16string>(path.begin(), path.end() - 1));
    parent->subkeys.erase(FoldName(path.back()));
    parent->Touch();
    changed = true;
    return ERROR_SUCCESS;
  });
}

// With no names it empties the base key but keeps it; otherwise it removes the last named key and
// everything below.
LONG DeleteTree(const KeyRef& base, const std::vector<std::u16string>& names) {
  if (names.empty()) {
    return ChangeKey(base, KEY_SET_VALUE, [](Key& k, bool& changed) -> LONG {
      // Worked out before the clearing, after which it would always be false. An already empty key
      // causes no write.
      changed = !k.values.empty() || !k.subkeys.empty();
      k.values.clear();
      k.subkeys.clear();
      if (changed) k.Touch();
      return ERROR_SUCCESS;
    });
  }
  return base.Store().Change([&](Key& root, bool& changed) -> LONG {
    Key* parent = root.Walk(base.path);
    if (!parent) return ERROR_KEY_DELETED;
    // Stops one name short of the end: for A, B, C it reaches B, then erases C from it. With a
    // single name the parent is the base.
    for (size_t i = 0; i + 1 < names.size() && parent; ++i) parent = parent->FindSubkey(names[i]);
    // One erase is enough for the branch, since each key owns its subkeys.
    if (!parent || !parent->subkeys.erase(FoldName(names.back()))) return ERROR_FILE_NOT_FOUND;
    parent->Touch();
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG EnumKey(const KeyRef& key, DWORD index, std::u16string& name, ULONGLONG& lastWrite) {
  return ReadKey(key, KEY_ENUMERATE_SUB_KEYS, [&](const Key& k) -> LONG {
    auto it = NthEntry(k.subkeys, index);
    if (it == k.subkeys.end()) return ERROR_NO_MORE_ITEMS;
    // Gives the stored spelling, not the folded form that the map is ordered by.
    name = it->second->name;
    lastWrite = it->second->lastWrite;
    return ERROR_SUCCESS;
  });
}

LONG EnumValue(const KeyRef& key, DWORD index, Value& value) {
  return ReadKey(key, KEY_QUERY_VALUE, [&](const Key& k) -> LONG {
    auto it = NthEntry(k.values, index);
    if (it == k.values.end()) return ERROR_NO_MORE_ITEMS;
    value = it->second;
    return ERROR_SUCCESS;
  });
}

// Gathers all figures within one Read, so they describe the same state of the hive. Name lengths
// are in UTF-16 units without a terminator, value sizes in bytes.
LONG QueryKeyInfo(const KeyRef& key, KeyInfo& info) {
  return ReadKey(key, KEY_QUERY_VALUE, [&](const Key& k) -> LONG {
    // Cleared first so that maxima left from an earlier call cannot carry over.
    info = KeyInfo();
    info.subkeys = static_cast<DWORD>(k.subkeys.size());
    info.values = static_cast<DWORD>(k.values.size());
    info.lastWrite = k.lastWrite;
    for (const auto& [folded, subkey] : k.subkeys)
      info.maxSubkeyLength = std::max<DWORD>(info.maxSubkeyLength, static_cast<DWORD>(subkey->name.size()));
    for (const auto& [folded, value] : k.values) {
      info.maxValueNameLength = std::max<DWORD>(info.maxValueNameLength, static_cast<DWORD>(value.name.size()));
      info.maxValueSize = std::max<DWORD>(info.maxValueSize, static_cast<DWORD>(value.data.size()));
    }
    return ERROR_SUCCESS;
  });
}

}  // namespace platform::registry
