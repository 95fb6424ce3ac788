// modal_window.h - a modal window of the layer (dialog, message box, popup menu, file dialog, folder picker or
// drag) as its modal loop describes it to whoever watches: automation, for tests and the host.
#pragma once

#include <functional>
#include <string>

#include "win/types.h"

namespace platform {

enum class ModalKind { Dialog, MessageBox, PopupMenu, FileDialog, FolderPicker, Drag };

// A modal window that has started and waits for an answer.
struct ModalWindow {
  ModalKind kind = ModalKind::Dialog;
  HWND window = nullptr;  // the dialog, message box or menu window
  HWND owner = nullptr;
  HMENU menu = nullptr;   // for popup menus
  std::u16string caption;
  std::u16string text;    // a message box's message, or the text rendering of the window
  std::function<void()> cancel;  // ends it as Escape would
};

}  // namespace platform
