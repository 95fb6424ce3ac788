// library_list.h - the pieces of a library list as targets and the IDE's settings hold it: libraries
// separated by ";".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qxlib {

// The libraries of the list in order, split at any of the separators; empty pieces are dropped, so "a;;b"
// still gives b.
inline std::vector<std::u16string> SplitLibraryList(std::u16string_view list, std::u16string_view separators = u";") {
  std::vector<std::u16string> libraries;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find_first_of(separators, start);
    if (end == std::u16string_view::npos) end = list.size();
    if (end > start) libraries.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return libraries;
}

}  // namespace qxlib
