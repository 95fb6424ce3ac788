// base_file_test.cpp - the base version of a file and its revisions, for the diff viewer.
#include <windows.h>

#include <fstream>

#include "svn_fixture.h"

namespace svntest {
namespace {

class BaseFileTest : public SvnTest {
 protected:
  void SetUp() override {
    SvnTest::SetUp();
    CheckOutTo("wc");
    MakeFile("wc/old.txt", "old\n");
    AddAndCommit({"wc/old.txt"});  // r1
    MakeFile("wc/app.sru", "$Revision$\nforward\n");
    AddAndCommit({"wc/app.sru"});  // r2
    Svn("propset -q svn:keywords Revision " + Host("wc/app.sru").string());
    Svn("commit -q -m keywords " + Host("wc").string());  // r3
    // Only revision numbers move: no file changes, but the base revisions become 3.
    ASSERT_EQ(kSvnNothingToUpdate, Update(m_session, Win("wc").c_str(), nullptr, nullptr)) << LastError();
  }

  // The base copy's text, read from the Windows path the library answered.
  std::string BaseText(const std::string& relative, int32_t expand, std::u16string* where = nullptr) {
    char16_t buffer[260] = u"";
    EXPECT_EQ(0, GetBaseFilePath(m_session, Win(relative).c_str(), expand, buffer, 0)) << LastError();
    std::string host;
    EXPECT_TRUE(platform::ToHostPath(buffer, host)) << text::ToUtf8(buffer);
    if (where) *where = buffer;
    std::ifstream in(host, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(BaseFileTest, BaseCopyHoldsTheCommittedTextNotTheEdits) {
  MakeFile("wc/app.sru", "$Revision$\nedited\n");
  std::u16string where;
  EXPECT_EQ("$Revision: 3 $\nforward\n", BaseText("wc/app.sru", 1, &where));
  EXPECT_EQ("$Revision$\nforward\n", BaseText("wc/app.sru", 0));
  EXPECT_EQ("$Revision$\nedited\n", HostContents("wc/app.sru"));
  // Named like the file, so viewers know the type, and inside the working copy's own temporary folder.
  EXPECT_EQ(0u, where.find(Win("wc/.svn/tmp/app-base")));
  EXPECT_EQ(where.size() - 4, where.rfind(u".sru"));
}

TEST_F(BaseFileTest, EachCallWritesAFreshCopy) {
  std::u16string first, second;
  BaseText("wc/old.txt", 1, &first);
  BaseText("wc/old.txt", 1, &second);
  EXPECT_NE(first, second);
}

TEST_F(BaseFileTest, RevisionsOfTheBase) {
  EXPECT_EQ(3, GetBaseRevision(m_session, Win("wc/old.txt").c_str(), 0));
  EXPECT_EQ(1, GetBaseRevision(m_session, Win("wc/old.txt").c_str(), 1));
  EXPECT_EQ(3, GetBaseRevision(m_session, Win("wc/app.sru").c_str(), 1));
}

TEST_F(BaseFileTest, ThingsWithoutABaseAreRefused) {
  MakeFile("wc/new.txt", "new\n");
  std::u16string added = Win("wc/new.txt");
  const char16_t* list[] = {added.c_str()};
  ASSERT_EQ(0, Add(m_session, list, 1, nullptr, nullptr));
  MakeFile("wc/stray.txt", "stray\n");
  struct Case {
    const char* path;
    int32_t result;
  };
  const Case kCases[] = {
      {"wc/new.txt", 195002}, {"wc/stray.txt", 155010}, {"wc", 195007}, {"repo/format", 155007},
  };
  for (auto& c : kCases) {
    SCOPED_TRACE(c.path);
    char16_t buffer[260] = u"untouched";
    EXPECT_EQ(c.result, GetBaseFilePath(m_session, Win(c.path).c_str(), 1, buffer, 260));
    EXPECT_EQ(u"untouched", std::u16string(buffer));
    if (c.result != 195007) {
      EXPECT_EQ(-1, GetBaseRevision(m_session, Win(c.path).c_str(), 0));
    }
  }
}

TEST_F(BaseFileTest, ShortBufferIsRefused) {
  char16_t buffer[8];
  EXPECT_EQ(kSvnErrIncorrectParams, GetBaseFilePath(m_session, Win("wc/old.txt").c_str(), 1, buffer, 8));
}

}  // namespace
}  // namespace svntest
