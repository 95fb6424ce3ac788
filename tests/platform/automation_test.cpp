// Automation: finding windows, acting only on what a person could reach, handler order and rendering.
#include <windows.h>
#include <automation.h>

#include "message_recorder.h"

namespace {

// Drives the automation calls against real windows and checks both what they return and what the
// windows then receive. Recorder::Create makes the windows, and SetHook puts a lambda in front of
// their messages: true means the lambda has answered, false lets normal handling go on. Lookups
// and refusals are checked by return value, modal handlers through a real message box, and
// simulated input by the order, position and key state seen in the hook. Hooks and handlers
// capture locals by reference, so they must not outlive the test that sets them.
class AutomationTest : public recorder::Recorder {};

TEST_F(AutomationTest, FindsWindowsByCaptionTextClassAndId) {
  // The ampersand marks the access key and is no part of the text to match: "library painter" must
  // find "Library &Painter", whatever the case.
  HWND top = Create(WS_POPUP | WS_VISIBLE, nullptr, 0, u"Library &Painter");
  HWND hidden = Create(WS_POPUP, nullptr, 0, u"Hidden");
  HWND group = CreateWindowExW(0, u"Button", u"&Options", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 0, 50, 50, top,
                               reinterpret_cast<HMENU>(1), nullptr, nullptr);
  // A child of the group box rather than of top, so a search that looked at direct children alone
  // would miss it.
  HWND nested = CreateWindowExW(0, u"Button", u"&Refresh", WS_CHILD | WS_VISIBLE, 0, 0, 50, 14, group,
                                reinterpret_cast<HMENU>(2), nullptr, nullptr);
  HWND second = CreateWindowExW(0, u"Button", u"Re&fresh", WS_CHILD | WS_VISIBLE, 0, 0, 50, 14, top,
                                reinterpret_cast<HMENU>(3), nullptr, nullptr);
  EXPECT_EQ(top, automation::FindTopLevel(u"library painter"));
  EXPECT_EQ(nullptr, automation::FindTopLevel(u"Hidden")) << "only what can be seen";
  EXPECT_EQ(nested, automation::FindControl(top, 2)) << "descendants at any depth";
  // "&Refresh" and "Re&fresh" both read as "refresh" once the ampersand is gone; the nested button
  // is the one expected.
  EXPECT_EQ(nested, automation::FindControlByText(top, u"refresh"));
  // The group box is of class Button too, so three descendants match and this pins down which of
  // them index 2 picks.
  EXPECT_EQ(second, automation::FindControlByClass(top, u"button", 2));
  EXPECT_EQ(nullptr, automation::FindControlByText(top, u"refresh", u"Static"));
  auto tops = automation::TopLevelWindows();
  // Looks for membership instead of comparing the whole list, so other top-level windows do not
  // matter.
  EXPECT_NE(std::find(tops.begin(), tops.end(), top), tops.end());
  EXPECT_EQ(std::find(tops.begin(), tops.end(), hidden), tops.end());
}

TEST_F(AutomationTest, ActionsNeedAReachableControl) {
  HWND top = Create(WS_POPUP | WS_VISIBLE);
  HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 14, top, reinterpret_cast<HMENU>(1),
                              nullptr, nullptr);
  // Differs from edit in lacking WS_VISIBLE, so visibility accounts for the refusal below.
  HWND hiddenEdit = CreateWindowExW(0, u"Edit", u"", WS_CHILD, 0, 0, 50, 14, top, reinterpret_cast<HMENU>(2),
                                    nullptr, nullptr);
  EXPECT_TRUE(automation::Type(edit, u"ok"));
  EXPECT_FALSE(automation::Type(hiddenEdit, u"no"));
  // Disables the parent alone; edit's own style stays enabled, so Type has to look at the
  // ancestors as well.
  EnableWindow(top, FALSE);
  EXPECT_FALSE(automation::Type(edit, u"no")) << "a disabled parent blocks its children";
  EXPECT_FALSE(automation::Click(reinterpret_cast<HWND>(0x4321)));
  EXPECT_FALSE(automation::SelectRow(edit, 0)) << "disabled";
  EnableWindow(top, TRUE);
  // Reads back "ok" to prove that the refused calls changed nothing: had the second Type gone
  // through, its "no" would show here.
  WCHAR text[8];
  GetWindowTextW(edit, text, 8);
  EXPECT_EQ(std::u16string(u"ok"), text);
  EXPECT_TRUE(automation::ReplaceText(edit, u""));
  EXPECT_EQ(0, GetWindowTextLengthW(edit));
}

TEST_F(AutomationTest, NewestHandlerIsAskedFirst) {
  std::vector<int> asked;
  // MessageBoxW blocks until the box is dismissed, so the handlers are registered first and one of
  // them has to press OK.
  int older = automation::AddModalHandler([&](const automation::Modal& m) {
    asked.push_back(1);
    automation::Click(GetDlgItem(m.window, IDOK));
    return true;
  });
  // Returning false passes the box to the next older handler, which gives the order 2, 1.
  int newer = automation::AddModalHandler([&](const automation::Modal&) {
    asked.push_back(2);
    return false;  // not this one's
  });
  EXPECT_EQ(IDOK, MessageBoxW(nullptr, u"Done.", u"Build", MB_OK));
  EXPECT_EQ((std::vector<int>{2, 1}), asked);
  // Both handlers refer to the local vector, so they are removed before it goes out of scope.
  automation::RemoveModalHandler(newer);
  automation::RemoveModalHandler(older);
}

