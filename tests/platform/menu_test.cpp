// Menus: building and querying items, menus from resources, popup menus, menu bars and accelerators.
#include <windows.h>
#include <automation.h>

#include <gtest/gtest-spi.h>

#include "message_recorder.h"
#include "testkit/automation_guard.h"

namespace {

using Seq = std::vector<std::string>;

// Exercises the menu API against a recording window: menus built item by item, menus loaded from a
// registered resource, popup menus run modally, owner-drawn items and accelerator tables. The
// resources are registered under one fake module handle before the tests run. The fixture gives
// each test a fresh window with an empty message log, and MenuMessages turns that log into short
// strings that can be compared whole. Modal menus block their caller, so an automation handler has
// to be installed before a tracking call; it makes the choice from inside the menu loop.
HINSTANCE MenuModule() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x5200)); }

constexpr UINT kOpen = 20201, kSave = 20202, kCommit = 20210, kRevert = 20211, kProperties = 20220;

// The initializer runs during static initialization, so menu 500 and accelerator table 501 exist
// before a test loads them. The constant's value carries no information; it only gives the
// registration somewhere to run.
const bool kMenuRegistered = [] {
  platform::RegisterMenu(MenuModule(), 500,
                         {{u"&Entry", 0, 0,
                           {{u"&Open\tCtrl+O", kOpen},
                            {u"&Save", kSave, MF_GRAYED},
                            {u"", 0, MF_SEPARATOR},
                            {u"&Source Control", 0, 0, {{u"&Commit...", kCommit}, {u"&Revert", kRevert}}}}},
                          {u"&Properties", kProperties}});
  // Ctrl+S is bound to kSave, which menu 500 defines as grayed, and F5 to kCommit, which sits in a
  // nested submenu. The accelerator test relies on both.
  platform::RegisterAccelerators(MenuModule(), 501,
                                 {{FVIRTKEY | FCONTROL, 'O', static_cast<WORD>(kOpen)},
                                  {FVIRTKEY | FCONTROL, 'S', static_cast<WORD>(kSave)},
                                  {FVIRTKEY, VK_F5, static_cast<WORD>(kCommit)}});
  return true;
}();

// Gives each test a visible top-level window of the recorder class. Recorder::SetUp has to run
// first, because it registers the class that Create uses.
class MenuTest : public recorder::Recorder {
 protected:
  void SetUp() override {
    Recorder::SetUp();
    m_window = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, u"Painter");
    // Creating a visible window produces messages of its own. They are pumped first and cleared
    // afterwards, so a test's log starts empty.
    Pump();
    Clear();
  }
  // The menu messages the window got, with the command of WM_COMMAND.
  Seq MenuMessages() const {
    // Reduces the log to menu traffic in arrival order. Messages outside the listed kinds are
    // dropped, so unrelated painting or focus messages cannot break an exact comparison.
    Seq out;
    for (auto& r : Log()) {
      // The log is shared by all windows of the recorder class, so entries of other windows are
      // left out.
      if (r.hwnd != m_window) continue;
      switch (r.message) {
        case WM_ENTERMENULOOP:
        case WM_EXITMENULOOP:
        case WM_INITMENU:
        case WM_UNINITMENUPOPUP:
          out.push_back(recorder::NameOf(r.message));
          break;
        case WM_INITMENUPOPUP:
          // The low word of lParam is the position of the item that opens the popup, so
          // "WM_INITMENUPOPUP 3" means the submenu at position 3 of its parent.
          out.push_back("WM_INITMENUPOPUP " + std::to_string(LOWORD(r.lParam)));
          break;
        case WM_MENUSELECT:
          // The low word of wParam is a command id for an ordinary item but a position for an item
          // that opens a popup. The message sent when the menu closes also shows up as 0.
          out.push_back("WM_MENUSELECT " + std::to_string(LOWORD(r.wParam)));
          break;
        case WM_COMMAND:
          // The high word tells the source: 0 for a menu choice, 1 for an accelerator. "WM_COMMAND
          // 20201:1" is therefore kOpen triggered from the keyboard.
          out.push_back("WM_COMMAND " + std::to_string(LOWORD(r.wParam)) + ":" + std::to_string(HIWORD(r.wParam)));
          break;
        default:
          break;
      }
    }
    return out;
  }
  HWND m_window = nullptr;
};

