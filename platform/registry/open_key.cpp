// open_key.cpp - predefined keys, key handles and key paths.
#include "registry/open_key.h"

#include <memory>

#include "kernel/kernel_object.h"

namespace platform::registry {
namespace {

// Maps HKEY values to KeyRef records and back. OpenHandle wraps a copy of a KeyRef in a kernel
// object and returns its handle; ResolveKey answers predefined keys from a table and looks the
// others up as such objects. SplitKeyPath and NormalizeAccess prepare the path names and rights
// that a KeyRef holds.
class OpenKeyObject : public KernelObject {
 public:
  explicit OpenKeyObject(KeyRef ref) : m_ref(std::move(ref)) {}
  const KeyRef& Ref() const { return m_ref; }

 private:
  const KeyRef m_ref;
};

struct Predefined {
  HKEY key;
  HiveId hive;
};
const Predefined kPredefined[] = {
    {HKEY_CLASSES_ROOT, HiveId::ClassesRoot}, {HKEY_CURRENT_USER, HiveId::CurrentUser},
    {HKEY_LOCAL_MACHINE, HiveId::LocalMachine}, {HKEY_USERS, HiveId::Users},
    {HKEY_CURRENT_CONFIG, HiveId::CurrentConfig},
};

constexpr REGSAM kGenericRead = 0x80000000u;
constexpr REGSAM kGenericWrite = 0x40000000u;
constexpr REGSAM kGenericExecute = 0x20000000u;
constexpr REGSAM kGenericAll = 0x10000000u;

}  // namespace

LONG ResolveKey(HKEY key, KeyRef& ref) {
  for (const auto& p : kPredefined) {
    if (p.key == key) {
      // An empty path stands for the hive's root, and predefined keys carry full access.
      ref = KeyRef{p.hive, {}, KEY_ALL_ACCESS, true};
      return ERROR_SUCCESS;
    }
  }
  if (!key) return ERROR_INVALID_HANDLE;
  auto open = LookupHandleAs<OpenKeyObject>(reinterpret_cast<HANDLE>(key));
  if (!open) return ERROR_INVALID_HANDLE;
  ref = open->Ref();
  return ERROR_SUCCESS;
}

HKEY OpenHandle(const KeyRef& ref) {
  KeyRef copy = ref;
  // A handle opened from a predefined key must lose the mark, or CloseHandleOfKey would return
  // success without unregistering it.
  copy.predefined = false;
  return reinterpret_cast<HKEY>(RegisterHandle(std::make_shared<OpenKeyObject>(std::move(copy))));
}

LONG CloseHandleOfKey(HKEY key) {
  KeyRef ref;
  if (LONG error = ResolveKey(key, ref); error != ERROR_SUCCESS) return error;
  if (ref.predefined) return ERROR_SUCCESS;
  return UnregisterHandle(reinterpret_cast<HANDLE>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG SplitKeyPath(const char16_t* subKey, std::vector<std::u16string>& names) {
  names.clear();
  if (!subKey) return ERROR_SUCCESS;
  std::u16string_view rest(subKey);
  // Only one backslash is dropped: "a\b\" gives a and b, while a second trailing one leaves an
  // empty name and fails below.
  if (!rest.empty() && rest.back() == u'\\') rest.remove_suffix(1);
  if (rest.empty()) return ERROR_SUCCESS;
  for (;;) {
    size_t end = rest.find(u'\\');
    std::u16string_view name = rest.substr(0, end);
    if (name.empty()) return ERROR_BAD_PATHNAME;
    if (name.size() > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
    names.emplace_back(name);
    if (end == std::u16string_view::npos) return ERROR_SUCCESS;
    rest.remove_prefix(end + 1);
  }
}

REGSAM NormalizeAccess(REGSAM access) {
  // Bits outside this mask pass through unchanged; the generic ones are removed here and come back
  // as key rights below.
  REGSAM rights = access & ~static_cast<REGSAM>(KEY_WOW64_RES | kGenericRead | kGenericWrite | kGenericExecute |
                                                kGenericAll | MAXIMUM_ALLOWED);
  if (access & kGenericRead) rights |= KEY_READ;
  if (access & kGenericWrite) rights |= KEY_WRITE;
  if (access & kGenericExecute) rights |= KEY_EXECUTE;
  if (access & (kGenericAll | MAXIMUM_ALLOWED)) rights |= KEY_ALL_ACCESS;
  return rights;
}

}  // namespace platform::registry
