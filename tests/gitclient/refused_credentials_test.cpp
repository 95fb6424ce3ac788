// A server that refuses the user name and password: a small HTTP server on the loopback address that
// answers every request with 401, as a Git server over HTTP does for wrong credentials.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "git_fixture.h"

namespace gittest {
namespace {

class RefusingServer {
 public:
  RefusingServer() {
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;  // any free port
    socklen_t length = sizeof address;
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_socket, 8) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
  }
  ~RefusingServer() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_socket >= 0) ::close(m_socket);
  }
  RefusingServer(const RefusingServer&) = delete;
  RefusingServer& operator=(const RefusingServer&) = delete;

  int Port() const { return m_port; }
  std::vector<std::string> Requests() {
    std::lock_guard lock(m_mutex);
    return m_requests;
  }

 private:
  void Serve() {
    // Bounded even if the test forgets to stop it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!m_stop && std::chrono::steady_clock::now() < deadline) {
      pollfd waiting{m_socket, POLLIN, 0};
      if (::poll(&waiting, 1, 50) <= 0) continue;
      int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::string request = ReadHead(client);
      {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
      }
      static constexpr char kRefusal[] =
          "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"orvanta\"\r\n"
          "Content-Type: text/plain\r\nContent-Length: 7\r\nConnection: close\r\n\r\nrefused";
      [[maybe_unused]] ssize_t sent = ::send(client, kRefusal, sizeof kRefusal - 1, MSG_NOSIGNAL);
      ::close(client);
    }
  }
  static std::string ReadHead(int client) {
    std::string head;
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
      pollfd readable{client, POLLIN, 0};
      if (::poll(&readable, 1, 2000) <= 0) break;
      ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      head.append(buffer, static_cast<size_t>(got));
    }
    return head;
  }

  int m_socket = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  std::mutex m_mutex;
  std::vector<std::string> m_requests;
};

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

  RefusingServer m_server;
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
