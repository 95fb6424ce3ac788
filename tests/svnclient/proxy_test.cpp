// proxy_test.cpp - the session's HTTP proxy: settings and their use.
#include <windows.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "svn_fixture.h"

namespace svntest {
namespace {

// Accepts connections on a loopback port, keeps each request's first line and answers 502.
class FakeProxy {
 public:
  FakeProxy() {
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    ::listen(m_socket, 8);
    m_thread = std::thread([this] { Serve(); });
  }
  ~FakeProxy() {
    m_stop = true;
    m_thread.join();
    ::close(m_socket);
  }
  int Port() const { return m_port; }
  std::vector<std::string> FirstLines() {
    std::lock_guard lock(m_mutex);
    return m_lines;
  }

 private:
  void Serve() {
    while (!m_stop) {
      pollfd ready{m_socket, POLLIN, 0};
      if (::poll(&ready, 1, 50) <= 0) continue;
      int client = ::accept(m_socket, nullptr, nullptr);
      if (client < 0) continue;
      std::string request;
      char buffer[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd in{client, POLLIN, 0};
        if (::poll(&in, 1, 2000) <= 0) break;
        ssize_t n = ::read(client, buffer, sizeof buffer);
        if (n <= 0) break;
        request.append(buffer, n);
      }
      {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(request.substr(0, request.find("\r\n")));
      }
      const char reply[] = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      (void)!::write(client, reply, sizeof reply - 1);
      ::close(client);
    }
  }

  int m_socket = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  std::mutex m_mutex;
  std::vector<std::string> m_lines;
};

using ProxyTest = SvnTest;

TEST_F(ProxyTest, SettingsRoundTrip) {
  ISvnProxy* proxy = CreateProxyObject(m_session);
  ASSERT_NE(nullptr, proxy);
  EXPECT_EQ(0, proxy->IsEnabled());
  EXPECT_EQ(0, proxy->Port());
  EXPECT_EQ(1, proxy->Set(u"http://proxy.example:3128/path", 8080, u"user", u"pw", 30));
  EXPECT_EQ(1, proxy->IsEnabled());
  EXPECT_EQ(8080, proxy->Port());
  DestroyProxyObject(proxy);

  // The settings belong to the session, not to the object.
  ISvnProxy* again = CreateProxyObject(m_session);
  EXPECT_EQ(1, again->IsEnabled());
  EXPECT_EQ(1, again->Disable());
  EXPECT_EQ(0, again->IsEnabled());
  DestroyProxyObject(again);
  DestroyProxyObject(again);  // a second free is ignored
  DestroyProxyObject(nullptr);
}

TEST_F(ProxyTest, BadSettingsAreRefusedAndChangeNothing) {
  ISvnProxy* proxy = CreateProxyObject(m_session);
  ASSERT_EQ(1, proxy->Set(u"proxy.example", 3128, u"", u"", 0));
  struct Case {
    const char* name;
    const char16_t* url;
    int32_t port;
    int32_t timeout;
  };
  const Case kCases[] = {
      {"no host", u"", 80, 0},
      {"scheme only", u"http://", 80, 0},
      {"null host", nullptr, 80, 0},
      {"port zero", u"proxy", 0, 0},
      {"port too large", u"proxy", 65536, 0},
      {"negative time-out", u"proxy", 80, -1},
  };
  for (auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(0, proxy->Set(c.url, c.port, u"", u"", c.timeout));
    EXPECT_FALSE(LastError().empty());
    EXPECT_EQ(3128, proxy->Port());
  }
  DestroyProxyObject(proxy);
}

TEST_F(ProxyTest, HttpRequestsGoThroughTheProxy) {
  FakeProxy fake;
  ISvnProxy* proxy = CreateProxyObject(m_session);
  ASSERT_EQ(1, proxy->Set(u"http://127.0.0.1/", fake.Port(), u"", u"", 5));
  EXPECT_NE(0, List(m_session, u"http://svn.example.invalid/repo", u"", u""));
  auto lines = fake.FirstLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(std::string::npos, lines[0].find("http://svn.example.invalid/repo")) << lines[0];

  // Local repositories never go near it.
  EXPECT_EQ(0, List(m_session, WinUrl().c_str(), u"", u"")) << LastError();
  ASSERT_EQ(1, proxy->Disable());
  size_t before = fake.FirstLines().size();
  EXPECT_NE(0, List(m_session, text::FromUtf8("http://127.0.0.1:" + std::to_string(fake.Port() + 1) + "/x").c_str(),
                    u"", u""));
  EXPECT_EQ(before, fake.FirstLines().size());
  DestroyProxyObject(proxy);
}

TEST_F(ProxyTest, ProxyOfAClosedSessionDoesNothing) {
  SvnSessionHandle session = Init();
  ISvnProxy* proxy = CreateProxyObject(session);
  ASSERT_NE(nullptr, proxy);
  UnInit(session);
  EXPECT_EQ(0, proxy->Set(u"proxy", 80, u"", u"", 0));
  EXPECT_EQ(0, proxy->IsEnabled());
  EXPECT_EQ(0, proxy->Disable());
  DestroyProxyObject(proxy);
}

}  // namespace
}  // namespace svntest
