// profile.cpp - the user's profile as an INI-style file in the data folder.
#include <qxsys190/profile.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <qxsys190/ide_messages.h>
#include <qxsys190/profile_values.h>

namespace {

// Lines that are not keys (comments, and stray lines that are neither section, key nor comment) are kept
// with an empty key, so that writing a value never loses what the user wrote.
struct Section {
  std::u16string name;
  std::vector<std::pair<std::u16string, std::u16string>> values;
  bool beforeAnySection = false;  // the lines above the first section line
};
using Profile = std::vector<Section>;

std::mutex& ProfileLock() {
  static std::mutex lock;
  return lock;
}
std::string& CorruptAside() {
  static auto* aside = new std::string;
  return *aside;
}

// A carriage return among the blanks around a line's text counts as one, so that a line reads the same after
// it was written back with its own line end.
std::u16string Trimmed(std::u16string_view text) {
  size_t first = text.find_first_not_of(u" \t\r");
  if (first == std::u16string_view::npos) return {};
  size_t last = text.find_last_not_of(u" \t\r");
  return std::u16string(text.substr(first, last - first + 1));
}

// Null with the reason when the bytes are not a profile: not UTF-8 text. A line that is neither a
// section, a key, a comment nor blank is skipped, as INI readers do.
std::optional<Profile> ParseProfile(const std::string& bytes, std::string& reason) {
  if (bytes.find('\0') != std::string::npos) {
    reason = "it holds binary data";
    return std::nullopt;
  }
  std::u16string content = text::FromUtf8(bytes);
  if (text::ToUtf8(content) != bytes) {
    reason = "it is not UTF-8 text";
    return std::nullopt;
  }
  Profile profile;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find(u'\n', start);
    if (end == std::u16string::npos) end = content.size();
    std::u16string_view raw = std::u16string_view(content).substr(start, end - start);
    // Every carriage return before the line feed belongs to the line end, or a write would drop all but one.
    while (!raw.empty() && raw.back() == u'\r') raw.remove_suffix(1);
    std::u16string line = Trimmed(raw);
    start = end + 1;
    if (line.empty()) continue;
    if (line[0] == u'[' && line.back() == u']') {
      profile.push_back({Trimmed(std::u16string_view(line).substr(1, line.size() - 2)), {}});
      continue;
    }
    if (profile.empty()) profile.push_back({{}, {}, true});
    size_t equals = raw.find(u'=');
    bool isKey = line[0] != u';' && line[0] != u'#' && equals != std::u16string::npos &&
                 !Trimmed(raw.substr(0, equals)).empty() && !profile.back().beforeAnySection;
    if (!isKey) {
      profile.back().values.emplace_back(std::u16string(), line);
      continue;
    }
    // The value is kept as written, blanks included, so that what was stored reads back the same.
    profile.back().values.emplace_back(Trimmed(raw.substr(0, equals)), std::u16string(raw.substr(equals + 1)));
  }
  return profile;
}

std::string SerializeProfile(const Profile& profile) {
  std::u16string out;
  for (const Section& section : profile) {
    if (section.values.empty()) continue;
    if (!section.beforeAnySection) out += u"[" + section.name + u"]\n";
    for (const auto& [key, value] : section.values) out += key.empty() ? value + u"\n" : key + u"=" + value + u"\n";
    out += u"\n";
  }
  return text::ToUtf8(out);
}

// Moves a corrupt profile out of the way, so that the next write does not overwrite what the user had.
void SetAside(const std::string& path, const std::string& reason) {
  auto stamp = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  std::string base = path + ".corrupt-" + std::to_string(stamp.count()) + "-" + std::to_string(::getpid());
  std::string aside = base;
  // Never onto an earlier copy: each corrupt profile is kept.
  for (int n = 1; ::access(aside.c_str(), F_OK) == 0; ++n) aside = base + "-" + std::to_string(n);
  if (::rename(path.c_str(), aside.c_str()) != 0) return;
  CorruptAside() = aside;
  std::fprintf(stderr, "profile: %s is corrupt (%s); kept as %s, starting with an empty profile\n", path.c_str(),
               reason.c_str(), aside.c_str());
  qxsys::RecordIdeEvent({"ProfileCorrupt", 0, 0, 0, text::FromUtf8(aside)});
}

// The profile as the file holds it; nullopt with the reason when the file is not a profile.
std::optional<Profile> ReadProfileFile(const std::string& path, std::string& reason) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return Profile{};
  std::stringstream bytes;
  bytes << file.rdbuf();
  return ParseProfile(bytes.str(), reason);
}

