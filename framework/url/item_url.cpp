// item_url.cpp - parsing, reading, changing and writing item URLs through the IDE's URL service.
#include "framework/url/item_url.h"

#include <simd_text.h>
#include <win/text.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace qxlib {
namespace {

// Where c first occurs in text, npos when it does not: a browser keys every row's URL, and searching it character
// by character was most of that.
size_t FindUrlUnit(std::u16string_view text, char16_t c) {
  const size_t at = simdtext::FindStop(text, 0, {{c, c, c, c}});
  return at == text.size() ? std::u16string_view::npos : at;
}

}  // namespace

ItemUrl ItemUrl::Parse(IStringObject* url) {
  ItemUrl parsed;
  parsed.m_status = ShrUrlParse(url, parsed.m_parts.Out());
  if (FAILED(parsed.m_status)) parsed.m_parts.Reset();
  return parsed;
}

ItemUrl ItemUrl::Parse(LPCWSTR url) {
  StringObjectPtr text(url, StringObjectPtr::DirectText{});
  if (!text) {
    ItemUrl none;
    none.m_status = url ? E_OUTOFMEMORY : E_POINTER;
    return none;
  }
  return Parse(text.Get());
}

ItemUrl ItemUrl::Create() {
  ItemUrl empty;
  empty.m_status = ShrPropertySetCreate(empty.m_parts.Out());
  if (FAILED(empty.m_status)) empty.m_parts.Reset();
  return empty;
}

StringObjectPtr ItemUrl::Get(LPCWSTR name) const {
  StringObjectPtr value;
  if (!m_parts || !name) return value;
  InterfacePtr<IUnknown> object;
  if (FAILED(m_parts->Get(name, object.Out())) || !object) return value;
  // A value that is not a string object cannot be read as a part.
  if (FAILED(object->QueryInterface(IID_IStringObject, reinterpret_cast<void**>(value.Out())))) value.Reset();
  return value;
}

LPCWSTR ItemUrl::GetText(LPCWSTR name) const {
  // The set keeps its own reference, so the buffer outlives this holder.
  return Get(name).GetText();
}

HRESULT ItemUrl::Set(LPCWSTR name, IStringObject* value) {
  if (!m_parts) return E_POINTER;
  if (!name || !value) return E_INVALIDARG;
  return m_parts->Set(name, value);
}

HRESULT ItemUrl::Set(LPCWSTR name, LPCWSTR value) {
  if (!value) return E_INVALIDARG;
  StringObjectPtr text(value, StringObjectPtr::DirectText{});
  if (!text) return E_OUTOFMEMORY;
  return Set(name, text.Get());
}

HRESULT ItemUrl::Remove(LPCWSTR name) {
  if (!m_parts) return E_POINTER;
  if (!name) return E_INVALIDARG;
  return m_parts->Remove(name);
}

HRESULT ItemUrl::Replace(LPCWSTR name, LPCWSTR value) {
  if (HRESULT hr = Remove(name); FAILED(hr)) return hr;
  return Set(name, value);
}

HRESULT ItemUrl::Format(IStringObject** out) const {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!m_parts) return E_POINTER;
  return ShrUrlFormat(m_parts.Get(), out);
}

bool ItemUrl::NamesSameItem(const ItemUrl& other) const {
  if (!IsValid() || !other.IsValid()) return false;
  for (LPCWSTR part : kItemIdentityParts) {
    // Absent on both sides counts as equal; absent on one side only does not. Type words are compared
    // without regard to case wherever they are read, so a "file" asked for is the "File" a provider shows.
    if (part == kUrlType) {
      LPCWSTR mine = GetText(part);
      LPCWSTR theirs = other.GetText(part);
      if (!mine != !theirs || (mine && !text::EqualNoCase(mine, theirs))) return false;
      continue;
    }
    if (!Get(part).Equals(other.Get(part))) return false;
  }
  return true;
}

