// typed_value.cpp - shaping stored values for RegGetValueW.
#include "registry/typed_value.h"

#include <cstdlib>
#include <cstring>

#include "win/registry.h"
#include "win/text.h"

namespace platform::registry {
namespace {

// Prepares a stored value for RegGetValueW. ShapeForGetValue expands the text first, then checks
// the resulting type through RestrictionBit, and finally terminates strings, changing the value in
// place. Types without a bit of their own give 0 and pass only when the caller accepts every type.
DWORD RestrictionBit(DWORD type) {
  switch (type) {
    case REG_NONE: return RRF_RT_REG_NONE;
    case REG_SZ: return RRF_RT_REG_SZ;
    case REG_EXPAND_SZ: return RRF_RT_REG_EXPAND_SZ;
    case REG_BINARY: return RRF_RT_REG_BINARY;
    case REG_DWORD: return RRF_RT_REG_DWORD;
    case REG_MULTI_SZ: return RRF_RT_REG_MULTI_SZ;
    case REG_QWORD: return RRF_RT_REG_QWORD;
    default: return 0;
  }
}

// Halving the size drops an odd last byte; Terminate pads the data beforehand so that it keeps
// that byte.
std::u16string TextOf(const std::vector<BYTE>& data) {
  std::u16string s(data.size() / 2, u'\0');
  std::memcpy(s.data(), data.data(), s.size() * 2);
  return s;
}

void StoreText(const std::u16string& s, std::vector<BYTE>& data) {
  data.resize(s.size() * 2);
  std::memcpy(data.data(), s.data(), data.size());
}

// Strings come back terminated even when stored without: one null for REG_SZ, two for REG_MULTI_SZ.
void Terminate(DWORD type, std::vector<BYTE>& data) {
  if (data.size() % 2) data.push_back(0);
  std::u16string s = TextOf(data);
  size_t nulls = type == REG_MULTI_SZ ? 2 : 1;
  if (type == REG_MULTI_SZ && s.empty()) nulls = 1;  // an empty list is a single null
  size_t trailing = 0;
  while (trailing < s.size() && s[s.size() - 1 - trailing] == u'\0') ++trailing;
  // Only the shortfall is added: a REG_MULTI_SZ ending in one null gets one more, a REG_SZ ending
  // in one is left alone.
  if (trailing < nulls) s.append(nulls - trailing, u'\0');
  StoreText(s, data);
}

}  // namespace

LONG ShapeForGetValue(DWORD flags, Value& value) {
  // This comes before the type check, so a caller accepting only REG_SZ also gets expandable
  // strings.
  if (value.type == REG_EXPAND_SZ && !(flags & RRF_NOEXPAND)) {
    std::u16string s = TextOf(value.data);
    s = ExpandVariables(std::u16string_view(s.c_str()));  // up to the first null
    s.push_back(u'\0');
    StoreText(s, value.data);
    value.type = REG_SZ;
  }
  DWORD accepted = flags & RRF_RT_ANY;
  if (accepted != RRF_RT_ANY && !(accepted & RestrictionBit(value.type))) return ERROR_UNSUPPORTED_TYPE;
  if (value.type == REG_BINARY) {
    // These masks accept binary data as a number, so its size must be exactly 4 or 8 bytes.
    if ((accepted == RRF_RT_DWORD && value.data.size() != 4) || (accepted == RRF_RT_QWORD && value.data.size() != 8))
      return ERROR_DATATYPE_MISMATCH;
  }
  if (value.type == REG_SZ || value.type == REG_EXPAND_SZ || value.type == REG_MULTI_SZ) Terminate(value.type, value.data);
  return ERROR_SUCCESS;
}

std::u16string ExpandVariables(std::u16string_view text) {
  std::u16string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t open = text.find(u'%', pos);
    size_t close = open == std::u16string_view::npos ? open : text.find(u'%', open + 1);
    // A % without a partner ends the search, and the rest is copied as it stands.
    if (close == std::u16string_view::npos) break;
    out.append(text.substr(pos, open - pos));
    std::u16string_view name = text.substr(open + 1, close - open - 1);
    const char* found = name.empty() ? nullptr : std::getenv(text::ToUtf8(name).c_str());
    if (found) {
      out += text::FromUtf8(found);
      pos = close + 1;
    } else {
      out += u'%';
      out.append(name);
      // With x unset, "50%x%HOME%" first yields "50%x"; the second % then opens HOME.
      pos = close;  // the closing % may open the next name
    }
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace platform::registry