TEST_F(MenuTest, ItemsByPositionAndByCommand) {
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING, kOpen, u"&Open");
  AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(popup, MF_STRING | MF_CHECKED, kSave, u"&Save");
  InsertMenuW(popup, kSave, MF_BYCOMMAND | MF_STRING, kCommit, u"&Commit");  // before Save
  // Inserting at position 0 shifts the rest down. The order is now Revert, Open, separator,
  // Commit, Save, which gives the count of 5 and puts Commit at position 3 and the separator at 2.
  InsertMenuW(popup, 0, MF_BYPOSITION | MF_STRING, kRevert, u"&Revert");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"&Entry");
  EXPECT_EQ(5, GetMenuItemCount(popup));
  EXPECT_EQ(kRevert, GetMenuItemID(popup, 0));
  EXPECT_EQ(kCommit, GetMenuItemID(popup, 3));
  EXPECT_EQ(static_cast<UINT>(-1), GetMenuItemID(bar, 0)) << "a popup has no command";
  EXPECT_EQ(popup, GetSubMenu(bar, 0));
  // For an item that opens a popup, the low byte of the state holds the flags and the next byte
  // the number of items in the popup, here 5.
  EXPECT_EQ(static_cast<UINT>(MF_POPUP | (5 << 8)), GetMenuState(bar, 0, MF_BYPOSITION));
  EXPECT_EQ(static_cast<UINT>(MF_SEPARATOR), GetMenuState(popup, 2, MF_BYPOSITION));
  // Commands are found through the popups.
  EXPECT_EQ(static_cast<UINT>(MF_CHECKED), GetMenuState(bar, kSave, MF_BYCOMMAND));
  // CheckMenuItem returns the previous state, so clearing the check answers MF_CHECKED.
  EXPECT_EQ(static_cast<DWORD>(MF_CHECKED), CheckMenuItem(bar, kSave, MF_UNCHECKED));
  // EnableMenuItem also returns the state before the call: the first call finds the item enabled,
  // the second finds it grayed by the first.
  EXPECT_EQ(static_cast<BOOL>(MF_ENABLED), EnableMenuItem(bar, kOpen, MF_GRAYED));
  EXPECT_EQ(static_cast<BOOL>(MF_GRAYED), EnableMenuItem(bar, kOpen, MF_ENABLED));
  // An id that no item in the menu tree has gives -1, which cannot be confused with the unchecked
  // state, 0.
  EXPECT_EQ(static_cast<DWORD>(-1), CheckMenuItem(bar, 4242, MF_CHECKED));
  WCHAR text[32];
  // The length counts the ampersand but not the terminator: "&Commit" is 7.
  EXPECT_EQ(7, GetMenuStringW(bar, kCommit, text, 32, MF_BYCOMMAND));
  EXPECT_EQ(std::u16string(u"&Commit"), text);
  // The size passed includes the terminator, so a buffer of 4 receives "&Co" and the answer is 3.
  EXPECT_EQ(3, GetMenuStringW(bar, kCommit, text, 4, MF_BYCOMMAND));
  EXPECT_EQ(7, GetMenuStringW(bar, kCommit, nullptr, 0, MF_BYCOMMAND)) << "the length without a buffer";

  // The item is addressed through the bar but lives in the popup, so reading position 0 of the
  // popup shows that the change reached the nested menu.
  EXPECT_TRUE(ModifyMenuW(bar, kRevert, MF_BYCOMMAND | MF_STRING | MF_GRAYED, kRevert, u"Re&vert All"));
  GetMenuStringW(popup, 0, text, 32, MF_BYPOSITION);
  EXPECT_EQ(std::u16string(u"Re&vert All"), text);
  EXPECT_TRUE(SetMenuDefaultItem(popup, kOpen, FALSE));
  EXPECT_EQ(kOpen, GetMenuDefaultItem(popup, FALSE, 0));
  // With TRUE the answer is a position instead of an id. Open is at 1 because Revert was inserted
  // before it.
  EXPECT_EQ(1u, GetMenuDefaultItem(popup, TRUE, 0));

  EXPECT_TRUE(RemoveMenu(bar, 0, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(popup)) << "RemoveMenu keeps the popup";
  // RemoveMenu only detached the popup, so the same handle can be attached again for the
  // DeleteMenu half of the comparison.
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"&Entry");
  EXPECT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(popup)) << "DeleteMenu destroys it";
  SetLastError(0);
  // The popup handle is stale by now. The count fails with -1, since 0 would mean a valid but
  // empty menu.
  EXPECT_EQ(-1, GetMenuItemCount(popup));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE), GetLastError());
  // The bar's only item has been deleted, so no command can be found through it.
  EXPECT_FALSE(DeleteMenu(bar, 4242, MF_BYCOMMAND));
  DestroyMenu(bar);
}

