// Git Resolve, Git Revert and Upload QXL end to end on a clone of a bare remote: the files each dialog offers,
// what the client library did to the repository, the libraries put back and the workspace reopened.
#include <gtest/gtest.h>

#include "git_workspace_fixture.h"
#include "output/error_texts.h"

namespace {

using namespace enginetest;

// Adds to the cloned workspace a scripted dialog that records what it was offered and how long it
// waited. Tests prepare changes with git or the helpers below, run a command by its number and
// then compare m_files, the output and the repository.
class GitFileTaskTest : public GitWorkspaceTaskTest {
 protected:
  void SetUp() override {
    GitWorkspaceTaskTest::SetUp();
    m_fake->itemPaths[&m_workspaceItem] = Path(u"ws\\sample.qxw");
    for (const auto& entry : std::filesystem::directory_iterator(HostPath() / "ws" / kSources))
      m_allSources.push_back(entry.path().filename().string());
    // A directory is listed in no particular order. Sorting makes the first names the same in each
    // run and lets tests compare them with the order of the offered files.
    std::sort(m_allSources.begin(), m_allSources.end());
    // The test of a failing revert changes three different sources, so fewer would make its ranges
    // invalid.
    ASSERT_GE(m_allSources.size(), 3u);
    // The dialog: waits for its list as the painter's does, keeps the files it offers and answers.
    m_fake->commitDialog = [this](ITaskData* data) -> LONG {
      const auto start = Clock::now();
      while (!data->IsReady() && Clock::now() - start < kWorkerWait) Sleep(2);
      // The waiting time tells an empty list that was delivered from one that never came, since
      // both leave m_files empty.
      m_waited = Clock::now() - start;
      // A test may run more than one command, so the files of an earlier dialog have to go first.
      m_files.clear();
      // The list is a tree. Nodes of kind 1 are passed over, and the paths of the others are kept
      // in the order of the walk.
      Walk(static_cast<FileStatusNode*>(data->GetList()), [this](FileStatusNode& node) {
        if (node.kind != 1) m_files.push_back(node.path);
      });
      // The answer is read when the dialog ends, so a test can still choose Cancel after SetUp.
      return m_commitAnswer;
    };
  }

  std::u16string Source(const std::string& name) const {
    return Path(u"ws\\ws_objects\\app.qxl.src\\" + text::FromUtf8(name));
  }
  std::string Committed(const std::string& name) { return Tool("cd ws && git show HEAD:" + kSources + name); }
  // Changes committed sources locally.
  void ChangeHere(const std::vector<std::string>& names) {
    // The text is appended with CRLF line ends. The doubled backslashes leave the escapes for the
    // shell's printf to turn into bytes.
    for (const auto& name : names) Tool("printf '\\r\\n// mine\\r\\n' >> ws/" + kSources + name);
  }
  // Makes the client library's next index write fail once the first file has been reverted.
  void LockIndexAfterFirstRevert() {
    // The hook acts on the first report only, because m_firstReverted is filled from then on. The
    // prefix "Reverting file: " has 16 characters. If ".Completed" starts at position 36, the path
    // is the 20 characters from position 16.
    m_fake->afterLine = [this](const std::u16string& line) {
      if (line.rfind(u"Reverting file: ", 0) == 0 && m_firstReverted.empty()) {
        m_firstReverted = line.substr(16, line.find(u".Completed") - 16);
        // The temporary stream creates an empty file and closes it at once. While index.lock
        // exists the library refuses to write the index, so the next revert fails.
        std::ofstream(HostPath() / "ws/.git/index.lock") << "";
      }
    };
  }

