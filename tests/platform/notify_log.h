// notify_log.h - a parent window that records the WM_NOTIFY codes its common controls send, with the details
// that tell them apart, and answers them as a test asks.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "message_recorder.h"

namespace notifylog {

// "TVN_SELCHANGING", "NM_CLICK"...; unknown codes as numbers.
std::string CodeName(UINT code);

class NotifyTest : public recorder::Recorder {
 protected:
  using Responder = std::function<LRESULT(NMHDR*)>;

  void SetUp() override;
  // A visible top-level parent for the controls of a test.
  HWND Parent() const { return m_parent; }
  // The notifications seen since the last Clear, each as the code name and what describes it (set by
  // the describer of the test: item text, action...).
  const std::vector<std::string>& Seen() const { return m_seen; }
  void ClearSeen() { m_seen.clear(); }
  // Answers a code (the value the parent's procedure returns); the answer may act on the control.
  void Answer(UINT code, Responder answer) { m_answers[code] = std::move(answer); }
  void Describe(std::function<std::string(NMHDR*)> describer) { m_describer = std::move(describer); }
  // Records only these codes (empty: every code).
  void Only(std::vector<UINT> codes) { m_only = std::move(codes); }
  // WM_CONTEXTMENU messages the parent got.
  int ContextMenus() const { return m_contextMenus; }

 private:
  HWND m_parent = nullptr;
  std::vector<std::string> m_seen;
  std::map<UINT, Responder> m_answers;
  std::function<std::string(NMHDR*)> m_describer;
  std::vector<UINT> m_only;
  int m_contextMenus = 0;
};

// A class registered from a control class's information under another name, as the IDE registers its own tree
// and list classes: its procedure counts the messages and passes each to the control's. One at a time.
class Superclass {
 public:
  Superclass(const char16_t* base, const char16_t* name, HINSTANCE instance);
  ~Superclass();
  bool Registered() const { return m_atom != 0; }
  static int Messages() { return s_messages; }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static inline WNDPROC s_base = nullptr;
  static inline int s_messages = 0;
  const char16_t* m_name;
  HINSTANCE m_instance;
  ATOM m_atom = 0;
};

}  // namespace notifylog
