// The Subversion adapter against a scripted stand-in of the Subversion client library.
#include <gtest/gtest.h>

#include <functional>

#include "engine_fixture.h"
#include "fake_client_library.h"
#include "clients/svn_client.h"

using namespace SourceControlNS;
using namespace enginetest;

namespace {

using Names = std::vector<std::string>;
using Texts = std::vector<std::u16string>;
using Values = std::vector<long long>;

// Loads a scripted Subversion library beside the adapter under test. A test sets answers, values
// and texts in Script(), calls the adapter, and then reads the recorded calls back from the same
// script. The fixture holds the library for longer than the client, so the script can still be
// read after the client is gone.
class SvnAdapterTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    m_library = std::make_unique<FakeClientLibrary>(kFakeSvnLibrary);
    ASSERT_TRUE(m_library->Loaded()) << "the stand-in must lie beside the test program";
  }
  void TearDown() override {
    // The client goes first, because its destructor calls UnInit in the library, which must still
    // be loaded then.
    m_client.reset();
    m_library.reset();
    EngineTest::TearDown();
  }

  fakeclient::Script& Script() { return m_library->Script(); }

  // A started client, with a script that starts afresh after the start-up.
  CSvnClient& MakeClient(const std::u16string& library = kFakeSvnLibrary) {
    m_client = std::make_unique<CSvnClient>(library);
    // The session handle has to be taken before the calls are cleared, since the recorded Init is
    // the source of it. Later tests compare this handle with the one passed to each library
    // function.
    if (const fakeclient::Call* init = Script().Last("Init")) m_session = init->handle;
    Script().calls.clear();
    return *m_client;
  }

  std::unique_ptr<FakeClientLibrary> m_library;
  std::unique_ptr<CSvnClient> m_client;
  const void* m_session = nullptr;
};

// Binds a method's name to one sample call with fixed arguments, so the tables further down can
// pick an operation by its text and state just the expected result.
struct Operation {
  const char* name;
  std::function<LONG(ISvnClient&)> call;
};

// Output variables are local to each call and dropped, because these samples serve to check the
// returned code; tests that care about the output call the client directly.
const Operation kOperations[] = {
    {"Import",
     [](ISvnClient& c) {
       return c.Import(u"file:///repo", u"T:\\ws", u"app", {u"T:\\ws\\a.srw"}, u"c", nullptr, nullptr);
     }},
    {"CheckOut", [](ISvnClient& c) { return c.CheckOut(u"file:///repo/app", u"T:\\ws", nullptr, nullptr); }},
    {"Commit", [](ISvnClient& c) { return c.Commit({u"T:\\ws\\a.srw"}, u"c", 0, nullptr, nullptr); }},
    {"Add", [](ISvnClient& c) { return c.Add({u"T:\\ws\\a.srw"}, nullptr, nullptr); }},
    {"Delete", [](ISvnClient& c) { return c.Delete(u"T:\\ws\\a.srw", 1, 0); }},
    {"Update", [](ISvnClient& c) { return c.Update(u"T:\\ws", nullptr, nullptr); }},
    {"Revert", [](ISvnClient& c) { return c.Revert(u"T:\\ws\\a.srw", nullptr, nullptr); }},
    {"Resolve", [](ISvnClient& c) { return c.Resolve(u"T:\\ws\\a.srw", nullptr, nullptr); }},
    {"Lock", [](ISvnClient& c) { return c.Lock({u"T:\\ws\\a.srw"}, u"mine", 1, nullptr, nullptr); }},
    {"UnLock", [](ISvnClient& c) { return c.UnLock({u"T:\\ws\\a.srw"}, 0, nullptr, nullptr); }},
    {"List", [](ISvnClient& c) { return c.List(u"ann", u"pw", u"file:///repo"); }},
    {"OpenWorkingCopy", [](ISvnClient& c) { return c.OpenWorkingCopy(u"T:\\ws"); }},
    {"GetWcStatus",
     [](ISvnClient& c) {
       LONG status = 0;
       return c.GetWcStatus(u"T:\\ws\\a.srw", &status);
     }},
    {"GetStatusList", [](ISvnClient& c) { return c.GetStatusList(u"T:\\ws", nullptr, nullptr); }},
    {"GetStatusListRecursive", [](ISvnClient& c) { return c.GetStatusListRecursive(u"T:\\ws", nullptr, nullptr); }},
    {"IsFileSuffixExistByUrl", [](ISvnClient& c) { return c.IsFileSuffixExistByUrl(u"file:///repo", u".qxw", 0); }},
    {"GetLockInfo",
     [](ISvnClient& c) {
       BYTE lockable = 0, locked = 0;
       std::u16string owner, comment;
       return c.GetLockInfo(u"T:\\ws\\a.srw", &lockable, &locked, owner, comment);
     }},
    {"GetBaseFilePath",
     [](ISvnClient& c) {
       std::u16string out;
       return c.GetBaseFilePath(u"T:\\ws\\a.srw", 1, &out);
     }},
    {"GetBaseRevision", [](ISvnClient& c) { return c.GetBaseRevision(u"T:\\ws\\a.srw", 1); }},
    {"IsCanShowLog", [](ISvnClient& c) { return LONG{c.IsCanShowLog(u"T:\\ws\\a.srw")}; }},
    {"IsCanShowDiff", [](ISvnClient& c) { return LONG{c.IsCanShowDiff(u"T:\\ws\\a.srw")}; }},
    {"IsStatusCanRevert", [](ISvnClient& c) { return c.IsStatusCanRevert(u"T:\\ws\\a.srw"); }},
    {"IsValidWorkingcopy", [](ISvnClient& c) { return c.IsValidWorkingcopy(u"T:\\ws"); }},
    {"ValidateWorkingcopy", [](ISvnClient& c) { return c.ValidateWorkingcopy(u"T:\\ws", 1); }},
    {"HasPropOfNeedsLock",
     [](ISvnClient& c) {
       BYTE needsLock = 7;
       return c.HasPropOfNeedsLock(u"T:\\ws\\a.srw", &needsLock);
     }},
    {"SetProxy", [](ISvnClient& c) { return c.SetProxy(u"proxy", 8080, u"pat", u"pw", 30); }},
    {"SetServerInfo", [](ISvnClient& c) { return c.SetServerInfo(u"T:\\ws", u"file:///repo", u"ann", u"pw"); }},
    {"GetServerInfo",
     [](ISvnClient& c) {
       std::u16string url, user, password;
       return c.GetServerInfo(u"T:\\ws", url, user, password);
     }},
    {"ReadAuthData",
     [](ISvnClient& c) {
       std::u16string user, password;
       return c.ReadAuthData(u"file:///repo", user, password);
     }},
};

