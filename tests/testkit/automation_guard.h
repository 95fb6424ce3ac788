// automation_guard.h - a test's answers to the modal windows it expects; any other modal window fails the
// test with its caption and contents, and is cancelled so that nothing hangs.
#pragma once

#include <automation.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

namespace testkit {

// From now on a modal window nobody answers fails the running test with its caption and contents and is
// cancelled; so does one that sits idle for idleTimeout milliseconds after its answer. Every test program
// starts each test this way.
void FailOnUnexpectedModal(DWORD idleTimeout = 5000);

// For tests of what the layer does when nobody watches modal windows: the watch is off while it lives.
class UnwatchedModals {
 public:
  UnwatchedModals()
      : m_idleTimeout(automation::ModalIdleTimeout()), m_outer(automation::SetUnexpectedModalHandler(nullptr)) {}
  ~UnwatchedModals() { automation::SetUnexpectedModalHandler(std::move(m_outer), m_idleTimeout); }
  UnwatchedModals(const UnwatchedModals&) = delete;
  UnwatchedModals& operator=(const UnwatchedModals&) = delete;

 private:
  DWORD m_idleTimeout;
  automation::UnexpectedModalHandler m_outer;
};

// Restores the watch that was in place before it when it goes.
class AutomationGuard {
 public:
  using Answer = std::function<void(const automation::Modal&)>;

  // idleTimeout: how long an answered modal may stay open without anything happening before it counts as stuck.
  explicit AutomationGuard(DWORD idleTimeout = 5000);
  ~AutomationGuard();
  AutomationGuard(const AutomationGuard&) = delete;
  AutomationGuard& operator=(const AutomationGuard&) = delete;

  // Expectations are met in order: each answers the next modal of its kind whose caption contains the given
  // text (empty: any caption), once.
  AutomationGuard& On(automation::ModalKind kind, std::u16string caption, Answer answer);
  AutomationGuard& OnDialog(std::u16string caption, Answer answer);
  // Presses the button with that id in the next message box whose text contains the given text.
  AutomationGuard& OnMessageBox(std::u16string text, int button);
  // Chooses a command (0: dismisses the menu) or a path of item texts in the next popup menu.
  AutomationGuard& OnPopupMenu(UINT command);
  AutomationGuard& OnPopupMenu(std::u16string path);

  // Chooses files (full paths, or names in the folder shown) in the next file dialog whose caption contains the
  // given text; an empty list cancels it.
  AutomationGuard& OnFileDialog(std::u16string caption, std::vector<std::u16string> names);
  // Chooses a folder in the next folder picker; an empty path cancels it.
  AutomationGuard& OnFolderPicker(std::u16string path);
  // Drops the next drag with that effect; DROPEFFECT_NONE lets it go.
  AutomationGuard& OnDrag(DWORD effect);

  // Every modal window seen, as "kind: caption".
  const std::vector<std::string>& Seen() const { return m_seen; }

 private:
  struct Expectation {
    automation::ModalKind kind;
    std::u16string match;
    Answer answer;
  };
  bool Handle(const automation::Modal& modal);

  std::deque<Expectation> m_expected;
  std::vector<std::string> m_seen;
  int m_handler = 0;
  automation::UnexpectedModalHandler m_outerUnexpected;
  DWORD m_outerIdleTimeout;
};

}  // namespace testkit
