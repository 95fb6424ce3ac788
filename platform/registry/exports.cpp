// exports.cpp - the registry entry points: argument checks, then the key operations.
#include <cstring>
#include <new>

#include "registry/key_operations.h"
#include "registry/typed_value.h"
#include "win/error.h"
#include "win/registry.h"
#include "win/text.h"

using namespace platform::registry;

namespace {

// Registry calls answer their error and leave the last error as it was; nothing may escape as an exception.
template <typename Body>
LSTATUS Guarded(Body&& body) {
  // Taken before body runs, because the calls inside may change the last error. It is put back
  // after the catch clauses, so it also holds when an exception became an error code.
  DWORD saved = GetLastError();
  LSTATUS result;
  try {
    result = body();
  } catch (const std::bad_alloc&) {
    result = ERROR_NOT_ENOUGH_MEMORY;
  } catch (...) {
    result = ERROR_GEN_FAILURE;
  }
  SetLastError(saved);
  return result;
}

// A name of exactly kMaxValueNameLength characters still passes.
bool ValueNameTooLong(LPCWSTR name) { return text::Length(name) > kMaxValueNameLength; }

// Copies data into a caller's buffer the Windows way: null data asks only for the size, a short buffer
// gets ERROR_MORE_DATA and the size it needs.
LSTATUS CopyData(const std::vector<BYTE>& data, LPBYTE out, LPDWORD size) {
  DWORD needed = static_cast<DWORD>(data.size());
  // A size query succeeds without copying anything. size may be null here too, when the caller
  // wants only the type or to learn whether the value exists.
  if (!out) {
    if (size) *size = needed;
    return ERROR_SUCCESS;
  }
  // With out given, size must not be null; the entry points check that first. The room is read
  // before *size is overwritten: 4 bytes of room for 10 bytes of data gives ERROR_MORE_DATA, 10 in
  // *size and an untouched buffer.
  DWORD room = *size;
  *size = needed;
  if (room < needed) return ERROR_MORE_DATA;
  // An empty vector may have a null data(), which must not reach memcpy.
  if (needed) std::memcpy(out, data.data(), needed);
  return ERROR_SUCCESS;
}

// Copies a name with its terminator; the length in and out counts characters.
LSTATUS CopyName(const std::u16string& name, LPWSTR out, LPDWORD length) {
  // The length passed in has to include the terminator, the one passed back does not: "Run" needs
  // at least 4 and returns 3. When the room is short, neither the buffer nor *length changes,
  // unlike in CopyData.
  if (*length <= name.size()) return ERROR_MORE_DATA;
  std::memcpy(out, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  *length = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Keys carry no class: an empty one for whoever asks.
LSTATUS CopyEmptyClass(LPWSTR keyClass, LPDWORD classLength) {
  if (!keyClass) {
    if (classLength) *classLength = 0;
    return ERROR_SUCCESS;
  }
  if (!classLength) return ERROR_INVALID_PARAMETER;
  // Even an empty class needs room for its terminator.
  if (*classLength < 1) return ERROR_MORE_DATA;
  keyClass[0] = u'\0';
  *classLength = 0;
  return ERROR_SUCCESS;
}

void StoreFileTime(ULONGLONG ticks, PFILETIME out) {
  if (!out) return;
  // The cast keeps the low 32 bits and the shift below brings down the high ones: 0x100000002 is
  // stored as low 2 and high 1.
  out->dwLowDateTime = static_cast<DWORD>(ticks);
  out->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

// The key below base named by subKey, for the calls that take a key and a subkey.
LSTATUS ResolveWithSubKey(HKEY key, LPCWSTR subKey, KeyRef& base, std::vector<std::u16string>& names) {
  // The key is checked before the path, so a bad key is the error reported when both are wrong. An
  // empty names list afterwards stands for base itself.
  if (LONG error = ResolveKey(key, base); error != ERROR_SUCCESS) return error;
  return SplitKeyPath(subKey, names);
}

}  // namespace

WINBASEAPI LSTATUS WINAPI RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR, DWORD options,
                                          REGSAM access, const SECURITY_ATTRIBUTES*, PHKEY result,
                                          LPDWORD disposition) {
  return Guarded([&]() -> LSTATUS {
    // Without result there is nowhere to put the handle. Once it is known to be there it is
    // cleared at once, so every later failure leaves the caller with a null key.
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    // Volatile keys are kept like the others: nothing here outlives a restart differently.
    if (!subKey || reserved || (options & ~static_cast<DWORD>(REG_OPTION_VOLATILE))) return ERROR_INVALID_PARAMETER;
    KeyRef base, made;
    std::vector<std::u16string> names;
    if (LONG error = ResolveWithSubKey(key, subKey, base, names); error != ERROR_SUCCESS) return error;
    bool createdNew = false;
    if (LONG error = CreateKey(base, names, NormalizeAccess(access), made, createdNew); error != ERROR_SUCCESS)
      return error;
    *result = OpenHandle(made);
    // Written only after the handle is stored, so a failed call leaves the disposition alone.
    if (disposition) *disposition = createdNew ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
  });
}

WINBASEAPI LSTATUS WINAPI RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY result) {
  // RegOpenKeyW also ends up here, with a null subKey. A null result skips this branch and is
  // refused by RegCreateKeyExW.
  if (result && text::Length(subKey) == 0) {
    // No subkey: the caller gets back the key it passed, as Windows does.
    return Guarded([&]() -> LSTATUS {
      KeyRef ref;
      // The key is resolved only to check it; no new handle is made for it.
      if (LONG error = ResolveKey(key, ref); error != ERROR_SUCCESS) return error;
      *result = key;
      return ERROR_SUCCESS;
    });
  }
  return RegCreateKeyExW(key, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, MAXIMUM_ALLOWED, nullptr, result, nullptr);
}

WINBASEAPI LSTATUS WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result) {
  return Guarded([&]() -> LSTATUS {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    KeyRef base, opened;
    std::vector<std::u16string> names;
    if (LONG error = ResolveWithSubKey(key, subKey, base, names); error != ERROR_SUCCESS) return error;
    // This shortcut is for predefined keys only. Any other key with an empty path goes through
    // OpenKey with the access asked for and gets its handle from OpenHandle.
    if (names.empty() && base.predefined) {
      *result = key;  // a predefined key opens as itself
      return ERROR_SUCCESS;
    }
    if (LONG error = OpenKey(base, names, NormalizeAccess(access), opened); error != ERROR_SUCCESS) return error;
    *result = OpenHandle(opened);
    return ERROR_SUCCESS;
  });
}

