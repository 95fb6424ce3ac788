// Status of single files and the status lists of folders.
#include <fcntl.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>

#include "git_fixture.h"

namespace gittest {
namespace {

// Each test starts from the same seven files: kept.srw and lib/sub.srw as committed, and five that
// differ from the commit (changed, gone, staged, new and newdir/deep). The counts 5 and 7 in the
// list tests rest on this, so a file added to SetUp changes them too.
class StatusTest : public GitFixture {
 protected:
  void SetUp() override {
    GitFixture::SetUp();
    m_repo = NewRepo("ws");
    CommitFiles(m_repo, "ws", {"kept.srw", "changed.srw", "gone.srw", "staged.srw", "lib/sub.srw"}, "v1\n");
    // Not added afterwards, so the index still has v1 and the difference lies between index and
    // work tree.
    Write("ws/changed.srw", "v2\n");
    std::filesystem::remove(Host("ws/gone.srw"));
    Write("ws/staged.srw", "v2\n");
    // The index now holds the same v2 as the work tree, which leaves the difference between the
    // index and the last commit.
    Git("ws", "add staged.srw");
    Write("ws/new.srw", "n\n");
    // No file in newdir is tracked, so git could report the folder as one untracked item; the
    // tests want the file inside it named.
    Write("ws/newdir/deep.srw", "n\n");
  }

  // Runs status_list over the folders and returns the entries sorted, so the tests can compare
  // whole vectors without relying on the order of the walk. Checks are EXPECT_ because the ASSERT_
  // macros work only in functions that return void.
  std::vector<std::string> List(std::vector<std::string> folders, unsigned int options = 0) {
    GitStatusList* list = CreateStatusListObject();
    EXPECT_NE(nullptr, list);
    PathArray paths(std::move(folders));
    EXPECT_EQ(0, status_list(m_repo, paths.Data(), paths.Count(), options, list)) << LastError();
    std::vector<std::string> entries;
    for (int i = 0; i < list->Count(); ++i) entries.push_back(list->Entry(i));
    EXPECT_EQ("", list->Entry(list->Count()));  // past the end
    // The entries were copied into strings of their own above, so they outlive the list.
    DestoryStatusListObject(list);
    std::sort(entries.begin(), entries.end());
    return entries;
  }