std::u16string ItemUrl::IdentityKey() const {
  std::u16string key;
  if (!IsValid()) return key;
  // The parts compare exactly (the type upper-cased, as NamesSameItem compares it), so their texts in a fixed order make the key: "-" for an absent part, "+"
  // and the text up to a NUL (which no part holds) for a present one.
  for (LPCWSTR part : kItemIdentityParts) {
    LPCWSTR value = GetText(part);
    if (!value) {
      key += u'-';
      continue;
    }
    key += u'+';
    key += part == kUrlType ? text::ToUpper(value) : std::u16string(value);
    key += u'\0';
  }
  return key;
}

std::optional<ItemUrl::TextKeys> ItemUrl::PlainTextKeys(std::u16string_view url) {
  TextKeys keys;
  const std::optional<TextKeyParts> parts = AppendPlainTextKeys(url, keys.identity);
  if (!parts) return std::nullopt;
  keys.path = parts->path;
  keys.object = parts->object;
  return keys;
}

std::optional<ItemUrl::TextKeyParts> ItemUrl::AppendPlainTextKeys(std::u16string_view url, std::u16string& identity) {
  constexpr std::u16string_view kSchemeEnd = u"://";
  const size_t schemeEnd = url.find(kSchemeEnd);
  if (schemeEnd == std::u16string_view::npos || schemeEnd == 0) return std::nullopt;
  if (FindUrlUnit(url, u'%') != std::u16string_view::npos) return std::nullopt;
  constexpr size_t kParts = std::size(kItemIdentityParts);
  // The parts' names with their lengths, worked out when compiling rather than at every comparison.
  static constexpr auto kPartNames = [] {
    std::array<std::u16string_view, kParts> names{};
    for (size_t part = 0; part < kParts; ++part) names[part] = kItemIdentityParts[part];
    return names;
  }();
  static constexpr std::u16string_view kService = kUrlService, kPath = kUrlPath;
  std::optional<std::u16string_view> values[kParts];
  values[0] = url.substr(0, schemeEnd);
  std::u16string_view rest = url.substr(schemeEnd + kSchemeEnd.size());
  const size_t queryStart = FindUrlUnit(rest, u'?');
  if (std::u16string_view path = rest.substr(0, queryStart); !path.empty()) values[1] = path;
  std::u16string_view query = queryStart == std::u16string_view::npos ? std::u16string_view() : rest.substr(queryStart + 1);
  while (!query.empty()) {
    const size_t end = FindUrlUnit(query, u'&');
    const std::u16string_view piece = query.substr(0, end);
    query = end == std::u16string_view::npos ? std::u16string_view() : query.substr(end + 1);
    const size_t equals = piece.find(u'=');
    const std::u16string_view name = piece.substr(0, equals);
    if (name.empty()) continue;
    if (name == kService || name == kPath) return std::nullopt;
    // A name given twice keeps its last value.
    for (size_t part = 2; part < kParts; ++part)
      if (name == kPartNames[part])
        values[part] = equals == std::u16string_view::npos ? std::u16string_view() : piece.substr(equals + 1);
  }
  // The key is written in one block of its final length: "-" for a missing part, else "+", the value (the
  // type upper-cased) and a terminating 0.
  size_t length = 0;
  for (const auto& value : values) length += value ? value->size() + 2 : 1;
  const size_t start = identity.size();
  identity.resize(start + length);
  char16_t* out = identity.data() + start;
  for (size_t part = 0; part < kParts; ++part) {
    if (!values[part]) {
      *out++ = u'-';
      continue;
    }
    *out++ = u'+';
    if (kItemIdentityParts[part] == kUrlType)
      for (char16_t c : *values[part]) *out++ = text::ToUpper(c);
    else
      out = std::copy(values[part]->begin(), values[part]->end(), out);
    *out++ = u'\0';
  }
  return TextKeyParts{values[1], values[2]};
}

HRESULT RewriteUrlPart(IStringObject* url, LPCWSTR name, LPCWSTR value, IStringObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ItemUrl parsed = ItemUrl::Parse(url);
  if (!parsed.IsValid()) return parsed.Status();
  if (HRESULT hr = parsed.Replace(name, value); FAILED(hr)) return hr;
  return parsed.Format(out);
}

}  // namespace qxlib
