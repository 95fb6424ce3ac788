// The questions the engine asks the user through the painter.
#include <gtest/gtest.h>

#include "settings/credentials.h"
#include "engine_fixture.h"
#include "bridges/painter_bridge.h"
#include "ISourceControl/Workflow/task_data.h"

using namespace SourceControlNS;
using namespace enginetest;

// Puts the bridge's questions to a fake painter and checks both directions: what a dialog is
// given, such as caption, location, task data and user records, and what comes back as answer,
// comment, option or saved credentials. The tests script the fake through its answer fields and
// dialog callbacks, then read the calls it recorded. SetUp fills the string table first, because
// the captions are looked up there by id. A painter that is missing or yields no object must count
// as a refusal.
class PainterBridgeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    const std::pair<LONG, const char16_t*> captions[] = {
        {210, u"Connect to Workspace"}, {211, u"Add to Source Control"}, {212, u"Add to Source Control"},
        {220, u"SVN Login"},            {221, u"SVN Resolve"},           {222, u"SVN Revert"},
        {223, u"SVN Commit"},           {224, u"SVN Get Lock"},          {225, u"SVN Release Lock"},
        {230, u"Git Login"},            {231, u"Git Commit"},            {232, u"Git Resolve"},
        {233, u"Git Revert"},           {244, u"Upload QXL"}};
    for (auto& [id, text] : captions) SetPainterString(id, text);
  }
  CTaskData m_taskData;
};

TEST_F(PainterBridgeTest, ConfirmationsShowTheirCaptionAndLocation) {
  InitializeEngine();
  State().SetText(u"ServerURL", u"https://server/repo");
  MakeFile(u"ws\\app.qxw");
  // ConfirmAddLocalFolder shows the folder of the open workspace, here ws for ws\app.qxw. The
  // other four cases show ServerURL.
  m_workspace->SetPath(Path(u"ws\\app.qxw"));
  m_fake->commitComment = u"my comment";
  struct Case {
    std::function<LONG(std::u16string&)> ask;
    LONG captionId;
    std::u16string location;
  };
  const Case cases[] = {
      {[&](std::u16string& c) { return ConfirmAddToSourceControl(c, m_host.get(), &m_taskData); }, 211,
       u"https://server/repo"},
      {[&](std::u16string& c) { return ConfirmAddLocalFolder(c, m_host.get(), &m_taskData); }, 212, Path(u"ws")},
      {[&](std::u16string& c) { return ConfirmUploadLibraries(c, m_host.get(), &m_taskData); }, 244,
       u"https://server/repo"},
      {[&](std::u16string& c) { return ConfirmSvnGetLock(c, m_host.get(), &m_taskData); }, 224,
       u"https://server/repo"},
      {[&](std::u16string& c) { return ConfirmGitCommit(c, m_host.get(), &m_taskData); }, 231,
       u"https://server/repo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.captionId);
    // Dialogs of earlier rounds are dropped, so that entry 0 belongs to the call under test.
    m_fake->commitDialogs.clear();
    // The dialog's comment must replace what the caller passed in, not be added to it.
    std::u16string comment = u"stale";
    EXPECT_EQ(kConfirmed, c.ask(comment));
    EXPECT_EQ(u"my comment", comment);
    ASSERT_EQ(1u, m_fake->commitDialogs.size());
    const auto& call = m_fake->commitDialogs[0];
    EXPECT_EQ(m_fake->strings[c.captionId], call.caption);
    EXPECT_EQ(c.location, call.location);
    // Ids 211 and 212 have the same caption text, so comparing captions alone would not notice a
    // mix-up of the two.
    EXPECT_EQ(c.captionId, call.captionId);
    EXPECT_TRUE(call.withComment);
    // The very same object has to reach the dialog, hence the comparison of addresses.
    EXPECT_EQ(&m_taskData, call.taskData);
  }
  m_fake->commitAnswer = 0;
  std::u16string comment;
  EXPECT_EQ(kNotConfirmed, ConfirmGitCommit(comment, m_host.get(), &m_taskData));
  EXPECT_EQ(0, m_fake->liveObjects);
}

TEST_F(PainterBridgeTest, OnlyTheSubversionCommitHandsTheOptionBack) {
  InitializeEngine();
  m_fake->commitOption = 1;
  std::u16string comment;
  // Starts at 0, so the 1 expected below can only come from the dialog's option.
  LONG keepLocks = 0;
  EXPECT_EQ(kConfirmed, ConfirmSvnCommit(&m_taskData, comment, keepLocks, m_host.get()));
  EXPECT_EQ(1, keepLocks);
  EXPECT_EQ(223, m_fake->commitDialogs.back().captionId);
}

TEST_F(PainterBridgeTest, ConfirmationsWithoutACommentBox) {
  InitializeEngine();
  State().SetText(u"ServerURL", u"svn://s");
  struct Case {
    LONG (*confirm)(IUnknown*, ITaskData*);
    LONG captionId;
  };
  const Case cases[] = {{ConfirmSvnResolve, 221},
                        {ConfirmSvnRevert, 222},
                        {ConfirmSvnReleaseLock, 225},
                        {ConfirmGitResolve, 232},
                        {ConfirmGitRevert, 233}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.captionId);
    m_fake->commitDialogs.clear();
    // Set again in each round, because the refusal at the end of the round before left it at 0.
    m_fake->commitAnswer = 1;
    EXPECT_EQ(kConfirmed, c.confirm(m_host.get(), &m_taskData));
    ASSERT_EQ(1u, m_fake->commitDialogs.size());
    EXPECT_FALSE(m_fake->commitDialogs[0].withComment);
    EXPECT_EQ(m_fake->strings[c.captionId], m_fake->commitDialogs[0].caption);
    EXPECT_EQ(u"svn://s", m_fake->commitDialogs[0].location);
    m_fake->commitAnswer = 0;
    EXPECT_EQ(kNotConfirmed, c.confirm(m_host.get(), &m_taskData));
  }
}