TEST_F(MenuTest, ItemInfoReadsAndWritesFields) {
  HMENU menu = CreatePopupMenu();
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_ID | MIIM_STRING | MIIM_DATA | MIIM_STATE | MIIM_FTYPE;
  info.fType = MFT_STRING | MFT_RADIOCHECK;
  info.fState = MFS_CHECKED | MFS_DEFAULT;
  info.wID = kCommit;
  info.dwItemData = 0xFEED;
  // The structure's text pointer is not const because the same field serves as the output buffer
  // when reading. Inserting only reads it, hence the cast.
  info.dwTypeData = const_cast<LPWSTR>(u"Commit");
  ASSERT_TRUE(InsertMenuItemW(menu, 0, TRUE, &info));

  MENUITEMINFOW read{};
  read.cbSize = sizeof(read);
  // dwTypeData is still null here, so the call fills in only cch with the full length of "Commit".
  read.fMask = MIIM_STRING;
  ASSERT_TRUE(GetMenuItemInfoW(menu, kCommit, FALSE, &read));
  EXPECT_EQ(6u, read.cch) << "without a buffer the length is answered";
  WCHAR text[4];
  read.dwTypeData = text;
  // cch goes in as the buffer size including the terminator and comes back as the number of
  // characters copied: 4 in, "Com" and 3 out. It has to be set again before each read of the text.
  read.cch = 4;
  read.fMask = MIIM_STRING | MIIM_ID | MIIM_DATA | MIIM_STATE | MIIM_FTYPE;
  ASSERT_TRUE(GetMenuItemInfoW(menu, 0, TRUE, &read));
  EXPECT_EQ(std::u16string(u"Com"), text);
  EXPECT_EQ(3u, read.cch);
  EXPECT_EQ(kCommit, read.wID);
  EXPECT_EQ(0xFEEDu, read.dwItemData);
  EXPECT_EQ(static_cast<UINT>(MFS_CHECKED | MFS_DEFAULT), read.fState);
  EXPECT_TRUE(read.fType & MFT_RADIOCHECK);

  MENUITEMINFOW change{};
  change.cbSize = sizeof(change);
  // Only the state is selected, so id, text and data stay as they are. The state is replaced as a
  // whole, which is why the earlier check mark is gone afterwards.
  change.fMask = MIIM_STATE;
  change.fState = MFS_GRAYED;
  EXPECT_TRUE(SetMenuItemInfoW(menu, kCommit, FALSE, &change));
  // MFS_GRAYED can consist of more than one bit, so the masked value is compared with the whole
  // constant instead of being tested for nonzero.
  EXPECT_EQ(static_cast<UINT>(MFS_GRAYED), GetMenuState(menu, kCommit, MF_BYCOMMAND) & MFS_GRAYED);
  EXPECT_FALSE(GetMenuState(menu, kCommit, MF_BYCOMMAND) & MF_CHECKED);
  // A size that matches no form of the structure must be rejected before its fields are used.
  change.cbSize = 7;
  SetLastError(0);
  EXPECT_FALSE(SetMenuItemInfoW(menu, kCommit, FALSE, &change));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  // The menu holds a single item, so position 9 does not exist.
  EXPECT_FALSE(GetMenuItemInfoW(menu, 9, TRUE, &read));
  DestroyMenu(menu);
}

