// library_file.h - one open library file: its schema, its entries and their transactions.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "library/sqlite_statement.h"
#include "regex_program.h"

namespace shr {

// What an open attempt found, for the callers that tell a locked or later library from other files.
enum class OpenFailure { kNone, kNotLibrary, kLaterFormat, kBusy, kMissing, kReadOnly };

struct EntryRow {
  std::u16string name;
  std::u16string comment;
  std::u16string version;  // empty when none is recorded
  bool hasVersion = false;
  int64_t modified = 0;
  int64_t size = 0;
};

// An entry as a copy or a move takes it along: its row and data, and the compiled entry that follows a source
// (companion_entry.h) when its library holds one.
struct CarriedEntry {
  EntryRow row;
  std::string data;
  bool hasCompanion = false;
  EntryRow companionRow;
  std::string companionData;
};

class LibraryFile;

// The form of a library's path the container opens: a path of MAX_PATH characters or more gets the long form,
// so that a deep library is reached whole; any other comes back as given.
std::u16string ActingLibraryPath(std::u16string_view path);
// The host file behind a library's path, through its acting form; false with the last error set.
bool LibraryHostPath(std::u16string_view path, std::string& host);

// Closing a library file: its connection, when idle, is kept a little while for the next open of the same file.
struct LibraryFileCloser {
  void operator()(LibraryFile* file) const;
};
using LibraryFilePtr = std::unique_ptr<LibraryFile, LibraryFileCloser>;

class LibraryFile {
 public:
  // A connection kept from an earlier open of the same file serves again: the checks of an open are all made
  // anew on it, and SQLite itself drops what it cached of a file another connection has changed since.
  static LibraryFilePtr Open(std::u16string_view path, bool writable, OpenFailure& failure, DWORD& error);
  // 0, or the Windows error; never touches a file that exists.
  static DWORD Create(std::u16string_view path, std::u16string_view comment);

  ~LibraryFile();
  LibraryFile(const LibraryFile&) = delete;
  LibraryFile& operator=(const LibraryFile&) = delete;

  bool Writable() const { return m_writable; }
  int Kind() const { return m_kind; }
  int64_t Created() const { return m_created; }
  const std::u16string& Comment() const { return m_comment; }
  // A key that is the same for every path of this file.
  const std::string& Identity() const { return m_identity; }
  // The same key for the file a path names now; false when there is none.
  static bool IdentityOfPath(std::u16string_view path, std::string& identity);
  // True while the file this was opened on is still the one at the host path it was opened through.
  bool StillAtItsPath() const;

  DWORD SetComment(std::u16string_view comment);
  // The entry without its data; ERROR_FILE_NOT_FOUND when there is none.
  DWORD FindEntry(std::u16string_view name, EntryRow& row);
  // The entry and its data; its row without the source-control version, which no reader of the data asks for,
  // and with an empty comment unless it is wanted: reading it costs about as much as the entry's other facts.
  DWORD ReadEntry(std::u16string_view name, EntryRow& row, std::string& data, bool withComment = true);
  // Creates or replaces an entry in one transaction; a null comment keeps the one stored (empty for a new
  // entry). The source-control version of an entry that exists is kept. A source whose compiled entry is its
  // text (companion_entry.h) has that entry replaced in the same transaction, with the same comment and time.
  DWORD StoreEntry(std::u16string_view name, const std::u16string* comment, int64_t modified, std::string_view data);
  // Deletes an entry, and with a source its compiled companion, in one transaction.
  DWORD DeleteEntry(std::u16string_view name);
  // Reads an entry for a copy; its companion too when one is wanted (the copy's target name has one).
  DWORD ReadCarried(std::u16string_view name, bool companionWanted, CarriedEntry& carried);
  // Stores an entry read by ReadCarried under a name in one transaction: when that name is a source's, with its
  // companion carried along, or made from the text when none was.
  DWORD StoreCarried(std::u16string_view name, const CarriedEntry& carried);
  // Copies (or renames, when move) an entry inside this library in one transaction; a source's companion goes
  // with it.
  DWORD CopyWithin(std::u16string_view source, std::u16string_view target, bool move);
  // Moves an entry of this library into another one in a single transaction over both files, so that a
  // crash never leaves it in both or in neither; a source's companion goes with it. Both must be open for
  // writing.
  DWORD MoveInto(const LibraryFile& target, std::u16string_view source, std::u16string_view targetName);
  // Visits the entries whose names match the pattern, in name order, as they are read; comments only when
  // asked. The visitor may use this library, listing included: a listing inside a listing reads with a
  // statement of its own.
  // With listings shared, the rows of a whole listing ("^.*$") are kept with the connection: a whole listing
  // made again while no change has been made to the file since (through any connection, this one included) is
  // answered from them, and so are the listings by pattern of an open that listed the library whole.
  using EntryVisitor = void (*)(const EntryRow& row, void* context);
  DWORD ListEntries(bool withComments, const Regex& pattern, EntryVisitor visit, void* context);
  // How many entries the pattern takes, as a listing counts them.
  DWORD CountEntries(const Regex& pattern, DWORD& count);
  // Whether the pages that hold the entries' data read: a listing reads only the entries' rows, so a file
  // damaged in its data lists whole. The pages that a long entry continues on are read with that entry.
  DWORD CheckEntryData();
  // Whether an entry of this library can have the name: a library's entries never name another place.
  bool IsEntryName(std::u16string_view name) const;
  // The first stored name that no entry can have (a row another program wrote); empty when there is none.
  DWORD FirstRefusedName(std::u16string& name);
  // Whether this open shares its whole listings (see ListEntries); each open says anew.
  void ShareListings(bool shared) {
    m_sharesListings = shared;
    m_listedWhole = false;
  }
  // Replaces an entry's comment, leaving its data and time alone; a source's compiled companion (when the
  // library holds one) takes the same comment in the same transaction.
  DWORD SetEntryComment(std::u16string_view name, std::u16string_view comment);
  // A null version clears it.
  DWORD SetVersion(std::u16string_view name, const std::u16string* version);

