// server_info_test.cpp - server settings of working copies and the credentials a session keeps.
#include <windows.h>

#include "svn_fixture.h"

namespace svntest {
namespace {

// Checks how server settings are bound to folders and how a session finds credentials again.
// SetServerInfo stores a URL, user and password for a folder; GetServerInfo, wrapped by Query,
// returns them for that folder and paths below it, or falls back to a working copy's own URL.
// ReadAuthData looks the same credentials up by URL instead of by folder. Buffer sizes count
// differently in the two reading calls: GetServerInfo is given the room without the terminator,
// ReadAuthData the whole array.
class ServerInfoTest : public SvnTest {
 protected:
  struct Info {
    int32_t result;
    std::u16string url, user, password;
  };

  // Asks the lengths first, then the texts, as the engine does.
  Info Query(const std::u16string& path) {
    // The first call passes null buffers and only collects the lengths. If it fails, Query returns
    // that code with empty texts.
    int32_t urlLength = -1, userLength = -1, passwordLength = -1;
    int32_t result = GetServerInfo(m_session, path.c_str(), nullptr, &urlLength, nullptr, &userLength, nullptr,
                                   &passwordLength);
    if (result != 0) return {result, u"", u"", u""};
    // The lengths leave out the terminator: "alice" gives 5, so its buffer has 6 characters.
    // Filling with '#' makes a terminator that was not written visible.
    std::u16string url(urlLength + 1, u'#'), user(userLength + 1, u'#'), password(passwordLength + 1, u'#');
    result = GetServerInfo(m_session, path.c_str(), url.data(), &urlLength, user.data(), &userLength,
                           password.data(), &passwordLength);
    EXPECT_EQ(u'\0', url.back());
    url.pop_back();
    user.pop_back();
    password.pop_back();
    return {result, url, user, password};
  }
};

TEST_F(ServerInfoTest, SettingsComeBackForTheFolderAndBelowIt) {
  ASSERT_EQ(0, SetServerInfo(m_session, Win("ws").c_str(), WinUrl("apps").c_str(), u"alice", u"s3cret"));
  // The test creates neither folder on disk, so the lookup has to work from the path alone.
  for (const char* path : {"ws", "ws/lib/deeper"}) {
    SCOPED_TRACE(path);
    Info info = Query(Win(path));
    EXPECT_EQ(0, info.result);
    EXPECT_EQ(WinUrl("apps"), info.url);
    EXPECT_EQ(u"alice", info.user);
    EXPECT_EQ(u"s3cret", info.password);
  }
  // Binding the folder again replaces what it had.
  ASSERT_EQ(0, SetServerInfo(m_session, Win("ws").c_str(), WinUrl("apps").c_str(), u"bob", u""));
  EXPECT_EQ(u"bob", Query(Win("ws")).user);
  EXPECT_EQ(u"", Query(Win("ws")).password);
}

TEST_F(ServerInfoTest, AWorkingCopyWithoutSettingsAnswersItsOwnUrl) {
  // This puts an apps folder into the repository, so that its URL can be checked out on its own.
  CommitFromElsewhere("apps/readme.txt", "r\n", "scratch");
  ASSERT_EQ(0, CheckOut(m_session, WinUrl("apps").c_str(), Win("wc").c_str(), nullptr, nullptr));
  Info info = Query(Win("wc"));
  EXPECT_EQ(0, info.result);
  EXPECT_EQ(WinUrl("apps"), info.url);
  EXPECT_EQ(u"", info.user);

  std::filesystem::create_directories(Host("plain"));
  // With neither settings nor a working copy there is nothing to answer, and the error comes from
  // the length query.
  EXPECT_EQ(155007, Query(Win("plain")).result);
}

TEST_F(ServerInfoTest, ShortBufferIsRefusedWithTheNeededLength) {
  ASSERT_EQ(0, SetServerInfo(m_session, Win("ws").c_str(), WinUrl().c_str(), u"alice", u"pw"));
  char16_t url[8], user[8], password[8];
  int32_t urlLength = 7, userLength = 7, passwordLength = 7;
  EXPECT_EQ(kSvnErrIncorrectParams, GetServerInfo(m_session, Win("ws").c_str(), url, &urlLength, user, &userLength,
                                                  password, &passwordLength));
  // Even a refused call reports the needed length, again without the terminator, so a caller can
  // allocate and retry.
  EXPECT_EQ(static_cast<int32_t>(WinUrl().size()), urlLength);
  EXPECT_EQ(kSvnErrIncorrectParams,
            GetServerInfo(m_session, Win("ws").c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(ServerInfoTest, BadSettingsAreRefused) {
  EXPECT_EQ(170000, SetServerInfo(m_session, Win("ws").c_str(), u"not a url", u"a", u"b"));
  EXPECT_EQ(kSvnErrIncorrectParams, SetServerInfo(m_session, u"", WinUrl().c_str(), u"a", u"b"));
  EXPECT_EQ(125001, SetServerInfo(m_session, u"Q:\\unmapped", WinUrl().c_str(), u"a", u"b"));
  // None of the refused calls may leave a binding behind for ws.
  EXPECT_EQ(155007, Query(Win("ws")).result);
}

TEST_F(ServerInfoTest, AuthDataIsKeptPerServerUrl) {
  ASSERT_EQ(0, SetServerInfo(m_session, Win("ws").c_str(), WinUrl("apps").c_str(), u"alice", u"s3cret"));
  struct Case {
    std::u16string url;
    int32_t found;
    const char16_t* user;
    const char16_t* password;
  };
  // A match covers the bound URL and what lies below it. "apps2" begins with the same letters but
  // is a sibling, the repository root is a parent, and the last one is on another server.
  const Case kCases[] = {
      {WinUrl("apps"), 1, u"alice", u"s3cret"},
      {WinUrl("apps/sub/file.txt"), 1, u"alice", u"s3cret"},
      {WinUrl("apps2"), 0, u"", u""},
      {WinUrl(), 0, u"", u""},
      {u"svn://elsewhere/apps", 0, u"", u""},
  };
  for (auto& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.url));
    char16_t user[260] = u"", password[260] = u"";
    int32_t userSize = 260, passwordSize = 260;
    EXPECT_EQ(c.found, ReadAuthData(m_session, c.url.c_str(), user, &userSize, password, &passwordSize));
    EXPECT_EQ(std::u16string(c.user), user);
    EXPECT_EQ(std::u16string(c.password), password);
  }
  char16_t tiny[3];
  char16_t password[260];
  int32_t tinySize = 3, passwordSize = 260;
  // A buffer of 3 cannot hold "alice". The result is 0, as for unknown credentials, but the size
  // comes back as 5 and so tells the two apart.
  EXPECT_EQ(0, ReadAuthData(m_session, WinUrl("apps").c_str(), tiny, &tinySize, password, &passwordSize));
  EXPECT_EQ(5, tinySize);
}

}  // namespace
}  // namespace svntest
