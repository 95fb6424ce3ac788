// neighbour_calls.cpp - the export suffix of an entry.
#include "entrydialogs/guards/neighbour_calls.h"

#include <windows.h>

#include "entrydialogs/naming/entry_naming.h"

namespace qxlib {

std::u16string SourceSuffixOf(std::u16string_view entrySuffix) {
  WCHAR suffix[8] = {};
  SetSourceSuffix(suffix, 8, entrySuffix);
  return suffix;
}

}  // namespace qxlib