  std::vector<std::string> m_allSources;
  std::vector<std::u16string> m_files;  // the files the dialog offered
  std::chrono::steady_clock::duration m_waited{};
  std::u16string m_firstReverted;
};

// ---- Resolve ----

TEST_F(GitFileTaskTest, ResolveOffersOnlyTheConflictedFilesAndMarksThemResolved) {
  // The remote copy and the local one both append different text to the end of the same source, so
  // bringing them together must conflict there.
  ChangeElsewhere({kSources + m_source});
  Tool("cd ws && printf 'mine\\r\\n' >> " + kSources + m_source + " && git add -A && " + Commit("mine"));
  // This run brings the remote commit in. The next line checks that it left the source as UU,
  // changed on both sides, because without a conflict the rest would prove nothing.
  Run(1648, &m_workspaceSelection);
  ASSERT_NE(std::string::npos, Tool("cd ws && git status --porcelain").find("UU " + kSources + m_source));
  // The first run refreshed the tree as well. Clearing the record leaves the final check with the
  // refresh from the resolve alone.
  m_fake->notifiedBrowsers.clear();
  // The scan returns a folder, a library and another source beside the conflicted file, to show
  // that the list is filtered by status.
  m_fake->scannedPaths = {Path(u"ws"), Path(u"ws\\app.qxl"), SourcePath(), Source(m_allSources.back())};
  // The resolved source still holds the markers: what its import into the library says is not this test's.
  m_fake->importForReal = false;
  const TaskLines lines = Run(1652, &m_fileSelection);
  EXPECT_EQ(std::vector<std::u16string>{SourcePath()}, m_files);
  EXPECT_EQ((TaskLines{{u"Git resolve", 0},
                       {u"Git client is finding files. Please wait...", 1},
                       {u"Git client has finished finding files. 1 file(s) found.", 1},
                       {u"Git client is resolving files. Please wait...", 1},
                       {u"Resolving file: " + SourcePath() + u".", 1},
                       {u"Git resolve completed.", 2}}),
            lines);
  EXPECT_EQ(std::string::npos, Tool("cd ws && git status --porcelain").find("UU")) << "no conflict left";
  EXPECT_EQ(std::vector<IUnknown*>{&m_items[0]}, m_fake->notifiedBrowsers);
}

TEST_F(GitFileTaskTest, ResolveWithoutAConflictShowsAnEmptyListAndEndsThroughCancel) {
  m_fake->scannedPaths = {SourcePath(), Path(u"ws\\app.qxl")};
  m_commitAnswer = 0;  // the painter's OK stays disabled on an empty list
  EXPECT_EQ((TaskLines{{u"Git resolve", 0},
                       {u"Git client is finding files. Please wait...", 1},
                       {u"Git client has finished finding files. 0 file(s) found.", 1},
                       {u"User has cancelled the operation.", 1},
                       {u"Git resolve completed.", 2}}),
            Run(1652, &m_fileSelection));
  EXPECT_TRUE(m_files.empty());
  // A list that was never marked ready would have kept the dialog waiting for the whole of
  // kWorkerWait.
  EXPECT_LT(m_waited, std::chrono::seconds(10)) << "the list came, empty, instead of the dialog waiting on";
}

// ---- Revert ----

TEST_F(GitFileTaskTest, RevertBringsChangedSourcesBackAndImportsTheirFolder) {
  // The names come from the sorted list, so the expected files can be written in the same order as
  // the dialog offers them.
  const std::vector<std::string> changed(m_allSources.begin(), m_allSources.begin() + 2);
  ChangeHere(changed);
  // This file is not in HEAD, so there is no version to bring back. It must be missing from the
  // list and still be on disk afterwards.
  Write(u"ws\\ws_objects\\app.qxl.src\\n_new.srw", "forward\r\n");
  // Only the folder is scanned, and the run has to find the changed files inside it.
  m_fake->scannedPaths = {Path(u"ws\\ws_objects\\app.qxl.src")};
  const TaskLines lines = Run(1654, &m_fileSelection);
  EXPECT_EQ((std::vector<std::u16string>{Source(changed[0]), Source(changed[1])}), m_files) << "the new file is not offered";
  for (const auto& name : changed) EXPECT_EQ(Committed(name), Read(u"ws\\" + text::FromUtf8(kSources + name))) << name;
  EXPECT_TRUE(std::filesystem::exists(HostPath() / "ws" / kSources / "n_new.srw"));
  EXPECT_EQ(2u, CountPrefix(lines, u"Reverting file: "));
  EXPECT_EQ((TaskLines{{u"Git revert success.", 1}, {u"Git revert completed.", 2}}), TaskLines(lines.end() - 2, lines.end()));
  // The one import is for the library that belongs to the folder: app.qxl.src leads to app.qxl, in
  // mode 3 and with the item's target.
  EXPECT_EQ((std::vector<std::string>{"3 " + text::ToUtf8(Path(u"ws\\app.qxl")) + " " + text::ToUtf8(Path(u"ws\\app.qxt"))}),
            Calls("import-and-compile"));
  EXPECT_EQ(0u, Reopens());
}

TEST_F(GitFileTaskTest, ARevertThatFailsOnTheSecondFileLeavesTheThirdAndReportsTheFailure) {
  const std::vector<std::string> changed(m_allSources.begin(), m_allSources.begin() + 3);
  ChangeHere(changed);
  m_fake->scannedPaths = {Path(u"ws\\ws_objects\\app.qxl.src")};
  LockIndexAfterFirstRevert();
  const TaskLines lines = Run(1654, &m_fileSelection);
  // The library does not clear a lock it did not make, so the test removes the file it created.
  std::filesystem::remove(HostPath() / "ws/.git/index.lock");
  ASSERT_EQ(3u, m_files.size());
  EXPECT_EQ(m_files[0], m_firstReverted);
  EXPECT_EQ(1u, CountPrefix(lines, u"Reverting file: "));
  size_t stillChanged = 0;
  // Each comparison adds 1 for a source that still differs from HEAD. With three changed and one
  // reverted the sum is 2.
  for (const auto& name : changed) stillChanged += Committed(name) != Read(u"ws\\" + text::FromUtf8(kSources + name));
  EXPECT_EQ(2u, stillChanged) << "the second failed, the third was not tried";
  ASSERT_GE(lines.size(), 5u);
  // Only the beginning of the error line is compared, so the test does not depend on the library's
  // wording.
  EXPECT_EQ(0u, lines[lines.size() - 4].text.rfind(u"Git client error code: ", 0)) << text::ToUtf8(lines[lines.size() - 4].text);
  EXPECT_EQ((TaskLines{{u"Failed to revert file.", 1}, {u"Failed to do Git revert.", 1}, {u"Git revert completed.", 2}}),
            TaskLines(lines.end() - 3, lines.end()));
  EXPECT_TRUE(Calls("import-and-compile").empty()) << "nothing is imported after a failed revert";
}

// With the workspace selected, the sources and the target file are reverted together and the
// workspace is then reopened and compiled. The second half shows that this also happens after a
// failure, and that its success does not hide the failure.
TEST_F(GitFileTaskTest, AWorkspaceRevertReopensTheWorkspaceOnceAndCompilesItEvenAfterAFailure) {
  ChangeHere({m_allSources[0]});
  Tool("printf '\\r\\n// mine\\r\\n' >> ws/app.qxt");
  const TaskLines lines = Run(1654, &m_workspaceSelection);
  EXPECT_EQ((std::vector<std::u16string>{Path(u"ws\\app.qxt"), Source(m_allSources[0])}), m_files);
  EXPECT_EQ((TaskLines{{u"Git revert success.", 1}, {u"Git revert completed.", 2}}), TaskLines(lines.end() - 2, lines.end()));
  EXPECT_EQ(1u, Reopens());
  // The mode is 1 for a whole workspace. The second argument is empty, which is why the expected
  // text ends with a space.
  EXPECT_EQ((std::vector<std::string>{"1 " + text::ToUtf8(Path(u"ws\\sample.qxw")) + " "}), Calls("import-and-compile"));
  EXPECT_EQ("", Tool("cd ws && git status --porcelain"));

  // A file revert that failed stays the result, though the reopen after it succeeds.
  m_fake->compilerCalls.clear();
  // Two changes are needed, because the first revert succeeds and sets the lock that makes the
  // second one fail.
  ChangeHere({m_allSources[0], m_allSources[1]});
  LockIndexAfterFirstRevert();
  const TaskLines failed = Run(1654, &m_workspaceSelection);
  std::filesystem::remove(HostPath() / "ws/.git/index.lock");
  // Reopens takes the events it counts, so the reopening from the first half is not counted again.
  EXPECT_EQ(1u, Reopens());
  EXPECT_EQ(1u, Calls("import-and-compile").size());
  EXPECT_EQ((TaskLines{{u"Failed to revert file.", 1}, {u"Failed to do Git revert.", 1}, {u"Git revert completed.", 2}}),
            TaskLines(failed.end() - 3, failed.end()));
}

// ---- Upload QXL ----

TEST_F(GitFileTaskTest, UploadQxlResolvesAConflictedLibraryAndAddsANewOneInOneCommit) {
  ChangeElsewhere({"app.qxl"});
  Tool("cd ws && printf 'mine' >> app.qxl && git add -A && " + Commit("mine"));
  // A pull that ends in a conflict returns an error status, so the closing "true" hides it from
  // the tool. The status check below confirms that the conflict is there.
  Tool("cd ws && (git -c user.name=Ann -c user.email=ann@example.org pull -q --no-rebase --no-edit origin master "
       ">/dev/null 2>&1; true)");
  ASSERT_EQ(kStatusConflicted, State().GetFileStatus(Path(u"ws\\app.qxl").c_str()));
  // The copy is a library that git does not track yet, so this run has to add it as well as settle
  // the conflict in app.qxl.
  std::filesystem::copy_file(HostPath() / "ws/shared.qxl", HostPath() / "ws/more.qxl");
  // The unchanged shared.qxl and the source file are scanned too, and neither may be offered: the
  // first has nothing to upload and the second is not a library.
  m_fake->scannedPaths = {Path(u"ws\\app.qxl"), Path(u"ws\\more.qxl"), Path(u"ws\\shared.qxl"), SourcePath()};
  m_fake->commitComment = u"libraries";
  const TaskLines lines = Run(1657, &m_fileSelection);
  EXPECT_EQ((std::vector<std::u16string>{Path(u"ws\\app.qxl"), Path(u"ws\\more.qxl")}), m_files);
  EXPECT_EQ((TaskLines{{u"Upload QXL", 0},
                       {u"Git client is finding files. Please wait...", 1},
                       {u"Git client has finished finding files. 2 file(s) found.", 1}}),
            TaskLines(lines.begin(), lines.begin() + 3));
  EXPECT_EQ((TaskLines{{u"Git commit success.", 1}, {u"Upload QXL completed.", 2}}), TaskLines(lines.end() - 2, lines.end()));
  EXPECT_EQ("libraries\n", Tool("cd ws && git log -1 --format=%s"));
  // Empty output for both paths shows that the conflict is over and that the new library was
  // committed, not just staged.
  EXPECT_EQ("", Tool("cd ws && git status --porcelain -- app.qxl more.qxl"));
  EXPECT_EQ("more.qxl\n", Tool("cd ws && git ls-files more.qxl"));
}

TEST_F(GitFileTaskTest, UploadQxlOfUnchangedLibrariesShowsNothingAndEndsThroughCancel) {
  m_fake->scannedPaths = {Path(u"ws\\app.qxl"), Path(u"ws\\shared.qxl")};
  m_commitAnswer = 0;
  EXPECT_EQ((TaskLines{{u"Upload QXL", 0},
                       {u"Git client is finding files. Please wait...", 1},
                       {u"Git client has finished finding files. 0 file(s) found.", 1},
                       {u"User has cancelled the operation.", 1},
                       {u"Upload QXL completed.", 2}}),
            Run(1657, &m_fileSelection));
  EXPECT_TRUE(m_files.empty());
  // No changed file is counted after the cancelled run. stoul skips the blanks that some versions
  // of wc print before the number.
  EXPECT_EQ(0u, std::stoul(Tool("cd ws && git status --porcelain | wc -l")));
}

}  // namespace