LONG RunOperation(ISvnClient& client, const std::string& name) {
  for (const auto& operation : kOperations)
    if (name == operation.name) return operation.call(client);
  // A misspelt name fails the test here, since the 0 returned next would otherwise pass for
  // success.
  ADD_FAILURE() << "no operation " << name;
  return 0;
}

TEST_F(SvnAdapterTest, StartUpKeepsTheSessionAppliesTheProxyAndNotesTheLibrarysFolder) {
  // The proxy settings must be in place before the client is made, because its constructor already
  // reads and applies them.
  m_fake->proxyAnswer = 1;
  m_fake->proxyUrl = u"proxy.example";
  m_fake->proxyPort = 3128;
  m_fake->proxyUser = u"pat";
  m_fake->proxyPassword = u"pw";
  m_fake->proxyTimeout = 30;
  // The proxy object reports success as 1, unlike most library functions in this test, where 0 is
  // success.
  Script().answers["ISvnProxy::Set"] = 1;
  m_client = std::make_unique<CSvnClient>(kFakeSvnLibrary);
  // The session comes first because the proxy object is created from it, and the object is
  // destroyed straight after its use, so none stays alive.
  EXPECT_EQ((Names{"Init", "CreateProxyObject", "ISvnProxy::Set", "DestroyProxyObject"}), Script().Names());
  EXPECT_EQ((Texts{u"proxy.example", u"pat", u"pw"}), Script().Last("ISvnProxy::Set")->texts);
  EXPECT_EQ((Values{3128, 30}), Script().Last("ISvnProxy::Set")->values);
  EXPECT_EQ(Script().Last("Init")->handle, Script().Last("CreateProxyObject")->handle);
  EXPECT_EQ(0, Script().liveObjects);
  EXPECT_EQ(platform::FromHostPath(m_library->File().parent_path().string()), m_client->LibraryFolder());
}

TEST_F(SvnAdapterTest, WithoutASessionTheClientStaysUninitialised) {
  // This makes Init return no session, while the library itself is loaded and its functions could
  // be found.
  Script().values["Init.null"] = 1;
  m_fake->proxyAnswer = 1;
  MakeClient();
  EXPECT_EQ(u"", m_client->LibraryFolder());
  // 12 is the adapter's answer for a client that is not initialised; the library's Commit is never
  // reached.
  EXPECT_EQ(12, m_client->Commit({u"T:\\ws\\a.srw"}, u"c", 0, nullptr, nullptr));
  EXPECT_TRUE(Script().calls.empty()) << Script().Names().front();
  m_client.reset();
  // Without a session there is nothing to end, so destroying the client must not call UnInit.
  EXPECT_EQ(nullptr, Script().Last("UnInit"));
}