  // A batch: one transaction that every change made through this file joins until it ends, each change
  // still whole or absent within it. The write lock is taken at the start and held to the end.
  // ERROR_INVALID_FUNCTION when a batch is open already, ERROR_ACCESS_DENIED for a read-only file,
  // ERROR_FILE_INVALID when another file has taken this one's path since it was opened.
  DWORD BeginBatch();
  // Commits the batch, or rolls it back; a batch whose commit fails is rolled back. ERROR_INVALID_FUNCTION
  // when none is open.
  DWORD EndBatch(bool commit);
  bool InBatch() const { return m_batch; }
  // A group: a batch in which batches nest one deep, each a savepoint of it. A nested batch that rolls back
  // undoes itself alone; one that commits reaches the file only when the group commits. EndBatch ends the
  // nested batch, never the group: EndGroup does, rolling back a nested batch still open.
  DWORD BeginGroup();
  DWORD EndGroup(bool commit);
  bool InGroup() const { return m_group; }
  // Whether EndBatch has a batch to end: one of its own, or one nested in a group.
  bool BatchEndable() const { return m_nested || (m_batch && !m_group); }
  // A read: until it ends, the reads made through this file share one read transaction, so they see one
  // state of the library and take its lock once. Reads nest; inside a batch the batch's transaction serves.
  // A change made outside a batch meanwhile, or a batch begun, is refused with ERROR_BUSY: it could not
  // commit while the read holds the lock.
  DWORD BeginRead();
  // ERROR_INVALID_FUNCTION when no read is open. With keep, the outermost read's transaction stays open for a
  // next read to join (ReadKept), unless its lock was taken kLongestKeptRead ago or more: a run of reads then
  // takes the lock once, while another writer still gets its turn soon.
  DWORD EndRead(bool keep = false);
  bool InRead() const { return m_reads > 0; }
  // A transaction left open by EndRead(keep); BeginRead joins it, EndKeptRead ends it. Until then it refuses
  // changes as a read does.
  bool ReadKept() const { return m_reads == 0 && m_readTransaction; }
  void EndKeptRead();
  static constexpr std::chrono::milliseconds kLongestKeptRead{20};
  // How long a kept read waits for the next read to join it before it is ended for being left alone.
  static constexpr std::chrono::milliseconds kKeptReadLeftAlone{5};
  // A number that changes whenever another connection has committed a change to the file since it was last
  // asked; this file's own commits leave it alone.
  DWORD DataVersion(int64_t& version);

 private:
  friend struct LibraryFileCloser;
  // True when nothing of the connection is under way: no batch, read, transaction or statement.
  bool Idle() const;
  // Undoes what BeginBatch set for the connection; outside a transaction only.
  void EndBatchSettings();
  // Commits a change's transaction; the connections kept of the file follow it.
  DWORD CommitOwn(sql::Transaction& transaction);
  // ERROR_BUSY while a read of this file holds its own transaction.
  DWORD ChangeRefused() const { return m_readTransaction ? ERROR_BUSY : 0; }
  // The transaction's error; else, outside a batch, ERROR_FILE_INVALID when another file has taken this one's
  // path since it was opened (an optimized library put in its place): a change to the old file would be lost.
  DWORD Begun(const sql::Transaction& transaction) const;
  // The statements that change entries of one schema of the connection: "main", or an attached library.
  struct EntryWriter {
    explicit EntryWriter(std::string schemaName) : schema(std::move(schemaName)) {}
    std::string schema;
    sql::Statement upsert, stored, upsertData, remove, removeData;
  };

