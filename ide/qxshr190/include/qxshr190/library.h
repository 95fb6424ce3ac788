// library.h - library files (".qxl", ".qxd"): entries of data with a comment, a modification time and a
// source-control version, kept in a single file.
//
// Writing an entry is committed when the entry is closed, in one transaction: a process that dies before
// sees the old entry kept. Copy, move and delete are transactions too. A batch makes the changes of one
// handle a single transaction instead. Entry names are unique in their library without regard to case,
// as file names are on Windows. Functions that answer an int give 0 (or a count) on success and -1 on
// failure, with the Windows error in last error: ERROR_FILE_NOT_FOUND for a missing entry,
// ERROR_ACCESS_DENIED for a change through a read-only handle, ERROR_BUSY when another process kept the
// library locked for longer than the wait allows, ERROR_BAD_FORMAT for a file that is not a library,
// ERROR_INVALID_PARAMETER for a bad name or argument, ERROR_FILE_INVALID for a change through a handle whose
// file another file has replaced at its path since it was opened (ShrLibraryReplace): the change would reach
// a file no one opens any more, so it is refused and the handle must be opened again.
//
// A query, pipeline or project source ("<object>.srq", ".srp", ".srj", the suffix without regard to case)
// compiles to its own text, so the library keeps that compiled entry ("<object>.qry", ".pip", ".jjj") in step
// with it, in the transaction that changes the source: storing the source replaces it by the source's bytes
// (less a final UTF-16 NUL), comment and time; deleting the source deletes it; a copy or move carries it along
// as it is, or makes it from the source when the source's library has none. Writing a compiled entry itself
// leaves its source alone.
#pragma once

#include "qxshr190/lists.h"
#include "qxshr190/memory.h"

struct LibraryHandle;
typedef LibraryHandle* HLIBRARY;

#define SHR_LIBRARY_READ 1
#define SHR_LIBRARY_WRITE 2
#define SHR_LIBRARY_READWRITE 3
// Added to the mode: the handle shares its whole listings. A whole listing ("^.*$") read through it is kept
// with its connection; a whole listing made again through such a handle, on the same connection, while no
// change has reached the file answers from the rows kept, as do its listings by pattern once it has listed or
// counted the library whole. For the callers that list one library over and over in one operation (a
// browser's kind nodes); any other handle reads the file at every listing.
#define SHR_LIBRARY_SHARED_LISTING 0x100
#define SHR_ENTRY_READ 1
#define SHR_ENTRY_WRITE 3

// Longest entry name and comment, in characters; longer comments are cut.
#define SHR_ENTRY_NAME_MAX 255
#define SHR_COMMENT_MAX 255

// Library kinds of ShrObjectKind.
#define SHR_KIND_NONE 0
#define SHR_KIND_LIBRARY 1          // ".qxl": a library of source and compiled entries
#define SHR_KIND_RUNTIME_LIBRARY 2  // ".qxd": a runtime library
#define SHR_KIND_EXECUTABLE 3       // ".exe": an executable, whose entries copy and move like a library's

struct ShrLibraryInfo {
  DWORD headerLength;  // always 0: libraries keep no header block
  LONG createdTime;    // seconds since 1970
  LPCWSTR comment;     // owned by the handle; valid until it is closed or the comment is set again
};

// The short header of ShrEntryReadInfo.
struct ShrEntryHeader {
  LONG modifiedTime;  // seconds since 1970
  DWORD size;         // bytes
};

// The directory record of ShrEntryGetInfo; also what ShrFormatExportHeader reads.
struct ShrEntryInfo {
  WCHAR comment[SHR_COMMENT_MAX + 1];
  LONG modifiedTime;
  DWORD size;
  WCHAR name[SHR_ENTRY_NAME_MAX + 1];
};

// Records handed to the listing callbacks; the name is valid during the call only.
struct ShrEntryListRecord {
  LONG modifiedTime;
  DWORD size;
  LPCWSTR name;
};
struct ShrEntryListRecordEx {
  WCHAR comment[SHR_COMMENT_MAX + 1];
  LONG modifiedTime;
  DWORD size;
  LPCWSTR name;
  WCHAR mark;  // source-control state letter: "r" an entry with a source-control version, "x" one without
};
// The callbacks' results are not used. A callback may use the library but must not close it.
typedef int (*ShrListEntriesCallback)(const ShrEntryListRecord* record, void* context);
typedef int (*ShrListEntriesExCallback)(const ShrEntryListRecordEx* record, void* context);

