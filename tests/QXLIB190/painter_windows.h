// painter_windows.h - a painter window with its owner child, recording the commands that reach the painter, for
// the tests of the painter's options and library maintenance.
#pragma once

#include <automation.h>
#include <windows.h>

#include <vector>

namespace paintertest {

struct CommandSeen {
  WPARAM wParam;
  LPARAM lParam;
};

// The painter's window records every WM_COMMAND, sent or posted (posted ones once messages are pumped).
class PainterWindows {
 public:
  PainterWindows() {
    static const ATOM registered = [] {
      WNDCLASSW windowClass{};
      windowClass.lpfnWndProc = Procedure;
      windowClass.lpszClassName = u"PainterTestWindow";
      return RegisterClassW(&windowClass);
    }();
    (void)registered;
    m_painter = CreateWindowExW(0, u"PainterTestWindow", u"Library", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
    SetWindowLongPtrW(m_painter, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&m_commands));
    m_owner = CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 100, 100, m_painter, nullptr, nullptr, nullptr);
  }
  ~PainterWindows() { DestroyWindow(m_painter); }
  PainterWindows(const PainterWindows&) = delete;
  PainterWindows& operator=(const PainterWindows&) = delete;

  HWND Owner() const { return m_owner; }
  HWND Painter() const { return m_painter; }
  // The commands seen since the last call, after the posted ones arrived.
  std::vector<CommandSeen> TakeCommands() {
    automation::PumpMessages();
    std::vector<CommandSeen> seen;
    seen.swap(m_commands);
    return seen;
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* commands = reinterpret_cast<std::vector<CommandSeen>*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_COMMAND && commands) commands->push_back({wParam, lParam});
    return DefWindowProcW(window, message, wParam, lParam);
  }

  std::vector<CommandSeen> m_commands;
  HWND m_painter = nullptr;
  HWND m_owner = nullptr;
};

}  // namespace paintertest
