// windows_path.cpp - full Windows paths and their host counterparts.
#include "windows_path.h"

#include <filesystem>
#include <vector>

#include <windows.h>

namespace shr {
namespace {

// Makes Windows paths absolute by text work alone and hands the result to the platform layer for
// the host form. FullWindowsPath picks a drive and a rooted remainder, borrowing from the current
// folder what the input lacks, and Normalize resolves the dots. HostPathOf builds on it and turns
// a missing result into a last error. An unreadable current folder shows up as an empty string.
std::u16string CurrentFolder() {
  std::error_code ec;
  auto host = std::filesystem::current_path(ec);
  return ec ? std::u16string() : platform::FromHostPath(host.string());
}

// "X:" followed by the components, "." and ".." resolved, separated by backslashes.
std::u16string Normalize(std::u16string_view drive, std::u16string_view rest) {
  std::vector<std::u16string_view> parts;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find(u'\\', start);
    if (end == std::u16string_view::npos) end = rest.size();
    std::u16string_view part = rest.substr(start, end - start);
    // A ".." at the root is dropped, so the result can't climb above the drive: "\a\..\..\b" on
    // "C:" gives "C:\b".
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::u16string out(drive);
  for (auto part : parts) {
    out += u'\\';
    out += part;
  }
  // With no components left, the root keeps its backslash, as a bare "C:" would mean the current
  // folder on that drive.
  if (parts.empty()) out += u'\\';
  return out;
}

}  // namespace

std::optional<std::u16string> FullWindowsPath(std::u16string_view path) {
  std::u16string p(path);
  for (auto& c : p)
    if (c == u'/') c = u'\\';
  if (p.size() >= 2 && p[0] == u'\\' && p[1] == u'\\') return p;  // a share: taken as given
  if (p.size() >= 2 && p[1] == u':') {
    std::u16string drive = p.substr(0, 2);
    std::u16string rest = p.substr(2);
    if (rest.empty() || rest[0] != u'\\') {
      std::u16string current = CurrentFolder();
      bool sameDrive = current.size() >= 2 && text::EqualNoCase(current.substr(0, 2), drive);
      // With "C:\work" current, "C:foo" becomes "C:\work\foo", while "D:foo" is taken from the
      // root as "D:\foo".
      rest = (sameDrive ? current.substr(2) : std::u16string()) + u'\\' + rest;
    }
    return Normalize(drive, rest);
  }
  std::u16string current = CurrentFolder();
  if (current.size() < 2) return std::nullopt;
  if (!p.empty() && p[0] == u'\\') return Normalize(current.substr(0, 2), p);
  return Normalize(current.substr(0, 2), current.substr(2) + u'\\' + p);
}

bool HostPathOf(std::u16string_view path, std::string& hostPath) {
  auto full = FullWindowsPath(path);
  if (!full) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  return platform::ToHostPath(*full, hostPath);
}

}  // namespace shr
