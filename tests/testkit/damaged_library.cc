// damaged_library.cc - libraries damaged the ways a user meets them.
#include "testkit/damaged_library.h"

#include <qxshr190.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace testkit {
namespace {

// Gives u_part00 to u_part59, each with a source and a compiled entry: 120 rows.
constexpr int kPartObjects = 60;

// Two digits keep the order of the names equal to the order of the numbers: 7 gives u_part07,
// which sorts before u_part10. This holds up to 99.
std::u16string PartName(int i) {
  return u"u_part" + text::FromUtf8(std::to_string(i / 10) + std::to_string(i % 10));
}

// Writes all entries in one batch and answers true only if each write and the end of the batch
// succeeded. The first failure ends the loop.
bool WriteLibrary(const std::u16string& path) {
  if (ShrLibraryCreate(nullptr, path.c_str(), u"") != 0) return false;
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  if (!library) return false;
  bool written = ShrLibraryBeginBatch(library) == 0;
  // Long comments spread the rows over several pages.
  const std::u16string comment(200, u'c');
  for (int i = 0; i < kPartObjects && written; ++i) {
    std::u16string name = PartName(i);
    std::u16string source = u"global type " + name + u" from nonvisualobject\r\nend type\r\n";
    // The container counts bytes, not characters, and answers with the number written, so a short
    // write shows as a different count.
    auto bytes = static_cast<DWORD>(source.size() * sizeof(char16_t));
    written = ShrEntryOpen(library, (name + u".sru").c_str(), SHR_ENTRY_WRITE, comment.c_str()) == 0 &&
              ShrEntryWrite(library, source.data(), bytes) == static_cast<int>(bytes) && ShrEntryClose(library) == 0;
    // A compiled entry beside it, as the browsers list objects by those.
    written = written && ShrEntryOpen(library, (name + u".udo").c_str(), SHR_ENTRY_WRITE, comment.c_str()) == 0 &&
              ShrEntryWrite(library, "udo", 4) == 4 && ShrEntryClose(library) == 0;
  }
  // The batch is ended even after a failure, then with FALSE. The call stands to the left of &&
  // written so that it cannot be skipped.
  written = ShrLibraryEndBatch(library, written ? TRUE : FALSE) == 0 && written;
  ShrLibraryClose(library);
  return written;
}

// The page numbers of the entries' rows, in order.
std::vector<long> EntryPages(const std::string& host, long* pageSize) {
  std::vector<long> pages;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(host.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    // dbstat is SQLite's table of page use, present only if SQLite was built with it; otherwise
    // the prepare fails and the list stays empty. Only leaf pages count, since those hold the
    // rows, and path puts them in tree order.
    if (sqlite3_prepare_v2(db, "SELECT pageno, pgsize FROM dbstat WHERE name = 'entries' AND pagetype = 'leaf' "
                               "ORDER BY path", -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        pages.push_back(sqlite3_column_int64(statement, 0));
        *pageSize = sqlite3_column_int64(statement, 1);
      }
    }
    // Finalizing or closing a null handle does nothing, so each failure path can end here.
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return pages;
}

// The page the entries' data table starts at, 0 when it cannot be read.
long DataRootPage(const std::string& host, long* pageSize) {
  // SQLite numbers pages from 1, so 0 is free to mean that no root was found.
  long root = 0;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(host.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master "
                               "WHERE name = 'entry_data'", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      root = sqlite3_column_int64(statement, 0);
      *pageSize = sqlite3_column_int64(statement, 1);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return root;
}

bool Overwrite(const std::filesystem::path& host, long offset, const std::string& bytes) {
  // Opening for both reading and writing keeps the file's length and its other bytes; output alone
  // would empty it. If the file does not open, the later steps do nothing and the result is false.
  std::fstream file(host, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(offset);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

}  // namespace

// Only the bad listing page lists in part, and only the bad data page lists whole; the other six
// list nothing. A new Damage value needs a row here and a branch in Apply.
const std::vector<DamageCase>& DamageCases() {
  static const std::vector<DamageCase> cases = {
      {"cut in half", Damage::kCut, ERROR_BAD_FORMAT, false, false, "damaged"},
      {"zero bytes", Damage::kEmpty, ERROR_BAD_FORMAT, false, false, "damaged"},
      {"garbage over the header", Damage::kGarbageHeader, ERROR_BAD_FORMAT, false, false, "not a library"},
      {"a folder", Damage::kFolder, ERROR_BAD_FORMAT, false, false, "not a library"},
      {"a bad page in the middle", Damage::kBadPage, ERROR_BAD_FORMAT, true, false, "incomplete"},
      {"a bad page in the entry data", Damage::kBadDataPage, ERROR_BAD_FORMAT, false, true, "damaged"},
      {"missing", Damage::kMissing, ERROR_FILE_NOT_FOUND, false, false, "missing"},
      {"locked by another process", Damage::kLocked, ERROR_BUSY, false, false, "locked"},
  };
  return cases;
}

// Gives an empty string when the container has no sentence for the error.
std::u16string ReasonOf(const DamageCase& damage) {
  WCHAR reason[256];
  return ShrLibraryErrorText(damage.error, reason, 256) ? std::u16string(reason) : std::u16string();
}

std::vector<std::u16string> DamagedLibrarySources() {
  std::vector<std::u16string> names;
  // Only the .sru names are given, though a .udo entry lies beside each.
  for (int i = 0; i < kPartObjects; ++i) names.push_back(PartName(i) + u".sru");
  return names;
}

DamagedLibrary::DamagedLibrary(const std::filesystem::path& host, Damage damage) : m_host(host) {
  m_ready = Apply(damage);
}

// The byte ends the child's wait, and it closes the database and exits. Waiting for it means the
// lock is gone before the destructor returns. The damaged file itself stays on disk.
DamagedLibrary::~DamagedLibrary() {
  if (m_holder > 0) {
    char c = 1;
    [[maybe_unused]] ssize_t written = ::write(m_release, &c, 1);
    ::waitpid(m_holder, nullptr, 0);
  }
  if (m_release >= 0) ::close(m_release);
}

std::string DamagedLibrary::Bytes() const {
  if (!std::filesystem::is_regular_file(m_host)) return {};
  std::ifstream in(m_host, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool DamagedLibrary::Apply(Damage damage) {
  std::error_code ignored;
  // Clears whatever an earlier case left at the path, a folder with its contents included. The
  // next three cases need no library and return before one is written.
  std::filesystem::remove_all(m_host, ignored);
  if (damage == Damage::kMissing) return true;
  if (damage == Damage::kFolder) return std::filesystem::create_directory(m_host);
  if (damage == Damage::kEmpty) return static_cast<bool>(std::ofstream(m_host, std::ios::binary));
  std::u16string path = platform::FromHostPath(m_host.string());
  if (path.empty() || !WriteLibrary(path)) return false;
  switch (damage) {
    case Damage::kCut:
      std::filesystem::resize_file(m_host, std::filesystem::file_size(m_host) / 2);
      return true;
    case Damage::kGarbageHeader:
      // Replaces the first eight bytes, where SQLite keeps its format mark, and leaves the rest of
      // the file as it was.
      return Overwrite(m_host, 0, "garbage!");
    case Damage::kBadPage: {
      long pageSize = 0;
      std::vector<long> pages = EntryPages(m_host.string(), &pageSize);
      // With fewer than three pages there is none with readable ones on both sides. With seven,
      // index 3 is taken and three lie before it.
      if (pages.size() < 3) return false;
      // Pages count from 1, so page 5 of 4096 bytes starts at 4 * 4096 = 16384. The whole page is
      // overwritten.
      return Overwrite(m_host, (pages[pages.size() / 2] - 1) * pageSize, std::string(pageSize, '\x5A'));
    }
    case Damage::kBadDataPage: {
      // The root page of the entries' data: every entry's bytes are reached through it, and the listing is
      // not.
      long pageSize = 0, root = DataRootPage(m_host.string(), &pageSize);
      if (root <= 0) return false;
      // A table page begins with its own header, so 200 bytes at its start are enough to spoil it.
      return Overwrite(m_host, (root - 1) * pageSize, std::string(200, '\x5A'));
    }
    case Damage::kLocked:
      return Lock();
    default:
      return false;
  }
}

// Two pipes keep the processes in step: through ready the child says that it holds the lock, and
// through release the parent tells it to let go.
bool DamagedLibrary::Lock() {
  int release[2], ready[2];
  if (::pipe(release) != 0) return false;
  if (::pipe(ready) != 0) {
    ::close(release[0]);
    ::close(release[1]);
    return false;
  }
  m_holder = ::fork();
  // The child leaves only through _exit, so the exit handlers and buffered output it inherited
  // from the test program do not run a second time.
  if (m_holder == 0) {
    sqlite3* db = nullptr;
    // BEGIN EXCLUSIVE takes the lock at once, where a plain BEGIN would wait for the first access.
    if (sqlite3_open(m_host.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
      ::_exit(2);
    char c = 1;
    // The child reports and then blocks in the read, holding the lock for as long as the parent
    // keeps silent.
    if (::write(ready[1], &c, 1) != 1 || ::read(release[0], &c, 1) != 1) ::_exit(3);
    // Closing rolls back the open transaction, which changed nothing.
    sqlite3_close(db);
    ::_exit(0);
  }
  ::close(release[0]);
  ::close(ready[1]);
  m_release = release[1];
  char c = 0;
  // Waits until the child has the lock. If it exits without a byte, the read answers 0 instead of
  // hanging, because the parent's own write end is already closed. A failed fork skips the read.
  bool locked = m_holder > 0 && ::read(ready[0], &c, 1) == 1;
  ::close(ready[0]);
  return locked;
}

// Goes to the database directly, past the container's own check of names. Once a step fails,
// planted stays false and the later steps are skipped.
bool PlantEntryRow(const std::filesystem::path& host, std::u16string_view name, std::string_view data) {
  sqlite3* db = nullptr;
  bool planted = sqlite3_open_v2(host.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  sqlite3_stmt* row = nullptr;
  const std::string utf8 = text::ToUtf8(name);
  planted = planted && sqlite3_prepare_v2(db,
                                          "INSERT INTO entries (key, name, comment, modified, size) "
                                          "VALUES (upper(?1), ?1, '', strftime('%s', 'now'), ?2)",
                                          -1, &row, nullptr) == SQLITE_OK;
  // ?1 is bound once and serves both as the name and, in upper case, as the key.
  planted = planted && sqlite3_bind_text(row, 1, utf8.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_bind_int64(row, 2, static_cast<sqlite3_int64>(data.size())) == SQLITE_OK &&
            sqlite3_step(row) == SQLITE_DONE;
  sqlite3_finalize(row);
  sqlite3_stmt* bytes = nullptr;
  // last_insert_rowid() ties the data to the row just added, so this must follow that insert on
  // the same connection.
  planted = planted &&
            sqlite3_prepare_v2(db, "INSERT INTO entry_data (id, data) VALUES (last_insert_rowid(), ?1)", -1, &bytes,
                               nullptr) == SQLITE_OK &&
            sqlite3_bind_blob(bytes, 1, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_step(bytes) == SQLITE_DONE;
  sqlite3_finalize(bytes);
  sqlite3_close(db);
  return planted;
}

const std::vector<std::u16string>& HostileEntryNames() {
  // Covers steps to the parent with either slash, a subfolder, a drive letter and the parent
  // alone, since a check for one form would miss the others.
  static const std::vector<std::u16string> names = {u"../x.udo", u"..\\x.udo", u"a/b.win", u"C:x.win",
                                                    u"..", u"../../../../evil.udo"};
  return names;
}

}  // namespace testkit
