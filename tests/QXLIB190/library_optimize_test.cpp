// Optimizing a library: the rewritten file in the old one's place, its entries made from the middle of the
// sorted names outwards, halves of objects left behind after asking, backups, and each failure with the file
// it names left intact.
#include <automation.h>
#include <qxsys190.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <win/text.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "entry_test_support.h"
#include "entrydialogs/maintenance/library_maintenance.h"
#include "entrydialogs/painter/painter_record.h"
#include "fakes/export_entry_fakes.h"
#include "painter_windows.h"
#include "testkit/automation_guard.h"

namespace {

// Gives each test a painter record wired to fake windows, plus readers that look at a library
// independently of the optimizer: SQLite for the row order, the library API for names, data and
// comment, and a directory listing for leftover files. A test builds libraries on the fixture's
// drive, registers answers for the message boxes it expects, runs PL_LibOptimize and compares what
// the readers find.
class LibraryOptimizeTest : public entrytest::EntryFixture {
 protected:
  void SetUp() override {
    EntryFixture::SetUp();
    // The export fake keeps its answer and its recorded calls outside the fixture, and one test
    // expects exactly two calls, so nothing from an earlier test may remain.
    fakes::ResetExportEntryFakes();
    // LBS_SORT makes the list box itself put the names in order. The window is a hidden child of
    // the painter; an optimize without such a list fails, as a test below shows by setting it to
    // null.
    m_scratch = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | LBS_SORT | LBS_HASSTRINGS, 0, 0, 100, 100,
                                m_windows.Painter(), nullptr, nullptr, nullptr);
    m_painter.context = &m_context;
    m_painter.pool = m_context.pool;
    m_painter.owner = m_windows.Owner();
    m_painter.scratchList = m_scratch;
  }

