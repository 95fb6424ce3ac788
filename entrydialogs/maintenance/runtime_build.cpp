// runtime_build.cpp - runtime libraries built from a library by the virtual machine, with the files of a
// resource file added: the calls other painters make, and what the build dialog shares with them.
#include <qxshr190.h>
#include <qxsys190.h>
#include <qxvm190.h>
#include <qxvm190/build.h>
#include <win/commdlg.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/exewizard/exe_wizard.h"
#include "entrydialogs/maintenance/library_maintenance.h"
#include "framework/browser/browser_support.h"
#include "framework/module_instance.h"

namespace qxlib::runtime_build {

// Turns a library into a runtime library in a fixed order: derive the output path, clear a file
// already there, let the virtual machine build, then add resources to the built file.
// PL_LibraryBuildQXD does this with mostly default options and returns nothing, while
// PL_LibraryDynamic translates a caller's option record and returns a result code. Both fill a
// RuntimeBuildOptions with bare pointers, so the strings behind them must outlive the build call.
// The path, prompt and status helpers keep no state of their own.
constexpr UINT kBuildingStatus = 30106;
constexpr UINT kRuntimeExtension = 30107;
constexpr UINT kReplaceOutput = 30108;
constexpr UINT kMachineCodeExtension = 30356;
constexpr UINT kIdeReadyStatus = 150;  // the IDE's own status text
constexpr LONG kFailed = -3;
constexpr int kResourceChars = MAX_PATH;

// The resource file named in the owner's control 10056, trimmed.
std::u16string ResourceFileOfOwner(HWND owner) {
  WCHAR name[kResourceChars] = {};
  // Without an owner the zeroed buffer stays empty, so the caller gets an empty string and adds no
  // resources.
  if (owner) GetDlgItemTextW(owner, qxlib::kRuntimeLibraryName, name, kResourceChars);
  ShrStrTrim(name, SHR_TRIM_BOTH);
  return name;
}

}  // namespace qxlib::runtime_build

namespace runtime_steps = qxlib::runtime_build;

namespace qxlib {

// An empty result means that no canonical path came back; PL_LibraryDynamic then falls back to the
// path it was given. The text is copied before the canonical string is freed.
std::u16string FullLibraryPath(LPCWSTR path) {
  LPWSTR canonical = ShrPathCanonical(path);
  std::u16string full = canonical ? std::u16string(canonical) : std::u16string();
  ShrPathCanonicalFree(canonical);
  return full;
}

// The extension comes without its dot, which is added here. With "qxd", C:\my.app\main.qxl has its
// last backslash at 9 and its last dot at 14, so it is cut to C:\my.app\main and becomes
// C:\my.app\main.qxd. For C:\my.app\main the last dot is at 5, before the backslash, so nothing is
// cut and the extension is appended.
std::u16string RuntimeOutputPath(std::u16string_view libraryPath, std::u16string_view extension) {
  size_t slash = libraryPath.rfind(u'\\');
  size_t dot = libraryPath.rfind(u'.');
  // Only a dot of the file name starts its extension; one in a folder's name does not.
  bool hasExtension = dot != std::u16string_view::npos && (slash == std::u16string_view::npos || dot > slash);
  std::u16string output(hasExtension ? libraryPath.substr(0, dot) : libraryPath);
  output += u'.';
  output += extension;
  return output;
}

std::u16string MachineCodeExtension() { return LoadModuleText(runtime_steps::kMachineCodeExtension, 8); }

std::u16string RuntimeExtension() { return LoadModuleText(runtime_steps::kRuntimeExtension, 8); }

// True tells the caller to go on: no file was found, or its deletion was requested. False comes
// only from a question not answered with Yes; with ask false the file is deleted without a prompt.
bool ClearRuntimeOutput(IdeContext* context, HWND owner, const std::u16string& output, bool ask) {
  ShrFileRecord record{};
  if (ShrOpenFile(output.c_str(), &record, OF_EXIST) <= 0) return true;
  if (ask && SysMessageBoxRes(context, owner, MAKEINTRESOURCEW(kLibraryCaption), MB_YESNO | MB_ICONQUESTION,
                              ModuleInstance(), runtime_steps::kReplaceOutput, text::ToLower(output).c_str()) != IDYES)
    return false;
  ShrOpenFile(output.c_str(), &record, OF_DELETE);
  return true;
}

void ShowBuildingStatus(IdeContext* context, LPCWSTR libraryPath) {
  // The null entry makes PL_UtilShowEntryStatus insert the path itself instead of a library and
  // name pair.
  PL_UtilShowEntryStatus(context, nullptr, runtime_steps::kBuildingStatus, libraryPath);
}

void ShowIdeReady(IdeContext* context) {
  // The text is loaded from the IDE's status module, not from this one, because the id belongs to
  // the IDE's strings.
  if (context) SysShowStatus(context, context->statusModule, runtime_steps::kIdeReadyStatus, 0, nullptr);
}

}  // namespace qxlib

