// version_text.cpp - the normal form "a,b,c,d" of a version text.
#include <string>

#include "entrydialogs/prototypes/prototypes.h"

namespace {

constexpr int kVersionParts = 4;

// As the C library's integer reading does: blanks, a sign, digits; anything else ends the number.
long VersionPartNumber(std::u16string_view part) {
  size_t i = 0;
  while (i < part.size() && (part[i] == u' ' || part[i] == u'\t')) ++i;
  bool negative = false;
  if (i < part.size() && (part[i] == u'-' || part[i] == u'+')) negative = part[i++] == u'-';
  // Unsigned, so an overlong run of digits wraps around instead of overflowing a signed number,
  // which would be undefined.
  unsigned long value = 0;
  for (; i < part.size() && part[i] >= u'0' && part[i] <= u'9'; ++i) value = value * 10 + (part[i] - u'0');
  return negative ? -static_cast<long>(value) : static_cast<long>(value);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) LONG PL_UtilValidateVersionInfo(IdeContext*, LPCWSTR version,
                                                                                  IStringObject** normal) {
  try {
    std::u16string_view rest = text::View(version);
    WORD parts[kVersionParts] = {};
    for (int i = 0; i < kVersionParts && !rest.empty(); ++i) {
      size_t comma = rest.find(u',');
      std::u16string_view part = rest.substr(0, comma);
      // An empty part ends the reading and leaves the rest at 0: "1,,3" gives "1,0,0,0".
      if (part.empty()) break;
      // The cast keeps the low 16 bits, so 65537 becomes 1 and -1 becomes 65535.
      parts[i] = static_cast<WORD>(VersionPartNumber(part));
      // Without the npos test, npos + 1 would wrap to 0 and the last part would be read again: "7"
      // would give "7,7,7,7".
      rest = comma == std::u16string_view::npos ? std::u16string_view() : rest.substr(comma + 1);
    }
    std::u16string result = text::Format(u"%d,%d,%d,%d", parts[0], parts[1], parts[2], parts[3]);
    if (normal) ShrStringCreate(result.c_str(), normal);
    // The comparison is exact, so "1,2,3", "01,2,3,4" and "1,2,3,4,5" all answer 0.
    return text::View(version) == result ? 1 : 0;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}
