// library_file.cpp - one open library file: its schema, its entries and their transactions.
//
// A library is a SQLite database in rollback-journal mode, so that it stays a single file whenever no one
// writes to it. Entries are keyed by their upper-case name; the data lives in a table of its own, so that
// listing never reads it.
#include "library/library_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "library/companion_entry.h"
#include "qxshr190/library.h"

namespace shr {
namespace {

constexpr int kApplicationId = 0x51584C42;  // "QXLB"
constexpr int kSchemaVersion = 1;
// How long a writer waits for another process to finish with the library before it gives up.
constexpr int kBusyWaitMs = 3000;
// A library another process kept locked through a whole wait is tried only this long by later opens, until one
// opens it: a browser that looks at a held library from several places reports it after one wait, not one each.
constexpr int kHeldRetryMs = 200;

std::mutex g_heldLock;
std::unordered_set<std::string> g_held;  // host paths

bool WasHeld(const std::string& host) {
  std::lock_guard guard(g_heldLock);
  return g_held.count(host) != 0;
}

void MarkHeld(const std::string& host, bool held) {
  std::lock_guard guard(g_heldLock);
  if (held)
    g_held.insert(host);
  else
    g_held.erase(host);
}

// Connections of library files closed lately. Opening a library parses its schema and prepares its
// statements again, which costs more than most single operations on it: a file opened again soon, as an
// operation per object does, takes the connection back instead. An idle connection holds no lock. It serves
// only a file left as it was when it was kept (the same file, size and change time): a connection must never
// see its file changed under it by anything else, a copy over it included.
class IdleConnections {
 public:
  // The kept connection on the host file in that state, opened the same way; null when there is none.
  std::unique_ptr<LibraryFile> Take(const std::string& host, const std::string& state, bool writable) {
    std::lock_guard guard(m_lock);
    DropStale(Clock::now());
    std::unique_ptr<LibraryFile> found;
    for (auto it = m_kept.begin(); it != m_kept.end();) {
      if (it->host != host) {
        ++it;
      } else if (it->state != state) {
        it = m_kept.erase(it);  // changed since, or another file now has that name
      } else if (!found && it->writable == writable) {
        found = std::move(it->file);
        it = m_kept.erase(it);
      } else {
        ++it;
      }
    }
    return found;
  }
  void Keep(std::unique_ptr<LibraryFile> file, const std::string& host, const std::string& state, bool writable) {
    std::lock_guard guard(m_lock);
    DropStale(Clock::now());
    if (m_kept.size() == kKept) m_kept.erase(m_kept.begin());
    m_kept.push_back({host, state, writable, Clock::now(), std::move(file)});
  }
  // Whether a connection of the host file is kept: only then is a commit of this process worth following.
  bool Keeps(const std::string& host) {
    std::lock_guard guard(m_lock);
    return std::any_of(m_kept.begin(), m_kept.end(), [&](const Kept& kept) { return kept.host == host; });
  }
  // A commit of this process took the host file from one state to the next: the connections kept at the
  // first serve at the next, as SQLite sees that change itself (the file's change counter) and drops what it
  // cached of the file. Any other change still leaves them unused.
  void Advance(const std::string& host, const std::string& before, const std::string& after) {
    std::lock_guard guard(m_lock);
    for (Kept& kept : m_kept)
      if (kept.host == host && kept.state == before) kept.state = after;
  }

 private:
  using Clock = std::chrono::steady_clock;
  // A few files at a time; a connection not used again soon is closed at the next open or close.
  static constexpr size_t kKept = 4;
  static constexpr std::chrono::seconds kKeptFor{5};
  struct Kept {
    std::string host;
    std::string state;
    bool writable;
    Clock::time_point since;
    std::unique_ptr<LibraryFile> file;
  };
  void DropStale(Clock::time_point now) {
    std::erase_if(m_kept, [&](const Kept& kept) { return now - kept.since >= kKeptFor; });
  }

  std::mutex m_lock;
  std::vector<Kept> m_kept;  // the oldest first
};

IdleConnections& IdleFiles() {
  static IdleConnections idle;
  return idle;
}

constexpr const char* kSchema = R"sql(
  CREATE TABLE library (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    comment TEXT NOT NULL,
    created INTEGER NOT NULL,
    kind INTEGER NOT NULL);
  CREATE TABLE entries (
    id INTEGER PRIMARY KEY,
    key TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    comment TEXT NOT NULL,
    modified INTEGER NOT NULL,
    size INTEGER NOT NULL,
    scc_version TEXT);
  CREATE TABLE entry_data (
    id INTEGER PRIMARY KEY,
    data BLOB NOT NULL);
)sql";

std::u16string KeyOf(std::u16string_view name) { return text::ToUpper(name); }

uint32_t BigEndian32(const unsigned char* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

off_t FileSize(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// A file cut short (copied halfway, a disk that filled up) is refused before SQLite reads garbage pages.
// While a hot journal is there the file may be mid-transaction; the journal puts it right on opening.
bool HeaderLooksWhole(const std::string& host) {
  unsigned char header[100];
  if (ReadFileStart(host, header, sizeof(header)) != sizeof(header) || std::memcmp(header, "SQLite format 3", 16) != 0)
    return false;
  uint32_t pageSize = uint32_t{header[16]} << 8 | header[17];
  if (pageSize == 1) pageSize = 65536;
  uint32_t pages = BigEndian32(header + 28);
  bool sizeValid = BigEndian32(header + 24) == BigEndian32(header + 92);
  if (!sizeValid || pages == 0) return true;
  // The size is looked at after the header: another process may be committing meanwhile, and a commit only
  // ever grows the file to what its header says.
  auto whole = [&] { return FileSize(host) >= static_cast<int64_t>(uint64_t{pages} * pageSize); };
  if (whole() || FileSize(host + "-journal") > 0) return true;
  // The journal goes when a commit ends: a commit that ended between the two looks left the file whole.
  return whole();
}

std::string IdentityOf(const struct stat& st) { return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino); }

// The file as it is now: any write to it, or a copy over it, changes its change time.
std::string StateOf(const struct stat& st) {
  return IdentityOf(st) + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_ctim.tv_sec) + "." +
         std::to_string(st.st_ctim.tv_nsec) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}

// A commit of a change made through a connection of this process, followed by the connections kept of its
// file: an operation per object changes the library with one connection and opens it with another next.
class OwnCommit {
 public:
  explicit OwnCommit(const std::string& host) : m_host(host) {
    struct stat st;
    m_followed = IdleFiles().Keeps(host) && ::stat(host.c_str(), &st) == 0;
    if (m_followed) {
      m_identity = IdentityOf(st);
      m_before = StateOf(st);
    }
  }
  // After the commit, when it succeeded. A file put in the path's place meanwhile is another file: the
  // connections kept of the old one must not serve it.
  void Done() {
    struct stat st;
    if (m_followed && ::stat(m_host.c_str(), &st) == 0 && IdentityOf(st) == m_identity)
      IdleFiles().Advance(m_host, m_before, StateOf(st));
  }

