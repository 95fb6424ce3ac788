// host_names.cpp - finding Windows names among host files.
#include "kernel/host_names.h"

#include <dirent.h>
#include <unistd.h>

#include "kernel/module_registry.h"

namespace platform {

std::string ProgramFolder() { return HostFolderOf(InstanceOf(ProgramLinkMap())->hostPath); }

std::string FindInFolder(const std::string& folder, const std::string& name) {
  std::string exact = folder + "/" + name;
  // The exact name is tried first, which saves listing the folder and makes it win over entries
  // that differ only in case.
  if (::access(exact.c_str(), F_OK) == 0) return exact;
  std::string found;
  if (DIR* dir = ::opendir(folder.c_str())) {
    std::u16string wanted = text::FromUtf8(name);
    while (dirent* entry = ::readdir(dir)) {
      // Both names are compared as UTF-16. Among several matches, the first that readdir returns
      // is taken.
      if (text::EqualNoCase(text::FromUtf8(entry->d_name), wanted)) {
        found = folder + "/" + entry->d_name;
        break;
      }
    }
    ::closedir(dir);
  }
  return found;
}

}  // namespace platform
