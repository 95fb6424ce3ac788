// library_list.cpp - library list texts and caller buffers.
#include "library_list.h"

#include <algorithm>
#include <cstring>

namespace qxdev {

// Turns list texts into paths and back, and fits texts into fixed caller buffers. Splitting keeps
// the first spelling of a repeated path; joining ends each path with ";", the mark by which
// cutting finds the end of a whole path. Copying stops at whatever character fills the buffer, so
// a list that may be too long has to be cut first.
std::vector<std::u16string> SplitLibraryList(std::u16string_view text) {
  std::vector<std::u16string> libraries;
  size_t start = 0;
  // A start equal to the size still gets a pass, for the empty piece after a final ";". The next
  // start is size + 1 and ends the loop.
  while (start <= text.size()) {
    size_t end = text.find(u';', start);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string_view piece = text.substr(start, end - start);
    size_t first = piece.find_first_not_of(u" \t");
    if (first != std::u16string_view::npos) {
      piece = piece.substr(first, piece.find_last_not_of(u" \t") - first + 1);
      bool listed = std::any_of(libraries.begin(), libraries.end(),
                                [&](const std::u16string& library) { return text::EqualNoCase(library, piece); });
      if (!listed) libraries.emplace_back(piece);
    }
    start = end + 1;
  }
  return libraries;
}

std::u16string JoinLibraryList(const std::vector<std::u16string>& libraries) {
  std::u16string text;
  for (const auto& library : libraries) (text += library) += u';';
  return text;
}

std::u16string CutLibraryList(const std::u16string& list, size_t capacity) {
  // Equal sizes do not fit, since the terminator needs a place. "a.qxl;b.qxl;" has 12 characters:
  // capacity 13 returns it whole, capacity 12 searches back from index 10, finds the ";" at 5 and
  // returns "a.qxl;".
  if (list.size() < capacity) return list;
  // Below 2 the unsigned capacity - 2 would wrap around and the search would cover the whole list.
  if (capacity < 2) return {};
  // A path cut in the middle would name another file: keep only whole ones.
  size_t end = list.rfind(u';', capacity - 2);
  return end == std::u16string::npos ? std::u16string() : list.substr(0, end + 1);
}

bool IsMachineLibrary(std::u16string_view path) {
  constexpr std::u16string_view kMachine = u"qxvm190.dll";
  size_t slash = path.find_last_of(u"\\/");
  std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  return text::EqualNoCase(name, kMachine);
}

LONG CopyToBuffer(LPWSTR buffer, size_t capacity, std::u16string_view text) {
  if (!buffer || capacity == 0) return 0;
  size_t length = std::min(text.size(), capacity - 1);
  std::memcpy(buffer, text.data(), length * sizeof(char16_t));
  buffer[length] = u'\0';
  return length > 0 ? 1 : 0;
}

}  // namespace qxdev
