// Edits, buttons, statics and scroll bars: what typing and clicking do, and the notifications they send.
#include <windows.h>
#include <automation.h>

#include "message_recorder.h"

namespace {

using Seq = std::vector<std::string>;

// An invented handle that this code never dereferences. It ties the icon registered below to the
// controls created with it.
HINSTANCE ControlsModule() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x5400)); }

// The constant exists for its initializer, which registers icon 40 while the program starts,
// before a test can create a control that names it.
const bool kControlsRegistered = [] {
  platform::RegisterIcon(ControlsModule(), 40, {32, 32, {}});
  return true;
}();

class ControlTest : public recorder::Recorder {
 protected:
  // The parent is created through the recorder, so the WM_COMMAND messages of its controls land in
  // the log that Notifications reads. Pump works off what creation has queued.
  void SetUp() override {
    Recorder::SetUp();
    m_parent = Create(WS_POPUP | WS_VISIBLE);
    Pump();
  }

  // For a child window the menu argument carries the control id. The cast through intptr_t widens
  // the int to pointer size first.
  HWND Make(const char16_t* className, DWORD style, const char16_t* text = u"", int id = 5) {
    return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 120, 40, m_parent,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), ControlsModule(), nullptr);
  }

  // Picks out of the parent's log the notification codes of one control, in order. The control is
  // matched by the handle in lParam, not by its id, so controls that share the default id 5 are
  // still told apart.
  Seq Notifications(HWND control) const {
    Seq codes;
    for (auto& r : Log())
      if (r.hwnd == m_parent && r.message == WM_COMMAND && reinterpret_cast<HWND>(r.lParam) == control)
        codes.push_back(std::to_string(HIWORD(r.wParam)));
    return codes;
  }

  // Holds up to 127 characters and the terminator; a longer text would come back cut.
  static std::u16string Text(HWND w) {
    WCHAR text[128];
    GetWindowTextW(w, text, 128);
    return text;
  }

  HWND m_parent = nullptr;
};

TEST_F(ControlTest, TypingRespectsEditStyles) {
  struct Case {
    const char* name;
    DWORD style;
    // With 0 no EM_LIMITTEXT is sent and the edit keeps its default limit.
    UINT limit;
    std::u16string typed;
    std::u16string expected;
  };
  // Each text is typed character by character: "abc\bd" goes through abc, then ab, then abd. In
  // the last case Enter has added two characters, CR and LF, and a single backspace must take both
  // away to leave "a".
  const Case cases[] = {
      {"plain", 0, 0, u"Ab c", u"Ab c"},
      {"limit", 0, 5, u"library", u"libra"},
      {"numbers only", ES_NUMBER, 0, u"1a2-3", u"123"},
      {"upper case", ES_UPPERCASE, 0, u"qx190", u"QX190"},
      {"lower case", ES_LOWERCASE, 0, u"QX", u"qx"},
      {"read-only", ES_READONLY, 0, u"abc", u""},
      {"backspace", 0, 0, u"abc\bd", u"abd"},
      {"single-line ignores Enter", 0, 0, u"a\rb", u"ab"},
      {"multi-line Enter", ES_MULTILINE | ES_WANTRETURN, 0, u"a\rb", u"a\r\nb"},
      {"backspace removes a whole line break", ES_MULTILINE, 0, u"a\r\b", u"a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND edit = Make(u"Edit", c.style);
    if (c.limit) SendMessageW(edit, EM_LIMITTEXT, c.limit, 0);
    automation::Type(edit, c.typed);
    EXPECT_EQ(c.expected, Text(edit));
    DestroyWindow(edit);
  }
}

// Clear comes after both edits are made, so the log starts with the focus that typing brings.
// Under a limit of 2, a and b each give EN_UPDATE and EN_CHANGE, and c gives only EN_MAXTEXT.
TEST_F(ControlTest, EditNotifications) {
  HWND edit = Make(u"Edit", 0);
  HWND other = Make(u"Edit", 0, u"", 6);
  Clear();
  SendMessageW(edit, EM_LIMITTEXT, 2, 0);
  automation::Type(edit, u"abc");
  SetFocus(other);
  EXPECT_EQ((Seq{std::to_string(EN_SETFOCUS), std::to_string(EN_UPDATE), std::to_string(EN_CHANGE),
                 std::to_string(EN_UPDATE), std::to_string(EN_CHANGE), std::to_string(EN_MAXTEXT),
                 std::to_string(EN_KILLFOCUS)}),
            Notifications(edit));
  EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));

  // Setting the text reports a change in a single-line edit only, and clears the modified flag.
  HWND notes = Make(u"Edit", ES_MULTILINE, u"", 7);
  Clear();
  SetWindowTextW(edit, u"new");
  SetWindowTextW(notes, u"new");
  EXPECT_EQ((Seq{std::to_string(EN_UPDATE), std::to_string(EN_CHANGE)}), Notifications(edit));
  EXPECT_TRUE(Notifications(notes).empty());
  EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
}

