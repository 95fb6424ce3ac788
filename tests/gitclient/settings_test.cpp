// Server information, credentials, the commit signature and the proxy.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "git_fixture.h"

namespace gittest {
namespace {

class SettingsTest : public GitFixture {
 protected:
  void SetUp() override {
    GitFixture::SetUp();
    m_repo = NewRepo("ws");
  }

  // Every file below a folder that holds the text, as raw bytes.
  std::vector<std::string> FilesHolding(const std::filesystem::path& folder, const std::string& text) {
    std::vector<std::string> found;
    for (auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (content.find(text) != std::string::npos) found.push_back(entry.path().string());
    }
    return found;
  }

  struct ServerInfo {
    int result;
    std::string url, user, password;
  };
  ServerInfo GetServerInfo(GitRepoHandle repo, int size = 260) {
    std::vector<char> url(size, 'x'), user(size, 'x'), password(size, 'x');
    int result = getserverinfo(repo, url.data(), size, user.data(), size, password.data(), size);
    return {result, url.data(), user.data(), password.data()};
  }

  GitRepoHandle m_repo = nullptr;
};

TEST_F(SettingsTest, ServerInfoRoundTripsAcrossReopeningAndBecomesTheOrigin) {
  const std::string url = "https://ann:urlsecret@git.example.org/team/ws.git";
  ASSERT_EQ(0, setserverinfo(m_repo, url.c_str(), "ann", "S3cr3t-pässword")) << LastError();
  ASSERT_EQ(0, repository_close(m_repo));
  GitRepoHandle reopened = Open("ws");
  ServerInfo info = GetServerInfo(reopened);
  EXPECT_EQ(0, info.result) << LastError();
  EXPECT_EQ(url, info.url);
  EXPECT_EQ("ann", info.user);
  EXPECT_EQ("S3cr3t-pässword", info.password);
  // The origin carries the address, never a password.
  EXPECT_EQ("https://ann@git.example.org/team/ws.git\n", Git("ws", "remote get-url origin"));
}

TEST_F(SettingsTest, CredentialsNeverReachTheDiskInClearText) {
  ASSERT_EQ(0, setserverinfo(m_repo, "https://ann:urlsecret@git.example.org/ws.git", "ann", "S3cr3t-pässword"))
      << LastError();
  EXPECT_EQ(std::vector<std::string>{}, FilesHolding(Host("ws"), "S3cr3t"));
  EXPECT_EQ(std::vector<std::string>{}, FilesHolding(Host("ws"), "urlsecret"));
  EXPECT_EQ(std::vector<std::string>{}, FilesHolding(Home(), "S3cr3t"));
  // The key is the user's alone.
  auto key = std::filesystem::status(Home() / "gitclient.key");
  EXPECT_EQ(std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
            key.permissions() & std::filesystem::perms::all);
}

TEST_F(SettingsTest, StoredCredentialsAreUnreadableWithAnotherKeyOrWhenChanged) {
  ASSERT_EQ(0, setserverinfo(m_repo, Win("remote.git").c_str(), "ann", "secret")) << LastError();
  std::string sealed = Git("ws", "config gitclient.server");
  Git("ws", "config gitclient.server '" + sealed.substr(0, sealed.size() - 6) + "AAAA'");
  EXPECT_EQ(GIT_EINVALID, GetServerInfo(m_repo).result);
  Git("ws", "config gitclient.server '" + sealed.substr(0, sealed.size() - 1) + "'");
  EXPECT_EQ(0, GetServerInfo(m_repo).result) << LastError();
  std::filesystem::remove(Home() / "gitclient.key");
  ServerInfo info = GetServerInfo(m_repo);
  EXPECT_EQ(GIT_EINVALID, info.result);
  EXPECT_EQ("", info.password);
}

TEST_F(SettingsTest, GetServerInfoFailsWhenNothingWasStoredOrATextDoesNotFit) {
  EXPECT_EQ(GIT_ENOTFOUND, GetServerInfo(m_repo).result);
  ASSERT_EQ(0, setserverinfo(m_repo, Win("remote.git").c_str(), "ann", std::string(40, 'p').c_str()));
  ServerInfo info = GetServerInfo(m_repo, 30);
  EXPECT_EQ(GIT_EBUFS, info.result);
  EXPECT_EQ("", info.url);
  EXPECT_EQ("", info.user);
  EXPECT_EQ("", info.password);
}

TEST_F(SettingsTest, SetServerInfoRefusesAnInvalidUrlAndStoresNothing) {
  EXPECT_EQ(GITCLIENT_EINVALIDURL, setserverinfo(m_repo, "no url here", "ann", "secret"));
  EXPECT_EQ(GIT_ENOTFOUND, GetServerInfo(m_repo).result);
  EXPECT_EQ("", Git("ws", "remote"));
}

TEST_F(SettingsTest, SignatureRoundTripsThroughTheRepositorysOwnConfiguration) {
  ASSERT_EQ(0, savesignatureconfig(m_repo, "Zoë Writer", "zoe@example.org")) << LastError();
  char author[260], email[260];
  ASSERT_EQ(0, getsignatureconfig(m_repo, author, sizeof author, email, sizeof email)) << LastError();
  EXPECT_EQ(std::string("Zoë Writer"), author);
  EXPECT_EQ(std::string("zoe@example.org"), email);
  EXPECT_EQ("Zoë Writer\n", Git("ws", "config --local user.name"));
  EXPECT_EQ(GIT_EINVALID, savesignatureconfig(m_repo, "", "zoe@example.org"));
  EXPECT_EQ(GIT_EBUFS, getsignatureconfig(m_repo, author, 5, email, sizeof email));
  EXPECT_EQ(std::string(""), author);
}

TEST_F(SettingsTest, GetSignatureFailsWithoutOne) {
  GitRepoHandle bare = nullptr;
  Git("", "init -q plain");
  ASSERT_EQ(0, repository_open(&bare, Win("plain").c_str()));
  Track(bare);
  char author[260], email[260];
  EXPECT_EQ(GIT_ENOTFOUND, getsignatureconfig(bare, author, sizeof author, email, sizeof email));
}

TEST_F(SettingsTest, AProxyLeavesRepositoriesOnThisMachineReachable) {
  EXPECT_EQ(0, setproxy(nullptr, "proxy.invalid", "3128", "puser", "ppass"));
  GitRepoHandle mine = CloneRemote("mine");
  CommitFiles(mine, "mine", {"a.srw"}, "a\n");
  EXPECT_EQ(0, push(mine, Win("remote.git").c_str(), nullptr, nullptr)) << LastError();
  EXPECT_EQ(0, setproxy(mine, "", "", "", ""));
}

}  // namespace
}  // namespace gittest
