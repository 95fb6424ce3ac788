// orvanta_team_test.cpp - a team on one Subversion repository, each person in runs of their own and a home of
// their own: the log-on kept from one run serves the next, every revision and lock carries the user who logged
// on, a resolved conflict reaches the library, and a failed task exits 3.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "orvanta_fixture.h"
#include "testkit/sample_repositories.h"
#include "testkit/svn_server.h"

namespace {

namespace fs = std::filesystem;

class OrvantaTeamTest : public OrvantaTest {
 protected:
  void SetUp() override {
    OrvantaTest::SetUp();
    m_tools = std::make_unique<testkit::ToolEnvironment>(Home());
    testkit::RunTool(HostPath(), "svnadmin create repo");
  }
  void TearDown() override {
    m_tools.reset();
    OrvantaTest::TearDown();
  }

  std::string Folder(const std::string& name) const { return (HostPath() / name).string(); }
  std::string FileUrl() const { return testkit::SvnFileUrl(HostPath()); }

  // The program run by a person: their own home, so their log-on is theirs alone.
  int As(const std::string& user, const std::vector<std::string>& arguments) {
    const fs::path home = HostPath() / ("home-" + user);
    fs::create_directories(home);
    const std::string saved = std::getenv("ORVANTA_HOME") ? std::getenv("ORVANTA_HOME") : "";
    ::setenv("ORVANTA_HOME", home.c_str(), 1);
    const int exit = Run(arguments);
    ::setenv("ORVANTA_HOME", saved.c_str(), 1);
    return exit;
  }
  // The user's painter on their workspace (the folder named after them), the node selected, one command.
  int Painter(const std::string& user, const std::string& node, const char* command,
              const std::vector<std::string>& answers = {}) {
    std::vector<std::string> arguments{"painter", Folder(user) + "/sample.qxw", "--select", node, "--command",
                                       command};
    for (const auto& answer : answers) arguments.insert(arguments.end(), {"--answer", answer});
    return As(user, arguments);
  }
  int OnWorkspace(const std::string& user, const char* command, const std::vector<std::string>& answers = {}) {
    return Painter(user, "sample", command, answers);
  }
  // The sample uploaded by ann to the URL, as a new user does it.
  void Upload(const std::string& url, const std::string& password) {
    ASSERT_EQ(0, As("ann", {"sample", Folder("ann")}));
    ASSERT_EQ(0, OnWorkspace("ann", "1644",
                             {"provider=Subversion (SVN); OK",
                              "Repository URL=" + url + "; User ID=ann; Password=" + password + "; OK",
                              "Comment=First import; OK"}))
        << Output() << Errors();
  }

  std::string MainSource(const std::string& user) const { return Folder(user) + "/ws_objects/app.qxl.src/w_main.srw"; }
  // The window's title line, as a person edits it: the whole source, conflict markers and all, gives way.
  void SetTitle(const std::string& user, const std::string& title) {
    std::ifstream in(MainSource(user), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    const std::regex conflict("<<<<<<< [^\n]*\n[\\s\\S]*?>>>>>>> [^\n]*\n|string title = \"[^\"]*\"\r\n");
    const std::string changed = std::regex_replace(text.str(), conflict, "string title = \"" + title + "\"\r\n",
                                                   std::regex_constants::format_first_only);
    ASSERT_NE(text.str(), changed);
    std::ofstream(MainSource(user), std::ios::binary | std::ios::trunc) << changed;
  }

  // What svn says of the repository, as the server's own user ann.
  std::string Svn(const std::string& arguments, const std::string& login = "") {
    return testkit::RunTool(HostPath(), testkit::SvnCommand(Home(), login + " " + arguments));
  }
  // Each revision's author, oldest first.
  std::vector<std::string> Authors(const std::string& url, const std::string& login = "") {
    std::vector<std::string> authors;
    const std::string log = Svn("log -q -r 1:HEAD " + url, login);
    const std::regex line("(^|\n)r[0-9]+ \\| ([^ ]+) \\|");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) authors.push_back((*it)[2]);
    return authors;
  }
  std::string LockOwner(const std::string& url, const std::string& login = "") {
    std::smatch found;
    const std::string info = Svn("info " + url, login);
    return std::regex_search(info, found, std::regex("Lock Owner: ([^\n]+)")) ? found[1].str() : "<none>";
  }

