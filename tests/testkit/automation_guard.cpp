// automation_guard.cpp - expected modal windows answered in order; unexpected ones fail the running test.
#include "testkit/automation_guard.h"

#include <win/text.h>

namespace testkit {
namespace {

// Ignores case by raising both sides to upper case. An empty needle is found at position 0, so it
// matches any text.
bool Contains(std::u16string_view haystack, std::u16string_view needle) {
  return text::ToUpper(haystack).find(text::ToUpper(needle)) != std::u16string::npos;
}

std::string Describe(const automation::Modal& modal) {
  return std::string(automation::KindName(modal.kind)) + ": \"" + text::ToUtf8(modal.caption) + "\"";
}

}  // namespace

// The handler only records a failure, which does not end the test function. The previous handler
// that the call hands back is dropped here, so a caller who wants it again must fetch it first.
void FailOnUnexpectedModal(DWORD idleTimeout) {
  automation::SetUnexpectedModalHandler(
      [](const automation::Modal& modal, std::u16string_view why) {
        ADD_FAILURE() << "Unexpected " << Describe(modal) << " (" << text::ToUtf8(why) << "); it is cancelled.\n"
                      << text::ToUtf8(modal.text);
      },
      idleTimeout);
}

// The outer timeout is read in the initialiser list because the body replaces it.
AutomationGuard::AutomationGuard(DWORD idleTimeout) : m_outerIdleTimeout(automation::ModalIdleTimeout()) {
  m_handler = automation::AddModalHandler([this](const automation::Modal& modal) { return Handle(modal); });
  // Setting no handler is how the outer one is obtained. It must come before
  // FailOnUnexpectedModal, which would discard it.
  m_outerUnexpected = automation::SetUnexpectedModalHandler(nullptr);
  FailOnUnexpectedModal(idleTimeout);
}

// The handler goes first because it holds a pointer to this object. Then the outer watch returns
// with its own timeout, and each expectation still in the list becomes a failure.
AutomationGuard::~AutomationGuard() {
  automation::RemoveModalHandler(m_handler);
  automation::SetUnexpectedModalHandler(std::move(m_outerUnexpected), m_outerIdleTimeout);
  for (auto& e : m_expected)
    ADD_FAILURE() << "An expected " << automation::KindName(e.kind) << " \"" << text::ToUtf8(e.match)
                  << "\" never appeared.";
}

// Adds to the end, so the order of the calls is the order of matching. Returning the guard lets
// calls be chained.
AutomationGuard& AutomationGuard::On(automation::ModalKind kind, std::u16string caption, Answer answer) {
  m_expected.push_back({kind, std::move(caption), std::move(answer)});
  return *this;
}

AutomationGuard& AutomationGuard::OnDialog(std::u16string caption, Answer answer) {
  return On(automation::ModalKind::Dialog, std::move(caption), std::move(answer));
}

AutomationGuard& AutomationGuard::OnMessageBox(std::u16string text, int button) {
  // The text travels in the caption argument; Handle compares it with the message for this kind.
  return On(automation::ModalKind::MessageBox, std::move(text), [button](const automation::Modal& box) {
    HWND target = GetDlgItem(box.window, button);
    // A button that is missing or cannot be clicked fails the test, and the box is then cancelled
    // so that the code waiting on it can go on.
    if (!target || !automation::Click(target)) {
      ADD_FAILURE() << "The message box has no button " << button << ":\n" << text::ToUtf8(box.text);
      box.cancel();
    }
  });
}

AutomationGuard& AutomationGuard::OnPopupMenu(UINT command) {
  // The empty caption matches any popup menu, so only the order decides which menu gets which
  // command.
  return On(automation::ModalKind::PopupMenu, u"", [command](const automation::Modal& menu) {
    if (command == 0) {
      menu.cancel();
    } else if (!automation::ChooseMenuItem(command)) {
      ADD_FAILURE() << "The popup menu cannot choose " << command << ":\n" << text::ToUtf8(menu.text);
      menu.cancel();
    }
  });
}

AutomationGuard& AutomationGuard::OnPopupMenu(std::u16string path) {
  return On(automation::ModalKind::PopupMenu, u"", [path](const automation::Modal& menu) {
    if (!automation::ChooseMenuItemByText(path)) {
      ADD_FAILURE() << "The popup menu has no \"" << text::ToUtf8(path) << "\":\n" << text::ToUtf8(menu.text);
      menu.cancel();
    }
  });
}

AutomationGuard& AutomationGuard::OnFileDialog(std::u16string caption, std::vector<std::u16string> names) {
  // The names are captured by value, as the answer runs long after this call has returned.
  return On(automation::ModalKind::FileDialog, std::move(caption), [names](const automation::Modal& dialog) {
    if (names.empty()) {
      dialog.cancel();
    } else if (!automation::ChooseFiles(dialog.window, names)) {
      ADD_FAILURE() << "The file dialog did not take the choice:\n" << automation::RenderUtf8(dialog.window);
      dialog.cancel();
    }
  });
}

AutomationGuard& AutomationGuard::OnFolderPicker(std::u16string path) {
  return On(automation::ModalKind::FolderPicker, u"", [path](const automation::Modal& picker) {
    if (path.empty()) {
      picker.cancel();
    } else if (!automation::ChooseFolder(picker.window, path)) {
      ADD_FAILURE() << "The folder picker did not take " << text::ToUtf8(path) << ":\n"
                    << automation::RenderUtf8(picker.window);
      picker.cancel();
    }
  });
}

AutomationGuard& AutomationGuard::OnDrag(DWORD effect) {
  return On(automation::ModalKind::Drag, u"", [effect](const automation::Modal& drag) {
    // With DROPEFFECT_NONE the drop is not even tried. A drop that is not accepted also ends in a
    // cancel.
    if (effect == DROPEFFECT_NONE || !automation::Drop(effect)) drag.cancel();
  });
}

bool AutomationGuard::Handle(const automation::Modal& modal) {
  // Recorded before the search, so Seen() also lists windows that no expectation fits.
  m_seen.push_back(Describe(modal));
  // Message boxes are recognised by their message, everything else by its caption.
  std::u16string_view subject = modal.kind == automation::ModalKind::MessageBox ? modal.text : modal.caption;
  // The first fitting expectation is taken, not just the first in the list. With a dialog "Open"
  // and then a message box "save" expected, a box saying "Save changes?" takes the second and
  // leaves the first waiting.
  for (auto it = m_expected.begin(); it != m_expected.end(); ++it) {
    if (it->kind != modal.kind || !Contains(subject, it->match)) continue;
    // The answer is moved out and its entry erased before it runs. It may open another modal
    // window and so re-enter Handle, which must not find this expectation again or change the list
    // under a live iterator.
    Answer answer = std::move(it->answer);
    m_expected.erase(it);
    answer(modal);
    return true;
  }
  return false;
}

}  // namespace testkit
