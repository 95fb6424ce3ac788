// file_dialog.cpp - GetOpenFileNameW and GetSaveFileNameW: the record checked, the dialog built (the standard
// controls, the caller's template for an old-style dialog), run modally for automation to answer.
#include <memory>

#include "commdlg/file_dialog.h"
#include "user/dialog_manager.h"
#include "user/dialog_template.h"
#include "user/resource_store.h"
#include "win/controls.h"
#include "win/dlgs.h"
#include "win/error.h"
#include "win/shell.h"
#include "win/text.h"

namespace platform::commdlg {
namespace {

// Turns a caller's OPENFILENAMEW into a FileDialog and a dialog template, runs them modally and
// reports the outcome. Run checks the record, prepares the state and picks the template;
// FileDialogProc then works through the FileDialog pointer and leaves chosen and error in it. The
// error code is kept per thread and reset by each Run, so CommDlgExtendedError speaks of the
// calling thread's latest dialog. GetFileTitleW stands apart and touches none of this state.
thread_local DWORD t_error = 0;

// The list holds pairs of null-terminated strings and ends with an empty one: "Text\0*.txt\0\0"
// gives one filter. A description without a pattern after it ends the parsing and is dropped.
std::vector<Filter> ParseFilters(LPCWSTR list) {
  std::vector<Filter> filters;
  if (!list) return filters;
  for (const WCHAR* at = list; *at;) {
    Filter filter;
    filter.description = at;
    at += text::Length(at) + 1;
    if (!*at) break;
    filter.patterns = at;
    at += text::Length(at) + 1;
    filters.push_back(std::move(filter));
  }
  return filters;
}

DialogTemplate StandardTemplate(const OPENFILENAMEW& ofn, bool save) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER | DS_3DLOOK;
  t.exStyle = WS_EX_CONTROLPARENT;
  // CreateHookChild repeats this size of 280 by 160 dialog units to place the hook's child below
  // the standard controls, so both must change together.
  t.cx = 280;
  t.cy = 160;
  t.caption = ofn.lpstrTitle ? std::u16string(text::View(ofn.lpstrTitle)) : (save ? u"Save As" : u"Open");
  t.fontFace = u"MS Shell Dlg";
  t.pointSize = 8;
  const DWORD visible = WS_VISIBLE;
  bool multiple = ofn.Flags & OFN_ALLOWMULTISELECT;
  t.controls = {
      {WC_STATICW, stc4, u"Look &in:", visible, 7, 6, 40, 8},
      {WC_COMBOBOXW, cmb2, u"", visible | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 50, 4, 170, 100},
      {WC_LISTBOXW, lst1, u"",
       static_cast<DWORD>(visible | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS |
                          (multiple ? LBS_EXTENDEDSEL : 0)),
       7, 22, 266, 78},
      {WC_STATICW, stc3, u"File &name:", visible, 7, 108, 50, 8},
      {WC_EDITW, edt1, u"", visible | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 60, 106, 150, 12},
      {WC_STATICW, stc2, u"Files of &type:", visible, 7, 124, 50, 8},
      {WC_COMBOBOXW, cmb1, u"", visible | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 60, 122, 150, 100},
      {WC_BUTTONW, IDOK, save ? u"&Save" : u"&Open", visible | WS_TABSTOP | BS_DEFPUSHBUTTON, 220, 105, 53, 14},
      {WC_BUTTONW, IDCANCEL, u"Cancel", visible | WS_TABSTOP, 220, 122, 53, 14},
  };
  if (!(ofn.Flags & OFN_HIDEREADONLY))
    t.controls.push_back({WC_BUTTONW, chx1, u"Open as &read-only", visible | WS_TABSTOP | BS_AUTOCHECKBOX, 60, 140,
                          100, 10});
  if (ofn.Flags & OFN_SHOWHELP)
    t.controls.push_back({WC_BUTTONW, pshHelp, u"&Help", visible | WS_TABSTOP, 220, 139, 53, 14});
  return t;
}

// An old-style dialog with a template of its own: that template is the whole dialog.
bool CallerTemplate(const OPENFILENAMEW& ofn, DialogTemplate* out) {
  // With this flag hInstance is no module but the memory of the template itself, so it is parsed
  // and not looked up.
  if (ofn.Flags & OFN_ENABLETEMPLATEHANDLE) return user::ParseDialogTemplate(ofn.hInstance, out);
  auto found = user::FindDialogTemplate(ofn.hInstance, ResourceName(ofn.lpTemplateName));
  if (!found) return false;
  *out = std::move(*found);
  return true;
}

// FALSE with an error of 0 means the dialog ended without a choice; failures leave their own code.
BOOL Run(LPOPENFILENAMEW ofn, bool save) {
  t_error = 0;
  // The shorter size is the record without the fields later added at its end, such as FlagsEx, so
  // those may not be read without looking at lStructSize.
  if (!ofn || (ofn->lStructSize != sizeof(OPENFILENAMEW) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400W)) {
    t_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    t_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook) {
    t_error = CDERR_NOHOOK;
    return FALSE;
  }
  auto dialog = std::make_unique<FileDialog>();
  dialog->ofn = ofn;
  dialog->save = save;
  // Without a hook there is no difference to see; with one, OFN_EXPLORER decides how it is called.
  dialog->explorer = !(ofn->Flags & OFN_ENABLEHOOK) || (ofn->Flags & OFN_EXPLORER);
  dialog->filters = ParseFilters(ofn->lpstrFilter);
  // The caller counts filters from 1 and the dialog from 0: with three filters 2 becomes 1, while
  // 0 or 4 falls back to the first.
  dialog->filterIndex = ofn->nFilterIndex > 0 && ofn->nFilterIndex <= dialog->filters.size()
                            ? static_cast<int>(ofn->nFilterIndex) - 1
                            : 0;
  dialog->defaultExtension = text::View(ofn->lpstrDefExt);
  // A registered string gives the same number to whoever registers it, which is how an old-style
  // hook recognizes these messages.
  dialog->fileOkMessage = RegisterWindowMessageW(FILEOKSTRINGW);
  dialog->selectionMessage = RegisterWindowMessageW(LBSELCHSTRINGW);
  dialog->helpMessage = RegisterWindowMessageW(HELPMSGSTRINGW);
  DialogTemplate t;
  // In an Explorer-style dialog the caller's template describes the hook's child instead, and
  // ChildTemplate reads it later.
  bool oldTemplate = !dialog->explorer && (ofn->Flags & (OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE));
  if (oldTemplate && !CallerTemplate(*ofn, &t)) {
    t_error = (ofn->Flags & OFN_ENABLETEMPLATEHANDLE) ? CDERR_LOADRESFAILURE : CDERR_FINDRESFAILURE;
    return FALSE;
  }
  if (!oldTemplate) t = StandardTemplate(*ofn, save);
  user::ModalDescription description;
  description.kind = platform::ModalKind::FileDialog;
  INT_PTR ended = user::RunModalDialog(nullptr, t, ofn->hwndOwner, FileDialogProc,
                                       reinterpret_cast<LPARAM>(dialog.get()), description);
  // A negative result means the dialog could not run. A code already recorded by the dialog
  // procedure is more exact and is kept.
  if (ended < 0 && !dialog->error) dialog->error = CDERR_DIALOGFAILURE;
  t_error = dialog->error;
  return dialog->chosen && !dialog->error ? TRUE : FALSE;
}

}  // namespace
}  // namespace platform::commdlg

WINBASEAPI BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW ofn) { return platform::commdlg::Run(ofn, false); }
WINBASEAPI BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW ofn) { return platform::commdlg::Run(ofn, true); }
WINBASEAPI DWORD WINAPI CommDlgExtendedError() { return platform::commdlg::t_error; }

// Returns 0 when the title was copied, -1 for an empty name, and otherwise the size needed with
// its null: "a.txt" with a size of 5 gives 6.
WINBASEAPI short WINAPI GetFileTitleW(LPCWSTR file, LPWSTR title, WORD size) {
  if (!file || !*file) return -1;
  LPCWSTR name = PathFindFileNameW(file);
  size_t length = text::Length(name);
  if (!title || size < length + 1) return static_cast<short>(length + 1);
  lstrcpynW(title, name, size);
  return 0;
}