TEST_F(SvnAdapterTest, TheLibrarysResultsBecomeTheEnginesCodes) {
  struct Case {
    const char* operation;
    const char* function;
    int answer;
    LONG result;
  };
  // One library value can mean different things by operation: 170000 is 8 for List but -1 for
  // CheckOut, and each failure of Delete becomes 17. GetServerInfo works the other way round, with
  // 1 for success and 0 for failure. GetStatusList is scripted under WalkStatus, the function that
  // does its work.
  const Case cases[] = {
      {"Commit", "Commit", 0, 0},
      {"Commit", "Commit", 160028, -1},  // out of date
      {"Add", "Add", 150002, -1},
      {"Delete", "Delete", 0, 0},
      {"Delete", "Delete", 200005, 17},
      {"Delete", "Delete", -1, 17},
      {"Update", "Update", 0, 0},
      {"Update", "Update", -2, 15},  // nothing to update
      {"Update", "Update", 155004, -1},
      {"Revert", "Revert", 155010, -1},
      {"Resolve", "Resolve", 0, 0},
      {"Lock", "Lock", 160035, -1},
      {"UnLock", "UnLock", 0, 0},
      {"CheckOut", "CheckOut", 170000, -1},
      {"List", "List", 0, 0},
      {"List", "List", 155007, 16},
      {"List", "List", 160013, 16},
      {"List", "List", 170000, 8},
      {"List", "List", 170013, 7},
      {"List", "List", 215004, -1},
      {"IsFileSuffixExistByUrl", "IsFileSuffixExistByUrl", 0, 20},  // nothing found
      {"IsFileSuffixExistByUrl", "IsFileSuffixExistByUrl", 160013, 16},
      {"IsFileSuffixExistByUrl", "IsFileSuffixExistByUrl", 170000, 8},
      {"IsFileSuffixExistByUrl", "IsFileSuffixExistByUrl", 170013, 7},
      {"GetWcStatus", "GetWcStatus", 155007, -1},
      {"GetLockInfo", "GetLockInfo", 160013, -1},
      {"SetServerInfo", "SetServerInfo", 1, -1},
      {"GetServerInfo", "GetServerInfo", 0, 1},
      {"GetServerInfo", "GetServerInfo", 155007, 0},
      {"GetStatusList", "WalkStatus", 155007, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.operation << " with " << c.function << " answering " << c.answer);
    // The reset comes before the client is made, so the previous row's answer cannot disturb the
    // start-up; the new answer is set only afterwards.
    Script().Reset();
    MakeClient();
    Script().answers[c.function] = c.answer;
    EXPECT_EQ(c.result, RunOperation(*m_client, c.operation));
    EXPECT_EQ(c.answer, m_client->GetLastResult()) << "the library's own value stays for the error text";
    ASSERT_NE(nullptr, Script().Last(c.function));
    EXPECT_EQ(m_session, Script().Last(c.function)->handle);
  }
}

TEST_F(SvnAdapterTest, PathListsAndTextsGoAsTheyAreWithTheCallback) {
  MakeClient();
  // Only the addresses of these two are used. The adapter must pass both on as they are, so they
  // need not be a real callback or context.
  int callback = 0, context = 0;
  ASSERT_EQ(0, m_client->Commit({u"T:\\wc\\a.srw", u"T:\\wc\\ü.srw"}, u"first ✓", 1, &callback, &context));
  const fakeclient::Call* commit = Script().Last("Commit");
  EXPECT_EQ((Texts{u"T:\\wc\\a.srw", u"T:\\wc\\ü.srw", u"first ✓"}), commit->texts);
  EXPECT_EQ((Values{2, 1}), commit->values) << "count and the keep-locks flag";
  EXPECT_EQ(&callback, commit->callback);
  EXPECT_EQ(&context, commit->context);

  ASSERT_EQ(0, m_client->Lock({u"T:\\wc\\a.srw"}, u"mine", 1, &callback, &context));
  // The 1 passed to Lock does not reach the library: the values are the count 1 and then 0.
  // UnLock, in contrast, hands its flag on unchanged, giving 1 and 1.
  EXPECT_EQ((Values{1, 0}), Script().Last("Lock")->values) << "a lock is never stolen";
  ASSERT_EQ(0, m_client->UnLock({u"T:\\wc\\a.srw"}, 1, &callback, &context));
  EXPECT_EQ((Values{1, 1}), Script().Last("UnLock")->values);
  ASSERT_EQ(0, m_client->Revert(u"T:\\wc\\a.srw", &callback, &context));
  EXPECT_EQ((Texts{u"T:\\wc\\a.srw"}), Script().Last("Revert")->texts);
  ASSERT_EQ(0, m_client->Delete(u"T:\\wc\\a.srw", 1, 0));
  EXPECT_EQ((Values{1, 0}), Script().Last("Delete")->values);
  ASSERT_EQ(0, m_client->List(u"ann", u"pw", u"file:///repo"));
  // The order changes on the way: the adapter takes user, password and address, but the library
  // expects the address first.
  EXPECT_EQ((Texts{u"file:///repo", u"ann", u"pw"}), Script().Last("List")->texts);
  ASSERT_EQ(20, m_client->IsFileSuffixExistByUrl(u"file:///repo", u".qxw", 5));
  // The flag 5 arrives as 1, so any non-zero flag is reduced to 1. The call itself answered 20,
  // because the library succeeded without finding a file.
  EXPECT_EQ((Values{1}), Script().Last("IsFileSuffixExistByUrl")->values);
  Script().values["IsFileSuffixExistByUrl"] = 1;
  EXPECT_EQ(0, m_client->IsFileSuffixExistByUrl(u"file:///repo", u".qxw", 0));
}

TEST_F(SvnAdapterTest, EmptyListsAreDoneWithoutTheLibrary) {
  MakeClient();
  // An empty list counts as success, so callers need no check of their own before they commit,
  // lock or unlock.
  EXPECT_EQ(0, m_client->Commit({}, u"c", 0, nullptr, nullptr));
  EXPECT_EQ(0, m_client->Lock({}, u"c", 0, nullptr, nullptr));
  EXPECT_EQ(0, m_client->UnLock({}, 0, nullptr, nullptr));
  EXPECT_TRUE(Script().calls.empty());
}

