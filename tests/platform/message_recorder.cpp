// message_recorder.cpp - the recording window class shared by the window, message and dialog tests.
#include "message_recorder.h"

#include <map>

namespace recorder {
namespace {

// Records each message that reaches a window of the recorder class and lets a test read the log
// back as names. The window procedure has no link to the test fixture, so both meet in one
// process-wide state holding log, window tags and hook. A message is logged first, then offered to
// the hook, and goes to default processing only if the hook declines it. SetUp and TearDown both
// replace the state, so nothing carries over between tests.
struct State {
  std::vector<Received> log;
  std::map<HWND, std::string> tags;
  Hook hook;
};

// The state is built on first use. It has no lock, so recorder windows and their fixture are meant
// to stay on one thread.
State& Current() {
  static State state;
  return state;
}

LRESULT CALLBACK RecorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& state = Current();
  // Logging comes before handling, so messages sent while this one is processed appear after it,
  // in the order they began.
  state.log.push_back({hwnd, message, wParam, lParam});
  LRESULT result = 0;
  // The result counts only when the hook returns true; otherwise whatever it wrote there is
  // ignored.
  if (state.hook && state.hook(hwnd, message, wParam, lParam, &result)) return result;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

std::string NameOf(UINT message) {
  static const std::map<UINT, const char*> kNames = {
      {WM_CREATE, "WM_CREATE"},
      {WM_DESTROY, "WM_DESTROY"},
      {WM_MOVE, "WM_MOVE"},
      {WM_SIZE, "WM_SIZE"},
      {WM_ACTIVATE, "WM_ACTIVATE"},
      {WM_SETFOCUS, "WM_SETFOCUS"},
      {WM_KILLFOCUS, "WM_KILLFOCUS"},
      {WM_ENABLE, "WM_ENABLE"},
      {WM_SETTEXT, "WM_SETTEXT"},
      {WM_GETTEXT, "WM_GETTEXT"},
      {WM_PAINT, "WM_PAINT"},
      {WM_CLOSE, "WM_CLOSE"},
      {WM_ERASEBKGND, "WM_ERASEBKGND"},
      {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
      {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
      {WM_CANCELMODE, "WM_CANCELMODE"},
      {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
      {WM_NEXTDLGCTL, "WM_NEXTDLGCTL"},
      {WM_DRAWITEM, "WM_DRAWITEM"},
      {WM_MEASUREITEM, "WM_MEASUREITEM"},
      {WM_DELETEITEM, "WM_DELETEITEM"},
      {WM_SETFONT, "WM_SETFONT"},
      {WM_COMPAREITEM, "WM_COMPAREITEM"},
      {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
      {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
      {WM_NOTIFY, "WM_NOTIFY"},
      {WM_STYLECHANGING, "WM_STYLECHANGING"},
      {WM_STYLECHANGED, "WM_STYLECHANGED"},
      {WM_NCCREATE, "WM_NCCREATE"},
      {WM_NCDESTROY, "WM_NCDESTROY"},
      {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
      {WM_NCACTIVATE, "WM_NCACTIVATE"},
      {WM_GETDLGCODE, "WM_GETDLGCODE"},
      {WM_KEYDOWN, "WM_KEYDOWN"},
      {WM_KEYUP, "WM_KEYUP"},
      {WM_CHAR, "WM_CHAR"},
      {WM_INITDIALOG, "WM_INITDIALOG"},
      {WM_COMMAND, "WM_COMMAND"},
      {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
      {WM_TIMER, "WM_TIMER"},
      {WM_INITMENU, "WM_INITMENU"},
      {WM_INITMENUPOPUP, "WM_INITMENUPOPUP"},
      {WM_MENUSELECT, "WM_MENUSELECT"},
      {WM_ENTERIDLE, "WM_ENTERIDLE"},
      {WM_UNINITMENUPOPUP, "WM_UNINITMENUPOPUP"},
      {WM_CTLCOLOREDIT, "WM_CTLCOLOREDIT"},
      {WM_CTLCOLORLISTBOX, "WM_CTLCOLORLISTBOX"},
      {WM_CTLCOLORBTN, "WM_CTLCOLORBTN"},
      {WM_CTLCOLORDLG, "WM_CTLCOLORDLG"},
      {WM_CTLCOLORSTATIC, "WM_CTLCOLORSTATIC"},
      {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
      {WM_LBUTTONUP, "WM_LBUTTONUP"},
      {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
      {WM_ENTERMENULOOP, "WM_ENTERMENULOOP"},
      {WM_EXITMENULOOP, "WM_EXITMENULOOP"},
      {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
      {WM_CONTEXTMENU, "WM_CONTEXTMENU"},
      {WM_USER, "WM_USER"},
  };
  auto it = kNames.find(message);
  if (it != kNames.end()) return it->second;
  char buffer[32];
  // Messages without an entry show as at least four hex digits: WM_USER + 1 becomes "0x0401".
  std::snprintf(buffer, sizeof buffer, "0x%04X", message);
  return buffer;
}

void Recorder::SetUp() {
  Current() = State{};
  WNDCLASSW wc{};
  wc.lpfnWndProc = RecorderProc;
  wc.lpszClassName = kClass;
  // A system colour index plus one is accepted in place of a brush handle; the addition keeps
  // index 0 distinct from null.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.style = CS_DBLCLKS;
  wc.cbWndExtra = 16;
  RegisterClassW(&wc);  // already there when tests share a process
}

void Recorder::TearDown() {
  // A hook usually captures locals of the test body, which are gone by now. It must be dropped
  // before the windows below are destroyed, since their last messages still pass through the
  // procedure.
  Current().hook = nullptr;
  std::vector<HWND> leftovers;
  // Handles are collected first and destroyed afterwards, so the set of windows does not change
  // during the enumeration.
  EnumThreadWindows(platform::CurrentThreadId(), [](HWND w, LPARAM out) {
    reinterpret_cast<std::vector<HWND>*>(out)->push_back(w);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&leftovers));
  for (HWND w : leftovers) DestroyWindow(w);
  // Drains what the destruction left in the queue, so the next test on this thread does not
  // receive it.
  Pump();
  Current() = State{};
}

// Keeps arrival order and repeats; only messages of the given window count.
std::vector<std::string> Recorder::Names(HWND window, const std::vector<UINT>& skip) const {
  std::vector<std::string> names;
  for (auto& r : Current().log)
    if (r.hwnd == window && std::find(skip.begin(), skip.end(), r.message) == skip.end())
      names.push_back(NameOf(r.message));
  return names;
}

std::vector<std::string> Recorder::NamesTagged(const std::vector<UINT>& only) const {
  std::vector<std::string> names;
  auto& state = Current();
  for (auto& r : state.log) {
    // Here the list selects messages instead of excluding them, and all windows are covered. An
    // untagged window appears as "@?", so it still shows up in a failed comparison.
    if (std::find(only.begin(), only.end(), r.message) == only.end()) continue;
    auto tag = state.tags.find(r.hwnd);
    names.push_back(NameOf(r.message) + "@" + (tag == state.tags.end() ? std::string("?") : tag->second));
  }
  return names;
}

void Recorder::Tag(HWND window, std::string tag) { Current().tags[window] = std::move(tag); }
// Only the log is emptied; tags and hook stay in force.
void Recorder::Clear() { Current().log.clear(); }
const std::vector<Received>& Recorder::Log() const { return Current().log; }
void Recorder::SetHook(Hook hook) { Current().hook = std::move(hook); }

// The id travels in the menu parameter, which a child window takes as its control id. With the
// default of 0 a top-level window gets no menu.
HWND Recorder::Create(DWORD style, HWND parent, int id, const char16_t* text, DWORD exStyle) {
  return CreateWindowExW(exStyle, kClass, text, style, 10, 20, 200, 100, parent,
                         reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

void Recorder::Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // A quit message is swallowed and the loop goes on, so messages behind it are still delivered.
    if (msg.message == WM_QUIT) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The list is a local static, so the returned reference stays valid and can serve as the default
// argument of Names.
const std::vector<UINT>& Recorder::DefaultSkip() {
  static const std::vector<UINT> skip = {WM_GETTEXT, WM_NCHITTEST, WM_SETCURSOR, WM_GETICON, WM_NOTIFYFORMAT};
  return skip;
}

}  // namespace recorder
