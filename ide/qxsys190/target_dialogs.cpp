// target_dialogs.cpp - the IDE's dialogs about targets: choosing one of several for an operation, and editing
// one of a target's lists of files (its library list, its .NET assemblies), one path a line. Both are small
// modal dialogs of this module that end with OK or Cancel.
#include "target_dialogs.h"

#include <win/resources.h>

#include <functional>

namespace {

// Two modal dialogs share one mechanism here: a record of callbacks fills the dialog when it opens
// and takes its contents when the user accepts. A single dialog procedure finds that record
// through the window's user data and calls it. Choosing a target works on indexes into a vector of
// referenced targets, while editing paths joins a list into text and splits it back into lines. In
// both, the caller's output receives a result only after the dialog has ended with OK.
constexpr int kChooserDialog = 190;
constexpr int kPathsDialog = 191;
constexpr int kChooserOperation = 1001;
constexpr int kChooserList = 1002;

constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;

// Both templates are registered once, inside the static's initializer, under the module that
// contains this function. Dialogs must be opened with the handle returned here, or their templates
// aren't found under it.
HINSTANCE DialogInstance() {
  static const HINSTANCE instance = [] {
    HINSTANCE module = platform::ModuleOf(reinterpret_cast<const void*>(&DialogInstance));
    // Without a module there is nothing to register under; the null is kept for later calls as
    // well.
    if (!module) return module;
    platform::RegisterDialog(
        module, kChooserDialog,
        {kDialogStyle, 0, 0, 0, 220, 120, u"", u"Tahoma", 8, u"", {},
         {
             {u"Static", kChooserOperation, u"", SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 7, 7, 206, 10},
             {u"ListBox", kChooserList, u"", LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 7, 20, 206,
              72},
             {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 109, 99, 50, 14},
             {u"Button", IDCANCEL, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 163, 99, 50, 14},
         }});
    platform::RegisterDialog(
        module, kPathsDialog,
        {kDialogStyle, 0, 0, 0, 260, 140, u"", u"Tahoma", 8, u"", {},
         {
             {u"Edit", qxsys::kTargetPathsEdit, u"",
              ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 7, 7,
              246, 106},
             {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 149, 119, 50, 14},
             {u"Button", IDCANCEL, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 203, 119, 50, 14},
         }});
    return module;
  }();
  return instance;
}

// What one run of a dialog does: fill it, and take what it shows when the user accepts (false keeps it open).
struct DialogRun {
  std::u16string caption;
  // Called once, from WM_INITDIALOG, after the caption is set.
  std::function<void(HWND)> fill;
  // Runs while the controls still exist, so it must copy out what it needs before the dialog ends.
  std::function<bool(HWND)> accept;
  int acceptOnDoubleClick = 0;  // the control whose double click accepts too
};

// Knows nothing of either dialog's contents; whatever differs between them comes from the run
// record.
INT_PTR CALLBACK DialogRunProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* run = reinterpret_cast<DialogRun*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      run = reinterpret_cast<DialogRun*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetWindowTextW(dialog, run->caption.c_str());
      run->fill(dialog);
      return TRUE;
    case WM_COMMAND: {
      // Commands can arrive before WM_INITDIALOG has stored the record, for instance while the
      // controls are being created.
      if (!run) return FALSE;
      const int id = LOWORD(wParam);
      // The notification code matters because the list box sends other notifications under the
      // same id, such as a change of selection.
      if (id == IDOK || (id == run->acceptOnDoubleClick && HIWORD(wParam) == LBN_DBLCLK)) {
        if (run->accept(dialog)) EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// The call returns only when the dialog has ended, so the run and the locals its callbacks capture
// by reference may live on the caller's stack. A dialog that fails to open counts as not accepted.
bool RunDialog(HWND owner, int templateId, DialogRun& run) {
  return DialogBoxParamW(DialogInstance(), MAKEINTRESOURCEW(templateId), owner, DialogRunProc,
                         reinterpret_cast<LPARAM>(&run)) == IDOK;
}

// Returns an empty string when the target gives no label, and copies the text before releasing the
// object it came from.
std::u16string LabelOf(IQX_Target* target) {
  IStringObject* label = nullptr;
  if (FAILED(target->GetLabel(&label)) || !label) return {};
  std::u16string text;
  LPCWSTR value = nullptr;
  if (SUCCEEDED(label->GetBuffer(&value)) && value) text = value;
  label->Release();
  return text;
}

std::u16string WindowText(HWND window) {
  // The reported length leaves out the terminator, so one more character is reserved for it: "abc"
  // reports 3 and gets a buffer of 4.
  std::u16string text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
  // Cut to the number of characters really copied, which drops the terminator and any excess, as
  // the reported length may be larger than the text.
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The lines of an edit's text, trimmed, blank ones dropped.
std::vector<std::u16string> Lines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  // For "a\r\n b " the pieces are "a", an empty one between \r and \n, and " b "; the empty one is
  // dropped and the last trimmed to "b". The start then becomes 7, past the size of 6, which ends
  // the loop.
  while (start <= text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = text.substr(start, end - start);
    size_t first = line.find_first_not_of(u" \t");
    // A line of only spaces and tabs has no first character to keep and is skipped; spaces inside
    // a path stay.
    if (first != std::u16string::npos) lines.push_back(line.substr(first, line.find_last_not_of(u" \t") + 1 - first));
    start = end + 1;
  }
  return lines;
}

}  // namespace

namespace qxsys {

HRESULT ChooseTarget(HWND owner, LPCWSTR operation, LPCWSTR title, ICollectionObject* candidates, IQX_Target** out) {
  *out = nullptr;
  std::vector<IQX_Target*> targets;  // each referenced while the dialog runs
  IEnumObjects* elements = nullptr;
  if (FAILED(candidates->Enumerate(&elements)) || !elements) return E_FAIL;
  for (IUnknown* element = nullptr; elements->Next(1, &element, nullptr) == S_OK && element; element = nullptr) {
    IQX_Target* target = nullptr;
    if (SUCCEEDED(element->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(&target))) && target)
      targets.push_back(target);
    element->Release();
  }
  elements->Release();
  // -1 is also LB_ERR, so a failed read of the item data is turned down by the same test as no
  // choice.
  LRESULT chosen = -1;
  DialogRun run{title ? title : u"",
                [&](HWND dialog) {
                  SetDlgItemTextW(dialog, kChooserOperation, operation ? operation : u"");
                  for (size_t i = 0; i < targets.size(); ++i) {
                    std::u16string label = LabelOf(targets[i]);
                    LRESULT row = SendDlgItemMessageW(dialog, kChooserList, LB_ADDSTRING, 0,
                                                      reinterpret_cast<LPARAM>(label.c_str()));
                    // Ties the row to its target's index, which is read back on accepting whatever
                    // the row's position.
                    SendDlgItemMessageW(dialog, kChooserList, LB_SETITEMDATA, row, static_cast<LPARAM>(i));
                  }
                },
                // Without a selected row the dialog stays.
                [&](HWND dialog) {
                  LRESULT row = SendDlgItemMessageW(dialog, kChooserList, LB_GETCURSEL, 0, 0);
                  if (row == LB_ERR) return false;
                  chosen = SendDlgItemMessageW(dialog, kChooserList, LB_GETITEMDATA, row, 0);
                  return true;
                },
                kChooserList};
  HRESULT result = HRESULT_FROM_WIN32(ERROR_CANCELLED);
  // Without targets no dialog opens, and the result stays the cancelled code. The index is checked
  // against both ends before it is used.
  if (!targets.empty() && RunDialog(owner, kChooserDialog, run) && chosen >= 0 &&
      static_cast<size_t>(chosen) < targets.size()) {
    *out = targets[static_cast<size_t>(chosen)];
    (*out)->AddRef();
    result = S_OK;
  }
  // Releases what the loop above collected; the caller's target has a reference of its own by now.
  for (IQX_Target* target : targets) target->Release();
  return result;
}

// Takes the edit control itself, not the dialog around it.
std::vector<std::u16string> EditedPaths(HWND edit) { return Lines(WindowText(edit)); }

// The paths change only when the user accepts; on Cancel, or if the dialog can't open, they stay
// as they were and the result is false.
bool EditTargetPaths(HWND owner, LPCWSTR caption, std::vector<std::u16string>& paths) {
  std::vector<std::u16string> edited;
  DialogRun run{caption ? caption : u"",
                [&](HWND dialog) {
                  std::u16string text;
                  // The separator goes before each path once there is text, so "a.dll" and "b.dll"
                  // become "a.dll\r\nb.dll" without a trailing break; multiline edits break lines
                  // at \r\n.
                  for (const auto& path : paths) text += (text.empty() ? u"" : u"\r\n") + path;
                  SetDlgItemTextW(dialog, kTargetPathsEdit, text.c_str());
                },
                [&](HWND dialog) {
                  // Clearing the whole text is a valid answer and gives an empty list.
                  edited = Lines(WindowText(GetDlgItem(dialog, kTargetPathsEdit)));
                  return true;
                }};
  if (!RunDialog(owner, kPathsDialog, run)) return false;
  paths = std::move(edited);
  return true;
}

}  // namespace qxsys
