// Opening a library entry in its painter: the open request per kind, the refusal to change the application
// while painters are open, and the source-control question before opening.
#include <qxsys190/ide_messages.h>
#include <qxsys190/profile.h>
#include <qxvm190.h>
#include <win/text.h>

#include <string>
#include <vector>

#include <qxhost/host.h>

#include "entry_test_support.h"
#include "entrydialogs/opening/open_entry.h"
#include "fakes/scc_fakes.h"
#include "framework/utilities/entry_services.h"
#include "framework/utilities/source_control_client.h"
#include "testkit/automation_guard.h"

// The status letters as the SCC client gives them; weak, so that the client's own takes over when linked.
extern "C" LONG SMS_StatusToChars(LONG count, const LONG* statuses, WCHAR* letters) {
  for (LONG i = 0; i < count; ++i) {
    LONG status = statuses[i];
    // The order of the tests decides, since one status can carry several bits. -1 has all bits set
    // and must be caught first, and 0x40 outweighs the rest: 0x41 gives 'x'. Of the values used
    // below, 0x1001 gives 0, 0x5 gives 'd' and 0x1 gives 'r'.
    if (status == -1 || status == 0 || (status & 0x40)) letters[i] = u'x';
    else if (status & 0x1000) letters[i] = 0;
    else if (status & 0x4) letters[i] = u'd';
    else letters[i] = u'r';
  }
  return 1;
}

namespace {

// One open request as copied strings, so that it can still be compared after the request itself
// has been freed.
struct SentOpen {
  UINT message = 0;
  WPARAM parameter = 0;
  std::u16string entry;
  std::u16string library;
  WORD value = 0;
  std::u16string extra;
};

// Sends open requests from m_context for a target whose record is m_target. Both use the same
// pool, from which the requests are allocated and to which TakeOpens gives them back.
class EntryOpeningTest : public entrytest::EntryFixture {
 protected:
  void SetUp() override {
    EntryFixture::SetUp();
    m_target = IdeContext{};
    m_target.pool = m_context.pool;
    m_target.serviceProvider = m_services;
    // Drops the events left from setting up, so that the first TakeOpens sees only what the test
    // caused.
    qxsys::TakeIdeEvents();
    m_guard = std::make_unique<testkit::AutomationGuard>();
  }
  void TearDown() override {
    m_guard.reset();
    EntryFixture::TearDown();
  }
  void Open(LPCWSTR library, LPCWSTR name, LONG kind, LONG check, LPCWSTR extra = nullptr, WORD value = 0) {
    // The target is passed as IUnknown*, but what stands behind the pointer here is a context
    // record.
    PL_UtilChangeApplication(&m_context, library, name, kind, check, extra, value,
                             reinterpret_cast<IUnknown*>(&m_target));
  }
  // The open messages the IDE was sent; it owns each request, so the test frees it as the IDE does.
  std::vector<SentOpen> TakeOpens() {
    std::vector<SentOpen> opens;
    for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents()) {
      if (event.call != "SysSendIdeMessage") continue;
      auto* request = reinterpret_cast<OpenEntryRequest*>(event.lParam);
      // lParam carries the address of the request. Its strings are copied into the vector before
      // the memory goes back.
      opens.push_back({event.message, event.wParam, request->entryName, request->libraryPath, request->value,
                       std::u16string(text::View(request->extraText))});
      // The extra text is an allocation of its own that only the request points to, so it is freed
      // before the request.
      ShrHeapFree(m_context.pool, request->extraText);
      ShrHeapFree(m_context.pool, request);
    }
    return opens;
  }

  IdeContext m_target{};
  std::unique_ptr<testkit::AutomationGuard> m_guard;
};

