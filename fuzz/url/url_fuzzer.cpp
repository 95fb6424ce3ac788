// Item URLs pasted by the user: ShrUrlParse meets any text with a set or E_INVALIDARG, and whatever parses
// writes back with ShrUrlFormat into a URL that parses to the very same parts.
#include <qxshr190.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"

namespace {

template <typename T>
struct Ref {
  T* object = nullptr;
  ~Ref() {
    if (object) object->Release();
  }
  T** Out() { return &object; }
};

[[noreturn]] void Fail(const char* what) { fuzz::Fail("url", what); }

std::u16string TextOf(IUnknown* value) {
  Ref<IStringObject> text;
  if (FAILED(value->QueryInterface(IID_IStringObject, reinterpret_cast<void**>(text.Out())))) Fail("value is no string");
  LPCWSTR buffer = nullptr;
  ULONG length = 0;
  text.object->GetBuffer(&buffer);
  text.object->GetLength(&length);
  return std::u16string(buffer, length);
}

using Parts = std::vector<std::pair<std::u16string, std::u16string>>;

Parts PartsOf(IPropertySetObject* set) {
  Parts parts;
  Ref<IEnumObjects> keys;
  if (set->EnumKeys(keys.Out()) != S_OK) Fail("no keys");
  for (;;) {
    Ref<IUnknown> key;
    if (keys.object->Next(1, key.Out(), nullptr) != S_OK) break;
    std::u16string name = TextOf(key.object);
    Ref<IUnknown> value;
    if (set->Get(name.c_str(), value.Out()) != S_OK) Fail("a listed key has no value");
    parts.emplace_back(std::move(name), TextOf(value.object));
  }
  return parts;
}

bool Parse(const std::u16string& text, Parts& parts) {
  Ref<IStringObject> url;
  if (ShrStringCreate(text.c_str(), url.Out()) != S_OK) Fail("no string");
  Ref<IPropertySetObject> set;
  HRESULT result = ShrUrlParse(url.object, set.Out());
  if (result == E_INVALIDARG) {
    if (set.object) Fail("a set for a URL that does not parse");
    return false;
  }
  if (result != S_OK || !set.object) Fail("unexpected result");
  parts = PartsOf(set.object);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text = fuzz::Utf16Of(data, size);
  // The string object ends at the first null, as a pasted text does.
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  Parts parts;
  if (!Parse(text, parts)) return 0;

  Ref<IPropertySetObject> set;
  ShrPropertySetCreate(set.Out());
  for (const auto& [name, value] : parts) {
    Ref<IStringObject> string;
    ShrStringCreate(value.c_str(), string.Out());
    set.object->Set(name.c_str(), string.object);
  }
  Ref<IStringObject> written;
  if (ShrUrlFormat(set.object, written.Out()) != S_OK) Fail("a parsed URL does not format");
  Parts again;
  if (!Parse(TextOf(written.object), again)) Fail("a formatted URL does not parse");
  // Parameters may come back in another order; each part must come back as it was.
  std::sort(parts.begin(), parts.end());
  std::sort(again.begin(), again.end());
  if (again != parts) Fail("the round trip changed the parts");
  return 0;
}
