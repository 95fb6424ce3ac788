// modal_hook.cpp - the watcher the modal loops report to.
#include "user/modal_hook.h"

#include <mutex>

namespace platform::user {
namespace {

struct WatcherSlot {
  std::mutex mutex;
  ModalWatcher watcher;
};

WatcherSlot& ModalWatcherSlot() {
  static auto* slot = new WatcherSlot;  // never destroyed: modal loops may run while the process exits
  return *slot;
}

ModalWatcher CurrentWatcher() {
  auto& slot = ModalWatcherSlot();
  std::lock_guard lock(slot.mutex);
  return slot.watcher;
}

}  // namespace

void SetModalWatcher(ModalWatcher watcher) {
  auto& slot = ModalWatcherSlot();
  std::lock_guard lock(slot.mutex);
  slot.watcher = std::move(watcher);
}

bool AnnounceModal(ModalWindow& modal) {
  auto watcher = CurrentWatcher();
  return watcher.announce && watcher.announce(modal);
}

DWORD ModalIdleTimeout() {
  auto watcher = CurrentWatcher();
  return watcher.idleTimeout ? watcher.idleTimeout() : INFINITE;
}

void ReportStalledModal(ModalWindow& modal) {
  auto watcher = CurrentWatcher();
  if (watcher.reportStalled) watcher.reportStalled(modal);
}

}  // namespace platform::user
