// label_edit.cpp - an Edit control subclassed for in-place label editing.
#include "commctrl/label_edit.h"

#include <memory>
#include <unordered_map>

namespace platform::commctrl {
namespace {

// Turns a plain Edit control into a label editor by putting EditProc in front of its window
// procedure. CreateLabelEdit records the old procedure and the finish callback in a table keyed by
// window, and EditProc looks them up there on each message. Enter, Escape and loss of focus lead
// to Finish, which runs the callback at most once. The entry leaves the table when the window gets
// WM_NCDESTROY.
struct Editor {
  WNDPROC original = nullptr;
  std::function<void(bool)> finish;
  bool finishing = false;
};

// Label edits live on the user-interface thread; one table serves every control.
std::unordered_map<HWND, std::shared_ptr<Editor>>& Editors() {
  static auto* editors = new std::unordered_map<HWND, std::shared_ptr<Editor>>;
  return *editors;
}

std::shared_ptr<Editor> EditorOf(HWND edit) {
  auto it = Editors().find(edit);
  return it == Editors().end() ? nullptr : it->second;
}

void Finish(HWND edit, bool cancel) {
  auto editor = EditorOf(edit);
  if (!editor || editor->finishing) return;
  // Set before the callback runs: destroying the edit takes the focus away, and the WM_KILLFOCUS
  // that follows would otherwise call Finish a second time.
  editor->finishing = true;
  // A copy, because DestroyLabelEdit clears editor->finish and may be called from inside this very
  // callback.
  auto finish = editor->finish;
  if (finish) finish(cancel);
}

LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto editor = EditorOf(edit);
  WNDPROC original = editor ? editor->original : DefWindowProcW;
  switch (message) {
    case WM_GETDLGCODE:
      return CallWindowProcW(original, edit, message, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        Finish(edit, wParam == VK_ESCAPE);
        return 0;
      }
      break;
    case WM_CHAR:
      // The characters that belong to the Enter and Escape key presses are swallowed too, so the
      // Edit control doesn't process them as typing.
      if (wParam == u'\r' || wParam == 0x1B) return 0;
      break;
    case WM_KILLFOCUS: {
      // The control handles the loss of focus first, since Finish may destroy the window.
      LRESULT result = CallWindowProcW(original, edit, message, wParam, lParam);
      Finish(edit, false);
      return result;
    }
    case WM_NCDESTROY:
      // Window handles can be reused, so the entry must not outlive the window; original was read
      // above and still serves the last call.
      Editors().erase(edit);
      return CallWindowProcW(original, edit, message, wParam, lParam);
    default:
      break;
  }
  return CallWindowProcW(original, edit, message, wParam, lParam);
}

}  // namespace

HWND CreateLabelEdit(HWND owner, const RECT& rect, std::u16string_view text, HFONT font,
                     std::function<void(bool)> finish) {
  std::u16string initial(text);
  HWND edit = CreateWindowExW(0, WC_EDITW, initial.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | ES_LEFT,
                              rect.left, rect.top, std::max<LONG>(rect.right - rect.left, 20),
                              std::max<LONG>(rect.bottom - rect.top, 8), owner, reinterpret_cast<HMENU>(1), nullptr,
                              nullptr);
  if (!edit) return nullptr;
  if (font) SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  auto editor = std::make_shared<Editor>();
  editor->finish = std::move(finish);
  editor->original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc)));
  Editors()[edit] = editor;
  return edit;
}

void ShowLabelEdit(HWND edit) {
  ShowWindow(edit, SW_SHOW);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
}

std::u16string LabelEditText(HWND edit) {
  int length = GetWindowTextLengthW(edit);
  // One extra place for the terminator: for "abc" the buffer holds 4, GetWindowTextW returns 3,
  // and the text is cut to 3.
  std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), length + 1)));
  return text;
}

void DestroyLabelEdit(HWND edit) {
  if (auto editor = EditorOf(edit)) {
    editor->finishing = true;  // losing the focus while it goes is no second end
    editor->finish = nullptr;
  }
  if (IsWindow(edit)) DestroyWindow(edit);
}

}  // namespace platform::commctrl