TEST_F(PainterBridgeTest, WithoutAPainterNothingIsConfirmedAndNothingShown) {
  // With these library names the engine finds no painter, although the fake still exists and can
  // show that it was not asked.
  SetLibraryNamesForTesting(u"nopainter.dll", u"nosystem.dll");
  std::u16string comment = u"old";
  LONG option = 5;
  EXPECT_EQ(kNotConfirmed, ConfirmGitCommit(comment, m_host.get(), &m_taskData));
  // The old comment is cleared even though the question was refused, so a caller cannot go on with
  // stale text.
  EXPECT_EQ(u"", comment);
  EXPECT_EQ(kNotConfirmed, ConfirmSvnCommit(&m_taskData, comment, option, m_host.get()));
  EXPECT_EQ(kNotConfirmed, ConfirmGitRevert(m_host.get(), &m_taskData));
  EXPECT_EQ(kNotConfirmed, AskSvnLogin(u"", m_host.get()));
  EXPECT_EQ(kNotConfirmed, AskConnectWorkspace(m_host.get()));
  std::u16string author, email;
  EXPECT_EQ(kNotConfirmed, ReadGitAuthorInfo(m_host.get(), author, email));
  // SetUp did register a text for 231, but without a painter the lookup gives an empty one.
  EXPECT_EQ(u"", LoadUserUIString(231));
  EXPECT_EQ(nullptr, CreatePainterCompiler());
  EXPECT_TRUE(m_fake->commitDialogs.empty());
}

TEST_F(PainterBridgeTest, ThePainterGivingNoObjectCountsAsARefusal) {
  // Here the painter can be reached but hands out no object; the result must be the same as with
  // no painter at all.
  m_fake->factoryReturnsNull = true;
  std::u16string comment;
  EXPECT_EQ(kNotConfirmed, ConfirmGitCommit(comment, m_host.get(), &m_taskData));
  EXPECT_EQ(u"", LoadUserUIString(231));
}