 private:
  const std::string& m_host;
  bool m_followed = false;
  std::string m_identity;
  std::string m_before;
};

// Through a statement kept by the caller, prepared on its first use.
int PragmaInt(sqlite3* db, sql::Statement& statement, const char* sql, int& result) {
  if (!statement.Prepare(db, sql)) return sqlite3_errcode(db);
  int step = statement.Step();
  if (step == SQLITE_ROW) result = static_cast<int>(statement.Int(0));
  statement.Reset();
  return step == SQLITE_ROW ? SQLITE_OK : step;
}

int PragmaInt(sqlite3* db, const char* sql, int& result) {
  sql::Statement statement;
  return PragmaInt(db, statement, sql, result);
}

constexpr const char* kPatternPointer = "shr::Regex";

void EntryMatches(sqlite3_context* context, int, sqlite3_value** arguments) {
  const auto* pattern = static_cast<const Regex*>(sqlite3_value_pointer(arguments[0], kPatternPointer));
  const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(arguments[1]));
  if (!pattern || !name) {
    sqlite3_result_error(context, "shr_entry_matches needs a pattern and a name", -1);
    return;
  }
  std::string_view utf8(name, static_cast<size_t>(sqlite3_value_bytes(arguments[1])));
  try {
    sqlite3_result_int(context, pattern->SearchUtf8(utf8) ? 1 : 0);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(context);
  }
}

// SQLite counts every allocation under a lock of the whole process, for statistics nothing here reads: a
// stored entry makes dozens of allocations. Turned off as the module loads, before SQLite starts and while no
// other thread uses it; should SQLite have started already, it keeps counting and nothing else changes.
[[maybe_unused]] const bool g_allocationsUncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

// SQLite's own file layer takes paths of up to 512 bytes; a library folder may lie deeper. The same layer under
// another name, allowed the host's longest path, opens those too.
const char* LongPathVfs() {
  static const char* const name = [] () -> const char* {
    static sqlite3_vfs vfs{};
    const sqlite3_vfs* host = sqlite3_vfs_find(nullptr);
    if (!host) return nullptr;
    vfs = *host;
    vfs.zName = "qxshr-long-paths";
    vfs.pNext = nullptr;
    vfs.mxPathname = std::max(host->mxPathname, PATH_MAX);
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? vfs.zName : nullptr;
  }();
  return name;
}

sqlite3* OpenDatabase(const std::string& host, int flags) {
  sqlite3* db = nullptr;
  // Each connection is used by one thread at a time (handles hold a lock), so SQLite's own lock is spared.
  if (sqlite3_open_v2(host.c_str(), &db, flags | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX, LongPathVfs()) !=
      SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyWaitMs);
  // The file may come from anywhere: its schema is not trusted to run code.
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  // Listing by pattern: (pattern, name). Direct only, so that no schema or view can call it.
  sqlite3_create_function_v2(db, "shr_entry_matches", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                             nullptr, EntryMatches, nullptr, nullptr, nullptr);
  return db;
}

// Rolls back what a dead writer left, which a read-only connection cannot do itself.
void RecoverHotJournal(const std::string& host) {
  if (sqlite3* db = OpenDatabase(host, SQLITE_OPEN_READWRITE)) {
    sql::Execute(db, "SELECT count(*) FROM sqlite_master");
    sqlite3_close_v2(db);
  }
}

OpenFailure FailureOf(int result) {
  switch (result & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return OpenFailure::kBusy;
    case SQLITE_CANTOPEN:
      return OpenFailure::kMissing;
    default:
      return OpenFailure::kNotLibrary;
  }
}

// The columns name, comment, modified, size and scc_version, in that order, of an entry's row.
void FillEntryRow(const sql::Statement& statement, EntryRow& row) {
  statement.TextInto(0, row.name);
  statement.TextInto(1, row.comment);
  row.modified = statement.Int(2);
  row.size = statement.Int(3);
  row.hasVersion = !statement.IsNull(4);
  statement.TextInto(4, row.version);
}

// Prepares a statement about one schema's tables once: "{}" in the text stands for the schema's name.
bool PrepareInSchema(sql::Statement& statement, sqlite3* db, const std::string& schema, std::string_view sql) {
  if (statement.Prepared()) return true;
  std::string text;
  for (size_t at = 0;;) {
    size_t mark = sql.find("{}", at);
    text.append(sql.substr(at, mark - at));
    if (mark == std::string_view::npos) break;
    text += schema;
    at = mark + 2;
  }
  return statement.Prepare(db, text.c_str());
}

bool LinkNoReplace(const std::string& from, const std::string& to, DWORD& error) {
  if (::link(from.c_str(), to.c_str()) == 0) return true;
  // Some file systems have no hard links; a rename that refuses to replace does the same.
  if (errno != EEXIST && ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  error = errno == EEXIST ? ERROR_FILE_EXISTS : platform::ErrorFromErrno(errno);
  return false;
}

// A damaged key index can answer another entry's row for a name: that row is not handed over as this one.
// The keys are compared letter by letter, as KeyOf makes them, without making either.
bool IsRowOf(const EntryRow& row, std::u16string_view name) {
  if (row.name.size() != name.size()) return false;
  for (size_t at = 0; at < name.size(); ++at)
    if (row.name[at] != name[at] && text::ToUpper(row.name[at]) != text::ToUpper(name[at])) return false;
  return true;
}

// Whether any unit of the text is below U+0020, a surrogate, "/" or "\". Four units at a time, side by side in
// a number: a lane is zero after its mask exactly when its unit is one of those.
bool HasControlSurrogateOrSeparator(std::u16string_view text) {
  constexpr uint64_t kOnes = 0x0001000100010001ULL, kHighBits = 0x8000800080008000ULL;
  const auto anyLaneZero = [&](uint64_t lanes) { return ((lanes - kOnes) & ~lanes & kHighBits) != 0; };
  const auto anyFound = [&](uint64_t units) {
    return anyLaneZero(units & 0xFFE0FFE0FFE0FFE0ULL) ||
           anyLaneZero((units & 0xF800F800F800F800ULL) ^ 0xD800D800D800D800ULL) ||
           anyLaneZero(units ^ 0x002F002F002F002FULL) || anyLaneZero(units ^ 0x005C005C005C005CULL);
  };
  size_t at = 0;
  for (; at + 4 <= text.size(); at += 4) {
    uint64_t units;
    std::memcpy(&units, text.data() + at, sizeof(units));
    if (anyFound(units)) return true;
  }
  uint64_t rest = 0x0041004100410041ULL;  // "AAAA" in the lanes the text does not fill
  for (unsigned lane = 0; at < text.size(); ++at, ++lane)
    rest = (rest & ~(uint64_t{0xFFFF} << 16 * lane)) | uint64_t{text[at]} << 16 * lane;
  return anyFound(rest);
}

// Whether the name begins with a drive, "C:" (a namespaced name "c::w_main.srw" does not).
bool IsDriveName(std::u16string_view name) {
  if (name.size() < 2 || name[1] != u':' || (name.size() > 2 && name[2] == u':')) return false;
  return (name[0] >= u'A' && name[0] <= u'Z') || (name[0] >= u'a' && name[0] <= u'z');
}

// Whether the stored UTF-8 name is the ASCII name asked for, unit for unit.
bool IsAsciiSpelling(std::string_view stored, std::u16string_view name) {
  if (stored.size() != name.size()) return false;
  for (size_t at = 0; at < name.size(); ++at)
    if (name[at] >= 0x80 || static_cast<unsigned char>(stored[at]) != name[at]) return false;
  return true;
}

}  // namespace

