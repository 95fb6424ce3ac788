// The Git adapter against a scripted stand-in of the Git client library.
#include <gtest/gtest.h>

#include <functional>

#include "engine_fixture.h"
#include "fake_client_library.h"
#include "clients/git_client.h"

using namespace SourceControlNS;
using namespace enginetest;

namespace {

using Names = std::vector<std::string>;
using Texts = std::vector<std::u16string>;

class GitAdapterTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    m_library = std::make_unique<FakeClientLibrary>(kFakeGitLibrary);
    // A fatal failure here keeps the test body from running, so no test works with a script from a
    // library that did not load. TearDown still runs, and resetting an empty client pointer does
    // nothing.
    ASSERT_TRUE(m_library->Loaded()) << "the stand-in must lie beside the test program";
  }
  void TearDown() override {
    m_client.reset();
    m_library.reset();
    EngineTest::TearDown();
  }

  fakeclient::Script& Script() { return m_library->Script(); }

  CGitClient& MakeClient(const std::u16string& library = kFakeGitLibrary) {
    // The new client is built before the assignment destroys the old one. On a second call in the
    // same test, the new start-up is therefore recorded first and the old client's closing calls
    // after it, which is why tests clear the calls after this and not before.
    m_client = std::make_unique<CGitClient>(library);
    return *m_client;
  }
  // A client with the repository of T:\ws open, and a script that starts afresh.
  CGitClient& OpenClient() {
    MakeClient();
    EXPECT_TRUE(m_client->OpenRepository(u"T:\\ws"));
    // Last gives null when no such call was recorded, so this relies on the open having reached
    // the library. The handle is kept only to compare identities with later calls.
    m_repository = Script().Last("repository_open")->handle;
    // Drops the start-up and open calls, so that a test's list of names begins with its own first
    // operation. Answers set earlier stay in force.
    Script().calls.clear();
    return *m_client;
  }

  std::unique_ptr<FakeClientLibrary> m_library;
  std::unique_ptr<CGitClient> m_client;
  // Set by OpenClient alone; a test that uses only MakeClient finds it null.
  const void* m_repository = nullptr;
};

// Pairs a name with a call using fixed arguments, so that result tables can refer to operations by
// name and one loop can run them all. Each call reduces its outcome to a LONG, whatever the method
// itself returns.
struct Operation {
  const char* name;
  std::function<LONG(IGitClient&)> call;
};

// Every operation, as the tasks and the helper call it.
const Operation kOperations[] = {
    {"CreateLocalRepository",
     [](IGitClient& c) {
       return c.CreateLocalRepository(u"T:\\ws", u"url", u"name", {u"T:\\ws\\a"}, u"c", u"Ann", u"ann@x", nullptr,
                                      nullptr);
     }},
    {"Clone", [](IGitClient& c) { return c.Clone(u"T:\\remote.git", u"T:\\ws", nullptr, nullptr); }},
    {"Commit", [](IGitClient& c) { return c.Commit({u"T:\\ws\\a"}, u"c", nullptr, nullptr); }},
    {"Add", [](IGitClient& c) { return c.Add({u"T:\\ws\\a"}, nullptr, nullptr); }},
    {"Push", [](IGitClient& c) { return c.Push(u"T:\\remote.git", nullptr, nullptr); }},
    {"Pull", [](IGitClient& c) { return c.Pull(u"T:\\ws", nullptr); }},
    {"Revert", [](IGitClient& c) { return c.Revert(u"T:\\ws\\a", nullptr, nullptr); }},
    {"Resolve", [](IGitClient& c) { return c.Resolve(u"T:\\ws\\a", nullptr, nullptr); }},
    {"Remove", [](IGitClient& c) { return c.Remove(u"T:\\ws\\a", nullptr, nullptr); }},
    {"TestConnection", [](IGitClient& c) { return c.TestConnection(u"ann", u"pw", u"https://server/repo"); }},
    {"GetFileStatus",
     [](IGitClient& c) {
       // The output goes to a local and is dropped, since the tables compare only results. Tests
       // of their own check the values handed back.
       LONG status = 0;
       return c.GetFileStatus(u"T:\\ws\\a", &status);
     }},
    {"ReopenRepository", [](IGitClient& c) { return c.ReopenRepository(u"T:\\ws"); }},
    {"GetStatusList", [](IGitClient& c) { return c.GetStatusList(u"T:\\ws", nullptr, nullptr); }},
    {"GetBaseTempFilePath",
     [](IGitClient& c) {
       std::u16string out;
       return c.GetBaseTempFilePath(u"T:\\ws\\a", out);
     }},
    {"GetBaseFileVersion",
     [](IGitClient& c) {
       std::u16string out;
       return c.GetBaseFileVersion(u"T:\\ws\\a", out);
     }},
    {"IsNeedRevert", [](IGitClient& c) { return c.IsNeedRevert(u"T:\\ws\\a"); }},
    {"IsNeedMergeCommit", [](IGitClient& c) { return c.IsNeedMergeCommit(nullptr); }},
    {"IsCanShowDiff", [](IGitClient& c) { return LONG{c.IsCanShowDiff(u"T:\\ws\\a")}; }},
    {"IsCanShowLog", [](IGitClient& c) { return LONG{c.IsCanShowLog(u"T:\\ws\\a")}; }},
    {"OpenRepository", [](IGitClient& c) { return LONG{c.OpenRepository(u"T:\\ws")}; }},
    {"SetServerInfo", [](IGitClient& c) { return c.SetServerInfo(u"T:\\ws", u"https://server/repo", u"ann", u"pw"); }},
    {"GetServerInfo",
     [](IGitClient& c) {
       std::u16string url, user, password;
       return c.GetServerInfo(url, user, password);
     }},
    {"SaveSignatureConfig", [](IGitClient& c) { return c.SaveSignatureConfig(u"Ann", u"ann@x"); }},
    {"GetSignatureConfig",
     [](IGitClient& c) {
       std::u16string author, email;
       return c.GetSignatureConfig(author, email);
     }},
};