TEST_F(SvnAdapterTest, ImportMakesTheFolderChecksItOutAddsAndCommits) {
  struct Case {
    const char* failing;
    int answer;
    LONG result;
    Names names;
  };
  const Names all{"MkDir", "CheckOut", "Add", "Commit"};
  // Each row names the step that fails and the calls expected up to then; a failure stops the
  // sequence. The two MkDir answers 160020 and 175015 are the exception: they lead to a look into
  // the folder, which holds nothing here, so the import goes on.
  const Case cases[] = {
      {"", 0, 0, all},
      // The folder exists already: it is used when it holds no file.
      {"MkDir", 160020, 0, {"MkDir", "IsFileSuffixExistByUrl", "CheckOut", "Add", "Commit"}},
      {"MkDir", 175015, 0, {"MkDir", "IsFileSuffixExistByUrl", "CheckOut", "Add", "Commit"}},
      {"MkDir", 170000, -1, {"MkDir"}},
      {"CheckOut", 155000, -1, {"MkDir", "CheckOut"}},
      {"Add", 150002, -1, {"MkDir", "CheckOut", "Add"}},
      {"Commit", 160028, -1, all},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.failing << " " << c.answer);
    Script().Reset();
    MakeClient();
    Script().answers[c.failing] = c.answer;
    EXPECT_EQ(c.result, m_client->Import(u"file:///repo", u"T:\\ws", u"app", {u"T:\\ws\\a.srw", u"T:\\ws\\b.srw"},
                                         u"import", nullptr, nullptr));
    EXPECT_EQ(c.names, Script().Names());
  }
  // A folder that holds files is left as it is: another user's work would be committed over.
  Script().Reset();
  MakeClient();
  Script().answers["MkDir"] = 160020;
  // Now the look into the folder finds a file, so the sequence ends before the check-out and
  // nothing is written.
  Script().values["IsFileSuffixExistByUrl"] = 1;
  EXPECT_EQ(-1, m_client->Import(u"file:///repo", u"T:\\ws", u"app", {u"T:\\ws\\a.srw"}, u"import", nullptr, nullptr));
  EXPECT_EQ((Names{"MkDir", "IsFileSuffixExistByUrl"}), Script().Names());
  // The empty suffix makes the question cover any file, not one kind, and it is asked about the
  // project's folder, not the repository's root.
  EXPECT_EQ((Texts{u"file:///repo/app", u""}), Script().Last("IsFileSuffixExistByUrl")->texts);
  // The library's own answers were 160020 and then 0, so this value is set by the adapter itself,
  // to leave the error text a reason for the refusal.
  EXPECT_EQ(160042, m_client->GetLastResult());

  Script().Reset();
  MakeClient();
  EXPECT_EQ(0, m_client->Import(u"file:///repo", u"T:\\ws", u"app", {u"T:\\ws\\a.srw", u"T:\\ws\\b.srw"}, u"import",
                                nullptr, nullptr));
  // The project folder is the repository address, a slash and the project name; the import comment
  // serves for MkDir and again for the commit.
  EXPECT_EQ((Texts{u"file:///repo/app", u"import"}), Script().Last("MkDir")->texts);
  EXPECT_EQ((Texts{u"file:///repo/app", u"T:\\ws"}), Script().Last("CheckOut")->texts);
  EXPECT_EQ((Texts{u"T:\\ws\\a.srw", u"T:\\ws\\b.srw", u"import"}), Script().Last("Commit")->texts);
  // Two files are committed, and the keep-locks flag is 0.
  EXPECT_EQ((Values{2, 0}), Script().Last("Commit")->values);
}

TEST_F(SvnAdapterTest, ANormalFileLockedHereHasItsOwnState) {
  MakeClient();
  struct Case {
    long long status;
    long long lockedHere;
    LONG result;
    bool asksForLock;
  };
  // Only status 3 leads to a lock query, and only the exact value 1 turns it into 15, so a 2
  // leaves it at 3. Status 8 stays 8 without a query, even though the script would report a lock.
  // The Subversion status converter later maps 15 to the engine's 14.
  const Case cases[] = {{3, 1, 15, true}, {3, 0, 3, true}, {3, 2, 3, true}, {8, 1, 8, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.status << " " << c.lockedHere);
    Script().calls.clear();
    Script().values["GetWcStatus"] = c.status;
    Script().values["GetLockInfo.lockedHere"] = c.lockedHere;
    LONG status = 0;
    EXPECT_EQ(0, m_client->GetWcStatus(u"T:\\wc\\a.srw", &status));
    EXPECT_EQ(c.result, status);
    EXPECT_EQ(c.asksForLock, Script().Last("GetLockInfo") != nullptr);
    // The plain status is the library's alone: no lock query, so no walk of the folder.
    Script().calls.clear();
    status = 0;
    EXPECT_EQ(0, m_client->GetWcStatusWithoutLock(u"T:\\wc\\a.srw", &status));
    EXPECT_EQ(c.status, status);
    EXPECT_EQ((Names{"GetWcStatus"}), Script().Names());
  }
}