// Opens a library: mode 0 or 1 read-only, 2 or 3 for reading and writing, with SHR_LIBRARY_SHARED_LISTING
// added when wanted. Null when the file cannot be
// opened as a library (missing, not a library, damaged, of a later format, or locked).
SHRAPI HLIBRARY ShrLibraryOpen(ShrPool* pool, LPCWSTR path, int mode, DWORD reserved);
// Says in one sentence why a library could not be opened or read, for the last error a library function
// left (ERROR_BAD_FORMAT: damaged or not a library; ERROR_BUSY: locked by another process; a missing file;
// ERROR_ACCESS_DENIED; ERROR_FILE_INVALID: replaced meanwhile), others as the system words them. The length written; 0 when the buffer is too small
// (ERROR_INSUFFICIENT_BUFFER).
SHRAPI DWORD ShrLibraryErrorText(DWORD error, LPWSTR buffer, DWORD size);
// Commits an entry left open for writing (unless one of its writes failed, or a batch is open: the batch
// and the entry are rolled back), then closes. Null is fine.
SHRAPI void ShrLibraryClose(HLIBRARY library);
// Makes a new empty library; the kind follows the extension (".qxd" a runtime library, ".exe" an
// executable). Fails, leaving the
// file alone, when a file of that name exists.
SHRAPI int ShrLibraryCreate(ShrPool* pool, LPCWSTR path, LPCWSTR comment);
SHRAPI int ShrLibraryGetInfo(HLIBRARY library, ShrLibraryInfo* info);
// Sets the comment from info->comment; the other fields are not changed.
SHRAPI int ShrLibrarySetInfo(HLIBRARY library, const ShrLibraryInfo* info);
// A batch on a handle opened for writing: until it ends, entries written and closed (and any other change
// made through the handle) join one transaction, which the handle's own reads see and no one else does.
// A process that dies before the end leaves every entry as it was before the batch. The write lock is held
// throughout, so other writers wait for the end as for any commit (ERROR_BUSY after the wait); readers go
// on reading the entries as they were. Begin fails with ERROR_INVALID_FUNCTION when a batch is open
// already, ERROR_ACCESS_DENIED for a read-only handle, ERROR_BUSY when another writer keeps the lock.
SHRAPI int ShrLibraryBeginBatch(HLIBRARY library);
// Ends the batch: commit TRUE commits it, FALSE rolls it back. An entry still open for writing joins it
// first (when it cannot be stored, the batch is rolled back). A batch whose commit fails is rolled back:
// every entry stays as it was. Closing the library without ending a batch rolls it back.
SHRAPI int ShrLibraryEndBatch(HLIBRARY library, BOOL commit);
// A group: a batch in which batches nest one deep, so that many units of work, each whole or absent, take one
// commit. A batch begun on the handle inside the group is a savepoint of it: its EndBatch with FALSE undoes it
// alone, with TRUE keeps it for the group, and a batch begun inside that one fails with ERROR_INVALID_FUNCTION
// as before. Nothing reaches the file until EndGroup commits; EndBatch never ends the group. EndGroup rolls
// back a nested batch still open, then commits or rolls back the group as EndBatch does a batch. The write
// lock is held throughout: keep groups short. Begin fails as BeginBatch does, and with
// ERROR_INVALID_FUNCTION when any batch is open; EndGroup fails with it when no group is.
SHRAPI int ShrLibraryBeginGroup(HLIBRARY library);
SHRAPI int ShrLibraryEndGroup(HLIBRARY library, BOOL commit);
// A read on a handle: until it ends, the handle's reads see one state of the library and take its lock once,
// which spares a lock per entry when several are read together. Keep it short: other writers cannot commit
// meanwhile. Reads nest; inside a batch they join the batch. Changes through the handle outside a batch, and
// a batch begun, fail with ERROR_BUSY until the read ends. Closing the library ends it. The lock is taken
// at the start (ERROR_BUSY when another writer keeps the library past the wait); a read the handle keeps
// (ShrLibraryEndReadKept) is joined instead, its lock held already.
SHRAPI int ShrLibraryBeginRead(HLIBRARY library);
// ERROR_INVALID_FUNCTION when no read is open.
SHRAPI int ShrLibraryEndRead(HLIBRARY library);
// Ends a read as ShrLibraryEndRead does, but the outermost one keeps its lock a few milliseconds for the next
// read on the handle to join, so that a run of one-entry reads (an export per entry) takes the lock once
// rather than once an entry. Any other call on the handle ends the kept read first, and so does closing it;
// left alone it ends by itself, and a read whose lock was taken more than 20 ms ago is not kept. Meanwhile
// another writer waits for it as for any read.
SHRAPI int ShrLibraryEndReadKept(HLIBRARY library);
// A read for the scope, ended early by End(); reads work as well without one, each taking the lock itself, so
// a read that cannot begin is no failure. Ending it keeps the last error of the reads made meanwhile. A kept
// scope ends with ShrLibraryEndReadKept.
class ShrLibraryReadScope {
 public:
  explicit ShrLibraryReadScope(HLIBRARY library, bool kept = false)
      : m_library(library), m_open(library && ShrLibraryBeginRead(library) == 0), m_kept(kept) {}
  ShrLibraryReadScope(const ShrLibraryReadScope&) = delete;
  ShrLibraryReadScope& operator=(const ShrLibraryReadScope&) = delete;
  ~ShrLibraryReadScope() { End(); }
  void End() {
    if (!m_open) return;
    m_open = false;
    DWORD error = GetLastError();
    if (m_kept)
      ShrLibraryEndReadKept(m_library);
    else
      ShrLibraryEndRead(m_library);
    SetLastError(error);
  }