TEST(ModalTextTest, TextGivenLaterIsMadeOnceWhenFirstReadAndReadsAsAString) {
  int made = 0;
  platform::ModalText text;
  // Stores the function without calling it; made counts the calls.
  text.Later([&made] {
    ++made;
    return std::u16string(u"Dialog \"Export\"\n  Button #1 \"OK\"\n");
  });
  EXPECT_EQ(0, made) << "nothing read it yet";
  // The first read runs the function, and the reads after it use the kept text, so made stays at
  // 1.
  EXPECT_NE(std::u16string::npos, text.find(u"Button #1"));
  EXPECT_FALSE(text.empty());
  const std::u16string copied = text;
  EXPECT_TRUE(text == copied);
  EXPECT_EQ(u"Caption: " + copied, u"Caption: " + text);
  EXPECT_EQ(1, made) << "made once";

  // This function is replaced by the assignment below before anything reads the text, so it must
  // not run.
  text.Later([&made] {
    ++made;
    return std::u16string(u"never");
  });
  text = std::u16string(u"Done.");
  EXPECT_TRUE(text == u"Done.");
  EXPECT_EQ(1, made) << "a text given since replaces one not yet made";
}

TEST_F(AutomationTest, CloseActsAsTheCloseBox) {
  HWND window = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // Answering WM_CLOSE here keeps it from the default handling, which would destroy the window.
  SetHook([](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_CLOSE) return false;
    *r = 0;  // refuses to close
    return true;
  });
  // True reports that the request was made, not that the window has gone.
  EXPECT_TRUE(automation::Close(window));
  EXPECT_TRUE(IsWindow(window)) << "the window decides";
  SetHook(nullptr);
  automation::Close(window);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ("(no window)\n", automation::RenderUtf8(window));
}

}  // namespace

namespace {

// A person's input comes through the queue: behind what was posted before it, with the pointer's position as the
// message's position, the keys' state as of each message, and the characters TranslateMessage makes.
TEST_F(AutomationTest, InputGoesThroughTheQueueAsAPersonsDoes) {
  HWND top = Create(WS_POPUP | WS_VISIBLE);
  SetWindowPos(top, nullptr, 100, 50, 200, 100, SWP_NOZORDER);
  HWND target = Create(WS_CHILD | WS_VISIBLE, top, 7);
  // Gives the click its expected point, the centre of the child in screen coordinates: 100 + 10 +
  // 40/2 = 130 across and 50 + 20 + 30/2 = 85 down.
  SetWindowPos(target, nullptr, 10, 20, 40, 30, SWP_NOZORDER);
  std::vector<std::string> seen;
  // The high bit of GetKeyState means held down, as of the message being handled rather than at
  // this instant.
  auto down = [](int key) { return (GetKeyState(key) & 0x8000) ? "+" : "-"; };
  SetHook([&](HWND w, UINT m, WPARAM wp, LPARAM, LRESULT*) {
    if (w != target) return false;
    DWORD pos = GetMessagePos();
    std::string name = recorder::NameOf(m);
    if (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP)
      seen.push_back(name + " at " + std::to_string(LOWORD(pos)) + "," + std::to_string(HIWORD(pos)) + " button" +
                     down(VK_LBUTTON) + " shift" + down(VK_SHIFT));
    else if (m == WM_KEYDOWN || m == WM_KEYUP)
      seen.push_back(name + " " + std::to_string(wp) + " key" + down(static_cast<int>(wp)) + " shift" +
                     down(VK_SHIFT));
    else if (m == WM_CHAR)
      seen.push_back(name + " " + std::string(1, static_cast<char>(wp)));
    else if (m == WM_USER)
      seen.push_back("posted before");
    return false;
  });
  // Still waiting in the queue when Click starts, so it must be seen before the button messages.
  PostMessageW(target, WM_USER, 0, 0);
  ASSERT_TRUE(automation::Click(target));
  EXPECT_EQ((std::vector<std::string>{"posted before", "WM_LBUTTONDOWN at 130,85 button+ shift-",
                                      "WM_LBUTTONUP at 130,85 button- shift-"}),
            seen);
  seen.clear();
  ASSERT_TRUE(automation::Type(target, u"a."));
  EXPECT_EQ((std::vector<std::string>{"WM_KEYDOWN 231 key- shift-", "WM_CHAR a", "WM_KEYUP 231 key- shift-",
                                      "WM_KEYDOWN 231 key- shift-", "WM_CHAR .", "WM_KEYUP 231 key- shift-"}),
            seen)
      << "typed characters are packet keys, as an input method sends them";
  seen.clear();
  // The second argument holds shift: it shows in the state of both messages, while no key message
  // for shift itself is expected at the target.
  ASSERT_TRUE(automation::PressKey(VK_DOWN, true));
  EXPECT_EQ((std::vector<std::string>{"WM_KEYDOWN 40 key+ shift+", "WM_KEYUP 40 key- shift+"}), seen);
  seen.clear();
  // Without shift the Q key makes a lower-case q; the arrow key above made no character.
  ASSERT_TRUE(automation::PressKey('Q'));
  EXPECT_EQ((std::vector<std::string>{"WM_KEYDOWN 81 key+ shift-", "WM_CHAR q", "WM_KEYUP 81 key- shift-"}), seen);
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000) << "nothing stays held";
}

}  // namespace
