// exe_chooser.cpp - choosing the executable a build writes, with the chooser's Help topic.
#include "entrydialogs/prototypes/exe_chooser.h"

#include <qxshr190.h>
#include <qxsys190/ide_messages.h>
#include <win/commdlg.h>

#include <string>

#include "entrydialogs/prototypes/file_dialog_hook.h"
#include "framework/module_instance.h"

namespace {

// Asks the user for an executable and returns its path as a pool string. PL_UtilGetExeFile splits
// the initial path into folder and file name and passes them, with buffers and a hook record from
// its own stack, to RunFileChooser. While the chooser is open, PL_UtilGetExeFileProc binds that
// record to the hook window and answers the Help command.
constexpr UINT kTextExeChooserTitle = 30207;
constexpr UINT kTextExeExtension = 30208;
constexpr UINT kTextExeFilter = 30209;
constexpr int kChooserTextCapacity = 256;
constexpr size_t kChooserFileCapacity = 260;


// The folder and file name the chooser starts with.
void SplitInitialPath(std::u16string_view path, std::u16string& folder, std::u16string& file) {
  // The last backslash takes precedence over a colon: "C:\out\app.exe" gives "C:\out" and
  // "app.exe", while "C:app.exe" gives "C:" and "app.exe". A bare name leaves the folder empty.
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
  // Cut to 259 characters at most, because the later copy into the 260-character buffer adds no
  // terminator and relies on the zero left at its end.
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
  // The path is copied because fileBuffer ends with this call.
  return ShrHeapStrDup(hook.pool, fileBuffer, 0);
}

extern "C" UINT_PTR PL_UtilGetExeFileProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    bool child = false;
    // The call sets child before && reads it. For a child hook the parent has been subclassed
    // instead, so only a hook that is not a child is prepared here.
    if (AttachFileDialogHook(hook, lParam, kExeChooserHelpTopic, &child) && !child) ShrDialogPrepare(hook);
  } else if (message == WM_COMMAND && LOWORD(wParam) == kChooserHelpButton) {
    if (auto* record = static_cast<FileDialogHookRecord*>(ShrDialogGetContext(hook)))
      SysShowDialogHelp(record->context, kExeChooserHelpTopic);
  }
  return static_cast<UINT_PTR>(ShrDialogDefault(hook, message));
}