 private:
  HLIBRARY m_library;
  bool m_open;
  bool m_kept;
};
// A stamp that changes whenever a change to the library is committed other than through this handle (other
// handles and other processes); the handle's own commits leave it alone. Compared, never read as a count.
SHRAPI int ShrLibraryChangeStamp(HLIBRARY library, LONGLONG* stamp);
// 1 for a library: one that opens, or one that does not open now but is a library all the same (locked by
// another process, or written in a later format). 0 for anything else.
SHRAPI int ShrLibraryListable(ShrPool* pool, LPCWSTR path);
// What a path holds, from its first bytes alone (no lock is waited for): SHR_FILE_LIBRARY for a file that
// begins as a library does, or is empty (it may still be damaged or locked), SHR_FILE_NOT_LIBRARY for a folder
// or any other file, SHR_FILE_MISSING when there is nothing.
#define SHR_FILE_MISSING 0
#define SHR_FILE_LIBRARY 1
#define SHR_FILE_NOT_LIBRARY 2
SHRAPI int ShrLibraryFileKind(LPCWSTR path);
// The library kind of a file, SHR_KIND_NONE when it is not a library that opens.
SHRAPI WORD ShrObjectKind(void* poolOrContext, LPCWSTR path);
// The IDE's mode switch that lets project listings skip the question of a project's target kind; this IDE
// has no such mode: 0.
SHRAPI LONG ShrQueryModeSwitch();
// A pool copy of a comment, the comment block that ShrEntryOpen takes for writing; freed by the caller.
SHRAPI LPWSTR ShrLibraryOpenEx(ShrPool* pool, LPCWSTR comment);

