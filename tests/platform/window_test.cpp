// Windows: classes, creation and destruction order, data, geometry, focus and painting.
#include "message_recorder.h"
#include "win/window_text_later.h"

using recorder::Recorder;
using Seq = std::vector<std::string>;

namespace {

// Makes a handle from a fixed number that the tests treat as naming no window. It only travels as
// a value into calls that are expected to fail.
HWND Bogus() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7654320)); }

// One row of the creation table. withParent makes the loop create a popup as parent first, and
// expected lists only the messages of the window under test, in order of arrival.
struct CreationCase {
  const char* name;
  DWORD style;
  bool withParent;
  Seq expected;
};

// Windows made with Create log their messages, which Names reads for one window and NamesTagged
// for all tagged ones, filtered by message. A hook sees each message first: returning true answers
// it with *r, returning false lets normal handling go on. Clear empties the log but leaves the
// hook and the tags in place, so tests can set those up before it.
class WindowTest : public Recorder {};

TEST_F(WindowTest, CreationSendsMessagesInWindowsOrder) {
  const CreationCase cases[] = {
      {"overlapped", WS_OVERLAPPEDWINDOW, false,
       {"WM_GETMINMAXINFO", "WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE", "WM_SIZE", "WM_MOVE"}},
      {"popup", WS_POPUP, false, {"WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE", "WM_SIZE", "WM_MOVE"}},
      {"sizable popup", WS_POPUP | WS_THICKFRAME, false,
       {"WM_GETMINMAXINFO", "WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE", "WM_SIZE", "WM_MOVE"}},
      {"visible child", WS_CHILD | WS_VISIBLE, true,
       {"WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE", "WM_SIZE", "WM_MOVE", "WM_SHOWWINDOW", "WM_WINDOWPOSCHANGING",
        "WM_WINDOWPOSCHANGED"}},
      {"visible popup", WS_POPUP | WS_VISIBLE, false,
       {"WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE", "WM_SIZE", "WM_MOVE", "WM_SHOWWINDOW", "WM_WINDOWPOSCHANGING",
        "WM_ACTIVATEAPP", "WM_NCACTIVATE", "WM_ACTIVATE", "WM_SETFOCUS", "WM_WINDOWPOSCHANGED"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND parent = c.withParent ? Create(WS_POPUP) : nullptr;
    // Drops the parent's own creation messages, so that the only entry left for the parent
    // afterwards is the WM_PARENTNOTIFY caused by the child.
    Clear();
    HWND w = Create(c.style, parent);
    ASSERT_TRUE(w);
    EXPECT_EQ(c.expected, Names(w));
    if (parent) {
      EXPECT_EQ(Seq{"WM_PARENTNOTIFY"}, Names(parent));
      // Destroying the parent takes the child with it, so the DestroyWindow after this block
      // matters for the cases without a parent.
      DestroyWindow(parent);
    }
    DestroyWindow(w);
  }
}

TEST_F(WindowTest, CreationParametersReachTheProcedure) {
  int marker = 0;
  CREATESTRUCTW seen{};
  DWORD styleDuringCreate = 0;
  SetHook([&](HWND w, UINT m, WPARAM, LPARAM l, LRESULT*) {
    if (m == WM_CREATE) {
      // Copies the structure because the pointer in lParam is good only while WM_CREATE is being
      // handled, and the checks run after creation has returned.
      seen = *reinterpret_cast<CREATESTRUCTW*>(l);
      styleDuringCreate = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE));
    }
    return false;
  });
  HWND w = CreateWindowExW(0, recorder::kClass, u"Title", WS_POPUP | WS_VISIBLE, 5, 6, 70, 80, nullptr, nullptr,
                           nullptr, &marker);
  ASSERT_TRUE(w);
  EXPECT_EQ(&marker, seen.lpCreateParams);
  EXPECT_EQ(5, seen.x);
  EXPECT_EQ(80, seen.cy);
  // The structure carries the style as requested, WS_VISIBLE included, while the style read from
  // the window at the same moment does not have that bit yet.
  EXPECT_TRUE(seen.style & WS_VISIBLE);
  EXPECT_FALSE(styleDuringCreate & WS_VISIBLE) << "a window becomes visible only after WM_CREATE";
  WCHAR text[16];
  GetWindowTextW(w, text, 16);
  EXPECT_EQ(std::u16string(u"Title"), text);
}

