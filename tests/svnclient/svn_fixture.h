// svn_fixture.h - a real repository made by svnadmin on the test's own drive T:, and a session.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "svnclient.h"
#include "testkit/testkit.h"

namespace svntest {

// Notification numbers of the reports the tests look for.
inline constexpr uint32_t kAdd = 0;
inline constexpr uint32_t kRevert = 4;
inline constexpr uint32_t kResolved = 6;
inline constexpr uint32_t kUpdateDelete = 8;
inline constexpr uint32_t kUpdateAdd = 9;
inline constexpr uint32_t kUpdateUpdate = 10;
inline constexpr uint32_t kCommitModified = 15;
inline constexpr uint32_t kCommitAdded = 16;
inline constexpr uint32_t kCommitDeleted = 17;
inline constexpr uint32_t kCommitSendingContent = 19;
inline constexpr uint32_t kLocked = 21;
inline constexpr uint32_t kUnlocked = 22;
inline constexpr uint32_t kFailedLock = 23;
inline constexpr uint32_t kCommitFinalizing = 79;

// Everything a notification callback was told.
struct Report {
  std::u16string path;
  uint32_t action;
  int32_t kind;
  std::u16string owner;
  int32_t error;
  std::u16string message;
};

class Recorder {
 public:
  static void Callback(const char16_t* path, uint32_t action, int32_t kind, const char16_t* owner, int32_t error,
                       const char16_t* message, void* context);
  const std::vector<Report>& Reports() const { return m_reports; }
  // The first report of action for path, or null.
  const Report* Find(uint32_t action, const std::u16string& path) const;
  std::vector<uint32_t> Actions() const;

 private:
  std::vector<Report> m_reports;
};

class SvnTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A host path below the drive's folder, and the same place as the library's callers name it.
  std::filesystem::path Host(const std::string& relative) const { return HostPath() / relative; }
  std::u16string Win(const std::string& relative) const;
  // The repository's URL, or the URL of a path inside it.
  std::string Url(const std::string& inside = "") const;
  std::u16string WinUrl(const std::string& inside = "") const;

  // Runs the svn tool with a configuration folder inside the sandbox; the test fails unless it exits with 0.
  std::string Svn(const std::string& arguments) const;
  // Commits content to inside directly in the repository, through a scratch working copy.
  void CommitFromElsewhere(const std::string& inside, const std::string& content, const std::string& scratch);

  // Checks the repository out with the library into a folder of the drive.
  void CheckOutTo(const std::string& relative);
  // Adds and commits paths of a working copy with the library.
  void AddAndCommit(const std::vector<std::string>& relatives, const std::u16string& comment = u"add");
  int32_t WcStatus(const std::string& relative);
  // The session's last error text, for failure messages and checks.
  std::string LastError() const;

  SvnSessionHandle m_session = nullptr;
};

// Paths of a list as the exports take them.
std::vector<const char16_t*> PathArray(const std::vector<std::u16string>& paths);

}  // namespace svntest
