// Import and rebuild of export files: one file into its entry in every encoding of the export, compiled or
// regenerated as its pass and kind say; a list through the three passes with its report lines in the log,
// the decision, the rebuild, unattended runs and the output window's Stop; the destination box.
#include <automation.h>
#include <qxsys190/ide_messages.h>
#include <win/text.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "entrydialogs/exportfile/export_file.h"
#include "entrydialogs/importrebuild/import_rebuild.h"
#include "entrydialogs/log/sms_log.h"
#include "export_import_fixture.h"
#include "fakes/scc_fakes.h"
#include "fakes/scc_properties_fakes.h"

namespace {

// Ends in CR LF on purpose: the round trip is compared with the whole text, so a lost or doubled
// last line end shows up.
constexpr char16_t kWindow[] = u"global type w_main from window\r\nend type\r\n";
// The third line lies outside the type block and does not compile, while the text as such can
// still be exported, imported and stored. That separates a failed compile from a failed import.
constexpr char16_t kBrokenWindow[] = u"global type w_bad from window\r\nend type\r\nthis is not orvalang\r\n";
// Content of w_kept before a run. It differs from the text in the damaged export file, so a
// comparison tells whether a failed import touched the entry.
constexpr char16_t kOldWindow[] = u"global type w_kept from window\r\nend type\r\n";
// Stored as an .srd source; its built form is the .gto entry, which comes from regeneration in
// pass 3 and not from the compile in pass 1.
constexpr char16_t kGridlet[] = u"gridlet(units=0)\r\ncolumn(name=id type=long dbname=\"orders.id\")\r\n";
// Has to match the logged heading character for character, as ReportLines finds the report by it.
// Its leading blanks also let it through the five-blank filter there.
constexpr char16_t kHeading[] =
    u"         IMPORT and COMPILE Results.                   PASS 1    PASS 2    PASS 3";

// Each case works between two libraries: objects are stored in m_other, exported from there to
// files under exp, and imported into m_app, where the result is checked. Run drives a whole list,
// and its report is read back from the log file that SetUp names.
class ImportRebuildTest : public exportimport::ExportImportTest {
 protected:
  void SetUp() override {
    ExportImportTest::SetUp();
    fakes::ResetSccPropertiesFakes();
    fakes::SccProperties().available = true;
    fakes::SccProperties().logFile = Path(u"qxsms.log");
    // The report is written at level 2 but not at 0 or 1, so every case that reads report lines
    // depends on this value.
    fakes::SccProperties().logLevel = 2;
    CreateDirectoryW(Path(u"exp").c_str(), nullptr);
    // The encoding word is a global that outlives a case, so it is put back to 0 both here and in
    // TearDown.
    qxlib::ExportEncodingWord() = 0;
  }
  // Undoes the global state in front of the base TearDown, while the fixture's host and pool are
  // still there for messages that are handled late.
  void TearDown() override {
    PL_UtilWriteSmsLog(nullptr, 4, 2);
    automation::PumpMessages();
    qxlib::ExportEncodingWord() = 0;
    fakes::ResetSccPropertiesFakes();
    fakes::ResetSccFakes();
    ExportImportTest::TearDown();
  }

