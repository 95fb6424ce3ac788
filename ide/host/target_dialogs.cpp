// target_dialogs.cpp - one small dialog serves both of a target's file lists: an edit of one path per line.
#include "target_dialogs.h"

#include <win/resources.h>

namespace qxhost {
namespace {

// EditTargetPaths copies the caller's list and runs a modal dialog on the copy. The dialog shows
// the paths joined into lines, and OK splits the text back into the copy, which then replaces the
// caller's list. Cancel, or a dialog that cannot be made, leaves that list untouched.
constexpr int kTargetPathsDialog = 300;

HINSTANCE DialogInstance() {
  static const HINSTANCE instance = [] {
    HINSTANCE module = platform::ModuleOf(reinterpret_cast<const void*>(&DialogInstance));
    // The caption is empty here because PathsProc sets it for each run. ES_WANTRETURN makes Enter
    // start a new line in the edit instead of pressing the default OK button.
    if (module)
      platform::RegisterDialog(
          module, kTargetPathsDialog,
          {DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 0, 260, 140, u"",
           u"Tahoma", 8,
           u"", {},
           {
               {u"Edit", kTargetPathsEdit, u"",
                ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 7, 7,
                246, 106},
               {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 149, 119, 50, 14},
               {u"Button", IDCANCEL, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 203, 119, 50, 14},
           }});
    return module;
  }();
  return instance;
}

// Both pointers borrow from the stack frame of EditTargetPaths, which is valid because the dialog
// is modal and ends before that function returns.
struct PathsDialog {
  const std::u16string* caption;
  std::vector<std::u16string>* paths;
};

std::u16string JoinLines(const std::vector<std::u16string>& paths) {
  std::u16string text;
  for (const auto& path : paths) text += (text.empty() ? u"" : u"\r\n") + path;
  return text;
}

// CR and LF each end a piece, so a CR LF pair leaves an empty piece between them, dropped like any
// blank line. For " a.dll \r\n\r\nb.dll" the first piece spans 0 to 7 and is trimmed to "a.dll",
// three empty pieces are dropped, and "b.dll" starts at 11.
std::vector<std::u16string> SplitLines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = text.substr(start, end - start);
    size_t first = line.find_first_not_of(u" \t");
    if (first != std::u16string::npos) lines.push_back(line.substr(first, line.find_last_not_of(u" \t") + 1 - first));
    start = end + 1;
  }
  return lines;
}

INT_PTR CALLBACK PathsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<PathsDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      state = reinterpret_cast<PathsDialog*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetWindowTextW(dialog, state->caption->c_str());
      SetDlgItemTextW(dialog, kTargetPathsEdit, JoinLines(*state->paths).c_str());
      return TRUE;
    case WM_COMMAND:
      // Controls can send commands before WM_INITDIALOG has stored the state.
      if (!state) return FALSE;
      if (LOWORD(wParam) == IDOK) {
        HWND edit = GetDlgItem(dialog, kTargetPathsEdit);
        // One more than the length leaves room for the terminator. The second resize cuts to the
        // count really copied, since the length reported beforehand may be larger.
        std::u16string text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, u'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
        *state->paths = SplitLines(text);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      // Esc and the title bar's close button arrive as IDCANCEL too.
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

// True means OK was pressed, even when nothing was edited. DialogBoxParamW returns -1 or 0 when it
// fails, which counts as cancelled.
bool EditTargetPaths(HWND owner, const std::u16string& caption, std::vector<std::u16string>& paths) {
  std::vector<std::u16string> edited = paths;
  PathsDialog state{&caption, &edited};
  if (DialogBoxParamW(DialogInstance(), MAKEINTRESOURCEW(kTargetPathsDialog), owner, PathsProc,
                      reinterpret_cast<LPARAM>(&state)) != IDOK)
    return false;
  paths = std::move(edited);
  return true;
}

}  // namespace qxhost
