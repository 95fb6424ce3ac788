// host_file.h - files opened by these services, named by HANDLEs of the platform's handle table.
//
// FIXME: the platform's own file handles (CreateFileW) are not there yet; until they are, the text-file
// services read and write only files that ShrOpenFile opened.
#pragma once

#include <memory>
#include <string>

#include "kernel/kernel_object.h"

namespace shr {

class HostFile final : public platform::KernelObject {
 public:
  explicit HostFile(int fd) : m_fd(fd) {}
  ~HostFile() override;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  // Whole reads and writes with the last error set on failure; Read returns the bytes read, -1 on failure.
  long Read(void* buffer, size_t bytes);
  bool Write(const void* data, size_t bytes);
  // Moves the position by a signed distance from where it is; -1 on failure.
  long long Seek(long long distance);
  long long Position() const;

 private:
  int m_fd;
};

// Adds an open descriptor to the handle table; the handle owns it from then on.
HANDLE RegisterHostFile(int fd);
// The file a handle names, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<HostFile> LookupHostFile(HANDLE handle);

}  // namespace shr