TEST_F(WindowTest, FailedCreationDestroysTheWindow) {
  struct Case {
    const char* name;
    UINT message;
    LRESULT answer;
    Seq expected;
  };
  // The two messages refuse in different ways: WM_NCCREATE with FALSE, WM_CREATE with -1. A window
  // refused at WM_NCCREATE gets WM_NCDESTROY but no WM_DESTROY, while one refused at WM_CREATE
  // gets both.
  const Case cases[] = {
      {"WM_NCCREATE refused", WM_NCCREATE, FALSE, {"WM_NCCREATE", "WM_NCDESTROY"}},
      {"WM_CREATE refused", WM_CREATE, -1,
       {"WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE", "WM_DESTROY", "WM_NCDESTROY"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    HWND created = nullptr;
    SetHook([&](HWND w, UINT m, WPARAM, LPARAM, LRESULT* r) {
      // Create returns null in these cases, so the hook is the only place to learn the handle that
      // the later IsWindow and Names calls need.
      created = w;
      if (m != c.message) return false;
      *r = c.answer;
      return true;
    });
    EXPECT_EQ(nullptr, Create(WS_POPUP));
    EXPECT_FALSE(IsWindow(created));
    EXPECT_EQ(c.expected, Names(created));
  }
}

TEST_F(WindowTest, DestructionOrderCoversOwnedWindowsThenChildren) {
  HWND parent = Create(WS_POPUP | WS_VISIBLE);
  HWND a = Create(WS_CHILD | WS_VISIBLE, parent, 1);
  HWND a1 = Create(WS_CHILD, a, 11);
  HWND b = Create(WS_CHILD, parent, 2);
  HWND owned = Create(WS_POPUP, parent);
  Tag(parent, "P");
  Tag(a, "A");
  Tag(a1, "A1");
  Tag(b, "B");
  Tag(owned, "O");
  ASSERT_EQ(parent, GetWindow(owned, GW_OWNER));
  Clear();
  EXPECT_TRUE(DestroyWindow(parent));
  // The owned popup goes first and completely. Then WM_DESTROY runs from the top down (P, A, A1,
  // B), and WM_NCDESTROY follows from the bottom up, each child before its parent (A1, A, B, P).
  EXPECT_EQ((Seq{"WM_DESTROY@O", "WM_NCDESTROY@O", "WM_DESTROY@P", "WM_DESTROY@A", "WM_DESTROY@A1", "WM_DESTROY@B",
                   "WM_NCDESTROY@A1", "WM_NCDESTROY@A", "WM_NCDESTROY@B", "WM_NCDESTROY@P"}),
            NamesTagged({WM_DESTROY, WM_NCDESTROY}));
  for (HWND w : {parent, a, a1, b, owned}) EXPECT_FALSE(IsWindow(w));
}

TEST_F(WindowTest, ReentrantDestructionFromHandlers) {
  HWND parent = Create(WS_POPUP);
  HWND a = Create(WS_CHILD, parent, 1);
  HWND b = Create(WS_CHILD, parent, 2);
  Tag(parent, "P");
  Tag(a, "A");
  Tag(b, "B");
  BOOL again = FALSE;
  SetHook([&](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_DESTROY && w == parent) DestroyWindow(b);     // a handler destroys a child first
    if (m == WM_DESTROY && w == a) again = DestroyWindow(parent);  // and a child destroys its dying parent
    return false;
  });
  Clear();
  EXPECT_TRUE(DestroyWindow(parent));
  EXPECT_TRUE(again);
  // P's handler destroys B, which gets both of its messages at once, so only A is left when P's
  // own destruction goes on. A's handler then calls DestroyWindow on P again: that call succeeds
  // but sends P no second WM_DESTROY, and P still ends last.
  EXPECT_EQ((Seq{"WM_DESTROY@P", "WM_DESTROY@B", "WM_NCDESTROY@B", "WM_DESTROY@A", "WM_NCDESTROY@A",
                   "WM_NCDESTROY@P"}),
            NamesTagged({WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(WindowTest, WindowDestroyedInsideItsOwnHandler) {
  HWND w = Create(WS_POPUP);
  bool stillValidInNcDestroy = false;
  SetHook([&](HWND hwnd, UINT m, WPARAM, LPARAM, LRESULT* r) {
    // The window is destroyed in the middle of its own message. The answer 42 shows two things:
    // IsWindow is already false when DestroyWindow returns, and the result still reaches the
    // sender although the window is gone.
    if (m == WM_USER) {
      DestroyWindow(hwnd);
      *r = IsWindow(hwnd) ? 1 : 42;
      return true;
    }
    // Index 0 reads the extra bytes, which are still zero because nothing wrote to them. A dead
    // handle would also give 0, so IsWindow is tested along with it.
    if (m == WM_NCDESTROY) stillValidInNcDestroy = IsWindow(hwnd) && GetWindowLongPtrW(hwnd, 0) == 0;
    return false;
  });
  EXPECT_EQ(42, SendMessageW(w, WM_USER, 0, 0));
  EXPECT_TRUE(stillValidInNcDestroy) << "the handle stays usable while WM_NCDESTROY is handled";
  SetLastError(0);
  EXPECT_EQ(0, SendMessageW(w, WM_USER, 0, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
}

TEST_F(WindowTest, DestroyInsideCreateFailsTheCreation) {
  // The hook returns false, so WM_CREATE itself is not refused. Creation has to fail because the
  // window no longer exists when the message returns.
  SetHook([](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_CREATE) DestroyWindow(w);
    return false;
  });
  EXPECT_EQ(nullptr, Create(WS_POPUP));
}

TEST_F(WindowTest, BadHandlesFailWithInvalidWindowHandle) {
  HWND destroyed = Create(WS_POPUP);
  DestroyWindow(destroyed);
  struct Call {
    const char* name;
    std::function<bool(HWND)> failed;
  };
  WCHAR buffer[8];
  RECT rect;
  // Each entry turns the failure value of its function into true. Some of these values also occur
  // on success: ShowWindow gives FALSE for a window that was hidden, and SetWindowLongPtrW gives 0
  // when the old value was 0. The error code checked in the loop is what tells the cases apart.
  const Call calls[] = {
      {"SendMessageW", [](HWND w) { return SendMessageW(w, WM_USER, 1, 2) == 0; }},
      {"PostMessageW", [](HWND w) { return !PostMessageW(w, WM_USER, 1, 2); }},
      {"SetWindowTextW", [](HWND w) { return !SetWindowTextW(w, u"x"); }},
      {"GetWindowLongPtrW", [](HWND w) { return GetWindowLongPtrW(w, GWLP_USERDATA) == 0; }},
      {"SetWindowLongPtrW", [](HWND w) { return SetWindowLongPtrW(w, GWLP_USERDATA, 5) == 0; }},
      {"DestroyWindow", [](HWND w) { return !DestroyWindow(w); }},
      {"ShowWindow", [](HWND w) { return !ShowWindow(w, SW_SHOW); }},
      {"SetWindowPos", [](HWND w) { return !SetWindowPos(w, nullptr, 0, 0, 1, 1, SWP_NOZORDER); }},
      {"GetClientRect", [&](HWND w) { return !GetClientRect(w, &rect); }},
      {"SetFocus", [](HWND w) { return SetFocus(w) == nullptr; }},
      {"GetDlgItem", [](HWND w) { return GetDlgItem(w, 1) == nullptr; }},
      {"SetPropW", [](HWND w) { return !SetPropW(w, u"p", reinterpret_cast<HANDLE>(1)); }},
      {"EnableWindow", [](HWND w) { return !EnableWindow(w, FALSE); }},
      {"GetClassNameW", [&](HWND w) { return GetClassNameW(w, buffer, 8) == 0; }},
      {"SetTimer", [](HWND w) { return SetTimer(w, 1, 100, nullptr) == 0; }},
  };
  // Runs all calls on two kinds of bad handle: one that never named a window and one whose window
  // has been destroyed.
  for (HWND bad : {Bogus(), destroyed}) {
    for (const auto& call : calls) {
      SCOPED_TRACE(call.name);
      // Resets the error before each call. Without this, the code left by the previous call would
      // satisfy the check even if this call set none.
      SetLastError(0);
      EXPECT_TRUE(call.failed(bad));
      EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
    }
    EXPECT_FALSE(IsWindow(bad));
    EXPECT_EQ(0, GetWindowTextW(bad, buffer, 8));
    // A failed read has to leave an empty string in the buffer, so a caller that ignores the
    // result does not see old contents.
    EXPECT_EQ(0, buffer[0]);
  }
}

LRESULT CALLBACK SubclassA(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK SubclassB(HWND, UINT, WPARAM, LPARAM);
// Window procedures are plain functions and cannot capture locals, so the trace and the saved
// procedures are globals. The test clears the trace before each send that it checks.
std::vector<std::string> g_trace;
// The procedure that SubclassA replaced and passes every message on to. It must be set before the
// window receives a message through SubclassA; g_beforeB does the same for SubclassB.
WNDPROC g_beforeA = nullptr;
WNDPROC g_beforeB = nullptr;

LRESULT CALLBACK SubclassA(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER) g_trace.push_back("A");
  // Adds 10 for WM_USER only, so the results of all other messages pass through unchanged.
  // SubclassB adds 100 in the same way, which lets the sum show which procedures ran.
  return CallWindowProcW(g_beforeA, w, m, wp, lp) + (m == WM_USER ? 10 : 0);
}

LRESULT CALLBACK SubclassB(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER) g_trace.push_back("B");
  return CallWindowProcW(g_beforeB, w, m, wp, lp) + (m == WM_USER ? 100 : 0);
}

TEST_F(WindowTest, SubclassingChainsProceduresAndUnwinds) {
  HWND w = Create(WS_POPUP);
  SetHook([](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_USER) return false;
    *r = 1;
    return true;
  });
  g_trace.clear();
  Clear();
  g_beforeA = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassA)));
  g_beforeB = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassB)));
  EXPECT_EQ(reinterpret_cast<WNDPROC>(SubclassA), g_beforeB);
  // SubclassB was installed last and runs first. It calls SubclassA, which calls the class
  // procedure, where the hook answers 1. On the way back the result grows to 1 + 10 + 100 = 111.
  EXPECT_EQ(111, SendMessageW(w, WM_USER, 0, 0));
  EXPECT_EQ((std::vector<std::string>{"B", "A"}), g_trace);
  EXPECT_EQ(1u, Names(w).size());  // the class procedure saw it once
  // Putting back what SubclassB had replaced, which is SubclassA, takes B out of the chain. The
  // next send gives 1 + 10 = 11.
  SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_beforeB));
  g_trace.clear();
  EXPECT_EQ(11, SendMessageW(w, WM_USER, 0, 0));
  EXPECT_EQ((std::vector<std::string>{"A"}), g_trace);
  // A pointer does not fit the 32-bit form.
  SetLastError(0);
  EXPECT_EQ(0, GetWindowLongW(w, GWL_WNDPROC));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_INDEX), GetLastError());
}

