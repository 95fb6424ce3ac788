// credentials_test.cpp - password-protected access through a real server, and where the password goes.
#include <windows.h>

#include <fstream>
#include <memory>

#include "svn_fixture.h"
#include "testkit/svn_server.h"

namespace svntest {
namespace {

// The text is distinctive, so a hit in the search through files means that the password itself was
// written there and not some ordinary word that happens to match.
constexpr const char* kPassword = "Pa55-word-9173";

// Every file below folder whose content holds needle.
std::vector<std::string> FilesHolding(const std::filesystem::path& folder, const std::string& needle) {
  // Each regular file is read whole and in binary mode, so the search also covers databases and
  // files with zero bytes. It compares raw bytes and so finds the needle as plain text, not in an
  // encoded form. A folder that doesn't exist makes the iterator throw.
  std::vector<std::string> found;
  for (auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (content.find(needle) != std::string::npos) found.push_back(entry.path().string());
  }
  return found;
}

// Runs a password-protected server over the same repository folder that the file URLs reach. A
// test can thus act through ServerUrl with credentials and check the outcome through Url without
// them.
class CredentialsTest : public SvnTest {
 protected:
  void SetUp() override {
    SvnTest::SetUp();
    // The base SetUp has to run first, because the server is started on the repository folder of
    // the sandbox. If it isn't running, the ASSERT below ends the set-up and the test body is
    // skipped.
    m_server = std::make_unique<testkit::SvnServer>(Host("repo"), "carol", kPassword);
    ASSERT_TRUE(m_server->Running());
  }
  void TearDown() override {
    // The server goes before the base class clears up, so it no longer works on the repository by
    // then.
    m_server.reset();
    SvnTest::TearDown();
  }

  std::u16string ServerUrl(const std::string& inside = "") const { return m_server->Url(inside); }

  std::unique_ptr<testkit::SvnServer> m_server;
};

TEST_F(CredentialsTest, WrongPasswordIsRefusedAndNotKept) {
  int32_t result = List(m_session, ServerUrl().c_str(), u"carol", u"guess");
  EXPECT_NE(0, result);
  EXPECT_FALSE(LastError().empty());
  char16_t user[260], password[260];
  int32_t userSize = 260, passwordSize = 260;
  // The answer 0 means that no credentials are kept for this URL: a refused login must not be
  // remembered.
  EXPECT_EQ(0, ReadAuthData(m_session, ServerUrl().c_str(), user, &userSize, password, &passwordSize));
  // CheckOut takes no user or password, so it depends on what the session knows; after the refused
  // login that is nothing usable.
  EXPECT_NE(0, CheckOut(m_session, ServerUrl().c_str(), Win("wc").c_str(), nullptr, nullptr));
}

// One successful List is what makes the session remember the user and password. The checkout,
// commit and update that follow take no credentials of their own and work from that memory.
TEST_F(CredentialsTest, KeptCredentialsServeTheSessionButNeverReachTheDisk) {
  std::u16string secret = text::FromUtf8(kPassword);
  ASSERT_EQ(0, List(m_session, ServerUrl().c_str(), u"carol", secret.c_str())) << LastError();
  char16_t user[260], password[260];
  int32_t userSize = 260, passwordSize = 260;
  // The question is asked for a folder below the listed URL, so credentials kept for one address
  // have to answer for addresses beneath it as well.
  ASSERT_EQ(1, ReadAuthData(m_session, ServerUrl("deeper").c_str(), user, &userSize, password, &passwordSize));
  EXPECT_EQ(u"carol", std::u16string(user));
  EXPECT_EQ(secret, std::u16string(password));

  ASSERT_EQ(0, CheckOut(m_session, ServerUrl().c_str(), Win("wc").c_str(), nullptr, nullptr)) << LastError();
  MakeFile("wc/file.txt", "content\n");
  AddAndCommit({"wc/file.txt"}, u"by carol");
  EXPECT_EQ(kSvnNothingToUpdate, Update(m_session, Win("wc").c_str(), nullptr, nullptr)) << LastError();
  // The author in the log shows that the commit was made as the remembered user.
  EXPECT_NE(std::string::npos, Svn("log -q " + Url()).find("carol"));

  // Neither the library's configuration, the sandbox home nor the working copy holds the password.
  EXPECT_EQ(std::vector<std::string>{}, FilesHolding(Home(), kPassword));
  EXPECT_EQ(std::vector<std::string>{}, FilesHolding(Host("wc"), kPassword));
  // An empty search result would mean little if there had been nothing to search; this makes sure
  // the svn folder does exist under the searched home.
  EXPECT_TRUE(std::filesystem::exists(Home() / "svn"));

  // Another session knows nothing of them.
  SvnSessionHandle other = Init();
  EXPECT_NE(0, List(other, ServerUrl().c_str(), u"", u""));
  UnInit(other);
}

// Here no List comes first: the credentials are tied to the folder and its URL before the checkout
// has created that folder, and the checkout and commit then have to find them.
TEST_F(CredentialsTest, BoundFolderUsesItsCredentials) {
  std::u16string secret = text::FromUtf8(kPassword);
  ASSERT_EQ(0, SetServerInfo(m_session, Win("wc").c_str(), ServerUrl().c_str(), u"carol", secret.c_str()));
  ASSERT_EQ(0, CheckOut(m_session, ServerUrl().c_str(), Win("wc").c_str(), nullptr, nullptr)) << LastError();
  MakeFile("wc/bound.txt", "bound\n");
  AddAndCommit({"wc/bound.txt"});
  EXPECT_EQ("bound\n", Svn("cat " + Url("bound.txt")));
}

// A server names an out-of-date commit otherwise than the file system does; the caller gets the same number.
TEST_F(CredentialsTest, AnOutOfDateCommitToTheServerSaysToUpdateFirst) {
  std::u16string secret = text::FromUtf8(kPassword);
  ASSERT_EQ(0, SetServerInfo(m_session, Win("wc").c_str(), ServerUrl().c_str(), u"carol", secret.c_str()));
  ASSERT_EQ(0, CheckOut(m_session, ServerUrl().c_str(), Win("wc").c_str(), nullptr, nullptr)) << LastError();
  MakeFile("wc/shared.txt", "one\n");
  AddAndCommit({"wc/shared.txt"});
  // This commit makes the base in wc outdated. The one below then goes through the server, and
  // must give the same 155011 as the matching test on a file URL.
  CommitFromElsewhere("shared.txt", "two\n", "other");
  MakeFile("wc/shared.txt", "mine\n");

  const std::u16string path = Win("wc/shared.txt");
  const char16_t* list[] = {path.c_str()};
  EXPECT_EQ(155011, Commit(m_session, list, 1, u"late", 0, nullptr, nullptr)) << LastError();
  EXPECT_EQ("two\n", Svn("cat " + Url("shared.txt")));
}

}  // namespace
}  // namespace svntest
