// companion_entry.cpp - the compiled entry that a source entry's own text makes up.
#include "library/companion_entry.h"

#include <windows.h>

namespace shr {

// Derives a compiled entry's name and bytes from its source's: "a.srq" gives "a.qry", while a name
// without a stem or with another suffix gives an empty text.
std::u16string CompanionName(std::u16string_view sourceName) {
  struct Kind {
    std::u16string_view source, compiled;
  };
  static constexpr Kind kKinds[] = {{u"srq", u"qry"}, {u"srp", u"pip"}, {u"srj", u"jjj"}};
  size_t dot = sourceName.rfind(u'.');
  if (dot == std::u16string_view::npos || dot == 0 || sourceName.size() != dot + 4) return {};
  std::u16string_view suffix = sourceName.substr(dot + 1);
  for (const Kind& kind : kKinds)
    if (text::EqualNoCase(suffix, kind.source)) return std::u16string(sourceName.substr(0, dot + 1)) += kind.compiled;
  return {};
}

std::string_view CompanionData(std::string_view sourceData) {
  size_t size = sourceData.size();
  // Only whole UTF-16 units count, so data of odd length is returned untouched, even when it ends
  // in zeros.
  if (size >= 2 && size % 2 == 0 && sourceData[size - 2] == 0 && sourceData[size - 1] == 0)
    sourceData.remove_suffix(2);
  return sourceData;
}

}  // namespace shr
