// file_dialog_hook.cpp - the module's file choosers: running one, its filter, and the hook that gives it the
// IDE's Help.
#include "entrydialogs/prototypes/file_dialog_hook.h"

#include <qxshr190.h>
#include <qxsys190/ide_messages.h>
#include <win/commdlg.h>

#include <string>

#include "framework/module_instance.h"

namespace {

// Runs a file chooser with the module's strings and ties the caller's hook record to its windows.
// RunFileChooser puts the record into lCustData, and AttachFileDialogHook takes it out again when
// the hook gets WM_INITDIALOG. If the hook is a child window, its parent is subclassed as well,
// and PL_GetResourceNameSubProc2 sees the parent's messages until WM_DESTROY gives the old
// procedure back.
constexpr int kFilterTextCapacity = 256;

}  // namespace

bool RunFileChooser(const FileChooser& chooser) {
  // The three strings are locals because the structure below only points into them; they must live
  // until the chooser returns.
  std::u16string filter = LoadChooserFilter(chooser.filter);
  std::u16string title = qxlib::LoadModuleText(chooser.title, kFilterTextCapacity);
  std::u16string extension = qxlib::LoadModuleText(chooser.extension, kFilterTextCapacity);
  OPENFILENAMEW record{};
  record.lStructSize = sizeof(record);
  record.hwndOwner = chooser.owner;
  record.hInstance = qxlib::ModuleInstance();
  record.lpstrFilter = filter.c_str();
  record.nFilterIndex = 1;
  record.lpstrFile = chooser.file;
  record.nMaxFile = chooser.fileChars;
  record.lpstrFileTitle = chooser.fileTitle;
  record.nMaxFileTitle = chooser.fileTitleChars;
  record.lpstrInitialDir = chooser.folder;
  record.lpstrTitle = title.c_str();
  record.lpstrDefExt = extension.c_str();
  // OFN_ENABLEHOOK is set in every case, so chooser.hook must be a real procedure.
  record.Flags = OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_ENABLEHOOK | chooser.flags;
  record.lpfnHook = chooser.hook;
  record.lCustData = reinterpret_cast<LPARAM>(chooser.hookData);
  return ShrFileNameDialog(&record) != FALSE;
}

std::u16string LoadChooserFilter(UINT id) {
  std::u16string filter = qxlib::LoadModuleText(id, kFilterTextCapacity);
  for (char16_t& c : filter)
    if (c == u'|') c = 0;
  // A filter list ends with two nulls. This one and the string's own terminator supply them even
  // when the text lacks its closing bars: "Programs|*.exe" still ends correctly.
  filter.push_back(0);
  return filter;
}

FileDialogHookRecord* AttachFileDialogHook(HWND hook, LPARAM initParameter, UINT helpId, bool* child) {
  *child = false;
  auto* chooser = reinterpret_cast<const OPENFILENAMEW*>(initParameter);
  auto* record = chooser ? reinterpret_cast<FileDialogHookRecord*>(chooser->lCustData) : nullptr;
  // Without a record nothing is bound or subclassed, and child stays false.
  if (!record) return nullptr;
  ShrDialogAttach(hook, record);
  HWND parent = GetParent(hook);
  if ((GetWindowLongW(hook, GWL_STYLE) & WS_CHILD) && parent) {
    // Explorer-style: the Help button belongs to the parent, which is subclassed to answer it.
    *child = true;
    // The parent needs the record before its procedure is swapped, since the new procedure finds
    // the record, and through it the old procedure, by window.
    ShrDialogAttach(parent, record);
    record->helpId = helpId;
    record->savedProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PL_GetResourceNameSubProc2)));
  }
  return record;
}

extern "C" LRESULT PL_GetResourceNameSubProc2(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* record = static_cast<FileDialogHookRecord*>(ShrDialogGetContext(window));
  if (message == WM_COMMAND && LOWORD(wParam) == kChooserHelpButton && record) {
    SysShowDialogHelp(record->context, record->helpId);
    return 0;
  }
  // Copied while the record is still bound, because the last line needs it after ShrDialogDefault
  // has run, on WM_DESTROY too.
  WNDPROC saved = record ? record->savedProcedure : nullptr;
  // The chooser goes: its own procedure takes the window back before the record is unbound.
  if (message == WM_DESTROY && saved) SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(saved));
  // The result is dropped on purpose: the message's answer comes from the chooser's own procedure
  // below.
  ShrDialogDefault(window, message);
  return saved ? CallWindowProcW(saved, window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}