TEST_F(MenuTest, MenuFromResourceAndMenuBar) {
  HMENU bar = LoadMenuW(MenuModule(), MAKEINTRESOURCEW(500));
  ASSERT_TRUE(bar);
  SetLastError(0);
  EXPECT_EQ(nullptr, LoadMenuW(MenuModule(), MAKEINTRESOURCEW(999)));
  EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
  RECT before, after;
  // The client area is measured on both sides of SetMenu, so the height check depends on the
  // change and not on an absolute window size.
  GetClientRect(m_window, &before);
  EXPECT_TRUE(SetMenu(m_window, bar));
  GetClientRect(m_window, &after);
  EXPECT_EQ(before.bottom - GetSystemMetrics(SM_CYMENU), after.bottom) << "the menu bar takes room from the client";
  EXPECT_EQ(bar, GetMenu(m_window));
  EXPECT_EQ(
      "RecorderWindow \"Painter\" [focused]\n"
      "  MenuBar\n"
      "    \"&Entry\"\n"
      "      \"&Open\\tCtrl+O\" #20201\n"
      "      \"&Save\" #20202 [disabled]\n"
      "      -----\n"
      "      \"&Source Control\"\n"
      "        \"&Commit...\" #20210\n"
      "        \"&Revert\" #20211\n"
      "    \"&Properties\" #20220\n",
      automation::RenderUtf8(m_window));

  // Drops what attaching the menu and rendering the window logged, leaving only the pick.
  Clear();
  EXPECT_TRUE(automation::PickMenuItemByText(m_window, u"Entry/Source Control/Commit..."));
  // Entry is at bar position 0 and Source Control at position 3 of its popup, so both are selected
  // by position, while Commit is selected by its id. Both popups close before the loop ends, and
  // the command arrives only after WM_EXITMENULOOP.
  EXPECT_EQ((Seq{"WM_ENTERMENULOOP", "WM_INITMENU", "WM_MENUSELECT 0", "WM_INITMENUPOPUP 0", "WM_MENUSELECT 3",
                 "WM_INITMENUPOPUP 3", "WM_MENUSELECT 20210", "WM_UNINITMENUPOPUP", "WM_UNINITMENUPOPUP",
                 "WM_MENUSELECT 0", "WM_EXITMENULOOP", "WM_COMMAND 20210:0"}),
            MenuMessages());
  EXPECT_FALSE(automation::PickMenuItem(m_window, kSave)) << "a disabled item cannot be picked";
  // The menu bar goes with its window.
  DestroyWindow(m_window);
  EXPECT_FALSE(IsMenu(bar));
}

