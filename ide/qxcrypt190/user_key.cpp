// user_key.cpp - the per-user secret every encryption of this user is derived from.
#include "user_key.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/rand.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <windows.h>

namespace qxcrypt {
namespace {

constexpr char kKeyFileName[] = "qxcrypt190.key";

bool ReadAll(int fd, uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  uint8_t extra;
  return ::read(fd, &extra, 1) == 0;  // a key file holds the key and nothing more
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ReadKeyFile(const std::string& path, UserKey& key) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Nobody but the owner may read the secret; tighten a file that someone loosened.
  if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) ::fchmod(fd, 0600);
  bool ok = ReadAll(fd, key.data(), key.size());
  ::close(fd);
  return ok;
}

// Writes a fresh key beside the final name and links it into place, so that two processes starting at
// once agree on one key: the loser of the link reads the winner's.
bool CreateKeyFile(const std::string& folder, const std::string& path, UserKey& key) {
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) return false;
  std::string temp = folder + "/.qxcrypt190.key.XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool written = ::fchmod(fd, 0600) == 0 && WriteAll(fd, key.data(), key.size()) && ::fsync(fd) == 0;
  ::close(fd);
  bool linked = written && ::link(temp.c_str(), path.c_str()) == 0;
  ::unlink(temp.c_str());
  if (linked) return true;
  return written && errno == EEXIST && ReadKeyFile(path, key);
}

}  // namespace

bool LoadUserKey(UserKey& key) {
  const std::string folder = platform::DataFolder();
  const std::string path = folder + "/" + kKeyFileName;
  if (ReadKeyFile(path, key)) return true;
  if (::access(path.c_str(), F_OK) == 0) return false;  // present but not a key: never replace it
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return false;
  return CreateKeyFile(folder, path, key);
}

}  // namespace qxcrypt
