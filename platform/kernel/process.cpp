// process.cpp - child processes: finding the host program, starting it without a shell, waiting for it.
#include "win/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "kernel/host_names.h"
#include "kernel/io_object.h"
#include "kernel/task_object.h"
#include "win/error.h"
#include "win/paths.h"
#include "win/text.h"

extern char** environ;

using platform::TaskObject;
using platform::WaitHub;

namespace {

// The code reported for a child that something else in this program reaped first.
constexpr DWORD kExitCodeLost = 0xFFFFFFFFu;

class ProcessObject : public TaskObject {
 public:
  explicit ProcessObject(pid_t pid) : m_pid(pid) {}
  bool HasEnded() const override { return m_ended; }
  DWORD ExitCode() const override { return m_ended ? m_exitCode : STILL_ACTIVE; }
  bool IsProcess() const override { return true; }

  pid_t Pid() const { return m_pid; }
  void WaitAndReap();
  bool Kill(DWORD exitCode);

 private:
  pid_t m_pid;
  // The child stays a zombie until reaped under this lock, so its pid cannot name another process
  // while TerminateProcess signals it.
  std::mutex m_reapLock;
  bool m_reaped = false;
  bool m_killed = false;
  DWORD m_killCode = 0;
  // Guarded by the wait hub's lock.
  bool m_ended = false;
  DWORD m_exitCode = 0;
};

// The children started here, by pid, for OpenProcess.
struct Children {
  std::mutex mutex;
  std::map<pid_t, std::weak_ptr<ProcessObject>> byPid;
};

Children& LiveChildren() {
  static auto* children = new Children;
  return *children;
}

void ProcessObject::WaitAndReap() {
  siginfo_t info;
  while (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  DWORD code;
  {
    std::lock_guard lock(m_reapLock);
    int status = 0;
    pid_t reaped;
    while ((reaped = ::waitpid(m_pid, &status, 0)) < 0 && errno == EINTR) {
    }
    m_reaped = true;
    if (reaped < 0)
      code = kExitCodeLost;
    else if (WIFEXITED(status))
      code = static_cast<DWORD>(WEXITSTATUS(status));
    else if (m_killed)
      code = m_killCode;
    else
      code = 128 + static_cast<DWORD>(WTERMSIG(status));  // a signal ended it, as a shell reports it
  }
  {
    std::lock_guard lock(LiveChildren().mutex);
    LiveChildren().byPid.erase(m_pid);
  }
  {
    std::lock_guard lock(WaitHub::Mutex());
    m_exitCode = code;
    m_ended = true;
  }
  WaitHub::NotifyAll();
}

bool ProcessObject::Kill(DWORD exitCode) {
  std::lock_guard lock(m_reapLock);
  if (m_reaped) return false;
  if (!m_killed) m_killCode = exitCode;
  m_killed = true;
  ::kill(m_pid, SIGKILL);
  return true;
}

// The main thread of a child: it ends with the process.
class ChildMainThread : public TaskObject {
 public:
  explicit ChildMainThread(std::shared_ptr<ProcessObject> process) : m_process(std::move(process)) {}
  bool HasEnded() const override { return m_process->HasEnded(); }
  DWORD ExitCode() const override { return m_process->ExitCode(); }
  bool IsProcess() const override { return false; }

 private:
  std::shared_ptr<ProcessObject> m_process;
};

// This process, as OpenProcess gives it: it never ends while anyone can look.
class OwnProcess : public TaskObject {
 public:
  bool HasEnded() const override { return false; }
  DWORD ExitCode() const override { return STILL_ACTIVE; }
  bool IsProcess() const override { return true; }
};

bool IsProgramFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool IsFolder(std::u16string_view windowsPath, std::string& hostPath) {
  struct stat st;
  return platform::ToHostPath(windowsPath, hostPath) && ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Why a program path names no program: its folder is missing (ERROR_PATH_NOT_FOUND), it is there but may
// not be run, as a folder or a file without the right to execute it (ERROR_ACCESS_DENIED), or it is not
// there (ERROR_FILE_NOT_FOUND).
DWORD ProgramPathError(const std::string& hostPath) {
  struct stat st;
  if (::stat(hostPath.c_str(), &st) == 0) return ERROR_ACCESS_DENIED;
  const size_t slash = hostPath.rfind('/');
  const std::string folder = slash == std::string::npos || slash == 0 ? std::string("/") : hostPath.substr(0, slash);
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
  return ERROR_FILE_NOT_FOUND;
}

// The host program a Windows program name stands for; empty when there is none, with the reason.
std::string FindProgram(std::u16string_view name, DWORD& error) {
  error = ERROR_FILE_NOT_FOUND;
  bool isExe = platform::EndsWithNoCase(name, u".exe");
  if (platform::HasFolder(name)) {
    std::string hostPath;
    if (!platform::ToHostPath(name, hostPath)) {
      error = GetLastError() == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : GetLastError();
    } else {
      if (IsProgramFile(hostPath)) return hostPath;
      if (isExe && IsProgramFile(hostPath.substr(0, hostPath.size() - 4))) return hostPath.substr(0, hostPath.size() - 4);
      error = ProgramPathError(hostPath);
    }
    if (!isExe) return {};
  }
  std::u16string_view base = platform::BaseName(name);
  if (isExe) base.remove_suffix(4);
  std::string found = base.empty() ? std::string() : platform::SearchProgram(text::ToUtf8(base));
  return found;
}

// The environment the child gets: the given one or this process's, with the drive map handed down.
std::vector<std::string> ChildEnvironment(std::vector<std::string> given, bool haveGiven) {
  if (!haveGiven)
    for (char** entry = environ; entry && *entry; ++entry) given.emplace_back(*entry);
  const std::string prefix = std::string(platform::kDriveMapVariable) + "=";
  std::erase_if(given, [&](const std::string& entry) { return entry.starts_with(prefix); });
  given.push_back(prefix + platform::HandedDriveMap());
  return given;
}

// "NAME=value" entries of a Windows environment block (UTF-16 or ANSI), which ends with an empty entry.
// Entries whose name starts with "=" are per-drive folders of the Windows shell and mean nothing here.
std::vector<std::string> ReadEnvironmentBlock(const void* block, bool unicode) {
  std::vector<std::string> entries;
  if (unicode) {
    for (auto* p = static_cast<const char16_t*>(block); *p; p += text::Length(p) + 1)
      if (*p != u'=') entries.push_back(text::ToUtf8(p));
  } else {
    for (auto* p = static_cast<const char*>(block); *p; p += std::char_traits<char>::length(p) + 1)
      if (*p != '=') entries.push_back(text::ToUtf8(text::FromAnsi(p)));
  }
  return entries;
}

std::vector<char*> PointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

DWORD SpawnError(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    default: return platform::ErrorFromErrno(error);
  }
}

// Everything posix_spawn needs, released on every path.
class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&m_actions);
    ::posix_spawnattr_init(&m_attributes);
    // The child starts with default signal handling and nothing blocked, whatever this thread has.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    ::posix_spawnattr_setsigdefault(&m_attributes, &all);
    ::posix_spawnattr_setsigmask(&m_attributes, &none);
    ::posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&m_actions);
    ::posix_spawnattr_destroy(&m_attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // A missing handle gives the child an empty stream, as a process without that handle has.
  bool SetStream(int fd, HANDLE handle) {
    if (!handle || handle == INVALID_HANDLE_VALUE)
      return ::posix_spawn_file_actions_addopen(&m_actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0) == 0;
    auto stream = platform::LookupHandleAs<platform::IoObject>(handle);
    if (!stream) return false;
    m_streams.push_back(stream);
    return ::posix_spawn_file_actions_adddup2(&m_actions, stream->HostDescriptor(), fd) == 0;
  }
  void SetFolder(const std::string& folder) { ::posix_spawn_file_actions_addchdir_np(&m_actions, folder.c_str()); }

  int Spawn(pid_t* pid, const std::string& program, std::vector<std::string>& arguments,
            std::vector<std::string>* environment) {
    auto argv = PointersTo(arguments);
    auto envp = environment ? PointersTo(*environment) : std::vector<char*>();
    return ::posix_spawn(pid, program.c_str(), &m_actions, &m_attributes, argv.data(),
                         environment ? envp.data() : environ);
  }

 private:
  posix_spawn_file_actions_t m_actions;
  posix_spawnattr_t m_attributes;
  std::vector<std::shared_ptr<platform::IoObject>> m_streams;  // their descriptors stay open until spawned
};

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

