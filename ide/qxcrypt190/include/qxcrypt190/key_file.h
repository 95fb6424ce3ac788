// key_file.h - a per-user secret kept in a file of the platform's data folder that only its owner reads.
// Shared as source by the cipher library and the Git client library, which keep their keys the same way.
#pragma once

#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "win/paths.h"

namespace qxcrypt {

namespace key_file_detail {

inline bool ReadExactly(int fd, uint8_t* data, size_t size) {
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

inline bool WriteExactly(int fd, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

inline bool ReadKeyFile(const std::string& path, uint8_t* key, size_t size) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Nobody but the owner may read the secret; tighten a file that someone loosened.
  if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) ::fchmod(fd, 0600);
  bool ok = ReadExactly(fd, key, size);
  ::close(fd);
  return ok;
}

// Writes a fresh key beside the final name and links it into place, so that two processes starting at
// once agree on one key (the loser of the link reads the winner's) and nobody reads half a key.
inline bool CreateKeyFile(const std::string& folder, const std::string& path, uint8_t* key, size_t size) {
  if (RAND_bytes(key, static_cast<int>(size)) != 1) return false;
  std::string temp = folder + "/.key.XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool written = ::fchmod(fd, 0600) == 0 && WriteExactly(fd, key, size) && ::fsync(fd) == 0;
  ::close(fd);
  bool linked = written && ::link(temp.c_str(), path.c_str()) == 0;
  int linkError = errno;
  ::unlink(temp.c_str());
  if (linked) return true;
  return written && linkError == EEXIST && ReadKeyFile(path, key, size);
}

}  // namespace key_file_detail

// Reads the key of `size` bytes from the file `name` in the platform's data folder, creating it (mode 0600)
// on first use. False when the folder cannot be written or an existing file is not such a key, which is
// never replaced.
inline bool LoadKeyFile(const char* name, uint8_t* key, size_t size) {
  const std::string folder = platform::DataFolder();
  const std::string path = folder + "/" + name;
  if (key_file_detail::ReadKeyFile(path, key, size)) return true;
  if (::access(path.c_str(), F_OK) == 0) return false;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return false;
  return key_file_detail::CreateKeyFile(folder, path, key, size);
}

}  // namespace qxcrypt
