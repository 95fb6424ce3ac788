// errors.h - the last failure of each thread, and the one place libgit2's errors are taken over.
#pragma once

#include <string>

namespace gitclient {

struct Failure {
  int code = 0;
  std::string text;
};

// Records a failure whose reason is known here and returns its code.
int Fail(int code, std::string text);
// Records libgit2's own text for one of its failures and returns the code.
int FailFromGit(int code);
// The last failure recorded on this thread.
const Failure& LastFailure();

// Copies text into a caller's buffer of size bytes with its terminator. When it does not fit the buffer is
// left empty and GIT_EBUFS is recorded: a cut-off path or password is worse than none.
int CopyOut(const std::string& text, char* buffer, int size);

}  // namespace gitclient