// Finds the operation by a linear search on its name. An unknown name is recorded as a failure as
// well as returning 0, so a misspelt table entry cannot pass even where 0 is the expected result.
LONG RunOperation(IGitClient& client, const std::string& name) {
  for (const auto& operation : kOperations)
    if (name == operation.name) return operation.call(client);
  ADD_FAILURE() << "no operation " << name;
  return 0;
}

// The proxy has to be applied after start-up, and during construction, before any repository
// exists. The numeric port 8080 must arrive as the text "8080", and the non-ASCII password must
// survive the conversion.
TEST_F(GitAdapterTest, StartUpAppliesThePaintersProxyWithThePortAsText) {
  m_fake->proxyAnswer = 1;
  m_fake->proxyUrl = u"proxy.example";
  m_fake->proxyPort = 8080;
  m_fake->proxyUser = u"pat";
  m_fake->proxyPassword = u"pässword";
  MakeClient();
  EXPECT_EQ((Names{"libgit_int", "setproxy"}), Script().Names());
  EXPECT_EQ((Texts{u"proxy.example", u"8080", u"pat", u"pässword"}), Script().Last("setproxy")->texts);
  EXPECT_EQ(nullptr, Script().Last("setproxy")->handle) << "no repository is open yet";
  EXPECT_EQ(0, m_fake->liveObjects) << "the painter's object is given back";
}

TEST_F(GitAdapterTest, WithoutAProxyFromThePainterNothingIsSet) {
  // Any treatment of start-up as "0 or failure" would break here: the answer 3 must be kept as the
  // last result and still leave a client that can open a repository.
  Script().answers["libgit_int"] = 3;  // a count of start-ups is success too
  m_fake->proxyAnswer = 0;
  MakeClient();
  EXPECT_EQ((Names{"libgit_int"}), Script().Names());
  EXPECT_EQ(3, m_client->GetLastResult());
  EXPECT_TRUE(m_client->OpenRepository(u"T:\\ws"));
}

// Runs one operation per row with one library function scripted to a given answer. The same answer
// can mean different things by operation: -307 is a plain failure (-1) for Commit but 15 for Pull.
// GetServerInfo is the reverse of the others, answering 1 when the library says 0 and 0 when it
// fails.
TEST_F(GitAdapterTest, TheLibrarysResultsBecomeTheEnginesCodes) {
  struct Case {
    const char* operation;
    const char* function;
    int answer;
    LONG result;
  };
  const Case cases[] = {
      {"Commit", "commit", 0, 0},
      {"Commit", "commit", -307, -1},  // nothing to commit
      {"Add", "add", -3, -1},
      {"Push", "push", 0, 0},
      {"Push", "push", -11, -1},
      {"Pull", "pull", 0, 0},
      {"Pull", "pull", -307, 15},  // already up to date
      {"Pull", "pull", -13, -1},   // a local change is in the way
      {"Pull", "pull", -306, -1},  // conflicts left for resolve and commit
      {"Revert", "revert", 0, 0},
      {"Revert", "revert", -1, -1},
      {"Resolve", "resolve", -1, -1},
      {"Remove", "git_remove", 0, 0},
      {"Remove", "git_remove", -3, -1},
      {"TestConnection", "remote_connect", 0, 0},
      {"TestConnection", "remote_connect", -302, 8},
      {"TestConnection", "remote_connect", -301, 7},
      {"TestConnection", "remote_connect", -304, -1},
      {"TestConnection", "remote_connect", -1, 7},   // the server cannot be reached
      {"TestConnection", "remote_connect", -3, -1},  // no repository at the URL
      {"Clone", "clone", 0, 0},
      {"Clone", "clone", -4, -1},
      {"SetServerInfo", "setserverinfo", 0, 0},
      {"SetServerInfo", "setserverinfo", -1, -1},
      {"SaveSignatureConfig", "savesignatureconfig", -1, -1},
      {"GetSignatureConfig", "getsignatureconfig", -3, -1},
      {"GetServerInfo", "getserverinfo", 0, 1},
      {"GetServerInfo", "getserverinfo", -3, 0},
      {"GetBaseTempFilePath", "GetBaseTempFilePath", -1, -1},
      {"GetBaseFileVersion", "GetBaseFileVision", 0, 0},
      {"CreateLocalRepository", "create_local_repo", -1, -1},
      {"CreateLocalRepository", "commit", -307, -1},
      {"CreateLocalRepository", "commit", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.operation << " with " << c.function << " answering " << c.answer);
    // Forgets the previous row's answer. Without this the create_local_repo failure of one row
    // would still hold in the next, and CreateLocalRepository would never get as far as the commit
    // that row is about.
    Script().Reset();
    OpenClient();
    Script().answers[c.function] = c.answer;
    EXPECT_EQ(c.result, RunOperation(*m_client, c.operation));
    EXPECT_EQ(c.answer, m_client->GetLastResult()) << "the library's own value stays for the error text";
    // Proves that the result came from the scripted function. Otherwise a row expecting -1 could
    // pass because the client gave up before calling it.
    ASSERT_NE(nullptr, Script().Last(c.function));
  }
}

