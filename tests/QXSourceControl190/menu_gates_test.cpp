// The helper's menu gates and the Subversion lock query on real working copies: a Subversion checkout
// and a Git clone, each with a file unchanged, one changed since its commit and one never committed.
#include <gtest/gtest.h>

#include "clients/git_client.h"
#include "clients/svn_client.h"
#include "real_clients_fixture.h"

using namespace SourceControlNS;
using namespace enginetest;

namespace {

class MenuGatesTest : public RealClientTest {
 protected:
  void SetUp() override {
    RealClientTest::SetUp();
    InitializeEngine();
  }
  // Three items standing for the working copy's three files.
  void NameItems(const std::u16string& folder) {
    for (int i = 0; i < 3; ++i) m_fake->itemPaths[&m_items[i]] = Path(folder + u"\\" + kFiles[i]);
  }
  static constexpr const char16_t* kFiles[] = {u"same.srw", u"changed.srw", u"new.srw"};
};

struct GateCase {
  int item;
  LONG diff, log;
};
// Unchanged: history but no difference; changed: both; never committed: neither.
constexpr GateCase kGateCases[] = {{0, 0, 1}, {1, 1, 1}, {2, 0, 0}};

TEST_F(MenuGatesTest, SubversionGatesAndLocksFollowTheWorkingCopy) {
  Tool("svnadmin create repo");
  Svn("checkout -q " + SvnUrl() + " wc");
  Write(u"wc\\same.srw", "same\n");
  Write(u"wc\\changed.srw", "first\n");
  Svn("add -q wc/same.srw wc/changed.srw");
  Svn("commit -q -m start wc");
  Write(u"wc\\changed.srw", "second\n");
  Write(u"wc\\new.srw", "new\n");
  NameItems(u"wc");
  EXPECT_EQ(-1, Helper().CanShowSvnDiff(m_host.get(), &m_items[0])) << "no client yet";
  Helper().SetObject(kSvnClientName, new CSvnClient());
  for (const auto& c : kGateCases) {
    SCOPED_TRACE(text::ToUtf8(kFiles[c.item]));
    EXPECT_EQ(c.diff, Helper().CanShowSvnDiff(m_host.get(), &m_items[c.item]));
    EXPECT_EQ(c.log, Helper().CanShowSvnLog(m_host.get(), &m_items[c.item]));
  }
  EXPECT_EQ(-1, Helper().CanShowSvnDiff(m_host.get(), &m_items[3])) << "an item without a path";
  EXPECT_EQ(-1, Helper().CanShowSvnLog(nullptr, &m_items[0]));

  BYTE lockable = 9, locked = 9;
  EXPECT_EQ(0, Helper().GetSvnLockInfo(m_host.get(), &m_items[0], nullptr, &lockable, &locked));
  EXPECT_EQ(std::pair(BYTE{1}, BYTE{0}), std::pair(lockable, locked)) << "Get Lock is offered";
  Svn("lock -q wc/same.srw");
  EXPECT_EQ(0, Helper().GetSvnLockInfo(m_host.get(), &m_items[0], nullptr, &lockable, &locked));
  EXPECT_EQ(std::pair(BYTE{0}, BYTE{1}), std::pair(lockable, locked)) << "Release Lock is offered";
  EXPECT_EQ(-1, Helper().GetSvnLockInfo(m_host.get(), &m_items[3], nullptr, &lockable, &locked));
}

TEST_F(MenuGatesTest, GitGatesFollowTheClone) {
  Tool("git init -q --bare remote.git && git clone -q remote.git ws 2>/dev/null");
  Write(u"ws\\same.srw", "same\n");
  Write(u"ws\\changed.srw", "first\n");
  Tool("cd ws && git add -A && git -c user.name=Ann -c user.email=ann@example.org commit -q -m start");
  Write(u"ws\\changed.srw", "second\n");
  Write(u"ws\\new.srw", "new\n");
  NameItems(u"ws");
  auto* client = new CGitClient();
  ASSERT_TRUE(client->OpenRepository(Path(u"ws").c_str()));
  Helper().SetObject(kGitClientName, client);
  for (const auto& c : kGateCases) {
    SCOPED_TRACE(text::ToUtf8(kFiles[c.item]));
    EXPECT_EQ(c.diff, Helper().CanShowGitDiff(m_host.get(), &m_items[c.item]));
    EXPECT_EQ(c.log, Helper().CanShowGitLog(m_host.get(), &m_items[c.item]));
  }
  EXPECT_EQ(-1, Helper().CanShowGitLog(m_host.get(), nullptr));
}

TEST_F(MenuGatesTest, TheMergeMessageOfAConflictingPull) {
  Tool("git init -q --bare remote.git");
  auto* client = new CGitClient();
  Helper().SetObject(kGitClientName, client);
  ASSERT_EQ(0, client->Clone(Path(u"remote.git").c_str(), Path(u"ws").c_str(), nullptr, nullptr));
  ASSERT_EQ(0, client->SaveSignatureConfig(u"Ann Author", u"ann@example.org"));
  Write(u"ws\\a.srw", "base\n");
  ASSERT_EQ(0, client->Add({Path(u"ws\\a.srw")}, nullptr, nullptr));
  ASSERT_EQ(0, client->Commit({Path(u"ws\\a.srw")}, u"base", nullptr, nullptr));
  ASSERT_EQ(0, client->Push(Path(u"remote.git").c_str(), nullptr, nullptr));
  LONG length = -1;
  EXPECT_EQ(0, Helper().GetGitMergeMessageLength(&length)) << "nothing to merge";

  Tool("git clone -q remote.git elsewhere && cd elsewhere && echo theirs > a.srw && "
       "git -c user.name=Other -c user.email=other@example.org commit -q -am theirs && git push -q origin HEAD");
  Write(u"ws\\a.srw", "ours\n");
  ASSERT_EQ(0, client->Commit({Path(u"ws\\a.srw")}, u"ours", nullptr, nullptr));
  EXPECT_EQ(-1, client->Pull(Path(u"ws").c_str(), nullptr)) << "a conflict";
  ASSERT_EQ(1, Helper().GetGitMergeMessageLength(&length));
  ASSERT_GT(length, 0);
  std::u16string message(static_cast<size_t>(length) + 8, u'#');
  EXPECT_EQ(1, Helper().GetGitMergeMessage(message.data()));
  EXPECT_EQ(std::u16string(8, u'#'), message.substr(static_cast<size_t>(length))) << "no terminator, nothing more";
  message.resize(static_cast<size_t>(length));
  EXPECT_NE(std::u16string::npos, message.find(u"Merge")) << text::ToUtf8(message);
}

}  // namespace
