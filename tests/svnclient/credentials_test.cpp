// credentials_test.cpp - password-protected access through a real server, and where the password goes.
#include <windows.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include "svn_fixture.h"

namespace svntest {
namespace {

constexpr const char* kPassword = "Pa55-word-9173";

// A port nobody listens on right now.
int FreePort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(s);
  return ntohs(address.sin_port);
}

bool Accepts(int port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(s);
  return ok;
}

// Every file below folder whose content holds needle.
std::vector<std::string> FilesHolding(const std::filesystem::path& folder, const std::string& needle) {
  std::vector<std::string> found;
  for (auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (content.find(needle) != std::string::npos) found.push_back(entry.path().string());
  }
  return found;
}

class CredentialsTest : public SvnTest {
 protected:
  void SetUp() override {
    SvnTest::SetUp();
    if (std::system("command -v svnserve > /dev/null") != 0) GTEST_SKIP() << "svnserve is not installed";
    std::ofstream(Host("repo/conf/svnserve.conf"))
        << "[general]\nanon-access = none\nauth-access = write\npassword-db = passwd\nrealm = test\n";
    std::ofstream(Host("repo/conf/passwd")) << "[users]\ncarol = " << kPassword << "\n";
    m_port = FreePort();
    std::string command = "svnserve -d --listen-host 127.0.0.1 --listen-port " + std::to_string(m_port) +
                          " --pid-file " + Host("svnserve.pid").string() + " -r " + Host("repo").string();
    ASSERT_EQ(0, std::system(command.c_str())) << command;
    for (int i = 0; i < 100 && !Accepts(m_port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(Accepts(m_port));
  }
  void TearDown() override {
    std::ifstream pidFile(Host("svnserve.pid"));
    pid_t pid = 0;
    if (pidFile >> pid && pid > 0) ::kill(pid, SIGTERM);
    SvnTest::TearDown();
  }

  std::u16string ServerUrl(const std::string& inside = "") const {
    return text::FromUtf8("svn://127.0.0.1:" + std::to_string(m_port) + (inside.empty() ? "" : "/" + inside));
  }

  int m_port = 0;
};

TEST_F(CredentialsTest, WrongPasswordIsRefusedAndNotKept) {
  int32_t result = List(m_session, ServerUrl().c_str(), u"carol", u"guess");
  EXPECT_NE(0, result);
  EXPECT_FALSE(LastError().empty());
  char16_t user[260], password[260];
  int32_t userSize = 260, passwordSize = 260;
  EXPECT_EQ(0, ReadAuthData(m_session, ServerUrl().c_str(), user, &userSize, password, &passwordSize));
  EXPECT_NE(0, CheckOut(m_session, ServerUrl().c_str(), Win("wc").c_str(), nullptr, nullptr));
}

TEST_F(CredentialsTest, KeptCredentialsServeTheSessionButNeverReachTheDisk) {
  std::u16string secret = text::FromUtf8(kPassword);
  ASSERT_EQ(0, List(m_session, ServerUrl().c_str(), u"carol", secret.c_str())) << LastError();
  char16_t user[260], password[260];
  int32_t userSize = 260, passwordSize = 260;
  ASSERT_EQ(1, ReadAuthData(m_session, ServerUrl("deeper").c_str(), user, &userSize, password, &passwordSize));
  EXPECT_EQ(u"carol", std::u16string(user));
  EXPECT_EQ(secret, std::u16string(password));

  ASSERT_EQ(0, CheckOut(m_session, ServerUrl().c_str(), Win("wc").c_str(), nullptr, nullptr)) << LastError();
  MakeFile("wc/file.txt", "content\n");
  AddAndCommit({"wc/file.txt"}, u"by carol");
  EXPECT_EQ(kSvnNothingToUpdate, Update(m_session, Win("wc").c_str(), nullptr, nullptr)) << LastError();
  EXPECT_NE(std::string::npos, Svn("log -q " + Url()).find("carol"));

  // Neither the library's configuration, the sandbox home nor the working copy holds the password.
  EXPECT_EQ(std::vector<std::string>{}, FilesHolding(Home(), kPassword));
  EXPECT_EQ(std::vector<std::string>{}, FilesHolding(Host("wc"), kPassword));
  EXPECT_TRUE(std::filesystem::exists(Home() / "svn"));

  // Another session knows nothing of them.
  SvnSessionHandle other = Init();
  EXPECT_NE(0, List(other, ServerUrl().c_str(), u"", u""));
  UnInit(other);
}

TEST_F(CredentialsTest, BoundFolderUsesItsCredentials) {
  std::u16string secret = text::FromUtf8(kPassword);
  ASSERT_EQ(0, SetServerInfo(m_session, Win("wc").c_str(), ServerUrl().c_str(), u"carol", secret.c_str()));
  ASSERT_EQ(0, CheckOut(m_session, ServerUrl().c_str(), Win("wc").c_str(), nullptr, nullptr)) << LastError();
  MakeFile("wc/bound.txt", "bound\n");
  AddAndCommit({"wc/bound.txt"});
  EXPECT_EQ("bound\n", Svn("cat " + Url("bound.txt")));
}

}  // namespace
}  // namespace svntest