// Follows the arguments of several operations through to the library: text order, path count,
// repository handle, callback and context. The last part checks that Clone replaces the open
// repository.
TEST_F(GitAdapterTest, PathListsGoAsUtf8InOrderOnTheOpenRepository) {
  OpenClient();
  // Only the addresses of these two serve, as distinct markers to recognise in the recorded calls;
  // their values are never used.
  int callback = 0, context = 0;
  ASSERT_EQ(0, m_client->Commit({u"T:\\ws\\a.srw", u"T:\\ws\\lib\\b.srw", u"T:\\ws\\ü.srw"}, u"first ✓", &callback,
                                &context));
  const fakeclient::Call* commit = Script().Last("commit");
  // The paths come first in the caller's order and the message last, so three paths give four
  // texts while the count beside them stays 3.
  EXPECT_EQ((Texts{u"T:\\ws\\a.srw", u"T:\\ws\\lib\\b.srw", u"T:\\ws\\ü.srw", u"first ✓"}), commit->texts);
  EXPECT_EQ(std::vector<long long>{3}, commit->values);
  EXPECT_EQ(m_repository, commit->handle);
  EXPECT_EQ(&callback, commit->callback);
  EXPECT_EQ(&context, commit->context);

  ASSERT_EQ(0, m_client->Pull(u"T:\\ws", &callback));
  const fakeclient::Call* pull = Script().Last("pull");
  EXPECT_EQ((Texts{u"T:\\ws"}), pull->texts);
  // Pull takes no context from its caller. The cast to IGitClient matters because the comparison
  // is between raw addresses, and a base-class part need not share the address of the whole
  // object.
  EXPECT_EQ(static_cast<IGitClient*>(m_client.get()), pull->context) << "pull reports to the client itself";

  ASSERT_EQ(0, m_client->Remove(u"T:\\ws\\a.srw", &callback, &context));
  EXPECT_EQ((std::vector<long long>{1, 0}), Script().Last("git_remove")->values) << "work files go too";

  ASSERT_EQ(0, m_client->Clone(u"file:///srv/remote.git", u"T:\\clone", &callback, &context));
  const fakeclient::Call* clone = Script().Last("clone");
  EXPECT_EQ((Texts{u"file:///srv/remote.git", u"T:\\clone"}), clone->texts);
  EXPECT_EQ(static_cast<IGitClient*>(m_client.get()), clone->context);
  EXPECT_EQ(m_repository, Script().Last("repository_close")->handle) << "the repository open before is closed";
  // Push takes no repository argument, so the handle it uses shows which repository the client now
  // regards as open.
  ASSERT_EQ(0, m_client->Push(u"T:\\remote.git", nullptr, nullptr));
  EXPECT_EQ(clone->handle, Script().Last("push")->handle) << "the clone is the open repository";
}

