// library_optimize.cpp - optimizing a library: its entries rewritten into a fresh file beside it, which then
// takes the old file's place, the old one kept as a backup when the painter saves backups.
#include <qxshr190.h>
#include <qxsys190.h>
#include <win/text.h>

#include <string>
#include <vector>

#include "entrydialogs/entrylists/library_nodes.h"
#include "entrydialogs/maintenance/library_maintenance.h"
#include "entrydialogs/naming/entry_naming.h"
#include "entrydialogs/painter/painter_record.h"
#include "framework/browser/browser_support.h"
#include "framework/module_instance.h"
#include "framework/utilities/scratch_library.h"

// Exports the painter record's current entry (its library handle and entry name) to a file the person
// chooses: 1 when written, 2 when cancelled. Weak, so that the module links without the export; callers check it.
extern "C" __attribute__((weak)) LONG PL_LibExportEntries(PainterRecord* painter);

namespace qxlib::optimizer {

constexpr UINT kOptimizingStatus = 30098;
constexpr UINT kBackupExtension = 30099;
constexpr UINT kReplaceOldBackup = 30100;
constexpr UINT kBackupRenameFailed = 30101;
constexpr UINT kOldDeleteFailed = 30102;
constexpr UINT kTemporaryRenameFailed = 30103;
constexpr UINT kObjectWithoutSource = 30104;
constexpr UINT kSourceWithoutObject = 30105;
constexpr UINT kOptimizeFailed = 30264;
constexpr LONG kFailed = -3;
constexpr LPCWSTR kTemporaryPrefix = u"QXL";
constexpr LONG kExported = 1;
// A batch keeps its pages in memory until it commits: a large library goes in a commit at a time.
constexpr LONG kEntriesPerCommit = 2048;
// Kinds whose source and compiled entry belong together: one without the other is not carried over.
constexpr std::u16string_view kPairedKinds = u"adfmsuwx";

std::u16string ListText(HWND list, LONG index) {
  LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length <= 0) return {};
  std::u16string name(static_cast<size_t>(length) + 1, u'\0');
  LRESULT got = SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(name.data()));
  name.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return name;
}

// The positions of n sorted names from the middle outwards: h-1, h, h-2, h+1, ... with h = n/2.
std::vector<LONG> MiddleOutOrder(LONG n) {
  std::vector<LONG> order;
  order.reserve(static_cast<size_t>(n > 0 ? n : 0));
  LONG half = n / 2;
  for (LONG step = 0;; ++step) {
    LONG below = half - 1 - step, above = half + step;
    if (below < 0 && above >= n) break;
    if (below >= 0) order.push_back(below);
    if (above < n) order.push_back(above);
  }
  return order;
}

void KeepFramePainted(const PainterRecord& painter) {
  if (painter.context && painter.context->frameWindow) UpdateWindow(painter.context->frameWindow);
}

struct EntryKind {
  WCHAR letter = 0;
  bool source = false;
};

EntryKind KindOf(std::u16string_view name) {
  size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos || dot + 1 == name.size()) return {};
  std::u16string_view suffix = name.substr(dot + 1);
  std::u16string lower = text::ToLower(suffix);
  if (lower.size() == 3 && lower.starts_with(u"sr")) return {lower[2], true};
  return {lower[0], false};
}

// The name of the entry's other half: the compiled entry of a source, the source of a compiled entry.
std::u16string CompanionOf(std::u16string_view name, const EntryKind& kind) {
  std::u16string companion(name.substr(0, name.rfind(u'.') + 1));
  WCHAR suffix[8] = {};
  PL_SetName(suffix, 8, kind.letter, kind.source ? kNameEntrySuffix : kNameSourceSuffix);
  return companion + suffix;
}

// Hands the entry of the old library to the painter's export; true when it was written.
bool ExportEntry(PainterRecord& painter, LPCWSTR sourcePath, const std::u16string& name) {
  if (!PL_LibExportEntries) return false;
  HLIBRARY library = ShrLibraryOpen(painter.pool, sourcePath, SHR_LIBRARY_READ, 0);
  if (!library) return false;
  HLIBRARY keptLibrary = painter.library;
  LPWSTR keptEntry = painter.entryName;
  LPWSTR keptDirectory = painter.exportDialogDirectory;
  painter.library = library;
  painter.entryName = ShrHeapStrDup(painter.pool, name.c_str(), 0);
  if (keptDirectory) painter.exportDialogDirectory = ShrHeapStrDup(painter.pool, keptDirectory, 0);
  bool exported = painter.entryName && PL_LibExportEntries(&painter) == kExported;
  ShrHeapFree(painter.pool, painter.entryName);
  if (painter.exportDialogDirectory != keptDirectory) ShrHeapFree(painter.pool, painter.exportDialogDirectory);
  painter.library = keptLibrary;
  painter.entryName = keptEntry;
  painter.exportDialogDirectory = keptDirectory;
  ShrLibraryClose(library);
  return exported;
}

