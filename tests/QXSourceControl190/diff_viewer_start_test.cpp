// The configured diff viewers started for real: the viewer programs beside the tests, on a Subversion
// checkout and a Git clone, and the start failures of real programs and folders.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "clients/git_client.h"
#include "bridges/diff_viewer.h"
#include "clients/svn_client.h"
#include "real_clients_fixture.h"

using namespace SourceControlNS;
using namespace enginetest;

namespace {

// Starts real viewer programs and checks both what the user is told and what the viewer received.
// A test lays out files or a repository, then either stores viewer settings and asks the helper
// for a diff, or builds a command line and starts it directly. The helper's outcome is read as
// output lines. The viewer's own account of its files, ignored switches and exit code comes from
// TakeViewerRecord, so quoting is judged by the arguments that really arrived.
class DiffViewerStartTest : public RealClientTest {
 protected:
  void SetUp() override {
    RealClientTest::SetUp();
    InitializeEngine();
    WCHAR program[MAX_PATH] = {};
    // The viewer is expected beside the test program, so its path is cut after the last backslash.
    // With no backslash, npos plus 1 wraps to 0 and the bare viewer name remains.
    std::u16string self(program, GetModuleFileNameW(nullptr, program, MAX_PATH));
    m_viewer = self.substr(0, self.rfind(u'\\') + 1) + u"qxdiffview";
  }

  // Setting names are built from the system's prefix: "Svn" writes SvnDiffProgram and
  // SvnDiffProgramArguments. A second call replaces both, which lets one test go through several
  // programs.
  void Configure(const char16_t* system, const std::u16string& program, const std::u16string& arguments) {
    m_fake->settings[std::u16string(system) + u"DiffProgram"] = program;
    m_fake->settings[std::u16string(system) + u"DiffProgramArguments"] = arguments;
  }

  std::u16string m_viewer;
};

TEST_F(DiffViewerStartTest, SubversionsBaseIsThePristineCopyWithItsRevisionInTheTitle) {
  Tool("svnadmin create repo");
  Svn("checkout -q " + SvnUrl() + " wc");
  // A shell would split this name at the semicolon and run touch. The last checks look for the
  // file that would then appear, in the root and in wc.
  Write(u"wc\\a b;touch pwned.srw", "first\n");
  Svn("add -q 'wc/a b;touch pwned.srw'");
  Svn("commit -q -m first wc");
  // Left uncommitted, so the pristine copy holds "first" and the working file "second". The new
  // repository's first commit is the Revision 1 expected in the title.
  Write(u"wc\\a b;touch pwned.srw", "second\n");
  Helper().SetObject(kSvnClientName, new CSvnClient());
  Configure(u"Svn", m_viewer, u"/base:%base /mine:%mine /path:%base /path2:%mine /t1:%bname /t2:%yname");
  Helper().ShowSvnDiff(Path(u"wc\\a b;touch pwned.srw").c_str(), 0);
  EXPECT_EQ(Texts{u"Started the diff viewer successfully."}, OutputTexts());
  const std::string record = TakeViewerRecord();
  EXPECT_NE(std::string::npos, record.find("\nfile: " + text::ToUtf8(Path(u"wc\\a b;touch pwned.srw")) + "\n"))
      << "the working file arrives as one argument\n" << record;
  EXPECT_NE(std::string::npos, record.find("ignored: /t1:a b;touch pwned.srw : Working Base, Revision 1\n")) << record;
  EXPECT_NE(std::string::npos, record.find("ignored: /t2:a b;touch pwned.srw : Working Copy\n")) << record;
  EXPECT_NE(std::string::npos, record.find("\n-first\n+second\n")) << "committed text against the change\n" << record;
  EXPECT_NE(std::string::npos, record.find("exit: 1\n")) << record;
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "pwned.srw")) << "nothing else runs";
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "wc" / "pwned.srw"));
}

TEST_F(DiffViewerStartTest, GitsBaseIsTheBaseTempFile) {
  Tool("git init -q --bare remote.git && git clone -q remote.git ws 2>/dev/null");
  Write(u"ws\\w_main.srw", "first\n");
  Tool("cd ws && git add -A && git -c user.name=Ann -c user.email=ann@example.org commit -q -m first");
  Write(u"ws\\w_main.srw", "second\n");
  auto* client = new CGitClient();
  ASSERT_TRUE(client->OpenRepository(Path(u"ws").c_str()));
  Helper().SetObject(kGitClientName, client);
  Configure(u"Git", m_viewer, u"%base %mine");
  Helper().ShowGitDiff(Path(u"ws\\w_main.srw").c_str(), 1);
  EXPECT_EQ(Texts{u"Started the diff viewer successfully."}, OutputTexts());
  const std::string record = TakeViewerRecord();
  EXPECT_NE(std::string::npos, record.find("\n-first\n+second\n")) << record;
  EXPECT_NE(std::string::npos, record.find("\nfile: " + text::ToUtf8(Path(u"ws\\w_main.srw")) + "\n")) << record;
}

