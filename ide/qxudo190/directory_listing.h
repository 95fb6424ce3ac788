// directory_listing.h - the printed directory of a library.
#pragma once

#include <string>
#include <vector>

namespace qxudo {

// The heading and one listing line per entry of the library, as ShrCollectEntry writes them. False when the
// library does not open (last error set).
bool DirectoryLines(const std::u16string& library, std::vector<std::u16string>* lines);

}  // namespace qxudo
