// guid.cpp - identifiers as text and back: the braced form, and programmatic names from the registry.
#include "win/ole.h"
#include "win/registry.h"
#include "win/text.h"

namespace {

// Turns GUIDs into braced text and back, and resolves programmatic names to class identifiers
// through the registry. Parsing goes through one strict routine, whether the text comes from the
// caller or from a registry value. Formatting goes through one routine too, and the exported
// functions add the buffer handling and error codes. Output uses upper-case digits while input
// takes either case, so text produced here parses back to the same identifier.
constexpr size_t kGuidLength = 38;  // "{" 8 "-" 4 "-" 4 "-" 4 "-" 12 "}"

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads count hex digits at text[at]; false when one is not a digit.
bool ReadHex(std::u16string_view text, size_t at, size_t count, uint64_t& value) {
  // There is no bounds check, so the caller must make sure at + count lies within the text. Digits
  // are taken from the left: "1F" gives 1, then 1 * 16 + 15 = 31.
  value = 0;
  for (size_t i = 0; i < count; ++i) {
    int digit = HexValue(text[at + i]);
    if (digit < 0) return false;
    value = value * 16 + static_cast<uint64_t>(digit);
  }
  return true;
}

// Exactly the braced form; anything else (missing braces, wrong dashes, stray characters) is refused.
bool ParseBraced(std::u16string_view text, GUID& out) {
  // The length is tested first, which makes the fixed indexes used from here on valid.
  if (text.size() != kGuidLength || text.front() != u'{' || text.back() != u'}') return false;
  if (text[9] != u'-' || text[14] != u'-' || text[19] != u'-' || text[24] != u'-') return false;
  uint64_t value;
  // Filled locally and copied out only at the end, so a refused text leaves the caller's value
  // untouched.
  GUID guid{};
  if (!ReadHex(text, 1, 8, value)) return false;
  guid.Data1 = static_cast<uint32_t>(value);
  if (!ReadHex(text, 10, 4, value)) return false;
  guid.Data2 = static_cast<uint16_t>(value);
  if (!ReadHex(text, 15, 4, value)) return false;
  guid.Data3 = static_cast<uint16_t>(value);
  // Each entry is the first digit of a byte. The step from 22 to 25 skips the dash at 24, and the
  // last byte takes 35 and 36, just before the closing brace.
  static constexpr size_t kBytePositions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!ReadHex(text, kBytePositions[i], 2, value)) return false;
    guid.Data4[i] = static_cast<uint8_t>(value);
  }
  out = guid;
  return true;
}

bool LookUpProgId(std::u16string_view progId, GUID& out) {
  // An empty name would otherwise ask for the key "\CLSID", which belongs to no name.
  if (progId.empty()) return false;
  std::u16string key = std::u16string(progId) + u"\\CLSID";
  // The size passed is in bytes, 128 for these 64 characters; a longer value makes the read fail,
  // and the name counts as unknown.
  WCHAR value[64] = {};
  DWORD size = sizeof(value);
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
    return false;
  return ParseBraced(text::View(value), out);
}

// On success the caller owns the string and frees it with CoTaskMemFree. The allocation holds 39
// characters, exactly what StringFromGUID2 demands, so its result needs no check.
HRESULT TextInTaskMemory(REFGUID guid, LPOLESTR* text) {
  if (!text) return E_INVALIDARG;
  *text = static_cast<LPOLESTR>(CoTaskMemAlloc((kGuidLength + 1) * sizeof(OLECHAR)));
  if (!*text) return E_OUTOFMEMORY;
  StringFromGUID2(guid, *text, static_cast<int>(kGuidLength + 1));
  return S_OK;
}

}  // namespace

namespace platform {

std::u16string GuidText(REFGUID guid) {
  return text::Format(u"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2, guid.Data3,
                      guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                      guid.Data4[6], guid.Data4[7]);
}

}  // namespace platform

WINBASEAPI int WINAPI StringFromGUID2(REFGUID guid, LPOLESTR buffer, int size) {
  // The size counts characters with the terminator: 39 succeeds and returns 39, while 38 returns 0
  // and writes nothing.
  if (!buffer || size < static_cast<int>(kGuidLength + 1)) return 0;
  std::u16string textForm = platform::GuidText(guid);
  textForm.copy(buffer, textForm.size());
  buffer[textForm.size()] = 0;
  return static_cast<int>(textForm.size() + 1);
}

WINBASEAPI HRESULT WINAPI CLSIDFromString(LPCOLESTR textForm, LPCLSID clsid) {
  if (!clsid) return E_INVALIDARG;
  if (!textForm) {
    *clsid = CLSID_NULL;  // as Windows answers a null text
    return S_OK;
  }
  std::u16string_view view = text::View(textForm);
  // A leading brace settles the form: malformed braced text is an error and is not tried as a
  // registry name.
  if (!view.empty() && view.front() == u'{') return ParseBraced(view, *clsid) ? S_OK : CO_E_CLASSSTRING;
  return LookUpProgId(view, *clsid) ? S_OK : CO_E_CLASSSTRING;
}

WINBASEAPI HRESULT WINAPI CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid) {
  if (!progId || !clsid) return E_INVALIDARG;
  return LookUpProgId(text::View(progId), *clsid) ? S_OK : CO_E_CLASSSTRING;
}

WINBASEAPI HRESULT WINAPI IIDFromString(LPCOLESTR textForm, LPIID iid) {
  if (!iid) return E_INVALIDARG;
  if (!textForm) {
    *iid = IID_NULL;
    return S_OK;
  }
  // Interface identifiers have no registry names, so text without braces fails, and with
  // E_INVALIDARG instead of CO_E_CLASSSTRING.
  return ParseBraced(text::View(textForm), *iid) ? S_OK : E_INVALIDARG;
}

WINBASEAPI HRESULT WINAPI StringFromCLSID(REFCLSID clsid, LPOLESTR* text) { return TextInTaskMemory(clsid, text); }
WINBASEAPI HRESULT WINAPI StringFromIID(REFIID iid, LPOLESTR* text) { return TextInTaskMemory(iid, text); }