  // The library's entry names in the order their rows were made.
  std::vector<std::u16string> NamesByCreation(const std::filesystem::path& host) {
    std::vector<std::u16string> names;
    sqlite3* db = nullptr;
    // The file is opened as the SQLite database it is, read-only, because the order of the rows is
    // the one thing the name lists compared elsewhere in these tests do not show.
    EXPECT_EQ(SQLITE_OK, sqlite3_open_v2(host.c_str(), &db, SQLITE_OPEN_READONLY, nullptr));
    sqlite3_stmt* rows = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "SELECT name FROM entries ORDER BY id", -1, &rows, nullptr));
    // Any result other than a row ends the loop, an error as well as the normal end, so a failed
    // read shows up as a list that is too short.
    while (sqlite3_step(rows) == SQLITE_ROW)
      names.push_back(text::FromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0))));
    // The statement has to go first: sqlite3_close refuses with SQLITE_BUSY while one is
    // unfinalized, and the connection would stay open on a library the next step may want to
    // replace.
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return names;
  }

  std::vector<std::u16string> Entries(const std::u16string& library) { return entrytest::EntryNames(library); }

  // Returns at most 64 UTF-16 units, which is enough for the short texts used here; longer data
  // would be cut. A library or entry that does not open, or a failed read, gives "<missing>",
  // while an entry without data gives an empty string, so the two can be told apart.
  std::u16string EntryData(const std::u16string& library, const std::u16string& name) {
    HLIBRARY handle = ShrLibraryOpen(m_context.pool, library.c_str(), SHR_LIBRARY_READ, 0);
    std::u16string data(64, u'\0');
    // The buffer size and the result are in bytes: "first" comes back as 10 and is cut to 5 units
    // below. The -1 stands for a failed open and falls under the same test as a failed read.
    int read = handle && ShrEntryOpen(handle, name.c_str(), SHR_ENTRY_READ, nullptr) == 0
                   ? ShrEntryRead(handle, data.data(), static_cast<DWORD>(data.size() * sizeof(char16_t)))
                   : -1;
    ShrLibraryClose(handle);
    data.resize(read > 0 ? static_cast<size_t>(read) / sizeof(char16_t) : 0);
    return read < 0 ? u"<missing>" : data;
  }

  std::u16string Comment(const std::u16string& library) {
    HLIBRARY handle = ShrLibraryOpen(m_context.pool, library.c_str(), SHR_LIBRARY_READ, 0);
    ShrLibraryInfo info{};
    std::u16string comment(handle && ShrLibraryGetInfo(handle, &info) == 0 ? text::View(info.comment) : u"<none>");
    ShrLibraryClose(handle);
    return comment;
  }

  // Files of the drive's root other than those named.
  std::vector<std::string> OtherFiles(std::vector<std::string> known) {
    std::vector<std::string> others;
    for (const auto& file : std::filesystem::directory_iterator(HostPath())) {
      // Directories are passed over and not entered, so the folder named blocked.bak in the
      // failure test can never count as a leftover file.
      if (!file.is_regular_file()) continue;
      std::string name = file.path().filename().string();
      // The directory comes in no particular order, and neither does the result; callers compare
      // it with an empty list or look at its size.
      if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
    }
    return others;
  }

  // Every entry of the library with its data, in name order.
  std::vector<std::pair<std::u16string, std::u16string>> Contents(const std::u16string& library) {
    std::vector<std::pair<std::u16string, std::u16string>> contents;
    // The library is opened anew for each entry, so a comparison of two results covers names, data
    // and the ability to open the file.
    for (const std::u16string& name : Entries(library)) contents.emplace_back(name, EntryData(library, name));
    return contents;
  }

  // A library of count entries "a_partNNN.bin", written in one commit.
  void MakeLibraryInOneCommit(const std::u16string& path, int count) {
    // A fatal assertion in a helper returns from the helper and not from the test, so the caller
    // has to wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(0, ShrLibraryCreate(m_context.pool, path.c_str(), u"test library"));
    HLIBRARY library = ShrLibraryOpen(m_context.pool, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    ASSERT_EQ(0, ShrLibraryBeginBatch(library));
    for (int i = 0; i < count; ++i) {
      // The second variable uses the first from the same declaration, which works because they are
      // initialized left to right: entry 7 is "a_part007.bin" and holds "source of a_part007.bin".
      std::u16string name = text::Format(u"a_part%03d.bin", i), data = u"source of " + name;
      ASSERT_EQ(0, ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, u""));
      ASSERT_GT(ShrEntryWrite(library, data.data(), static_cast<DWORD>(data.size() * sizeof(char16_t))), 0);
      ASSERT_EQ(0, ShrEntryClose(library));
    }
    // The batch ends after the last entry has been closed; until then the entries belong to the
    // one open commit.
    ASSERT_EQ(0, ShrLibraryEndBatch(library, TRUE));
    ShrLibraryClose(library);
  }

  // Runs body in a child process; its result becomes the exit status.
  static pid_t Spawn(const std::function<int()>& body) {
    pid_t pid = ::fork();
    // The child leaves through _exit, so it runs no exit handlers, no fixture teardown and no
    // flush of buffers copied from the parent. It works on a copy of the parent's memory: what
    // body changes through captured references stays in the child, and the parent has to collect
    // the child with waitpid.
    if (pid == 0) ::_exit(body());
    return pid;
  }

  paintertest::PainterWindows m_windows;
  HWND m_scratch = nullptr;
  PainterRecord m_painter{};
};

// A global, because the replace watcher is a plain function pointer and cannot capture the step.
// It is set before the fork, so that the child's copy holds it.
int g_killAtStep = 0;

TEST_F(LibraryOptimizeTest, EntriesAreMadeFromTheMiddleOfTheSortedNamesOutwards) {
  struct Case {
    int count;
    std::vector<int> order;  // positions of the sorted names, in the order the new library makes them
  };
  // Each order takes turns between a low position going down from count / 2 - 1 and a high one
  // going up from count / 2, and skips a side that has run out. For 5 that is low 1, high 2, low
  // 0, high 3, then high 4 alone; for 1 there is no low position, which leaves 0.
  const Case kCases[] = {{0, {}}, {1, {0}}, {2, {0, 1}}, {5, {1, 2, 0, 3, 4}}, {6, {2, 3, 1, 4, 0, 5}}};
  // Two of the three display settings are switched on and listSizes stays 0, so a run that forced
  // them either way and did not put them back would show in the check after the loop.
  m_painter.listDates = 1;
  m_painter.listKindPrefix = 1;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.count);
    std::vector<entrytest::EntrySpec> specs;
    // Written in reverse, so that the order of the rows is the optimizer's and not the writer's.
    for (int i = c.count - 1; i >= 0; --i) specs.push_back({text::Format(u"part%d.bin", i), u"part"});
    // The count goes into the file name, so each round has its own library and the final look at
    // the drive can name all five.
    std::u16string library = MakeLibrary(text::Format(u"lib%d.qxl", c.count), specs);
    ASSERT_EQ(0, PL_LibOptimize(&m_painter, m_painter.owner, library.c_str()));
    std::vector<std::u16string> expected;
    for (int position : c.order) expected.push_back(text::Format(u"part%d.bin", position));
    EXPECT_EQ(expected, NamesByCreation(HostPath() / text::ToUtf8(text::Format(u"lib%d.qxl", c.count))));
    // The specs give no data, so the entries hold the default "source of " plus their name; this
    // shows that each entry's data moved with its name while the order changed.
    for (int i = 0; i < c.count; ++i)
      EXPECT_EQ(u"source of " + text::Format(u"part%d.bin", i), EntryData(library, text::Format(u"part%d.bin", i)));
    EXPECT_EQ(u"test library", Comment(library));
  }
  EXPECT_EQ((std::vector<LONG>{1, 0, 1}),
            (std::vector<LONG>{m_painter.listDates, m_painter.listSizes, m_painter.listKindPrefix}))
      << "the painter's display settings stay its own";
  EXPECT_EQ(std::vector<std::string>{}, OtherFiles({"lib0.qxl", "lib1.qxl", "lib2.qxl", "lib5.qxl", "lib6.qxl"}))
      << "no temporary file or backup is left";
}