int ReadFileStart(const std::string& host, void* buffer, int size) {
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  if (!vfs) return -1;
  std::vector<unsigned char> room(static_cast<size_t>(vfs->szOsFile));
  auto* file = reinterpret_cast<sqlite3_file*>(room.data());
  int flags = 0;
  if (vfs->xOpen(vfs, host.c_str(), file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags) != SQLITE_OK) {
    if (file->pMethods) file->pMethods->xClose(file);
    return -1;
  }
  sqlite3_int64 length = 0;
  int got = -1;
  if (file->pMethods->xFileSize(file, &length) == SQLITE_OK) {
    got = static_cast<int>(std::min<sqlite3_int64>(length, size));
    if (got > 0 && file->pMethods->xRead(file, buffer, got, 0) != SQLITE_OK) got = -1;
  }
  file->pMethods->xClose(file);
  return got;
}

NameKind KindOfName(std::u16string_view name) {
  if (name.empty() || name.size() > SHR_ENTRY_NAME_MAX) return NameKind::kNone;
  bool place = name == u"." || name == u".." || IsDriveName(name);
  // Every name is checked at each read: a name without control characters, surrogates and separators, as
  // nearly all are, is cleared four characters at a time.
  if (!HasControlSurrogateOrSeparator(name)) return place ? NameKind::kPlace : NameKind::kEntry;
  for (size_t at = 0; at < name.size(); ++at) {
    char16_t c = name[at];
    if (c < 0x20) return NameKind::kNone;
    place = place || c == u'/' || c == u'\\';
    // A lone surrogate is stored as U+FFFD: the entry would come back under another name, and share its key
    // with every name that differs from it only there.
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (at + 1 == name.size() || name[at + 1] < 0xDC00 || name[at + 1] > 0xDFFF) return NameKind::kNone;
      ++at;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return NameKind::kNone;
    }
  }
  return place ? NameKind::kPlace : NameKind::kEntry;
}

bool IsValidEntryName(std::u16string_view name) { return KindOfName(name) != NameKind::kNone; }

bool LibraryFile::IsEntryName(std::u16string_view name) const {
  const NameKind kind = KindOfName(name);
  // A library's entries become files in a folder (an export, a source-control copy), so their names never name
  // another place; a runtime library or an executable keeps resources under the paths the program asks for.
  return kind == NameKind::kEntry ||
         (kind == NameKind::kPlace && (m_kind == SHR_KIND_RUNTIME_LIBRARY || m_kind == SHR_KIND_EXECUTABLE));
}

std::u16string ActingLibraryPath(std::u16string_view path) {
  constexpr std::u16string_view kLongForm = u"\\\\?\\";
  std::u16string full;
  if (path.size() < MAX_PATH || path.substr(0, kLongForm.size()) == kLongForm || !platform::FullPath(path, full))
    return std::u16string(path);
  if (full.size() > 1 && full[0] == u'\\' && full[1] == u'\\') return u"\\\\?\\UNC\\" + full.substr(2);
  return std::u16string(kLongForm) + full;
}

bool LibraryHostPath(std::u16string_view path, std::string& host) {
  return platform::ToHostPath(ActingLibraryPath(path), host);
}

LibraryFilePtr LibraryFile::Open(std::u16string_view path, bool writable, OpenFailure& failure, DWORD& error) {
  failure = OpenFailure::kMissing;
  std::string host;
  if (!LibraryHostPath(path, host)) {
    error = GetLastError();
    return nullptr;
  }
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) {
    error = platform::ErrorFromErrno(errno);
    return nullptr;
  }
  failure = OpenFailure::kNotLibrary;
  error = ERROR_BAD_FORMAT;
  if (!S_ISREG(st.st_mode) || !HeaderLooksWhole(host)) return nullptr;
  // A read-only library is refused for writing as every other read-only file is.
  if (writable && (GetFileAttributesW(ActingLibraryPath(path).c_str()) & FILE_ATTRIBUTE_READONLY)) {
    failure = OpenFailure::kReadOnly;
    error = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  const std::string identity = IdentityOf(st);
  std::unique_ptr<LibraryFile> file = IdleFiles().Take(host, StateOf(st), writable);
  if (!file) file.reset(new LibraryFile);
  file->m_writable = writable;
  file->m_host = host;
  file->ShareListings(false);
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A connection that failed goes with its statements; the next attempt starts afresh.
    if (attempt > 0) {
      file.reset(new LibraryFile);
      file->m_writable = writable;
      file->m_host = host;
    }
    if (!file->m_db) file->m_db = OpenDatabase(host, writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY);
    if (!file->m_db) return nullptr;
    const bool held = WasHeld(host);
    if (held) sqlite3_busy_timeout(file->m_db, kHeldRetryMs);
    int result = file->Load(failure);
    if (result == 0) {
      if (held) {
        sqlite3_busy_timeout(file->m_db, kBusyWaitMs);
        MarkHeld(host, false);
      }
      error = 0;
      failure = OpenFailure::kNone;
      file->m_identity = identity;
      return LibraryFilePtr(file.release());
    }
    sqlite3_close_v2(file->m_db);
    file->m_db = nullptr;
    if (failure == OpenFailure::kBusy) MarkHeld(host, true);
    error = failure == OpenFailure::kBusy ? ERROR_BUSY : ERROR_BAD_FORMAT;
    if (attempt > 0 || writable || result != SQLITE_READONLY_ROLLBACK) break;
    RecoverHotJournal(host);
  }
  return nullptr;
}

bool LibraryFile::IdentityOfPath(std::u16string_view path, std::string& identity) {
  std::string host;
  struct stat st;
  if (!LibraryHostPath(path, host) || ::stat(host.c_str(), &st) != 0) return false;
  identity = IdentityOf(st);
  return true;
}

bool LibraryFile::StillAtItsPath() const {
  struct stat st;
  return ::stat(m_host.c_str(), &st) == 0 && IdentityOf(st) == m_identity;
}

DWORD LibraryFile::Begun(const sql::Transaction& transaction) const {
  if (DWORD error = transaction.Error()) return error;
  // A batch checked its file when it began, and holds the lock since.
  return m_batch || StillAtItsPath() ? 0 : ERROR_FILE_INVALID;
}

int LibraryFile::Load(OpenFailure& failure) {
  // The checks read in one transaction, so that the library's lock is taken once for all of them. Their
  // statements are kept with the connection: a connection taken back makes them at every open.
  sql::Execute(m_db, m_opening.begin, "BEGIN");
  int result = LoadChecked(failure);
  if (!sqlite3_get_autocommit(m_db)) sql::Execute(m_db, m_opening.rollback, "ROLLBACK");
  // Once per connection: setting the flag expires every statement of the connection, and a connection taken
  // back would prepare all its statements again at each open.
  if (result == 0 && !m_writable && !m_queryOnly)
    m_queryOnly = sql::Execute(m_db, m_opening.queryOnly, "PRAGMA query_only = 1") == 0;
  return result;
}

