// A server that refuses the user name and password: a small HTTP server on the loopback address that
// answers every request with 401, as a Git server over HTTP does for wrong credentials.
#include <string>

#include "git_fixture.h"
#include "testkit/loopback_http_server.h"

namespace gittest {
namespace {

class RefusedCredentialsTest : public GitFixture {
 protected:
  void SetUp() override {
    GitFixture::SetUp();
    // Straight to the loopback address, whatever proxy the environment names.
    ASSERT_EQ(0, setproxy(nullptr, "", "", "", ""));
    ASSERT_NE(0, m_server.Port()) << "no loopback server";
    m_url = "http://127.0.0.1:" + std::to_string(m_server.Port()) + "/project.git";
  }
  bool CredentialsWereOffered() {
    for (const auto& request : m_server.Requests())
      if (request.find("Authorization: Basic ") != std::string::npos) return true;
    return false;
  }

  testkit::LoopbackHttpServer m_server{
      "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"orvanta\"\r\n"
      "Content-Type: text/plain\r\nContent-Length: 7\r\nConnection: close\r\n\r\nrefused"};
  std::string m_url;
};

TEST_F(RefusedCredentialsTest, ConnectingIsRefusedWithTheRefusalAsItsOnlyText) {
  GitRemoteHandle remote = nullptr;
  EXPECT_EQ(GITCLIENT_EAUTH, remote_connect(&remote, m_url.c_str(), "user", "wrong"));
  EXPECT_EQ(nullptr, remote);
  EXPECT_TRUE(CredentialsWereOffered());
  EXPECT_EQ("last failure -301: the server refused the user name or password", LastError());
}

TEST_F(RefusedCredentialsTest, PushWithStoredCredentialsIsRefusedTheSameWay) {
  GitRepoHandle mine = CloneRemote("mine");
  CommitFiles(mine, "mine", {"a.srw"}, "a\n");
  ASSERT_EQ(0, setserverinfo(mine, m_url.c_str(), "user", "wrong")) << LastError();
  EXPECT_EQ(GITCLIENT_EAUTH, push(mine, m_url.c_str(), nullptr, nullptr));
  EXPECT_TRUE(CredentialsWereOffered());
  EXPECT_EQ("last failure -301: the server refused the user name or password", LastError());
}

}  // namespace
}  // namespace gittest
