// window_manager.cpp - the window table, the desktop and the lock of the user-interface state.
#include "user/window_manager.h"

#include <algorithm>
#include <array>

#include "user/metrics.h"
#include "win/error.h"
#include "win/text.h"
#include "win/window_text_later.h"

namespace platform::user {
namespace {

// Keeps window records in pages of slots, found by arithmetic on the handle, and answers questions
// about them under one recursive lock. The first use builds the table with its two roots, the
// desktop and the message root. After that, creation hands out the next handle, and removal
// empties the slot and moves a counter that outdates the per-thread window caches. The field
// accessors return copies, so their callers hold nothing inside a record once the lock is
// released.
struct WindowTable : WindowTableBase {
  void Add(const std::shared_ptr<Window>& window) {
    // Handles step by two: 0x20810 lies 0x800 past kFirstHandle, so it is index 1024, which is
    // slot 0 of page 1.
    size_t index = (reinterpret_cast<uintptr_t>(window->handle) - kFirstHandle) / 2;
    size_t page = index / kPageSize;
    if (page >= pages.size()) pages.resize(page + 1);
    if (!pages[page]) pages[page] = std::make_unique<WindowPage>();
    pages[page]->slots[index % kPageSize] = window;
    ++pages[page]->live;
  }

  std::shared_ptr<Window> Remove(uintptr_t value) {
    std::shared_ptr<Window>* slot = Slot(value);
    // A second removal of the same handle stops here, so the page's live count drops once per
    // window.
    if (!slot || !*slot) return nullptr;
    std::shared_ptr<Window> removed = std::move(*slot);
    *slot = nullptr;
    size_t page = (value - kFirstHandle) / 2 / kPageSize;
    // The page goes when it is full of gone windows: its handles are never made again.
    if (--pages[page]->live == 0 && next > kFirstHandle + 2 * kPageSize * (page + 1)) pages[page].reset();
    return removed;
  }
};

// Takes the table as a parameter because g_table is not set yet: going through Table() here would
// re-enter MakeTable's static initialiser.
std::shared_ptr<Window> MakeRoot(WindowTable& table, const char16_t* className, RECT rect) {
  auto window = std::make_shared<Window>();
  window->handle = reinterpret_cast<HWND>(table.next);
  table.next += 2;
  window->windowClass = FindClass(className, nullptr);
  window->proc = DefWindowProcW;
  window->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  window->rect = rect;
  window->client = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
  window->created = true;
  table.Add(window);
  return window;
}

WindowTable& Table() { return static_cast<WindowTable&>(TableBase()); }

}  // namespace

constinit std::atomic<WindowTableBase*> g_table{nullptr};

WindowTableBase& MakeTable() {
  // Never destroyed: threads may still look windows up while the process exits.
  static WindowTable* table = [] {
    auto* t = new WindowTable;
    // The desktop takes handle 0x20010 and the message root 0x20012, so the first window from
    // NewWindow gets 0x20014.
    t->desktop = MakeRoot(*t, u"#32769", {0, 0, kScreenWidth, kScreenHeight})->handle;
    auto root = MakeRoot(*t, u"Message", {0, 0, 0, 0});
    root->style &= ~WS_VISIBLE;
    t->messageRoot = root->handle;
    return t;
  }();
  // Pairs with the acquire load in TableBase: a thread that sees the pointer also sees both roots
  // in place.
  g_table.store(table, std::memory_order_release);
  return *table;
}

// Constant-initialised and trivially destroyed: threads may still take it while the process exits.
constinit TableMutex g_tableMutex;

std::atomic<uint64_t> g_windowsGone{0};
__attribute__((tls_model("initial-exec"))) constinit thread_local OwnWindowCache t_ownWindow;

Window* Find(HWND window) {
  Window* w = FindQuiet(window);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

bool CheckWindow(HWND window) {
  Lock lock(Mutex());
  return Find(window) != nullptr;
}

HWND DesktopHandle() {
  Lock lock(Mutex());
  return Table().desktop;
}

HWND MessageRootHandle() {
  Lock lock(Mutex());
  return Table().messageRoot;
}

// Both root handles are set before the table is published. A root's own parent is null, which
// gives false, so a root does not count as top-level.
bool IsRoot(HWND window) {
  auto& table = Table();
  return window && (window == table.desktop || window == table.messageRoot);
}

bool IsTopLevel(const Window& window) { return IsRoot(window.parent); }

// Climbs the parents until one sits directly under a root: a button in a panel in a frame gives
// the frame. A root, or a chain broken by a window that is gone, gives null.
HWND TopLevelOf(HWND window) {
  Lock lock(Mutex());
  Window* w = FindQuiet(window);
  while (w && !IsRoot(w->handle) && !IsTopLevel(*w)) w = FindQuiet(w->parent);
  return w && !IsRoot(w->handle) ? w->handle : nullptr;
}

// The record can be found at once but is still blank: the caller fills in thread, parent and
// class.
std::shared_ptr<Window> NewWindow() {
  Lock lock(Mutex());
  auto& table = Table();
  auto window = std::make_shared<Window>();
  window->handle = reinterpret_cast<HWND>(table.next);
  table.next += 2;  // handles are never reused, so a stale one never names a new window
  table.Add(window);
  return window;
}

void RemoveWindow(HWND window) {
  std::shared_ptr<Window> doomed;  // freed outside the lock: its extensions may be large
  {
    Lock lock(Mutex());
    doomed = Table().Remove(reinterpret_cast<uintptr_t>(window));
    // Any removal outdates the cached window of every thread, so their next look-up takes the lock
    // again.
    if (doomed) g_windowsGone.fetch_add(1, std::memory_order_relaxed);
  }
}

std::vector<HWND> WindowsOfThread(DWORD threadId) {
  Lock lock(Mutex());
  std::vector<HWND> result;
  for (auto& page : Table().pages)
    if (page)
      for (auto& window : page->slots)
        if (window && window->threadId == threadId && !window->destroyed) result.push_back(window->handle);
  return result;
}

DWORD StyleOf(HWND window) {
  Lock lock(Mutex());
  Window* w = FindQuiet(window);
  return w ? w->style : 0;
}

DWORD ExStyleOf(HWND window) {
  Lock lock(Mutex());
  Window* w = FindQuiet(window);
  return w ? w->exStyle : 0;
}

const std::u16string& CurrentText(Window& w) {
  // The function is taken out of the record before it runs, so it is called once, and its result
  // is kept as the text.
  if (w.textLater) w.text = std::exchange(w.textLater, nullptr)();
  return w.text;
}

std::u16string TextOf(HWND window) {
  Lock lock(Mutex());
  Window* w = FindQuiet(window);
  return w ? CurrentText(*w) : std::u16string();
}

std::u16string ClassNameOf(HWND window) {
  Lock lock(Mutex());
  Window* w = FindQuiet(window);
  return w && w->windowClass ? w->windowClass->name : std::u16string();
}

HWND ParentOf(HWND window) {
  Lock lock(Mutex());
  Window* w = FindQuiet(window);
  return w && !IsRoot(w->parent) ? w->parent : nullptr;
}

std::vector<HWND> ChildrenOf(HWND window) {
  Lock lock(Mutex());
  Window* w = FindQuiet(window);
  return w ? w->children : std::vector<HWND>();
}

void ChangeStyle(HWND window, DWORD set, DWORD clear) {
  Lock lock(Mutex());
  // Clearing comes first, so a bit in both masks ends up set: style 0110, clear 0010, set 0011
  // gives 0111.
  if (Window* w = FindQuiet(window)) w->style = (w->style & ~clear) | set;
}

void StoreText(HWND window, std::u16string_view text) {
  Lock lock(Mutex());
  if (Window* w = FindQuiet(window)) {
    w->text.assign(text);
    // A pending text function left here would overwrite the new text at the next read.
    w->textLater = nullptr;
  }
}

}  // namespace platform::user

namespace platform {

void SetWindowTextLater(HWND window, std::function<std::u16string()> text) {
  user::Lock lock(user::Mutex());
  if (user::Window* w = user::FindQuiet(window)) {
    w->text.clear();
    w->textLater = std::move(text);
  }
}

}  // namespace platform