TEST_F(PainterBridgeTest, SubversionLogOnFillsTheRecordFromTheWorkspaceAndSavesWhenConfirmed) {
  MakeFile(u"ws\\sales.qxw");
  std::u16string seenRepository, seenFolder;
  // The callback runs inside AskSvnLogin, so it sees the record as the engine filled it before the
  // dialog. What it types goes into that same record, and its return value of 1 makes the engine
  // save it.
  m_fake->loginDialog = [&](LONG system, USER_INFO_LIST* records) -> LONG {
    EXPECT_EQ(kSystemSubversion, system);
    auto* svn = static_cast<SVN_USER_INFO*>(FindObjectById(kSystemSubversion, *records));
    seenRepository = svn->fields[SVN_USER_INFO::kRepository];
    seenFolder = svn->fields[SVN_USER_INFO::kLocalFolder];
    SetUserInfoField(svn->fields[SVN_USER_INFO::kUserName], u"typed user");
    SetUserInfoField(svn->fields[SVN_USER_INFO::kPassword], u"typed pw");
    return 1;
  };
  // From ws\sales.qxw the engine takes the file name without extension, "sales", as the repository
  // and ws as the local folder.
  EXPECT_EQ(kConfirmed, AskSvnLogin(Path(u"ws\\sales.qxw"), m_host.get()));
  EXPECT_EQ(u"sales", seenRepository);
  EXPECT_EQ(Path(u"ws"), seenFolder);
  EXPECT_EQ(u"SVN Login", m_fake->loginCaption);
  // Loaded into a fresh record, so the values checked come from the store and not from the
  // dialog's record.
  SVN_USER_INFO stored;
  ASSERT_EQ(1, LoadSvnUserInfo(stored));
  EXPECT_EQ(std::u16string(u"typed user"), stored.fields[SVN_USER_INFO::kUserName]);
  EXPECT_EQ(std::u16string(u"typed pw"), stored.fields[SVN_USER_INFO::kPassword]);
  EXPECT_EQ(0, m_fake->liveObjects);
}

TEST_F(PainterBridgeTest, GitLogOnWithoutAWorkspaceShowsTheStoredValuesAndACancelSavesNothing) {
  GIT_USER_INFO stored;
  SetUserInfoField(stored.fields[GIT_USER_INFO::kUserName], u"bob");
  SetUserInfoField(stored.fields[GIT_USER_INFO::kRepository], u"kept");
  ASSERT_EQ(1, SaveGitUserInfo(stored));
  std::u16string seenUser, seenRepository;
  m_fake->loginDialog = [&](LONG system, USER_INFO_LIST* records) -> LONG {
    EXPECT_EQ(kSystemGit, system);
    auto* git = static_cast<GIT_USER_INFO*>(FindObjectById(kSystemGit, *records));
    seenUser = git->fields[GIT_USER_INFO::kUserName];
    seenRepository = git->fields[GIT_USER_INFO::kRepository];
    // The edit changes only the record in memory. As the dialog then returns 0, the store must
    // still say "bob" afterwards.
    SetUserInfoField(git->fields[GIT_USER_INFO::kUserName], u"changed");
    return 0;
  };
  // An empty workspace path gives nothing to derive a repository from, so the stored "kept" is
  // shown rather than overwritten.
  EXPECT_EQ(kNotConfirmed, AskGitLogin(u"", m_host.get()));
  EXPECT_EQ(u"bob", seenUser);
  EXPECT_EQ(u"kept", seenRepository);
  EXPECT_EQ(u"Git Login", m_fake->loginCaption);
  GIT_USER_INFO after;
  ASSERT_EQ(1, LoadGitUserInfo(after));
  EXPECT_EQ(std::u16string(u"bob"), after.fields[GIT_USER_INFO::kUserName]);
}

