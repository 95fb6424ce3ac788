// io_object.h - kernel objects that carry bytes (pipe ends here; files may answer it too), so reading,
// writing and handing a handle to a child process work the same for all of them.
#pragma once

#include "kernel/kernel_object.h"

namespace platform {

class IoObject : public KernelObject {
 public:
  // Both block like their Windows counterparts and set the Windows last error when they fail.
  virtual bool Read(void* buffer, DWORD size, DWORD* read) = 0;
  virtual bool Write(const void* buffer, DWORD size, DWORD* written) = 0;
  // The host descriptor a child process receives when this object is one of its standard streams.
  virtual int HostDescriptor() const = 0;
};

}  // namespace platform
