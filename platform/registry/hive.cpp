// hive.cpp - keeping a hive in step with its file across threads and processes.
#include "registry/hive.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "registry/hive_format.h"
#include "win/error.h"
#include "win/paths.h"
#include "win/registry.h"

namespace platform::registry {
namespace {

std::mutex& CorruptMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::string& LastCorrupt() {
  static auto* path = new std::string;
  return *path;
}

// The exclusive lock every process takes on "<hive>.lock" while it rewrites the hive.
class WriteLock {
 public:
  WriteLock() = default;
  ~WriteLock() {
    if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

  LONG Acquire(const std::string& hivePath) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(hivePath).parent_path(), ec);
    if (ec) return ErrorFromErrno(ec.value());
    // Opened afresh each time and never inherited: a forked child must not share the lock.
    m_fd = ::open((hivePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) return ErrorFromErrno(errno);
    while (::flock(m_fd, LOCK_EX) != 0)
      if (errno != EINTR) return ErrorFromErrno(errno);
    return ERROR_SUCCESS;
  }

 private:
  int m_fd = -1;
};

bool ReadAll(int fd, std::vector<BYTE>& bytes) {
  bytes.clear();
  BYTE chunk[65536];
  off_t offset = 0;
  for (;;) {
    ssize_t n = ::pread(fd, chunk, sizeof chunk, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.insert(bytes.end(), chunk, chunk + n);
    offset += n;
  }
}

bool WriteAll(int fd, const std::vector<BYTE>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A name beside the hive that no file has yet: "<hive>.corrupt-<UTC time>-<pid>[-n]".
std::string AsideName(const std::string& path) {
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  std::string base = path + ".corrupt-" + stamp + "-" + std::to_string(::getpid());
  std::string candidate = base;
  struct stat st;
  for (int n = 1; ::lstat(candidate.c_str(), &st) == 0; ++n) candidate = base + "-" + std::to_string(n);
  return candidate;
}

}  // namespace

std::string RegistryFolder() { return platform::DataFolder() + "/registry"; }

Hive::~Hive() { Forget(); }

Hive::Identity Hive::IdentityOf(const struct stat& st) {
  Identity id;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  id.modified = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
  id.changed = st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
  return id;
}

void Hive::Forget() {
  if (m_fileFd >= 0) ::close(m_fileFd);
  m_fileFd = -1;
  m_identity = Identity();
  m_root.reset();
  m_loaded = false;
}

LONG Hive::Read(const std::function<LONG(const Key& root)>& read) {
  std::lock_guard lock(m_mutex);
  if (LONG error = Refresh(false); error != ERROR_SUCCESS) return error;
  return read(*m_root);
}

LONG Hive::Change(const std::function<LONG(Key& root, bool& changed)>& change) {
  std::lock_guard lock(m_mutex);
  // Refresh first only to learn the path of the data folder in use.
  if (LONG error = Refresh(false); error != ERROR_SUCCESS) return error;
  WriteLock writeLock;
  if (LONG error = writeLock.Acquire(m_path); error != ERROR_SUCCESS) return error;
  if (LONG error = Refresh(true); error != ERROR_SUCCESS) return error;
  bool changed = false;
  LONG result = change(*m_root, changed);
  if (result != ERROR_SUCCESS || !changed) return result;
  if (LONG error = Save(); error != ERROR_SUCCESS) {
    Forget();  // the tree holds a change the file does not: read the file again next time
    return error;
  }
  return ERROR_SUCCESS;
}

LONG Hive::Refresh(bool haveLock) {
  std::string path = RegistryFolder() + "/" + m_stem + ".hive";
  if (path != m_path) {
    Forget();
    m_path = path;
  }
  // Another process may replace the file between our look and our read, or find it corrupt at the same
  // moment; each round either settles or sees a newer file.
  for (int attempt = 0; attempt < 8; ++attempt) {
    LONG error = ERROR_SUCCESS;
    switch (LoadFromDisk(haveLock, error)) {
      case Load::Ready: return ERROR_SUCCESS;
      case Load::Failed: return error;
      case Load::Retry: break;
    }
  }
  return ERROR_REGISTRY_IO_FAILED;
}

Hive::Load Hive::LoadFromDisk(bool haveLock, LONG& error) {
  struct stat st;
  if (::stat(m_path.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      error = ErrorFromErrno(errno);
      return Load::Failed;
    }
    if (!m_loaded || m_fileFd >= 0) {
      Forget();
      m_root = std::make_unique<Key>();
      m_loaded = true;
    }
    return Load::Ready;
  }
  if (m_loaded && m_fileFd >= 0 && IdentityOf(st) == m_identity) return Load::Ready;

  int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Load::Retry;  // replaced or set aside just now
    error = ErrorFromErrno(errno);
    return Load::Failed;
  }
  std::vector<BYTE> bytes;
  if (::fstat(fd, &st) != 0 || !ReadAll(fd, bytes)) {
    error = ErrorFromErrno(errno);
    ::close(fd);
    return Load::Failed;
  }
  Identity identity = IdentityOf(st);
  std::string reason;
  auto root = ParseHive(bytes, reason);
  if (!root) {
    ::close(fd);
    if (!SetAside(identity, reason, haveLock)) return Load::Retry;
    Forget();
    m_root = std::make_unique<Key>();
    m_loaded = true;
    return Load::Ready;
  }
  Forget();
  m_root = std::move(root);
  m_fileFd = fd;
  m_identity = identity;
  m_loaded = true;
  return Load::Ready;
}

// Moves a corrupt hive file out of the way so that nothing overwrites it. False when the file on disk is no
// longer the corrupt one (another process replaced or moved it first).
bool Hive::SetAside(const Identity& corrupt, const std::string& reason, bool haveLock) {
  WriteLock writeLock;
  if (!haveLock && writeLock.Acquire(m_path) != ERROR_SUCCESS) return false;
  struct stat st;
  if (::stat(m_path.c_str(), &st) != 0 || IdentityOf(st) != corrupt) return false;
  std::string aside = AsideName(m_path);
  if (::rename(m_path.c_str(), aside.c_str()) != 0) return false;
  std::fprintf(stderr, "registry: hive %s is corrupt (%s); kept as %s, starting with an empty hive\n",
               m_path.c_str(), reason.c_str(), aside.c_str());
  std::lock_guard lock(CorruptMutex());
  LastCorrupt() = aside;
  return true;
}

LONG Hive::Save() {
  std::vector<BYTE> bytes = SerializeHive(*m_root);
  // Same folder, so the rename is atomic: readers see the old hive or the new one, never half.
  std::string temp = m_path + ".tmp-XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return ErrorFromErrno(errno);
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0 || ::rename(temp.c_str(), m_path.c_str()) != 0) {
    LONG error = ErrorFromErrno(errno);
    ::close(fd);
    ::unlink(temp.c_str());
    return error;
  }
  std::string folder = std::filesystem::path(m_path).parent_path().string();
  if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);  // makes the rename itself durable
    ::close(dir);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    Forget();
    return ERROR_SUCCESS;  // written; the next call reads it back
  }
  if (m_fileFd >= 0) ::close(m_fileFd);
  m_fileFd = fd;
  m_identity = IdentityOf(st);
  return ERROR_SUCCESS;
}

Hive& HiveFor(HiveId id) {
  // Never destroyed: handles may be used while the process exits.
  static Hive* hives[] = {new Hive("HKCR"), new Hive("HKCU"), new Hive("HKLM"), new Hive("HKU"),
                          new Hive("HKCC")};
  return *hives[static_cast<int>(id)];
}

}  // namespace platform::registry

namespace platform {

std::string RegistryLastCorruptFile() {
  std::lock_guard lock(registry::CorruptMutex());
  return registry::LastCorrupt();
}

}  // namespace platform