// Tells apart the two kinds of failure. Answer -3 counts as success with status 0x1000, ignoring
// the scripted flags 0x100, while -1 is returned as a failure and leaves the caller's status
// untouched.
TEST_F(GitAdapterTest, FileStatusIsTheLibrarysFlagsAndAnUnknownPathIsUnreadable) {
  OpenClient();
  struct Case {
    int answer;
    long long flags;
    LONG result;
    LONG status;
  };
  const Case cases[] = {{0, 0x100, 0, 0x100}, {0, 0, 0, 0}, {-3, 0x100, 0, 0x1000}, {-1, 0x100, -1, 77}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Script().answers["status_select"] = c.answer;
    Script().values["status_select"] = c.flags;
    // A start value that no successful row produces, so that the -1 row can show the output was
    // not written.
    LONG status = 77;
    EXPECT_EQ(c.result, m_client->GetFileStatus(u"T:\\ws\\a.srw", &status));
    EXPECT_EQ(c.status, status);
    EXPECT_EQ((Texts{u"T:\\ws\\a.srw"}), Script().Last("status_select")->texts);
    // The raw answer stays available even in the -3 row, where the method itself reports 0.
    EXPECT_EQ(c.answer, m_client->GetLastResult());
  }
  m_client->CloseRepository();
  // Closing the repository makes library calls of its own; they are dropped so that the check
  // below sees only what GetFileStatus does.
  Script().calls.clear();
  LONG status = 77;
  EXPECT_EQ(11, m_client->GetFileStatus(u"T:\\ws\\a.srw", &status)) << "no repository open";
  EXPECT_TRUE(Script().calls.empty());
}

TEST_F(GitAdapterTest, APathLongerThanTheOldBufferReachesTheLibraryWhole) {
  OpenClient();
  // 250 characters, but 500 bytes of UTF-8.
  const std::u16string path = u"T:\\ws\\" + std::u16string(244, u'é');
  LONG status = 0;
  EXPECT_EQ(0, m_client->GetFileStatus(path.c_str(), &status));
  EXPECT_EQ((Texts{path}), Script().Last("status_select")->texts);
}

TEST_F(GitAdapterTest, TextsComeBackFromTheLibrarysBuffers) {
  OpenClient();
  // Functions that fill several buffers have one entry per buffer, numbered from 0 in argument
  // order. The non-ASCII letters check that the library's UTF-8 is converted back on the way out.
  Script().texts = {{"getserverinfo.0", u"https://server/repö"}, {"getserverinfo.1", u"ann"},
                    {"getserverinfo.2", u"pw"},                   {"getsignatureconfig.0", u"Ann Åuthor"},
                    {"getsignatureconfig.1", u"ann@example.com"}, {"GetBaseFileVision", u"4f2a"},
                    {"IsNeedMergeCommit", u"Merge branch 'master' ✓"}};
  std::u16string url, user, password;
  ASSERT_EQ(1, m_client->GetServerInfo(url, user, password));
  EXPECT_EQ((Texts{u"https://server/repö", u"ann", u"pw"}), (Texts{url, user, password}));
  // Each of the three buffers is announced with its size, 260. The library relies on these numbers
  // to know how much it may write.
  EXPECT_EQ((std::vector<long long>{260, 260, 260}), Script().Last("getserverinfo")->values);
  std::u16string author, email;
  ASSERT_EQ(0, m_client->GetSignatureConfig(author, email));
  EXPECT_EQ((Texts{u"Ann Åuthor", u"ann@example.com"}), (Texts{author, email}));

  // Given a value beforehand so that "left alone" can be told from "set to empty". The call still
  // succeeds with 0, so callers cannot take success as proof that a path was delivered.
  std::u16string base = u"kept";
  EXPECT_EQ(0, m_client->GetBaseTempFilePath(u"T:\\ws\\a.srw", base));
  EXPECT_EQ(u"kept", base) << "an empty answer leaves the text as it was";
  Script().texts["GetBaseTempFilePath"] = u"/tmp/a.3f1.srw";
  EXPECT_EQ(0, m_client->GetBaseTempFilePath(u"T:\\ws\\a.srw", base));
  EXPECT_EQ(u"/tmp/a.3f1.srw", base);
  std::u16string version = u"old";
  EXPECT_EQ(0, m_client->GetBaseFileVersion(u"T:\\ws\\a.srw", version));
  EXPECT_EQ(u"4f2a", version);

  std::u16string message;
  Script().answers["IsNeedMergeCommit"] = 1;
  EXPECT_EQ(1, m_client->IsNeedMergeCommit(&message));
  EXPECT_EQ(u"Merge branch 'master' ✓", message);
  Script().answers["IsNeedMergeCommit"] = 2;
  EXPECT_EQ(0, m_client->IsNeedMergeCommit(nullptr)) << "only exactly 1 means a merge waits";
  // A null message pointer is allowed: the question is still asked, with 0 as its first value, and
  // only the yes or no comes back.
  EXPECT_EQ(0, Script().Last("IsNeedMergeCommit")->values[0]);
}

