// server.cpp - the server folder on disk. Records are text, one field list per line; a line the reader does
// not know marks the file damaged, so a broken file is reported, never half read.
#include "server.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string_view>
#include <thread>

namespace sccprovider {

namespace {

constexpr char kRecordHeader[] = "sccprovider record 1";

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// Tabs and line ends in a field would split it; comments may hold them.
std::string EscapeField(const std::string& field) {
  std::string out;
  for (char c : field) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

bool UnescapeField(const std::string& field, std::string& out) {
  out.clear();
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out += field[i];
      continue;
    }
    if (++i == field.size()) return false;
    switch (field[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: return false;
    }
  }
  return true;
}

bool ParseFlag(const std::string& text, bool& value) {
  if (text != "0" && text != "1") return false;
  value = text == "1";
  return true;
}

bool ParseInt64(const std::string& text, int64_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long long parsed = std::strtoll(text.c_str(), &end, 10);
  if (errno || *end) return false;
  value = parsed;
  return true;
}

bool IsVersionText(const std::string& text) {
  size_t dot = text.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (i != dot && (text[i] < '0' || text[i] > '9')) return false;
  return true;
}

// A number of any length as decimal text, without its leading zeros.
std::string_view Significant(std::string_view digits) {
  size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

bool NumberBefore(std::string_view a, std::string_view b) {
  a = Significant(a);
  b = Significant(b);
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// Versions are made one after another, so that a check-in's new version is one the record does not have yet.
bool VersionBefore(const std::string& a, const std::string& b) {
  size_t dotA = a.find('.'), dotB = b.find('.');
  std::string_view majorA(a.data(), dotA), majorB(b.data(), dotB);
  if (NumberBefore(majorA, majorB)) return true;
  if (NumberBefore(majorB, majorA)) return false;
  return NumberBefore(std::string_view(a).substr(dotA + 1), std::string_view(b).substr(dotB + 1));
}

bool ParseRecord(const std::string& bytes, FileRecord& record) {
  record = FileRecord();
  std::istringstream in(bytes);
  std::string line;
  if (!std::getline(in, line) || line != kRecordHeader) return false;
  bool sawName = false, sawMarks = false, sawEnd = false;
  while (std::getline(in, line)) {
    if (sawEnd) return false;
    if (line == "end") {
      sawEnd = true;
      continue;
    }
    std::vector<std::string> raw = SplitTabs(line);
    std::vector<std::string> f(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
      if (!UnescapeField(raw[i], f[i])) return false;
    const std::string& kind = f[0];
    if (kind == "name" && f.size() == 2 && !f[1].empty()) {
      record.name = f[1];
      sawName = true;
    } else if (kind == "marks" && f.size() == 4) {
      sawMarks = true;
      if (!ParseFlag(f[1], record.removed) || !ParseFlag(f[2], record.locked) || !ParseFlag(f[3], record.pinned))
        return false;
    } else if (kind == "version" && f.size() == 6 && IsVersionText(f[1])) {
      // A removal repeats the latest version; no line goes back to an earlier one.
      if (!record.history.empty() && VersionBefore(f[1], record.history.back().version)) return false;
      record.history.push_back({f[1], f[2], f[3], f[4], f[5]});
    } else if (kind == "out" && f.size() == 5) {
      CheckoutLine out{f[1], f[2], false, f[4]};
      if (!ParseFlag(f[3], out.exclusive)) return false;
      record.checkouts.push_back(out);
    } else if (kind == "local" && f.size() == 6) {
      LocalCopyLine local{f[1], f[2], f[3]};
      if (!ParseInt64(f[4], local.size) || !ParseInt64(f[5], local.modified)) return false;
      record.locals.push_back(local);
    } else {
      return false;
    }
  }
  // A record ends with its "end" line, so a cut one is told from a whole one.
  return sawName && sawMarks && sawEnd && !record.history.empty();
}

std::string FormatRecord(const FileRecord& record) {
  std::string out = std::string(kRecordHeader) + "\n";
  auto line = [&out](std::initializer_list<std::string> fields) {
    bool first = true;
    for (const std::string& field : fields) {
      if (!first) out += '\t';
      out += EscapeField(field);
      first = false;
    }
    out += '\n';
  };
  line({"name", record.name});
  line({"marks", record.removed ? "1" : "0", record.locked ? "1" : "0", record.pinned ? "1" : "0"});
  for (const HistoryLine& h : record.history) line({"version", h.version, h.user, h.time, h.action, h.comment});
  for (const CheckoutLine& o : record.checkouts)
    line({"out", o.user, o.localFolder, o.exclusive ? "1" : "0", o.baseVersion});
  for (const LocalCopyLine& l : record.locals)
    line({"local", l.user, l.localFolder, l.version, std::to_string(l.size), std::to_string(l.modified)});
  return out + "end\n";
}

std::string Trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

ServerError Damaged(const std::string& path) { return {-8, path, "damaged server file " + path}; }

}  // namespace

std::string FileRecord::Latest() const { return history.empty() ? std::string() : history.back().version; }

bool FileRecord::HasVersion(const std::string& version) const {
  for (const HistoryLine& line : history)
    if (line.version == version && line.action != "remove") return true;
  return false;
}

std::string NextVersion(const std::string& version) {
  size_t dot = version.find('.');
  if (version.empty() || dot == std::string::npos) return "1.1";
  // The minor number counted up as decimal text: a record may hold one of any length.
  size_t digits = version.find_first_not_of('0', dot + 1);
  std::string next = version.substr(0, dot + 1) + (digits == std::string::npos ? "0" : version.substr(digits));
  size_t at = next.size();
  while (at > dot + 1 && next[at - 1] == '9') next[--at] = '0';
  if (at == dot + 1) return next.insert(at, 1, '1');
  ++next[at - 1];
  return next;
}

std::string EncodeKey(const std::string& key) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < key.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(key[i]);
    // Only what a host name cannot hold, or would read as something else, is escaped: names stay short
    // and readable in the server folder.
    bool plain = c >= 0x20 && c != '%' && c != '/' && c != '\\' && c != 0x7f && !(i == 0 && c == '.');
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) { return ReadWholeFileAt(AT_FDCWD, path, bytes); }

bool ReadWholeFileAt(int folder, const std::string& path, std::string& bytes, bool followLink) {
  int fd = ::openat(folder, path.c_str(), O_RDONLY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
  if (fd < 0) return false;
  bytes.clear();
  char buffer[16384];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return false;
    }
    bytes.append(buffer, static_cast<size_t>(got));
    // A regular file answers short only at its end: a status query saves the read that would say so.
    if (got < static_cast<ssize_t>(sizeof buffer)) {
      ::close(fd);
      return true;
    }
  }
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  Descriptor opened(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  return opened.Get() >= 0 && WriteFileAtomicallyAt(opened.Get(), path.substr(slash + 1), bytes);
}

bool WriteFileAtomicallyAt(int folder, const std::string& name, const std::string& bytes) {
  static std::atomic<unsigned> counter{0};
  // Made new, never opened through a link or over a file: in a folder others can write, a name planted
  // beforehand must not turn this write into one somewhere else. Another name is tried a few times.
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temporary = name + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      ::close(fd);
      ::unlinkat(folder, temporary.c_str(), 0);
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  // The bytes reach the disk before the name does, so a crash leaves the old file or the new one whole.
  bool ok = ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  // A rename replaces a link at the name itself, never what it points to.
  if (!ok || ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
    ::unlinkat(folder, temporary.c_str(), 0);
    return false;
  }
  return true;
}

Server::Server(std::string root, std::string project) : m_root(std::move(root)), m_project(std::move(project)) {}

Server::~Server() {
  if (m_projectFd >= 0) ::close(m_projectFd);
}

std::string Server::ProjectFolder() const { return m_root + "/" + m_project; }

bool Server::ValidProjectName(const std::string& project) {
  return !project.empty() && project != "." && project != ".." && project.find_first_of("/\\") == std::string::npos;
}

bool Server::ProjectExists() const {
  struct stat info {};
  return ValidProjectName(m_project) && ::stat(ProjectFolder().c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Server::CreateProject(ServerError& error) const {
  if (!ValidProjectName(m_project) || (::mkdir(ProjectFolder().c_str(), 0755) != 0 && errno != EEXIST)) {
    error = {-3, ProjectFolder(), "cannot create project " + m_project};
    return false;
  }
  return true;
}

bool Server::ReadUsers(std::vector<UserEntry>& users, ServerError& error) const {
  std::string path = m_root + "/users", bytes;
  users.clear();
  if (!ReadWholeFile(path, bytes)) {
    error = {-8, path, "cannot read " + path};
    return false;
  }
  std::istringstream in(bytes);
  std::string line;
  while (std::getline(in, line)) {
    line = Trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    size_t colon = line.find(':');
    UserEntry user{line.substr(0, colon), std::nullopt};
    if (colon != std::string::npos) user.password = line.substr(colon + 1);
    if (user.name.empty() || user.name.find_first_of(" \t") != std::string::npos) {
      error = Damaged(path);
      return false;
    }
    users.push_back(user);
  }
  return true;
}

bool Server::ReadConfig(ServerConfig& config, ServerError& error) const {
  std::string path = m_root + "/config", bytes;
  config = ServerConfig();
  if (!ReadWholeFile(path, bytes)) return true;  // no settings: the defaults
  std::istringstream in(bytes);
  std::string line;
  while (std::getline(in, line)) {
    line = Trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    size_t equals = line.find('=');
    std::string key = Trimmed(line.substr(0, equals));
    std::string value = equals == std::string::npos ? std::string() : Trimmed(line.substr(equals + 1));
    bool* target = key == "multiple-checkout" ? &config.multipleCheckout
                   : key == "case-sensitive" ? &config.caseSensitive
                                             : nullptr;
    if (!target || !ParseFlag(value, *target)) {
      error = Damaged(path);
      return false;
    }
  }
  return true;
}

std::string Server::RecordFolder(const std::string& key) const { return ProjectFolder() + "/" + EncodeKey(key); }

int Server::ProjectDescriptor() const {
  if (m_projectFd < 0) m_projectFd = ::open(ProjectFolder().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return m_projectFd;
}

// A record's folder below the project's, made first when asked, and opened without following a link: a link or
// a file in its place answers -1 with ELOOP, a missing folder ENOENT.
Descriptor Server::OpenRecordFolder(const std::string& key, bool create) const {
  const int project = ProjectDescriptor();
  if (project < 0) return Descriptor(-1);
  const std::string name = EncodeKey(key);
  if (create && ::mkdirat(project, name.c_str(), 0755) != 0 && errno != EEXIST) return Descriptor(-1);
  Descriptor folder(::openat(project, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.Get() < 0 && errno == ENOTDIR) errno = ELOOP;
  return folder;
}

bool Server::ReadRecord(const std::string& key, FileRecord& record, ServerError& error) const {
  std::string path = RecordFolder(key) + "/record", bytes;
  Descriptor folder = OpenRecordFolder(key, false);
  if (folder.Get() < 0 || !ReadWholeFileAt(folder.Get(), "record", bytes, false)) {
    if (errno == ENOENT) {
      error = {0, {}, {}};
      return false;
    }
    if (errno == ELOOP)
      error = Damaged(folder.Get() < 0 ? RecordFolder(key) : path);
    else
      error = {-8, path, "cannot read " + path};
    return false;
  }
  if (!ParseRecord(bytes, record)) {
    error = Damaged(path);
    return false;
  }
  return true;
}

bool Server::WriteInRecordFolder(const std::string& key, const std::string& name, const std::string& bytes,
                                 ServerError& error) const {
  const std::string folderPath = RecordFolder(key), path = folderPath + "/" + name;
  Descriptor folder = OpenRecordFolder(key, true);
  if (folder.Get() < 0) {
    error = errno == ELOOP ? Damaged(folderPath) : ServerError{-8, folderPath, "cannot create " + folderPath};
    return false;
  }
  if (!WriteFileAtomicallyAt(folder.Get(), name, bytes)) {
    error = {-8, path, "cannot write " + path};
    return false;
  }
  return true;
}

bool Server::WriteRecord(const std::string& key, const FileRecord& record, ServerError& error) const {
  return WriteInRecordFolder(key, "record", FormatRecord(record), error);
}

bool Server::WriteVersion(const std::string& key, const std::string& version, const std::string& bytes,
                          ServerError& error) const {
  return WriteInRecordFolder(key, "v" + version, bytes, error);
}

bool Server::ReadVersion(const std::string& key, const std::string& version, std::string& bytes,
                         ServerError& error) const {
  std::string path = RecordFolder(key) + "/v" + version;
  Descriptor folder = OpenRecordFolder(key, false);
  if (folder.Get() < 0 || !ReadWholeFileAt(folder.Get(), "v" + version, bytes, false)) {
    error = Damaged(path);
    return false;
  }
  return true;
}

std::vector<std::string> Server::Keys() const {
  std::vector<std::string> keys;
  DIR* folder = ::opendir(ProjectFolder().c_str());
  if (!folder) return keys;
  while (dirent* entry = ::readdir(folder)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string key;
    bool ok = true;
    for (size_t i = 0; i < name.size() && ok; ++i) {
      if (name[i] != '%') {
        key += name[i];
      } else if (i + 2 < name.size() && std::isxdigit(static_cast<unsigned char>(name[i + 1])) &&
                 std::isxdigit(static_cast<unsigned char>(name[i + 2]))) {
        key += static_cast<char>(std::stoi(name.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        ok = false;
      }
    }
    // Only a folder the provider named holds a record: any other would list a file that does not read.
    if (ok && EncodeKey(key) == name) keys.push_back(key);
  }
  ::closedir(folder);
  return keys;
}

namespace {
std::mutex& InProcessLock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

ServerLock::ServerLock(const std::string& root, int waitMilliseconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
  // Several contexts of one process share the lock file; the process lock keeps them from waiting on
  // their own file lock.
  // Polled as the file lock is: both waits end at the same deadline.
  while (!InProcessLock().try_lock()) {
    if (std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  m_inProcess = true;
  int fd = ::open((root + "/server.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      m_fd = fd;
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ::close(fd);
}

ServerLock::~ServerLock() {
  if (m_fd >= 0) {
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
  }
  if (m_inProcess) InProcessLock().unlock();
}

}  // namespace sccprovider