LONG CopyEntry(const PainterRecord& painter, LPCWSTR sourcePath, LPCWSTR targetPath, const std::u16string& name) {
  constexpr int kNeedsRawCopy = -12;
  LONG result = ShrEntryCopy(painter.pool, name.c_str(), nullptr, sourcePath, targetPath);
  if (result == kNeedsRawCopy) result = ShrEntryCopyRaw(painter.pool, name.c_str(), nullptr, sourcePath, targetPath);
  return result;
}

// A source or object whose other half is missing: the person is told, and it stays behind. A source the
// person wants exported stays behind only once it is written out; otherwise it is carried over after all.
// True when it is carried over.
bool CarriedAfterAsking(PainterRecord& painter, LPCWSTR sourcePath, const std::u16string& name, bool source) {
  HINSTANCE module = qxlib::ModuleInstance();
  std::u16string object = name.substr(0, name.rfind(u'.'));
  bool carried = false;
  if (source) {
    int answer = SysMessageBoxRes(painter.context, painter.owner, MAKEINTRESOURCEW(kLibraryCaption),
                                  MB_YESNO | MB_ICONQUESTION, module, kSourceWithoutObject, object.c_str());
    carried = answer == IDYES && !ExportEntry(painter, sourcePath, name);
  } else {
    SysMessageBoxRes(painter.context, painter.owner, MAKEINTRESOURCEW(kLibraryCaption), MB_OK | MB_ICONEXCLAMATION,
                     module, kObjectWithoutSource, object.c_str());
  }
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  return carried;
}

std::u16string FolderOf(const std::u16string& path) {
  size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

std::u16string BackupNameOf(const std::u16string& path) {
  std::u16string extension = qxlib::LoadModuleText(kBackupExtension, 8);
  size_t slash = path.rfind(u'\\');
  size_t dot = path.rfind(u'.');
  std::u16string base = dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)
                            ? path.substr(0, dot)
                            : path;
  return base + u"." + extension;
}

bool FileExists(const std::u16string& path) {
  ShrFileRecord record{};
  return ShrOpenFile(path.c_str(), &record, OF_EXIST) > 0;
}

void RemoveFile(const std::u16string& path) {
  ShrFileRecord record{};
  ShrOpenFile(path.c_str(), &record, OF_DELETE);
}

// The rewritten library's file, made beside the old one and held while it is written: a file of that kind
// nobody holds is what a killed optimize left, and goes (RemoveUnheldFiles).
bool CreateTemporaryLibrary(ShrPool* pool, const std::u16string& folder, const std::u16string& comment,
                            qxlib::HeldLibraryFile& temporary) {
  WCHAR name[MAX_PATH] = {};
  if (!GetTempFileNameW(folder.c_str(), kTemporaryPrefix, 0, name)) return false;
  RemoveFile(name);
  if (ShrLibraryCreate(pool, name, comment.c_str()) != 0) return false;
  temporary.Hold(name);
  return true;
}

// The rewritten library, made and filled beside the old one.
LONG WriteOptimizedLibrary(PainterRecord& painter, HLIBRARY& old, const std::u16string& oldPath,
                           qxlib::HeldLibraryFile& temporary) {
  ShrLibraryInfo info{};
  if (ShrLibraryGetInfo(old, &info) != 0) return kFailed;
  std::u16string comment(text::View(info.comment));
  std::vector<BYTE> header(info.headerLength);
  if (!header.empty() && ShrLibraryReadHeaderBlock(old, header.data()) != 0) return kFailed;
  if (!CreateTemporaryLibrary(painter.pool, FolderOf(oldPath), comment, temporary)) return kFailed;
  LPCWSTR name = temporary.Path().c_str();
  if (!header.empty() &&
      ShrLibraryWriteHeaderBlock(painter.pool, name, header.data(), static_cast<DWORD>(header.size())) != 0)
    return kFailed;
  HLIBRARY target = ShrLibraryOpen(painter.pool, name, SHR_LIBRARY_WRITE, 0);
  if (!target) return kFailed;
  if (PL_LibOptimizeListEntries(&painter, old) < 0) {
    ShrLibraryClose(target);
    return kFailed;
  }
  // The old library stays open until the copies are done: they read through it.
  return PL_LibOptimizeCopyEntries(&painter, oldPath.c_str(), name, target);
}

