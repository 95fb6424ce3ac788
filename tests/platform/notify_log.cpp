// notify_log.cpp - the notification recorder of the common-control tests.
#include "notify_log.h"

#include "win/tree_view_changes.h"

#include <algorithm>

namespace notifylog {

// The table is built on the first call and kept. The wide-character codes are listed without their
// W, so expected texts in tests leave it out.
std::string CodeName(UINT code) {
  static const std::map<UINT, const char*> kNames = {
      {NM_CLICK, "NM_CLICK"}, {NM_DBLCLK, "NM_DBLCLK"}, {NM_RETURN, "NM_RETURN"}, {NM_RCLICK, "NM_RCLICK"},
      {NM_RDBLCLK, "NM_RDBLCLK"}, {NM_SETFOCUS, "NM_SETFOCUS"}, {NM_KILLFOCUS, "NM_KILLFOCUS"},
      {TVN_SELCHANGINGW, "TVN_SELCHANGING"}, {TVN_SELCHANGEDW, "TVN_SELCHANGED"},
      {TVN_GETDISPINFOW, "TVN_GETDISPINFO"}, {TVN_ITEMEXPANDINGW, "TVN_ITEMEXPANDING"},
      {TVN_ITEMEXPANDEDW, "TVN_ITEMEXPANDED"}, {TVN_BEGINDRAGW, "TVN_BEGINDRAG"}, {TVN_BEGINRDRAGW, "TVN_BEGINRDRAG"},
      {TVN_DELETEITEMW, "TVN_DELETEITEM"}, {TVN_BEGINLABELEDITW, "TVN_BEGINLABELEDIT"},
      {TVN_ENDLABELEDITW, "TVN_ENDLABELEDIT"}, {TVN_KEYDOWN, "TVN_KEYDOWN"},
      {TVN_ITEMCHANGEDW, "TVN_ITEMCHANGED"},
      {LVN_ITEMCHANGING, "LVN_ITEMCHANGING"}, {LVN_ITEMCHANGED, "LVN_ITEMCHANGED"},
      {LVN_INSERTITEM, "LVN_INSERTITEM"}, {LVN_DELETEITEM, "LVN_DELETEITEM"},
      {LVN_DELETEALLITEMS, "LVN_DELETEALLITEMS"}, {LVN_COLUMNCLICK, "LVN_COLUMNCLICK"},
      {LVN_BEGINDRAG, "LVN_BEGINDRAG"}, {LVN_BEGINRDRAG, "LVN_BEGINRDRAG"}, {LVN_ITEMACTIVATE, "LVN_ITEMACTIVATE"},
      {LVN_BEGINLABELEDITW, "LVN_BEGINLABELEDIT"}, {LVN_ENDLABELEDITW, "LVN_ENDLABELEDIT"},
      {LVN_GETDISPINFOW, "LVN_GETDISPINFO"}, {LVN_KEYDOWN, "LVN_KEYDOWN"},
      {HDN_ITEMCLICKW, "HDN_ITEMCLICK"}, {HDN_DIVIDERDBLCLICKW, "HDN_DIVIDERDBLCLICK"},
      {HDN_ITEMCHANGINGW, "HDN_ITEMCHANGING"}, {HDN_ITEMCHANGEDW, "HDN_ITEMCHANGED"},
      {HDN_BEGINTRACKW, "HDN_BEGINTRACK"}, {HDN_ENDTRACKW, "HDN_ENDTRACK"},
      {TCN_SELCHANGING, "TCN_SELCHANGING"}, {TCN_SELCHANGE, "TCN_SELCHANGE"}, {TCN_KEYDOWN, "TCN_KEYDOWN"},
      {PSN_SETACTIVE, "PSN_SETACTIVE"}, {PSN_KILLACTIVE, "PSN_KILLACTIVE"}, {PSN_APPLY, "PSN_APPLY"},
      {PSN_RESET, "PSN_RESET"}, {PSN_HELP, "PSN_HELP"}, {PSN_WIZBACK, "PSN_WIZBACK"}, {PSN_WIZNEXT, "PSN_WIZNEXT"},
      {PSN_WIZFINISH, "PSN_WIZFINISH"}, {PSN_QUERYCANCEL, "PSN_QUERYCANCEL"}};
  auto it = kNames.find(code);
  // Notification codes are negative numbers held in an unsigned type; the cast prints 0xFFFFFFFE
  // as "-2" rather than 4294967294.
  return it == kNames.end() ? std::to_string(static_cast<int>(code)) : it->second;
}

// The base is set up first, then the parent, then the hook, so messages sent while the parent is
// created are not seen by this hook. Returning true from the hook ends handling with *result as
// the answer; false leaves the message to its normal course.
void NotifyTest::SetUp() {
  Recorder::SetUp();
  m_parent = Create(WS_POPUP | WS_VISIBLE, nullptr, 0, u"Browser");
  SetHook([this](HWND window, UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    if (window != m_parent) return false;
    if (message == WM_CONTEXTMENU) {
      ++m_contextMenus;
      *result = 0;
      return true;
    }
    if (message != WM_NOTIFY) return false;
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // The filter limits the record alone: a code left out of it still gets its answer below.
    if (m_only.empty() || std::find(m_only.begin(), m_only.end(), header->code) != m_only.end()) {
      std::string entry = CodeName(header->code);
      if (m_describer) {
        std::string detail = m_describer(header);
        if (!detail.empty()) entry += " " + detail;
      }
      // Recorded before the answer runs, so notifications caused by an answer that acts on the
      // control follow this one in the list.
      m_seen.push_back(entry);
    }
    auto answer = m_answers.find(header->code);
    *result = answer == m_answers.end() ? 0 : answer->second(header);
    return true;
  });
}

// Starting from the base's class information keeps its style and extra window bytes, which the
// base procedure relies on. If the base is unknown or registration fails, m_atom stays 0 and
// Registered() is false. The name is kept as a pointer, so its text must outlive this object.
Superclass::Superclass(const char16_t* base, const char16_t* name, HINSTANCE instance)
    : m_name(name), m_instance(instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  if (!GetClassInfoExW(nullptr, base, &wc)) return;
  // Proc is static and finds the base procedure through this shared field, so it is set before the
  // class can have windows. A second live object would redirect the first one's windows.
  s_base = wc.lpfnWndProc;
  s_messages = 0;
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = name;
  wc.hInstance = instance;
  m_atom = RegisterClassExW(&wc);
}

// Windows refuses to unregister a class that still has windows, so tests destroy theirs before
// this object ends.
Superclass::~Superclass() {
  if (m_atom) UnregisterClassW(m_name, m_instance);
}

// Counts before forwarding, so a message the base sends to the same window while handling this one
// is counted as well. CallWindowProcW is the Windows way to call a procedure taken from class
// information.
LRESULT CALLBACK Superclass::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ++s_messages;
  return CallWindowProcW(s_base, window, message, wParam, lParam);
}

}  // namespace notifylog