namespace platform {

std::string SearchProgram(const std::string& name) {
  std::vector<std::string> folders{platform::ProgramFolder()};
  const char* path = std::getenv("PATH");
  std::string list = path ? path : "/usr/local/bin:/usr/bin:/bin";
  for (size_t start = 0; start <= list.size();) {
    size_t end = std::min(list.find(':', start), list.size());
    folders.push_back(end > start ? list.substr(start, end - start) : ".");
    start = end + 1;
  }
  for (const auto& folder : folders) {
    std::string found = platform::FindInFolder(folder, name);
    if (!found.empty() && IsProgramFile(found)) return found;
  }
  return {};
}

}  // namespace platform

WINBASEAPI BOOL WINAPI CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES,
                                      LPSECURITY_ATTRIBUTES, BOOL, DWORD flags, LPVOID environment,
                                      LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                                      LPPROCESS_INFORMATION processInformation) {
  if (!startupInfo || !processInformation) return Fail(ERROR_INVALID_PARAMETER);
  // A host process cannot be held before its first instruction: refuse rather than let it run.
  if (flags & CREATE_SUSPENDED) return Fail(ERROR_NOT_SUPPORTED);
  std::vector<std::u16string> arguments = platform::SplitCommandLine(text::View(commandLine));
  if (arguments.empty() && applicationName) arguments.push_back(applicationName);
  if (arguments.empty() || (applicationName ? !*applicationName : arguments[0].empty()))
    return Fail(ERROR_INVALID_PARAMETER);
  DWORD notFound = ERROR_FILE_NOT_FOUND;
  std::string program = FindProgram(applicationName ? std::u16string_view(applicationName) : arguments[0], notFound);
  if (program.empty()) return Fail(notFound);

  SpawnSetup setup;
  // The child starts in the folder asked for, else in this process's current directory, as on Windows
  // (or, should that one have gone, where the host has this process).
  std::string folder;
  if (currentDirectory && !IsFolder(currentDirectory, folder)) return Fail(ERROR_DIRECTORY);
  if (currentDirectory || IsFolder(platform::CurrentDirectory(), folder)) setup.SetFolder(folder);
  if (startupInfo->dwFlags & STARTF_USESTDHANDLES) {
    if (!setup.SetStream(0, startupInfo->hStdInput) || !setup.SetStream(1, startupInfo->hStdOutput) ||
        !setup.SetStream(2, startupInfo->hStdError))
      return Fail(ERROR_INVALID_HANDLE);
  }
  std::vector<std::string> hostArguments;
  for (const auto& a : arguments) hostArguments.push_back(text::ToUtf8(a));
  std::vector<std::string> hostEnvironment = ChildEnvironment(
      environment ? ReadEnvironmentBlock(environment, (flags & CREATE_UNICODE_ENVIRONMENT) != 0)
                  : std::vector<std::string>(),
      environment != nullptr);

  pid_t pid = 0;
  // posix_spawn reports a failed exec itself, so a program that cannot start is an error here.
  if (int error = setup.Spawn(&pid, program, hostArguments, &hostEnvironment))
    return Fail(SpawnError(error));

  auto process = std::make_shared<ProcessObject>(pid);
  {
    std::lock_guard lock(LiveChildren().mutex);
    LiveChildren().byPid[pid] = process;
  }
  try {
    std::thread([process] { process->WaitAndReap(); }).detach();
  } catch (const std::system_error&) {
    // Nothing could ever tell that child's end: stop it rather than leave an unwaitable process.
    process->Kill(1);
    process->WaitAndReap();
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  processInformation->hProcess = platform::RegisterHandle(process);
  processInformation->hThread = platform::RegisterHandle(std::make_shared<ChildMainThread>(process));
  processInformation->dwProcessId = static_cast<DWORD>(pid);
  processInformation->dwThreadId = static_cast<DWORD>(pid);  // a process's main thread has its id
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  return platform::QueryExitCode(process, true, exitCode) ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI TerminateProcess(HANDLE handle, UINT exitCode) {
  auto process = platform::LookupHandleAs<ProcessObject>(handle);
  if (!process) return FALSE;
  if (!process->Kill(exitCode)) return Fail(ERROR_ACCESS_DENIED);  // it has already ended
  return TRUE;
}

WINBASEAPI HANDLE WINAPI OpenProcess(DWORD, BOOL, DWORD processId) {
  if (processId == GetCurrentProcessId()) return platform::RegisterHandle(std::make_shared<OwnProcess>());
  std::shared_ptr<ProcessObject> child;
  {
    std::lock_guard lock(LiveChildren().mutex);
    auto it = LiveChildren().byPid.find(static_cast<pid_t>(processId));
    if (it != LiveChildren().byPid.end()) child = it->second.lock();
  }
  if (child) return platform::RegisterHandle(child);
  bool exists = processId != 0 && (::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM);
  SetLastError(exists ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
  return nullptr;
}