// The file's identity and times: a save replaces the file with a new one, so a change of any of them means
// the profile must be read again.
struct FileStamp {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec changed{};
  timespec modified{};
  bool operator==(const FileStamp& other) const {
    return path == other.path && device == other.device && inode == other.inode && size == other.size &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileStamp{path, st.st_dev, st.st_ino, st.st_size, st.st_ctim, st.st_mtim};
}

// A file written within the last moments may be written again with the same times: file systems keep
// times in coarse steps. Only an older one is kept, so that any later write or change of its times shows.
bool Settled(const FileStamp& stamp) {
  constexpr time_t kSettleSeconds = 1;
  timespec now{};
  return ::clock_gettime(CLOCK_REALTIME, &now) == 0 && stamp.modified.tv_sec + kSettleSeconds < now.tv_sec &&
         stamp.changed.tv_sec + kSettleSeconds < now.tv_sec;
}

// Many reads in a row (one per file of an export) find the file unchanged: the parsed profile is kept with
// the stamp it was read under, and a read costs one stat while the stamp holds. Called under ProfileLock.
std::shared_ptr<const Profile> ReadProfileKept(const std::string& path, std::string& reason) {
  // Shared, not copied: a read looks up one value in it.
  static auto* kept = new std::pair<std::optional<FileStamp>, std::shared_ptr<const Profile>>;
  static const auto* none = new std::shared_ptr<const Profile>(std::make_shared<const Profile>());
  errno = 0;
  std::optional<FileStamp> before = StampOf(path);
  // No file is an empty profile: the stat that found none answers, with no open to fail as well.
  if (!before && errno == ENOENT) {
    *kept = {};
    return *none;
  }
  if (before && kept->second && kept->first == *before) return kept->second;
  std::optional<Profile> read = ReadProfileFile(path, reason);
  if (!read) {
    *kept = {};
    return nullptr;
  }
  auto profile = std::make_shared<const Profile>(std::move(*read));
  // Kept only when the file did not change while it was read.
  std::optional<FileStamp> after = StampOf(path);
  if (before && after && *before == *after && Settled(*after))
    *kept = {after, profile};
  else
    *kept = {};
  return profile;
}

// Under the file lock: a corrupt profile is set aside.
Profile LoadProfile() {
  std::string path = qxsys::ProfilePath();
  std::string reason;
  if (auto profile = ReadProfileFile(path, reason)) return *profile;
  SetAside(path, reason);
  return {};
}

// A new user's data folder does not exist yet; the first setting written makes it, for this user alone.
void EnsureDataFolder() {
  std::error_code ignored;
  std::filesystem::path folder(platform::DataFolder());
  if (std::filesystem::create_directories(folder, ignored))
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
}

// Replaces the file: readers in any process see the old profile or the new one, never half.
bool SaveProfile(const Profile& profile) {
  EnsureDataFolder();
  std::string path = qxsys::ProfilePath();
  std::string bytes = SerializeProfile(profile);
  std::string temp = path + ".tmp-XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    platform::SetLastErrorFromErrno(errno);
    return false;
  }
  bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
  int error = errno;
  ::close(fd);
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
    if (written) error = errno;
    ::unlink(temp.c_str());
    platform::SetLastErrorFromErrno(error);
    return false;
  }
  return true;
}