TEST_F(LibraryOptimizeTest, HalvesOfObjectsStayBehindAfterAsking) {
  // One case of each kind: w_ok has both halves and is not asked about, nor are d_rep.gto,
  // q_orders and w_ok.bin; f_orphan has an object without a source; w_exported, w_declined and
  // w_unsaved have a source without an object and get different answers.
  std::u16string library = MakeLibrary(u"app.qxl", {{u"w_ok.srw", u""},
                                                   {u"w_ok.win", u""},
                                                   {u"w_exported.srw", u""},
                                                   {u"w_declined.srw", u""},
                                                   {u"w_unsaved.srw", u""},
                                                   {u"f_orphan.fun", u""},
                                                   {u"d_rep.gto", u""},
                                                   {u"q_orders.srq", u""},
                                                   {u"w_ok.bin", u""}});
  m_painter.exportDialogDirectory = ShrHeapStrDup(m_context.pool, u"T:\\exports", 0);
  // The pointer is kept as well as the text, because the check at the end wants the very same
  // string back in the record and not an equal copy.
  LPWSTR startFolder = m_painter.exportDialogDirectory;
  testkit::AutomationGuard guard;
  // Alphabetical: d_rep.gto, f_orphan.fun, q_orders.qry, q_orders.srq, w_declined.srw, w_exported.srw, ...
  guard.OnMessageBox(u"Found object for f_orphan, but did not find source for it. It will be deleted.", IDOK)
      .OnMessageBox(u"Found source for w_declined, but did not find object for it.", IDNO)
      .OnMessageBox(u"Found source for w_exported, but", IDYES)
      .On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& modal) {
        // The export is cancelled for this one: the person wanted it kept, so it is carried over.
        EXPECT_NE(std::u16string::npos, modal.text.find(u"Found source for w_unsaved")) << text::ToUtf8(modal.text);
        // The answer has to change before the click, since the click lets the optimize go on to
        // the export. The fake then reports 2 for w_unsaved, after the 1 it reported for
        // w_exported.
        fakes::ExportedEntries().answer = 2;
        EXPECT_TRUE(automation::ClickButton(modal.window, u"&Yes"));
      });
  // With 1 the export counts as done and the exported source is left out of the new library.
  fakes::ExportedEntries().answer = 1;
  ASSERT_EQ(0, PL_LibOptimize(&m_painter, m_painter.owner, library.c_str()));
  // f_orphan.fun is deleted, w_declined.srw goes because its export was refused with No, and
  // w_exported.srw goes because it was exported. w_unsaved.srw stays, as its cancelled export left
  // no other copy.
  EXPECT_EQ((std::vector<std::u16string>{u"d_rep.gto", u"q_orders.qry", u"q_orders.srq", u"w_ok.bin", u"w_ok.srw",
                                         u"w_ok.win", u"w_unsaved.srw"}),
            Entries(library));
  const auto& exported = fakes::ExportedEntries().calls;
  // Fatal, because the lines below index both calls; w_declined must not be among them.
  ASSERT_EQ(2u, exported.size());
  EXPECT_EQ(u"w_exported.srw", exported[0].entryName);
  EXPECT_TRUE(exported[0].libraryHoldsIt) << "the export reads the old library";
  EXPECT_EQ(u"T:\\exports", exported[0].exportDirectory);
  EXPECT_EQ(u"w_unsaved.srw", exported[1].entryName);
  EXPECT_EQ(startFolder, m_painter.exportDialogDirectory) << "the painter's start folder is its own again";
  EXPECT_EQ(u"T:\\exports", std::u16string(m_painter.exportDialogDirectory));
  // The record's library and entry name must be null once the optimize is over, so that no later
  // command of the painter works on an entry of the old file.
  EXPECT_EQ(nullptr, m_painter.library);
  EXPECT_EQ(nullptr, m_painter.entryName);
}