TEST_F(PainterBridgeTest, ConnectingSavesBothRecords) {
  // One dialog edits the Subversion and the Git record together, and a single confirmation has to
  // save both. The callback changes one field in each, which is then looked for in the store.
  m_fake->connectDialog = [](USER_INFO_LIST* records) -> LONG {
    EXPECT_EQ(2, records->count);
    SetUserInfoField(static_cast<SVN_USER_INFO*>(FindObjectById(kSystemSubversion, *records))
                         ->fields[SVN_USER_INFO::kServerUrl],
                     u"svn://connect");
    SetUserInfoField(static_cast<GIT_USER_INFO*>(FindObjectById(kSystemGit, *records))->fields[GIT_USER_INFO::kUrl],
                     u"https://connect.git");
    return 1;
  };
  EXPECT_EQ(kConfirmed, AskConnectWorkspace(m_host.get()));
  EXPECT_EQ(u"Connect to Workspace", m_fake->loginCaption);
  SVN_USER_INFO svn;
  GIT_USER_INFO git;
  ASSERT_EQ(1, LoadSvnUserInfo(svn));
  ASSERT_EQ(1, LoadGitUserInfo(git));
  EXPECT_EQ(std::u16string(u"svn://connect"), svn.fields[SVN_USER_INFO::kServerUrl]);
  EXPECT_EQ(std::u16string(u"https://connect.git"), git.fields[GIT_USER_INFO::kUrl]);
}

TEST_F(PainterBridgeTest, AuthorDialogCancelledReturnsTheStoredValuesAndWritesNothing) {
  GIT_USER_INFO stored;
  SetUserInfoField(stored.fields[GIT_USER_INFO::kAuthor], u"Stored Author");
  SetUserInfoField(stored.fields[GIT_USER_INFO::kEmail], u"stored@example.com");
  ASSERT_EQ(1, SaveGitUserInfo(stored));
  m_fake->authorDialog = [](LPWSTR author, LONG size, LPWSTR, LONG) -> LONG {
    EXPECT_EQ(1024, size);
    // Only the first character is overwritten, so "Stored Author" becomes "Xtored Author". This
    // shows that the buffer arrives filled with the stored name, and that the caller gets its
    // content back even after a cancel.
    author[0] = u'X';
    return 0;
  };
  std::u16string author, email;
  EXPECT_EQ(kNotConfirmed, ReadGitAuthorInfo(m_host.get(), author, email));
  EXPECT_EQ(u"Xtored Author", author) << "what the record holds after the dialog";
  EXPECT_EQ(u"stored@example.com", email);
  // The cancelled edit was returned to the caller but must not have been saved.
  GIT_USER_INFO after;
  ASSERT_EQ(1, LoadGitUserInfo(after));
  EXPECT_EQ(std::u16string(u"Stored Author"), after.fields[GIT_USER_INFO::kAuthor]);

  m_fake->authorDialog = [](LPWSTR author, LONG, LPWSTR email, LONG) -> LONG {
    // copy writes no terminator, so each text is ended by hand. Without the 0 at index 10 the
    // longer stored name would show through as "New Authorhor".
    std::u16string(u"New Author").copy(author, 10);
    author[10] = 0;
    std::u16string(u"new@example.com").copy(email, 15);
    email[15] = 0;
    return 1;
  };
  EXPECT_EQ(kConfirmed, ReadGitAuthorInfo(m_host.get(), author, email));
  ASSERT_EQ(1, LoadGitUserInfo(after));
  EXPECT_EQ(std::u16string(u"New Author"), after.fields[GIT_USER_INFO::kAuthor]);
  EXPECT_EQ(std::u16string(u"new@example.com"), after.fields[GIT_USER_INFO::kEmail]);
}

TEST_F(PainterBridgeTest, UserInfoListIsFilledOnlyWhenEmptyAndFreedWhole) {
  // LoadUserInfo fills only an empty list, so it starts with no records and a count of 0.
  USER_INFO_LIST list{nullptr, 0};
  EXPECT_TRUE(LoadUserInfo(list));
  ASSERT_EQ(2, list.count);
  EXPECT_EQ(kSystemSubversion, list.records[0]->GetKind());
  EXPECT_EQ(kSystemGit, list.records[1]->GetKind());
  EXPECT_EQ(list.records[1], FindObjectById(kSystemGit, list));
  // An id that matches neither record gives null, which callers have to expect.
  EXPECT_EQ(nullptr, FindObjectById(3, list));
  // A second load is refused because the list is already filled; the records it holds are not
  // replaced.
  EXPECT_FALSE(LoadUserInfo(list));
  // Releasing also resets the pointer and the count, which puts the list back into the state it
  // started in.
  ReleaseObjectArray(list);
  EXPECT_EQ(0, list.count);
  EXPECT_EQ(nullptr, list.records);
}
