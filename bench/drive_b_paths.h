// drive_b_paths.h - the benchmarks' folder is drive B:; how they name a file there and run a tool.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <string>

namespace bench {

// The Windows path of a folder-relative path ("a/b" is "B:\a\b").
inline std::u16string Windows(const std::string& relative) {
  std::u16string path = u"B:\\" + text::FromUtf8(relative);
  for (auto& c : path)
    if (c == u'/') c = u'\\';
  return path;
}

inline bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

}  // namespace bench
