// messages_test.cpp - message boxes from string resources, questions not asked again, and the exports the
// source-control engine finds by name.
#include <qxsys190.h>

#include "testkit/automation_guard.h"
#include "testkit/testkit.h"

namespace {

// Ids of the strings registered in SetUp, except kMissing, which stays unregistered so that
// lookups of it fail.
constexpr UINT kReplace = 30072;
constexpr UINT kCaption = 30079;
constexpr UINT kTwoInserts = 30100;
constexpr UINT kMissing = 39999;

// Registers a few strings for the test program's own module, so the exports can load them by id as
// they would load resources.
class MessagesTest : public testkit::Sandbox {
 protected:
  void SetUp() override {
    Sandbox::SetUp();
    m_instance = GetModuleHandleW(nullptr);
    platform::RegisterStrings(m_instance, {{kReplace, u"Replace existing %s?"},
                                           {kCaption, u"Library"},
                                           {kTwoInserts, u"%s was locked by %s."}});
    // Events are kept for the whole process. Taking the leftovers of earlier tests here lets each
    // test count just its own.
    qxsys::TakeIdeEvents();
  }
  HINSTANCE m_instance = nullptr;
};

TEST_F(MessagesTest, ResourceTextIsFormattedAndAnswered) {
  struct Seen {
    std::u16string caption, text;
  } seen;
  testkit::AutomationGuard guard;
  guard.On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& box) {
    // Caption and text are copied before the click, since the click ends the box.
    seen = {box.caption, box.text};
    automation::Click(GetDlgItem(box.window, IDYES));
  });
  // The caption is given as an id, not as text, and is loaded from the same module as the message:
  // kCaption becomes Library, and the path replaces %s in kReplace.
  int answer = SysMessageBoxRes(nullptr, nullptr, MAKEINTRESOURCEW(kCaption), MB_YESNO | MB_ICONQUESTION,
                                m_instance, kReplace, u"C:\\w\\a.srw");
  EXPECT_EQ(IDYES, answer);
  EXPECT_EQ(u"Library", seen.caption);
  EXPECT_NE(std::u16string::npos, seen.text.find(u"Replace existing C:\\w\\a.srw?")) << text::ToUtf8(seen.text);
}

TEST_F(MessagesTest, TextCaptionAndSeveralInserts) {
  std::u16string caption;
  testkit::AutomationGuard guard;
  guard.On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& box) {
    caption = box.caption;
    automation::Click(GetDlgItem(box.window, IDOK));
  });
  // Here the caption is plain text, and the two inserts fill the two %s in order: Commit first,
  // then ann.
  EXPECT_EQ(IDOK, SysMessageBoxRes(nullptr, nullptr, u"Git", MB_OK, m_instance, kTwoInserts, u"Commit", u"ann"));
  EXPECT_EQ(u"Git", caption);
  // A message box is recorded as an IDE event as well as shown, and the event carries the
  // formatted text, not the pattern.
  auto events = qxsys::TakeIdeEvents();
  ASSERT_EQ(1u, events.size());
  EXPECT_EQ(u"Commit was locked by ann.", events[0].text);
}

