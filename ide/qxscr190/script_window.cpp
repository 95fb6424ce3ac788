// script_window.cpp - script windows: a frame with a File menu and one edit that fills it.
#include "script_window.h"

#include "script_source.h"

#include <mutex>
#include <vector>

namespace qxscr {
namespace {

// Keeps a shared list that ties each script window to the library, object and letter its text came
// from. OpenScriptWindow builds menu, frame and edit first and adds the list entry last; the
// window procedure looks the entry up to save or close, and removes it on WM_NCDESTROY. A save
// passes the edit's text to SaveAndCompile, and the edit's modified flag decides whether closing
// asks first. One mutex guards the list and is held just for a lookup or a change.
constexpr char16_t kScriptWindowClass[] = u"QXSCR190Script";
constexpr int kScriptEditId = 100;
constexpr UINT kSaveCommand = 101;

struct OpenScript {
  HWND window;
  std::u16string library;
  std::u16string object;
  char16_t letter;
};

struct OpenScripts {
  std::mutex mutex;
  std::vector<OpenScript> windows;
};

OpenScripts& Scripts() {
  static OpenScripts scripts;
  return scripts;
}

// A window that was never listed is no error: when the edit cannot be made, OpenScriptWindow
// destroys the frame before its entry exists.
void ForgetScriptWindow(HWND window) {
  OpenScripts& scripts = Scripts();
  std::lock_guard lock(scripts.mutex);
  std::erase_if(scripts.windows, [window](const OpenScript& open) { return open.window == window; });
}

// Hands out a copy, so the lock is free again before the caller shows a message box or compiles.
// On false, out is untouched.
bool FindOpenScript(HWND window, OpenScript* out) {
  OpenScripts& scripts = Scripts();
  std::lock_guard lock(scripts.mutex);
  for (const OpenScript& open : scripts.windows)
    if (open.window == window) {
      *out = open;
      return true;
    }
  return false;
}

// Saves the edit's text into the library and compiles it; what the compiler says wrong is shown. False when
// the text was not saved.
bool SaveScript(HWND window) {
  OpenScript open{};
  HWND edit = GetDlgItem(window, kScriptEditId);
  if (!edit || !FindOpenScript(window, &open)) return false;
  // The extra unit is for the terminator GetWindowTextW writes; its return value leaves that out,
  // so a text of 5 units needs a buffer of 6 and is cut back to 5.
  std::u16string text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
  SaveResult result = SaveAndCompile(open.library, open.object, open.letter, text);
  if (result.saved) {
    // Clearing the flag lets MayClose pass without a question. After a failed save it stays set,
    // so closing asks again.
    SendMessageW(edit, EM_SETMODIFY, FALSE, 0);
    return true;
  }
  std::u16string message = open.object + u" was not saved:\r\n" + result.errors;
  MessageBoxW(window, message.c_str(), u"Compile Errors", MB_OK | MB_ICONSTOP);
  return false;
}

// Whether the window may close: an edit not saved is saved, dropped or kept as the user answers.
bool MayClose(HWND window) {
  OpenScript open{};
  HWND edit = GetDlgItem(window, kScriptEditId);
  if (!edit || !SendMessageW(edit, EM_GETMODIFY, 0, 0) || !FindOpenScript(window, &open)) return true;
  std::u16string question = u"Save changes to " + open.object + u"?";
  switch (MessageBoxW(window, question.c_str(), u"Script", MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      // A failed save keeps the window open, so the edited text is not lost.
      return SaveScript(window);
    case IDNO:
      return true;
    // Cancel lands here, and so does a message box that could not be shown, which returns 0.
    default:
      return false;
  }
}

LRESULT CALLBACK ScriptWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // The edit's own notifications arrive as WM_COMMAND too, with kScriptEditId in the low word,
      // and go on to the default procedure.
      if (LOWORD(wParam) == kSaveCommand) {
        SaveScript(window);
        return 0;
      }
      break;
    case WM_CLOSE:
      // DefWindowProcW would destroy the window on WM_CLOSE without asking, so this case returns 0
      // itself.
      if (MayClose(window)) DestroyWindow(window);
      return 0;
    case WM_SIZE:
      // The edit is a child made after the frame, so it can still be missing when a size message
      // arrives.
      if (HWND edit = GetDlgItem(window, kScriptEditId)) MoveWindow(edit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_SETFOCUS:
      if (HWND edit = GetDlgItem(window, kScriptEditId)) SetFocus(edit);
      return 0;
    case WM_NCDESTROY:
      // This is the last message a window gets, so the handle leaves the list before the system
      // can reuse it.
      ForgetScriptWindow(window);
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HINSTANCE ScriptModule() { return platform::ModuleOf(reinterpret_cast<const void*>(&ScriptWindowProc)); }

bool RegisterScriptWindowClass() {
  // Registration runs once, and a failure is remembered as well: later calls return false without
  // another try.
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ScriptWindowProc;
    windowClass.hInstance = ScriptModule();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kScriptWindowClass;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

}  // namespace

HWND FindScriptWindow(const std::u16string& library, const std::u16string& object) {
  OpenScripts& scripts = Scripts();
  std::lock_guard lock(scripts.mutex);
  for (const OpenScript& open : scripts.windows)
    if (text::EqualNoCase(open.library, library) && text::EqualNoCase(open.object, object)) return open.window;
  return nullptr;
}

// Does not look for a window already open on the object; FindScriptWindow does that, and must be
// asked first to keep one window per object.
HWND OpenScriptWindow(HWND owner, const std::u16string& library, const std::u16string& object, char16_t letter,
                      const std::u16string& text) {
  if (!RegisterScriptWindowClass()) return nullptr;
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  if (!bar || !file || !AppendMenuW(file, MF_STRING, kSaveCommand, u"&Save") ||
      !AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File")) {
    // Here the popup is not yet part of the bar, so both are destroyed. The error is saved first
    // because the cleanup calls may change it.
    DWORD error = GetLastError();
    if (file) DestroyMenu(file);
    if (bar) DestroyMenu(bar);
    SetLastError(error);
    return nullptr;
  }
  std::u16string title = object + u" (" + library + u")";
  HWND window = CreateWindowExW(0, kScriptWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 640, 480, owner, bar, ScriptModule(), nullptr);
  if (!window) {
    DWORD error = GetLastError();
    // The popup now belongs to the bar and goes with it. The bar itself would belong to the window
    // only if that had been created.
    DestroyMenu(bar);
    SetLastError(error);
    return nullptr;
  }
  RECT client{};
  GetClientRect(window, &client);
  HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, u"Edit", u"",
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_WANTRETURN |
                                  ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                              0, 0, client.right, client.bottom, window,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kScriptEditId)), ScriptModule(), nullptr);
  if (!edit) {
    DWORD error = GetLastError();
    DestroyWindow(window);
    SetLastError(error);
    return nullptr;
  }
  SetWindowTextW(edit, text.c_str());
  {
    // The block releases the lock before ShowWindow, which sends messages to the window procedure;
    // ForgetScriptWindow takes the same mutex, and it is not recursive.
    OpenScripts& scripts = Scripts();
    std::lock_guard lock(scripts.mutex);
    scripts.windows.push_back({window, library, object, letter});
  }
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  return window;
}

size_t OpenScriptWindowCount() {
  OpenScripts& scripts = Scripts();
  std::lock_guard lock(scripts.mutex);
  return scripts.windows.size();
}

}  // namespace qxscr