  std::unique_ptr<testkit::ToolEnvironment> m_tools;
};

bool Shows(const std::string& output, const std::string& part) { return output.find(part) != std::string::npos; }

// The two-user story over a password-protected server: ann uploads, bob checks out, both change the same line,
// bob's commit is refused until his update, he resolves the conflict, commits and locks. Every step is a run of
// its own; each revision and lock is by the user who logged on. Commits are made on the library app.qxl, which
// holds the window: its list is found quicker than the workspace's, which asks the server about every file.
TEST_F(OrvantaTeamTest, TwoUsersWorkOnAPasswordProtectedServerAcrossRuns) {
  testkit::SvnServer server(HostPath() / "repo", {{"ann", "annpw"}, {"bob", "bobpw"}});
  ASSERT_TRUE(server.Running());
  const std::string url = text::ToUtf8(server.Url());
  const std::string asAnn = "--username ann --password annpw";
  Upload(url, "annpw");
  ASSERT_EQ(0, As("bob", {"sample", Folder("start")}));
  ASSERT_EQ(0, As("bob", {"painter", Folder("start") + "/sample.qxw", "--select", "sample", "--command", "1643",
                          "--answer",
                          "Source Control System=Subversion (SVN); Repository URL=" + url +
                              "/sample; Workspace File=sample; User ID=bob; Password=bobpw; Checkout Directory=" +
                              Folder("bob") + "; OK"}))
      << Output() << Errors();
  ASSERT_TRUE(fs::exists(MainSource("bob"))) << Output();

  SetTitle("ann", "Ann's title");
  SetTitle("bob", "Bob's title");
  EXPECT_EQ(0, Painter("ann", "sample/app/app.qxl", "1647", {"Comment=Ann's title; OK"})) << Output() << Errors();
  EXPECT_TRUE(Shows(Output(), "[Source Control] SVN commit success.\n")) << Output();
  EXPECT_EQ(3, Painter("bob", "sample/app/app.qxl", "1647", {"Comment=Bob's title; OK"})) << Output() << Errors();
  EXPECT_TRUE(Shows(Output(), "[Source Control] SVN client error code: Target is out of date.")) << Output();
  EXPECT_TRUE(Shows(Output(), "[Source Control] Failed to do SVN commit.\n")) << Output();

  // The conflicted source does not compile, which fails the run; Cancel keeps bob's library as it was.
  EXPECT_EQ(3, OnWorkspace("bob", "1649", {"Cancel"})) << Output() << Errors();
  EXPECT_TRUE(Shows(Output(), "[Source Control] File conflicted: ")) << Output();
  SetTitle("bob", "Ann's and Bob's title");
  EXPECT_EQ(0, OnWorkspace("bob", "1651", {"OK"})) << Output() << Errors();
  EXPECT_TRUE(Shows(Output(), "[Source Control] SVN resolve success\n")) << Output();
  EXPECT_EQ(0, Painter("bob", "sample/app/app.qxl", "20090",
                       {"Search For=Ann's and Bob's; +Entry Name; +Line Where Found; +Properties; OK"}))
      << Output() << Errors();
  EXPECT_TRUE(Shows(Output(), "(w_main).w_main:  string title = \"Ann's and Bob's title\"\n"))
      << "the library holds the resolved window\n" << Output();
  EXPECT_EQ(0, Painter("bob", "sample/app/app.qxl", "1647", {"Comment=Both titles; OK"})) << Output() << Errors();
  EXPECT_TRUE(Shows(Output(), "[Source Control] SVN commit success.\n")) << Output();
  EXPECT_EQ(0, Painter("bob", "sample/app/app.qxl/w_main", "1659", {"OK"})) << Output() << Errors();
  EXPECT_TRUE(Shows(Output(), "[Source Control] Locked by bob.\n")) << Output();

  EXPECT_EQ(0, OnWorkspace("ann", "1649")) << Output() << Errors();
  EXPECT_TRUE(Shows(testkit::RunTool(HostPath(), "cat " + MainSource("ann")), "Ann's and Bob's title")) << Output();
  const std::vector<std::string> authors = Authors(url, asAnn);
  ASSERT_FALSE(authors.empty());
  EXPECT_EQ("bob", authors.back());
  EXPECT_EQ(std::vector<std::string>(authors.size() - 1, "ann"),
            std::vector<std::string>(authors.begin(), authors.end() - 1));
  EXPECT_EQ("bob", LockOwner(url + "/sample/ws_objects/app.qxl.src/w_main.srw", asAnn));
}

// A password the server no longer takes brings the log-on dialog, as on the first run; the one it gives is kept
// for the runs after it.
TEST_F(OrvantaTeamTest, ARefusedLogOnIsAskedForAgainAndKept) {
  const fs::path passwords = HostPath() / "repo" / "conf" / "passwd";
  testkit::SvnServer server(HostPath() / "repo", "ann", "annpw");
  ASSERT_TRUE(server.Running());
  const std::string url = text::ToUtf8(server.Url());
  Upload(url, "annpw");
  std::ofstream(passwords, std::ios::trunc) << "[users]\nann = changed\n";

  SetTitle("ann", "First change");
  EXPECT_EQ(0, Painter("ann", "sample/app/app.qxl", "1647", {"Password=changed; OK", "Comment=First change; OK"}))
      << Output() << Errors();
  EXPECT_TRUE(Shows(Output(), "answer: Password=changed; OK\n")) << "the log-on dialog came\n" << Output();
  EXPECT_TRUE(Shows(Output(), "[Source Control] SVN commit success.\n")) << Output();
  SetTitle("ann", "Second change");
  EXPECT_EQ(0, Painter("ann", "sample/app/app.qxl", "1647", {"Comment=Second change; OK"})) << Output() << Errors();
  EXPECT_TRUE(Shows(Output(), "[Source Control] SVN commit success.\n")) << Output();
  EXPECT_EQ((std::vector<std::string>{"ann", "ann", "ann", "ann"}), Authors(url, "--username ann --password changed"));
}

// Over the file system no server asks who calls: the revisions and the lock are still by the user who logged on.
TEST_F(OrvantaTeamTest, OverTheFileSystemTheAuthorIsTheUserWhoLoggedOn) {
  Upload(FileUrl(), "");
  SetTitle("ann", "A change");
  EXPECT_EQ(0, Painter("ann", "sample/app/app.qxl", "1647", {"Comment=A change; OK"})) << Output() << Errors();
  EXPECT_EQ(0, Painter("ann", "sample/app/app.qxl/w_main", "1659", {"OK"})) << Output() << Errors();
  EXPECT_TRUE(Shows(Output(), "[Source Control] Locked by ann.\n")) << Output();
  EXPECT_EQ((std::vector<std::string>{"ann", "ann", "ann"}), Authors(FileUrl()));
  EXPECT_EQ("ann", LockOwner(FileUrl() + "/sample/ws_objects/app.qxl.src/w_main.srw"));
}

// An update whose repository is gone fails as the IDE shows it: its lines, and exit code 3.
TEST_F(OrvantaTeamTest, AFailedSvnUpdateExitsThree) {
  Upload(FileUrl(), "");
  fs::rename(HostPath() / "repo", HostPath() / "gone");
  EXPECT_EQ(3, OnWorkspace("ann", "1649")) << Output() << Errors();
  EXPECT_TRUE(Shows(Output(), "[Source Control] Failed to update: ")) << Output();
  EXPECT_TRUE(Shows(Output(), "[Source Control] Failed to do SVN update.\n")) << Output();
}

// A working copy checked out with the svn tool itself carries no connection of the workspace: opening it says so,
// and a Subversion command on it does nothing, says why and fails.
TEST_F(OrvantaTeamTest, APlainCheckoutSaysItIsNotConnected) {
  Upload(FileUrl(), "");
  testkit::RunTool(HostPath(), testkit::SvnCommand(Home(), "checkout -q " + FileUrl() + "/sample plain"));
  EXPECT_EQ(0, As("carol", {"painter", Folder("plain") + "/sample.qxw"})) << Output() << Errors();
  EXPECT_TRUE(Shows(Output(), "plain is a Subversion working copy that is not connected to the workspace")) << Output();

  SetTitle("plain", "Carol's title");
  for (const char* command : {"1647", "1649", "1659"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(3, Painter("plain", "sample", command, {"Comment=Carol's title; OK"})) << Output() << Errors();
    EXPECT_TRUE(Shows(Output(), "[Source Control] The workspace is not connected to Subversion.\n")) << Output();
  }
  EXPECT_EQ(2u, Authors(FileUrl()).size()) << "nothing was committed";
  EXPECT_EQ("<none>", LockOwner(FileUrl() + "/sample/ws_objects/app.qxl.src/w_main.srw"));
}

}  // namespace