WINBASEAPI LSTATUS WINAPI RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result) {
  // An empty subKey gives back the same key, by way of RegCreateKeyW, instead of opening it again.
  if (result && text::Length(subKey) == 0) return RegCreateKeyW(key, nullptr, result);
  return RegOpenKeyExW(key, subKey, 0, MAXIMUM_ALLOWED, result);
}

WINBASEAPI LSTATUS WINAPI RegCloseKey(HKEY key) {
  return Guarded([&]() -> LSTATUS { return CloseHandleOfKey(key); });
}

WINBASEAPI LSTATUS WINAPI RegFlushKey(HKEY key) {
  // Every change is on disk before its call returns; flushing only checks the key.
  return Guarded([&]() -> LSTATUS {
    KeyRef ref;
    if (LONG error = ResolveKey(key, ref); error != ERROR_SUCCESS) return error;
    return CheckKeyExists(ref);
  });
}

WINBASEAPI LSTATUS WINAPI RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                           LPDWORD dataSize) {
  return Guarded([&]() -> LSTATUS {
    // Data without a size is refused here because CopyData reads the room through dataSize.
    if (reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    Value value;
    if (LONG error = ResolveKey(key, ref); error != ERROR_SUCCESS) return error;
    if (LONG error = GetValue(ref, text::View(valueName), value); error != ERROR_SUCCESS) return error;
    // Set before the copy, so a caller whose buffer is too short still learns the type along with
    // the needed size.
    if (type) *type = value.type;
    return CopyData(value.data, data, dataSize);
  });
}

WINBASEAPI LSTATUS WINAPI RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD flags, LPDWORD type,
                                       PVOID data, LPDWORD dataSize) {
  // Remembered now because CopyData replaces *dataSize with the needed size, which can be larger
  // than the buffer that is zeroed below.
  DWORD room = data && dataSize ? *dataSize : 0;
  LSTATUS result = Guarded([&]() -> LSTATUS {
    if (data && !dataSize) return ERROR_INVALID_PARAMETER;
    // At least one accepted type has to be named in flags.
    DWORD accepted = flags & RRF_RT_ANY;
    if (!accepted) return ERROR_INVALID_PARAMETER;
    // Asking for REG_EXPAND_SZ alone only makes sense unexpanded.
    if (accepted != RRF_RT_ANY && (accepted & RRF_RT_REG_EXPAND_SZ) && !(flags & RRF_NOEXPAND))
      return ERROR_INVALID_PARAMETER;
    KeyRef base, ref;
    std::vector<std::u16string> names;
    if (LONG error = ResolveWithSubKey(key, subKey, base, names); error != ERROR_SUCCESS) return error;
    ref = base;
    // Without a subkey the value is read from the key itself. Otherwise the subkey is opened for
    // this call alone, as a KeyRef and not a handle, so there is nothing for the caller to close.
    if (!names.empty()) {
      if (LONG error = OpenKey(base, names, KEY_QUERY_VALUE, ref); error != ERROR_SUCCESS) return error;
    }
    Value value;
    if (LONG error = GetValue(ref, text::View(valueName), value); error != ERROR_SUCCESS) return error;
    // Shaping comes before the type and size are reported, so both describe the data the caller
    // really receives.
    if (LONG error = ShapeForGetValue(flags, value); error != ERROR_SUCCESS) return error;
    if (type) *type = value.type;
    return CopyData(value.data, static_cast<LPBYTE>(data), dataSize);
  });
  // Done outside Guarded, so that failures which began as exceptions clear the buffer too. room is
  // 0 when dataSize was null, and then nothing is written.
  if (result != ERROR_SUCCESS && (flags & RRF_ZEROONFAILURE) && data) std::memset(data, 0, room);
  return result;
}