// Makes an entry the handle's current entry, closing the one before. Reading needs the entry to exist.
// Writing starts an empty entry, created or replaced when it is closed; a null comment keeps the comment
// of an entry that exists.
SHRAPI int ShrEntryOpen(HLIBRARY library, LPCWSTR name, int mode, LPCWSTR comment);
// Ends the current entry; for writing, commits it. -1 when the commit failed (the old entry is kept).
SHRAPI int ShrEntryClose(HLIBRARY library);
// The next bytes of the current entry: the count read, 0 at its end, -1 on error.
SHRAPI int ShrEntryRead(HLIBRARY library, void* buffer, DWORD bytes);
// Adds bytes to the current entry; answers the count taken, -1 on error (the entry is then not committed).
SHRAPI int ShrEntryWrite(HLIBRARY library, const void* data, DWORD bytes);
SHRAPI int ShrEntryReadInfo(HLIBRARY library, LPCWSTR name, ShrEntryHeader* header);
SHRAPI int ShrEntryGetInfo(HLIBRARY library, LPCWSTR name, ShrEntryInfo* info);
// 0 when the entry exists.
SHRAPI int ShrEntryFind(HLIBRARY library, LPCWSTR name);
SHRAPI int ShrEntryDelete(HLIBRARY library, LPCWSTR name);
// Copies or moves an entry between libraries, or within one (a null target name keeps the name). The
// target entry is replaced when it exists. Comment and modification time go along; the source-control
// version stays with the library that recorded it. A move into a second library is one transaction over both
// files: a failure leaves the entry where it was.
// A copy made on the thread that opened a handle on its library goes through that handle: into a library whose
// handle holds a batch, the copy joins the batch (instead of waiting for it); from a library the thread holds
// open outside a batch, it reads through that handle.
SHRAPI int ShrEntryCopy(ShrPool* pool, LPCWSTR sourceName, LPCWSTR targetName, LPCWSTR sourceLibrary,
                        LPCWSTR targetLibrary);
SHRAPI int ShrEntryMove(ShrPool* pool, LPCWSTR sourceName, LPCWSTR targetName, LPCWSTR sourceLibrary,
                        LPCWSTR targetLibrary);

// Calls back once per entry whose name matches the pattern (patterns.h), in name order without regard to
// case. Answers the number of entries listed; -1 for an invalid pattern (nothing is listed).
SHRAPI int ShrLibraryListEntries(HLIBRARY library, LPCWSTR pattern, ShrListEntriesCallback callback, void* context);
SHRAPI int ShrLibraryListEntriesEx(HLIBRARY library, LPCWSTR pattern, ShrListEntriesExCallback callback, void* context);
// The number of matching entries, also into *count when given.
SHRAPI int ShrLibraryMatchEntries(HLIBRARY library, LPCWSTR pattern, DWORD* count);
// 0 when the pages holding the entries' data read, which a listing does not look at; -1 with ERROR_BAD_FORMAT
// when one is damaged. The pages a long entry continues on are only read with that entry.
SHRAPI int ShrLibraryCheckData(HLIBRARY library);

// What ShrCollectEntry is handed as its context: the date and time patterns (dates.h) and the list window.
struct EntryListContext {
  LPWSTR dateFormat;
  LPWSTR timeFormat;
  HWND listWindow;
};
// A callback for ShrLibraryListEntriesEx (context: an EntryListContext) that adds one line per entry to
// the list window: "<marker><name> (<mark>) (<size>) <date> <time> <comment>". The marker is the kind letter
// of the eleven entry suffixes ("d" for "gto"), "s" for an exported source ("sr" and a letter), else the
// suffix's first letter; a time of 0 or before stands for now. Answers 1 when the line was added.
SHRAPI int ShrCollectEntry(const ShrEntryListRecordEx* record, void* context);

// Replaces the comment of an entry that exists (cut to SHR_COMMENT_MAX characters; null is empty), keeping
// its data, time and version; a query, pipeline or project source's compiled entry takes the same comment.
// ERROR_ACCESS_DENIED through a read-only handle, ERROR_BUSY for the entry the handle is writing now.
SHRAPI int ShrEntryWriteComment(HLIBRARY library, LPCWSTR name, LPCWSTR comment);

// The source-control version text of an entry, by library path (260 characters with the terminator).
SHRAPI int ShrEntryGetSccVersion(ShrPool* pool, LPCWSTR libraryPath, LPCWSTR name, LPWSTR buffer);
SHRAPI int ShrEntrySetSccVersion(ShrPool* pool, LPCWSTR libraryPath, LPCWSTR name, LPCWSTR version);
SHRAPI int ShrEntryClearSccVersion(ShrPool* pool, LPCWSTR libraryPath, LPCWSTR name);

// Source-control commands, after a provider with the extended status query: each record of the painter's
// list (three texts, the entry's name first, then a version text in the fourth word) whose version is set
// gives its entry that source-control version; and a removed entry's version is cleared. The number of
// entries recorded, or the result of the clearing; callers use neither.
SHRAPI int ShrLibraryCheckEntry(ShrPool* pool, LPCWSTR libraryPath, ShrList* records);
SHRAPI int ShrEntrySetComment(ShrPool* pool, LPCWSTR libraryPath, LPCWSTR name);

