// Optimizing a library: the rewritten file in the old one's place, its entries made from the middle of the
// sorted names outwards, halves of objects left behind after asking, backups, and each failure with the file
// it names left intact.
#include <automation.h>
#include <qxsys190.h>
#include <sqlite3.h>
#include <win/text.h>

#include <filesystem>
#include <string>
#include <vector>

#include "entry_test_support.h"
#include "entrydialogs/maintenance/library_maintenance.h"
#include "entrydialogs/painter/painter_record.h"
#include "fakes/export_entry_fakes.h"
#include "painter_windows.h"
#include "testkit/automation_guard.h"

namespace {

class LibraryOptimizeTest : public entrytest::EntryFixture {
 protected:
  void SetUp() override {
    EntryFixture::SetUp();
    fakes::ResetExportEntryFakes();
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
    EXPECT_EQ(SQLITE_OK, sqlite3_open_v2(host.c_str(), &db, SQLITE_OPEN_READONLY, nullptr));
    sqlite3_stmt* rows = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "SELECT name FROM entries ORDER BY id", -1, &rows, nullptr));
    while (sqlite3_step(rows) == SQLITE_ROW)
      names.push_back(text::FromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0))));
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return names;
  }

  std::vector<std::u16string> Entries(const std::u16string& library) { return entrytest::EntryNames(library); }

  std::u16string EntryData(const std::u16string& library, const std::u16string& name) {
    HLIBRARY handle = ShrLibraryOpen(m_context.pool, library.c_str(), SHR_LIBRARY_READ, 0);
    std::u16string data(64, u'\0');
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
      if (!file.is_regular_file()) continue;
      std::string name = file.path().filename().string();
      if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
    }
    return others;
  }

  paintertest::PainterWindows m_windows;
  HWND m_scratch = nullptr;
  PainterRecord m_painter{};
};

