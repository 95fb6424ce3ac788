// window_manager.h - the window and class tables behind HWND, and the lock that guards them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "win/window.h"

namespace platform::user {

// Per-window state that a control class or the dialog manager keeps beside the window; freed with it.
class WindowExtension {
 public:
  virtual ~WindowExtension() = default;
};

struct WindowClass {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int classExtra = 0;
  int windowExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON iconSmall = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::u16string menuName;
  WORD menuId = 0;
  std::vector<BYTE> extra;
  bool system = false;  // one of the layer's own classes
  int windows = 0;      // live windows of the class
};

struct Property {
  ATOM atom = 0;
  HANDLE data = nullptr;
  bool ownsAtom = false;  // set by name: the property holds a reference on the global atom of the name
};

struct ScrollData {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  bool visible = true;
  UINT disabledArrows = 0;
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> windowClass;
  DWORD threadId = 0;
  std::atomic<WNDPROC> proc{nullptr};  // read without the lock by the window's own thread
  DWORD style = 0;
  DWORD exStyle = 0;
  std::u16string text;
  std::function<std::u16string()> textLater;  // made into text when first read
  HWND parent = nullptr;  // the desktop (or message root) for top-level windows
  HWND owner = nullptr;
  std::vector<HWND> children;  // z-order, top first
  RECT rect{};                 // in the parent's client coordinates
  RECT client{};               // client area in window coordinates
  UINT_PTR id = 0;             // control id of a child, menu of a top-level window
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  std::vector<BYTE> extra;
  std::vector<Property> properties;
  HICON iconBig = nullptr;
  HICON iconSmall = nullptr;
  ScrollData hscroll;
  ScrollData vscroll;
  RECT normalRect{};  // where a minimized or maximized window goes back to

  // Painting.
  RECT update{};
  bool needsPaint = false;
  bool needsErase = false;
  bool painting = false;

  // Life cycle.
  bool created = false;     // WM_NCCREATE answered
  bool destroying = false;  // DestroyWindow has begun
  bool destroyed = false;   // WM_NCDESTROY sent; the handle is gone

  std::unique_ptr<WindowExtension> control;  // control class state
  std::unique_ptr<WindowExtension> dialog;   // dialog manager state

  bool IsChild() const { return (style & (WS_CHILD | WS_POPUP)) == WS_CHILD; }
};

// A recursive lock that costs one atomic exchange each way when it is free: nearly every message takes the window
// tables' lock once or twice, and a general recursive mutex cost more than the look-up it guards.
class TableMutex {
 public:
  constexpr TableMutex() = default;
  TableMutex(const TableMutex&) = delete;
  TableMutex& operator=(const TableMutex&) = delete;