TEST_F(ControlTest, EditSelectionLinesAndUndo) {
  HWND edit = Make(u"Edit", ES_MULTILINE, u"first\r\nsecond line\r\nthird");
  EXPECT_EQ(3, SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
  EXPECT_EQ(7, SendMessageW(edit, EM_LINEINDEX, 1, 0));
  EXPECT_EQ(11, SendMessageW(edit, EM_LINELENGTH, 8, 0));
  EXPECT_EQ(2, SendMessageW(edit, EM_LINEFROMCHAR, 20, 0));
  EXPECT_EQ(-1, SendMessageW(edit, EM_LINEINDEX, 5, 0));
  // EM_GETLINE reads the buffer's capacity from its first WORD, set to 6 below. It adds no
  // terminator, which is why the comparison passes the length itself.
  WCHAR line[16] = {};
  *reinterpret_cast<WORD*>(line) = 6;
  EXPECT_EQ(6, SendMessageW(edit, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line)));
  EXPECT_EQ(std::u16string(u"second"), std::u16string(line, 6));

  SendMessageW(edit, EM_SETSEL, 7, 13);
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(7u, start);
  EXPECT_EQ(13u, end);
  // TRUE makes the replacement undoable; EM_CANUNDO and EM_UNDO below depend on it.
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"2nd"));
  EXPECT_EQ(u"first\r\n2nd line\r\nthird", Text(edit));
  EXPECT_TRUE(SendMessageW(edit, EM_CANUNDO, 0, 0));
  SendMessageW(edit, EM_UNDO, 0, 0);
  EXPECT_EQ(u"first\r\nsecond line\r\nthird", Text(edit));
  // The range 0 to -1 selects the whole text, so WM_CLEAR leaves the edit empty.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, WM_CLEAR, 0, 0);
  EXPECT_EQ(0, GetWindowTextLengthW(edit));
}

TEST_F(ControlTest, PasswordsAreHiddenFromTheRenderingOnly) {
  HWND edit = Make(u"Edit", ES_PASSWORD, u"", 9);
  automation::Type(edit, u"s3cret");
  EXPECT_EQ(u"s3cret", Text(edit)) << "the program reads the real text";
  EXPECT_EQ(u'*', SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0));
  std::string rendering = automation::RenderUtf8(edit);
  // The rendering shows one mask character for each of the six typed, so it gives away the length
  // but not the text.
  EXPECT_EQ("Edit #9 \"******\" [password focused]\n", rendering);
  SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
  EXPECT_TRUE(GetWindowLongW(edit, GWL_STYLE) & ES_READONLY);
}