  // Exports "<object>.<suffix>" of the other library with the painter's writer into exp\<file>.
  std::u16string Export(const std::u16string& entry, const std::u16string& file, DWORD encoding = 0) {
    // Set on each call, so an encoding asked for by one export does not carry over to the next,
    // which goes back to 0 by default.
    qxlib::ExportEncodingWord() = encoding;
    // The writer is given no entry name; it works on the painter, so the current entry has to be
    // chosen before the call.
    SetCurrentEntry(m_other, entry);
    std::u16string path = Path(u"exp\\" + file);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. The path is returned even when the export failed.
    EXPECT_EQ(qxlib::kExportWritten, qxlib::WriteExportFile(&m_painter, path.c_str(), TRUE)) << text::ToUtf8(entry);
    return path;
  }
  // A file of raw text, written as UTF-8.
  std::u16string RawFile(const std::u16string& file, std::string_view contents) {
    MakeFile(text::ToUtf8(u"exp/" + file), contents);
    return Path(u"exp\\" + file);
  }
  void AddItem(const std::u16string& entry, const std::u16string& file, bool selected = true) {
    // Created with the first item, so a case starts a new list simply by setting m_list to null.
    if (!m_list) m_list = ShrListCreate(m_pool, 0);
    // Items and list belong to the pool, which the fixture destroys.
    auto* item = static_cast<ImportItem*>(ShrHeapAlloc(m_pool, sizeof(ImportItem), 0));
    *item = ImportItem{};
    // The item keeps a bare pointer into the string. Each string has its own allocation because
    // m_texts moves its elements when it grows; a short string held by value would take its
    // characters along and leave the pointer dangling.
    item->entryName = m_texts.emplace_back(std::make_unique<std::u16string>(entry))->data();
    // Points into m_app itself, so m_app must not be changed while items are in use.
    item->libraryPath = m_app.data();
    item->filePath = m_texts.emplace_back(std::make_unique<std::u16string>(file))->data();
    item->flags = selected ? kImportItemSelected : 0;
    // Same order as the list, so that cases can reach an item's statusMessage by its index after
    // the run.
    m_items.push_back(item);
    ShrListAppend(m_list, item);
  }
  // Without an owner the run is quiet, as the refresh's and checkout's runs are.
  LONG Run(LONG mode, bool quiet = false) {
    // The count comes from m_items and the items from m_list, so the two must be filled and
    // cleared together.
    return PL_UtilImportAndRebuild(m_context, nullptr, quiet ? nullptr : m_host->Frame(),
                                   static_cast<LONG>(m_items.size()), m_list, mode);
  }
  // The lines of the source-management log file (UTF-16 without a byte-order mark, CR LF after each).
  std::vector<std::u16string> LogLines() {
    std::vector<std::u16string> lines;
    // No log file counts as no lines, which is also what a run that reports nothing leaves.
    if (!std::filesystem::exists(HostPath() / "qxsms.log")) return lines;
    std::string bytes = HostContents("qxsms.log");
    std::u16string all;
    // Puts each pair together low byte first: 41 00 becomes U+0041. The casts to unsigned char
    // stop a byte such as 0xFE from being sign-extended over the other half. An odd last byte is
    // left out.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      all.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    // Only text closed by CR LF counts as a line; an unfinished tail is dropped. An empty line
    // stays in the result as an empty string.
    for (size_t start = 0, end; (end = all.find(u"\r\n", start)) != std::u16string::npos; start = end + 2)
      lines.push_back(all.substr(start, end - start));
    return lines;
  }
  // The log lines from the last report's heading on, without the rebuild lines.
  std::vector<std::u16string> ReportLines() {
    std::vector<std::u16string> lines = LogLines();
    // Searched from the end, because the log grows with every run of a case and only the newest
    // report is wanted.
    auto heading = std::find(lines.rbegin(), lines.rend(), kHeading);
    if (heading == lines.rend()) return {};
    // base() of a reverse iterator points one past the element found, so one step back makes the
    // heading the first line of the result.
    std::vector<std::u16string> report(std::prev(heading.base()), lines.end());
    // Report rows start with five blanks and the heading with more, whereas the rebuild lines
    // start at the margin and are removed.
    std::erase_if(report, [](const std::u16string& line) { return !line.starts_with(u"     "); });
    return report;
  }
  // Builds the path column of a report row. A path below 50 characters is filled up to 51: one of
  // 20 gets 31 blanks, one of 49 gets 2. From 50 on it is not cut but followed by 3 blanks, so the
  // result columns move to the right.
  static std::u16string Padded(const std::u16string& path) {
    return u"     " + path + std::u16string(path.size() < 50 ? 51 - path.size() : 3, u' ');
  }