TEST_F(WindowTest, WindowLongsAndExtraBytes) {
  HWND parent = Create(WS_POPUP);
  HWND w = Create(WS_CHILD, parent, 77);
  struct Case {
    int index;
    LONG_PTR first;
    LONG_PTR second;
  };
  // The value for GWLP_USERDATA needs more than 32 bits, so a store that cut it short would show.
  // GWLP_ID starts at the 77 given to Create. Indexes 0 and 8 are byte offsets into the extra
  // bytes, where each pointer-sized value fills eight.
  const Case cases[] = {{GWLP_USERDATA, 0, 0x1234567890}, {GWLP_ID, 77, 78}, {0, 0, -5}, {8, 0, 0x7fffffff}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(c.first, GetWindowLongPtrW(w, c.index));
    // Setting returns the value it replaces, so the starting value is expected from both the read
    // and the write.
    EXPECT_EQ(c.first, SetWindowLongPtrW(w, c.index, c.second));
    EXPECT_EQ(c.second, GetWindowLongPtrW(w, c.index));
  }
  EXPECT_EQ(78, GetDlgCtrlID(w));
  // The 32-bit read takes the low half of the 64-bit -5 stored at offset 0, which is again -5.
  EXPECT_EQ(-5, GetWindowLongW(w, 0));
  SetLastError(0);
  EXPECT_EQ(0, GetWindowLongPtrW(w, 12));  // 16 extra bytes: a pointer at 12 runs past them
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_INDEX), GetLastError());
  // A 32-bit value at 12 uses bytes 12 to 15 and just fits. The old value is 0 because those bytes
  // are the high half of the 0x7fffffff stored at offset 8.
  EXPECT_EQ(0, SetWindowLongW(w, 12, 9));
  EXPECT_EQ(9, GetWindowLongW(w, 12));
}