// Covers two ways of reading a yes. The IsCanShow questions look at the low byte alone, so 0x101
// gives 1 and 0x100 gives 0 although it is not zero. IsNeedRevert instead demands exactly 1, so 2
// means no.
TEST_F(GitAdapterTest, QuestionsAboutAPathAnswerTheirLowByte) {
  OpenClient();
  Script().answers["IsCanShowDiff"] = 0x101;
  Script().answers["IsCanShowLog"] = 0x100;
  EXPECT_EQ(1, m_client->IsCanShowDiff(u"T:\\ws\\a.srw"));
  EXPECT_EQ(0, m_client->IsCanShowLog(u"T:\\ws\\a.srw"));

  // IsNeedRevert works in two steps: it first asks the library for the file's status flags, then
  // passes those flags on with its question.
  Script().values["status_select"] = 0x100;
  Script().answers["IsNeedRevert"] = 1;
  EXPECT_EQ(1, m_client->IsNeedRevert(u"T:\\ws\\a.srw"));
  EXPECT_EQ(std::vector<long long>{0x100}, Script().Last("IsNeedRevert")->values) << "asked with the file's flags";
  Script().answers["IsNeedRevert"] = 2;
  EXPECT_EQ(0, m_client->IsNeedRevert(u"T:\\ws\\a.srw"));
  Script().answers["status_select"] = -1;
  Script().calls.clear();
  EXPECT_EQ(0, m_client->IsNeedRevert(u"T:\\ws\\a.srw"));
  // The result 0 alone would prove nothing, since the scripted 2 also gives 0. The list of calls
  // shows that a failed status query ends the operation before the second question.
  EXPECT_EQ((Names{"status_select"}), Script().Names());
  EXPECT_EQ(-1, m_client->GetLastResult());
}

TEST_F(GitAdapterTest, StatusListHandsEveryEntryOnAndFreesTheList) {
  OpenClient();
  Script().entries = {u"T:\\ws\\a.srw", u"T:\\ws\\lib\\ü.srw"};
  std::vector<std::u16string> seen;
  // It captures nothing, so it can convert to a plain function pointer; the vector to fill travels
  // through the context argument instead.
  auto collect = [](LPCWSTR path, void* context) { static_cast<std::vector<std::u16string>*>(context)->push_back(path); };
  ASSERT_EQ(0, m_client->GetStatusList(u"T:\\ws", collect, &seen));
  EXPECT_EQ(Script().entries, seen);
  EXPECT_EQ((Texts{u"T:\\ws"}), Script().Last("status_list")->texts);
  EXPECT_EQ((std::vector<long long>{1, 4}), Script().Last("status_list")->values) << "unchanged files included";
  // The list object belongs to the client from its creation, and has to be given back once the
  // entries have been passed on.
  EXPECT_EQ(0, Script().liveObjects);

  Script().answers["status_list"] = -1;
  // The entries are still scripted, so an empty vector afterwards shows that a failed walk passes
  // none of them to the callback.
  seen.clear();
  EXPECT_EQ(-1, m_client->GetStatusList(u"T:\\ws", collect, &seen));
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(0, Script().liveObjects) << "a failed walk frees its list too";
  Script().values["CreateStatusListObject.null"] = 1;
  EXPECT_EQ(-1, m_client->GetStatusList(u"T:\\ws", collect, &seen));
}

// A remote handle may come back even when the connection fails, as with -301 here, so freeing must
// depend on the handle and not on the result. No repository needs to be open for this call.
TEST_F(GitAdapterTest, TestConnectionFreesTheRemoteTheLibraryGave) {
  MakeClient();
  // An arbitrary non-null value, used purely to recognise the handle when it is freed; the test
  // never reads through it.
  Script().values["remote_connect.handle"] = 0x4242;
  Script().answers["remote_connect"] = -301;
  EXPECT_EQ(7, m_client->TestConnection(u"ann", u"wrong", u"https://server/repo"));
  // The URL comes first for the library but last in the client's own argument list, so this also
  // guards against mixing up the three texts.
  EXPECT_EQ((Texts{u"https://server/repo", u"ann", u"wrong"}), Script().Last("remote_connect")->texts);
  ASSERT_NE(nullptr, Script().Last("remote_free"));
  EXPECT_EQ(reinterpret_cast<const void*>(0x4242), Script().Last("remote_free")->handle);
  Script().values.erase("remote_connect.handle");
  Script().calls.clear();
  m_client->TestConnection(u"ann", u"wrong", u"https://server/repo");
  EXPECT_EQ(nullptr, Script().Last("remote_free")) << "nothing to free";
}

