// QXWnd and QX_WndProc: binding objects to windows, the deferred final message, reflected notifications, the
// property atom and subclassed windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "windows_test_window.h"

using namespace windowstest;

namespace {

// Checks how QXWnd objects are tied to window handles and let go again, using real windows of the
// class that SetUp registers. Messages reach TestWnd::WindowProc, which logs them, offers them to
// the test's handler and otherwise passes them to QXWnd::WindowProc. An auto-deleting object is
// gone once its window is destroyed, so the tests read results from a WndLog on their own stack,
// which has to outlive the object. TearDown checks that no object is left in the pending-creation
// slot, where the next window created could pick it up.
class QXWndTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestClass(); }
  void TearDown() override { EXPECT_EQ(nullptr, QXWnd::PendingCreation()); }

  // A top-level window bound to a new object through the creation parameter.
  TestWnd* MakeTopLevel(WndLog* log) {
    // The raw pointer is deliberate: with auto-delete on, the object frees itself when its window
    // ends, so callers destroy the window and must not delete the object as well.
    auto* wnd = new TestWnd(log);
    EXPECT_EQ(S_OK, wnd->Create(kClass, u"Painter", WS_OVERLAPPEDWINDOW, 0, 10, 10, 300, 200, nullptr, nullptr,
                                Instance()));
    return wnd;
  }
};

bool Saw(const WndLog& log, UINT message) {
  return std::find(log.messages.begin(), log.messages.end(), message) != log.messages.end();
}

}  // namespace

TEST_F(QXWndTest, CreateBindsTheObjectFromItsCreationParameter) {
  WndLog log;
  TestWnd* wnd = MakeTopLevel(&log);
  // The handle is copied out because wnd is freed by DestroyWindow below; after that call just the
  // handle's value and the log may be used.
  HWND window = wnd->Window();
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(1, log.attached);
  EXPECT_EQ(window, log.attachedWindow);
  EXPECT_EQ(wnd, QXWnd::FromWindow(window));
  // The link from window to object is a window property, keyed by the atom and holding the
  // object's pointer, so FromWindow and GetPropW have to agree.
  EXPECT_EQ(wnd, GetPropW(window, MAKEINTATOM(QXWnd::PropertyAtom())));
  ASSERT_FALSE(log.messages.empty());
  EXPECT_EQ(static_cast<UINT>(WM_NCCREATE), log.messages.front())
      << "WM_GETMINMAXINFO comes before WM_NCCREATE and goes to the default procedure";
  // WS_OVERLAPPEDWINDOW contains neither clip bit, so finding both here shows that they were added
  // during creation. The mask leaves the other style bits out of the comparison.
  DWORD clip = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  EXPECT_EQ(clip, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & clip);
  EXPECT_EQ(std::u16string(u"WND"), wnd->Tag());

  DestroyWindow(window);
  EXPECT_EQ(1, log.finals);
  EXPECT_EQ(1, log.deleted) << "auto-delete frees the object on its final message";
}

TEST_F(QXWndTest, ThePendingSlotBindsOnTheVeryFirstMessage) {
  WndLog log;
  auto* wnd = new TestWnd(&log);
  // The creation parameter is null below, so this slot is the sole route to the object. That lets
  // binding happen on WM_GETMINMAXINFO, which carries no creation parameter and arrives before
  // WM_NCCREATE.
  QXWnd::SetPendingCreation(wnd);
  HWND window = CreateWindowExW(0, kClass, u"Pending", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                Instance(), nullptr);
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(nullptr, QXWnd::PendingCreation()) << "consumed by the first message";
  EXPECT_EQ(window, wnd->Window());
  ASSERT_FALSE(log.messages.empty());
  EXPECT_EQ(static_cast<UINT>(WM_GETMINMAXINFO), log.messages.front());
  EXPECT_EQ(1, log.attached);
  DestroyWindow(window);
  EXPECT_EQ(1, log.deleted);
}

