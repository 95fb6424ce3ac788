// import_files.cpp - importing export files into a library: each file becomes the object's source and binary
// entries, the object is rebuilt, and the touched libraries are refreshed once at the end of the run.
#include <qxcmp190.h>
#include <qxsys190/compile_presentation.h>
#include <qxsys190/ide_messages.h>
#include <qxvm190.h>
#include <qxvm190/compile.h>
#include <qxvm190/entries.h>
#include <win/text.h>

#include <algorithm>
#include <string>
#include <vector>

#include "entrydialogs/entrylists/library_nodes.h"
#include "entrydialogs/exportfile/export_file.h"
#include "entrydialogs/exportimport/engine_compiler.h"
#include "entrydialogs/exportimport/export_import.h"
#include "entrydialogs/guards/library_guards.h"
#include "entrydialogs/names/name_checks.h"
#include "entrydialogs/naming/entry_naming.h"
#include "entrydialogs/prototypes/file_dialog_hook.h"
#include "framework/module_instance.h"
#include "framework/utilities/path_policy.h"
#include "framework/utilities/scratch_library.h"

namespace {

constexpr UINT kTextImporting = 30096;
constexpr UINT kTextImportFailed = 30257;
constexpr UINT kTextOpenInPainter = 30269;
constexpr UINT kTextInvalidName = 30272;
constexpr UINT kTextImportCaption = 30297;
constexpr UINT kIdeReadyStatus = 150;
constexpr WORD kNoClass = 0xFFFF;

// What became of one file.
enum class Outcome { kNext, kStop, kAsk };

struct ImportNames {
  std::u16string source;    // "<object>.sr<letter>"
  std::u16string compiled;  // "<object>.<suffix>"
  std::u16string binary;    // "<object>.bin"
  std::u16string object;
  WCHAR letter = 0;
};

ImportNames NamesOfHeader(std::u16string_view header) {
  ImportNames names;
  size_t dot = header.rfind(u'.');
  names.source = header;
  names.object = header.substr(0, dot);
  names.letter = static_cast<WCHAR>(header[dot + 3] | 0x20);
  WCHAR suffix[8] = {};
  PL_SetName(suffix, 8, names.letter, kNameEntrySuffix);
  names.compiled = names.object + u'.' + suffix;
  names.binary = names.object + u".bin";
  return names;
}

// Whether the header names an object of the kind the file's extension gives, when that extension is an export
// file's: a window's file whose header names a user object would add a second object beside the window, the two
// sharing one binary entry. A file without a header is left to the import, which asks about it.
bool HeaderKindMatchesFile(PainterRecord* painter, HANDLE file, LPCWSTR filePath) {
  WCHAR header[MAX_PATH] = {};
  if (!qxlib::ReadExportHeader(painter, file, TRUE, header)) return true;
  const std::u16string_view path = text::View(filePath);
  const size_t dot = path.rfind(u'.');
  if (dot == std::u16string_view::npos || path.find_first_of(u"\\/", dot) != std::u16string_view::npos) return true;
  const std::u16string_view extension = path.substr(dot + 1);
  constexpr std::u16string_view kKindLetters = u"adfjmpqsuwx";
  if (extension.size() != 3 || !text::EqualNoCase(extension.substr(0, 2), u"sr") ||
      kKindLetters.find(static_cast<char16_t>(extension[2] | 0x20)) == std::u16string_view::npos)
    return true;
  const std::u16string_view named = text::View(header);
  return text::EqualNoCase(named.substr(named.rfind(u'.') + 1), extension);
}

std::u16string LowerImportPath(LPCWSTR path) {
  std::u16string lower(text::View(path));
  CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
  return lower;
}

// Rebuilds the object from its new source: a Gridlet is regenerated; a query, pipeline or project has nothing
// to build; anything else is compiled again. The old compiled entry is not deleted first: a compile replaces
// it only when it succeeds. 1 built, 0 not (last error says why), -1 a compile whose messages wait to be shown.
LONG RebuildObject(PainterRecord* painter, LPCWSTR library, const ImportNames& names) {
  IdeContext* context = painter->context;
  void* session = context ? context->vm : nullptr;
  if (names.letter == u'd') return PL_DlgRegenGT(painter->pool, session, library, names.compiled.c_str()) == 1 ? 1 : 0;
  if (names.letter == u'j' || names.letter == u'p' || names.letter == u'q') return 1;
  LONG found = VmFindEntry(session, library, names.compiled.c_str());
  return found == 1 ? 1 : found == 0 && GetLastError() == ERROR_INVALID_DATA ? -1 : 0;
}

// Shows the compile's messages the way the painter does after an object's compile.
void PresentCompile(PainterRecord* painter, HWND owner, bool failed) {
  IdeContext* context = painter->context;
  auto* compiler = context ? static_cast<CmpCompiler*>(context->compiler) : nullptr;
  if (failed)
    SysObjectBeginEdit(context, owner);
  else if (compiler && (compiler->options & CMP_OPTION_LIST_SHOWN))
    SysObjectEndEdit(context, owner);
  CmpCompileEntry(compiler);
}

// Failures of the library itself rather than of the file or the source: another process keeps it, replaced
// it meanwhile, it is read-only or its disk is full. No later file of the run could go in either.
bool IsLibraryFailure(DWORD error) {
  switch (error) {
    case ERROR_BUSY:
    case ERROR_FILE_INVALID:
    case ERROR_ACCESS_DENIED:
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_WRITE_FAULT:
      return true;
    default:
      return false;
  }
}

// Says which library takes no more of the run, and why; the run stops.
void ShowLibraryProblem(HWND owner, LPCWSTR library, DWORD error) {
  WCHAR reason[256];
  if (!ShrLibraryErrorText(error, reason, 256)) reason[0] = 0;
  std::u16string caption = qxlib::LoadModuleText(kTextImportCaption, 80);
  std::u16string message = text::Format(u"Nothing more can be imported into %s: %s", library, reason);
  MessageBoxW(owner, message.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// The handle an import writes the object through. In a run of the session it is the run's, through which the
// compile writes as well, so that one batch takes the new source, binary and compiled entry together: a
// process killed before its commit leaves the object as it was. Outside a run, a handle of its own.
class ImportTarget {
 public:
  ImportTarget(ShrPool* pool, void* session, LPCWSTR library) {
    m_library = session ? VmEntryRunLibrary(session, library) : nullptr;
    m_shared = m_library != nullptr;
    if (!m_library) m_library = ShrLibraryOpen(pool, library, SHR_LIBRARY_WRITE, 0);
  }
  ~ImportTarget() {
    if (!m_shared) ShrLibraryClose(m_library);
  }
  ImportTarget(const ImportTarget&) = delete;
  ImportTarget& operator=(const ImportTarget&) = delete;

  HLIBRARY Handle() const { return m_library; }
  // Whether the compile's writes join a batch begun on the handle.
  bool Shared() const { return m_shared; }

 private:
  HLIBRARY m_library = nullptr;
  bool m_shared = false;
};

bool IsOpenInPainter(IdeContext* context, LPCWSTR library, const ImportNames& names) {
  void* session = context ? context->vm : nullptr;
  WORD id = VmLookupClass(session, library, names.compiled.c_str());
  return id != kNoClass && VmGetClassGroup(session, id) != 0;
}

// On kNext, imported names the source entry that the engine is to export once the file is closed.
Outcome ImportOpenFile(PainterRecord* painter, HWND owner, HANDLE file, LPCWSTR library, LPCWSTR user,
                       UINT* question, std::u16string& imported) {
  IdeContext* context = painter->context;
  WCHAR header[MAX_PATH] = {};
  // Only "<object>.sr<letter>" of a kind is a header, so that nothing else reaches the names below.
  if (!qxlib::ReadExportHeader(painter, file, TRUE, header)) return Outcome::kAsk;
  ImportNames names = NamesOfHeader(header);

  std::u16string object = names.object;  // the check trims its buffer in place
  // A name with blanks around it would be stored with them: no valid name either.
  if (!PL_ValidateObjectNameForImport(context, object.data(), 1) || text::View(object.c_str()) != names.object) {
    SysMessageBoxRes(context, owner, MAKEINTRESOURCEW(kTextImportCaption), MB_OK | MB_ICONEXCLAMATION,
                     qxlib::ModuleInstance(), kTextInvalidName, names.object.c_str());
    return Outcome::kStop;
  }

  LONG state = 0;
  LONG allowed = PL_UtilCheckOverwrite(context, owner, kTextImportCaption, user, names.compiled.c_str(), library, 0, 1,
                                       0, &state);
  // Nothing to import: the entry, its version and the engine stay as they are.
  if (allowed == 0) return Outcome::kNext;
  if (allowed != 1) return Outcome::kStop;

  if (IsOpenInPainter(context, library, names)) {
    *question = kTextOpenInPainter;
    return Outcome::kAsk;
  }
  // The object's entries change only when the new ones compile, all in one batch: a damaged file, a broken
  // source or a process killed halfway must not cost the working object.
  ImportTarget target(painter->pool, context ? context->vm : nullptr, library);
  HLIBRARY handle = target.Handle();
  if (!handle || ShrLibraryBeginBatch(handle) != 0) {
    ShowLibraryProblem(owner, library, GetLastError());
    return Outcome::kStop;
  }
  const bool existed =
      ShrEntryFind(handle, names.source.c_str()) == 0 || ShrEntryFind(handle, names.compiled.c_str()) == 0;
  if (!qxlib::ReadExportFileIntoLibrary(handle, file, names.source.c_str(), names.binary.c_str())) {
    DWORD error = GetLastError();
    ShrLibraryEndBatch(handle, FALSE);
    if (!IsLibraryFailure(error)) return Outcome::kAsk;
    ShowLibraryProblem(owner, library, error);
    return Outcome::kStop;
  }
  // Without the run's handle the compile writes through a handle of its own, which would wait for this batch.
  LONG built = 0;
  if (target.Shared()) built = RebuildObject(painter, library, names);
  DWORD error = GetLastError();
  // A new object keeps its source for the developer to mend; nothing else was there to lose.
  const bool keep = built == 1 || !existed || !target.Shared();
  if (ShrLibraryEndBatch(handle, keep ? TRUE : FALSE) != 0) {
    ShowLibraryProblem(owner, library, GetLastError());
    return Outcome::kStop;
  }
  if (!target.Shared()) {
    built = RebuildObject(painter, library, names);
    error = GetLastError();
  }
  if (built == 0 && IsLibraryFailure(error)) {
    ShowLibraryProblem(owner, library, error);
    return Outcome::kStop;
  }
  PresentCompile(painter, owner, built != 1);
  if (built != 1) return Outcome::kStop;

  if (painter->touchedLibraries) ShrTableInsert(painter->touchedLibraries, LowerImportPath(library).c_str());
  ShrEntryClearSccVersion(painter->pool, library, names.source.c_str());
  imported = names.source;
  return Outcome::kNext;
}

}  // namespace

namespace qxlib {

int ImportExportFile(PainterRecord* painter, HWND owner, LPCWSTR filePath, LPCWSTR libraryPath, LPCWSTR user) {
  if (!painter || !filePath || !libraryPath) return 0;
  PL_UtilShowEntryStatus(painter->context, nullptr, kTextImporting, filePath);
  UINT question = kTextImportFailed;
  Outcome outcome = Outcome::kAsk;
  std::u16string imported;
  // The file chosen, even when its name ends in "." or " ": the short form would open its sibling.
  const std::u16string acting = qxlib::ActingPath(text::View(filePath));
  HANDLE file = CreateFileW(acting.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    try {
      if (HeaderKindMatchesFile(painter, file, filePath))
        outcome = ImportOpenFile(painter, owner, file, libraryPath, user, &question, imported);
    } catch (const std::bad_alloc&) {
      outcome = Outcome::kAsk;
    }
    CloseHandle(file);
  }
  if (outcome == Outcome::kNext) {
    // Only now: the file imported may be the very source file the engine writes (the workspace's own source
    // folder), and the import holds it open without sharing.
    if (!imported.empty()) qxlib::EngineExportObject(libraryPath, imported.c_str());
    return 1;
  }
  // The file stays out of the library whatever comes next: the IDE hears of it.
  SysNotifyIde(painter->context, kIdeNoticeWorkFailed, outcome == Outcome::kAsk ? question : 0);
  if (outcome == Outcome::kStop) return 0;
  // Yes goes on with the next file. The engine is not told: the entry was not imported.
  return PL_UtilMessageBoxId(owner, question, MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : 0;
}

}  // namespace qxlib

QX_ENTRY_EXPORT LONG PL_LibImportFiles(PainterRecord* painter, HWND dialog, LPCWSTR libraryPath) {
  if (!painter) return 0;
  std::u16string library(text::View(libraryPath));
  if (library.empty()) {
    LRESULT row = SendDlgItemMessageW(dialog, qxlib::kImportLibraryList, LB_GETCURSEL, 0, 0);
    LRESULT length = row == LB_ERR ? LB_ERR : SendDlgItemMessageW(dialog, qxlib::kImportLibraryList, LB_GETTEXTLEN, row, 0);
    if (length == LB_ERR || length <= 0) return 0;
    library.resize(static_cast<size_t>(length) + 1);
    length = SendDlgItemMessageW(dialog, qxlib::kImportLibraryList, LB_GETTEXT, row, reinterpret_cast<LPARAM>(library.data()));
    library.resize(static_cast<size_t>(std::max<LRESULT>(length, 0)));
  }
  IdeContext* context = painter->context;
  painter->touchedLibraries = ShrTableCreate(0, nullptr, 0, 0, painter->pool, 0);
  HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  WCHAR user[kUserChars] = {};
  PL_SccGetCurrentUser(context ? context->serviceProvider : nullptr, context, user);
  HWND owner = dialog ? dialog : painter->owner;
  void* session = context ? context->vm : nullptr;
  // What killed imports left in the temporary folder goes first.
  qxlib::RemoveLeftScratchLibraries();
  if (ShrList* files = ShrSplitFileSelection(painter->pool, painter->importSelection)) {
    // A run of the session: each object's import and compile go through one handle, in one batch.
    const bool run = session && VmBeginEntryRun(session) == 1;
    for (ShrListNode* node = files->first; node; node = node->next)
      if (!qxlib::ImportExportFile(painter, owner, static_cast<LPCWSTR>(node->data), library.c_str(), user)) break;
    if (run) VmEndEntryRun(session);
    ShrListDestroyAll(files);
  }
  VmResetSession(session);
  // One refresh for every library the run touched, however many of its files went there.
  const bool imported =
      painter->touchedLibraries && ShrTableFind(painter->touchedLibraries, LowerImportPath(library.c_str()).c_str());
  if (imported) PL_LibRefresh(painter, painter->touchedLibraries, 1);
  ShrTableDestroy(painter->touchedLibraries);
  painter->touchedLibraries = nullptr;
  SetCursor(cursor);
  if (context) SysShowStatus(context, context->statusModule, kIdeReadyStatus, 0, nullptr);
  return imported ? 1 : 0;
}

QX_ENTRY_EXPORT INT_PTR PL_DlgImpBoxProc2(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* painter = static_cast<PainterRecord*>(ShrDialogGetContext(dialog));
  INT_PTR handled = FALSE;
  if (message == WM_INITDIALOG) {
    painter = reinterpret_cast<PainterRecord*>(lParam);
    ShrDialogAttach(dialog, painter);
    IdeContext* context = painter ? painter->context : nullptr;
    SysInitDialog(context, dialog);
    PL_UtilFillLibraryList(context, dialog, qxlib::kImportLibraryList);
    SendDlgItemMessageW(dialog, qxlib::kImportLibraryList, LB_SETCURSEL, 0, 0);
  } else if (message == WM_COMMAND) {
    handled = TRUE;
    WORD id = LOWORD(wParam);
    if (id == qxlib::kImportLibraryList && HIWORD(wParam) == LBN_DBLCLK) {
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    } else if (id == IDOK) {
      PL_LibImportFiles(painter, dialog, nullptr);
      EndDialog(dialog, 1);
    } else if (id == IDCANCEL) {
      EndDialog(dialog, 2);
    } else if (id == qxlib::kImportHelpButton) {
      SysShowDialogHelp(painter ? painter->context : nullptr, qxlib::kImportBoxHelpTopic);
    }
  }
  ShrDialogDefault(dialog, message);
  return handled;
}

// The open dialogs of export files and of extensions differ only in their Help topic.
static UINT_PTR ImportChooserHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam, UINT helpId) {
  if (message == WM_INITDIALOG) {
    bool child = false;
    FileDialogHookRecord* record = AttachFileDialogHook(hook, lParam, helpId, &child);
    if (record && !child) SysInitDialog(record->context, hook);
  } else if (message == WM_COMMAND && LOWORD(wParam) == kChooserHelpButton) {
    auto* record = static_cast<FileDialogHookRecord*>(ShrDialogGetContext(hook));
    SysShowDialogHelp(record ? record->context : nullptr, helpId);
  }
  return static_cast<UINT_PTR>(ShrDialogDefault(hook, message));
}

QX_ENTRY_EXPORT UINT_PTR PL_DlgImpBoxProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  return ImportChooserHook(hook, message, wParam, lParam, qxlib::kImportFilesHelpTopic);
}

QX_ENTRY_EXPORT UINT_PTR PL_ImportExtensionHookProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  return ImportChooserHook(hook, message, wParam, lParam, qxlib::kImportExtensionHelpTopic);
}

QX_ENTRY_EXPORT LONG PL_DlgRegenGT(void*, void* session, LPCWSTR libraryPath, LPCWSTR entryName) {
  return CmpRegenerateEntry(session, libraryPath, entryName);
}
