// errors.cpp - per-thread failure texts.
#include "errors.h"

#include <git2.h>

#include <cstring>

namespace gitclient {

namespace {
// Per thread: task workers call the library while the user-interface thread may call it too.
thread_local Failure t_failure;
}  // namespace

int Fail(int code, std::string text) {
  t_failure.code = code;
  t_failure.text = std::move(text);
  return code;
}

int FailFromGit(int code) {
  const git_error* error = git_error_last();
  return Fail(code, error && error->message ? error->message : "unknown libgit2 failure");
}

const Failure& LastFailure() { return t_failure; }

int CopyOut(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0) return Fail(GIT_EINVALID, "no buffer for the text");
  buffer[0] = '\0';
  if (text.size() >= static_cast<size_t>(size))
    return Fail(GIT_EBUFS, "a text of " + std::to_string(text.size()) + " bytes does not fit a buffer of " +
                               std::to_string(size));
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 0;
}

}  // namespace gitclient
