// painters.cpp - the painter windows the IDE hosts, with the record it keeps for each and the painter that
// receives the frame's commands.
#include <qxsys190/painters.h>
#include <win/text.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr char16_t kPainterClass[] = u"QxPainterWindow";

// What is kept per painter window. Once in the list, the record belongs to the list, which frees
// it after the window is gone. A toolbarId of 0 means the painter has no toolbar.
struct HostedPainter {
  HWND window;
  void* record;
  HACCEL accelerators;
  WORD toolbarId;
};

std::mutex& PaintersLock() {
  static std::mutex lock;
  return lock;
}

// Records of windows that are gone are given back whenever the list is touched, and at unload.
struct PainterList {
  std::vector<HostedPainter> painters;
  ~PainterList() {
    for (HostedPainter& painter : painters) ShrFree(painter.record);
  }
  // Call with the lock held. remove_if tests each entry once, so each record of a dead window is
  // freed once, and the entries left behind the new end are erased without being looked at again.
  void DropGone() {
    auto gone = std::remove_if(painters.begin(), painters.end(), [](const HostedPainter& painter) {
      if (IsWindow(painter.window)) return false;
      ShrFree(painter.record);
      return true;
    });
    painters.erase(gone, painters.end());
  }
};

PainterList& Painters() {
  static PainterList list;
  return list;
}

// The painter being created on this thread: its window asks for its record during WM_CREATE, before
// CreateWindowExW has returned the handle.
thread_local HostedPainter* t_pending = nullptr;

// With the lock held.
void Keep(HostedPainter& hosted, HWND window) {
  // Setting the handle in the caller's object also marks it as kept: CreatePainter tests it to
  // avoid adding the same painter twice. The list holds a copy.
  hosted.window = window;
  Painters().painters.push_back(hosted);
}

bool RegisterPainterClass(const PainterRegistration* registration) {
  WNDCLASSEXW painterClass = {};
  painterClass.cbSize = sizeof(painterClass);
  painterClass.lpfnWndProc = registration->procedure;
  // Room for two LONG window words, which start at zero.
  painterClass.cbWndExtra = 2 * sizeof(LONG);
  painterClass.hInstance = registration->instance;
  if (registration->iconId)
    painterClass.hIcon = LoadIconW(registration->instance, MAKEINTRESOURCEW(registration->iconId));
  painterClass.lpszClassName = kPainterClass;
  // A second painter of the same module finds the class in place.
  WNDCLASSEXW existing = {};
  // Registration fails when the class exists already, so the lookup tells that harmless case from
  // a real failure. Classes belong to a module instance, so each painter module registers the name
  // for itself.
  return RegisterClassExW(&painterClass) || GetClassInfoExW(registration->instance, kPainterClass, &existing);
}

// Prepares the record, creates the window with the record pending on this thread, then makes sure
// the painter is in the list. The window fills the client window, or the frame when there is no
// client window.
HWND CreatePainter(IdeContext* context, const PainterRegistration* registration, bool attached) {
  if (!context || !registration || !registration->procedure) return nullptr;
  if (!RegisterPainterClass(registration)) return nullptr;
  HWND parent = context->clientWindow ? context->clientWindow : context->frameWindow;
  RECT area = {};
  if (parent) GetClientRect(parent, &area);
  // A size of zero or less means the painter wants no record; its pointer stays null and that is
  // no error.
  size_t size = static_cast<size_t>(std::max<LONG>(registration->recordSize, 0));
  void* record = size ? ShrAlloc(size) : nullptr;
  if (size && !record) return nullptr;
  if (record) std::memset(record, 0, size);
  HACCEL accelerators = registration->acceleratorId
                            ? LoadAcceleratorsW(registration->instance, MAKEINTRESOURCEW(registration->acceleratorId))
                            : nullptr;
  HostedPainter hosted{nullptr, record, accelerators, registration->toolbarId};
  {
    // The lock is released before the window is created: the window procedure may call
    // SysGetPainterWindow during WM_CREATE, which takes the same non-recursive mutex and would
    // deadlock.
    std::lock_guard guard(PaintersLock());
    Painters().DropGone();
  }
  // The previous pending painter is put back afterwards, so a painter that creates another one
  // during its own WM_CREATE can still get its record.
  HostedPainter* outer = std::exchange(t_pending, &hosted);
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  HWND window = CreateWindowExW(0, kPainterClass, registration->title ? registration->title : u"", style, 0, 0,
                                area.right - area.left, area.bottom - area.top, parent, nullptr,
                                registration->instance, nullptr);
  t_pending = outer;
  // Reached when the window did not ask for its record while it was being created; otherwise
  // SysGetPainterWindow has kept it already.
  if (window && !hosted.window) {
    std::lock_guard guard(PaintersLock());
    Keep(hosted, window);
  }
  if (!window || !IsWindow(window)) {
    std::lock_guard guard(PaintersLock());
    auto& painters = Painters().painters;
    painters.erase(std::remove_if(painters.begin(), painters.end(),
                                  [record](const HostedPainter& painter) { return painter.record == record; }),
                   painters.end());
    ShrFree(record);
    return nullptr;
  }
  // Set only after creation, so the word still reads 0 while WM_CREATE runs. SysGetOpenPainter
  // looks for windows where it is 0.
  SetWindowLongW(window, kPainterWindowWord, 1);
  if (!attached && registration->menuId && context->frameWindow) {
    if (HMENU menu = LoadMenuW(registration->instance, MAKEINTRESOURCEW(registration->menuId))) {
      // SetMenu does not destroy the menu it replaces, so the old one is fetched first and
      // destroyed once the frame no longer uses it.
      HMENU old = GetMenu(context->frameWindow);
      SetMenu(context->frameWindow, menu);
      if (old) DestroyMenu(old);
    }
  }
  return window;
}

}  // namespace