TEST_F(MessagesTest, MissingStringShowsNothingAndSaysWhy) {
  testkit::AutomationGuard guard;  // any message box would fail the test
  // Cleared first, so the error checked below can only come from the call.
  SetLastError(0);
  EXPECT_EQ(0, SysMessageBoxRes(nullptr, nullptr, nullptr, MB_OK, m_instance, kMissing, u"x"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
  // Without a module the string cannot be found, although kReplace is registered for m_instance.
  EXPECT_EQ(0, SysMessageBoxRes(nullptr, nullptr, nullptr, MB_OK, nullptr, kReplace, u"x"));
}

TEST_F(MessagesTest, DontAskUsesTheKeptAnswer) {
  testkit::AutomationGuard guard;
  guard.OnMessageBox(u"Open it anyway?", IDNO);
  // No answer is kept yet for this section and key, so the box is shown and the guard's IDNO comes
  // back.
  EXPECT_EQ(IDNO, SysMessageBoxDontAsk(nullptr, nullptr, u"Open it anyway?", u"Library", MB_YESNO, u"qx",
                                       u"SCC_SkipOpenWarning"));
  // The kept answer is the button's number as text, and 6 is IDYES. The guard was told to answer
  // IDNO, so the IDYES below can only come from the profile.
  ASSERT_TRUE(SysWriteProfileString(nullptr, u"qx", u"SCC_SkipOpenWarning", u"6"));
  EXPECT_EQ(IDYES, SysMessageBoxDontAsk(nullptr, nullptr, u"Open it anyway?", u"Library", MB_YESNO, u"qx",
                                        u"SCC_SkipOpenWarning"));
}

TEST_F(MessagesTest, StatusTextIsFormattedAndRecorded) {
  platform::RegisterStrings(m_instance, {{150, u"Ready"}, {151, u"Saving %s"}});
  SysShowStatus(nullptr, m_instance, 151, 0, u"w_main");
  SysShowStatus(nullptr, m_instance, 150, 0, nullptr);
  // A missing string still records an event, with empty text. This differs from SysMessageBoxRes,
  // which gives up with 0.
  SysShowStatus(nullptr, m_instance, kMissing, 0, nullptr);
  auto events = qxsys::TakeIdeEvents();
  ASSERT_EQ(3u, events.size());
  EXPECT_EQ(u"Saving w_main", events[0].text);
  EXPECT_EQ(u"Ready", events[1].text);
  EXPECT_EQ(u"", events[2].text);
}

// Nobody takes the events: the newest wait, the oldest are let go and counted, in the order they came.
TEST_F(MessagesTest, UntakenEventsKeepOnlyTheNewest) {
  constexpr size_t kOver = 3;
  // The count of dropped events runs on for the whole process, so the test compares it with its
  // value at the start.
  const size_t droppedBefore = qxsys::DroppedIdeEvents();
  // Each status number is its place in the loop. With three events too many, 0, 1 and 2 are
  // dropped and the first one kept is 3, so event i must carry i + kOver.
  for (size_t i = 0; i < qxsys::kKeptIdeEvents + kOver; ++i)
    SysShowStatusText(nullptr, static_cast<UINT>(i), u"Compiling");
  auto events = qxsys::TakeIdeEvents();
  ASSERT_EQ(qxsys::kKeptIdeEvents, events.size());
  for (size_t i = 0; i < events.size(); ++i)
    if (events[i].message != i + kOver) FAIL() << "event " << i << " is status " << events[i].message;
  EXPECT_EQ(droppedBefore + kOver, qxsys::DroppedIdeEvents());
  SysShowStatusText(nullptr, 1, u"Ready");
  EXPECT_EQ(1u, qxsys::TakeIdeEvents().size()) << "taking them makes room again";
  // Taking events does not count them as dropped, and the one recorded after that found room.
  EXPECT_EQ(droppedBefore + kOver, qxsys::DroppedIdeEvents());
}

// A host with a sink is handed each event as it is recorded, and nothing waits; without it they wait again.
TEST_F(MessagesTest, ASinkIsHandedEachEventAsItHappens) {
  platform::RegisterStrings(m_instance, {{151, u"Saving %s"}});
  std::vector<std::string> handed;
  // Puts the former sink back even when an ASSERT leaves the test early. The sink refers to
  // handed, so it must be gone before handed is destroyed; restore is declared after handed and is
  // therefore destroyed before it.
  struct Restore {
    qxsys::IdeEventSink outer;
    ~Restore() { qxsys::SetIdeEventSink(std::move(outer)); }
  } restore{qxsys::SetIdeEventSink([&](const qxsys::IdeEvent& event) {
    handed.push_back(event.call + ": " + text::ToUtf8(event.text));
    // Checked inside the sink, at the moment of the call, so an event that was both handed over
    // and kept would be noticed.
    EXPECT_TRUE(qxsys::TakeIdeEvents().empty()) << "handed over, not kept";
  })};
  SysShowStatus(nullptr, m_instance, 151, 0, u"w_main");
  EXPECT_EQ(std::vector<std::string>{"SysShowStatus: Saving w_main"}, handed) << "handed over at once";
  SysNotifyIde(nullptr, 1, 0);
  // SysNotifyIde records no text, which leaves nothing after the colon.
  EXPECT_EQ((std::vector<std::string>{"SysShowStatus: Saving w_main", "SysNotifyIde: "}), handed);
  const size_t droppedBefore = qxsys::DroppedIdeEvents();
  // The loop runs kKeptIdeEvents + 1 times, one more than could wait without a sink. With the two
  // events before it the sink has seen kKeptIdeEvents + 3, and the dropped count must not move.
  for (size_t i = 0; i <= qxsys::kKeptIdeEvents; ++i) SysShowStatusText(nullptr, 1, u"Compiling");
  EXPECT_EQ(qxsys::kKeptIdeEvents + 3, handed.size()) << "none lost";
  EXPECT_EQ(droppedBefore, qxsys::DroppedIdeEvents());

  // Null takes the sink away. From here events wait again, so the handed list stops growing and
  // the next event is found by TakeIdeEvents.
  EXPECT_TRUE(qxsys::SetIdeEventSink(nullptr)) << "answers the sink it replaces";
  SysShowStatus(nullptr, m_instance, 151, 0, u"m_main");
  EXPECT_EQ(qxsys::kKeptIdeEvents + 3, handed.size());
  auto events = qxsys::TakeIdeEvents();
  ASSERT_EQ(1u, events.size());
  EXPECT_EQ(u"Saving m_main", events[0].text);
}

TEST(SourceControlExports, OpenPaintersAreListedAndFreed) {
  // Starts at -1 so that the zero below is known to be written by the call, even though no list is
  // returned.
  LONG count = -1;
  EXPECT_EQ(nullptr, QX_GetPainters_SrcCtrl(nullptr, &count));
  EXPECT_EQ(0, count);
  // A painter is known by the library's path followed by the entry name, and the list keeps the
  // order in which painters were added.
  qxsys::AddOpenPainter(u"C:\\w\\a.qxl\\w_main.win");
  qxsys::AddOpenPainter(u"C:\\w\\b.qxl\\m_main.men");
  void** painters = QX_GetPainters_SrcCtrl(nullptr, &count);
  ASSERT_EQ(2, count);
  // Closing a painter while the caller holds the list leaves the list valid.
  qxsys::RemoveOpenPainter(u"C:\\w\\a.qxl\\w_main.win");
  WCHAR path[MAX_PATH] = {};
  // The first painter was removed just above, yet its path can still be read from the list taken
  // earlier.
  ASSERT_EQ(1, QX_GetPainterFullPath_SrcCtrl(painters[0], path, MAX_PATH));
  EXPECT_EQ(u"C:\\w\\a.qxl\\w_main.win", std::u16string(path));
  // The path has 21 characters, so a buffer of 5 is refused with 0 and not filled with a shortened
  // path.
  EXPECT_EQ(0, QX_GetPainterFullPath_SrcCtrl(painters[1], path, 5));
  QX_FreePainters_SrcCtrl(painters, count);
  // A list taken anew reflects the removal, and the caller frees it separately from the first one.
  painters = QX_GetPainters_SrcCtrl(nullptr, &count);
  EXPECT_EQ(1, count);
  QX_FreePainters_SrcCtrl(painters, count);
  // The open painters are shared by the whole process, so the second one is removed for the tests
  // that follow.
  qxsys::RemoveOpenPainter(u"C:\\w\\b.qxl\\m_main.men");
}

TEST(SourceControlExports, AutoClearAnswerRestoresTheFormerSetting) {
  // The engine switches clearing off and switches it back on only when the first answer was E_FAIL.
  QX_SourceControl_SetAutoClearOutput(1);
  // The answer tells the setting before the call: E_FAIL when clearing was on, S_OK when it was
  // off. Hence on to off gives E_FAIL, while off to off and off to on both give S_OK.
  EXPECT_EQ(E_FAIL, QX_SourceControl_SetAutoClearOutput(0));
  EXPECT_FALSE(qxsys::AutoClearOutput());
  EXPECT_EQ(S_OK, QX_SourceControl_SetAutoClearOutput(0));
  EXPECT_EQ(S_OK, QX_SourceControl_SetAutoClearOutput(1));
  EXPECT_TRUE(qxsys::AutoClearOutput());
}

TEST(SourceControlExports, WorkspaceReopenGoesToTheHost) {
  // The callbacks are plain function pointers, so their lambdas cannot capture and the record has
  // to be static. It is cleared because it would survive a repeated run in the same process.
  static std::vector<std::u16string> calls;
  calls.clear();
  IdeContext context = {};
  context.openFile = [](IdeContext*, LPCWSTR path) -> LONG {
    calls.push_back(path);
    return std::u16string(path).ends_with(u".qxw") ? 1 : 0;
  };
  context.closeWorkspace = [](IdeContext*) -> LONG {
    calls.push_back(u"close");
    return 1;
  };
  EXPECT_EQ(0, QX_OpenWorkspace_SrcCtrl(nullptr, u"C:\\w\\a.qxw"));  // no IDE in the process yet
  SysSetContext(&context);
  EXPECT_EQ(1, QX_CloseWorkspace_SrcCtrl(nullptr));
  EXPECT_EQ(1, QX_OpenWorkspace_SrcCtrl(nullptr, u"C:\\w\\a.qxw"));
  // The host's own answer is passed on: its callback refuses whatever does not end in .qxw. The
  // path still appears in calls, because the host was asked.
  EXPECT_EQ(0, QX_OpenWorkspace_SrcCtrl(nullptr, u"C:\\w\\a.txt"));
  // An empty path is refused before the host is asked, which is why calls holds no entry for it.
  EXPECT_EQ(0, QX_OpenWorkspace_SrcCtrl(nullptr, u""));
  // The context lives on this test's stack, so it must be withdrawn before the test returns.
  SysSetContext(nullptr);
  EXPECT_EQ((std::vector<std::u16string>{u"close", u"C:\\w\\a.qxw", u"C:\\w\\a.txt"}), calls);
}

TEST(SourceControlExports, SourceControlParamIsKept) {
  int record = 0;
  EXPECT_EQ(0, QX_SetSourceControlParam(3, &record));
  EXPECT_EQ(3, qxsys::SourceControlParam());
}

}  // namespace

namespace {

TEST(RegisteredServices, AskedByClassAndInterface) {
  const CLSID kService = {0x0A0B0C0D, 0x1, 0x2, {9, 8, 7, 6, 5, 4, 3, 2}};
  IStringObject* object = nullptr;
  ASSERT_EQ(S_OK, ShrStringCreate(u"profile service", &object));
  // Starts as a non-null value to prove that a failed request sets the out pointer to null.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_TRUE(FAILED(SysGetRegisteredService(nullptr, kService, IID_IUnknown, &out)));
  EXPECT_EQ(nullptr, out);
  ASSERT_EQ(S_OK, SysRegisterService(kService, object));
  // The service was registered without naming an interface; the one wanted is asked for here and
  // answered by the object itself, so the same pointer comes back.
  ASSERT_EQ(S_OK, SysGetRegisteredService(nullptr, kService, IID_IStringObject, &out));
  EXPECT_EQ(object, out);
  // A successful request hands out a reference of its own, separate from the one held in object.
  static_cast<IUnknown*>(out)->Release();
  // An interface the service does not have is refused by the service itself.
  EXPECT_EQ(E_NOINTERFACE, SysGetRegisteredService(nullptr, kService, IID_ICollectionObject, &out));
  EXPECT_EQ(S_OK, SysRevokeService(kService));
  // Revoking again is no error, but S_FALSE tells that nothing was registered any more.
  EXPECT_EQ(S_FALSE, SysRevokeService(kService));
  object->Release();
}

}  // namespace