TEST_F(LibraryOptimizeTest, AChangeToTheOldLibraryMeanwhileIsRefusedRatherThanLost) {
  std::u16string library = MakeLibrary(u"app.qxl", {{u"a_first.bin", u"", u"first"}, {u"w_gone.win", u""}});
  int stored = 0;
  DWORD error = 0;
  testkit::AutomationGuard guard;
  guard.On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& modal) {
    // Another writer saves an entry while the optimize asks about an object without its source.
    EXPECT_NE(std::u16string::npos, modal.text.find(u"Found object for w_gone")) << text::ToUtf8(modal.text);
    HLIBRARY writer = ShrLibraryOpen(m_context.pool, library.c_str(), SHR_LIBRARY_WRITE, 0);
    const std::u16string changed = u"changed";
    // Opening and writing are expected to succeed, and the refusal comes from ShrEntryClose, where
    // the change would be stored. The -2 marks a failure before that point, so it cannot pass for
    // the expected -1.
    stored = writer && ShrEntryOpen(writer, u"a_first.bin", SHR_ENTRY_WRITE, nullptr) == 0 &&
                     ShrEntryWrite(writer, changed.data(), static_cast<DWORD>(changed.size() * sizeof(char16_t))) > 0
                 ? ShrEntryClose(writer)
                 : -2;
    // Read at once, because closing the library could set another error.
    error = GetLastError();
    ShrLibraryClose(writer);
    // The box is answered after the attempt to write, which places the attempt in the middle of
    // the optimize, while it waits for this answer.
    EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
  });
  ASSERT_EQ(0, PL_LibOptimize(&m_painter, m_painter.owner, library.c_str()));
  EXPECT_EQ(-1, stored) << "the writer was told its change did not go in";
  EXPECT_EQ(DWORD{ERROR_BUSY}, error);
  // The refused change left no trace: the entry has its old data, and w_gone.win is dropped as an
  // object without its source.
  EXPECT_EQ(u"first", EntryData(library, u"a_first.bin"));
  EXPECT_EQ((std::vector<std::u16string>{u"a_first.bin"}), Entries(library));
}

TEST_F(LibraryOptimizeTest, BackupsKeepTheOldLibraryUnderItsBackupName) {
  struct Case {
    const char* name;
    LONG backups;
    bool oldBackup;  // a backup file there before
    int answer;      // to replacing it
    const char* backupHolds;  // "old library", "old backup" or "nothing"
  };
  const Case kCases[] = {
      {"backups off", 0, false, 0, "nothing"},
      {"backups on", 1, false, 0, "old library"},
      {"an old backup replaced", 1, true, IDYES, "old library"},
      {"an old backup kept", 1, true, IDNO, "old backup"},
  };
  int round = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ++round;
    // The orphan w_gone.win is what tells the old library from the optimized one: the optimize
    // drops it, so a backup with three entries can only be the file from before.
    std::u16string library = MakeLibrary(text::Format(u"app%d.qxl", round),
                                         {{u"w_main.srw", u""}, {u"w_main.win", u""}, {u"w_gone.win", u""}});
    std::u16string backup = Path(text::Format(u"app%d.bak", round));
    if (c.oldBackup) MakeLibrary(text::Format(u"app%d.bak", round), {{u"w_older.srw", u""}});
    m_painter.saveOptimizedBackups = c.backups;
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"Found object for w_gone", IDOK);
    // The question is registered only for rounds with an old backup; the 0 in the other rows is
    // never used as an answer.
    if (c.oldBackup) guard.OnMessageBox(u"Old backup file already exists.\nReplace with new backup anyway?", c.answer);
    ASSERT_EQ(0, PL_LibOptimize(&m_painter, m_painter.owner, library.c_str()));
    // The library is optimized in all four rounds, also when No keeps the old backup: that answer
    // gives up the new backup and not the optimize.
    EXPECT_EQ((std::vector<std::u16string>{u"w_main.srw", u"w_main.win"}), Entries(library));
    // "nothing" stands for a missing backup and for one with unexpected entries alike, so either
    // fails a round that expects a backup.
    std::string holds = "nothing";
    if (Entries(backup) == std::vector<std::u16string>{u"w_gone.win", u"w_main.srw", u"w_main.win"}) holds = "old library";
    if (Entries(backup) == std::vector<std::u16string>{u"w_older.srw"}) holds = "old backup";
    EXPECT_EQ(c.backupHolds, holds);
  }
}