  LibraryFile() = default;
  // A SQLite result.
  int Load(OpenFailure& failure);
  int LoadChecked(OpenFailure& failure);
  // storedComment, when given, receives the comment the entry has afterwards.
  DWORD UpsertEntry(EntryWriter& writer, std::u16string_view name, const std::u16string* comment, int64_t modified,
                    std::string_view data, std::u16string* storedComment = nullptr);
  DWORD RemoveEntry(EntryWriter& writer, std::u16string_view name);
  // The same, each with the companion of a source (made from the text, or removed if there is one).
  DWORD UpsertWithCompanion(EntryWriter& writer, std::u16string_view name, const std::u16string* comment,
                            int64_t modified, std::string_view data);
  DWORD UpsertCarried(EntryWriter& writer, std::u16string_view name, const CarriedEntry& carried);
  DWORD RemoveWithCompanion(EntryWriter& writer, std::u16string_view name);
  DWORD MoveIntoAttached(std::u16string_view source, std::u16string_view targetName);
  // The rows of a whole listing, and what the connection knew of the file when it read them. The names and
  // comments lie one after the other in one text, so that a listing made again reads them in order.
  struct KeptRow {
    uint32_t name, nameLength, comment, commentLength;  // places in the text
    int64_t modified;
    int64_t size;
    bool hasVersion;
  };
  struct KeptListing {
    int64_t dataVersion = 0;  // changes committed by other connections
    int64_t ownChanges = 0;   // rows this connection has changed, committed or not
    std::u16string text;
    std::vector<KeptRow> rows;
    bool whole = true;  // every row fitted
    // The rows by the last three characters of their names (as patterns compare them), in order: a listing
    // by a suffix, as a kind of entries is listed, visits only the rows that may end in it.
    std::unordered_map<uint64_t, std::vector<uint32_t>> bySuffix;
  };
  // The kept listing while it still is the file's; null (and dropped) otherwise.
  DWORD CurrentListing(std::shared_ptr<const KeptListing>& out);
  // Visits the kept rows the pattern takes.
  DWORD ReplayListing(const KeptListing& kept, bool withComments, const Regex& pattern, EntryVisitor visit,
                      void* context);
  // Fills the listing's rows by suffix; false when they do not fit.
  static bool IndexBySuffix(KeptListing& keep);
  // Adds the row to the kept listing; false when it does not fit.
  static bool KeepRow(KeptListing& keep, const EntryRow& row);
  // Reads the listing from the file, from after a key when one is given; keep, when given, receives every row.
  DWORD ReadListing(bool withComments, const Regex& pattern, const std::u16string* afterKey, EntryVisitor visit,
                    void* context, KeptListing* keep = nullptr);

  sqlite3* m_db = nullptr;
  std::string m_host;
  bool m_writable = false;
  bool m_queryOnly = false;  // the connection was set to query only
  int m_kind = 0;
  int64_t m_created = 0;
  std::u16string m_comment;
  std::u16string m_commentBeforeBatch;  // what a rolled-back batch leaves
  bool m_batch = false;
  bool m_group = false;   // the batch is a group
  bool m_nested = false;  // a batch is open within the group
  std::u16string m_commentBeforeNested;
  int m_reads = 0;                 // reads open, nested ones counted
  bool m_readTransaction = false;  // the outermost read began a transaction of its own
  std::chrono::steady_clock::time_point m_readLocked;  // when it took the lock
  std::string m_identity;
  EntryWriter m_writer{"main"};
  sql::Statement m_find, m_setVersion, m_setComment;
  sql::Statement m_read[2];  // [with the comment]
  sql::Statement m_beginRead, m_readLock, m_endRead;
  sql::Savepoints m_savepoints;
  // The statements of an open's checks, and of a batch's settings, kept with the connection.
  struct {
    sql::Statement begin, rollback, queryOnly, applicationId, userVersion, info;
  } m_opening;
  struct {
    sql::Statement spillOff, spillOn, tempInMemory, tempDefault, nestedBegin, nestedRelease, nestedRollback;
  } m_batching;
  sql::Statement m_listing[2][2];  // [filtered by a pattern][with comments]
  sql::Statement m_dataVersion;
  std::shared_ptr<const KeptListing> m_keptListing;
  bool m_sharesListings = false;
  bool m_listedWhole = false;  // since this open
};

// Up to size of the file's first bytes: the count read, -1 when it cannot be read. Through SQLite's own file
// layer: a descriptor of the file closed behind its back would drop every lock this process holds on it (POSIX
// locks belong to the process, not the descriptor), the write lock a batch keeps included; SQLite defers such
// a close while it holds locks.
int ReadFileStart(const std::string& host, void* buffer, int size);

// Names are 1 to SHR_ENTRY_NAME_MAX characters without control characters or lone surrogates (kNone else);
// one holding "\\" or "/", beginning with a drive, or that is "." or "..", names another place (kPlace).
enum class NameKind { kNone, kEntry, kPlace };
NameKind KindOfName(std::u16string_view name);
// Whether some library can have an entry of that name; LibraryFile::IsEntryName says whether a given one can.
bool IsValidEntryName(std::u16string_view name);

}  // namespace shr
