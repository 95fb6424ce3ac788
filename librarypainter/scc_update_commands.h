// scc_update_commands.h - what Check Out, Get Latest Version and Undo Check Out add to the source-control
// frame: the edit-mode guard, one run's file arrays, the import settings and the lines the three write.
#pragma once

#include <qxshr190.h>
#include <qxsys190/context.h>
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/utilities/source_control_client.h"
#include "librarypainter/scc_frame.h"

class CPL_View;
struct PainterRecord;

namespace qxlib {

// What a "sccCOimport", "sccUCimport" or "sccGLimport" value asks for after the files changed on disk.
struct SccImportChoice {
  LONG rebuildMode = 0;         // 0 import and compile, 1 incremental rebuild, 2 full rebuild
  bool outOfDateOnly = false;   // import only the entries that differ from the library
};
// Check out and undo check out look for the words anywhere in the lower-cased value.
SccImportChoice ParseSccImportWords(std::u16string_view value);
// Get latest version decides by how the value begins.
LONG ParseSccImportPrefix(std::u16string_view value);

// True when the last three characters of the path are "qxt" in any case: a target file.
bool IsSccTargetFile(std::u16string_view path);

// "<library path>(<export file name>)", the library path cut to 519 characters.
std::u16string SccRecordText(const SccFileRecord* record);

// The edit-mode guard over the run's items: when one is open in a painter (or, with a command text given,
// is a user object in use in that command's target) the user is told with the insert and caption, and true
// comes back.
bool RefuseOpenSccItems(SccRun& run, LPCWSTR insert, LPCWSTR caption, LPCWSTR userObjectCommand);
// The compile-failure question after an import: the first text, then 7075; IDOK keeps, IDCANCEL rolls back.
int AskSccCompileFailure(ShrPool* pool, HWND owner, UINT firstId);

// The files of one check out, get or undo run: the frame's collector fills the arrays, the client's calls
// fill statuses and versions. Everything is freed when it goes.
class SccUpdateFiles {
 public:
  explicit SccUpdateFiles(SccRun& run);
  ~SccUpdateFiles();
  SccUpdateFiles(const SccUpdateFiles&) = delete;
  SccUpdateFiles& operator=(const SccUpdateFiles&) = delete;

  // The lists of the run and the arrays for its items, filled by the view's collector; the number of files.
  LONG Collect();
  // Zeroed statuses; the run's one zeroed version array.
  void MakeStatuses();
  LPWSTR* MakeVersions();
  // The extended-call record over the files and the version array, until FreeExtendedCall.
  QueryInfoExCallbackRecord* MakeExtendedCall(LPWSTR* versionArray);
  // The same over files [first, first + n) alone, with the chunk's records (may be null).
  QueryInfoExCallbackRecord* MakeExtendedCall(LPWSTR* versionArray, LONG first, LONG n, ShrList* chunkRecords);
  // The records of the entry files among files [first, first + n), in file order, in a list of their own that
  // the caller destroys (the records stay the run's); null when it cannot be made.
  ShrList* ChunkRecords(LONG first, LONG n) const;
  // The roll-back of every chunk done so far: the entries among the first n files imported into their
  // libraries again, through the view, from the files the run holds.
  void ImportDoneEntriesAgain(CPL_View* view, IdeContext* context, LONG n) const;
  // The entry record of file i; null for a plain file.
  SccFileRecord* RecordOf(LONG i) const { return i >= 0 && i < files ? m_recordOfFile[static_cast<size_t>(i)] : nullptr; }
  // Where the last chunk of the given size that holds an entry file begins; -1 when no file is an entry.
  LONG LastEntryChunk(LONG chunk) const;
  // The number of entry files among the first n files.
  LONG EntriesAmong(LONG n) const;
  void FreeExtendedCall();
  // The version of file i: its text in the version array when there is one and it is not empty.
  LPCWSTR VersionOf(LONG i) const;
  // The next record of the list in file order; null after the last.
  SccFileRecord* NextRecord();
  // The next NextRecord gives the first record again.
  void RewindRecords();
  // The painter's disk-file I/O object switches the file's read-only attribute.
  void SetReadOnly(LPCWSTR path, LONG readOnly) const;
  // Every entry's export file goes, when the workspace allows it.
  void DeleteExportFiles() const;
  // The export files of the entries among files [first, first + n) go, when the workspace allows it.
  void DeleteExportFiles(LONG first, LONG n) const;
  // Each library of the run with the record list (the run's when none is given) to the IDE's library check.
  void CheckLibraryEntries(ShrList* list = nullptr) const;
  // A record's compile or import failure, with its library and export file name.
  void LogImportFailure(const SccFileRecord* record) const;
  void Log(UINT id, LPCWSTR first, LPCWSTR second = nullptr) const;
  // A record without error hands its status and version to the client and gets the first text (with the
  // version) or the second (without one).
  void LogDoneRecord(const SccFileRecord* record, UINT withVersion, UINT withoutVersion) const;
  // Each record's line in file order: LogDoneRecord for one without error, an import failure its own; any
  // other message goes to the command's writer.
  void LogRecords(UINT withVersion, UINT withoutVersion,
                  const std::function<void(const SccFileRecord* record)>& otherLine, ShrList* list = nullptr);
  // The run's end line.
  void LogCompleted() const;

  LPCWSTR* Paths() const { return const_cast<LPCWSTR*>(paths); }
  LPCWSTR* ExportPaths() const { return const_cast<LPCWSTR*>(exportPaths); }

  SccRun& run;
  PainterRecord* painter;
  HINSTANCE instance;
  LPWSTR* paths = nullptr;
  LPWSTR* exportPaths = nullptr;
  LONG* entryFlags = nullptr;
  LONG* statuses = nullptr;
  LPWSTR* versions = nullptr;
  LONG files = 0;
  LONG entries = 0;

 private:
  // The extended-call record over count files with the records and versions given.
  QueryInfoExCallbackRecord* NewExtendedCall(LONG count, ShrList* records, LPWSTR* versionArray);
  QueryInfoExCallbackRecord* m_extended = nullptr;
  std::vector<SccFileRecord*> m_recordOfFile;  // each file's entry record, null for a plain file
};

}  // namespace qxlib