// With no repository open, the client tries to open the folder, creates a repository there if that
// fails, and stores the server details on whichever handle it obtained. If creating fails too, it
// returns -1 without reaching setserverinfo.
TEST_F(GitAdapterTest, SetServerInfoOpensOrElseCreatesTheRepositoryFirst) {
  MakeClient();
  Script().answers["repository_open"] = -3;
  ASSERT_EQ(0, m_client->SetServerInfo(u"T:\\ws", u"https://server/repo", u"ann", u"pw"));
  EXPECT_EQ((Names{"libgit_int", "repository_open", "create_local_repo", "setserverinfo"}), Script().Names());
  // The details have to go to the newly created repository, as the failed open left nothing
  // usable.
  EXPECT_EQ(Script().Last("create_local_repo")->handle, Script().Last("setserverinfo")->handle);
  EXPECT_EQ((Texts{u"https://server/repo", u"ann", u"pw"}), Script().Last("setserverinfo")->texts);

  Script().calls.clear();
  ASSERT_EQ(0, m_client->SetServerInfo(u"T:\\ws", u"https://other", u"ann", u"pw"));
  EXPECT_EQ((Names{"setserverinfo"}), Script().Names()) << "the open repository is used";

  // A new client is needed because the present one has a repository open and would skip both
  // steps. The failing answer for repository_open is still in force.
  MakeClient();
  Script().answers["create_local_repo"] = -1;
  Script().calls.clear();
  EXPECT_EQ(-1, m_client->SetServerInfo(u"T:\\ws", u"https://server/repo", u"ann", u"pw"));
  EXPECT_EQ((Names{"repository_open", "create_local_repo"}), Script().Names());
}

// The signature must be saved before the commit is made, and a failure there stops the operation,
// so no commit is recorded without the author given. The second half checks exactly that.
TEST_F(GitAdapterTest, CreateLocalRepositorySignsAndCommitsTheFiles) {
  MakeClient();
  Script().calls.clear();
  ASSERT_EQ(0, m_client->CreateLocalRepository(u"T:\\ws", u"ignored", u"ignored", {u"T:\\ws\\a.srw"}, u"first",
                                               u"Ann", u"ann@example.com", nullptr, nullptr));
  EXPECT_EQ((Names{"create_local_repo", "savesignatureconfig", "commit"}), Script().Names());
  EXPECT_EQ((Texts{u"Ann", u"ann@example.com"}), Script().Last("savesignatureconfig")->texts);
  EXPECT_EQ((Texts{u"T:\\ws\\a.srw", u"first"}), Script().Last("commit")->texts);

  Script().answers["savesignatureconfig"] = -1;
  Script().calls.clear();
  EXPECT_EQ(-1, m_client->CreateLocalRepository(u"T:\\ws", u"", u"", {u"T:\\ws\\a.srw"}, u"first", u"Ann", u"a",
                                                nullptr, nullptr));
  EXPECT_EQ(nullptr, Script().Last("commit"));
}

TEST_F(GitAdapterTest, SlotsTheLibraryDoesNotOfferAlwaysFail) {
  OpenClient();
  // Passed to GetFileStatusEx to show that its failure leaves the caller's variable at 5.
  LONG value = 5;
  EXPECT_EQ(-1, m_client->SetFileStatus(u"T:\\ws\\a.srw", 0x100));
  EXPECT_EQ(-1, m_client->GetFileStatusEx(u"T:\\ws\\a.srw", &value));
  EXPECT_EQ(-1, m_client->Unused14(nullptr, nullptr));
  EXPECT_EQ(5, value);
  EXPECT_TRUE(Script().calls.empty());
}

TEST_F(GitAdapterTest, DestructionClosesTheRepositoryAndShutsTheLibraryDown) {
  OpenClient();
  m_client.reset();
  EXPECT_EQ((Names{"repository_close", "repository_free", "libgit_shutdown"}), Script().Names());
  EXPECT_EQ(m_repository, Script().calls[0].handle);
}

// What an uninitialised client answers: the library is not called, except where the operation does not
// ask for start-up.
struct Uninitialised {
  const char* operation;
  LONG result;
};
// Shared by the tests of a failed start-up and of a missing library. Operations that act mostly
// give 11, yes-or-no questions and GetServerInfo give 0, and the readers of base files and
// signature give -1. Clone, TestConnection and OpenRepository are left out, and the tests call
// those they need by themselves.
const Uninitialised kUninitialised[] = {
    {"CreateLocalRepository", 11}, {"Commit", 11},           {"Add", 11},
    {"Push", 11},                  {"Pull", 11},             {"Revert", 11},
    {"Resolve", 11},               {"Remove", 11},           {"GetFileStatus", 11},
    {"ReopenRepository", 11},      {"GetStatusList", 11},    {"GetBaseTempFilePath", -1},
    {"GetBaseFileVersion", -1},    {"IsNeedRevert", 0},      {"IsNeedMergeCommit", 0},
    {"IsCanShowDiff", 0},          {"IsCanShowLog", 0},      {"SetServerInfo", 11},
    {"GetServerInfo", 0},          {"SaveSignatureConfig", 11}, {"GetSignatureConfig", -1},
};