TEST_F(EntryOpeningTest, EachKindSendsItsOpenMessage) {
  struct Case {
    const char* name;
    LONG kind;
    DWORD flags;
    UINT message;  // 0: nothing sent
    WPARAM parameter;
  };
  // The context flags matter as well as the kind. A window gives message 1002 with parameter 1013
  // in a workspace, but 1030 with 1027 in the reduced context; kind 7 changes in the same way.
  // Kinds without an open message end quietly, with nothing sent.
  const Case cases[] = {
      {"Gridlet", 7, kContextWorkspace, 1006, 0},
      {"Gridlet, reduced", 7, kContextReducedA, 1034, 1028},
      {"function", 8, kContextWorkspace, 1018, 1015},
      {"menu", 9, kContextWorkspace, 1004, 1014},
      {"pipeline", 11, kContextWorkspace, 1064, 1035},
      {"project", 12, kContextWorkspace, 1076, 1036},
      {"query", 13, kContextWorkspace, 1032, 1029},
      {"structure", 14, kContextWorkspace, 1008, 1022},
      {"user object", 15, kContextWorkspace, 1022, 1024},
      {"window", 16, kContextWorkspace, 1002, 1013},
      {"window, reduced", 16, kContextReducedB, 1030, 1027},
      {"kind 10", 10, kContextWorkspace, 0, 0},
      {"proxy", 23, kContextWorkspace, 0, 0},
      {"kind 17", 17, kContextWorkspace, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_context.ContextFlags = c.flags;
    // The check argument is 0, so source control plays no part and the message depends on kind and
    // flags alone.
    Open(u"T:\\app.qxl", u"obj", c.kind, 0, u"qxl://?path=T:\\app.qxl", 7);
    std::vector<SentOpen> opens = TakeOpens();
    if (c.message == 0) {
      EXPECT_TRUE(opens.empty());
      continue;
    }
    ASSERT_EQ(1u, opens.size());
    EXPECT_EQ(c.message, opens[0].message);
    EXPECT_EQ(c.parameter, opens[0].parameter);
    EXPECT_EQ(u"obj", opens[0].entry);
    EXPECT_EQ(u"T:\\app.qxl", opens[0].library);
    EXPECT_EQ(7, opens[0].value);
    EXPECT_EQ(u"qxl://?path=T:\\app.qxl", opens[0].extra);
  }
}

TEST_F(EntryOpeningTest, LongNamesAreCutInTheRequest) {
  std::u16string name(300, u'n');
  Open(u"T:\\app.qxl", name.c_str(), 8, 0);
  std::vector<SentOpen> opens = TakeOpens();
  ASSERT_EQ(1u, opens.size());
  // The name in the request holds at most 259 characters; a longer one is cut and the request is
  // still sent.
  EXPECT_EQ(std::u16string(259, u'n'), opens[0].entry);
  EXPECT_EQ(u"", opens[0].extra);
}

TEST_F(EntryOpeningTest, AnotherApplicationIsRefusedWhilePaintersAreOpen) {
  std::u16string library = MakeLibrary(u"app.qxl", {{u"app.apl", u""}, {u"w_main.win", u""}});
  LPCWSTR libraries[] = {library.c_str()};
  LONG error = 0;
  // The target gets a running session over the library that holds both the application and the
  // window.
  m_target.vm = VmOpenSession(nullptr, 0, libraries, 1, m_context.pool, 0, nullptr, &error);
  ASSERT_NE(nullptr, m_target.vm);

  // Kind 6 is the application. With no painter open the request goes out, which shows that the
  // refusal further down comes from the painter alone.
  Open(library.c_str(), u"app", 6, 0);
  std::vector<SentOpen> opens = TakeOpens();
  ASSERT_EQ(1u, opens.size());
  EXPECT_EQ(1000u, opens[0].message);
  EXPECT_EQ(1012u, opens[0].parameter);

  // The painter is named by library and entry, here the window w_main.win, one of the kinds that
  // the message lists.
  qxsys::AddOpenPainter(library + u"\\w_main.win");
  m_guard->OnMessageBox(u"Cannot change the application when a window, menu, function, or user object painter is open.",
                        IDOK);
  Open(library.c_str(), u"app", 6, 0);
  EXPECT_TRUE(TakeOpens().empty());
  // One box over both calls: the first open did not ask, and the second showed the refusal once.
  EXPECT_EQ(1u, m_guard->Seen().size());
  // Takes the painter off the list again, so that it is not still open for whatever runs next.
  qxsys::RemoveOpenPainter(library + u"\\w_main.win");
}

TEST_F(EntryOpeningTest, NoCheckFlagNeverAsksSourceControl) {
  fakes::Scc().workspaceHasClient = true;
  // This status would bring up the question about another user if the check were made. With check
  // 0 not even the status is refreshed.
  fakes::Scc().status = 0x5;
  Open(u"T:\\app.qxl", u"w_main", 16, 0);
  EXPECT_TRUE(fakes::Scc().refreshes.empty());
  EXPECT_EQ(1u, TakeOpens().size());
}

TEST_F(EntryOpeningTest, SourceControlIsAskedAboutTheSourceFile) {
  fakes::Scc().workspaceHasClient = true;
  fakes::Scc().status = 0x1001;  // checked out by the current user: no question
  struct Case {
    LONG kind;
    std::u16string file;
  };
  // The entry name is the same each time and the kind alone selects the source extension: 16 gives
  // srw, 7 gives srd and 13 gives srq. The file is then addressed as a path below its library.
  const Case cases[] = {{16, u"w_main.srw"}, {7, u"w_main.srd"}, {13, u"w_main.srq"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The fake collects the refreshes, so they are cleared to let each kind be counted alone.
    fakes::Scc().refreshes.clear();
    Open(u"T:\\app.qxl", u"w_main", c.kind, 1);
    ASSERT_EQ(1u, fakes::Scc().refreshes.size());
    EXPECT_EQ(u"T:\\app.qxl\\" + c.file, fakes::Scc().refreshes[0].path);
    EXPECT_EQ(u"T:\\app.qxl", fakes::Scc().refreshes[0].libraryPath);
    EXPECT_EQ(c.file, fakes::Scc().refreshes[0].objectName);
    EXPECT_EQ(4, fakes::Scc().refreshes[0].mode);
    EXPECT_EQ(1u, TakeOpens().size());
  }
}

TEST_F(EntryOpeningTest, TheQuestionBeforeOpeningDecides) {
  fakes::Scc().workspaceHasClient = true;
  struct Case {
    const char* name;
    LONG status;
    const char16_t* text;  // the question, or null when none is shown
    int answer;
    size_t opened;
  };
  // The question follows from the status letter: 0x5 gives 'd' and the text about another user,
  // 0x1 gives 'r' and the text about a missing checkout. 0x0 and 0x41 give 'x', and the entry
  // opens unasked. With No the request is not sent at all.
  const Case cases[] = {
      {"other user, No", 0x5, u"'w_main' is checked out by another user and cannot be overwritten. Open it anyway?", IDNO,
       0},
      {"other user, Yes", 0x5, u"'w_main' is checked out by another user", IDYES, 1},
      {"not checked out, No", 0x1, u"'w_main' is not checked out and therefore cannot be overwritten. Open it anyway?",
       IDNO, 0},
      {"not under source control", 0x0, nullptr, 0, 1},
      {"deleted", 0x41, nullptr, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::Scc().status = c.status;
    // An answer is prepared only where a question is expected.
    if (c.text) m_guard->OnMessageBox(c.text, c.answer);
    Open(u"T:\\app.qxl", u"w_main", 16, 1);
    EXPECT_EQ(c.opened, TakeOpens().size());
  }
}

TEST_F(EntryOpeningTest, DontAskAgainAnswersWithoutTheBox) {
  fakes::Scc().workspaceHasClient = true;
  fakes::Scc().status = 0x1;
  // The profile keeps the answer as the number of the button, 6 for IDYES and 7 for IDNO. A kept
  // No therefore goes on refusing silently, and nothing is opened.
  for (int kept : {IDYES, IDNO}) {
    SCOPED_TRACE(kept);
    ASSERT_TRUE(SysWriteProfileString(&m_context, u"qx", u"SCC_SkipOpenWarning", kept == IDYES ? u"6" : u"7"));
    Open(u"T:\\app.qxl", u"w_main", 16, 1);
    EXPECT_EQ(kept == IDYES ? 1u : 0u, TakeOpens().size());
  }
  EXPECT_TRUE(m_guard->Seen().empty());
}

TEST_F(EntryOpeningTest, CheckBeforeOpenReportsTheStateLetter) {
  struct Case {
    bool client;
    LONG status;
    LONG warn;
    WCHAR letter;
    LONG answer;
  };
  // In every row warn is 0, so no box appears and the return value alone tells whether to go on: 0
  // for the letters 'r' and 'd', otherwise 1. Without a client the status is of no account, so 0x5
  // gives 'x' and 1 in the first row.
  const Case cases[] = {
      {false, 0x5, 0, u'x', 1}, {true, 0x1, 0, u'r', 0},    {true, 0x5, 0, u'd', 0},
      {true, 0x1001, 0, 0, 1},  {true, -1, 0, u'x', 1},     {true, 0x41, 0, u'x', 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    fakes::Scc().workspaceHasClient = c.client;
    fakes::Scc().status = c.status;
    // The start value is none of the possible letters, so the row that expects 0 shows that a zero
    // was really written.
    WCHAR letter = u'?';
    EXPECT_EQ(c.answer, PL_SccCheckBeforeOpen(&m_context, nullptr, nullptr, u"T:\\app.qxl", u"w_main", u"win", c.warn,
                                              &letter));
    EXPECT_EQ(c.letter, letter);
  }
}

// The IDE host reads each open request its frame is sent and gives it back to the pool.
TEST(EntryOpeningHost, TheHostRecordsTheOpenAndFreesTheRequest) {
  // Runs against the real host instead of the fixture: here the frame receives the message and the
  // host frees the request, so the test must not free it.
  std::unique_ptr<qxhost::IdeHost> host = qxhost::IdeHost::Create();
  ASSERT_TRUE(host);
  IdeContext* context = host->Context();
  ASSERT_NE(nullptr, context->frameWindow);
  // The IDE's own context serves as the target too. Kind 16 with check 0 must give the pair 1002
  // and 1013, the same as for a window in the table above.
  PL_UtilChangeApplication(context, u"T:\\libs\\app.qxl", u"w_main", 16, 0, u"qxl://match", 7,
                           reinterpret_cast<IUnknown*>(context));
  std::vector<qxhost::IdeHost::OpenedEntry> opened = host->TakeOpenedEntries();
  ASSERT_EQ(1u, opened.size());
  EXPECT_EQ(1002u, opened[0].message);
  EXPECT_EQ(1013u, opened[0].wParam);
  EXPECT_EQ(u"w_main", opened[0].entryName);
  EXPECT_EQ(u"T:\\libs\\app.qxl", opened[0].libraryPath);
  EXPECT_EQ(7, opened[0].value);
  EXPECT_EQ(u"qxl://match", opened[0].extraText);
  EXPECT_TRUE(host->TakeFrameMessages().empty()) << "an open message is not left to the frame's own record";
}

}  // namespace