WINBASEAPI LSTATUS WINAPI RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                                         DWORD dataSize) {
  return Guarded([&]() -> LSTATUS {
    // Null data is accepted when dataSize is 0, which stores a value without data.
    if (reserved || (!data && dataSize) || ValueNameTooLong(valueName)) return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    if (LONG error = ResolveKey(key, ref); error != ERROR_SUCCESS) return error;
    return SetValue(ref, text::View(valueName), type, data, dataSize);
  });
}

WINBASEAPI LSTATUS WINAPI RegDeleteValueW(HKEY key, LPCWSTR valueName) {
  return Guarded([&]() -> LSTATUS {
    KeyRef ref;
    if (LONG error = ResolveKey(key, ref); error != ERROR_SUCCESS) return error;
    return DeleteValue(ref, text::View(valueName));
  });
}

WINBASEAPI LSTATUS WINAPI RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  return Guarded([&]() -> LSTATUS {
    // A null subKey is refused here, while RegDeleteTreeW passes it on to the path split.
    if (!subKey) return ERROR_INVALID_PARAMETER;
    KeyRef base;
    std::vector<std::u16string> names;
    if (LONG error = ResolveWithSubKey(key, subKey, base, names); error != ERROR_SUCCESS) return error;
    return DeleteKey(base, names);
  });
}

WINBASEAPI LSTATUS WINAPI RegDeleteTreeW(HKEY key, LPCWSTR subKey) {
  return Guarded([&]() -> LSTATUS {
    KeyRef base;
    std::vector<std::u16string> names;
    if (LONG error = ResolveWithSubKey(key, subKey, base, names); error != ERROR_SUCCESS) return error;
    return DeleteTree(base, names);
  });
}

WINBASEAPI LSTATUS WINAPI RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved,
                                        LPWSTR keyClass, LPDWORD classLength, PFILETIME lastWriteTime) {
  return Guarded([&]() -> LSTATUS {
    if (!name || !nameLength || reserved) return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    std::u16string found;
    ULONGLONG lastWrite = 0;
    if (LONG error = ResolveKey(key, ref); error != ERROR_SUCCESS) return error;
    if (LONG error = EnumKey(ref, index, found, lastWrite); error != ERROR_SUCCESS) return error;
    // A name that does not fit ends the call before the time or class is written. On success
    // *nameLength becomes the length of the name, so a caller that loops over index must set it to
    // the buffer size again each time.
    if (LONG error = CopyName(found, name, nameLength); error != ERROR_SUCCESS) return error;
    StoreFileTime(lastWrite, lastWriteTime);
    return CopyEmptyClass(keyClass, classLength);
  });
}

WINBASEAPI LSTATUS WINAPI RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameLength,
                                        LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  return Guarded([&]() -> LSTATUS {
    if (!valueName || !valueNameLength || reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    Value value;
    if (LONG error = ResolveKey(key, ref); error != ERROR_SUCCESS) return error;
    if (LONG error = EnumValue(ref, index, value); error != ERROR_SUCCESS) return error;
    // The name is copied before the data. If the data buffer then proves too short, the name, its
    // length and the type have already been written, and valueNameLength must be reset before the
    // call is repeated.
    if (LONG error = CopyName(value.name, valueName, valueNameLength); error != ERROR_SUCCESS) return error;
    if (type) *type = value.type;
    return CopyData(value.data, data, dataSize);
  });
}

WINBASEAPI LSTATUS WINAPI RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD reserved,
                                           LPDWORD subKeys, LPDWORD maxSubKeyLength, LPDWORD maxClassLength,
                                           LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                                           LPDWORD securityDescriptorSize, PFILETIME lastWriteTime) {
  return Guarded([&]() -> LSTATUS {
    if (reserved) return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    KeyInfo info;
    if (LONG error = ResolveKey(key, ref); error != ERROR_SUCCESS) return error;
    if (LONG error = QueryKeyInfo(ref, info); error != ERROR_SUCCESS) return error;
    // The class is the only output here that can fail, so it comes first; after an error none of
    // the counts below have been written.
    if (LONG error = CopyEmptyClass(keyClass, classLength); error != ERROR_SUCCESS) return error;
    if (subKeys) *subKeys = info.subkeys;
    if (maxSubKeyLength) *maxSubKeyLength = info.maxSubkeyLength;
    // Matches the empty class that CopyEmptyClass hands out.
    if (maxClassLength) *maxClassLength = 0;
    if (values) *values = info.values;
    if (maxValueNameLength) *maxValueNameLength = info.maxValueNameLength;
    if (maxValueLength) *maxValueLength = info.maxValueSize;
    if (securityDescriptorSize) *securityDescriptorSize = 0;
    StoreFileTime(info.lastWrite, lastWriteTime);
    return ERROR_SUCCESS;
  });
}