int LibraryFile::LoadChecked(OpenFailure& failure) {
  int applicationId = 0, version = 0;
  int result = PragmaInt(m_db, m_opening.applicationId, "PRAGMA application_id", applicationId);
  if (result == SQLITE_OK) result = PragmaInt(m_db, m_opening.userVersion, "PRAGMA user_version", version);
  if (result != SQLITE_OK) {
    failure = FailureOf(result);
    return result;
  }
  if (applicationId != kApplicationId || version < 1) {
    failure = OpenFailure::kNotLibrary;
    return SQLITE_NOTADB;
  }
  if (version > kSchemaVersion) {
    failure = OpenFailure::kLaterFormat;
    return SQLITE_NOTADB;
  }
  sql::Statement& info = m_opening.info;
  if (!info.Prepare(m_db, "SELECT comment, created, kind FROM library WHERE id = 1")) {
    failure = FailureOf(sqlite3_errcode(m_db));
    return sqlite3_errcode(m_db);
  }
  result = info.Step();
  if (result != SQLITE_ROW) {
    info.Reset();
    failure = result == SQLITE_DONE ? OpenFailure::kNotLibrary : FailureOf(result);
    return result == SQLITE_DONE ? SQLITE_NOTADB : result;
  }
  m_comment = info.Text(0);
  m_created = info.Int(1);
  m_kind = static_cast<int>(info.Int(2));
  info.Reset();
  return 0;
}

