// repository_test.cpp - listing a repository, the errors callers tell apart, and the file-suffix lookup.
#include <windows.h>

#include "svn_fixture.h"

namespace svntest {
namespace {

using RepositoryTest = SvnTest;

// Runs List on a table of targets, both URLs and Windows paths, and compares the number as well as
// a piece of the error text. The piece is used for failing rows; after a success the last error
// has to be empty.
TEST_F(RepositoryTest, ListFoldsEachFailureToItsSubversionNumber) {
  std::filesystem::create_directories(Host("plain"));
  CheckOutTo("wc");
  struct Case {
    const char* name;
    std::u16string target;
    int32_t result;
    const char* inText;
  };
  const Case kCases[] = {
      {"repository root", WinUrl(), 0, ""},
      {"working copy path", Win("wc"), 0, ""},
      {"path missing in the repository", WinUrl("no/such/folder"), 160013, "no/such/folder"},
      {"no repository there", text::FromUtf8("file://" + Host("plain").string()), 170013, "Unable to"},
      {"folder that is not a working copy", Win("plain"), 155007, "T:\\plain"},
      {"unknown scheme", u"gopher://example.invalid/repo", 170000, "gopher"},
      {"unreachable server", u"svn://127.0.0.1:1/repo", 170013, "127.0.0.1"},
  };
  for (auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result, List(m_session, c.target.c_str(), u"", u""));
    std::string error = LastError();
    if (c.result == 0) {
      EXPECT_EQ("", error);
    } else {
      EXPECT_NE(std::string::npos, error.find(c.inText)) << error;
    }
  }
}

TEST_F(RepositoryTest, ErrorTextLengthThenText) {
  EXPECT_EQ(160013, List(m_session, WinUrl("missing").c_str(), u"", u""));
  // A negative start value makes sure that the length checked below was written by the call.
  int32_t length = -5;
  int32_t answered = GetLastErrorStr(m_session, nullptr, &length);
  ASSERT_GT(length, 0);
  EXPECT_EQ(length, answered);
  // There is one unit more than the text needs, and all are filled with '#'. The terminator found
  // at full[length] must therefore have been written by the call.
  std::u16string full(length + 1, u'#');
  EXPECT_EQ(length, GetLastErrorStr(m_session, full.data(), &length));
  EXPECT_EQ(u'\0', full[length]);
  // A short buffer gets what fits and is still terminated.
  char16_t small[6];
  // The size passed in counts the text without its terminator, so 5 goes with a buffer of 6: five
  // units of text and the closing zero.
  int32_t five = 5;
  EXPECT_EQ(5, GetLastErrorStr(m_session, small, &five));
  EXPECT_EQ(full.substr(0, 5), std::u16string(small));

  // A call that succeeds clears the session's last error, so an old text can't be taken for a new
  // failure.
  EXPECT_EQ(0, List(m_session, WinUrl().c_str(), u"", u""));
  EXPECT_EQ(0, GetLastErrorStr(m_session, nullptr, &length));
  EXPECT_EQ(0, length);
}

// The three files give one match at the top in upper case, one two folders down, and one name that
// has the suffix in its middle. Asked without depth, "apps" finds nothing, because it directly
// holds just the folder demo and demo.qxw.bak. The last row points at the file itself, which also
// counts as found.
TEST_F(RepositoryTest, SuffixLookupLooksDeepOnlyWhenAsked) {
  CommitFromElsewhere("top.TXT", "t\n", "scratch");
  CommitFromElsewhere("apps/demo/demo.qxw", "w\n", "scratch");
  CommitFromElsewhere("apps/demo.qxw.bak", "b\n", "scratch");
  struct Case {
    const char* inside;
    const char16_t* suffix;
    int32_t recursive;
    uint8_t found;
  };
  const Case kCases[] = {
      {"", u".txt", 0, 1},         // any case
      {"", u".qxw", 0, 0},         // only deeper down
      {"", u".qxw", 1, 1},
      {"apps", u".qxw", 0, 0},     // a name that merely contains the suffix does not count
      {"apps/demo", u".qxw", 0, 1},
      {"apps/demo", u".qxl", 1, 0},
      {"apps/demo/demo.qxw", u".qxw", 0, 1},
  };
  for (auto& c : kCases) {
    SCOPED_TRACE(std::string(c.inside) + " " + text::ToUtf8(c.suffix) + (c.recursive ? " deep" : ""));
    // The value 9 is no valid answer, so a flag that was left unwritten fails the comparison.
    uint8_t found = 9;
    EXPECT_EQ(0, IsFileSuffixExistByUrl(m_session, WinUrl(c.inside).c_str(), c.suffix, c.recursive, &found))
        << LastError();
    EXPECT_EQ(c.found, found);
  }
}

TEST_F(RepositoryTest, SuffixLookupFailsLikeList) {
  uint8_t found = 9;
  EXPECT_EQ(160013, IsFileSuffixExistByUrl(m_session, WinUrl("nothing").c_str(), u".qxw", 0, &found));
  // On failure the flag is set to 0, so a caller that looks at it alone doesn't see a match.
  EXPECT_EQ(0, found);
  EXPECT_EQ(170000, IsFileSuffixExistByUrl(m_session, u"nonsense://x", u".qxw", 0, &found));
  EXPECT_EQ(kSvnErrIncorrectParams, IsFileSuffixExistByUrl(m_session, WinUrl().c_str(), nullptr, 0, &found));
}

// A closed or null handle is refused by each call in the way its return type allows: an error
// number, -1 for a revision, 0 for a yes-or-no answer, or a null object.
TEST_F(RepositoryTest, CallsWithAnUnknownSessionAreRefused) {
  SvnSessionHandle stale = Init();
  ASSERT_NE(nullptr, stale);
  ASSERT_EQ(0, UnInit(stale));
  // Closing the same handle twice is answered with an error, so the library must recognise a
  // handle that it has already closed.
  EXPECT_EQ(kSvnErrIncorrectParams, UnInit(stale));
  EXPECT_EQ(kSvnErrIncorrectParams, List(stale, WinUrl().c_str(), u"", u""));
  EXPECT_EQ(kSvnErrIncorrectParams, MkDir(nullptr, WinUrl("x").c_str(), u""));
  EXPECT_EQ(-1, GetBaseRevision(stale, Win("wc").c_str(), 0));
  EXPECT_EQ(0, IsValidWorkingcopy(stale, Win("wc").c_str()));
  EXPECT_EQ(nullptr, CreateProxyObject(stale));
  int32_t length = 3;
  EXPECT_EQ(0, GetLastErrorStr(stale, nullptr, &length));
  // Every session has its own last error.
  EXPECT_EQ(160013, List(m_session, WinUrl("missing").c_str(), u"", u""));
  // The new session has an empty last error although m_session has just failed.
  SvnSessionHandle other = Init();
  GetLastErrorStr(other, nullptr, &length);
  EXPECT_EQ(0, length);
  UnInit(other);
}

// Runs broken URLs and paths through four calls that take a target. Each has to return an error
// and leave a text, and all use the same session, so one bad target must not spoil it for the
// next.
TEST_F(RepositoryTest, MalformedTargetsFailWithoutHarm) {
  const char16_t* kTargets[] = {
      u"file://", u"http://[::1", u"file:///%zz/repo", u"svn://", u"://nothing", u"T:", u"T:\\..\\..\\..",
      u"\\\\server\\share\\repo", u"file:///\u00e9t\u00e9/repo",
  };
  for (const char16_t* target : kTargets) {
    SCOPED_TRACE(text::ToUtf8(target));
    EXPECT_NE(0, List(m_session, target, u"", u""));
    EXPECT_NE(0, CheckOut(m_session, target, Win("wc").c_str(), nullptr, nullptr));
    EXPECT_NE(0, MkDir(m_session, target, u""));
    uint8_t found = 0;
    EXPECT_NE(0, IsFileSuffixExistByUrl(m_session, target, u".qxw", 1, &found));
    EXPECT_FALSE(LastError().empty());
  }
}

}  // namespace
}  // namespace svntest