TEST_F(QXWndTest, AWindowWithoutObjectGetsTheDefaultProcedure) {
  // Neither a creation parameter nor a pending object is given, so the window stays unbound for
  // its whole life and must still work, here by storing and returning its title.
  HWND window = CreateWindowExW(0, kClass, u"Nobody", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, Instance(), nullptr);
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(nullptr, QXWnd::FromWindow(window));
  SetWindowTextW(window, u"text");
  WCHAR text[16] = {};
  GetWindowTextW(window, text, 16);
  EXPECT_EQ(std::u16string(u"text"), text);
  DestroyWindow(window);
}

TEST_F(QXWndTest, DestroyedInsideItsOwnHandlerTheObjectLastsUntilTheOutermostCallReturns) {
  // kDestroyDeeper makes the handler send kDestroyNow to the same window, so the window dies while
  // two calls into the object are on the stack, against one for kDestroyNow sent directly.
  constexpr UINT kDestroyNow = WM_USER + 1, kDestroyDeeper = WM_USER + 2;
  struct Case {
    const char* name;
    UINT message;
  };
  for (const Case& c : {Case{"in the handler", kDestroyNow}, Case{"two handlers deep", kDestroyDeeper}}) {
    SCOPED_TRACE(c.name);
    WndLog log;
    TestWnd* wnd = MakeTopLevel(&log);
    HWND window = wnd->Window();
    struct Seen {
      bool destroyed = false;
      // Starts at -1 so that the later check for 0 also fails when the handler never ran and
      // nothing was recorded.
      int finals = -1;
      std::u16string tag;
    } seen;
    wnd->handler = [&](TestWnd* self, UINT message, WPARAM, LPARAM, LRESULT* result) {
      if (message == kDestroyDeeper) {
        *result = SendMessageW(self->Window(), kDestroyNow, 0, 0);
        seen.finals = log.finals;  // the inner call has returned: still not final
        return true;
      }
      if (message != kDestroyNow) return false;
      DestroyWindow(self->Window());
      seen.destroyed = self->IsDestroyed();
      // In the one-call case the count is read here, straight after DestroyWindow. In the nested
      // case it is left to the outer handler, which reads it once the inner call has returned;
      // both readings must be 0.
      if (c.message == kDestroyNow) seen.finals = log.finals;
      // Uses the object after its window is destroyed, which works just because deletion waits
      // until the outermost call has returned.
      seen.tag = self->Tag();
      *result = 5;
      return true;
    };
    // The handler's 5 must come back although the window died on the way; in the nested case it
    // passes from the inner SendMessageW through the outer handler's result.
    EXPECT_EQ(5, SendMessageW(window, c.message, 0, 0));
    EXPECT_TRUE(seen.destroyed);
    EXPECT_EQ(0, seen.finals);
    EXPECT_EQ(u"WND", seen.tag);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(Saw(log, WM_NCDESTROY));
    EXPECT_EQ(1, log.finals);
    EXPECT_EQ(1, log.deleted);
  }
}

TEST_F(QXWndTest, WithoutAutoDeleteTheObjectSurvivesItsWindow) {
  WndLog log;
  TestWnd* wnd = MakeTopLevel(&log);
  // With auto-delete off the final message still arrives once but frees nothing, so the object can
  // be queried afterwards and the test has to delete it, taking the deleted count from 0 to 1.
  wnd->SetAutoDelete(false);
  HWND window = wnd->Window();
  DestroyWindow(window);
  EXPECT_EQ(1, log.finals);
  EXPECT_EQ(0, log.deleted);
  EXPECT_TRUE(wnd->IsDestroyed());
  delete wnd;
  EXPECT_EQ(1, log.deleted);
}