TEST_F(SvnAdapterTest, StatusWalksGoToTheirDepthAndHandEveryPathOn) {
  MakeClient();
  Script().entries = {u"T:\\wc\\a.srw", u"T:\\wc\\lib\\ü.srw"};
  std::vector<std::u16string> seen;
  // The lambda captures nothing, so it can serve as a plain function pointer; the vector to fill
  // arrives through the context argument.
  auto collect = [](LPCWSTR path, void* context) { static_cast<std::vector<std::u16string>*>(context)->push_back(path); };
  ASSERT_EQ(0, m_client->GetStatusList(u"T:\\wc", collect, &seen));
  EXPECT_EQ((Values{32}), Script().Last("WalkStatus")->values) << "the folder and its direct entries";
  ASSERT_EQ(0, m_client->GetStatusListRecursive(u"T:\\wc", collect, &seen));
  EXPECT_EQ((Values{512}), Script().Last("WalkStatus")->values) << "everything below";
  // Each of the two walks hands on the same two scripted entries, hence four paths in all.
  EXPECT_EQ((Texts{u"T:\\wc\\a.srw", u"T:\\wc\\lib\\ü.srw", u"T:\\wc\\a.srw", u"T:\\wc\\lib\\ü.srw"}), seen);
  EXPECT_EQ(0, Script().liveObjects);
  // When the library cannot provide a list object there is nothing to walk with, and the call
  // fails with -1.
  Script().values["CreateStatusListObject.null"] = 1;
  EXPECT_EQ(-1, m_client->GetStatusList(u"T:\\wc", collect, &seen));
}

TEST_F(SvnAdapterTest, TextsComeBackInBuffersOfTheSizesTheLibraryExpects) {
  MakeClient();
  Script().texts = {{"GetServerInfo.0", u"file:///repö"},      {"GetServerInfo.1", u"ann"},
                    {"GetServerInfo.2", u""},                  {"GetLockInfo.owner", u"bob"},
                    {"GetLockInfo.comment", u"editing"},       {"ReadAuthData.0", u"ann"},
                    {"ReadAuthData.1", u"secret"},             {"GetLastErrorStr", u"Path is already locked."},
                    {"GetBaseFilePath", u"T:\\wc\\.svn\\tmp\\a.srw"}};
  // The password starts with old text to show that an empty answer from the library replaces it.
  std::u16string url, user, password = u"old";
  ASSERT_EQ(1, m_client->GetServerInfo(u"T:\\wc", url, user, password));
  EXPECT_EQ((Texts{u"file:///repö", u"ann", u""}), (Texts{url, user, password}));
  ASSERT_EQ(2u, Script().calls.size());
  EXPECT_EQ((Values{-2, -2, -2}), Script().calls[0].values) << "first the lengths";
  EXPECT_EQ((Values{12, 3, 0}), Script().calls[1].values) << "then buffers of those lengths";

  // Both flags start at 9, so the 1 and 0 expected below can only have been written by the call.
  BYTE lockable = 9, locked = 9;
  std::u16string owner, comment;
  Script().values["GetLockInfo.lockable"] = 1;
  ASSERT_EQ(0, m_client->GetLockInfo(u"T:\\wc\\a.srw", &lockable, &locked, owner, comment));
  EXPECT_EQ((Values{1, 0}), (Values{lockable, locked}));
  EXPECT_EQ((Texts{u"bob", u"editing"}), (Texts{owner, comment}));
  EXPECT_EQ((Values{0, 0}), Script().Last("GetLockInfo")->values) << "0 stands for the full 260 characters";

  // The library answers 0 when it has no stored credentials, so the adapter has to turn the sense
  // round: its 0 becomes -1, and its 1 becomes the success code 0.
  EXPECT_EQ(-1, m_client->ReadAuthData(u"file:///repo", user, password)) << "no stored credentials";
  Script().answers["ReadAuthData"] = 1;
  ASSERT_EQ(0, m_client->ReadAuthData(u"file:///repo", user, password));
  EXPECT_EQ((Texts{u"ann", u"secret"}), (Texts{user, password}));
  // There is no question for the lengths here; both buffers are given a fixed size of 260.
  EXPECT_EQ((Values{260, 260}), Script().Last("ReadAuthData")->values);

  std::u16string error = u"old";
  m_client->GetLastErrorStr(error);
  EXPECT_EQ(u"Path is already locked.", error);

  std::u16string base;
  ASSERT_EQ(0, m_client->GetBaseFilePath(u"T:\\wc\\a.srw", 1, &base));
  EXPECT_EQ(u"T:\\wc\\.svn\\tmp\\a.srw", base);
  EXPECT_EQ(0, m_client->GetBaseFilePath(u"T:\\wc\\a.srw", 1, nullptr)) << "the text may be left out";
  // This method and GetBaseRevision hand on the library's number unmapped, so a caller must not
  // expect -1 for a failure here.
  Script().answers["GetBaseFilePath"] = 155010;
  EXPECT_EQ(155010, m_client->GetBaseFilePath(u"T:\\wc\\a.srw", 1, &base)) << "the library's value as it is";
  Script().answers["GetBaseRevision"] = 42;
  EXPECT_EQ(42, m_client->GetBaseRevision(u"T:\\wc\\a.srw", 1));
}