// Serialises read-modify-write cycles of all processes that share the data folder.
class FileLock {
 public:
  FileLock() {
    EnsureDataFolder();
    m_fd = ::open((qxsys::ProfilePath() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
  }
  ~FileLock() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int m_fd = -1;
};

const std::u16string* FindValue(const Profile& profile, std::u16string_view section, std::u16string_view key) {
  for (const Section& candidate : profile) {
    if (candidate.beforeAnySection || !text::EqualNoCase(candidate.name, section)) continue;
    for (const auto& [name, value] : candidate.values)
      if (!name.empty() && text::EqualNoCase(name, key)) return &value;
  }
  return nullptr;
}

std::optional<std::u16string> ReadValue(LPCWSTR section, LPCWSTR key) {
  if (!section || !key) return std::nullopt;
  std::lock_guard guard(ProfileLock());
  // A save replaces the file whole, so a read needs no lock: it sees the old profile or the new one. Only
  // a corrupt one is looked at again under the lock before it is set aside, since a save may have replaced
  // it meanwhile.
  std::string reason;
  std::shared_ptr<const Profile> read = ReadProfileKept(qxsys::ProfilePath(), reason);
  if (!read) {
    FileLock fileLock;
    read = std::make_shared<const Profile>(LoadProfile());
  }
  const std::u16string* value = FindValue(*read, section, key);
  return value ? std::optional(*value) : std::nullopt;
}

// Profile values are one line each.
bool IsStorable(std::u16string_view text) { return text.find_first_of(u"\r\n") == std::u16string_view::npos; }

int CopyOut(const std::u16string& value, LPWSTR buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  int count = static_cast<int>(std::min<size_t>(value.size(), static_cast<size_t>(capacity) - 1));
  value.copy(buffer, count);
  buffer[count] = 0;
  return count;
}

}  // namespace

namespace qxsys {
std::string ProfilePath() { return platform::DataFolder() + "/profile.ini"; }
std::string LastCorruptProfile() {
  std::lock_guard guard(ProfileLock());
  return CorruptAside();
}
}  // namespace qxsys

SYSAPI int SysReadProfileInt(IdeContext*, LPCWSTR section, LPCWSTR key, int defaultValue) {
  auto value = ReadValue(section, key);
  if (!value || value->empty()) return defaultValue;
  std::string digits = text::ToUtf8(*value);
  char* end = nullptr;
  long number = std::strtol(digits.c_str(), &end, 10);
  return end == digits.c_str() ? defaultValue : static_cast<int>(number);
}

SYSAPI int SysReadProfileString(IdeContext*, LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                                int capacity) {
  auto value = ReadValue(section, key);
  return CopyOut(value ? *value : std::u16string(text::View(defaultValue)), buffer, capacity);
}

namespace {

bool IsWritable(LPCWSTR section, LPCWSTR key, LPCWSTR value) {
  return section && key && *key && IsStorable(section) && IsStorable(key) && (!value || IsStorable(value)) &&
         std::u16string_view(key).find(u'=') == std::u16string_view::npos;
}

// Puts one value in the profile; false when nothing changed (a removal of a key that is not there, or a value
// that is there already): an unchanged profile is not written again.
bool PutValue(Profile& profile, LPCWSTR section, LPCWSTR key, LPCWSTR value) {
  // A file edited by hand may name a section, or a key in it, more than once. The reader takes the first copy
  // of the key, so a new value goes there and a removal takes every copy: otherwise a value written would not
  // read back, and one removed would come back from a later copy.
  auto matches = [&](const Section& candidate) {
    return !candidate.beforeAnySection && text::EqualNoCase(candidate.name, section);
  };
  auto isKey = [&](const auto& entry) { return !entry.first.empty() && text::EqualNoCase(entry.first, key); };
  if (!value) {
    bool removed = false;
    for (Section& candidate : profile) {
      if (!matches(candidate)) continue;
      removed |= std::erase_if(candidate.values, isKey) > 0;
    }
    return removed;
  }
  std::pair<std::u16string, std::u16string>* found = nullptr;
  Section* first = nullptr;
  for (Section& candidate : profile) {
    if (!matches(candidate)) continue;
    if (!first) first = &candidate;
    auto at = std::find_if(candidate.values.begin(), candidate.values.end(), isKey);
    if (at != candidate.values.end()) {
      found = &*at;
      break;
    }
  }
  if (found) {
    if (found->second == value) return false;
    found->second = value;
  } else if (first) {
    first->values.emplace_back(key, value);
  } else {
    profile.push_back(Section{section, {{key, value}}});
  }
  return true;
}

}  // namespace

SYSAPI BOOL SysWriteProfileString(IdeContext* context, LPCWSTR section, LPCWSTR key, LPCWSTR value) {
  return SysWriteProfileStrings(context, section, &key, &value, 1);
}

SYSAPI BOOL SysWriteProfileStrings(IdeContext*, LPCWSTR section, const LPCWSTR* keys, const LPCWSTR* values,
                                   int count) {
  if (!keys || !values || count < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<int> writable;
  for (int i = 0; i < count; ++i)
    if (IsWritable(section, keys[i], values[i])) writable.push_back(i);
  bool saved = true;
  if (!writable.empty()) {
    std::lock_guard guard(ProfileLock());
    // Values that read back as asked already need neither the file's lock nor a write: a dialog stores its
    // settings each time it closes, mostly unchanged.
    std::string reason;
    std::shared_ptr<const Profile> read = ReadProfileKept(qxsys::ProfilePath(), reason);
    auto stored = [&](int i) {
      const std::u16string* value = read ? FindValue(*read, section, keys[i]) : nullptr;
      return read && (values[i] ? value && *value == values[i] : !value);
    };
    if (!std::all_of(writable.begin(), writable.end(), stored)) {
      FileLock fileLock;
      Profile profile = LoadProfile();
      bool changed = false;
      for (int i : writable) changed |= PutValue(profile, section, keys[i], values[i]);
      saved = !changed || SaveProfile(profile);
    }
  }
  if (!saved) return FALSE;
  if (writable.size() == static_cast<size_t>(count)) return TRUE;
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

SYSAPI int SysReadSettingInt(IdeContext* context, LPCWSTR section, LPCWSTR key, int defaultValue) {
  return SysReadProfileInt(context, section, key, defaultValue);
}

SYSAPI int SysReadSettingString(IdeContext* context, LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue,
                                LPWSTR buffer, int capacity) {
  return SysReadProfileString(context, section, key, defaultValue, buffer, capacity);
}

SYSAPI BOOL SysWriteSettingInt(IdeContext* context, LPCWSTR section, LPCWSTR key, LPCWSTR value) {
  return SysWriteProfileString(context, section, key, value);
}
