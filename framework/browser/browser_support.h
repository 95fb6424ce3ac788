// browser_support.h - small helpers the browser core and its kinds share; type words are compared by the
// framework's one rule (framework/framework_texts.h).
#pragma once

#include <windows.h>

#include "framework/framework_texts.h"
#include "framework/holders/string_object_ptr.h"

namespace qxlib {

// Shows the wait cursor while a long operation runs and puts the previous cursor back.
class WaitCursor {
 public:
  WaitCursor() : m_previous(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(m_previous); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR m_previous;
};

// The context flags that say the IDE works with workspaces.
inline constexpr DWORD kWorkspaceFlags = 0x31;
inline constexpr WCHAR kTargetsType[] = u"Targets";

}  // namespace qxlib