TEST_F(DiffViewerStartTest, StartFailuresAreNamedByTheirCause) {
  Write(u"wc\\a.srw", "text\n");
  Write(u"tools\\plain", "not a program\n");
  Write(u"tools\\script", "words without an interpreter line\n");
  std::filesystem::permissions(HostPath(u"tools\\script"), std::filesystem::perms::owner_all);
  struct Case {
    std::u16string program;
    std::u16string line;
  };
  // The tools folder exists through the writes above, so the first case lacks only the file, the
  // second its folder too. plain is not made executable; script is, but has no format the system
  // can start. A Windows file name may not hold < or >, which gives error 123.
  const Case cases[] = {
      {Path(u"tools\\nothing"), u"Executable of the diff viewer is not found."},
      {Path(u"missing\\viewer"), u"The system cannot find the path specified."},
      {Path(u"tools\\plain"), u"Access to the diff viewer is denied."},
      {Path(u"tools\\script"), u"It is not a valid Win32 application."},
      {Path(u"tools\\view<er>"), u"Failed to start the diff viewer. Error code : 123."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.line));
    // %mine alone needs no base, so these cases run without a Subversion client.
    Configure(u"Svn", c.program, u"%mine");
    Helper().ShowSvnDiff(Path(u"wc\\a.srw").c_str(), 0);
    EXPECT_EQ(Texts{c.line}, OutputTexts());
  }
}

TEST_F(DiffViewerStartTest, TheArgumentFormsReachTheViewerAsItsFiles) {
  Write(u"base\\w_main.srw", "first\n");
  Write(u"ws\\w_main.srw", "second\n");
  const std::u16string base = Path(u"base\\w_main.srw"), mine = Path(u"ws\\w_main.srw");
  struct Case {
    std::u16string arguments;
    bool withBase;
    LONG mode;
    std::string firstFile, secondFile;
    int exitCode;
  };
  const std::string b = text::ToUtf8(base), m = text::ToUtf8(mine);
  // In the first case there is no base and mode 1 names the working file twice, so the viewer
  // compares it with itself and exits with 0. "/x" has no placeholder, so base and working file
  // are appended. Where "first" meets "second" the exit code is 1.
  const Case cases[] = {
      {u"/command:diff /path:%mine", false, 1, m, m, 0},
      {u"/x", true, 0, b, m, 1},
      {u"%base %mine /t1:%bname /t2:%yname", true, 0, b, m, 1},
      {u"/command:diff /path:%base /path2:%mine", true, 0, b, m, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.arguments));
    const std::u16string command = BuildSvnDiffCommand({m_viewer, c.arguments}, mine, c.withBase ? base : u"", 3, c.mode);
    ASSERT_EQ(0u, StartDiffViewer(command));
    const std::string record = TakeViewerRecord();
    // Both file lines are searched as one text, so swapped sides fail too.
    EXPECT_NE(std::string::npos, record.find("file: " + c.firstFile + "\nfile: " + c.secondFile + "\n")) << record;
    EXPECT_NE(std::string::npos, record.find("exit: " + std::to_string(c.exitCode) + "\n")) << record;
  }
}

TEST_F(DiffViewerStartTest, TheLogViewerShowsTheHistoryOfTheWorkingCopyThatHoldsThePath) {
  Tool("svnadmin create repo");
  Svn("checkout -q " + SvnUrl() + " wc");
  Write(u"wc\\a.srw", "first\n");
  Svn("add -q wc/a.srw");
  Svn("commit -q -m 'the first revision' wc");
  Tool("git init -q ws");
  Write(u"ws\\b.srw", "first\n");
  Tool("cd ws && git add -A && git -c user.name=Ann -c user.email=ann@example.org commit -q -m 'the first commit'");
  Write(u"plain\\c.srw", "none\n");
  // The 10 is the length of "qxdiffview", the name SetUp appended; the two must change together.
  const std::u16string logViewer = m_viewer.substr(0, m_viewer.size() - 10) + u"qxlogview";
  struct Case {
    std::u16string path;
    std::string shown;
  };
  // The three folders lie side by side, so plain is inside neither working copy.
  const Case cases[] = {
      {Path(u"wc\\a.srw"), "the first revision"},
      {Path(u"ws\\b.srw"), "the first commit"},
      {Path(u"plain\\c.srw"), "no working copy holds the path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.path));
    // The show-log tasks' default command.
    ASSERT_EQ(0u, StartDiffViewer(text::Format(u"%s /command:log /path:\"%s\"", logViewer.c_str(), c.path.c_str())));
    const std::string record = TakeViewerRecord();
    EXPECT_NE(std::string::npos, record.find(c.shown)) << record;
    EXPECT_NE(std::string::npos, record.find("ignored: /command:log\n")) << record;
  }
}

}  // namespace
