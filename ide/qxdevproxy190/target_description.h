// target_description.h - the target files a target description names (the form qxdevproxy190.h states).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qxdevproxy {

// The target file of each group, in order. False for an empty description, one that breaks the form, or a
// group that names no target file.
bool ReadTargetDescription(std::u16string_view description, std::vector<std::u16string>* targetFiles);

}  // namespace qxdevproxy
