// locked_folder.h - a folder that may be read but not entered while a test runs.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

// Set to r-- for the test's time and given back rwx after it.
class LockedFolder {
 public:
  explicit LockedFolder(std::filesystem::path path) : m_path(std::move(path)) {
    std::filesystem::permissions(m_path, std::filesystem::perms(0444));
  }
  ~LockedFolder() { std::filesystem::permissions(m_path, std::filesystem::perms(0755)); }
  LockedFolder(const LockedFolder&) = delete;
  LockedFolder& operator=(const LockedFolder&) = delete;

  // Root enters it all the same: the test then proves nothing and skips, saying why.
  bool EnteredAllTheSame() const { return ::faccessat(AT_FDCWD, m_path.c_str(), X_OK, AT_EACCESS) == 0; }
  std::string WhyEntered() const {
    return "the folder can be entered all the same (running as root, euid " + std::to_string(::geteuid()) +
           "): its permissions mean nothing here";
  }

 private:
  std::filesystem::path m_path;
};
