// import_file.cpp - one export file into one library entry, then its type compile or regeneration.
#include <qxcmp190.h>
#include <qxsys190/compile_presentation.h>
#include <qxvm190.h>
#include <qxvm190/compile.h>
#include <qxvm190/entries.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/exportfile/export_file.h"
#include "entrydialogs/exportimport/export_import.h"
#include "entrydialogs/importrebuild/import_rebuild.h"
#include "entrydialogs/log/sms_log.h"
#include "entrydialogs/naming/entry_naming.h"

namespace {

constexpr UINT kTextImportNameMissing = 30326;

// "<object>.<suffix>" of the entry with the companion suffix instead.
std::u16string CompanionNameOf(std::u16string_view entryName, WCHAR letter) {
  WCHAR suffix[8] = {};
  PL_SetName(suffix, 8, letter, kNameCompanionSuffix);
  return std::u16string(entryName.substr(0, entryName.rfind(u'.'))) + u'.' + suffix;
}

WCHAR KindLetterOfEntry(std::u16string_view entryName) {
  size_t dot = entryName.rfind(u'.');
  return dot == std::u16string_view::npos ? 0 : qxlib::KindLetterOfSuffix(entryName.substr(dot + 1));
}

// The export file into the source entry and, when it has one, the binary companion; nothing changes in the
// library unless all of it was stored. held is the session's run's handle on the library, or null.
bool ImportIntoEntry(IdeContext* context, HLIBRARY held, LPCWSTR filePath, LPCWSTR libraryPath, LPCWSTR entryName) {
  HANDLE file = CreateFileW(filePath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool stored = false;
  // Outside a run, opened per file and closed before the compile, which opens the library too: both then use
  // the one connection kept between opens, whose cache stays valid. A handle held beside the compile's would
  // have its cache dropped and read again after every commit of the other.
  if (HLIBRARY library = held ? held : ShrLibraryOpen(context->pool, libraryPath, SHR_LIBRARY_WRITE, 0)) {
    try {
      std::u16string companion = CompanionNameOf(entryName, KindLetterOfEntry(entryName));
      stored = qxlib::ReadExportFileIntoLibrary(library, file, entryName, companion.c_str(), true) != FALSE;
    } catch (const std::bad_alloc&) {
      stored = false;
    }
    if (!held) ShrLibraryClose(library);
  }
  CloseHandle(file);
  return stored;
}

// Compiles the entry's types (passes 1 and 2) or regenerates it (3 and 4): true on success.
bool BuildEntry(IdeContext* context, HWND owner, bool quiet, LPCWSTR libraryPath, LPCWSTR entryName, LONG pass) {
  bool regenerate = pass == kImportPassRegenerate || pass == kImportPassImportRegenerate;
  WCHAR letter = KindLetterOfEntry(text::View(entryName));
  if (letter == u'd') return !regenerate || PL_DlgRegenGT(context->pool, context->vm, libraryPath, entryName) == 1;
  // Queries, pipelines and projects have nothing to compile.
  if (letter == u'j' || letter == u'p' || letter == u'q') return true;
  LONG built = regenerate ? VmRegenerateEntry(context->vm, libraryPath, entryName)
                          : VmCompileEntry(context->vm, libraryPath, entryName, 1);
  auto* compiler = static_cast<CmpCompiler*>(context->compiler);
  if (built == 0) {
    PL_UtilLogCompileErrors(context);
    if (!quiet) SysObjectBeginEdit(context, owner);
  } else if (built == 1 && compiler && (compiler->options & CMP_OPTION_LIST_SHOWN)) {
    PL_UtilLogCompileErrors(context);
    if (!quiet) SysObjectEndEdit(context, owner);
  }
  CmpCompileEntry(compiler);
  return built == 1;
}

}  // namespace

QX_ENTRY_EXPORT LONG PL_UtilImportFile(IdeContext* context, ShrTable* libraries, HWND owner, LPCWSTR filePath,
                                       LPCWSTR libraryPath, LPCWSTR entryName, LONG pass, LONG deleteFile,
                                       LONG compile) {
  if (!context || !libraryPath || !entryName) return 0;
  bool quiet = !libraries && !owner;
  auto importFailed = [&] {
    if (!quiet) PL_UtilMessageBoxId(owner, kTextImportNameMissing, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  };
  if (pass != kImportPassImport && pass != kImportPassImportRegenerate) {
    // In a run the compile's reads and its write share one transaction on the run's handle, as the import's
    // do: one lock for the entry instead of one for each look at the library.
    HLIBRARY held = compile ? VmEntryRunLibrary(context->vm, libraryPath) : nullptr;
    bool batched = held && ShrLibraryBeginBatch(held) == 0;
    bool built = !compile || BuildEntry(context, owner, quiet, libraryPath, entryName, pass);
    if (batched && ShrLibraryEndBatch(held, TRUE) != 0) built = false;
    if (!built) return 0;
    if (libraries) ShrTableInsert(libraries, libraryPath);
    return 1;
  }
  if (!filePath) return importFailed();
  // In a run of the session the import and the compile that follows share the run's handle and one
  // transaction: one commit for the entry instead of one each. The compile's failure still leaves the import
  // stored; a failed import leaves the library as it was. Without a compile the run's handle is not used: the
  // compile is what tells the run's kept class index of the entry's change.
  HLIBRARY held = compile ? VmEntryRunLibrary(context->vm, libraryPath) : nullptr;
  bool batched = false;
  if (held) {
    batched = ShrLibraryBeginBatch(held) == 0;
    // A library another process holds was waited for once already: the import would only wait again.
    if (!batched && GetLastError() != ERROR_INVALID_FUNCTION) return importFailed();
  }
  if (!ImportIntoEntry(context, held, filePath, libraryPath, entryName)) {
    if (batched) ShrLibraryEndBatch(held, FALSE);
    return importFailed();
  }
  bool built = !compile || BuildEntry(context, owner, quiet, libraryPath, entryName, pass);
  if (batched && ShrLibraryEndBatch(held, TRUE) != 0) return importFailed();
  // Only now: a file that did not go in is all the user has of the object.
  if (deleteFile) DeleteFileW(filePath);
  if (!built) return 0;
  if (libraries) ShrTableInsert(libraries, libraryPath);
  return 1;
}