SYSAPI HWND SysRegisterPainter(IdeContext* context, const PainterRegistration* registration) {
  return CreatePainter(context, registration, false);
}

// Differs from SysRegisterPainter in one point: the frame keeps its present menu even when the
// registration names one.
SYSAPI HWND SysAttachPainter(IdeContext* context, const PainterRegistration* registration) {
  return CreatePainter(context, registration, true);
}

// The record stays owned by the list, so callers must not free it. Null means an unknown window or
// a painter registered without a record.
SYSAPI void* SysGetPainterWindow(LONG, HWND painter) {
  std::lock_guard guard(PaintersLock());
  for (const HostedPainter& hosted : Painters().painters)
    if (hosted.window == painter && IsWindow(painter)) return hosted.record;
  // Only the creating thread sees its pending painter. The first live window it asks about that is
  // not in the list becomes that painter's window; after that the handle is set and this branch is
  // closed.
  if (t_pending && !t_pending->window && painter && IsWindow(painter)) {
    Keep(*t_pending, painter);
    return t_pending->record;
  }
  return nullptr;
}

// Searches from the newest entry back, so the answer is the painter kept last whose window still
// exists, whatever window has the focus.
SYSAPI HWND SysGetActivePainter(IdeContext*) {
  std::lock_guard guard(PaintersLock());
  auto& painters = Painters().painters;
  for (auto it = painters.rbegin(); it != painters.rend(); ++it)
    if (IsWindow(it->window)) return it->window;
  return nullptr;
}

// Null both for a window that is not in the list and for a painter registered without an
// accelerator table.
SYSAPI HACCEL SysGetPainterAccelerators(HWND painter) {
  std::lock_guard guard(PaintersLock());
  for (const HostedPainter& hosted : Painters().painters)
    if (hosted.window == painter) return hosted.accelerators;
  return nullptr;
}

// Toolbars: the frame shows one toolbar window per toolbar set, made when a painter of that set first asks
// for it; its buttons' states are kept on the window.
namespace {

// One window property per command: command 1200 is kept under "ToolbarButton1200".
std::u16string ButtonStateName(UINT command) {
  return u"ToolbarButton" + text::FromUtf8(std::to_string(command));
}

}  // namespace

SYSAPI HWND SysGetPainterToolbar(IdeContext* context, HWND painter) {
  WORD toolbarId = 0;
  {
    // The lock covers just the search, because creating the toolbar below sends messages to the
    // frame.
    std::lock_guard guard(PaintersLock());
    for (const HostedPainter& hosted : Painters().painters)
      if (hosted.window == painter) toolbarId = hosted.toolbarId;
  }
  if (!toolbarId || !context || !context->frameWindow) return nullptr;
  // The toolbar ID doubles as the child window ID, passed in the menu argument below, so later
  // requests, also from other painters with the same ID, find the same window.
  if (HWND toolbar = GetDlgItem(context->frameWindow, toolbarId)) return toolbar;
  return CreateWindowExW(0, u"Static", u"Toolbar", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, context->frameWindow,
                         reinterpret_cast<HMENU>(static_cast<UINT_PTR>(toolbarId)), nullptr, nullptr);
}

SYSAPI void SysSetToolbarButtonState(IdeContext*, HWND toolbar, UINT command, LONG state) {
  // Stored one higher because GetPropW answers 0 for a missing property: state 0 is kept as 1 and
  // reads back as 0, while a button never set reads as -1. A state of -1 therefore looks the same
  // as never set.
  if (toolbar)
    SetPropW(toolbar, ButtonStateName(command).c_str(), reinterpret_cast<HANDLE>(static_cast<INT_PTR>(state + 1)));
}

SYSAPI LONG SysGetToolbarButtonState(HWND toolbar, UINT command) {
  if (!toolbar) return -1;
  return static_cast<LONG>(reinterpret_cast<INT_PTR>(GetPropW(toolbar, ButtonStateName(command).c_str()))) - 1;
}
