// host_names.h - small helpers for the names of paths, modules and programs.
#pragma once

#include <string>
#include <string_view>

#include "win/text.h"

namespace platform {

inline bool EndsWithNoCase(std::u16string_view s, std::u16string_view suffix) {
  return s.size() >= suffix.size() && text::EqualNoCase(s.substr(s.size() - suffix.size()), suffix);
}

// Whether a Windows name says where it is (a folder or a drive), rather than leaving it to a search.
inline bool HasFolder(std::u16string_view name) { return name.find_first_of(u"\\/:") != std::u16string_view::npos; }

// The last component of a Windows path.
inline std::u16string_view BaseName(std::u16string_view path) {
  size_t slash = path.find_last_of(u"\\/:");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// The last name of a Windows path, trailing separators left out: "C:\a\b\" gives "b".
inline std::u16string PathLastName(std::u16string_view path) {
  while (!path.empty() && (path.back() == u'\\' || path.back() == u'/')) path.remove_suffix(1);
  size_t slash = path.find_last_of(u"\\/");
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// The folder of a Windows path, without a trailing separator but at a drive's root: "C:\a\b" gives "C:\a",
// "C:\b" gives "C:\"; empty for a bare name.
inline std::u16string PathFolder(std::u16string_view path) {
  size_t slash = path.rfind(u'\\');
  if (slash == std::u16string_view::npos) return {};
  return std::u16string(path.substr(0, slash <= 2 ? slash + 1 : slash));
}

// A program on the search path: the running program's folder first, then PATH. Empty when none is found.
std::string SearchProgram(const std::string& name);

// The folder of a host path.
inline std::string HostFolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash == 0 ? 1 : slash);
}

// The host folder the running program's file is in.
std::string ProgramFolder();

// The path of the entry of that name in a folder, matched without regard to case when the exact name is
// absent, as Windows names are; empty when there is none.
std::string FindInFolder(const std::string& folder, const std::string& name);

}  // namespace platform