TEST_F(LibraryOptimizeTest, EntriesAreMadeFromTheMiddleOfTheSortedNamesOutwards) {
  struct Case {
    int count;
    std::vector<int> order;  // positions of the sorted names, in the order the new library makes them
  };
  const Case kCases[] = {{0, {}}, {1, {0}}, {2, {0, 1}}, {5, {1, 2, 0, 3, 4}}, {6, {2, 3, 1, 4, 0, 5}}};
  m_painter.listDates = 1;
  m_painter.listKindPrefix = 1;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.count);
    std::vector<entrytest::EntrySpec> specs;
    // Written in reverse, so that the order of the rows is the optimizer's and not the writer's.
    for (int i = c.count - 1; i >= 0; --i) specs.push_back({text::Format(u"part%d.bin", i), u"part"});
    std::u16string library = MakeLibrary(text::Format(u"lib%d.qxl", c.count), specs);
    ASSERT_EQ(0, PL_LibOptimize(&m_painter, m_painter.owner, library.c_str()));
    std::vector<std::u16string> expected;
    for (int position : c.order) expected.push_back(text::Format(u"part%d.bin", position));
    EXPECT_EQ(expected, NamesByCreation(HostPath() / text::ToUtf8(text::Format(u"lib%d.qxl", c.count))));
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
  LPWSTR startFolder = m_painter.exportDialogDirectory;
  testkit::AutomationGuard guard;
  // Alphabetical: d_rep.gto, f_orphan.fun, q_orders.qry, q_orders.srq, w_declined.srw, w_exported.srw, ...
  guard.OnMessageBox(u"Found object for f_orphan, but did not find source for it. It will be deleted.", IDOK)
      .OnMessageBox(u"Found source for w_declined, but did not find object for it.", IDNO)
      .OnMessageBox(u"Found source for w_exported, but", IDYES)
      .On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& modal) {
        // The export is cancelled for this one: the person wanted it kept, so it is carried over.
        EXPECT_NE(std::u16string::npos, modal.text.find(u"Found source for w_unsaved")) << text::ToUtf8(modal.text);
        fakes::ExportedEntries().answer = 2;
        EXPECT_TRUE(automation::ClickButton(modal.window, u"&Yes"));
      });
  fakes::ExportedEntries().answer = 1;
  ASSERT_EQ(0, PL_LibOptimize(&m_painter, m_painter.owner, library.c_str()));
  EXPECT_EQ((std::vector<std::u16string>{u"d_rep.gto", u"q_orders.qry", u"q_orders.srq", u"w_ok.bin", u"w_ok.srw",
                                         u"w_ok.win", u"w_unsaved.srw"}),
            Entries(library));
  const auto& exported = fakes::ExportedEntries().calls;
  ASSERT_EQ(2u, exported.size());
  EXPECT_EQ(u"w_exported.srw", exported[0].entryName);
  EXPECT_TRUE(exported[0].libraryHoldsIt) << "the export reads the old library";
  EXPECT_EQ(u"T:\\exports", exported[0].exportDirectory);
  EXPECT_EQ(u"w_unsaved.srw", exported[1].entryName);
  EXPECT_EQ(startFolder, m_painter.exportDialogDirectory) << "the painter's start folder is its own again";
  EXPECT_EQ(u"T:\\exports", std::u16string(m_painter.exportDialogDirectory));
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
    stored = writer && ShrEntryOpen(writer, u"a_first.bin", SHR_ENTRY_WRITE, nullptr) == 0 &&
                     ShrEntryWrite(writer, changed.data(), static_cast<DWORD>(changed.size() * sizeof(char16_t))) > 0
                 ? ShrEntryClose(writer)
                 : -2;
    error = GetLastError();
    ShrLibraryClose(writer);
    EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
  });
  ASSERT_EQ(0, PL_LibOptimize(&m_painter, m_painter.owner, library.c_str()));
  EXPECT_EQ(-1, stored) << "the writer was told its change did not go in";
  EXPECT_EQ(DWORD{ERROR_BUSY}, error);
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
    std::u16string library = MakeLibrary(text::Format(u"app%d.qxl", round),
                                         {{u"w_main.srw", u""}, {u"w_main.win", u""}, {u"w_gone.win", u""}});
    std::u16string backup = Path(text::Format(u"app%d.bak", round));
    if (c.oldBackup) MakeLibrary(text::Format(u"app%d.bak", round), {{u"w_older.srw", u""}});
    m_painter.saveOptimizedBackups = c.backups;
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"Found object for w_gone", IDOK);
    if (c.oldBackup) guard.OnMessageBox(u"Old backup file already exists.\nReplace with new backup anyway?", c.answer);
    ASSERT_EQ(0, PL_LibOptimize(&m_painter, m_painter.owner, library.c_str()));
    EXPECT_EQ((std::vector<std::u16string>{u"w_main.srw", u"w_main.win"}), Entries(library));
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
  std::filesystem::create_directories(HostPath() / "blocked.bak");
  std::u16string kept = MakeLibrary(u"kept.qxl", {{u"w_main.srw", u""}, {u"w_main.win", u""}});
  MakeLibrary(u"kept.bak", {});
  ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(SetFileAttributesW(kept.c_str(), FILE_ATTRIBUTE_READONLY));
  struct Case {
    const char* name;
    std::u16string path;
    LONG backups;
    std::vector<std::pair<std::u16string, int>> boxes;  // message texts and answers, in order
    bool temporaryKept;
  };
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
  m_painter.scratchList = nullptr;
  testkit::AutomationGuard guard;
  guard.OnMessageBox(u"Optimize failed.", IDOK);
  EXPECT_NE(0, PL_LibOptimize(&m_painter, m_painter.owner, library.c_str()));
  EXPECT_EQ((std::vector<std::u16string>{u"w_main.srw", u"w_main.win"}), Entries(library));
  EXPECT_EQ(std::vector<std::string>{}, OtherFiles({"app.qxl"}));
}

}  // namespace