TEST_F(GitAdapterTest, AFailedStartUpLeavesTheClientUninitialised) {
  Script().answers["libgit_int"] = -1;
  MakeClient();
  EXPECT_EQ(-1, m_client->GetLastResult());
  // Removes the failed start-up call, so that the loop can demand an entirely empty record.
  Script().calls.clear();
  for (const auto& c : kUninitialised) {
    SCOPED_TRACE(c.operation);
    EXPECT_EQ(c.result, RunOperation(*m_client, c.operation));
  }
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(Script().calls.empty()) << Script().Names().front();
  // These do not ask for start-up and reach the library.
  EXPECT_EQ(0, m_client->TestConnection(u"ann", u"pw", u"https://server/repo"));
  EXPECT_EQ(0, m_client->Clone(u"T:\\remote.git", u"T:\\ws", nullptr, nullptr));
  m_client.reset();
  EXPECT_EQ(nullptr, Script().Last("libgit_shutdown")) << "what never started is not shut down";
}

// Gives the same table of results as a failed start-up, but Clone and TestConnection now return -1
// instead of 0, because there is no library function for them to reach.
TEST_F(GitAdapterTest, AMissingLibraryLeavesAClientThatAnswersWithoutIt) {
  MakeClient(u"gitclient-not-here.dll");
  EXPECT_EQ(-1, m_client->GetLastResult());
  for (const auto& c : kUninitialised) {
    SCOPED_TRACE(c.operation);
    EXPECT_EQ(c.result, RunOperation(*m_client, c.operation));
  }
  EXPECT_EQ(-1, m_client->Clone(u"T:\\remote.git", u"T:\\ws", nullptr, nullptr));
  EXPECT_EQ(-1, m_client->TestConnection(u"ann", u"pw", u"https://server/repo"));
  EXPECT_FALSE(m_client->OpenRepository(u"T:\\ws"));
  EXPECT_EQ(-1, m_client->GetLastResult());
}