TEST_F(SvnAdapterTest, QuestionsAboutAPath) {
  MakeClient();
  // The scripted values tell the ways of reading an answer apart. The two "can show" questions
  // look at the low byte, so 0x101 is yes and 0x100 is no. The working copy questions look at the
  // whole value, so 0x100 and 2 are both yes.
  Script().answers["IsCanShowDiff"] = 0x101;
  Script().answers["IsCanShowLog"] = 0x100;
  Script().answers["IsValidWorkingcopy"] = 0x100;
  Script().answers["ValidateWorkingcopy"] = 2;
  EXPECT_EQ(1, m_client->IsCanShowDiff(u"T:\\wc\\a.srw"));
  EXPECT_EQ(0, m_client->IsCanShowLog(u"T:\\wc\\a.srw")) << "only the low byte counts";
  EXPECT_EQ(1, m_client->IsValidWorkingcopy(u"T:\\wc"));
  EXPECT_EQ(1, m_client->ValidateWorkingcopy(u"T:\\wc", 1));
  EXPECT_EQ((Values{1}), Script().Last("ValidateWorkingcopy")->values);

  // The question takes two library calls: the file's state is fetched first and then passed on,
  // which is why the 8 set here must turn up in the second call.
  Script().values["GetWcStatus"] = 8;
  Script().answers["IsStatusCanRevert"] = 1;
  EXPECT_EQ(1, m_client->IsStatusCanRevert(u"T:\\wc\\a.srw"));
  EXPECT_EQ((Values{8}), Script().Last("IsStatusCanRevert")->values) << "asked with the file's state";
  // Only the exact answer 1 counts as yes, so 2 is refused, unlike in ValidateWorkingcopy above.
  Script().answers["IsStatusCanRevert"] = 2;
  EXPECT_EQ(0, m_client->IsStatusCanRevert(u"T:\\wc\\a.srw"));
  // When the state cannot be read, the second question is not asked at all; the answer is no, and
  // the library's value stays for the error text.
  Script().answers["GetWcStatus"] = 155007;
  Script().calls.clear();
  EXPECT_EQ(0, m_client->IsStatusCanRevert(u"T:\\wc\\a.srw"));
  EXPECT_EQ((Names{"GetWcStatus"}), Script().Names());
  EXPECT_EQ(155007, m_client->GetLastResult());
}

TEST_F(SvnAdapterTest, TheNeedsLockPropertyComesBackInItsFlag) {
  MakeClient();
  BYTE needsLock = 7;
  Script().values["HasPropOfNeedsLock"] = 1;
  EXPECT_EQ(0, m_client->HasPropOfNeedsLock(u"T:\\wc\\a.qxl", &needsLock));
  EXPECT_EQ(1, needsLock);
  // The property being absent is still a success: the returned code tells whether the question
  // could be answered, and the flag holds the answer.
  Script().values["HasPropOfNeedsLock"] = 0;
  EXPECT_EQ(0, m_client->HasPropOfNeedsLock(u"T:\\wc\\a.qxl", &needsLock));
  EXPECT_EQ(0, needsLock);
  Script().answers["HasPropOfNeedsLock"] = 155010;
  // A failure comes back as the library's own value, while the null pointer below is refused with
  // the adapter's -1.
  EXPECT_EQ(155010, m_client->HasPropOfNeedsLock(u"T:\\wc\\gone.qxl", &needsLock));
  EXPECT_EQ(-1, m_client->HasPropOfNeedsLock(u"T:\\wc\\a.qxl", nullptr));
}

TEST_F(SvnAdapterTest, SetProxyAnswersWhatTheProxyObjectSays) {
  MakeClient();
  // The script's default answer of 0 means the proxy object refused the settings, so the first
  // call fails; with 1 the same settings succeed.
  EXPECT_EQ(-1, m_client->SetProxy(u"proxy", 8080, u"pat", u"pw", 30));
  Script().answers["ISvnProxy::Set"] = 1;
  EXPECT_EQ(0, m_client->SetProxy(u"proxy", 8080, u"pat", u"pw", 30));
  // The object must be destroyed after the refused attempt as well as after the successful one,
  // otherwise the count would not be 0.
  EXPECT_EQ(0, Script().liveObjects);
  Script().values["CreateProxyObject.null"] = 1;
  EXPECT_EQ(-1, m_client->SetProxy(u"proxy", 8080, u"pat", u"pw", 30));
}

TEST_F(SvnAdapterTest, SlotsTheLibraryDoesNotOfferAlwaysFail) {
  MakeClient();
  LONG value = 5;
  EXPECT_EQ(-1, m_client->SetFileStatus(u"T:\\wc\\a.srw", 8));
  EXPECT_EQ(-1, m_client->GetFileStatusEx(u"T:\\wc\\a.srw", &value));
  EXPECT_EQ(-1, m_client->Unused16(nullptr, nullptr));
  // The failing query must leave the caller's variable alone, so the 5 from the start is still
  // there.
  EXPECT_EQ(5, value);
  EXPECT_TRUE(Script().calls.empty());
}

TEST_F(SvnAdapterTest, DestructionEndsTheSession) {
  MakeClient();
  m_client.reset();
  // The start-up calls were cleared by MakeClient, so UnInit is all that is left, and it must get
  // the same session that Init returned.
  EXPECT_EQ((Names{"UnInit"}), Script().Names());
  EXPECT_EQ(m_session, Script().calls[0].handle);
}

