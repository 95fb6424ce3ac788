// modal_watch.cpp - who answers modal windows, and what happens to those nobody answers.
#include <algorithm>
#include <mutex>

#include "automation.h"
#include "user/modal_hook.h"
#include "user/window_manager.h"

namespace automation {
namespace {

struct Watch {
  std::recursive_mutex mutex;
  struct Entry {
    int id;
    ModalHandler handler;
    bool alsoStalled;
  };
  std::vector<Entry> handlers;
  int nextId = 1;
  UnexpectedModalHandler unexpected;
  DWORD idleTimeout = INFINITE;
};

Watch& State() {
  static auto* watch = new Watch;
  return *watch;
}

void Fill(Modal& modal) {
  // Read without messages: the window's procedure must not see automation looking.
  if (modal.window && modal.caption.empty() && IsWindow(modal.window))
    modal.caption = platform::user::TextOf(modal.window);
  if (modal.window && modal.text.empty() && IsWindow(modal.window)) modal.text = Render(modal.window);
}

void Unexpected(Modal& modal, std::u16string_view why) {
  UnexpectedModalHandler handler;
  {
    auto& watch = State();
    std::lock_guard lock(watch.mutex);
    handler = watch.unexpected;
  }
  if (handler) handler(modal, why);
  if (modal.cancel) modal.cancel();
}

}  // namespace

const char* KindName(ModalKind kind) {
  switch (kind) {
    case ModalKind::Dialog: return "dialog";
    case ModalKind::MessageBox: return "message box";
    case ModalKind::PopupMenu: return "popup menu";
    case ModalKind::FileDialog: return "file dialog";
    case ModalKind::FolderPicker: return "folder picker";
    case ModalKind::Drag: return "drag";
  }
  return "modal";
}

int AddModalHandler(ModalHandler handler, bool alsoStalled) {
  auto& watch = State();
  std::lock_guard lock(watch.mutex);
  int id = watch.nextId++;
  watch.handlers.push_back({id, std::move(handler), alsoStalled});
  return id;
}

void RemoveModalHandler(int id) {
  auto& watch = State();
  std::lock_guard lock(watch.mutex);
  std::erase_if(watch.handlers, [id](auto& h) { return h.id == id; });
}

UnexpectedModalHandler SetUnexpectedModalHandler(UnexpectedModalHandler handler, DWORD idleTimeout) {
  auto& watch = State();
  std::lock_guard lock(watch.mutex);
  std::swap(watch.unexpected, handler);
  watch.idleTimeout = watch.unexpected ? idleTimeout : INFINITE;
  return handler;
}

DWORD ModalIdleTimeout() {
  auto& watch = State();
  std::lock_guard lock(watch.mutex);
  return watch.idleTimeout;
}

namespace {

// The handlers to ask, newest first: all of them, or those that also answer stalled modals.
std::vector<ModalHandler> HandlersToAsk(bool stalled, bool* watched) {
  auto& watch = State();
  std::lock_guard lock(watch.mutex);
  std::vector<ModalHandler> handlers;
  for (auto it = watch.handlers.rbegin(); it != watch.handlers.rend(); ++it)
    if (!stalled || it->alsoStalled) handlers.push_back(it->handler);
  *watched = static_cast<bool>(watch.unexpected);
  return handlers;
}

bool AnnounceToHandlers(Modal& modal) {
  bool watched = false;
  std::vector<ModalHandler> handlers = HandlersToAsk(false, &watched);
  if (handlers.empty() && !watched) return false;
  Fill(modal);
  // A handler may add or remove handlers while it runs: the snapshot above is what is asked.
  for (auto& handler : handlers)
    if (handler(modal)) return true;
  if (watched) Unexpected(modal, u"nobody answered it");
  return false;
}

void ReportStalled(Modal& modal) {
  Fill(modal);
  bool watched = false;
  Modal again = modal;
  again.stalled = true;
  for (auto& handler : HandlersToAsk(true, &watched))
    if (handler(again)) return;
  Unexpected(modal, u"it stayed open after it was answered");
}

// The layer's modal loops report here.
const bool kWatchingModals = [] {
  platform::user::SetModalWatcher({AnnounceToHandlers, ModalIdleTimeout, ReportStalled});
  return true;
}();

}  // namespace

}  // namespace automation
