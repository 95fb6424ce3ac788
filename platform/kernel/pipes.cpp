// pipes.cpp - anonymous pipes: two handles over the two ends of a host pipe.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "kernel/io_object.h"
#include "win/error.h"
#include "win/process.h"

namespace {

// Writing to a pipe nobody reads raises SIGPIPE, which would end the whole program. The signal is held
// back in this thread while writing and, when the write caused it, taken away again.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&m_pipe);
    sigaddset(&m_pipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &m_pipe, &m_saved);
    sigset_t pending;
    ::sigpending(&pending);
    m_wasPending = sigismember(&pending, SIGPIPE);
  }
  ~SigpipeHeld() {
    if (m_raised && !m_wasPending) {
      timespec noWait{};
      ::sigtimedwait(&m_pipe, nullptr, &noWait);
    }
    ::pthread_sigmask(SIG_SETMASK, &m_saved, nullptr);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;
  void Raised() { m_raised = true; }

 private:
  sigset_t m_pipe;
  sigset_t m_saved;
  bool m_wasPending = false;
  bool m_raised = false;
};

class PipeEnd : public platform::IoObject {
 public:
  PipeEnd(int fd, bool reading) : m_fd(fd), m_reading(reading) {}
  ~PipeEnd() override { ::close(m_fd); }

  bool Read(void* buffer, DWORD size, DWORD* read) override {
    *read = 0;
    if (!m_reading) return Fail(ERROR_ACCESS_DENIED);
    if (size == 0) return true;
    ssize_t n;
    while ((n = ::read(m_fd, buffer, size)) < 0 && errno == EINTR) {
    }
    if (n < 0) return Fail(platform::ErrorFromErrno(errno));
    if (n == 0) return Fail(ERROR_BROKEN_PIPE);  // every writer has gone
    *read = static_cast<DWORD>(n);
    return true;
  }

  bool Write(const void* buffer, DWORD size, DWORD* written) override {
    *written = 0;
    if (m_reading) return Fail(ERROR_ACCESS_DENIED);
    SigpipeHeld held;
    const char* bytes = static_cast<const char*>(buffer);
    while (*written < size) {
      ssize_t n = ::write(m_fd, bytes + *written, size - *written);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EPIPE) {
        held.Raised();
        return Fail(ERROR_NO_DATA);
      }
      if (n < 0) return Fail(platform::ErrorFromErrno(errno));
      *written += static_cast<DWORD>(n);
    }
    return true;
  }

  int HostDescriptor() const override { return m_fd; }

 private:
  static bool Fail(DWORD error) {
    SetLastError(error);
    return false;
  }

  int m_fd;
  bool m_reading;
};

}  // namespace

WINBASEAPI BOOL WINAPI CreatePipe(PHANDLE readPipe, PHANDLE writePipe, LPSECURITY_ATTRIBUTES, DWORD) {
  if (!readPipe || !writePipe) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int fds[2];
  // Close-on-exec: only the ends handed to a child as its standard streams may reach it, or a reader
  // would never see the end of the data.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    platform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  *readPipe = platform::RegisterHandle(std::make_shared<PipeEnd>(fds[0], true));
  *writePipe = platform::RegisterHandle(std::make_shared<PipeEnd>(fds[1], false));
  return TRUE;
}
