// target_description.cpp - cuts a target description into its groups and each group's target file.
#include "target_description.h"

#include <windows.h>

namespace qxdevproxy {

bool ReadTargetDescription(std::u16string_view description, std::vector<std::u16string>* targetFiles) {
  targetFiles->clear();
  std::vector<std::u16string> files;
  // Paths cannot hold "<", ">" or "|", so the group marks cannot occur inside a group.
  while (!description.empty()) {
    if (description.front() != u'<') return false;
    size_t end = description.find(u">|");
    if (end == std::u16string_view::npos) return false;
    std::u16string_view group = description.substr(1, end - 1);
    description.remove_prefix(end + 2);
    size_t extension = text::ToLower(group).find(u".qxt");
    if (extension == std::u16string::npos || group.find_first_of(u"<>|") != std::u16string_view::npos) return false;
    files.emplace_back(group.substr(0, extension + 4));
  }
  if (files.empty()) return false;
  *targetFiles = std::move(files);
  return true;
}

}  // namespace qxdevproxy
