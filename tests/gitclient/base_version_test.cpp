// The committed version of a file, and the questions the menus ask before offering diff and log.
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "git_fixture.h"

namespace gittest {
namespace {

// Reads back the committed side of files in one small repository, checking the temporary copies,
// the base commit id and the yes/no answers for diff and log. SetUp commits three files, then
// edits a.srw and adds new.srw uncommitted, so the work tree differs from HEAD in exactly these
// two files when a test starts. The library answers in Windows paths, and HostOf turns them back
// before a test looks at the disk.
class BaseVersionTest : public GitFixture {
 protected:
  void SetUp() override {
    GitFixture::SetUp();
    m_repo = NewRepo("ws");
    CommitFiles(m_repo, "ws", {"a.srw", "lib/b.srw", "noext"}, "committed\n");
    Write("ws/a.srw", "edited\n");
    Write("ws/new.srw", "new\n");
  }

  // Without a result pointer an error fails the test; with one, the code is handed over for the
  // caller to judge. The buffer starts uninitialised, so the library has to write a terminated
  // string even when it refuses the file.
  std::string BaseTempFile(const std::string& file, int* result = nullptr) {
    char buffer[260];
    int error = GetBaseTempFilePath(m_repo, Win(file).c_str(), buffer, sizeof buffer);
    if (result) *result = error;
    EXPECT_TRUE(result || error == 0) << LastError();
    return buffer;
  }
  std::string HostOf(const std::string& windowsPath) {
    std::string host;
    EXPECT_TRUE(platform::ToHostPath(text::FromUtf8(windowsPath), host)) << windowsPath;
    return host;
  }

  GitRepoHandle m_repo = nullptr;
};

// The number goes before the extension and rises with each copy of the same file: a.000.srw, then
// a.001.srw. A name without an extension gets it at the end, as in noext.000.
TEST_F(BaseVersionTest, TempFileHoldsTheCommittedContentUnderANumberedName) {
  std::string first = BaseTempFile("ws/a.srw");
  std::string second = BaseTempFile("ws/a.srw");
  ASSERT_NE("", first);
  EXPECT_NE(first, second);  // each call a copy of its own
  std::filesystem::path host = HostOf(first);
  EXPECT_EQ("a.000.srw", host.filename().string());
  EXPECT_EQ("a.001.srw", std::filesystem::path(HostOf(second)).filename().string());
  std::ifstream in(host, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ("committed\n", content);
  EXPECT_EQ("edited\n", Read("ws/a.srw"));
  EXPECT_EQ("noext.000", std::filesystem::path(HostOf(BaseTempFile("ws/noext"))).filename().string());
}

TEST_F(BaseVersionTest, CopiesGoWhenTheLibraryShutsDownOrTheProcessEnds) {
  std::filesystem::path folder = std::filesystem::path(HostOf(BaseTempFile("ws/a.srw"))).parent_path();
  ASSERT_TRUE(std::filesystem::is_directory(folder));

  // A process that ends without shutting the library down.
  int report[2];
  ASSERT_EQ(0, ::pipe(report));
  // The child inherits the open handle and the library's state, including a copy folder already
  // made by the parent, yet must use a folder of its own and remove only that one.
  pid_t child = ::fork();
  if (child == 0) {
    char buffer[260] = {};
    int error = GetBaseTempFilePath(m_repo, Win("ws/a.srw").c_str(), buffer, sizeof buffer);
    std::string host;
    if (error != 0 || !platform::ToHostPath(text::FromUtf8(buffer), host)) ::_exit(2);
    host = std::filesystem::path(host).parent_path().string();
    if (::write(report[1], host.c_str(), host.size()) != static_cast<ssize_t>(host.size())) ::_exit(3);
    // Runs the exit handlers, which the _exit calls above skip, so the clean-up under test can
    // happen only on this path.
    std::exit(0);
  }
  ::close(report[1]);
  std::string childFolder;
  char piece[256];
  // Ends when read returns 0, which needs every write end closed. That is why the parent closes
  // its own first; otherwise this loop would wait forever.
  for (ssize_t got; (got = ::read(report[0], piece, sizeof piece)) > 0;) childFolder.append(piece, got);
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_NE("", childFolder);
  EXPECT_NE(folder.string(), childFolder) << "each process has a folder of its own";
  EXPECT_FALSE(std::filesystem::exists(childFolder)) << "left behind by an ended process";
  EXPECT_TRUE(std::filesystem::is_directory(folder)) << "the parent's copies stay while it runs";

  // The last shut-down takes the copies along; a new start makes a new folder.
  ASSERT_EQ(0, libgit_shutdown());
  EXPECT_FALSE(std::filesystem::exists(folder)) << "left behind by the shut-down";
  ASSERT_GE(libgit_int(), 1);
  // The handle from before the shut-down is no longer valid, so the repository is opened again
  // before asking for another copy.
  m_repo = Open("ws");
  EXPECT_TRUE(std::filesystem::exists(HostOf(BaseTempFile("ws/a.srw"))));
}

TEST_F(BaseVersionTest, AFileWithoutACommittedVersionHasNoBase) {
  EXPECT_EQ("", BaseTempFile("ws/new.srw"));
  // The filled buffer shows that the call itself writes the empty string, and does not just return
  // 0 and leave the buffer alone.
  char version[260] = "untouched";
  EXPECT_EQ(0, GetBaseFileVision(m_repo, Win("ws/new.srw").c_str(), version, sizeof version));
  EXPECT_EQ(std::string(""), version);
  // A file inside the work tree without a commit is no error and gives an empty path, but a path
  // outside the work tree is refused.
  int result = 0;
  EXPECT_EQ("", BaseTempFile("elsewhere/x.srw", &result));
  EXPECT_EQ(GIT_EINVALID, result);
}

TEST_F(BaseVersionTest, BaseVersionIsTheCommitTheFileComesFrom) {
  char version[260];
  ASSERT_EQ(0, GetBaseFileVision(m_repo, Win("ws/lib/b.srw").c_str(), version, sizeof version)) << LastError();
  EXPECT_EQ(Rev("ws"), version);
  // Ten bytes cannot hold a full commit id, and the call must report that instead of returning a
  // shortened id.
  EXPECT_EQ(GIT_EBUFS, GetBaseFileVision(m_repo, Win("ws/lib/b.srw").c_str(), version, 10));
}

TEST_F(BaseVersionTest, DiffAndLogAreOfferedOnlyWhereTheyShowSomething) {
  std::filesystem::remove(Host("ws/noext"));
  struct Case {
    const char* path;
    int diff, log;
  };
  // Diff needs a file that is present and differs from its commit, while log needs only history.
  // The folder ws holds the edited a.srw and still gets no diff, so folders are offered the log
  // alone.
  const Case cases[] = {
      {"ws/a.srw", 1, 1},      // committed and edited
      {"ws/lib/b.srw", 0, 1},  // committed, unchanged
      {"ws/new.srw", 0, 0},    // never committed
      {"ws/noext", 0, 1},      // committed, deleted from the work tree
      {"ws/lib", 0, 1},        // a folder with history
      {"ws", 0, 1},
      {"elsewhere", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.diff, IsCanShowDiff(m_repo, Win(c.path).c_str()));
    EXPECT_EQ(c.log, IsCanShowLog(m_repo, Win(c.path).c_str()));
  }
}

}  // namespace
}  // namespace gittest