TEST_F(MenuTest, PopupMenuReturnsOrPostsTheChoice) {
  HMENU bar = LoadMenuW(MenuModule(), MAKEINTRESOURCEW(500));
  // The popup belongs to the loaded bar, so destroying the bar at the end of the test releases it
  // too.
  HMENU popup = GetSubMenu(bar, 0);
  struct Case {
    const char* name;
    UINT flags;
    UINT choose;  // 0: dismissed
    BOOL result;
    Seq posted;
  };
  // The four cases cross choosing or dismissing with TPM_RETURNCMD set or not. With the flag the
  // result is the id, or 0 when dismissed; without it the result is TRUE even when nothing was
  // chosen.
  const Case cases[] = {{"returned", TPM_RETURNCMD | TPM_RIGHTBUTTON, kOpen, static_cast<BOOL>(kOpen), {}},
                        {"posted", TPM_RIGHTBUTTON, kOpen, TRUE, {"WM_COMMAND 20201:0"}},
                        {"dismissed with return", TPM_RETURNCMD, 0, 0, {}},
                        {"dismissed", 0, 0, TRUE, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    BOOL result;
    {
      testkit::AutomationGuard guard;
      // The answer is set up first, because TrackPopupMenu does not return until the menu has
      // closed. The inner scope ends the guard with its case.
      guard.OnPopupMenu(c.choose);
      result = TrackPopupMenu(popup, c.flags, 100, 100, 0, m_window, nullptr);
    }
    EXPECT_EQ(c.result, result);
    Seq expected = {"WM_ENTERMENULOOP", "WM_INITMENU", "WM_INITMENUPOPUP 0"};
    // A dismissed menu never selects an item, so this entry is expected only when there is a
    // choice.
    if (c.choose) expected.push_back("WM_MENUSELECT " + std::to_string(c.choose));
    for (auto* m : {"WM_UNINITMENUPOPUP", "WM_MENUSELECT 0", "WM_EXITMENULOOP"}) expected.push_back(m);
    EXPECT_EQ(expected, MenuMessages());
    // The log is cleared before pumping, so what follows contains only messages that were waiting
    // in the queue. This separates a posted WM_COMMAND from one sent during the call.
    Clear();
    Pump();
    EXPECT_EQ(c.posted, MenuMessages()) << "TrackPopupMenu posts the command unless it is to return it";
  }
  DestroyMenu(bar);
}

TEST_F(MenuTest, PopupSubmenusOpenOnTheWayToAChoice) {
  HMENU bar = LoadMenuW(MenuModule(), MAKEINTRESOURCEW(500));
  HMENU popup = GetSubMenu(bar, 0);
  std::string shown;
  // Declared after the string that its handler writes to, so the guard is destroyed first.
  testkit::AutomationGuard guard;
  guard.On(automation::ModalKind::PopupMenu, u"", [&](const automation::Modal& menu) {
    shown = text::ToUtf8(menu.text);
    // A refused choice leaves the menu open, which lets one handler try two invalid choices before
    // the valid one.
    EXPECT_FALSE(automation::ChooseMenuItem(kSave)) << "disabled";
    EXPECT_FALSE(automation::ChooseMenuItemByText(u"Source Control")) << "a submenu is not a command";
    // The path is matched without regard to case or to the ampersands of "&Source Control" and
    // "&Revert".
    EXPECT_TRUE(automation::ChooseMenuItemByText(u"source control/revert"));
  });
  EXPECT_EQ(static_cast<BOOL>(kRevert), TrackPopupMenuEx(popup, TPM_RETURNCMD, 0, 0, m_window, nullptr));
  Seq messages = MenuMessages();
  EXPECT_NE(std::find(messages.begin(), messages.end(), "WM_INITMENUPOPUP 3"), messages.end());
  // One closing message belongs to the tracked popup and one to its submenu.
  EXPECT_EQ(2, std::count(messages.begin(), messages.end(), "WM_UNINITMENUPOPUP"));
  EXPECT_NE(shown.find("\"&Revert\" #20211"), std::string::npos) << shown;
  DestroyMenu(bar);
}

TEST_F(MenuTest, UnansweredPopupMenusCloseAtOnce) {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, kOpen, u"Open");
  {
    // Nobody watches: nobody can choose, so the menu is dismissed rather than left waiting.
    testkit::UnwatchedModals unwatched;
    EXPECT_EQ(0, TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, m_window, nullptr));
  }
  // The guard has no handler for popup menus, so it reports the menu as a test failure. That
  // failure is the expected result here, so the guard has to live inside the checked statement.
  EXPECT_NONFATAL_FAILURE(
      {
        testkit::AutomationGuard guard;
        TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, m_window, nullptr);
      },
      "Unexpected popup menu");
  SetLastError(0);
  // Without TPM_RETURNCMD a dismissed menu returns TRUE, so FALSE here stands for the invalid
  // handle.
  EXPECT_FALSE(TrackPopupMenu(reinterpret_cast<HMENU>(0x123), 0, 0, 0, 0, m_window, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE), GetLastError());
  DestroyMenu(menu);
}