DWORD LibraryFile::Create(std::u16string_view path, std::u16string_view comment) {
  static std::atomic<unsigned> counter{0};
  std::string host;
  if (!LibraryHostPath(path, host)) return GetLastError();
  if (FileSize(host) >= 0) return ERROR_FILE_EXISTS;
  // Built aside and linked into place: the name never shows a half-made library, and a file that
  // appears meanwhile is never replaced.
  std::string temporary = host + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  sqlite3* db = OpenDatabase(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!db) return ERROR_PATH_NOT_FOUND;
  DWORD error = sql::Execute(db, ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
  if (!error) error = sql::Execute(db, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
  if (!error) {
    sql::Transaction transaction(db);
    error = transaction.Error();
    if (!error) error = sql::Execute(db, kSchema);
    sql::Statement insert;
    if (!error && !insert.Prepare(db, "INSERT INTO library (id, comment, created, kind) VALUES (1, ?1, ?2, ?3)"))
      error = sql::ErrorOf(sqlite3_errcode(db));
    if (!error) {
      std::u16string_view extension = path.size() >= 4 ? path.substr(path.size() - 4) : std::u16string_view();
      int64_t kind = text::EqualNoCase(extension, u".qxd")   ? SHR_KIND_RUNTIME_LIBRARY
                     : text::EqualNoCase(extension, u".exe") ? SHR_KIND_EXECUTABLE
                                                             : SHR_KIND_LIBRARY;
      insert.Bind(1, comment);
      insert.Bind(2, static_cast<int64_t>(std::time(nullptr)));
      insert.Bind(3, kind);
      error = insert.Run();
    }
    if (!error) error = transaction.Commit();
  }
  sqlite3_close_v2(db);
  if (!error) LinkNoReplace(temporary, host, error);
  ::unlink(temporary.c_str());
  return error;
}

// The statements are finalized after this, as members; close_v2 frees the connection when they are.
LibraryFile::~LibraryFile() { sqlite3_close_v2(m_db); }

bool LibraryFile::Idle() const {
  if (!m_db || m_batch || m_reads > 0 || !sqlite3_get_autocommit(m_db)) return false;
  for (sqlite3_stmt* statement = sqlite3_next_stmt(m_db, nullptr); statement;
       statement = sqlite3_next_stmt(m_db, statement))
    if (sqlite3_stmt_busy(statement)) return false;
  return true;
}

void LibraryFileCloser::operator()(LibraryFile* file) const {
  std::unique_ptr<LibraryFile> closed(file);
  if (!closed || !closed->Idle() || closed->m_identity.empty()) return;
  struct stat st;
  if (::stat(closed->m_host.c_str(), &st) != 0 || IdentityOf(st) != closed->m_identity) return;
  try {
    const std::string host = closed->m_host;
    const bool writable = closed->m_writable;
    IdleFiles().Keep(std::move(closed), host, StateOf(st), writable);
  } catch (const std::bad_alloc&) {
    // Closed after all.
  }
}

DWORD LibraryFile::SetComment(std::u16string_view comment) {
  if (DWORD error = ChangeRefused()) return error;
  sql::Transaction transaction(m_db, m_batch, &m_savepoints);
  if (DWORD error = Begun(transaction)) return error;
  sql::Statement update;
  if (!update.Prepare(m_db, "UPDATE library SET comment = ?1 WHERE id = 1")) return sql::ErrorOf(sqlite3_errcode(m_db));
  update.Bind(1, comment);
  if (DWORD error = update.Run()) return error;
  if (DWORD error = CommitOwn(transaction)) return error;
  m_comment = comment;
  return 0;
}

DWORD LibraryFile::FindEntry(std::u16string_view name, EntryRow& row) {
  if (!IsEntryName(name)) return ERROR_FILE_NOT_FOUND;
  if (!m_find.Prepare(m_db, "SELECT name, comment, modified, size, scc_version FROM entries WHERE key = ?1"))
    return sql::ErrorOf(sqlite3_errcode(m_db));
  m_find.BindUpper(1, name);
  int result = m_find.Step();
  if (result == SQLITE_ROW) FillEntryRow(m_find, row);
  m_find.Reset();
  if (result != SQLITE_ROW) return result == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : sql::ErrorOf(result);
  return IsRowOf(row, name) ? 0 : ERROR_BAD_FORMAT;
}

DWORD LibraryFile::ReadEntry(std::u16string_view name, EntryRow& row, std::string& data, bool withComment) {
  if (!IsEntryName(name)) return ERROR_FILE_NOT_FOUND;
  // The comment comes last, in the statement that reads it.
  sql::Statement& read = m_read[withComment];
  if (!read.Prepare(m_db, withComment ? "SELECT e.name, e.modified, e.size, d.data, e.comment FROM main.entries e "
                                        "JOIN main.entry_data d ON d.id = e.id WHERE e.key = ?1"
                                      : "SELECT e.name, e.modified, e.size, d.data FROM main.entries e "
                                        "JOIN main.entry_data d ON d.id = e.id WHERE e.key = ?1"))
    return sql::ErrorOf(sqlite3_errcode(m_db));
  read.BindUpper(1, name);
  int result = read.Step();
  bool asked = false;
  if (result == SQLITE_ROW) {
    // An entry is nearly always read by the name it has: that name is taken as asked, not converted back.
    asked = IsAsciiSpelling(read.Utf8(0), name);
    if (asked)
      row.name.assign(name);
    else
      read.TextInto(0, row.name);
    row.modified = read.Int(1);
    row.size = read.Int(2);
    data.assign(read.Blob(3));
    if (withComment)
      read.TextInto(4, row.comment);
    else
      row.comment.clear();
    row.hasVersion = false;
    row.version.clear();
  }
  read.Reset();
  if (result != SQLITE_ROW) return result == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : sql::ErrorOf(result);
  // Listings promise the recorded size; data of another size is a damaged entry, not one to hand over.
  if (static_cast<int64_t>(data.size()) != row.size || (!asked && !IsRowOf(row, name))) {
    data.clear();
    return ERROR_BAD_FORMAT;
  }
  return 0;
}

DWORD LibraryFile::UpsertEntry(EntryWriter& w, std::u16string_view name, const std::u16string* comment,
                               int64_t modified, std::string_view data, std::u16string* storedComment) {
  // One statement each for the row and its data, whether the entry is new or replaced: a new entry's name is
  // the one given, a replaced one keeps its own and its source-control version. No RETURNING: SQLite builds a
  // table for its rows at every run, which cost more than the insert itself.
  if (!IsEntryName(name)) return ERROR_INVALID_PARAMETER;
  if (!PrepareInSchema(w.upsert, m_db, w.schema,
                       "INSERT INTO {}.entries (key, name, comment, modified, size) "
                       "VALUES (?1, ?2, coalesce(?3, ''), ?4, ?5) "
                       "ON CONFLICT (key) DO UPDATE SET comment = coalesce(?3, comment), modified = ?4, size = ?5") ||
      !PrepareInSchema(w.upsertData, m_db, w.schema,
                       "INSERT INTO {}.entry_data (id, data) VALUES (?1, ?2) "
                       "ON CONFLICT (id) DO UPDATE SET data = excluded.data"))
    return sql::ErrorOf(sqlite3_errcode(m_db));
  w.upsert.BindUpper(1, name);
  w.upsert.Bind(2, name);
  if (comment)
    w.upsert.Bind(3, *comment);
  else
    w.upsert.BindNull(3);
  w.upsert.Bind(4, modified);
  w.upsert.Bind(5, static_cast<int64_t>(data.size()));
  // A new row's id is the connection's last inserted one; a replaced row leaves that as it was, here 0, and
  // is looked up by its key (so is a new row whose id happens to be 0).
  sqlite3_set_last_insert_rowid(m_db, 0);
  DWORD error = w.upsert.Run();
  w.upsert.Reset();
  if (error) return error;
  int64_t id = sqlite3_last_insert_rowid(m_db);
  if (id != 0) {
    if (storedComment) *storedComment = comment ? *comment : std::u16string();
  } else {
    if (!PrepareInSchema(w.stored, m_db, w.schema, "SELECT id, comment FROM {}.entries WHERE key = ?1"))
      return sql::ErrorOf(sqlite3_errcode(m_db));
    w.stored.BindUpper(1, name);
    int result = w.stored.Step();
    if (result == SQLITE_ROW) {
      id = w.stored.Int(0);
      if (storedComment) w.stored.TextInto(1, *storedComment);
    }
    w.stored.Reset();
    if (result != SQLITE_ROW) return sql::ErrorOf(result == SQLITE_DONE ? SQLITE_ERROR : result);
  }
  w.upsertData.Bind(1, id);
  w.upsertData.BindBlob(2, data);
  error = w.upsertData.Run();
  w.upsertData.Reset();
  return error;
}

DWORD LibraryFile::RemoveEntry(EntryWriter& w, std::u16string_view name) {
  if (!PrepareInSchema(w.remove, m_db, w.schema, "DELETE FROM {}.entries WHERE key = ?1 RETURNING id") ||
      !PrepareInSchema(w.removeData, m_db, w.schema, "DELETE FROM {}.entry_data WHERE id = ?1"))
    return sql::ErrorOf(sqlite3_errcode(m_db));
  w.remove.BindUpper(1, name);
  int result = w.remove.Step();
  int64_t id = result == SQLITE_ROW ? w.remove.Int(0) : 0;
  w.remove.Reset();
  if (result == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
  if (result != SQLITE_ROW) return sql::ErrorOf(result);
  w.removeData.Bind(1, id);
  DWORD error = w.removeData.Run();
  w.removeData.Reset();
  return error;
}

DWORD LibraryFile::UpsertWithCompanion(EntryWriter& w, std::u16string_view name, const std::u16string* comment,
                                       int64_t modified, std::string_view data) {
  std::u16string companion = CompanionName(name);
  if (companion.empty()) return UpsertEntry(w, name, comment, modified, data);
  std::u16string stored;
  if (DWORD error = UpsertEntry(w, name, comment, modified, data, &stored)) return error;
  return UpsertEntry(w, companion, &stored, modified, CompanionData(data));
}

DWORD LibraryFile::UpsertCarried(EntryWriter& w, std::u16string_view name, const CarriedEntry& carried) {
  if (!carried.hasCompanion || CompanionName(name).empty())
    return UpsertWithCompanion(w, name, &carried.row.comment, carried.row.modified, carried.data);
  if (DWORD error = UpsertEntry(w, name, &carried.row.comment, carried.row.modified, carried.data)) return error;
  // The companion goes as it was, even one written on its own since its source.
  return UpsertEntry(w, CompanionName(name), &carried.companionRow.comment, carried.companionRow.modified,
                     carried.companionData);
}

DWORD LibraryFile::RemoveWithCompanion(EntryWriter& w, std::u16string_view name) {
  if (DWORD error = RemoveEntry(w, name)) return error;
  std::u16string companion = CompanionName(name);
  if (companion.empty()) return 0;
  DWORD error = RemoveEntry(w, companion);
  return error == ERROR_FILE_NOT_FOUND ? 0 : error;
}

DWORD LibraryFile::CommitOwn(sql::Transaction& transaction) {
  // Within a batch it is a savepoint: nothing reaches the file before the batch's commit.
  if (m_batch) return transaction.Commit();
  OwnCommit own(m_host);
  DWORD error = transaction.Commit();
  if (!error) own.Done();
  return error;
}

DWORD LibraryFile::StoreEntry(std::u16string_view name, const std::u16string* comment, int64_t modified,
                              std::string_view data) {
  if (DWORD error = ChangeRefused()) return error;
  sql::Transaction transaction(m_db, m_batch, &m_savepoints);
  if (DWORD error = Begun(transaction)) return error;
  if (DWORD error = UpsertWithCompanion(m_writer, name, comment, modified, data)) return error;
  return CommitOwn(transaction);
}

DWORD LibraryFile::DeleteEntry(std::u16string_view name) {
  // A name no entry can have shares its key with one that exists (a lone surrogate): that one stays.
  if (!IsEntryName(name)) return ERROR_FILE_NOT_FOUND;
  if (DWORD error = ChangeRefused()) return error;
  sql::Transaction transaction(m_db, m_batch, &m_savepoints);
  if (DWORD error = Begun(transaction)) return error;
  if (DWORD error = RemoveWithCompanion(m_writer, name)) return error;
  return CommitOwn(transaction);
}

DWORD LibraryFile::ReadCarried(std::u16string_view name, bool companionWanted, CarriedEntry& carried) {
  carried.hasCompanion = false;
  if (DWORD error = ReadEntry(name, carried.row, carried.data)) return error;
  std::u16string companion = companionWanted ? CompanionName(name) : std::u16string();
  if (companion.empty()) return 0;
  DWORD error = ReadEntry(companion, carried.companionRow, carried.companionData);
  carried.hasCompanion = error == 0;
  return error == ERROR_FILE_NOT_FOUND ? 0 : error;
}

DWORD LibraryFile::StoreCarried(std::u16string_view name, const CarriedEntry& carried) {
  if (DWORD error = ChangeRefused()) return error;
  sql::Transaction transaction(m_db, m_batch, &m_savepoints);
  if (DWORD error = Begun(transaction)) return error;
  if (DWORD error = UpsertCarried(m_writer, name, carried)) return error;
  return CommitOwn(transaction);
}

DWORD LibraryFile::CopyWithin(std::u16string_view source, std::u16string_view target, bool move) {
  if (DWORD error = ChangeRefused()) return error;
  sql::Transaction transaction(m_db, m_batch, &m_savepoints);
  if (DWORD error = Begun(transaction)) return error;
  CarriedEntry carried;
  if (DWORD error = ReadCarried(source, !CompanionName(target).empty(), carried)) return error;
  if (KeyOf(source) == KeyOf(target)) return 0;  // onto itself: nothing to do, and nothing to delete
  // Removed first: the origin's companion may be the target's name ("q.srq" to "q.qry"), or the origin the
  // target's companion ("q.qry" to "q.srq"), and what is stored last must stay.
  if (move)
    if (DWORD error = RemoveWithCompanion(m_writer, source)) return error;
  if (DWORD error = UpsertCarried(m_writer, target, carried)) return error;
  return CommitOwn(transaction);
}

DWORD LibraryFile::MoveInto(const LibraryFile& target, std::u16string_view source, std::u16string_view targetName) {
  if (!m_writable || !target.m_writable) return ERROR_ACCESS_DENIED;
  if (DWORD error = ChangeRefused() ? ChangeRefused() : target.ChangeRefused()) return error;
  sql::Statement attach;
  if (!attach.Prepare(m_db, "ATTACH DATABASE ?1 AS moving_target")) return sql::ErrorOf(sqlite3_errcode(m_db));
  attach.BindUtf8(1, target.m_host);
  if (DWORD error = attach.Run()) return error;
  DWORD error = MoveIntoAttached(source, targetName);
  sql::Execute(m_db, "DETACH DATABASE moving_target");
  return error;
}

// In rollback-journal mode SQLite commits a transaction over attached files through a journal naming them
// all, which makes the move one commit.
DWORD LibraryFile::MoveIntoAttached(std::u16string_view source, std::u16string_view targetName) {
  // The attached file is checked again: it is the one that counts.
  int applicationId = 0, version = 0;
  int result = PragmaInt(m_db, "PRAGMA moving_target.application_id", applicationId);
  if (result == SQLITE_OK) result = PragmaInt(m_db, "PRAGMA moving_target.user_version", version);
  if (result != SQLITE_OK) return sql::ErrorOf(result);
  if (applicationId != kApplicationId || version < 1 || version > kSchemaVersion) return ERROR_BAD_FORMAT;
  EntryWriter targetWriter("moving_target");
  sql::Transaction transaction(m_db);
  if (DWORD error = Begun(transaction)) return error;
  CarriedEntry carried;
  if (DWORD error = ReadCarried(source, !CompanionName(targetName).empty(), carried)) return error;
  if (DWORD error = UpsertCarried(targetWriter, targetName, carried)) return error;
  if (DWORD error = RemoveWithCompanion(m_writer, source)) return error;
  return transaction.Commit();
}

DWORD LibraryFile::ListEntries(bool withComments, const Regex& pattern, EntryVisitor visit, void* context) {
  if (!m_sharesListings) return ReadListing(withComments, pattern, nullptr, visit, context);
  std::shared_ptr<const KeptListing> kept;
  if (!pattern.MatchesAll()) {
    if (m_listedWhole) {
      if (DWORD error = CurrentListing(kept)) return error;
    }
    if (kept) return ReplayListing(*kept, withComments, pattern, visit, context);
    return ReadListing(withComments, pattern, nullptr, visit, context);
  }
  if (DWORD error = CurrentListing(kept)) return error;
  if (kept) {
    m_listedWhole = true;
    return ReplayListing(*kept, withComments, pattern, visit, context);
  }
  // Only what is committed is kept: a change of this connection under way may still be rolled back.
  if (sqlite3_txn_state(m_db, "main") == SQLITE_TXN_WRITE)
    return ReadListing(withComments, pattern, nullptr, visit, context);
  // What the connection knows of the file is asked first: a change committed before the rows are read then
  // shows as one at the next listing.
  auto fresh = std::make_shared<KeptListing>();
  if (DWORD error = DataVersion(fresh->dataVersion)) return error;
  fresh->ownChanges = sqlite3_total_changes64(m_db);
  if (DWORD error = ReadListing(withComments, pattern, nullptr, visit, context, fresh.get())) return error;
  // Not when a visitor changed the library meanwhile, or the rows did not all fit.
  if (fresh->whole && sqlite3_total_changes64(m_db) == fresh->ownChanges && IndexBySuffix(*fresh)) {
    m_keptListing = std::move(fresh);
    m_listedWhole = true;
  }
  return 0;
}

DWORD LibraryFile::CountEntries(const Regex& pattern, DWORD& count) {
  count = 0;
  if (m_sharesListings && pattern.MatchesAll()) {
    std::shared_ptr<const KeptListing> kept;
    if (DWORD error = CurrentListing(kept)) return error;
    if (kept) {
      m_listedWhole = true;
      count = static_cast<DWORD>(kept->rows.size());
      return 0;
    }
  }
  return ListEntries(false, pattern, [](const EntryRow&, void* c) { ++*static_cast<DWORD*>(c); }, &count);
}

DWORD LibraryFile::CheckEntryData() {
  // Counting walks every page of the table's tree, each checked as it is read, and no entry's bytes.
  sql::Statement count;
  if (!count.Prepare(m_db, "SELECT count(*) FROM entry_data")) return sql::ErrorOf(sqlite3_errcode(m_db));
  int result = count.Step();
  return result == SQLITE_ROW ? 0 : sql::ErrorOf(result == SQLITE_DONE ? SQLITE_CORRUPT : result);
}

DWORD LibraryFile::FirstRefusedName(std::u16string& name) {
  name.clear();
  sql::Statement names;
  if (!names.Prepare(m_db, "SELECT name FROM entries ORDER BY key")) return sql::ErrorOf(sqlite3_errcode(m_db));
  std::u16string each;
  int result;
  while ((result = names.Step()) == SQLITE_ROW) {
    names.TextInto(0, each);
    if (IsEntryName(each)) continue;
    name = std::move(each);
    result = SQLITE_DONE;
    break;
  }
  names.Reset();
  return sql::ErrorOf(result);
}

DWORD LibraryFile::CurrentListing(std::shared_ptr<const KeptListing>& out) {
  out.reset();
  if (!m_keptListing) return 0;
  int64_t version = 0;
  if (sqlite3_total_changes64(m_db) == m_keptListing->ownChanges) {
    // The connection looks at the file's change counter as it asks: the same answer means no commit since.
    if (DWORD error = DataVersion(version)) return error;
    if (version == m_keptListing->dataVersion) {
      out = m_keptListing;
      return 0;
    }
  }
  m_keptListing.reset();
  return 0;
}

namespace {

constexpr size_t kSuffixKeyLength = 3;

// The last three characters of a name, folded as patterns compare them (unless they are already), in one
// number.
uint64_t SuffixKey(std::u16string_view name, bool folded) {
  uint64_t key = 0;
  for (char16_t c : name.substr(name.size() - kSuffixKeyLength))
    key = key << 16 | (folded ? c : Regex::FoldCase(c));
  return key;
}

}  // namespace

DWORD LibraryFile::ReplayListing(const KeptListing& kept, bool withComments, const Regex& pattern,
                                 EntryVisitor visit, void* context) {
  const bool all = pattern.MatchesAll();
  const std::u16string_view text = kept.text;
  EntryRow row;
  // Visits the row when the pattern takes it; false when the listing is to go on from the file.
  const auto visitRow = [&](const KeptRow& at) {
    const std::u16string_view name = text.substr(at.name, at.nameLength);
    if (!all && !pattern.Search(name)) return true;
    row.name.assign(name);
    if (withComments) row.comment.assign(text.substr(at.comment, at.commentLength));
    row.modified = at.modified;
    row.size = at.size;
    row.hasVersion = at.hasVersion;
    visit(row, context);
    // A visitor that changed the library through this connection meets the rest as the file has it now, as
    // it would in a listing read from the file.
    return sqlite3_total_changes64(m_db) == kept.ownChanges;
  };
  const auto goOnFromFile = [&] {
    const std::u16string after = KeyOf(row.name);
    return ReadListing(withComments, pattern, &after, visit, context);
  };
  const std::optional<std::u16string_view> suffix = pattern.RequiredSuffix();
  if (suffix && suffix->size() >= kSuffixKeyLength) {
    const auto found = kept.bySuffix.find(SuffixKey(*suffix, true));
    if (found == kept.bySuffix.end()) return 0;
    for (uint32_t index : found->second)
      if (!visitRow(kept.rows[index])) return goOnFromFile();
    return 0;
  }
  for (const KeptRow& at : kept.rows)
    if (!visitRow(at)) return goOnFromFile();
  return 0;
}

namespace {

// A listing's statement: the columns, the comment when asked, only the rows the pattern (?1) takes when
// filtered, and only those after a key (?2) when continued.
std::string ListingSql(bool filtered, bool withComments, bool after) {
  std::string sql = "SELECT name, modified, size, scc_version IS NOT NULL";
  if (withComments) sql += ", comment";
  sql += " FROM entries";
  if (filtered || after) sql += " WHERE ";
  if (filtered) sql += "shr_entry_matches(?1, name)";
  if (filtered && after) sql += " AND ";
  if (after) sql += "key > ?2";
  return sql + " ORDER BY key";
}

}  // namespace

bool LibraryFile::IndexBySuffix(KeptListing& keep) {
  try {
    for (size_t i = 0; i < keep.rows.size(); ++i) {
      const KeptRow& at = keep.rows[i];
      if (at.nameLength >= kSuffixKeyLength)
        keep.bySuffix[SuffixKey(std::u16string_view(keep.text).substr(at.name, at.nameLength), false)].push_back(
            static_cast<uint32_t>(i));
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool LibraryFile::KeepRow(KeptListing& keep, const EntryRow& row) {
  const size_t name = keep.text.size();
  const size_t comment = name + row.name.size();
  if (comment + row.comment.size() > UINT32_MAX) return false;
  try {
    keep.text.append(row.name).append(row.comment);
    keep.rows.push_back({static_cast<uint32_t>(name), static_cast<uint32_t>(row.name.size()),
                         static_cast<uint32_t>(comment), static_cast<uint32_t>(row.comment.size()), row.modified,
                         row.size, row.hasVersion});
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

DWORD LibraryFile::ReadListing(bool withComments, const Regex& pattern, const std::u16string* afterKey,
                               EntryVisitor visit, void* context, KeptListing* keep) {
  // The pattern is applied inside SQLite, so that the rows it refuses never come out.
  const bool filtered = !pattern.MatchesAll();
  const bool comments = withComments || keep;
  sql::Statement& cached = m_listing[filtered][comments];
  sql::Statement nested;
  sql::Statement& list = afterKey || (cached.Prepared() && cached.Busy()) ? nested : cached;
  if (!list.Prepared() && !list.Prepare(m_db, ListingSql(filtered, comments, afterKey).c_str()))
    return sql::ErrorOf(sqlite3_errcode(m_db));
  if (filtered) list.BindPointer(1, const_cast<Regex*>(&pattern), kPatternPointer);
  if (afterKey) list.Bind(2, *afterKey);
  EntryRow row;
  int result;
  while ((result = list.Step()) == SQLITE_ROW) {
    list.TextInto(0, row.name);
    // A row whose name no entry can have (written by another program) is no entry: it is never listed.
    if (!IsEntryName(row.name)) continue;
    row.modified = list.Int(1);
    row.size = list.Int(2);
    row.hasVersion = list.Int(3) != 0;
    if (comments) list.TextInto(4, row.comment);
    if (keep && keep->whole && !KeepRow(*keep, row)) {
      // The listing goes on; it is only not kept.
      keep->whole = false;
      std::u16string().swap(keep->text);
      std::vector<KeptRow>().swap(keep->rows);
    }
    visit(row, context);
  }
  list.Reset();
  return sql::ErrorOf(result);
}

DWORD LibraryFile::BeginBatch() {
  if (!m_writable) return ERROR_ACCESS_DENIED;
  if (m_batch) {
    if (!m_group || m_nested) return ERROR_INVALID_FUNCTION;
    // SQLite rolled the group back after a failure it reported then: nothing may join what is gone.
    if (sqlite3_get_autocommit(m_db)) return ERROR_WRITE_FAULT;
    if (DWORD error = sql::Execute(m_db, m_batching.nestedBegin, "SAVEPOINT shr_batch")) return error;
    m_nested = true;
    m_commentBeforeNested = m_comment;
    return 0;
  }
  if (DWORD error = ChangeRefused()) return error;
  // The batch's pages stay in memory until it commits: spilling them into the file would take the exclusive
  // lock, and no other process could read the library for the rest of the batch.
  sql::Execute(m_db, m_batching.spillOff, "PRAGMA cache_spill = 0");
  // Each entry's savepoint journal is then kept in small blocks: a spillable one takes one 64 KB block that
  // is freed at every release and makes the heap shrink and grow again once per entry. It only ever undoes
  // one entry; the rollback journal that undoes a killed batch stays in the file.
  sql::Execute(m_db, m_batching.tempInMemory, "PRAGMA temp_store = MEMORY");
  DWORD error = sql::Execute(m_db, m_savepoints.beginImmediate, "BEGIN IMMEDIATE");
  if (!error && !StillAtItsPath()) {
    sql::Execute(m_db, m_savepoints.rollback, "ROLLBACK");
    error = ERROR_FILE_INVALID;
  }
  if (error) {
    EndBatchSettings();
    return error;
  }
  m_batch = true;
  m_commentBeforeBatch = m_comment;
  return 0;
}

void LibraryFile::EndBatchSettings() {
  sql::Execute(m_db, m_batching.spillOn, "PRAGMA cache_spill = 1");
  sql::Execute(m_db, m_batching.tempDefault, "PRAGMA temp_store = DEFAULT");
}

DWORD LibraryFile::BeginGroup() {
  // Else BeginBatch would nest the batch in the open group.
  if (m_batch) return ERROR_INVALID_FUNCTION;
  DWORD error = BeginBatch();
  m_group = error == 0;
  return error;
}

DWORD LibraryFile::EndGroup(bool commit) {
  if (!m_group) return ERROR_INVALID_FUNCTION;
  if (m_nested) EndBatch(false);
  m_group = false;
  return EndBatch(commit);
}

DWORD LibraryFile::EndBatch(bool commit) {
  if (m_nested) {
    m_nested = false;
    DWORD error = sqlite3_get_autocommit(m_db) ? ERROR_WRITE_FAULT : 0;
    if (!error && commit) error = sql::Execute(m_db, m_batching.nestedRelease, "RELEASE shr_batch");
    if (error || !commit) {
      if (!sqlite3_get_autocommit(m_db)) {
        sql::Execute(m_db, m_batching.nestedRollback, "ROLLBACK TO shr_batch");
        sql::Execute(m_db, m_batching.nestedRelease, "RELEASE shr_batch");
      }
      m_comment = m_commentBeforeNested;
    }
    return error;
  }
  if (!m_batch || m_group) return ERROR_INVALID_FUNCTION;
  m_batch = false;
  // Without an open transaction SQLite has already rolled the batch back, after a failure it reported then.
  DWORD error = sqlite3_get_autocommit(m_db) ? ERROR_WRITE_FAULT : 0;
  if (!error && commit) {
    OwnCommit own(m_host);
    error = sql::Execute(m_db, m_savepoints.commit, "COMMIT");
    if (!error) own.Done();
  }
  // A commit that failed (readers kept the library past the wait, a full disk) leaves the transaction open.
  if (!sqlite3_get_autocommit(m_db)) sql::Execute(m_db, m_savepoints.rollback, "ROLLBACK");
  EndBatchSettings();
  if (error || !commit) m_comment = m_commentBeforeBatch;
  return error;
}

DWORD LibraryFile::BeginRead() {
  if (m_reads == 0 && !m_batch && !m_readTransaction) {
    // Prepared once: an export begins and ends a read for every file it writes.
    if (!m_beginRead.Prepare(m_db, "BEGIN") || !m_readLock.Prepare(m_db, "SELECT kind FROM library WHERE id = 1"))
      return sql::ErrorOf(sqlite3_errcode(m_db));
    DWORD error = m_beginRead.Run();
    m_beginRead.Reset();
    if (error) return error;
    // The lock is taken now, held until the end: every read sees the library as it is at the start.
    int result = m_readLock.Step();
    m_readLock.Reset();
    if (result != SQLITE_ROW) {
      sql::Execute(m_db, "ROLLBACK");
      return sql::ErrorOf(result == SQLITE_DONE ? SQLITE_CORRUPT : result);
    }
    m_readTransaction = true;
    m_readLocked = std::chrono::steady_clock::now();
  }
  ++m_reads;
  return 0;
}

DWORD LibraryFile::DataVersion(int64_t& version) {
  int value = 0;
  if (int result = PragmaInt(m_db, m_dataVersion, "PRAGMA data_version", value); result != SQLITE_OK)
    return sql::ErrorOf(result);
  version = value;
  return 0;
}

DWORD LibraryFile::EndRead(bool keep) {
  if (m_reads == 0) return ERROR_INVALID_FUNCTION;
  if (--m_reads > 0 || !m_readTransaction) return 0;
  if (keep && std::chrono::steady_clock::now() - m_readLocked < kLongestKeptRead) return 0;
  EndKeptRead();
  return 0;
}

void LibraryFile::EndKeptRead() {
  if (!ReadKept()) return;
  m_readTransaction = false;
  // Nothing was written: ending it only lets the lock go.
  if (!sqlite3_get_autocommit(m_db)) {
    DWORD error = m_endRead.Prepare(m_db, "COMMIT") ? m_endRead.Run() : sql::ErrorOf(sqlite3_errcode(m_db));
    m_endRead.Reset();
    if (error) sql::Execute(m_db, "ROLLBACK");
  }
}

DWORD LibraryFile::SetEntryComment(std::u16string_view name, std::u16string_view comment) {
  if (!m_writable) return ERROR_ACCESS_DENIED;
  if (!IsEntryName(name)) return ERROR_FILE_NOT_FOUND;
  if (DWORD error = ChangeRefused()) return error;
  if (!m_setComment.Prepare(m_db, "UPDATE entries SET comment = ?2 WHERE key = ?1 RETURNING id"))
    return sql::ErrorOf(sqlite3_errcode(m_db));
  sql::Transaction transaction(m_db, m_batch, &m_savepoints);
  if (DWORD error = Begun(transaction)) return error;
  auto update = [&](std::u16string_view entry) {
    m_setComment.BindUpper(1, entry);
    m_setComment.Bind(2, comment);
    int result = m_setComment.Step();
    m_setComment.Reset();
    return result;
  };
  int result = update(name);
  if (result == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
  if (result != SQLITE_ROW) return sql::ErrorOf(result);
  std::u16string companion = CompanionName(name);
  if (!companion.empty()) {
    result = update(companion);
    if (result != SQLITE_ROW && result != SQLITE_DONE) return sql::ErrorOf(result);
  }
  return CommitOwn(transaction);
}

DWORD LibraryFile::SetVersion(std::u16string_view name, const std::u16string* version) {
  if (!IsEntryName(name)) return ERROR_FILE_NOT_FOUND;
  if (DWORD error = ChangeRefused()) return error;
  if (!m_setVersion.Prepare(m_db, "UPDATE entries SET scc_version = ?2 WHERE key = ?1 RETURNING id"))
    return sql::ErrorOf(sqlite3_errcode(m_db));
  m_setVersion.BindUpper(1, name);
  if (version)
    m_setVersion.Bind(2, *version);
  else
    m_setVersion.BindNull(2);
  int result = m_setVersion.Step();
  m_setVersion.Reset();
  return result == SQLITE_ROW ? 0 : result == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : sql::ErrorOf(result);
}

}  // namespace shr
