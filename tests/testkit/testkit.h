// testkit.h - fixtures every test program shares.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

// A fresh temporary folder, removed with everything in it when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// Runs the program of that name in the folder of the running test program, with the arguments, its output
// and errors going to the given files; waits for it. Its exit code, or -1 when it could not run or was killed.
int RunProgramBesideTests(const std::string& name, const std::vector<std::string>& arguments,
                          const std::filesystem::path& output, const std::filesystem::path& errors);
// Starts it the same way without waiting: its process id, or -1.
int StartProgramBesideTests(const std::string& name, const std::vector<std::string>& arguments,
                            const std::filesystem::path& output, const std::filesystem::path& errors);

// Calls operation n of an object by its place in the table of operations, as callers in other modules do:
// this checks the numbering, not just the names.
template <typename Result, typename... Args>
Result CallSlot(void* object, int slot, Args... args) {
  using Function = Result (*)(void*, Args...);
  auto** table = *static_cast<void***>(object);
  return reinterpret_cast<Function>(table[slot])(object, args...);
}

// Closes a HANDLE when it goes; Get() lends it, Release() closes it now.
class ScopedHandle {
 public:
  explicit ScopedHandle(void* handle = nullptr) : m_handle(handle) {}
  ~ScopedHandle() { Release(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  void* Get() const { return m_handle; }
  bool IsValid() const;
  void Release();

 private:
  void* m_handle;
};

// Each test gets its own ORVANTA_HOME, so nothing it writes touches the user's data or another test, and
// ShellExecuteW only records what it is asked to open.
class Sandbox : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  const std::filesystem::path& Home() const { return m_home->Path(); }

 private:
  std::unique_ptr<TempFolder> m_home;
  std::string m_savedHome;
  bool m_hadHome = false;
};

// A sandbox with a drive of its own: T: maps to a fresh folder for the test, the temporary folder (TMPDIR,
// so GetTempPathW) lies inside it, and the current directory and the map are restored afterwards.
class DriveSandbox : public Sandbox {
 protected:
  static constexpr char16_t kLetter = u'T';

  void SetUp() override;
  void TearDown() override;
  // The root of the drive, u"T:\\".
  std::u16string Drive() const;
  // The Windows path of a name below the root: Path(u"a\\b.txt") is u"T:\\a\\b.txt".
  std::u16string Path(std::u16string_view relative) const;
  // The host folder behind the drive.
  const std::filesystem::path& HostPath() const { return m_drive->Path(); }
  // Makes or reads a file on the host directly, to set up and check what the layer did.
  void MakeFile(const std::filesystem::path& relative, std::string_view contents) const;
  std::string HostContents(const std::filesystem::path& relative) const;

 private:
  std::unique_ptr<TempFolder> m_drive;
  std::u16string m_savedCurrent;
  std::string m_savedTemp;
  bool m_hadTemp = false;
};

// Every line of a list box, in its order.
std::vector<std::u16string> ListBoxLines(HWND list);

}  // namespace testkit