TEST_F(WindowTest, StyleChangesAreAnnouncedAndCanBeAdjusted) {
  HWND w = Create(WS_POPUP);
  SetHook([](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT*) {
    // The check on wp keeps the hook to changes of the normal style, as the same message also
    // announces changes of the extended style. The edit to styleNew is what the window ends up
    // with.
    if (m == WM_STYLECHANGING && wp == static_cast<WPARAM>(GWL_STYLE))
      reinterpret_cast<STYLESTRUCT*>(lp)->styleNew |= WS_BORDER;
    return false;
  });
  Clear();
  LONG_PTR old = SetWindowLongPtrW(w, GWL_STYLE, WS_POPUP | WS_DISABLED);
  // WS_POPUP is the top bit of a 32-bit style. Cutting both sides down to LONG makes the
  // comparison independent of how that bit was widened to 64 bits.
  EXPECT_EQ(static_cast<LONG>(WS_POPUP), static_cast<LONG>(old));
  EXPECT_EQ(static_cast<LONG>(WS_POPUP | WS_DISABLED | WS_BORDER), GetWindowLongW(w, GWL_STYLE));
  EXPECT_EQ((Seq{"WM_STYLECHANGING", "WM_STYLECHANGED"}), Names(w));
  EXPECT_FALSE(IsWindowEnabled(w));
}

TEST_F(WindowTest, TextIsTruncatedToTheBuffer) {
  HWND w = Create(WS_POPUP, nullptr, 0, u"Library painter");
  EXPECT_EQ(15, GetWindowTextLengthW(w));
  WCHAR small[5];
  // The size counts the terminator, so a buffer of 5 holds four characters, and the result counts
  // only those.
  EXPECT_EQ(4, GetWindowTextW(w, small, 5));
  EXPECT_EQ(std::u16string(u"Libr"), small);
  EXPECT_TRUE(SetWindowTextW(w, u""));
  EXPECT_EQ(0, GetWindowTextLengthW(w));
}

