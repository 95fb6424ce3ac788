// target_chooser.cpp - the IDE's "choose a target" dialog: the candidates by label, one to choose, OK or Cancel.
#include <qxhost/services.h>
#include <qxsys190/targets.h>
#include <win/resources.h>
#include <win/text.h>

#include <string>
#include <vector>

#include "target_chooser.h"

namespace {

// Runs a modal list dialog over a collection of targets and returns the chosen one with a
// reference for the caller. The collection is first copied into a vector of referenced targets,
// held in a record on the caller's stack that reaches the dialog procedure as its init parameter.
// The list rows carry indexes into that vector, and accepting stores one of them in the record
// before the dialog ends. The dialog's template is built in code and registered once, on first
// use.
constexpr int kChooserDialog = 190;
constexpr int kChooserOperation = 1001;
constexpr int kChooserList = 1002;

// The static initializer runs once, so the template is registered a single time before the first
// dialog; a null module is remembered as well, and then nothing is registered.
HINSTANCE ChooserInstance() {
  static const HINSTANCE instance = [] {
    HINSTANCE module = platform::ModuleOf(reinterpret_cast<const void*>(&ChooserInstance));
    if (module)
      platform::RegisterDialog(
          module, kChooserDialog,
          {DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 0, 220, 120, u"",
           u"Tahoma", 8,
           u"", {},
           {
               {u"Static", kChooserOperation, u"", SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 7, 7, 206, 10},
               {u"ListBox", kChooserList, u"", LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 7, 20,
                206, 72},
               {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 109, 99, 50, 14},
               {u"Button", IDCANCEL, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 163, 99, 50, 14},
           }});
    return module;
  }();
  return instance;
}

struct Chooser {
  LPCWSTR operation;
  LPCWSTR title;
  std::vector<IQX_Target*> targets;  // each referenced while the dialog runs
  // Index into targets; -1 means nothing was accepted.
  int chosen = -1;
};

// Any failure gives an empty label, so the target still gets its row. The text is copied before
// the label object is released, so nothing points into it afterwards.
std::u16string LabelOf(IQX_Target* target) {
  IStringObject* label = nullptr;
  if (FAILED(target->GetLabel(&label)) || !label) return {};
  std::u16string text;
  LPCWSTR value = nullptr;
  if (SUCCEEDED(label->GetBuffer(&value)) && value) text = value;
  label->Release();
  return text;
}

// OK and a double click take the selected row; without one the dialog stays.
void Accept(HWND dialog, Chooser* chooser) {
  LRESULT row = SendDlgItemMessageW(dialog, kChooserList, LB_GETCURSEL, 0, 0);
  if (row == LB_ERR) return;
  // The index comes from the row's item data, not its position, so the choice doesn't depend on
  // the order of the rows.
  chooser->chosen = static_cast<int>(SendDlgItemMessageW(dialog, kChooserList, LB_GETITEMDATA, row, 0));
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK ChooserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores the pointer, because a dialog gets some messages, such as
  // WM_SETFONT, before that one.
  auto* chooser = reinterpret_cast<Chooser*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      chooser = reinterpret_cast<Chooser*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetWindowTextW(dialog, chooser->title ? chooser->title : u"");
      SetDlgItemTextW(dialog, kChooserOperation, chooser->operation ? chooser->operation : u"");
      for (size_t i = 0; i < chooser->targets.size(); ++i) {
        std::u16string label = LabelOf(chooser->targets[i]);
        LRESULT row =
            SendDlgItemMessageW(dialog, kChooserList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
        SendDlgItemMessageW(dialog, kChooserList, LB_SETITEMDATA, row, static_cast<LPARAM>(i));
      }
      // TRUE leaves it to the dialog manager to set the initial focus.
      return TRUE;
    }
    case WM_COMMAND:
      if (!chooser) return FALSE;
      // The list box sends LBN_DBLCLK only because its template has LBS_NOTIFY.
      if (LOWORD(wParam) == IDOK || (LOWORD(wParam) == kChooserList && HIWORD(wParam) == LBN_DBLCLK)) {
        Accept(dialog, chooser);
        return TRUE;
      }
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

namespace qxsys {

HRESULT ChooseTarget(HWND owner, LPCWSTR operation, LPCWSTR title, ICollectionObject* candidates, IQX_Target** out) {
  *out = nullptr;
  Chooser chooser{operation, title, {}};
  IEnumObjects* elements = nullptr;
  if (FAILED(candidates->Enumerate(&elements)) || !elements) return E_FAIL;
  // The element is reset to null on each round, so the test never sees a pointer that was already
  // released.
  for (IUnknown* element = nullptr; elements->Next(1, &element, nullptr) == S_OK && element; element = nullptr) {
    IQX_Target* target = nullptr;
    if (SUCCEEDED(element->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(&target))) && target)
      chooser.targets.push_back(target);
    // A target kept above holds its own reference from QueryInterface, so the element's can go
    // either way; elements that aren't targets are skipped.
    element->Release();
  }
  elements->Release();
  // Stands for a cancelled dialog, for one that couldn't be created, and for a collection without
  // targets, which opens no dialog.
  HRESULT result = HRESULT_FROM_WIN32(ERROR_CANCELLED);
  if (!chooser.targets.empty() &&
      DialogBoxParamW(ChooserInstance(), MAKEINTRESOURCEW(kChooserDialog), owner, ChooserProc,
                      reinterpret_cast<LPARAM>(&chooser)) == IDOK &&
      chooser.chosen >= 0) {
    *out = chooser.targets[static_cast<size_t>(chooser.chosen)];
    (*out)->AddRef();
    result = S_OK;
  }
  // Drops the references taken while collecting; the chosen target survives through the extra
  // AddRef above.
  for (IQX_Target* target : chooser.targets) target->Release();
  return result;
}

}  // namespace qxsys
