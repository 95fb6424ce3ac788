// script_window.cpp - read-only script windows: a frame with one read-only edit that fills it.
#include "script_window.h"

#include <mutex>
#include <vector>

namespace qxscr {
namespace {

constexpr char16_t kScriptWindowClass[] = u"QXSCR190Script";
constexpr int kScriptEditId = 100;

struct OpenScript {
  HWND window;
  std::u16string library;
  std::u16string object;
};

struct OpenScripts {
  std::mutex mutex;
  std::vector<OpenScript> windows;
};

OpenScripts& Scripts() {
  static OpenScripts scripts;
  return scripts;
}

void ForgetScriptWindow(HWND window) {
  OpenScripts& scripts = Scripts();
  std::lock_guard lock(scripts.mutex);
  std::erase_if(scripts.windows, [window](const OpenScript& open) { return open.window == window; });
}

LRESULT CALLBACK ScriptWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (HWND edit = GetDlgItem(window, kScriptEditId)) MoveWindow(edit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_SETFOCUS:
      if (HWND edit = GetDlgItem(window, kScriptEditId)) SetFocus(edit);
      return 0;
    case WM_NCDESTROY:
      ForgetScriptWindow(window);
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HINSTANCE ScriptModule() { return platform::ModuleOf(reinterpret_cast<const void*>(&ScriptWindowProc)); }

bool RegisterScriptWindowClass() {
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

HWND OpenScriptWindow(HWND owner, const std::u16string& library, const std::u16string& object,
                      const std::u16string& text) {
  if (!RegisterScriptWindowClass()) return nullptr;
  std::u16string title = object + u" (" + library + u")";
  HWND window = CreateWindowExW(0, kScriptWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 640, 480, owner, nullptr, ScriptModule(), nullptr);
  if (!window) return nullptr;
  RECT client{};
  GetClientRect(window, &client);
  HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, u"Edit", u"",
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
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
    OpenScripts& scripts = Scripts();
    std::lock_guard lock(scripts.mutex);
    scripts.windows.push_back({window, library, object});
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
