// exe_chooser.cpp - choosing the executable a build writes, with the chooser's Help topic.
#include "entrydialogs/prototypes/exe_chooser.h"

#include <qxshr190.h>
#include <qxsys190/ide_messages.h>
#include <win/commdlg.h>

#include <string>

#include "framework/module_instance.h"

namespace {

constexpr UINT kTextExeChooserTitle = 30207;
constexpr UINT kTextExeExtension = 30208;
constexpr UINT kTextExeFilter = 30209;
constexpr int kChooserTextCapacity = 256;
constexpr size_t kChooserFileCapacity = 260;
constexpr WORD kChooserHelpButton = 1038;


// The folder and file name the chooser starts with.
void SplitInitialPath(std::u16string_view path, std::u16string& folder, std::u16string& file) {
  size_t slash = path.rfind(u'\\');
  size_t colon = path.find(u':');
  if (slash != std::u16string_view::npos) {
    folder = path.substr(0, slash);
    file = path.substr(slash + 1);
  } else if (colon != std::u16string_view::npos) {
    folder = path.substr(0, colon + 1);
    file = path.substr(colon + 1);
  } else {
    file = path;
  }
  if (file.size() >= kChooserFileCapacity) file.resize(kChooserFileCapacity - 1);
}

}  // namespace

extern "C" LPWSTR PL_UtilGetExeFile(IdeContext* context, HWND owner, LPCWSTR initialPath) {
  std::u16string folder;
  std::u16string file;
  if (initialPath) SplitInitialPath(initialPath, folder, file);

  WCHAR fileBuffer[kChooserFileCapacity] = {};
  file.copy(fileBuffer, file.size());
  WCHAR titleBuffer[kChooserTextCapacity] = {};
  FileDialogHookRecord hook{context, context ? context->pool : nullptr, kExeChooserHelpTopic, nullptr};

  FileChooser chooser{owner,       kTextExeFilter, kTextExeChooserTitle, kTextExeExtension,
                      fileBuffer,  kChooserFileCapacity, titleBuffer, kChooserTextCapacity,
                      folder.empty() ? nullptr : folder.c_str(), OFN_EXPLORER, PL_UtilGetExeFileProc, &hook};
  if (!RunFileChooser(chooser)) return nullptr;
  return ShrHeapStrDup(hook.pool, fileBuffer, 0);
}

bool RunFileChooser(const FileChooser& chooser) {
  std::u16string filter = LoadChooserFilter(chooser.filter);
  std::u16string title = qxlib::LoadModuleText(chooser.title, kChooserTextCapacity);
  std::u16string extension = qxlib::LoadModuleText(chooser.extension, kChooserTextCapacity);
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
  record.Flags = OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_ENABLEHOOK | chooser.flags;
  record.lpfnHook = chooser.hook;
  record.lCustData = reinterpret_cast<LPARAM>(chooser.hookData);
  return ShrFileNameDialog(&record) != FALSE;
}

extern "C" UINT_PTR PL_UtilGetExeFileProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    bool child = false;
    if (AttachFileDialogHook(hook, lParam, kExeChooserHelpTopic, &child) && !child) ShrDialogPrepare(hook);
  } else if (message == WM_COMMAND && LOWORD(wParam) == kChooserHelpButton) {
    if (auto* record = static_cast<FileDialogHookRecord*>(ShrDialogGetContext(hook)))
      SysShowDialogHelp(record->context, kExeChooserHelpTopic);
  }
  return static_cast<UINT_PTR>(ShrDialogDefault(hook, message));
}

std::u16string LoadChooserFilter(UINT id) {
  std::u16string filter = qxlib::LoadModuleText(id, kChooserTextCapacity);
  for (char16_t& c : filter)
    if (c == u'|') c = 0;
  filter.push_back(0);
  return filter;
}

FileDialogHookRecord* AttachFileDialogHook(HWND hook, LPARAM initParameter, UINT helpId, bool* child) {
  *child = false;
  auto* chooser = reinterpret_cast<const OPENFILENAMEW*>(initParameter);
  auto* record = chooser ? reinterpret_cast<FileDialogHookRecord*>(chooser->lCustData) : nullptr;
  if (!record) return nullptr;
  ShrDialogAttach(hook, record);
  HWND parent = GetParent(hook);
  if ((GetWindowLongW(hook, GWL_STYLE) & WS_CHILD) && parent) {
    // Explorer-style: the Help button belongs to the parent, which is subclassed to answer it.
    *child = true;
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
  WNDPROC saved = record ? record->savedProcedure : nullptr;
  // The chooser goes: its own procedure takes the window back before the record is unbound.
  if (message == WM_DESTROY && saved) SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(saved));
  ShrDialogDefault(window, message);
  return saved ? CallWindowProcW(saved, window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}