  GitRepoHandle m_repo = nullptr;
};

// Covers both kinds of answer StatusOf gives: flags for a path inside the work tree, and a
// negative libgit2 code for one that has no state or may not be asked about.
TEST_F(StatusTest, SelectReportsLibgit2FlagsPerFile) {
  struct Case {
    const char* file;
    // Signed and wide, because one column holds libgit2's unsigned flags as well as its negative
    // error codes.
    long long status;
  };
  // Zero means unchanged, so a name found neither on disk nor in git must give GIT_ENOTFOUND and
  // not 0. The repository's own .git folder is refused just like a path beside the work tree.
  const Case cases[] = {
      {"ws/kept.srw", 0},
      {"ws/changed.srw", GIT_STATUS_WT_MODIFIED},
      {"ws/gone.srw", GIT_STATUS_WT_DELETED},
      {"ws/staged.srw", GIT_STATUS_INDEX_MODIFIED},
      {"ws/new.srw", GIT_STATUS_WT_NEW},
      {"ws/newdir/deep.srw", GIT_STATUS_WT_NEW},
      {"ws/never-there.srw", GIT_ENOTFOUND},
      {"ws/lib", 0},  // a folder has no state of its own
      {"ws", 0},
      {"outside.srw", GIT_EINVALID},
      {"ws/.git/config", GIT_EINVALID},
  };
  // The file exists, so its GIT_EINVALID comes from where it lies and not from its absence.
  Write("outside.srw", "x");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(c.status, StatusOf(m_repo, Win(c.file)));
  }
}

TEST_F(StatusTest, SelectMatchesNamesWithoutRegardToCase) {
  // Drive letter, folder and file name all differ in case from what SetUp wrote, yet the answer
  // must be the state of ws/changed.srw and not GIT_ENOTFOUND.
  EXPECT_EQ(GIT_STATUS_WT_MODIFIED, StatusOf(m_repo, "t:\\WS\\Changed.SRW"));
}

// The link points at a modified file while the link itself is as committed. Following it would
// give GIT_STATUS_WT_MODIFIED for both paths; the 0 shows that the link is judged by itself.
TEST_F(StatusTest, ATrackedLinkHasAStatusOfItsOwn) {
  std::filesystem::create_symlink("changed.srw", Host("ws/alias.srw"));
  Git("ws", "add alias.srw");
  // Naming alias.srw limits the commit to that path, so the staged change of staged.srw stays out
  // of it. The identity is given on the command line, so none need be configured.
  Git("ws", "-c user.name=A -c user.email=a@b commit -q -m link alias.srw");
  EXPECT_EQ(0, StatusOf(m_repo, Win("ws/alias.srw")));
  EXPECT_EQ(GIT_STATUS_WT_MODIFIED, StatusOf(m_repo, Win("ws/changed.srw")));
}

TEST_F(StatusTest, PathsComeBackUnderTheDriveTheCallerOpenedThrough) {
  // L: reaches the work tree through a link; answers must name L:, not where the link leads.
  std::filesystem::create_symlink(Host(""), Home() / "linked");
  // L:\ws and the ws of the other tests are now one folder under two names, and a resolved path
  // would no longer begin with L:.
  platform::MapDrive(u'L', (Home() / "linked").string());
  GitRepoHandle linked = nullptr;
  ASSERT_EQ(0, repository_open(&linked, "L:\\ws")) << LastError();
  Track(linked);
  EXPECT_EQ(GIT_STATUS_WT_NEW, StatusOf(linked, "L:\\ws\\new.srw"));
  GitStatusList* list = CreateStatusListObject();
  PathArray folder{"L:\\ws\\newdir"};
  ASSERT_EQ(0, status_list(linked, folder.Data(), folder.Count(), 0, list)) << LastError();
  // Fatal on a mismatch, since Entry(0) below is meaningful only if the list has an entry.
  ASSERT_EQ(1, list->Count());
  EXPECT_EQ("L:\\ws\\newdir\\deep.srw", list->Entry(0));
  DestoryStatusListObject(list);
  platform::UnmapDrive(u'L');
}

// Of the seven files the two unchanged ones are left out, and newdir shows up as the file in it,
// not as a folder. The second call is confined to lib: it gives the new file there, but neither
// the unchanged sub.srw beside it nor the five changes elsewhere in ws.
TEST_F(StatusTest, ListGivesEveryChangedFileBelowTheFolderAsWindowsPaths) {
  EXPECT_EQ((std::vector<std::string>{Win("ws/changed.srw"), Win("ws/gone.srw"), Win("ws/new.srw"),
                                      Win("ws/newdir/deep.srw"), Win("ws/staged.srw")}),
            List({Win("ws")}));
  Write("ws/lib/other.srw", "n\n");
  EXPECT_EQ((std::vector<std::string>{Win("ws/lib/other.srw")}), List({Win("ws/lib")}));
}

TEST_F(StatusTest, ListWithOptionFourAddsUnchangedFiles) {
  // The flag has the value 4. Without it this folder would give an empty list, as its one file is
  // unchanged.
  auto entries = List({Win("ws/lib")}, GIT_STATUS_OPT_INCLUDE_UNMODIFIED);
  EXPECT_EQ((std::vector<std::string>{Win("ws/lib/sub.srw")}), entries);
  // The five changed files plus kept.srw and lib/sub.srw.
  EXPECT_EQ(7u, List({Win("ws")}, GIT_STATUS_OPT_INCLUDE_UNMODIFIED).size());
}

// The list carries each file's flags, the ones status_select gives for that file alone.
TEST_F(StatusTest, ListKeepsEachFilesStatusAsTheFileAloneHasIt) {
  GitStatusList* list = CreateStatusListObject();
  ASSERT_NE(nullptr, list);
  PathArray folder({Win("ws")});
  ASSERT_EQ(0, status_list(m_repo, folder.Data(), folder.Count(), GIT_STATUS_OPT_INCLUDE_UNMODIFIED, list)) << LastError();
  // Keyed by path, so the comparison at the end also catches a missing or surplus file, whatever
  // the order of the list.
  const std::map<std::string, unsigned int> kExpected = {
      {Win("ws/kept.srw"), 0u},
      {Win("ws/lib/sub.srw"), 0u},
      {Win("ws/changed.srw"), static_cast<unsigned int>(GIT_STATUS_WT_MODIFIED)},
      {Win("ws/gone.srw"), static_cast<unsigned int>(GIT_STATUS_WT_DELETED)},
      {Win("ws/staged.srw"), static_cast<unsigned int>(GIT_STATUS_INDEX_MODIFIED)},
      {Win("ws/new.srw"), static_cast<unsigned int>(GIT_STATUS_WT_NEW)},
      {Win("ws/newdir/deep.srw"), static_cast<unsigned int>(GIT_STATUS_WT_NEW)},
  };
  std::map<std::string, unsigned int> listed;
  for (int i = 0; i < list->Count(); ++i) {
    // A preset that no file here has as its status, so an output left unwritten shows up as a
    // mismatch.
    unsigned int flags = 0xFFFF;
    EXPECT_EQ(0, status_list_status(list, i, &flags)) << list->Entry(i);
    listed[list->Entry(i)] = flags;
    PathArray one({list->Entry(i)});
    unsigned int alone = 0xFFFF;
    // The deleted file is not asked for alone here; its flags are checked through kExpected.
    if (list->Entry(i) != Win("ws/gone.srw")) {
      EXPECT_EQ(0, status_select(m_repo, one.Data(), one.Count(), &alone)) << LastError();
      EXPECT_EQ(alone, flags) << list->Entry(i);
    }
  }
  EXPECT_EQ(kExpected, listed);
  // Nonzero beforehand, so the zero expected below proves that a failing call clears the output.
  unsigned int flags = 7;
  // Count() is one past the last index. An index out of range on either side gives GIT_ENOTFOUND,
  // while a null list or a null output gives GIT_EINVALID.
  EXPECT_EQ(GIT_ENOTFOUND, status_list_status(list, list->Count(), &flags));
  EXPECT_EQ(0u, flags);
  EXPECT_EQ(GIT_ENOTFOUND, status_list_status(list, -1, &flags));
  // An entry put in from outside was never looked at.
  list->Append("B:\\elsewhere.srw");
  EXPECT_EQ(GIT_ENOTFOUND, status_list_status(list, list->Count() - 1, &flags));
  EXPECT_EQ(GIT_EINVALID, status_list_status(nullptr, 0, &flags));
  EXPECT_EQ(GIT_EINVALID, status_list_status(list, 0, nullptr));
  DestoryStatusListObject(list);
}

// Read as a pattern, [ab] stands for one letter, a or b, so it would match ws/a and miss the
// folder really called [ab]. The listing must give exactly the opposite.
TEST_F(StatusTest, ListTakesNamesLiterallyNotAsPatterns) {
  Write("ws/[ab]/x.srw", "n\n");
  Write("ws/a/x.srw", "n\n");
  EXPECT_EQ((std::vector<std::string>{Win("ws/[ab]/x.srw")}), List({Win("ws/[ab]")}));
}

TEST_F(StatusTest, ListStillWorksWhileAnotherProgramHoldsTheIndex) {
  // Git holds this file while it writes the index, and its presence makes other writers fail.
  // Listing must therefore not depend on writing a refreshed index back; the usual five changes
  // are still expected.
  Write("ws/.git/index.lock", "");
  EXPECT_EQ(5u, List({Win("ws")}).size());
}

// A folder beside ws must be an error. An empty list with a zero result would look the same as a
// folder without changes.
TEST_F(StatusTest, ListRefusesAFolderOutsideTheWorkTree) {
  GitStatusList* list = CreateStatusListObject();
  list->Append("stale");
  PathArray paths{Win("elsewhere")};
  EXPECT_EQ(GIT_EINVALID, status_list(m_repo, paths.Data(), paths.Count(), 0, list));
  DestoryStatusListObject(list);
}

TEST_F(StatusTest, ACorruptIndexIsAFailureWithLibgit2sText) {
  // Begins with the signature of an index file, but what follows is no valid header.
  Write("ws/.git/index", "DIRC this is not an index");
  // Just the sign is checked, as the exact code is libgit2's choice. LastError is read before
  // another call can replace its text.
  EXPECT_LT(StatusOf(m_repo, Win("ws/changed.srw")), 0);
  EXPECT_NE(std::string::npos, LastError().find("index")) << LastError();
  GitStatusList* list = CreateStatusListObject();
  PathArray paths{Win("ws")};
  EXPECT_LT(status_list(m_repo, paths.Data(), paths.Count(), 0, list), 0);
  DestoryStatusListObject(list);
}

// A single file's status, worked out without the full status walk, must be the one libgit2's own full status
// gives: one work tree holding each kind of state, each file asked both ways.
class FileStatusTest : public GitFixture {
 protected:
  // Works in two stages: first everything is committed, then single files are changed to reach
  // their state. Anything moved across the commit named "more" ends up in a different state.
  void SetUp() override {
    GitFixture::SetUp();
    m_repo = NewRepo("ws");
    // The last pattern would bring keep.srw back, but git does not re-include a file whose parent
    // folder is ignored. build/keep.srw tests that.
    Write("ws/.gitignore", "*.log\nbuild/\n!keep.srw\n");
    // Text files are stored with LF and have CRLF in the work tree, so crlf.txt is unchanged
    // although its bytes differ from the stored blob.
    Write("ws/.gitattributes", "*.txt text eol=crlf\n");
    Write("ws/empty.srw", "");
    Write("ws/crlf.txt", "a\r\nb\r\n");
    Git("ws", "add -A");
    CommitFiles(m_repo, "ws",
                {"kept.srw", "touched.srw", "changed.srw", "samesize.srw", "staged.srw", "twice.srw", "gone.srw",
                 "uncached.srw", "removed.srw", "exec.srw", "sub/deep.srw"},
                "v1\n");
    Write("ws/old.log", "old\n");
    Write("ws/build/tracked.srw", "t\n");
    // Both paths match .gitignore, so add takes them only with -f. Once tracked, the ignore rules
    // no longer apply to them.
    Git("ws", "add -f old.log build/tracked.srw");
    Git("ws", "-c user.name=A -c user.email=a@b commit -q -m more");

    // Takes the file out of the index but leaves it on disk, where *.log applies again:
    // GIT_STATUS_INDEX_DELETED together with GIT_STATUS_IGNORED.
    Git("ws", "rm -q --cached old.log");
    ::utimensat(AT_FDCWD, Host("ws/touched.srw").c_str(), nullptr, 0);  // stat changed, content not
    Write("ws/changed.srw", "v2 longer\n");
    // Both texts have 3 bytes, so only the content can tell them apart when the times agree.
    Write("ws/samesize.srw", "v2\n");  // same size, likely within the index's own tick
    Write("ws/staged.srw", "v2\n");
    Git("ws", "add staged.srw");
    Write("ws/twice.srw", "v2\n");
    Git("ws", "add twice.srw");
    // Three versions now exist: v1 committed, v2 in the index, v3 on disk. Both comparisons
    // differ, hence both modified flags.
    Write("ws/twice.srw", "v3 longer\n");
    Write("ws/added.srw", "n\n");
    Write("ws/addedgone.srw", "n\n");
    Git("ws", "add added.srw addedgone.srw");
    // Removed after the add, so the index has a file that neither the commit nor the disk has.
    std::filesystem::remove(Host("ws/addedgone.srw"));
    std::filesystem::remove(Host("ws/gone.srw"));
    // With --cached the file stays and becomes untracked as well as deleted from the index.
    // Without it, as for removed.srw below, the file goes too and only the index deletion is left.
    Git("ws", "rm -q --cached uncached.srw");
    Git("ws", "rm -q removed.srw");
    // The content stays as committed; only the mode differs, which counts as a change while
    // core.filemode is on.
    std::filesystem::permissions(Host("ws/exec.srw"), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    Write("ws/empty.srw", "x");
    Write("ws/new.srw", "n\n");
    Write("ws/sub/new.srw", "n\n");
    Write("ws/debug.log", "n\n");
    Write("ws/build/out.srw", "n\n");
    Write("ws/build/keep.srw", "n\n");
    Write("ws/nested/inner.srw", "n\n");
    // Makes nested a repository of its own inside the work tree, so inner.srw does not simply
    // belong to ws.
    Git("ws/nested", "init -q");
  }

  // The file's flags from libgit2's own status of the whole work tree, on a repository of its own.
  long long FullStatusOf(const std::string& relative) {
    // Opened anew on each call, so nothing that m_repo has already read can colour the reference
    // answer.
    git_repository* git = nullptr;
    EXPECT_EQ(0, git_repository_open(&git, Host("ws").c_str()));
    unsigned int flags = 0;
    int error = git_status_file(&flags, git, relative.c_str());
    git_repository_free(git);
    // The same form as StatusOf: a negative error code or the flags, so the two can be compared
    // directly.
    return error < 0 ? error : static_cast<long long>(flags);
  }

  // Names are relative to ws. Just agreement is checked: two equal error codes pass as well, so a
  // state that must have a certain value needs its own EXPECT_EQ.
  void ExpectSameAsFullStatus(const char* const* files, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      SCOPED_TRACE(files[i]);
      EXPECT_EQ(FullStatusOf(files[i]), StatusOf(m_repo, Win(std::string("ws/") + files[i])));
    }
  }

