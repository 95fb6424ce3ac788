// The helper's server probes against real servers: Subversion repositories by file:// and through
// svnserve with a password, a closed port, and Git remotes.
#include <gtest/gtest.h>

#include "real_clients_fixture.h"
#include "testkit/svn_server.h"

using namespace SourceControlNS;
using namespace enginetest;

namespace {

// This one constant both protects the served repository and is the password of the successful
// svnserve case, so the two cannot drift apart.
constexpr char kPassword[] = "Probe-pa55-4411";

class ServerProbeTest : public RealClientTest {
 protected:
  void SetUp() override {
    RealClientTest::SetUp();
    SetClientMakersForTesting({});  // the probes' own clients, on the real libraries
  }
};

TEST_F(ServerProbeTest, EachAddressGetsTheAnswerItsServerGives) {
  Tool("svnadmin create repo && svnadmin create served && git init -q --bare remote.git");
  testkit::SvnServer server(HostPath() / "served", "carol", kPassword);
  ASSERT_TRUE(server.Running());
  // The closed-port case is given the right password, so its refusal can come only from the
  // connection.
  const std::u16string closed = u"svn://127.0.0.1:" + text::FromUtf8(std::to_string(testkit::FreeLoopbackPort()));
  const std::u16string password = text::FromUtf8(kPassword);
  struct Case {
    const char* what;
    std::u16string url;
    std::u16string password;
    bool answers;
  };
  const Case svnCases[] = {
      {"a file:// repository", text::FromUtf8(SvnUrl()), u"", true},
      {"a missing file:// repository", text::FromUtf8(SvnUrl() + "-gone"), u"", false},
      {"a malformed address", u"not an address", u"", false},
      {"svnserve with the password", server.Url(), password, true},
      {"svnserve with a wrong password", server.Url(), u"guess", false},
      {"a closed port", closed, password, false},
  };
  for (const auto& c : svnCases) {
    SCOPED_TRACE(c.what);
    const LONG answer = Helper().ListSvnRepository(u"carol", c.password.c_str(), c.url.c_str());
    // Only zero against non-zero is compared, because the refusals need not share one code; the
    // code itself is printed when a case fails.
    EXPECT_EQ(c.answers, answer == 0) << answer;
  }
  const Case gitCases[] = {
      {"a bare Git remote", Path(u"remote.git"), u"", true},
      {"a bad Git address", u"nowhere://remote", u"", false},
      {"a missing Git remote", Path(u"gone.git"), u"", false},
  };
  for (const auto& c : gitCases) {
    SCOPED_TRACE(c.what);
    const LONG answer = Helper().TestGitConnection(u"ann", c.password.c_str(), c.url.c_str());
    EXPECT_EQ(c.answers, answer == 0) << answer;
  }
  // The repository address here and the Git path below answered 0 above, so each -1 comes from the
  // null argument alone: the user in the first call, the password in the second.
  EXPECT_EQ(-1, Helper().ListSvnRepository(nullptr, u"", text::FromUtf8(SvnUrl()).c_str()));
  EXPECT_EQ(-1, Helper().TestGitConnection(u"ann", nullptr, Path(u"remote.git").c_str()));
}

}  // namespace