  // Items of each outcome: one that imports and compiles, one that does not compile, a damaged export file
  // of w_kept, and a gridlet; the other library holds their objects.
  struct MixedItems {
    // Paths of the export files, needed to build the expected report rows.
    std::u16string window, broken, damaged, gridlet;
  };
  // The order of the items is relied on: indexes 1 and 2 are the ones that fail, and the report
  // lists its rows in the same order.
  MixedItems AddMixedItems() {
    Store(m_other, u"w_main.srw", kWindow);
    Store(m_other, u"w_bad.srw", kBrokenWindow);
    Store(m_other, u"d_orders.srd", kGridlet);
    // The damaged file has a proper header and text, but its binary section announces 100 bytes
    // and then holds a single short line. The failure thus comes after readable text, which is the
    // case where an old entry could be lost.
    MixedItems files{Export(u"w_main.win", u"w_main.srw"), Export(u"w_bad.win", u"w_bad.srw"),
                     RawFile(u"w_kept.srw", text::ToUtf8(u"$QXExportHeader$w_kept.srw\r\nnew text\r\n" SHR_BINARY_MARKER
                                                         u"\r\n100 bytes\r\n0004030201\r\n")),
                     Export(u"d_orders.gto", u"d_orders.srd")};
    AddItem(u"w_main.srw", files.window);
    AddItem(u"w_bad.srw", files.broken);
    AddItem(u"w_kept.srw", files.damaged);
    AddItem(u"d_orders.srd", files.gridlet);
    return files;
  }
  // Forgets the pointers only. Items and list stay in the pool, and the strings stay in m_texts,
  // until the fixture goes.
  void ClearItems() {
    m_items.clear();
    m_list = nullptr;
  }

  ShrList* m_list = nullptr;
  std::vector<ImportItem*> m_items;
  // Owns the names and paths that the items point to, so it has to live as long as any item is
  // used.
  std::vector<std::unique_ptr<std::u16string>> m_texts;
};

TEST_F(ImportRebuildTest, ExportFilesOfEveryEncodingComeBackWithCommentAndBinary) {
  // Holds a zero byte and the values 0xFE and 0xFF, which would not survive being treated as text
  // in one encoding or another.
  const exportimport::Bytes binary = {0, 1, 2, 0xFE, 0xFF, 0x10, 0x20};
  Store(m_other, u"w_main.srw", kWindow, u"main window", binary);
  struct Case {
    const char* name;
    DWORD encoding;
  };
  // All four cases import into the same entry of m_app, so from the second on the import also has
  // to replace what is already there.
  for (const Case& c : {Case{"ANSI/DBCS", SHR_ENCODING_ANSI}, Case{"HEXASCII", SHR_ENCODING_HEXASCII},
                        Case{"Unicode LE", SHR_ENCODING_UNICODE_LE}, Case{"UTF8", SHR_ENCODING_UTF8}}) {
    SCOPED_TRACE(c.name);
    std::u16string file = Export(u"w_main.win", u"w_main.srw", c.encoding);
    // A new table for each case, so the library found in it afterwards was put there by this
    // import.
    ShrTable* libraries = ShrTableCreate(0, nullptr, 0, 0, m_pool, 0);
    // The first 1 after the pass asks for the file to be deleted after a successful import; other
    // cases pass 0 there to keep it.
    EXPECT_EQ(1, PL_UtilImportFile(m_context, libraries, nullptr, file.c_str(), m_app.c_str(), u"w_main.srw",
                                   kImportPassImport, 1, 1));
    std::u16string comment;
    Load(m_app, u"w_main.srw", nullptr, &comment);
    // The source comes back with its own last line end; only the one the file puts before the binary section goes.
    EXPECT_EQ(std::u16string(kWindow), LoadText(m_app, u"w_main.srw"));
    EXPECT_EQ(u"main window", comment);
    // The binary part is kept as an entry of its own, with the suffix .bin beside the source.
    EXPECT_EQ(binary, Load(m_app, u"w_main.bin"));
    EXPECT_TRUE(Holds(m_app, u"w_main.win")) << "its types were compiled";
    EXPECT_NE(nullptr, ShrTableFind(libraries, m_app.c_str())) << "the table names the library";
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(file.c_str())) << "imported, so deleted as asked";
    ShrTableDestroy(libraries);
  }
}

