// Status of single files and the status lists of folders.
#include <windows.h>

#include <algorithm>
#include <filesystem>

#include "git_fixture.h"

namespace gittest {
namespace {

class StatusTest : public GitFixture {
 protected:
  void SetUp() override {
    GitFixture::SetUp();
    m_repo = NewRepo("ws");
    CommitFiles(m_repo, "ws", {"kept.srw", "changed.srw", "gone.srw", "staged.srw", "lib/sub.srw"}, "v1\n");
    Write("ws/changed.srw", "v2\n");
    std::filesystem::remove(Host("ws/gone.srw"));
    Write("ws/staged.srw", "v2\n");
    Git("ws", "add staged.srw");
    Write("ws/new.srw", "n\n");
    Write("ws/newdir/deep.srw", "n\n");
  }

  std::vector<std::string> List(std::vector<std::string> folders, unsigned int options = 0) {
    GitStatusList* list = CreateStatusListObject();
    EXPECT_NE(nullptr, list);
    PathArray paths(std::move(folders));
    EXPECT_EQ(0, status_list(m_repo, paths.Data(), paths.Count(), options, list)) << LastError();
    std::vector<std::string> entries;
    for (int i = 0; i < list->Count(); ++i) entries.push_back(list->Entry(i));
    EXPECT_EQ("", list->Entry(list->Count()));  // past the end
    DestoryStatusListObject(list);
    std::sort(entries.begin(), entries.end());
    return entries;
  }

  GitRepoHandle m_repo = nullptr;
};

TEST_F(StatusTest, SelectReportsLibgit2FlagsPerFile) {
  struct Case {
    const char* file;
    long long status;
  };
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
  Write("outside.srw", "x");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(c.status, StatusOf(m_repo, Win(c.file)));
  }
}

TEST_F(StatusTest, SelectMatchesNamesWithoutRegardToCase) {
  EXPECT_EQ(GIT_STATUS_WT_MODIFIED, StatusOf(m_repo, "t:\\WS\\Changed.SRW"));
}

TEST_F(StatusTest, ATrackedLinkHasAStatusOfItsOwn) {
  std::filesystem::create_symlink("changed.srw", Host("ws/alias.srw"));
  Git("ws", "add alias.srw");
  Git("ws", "-c user.name=A -c user.email=a@b commit -q -m link alias.srw");
  EXPECT_EQ(0, StatusOf(m_repo, Win("ws/alias.srw")));
  EXPECT_EQ(GIT_STATUS_WT_MODIFIED, StatusOf(m_repo, Win("ws/changed.srw")));
}

TEST_F(StatusTest, PathsComeBackUnderTheDriveTheCallerOpenedThrough) {
  // L: reaches the work tree through a link; answers must name L:, not where the link leads.
  std::filesystem::create_symlink(Host(""), Home() / "linked");
  platform::MapDrive(u'L', (Home() / "linked").string());
  GitRepoHandle linked = nullptr;
  ASSERT_EQ(0, repository_open(&linked, "L:\\ws")) << LastError();
  Track(linked);
  EXPECT_EQ(GIT_STATUS_WT_NEW, StatusOf(linked, "L:\\ws\\new.srw"));
  GitStatusList* list = CreateStatusListObject();
  PathArray folder{"L:\\ws\\newdir"};
  ASSERT_EQ(0, status_list(linked, folder.Data(), folder.Count(), 0, list)) << LastError();
  ASSERT_EQ(1, list->Count());
  EXPECT_EQ("L:\\ws\\newdir\\deep.srw", list->Entry(0));
  DestoryStatusListObject(list);
  platform::UnmapDrive(u'L');
}

TEST_F(StatusTest, ListGivesEveryChangedFileBelowTheFolderAsWindowsPaths) {
  EXPECT_EQ((std::vector<std::string>{Win("ws/changed.srw"), Win("ws/gone.srw"), Win("ws/new.srw"),
                                      Win("ws/newdir/deep.srw"), Win("ws/staged.srw")}),
            List({Win("ws")}));
  Write("ws/lib/other.srw", "n\n");
  EXPECT_EQ((std::vector<std::string>{Win("ws/lib/other.srw")}), List({Win("ws/lib")}));
}

TEST_F(StatusTest, ListWithOptionFourAddsUnchangedFiles) {
  auto entries = List({Win("ws/lib")}, GIT_STATUS_OPT_INCLUDE_UNMODIFIED);
  EXPECT_EQ((std::vector<std::string>{Win("ws/lib/sub.srw")}), entries);
  EXPECT_EQ(7u, List({Win("ws")}, GIT_STATUS_OPT_INCLUDE_UNMODIFIED).size());
}

TEST_F(StatusTest, ListTakesNamesLiterallyNotAsPatterns) {
  Write("ws/[ab]/x.srw", "n\n");
  Write("ws/a/x.srw", "n\n");
  EXPECT_EQ((std::vector<std::string>{Win("ws/[ab]/x.srw")}), List({Win("ws/[ab]")}));
}

TEST_F(StatusTest, ListStillWorksWhileAnotherProgramHoldsTheIndex) {
  Write("ws/.git/index.lock", "");
  EXPECT_EQ(5u, List({Win("ws")}).size());
}

TEST_F(StatusTest, ListRefusesAFolderOutsideTheWorkTree) {
  GitStatusList* list = CreateStatusListObject();
  list->Append("stale");
  PathArray paths{Win("elsewhere")};
  EXPECT_EQ(GIT_EINVALID, status_list(m_repo, paths.Data(), paths.Count(), 0, list));
  DestoryStatusListObject(list);
}

TEST_F(StatusTest, ACorruptIndexIsAFailureWithLibgit2sText) {
  Write("ws/.git/index", "DIRC this is not an index");
  EXPECT_LT(StatusOf(m_repo, Win("ws/changed.srw")), 0);
  EXPECT_NE(std::string::npos, LastError().find("index")) << LastError();
  GitStatusList* list = CreateStatusListObject();
  PathArray paths{Win("ws")};
  EXPECT_LT(status_list(m_repo, paths.Data(), paths.Count(), 0, list), 0);
  DestoryStatusListObject(list);
}

}  // namespace
}  // namespace gittest
