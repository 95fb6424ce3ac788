// settings.cpp - the workspace settings by id and the way their values are handed in and out.
#include "settings/settings.h"

#include <charconv>

namespace SourceControlNS {
namespace {

constexpr const char16_t* kSettingNames[] = {
    u"Type",           u"Name",     u"Password",    u"ServerURL", u"LocalPath", u"LogAllActivity", u"LogFilePath",
    u"AppenOverWrite", u"Comments", u"RefreshRate", u"Author",    u"email",     u"ServerURL"};

}  // namespace

const char16_t* GetSettingName(LONG id) {
  if (id < 0 || id >= static_cast<LONG>(std::size(kSettingNames))) return nullptr;
  return kSettingNames[id];
}

std::optional<LONG> TextToInteger(const std::u16string& text) {
  // Leading blanks and a plus sign are taken, as the standard conversion takes them; any other character
  // ends the number, and a text that starts with none is not one.
  std::string narrow;
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) narrow += static_cast<char>(text[i++]);
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') narrow += static_cast<char>(text[i++]);
  const char* first = narrow.data();
  if (!narrow.empty() && narrow[0] == '+') ++first;
  LONG value = 0;
  auto [end, error] = std::from_chars(first, narrow.data() + narrow.size(), value);
  if (error != std::errc() || end == first) return std::nullopt;
  return value;
}

std::u16string IntegerToText(LONGLONG value) {
  std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

int SettingValueToBuffer(const std::u16string& value, void* buffer, LONG kind, LONG size) {
  if (!buffer) return 0;
  if (kind == kKindText) {
    if (size <= 0) return 0;
    auto* out = static_cast<char16_t*>(buffer);
    size_t count = std::min<size_t>(value.size(), static_cast<size_t>(size) - 1);
    value.copy(out, count);
    out[count] = 0;
    return 1;
  }
  if (kind == kKindInteger || kind == kKindInteger2) {
    auto number = TextToInteger(value);
    if (!number) return 0;
    *static_cast<LONG*>(buffer) = *number;
    return 1;
  }
  return 0;
}

int SettingValueFromBuffer(std::u16string& value, LONG kind, const void* buffer) {
  if (!buffer) return 0;
  if (kind == kKindText) {
    value = static_cast<const char16_t*>(buffer);
    return 1;
  }
  if (kind == kKindInteger || kind == kKindInteger2) {
    value = IntegerToText(*static_cast<const LONG*>(buffer));
    return 1;
  }
  return 0;
}

}  // namespace SourceControlNS