TEST_F(WindowTest, TextGivenLaterIsMadeOnceWhenFirstReadAndReplacedByAStoredText) {
  HWND w = Create(WS_POPUP, nullptr, 0, u"before");
  int made = 0;
  // The function given here is run on demand, and made counts its runs. The search by caption runs
  // it first; the length and text reads after that use the stored result, so the count stays at 1.
  platform::SetWindowTextLater(w, [&made] {
    ++made;
    return std::u16string(u"Made later");
  });
  EXPECT_EQ(0, made) << "nothing read it yet";
  EXPECT_EQ(w, FindWindowW(nullptr, u"Made later")) << "a search by caption reads it";
  EXPECT_EQ(10, GetWindowTextLengthW(w));
  WCHAR text[32];
  EXPECT_EQ(10, GetWindowTextW(w, text, 32));
  EXPECT_EQ(std::u16string(u"Made later"), text);
  EXPECT_EQ(1, made);

  platform::SetWindowTextLater(w, [&made] {
    ++made;
    return std::u16string(u"never");
  });
  EXPECT_TRUE(SetWindowTextW(w, u"stored"));
  EXPECT_EQ(6, GetWindowTextW(w, text, 32));
  EXPECT_EQ(std::u16string(u"stored"), text);
  EXPECT_EQ(1, made) << "a stored text replaces one not yet made";

  // A null function leaves the window with empty text; the earlier "stored" does not remain.
  platform::SetWindowTextLater(w, nullptr);
  EXPECT_EQ(0, GetWindowTextLengthW(w));
}

TEST_F(WindowTest, PropertiesByAtomAndByName) {
  HWND w = Create(WS_POPUP);
  ATOM atom = GlobalAddAtomW(u"PROP_QXWND");
  // Atoms made from strings start at 0xC000. Lower values are integer atoms, which have no stored
  // name.
  ASSERT_GE(atom, 0xC000);
  int object = 0;
  EXPECT_TRUE(SetPropW(w, MAKEINTATOM(atom), &object));
  EXPECT_EQ(&object, GetPropW(w, u"prop_qxwnd"));  // names compare without case
  EXPECT_EQ(&object, RemovePropW(w, MAKEINTATOM(atom)));
  EXPECT_EQ(nullptr, GetPropW(w, MAKEINTATOM(atom)));
  // Setting and removing the property by atom left no reference behind. Only the one from
  // GlobalAddAtomW remains, and this single delete ends it. Zero means success here.
  EXPECT_EQ(0, GlobalDeleteAtom(atom));
  EXPECT_EQ(0, GlobalFindAtomW(u"PROP_QXWND")) << "the last reference is gone";

  // A property set by name keeps its own reference on the name's atom until the window goes.
  EXPECT_TRUE(SetPropW(w, u"Named", &object));
  // The names differ only in case, so this replaces the value of the same property. After it, a
  // read through the atom gives &atom and no longer &object.
  EXPECT_TRUE(SetPropW(w, u"NAMED", &atom));
  ATOM named = GlobalFindAtomW(u"named");
  ASSERT_NE(0, named);
  EXPECT_EQ(&atom, GetPropW(w, MAKEINTATOM(named)));
  // The atom disappears with the window although the property was set twice, so the second set
  // must not leave an extra reference.
  DestroyWindow(w);
  EXPECT_EQ(0, GlobalFindAtomW(u"named"));
}

TEST_F(WindowTest, AtomsCountReferencesAndAcceptIntegers) {
  ATOM a = GlobalAddAtomW(u"Shared");
  EXPECT_EQ(a, GlobalAddAtomW(u"SHARED"));
  // Two adds gave two references. The first delete leaves one and the name is still found; the
  // second removes it.
  EXPECT_EQ(0, GlobalDeleteAtom(a));
  EXPECT_EQ(a, GlobalFindAtomW(u"shared"));
  EXPECT_EQ(0, GlobalDeleteAtom(a));
  EXPECT_EQ(0, GlobalFindAtomW(u"shared"));
  EXPECT_EQ(a, GlobalDeleteAtom(a)) << "deleting a deleted atom fails";
  // A name of the form #number gives the integer atom with that value. Reading its name builds the
  // text again: "#123", four characters.
  EXPECT_EQ(123, GlobalAddAtomW(u"#123"));
  EXPECT_EQ(77, GlobalAddAtomW(MAKEINTATOM(77)));
  WCHAR name[16];
  EXPECT_EQ(4u, GlobalGetAtomNameW(123, name, 16));
  EXPECT_EQ(std::u16string(u"#123"), name);
  EXPECT_EQ(0, GlobalAddAtomW(u""));
  EXPECT_EQ(0, AddAtomW(MAKEINTATOM(0xC001))) << "integer atoms stop below 0xC000";
}

TEST_F(WindowTest, ClassRegistrationRules) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"PLViewClassTest";
  // Makes room for one pointer-sized value in the class, which is read and written at index 0
  // further down.
  wc.cbClsExtra = 8;
  // A system colour can stand in for a brush as its index plus one; the added one keeps colour 0
  // apart from a null brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  ATOM atom = RegisterClassW(&wc);
  ASSERT_NE(0, atom);
  SetLastError(0);
  EXPECT_EQ(0, RegisterClassW(&wc));
  EXPECT_EQ(static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS), GetLastError());
  HWND w = CreateWindowExW(0, MAKEINTATOM(atom), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  WCHAR name[32];
  EXPECT_EQ(15, GetClassNameW(w, name, 32));
  EXPECT_EQ(std::u16string(u"PLViewClassTest"), name);
  EXPECT_EQ(static_cast<ULONG_PTR>(COLOR_BTNFACE + 1), GetClassLongPtrW(w, GCLP_HBRBACKGROUND));
  SetClassLongPtrW(w, 0, 99);
  EXPECT_EQ(99u, GetClassLongPtrW(w, 0));
  SetLastError(0);
  // Class names compare without case, so this finds the class but is refused while w exists. The
  // same call succeeds once the window is destroyed.
  EXPECT_FALSE(UnregisterClassW(u"plviewclasstest", nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS), GetLastError());
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClassW(u"plviewclasstest", nullptr));
  SetLastError(0);
  EXPECT_EQ(nullptr, CreateWindowExW(0, u"PLViewClassTest", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                     nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS), GetLastError());
  SetLastError(0);
  EXPECT_EQ(nullptr, Create(WS_CHILD));
  EXPECT_EQ(static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD), GetLastError());
}