// What a client without a session answers; the library is never called.
struct Uninitialised {
  const char* operation;
  LONG result;
};
// The answers follow the kind of method: many give 12, some plain -1, and the yes-or-no questions
// give 0 for no. GetServerInfo also answers 0, because that is its failure. The table serves both
// a refused session and a library that cannot be loaded.
const Uninitialised kUninitialised[] = {
    {"Import", -1},        {"CheckOut", -1},          {"Commit", 12},
    {"Add", -1},           {"Delete", 12},            {"Update", 12},
    {"Revert", 12},        {"Resolve", 12},           {"Lock", 12},
    {"UnLock", 12},        {"List", -1},              {"OpenWorkingCopy", -1},
    {"GetWcStatus", -1},   {"GetStatusList", 12},     {"GetStatusListRecursive", 12},
    {"IsFileSuffixExistByUrl", 12}, {"GetLockInfo", 12}, {"GetBaseFilePath", 12},
    {"GetBaseRevision", 12}, {"IsCanShowLog", 0},     {"IsCanShowDiff", 0},
    {"IsStatusCanRevert", 0}, {"IsValidWorkingcopy", 0}, {"ValidateWorkingcopy", 0},
    {"HasPropOfNeedsLock", 12}, {"SetProxy", 12},     {"SetServerInfo", 12},
    {"GetServerInfo", 0},  {"ReadAuthData", 12},
};

TEST_F(SvnAdapterTest, AFailedStartUpAnswersWithoutTheLibrary) {
  Script().values["Init.null"] = 1;
  MakeClient();
  for (const auto& c : kUninitialised) {
    SCOPED_TRACE(c.operation);
    EXPECT_EQ(c.result, RunOperation(*m_client, c.operation));
  }
  EXPECT_TRUE(Script().calls.empty()) << Script().Names().front();
  std::u16string error = u"old";
  // The old text is cleared, so an earlier error cannot be shown as if it belonged to this client.
  m_client->GetLastErrorStr(error);
  EXPECT_EQ(u"", error);
}

TEST_F(SvnAdapterTest, AMissingLibraryAnswersTheSame) {
  // Here the library itself is not found, whereas the test above had one whose Init failed;
  // callers must see no difference between the two.
  MakeClient(u"svnclient-not-here.dll");
  for (const auto& c : kUninitialised) {
    SCOPED_TRACE(c.operation);
    EXPECT_EQ(c.result, RunOperation(*m_client, c.operation));
  }
}