TEST_F(GitAdapterTest, AMissingExportFailsOnlyItsOwnCall) {
  // Loaded by the test as well, in order to read this build's own script, which is separate from
  // that of m_library.
  FakeClientLibrary startupOnly(kFakeGitStartupOnly);
  ASSERT_TRUE(startupOnly.Loaded());
  MakeClient(kFakeGitStartupOnly);
  EXPECT_EQ(0, m_client->GetLastResult()) << "started";
  struct Case {
    const char* operation;
    LONG result;
  };
  const Case cases[] = {
      {"Commit", -1},         {"Add", -1},           {"Push", -1},          {"Pull", -1},
      {"Revert", -1},         {"Resolve", -1},       {"Remove", -1},        {"TestConnection", -1},
      {"Clone", -1},          {"SetServerInfo", -1}, {"SaveSignatureConfig", -1},
      {"GetSignatureConfig", -1}, {"GetBaseTempFilePath", -1}, {"GetBaseFileVersion", -1},
      {"CreateLocalRepository", -1}, {"GetStatusList", -1}, {"IsCanShowDiff", 0}, {"IsCanShowLog", 0},
      {"OpenRepository", 0},  {"GetServerInfo", 0},  {"IsNeedMergeCommit", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    EXPECT_EQ(c.result, RunOperation(*m_client, c.operation));
  }
  // A call that could not be made also replaces the last result, which was 0 after start-up.
  EXPECT_EQ(-1, m_client->GetLastResult());
  // Without a build to fall back on, the client gives the library up.
  EXPECT_EQ(19, m_client->ReopenRepository(u"T:\\ws"));
  // The change from -1 to 11 shows the client's new state: it no longer has a started library at
  // all.
  EXPECT_EQ(11, m_client->Commit({u"T:\\ws\\a"}, u"c", nullptr, nullptr));
  // The missing functions leave no trace, and shut-down comes exactly once, from the failed
  // reopen.
  EXPECT_EQ((Names{"libgit_int", "libgit_shutdown"}), startupOnly.Script().Names());
}

class GitReloadTest : public GitAdapterTest {
 protected:
  // Copies the stand-in into the folder of other builds under the name given.
  std::u16string PlaceBuild(const char* name) {
    std::filesystem::create_directories(HostPath(u"builds"));
    // The file is written through the host's own path, while the returned path is in the form the
    // client is given. Copying onto an existing file would throw, so each name can be placed once
    // per test.
    std::filesystem::copy_file(m_library->File(), HostPath(u"builds") / name);
    return Path(u"builds\\") + text::FromUtf8(name);
  }
};

// Reopening closes the old repository before it tries the new path, so a failure leaves nothing to
// return to. The first reopen answers 19, and later calls answer 11 because the library has been
// shut down.
TEST_F(GitReloadTest, AFailedReopenWithNoOtherBuildGivesTheLibraryUp) {
  OpenClient();
  Script().answers["repository_open"] = -3;
  EXPECT_EQ(19, m_client->ReopenRepository(u"T:\\nothing"));
  EXPECT_EQ((Names{"repository_close", "repository_free", "repository_open", "libgit_shutdown"}), Script().Names());
  // The shut-down does not overwrite the reason for the failure; the error text can still be made
  // from the -3 of the open.
  EXPECT_EQ(-3, m_client->GetLastResult());
  Script().calls.clear();
  EXPECT_EQ(11, m_client->Commit({u"T:\\ws\\a"}, u"c", nullptr, nullptr));
  EXPECT_EQ(11, m_client->ReopenRepository(u"T:\\ws"));
  EXPECT_TRUE(Script().calls.empty());
}

// When the loaded build cannot open the repository, the client looks in the alternative folder,
// passes over the default build's name, starts the other one and opens the same path with it. From
// then on all work goes to the new build, as the commit shows.
TEST_F(GitReloadTest, AnotherBuildInTheAlternativeFolderIsLoadedByItsFullPath) {
  const std::u16string defaultBuild = PlaceBuild("gitclient2.0.26.so");
  const std::u16string other = PlaceBuild("gitclient2.1.so");
  // Loading the build beforehand lets the test script its answers. The client later loads the same
  // full path and so meets the same library and the same script.
  FakeClientLibrary otherBuild(other);
  ASSERT_TRUE(otherBuild.Loaded());
  otherBuild.Script().answers["libgit_int"] = 1;  // its first start-up, as the library counts them
  m_fake->proxyAnswer = 1;
  m_fake->proxyUrl = u"proxy";
  OpenClient();
  m_client->SetAlternativeLibraryFolder(Path(u"builds"));
  Script().answers["repository_open"] = -3;
  otherBuild.Script().calls.clear();

  ASSERT_EQ(0, m_client->ReopenRepository(u"T:\\ws"));
  // On a reload the proxy is applied after the repository is open, unlike at construction, where
  // it directly follows start-up.
  EXPECT_EQ((Names{"libgit_int", "repository_open", "setproxy"}), otherBuild.Script().Names());
  EXPECT_EQ((Texts{u"T:\\ws"}), otherBuild.Script().Last("repository_open")->texts);
  EXPECT_EQ(nullptr, GetModuleHandleW(defaultBuild.c_str())) << "the default build is not tried again";
  ASSERT_EQ(0, m_client->Commit({u"T:\\ws\\a"}, u"c", nullptr, nullptr));
  EXPECT_EQ(otherBuild.Script().Last("repository_open")->handle, otherBuild.Script().Last("commit")->handle);
  EXPECT_EQ(nullptr, Script().Last("commit")) << "the first build was given up";

  // The folder was used up: a second failure has nothing to fall back on.
  otherBuild.Script().answers["repository_open"] = -3;
  EXPECT_EQ(19, m_client->ReopenRepository(u"T:\\ws"));
}

// The replacement starts but cannot open the repository either, so it has to be shut down again.
// Its record holds no close or free, since the failed open gave nothing to close, and the client
// ends up uninitialised.
TEST_F(GitReloadTest, ABuildThatCannotOpenTheRepositoryIsShutDownAgain) {
  const std::u16string other = PlaceBuild("gitclient-old.so");
  FakeClientLibrary otherBuild(other);
  ASSERT_TRUE(otherBuild.Loaded());
  otherBuild.Script().answers["repository_open"] = -3;
  OpenClient();
  m_client->SetAlternativeLibraryFolder(Path(u"builds"));
  Script().answers["repository_open"] = -3;

  EXPECT_EQ(19, m_client->ReopenRepository(u"T:\\ws"));
  EXPECT_EQ((Names{"libgit_int", "repository_open", "libgit_shutdown"}), otherBuild.Script().Names());
  EXPECT_EQ(11, m_client->Commit({u"T:\\ws\\a"}, u"c", nullptr, nullptr));
}

// A build whose start-up fails is neither asked to open the repository nor shut down, because it
// never started. The last result is then that start-up's -1 and no longer the -3 from the first
// build's open.
TEST_F(GitReloadTest, ABuildWhoseStartUpFailsIsLetGo) {
  const std::u16string other = PlaceBuild("gitclient3.so");
  FakeClientLibrary otherBuild(other);
  otherBuild.Script().answers["libgit_int"] = -1;
  OpenClient();
  m_client->SetAlternativeLibraryFolder(Path(u"builds"));
  Script().answers["repository_open"] = -3;
  EXPECT_EQ(19, m_client->ReopenRepository(u"T:\\ws"));
  EXPECT_EQ((Names{"libgit_int"}), otherBuild.Script().Names());
  EXPECT_EQ(-1, m_client->GetLastResult());
}

}  // namespace