TEST_F(WindowTest, TreeRelationsAndEnumerationOrder) {
  HWND top = Create(WS_POPUP);
  HWND a = Create(WS_CHILD, top, 1);
  HWND a1 = Create(WS_CHILD, a, 11);
  HWND b = Create(WS_CHILD, top, 2);
  HWND popup = Create(WS_POPUP, a);  // owned by the top-level ancestor of the given parent
  EXPECT_EQ(a, GetWindow(top, GW_CHILD));
  EXPECT_EQ(b, GetWindow(a, GW_HWNDNEXT));
  EXPECT_EQ(nullptr, GetWindow(b, GW_HWNDNEXT));
  EXPECT_EQ(top, GetWindow(popup, GW_OWNER));
  // For an owned popup GetParent gives the owner. GetAncestor with GA_PARENT follows only real
  // parents, which for a top-level window is the desktop.
  EXPECT_EQ(top, GetParent(popup));
  EXPECT_EQ(top, GetAncestor(a1, GA_ROOT));
  EXPECT_EQ(GetDesktopWindow(), GetAncestor(top, GA_PARENT));
  EXPECT_EQ(nullptr, GetParent(top));
  EXPECT_TRUE(IsChild(top, a1));
  EXPECT_FALSE(IsChild(top, popup));
  EXPECT_EQ(b, GetDlgItem(top, 2));
  EXPECT_EQ(nullptr, GetDlgItem(top, 11)) << "only direct children";

  std::vector<HWND> seen;
  // The walk goes depth first, so a1 comes between a and b, and the owned popup is not visited.
  // The callback captures nothing, so the vector travels through the LPARAM; returning TRUE keeps
  // the walk going.
  EnumChildWindows(top, [](HWND w, LPARAM out) {
    reinterpret_cast<std::vector<HWND>*>(out)->push_back(w);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ((std::vector<HWND>{a, a1, b}), seen);

  // Returns the former parent. From here on a1 sits below b and so still below top, which is why
  // the next move of top would close a loop and is refused.
  EXPECT_EQ(a, SetParent(a1, b));
  EXPECT_TRUE(IsChild(b, a1));
  EXPECT_EQ(nullptr, SetParent(top, a1)) << "a window cannot move below its own descendant";
  EXPECT_EQ(FindWindowExW(top, nullptr, recorder::kClass, nullptr), a);
}

TEST_F(WindowTest, CoordinatesMapThroughFramesAndParents) {
  HWND top = CreateWindowExW(0, recorder::kClass, u"", WS_POPUP | WS_BORDER, 100, 50, 200, 100, nullptr, nullptr,
                             nullptr, nullptr);
  HWND child = CreateWindowExW(WS_EX_CLIENTEDGE, recorder::kClass, u"", WS_CHILD, 10, 20, 50, 40, top, nullptr,
                               nullptr, nullptr);
  RECT r;
  GetClientRect(top, &r);
  EXPECT_EQ((RECT{0, 0, 198, 98}.right), r.right);
  EXPECT_EQ(98, r.bottom);
  GetWindowRect(child, &r);
  // Window position 100, plus the 1 pixel border of top, plus the child's 10 gives 111; downwards
  // it is 50 + 1 + 20 = 71.
  EXPECT_EQ(111, r.left);
  EXPECT_EQ(71, r.top);
  POINT p{0, 0};
  ClientToScreen(child, &p);
  EXPECT_EQ(113, p.x);  // border of the top window, child position, client edge
  EXPECT_EQ(73, p.y);
  ScreenToClient(top, &p);
  // The client area of top starts at (101, 51), so the screen point (113, 73) becomes (12, 22):
  // the child's position plus its client edge of 2.
  EXPECT_EQ(12, p.x);
  EXPECT_EQ(22, p.y);
  POINT q{1, 1};
  MapWindowPoints(child, top, &q, 1);
  EXPECT_EQ(13, q.x);

  struct Case {
    DWORD style;
    DWORD exStyle;
    BOOL menu;
  };
  const Case frames[] = {{WS_OVERLAPPEDWINDOW, 0, FALSE}, {WS_POPUP | WS_CAPTION, WS_EX_DLGMODALFRAME, FALSE},
                         {WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE, FALSE}, {WS_OVERLAPPEDWINDOW, 0, TRUE}};
  for (const auto& f : frames) {
    SCOPED_TRACE(f.style);
    RECT wanted{0, 0, 300, 200};
    // Grows the wanted client area to an outer rectangle, whose left and top become negative, so
    // the size is taken as a difference. The window made from it must give back a client area of
    // exactly 300 by 200.
    AdjustWindowRectEx(&wanted, f.style, f.menu, f.exStyle);
    HWND w = CreateWindowExW(f.exStyle, recorder::kClass, u"", f.style, 0, 0, wanted.right - wanted.left,
                             wanted.bottom - wanted.top, nullptr, f.menu ? CreateMenu() : nullptr, nullptr, nullptr);
    GetClientRect(w, &r);
    EXPECT_EQ(300, r.right);
    EXPECT_EQ(200, r.bottom);
    DestroyWindow(w);
  }
}

TEST_F(WindowTest, MovingAndSizingReportsChanges) {
  HWND w = Create(WS_POPUP);
  Clear();
  MoveWindow(w, 30, 40, 120, 60, TRUE);
  EXPECT_EQ((Seq{"WM_WINDOWPOSCHANGING", "WM_NCCALCSIZE", "WM_WINDOWPOSCHANGED", "WM_MOVE", "WM_SIZE"}), Names(w));
  // WM_SIZE came last, so it is the final log entry. Its lParam packs the client width in the low
  // word and the height in the high word; this popup has no frame, so they equal the window size.
  auto& size = Log().back();
  EXPECT_EQ(MAKELPARAM(120, 60), size.lParam);
  Clear();
  SetWindowPos(w, nullptr, 30, 40, 120, 60, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ((Seq{"WM_WINDOWPOSCHANGING", "WM_WINDOWPOSCHANGED"}), Names(w)) << "nothing changed";

  // A sizable window's procedure limits its size through WM_GETMINMAXINFO.
  HWND sizable = Create(WS_POPUP | WS_THICKFRAME);
  SetHook([](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    if (m == WM_GETMINMAXINFO) reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = {250, 150};
    return false;
  });
  MoveWindow(sizable, 0, 0, 100, 100, TRUE);
  RECT r;
  GetWindowRect(sizable, &r);
  EXPECT_EQ(250, r.right - r.left);
  EXPECT_EQ(150, r.bottom - r.top);
}

TEST_F(WindowTest, DeferredPositionsApplyTogether) {
  HWND top = Create(WS_POPUP);
  HWND a = Create(WS_CHILD, top, 1);
  HWND b = Create(WS_CHILD, top, 2);
  HDWP set = BeginDeferWindowPos(2);
  // Each call returns the handle to use for the next one, since the set may move when it grows.
  set = DeferWindowPos(set, a, nullptr, 1, 2, 30, 40, SWP_NOZORDER);
  set = DeferWindowPos(set, b, nullptr, 5, 6, 70, 80, SWP_NOZORDER);
  RECT r;
  GetClientRect(a, &r);
  EXPECT_EQ(200, r.right) << "nothing moves before EndDeferWindowPos";
  EXPECT_TRUE(EndDeferWindowPos(set));
  GetClientRect(a, &r);
  EXPECT_EQ(30, r.right);
  GetClientRect(b, &r);
  EXPECT_EQ(80, r.bottom);

  HDWP broken = BeginDeferWindowPos(1);
  EXPECT_EQ(nullptr, DeferWindowPos(broken, Bogus(), nullptr, 0, 0, 1, 1, 0));
  SetLastError(0);
  EXPECT_FALSE(EndDeferWindowPos(broken)) << "a failed DeferWindowPos frees the set";
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_DWP_HANDLE), GetLastError());
}

TEST_F(WindowTest, FocusMovesWithKillAndSetFocus) {
  HWND top = Create(WS_POPUP | WS_VISIBLE);
  HWND a = Create(WS_CHILD | WS_VISIBLE, top, 1);
  HWND b = Create(WS_CHILD | WS_VISIBLE, top, 2);
  Tag(a, "A");
  Tag(b, "B");
  EXPECT_EQ(top, GetActiveWindow());
  SetFocus(a);
  Clear();
  EXPECT_EQ(a, SetFocus(b));
  EXPECT_EQ((Seq{"WM_KILLFOCUS@A", "WM_SETFOCUS@B"}), NamesTagged({WM_SETFOCUS, WM_KILLFOCUS}));
  // The first two log entries are the focus pair because the log was cleared just before. In
  // WM_KILLFOCUS wParam names the window gaining the focus, and in WM_SETFOCUS the one losing it.
  EXPECT_EQ(reinterpret_cast<WPARAM>(b), Log()[0].wParam);
  EXPECT_EQ(reinterpret_cast<WPARAM>(a), Log()[1].wParam);

  // Disabling the focused window takes the focus away; a disabled window cannot get it back.
  Clear();
  EnableWindow(b, FALSE);
  EXPECT_EQ((Seq{"WM_CANCELMODE", "WM_KILLFOCUS", "WM_ENABLE"}), Names(b));
  EXPECT_EQ(nullptr, GetFocus());
  // Null is also the answer when nothing had the focus before, so the GetFocus check after it is
  // what shows the refusal.
  EXPECT_EQ(nullptr, SetFocus(b));
  EXPECT_EQ(nullptr, GetFocus());
  EXPECT_TRUE(EnableWindow(b, TRUE)) << "answers whether it was disabled";

  // Hiding the focused child gives the focus back to its parent.
  SetFocus(a);
  ShowWindow(a, SW_HIDE);
  EXPECT_EQ(top, GetFocus());
}

TEST_F(WindowTest, ActivationMovesBetweenTopLevelWindows) {
  HWND first = Create(WS_POPUP | WS_VISIBLE);
  HWND second = Create(WS_POPUP | WS_VISIBLE);
  Tag(first, "1");
  Tag(second, "2");
  EXPECT_EQ(second, GetActiveWindow());
  HWND child = Create(WS_CHILD | WS_VISIBLE, first, 5);
  Tag(child, "C");
  Clear();
  SetFocus(child);
  EXPECT_EQ(first, GetActiveWindow());
  EXPECT_EQ(first, GetForegroundWindow());
  EXPECT_EQ(child, GetFocus());
  // Window 2 is deactivated before window 1 is activated. Activation first gives the focus to
  // window 1 itself, and only then does it move on to the child, which explains the extra pair of
  // focus messages at 1.
  EXPECT_EQ((Seq{"WM_NCACTIVATE@2", "WM_ACTIVATE@2", "WM_NCACTIVATE@1", "WM_ACTIVATE@1", "WM_KILLFOCUS@2",
                   "WM_SETFOCUS@1", "WM_KILLFOCUS@1", "WM_SETFOCUS@C"}),
            NamesTagged({WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS}));
  // Destroying the active window hands activation to another visible window.
  DestroyWindow(first);
  EXPECT_EQ(second, GetActiveWindow());
}

TEST_F(WindowTest, PaintingFollowsInvalidation) {
  HWND visible = Create(WS_POPUP | WS_VISIBLE);
  HWND hidden = Create(WS_POPUP);
  // Handles the paint still pending from creation, so that the counts below come only from the
  // InvalidateRect calls.
  Pump();
  Clear();
  RECT part{1, 2, 30, 40};
  RECT painted{};
  SetHook([&](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    // BeginPaint marks the area as painted, which stops WM_PAINT from coming again. It also sends
    // WM_ERASEBKGND when erasing was asked for, so that message is logged after WM_PAINT.
    BeginPaint(w, &ps);
    painted = ps.rcPaint;
    EndPaint(w, &ps);
    return true;
  });
  InvalidateRect(visible, &part, TRUE);
  InvalidateRect(hidden, nullptr, FALSE);
  Pump();
  EXPECT_EQ((Seq{"WM_PAINT", "WM_ERASEBKGND"}), Names(visible));
  EXPECT_TRUE(EqualRect(&part, &painted));
  EXPECT_TRUE(Names(hidden).empty()) << "hidden windows are not painted";
  Pump();
  EXPECT_EQ(2u, Names(visible).size()) << "validated: painted once";

  Clear();
  InvalidateRect(visible, nullptr, FALSE);
  UpdateWindow(visible);
  EXPECT_EQ(Seq{"WM_PAINT"}, Names(visible)) << "UpdateWindow paints at once";

  // Turning redraw off clears the window's visible state without a ShowWindow call, and turning it
  // on again restores it.
  SendMessageW(visible, WM_SETREDRAW, FALSE, 0);
  EXPECT_FALSE(IsWindowVisible(visible));
  SendMessageW(visible, WM_SETREDRAW, TRUE, 0);
  EXPECT_TRUE(IsWindowVisible(visible));
}

TEST_F(WindowTest, ShowWindowReportsThePreviousState) {
  HWND w = Create(WS_OVERLAPPEDWINDOW);
  EXPECT_FALSE(ShowWindow(w, SW_SHOW));
  EXPECT_TRUE(ShowWindow(w, SW_SHOW));
  Clear();
  ShowWindow(w, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(w));
  // Takes a copy of the log, so the iterator stays good whatever is recorded later. The log was
  // cleared before maximizing, so the first WM_SIZE found belongs to that step.
  auto sizes = Log();
  auto it = std::find_if(sizes.begin(), sizes.end(), [](auto& r) { return r.message == WM_SIZE; });
  ASSERT_NE(it, sizes.end());
  EXPECT_EQ(static_cast<WPARAM>(SIZE_MAXIMIZED), it->wParam);
  ShowWindow(w, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(w));
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(200, r.right - r.left);
  EXPECT_TRUE(ShowWindow(w, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(w));
  SetLastError(0);
  // The window is hidden at this point, so FALSE would also be the normal answer. Only the error
  // code shows that the unknown command was rejected.
  EXPECT_FALSE(ShowWindow(w, 99));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

}  // namespace
