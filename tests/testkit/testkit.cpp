// testkit.cpp - temporary folders and the per-test sandbox.
#include "testkit/testkit.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

// Gives tests temporary folders, child programs and fixtures that redirect process-wide state and
// put it back. Sandbox swaps ORVANTA_HOME for a fresh folder; DriveSandbox builds on it with a
// mapped drive, TMPDIR and the current directory. Each TearDown restores the environment before
// deleting the folder it pointed to. As this state belongs to the whole process, tests using these
// fixtures cannot run in parallel threads.
extern char** environ;

namespace testkit {

TempFolder::TempFolder() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0;; ++attempt) {
    auto candidate = base / ("orvanta-test-" + std::to_string(rd()) + "-" + std::to_string(attempt));
    std::error_code ec;
    // True only when this call made the folder, so a name that already exists is not taken over
    // and another is drawn.
    if (std::filesystem::create_directory(candidate, ec)) {
      m_path = candidate;
      return;
    }
  }
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

int StartProgramBesideTests(const std::string& name, const std::vector<std::string>& arguments,
                            const std::filesystem::path& output, const std::filesystem::path& errors) {
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of words, so words must be complete before this loop:
  // growing it later could move them.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = 0;
  int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns an error number instead of setting errno, so any value but 0 means no
  // child was started.
  return spawned == 0 ? child : -1;
}

int RunProgramBesideTests(const std::string& name, const std::vector<std::string>& arguments,
                          const std::filesystem::path& output, const std::filesystem::path& errors) {
  pid_t child = StartProgramBesideTests(name, arguments, output, errors);
  if (child < 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Win32 calls signal failure in two ways: CreateFileW returns INVALID_HANDLE_VALUE, CreateEventW
// returns null. Neither may reach CloseHandle.
bool ScopedHandle::IsValid() const { return m_handle && m_handle != INVALID_HANDLE_VALUE; }

void ScopedHandle::Release() {
  if (IsValid()) CloseHandle(m_handle);
  // Clearing the handle makes a second Release, such as the destructor's, do nothing.
  m_handle = nullptr;
}

void Sandbox::SetUp() {
  m_home = std::make_unique<TempFolder>();
  if (const char* old = std::getenv("ORVANTA_HOME")) {
    m_hadHome = true;
    // Copied into a string because the setenv that follows may invalidate the pointer from getenv.
    m_savedHome = old;
  }
  ::setenv("ORVANTA_HOME", m_home->Path().c_str(), 1);
  // Documents a test asks the shell to open are recorded, never opened on the machine running the tests.
  platform::SetShellOpener([](const platform::ShellRequest&) { return true; });
  platform::ClearShellRequests();
}

void Sandbox::TearDown() {
  if (m_hadHome)
    ::setenv("ORVANTA_HOME", m_savedHome.c_str(), 1);
  else
    ::unsetenv("ORVANTA_HOME");
  m_home.reset();
}

void DriveSandbox::SetUp() {
  // The base goes first, so the drive is mapped with ORVANTA_HOME already set; TearDown undoes the
  // two in reverse.
  Sandbox::SetUp();
  m_drive = std::make_unique<TempFolder>();
  platform::MapDrive(kLetter, m_drive->Path().string());
  // Asked with size 0, the call returns the length needed including the terminating null, so "C:\"
  // takes 4 units.
  std::vector<WCHAR> current(GetCurrentDirectoryW(0, nullptr));
  GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data());
  m_savedCurrent = current.data();
  if (const char* old = std::getenv("TMPDIR")) {
    m_hadTemp = true;
    m_savedTemp = old;
  }
  // The folder must exist because temp_directory_path, which TempFolder uses, rejects a TMPDIR
  // that is not a directory.
  std::filesystem::create_directory(m_drive->Path() / "temp");
  ::setenv("TMPDIR", (m_drive->Path() / "temp").c_str(), 1);
}

void DriveSandbox::TearDown() {
  // The test may have changed into its drive, so the current directory leaves it before the drive
  // is unmapped and its folder deleted.
  SetCurrentDirectoryW(m_savedCurrent.c_str());
  if (m_hadTemp)
    ::setenv("TMPDIR", m_savedTemp.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  platform::UnmapDrive(kLetter);
  m_drive.reset();
  Sandbox::TearDown();
}

std::u16string DriveSandbox::Drive() const { return std::u16string{kLetter, u':', u'\\'}; }

std::u16string DriveSandbox::Path(std::u16string_view relative) const { return Drive() + std::u16string(relative); }

void DriveSandbox::MakeFile(const std::filesystem::path& relative, std::string_view contents) const {
  // An absolute path would replace the drive's folder here instead of being added to it, so
  // callers pass relative ones.
  auto path = m_drive->Path() / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << contents;
}

std::string DriveSandbox::HostContents(const std::filesystem::path& relative) const {
  // A file that cannot be opened reads as an empty string, just like an empty file.
  std::ifstream in(m_drive->Path() / relative, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::u16string> ListBoxLines(HWND list) {
  std::vector<std::u16string> lines;
  LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // LB_GETTEXTLEN leaves out the terminating null that LB_GETTEXT writes: for "abc" the string
    // holds 3 units and the fourth lands on its own terminator.
    std::u16string line(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)), u'\0');
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()));
    lines.push_back(line);
  }
  return lines;
}

}  // namespace testkit
