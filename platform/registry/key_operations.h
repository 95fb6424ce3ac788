// key_operations.h - what each registry call does to a hive, once its arguments are checked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "registry/open_key.h"

namespace platform::registry {

// Creates the missing keys of names below base (KEY_CREATE_SUB_KEY needed on base when one is missing).
LONG CreateKey(const KeyRef& base, const std::vector<std::u16string>& names, REGSAM access, KeyRef& result,
               bool& createdNew);
LONG OpenKey(const KeyRef& base, const std::vector<std::u16string>& names, REGSAM access, KeyRef& result);
// ERROR_KEY_DELETED when the key a handle names is gone.
LONG CheckKeyExists(const KeyRef& key);

LONG GetValue(const KeyRef& key, std::u16string_view name, Value& value);
LONG SetValue(const KeyRef& key, std::u16string_view name, DWORD type, const BYTE* data, DWORD size);
LONG DeleteValue(const KeyRef& key, std::u16string_view name);

// Deletes a key without subkeys; no names means base itself.
LONG DeleteKey(const KeyRef& base, const std::vector<std::u16string>& names);
// Deletes a key and everything below it; no names empties base instead.
LONG DeleteTree(const KeyRef& base, const std::vector<std::u16string>& names);

LONG EnumKey(const KeyRef& key, DWORD index, std::u16string& name, ULONGLONG& lastWrite);
LONG EnumValue(const KeyRef& key, DWORD index, Value& value);

struct KeyInfo {
  DWORD subkeys = 0;
  DWORD maxSubkeyLength = 0;  // characters, without the terminator
  DWORD values = 0;
  DWORD maxValueNameLength = 0;
  DWORD maxValueSize = 0;  // bytes
  ULONGLONG lastWrite = 0;
};
LONG QueryKeyInfo(const KeyRef& key, KeyInfo& info);

}  // namespace platform::registry
