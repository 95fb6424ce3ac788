// neighbour_calls.h - what the entry lists, the opening of entries and the guards share: the export suffix
// of an entry.
#pragma once

#include <string>
#include <string_view>

namespace qxlib {

// The export suffix of an entry suffix ("gto" gives "srd"); empty when the suffix names no kind.
std::u16string SourceSuffixOf(std::u16string_view entrySuffix);

}  // namespace qxlib
