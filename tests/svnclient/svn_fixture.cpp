// svn_fixture.cpp - repositories, working copies and the svn tool for the tests.
#include "svn_fixture.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace svntest {

// Supplies what the tests share: a fresh repository and session per test, path and URL conversion,
// the svn command line tool as an independent witness, and a recorder for notifications. The
// library calls Callback with the Recorder as its context, and tests search the stored reports
// afterwards. SetUp creates the sandbox, then the repository, then the session; TearDown goes the
// other way. Helpers take paths relative to the drive's folder, with forward slashes.
void Recorder::Callback(const char16_t* path, uint32_t action, int32_t kind, const char16_t* owner, int32_t error,
                        const char16_t* message, void* context) {
  // The texts are copied into strings of the report's own, so a report does not depend on the
  // callback's pointers.
  static_cast<Recorder*>(context)->m_reports.push_back(
      {std::u16string(text::View(path)), action, kind,
       std::u16string(text::View(owner)), error, std::u16string(text::View(message))});
}

const Report* Recorder::Find(uint32_t action, const std::u16string& path) const {
  for (auto& report : m_reports)
    if (report.action == action && text::EqualNoCase(report.path, path)) return &report;
  return nullptr;
}

std::vector<uint32_t> Recorder::Actions() const {
  std::vector<uint32_t> actions;
  for (auto& report : m_reports) actions.push_back(report.action);
  return actions;
}

void SvnTest::SetUp() {
  DriveSandbox::SetUp();
  // Running the tool once shows early that it is available, before a test depends on it.
  std::string out = Svn("--version --quiet");
  ASSERT_FALSE(out.empty());
  std::string command = "svnadmin create " + Host("repo").string() + " 2>&1";
  ASSERT_EQ(0, std::system(command.c_str())) << command;
  m_session = Init();
  ASSERT_NE(nullptr, m_session);
}

void SvnTest::TearDown() {
  // googletest runs TearDown even after a fatal failure in SetUp, so the session may still be
  // null.
  if (m_session) {
    EXPECT_EQ(0, UnInit(m_session));
  }
  DriveSandbox::TearDown();
}

std::u16string SvnTest::Win(const std::string& relative) const {
  std::u16string path = text::FromUtf8(relative);
  // For example, "wc/dir/inner.txt" becomes wc\dir\inner.txt, and Path then puts it on the drive.
  std::replace(path.begin(), path.end(), u'/', u'\\');
  return Path(path);
}

std::string SvnTest::Url(const std::string& inside) const {
  std::string url = "file://" + Host("repo").string();
  return inside.empty() ? url : url + "/" + inside;
}

std::u16string SvnTest::WinUrl(const std::string& inside) const { return text::FromUtf8(Url(inside)); }

std::string SvnTest::Svn(const std::string& arguments) const {
  // Error output is merged into the result, so it appears in failure messages and in the text that
  // callers search.
  std::string command = "svn --non-interactive --config-dir " + (Home() / "svn-tool").string() + " " + arguments +
                        " 2>&1";
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return output;
  }
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // The pipe has been read to its end by now. A failing exit status marks the test as failed, but
  // the output is still returned.
  int status = ::pclose(pipe);
  EXPECT_EQ(0, status) << command << "\n" << output;
  return output;
}

void SvnTest::CommitFromElsewhere(const std::string& inside, const std::string& content,
                                  const std::string& scratch) {
  if (!std::filesystem::exists(Host(scratch))) Svn("checkout -q " + Url() + " " + Host(scratch).string());
  // A scratch copy may be reused from an earlier call, so it is updated first; otherwise the
  // commit could be out of date.
  Svn("update -q " + Host(scratch).string());
  std::string relative = scratch + "/" + inside;
  // This has to be asked before MakeFile, which creates the file and would make every file look
  // old.
  bool isNew = !std::filesystem::exists(Host(relative));
  MakeFile(relative, content);
  // --parents also adds new folders on the way, such as apps for "apps/readme.txt".
  if (isNew) Svn("add -q --parents " + Host(relative).string());
  Svn("commit -q -m elsewhere " + Host(scratch).string());
}

void SvnTest::CheckOutTo(const std::string& relative) {
  ASSERT_EQ(0, CheckOut(m_session, WinUrl().c_str(), Win(relative).c_str(), nullptr, nullptr)) << LastError();
}

void SvnTest::AddAndCommit(const std::vector<std::string>& relatives, const std::u16string& comment) {
  std::vector<std::u16string> paths;
  for (auto& relative : relatives) paths.push_back(Win(relative));
  auto array = PathArray(paths);
  ASSERT_EQ(0, Add(m_session, array.data(), static_cast<int32_t>(array.size()), nullptr, nullptr)) << LastError();
  ASSERT_EQ(0, Commit(m_session, array.data(), static_cast<int32_t>(array.size()), comment.c_str(), 0, nullptr,
                      nullptr))
      << LastError();
}

int32_t SvnTest::WcStatus(const std::string& relative) {
  // -1 is what the caller gets if the call fails without writing a status.
  int32_t status = -1;
  EXPECT_EQ(0, GetWcStatus(m_session, Win(relative).c_str(), &status)) << LastError();
  return status;
}

std::string SvnTest::LastError() const {
  int32_t length = 0;
  GetLastErrorStr(m_session, nullptr, &length);
  // The first call gave the length without the terminator, so one more character is reserved, and
  // the resize below cuts it off again.
  std::u16string message(length + 1, u'\0');
  GetLastErrorStr(m_session, message.data(), &length);
  message.resize(length);
  return text::ToUtf8(message);
}

std::vector<const char16_t*> PathArray(const std::vector<std::u16string>& paths) {
  std::vector<const char16_t*> array;
  // The pointers stay valid only while paths lives unchanged, so callers must keep the vector in a
  // variable.
  for (auto& path : paths) array.push_back(path.c_str());
  return array;
}

}  // namespace svntest