TEST_F(ImportRebuildTest, AFileWithoutHeaderIsImportedFromItsFirstCharacter) {
  std::u16string file = RawFile(u"plain.srw", "global type w_main from window\r\nend type\r\n");
  // The source has no export header to skip. Were a first line taken for one, the comparison below
  // would miss the "global type" line.
  EXPECT_EQ(1, PL_UtilImportFile(m_context, nullptr, nullptr, file.c_str(), m_app.c_str(), u"w_main.srw",
                                 kImportPassImport, 0, 1));
  EXPECT_EQ(kWindow, LoadText(m_app, u"w_main.srw"));
}

TEST_F(ImportRebuildTest, EachKindIsCompiledOrRegeneratedInItsPasses) {
  Store(m_other, u"w_main.srw", kWindow);
  Store(m_other, u"w_bad.srw", kBrokenWindow);
  Store(m_other, u"d_orders.srd", kGridlet);
  Store(m_other, u"q_all.srq", u"select all");
  std::u16string window = Export(u"w_main.win", u"w_main.srw");
  std::u16string broken = Export(u"w_bad.win", u"w_bad.srw");
  std::u16string gridlet = Export(u"d_orders.gto", u"d_orders.srd");
  std::u16string query = Export(u"q_all.qry", u"q_all.srq");
  struct Case {
    const char16_t* entry;
    const std::u16string* file;
    LONG pass;
    LONG result;
    const char16_t* built;      // the compiled entry there afterwards, or null
    const char16_t* notBuilt;   // one that must not be there, or null
  };
  // The rows share one library and build on each other. The .gto entry must still be absent after
  // the import and compile passes and appears only with the regenerate row, so that row has to
  // follow the other two for the gridlet. The last row finds w_main.win from the first one.
  const Case kCases[] = {
      {u"w_main.srw", &window, kImportPassImport, 1, u"w_main.win", nullptr},
      {u"w_bad.srw", &broken, kImportPassImport, 0, nullptr, u"w_bad.win"},
      // Not Orvalang: compiled, it would fail.
      {u"q_all.srq", &query, kImportPassImport, 1, nullptr, nullptr},
      {u"d_orders.srd", &gridlet, kImportPassImport, 1, nullptr, u"d_orders.gto"},
      {u"d_orders.srd", &gridlet, kImportPassCompile, 1, nullptr, u"d_orders.gto"},
      {u"d_orders.srd", &gridlet, kImportPassRegenerate, 1, u"d_orders.gto", nullptr},
      {u"w_main.srw", &window, kImportPassRegenerate, 1, u"w_main.win", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.entry) + " pass " + std::to_string(c.pass));
    // Deletion is off, since several rows read the same file again.
    EXPECT_EQ(c.result, PL_UtilImportFile(m_context, nullptr, nullptr, c.file->c_str(), m_app.c_str(), c.entry,
                                          c.pass, 0, 1));
    if (c.built) {
      EXPECT_TRUE(Holds(m_app, c.built));
    }
    // Checked after each row and not at the end, because a later row may build the very entry that
    // must be missing now.
    if (c.notBuilt) {
      EXPECT_FALSE(Holds(m_app, c.notBuilt));
    }
  }
  EXPECT_TRUE(m_guard->Seen().empty()) << "quiet without table and owner";
}

TEST_F(ImportRebuildTest, AFailedImportKeepsItsFileAndSaysSo) {
  std::u16string missing = Path(u"exp\\gone.srw");
  // The answer is set up before the call, as the box is modal and the import does not return until
  // it is closed.
  m_guard->OnMessageBox(u"Import file name could not be found", IDOK);
  EXPECT_EQ(0, PL_UtilImportFile(m_context, nullptr, m_host->Frame(), missing.c_str(), m_app.c_str(), u"gone.srw",
                                 kImportPassImport, 1, 1));
  // Exactly one box: the failure is told to the user once.
  EXPECT_EQ(1u, m_guard->Seen().size());

  // Imported but not compiled: the file stays, it is all the user has of the object.
  Store(m_other, u"w_bad.srw", kBrokenWindow);
  std::u16string broken = Export(u"w_bad.win", u"w_bad.srw");
  EXPECT_EQ(0, PL_UtilImportFile(m_context, nullptr, nullptr, broken.c_str(), Path(u"none.qxl").c_str(),
                                 u"w_bad.srw", kImportPassImport, 1, 1));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(broken.c_str()));
}

