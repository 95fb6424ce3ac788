// listing_line.h - the line a library listing writes for one entry into a list window:
// "<marker><name> (<mark>) (<size>) <date> <time> <comment>".
#pragma once

#include <string>

#include "qxshr190/library.h"

namespace shr {

// The marker: the kind letter of the eleven entry suffixes ("gto" gives "d"), "s" for an exported source
// ("sr" and a letter), else the suffix's first letter (the name's first character when it has no suffix).
char16_t ListingMarker(std::u16string_view name);
// A time of 0 or before stands for now. The date and time are written with the two patterns.
std::u16string ListingLine(const ShrEntryListRecordEx& record, LPCWSTR datePattern, LPCWSTR timePattern);

}  // namespace shr