TEST_F(ControlTest, ButtonKindsAndClicks) {
  struct Case {
    const char* name;
    DWORD style;
    std::vector<UINT> checks;  // after each of three clicks
    LRESULT code;              // WM_GETDLGCODE
  };
  // The automatic kinds change their own check on a click, and the 3-state box goes 1, 2, 0. A
  // plain BS_CHECKBOX reports the click and stays at 0, since changing it is the parent's job. A
  // lone automatic radio button stays checked.
  const Case cases[] = {
      {"push", BS_PUSHBUTTON, {0, 0, 0}, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
      {"default", BS_DEFPUSHBUTTON, {0, 0, 0}, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
      {"auto check", BS_AUTOCHECKBOX, {1, 0, 1}, DLGC_BUTTON},
      {"check", BS_CHECKBOX, {0, 0, 0}, DLGC_BUTTON},
      {"auto 3-state", BS_AUTO3STATE, {1, 2, 0}, DLGC_BUTTON},
      {"auto radio", BS_AUTORADIOBUTTON, {1, 1, 1}, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {"group box", BS_GROUPBOX, {0, 0, 0}, DLGC_STATIC},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND button = Make(u"Button", c.style);
    EXPECT_EQ(c.code, SendMessageW(button, WM_GETDLGCODE, 0, 0));
    Clear();
    std::vector<UINT> checks;
    for (int i = 0; i < 3; ++i) {
      automation::Click(button);
      checks.push_back(static_cast<UINT>(SendMessageW(button, BM_GETCHECK, 0, 0)));
    }
    EXPECT_EQ(c.checks, checks);
    size_t clicks = c.style == BS_GROUPBOX ? 0 : 3;
    // Seq is built here from a count and a value: three equal codes, or an empty list for the
    // group box.
    EXPECT_EQ(Seq(clicks, std::to_string(BN_CLICKED)), Notifications(button));
    DestroyWindow(button);
  }
  HWND box = Make(u"Button", BS_CHECKBOX);
  SendMessageW(box, BM_SETCHECK, BST_INDETERMINATE, 0);
  EXPECT_EQ(BST_CHECKED, SendMessageW(box, BM_GETCHECK, 0, 0)) << "a two-state box has no third state";
  EnableWindow(box, FALSE);
  Clear();
  // BM_CLICK goes straight to the control and the automation click below takes its own way; both
  // must leave the disabled button alone.
  SendMessageW(box, BM_CLICK, 0, 0);
  EXPECT_TRUE(Notifications(box).empty()) << "a disabled button cannot be clicked";
  EXPECT_FALSE(automation::Click(box));
}

TEST_F(ControlTest, ButtonFocusNotificationsAndOwnerDrawing) {
  HWND notifying = Make(u"Button", BS_PUSHBUTTON | BS_NOTIFY);
  HWND drawn = Make(u"Button", BS_OWNERDRAW, u"", 6);
  UINT drawnState = 0;
  SetHook([&](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    // The extra bit 0x10000 records that WM_DRAWITEM arrived at all, so an item state of 0 could
    // not be mistaken for no drawing.
    if (m == WM_DRAWITEM) drawnState = reinterpret_cast<DRAWITEMSTRUCT*>(l)->itemState | 0x10000;
    return false;
  });
  Clear();
  SetFocus(notifying);
  SetFocus(drawn);
  EXPECT_EQ((Seq{std::to_string(BN_SETFOCUS), std::to_string(BN_KILLFOCUS)}), Notifications(notifying));
  // Painting waits in the queue, so the state is checked only after pumping.
  Pump();
  EXPECT_EQ(static_cast<UINT>(0x10000 | ODS_FOCUS), drawnState);
  SendMessageW(drawn, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  // The kind is a number in the low style bits, not a set of flags. It is masked out and compared
  // whole, which shows that the default push button has replaced the owner-drawn kind.
  EXPECT_EQ(static_cast<LONG>(BS_DEFPUSHBUTTON), GetWindowLongW(drawn, GWL_STYLE) & BS_TYPEMASK);
}

TEST_F(ControlTest, StaticImagesAndClicks) {
  HWND icon = Make(u"Static", SS_ICON, u"#40");
  HICON loaded = reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0));
  EXPECT_EQ(LoadIconW(ControlsModule(), MAKEINTRESOURCEW(40)), loaded) << "the text names the icon in the creating module";
  HICON other = LoadIconW(nullptr, IDI_QUESTION);
  // STM_SETICON returns the icon it replaces, here the one loaded from the text.
  EXPECT_EQ(reinterpret_cast<LRESULT>(loaded), SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(other), 0));
  EXPECT_EQ(reinterpret_cast<LRESULT>(other), SendMessageW(icon, STM_GETIMAGE, IMAGE_ICON, 0));
  EXPECT_EQ(0, SendMessageW(icon, STM_SETIMAGE, IMAGE_BITMAP, 1)) << "an icon static takes no bitmap";
  HWND label = Make(u"Static", SS_LEFT | SS_NOTIFY, u"Click me", 6);
  HWND quiet = Make(u"Static", SS_LEFT, u"Quiet", 7);
  EXPECT_EQ(DLGC_STATIC, SendMessageW(label, WM_GETDLGCODE, 0, 0));
  EXPECT_EQ(0, SendMessageW(label, STM_SETICON, 0, 0)) << "not an icon static";
  Clear();
  automation::Click(label);
  // Without SS_NOTIFY the second static sends nothing for the same click.
  automation::Click(quiet);
  EXPECT_EQ(Seq{std::to_string(STN_CLICKED)}, Notifications(label));
  EXPECT_TRUE(Notifications(quiet).empty());
}

TEST_F(ControlTest, ScrollBarsClampTheirPosition) {
  HWND bar = Make(u"ScrollBar", SBS_VERT | WS_TABSTOP);
  // The highest position is maximum - page + 1 = 100 - 20 + 1 = 81, so the requested 95 is clamped
  // to it.
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 20, 95, 0};
  EXPECT_EQ(81, SetScrollInfo(bar, SB_CTL, &si, TRUE)) << "the last page starts at 81";
  // SetScrollPos returns the previous position, 81, while -5 is clamped to the minimum, 0.
  EXPECT_EQ(81, SetScrollPos(bar, SB_CTL, -5, FALSE));
  EXPECT_EQ(0, GetScrollPos(bar, SB_CTL));
  int low = -1, high = -1;
  GetScrollRange(bar, SB_CTL, &low, &high);
  EXPECT_EQ(100, high);
  Clear();
  SetFocus(bar);
  SendMessageW(bar, WM_KEYDOWN, VK_DOWN, 0);
  auto& log = Log();
  auto scroll = std::find_if(log.begin(), log.end(), [&](auto& r) { return r.message == WM_VSCROLL; });
  // This has to be an ASSERT, because the next lines dereference the iterator.
  ASSERT_NE(scroll, log.end());
  EXPECT_EQ(static_cast<WPARAM>(SB_LINEDOWN), scroll->wParam);
  EXPECT_EQ(reinterpret_cast<LPARAM>(bar), scroll->lParam);

  // A window's own scroll bars.
  SetScrollRange(m_parent, SB_HORZ, 10, 50, FALSE);
  // No page size is set here, so the position may reach the maximum itself and 70 becomes 50.
  SetScrollPos(m_parent, SB_HORZ, 70, FALSE);
  EXPECT_EQ(50, GetScrollPos(m_parent, SB_HORZ));
  RECT before, after;
  GetClientRect(m_parent, &before);
  ShowScrollBar(m_parent, SB_VERT, TRUE);
  GetClientRect(m_parent, &after);
  // Showing the vertical bar takes its width out of the client area, while the window itself keeps
  // its size.
  EXPECT_EQ(before.right - GetSystemMetrics(SM_CXVSCROLL), after.right);
}

}  // namespace