  void lock() {
    uintptr_t self = Self();
    if (m_owner.load(std::memory_order_relaxed) == self) {
      ++m_depth;
      return;
    }
    uint32_t expected = kFree;
    if (!m_state.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
      Wait();
    m_owner.store(self, std::memory_order_relaxed);
    m_depth = 1;
  }
  bool try_lock() {
    uintptr_t self = Self();
    if (m_owner.load(std::memory_order_relaxed) == self) {
      ++m_depth;
      return true;
    }
    uint32_t expected = kFree;
    if (!m_state.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
      return false;
    m_owner.store(self, std::memory_order_relaxed);
    m_depth = 1;
    return true;
  }
  void unlock() {
    if (--m_depth > 0) return;
    m_owner.store(0, std::memory_order_relaxed);
    if (m_state.exchange(kFree, std::memory_order_release) == kContended) m_state.notify_one();
  }

 private:
  static constexpr uint32_t kFree = 0, kHeld = 1, kContended = 2;
  // Only the holder writes its own identity here, so a thread reading its own finds the lock held by itself. The
  // thread's own block is its identity, read from the thread register rather than asked of the C library.
  static uintptr_t Self() { return reinterpret_cast<uintptr_t>(__builtin_thread_pointer()); }
  void Wait() {
    while (m_state.exchange(kContended, std::memory_order_acquire) != kFree)
      m_state.wait(kContended, std::memory_order_relaxed);
  }

  std::atomic<uint32_t> m_state{kFree};
  std::atomic<uintptr_t> m_owner{0};
  uint32_t m_depth = 0;  // written by the holder only
};

// The one lock of the window tables. Never held while a window procedure runs or while waiting.
extern constinit TableMutex g_tableMutex;
inline TableMutex& Mutex() { return g_tableMutex; }
using Lock = std::lock_guard<TableMutex>;

// Handles are numbered from kFirstHandle in steps of two and never reused, so a handle is its own index: a
// window is found by two array reads, never by hashing. A page goes once all of its windows are gone.
inline constexpr uintptr_t kFirstHandle = 0x20010;
inline constexpr size_t kPageSize = 1024;

struct WindowPage {
  std::array<std::shared_ptr<Window>, kPageSize> slots;
  size_t live = 0;
};

// What a look-up reads of the window table; the table changes in window_manager.cpp.
struct WindowTableBase {
  std::vector<std::unique_ptr<WindowPage>> pages;
  uintptr_t next = kFirstHandle;
  HWND desktop = nullptr;
  HWND messageRoot = nullptr;

  // The slot a handle names, or null when it names none that was ever made.
  std::shared_ptr<Window>* Slot(uintptr_t value) {
    if (value < kFirstHandle || (value & 1) != (kFirstHandle & 1) || value >= next) return nullptr;
    size_t index = (value - kFirstHandle) / 2;
    size_t page = index / kPageSize;
    if (page >= pages.size() || !pages[page]) return nullptr;
    return &pages[page]->slots[index % kPageSize];
  }
};

// Set once the table is made, so that a look-up reads one pointer rather than passing the guard of its making.
extern constinit std::atomic<WindowTableBase*> g_table;
WindowTableBase& MakeTable();
inline WindowTableBase& TableBase() {
  if (WindowTableBase* table = g_table.load(std::memory_order_acquire)) [[likely]]
    return *table;
  return MakeTable();
}

// Lookups; call with Mutex() held. Find sets ERROR_INVALID_WINDOW_HANDLE when the handle names no window.
// Every message looks its window up: the look-up is inline.
Window* Find(HWND window);
inline Window* FindQuiet(HWND window) {
  std::shared_ptr<Window>* slot = TableBase().Slot(reinterpret_cast<uintptr_t>(window));
  if (!slot || !*slot || (*slot)->destroyed) return nullptr;
  return slot->get();
}

// Counts the windows gone from the table; changed under Mutex().
extern std::atomic<uint64_t> g_windowsGone;

// The last window of its own that this thread looked up for a message, and the count of gone windows then. A
// window goes only on its own thread, so while no window has gone since, the record is still this window's and this
// thread may read it without the lock: a message sent again to the same window, and the control's procedure asking
// for its state, need no look-up.
struct OwnWindowCache {
  HWND handle = nullptr;
  Window* window = nullptr;
  uint64_t gone = 0;
};
extern __attribute__((tls_model("initial-exec"))) constinit thread_local OwnWindowCache t_ownWindow;

// The record of one of this thread's windows, when it is the one last looked up and still stands; no lock needed.
inline Window* CachedOwnWindow(HWND window) {
  const OwnWindowCache& cached = t_ownWindow;
  if (cached.handle != window || cached.gone != g_windowsGone.load(std::memory_order_relaxed)) return nullptr;
  return cached.window->destroyed ? nullptr : cached.window;
}

// Keeps a window found under the lock, when it is this thread's (`threadId` is the caller's).
inline void CacheOwnWindow(HWND handle, Window* window, DWORD threadId) {
  if (window->threadId == threadId) t_ownWindow = {handle, window, g_windowsGone.load(std::memory_order_relaxed)};
}

// IsWindow that sets ERROR_INVALID_WINDOW_HANDLE, for entry points that fail on a bad handle.
bool CheckWindow(HWND window);
HWND DesktopHandle();
HWND MessageRootHandle();
bool IsRoot(HWND window);  // desktop or message root
bool IsTopLevel(const Window& window);
HWND TopLevelOf(HWND window);  // the top-level ancestor (itself when top-level)

// Window table changes.
std::shared_ptr<Window> NewWindow();
void RemoveWindow(HWND window);
std::vector<HWND> WindowsOfThread(DWORD threadId);

// Class table.
std::shared_ptr<WindowClass> FindClass(const char16_t* name, HINSTANCE instance);
ATOM ClassAtom(std::u16string_view name);

// Registers a class of the layer (controls, dialogs, menus) the first time any class is looked up.
struct SystemClass {
  const char16_t* name;
  WNDPROC proc;
  UINT style;
  int windowExtra;
  const char16_t* cursor;  // IDC_* or null
  int background;          // COLOR_* + 1, or 0
};
class SystemClassRegistrar {
 public:
  explicit SystemClassRegistrar(const SystemClass& systemClass);
};

// Extension helpers: the state a class keeps beside one window (created on first use).
template <typename T>
T* ControlData(HWND window) {
  if (Window* own = CachedOwnWindow(window); own && own->control) return dynamic_cast<T*>(own->control.get());
  Lock lock(Mutex());
  Window* w = FindQuiet(window);
  if (!w) return nullptr;
  if (!w->control) w->control = std::make_unique<T>();
  return dynamic_cast<T*>(w->control.get());
}

// Copies of a window's fields, read under the lock.
DWORD StyleOf(HWND window);
DWORD ExStyleOf(HWND window);
std::u16string TextOf(HWND window);
// The window's text, made now if it was given to be made later; with the tables locked.
const std::u16string& CurrentText(Window& w);
std::u16string ClassNameOf(HWND window);
HWND ParentOf(HWND window);  // real parent, null for top-level windows
std::vector<HWND> ChildrenOf(HWND window);
// Sets or clears style bits directly, without style-change messages.
void ChangeStyle(HWND window, DWORD set, DWORD clear);
// Sets the text directly (what DefWindowProc does on WM_SETTEXT).
void StoreText(HWND window, std::u16string_view text);

}  // namespace platform::user
