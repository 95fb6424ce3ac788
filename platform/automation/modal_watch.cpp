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
  std::vector<std::pair<int, ModalHandler>> handlers;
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
  // Rendered when a handler reads it: a dialog that shows a document renders to megabytes.
  if (modal.window && modal.text.empty() && IsWindow(modal.window))
    modal.text.Later([window = modal.window] { return Render(window); });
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

int AddModalHandler(ModalHandler handler) {
  auto& watch = State();
  std::lock_guard lock(watch.mutex);
  int id = watch.nextId++;
  watch.handlers.emplace_back(id, std::move(handler));
  return id;
}

void RemoveModalHandler(int id) {
  auto& watch = State();
  std::lock_guard lock(watch.mutex);
  std::erase_if(watch.handlers, [id](auto& h) { return h.first == id; });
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

bool AnnounceToHandlers(Modal& modal) {
  std::vector<ModalHandler> handlers;
  bool watched;
  {
    auto& watch = State();
    std::lock_guard lock(watch.mutex);
    for (auto it = watch.handlers.rbegin(); it != watch.handlers.rend(); ++it) handlers.push_back(it->second);
    watched = static_cast<bool>(watch.unexpected);
  }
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
  Unexpected(modal, u"it stayed open after it was answered");
}

// The layer's modal loops report here.
const bool kWatchingModals = [] {
  platform::user::SetModalWatcher({AnnounceToHandlers, ModalIdleTimeout, ReportStalled});
  return true;
}();

}  // namespace

}  // namespace automation