// The run imports and compiles each entry in one transaction: what a failed compile or a failed import leaves
// must still be what separate commits left.
TEST_F(ImportRebuildTest, AFailedCompileKeepsItsImportAndAFailedImportLeavesItsEntryAsItWas) {
  // A quiet run takes many entries to one commit: each must still be whole or absent.
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "quiet" : "with an owner");
    // What the case before imported goes: each case starts from the same library.
    HLIBRARY app = ShrLibraryOpen(nullptr, m_app.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, app);
    for (const char16_t* entry : {u"w_main.srw", u"w_main.win", u"w_bad.srw", u"d_orders.srd", u"d_orders.gto"})
      if (ShrEntryFind(app, entry) == 0) ShrEntryDelete(app, entry);
    ShrLibraryClose(app);
    // Stored anew in each round with text and comment, so that both can be compared after the
    // failed import.
    Store(m_app, u"w_kept.srw", kOldWindow, u"as it was");
    MixedItems files = AddMixedItems();
    // Seen() collects over both rounds, so the boxes are counted from this point.
    const size_t boxes = m_guard->Seen().size();
    if (!quiet) m_guard->OnMessageBox(u"Import file name could not be found", IDOK);

    // Two of the four items fail, and one failure is enough for the result 0, even though the
    // others are imported and built.
    EXPECT_EQ(0, Run(kRebuildNone, quiet));
    // An item that fails in pass 1 shows N/A for passes 2 and 3, while the items around it go
    // through all three.
    EXPECT_EQ((std::vector<std::u16string>{kHeading, Padded(files.window) + u"  OK        OK        OK",
                                           Padded(files.broken) + u"FAILED      N/A       N/A",
                                           Padded(files.damaged) + u"FAILED      N/A       N/A",
                                           Padded(files.gridlet) + u"  OK        OK        OK"}),
              ReportLines());
    EXPECT_EQ(boxes + (quiet ? 0 : 1), m_guard->Seen().size()) << "the failed import alone says so, unless quiet";
    EXPECT_EQ(kBrokenWindow, LoadText(m_app, u"w_bad.srw")) << "imported, though it does not compile";
    EXPECT_FALSE(Holds(m_app, u"w_bad.win"));
    std::u16string comment;
    // The comment is checked along with the text, since an import writes both and either could be
    // replaced alone.
    Load(m_app, u"w_kept.srw", nullptr, &comment);
    EXPECT_EQ(kOldWindow, LoadText(m_app, u"w_kept.srw"));
    EXPECT_EQ(u"as it was", comment);
    EXPECT_FALSE(Holds(m_app, u"w_kept.win"));
    for (const char16_t* entry : {u"w_main.srw", u"w_main.win", u"d_orders.srd", u"d_orders.gto"})
      EXPECT_TRUE(Holds(m_app, entry)) << text::ToUtf8(entry);
    // The failed compile and the failed import end with the same status, though only the first
    // leaves new text in the library.
    for (ImportItem* item : {m_items[1], m_items[2]}) EXPECT_EQ(7077, item->statusMessage);
    // Without it the second round would append to the old items, and indexes 1 and 2 as well as
    // the report rows would no longer fit.
    ClearItems();
  }
}

