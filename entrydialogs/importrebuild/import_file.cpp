// import_file.cpp - one export file into one library entry, then its type compile or regeneration.
#include <qxcmp190.h>
#include <qxsys190/compile_presentation.h>
#include <qxvm190.h>
#include <qxvm190/compile.h>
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
// library unless all of it was stored.
bool ImportIntoEntry(IdeContext* context, LPCWSTR filePath, LPCWSTR libraryPath, LPCWSTR entryName) {
  HANDLE file = CreateFileW(filePath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool stored = false;
  // Opened per file and closed before the compile, which opens the library too: both then use the one
  // connection kept between opens, whose cache stays valid. A handle held beside the compile's would have its
  // cache dropped and read again after every commit of the other.
  if (HLIBRARY library = ShrLibraryOpen(context->pool, libraryPath, SHR_LIBRARY_WRITE, 0)) {
    try {
      std::u16string companion = CompanionNameOf(entryName, KindLetterOfEntry(entryName));
      stored = qxlib::ReadExportFileIntoLibrary(library, file, entryName, companion.c_str(), true) != FALSE;
    } catch (const std::bad_alloc&) {
      stored = false;
    }
    ShrLibraryClose(library);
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
  if (pass == kImportPassImport || pass == kImportPassImportRegenerate) {
    if (!filePath || !ImportIntoEntry(context, filePath, libraryPath, entryName)) {
      if (!quiet) PL_UtilMessageBoxId(owner, kTextImportNameMissing, MB_OK | MB_ICONEXCLAMATION);
      return 0;
    }
    // Only now: a file that did not go in is all the user has of the object.
    if (deleteFile) DeleteFileW(filePath);
  }
  if (compile && !BuildEntry(context, owner, quiet, libraryPath, entryName, pass)) return 0;
  if (libraries) ShrTableInsert(libraries, libraryPath);
  return 1;
}