TEST_F(QXWndTest, NotificationsGoToTheChildsObjectFirst) {
  constexpr int kAnswering = 101, kPlain = 102, kDeclining = 103;
  constexpr LRESULT kChildResult = 0x55, kParentResult = 0x77;
  WndLog parentLog, answeringLog, decliningLog;
  TestWnd* parent = MakeTopLevel(&parentLog);
  HWND parentWindow = parent->Window();
  UINT sent = 0;  // the case's message, which the parent answers when it gets it
  parent->handler = [&](TestWnd*, UINT message, WPARAM, LPARAM, LRESULT* result) {
    // While sent is 0 the parent leaves the messages of creating its children to the default path;
    // during a case it answers exactly that case's message.
    if (message != sent) return false;
    *result = kParentResult;
    return true;
  };
  auto makeChild = [&](WndLog* log, int id, bool answers) {
    auto* child = new TestWnd(log);
    // A declining child still logs the question in OnReflectedMessage but returns FALSE, which
    // hands the message back to the parent. That separates "asked" from "answered" in the cases.
    child->answersReflected = answers;
    child->reflectedResult = kChildResult;
    EXPECT_EQ(S_OK, child->Create(kClass, u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 20, 20, parentWindow,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance()));
    return child->Window();
  };
  HWND answering = makeChild(&answeringLog, kAnswering, true);
  HWND declining = makeChild(&decliningLog, kDeclining, false);
  HWND plain = CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 10, 10, parentWindow,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPlain)), Instance(), nullptr);
  ASSERT_NE(nullptr, plain);
  // Created and destroyed at once to get a handle that no longer names a window.
  HWND gone = CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 10, 10, parentWindow, nullptr, Instance(), nullptr);
  DestroyWindow(gone);

  NMHDR notify{answering, kAnswering, 0};
  DRAWITEMSTRUCT draw{};
  draw.hwndItem = answering;
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
    HWND askedChild;  // whose object was asked, or null
  };
  auto l = [](auto value) { return reinterpret_cast<LPARAM>(value); };
  // The child is found differently by message: through the handle in lParam for commands,
  // scrolling and colours, through the record for notify and draw item, and through the control id
  // in wParam for measure and delete item. So measure item with id 101 and a null lParam reaches
  // the answering child, while id 0 goes to the parent even though lParam holds that child's
  // handle.
  const Case cases[] = {
      {"command from an answering child", WM_COMMAND, MAKEWPARAM(kAnswering, BN_CLICKED), l(answering), kChildResult,
       answering},
      {"command from a plain control", WM_COMMAND, MAKEWPARAM(kPlain, BN_CLICKED), l(plain), kParentResult, nullptr},
      {"command from a declining child", WM_COMMAND, MAKEWPARAM(kDeclining, 0), l(declining), kParentResult,
       declining},
      {"command from a window that is gone", WM_COMMAND, 0, l(gone), kParentResult, nullptr},
      {"menu command", WM_COMMAND, 5230, 0, kParentResult, nullptr},
      {"notify", WM_NOTIFY, kAnswering, l(&notify), kChildResult, answering},
      {"horizontal scroll", WM_HSCROLL, 0, l(answering), kChildResult, answering},
      {"vertical scroll", WM_VSCROLL, 0, l(answering), kChildResult, answering},
      {"edit colours", WM_CTLCOLOREDIT, 0, l(answering), kChildResult, answering},
      {"static colours", WM_CTLCOLORSTATIC, 0, l(answering), kChildResult, answering},
      {"message box colours", WM_CTLCOLORMSGBOX, 0, l(answering), kChildResult, answering},
      {"draw item", WM_DRAWITEM, kAnswering, l(&draw), kChildResult, answering},
      {"draw item without record", WM_DRAWITEM, kAnswering, 0, kParentResult, nullptr},
      {"measure item of a control", WM_MEASUREITEM, kAnswering, 0, kChildResult, answering},
      {"measure item of a menu", WM_MEASUREITEM, 0, l(answering), kParentResult, nullptr},
      {"delete item", WM_DELETEITEM, kAnswering, 0, kChildResult, answering},
      {"delete item of a plain control", WM_DELETEITEM, kPlain, 0, kParentResult, nullptr},
      {"other message naming a child", WM_USER + 9, 0, l(answering), kParentResult, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    parentLog.messages.clear();
    // Assigned in place because the child objects keep pointers to these logs; each case then
    // starts with empty lists.
    answeringLog = {};
    decliningLog = {};
    sent = c.message;
    EXPECT_EQ(c.result, SendMessageW(parentWindow, c.message, c.wParam, c.lParam));
    // The parent's WindowProc sees the message exactly when no child has answered, so a child's
    // answer ends the processing and a refusal lets it go on.
    EXPECT_EQ(c.result == kParentResult, Saw(parentLog, c.message));
    std::vector<UINT> asked = {c.message};
    EXPECT_EQ(c.askedChild == answering ? asked : std::vector<UINT>{}, answeringLog.reflected);
    EXPECT_EQ(c.askedChild == declining ? asked : std::vector<UINT>{}, decliningLog.reflected);
    EXPECT_FALSE(Saw(answeringLog, c.message)) << "a reflected message never reaches the child's WindowProc";
  }
  // Switches the parent's answering off before teardown. Destroying the parent also destroys the
  // child windows, whose objects delete themselves.
  sent = 0;
  DestroyWindow(parentWindow);
  EXPECT_EQ(1, parentLog.deleted);
}

