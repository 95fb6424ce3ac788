// paths.cpp - the drive map and the translation of Windows paths into host paths.
#include "win/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <map>
#include <mutex>

#include "win/error.h"
#include "win/text.h"

namespace {

struct DriveMap {
  std::mutex mutex;
  std::map<char16_t, std::string> drives{{u'C', "/"}};
};

DriveMap& Drives() {
  static auto* map = new DriveMap;
  return *map;
}

char16_t DriveLetter(char16_t c) { return text::ToUpper(c); }

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of folder whose name equals name without regard to case, or name itself when none does.
std::string MatchComponent(const std::string& folder, const std::string& name) {
  std::string candidate = folder == "/" ? "/" + name : folder + "/" + name;
  if (Exists(candidate)) return name;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return name;
  std::u16string wanted = text::FromUtf8(name);
  std::string found = name;
  while (dirent* entry = ::readdir(dir)) {
    if (text::EqualNoCase(text::FromUtf8(entry->d_name), wanted)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

namespace platform {

void MapDrive(char16_t letter, const std::string& hostFolder) {
  std::string folder = hostFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::lock_guard lock(Drives().mutex);
  Drives().drives[DriveLetter(letter)] = folder;
}

void UnmapDrive(char16_t letter) {
  std::lock_guard lock(Drives().mutex);
  Drives().drives.erase(DriveLetter(letter));
}

std::vector<char16_t> MappedDrives() {
  std::lock_guard lock(Drives().mutex);
  std::vector<char16_t> letters;
  for (auto& [letter, folder] : Drives().drives) letters.push_back(letter);
  return letters;
}

std::string DriveFolder(char16_t letter) {
  std::lock_guard lock(Drives().mutex);
  auto it = Drives().drives.find(DriveLetter(letter));
  return it == Drives().drives.end() ? std::string() : it->second;
}

bool ToHostPath(std::u16string_view windowsPath, std::string& hostPath) {
  hostPath.clear();
  if (windowsPath.size() >= 32767) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  if (windowsPath.size() < 2 || windowsPath[1] != u':') {
    // FIXME: relative paths need the current directory, which the file services keep.
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  std::string root = DriveFolder(windowsPath[0]);
  if (root.empty()) {
    SetLastError(ERROR_INVALID_DRIVE);
    return false;
  }
  std::vector<std::u16string> parts;
  std::u16string part;
  for (size_t i = 2; i <= windowsPath.size(); ++i) {
    char16_t c = i < windowsPath.size() ? windowsPath[i] : u'\\';
    if (c == u'\\' || c == u'/') {
      if (part == u"..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != u".") {
        parts.push_back(part);
      }
      part.clear();
    } else {
      part += c;
    }
  }
  std::string path = root;
  for (auto& p : parts) {
    std::string name = MatchComponent(path, text::ToUtf8(p));
    path = path == "/" ? "/" + name : path + "/" + name;
  }
  hostPath = path;
  return true;
}

std::u16string FromHostPath(std::string_view hostPath) {
  std::lock_guard lock(Drives().mutex);
  char16_t best = 0;
  size_t bestLength = 0;
  for (auto& [letter, folder] : Drives().drives) {
    bool inside = folder == "/" ? !hostPath.empty() && hostPath[0] == '/'
                                : hostPath.substr(0, folder.size()) == folder &&
                                      (hostPath.size() == folder.size() || hostPath[folder.size()] == '/');
    if (inside && (best == 0 || folder.size() > bestLength)) {
      best = letter;
      bestLength = folder.size();
    }
  }
  if (!best) return {};
  std::string rest(hostPath.substr(bestLength == 1 ? 0 : bestLength));
  std::u16string out{best, u':'};
  std::u16string tail = text::FromUtf8(rest);
  for (auto& c : tail)
    if (c == u'/') c = u'\\';
  if (tail.empty()) tail = u"\\";
  return out + tail;
}

}  // namespace platform