TEST_F(MenuTest, OwnerDrawnMenuItemsAreMeasuredAndDrawn) {
  HMENU menu = CreatePopupMenu();
  // For an owner-drawn item the last argument is not text but a value handed back as itemData, so
  // it is never dereferenced.
  AppendMenuW(menu, MF_OWNERDRAW, kOpen, reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(0xDA7A)));
  std::vector<std::string> seen;
  // The hook only observes: returning false lets default processing go on for every message.
  SetHook([&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT*) {
    if (m == WM_MEASUREITEM) {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      EXPECT_EQ(0u, w) << "menus measure with control id 0";
      seen.push_back("measure " + std::to_string(mi->CtlType) + " " + std::to_string(mi->itemData));
    }
    if (m == WM_DRAWITEM) seen.push_back("draw " + std::to_string(reinterpret_cast<DRAWITEMSTRUCT*>(l)->itemID));
    return false;
  });
  testkit::AutomationGuard guard;
  guard.On(automation::ModalKind::PopupMenu, u"", [](const automation::Modal& menu) {
    // Choosing closes the menu, so the paint has to be pumped first or no WM_DRAWITEM would be
    // recorded.
    automation::PumpMessages();  // the menu window paints
    automation::ChooseMenuItem(kOpen);
  });
  EXPECT_EQ(static_cast<BOOL>(kOpen), TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, m_window, nullptr));
  // CtlType 1 is ODT_MENU and 0xDA7A prints as 55930, so the first entry reads "measure 1 55930".
  EXPECT_EQ((Seq{"measure 1 " + std::to_string(0xDA7A), "draw " + std::to_string(kOpen)}), seen);
  DestroyMenu(menu);
}

TEST_F(MenuTest, AcceleratorsSendCommandsOfEnabledItems) {
  HACCEL table = LoadAcceleratorsW(MenuModule(), MAKEINTRESOURCEW(501));
  ASSERT_TRUE(table);
  // Loading the same resource twice answers the same handle.
  EXPECT_EQ(table, LoadAcceleratorsW(MenuModule(), MAKEINTRESOURCEW(501)));
  // The menu must be attached before translating, because the state of its items decides whether a
  // command is sent. The window then owns it and destroys it with itself.
  SetMenu(m_window, LoadMenuW(MenuModule(), MAKEINTRESOURCEW(500)));
  BYTE keys[256] = {};
  struct Case {
    const char* name;
    UINT key;
    bool control;
    int translated;
    Seq messages;
  };
  // The translated column says whether the key was consumed, not whether a command followed:
  // Ctrl+S returns 1 although the grayed item yields no WM_COMMAND. The menu is initialized before
  // that decision, so the application can update its items first.
  const Case cases[] = {
      {"Ctrl+O", 'O', true, 1, {"WM_INITMENU", "WM_INITMENUPOPUP 0", "WM_COMMAND 20201:1"}},
      {"disabled Ctrl+S", 'S', true, 1, {"WM_INITMENU", "WM_INITMENUPOPUP 0"}},
      {"F5 in a submenu", VK_F5, false, 1, {"WM_INITMENU", "WM_INITMENUPOPUP 3", "WM_COMMAND 20210:1"}},
      {"O alone", 'O', false, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The high bit of a key's byte means that the key is down.
    keys[VK_CONTROL] = c.control ? 0x80 : 0;
    SetKeyboardState(keys);
    Clear();
    MSG msg{m_window, WM_KEYDOWN, c.key, 1, 0, {}};
    EXPECT_EQ(c.translated, TranslateAcceleratorW(m_window, table, &msg));
    EXPECT_EQ(c.messages, MenuMessages());
  }
  // Keyboard state outlives this test on the thread, so the control key is released again.
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  SetLastError(0);
  MSG msg{m_window, WM_KEYDOWN, 'O', 1, 0, {}};
  EXPECT_EQ(0, TranslateAcceleratorW(m_window, reinterpret_cast<HACCEL>(0x99), &msg));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_ACCEL_HANDLE), GetLastError());
  ACCEL made[] = {{FVIRTKEY, VK_DELETE, 7}};
  HACCEL own = CreateAcceleratorTableW(made, 1);
  ACCEL copy[2];
  // The result is the number of entries copied, limited by the table's 1 and not by the room for
  // 2.
  EXPECT_EQ(1, CopyAcceleratorTableW(own, copy, 2));
  EXPECT_EQ(7, copy[0].cmd);
  EXPECT_TRUE(DestroyAcceleratorTable(own));
  // After destruction the handle refers to no table, so even a request for the size answers 0.
  EXPECT_EQ(0, CopyAcceleratorTableW(own, nullptr, 0));
}

}  // namespace