TEST_F(SvnAdapterTest, AMissingExportFailsOnlyItsOwnCall) {
  // This library has a script of its own, separate from the fixture's, and its calls are checked
  // at the end of the test.
  FakeClientLibrary startupOnly(kFakeSvnStartupOnly);
  ASSERT_TRUE(startupOnly.Loaded());
  MakeClient(kFakeSvnStartupOnly);
  // The session exists this time, so methods that answer 12 without one now answer -1 for the
  // function they cannot find. Delete keeps its own failure code 17, and the yes-or-no questions
  // still say no. OpenWorkingCopy is left to the end, because it ends the session and would turn
  // the later rows into 12.
  const Uninitialised cases[] = {
      {"Import", -1},          {"CheckOut", -1},        {"Commit", -1},         {"Add", -1},
      {"Delete", 17},          {"Update", -1},          {"Revert", -1},         {"Resolve", -1},
      {"Lock", -1},            {"UnLock", -1},          {"List", -1},           {"GetWcStatus", -1},
      {"GetStatusList", -1},   {"IsFileSuffixExistByUrl", -1}, {"GetLockInfo", -1}, {"GetBaseFilePath", -1},
      {"GetBaseRevision", -1}, {"IsCanShowLog", 0},     {"IsValidWorkingcopy", 0}, {"ValidateWorkingcopy", 0},
      {"HasPropOfNeedsLock", -1}, {"SetProxy", -1},     {"SetServerInfo", -1},  {"GetServerInfo", 0},
      {"ReadAuthData", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    EXPECT_EQ(c.result, RunOperation(*m_client, c.operation));
  }
  EXPECT_EQ(-1, m_client->GetLastResult());
  // The upgrade question is missing too: the library is given up, and nothing beside it can take over.
  EXPECT_EQ(18, m_client->OpenWorkingCopy(u"T:\\ws"));
  EXPECT_EQ(12, m_client->Commit({u"T:\\ws\\a.srw"}, u"c", 0, nullptr, nullptr));
  // Giving the library up also ends its session properly, so Init is paired with UnInit even
  // before the client is destroyed.
  EXPECT_EQ((Names{"Init", "UnInit"}), startupOnly.Script().Names());
}

TEST_F(SvnAdapterTest, AWorkingCopyThatNeedsNoUpgradeIsCleanedUpAndOpened) {
  MakeClient();
  ASSERT_EQ(0, m_client->OpenWorkingCopy(u"T:\\wc"));
  // The upgrade question comes first, because the clean-up may run only once this build is known
  // to suit the working copy.
  EXPECT_EQ((Names{"IsNeedUpgrade", "Clear"}), Script().Names());
  EXPECT_EQ((Texts{u"T:\\wc"}), Script().Last("Clear")->texts);
  EXPECT_EQ((Values{1, 0, 0, 0, 0}), Script().Last("Clear")->values);
}

// Copies the scripted library under other names into one folder, so that each copy loads as a
// library with its own script. A test can then follow how the client leaves the first build and
// tries others from that folder. The fixture holds the first build itself, which keeps its script
// readable after the client has let it go.
class SvnReloadTest : public SvnAdapterTest {
 protected:
  // The first build lies in a folder of its own, beside the builds a reload may take.
  void SetUp() override {
    SvnAdapterTest::SetUp();
    m_first = PlaceBuild("qxtestsvnclient.so");
    m_firstBuild = std::make_unique<FakeClientLibrary>(m_first);
    ASSERT_TRUE(m_firstBuild->Loaded());
  }
  void TearDown() override {
    m_client.reset();
    m_firstBuild.reset();
    SvnAdapterTest::TearDown();
  }
  std::u16string PlaceBuild(const char* name) {
    std::filesystem::create_directories(HostPath(u"builds"));
    // copy_file fails when the target exists, so a name can be placed a second time only after the
    // old file has been removed.
    std::filesystem::copy_file(m_library->File(), HostPath(u"builds") / name);
    return Path(u"builds\\") + text::FromUtf8(name);
  }
  void MakeFirstClient() {
    m_client = std::make_unique<CSvnClient>(m_first);
    m_firstBuild->Script().calls.clear();
  }

  std::u16string m_first;
  std::unique_ptr<FakeClientLibrary> m_firstBuild;
};

TEST_F(SvnReloadTest, AWorkingCopyOfAnotherFormatIsOpenedWithAnotherBuildLoadedByItsFullPath) {
  // The test places this build but does not load it, so a module found under its name later on
  // could only have been loaded by the client.
  const std::u16string defaultBuild = PlaceBuild("svnclient1.9.7.so");
  FakeClientLibrary other(PlaceBuild("svnclient1.14.so"));
  ASSERT_TRUE(other.Loaded());
  // The proxy is available before the first client starts, so both builds are given it; the first
  // build's part is cleared away with its start-up calls.
  m_fake->proxyAnswer = 1;
  other.Script().answers["ISvnProxy::Set"] = 1;
  MakeFirstClient();
  EXPECT_EQ(Path(u"builds"), m_client->LibraryFolder());
  // Value 1 says that the working copy needs an upgrade, which makes the client look for another
  // build instead of upgrading the copy.
  m_firstBuild->Script().values["IsNeedUpgrade"] = 1;

  ASSERT_EQ(0, m_client->OpenWorkingCopy(u"T:\\wc"));
  EXPECT_EQ((Names{"IsNeedUpgrade", "UnInit"}), m_firstBuild->Script().Names());
  // The new build is asked about the working copy before it gets the proxy, so the settings go
  // only to a build that has been accepted.
  EXPECT_EQ((Names{"Init", "IsNeedUpgrade", "CreateProxyObject", "ISvnProxy::Set", "DestroyProxyObject"}),
            other.Script().Names())
      << "no clean-up by the build just taken";
  EXPECT_EQ(nullptr, GetModuleHandleW(defaultBuild.c_str())) << "the default build is never tried";
  // An empty folder means there is no place left to look for further builds, which decides the
  // second attempt below.
  EXPECT_EQ(u"", m_client->LibraryFolder());
  ASSERT_EQ(0, m_client->Update(u"T:\\wc", nullptr, nullptr));
  // Later calls must use the session of the new build, as the first one's session has ended.
  EXPECT_EQ(other.Script().Last("Init")->handle, other.Script().Last("Update")->handle);

  // The folder was used up: another copy that needs an upgrade has nothing to fall back on.
  other.Script().values["IsNeedUpgrade"] = 1;
  // 18 reports that no build could open the copy. The client is then without a session, so the
  // next call answers 12, even for the working copy that was open before.
  EXPECT_EQ(18, m_client->OpenWorkingCopy(u"T:\\wc2"));
  EXPECT_EQ(12, m_client->Update(u"T:\\wc", nullptr, nullptr));
}

TEST_F(SvnReloadTest, BuildsThatCannotTakeTheWorkingCopyAreLetGo) {
  struct Case {
    const char* why;
    const char* name;
    long long value;
    int answer;
    Names names;
  };
  // The column "name" is the key for both the scripted value and the answer, so one row can make
  // IsNeedUpgrade say yes (value 1), fail (answer 155036) or, with "Init.null", withhold the
  // session. In the last row no UnInit is expected, because no session was started.
  const Case cases[] = {
      {"needs an upgrade too", "IsNeedUpgrade", 1, 0, {"Init", "IsNeedUpgrade", "UnInit"}},
      {"cannot read it", "IsNeedUpgrade", 0, 155036, {"Init", "IsNeedUpgrade", "UnInit"}},
      {"cannot start", "Init.null", 1, 0, {"Init"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The copy from the previous row has to go first, or PlaceBuild could not put a new one under
    // the same name.
    std::filesystem::remove_all(HostPath(u"builds") / "svnclient2.so");
    FakeClientLibrary other(PlaceBuild("svnclient2.so"));
    ASSERT_TRUE(other.Loaded());
    other.Script().values[c.name] = c.value;
    other.Script().answers[c.name] = c.answer;
    MakeFirstClient();
    // The first build now fails to answer the question instead of saying yes; this too sends the
    // client looking for another build.
    m_firstBuild->Script().answers["IsNeedUpgrade"] = 155036;
    EXPECT_EQ(18, m_client->OpenWorkingCopy(u"T:\\wc"));
    EXPECT_EQ(c.names, other.Script().Names());
    EXPECT_EQ(12, m_client->Commit({u"T:\\wc\\a.srw"}, u"c", 0, nullptr, nullptr));
    // The client is released while this row's build is still held, and before the next row
    // replaces the file.
    m_client.reset();
  }
}

}  // namespace
