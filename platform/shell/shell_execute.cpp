// shell_execute.cpp - ShellExecuteW: every request is recorded; the opener then hands it to the host (xdg-open
// when the host has it). Tests read the record and set an opener that opens nothing.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "kernel/host_names.h"
#include "win/error.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/shell.h"
#include "win/text.h"

extern char** environ;

namespace platform {
namespace {

struct ShellState {
  std::mutex mutex;
  std::vector<ShellRequest> requests;
  ShellOpener opener;  // null: the default
};

ShellState& State() {
  static auto* state = new ShellState;
  return *state;
}

// What xdg-open should open: a URL as it is, a Windows path as its host path, "explorer.exe" as the folder
// its parameters name ("/select, C:\a\b.txt" opens C:\a).
std::string HostTarget(const ShellRequest& request) {
  std::u16string target = request.file;
  if (text::EqualNoCase(target, u"explorer.exe") || text::EqualNoCase(target, u"explorer")) {
    target = request.parameters;
    bool select = target.size() >= 7 && text::EqualNoCase(target.substr(0, 7), u"/select");
    if (select) {
      target = target.substr(target.find(u',') == std::u16string::npos ? 7 : target.find(u',') + 1);
      while (!target.empty() && target.front() == u' ') target.erase(0, 1);
      size_t slash = target.rfind(u'\\');
      if (slash != std::u16string::npos) target = target.substr(0, slash + 1);
    }
  }
  if (target.find(u"://") != std::u16string::npos) return text::ToUtf8(target);
  std::string host;
  return ToHostPath(target, host) ? host : std::string();
}

bool OpenOnHost(const ShellRequest& request) {
  static const std::string opener = platform::SearchProgram("xdg-open");
  if (opener.empty()) return true;  // nothing opens documents here: the record is all there is
  std::string target = HostTarget(request);
  if (target.empty()) return false;
  char* argv[] = {const_cast<char*>(opener.c_str()), target.data(), nullptr};
  // Started from a child that exits at once: the opener may run as long as it likes without blocking this
  // thread, and leaves no zombie. Between fork and exec only async-signal-safe calls are made.
  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    if (::fork() == 0) {
      ::execve(opener.c_str(), argv, environ);
      ::_exit(127);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool LooksLikePath(std::u16string_view file) { return file.find_first_of(u"\\/:") != std::u16string_view::npos; }

}  // namespace

void SetShellOpener(ShellOpener opener) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.opener = std::move(opener);
}

std::vector<ShellRequest> ShellRequests() {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  return state.requests;
}

void ClearShellRequests() {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.requests.clear();
}

}  // namespace platform

WINBASEAPI HINSTANCE WINAPI ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                                          INT show) {
  auto result = [](intptr_t code) { return reinterpret_cast<HINSTANCE>(code); };
  if (!file || !*file) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return result(SE_ERR_FNF);
  }
  platform::ShellRequest request{std::u16string(text::View(verb)), std::u16string(text::View(file)),
                                 std::u16string(text::View(parameters)), std::u16string(text::View(directory)), show};
  // A document named by its path must be there; a URL or a program name is for the host to find.
  bool url = request.file.find(u"://") != std::u16string::npos;
  if (!url && platform::LooksLikePath(request.file)) {
    std::u16string full = request.file;
    if (!request.directory.empty() && full.find(u':') == std::u16string::npos)
      full = request.directory + (request.directory.back() == u'\\' ? u"" : u"\\") + full;
    if (GetFileAttributesW(full.c_str()) == INVALID_FILE_ATTRIBUTES) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return result(SE_ERR_FNF);
    }
  }
  platform::ShellOpener opener;
  {
    auto& state = platform::State();
    std::lock_guard lock(state.mutex);
    state.requests.push_back(request);
    opener = state.opener;
  }
  bool opened = opener ? opener(request) : platform::OpenOnHost(request);
  if (!opened) {
    SetLastError(ERROR_NO_ASSOCIATION);
    return result(SE_ERR_NOASSOC);
  }
  return result(42);  // anything above 32 means success
}
