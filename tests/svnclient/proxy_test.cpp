// proxy_test.cpp - the session's HTTP proxy: settings and their use.
#include <windows.h>

#include <string>
#include <vector>

#include "svn_fixture.h"
#include "testkit/loopback_http_server.h"

namespace svntest {
namespace {

// Keeps each request's first line and answers 502, as a proxy that cannot reach the server.
class FakeProxy {
 public:
  int Port() const { return m_server.Port(); }
  // Cuts each recorded request at its first line end, which leaves the method, the target and the
  // HTTP version. A request without a line end would be kept whole, since find then gives npos.
  std::vector<std::string> FirstLines() {
    std::vector<std::string> lines;
    for (const auto& request : m_server.Requests()) lines.push_back(request.substr(0, request.find("\r\n")));
    return lines;
  }

 private:
  // The zero length tells the client that no body follows, and the close tells it not to use the
  // connection for another request.
  testkit::LoopbackHttpServer m_server{"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"};
};

using ProxyTest = SvnTest;

TEST_F(ProxyTest, SettingsRoundTrip) {
  ISvnProxy* proxy = CreateProxyObject(m_session);
  ASSERT_NE(nullptr, proxy);
  // A new session starts with its proxy off and port 0.
  EXPECT_EQ(0, proxy->IsEnabled());
  EXPECT_EQ(0, proxy->Port());
  // The URL carries port 3128 and a path, but the separate port argument wins: 8080 is what Port
  // gives back below.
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
  // These good settings are the reference: after each refused Set the port must still be 3128. The
  // port rows lie just outside the valid range of 1 to 65535.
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

// Sends List to a host name that can't exist, so a request can only turn up if it went to the
// proxy. The fake's 502 makes List fail, which is expected; what counts is the line it recorded.
TEST_F(ProxyTest, HttpRequestsGoThroughTheProxy) {
  FakeProxy fake;
  ISvnProxy* proxy = CreateProxyObject(m_session);
  ASSERT_EQ(1, proxy->Set(u"http://127.0.0.1/", fake.Port(), u"", u"", 5));
  EXPECT_NE(0, List(m_session, u"http://svn.example.invalid/repo", u"", u""));
  auto lines = fake.FirstLines();
  ASSERT_FALSE(lines.empty());
  // A client that talks to a proxy puts the full URL in the request's first line, where a direct
  // request would have just the path.
  EXPECT_NE(std::string::npos, lines[0].find("http://svn.example.invalid/repo")) << lines[0];

  // Local repositories never go near it.
  EXPECT_EQ(0, List(m_session, WinUrl().c_str(), u"", u"")) << LastError();
  ASSERT_EQ(1, proxy->Disable());
  // The requests so far are counted first, as the fake keeps the earlier ones. With the proxy off,
  // the next List must leave this number unchanged.
  size_t before = fake.FirstLines().size();
  EXPECT_NE(0, List(m_session, text::FromUtf8("http://127.0.0.1:" + std::to_string(fake.Port() + 1) + "/x").c_str(),
                    u"", u""));
  EXPECT_EQ(before, fake.FirstLines().size());
  DestroyProxyObject(proxy);
}

// A proxy object may outlive its session. Its methods then answer 0 instead of reaching into the
// closed session, and the object still has to be destroyed by its owner.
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