TEST_F(QXWndTest, ThePropertyAtomLivesAsLongAsAnyObject) {
  // Needs a process with no live QXWnd object, so a test that leaks one would make this one fail
  // when they share a process.
  ASSERT_EQ(0, QXWnd::PropertyAtom());
  EXPECT_EQ(0, GlobalFindAtomW(u"PROP_QXWND"));
  WndLog log;
  // Constructing the object is enough to create the atom; no window exists yet. The second object
  // shares it, and it goes away with the last of them.
  auto* first = new TestWnd(&log);
  ATOM atom = QXWnd::PropertyAtom();
  EXPECT_NE(0, atom);
  EXPECT_EQ(atom, GlobalFindAtomW(u"PROP_QXWND"));
  auto* second = new TestWnd(&log);
  EXPECT_EQ(atom, QXWnd::PropertyAtom());
  delete first;
  EXPECT_EQ(atom, GlobalFindAtomW(u"PROP_QXWND")) << "one object still lives";
  delete second;
  EXPECT_EQ(0, QXWnd::PropertyAtom());
  EXPECT_EQ(0, GlobalFindAtomW(u"PROP_QXWND"));

  TestWnd* again = MakeTopLevel(&log);
  EXPECT_NE(0, QXWnd::PropertyAtom());
  EXPECT_EQ(again, QXWnd::FromWindow(again->Window()));
  DestroyWindow(again->Window());
  EXPECT_EQ(0, GlobalFindAtomW(u"PROP_QXWND"));
}

TEST_F(QXWndTest, ASubclassedWindowKeepsItsOldBehaviour) {
  WndLog log;
  HWND edit = CreateWindowExW(0, u"Edit", u"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, Instance(), nullptr);
  ASSERT_NE(nullptr, edit);
  auto* wnd = new TestWnd(&log);
  // Only the character x is consumed. For other input the handler returns false, so
  // QXWnd::WindowProc passes it on to the edit control's former procedure, which stores the text:
  // a, x, b, x leaves "ab".
  wnd->handler = [](TestWnd*, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
    if (message != WM_CHAR || wParam != u'x') return false;
    *result = 0;  // swallowed
    return true;
  };
  EXPECT_EQ(S_OK, wnd->Subclass(edit));
  EXPECT_EQ(1, log.attached);
  EXPECT_EQ(edit, wnd->Window());
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(&QX_WndProc), GetWindowLongPtrW(edit, GWL_WNDPROC));
  for (char16_t c : std::u16string(u"axbx")) SendMessageW(edit, WM_CHAR, c, 1);
  WCHAR text[16] = {};
  GetWindowTextW(edit, text, 16);
  EXPECT_EQ(std::u16string(u"ab"), text);
  DestroyWindow(edit);
  EXPECT_EQ(1, log.finals);
  EXPECT_EQ(1, log.deleted);
}

