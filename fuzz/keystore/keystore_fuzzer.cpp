// Settings files read through the key store (target files, source-control maps): the input is the file.
// Reading changes nothing in the file; a file that opens for writing keeps every value of its keys when one
// value is set, in the same order and with the same data, and the new value reads back as it was written.
#include <qxshr190.h>
#include <qxshr190/key_store.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

[[noreturn]] void Fail(const char* what) { fuzz::Fail("keystore", what); }

constexpr char16_t kPath[] = u"T:\\fuzz\\input.qxg";
constexpr char16_t kProbeName[] = u"fuzz probe";
constexpr char16_t kProbeData[] = u"a \"quoted\" ~tilde;\r\nnext line";
// The sub-keys the product opens: a target's projects, a map's sections.
const char16_t* const kSubKeys[] = {u"Projects", u"Objects", u"Libraries", u"Directories"};

struct Value {
  std::u16string name;
  std::optional<std::u16string> data;
  bool operator==(const Value&) const = default;
};

std::u16string TextOf(IStringObject* text) {
  LPCWSTR buffer = nullptr;
  if (!text || FAILED(text->GetBuffer(&buffer)) || !buffer) return {};
  return buffer;
}

std::vector<Value> ValuesOf(IShrKeyStore* key) {
  std::vector<Value> values;
  for (DWORD index = 0;; ++index) {
    IStringObject* name = nullptr;
    IStringObject* data = nullptr;
    HRESULT read = key->EnumValue(index, &name, &data);
    if (read == HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS)) break;
    if (FAILED(read)) Fail("a value before the last does not enumerate");
    if (!name) Fail("an enumerated value has no name");
    Value value{TextOf(name), std::nullopt};
    if (data) value.data = TextOf(data);
    name->Release();
    if (data) data->Release();
    // Every listed value is found again by its name (the first of that name, letter case aside).
    IStringObject* queried = nullptr;
    if (FAILED(key->QueryValue(value.name.c_str(), &queried))) Fail("a listed value does not query");
    if (queried) queried->Release();
    values.push_back(std::move(value));
  }
  return values;
}

// The root's values, then each known sub-key's (absent ones as an empty list after a marker).
std::vector<std::vector<Value>> Read(REGSAM access, bool* opened) {
  std::vector<std::vector<Value>> keys;
  IShrKeyStore* root = nullptr;
  *opened = SUCCEEDED(ShrKeyStoreOpen(kPath, access, &root)) && root;
  if (!*opened) return keys;
  keys.push_back(ValuesOf(root));
  for (const char16_t* name : kSubKeys) {
    IShrKeyStore* sub = nullptr;
    if (SUCCEEDED(root->OpenSubKey(name, KEY_READ, &sub)) && sub) {
      keys.push_back(ValuesOf(sub));
      sub->Release();
    } else {
      keys.push_back({Value{u"<absent>", std::nullopt}});
    }
  }
  root->Release();
  return keys;
}

bool HasName(const std::vector<Value>& values, std::u16string_view name) {
  for (const Value& value : values)
    if (value.name.size() == name.size() && CompareStringOrdinal(value.name.data(), static_cast<int>(name.size()),
                                                                 name.data(), static_cast<int>(name.size()), TRUE) == CSTR_EQUAL)
      return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::filesystem::create_directories(fuzz::Prepare().drive + "/fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzz::Prepare().drive + "/fuzz/input.qxg";
  if (!fuzz::WriteHostFile(file, data, size)) Fail("cannot write the file");
  const std::string input(reinterpret_cast<const char*>(data), size);

  bool opened = false;
  std::vector<std::vector<Value>> before = Read(KEY_READ, &opened);
  if (fuzz::ReadHostFile(file) != input) Fail("reading changed the file");
  if (!opened || HasName(before[0], kProbeName)) return 0;

  IShrKeyStore* root = nullptr;
  if (FAILED(ShrKeyStoreOpen(kPath, KEY_READ | KEY_SET_VALUE, &root)) || !root) Fail("a readable file does not open for writing");
  HRESULT set = root->SetValue(kProbeName, kProbeData);
  root->Release();
  if (FAILED(set)) {
    if (fuzz::ReadHostFile(file) != input) Fail("a refused change touched the file");
    return 0;
  }

  std::vector<std::vector<Value>> after = Read(KEY_READ, &opened);
  if (!opened) Fail("the rewritten file does not open");
  before[0].push_back(Value{kProbeName, std::u16string(kProbeData)});
  if (after != before) Fail("the rewritten file does not read back with the same values");
  return 0;
}