// Deletes a library file; 0 on success. -1 with ERROR_FILE_NOT_FOUND when there is no such file,
// ERROR_BAD_FORMAT when it is not a library (it stays), ERROR_ACCESS_DENIED when it is read-only.
SHRAPI int ShrLibraryDelete(ShrPool* pool, LPCWSTR path);
// The copier of entries that ShrEntryCopy leaves to it; this container copies every entry alike, so it is
// ShrEntryCopy.
SHRAPI int ShrEntryCopyRaw(ShrPool* pool, LPCWSTR sourceName, LPCWSTR targetName, LPCWSTR sourceLibrary,
                           LPCWSTR targetLibrary);
// Libraries keep no header block (ShrLibraryInfo::headerLength is 0): reading one copies nothing and answers
// 0; writing an empty one answers 0, any other -1 with ERROR_NOT_SUPPORTED.
SHRAPI int ShrLibraryReadHeaderBlock(HLIBRARY library, void* buffer);
SHRAPI int ShrLibraryWriteHeaderBlock(ShrPool* pool, LPCWSTR path, const void* buffer, DWORD length);
// Told that the file of a library path was replaced (an optimized library renamed into place). Handles open
// on the path read the new file from their next operation on, so nothing is kept to forget: 0.
SHRAPI int ShrLibraryPathChanged(ShrPool* pool, LPCWSTR path, LONG replaced);
// Puts the library file at newPath in the place of the one at path with a single rename, so that the path
// names the old file or the new one at every instant, also when the process dies meanwhile. With a backup
// path, the old file first takes that name as well (a second link to it, or a copy where links cannot be
// made), replacing any file there only once the new backup is whole. 0 on success; SHR_REPLACE_NO_BACKUP
// when the backup could not be made (nothing was changed); -1 when the new file could not take the path (the
// old one stays, and newPath too). Last error says why: ERROR_ACCESS_DENIED for a read-only library.
#define SHR_REPLACE_NO_BACKUP (-2)
SHRAPI int ShrLibraryReplace(LPCWSTR newPath, LPCWSTR path, LPCWSTR backupPath);
// For tests: called with 1 once the backup is made under a name of its own, 2 once it has its name, 3 once the
// new file has the path, so that a test can end the process at each step. Null stops the calls.
SHRAPI void ShrLibraryWatchReplace(void (*watch)(int step));
// Puts the files a resource file lists into a runtime library (any library file) as entries, all or none.
// The resource file is text in one of the export encodings with one file name a line; blank lines are
// skipped, a name listed twice (without regard to case) goes in once, and a relative name is found beside
// the resource file. Each entry is named as the line names its file, so that the application finds it by
// that name. An empty resource file name adds nothing. The context and owner are the caller's and not used.
// 0 on success; -1 with last error:
// ERROR_INVALID_PARAMETER for a missing argument, the file's error for a resource file or listed file that
// cannot be read, ERROR_FILENAME_EXCED_RANGE for a name longer than an entry name, ERROR_INVALID_NAME for one
// with ";", ERROR_ARITHMETIC_OVERFLOW for a file over 64 MB, or the library's error.
SHRAPI int ShrAddResourceFile(void* context, HWND owner, LPCWSTR runtimeLibrary, LPCWSTR resourceFile);

// The SCC client's new-connection reset: every source-control version the library's entries record is
// cleared, in one transaction. 0 on success (also for a library that records none); -1 with last error (the
// library's open error for a file that is missing or not a library).
SHRAPI int ShrLibraryDeleteSccData(LPCWSTR libraryPath);

// One entry of a library's source-control data: its name as library text (the process's code page) and the
// version it records.
struct ShrSccDataItem {
  LPSTR entryName;
  LPWSTR version;
};
// The entries of the library that record a source-control version, in name order, each with its version: a
// new list of the pool whose items are ShrSccDataItems of one block each, so ShrListDestroyAll frees them.
// An entry whose name the code page cannot carry is left out. 0 and the list (empty when no entry records a
// version); -1 with last error and a null list when the library cannot be read.
SHRAPI int ShrLibraryReadSccData(ShrPool* pool, LPCWSTR libraryPath, ShrList** out);