TEST_F(QXWndTest, RegisterClassServesTheClassThroughQxWndProcOnce) {
  WNDCLASSW info{};
  // The colour index 5 is stored as brush value 6, since a window class holds a system colour as
  // its index plus one. The 0 before the extra bytes stands for no menu and gives a null menu
  // name.
  ASSERT_EQ(S_OK, QXWnd::RegisterClass(u"QXWndRegisterOnce", 3, Instance(), nullptr, nullptr, 5, 0, 4));
  EXPECT_EQ(E_FAIL, QXWnd::RegisterClass(u"QXWndRegisterOnce", 3, Instance(), nullptr, nullptr, 5, 0, 4));
  ASSERT_TRUE(GetClassInfoW(Instance(), u"QXWndRegisterOnce", &info));
  EXPECT_EQ(&QX_WndProc, info.lpfnWndProc);
  EXPECT_EQ(reinterpret_cast<HBRUSH>(6), info.hbrBackground);
  EXPECT_EQ(nullptr, info.lpszMenuName);
  EXPECT_EQ(3u, info.style);
  EXPECT_EQ(4, info.cbWndExtra);
  // Classes live as long as the process: give it back, so the test also holds when run again in one process.
  EXPECT_TRUE(UnregisterClassW(u"QXWndRegisterOnce", Instance()));
}

TEST_F(QXWndTest, AFailedCreateReportsFailureAndLeavesTheObjectToItsCaller) {
  // A static runs the registration once per process; the class stays registered, so a second
  // attempt would fail and spoil a repeated run.
  static const bool plainRegistered = [] {
    WNDCLASSW plain{};
    // DefWindowProcW ignores the creation parameter, so CreateWindowExW succeeds yet no object is
    // bound. Create has to report that as a failure too.
    plain.lpfnWndProc = DefWindowProcW;
    plain.hInstance = Instance();
    plain.lpszClassName = u"QXWndPlainClass";
    return RegisterClassW(&plain) != 0;
  }();
  ASSERT_TRUE(plainRegistered);
  struct Case {
    const char* name;
    const WCHAR* className;
    UINT refusedMessage;  // the object answers it with a refusal; 0: none
    LRESULT refusal;
    int attached;
  };
  // An object is bound on WM_NCCREATE before its handler sees that message, so both refusals count
  // one attach and one final message, while the first two cases never attach and count none.
  const Case cases[] = {
      {"no such class", u"QXWndNoSuchClass", 0, 0, 0},
      {"made but never bound", u"QXWndPlainClass", 0, 0, 0},
      {"WM_NCCREATE refused", kClass, WM_NCCREATE, FALSE, 1},
      {"WM_CREATE refused", kClass, WM_CREATE, -1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WndLog log;
    auto* wnd = new TestWnd(&log);
    wnd->handler = [&](TestWnd*, UINT message, WPARAM, LPARAM, LRESULT* result) {
      if (message != c.refusedMessage) return false;
      *result = c.refusal;
      return true;
    };
    EXPECT_EQ(E_FAIL, wnd->Create(c.className, u"", WS_POPUP, 0, 0, 0, 10, 10, nullptr, nullptr, Instance()));
    EXPECT_EQ(nullptr, wnd->Window());
    EXPECT_EQ(c.attached, log.attached);
    EXPECT_EQ(c.attached, log.finals) << "every binding ends with a final message";
    EXPECT_EQ(0, log.deleted) << "the caller still owns the object";
    EXPECT_EQ(u"WND", std::u16string(wnd->Tag()));
    // Auto-delete is still on and yet the object was not freed: a failed Create leaves it with the
    // caller, which is why the delete below is needed.
    EXPECT_TRUE(wnd->AutoDelete());
    delete wnd;
  }
}

TEST(QXLIB190Exports, WindowAndDialogProceduresAreExported) {
  HMODULE module = LoadLibraryW(u"QXLIB190.dll");
  ASSERT_NE(nullptr, module);
  // The lookup is by name, so each procedure must be exported under exactly this undecorated
  // spelling.
  for (const char* name : {"QX_WndProc", "PL_DialogBoxProc", "PL_PropertyPageProc"})
    EXPECT_NE(nullptr, reinterpret_cast<void*>(GetProcAddress(module, name))) << name;
  FreeLibrary(module);
}
