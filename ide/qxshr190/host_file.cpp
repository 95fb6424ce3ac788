// host_file.cpp - files opened by these services, named by HANDLEs of the platform's handle table.
#include "host_file.h"

#include <errno.h>
#include <unistd.h>

#include <windows.h>

namespace shr {

// Carries out whole reads, whole writes and relative seeks on a descriptor that the object owns
// and closes when it is destroyed. Registering wraps a descriptor in a shared object behind a
// handle, and lookup gives back a shared reference to it.
HostFile::~HostFile() { ::close(m_fd); }

long HostFile::Read(void* buffer, size_t bytes) {
  size_t done = 0;
  while (done < bytes) {
    ssize_t n = ::read(m_fd, static_cast<char*>(buffer) + done, bytes - done);
    // A signal interrupted the call before any byte moved, so it is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      platform::SetLastErrorFromErrno(errno);
      return -1;
    }
    // End of file: a count below the request means this, since an error returns -1 even after
    // earlier bytes were read.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<long>(done);
}

bool HostFile::Write(const void* data, size_t bytes) {
  size_t done = 0;
  while (done < bytes) {
    ssize_t n = ::write(m_fd, static_cast<const char*>(data) + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes no bytes sets no errno, so it is reported as a full disk instead of
      // looping forever.
      platform::SetLastErrorFromErrno(n < 0 ? errno : ENOSPC);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

long long HostFile::Seek(long long distance) {
  off_t at = ::lseek(m_fd, distance, SEEK_CUR);
  if (at < 0) platform::SetLastErrorFromErrno(errno);
  return at;
}

long long HostFile::Position() const { return ::lseek(m_fd, 0, SEEK_CUR); }

HANDLE RegisterHostFile(int fd) { return platform::RegisterHandle(std::make_shared<HostFile>(fd)); }

std::shared_ptr<HostFile> LookupHostFile(HANDLE handle) { return platform::LookupHandleAs<HostFile>(handle); }

}  // namespace shr