// A quiet run's entries last only with their library's commit: one that fails fails them.
TEST_F(ImportRebuildTest, AQuietRunFailsWhatItsLibraryCouldNotCommit) {
  // A reader keeps the library until the run is over: nothing can commit, and nothing is reported stored.
  constexpr char16_t kNewWindow[] = u"global type w_new from window\r\nend type\r\n";
  // The source compiles, so a FAILED row below stems from the commit and not from the object.
  Store(m_other, u"w_new.srw", kNewWindow);
  std::u16string fresh = Export(u"w_new.win", u"w_new.srw");
  AddItem(u"w_new.srw", fresh);
  HLIBRARY reader = ShrLibraryOpen(nullptr, m_app.c_str(), SHR_LIBRARY_READ, 0);
  ASSERT_NE(nullptr, reader);
  // The read has to begin before the run and last until it returns; it is what keeps the run's
  // commit from going through.
  ASSERT_EQ(0, ShrLibraryBeginRead(reader));
  EXPECT_EQ(0, Run(kRebuildNone, true));
  // Ended and closed before the library is looked at, so the check sees what the run left and not
  // the reader's view.
  ShrLibraryEndRead(reader);
  ShrLibraryClose(reader);
  EXPECT_EQ(7077, m_items.back()->statusMessage);
  EXPECT_FALSE(Holds(m_app, u"w_new.srw"));
  EXPECT_EQ(Padded(fresh) + u"FAILED      N/A       N/A", ReportLines().back());
}

TEST_F(ImportRebuildTest, TheReportShowsEveryItemAndTheRebuildWaitsForACleanRun) {
  Store(m_other, u"w_main.srw", kWindow);
  Store(m_other, u"w_bad.srw", kBrokenWindow);
  Store(m_other, u"d_orders.srd", kGridlet);
  std::u16string window = Export(u"w_main.win", u"w_main.srw");
  std::u16string broken = Export(u"w_bad.win", u"w_bad.srw");
  std::u16string gridlet = Export(u"d_orders.gto", u"d_orders.srd");
  // Well over 50 characters, so its row takes the branch of Padded that adds 3 blanks.
  std::u16string longPath = Path(u"exp\\" + std::u16string(60, u'x') + u".srw");
  CopyFileW(window.c_str(), longPath.c_str(), FALSE);
  AddItem(u"w_main.srw", window);
  AddItem(u"w_bad.srw", broken);
  AddItem(u"d_orders.srd", gridlet);
  // Uses the window's file under another entry name: the file could be imported, so only the
  // missing selection keeps w_skip.srw out.
  AddItem(u"w_skip.srw", window, false);
  // The second item for w_main.srw. A repeated entry is imported again and gets a row of its own.
  AddItem(u"w_main.srw", longPath);

  EXPECT_EQ(0, Run(kRebuildIncremental));
  // The row of the item not selected differs in its spacing: there is one more blank before the
  // third N/A than in the rows of failed items.
  EXPECT_EQ((std::vector<std::u16string>{
                kHeading,
                Padded(window) + u"  OK        OK        OK",
                Padded(broken) + u"FAILED      N/A       N/A",
                Padded(gridlet) + u"  OK        OK        OK",
                Padded(window) + u"  N/A       N/A        N/A",
                Padded(longPath) + u"  OK        OK        OK",
            }),
            ReportLines());
  EXPECT_EQ(7077, m_items[1]->statusMessage);
  EXPECT_EQ(0, m_items[0]->statusMessage);
  EXPECT_TRUE(Holds(m_app, u"d_orders.gto")) << "the Gridlet is regenerated in pass 3";
  EXPECT_FALSE(Holds(m_app, u"w_skip.srw")) << "an item not selected is not imported";
  std::vector<std::u16string> log = LogLines();
  // Both sides are checked: the log says that the rebuild was left out, and the line that
  // announces its call is absent.
  EXPECT_NE(log.end(), std::find(log.begin(), log.end(),
                                 u"Incremental rebuild  operation not performed due to compile errors."));
  EXPECT_EQ(log.end(), std::find(log.begin(), log.end(), u"Calling cm_rebuild_application(CM_REBUILD_INCREMENTAL)."));
  EXPECT_EQ(0, m_context->busy) << "busy again cleared";
}

