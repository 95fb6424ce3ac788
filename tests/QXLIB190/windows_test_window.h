// windows_test_window.h - a QXWnd that records what reaches it, with a log that outlives the object.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/windows/qx_wnd.h"

namespace windowstest {

// The instance under which the test classes are registered.
inline HINSTANCE Instance() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x5900)); }
inline constexpr const WCHAR* kClass = u"QXWndTestClass";

// Registers the test class once per process.
inline void RegisterTestClass() {
  static const HRESULT registered = QXWnd::RegisterClass(kClass, CS_DBLCLKS, Instance(), nullptr, nullptr,
                                                         COLOR_WINDOW, 0, sizeof(void*));
  ASSERT_EQ(S_OK, registered);
}

struct WndLog {
  std::vector<UINT> messages;   // what WindowProc saw, in order
  std::vector<UINT> reflected;  // what OnReflectedMessage was asked
  int attached = 0;
  HWND attachedWindow = nullptr;
  int finals = 0;
  int deleted = 0;
};

class TestWnd : public QXWnd {
 public:
  // Answers a message itself when it returns true with *result set.
  using Handler = std::function<bool(TestWnd* self, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)>;

  explicit TestWnd(WndLog* log) : m_log(log) {}
  ~TestWnd() override { m_log->deleted++; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    m_log->messages.push_back(message);
    LRESULT result = 0;
    if (handler && handler(this, message, wParam, lParam, &result)) return result;
    return QXWnd::WindowProc(message, wParam, lParam);
  }
  BOOL OnReflectedMessage(UINT message, WPARAM, LPARAM, LRESULT* result) override {
    m_log->reflected.push_back(message);
    if (!answersReflected) return FALSE;
    *result = reflectedResult;
    return TRUE;
  }
  LONG OnAttach() override {
    m_log->attached++;
    m_log->attachedWindow = Window();
    return 0;
  }
  LONG OnFinalMessage() override {
    m_log->finals++;
    return QXWnd::OnFinalMessage();
  }

  Handler handler;
  bool answersReflected = false;
  LRESULT reflectedResult = 0;

 private:
  WndLog* m_log;
};

}  // namespace windowstest
