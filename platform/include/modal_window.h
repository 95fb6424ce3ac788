// modal_window.h - a modal window of the layer (dialog, message box, popup menu, file dialog, folder picker or
// drag) as its modal loop describes it to whoever watches: automation, for tests and the host.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "win/types.h"

namespace platform {

enum class ModalKind { Dialog, MessageBox, PopupMenu, FileDialog, FolderPicker, Drag };

// A modal window's text, read as a string. A rendering of a window with a document in it is long: it can be
// given to be made when first read, and most handlers that answer a dialog never read it.
class ModalText {
 public:
  ModalText() = default;
  explicit ModalText(std::u16string text) : m_text(std::move(text)) {}
  ModalText& operator=(std::u16string text) {
    m_text = std::move(text);
    m_later = nullptr;
    return *this;
  }
  // The text is what `make` answers when it is first read.
  void Later(std::function<std::u16string()> make) {
    m_text.clear();
    m_later = std::move(make);
  }

  const std::u16string& str() const {
    if (m_later) m_text = std::exchange(m_later, nullptr)();
    return m_text;
  }
  operator const std::u16string&() const { return str(); }
  operator std::u16string_view() const { return str(); }

  bool empty() const { return str().empty(); }
  size_t size() const { return str().size(); }
  const char16_t* c_str() const { return str().c_str(); }
  const char16_t* data() const { return str().data(); }
  template <typename... Args>
  size_t find(Args&&... args) const { return str().find(std::forward<Args>(args)...); }
  std::u16string substr(size_t at = 0, size_t count = std::u16string::npos) const { return str().substr(at, count); }
  bool starts_with(std::u16string_view start) const { return str().starts_with(start); }
  bool ends_with(std::u16string_view end) const { return str().ends_with(end); }
  bool contains(std::u16string_view part) const { return str().find(part) != std::u16string::npos; }

  friend bool operator==(const ModalText& a, std::u16string_view b) { return a.str() == b; }
  friend std::u16string operator+(std::u16string a, const ModalText& b) { return std::move(a) += b.str(); }
  friend std::u16string operator+(const ModalText& a, std::u16string_view b) {
    std::u16string out = a.str();
    return out.append(b);
  }

 private:
  mutable std::u16string m_text;
  mutable std::function<std::u16string()> m_later;
};

// A modal window that has started and waits for an answer.
struct ModalWindow {
  ModalKind kind = ModalKind::Dialog;
  HWND window = nullptr;  // the dialog, message box or menu window
  HWND owner = nullptr;
  HMENU menu = nullptr;   // for popup menus
  std::u16string caption;
  ModalText text;         // a message box's message, or the text rendering of the window
  std::function<void()> cancel;  // ends it as Escape would
};

}  // namespace platform