TEST_F(ImportRebuildTest, ACleanRunRebuildsByItsMode) {
  Store(m_other, u"w_main.srw", kWindow);
  std::u16string window = Export(u"w_main.win", u"w_main.srw");
  // One item serves all four modes. The run leaves the export file in place, so each round can
  // import it again.
  AddItem(u"w_main.srw", window);
  struct Case {
    LONG mode;
    const char16_t* line;  // null: no rebuild line
  };
  const Case kCases[] = {{kRebuildNone, nullptr},
                         {kRebuildIncremental, u"Calling cm_rebuild_application(CM_REBUILD_INCREMENTAL)."},
                         {kRebuildFull, u"Calling cm_rebuild_application(CM_REBUILD_FULL)."},
                         {3, u"Calling cm_rebuild_application(CM_REBUILD_MIGRATE)."}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    // Without this, a line written for an earlier mode would satisfy the search for a later one,
    // and the mode without a rebuild could not be told apart.
    std::filesystem::remove(HostPath() / "qxsms.log");
    EXPECT_EQ(1, Run(c.mode));
    std::vector<std::u16string> log = LogLines();
    bool rebuilt = std::any_of(log.begin(), log.end(), [](const std::u16string& line) {
      return line.starts_with(u"Calling cm_rebuild_application");
    });
    if (c.line) {
      EXPECT_NE(log.end(), std::find(log.begin(), log.end(), c.line));
    } else {
      EXPECT_FALSE(rebuilt);
    }
  }
}

TEST_F(ImportRebuildTest, NoReportAtLogLevelOneOrLessYetTheDecisionStands) {
  Store(m_other, u"w_bad.srw", kBrokenWindow);
  std::u16string broken = Export(u"w_bad.win", u"w_bad.srw");
  for (LONG level : {0, 1}) {
    SCOPED_TRACE(level);
    fakes::SccProperties().logLevel = level;
    m_items.clear();
    m_list = nullptr;
    // A new item for each level, so no status of the round before is carried along.
    AddItem(u"w_bad.srw", broken);
    // The result is still 0 for the broken window, so the decision does not depend on the report
    // being written.
    EXPECT_EQ(0, Run(kRebuildNone));
    EXPECT_TRUE(ReportLines().empty());
  }
}

TEST_F(ImportRebuildTest, UnattendedRunsCountFailuresAndStillRebuild) {
  fakes::SccProperties().unattended = 1;
  Store(m_other, u"w_main.srw", kWindow);
  Store(m_other, u"w_bad.srw", kBrokenWindow);
  Store(m_other, u"d_orders.srd", kGridlet);
  std::u16string window = Export(u"w_main.win", u"w_main.srw");
  std::u16string broken = Export(u"w_bad.win", u"w_bad.srw");
  std::u16string gridlet = Export(u"d_orders.gto", u"d_orders.srd");
  AddItem(u"w_main.srw", window);
  AddItem(u"w_bad.srw", broken);
  AddItem(u"d_orders.srd", gridlet);

  EXPECT_EQ(0, Run(kRebuildNone)) << "a failed item is not a success";
  EXPECT_FALSE(Holds(m_app, u"d_orders.gto")) << "no pass 3 unattended";
  // Rows of items that succeed end after the second column, because pass 3 does not run; the
  // failed item still shows all three.
  EXPECT_EQ((std::vector<std::u16string>{kHeading, Padded(window) + u"  OK        OK      ",
                                         Padded(broken) + u"FAILED      N/A       N/A",
                                         Padded(gridlet) + u"  OK        OK      "}),
            ReportLines());

  // The items are used for a second run, so the status left by the first is cleared beforehand.
  for (ImportItem* item : m_items) item->statusMessage = 0;
  // The result stays 0 because of the broken window, but unlike an attended run this does not hold
  // back the rebuild.
  EXPECT_EQ(0, Run(kRebuildFull)) << "whatever the mode";
  std::vector<std::u16string> log = LogLines();
  EXPECT_NE(log.end(), std::find(log.begin(), log.end(), u"Calling cm_rebuild_application(CM_REBUILD_FULL)."))
      << "the rebuild runs all the same";
  std::vector<std::u16string> pane = m_host->OutputLines(u"Default", u"Source Control");
  EXPECT_EQ(pane.end(), std::find(pane.begin(), pane.end(), u"Calling cm_rebuild_application(CM_REBUILD_FULL)."))
      << "unattended, the rebuild line goes to the file only";

  // Mode 4 regenerates unattended too.
  m_items.clear();
  m_list = nullptr;
  AddItem(u"d_orders.srd", Export(u"d_orders.gto", u"d_orders.srd"));
  // The only item of this list succeeds. The 0 comes from the rebuild, which covers the whole
  // library, where w_bad.srw remains from the runs above.
  EXPECT_EQ(0, Run(kRebuildForcePass3)) << "the migrate rebuild meets the broken window";
  EXPECT_TRUE(Holds(m_app, u"d_orders.gto"));
}