  GitRepoHandle m_repo = nullptr;
};

// The table fixes the value and FullStatusOf confirms that libgit2 says the same, so neither a
// wrong table nor a shared wrong answer goes unseen.
TEST_F(FileStatusTest, EachStateIsTheOneTheFullStatusGives) {
  struct Case {
    const char* file;
    long long status;
  };
  const Case cases[] = {
      {"kept.srw", 0},
      {"touched.srw", 0},
      {"changed.srw", GIT_STATUS_WT_MODIFIED},
      {"samesize.srw", GIT_STATUS_WT_MODIFIED},
      {"staged.srw", GIT_STATUS_INDEX_MODIFIED},
      {"twice.srw", GIT_STATUS_INDEX_MODIFIED | GIT_STATUS_WT_MODIFIED},
      {"added.srw", GIT_STATUS_INDEX_NEW},
      {"addedgone.srw", GIT_STATUS_INDEX_NEW | GIT_STATUS_WT_DELETED},
      {"gone.srw", GIT_STATUS_WT_DELETED},
      {"uncached.srw", GIT_STATUS_INDEX_DELETED | GIT_STATUS_WT_NEW},
      {"removed.srw", GIT_STATUS_INDEX_DELETED},
      {"old.log", GIT_STATUS_INDEX_DELETED | GIT_STATUS_IGNORED},
      {"exec.srw", GIT_STATUS_WT_MODIFIED},
      {"empty.srw", GIT_STATUS_WT_MODIFIED},
      {"crlf.txt", 0},
      {"sub/deep.srw", 0},
      {"new.srw", GIT_STATUS_WT_NEW},
      {"sub/new.srw", GIT_STATUS_WT_NEW},
      {"debug.log", GIT_STATUS_IGNORED},
      {"build/out.srw", GIT_STATUS_IGNORED},
      {"build/tracked.srw", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(c.status, StatusOf(m_repo, Win(std::string("ws/") + c.file)));
    EXPECT_EQ(FullStatusOf(c.file), StatusOf(m_repo, Win(std::string("ws/") + c.file)));
  }
  // Cases whose answer is libgit2's to word: a negation below an ignored folder, a repository inside.
  const char* const others[] = {"build/keep.srw", "nested/inner.srw"};
  ExpectSameAsFullStatus(others, std::size(others));
}

TEST_F(FileStatusTest, SettingsThatChangeTheComparisonAreFollowed) {
  const char* const files[] = {"exec.srw", "touched.srw", "changed.srw", "crlf.txt"};
  // Written by the git program while m_repo stays open, so the open handle has to pick up the new
  // setting. exec.srw differs only in its mode and drops to 0.
  Git("ws", "config core.filemode false");
  EXPECT_EQ(0, StatusOf(m_repo, Win("ws/exec.srw")));
  ExpectSameAsFullStatus(files, std::size(files));
  Git("ws", "config core.trustctime false");
  ExpectSameAsFullStatus(files, std::size(files));
  // The same text with the other line ends: the size differs, so it counts as changed, as libgit2 counts it.
  Write("ws/crlf.txt", "a\nb\n");
  // The file went from 6 bytes to 4, though both forms would be stored as the same text.
  EXPECT_EQ(GIT_STATUS_WT_MODIFIED, StatusOf(m_repo, Win("ws/crlf.txt")));
  ExpectSameAsFullStatus(files, std::size(files));
}

// All steps use the one open handle. An answer kept from an earlier step would fail the next,
// since the file, the index and the ignore rules change in turn.
TEST_F(FileStatusTest, AnswersFollowTheWorkTreeAndTheIndexAtOnce) {
  EXPECT_EQ(GIT_STATUS_WT_MODIFIED, StatusOf(m_repo, Win("ws/changed.srw")));
  Write("ws/changed.srw", "v1\n");  // back to the committed text
  EXPECT_EQ(0, StatusOf(m_repo, Win("ws/changed.srw")));
  // Three bytes like v1, and written right after it, so neither the size nor a coarse time stamp
  // is enough to notice the change.
  Write("ws/changed.srw", "v9\n");  // same size again, at once
  EXPECT_EQ(GIT_STATUS_WT_MODIFIED, StatusOf(m_repo, Win("ws/changed.srw")));
  Git("ws", "add changed.srw");  // another program writes the index
  // The index now has v9 like the work tree, so the remaining difference is the one to the commit.
  EXPECT_EQ(GIT_STATUS_INDEX_MODIFIED, StatusOf(m_repo, Win("ws/changed.srw")));
  Write("ws/.gitignore", "");
  // With no patterns left, the untracked file turns from ignored to new.
  EXPECT_EQ(GIT_STATUS_WT_NEW, StatusOf(m_repo, Win("ws/debug.log")));
  const char* const files[] = {"changed.srw", "debug.log"};
  ExpectSameAsFullStatus(files, std::size(files));
}

}  // namespace
}  // namespace gittest
