// modal_hook.h - where the modal loops of the layer tell a watcher about their windows. The watcher (automation)
// fills the hook in; with none, modal windows wait for the program to end them.
#pragma once

#include "modal_window.h"

namespace platform::user {

struct ModalWatcher {
  std::function<bool(ModalWindow&)> announce;       // true when the modal was answered
  std::function<DWORD()> idleTimeout;               // INFINITE when nobody watches
  std::function<void(ModalWindow&)> reportStalled;  // an answered modal sat idle too long
};

void SetModalWatcher(ModalWatcher watcher);
// For the modal loops: a modal started (true when it was answered); how long a loop may wait idle before
// ReportStalledModal; and that report.
bool AnnounceModal(ModalWindow& modal);
DWORD ModalIdleTimeout();
void ReportStalledModal(ModalWindow& modal);

}  // namespace platform::user