TEST_F(ImportRebuildTest, StopInTheOutputWindowEndsTheLaterPasses) {
  Store(m_other, u"d_orders.srd", kGridlet);
  Store(m_other, u"w_bad.srw", kBrokenWindow);
  std::u16string gridlet = Export(u"d_orders.gto", u"d_orders.srd");
  std::u16string broken = Export(u"w_bad.win", u"w_bad.srw");
  AddItem(u"d_orders.srd", gridlet);
  AddItem(u"w_bad.srw", broken);
  // Requested before the run starts, so it is already pending when pass 1 begins; pass 1
  // nevertheless handles every item.
  m_host->RequestOutputStop(u"Default");
  EXPECT_EQ(0, Run(kRebuildNone)) << "pass 1 ran and failed for one item: that counts";
  EXPECT_TRUE(Holds(m_app, u"d_orders.srd")) << "pass 1 runs whole";
  EXPECT_FALSE(Holds(m_app, u"d_orders.gto")) << "pass 3 did not run";
  // The heading is written, but no item rows follow when the run is stopped.
  EXPECT_EQ(std::vector<std::u16string>{kHeading}, ReportLines());
  m_host->RequestOutputStop(u"Default", false);
}

TEST_F(ImportRebuildTest, WithoutAClientOrItemsTheRunStillEnds) {
  fakes::Scc().workspaceHasClient = false;
  // No owner, no items and a null list: the run has nothing to fail on and returns 1, even with a
  // full rebuild asked for.
  EXPECT_EQ(1, PL_UtilImportAndRebuild(m_context, nullptr, nullptr, 0, nullptr, kRebuildFull));
  Store(m_other, u"w_main.srw", kWindow);
  AddItem(u"w_main.srw", Export(u"w_main.win", u"w_main.srw"));
  EXPECT_EQ(1, Run(kRebuildNone));
  fakes::Scc().workspaceHasClient = true;
  // The same list is run again, now with a client and a connection, and must give the same result
  // as without a client.
  fakes::Scc().connected = 1;
  EXPECT_EQ(1, Run(kRebuildNone));
}

TEST_F(ImportRebuildTest, TheDestinationBoxGivesTheChosenLibrary) {
  // Registered before the call, since the box is modal and PL_UtilGetImportLib returns only after
  // a button has closed it.
  m_guard->OnDialog(u"Select Destination Library", [this](const automation::Modal& modal) {
    EXPECT_TRUE(automation::SelectRowByText(automation::FindControl(modal.window, 10058), m_other));
    automation::ClickButton(modal.window, u"OK");
  });
  LPWSTR chosen = PL_UtilGetImportLib(m_context);
  ASSERT_NE(nullptr, chosen);
  EXPECT_TRUE(text::EqualNoCase(m_other, chosen)) << text::ToUtf8(chosen);
  EXPECT_EQ(nullptr, m_context->chosenLibrary) << "taken from the context";
  // The returned string belongs to the caller and comes from the context's pool, so it is freed
  // there. The context no longer points to it, so nothing is left dangling.
  ShrHeapFree(m_context->pool, chosen);

  m_guard->OnDialog(u"Select Destination Library",
                    [](const automation::Modal& modal) { automation::ClickButton(modal.window, u"Cancel"); });
  // Cancel gives null, so a caller has to check the result before using it as a path.
  EXPECT_EQ(nullptr, PL_UtilGetImportLib(m_context));
}

}  // namespace