QX_ENTRY_EXPORT void PL_LibraryBuildQXD(IdeContext* context, HWND owner, LPCWSTR libraryPath, LPCWSTR resourceFile) {
  if (!context || !libraryPath) return;
  qxlib::ShowBuildingStatus(context, libraryPath);
  std::u16string output = qxlib::RuntimeOutputPath(libraryPath, qxlib::RuntimeExtension());
  RuntimeBuildOptions options{};
  options.libraryPath = libraryPath;
  // Points into output, which therefore must not change or go away until the build has returned.
  options.outputPath = output.c_str();
  options.ideContext = context;
  options.progress = PL_ExeStatus;
  // Keeping the existing file means no build: the build never replaces a file, so it would only fail.
  if (!qxlib::ClearRuntimeOutput(context, owner, output, true)) {
    qxlib::ShowIdeReady(context);
    return;
  }
  bool built = VmBuildRuntimeLibrary(context->vm, &options) != 0;
  // The order of the tests matters: resources are added only to a library that was built, and only
  // when a non-empty file name was given. A nonzero result from adding them counts as a failed
  // build.
  if (!built || (resourceFile && *resourceFile && ShrAddResourceFile(context, owner, output.c_str(), resourceFile) != 0))
    SysReportBuildFailure(context, owner);
  else
    qxlib::ShowIdeReady(context);
}

// Returns 0 on success and also when the user keeps the existing file; kFailed stands for missing
// arguments, a library that does not open or a failed build. Otherwise the nonzero code from
// adding resources is passed on. Missing arguments return without a failure report.
QX_ENTRY_EXPORT LONG PL_LibraryDynamic(IdeContext* context, HWND owner, LPCWSTR libraryPath, LPCWSTR resourceFile,
                                       LONG askReplace, const LibraryDynamicOptions* callerOptions) {
  if (!context || !libraryPath) return runtime_steps::kFailed;
  LibraryDynamicOptions caller{};
  // Without caller options the zeroed record stands, which leads to a "qxd" output, optimization 0
  // and word5 set to 1.
  if (callerOptions) caller = *callerOptions;
  LONG result = runtime_steps::kFailed;
  bool built = false;
  std::u16string output;
  {
    qxlib::WaitCursor wait;
    RuntimeBuildOptions options{};
    options.machineCode = caller.machineCode;
    options.errorContext = caller.errorContext;
    options.trace = caller.trace;
    options.word5 = caller.word13 == 0 ? 1 : 0;
    // Values outside 1 to 3 become 0: 2 stays 2, but 4 or -1 gives 0.
    options.optimization = caller.optimization >= 1 && caller.optimization <= 3 ? caller.optimization : 0;
    options.libraryPath = libraryPath;
    options.ideContext = context;
    options.owner = owner;
    options.progress = PL_ExeStatus;
    options.temporary = caller.temporary;
    // One index runs over both arrays, so the caller's texts must have at least as many elements
    // as those of the build options. Empty texts are passed as null.
    for (size_t i = 0; i < std::size(options.texts); ++i)
      options.texts[i] = caller.texts[i] && *caller.texts[i] ? caller.texts[i] : nullptr;
    // If the library does not open, result keeps kFailed and the failure is reported below. The
    // handle stays open during the build and is closed before resources are added.
    if (HLIBRARY library = ShrLibraryOpen(context->pool, libraryPath, SHR_LIBRARY_READ, 0)) {
      qxlib::ShowBuildingStatus(context, libraryPath);
      // Temporary wins over machine code: with both set, the output still ends in "tmp".
      std::u16string extension = caller.temporary     ? u"tmp"
                                 : caller.machineCode ? qxlib::MachineCodeExtension()
                                                      : u"qxd";
      std::u16string full = qxlib::FullLibraryPath(libraryPath);
      output = qxlib::RuntimeOutputPath(full.empty() ? std::u16string(libraryPath) : full, extension);
      options.outputPath = output.c_str();
      // Set before the question, so that a refused replacement returns 0 and reports nothing.
      result = 0;
      // The existing file kept: nothing is built, and nothing is added to it.
      if (qxlib::ClearRuntimeOutput(context, owner, output, askReplace != 0)) {
        built = VmBuildRuntimeLibrary(context->vm, &options) != 0;
        result = built ? 0 : runtime_steps::kFailed;
      }
      ShrLibraryClose(library);
    }
    if (built) {
      // A null resourceFile means reading the name from the owner's control, while an empty string
      // means no resources at all.
      std::u16string resource = resourceFile ? std::u16string(resourceFile) : runtime_steps::ResourceFileOfOwner(owner);
      if (!resource.empty()) result = ShrAddResourceFile(context, owner, output.c_str(), resource.c_str());
    }
  }
  // Stands outside the inner block, so the wait cursor object is already destroyed when the
  // failure is reported.
  if (result != 0) SysReportBuildFailure(context, owner);
  return result;
}

QX_ENTRY_EXPORT LPWSTR MAC_GetResourceFile(IdeContext* context, HWND owner) {
  WCHAR file[MAX_PATH] = {};
  OPENFILENAMEW record{};
  record.lStructSize = sizeof(record);
  record.hwndOwner = owner;
  // The filter is a list of name and pattern pairs closed by an empty string; the literal's own
  // terminator supplies that last null.
  record.lpstrFilter = u"Mac Resources\0*.rsr\0";
  record.nFilterIndex = 1;
  record.lpstrFile = file;
  record.nMaxFile = MAX_PATH;
  record.lpstrTitle = u"Select resource file";
  if (!GetOpenFileNameW(&record)) return nullptr;
  // The local buffer ends with this function, so the caller gets a heap copy, made in the
  // context's pool when there is a context. Null is returned when the dialog gives no file.
  return ShrHeapStrDup(context ? context->pool : nullptr, file, 0);
}