void ShowFailure(HWND owner, UINT id) { PL_UtilMessageBoxId(owner, id, MB_OK | MB_ICONEXCLAMATION); }

// Puts the optimized library in the old one's place with one rename, so that the path names the old library
// or the new one at every instant; the old one is first kept as the backup when the painter saves backups.
LONG SwapLibraries(PainterRecord& painter, HWND owner, LPCWSTR libraryPath, const std::u16string& oldPath,
                   qxlib::HeldLibraryFile& temporary) {
  std::u16string backup;
  if (painter.saveOptimizedBackups) {
    backup = BackupNameOf(oldPath);
    if (FileExists(backup) &&
        PL_UtilMessageBoxId(owner, kReplaceOldBackup, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
      backup.clear();
  }
  temporary.Release();
  int replaced = ShrLibraryReplace(temporary.Path().c_str(), oldPath.c_str(), backup.empty() ? nullptr : backup.c_str());
  if (replaced == 0) {
    temporary.Leave();  // it is the library now
    ShrLibraryPathChanged(painter.pool, libraryPath, 1);
    return 0;
  }
  // Without a backup wanted, the old library is what could not be replaced: the rewritten one goes.
  if (replaced == SHR_REPLACE_NO_BACKUP || !painter.saveOptimizedBackups) {
    ShowFailure(owner, replaced == SHR_REPLACE_NO_BACKUP ? kBackupRenameFailed : kOldDeleteFailed);
    temporary.Discard();
    return kFailed;
  }
  ShowFailure(owner, kTemporaryRenameFailed);
  // The rewritten library stays for the person to use.
  temporary.Leave();
  return kFailed;
}

// Deletes the temporary libraries killed optimizes left in the folder, and the journals they left beside them;
// one an optimize is writing is held by it, and keeps its journal.
void RemoveLeftTemporaries(const std::u16string& folder) {
  const std::u16string pattern = std::u16string(kTemporaryPrefix) + u"*.tmp";
  qxlib::RemoveUnheldFiles(folder, pattern);
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((folder + u"\\" + pattern + u"-journal").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::u16string journal = folder + u"\\" + found.cFileName;
    if (!FileExists(journal.substr(0, journal.size() - 8))) DeleteFileW(journal.c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// Keeps other writers out of the library from before its listing until after the swap: a change they made
// meanwhile would reach the old file only. Null, with last error, when another writer keeps it (after the
// wait) or it cannot be opened for writing; a read-only library needs no hold.
HLIBRARY HoldAgainstWriters(ShrPool* pool, LPCWSTR libraryPath) {
  HLIBRARY hold = ShrLibraryOpen(pool, libraryPath, SHR_LIBRARY_WRITE, 0);
  if (hold && ShrLibraryBeginBatch(hold) != 0) {
    DWORD error = GetLastError();
    ShrLibraryClose(hold);
    SetLastError(error);
    return nullptr;
  }
  return hold;
}

void ShowRefusal(HWND owner, LPCWSTR libraryPath, DWORD error) {
  WCHAR reason[256];
  if (!ShrLibraryErrorText(error, reason, 256)) reason[0] = 0;
  std::u16string caption = qxlib::LoadModuleText(qxlib::kLibraryCaption, 64);
  std::u16string message = text::Format(u"%s is not optimized: %s Old library is still intact.", libraryPath, reason);
  MessageBoxW(owner, message.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace qxlib::optimizer

namespace optimize_steps = qxlib::optimizer;

QX_ENTRY_EXPORT LONG PL_LibOptimizeListEntries(PainterRecord* painter, HLIBRARY library) {
  if (!painter || !painter->scratchList || !library) return -1;
  SendMessageW(painter->scratchList, LB_RESETCONTENT, 0, 0);
  LONG kept[] = {painter->listDates, painter->listSizes, painter->listKindPrefix};
  painter->listDates = painter->listSizes = painter->listKindPrefix = 0;
  int listed = ShrLibraryListEntries(
      library, u".*",
      [](const ShrEntryListRecord* entry, void* context) {
        PL_LibEntryList(entry, static_cast<PainterRecord*>(context));
        return 1;
      },
      painter);
  // The painter's own display settings come back as they were.
  painter->listDates = kept[0];
  painter->listSizes = kept[1];
  painter->listKindPrefix = kept[2];
  // A name the list did not take would be an entry the optimized library loses.
  if (listed < 0 || SendMessageW(painter->scratchList, LB_GETCOUNT, 0, 0) != listed) return -1;
  return listed;
}

QX_ENTRY_EXPORT LONG PL_LibOptimizeCopyEntries(PainterRecord* painter, LPCWSTR sourcePath, LPCWSTR targetPath,
                                               HLIBRARY target) {
  if (!painter || !painter->scratchList || !sourcePath || !targetPath || !target) {
    ShrLibraryClose(target);
    return optimize_steps::kFailed;
  }
  auto count = static_cast<LONG>(SendMessageW(painter->scratchList, LB_GETCOUNT, 0, 0));
  // Which entries travel is settled first, in list order, asking about each half of an object as it comes.
  std::vector<std::u16string> names;
  names.reserve(static_cast<size_t>(count > 0 ? count : 0));
  for (LONG index = 0; index < count; ++index) names.push_back(optimize_steps::ListText(painter->scratchList, index));
  std::vector<bool> carried(names.size(), true);
  for (size_t index = 0; index < names.size(); ++index) {
    const std::u16string& name = names[index];
    optimize_steps::EntryKind kind = optimize_steps::KindOf(name);
    bool paired = kind.letter && optimize_steps::kPairedKinds.find(kind.letter) != std::u16string_view::npos;
    if (paired && ShrListBoxFindString(painter->scratchList, optimize_steps::CompanionOf(name, kind).c_str(), painter->pool, 0) < 0)
      carried[index] = optimize_steps::CarriedAfterAsking(*painter, sourcePath, name, kind.source);
  }
  // The entries are then made from the middle of the sorted names outwards, each written once. The file is
  // nobody's until it takes the old one's place, so it is written in a few large transactions rather than one
  // per entry: the copies join the batch, and a failure deletes the file whatever it holds.
  LONG result = ShrLibraryBeginBatch(target);
  LONG written = 0;
  for (LONG index : optimize_steps::MiddleOutOrder(count)) {
    if (result != 0) break;
    if (!carried[static_cast<size_t>(index)]) continue;
    result = optimize_steps::CopyEntry(*painter, sourcePath, targetPath, names[static_cast<size_t>(index)]);
    optimize_steps::KeepFramePainted(*painter);
    if (result == 0 && ++written % optimize_steps::kEntriesPerCommit == 0) {
      result = ShrLibraryEndBatch(target, TRUE);
      if (result == 0) result = ShrLibraryBeginBatch(target);
    }
  }
  if (ShrLibraryEndBatch(target, result == 0) != 0 && result == 0) result = -1;
  ShrLibraryClose(target);
  return result;
}

QX_ENTRY_EXPORT LONG PL_LibOptimize(PainterRecord* painter, HWND owner, LPCWSTR libraryPath) {
  if (!painter || !libraryPath) return optimize_steps::kFailed;
  LONG result = optimize_steps::kFailed;
  std::u16string oldPath = qxlib::FullLibraryPath(libraryPath);
  HLIBRARY hold = optimize_steps::HoldAgainstWriters(painter->pool, libraryPath);
  if (!hold && GetLastError() == ERROR_BUSY) {
    optimize_steps::ShowRefusal(owner, libraryPath, ERROR_BUSY);
    return optimize_steps::kFailed;
  }
  // Holding the library, no optimize of it is under way elsewhere.
  if (hold && !oldPath.empty()) optimize_steps::RemoveLeftTemporaries(optimize_steps::FolderOf(oldPath));
  qxlib::HeldLibraryFile temporary;
  {
    qxlib::WaitCursor wait;
    HLIBRARY old = ShrLibraryOpen(painter->pool, libraryPath, SHR_LIBRARY_READ, 0);
    if (old && !oldPath.empty()) {
      PL_UtilShowEntryStatus(painter->context, nullptr, optimize_steps::kOptimizingStatus, libraryPath);
      // The old library is read as one state, its lock taken once rather than per entry.
      ShrLibraryBeginRead(old);
      result = optimize_steps::WriteOptimizedLibrary(*painter, old, oldPath, temporary);
    }
    ShrLibraryClose(old);
    qxlib::ShowIdeReady(painter->context);
  }
  if (result != 0) {
    temporary.Discard();
    optimize_steps::ShowFailure(owner, optimize_steps::kOptimizeFailed);
  } else {
    result = optimize_steps::SwapLibraries(*painter, owner, libraryPath, oldPath, temporary);
  }
  // Nothing was changed through the hold: it only kept the lock.
  if (hold) ShrLibraryEndBatch(hold, FALSE);
  ShrLibraryClose(hold);
  return result;
}