TEST_F(LibraryOptimizeTest, EachFailureSaysWhichFileIsIntact) {
  MakeFile("notes.qxl", "not a library");
  std::u16string readOnly = MakeLibrary(u"locked.qxl", {{u"w_main.srw", u""}, {u"w_main.win", u""}});
  std::u16string blocked = MakeLibrary(u"blocked.qxl", {{u"w_main.srw", u""}, {u"w_main.win", u""}});
  // A directory under the backup's name is something a file cannot be renamed onto, which brings
  // about the failed backup.
  std::filesystem::create_directories(HostPath() / "blocked.bak");
  std::u16string kept = MakeLibrary(u"kept.qxl", {{u"w_main.srw", u""}, {u"w_main.win", u""}});
  MakeLibrary(u"kept.bak", {});
  // The attributes are set after the libraries have been written. A read-only locked.qxl resists
  // deletion; for kept.qxl the No to replacing kept.bak comes on top, so the optimized file is
  // left under its temporary name.
  ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(SetFileAttributesW(kept.c_str(), FILE_ATTRIBUTE_READONLY));
  struct Case {
    const char* name;
    std::u16string path;
    LONG backups;
    std::vector<std::pair<std::u16string, int>> boxes;  // message texts and answers, in order
    bool temporaryKept;
  };
  // The row that leaves its temporary file behind has to stay last: the file is not removed
  // between rounds, so a row after it would count it too.
  const Case kCases[] = {
      {"not a library", Path(u"notes.qxl"), 0, {{u"Optimize failed. Possible causes:\n 1 - Library has no entries", IDOK}},
       false},
      {"a missing library", Path(u"none.qxl"), 0, {{u"Optimize failed.", IDOK}}, false},
      {"the old library cannot be deleted", readOnly, 0,
       {{u"Deletion of old library failed. Optimize terminated.", IDOK}}, false},
      {"the backup name is taken", blocked, 1,
       {{u"Renaming of old library to backup file failed.\nOld library is still intact.", IDOK}}, false},
      {"the optimized file cannot take the old one's place", kept, 1,
       {{u"Old backup file already exists.", IDNO}, {u"Renaming of temporary file failed.\nTemporary is still intact.", IDOK}},
       true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Taken afresh for each row, so the comparison also works for the text file and the missing
    // library.
    std::vector<std::u16string> before = Entries(c.path);
    m_painter.saveOptimizedBackups = c.backups;
    testkit::AutomationGuard guard;
    for (const auto& [message, answer] : c.boxes) guard.OnMessageBox(message, answer);
    EXPECT_NE(0, PL_LibOptimize(&m_painter, m_painter.owner, c.path.c_str()));
    EXPECT_EQ(before, Entries(c.path));
    std::vector<std::string> temporaries = OtherFiles({"notes.qxl", "locked.qxl", "blocked.qxl", "blocked.bak",
                                                       "kept.qxl", "kept.bak"});
    EXPECT_EQ(c.temporaryKept ? 1u : 0u, temporaries.size());
    if (c.temporaryKept && temporaries.size() == 1) {
      // The message calls the temporary intact, so the file must open as a library with both
      // entries. Its name is not known beforehand and is taken from the directory.
      EXPECT_EQ((std::vector<std::u16string>{u"w_main.srw", u"w_main.win"}),
                Entries(Path(text::FromUtf8(temporaries[0]))));
    }
  }
  EXPECT_EQ("not a library", HostContents("notes.qxl"));
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
  SetFileAttributesW(kept.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(LibraryOptimizeTest, ANameTheListCannotTakeFailsBeforeAnythingChanges) {
  std::u16string library = MakeLibrary(u"app.qxl", {{u"w_main.srw", u""}, {u"w_main.win", u""}});
  // Without the list there is nowhere to sort the names, and the optimize has to give up while the
  // library is untouched and no temporary file remains.
  m_painter.scratchList = nullptr;
  testkit::AutomationGuard guard;
  guard.OnMessageBox(u"Optimize failed.", IDOK);
  EXPECT_NE(0, PL_LibOptimize(&m_painter, m_painter.owner, library.c_str()));
  EXPECT_EQ((std::vector<std::u16string>{u"w_main.srw", u"w_main.win"}), Entries(library));
  EXPECT_EQ(std::vector<std::string>{}, OtherFiles({"app.qxl"}));
}

TEST_F(LibraryOptimizeTest, AnOptimizeKilledAtEachRenameLeavesTheLibraryOldOrNewAndItsLeftoversGoNextTime) {
  struct Case {
    const char* name;
    LONG backups;
    int step;  // of the replace: 1 backup made aside, 2 backup named, 3 new library in place
  };
  const Case kCases[] = {
      {"no backup, the library replaced", 0, 3},
      {"the backup made under a name of its own", 1, 1},
      {"the backup named", 1, 2},
      {"the backup named and the library replaced", 1, 3},
  };
  std::vector<entrytest::EntrySpec> specs;
  // Each object gets both halves, 40 entries in all, so the optimize has no question to ask; a box
  // in the child would find no answer registered.
  for (int i = 0; i < 20; ++i) {
    specs.push_back({text::Format(u"w_obj%d.srw", i), u"source"});
    specs.push_back({text::Format(u"w_obj%d.win", i), u"compiled"});
  }
  int round = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ++round;
    std::string file = "app" + std::to_string(round) + ".qxl";
    std::u16string library = MakeLibrary(text::FromUtf8(file), specs);
    const auto before = Contents(library);
    m_painter.saveOptimizedBackups = c.backups;
    g_killAtStep = c.step;
    pid_t child = Spawn([&] {
      // The watcher is installed in the child alone, so the second optimize, in the parent, runs
      // through unwatched.
      ShrLibraryWatchReplace(+[](int step) {
        // SIGKILL cannot be caught, so no cleanup runs and the files stay exactly as they are at
        // that step.
        if (step == g_killAtStep) ::raise(SIGKILL);
      });
      PL_LibOptimize(&m_painter, m_painter.owner, library.c_str());
      return 0;
    });
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    // If the step is never reached, the child returns 0 and exits normally; this check then fails
    // instead of letting the round pass without a kill.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not stopped at the step";
    EXPECT_EQ(before, Contents(library)) << "the library opens, old or new, with the same entries";

    // The next optimize of the library removes what the killed one left.
    testkit::AutomationGuard guard;
    // From step 2 on the killed run has already given the backup its final name, so the next run
    // asks about replacing it. At step 1 the backup still has a name of its own and there is no
    // question.
    if (c.backups && c.step >= 2) guard.OnMessageBox(u"Old backup file already exists.", IDYES);
    ASSERT_EQ(0, PL_LibOptimize(&m_painter, m_painter.owner, library.c_str()));
    EXPECT_EQ(before, Contents(library));
    std::string backup = "app" + std::to_string(round) + ".bak";
    std::vector<std::string> known;
    // The rounds share one directory, so the files of the earlier ones are known too: round 3
    // allows app1 to app3 with both endings. Whether this round's backup exists is checked
    // separately below.
    for (int i = 1; i <= round; ++i) {
      known.push_back("app" + std::to_string(i) + ".qxl");
      known.push_back("app" + std::to_string(i) + ".bak");
    }
    EXPECT_EQ(std::vector<std::string>{}, OtherFiles(known));
    EXPECT_EQ(c.backups != 0, std::filesystem::exists(HostPath() / backup));
  }
}

// Another process writes entries, one commit each, as an import does, while the library is optimized: every
// entry it was told it wrote is in the library afterwards; what it could not write it was told, and stopped;
// and an optimize that could not hold the library said which one and why.
TEST_F(LibraryOptimizeTest, AnotherWriterMeanwhileWaitsOrIsToldAndNothingItWroteIsLost) {
  constexpr int kEntries = 300, kWrites = 60;
  struct Case {
    const char* name;
    bool writerFirst;
    int delayMs;
    bool oneHandle;  // the writer keeps one handle for all its writes, else opens the library for each
  };
  const Case kCases[] = {
      {"optimize first, writer at once", false, 0, false},
      {"optimize first, writer a little later", false, 15, true},
      {"optimize first, writer later", false, 60, false},
      {"writer first, optimize at once", true, 0, true},
      {"writer first, optimize a little later", true, 15, false},
      {"writer first, optimize later", true, 60, true},
  };
  int round = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::u16string library = Path(text::Format(u"app%d.qxl", ++round));
    ASSERT_NO_FATAL_FAILURE(MakeLibraryInOneCommit(library, kEntries));
    // The child's variables are copies, so its count and error come back through a pipe.
    int results[2] = {-1, -1};
    ASSERT_EQ(0, ::pipe(results));
    pid_t writer = Spawn([&] {
      ::close(results[0]);
      if (!c.writerFirst) std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
      HLIBRARY kept = c.oneHandle ? ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_WRITE, 0) : nullptr;
      int written = 0;
      DWORD error = 0;
      for (; written < kWrites; ++written) {
        // With one handle the writer may hold on to a file the optimize replaces in the meantime;
        // with a fresh handle it finds whatever file has the name at that moment.
        HLIBRARY handle = kept ? kept : ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_WRITE, 0);
        std::u16string data = text::Format(u"import %d", written);
        // An entry counts as written only when ShrEntryClose returns 0; success of the write alone
        // proves nothing.
        bool stored = handle &&
                      ShrEntryOpen(handle, text::Format(u"imp%03d.bin", written).c_str(), SHR_ENTRY_WRITE, u"") == 0 &&
                      ShrEntryWrite(handle, data.data(), static_cast<DWORD>(data.size() * sizeof(char16_t))) > 0 &&
                      ShrEntryClose(handle) == 0;
        error = GetLastError();
        if (handle != kept) ShrLibraryClose(handle);
        // Stopping at the first refusal leaves the stored names without a gap: written = 12 means
        // imp000.bin to imp011.bin, which the check in the parent relies on.
        if (!stored) break;
      }
      ShrLibraryClose(kept);
      int report[2] = {written, static_cast<int>(error)};
      return ::write(results[1], report, sizeof(report)) == sizeof(report) ? 0 : 1;
    });
    ::close(results[1]);
    if (c.writerFirst) std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
    std::u16string refusal;
    LONG optimized = 0;
    {
      // A box is shown only when the optimize could not hold the library: it is read and closed.
      int reader = automation::AddModalHandler([&](const automation::Modal& modal) {
        refusal = modal.text;
        return automation::ClickButton(modal.window, u"OK");
      });
      optimized = PL_LibOptimize(&m_painter, m_painter.owner, library.c_str());
      // The handler refers to local variables, so it is removed before they go out of scope.
      automation::RemoveModalHandler(reader);
    }
    int report[2] = {-1, 0};
    // The read waits until the writer has finished. As the parent has closed its own write end, a
    // writer that dies without reporting gives 0 bytes and a failed assertion instead of an
    // endless wait.
    ASSERT_EQ(static_cast<ssize_t>(sizeof(report)), ::read(results[0], report, sizeof(report)));
    ::close(results[0]);
    int status = 0;
    ::waitpid(writer, &status, 0);
    const int written = report[0];
    const auto error = static_cast<DWORD>(report[1]);
    // The error means something only when the writer stopped early; after 60 stored entries it is
    // whatever the last call left.
    if (written < kWrites) {
      EXPECT_TRUE(error == ERROR_BUSY || error == ERROR_FILE_INVALID) << "the writer was told why: " << error;
    }
    if (optimized != 0) {
      EXPECT_NE(std::u16string::npos, refusal.find(u"Another process keeps the library locked"))
          << text::ToUtf8(refusal);
    } else {
      EXPECT_EQ(u"", refusal);
    }
    std::vector<std::u16string> names = Entries(library);
    for (int i = 0; i < written; ++i) {
      std::u16string name = text::Format(u"imp%03d.bin", i);
      EXPECT_EQ(text::Format(u"import %d", i), EntryData(library, name)) << "lost: " << text::ToUtf8(name);
    }
    // The exact total also rules out half-written or doubled entries: a writer that stored 12
    // leaves 312 names, one that stored all 60 leaves 360.
    EXPECT_EQ(kEntries + written, static_cast<int>(names.size()));
  }
}

}  // namespace
