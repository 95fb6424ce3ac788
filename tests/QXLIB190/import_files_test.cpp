// Importing export files through the destination box: several files in one run, the questions a failing
// file asks, objects stored with or without a rebuild, the messages of a compile that fails, and the engine
// told of every file that was imported, and only of those.
#include <automation.h>
#include <qxsys190.h>
#include <qxsys190/ide_messages.h>
#include <qxvm190.h>
#include <win/text.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "entrydialogs/entrylists/library_nodes.h"
#include "entrydialogs/exportfile/export_file.h"
#include "entrydialogs/exportimport/export_import.h"
#include "entrydialogs/records/entry_records.h"
#include "export_import_fixture.h"
#include "framework/utilities/scratch_library.h"

namespace {

using exportimport::Bytes;
using exportimport::ExportImportTest;

constexpr char kWindowFile[] =
    "$QXExportHeader$w_main.srw\r\n$QXExportComments$Main window\r\nglobal type w_main from window\r\nend type\r\n";
constexpr char16_t kWindowSource[] = u"global type w_main from window\r\nend type\r\n";

std::string ExportText(std::string_view header, std::string_view body) {
  return "$QXExportHeader$" + std::string(header) + "\r\n" + std::string(body);
}

class ImportFilesTest : public ExportImportTest {
 protected:
  // Runs the destination box over the painter's choice; its end code.
  INT_PTR RunDestinationBox() {
    return PL_UtilRunDialog(reinterpret_cast<LPARAM>(&m_painter), nullptr, qxlib::kImportDestinationBox,
                            PL_DlgImpBoxProc2);
  }
  std::u16string Export(const std::u16string& entry) { return m_app + u"|" + entry; }
};

// Three files, the second without a header: Yes goes on, and only the two imported reach the engine.
TEST_F(ImportFilesTest, SeveralFilesWithAFailingOneAnsweredYes) {
  MakeFile("in/w_main.srw", kWindowFile);
  MakeFile("in/notes.srw", "just some text\r\n");
  MakeFile("in/q_orders.srq", ExportText("q_orders.srq", "SELECT name FROM orders\r\n"));
  SetImportChoice(Path(u"in"), {u"w_main.srw", u"notes.srw", u"q_orders.srq"});
  ChooseDestination(m_app);
  m_guard->OnMessageBox(u"Import failed", IDYES);
  qxsys::TakeIdeEvents();

  EXPECT_EQ(1, RunDestinationBox());

  std::u16string comment;
  bool found = false;
  Load(m_app, u"w_main.srw", &found, &comment);
  EXPECT_TRUE(found);
  EXPECT_EQ(u"Main window", comment);
  EXPECT_EQ(kWindowSource, LoadText(m_app, u"w_main.srw"));
  EXPECT_TRUE(Holds(m_app, u"w_main.win")) << "the window is rebuilt";
  EXPECT_NE(0xFFFF, VmLookupClass(m_session, m_app.c_str(), u"w_main.win")) << "and its class is known";
  EXPECT_EQ(u"SELECT name FROM orders\r\n", LoadText(m_app, u"q_orders.srq"));
  EXPECT_FALSE(Holds(m_app, u"notes.srw"));
  EXPECT_EQ((std::vector<std::u16string>{Export(u"w_main.srw"), Export(u"q_orders.srq")}), EngineExports());

  std::vector<std::u16string> statuses;
  for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents())
    if (event.call == "SysShowStatus") statuses.push_back(event.text);
  ASSERT_EQ(4u, statuses.size());
  EXPECT_EQ(u"Importing " + Path(u"in\\w_main.srw") + u"...", statuses[0]);
  EXPECT_EQ(u"Importing " + Path(u"in\\q_orders.srq") + u"...", statuses[2]);
}

// No to the question stops the run: the files after the failing one stay out.
TEST_F(ImportFilesTest, NoToTheQuestionStopsTheRun) {
  MakeFile("in/a.srw", "no header here\r\n");
  MakeFile("in/w_main.srw", kWindowFile);
  SetImportChoice(Path(u"in"), {u"a.srw", u"w_main.srw"});
  m_guard->OnMessageBox(u"Import failed", IDNO);
  PL_LibImportFiles(&m_painter, nullptr, m_app.c_str());
  EXPECT_FALSE(Holds(m_app, u"w_main.srw"));
  EXPECT_TRUE(EngineExports().empty());
}

// Header names that do not name an entry of a kind are no header; the run asks and changes nothing.
TEST_F(ImportFilesTest, HeadersThatNameNoEntryOfAKindAreRefused) {
  Store(m_app, u"w_main.srw", kWindowSource, u"kept");
  const char* headers[] = {"w_main.srz", "w_main.txt", "w_main", "w_main.sr"};
  std::vector<std::u16string> names;
  for (size_t i = 0; i < std::size(headers); ++i) {
    std::string name = "f" + std::to_string(i) + ".srw";
    MakeFile("in/" + name, ExportText(headers[i], "global type w_main from window\r\nend type\r\n"));
    names.push_back(text::FromUtf8(name));
    m_guard->OnMessageBox(u"Import failed", IDYES);
  }
  SetImportChoice(Path(u"in"), names);
  PL_LibImportFiles(&m_painter, nullptr, m_app.c_str());
  std::u16string comment;
  Load(m_app, u"w_main.srw", nullptr, &comment);
  EXPECT_EQ(u"kept", comment);
  EXPECT_TRUE(EngineExports().empty());
}

// An object name that Orvalang does not take shows 30272 under "Import" and stops the run at once.
TEST_F(ImportFilesTest, AnInvalidObjectNameStopsTheRun) {
  MakeFile("in/bad.srw", ExportText("1st window.srw", "global type w from window\r\nend type\r\n"));
  MakeFile("in/w_main.srw", kWindowFile);
  SetImportChoice(Path(u"in"), {u"bad.srw", u"w_main.srw"});
  std::u16string caption;
  m_guard->On(automation::ModalKind::MessageBox, u"is an invalid name", [&](const automation::Modal& modal) {
    caption = modal.caption;
    EXPECT_NE(std::u16string::npos, modal.text.find(u"'1st window' is an invalid name."));
    automation::ClickButton(modal.window, u"OK");
  });
  PL_LibImportFiles(&m_painter, nullptr, m_app.c_str());
  EXPECT_EQ(u"Import", caption);
  EXPECT_FALSE(Holds(m_app, u"w_main.srw"));
}

// A window open in a painter is not overwritten: 30269 asks, and Yes goes on with the next file.
TEST_F(ImportFilesTest, AnEntryOpenInAPainterIsLeftAlone) {
  Store(m_app, u"w_main.srw", kWindowSource, u"old");
  ASSERT_EQ(1, VmRegenerateEntry(m_session, m_app.c_str(), u"w_main.win"));
  std::u16string painter = m_app + u"\\w_main.win";
  qxsys::AddOpenPainter(painter);
  MakeFile("in/w_main.srw", kWindowFile);
  MakeFile("in/q_orders.srq", ExportText("q_orders.srq", "SELECT 1\r\n"));
  SetImportChoice(Path(u"in"), {u"w_main.srw", u"q_orders.srq"});
  m_guard->OnMessageBox(u"open in another painter", IDYES);
  PL_LibImportFiles(&m_painter, nullptr, m_app.c_str());
  qxsys::RemoveOpenPainter(painter);
  std::u16string comment;
  Load(m_app, u"w_main.srw", nullptr, &comment);
  EXPECT_EQ(u"old", comment);
  EXPECT_TRUE(Holds(m_app, u"q_orders.srq"));
  EXPECT_EQ((std::vector<std::u16string>{Export(u"q_orders.srq")}), EngineExports());
}

// Projects, pipelines and queries are stored as they are: nothing is compiled for them.
TEST_F(ImportFilesTest, ProjectsPipelinesAndQueriesAreStoredWithoutARebuild) {
  struct Case {
    const char* file;
    std::u16string source, compiled;
  } cases[] = {{"j_build.srj", u"j_build.srj", u"j_build.jjj"},
               {"p_copy.srp", u"p_copy.srp", u"p_copy.pip"},
               {"q_all.srq", u"q_all.srq", u"q_all.qry"}};
  std::vector<std::u16string> names;
  for (const Case& c : cases) {
    MakeFile(std::string("in/") + c.file, ExportText(c.file, "not orvalang at all\r\n"));
    names.push_back(c.source);
  }
  SetImportChoice(Path(u"in"), names);
  PL_LibImportFiles(&m_painter, nullptr, m_app.c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(u"not orvalang at all\r\n", LoadText(m_app, c.source));
  }
  EXPECT_EQ(nullptr, CmpGetErrorList(m_compiler));
  EXPECT_EQ(3u, EngineExports().size());
}

// A window that does not compile: its messages go to the output window and the run stops without a question.
TEST_F(ImportFilesTest, ACompileErrorIsPresentedAndStopsTheRun) {
  MakeFile("in/w_bad.srw",
           ExportText("w_bad.srw", "global type w_bad from window\r\nend type\r\nthis is not orvalang\r\n"));
  MakeFile("in/w_main.srw", kWindowFile);
  SetImportChoice(Path(u"in"), {u"w_bad.srw", u"w_main.srw"});
  PL_LibImportFiles(&m_painter, nullptr, m_app.c_str());
  EXPECT_TRUE(Holds(m_app, u"w_bad.srw")) << "the source stays for the developer to mend";
  EXPECT_FALSE(Holds(m_app, u"w_bad.win"));
  EXPECT_FALSE(Holds(m_app, u"w_main.srw"));
  bool shown = false;
  for (const std::u16string& tab : m_host->OutputTabs(u"Default"))
    for (const std::u16string& line : OutputLines(tab))
      shown = shown || line.find(u"this is not orvalang") != std::u16string::npos;
  EXPECT_TRUE(shown);
  EXPECT_TRUE(EngineExports().empty());
}

// Another process holds the library: the run says which library and why, and stops; nothing changed.
TEST_F(ImportFilesTest, ALibraryAnotherProcessHoldsIsNamedAndTheRunStops) {
  MakeFile("in/w_main.srw", kWindowFile);
  MakeFile("in/q_orders.srq", ExportText("q_orders.srq", "SELECT name FROM orders\r\n"));
  SetImportChoice(Path(u"in"), {u"w_main.srw", u"q_orders.srq"});
  int held[2], release[2];
  ASSERT_EQ(0, ::pipe(held));
  ASSERT_EQ(0, ::pipe(release));
  pid_t holder = ::fork();
  if (holder == 0) {
    HLIBRARY library = ShrLibraryOpen(nullptr, m_app.c_str(), SHR_LIBRARY_WRITE, 0);
    char byte = library && ShrLibraryBeginBatch(library) == 0 ? 1 : 0;
    (void)!::write(held[1], &byte, 1);
    (void)!::read(release[0], &byte, 1);  // until the parent lets go
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(1, ::read(held[0], &byte, 1));
  ASSERT_EQ(1, byte) << "the other process holds the library";
  m_guard->OnMessageBox(u"Nothing more can be imported into " + m_app + u": Another process keeps the library locked.",
                        IDOK);
  EXPECT_EQ(0, PL_LibImportFiles(&m_painter, nullptr, m_app.c_str()));
  (void)!::write(release[1], &byte, 1);
  ::waitpid(holder, nullptr, 0);
  EXPECT_FALSE(Holds(m_app, u"w_main.srw"));
  EXPECT_FALSE(Holds(m_app, u"q_orders.srq")) << "the run stopped at the first file";
  EXPECT_TRUE(EngineExports().empty());
  for (int fd : {held[0], held[1], release[0], release[1]}) ::close(fd);
}

// A process killed while it imports a new version of an object leaves the object whole: the old source with its
// old compiled entry, or the new source compiled. A scratch library a killed process left goes at the next run,
// one another run still holds stays.
TEST_F(ImportFilesTest, AnImportKilledHalfwayLeavesTheObjectOldOrNewAndNoScratchLibrary) {
  constexpr char kNewerFile[] =
      "$QXExportHeader$w_main.srw\r\nglobal type w_main from window\r\nstring title = \"newer\"\r\nend type\r\n";
  MakeFile("in/w_main.srw", kWindowFile);
  SetImportChoice(Path(u"in"), {u"w_main.srw"});
  ASSERT_EQ(1, PL_LibImportFiles(&m_painter, nullptr, m_app.c_str()));
  const Bytes oldSource = Load(m_app, u"w_main.srw");
  Bytes oldCompiled = Load(m_app, u"w_main.win");
  ASSERT_FALSE(oldCompiled.empty());
  MakeFile("in/w_main.srw", kNewerFile);
  std::mt19937 random(107);
  int halfNew = 0, old = 0, renewed = 0;
  for (int trial = 0; trial < 12; ++trial) {
    int started[2];
    ASSERT_EQ(0, ::pipe(started));
    pid_t child = ::fork();
    if (child == 0) {
      char byte = 1;
      (void)!::write(started[1], &byte, 1);
      PL_LibImportFiles(&m_painter, nullptr, m_app.c_str());
      ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(1, ::read(started[0], &byte, 1));
    ::close(started[0]);
    ::close(started[1]);
    // Killed as soon as the new source shows, when a half-new object would be there if the source were
    // committed before its compile; or at any moment.
    if (trial % 3 != 0) {
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (Load(m_app, u"w_main.srw") == oldSource && ::waitpid(child, nullptr, WNOHANG) == 0 &&
             std::chrono::steady_clock::now() < deadline) {
      }
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const Bytes source = Load(m_app, u"w_main.srw"), compiled = Load(m_app, u"w_main.win");
    // The old source goes with the old compiled entry; a new one with one compiled from it.
    if (source == oldSource) {
      ++old;
      if (compiled != oldCompiled) ++halfNew;
    } else {
      ++renewed;
      if (compiled == oldCompiled || compiled.empty()) ++halfNew;
    }
    if (source != oldSource) {
      // Back to the old version for the next trial.
      MakeFile("in/w_main.srw", kWindowFile);
      ASSERT_EQ(1, PL_LibImportFiles(&m_painter, nullptr, m_app.c_str()));
      ASSERT_EQ(oldSource, Load(m_app, u"w_main.srw"));
      oldCompiled = Load(m_app, u"w_main.win");
      MakeFile("in/w_main.srw", kNewerFile);
    }
  }
  EXPECT_EQ(0, halfNew) << old << " kills left the old object, " << renewed << " the new one";

  WCHAR folder[MAX_PATH] = {}, stale[MAX_PATH] = {};
  ASSERT_NE(0u, GetTempPathW(MAX_PATH, folder));
  ASSERT_NE(0u, GetTempFileNameW(folder, u"qxk", 0, stale));
  DeleteFileW(stale);
  const std::u16string left = std::u16string(stale) + u".qxl";
  ASSERT_EQ(0, ShrLibraryCreate(m_pool, left.c_str(), nullptr));
  qxlib::ScratchLibrary live;
  ASSERT_TRUE(live.Fill(m_pool, u"qxm", m_app.c_str(), {u"w_main.srw"}));
  PL_LibImportFiles(&m_painter, nullptr, m_app.c_str());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(left.c_str())) << "what a killed process left is gone";
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(live.Path().c_str())) << "one in use stays";
}

// A file read again into an object keeps nothing of its old binary entry and clears its source-control version.
TEST_F(ImportFilesTest, AnImportedObjectLosesItsOldVersionAndBinary) {
  Store(m_app, u"w_main.srw", kWindowSource, u"old", Bytes{1, 2, 3});
  ASSERT_EQ(0, ShrEntrySetSccVersion(m_pool, m_app.c_str(), u"w_main.srw", u"1.4"));
  MakeFile("in/w_main.srw", kWindowFile);
  SetImportChoice(Path(u"in"), {u"w_main.srw"});
  PL_LibImportFiles(&m_painter, nullptr, m_app.c_str());
  WCHAR version[MAX_PATH] = {};
  ShrEntryGetSccVersion(m_pool, m_app.c_str(), u"w_main.srw", version);
  EXPECT_EQ(u"", std::u16string(version));
  EXPECT_FALSE(Holds(m_app, u"w_main.bin"));
}

// The box lists the session's libraries; OK without a chosen library imports nothing and closes it.
TEST_F(ImportFilesTest, TheBoxWithoutAChoiceImportsNothing) {
  MakeFile("in/w_main.srw", kWindowFile);
  SetImportChoice(Path(u"in"), {u"w_main.srw"});
  std::vector<std::u16string> listed;
  m_guard->OnDialog(u"Import File Into Library Entry", [&](const automation::Modal& modal) {
    HWND list = automation::FindControl(modal.window, qxlib::kImportLibraryList);
    listed = testkit::ListBoxLines(list);
    EXPECT_EQ(0, SendMessageW(list, LB_GETCURSEL, 0, 0)) << "the first library is chosen";
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    automation::ClickButton(modal.window, u"OK");
  });
  EXPECT_EQ(1, RunDestinationBox());
  EXPECT_EQ(3u, listed.size());
  EXPECT_FALSE(Holds(m_app, u"w_main.srw"));
  EXPECT_FALSE(Holds(m_other, u"w_main.srw"));

  // A double click on a library is OK with that library.
  m_guard->OnDialog(u"Import File Into Library Entry", [&](const automation::Modal& modal) {
    HWND list = automation::FindControl(modal.window, qxlib::kImportLibraryList);
    auto lines = testkit::ListBoxLines(list);
    int row = static_cast<int>(std::find(lines.begin(), lines.end(), m_other) - lines.begin());
    EXPECT_TRUE(automation::DoubleClickRow(list, row));
  });
  EXPECT_EQ(1, RunDestinationBox());
  EXPECT_TRUE(Holds(m_other, u"w_main.srw"));
  EXPECT_FALSE(Holds(m_app, u"w_main.srw"));
}

// The painter's node of the library that the run touched lists what the run brought, once it has ended.
TEST_F(ImportFilesTest, TheTouchedLibraryIsListedAgainAfterTheRun) {
  HWND window = CreateWindowExW(0, u"static", u"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 400, nullptr, nullptr, nullptr,
                                nullptr);
  m_painter.scratchList = CreateWindowExW(0, u"listbox", u"", WS_CHILD | LBS_SORT | LBS_HASSTRINGS, 0, 0, 100, 100,
                                          window, nullptr, nullptr, nullptr);
  m_painter.nodeList = CreateWindowExW(0, u"listbox", u"", WS_CHILD | WS_VISIBLE | LBS_EXTENDEDSEL | LBS_OWNERDRAWFIXED,
                                       0, 0, 300, 300, window, nullptr, nullptr, nullptr);
  m_painter.dateFormat = const_cast<LPWSTR>(u"yyyy-mm-dd");
  m_painter.timeFormat = const_cast<LPWSTR>(u"hh:mm");
  for (LONG& include : m_painter.includeFlags) include = 1;
  LibEntryRecord* root = PL_UtilEntryAdd(m_context, nullptr, 5, m_app.c_str(), m_app.c_str(), u"", u"", u"", 0, u"");
  SendMessageW(m_painter.nodeList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(root));
  m_painter.rootNode = root;
  ASSERT_NE(0, PL_LibExpandNode(&m_painter, root));
  EXPECT_EQ(1, SendMessageW(m_painter.nodeList, LB_GETCOUNT, 0, 0)) << "an empty library";

  MakeFile("in/q_a.srq", ExportText("q_a.srq", "SELECT 1\r\n"));
  MakeFile("in/q_b.srq", ExportText("q_b.srq", "SELECT 2\r\n"));
  SetImportChoice(Path(u"in"), {u"q_a.srq", u"q_b.srq"});
  PL_LibImportFiles(&m_painter, nullptr, m_app.c_str());
  std::vector<std::u16string> rows;
  for (LRESULT row = 0; row < SendMessageW(m_painter.nodeList, LB_GETCOUNT, 0, 0); ++row) {
    auto* record = reinterpret_cast<LibEntryRecord*>(SendMessageW(m_painter.nodeList, LB_GETITEMDATA, row, 0));
    rows.emplace_back(record && record->name ? record->name : u"?");
  }
  auto listed = [&rows](std::u16string_view object) {
    return std::count_if(rows.begin(), rows.end(), [object](const std::u16string& row) { return row.starts_with(object); });
  };
  EXPECT_GT(listed(u"q_a."), 0) << "the first file's entries";
  EXPECT_GT(listed(u"q_b."), 0) << "the second file's entries";
  EXPECT_EQ(1, std::count(rows.begin(), rows.end(), m_app)) << "the node once";
  EXPECT_EQ(nullptr, m_painter.touchedLibraries) << "the run's set goes with it";
  PL_UtilFreeEntryTree(m_painter.nodeList, m_context, root, 0);
  DestroyWindow(window);
}

// The box's Help and Cancel.
TEST_F(ImportFilesTest, TheBoxOffersHelpAndCancel) {
  qxsys::TakeIdeEvents();
  m_guard->OnDialog(u"Import File Into Library Entry", [](const automation::Modal& modal) {
    automation::ClickButton(modal.window, u"Help");
    automation::ClickButton(modal.window, u"Cancel");
  });
  EXPECT_EQ(2, RunDestinationBox());
  std::vector<UINT> helps;
  for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents())
    if (event.call == "SysShowDialogHelp") helps.push_back(event.message);
  EXPECT_EQ(std::vector<UINT>{qxlib::kImportBoxHelpTopic}, helps);
}

}  // namespace

namespace {

// What the painter and the IDE find in the module by name.
TEST(ExportImportExports, TheModuleExportsTheExportAndImportEntries) {
  HMODULE module = LoadLibraryW(u"QXLIB190.dll");
  ASSERT_NE(nullptr, module);
  for (const char* name : {"ExportEntryWithDialog", "PL_DlgExpBoxProc", "PL_GetResourceNameSubProc2", "PL_DlgImpBoxProc",
                           "PL_DlgImpBoxProc2", "PL_LibImportFiles", "PL_ImportExtension", "PL_ImportExtensionHookProc",
                           "PL_DlgRegenGT"})
    EXPECT_NE(nullptr, reinterpret_cast<void*>(GetProcAddress(module, name))) << name;
  FreeLibrary(module);
}

}  // namespace

// Damaged export files and broken sources over working objects: the library keeps the object as it was, entry
// for entry, and the user is told why.
namespace {

constexpr char16_t kOrdersSource[] =
    u"forward\r\n"
    u"global type w_orders from window\r\n"
    u"end type\r\n"
    u"type lb_orders from listbox within w_orders\r\n"
    u"end type\r\n"
    u"end forward\r\n"
    u"\r\n"
    u"global type w_orders from window\r\n"
    u"string title = \"Open orders\"\r\n"
    u"lb_orders lb_orders\r\n"
    u"end type\r\n"
    u"global w_orders w_orders\r\n"
    u"\r\n"
    u"type variables\r\n"
    u"private long il_orders\r\n"
    u"end variables\r\n"
    u"\r\n"
    u"forward prototypes\r\n"
    u"public function long of_show (long al_customer)\r\n"
    u"end prototypes\r\n"
    u"\r\n"
    u"public function long of_show (long al_customer)\r\n"
    u"il_orders = al_customer\r\n"
    u"return il_orders\r\n"
    u"end function\r\n"
    u"\r\n"
    u"on w_orders.create\r\n"
    u"this.lb_orders = create lb_orders\r\n"
    u"end on\r\n"
    u"\r\n"
    u"on w_orders.destroy\r\n"
    u"destroy(this.lb_orders)\r\n"
    u"end on\r\n"
    u"\r\n"
    u"type lb_orders from listbox within w_orders\r\n"
    u"integer x = 10\r\n"
    u"end type\r\n";

constexpr size_t kBinaryBytes = 10001;

Bytes Sequence(size_t count) {
  Bytes bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(i * 13 + 5);
  return bytes;
}

// Every entry of a library: name, comment, time, and data.
struct EntryState {
  std::u16string name, comment;
  LONG time = 0;
  Bytes data;
  bool operator==(const EntryState&) const = default;
};
void PrintTo(const EntryState& entry, std::ostream* out) {
  *out << text::ToUtf8(entry.name) << " \"" << text::ToUtf8(entry.comment) << "\" " << entry.time << " "
       << entry.data.size() << " bytes";
}

class ImportDamagedFilesTest : public ExportImportTest {
 protected:
  std::vector<EntryState> Snapshot(const std::u16string& library) {
    std::vector<EntryState> entries;
    HLIBRARY handle = ShrLibraryOpen(m_pool, library.c_str(), SHR_LIBRARY_READ, 0);
    EXPECT_NE(nullptr, handle);
    ShrLibraryListEntriesEx(
        handle, u"^.*$",
        [](const ShrEntryListRecordEx* record, void* context) {
          static_cast<std::vector<EntryState>*>(context)->push_back(
              {record->name, record->comment, record->modifiedTime, {}});
          return 1;
        },
        &entries);
    ShrLibraryClose(handle);
    for (EntryState& entry : entries) entry.data = Load(library, entry.name);
    return entries;
  }

  // w_orders stored with a comment and a binary entry, and compiled.
  void StoreOrders() {
    Store(m_app, u"w_orders.srw", kOrdersSource, u"The open orders", Sequence(kBinaryBytes));
    ASSERT_EQ(1, VmRegenerateEntry(m_session, m_app.c_str(), u"w_orders.win"));
  }

  // The export file of w_orders in the encoding, as bytes.
  std::string ExportOrders(DWORD encoding) {
    SetCurrentEntry(m_app, u"w_orders.win");
    qxlib::ExportEncodingWord() = encoding;
    std::u16string path = Path(u"out\\w_orders.srw");
    EXPECT_EQ(qxlib::kExportWritten, qxlib::WriteExportFile(&m_painter, path.c_str(), TRUE));
    qxlib::ExportEncodingWord() = 0;
    return HostContents("out/w_orders.srw");
  }

  // How many lines of the output window hold the text.
  size_t OutputShows(std::u16string_view text) {
    size_t count = 0;
    for (const std::u16string& tab : m_host->OutputTabs(u"Default"))
      for (const std::u16string& line : OutputLines(tab))
        if (line.find(text) != std::u16string::npos) ++count;
    return count;
  }
};

// Each damaged file, imported over a compiled window with a 10,001-byte binary, leaves every entry of the
// library as it was and tells the user: the import question for a file that does not read whole, the
// compiler's message for a source that does not compile.
TEST_F(ImportDamagedFilesTest, DamagedFileLeavesTheObjectAsItWas) {
  StoreOrders();
  std::string utf8 = ExportOrders(SHR_ENCODING_UTF8);
  std::string utf16 = ExportOrders(SHR_ENCODING_UNICODE_LE);
  size_t marker = utf8.find("Start of Orvanta Binary Data Section");
  ASSERT_NE(std::string::npos, marker);
  size_t thirdLine = utf8.find("\r\n00", utf8.find("\r\n00", utf8.find("\r\n00", marker) + 1) + 1);
  ASSERT_NE(std::string::npos, thirdLine);
  std::string badHex = utf8;
  badHex.replace(thirdLine + 10, 2, "ZZ");
  std::string garbage = "$QXExportHeader$w_orders.srw\r\n";
  for (int i = 0; i < 2000; ++i) garbage += static_cast<char>((i * 7919 + 13) % 251 + 1);

  enum class Shown { kQuestion, kCompileError };
  struct Case {
    const char* name;
    std::string file;
    Shown shown;
  };
  const Case kCases[] = {
      {"cut source", utf8.substr(0, utf8.find("il_orders = al_customer") + 12), Shown::kCompileError},
      {"cut binary", utf8.substr(0, utf8.size() - 3000), Shown::kQuestion},
      {"odd byte", utf16.substr(0, utf16.size() - 1001), Shown::kQuestion},
      {"bad hex", badHex, Shown::kQuestion},
      {"garbage body", garbage, Shown::kCompileError},
      {"header only", "$QXExportHeader$w_orders.srw\r\n", Shown::kCompileError},
  };
  const std::vector<EntryState> before = Snapshot(m_app);
  ASSERT_EQ(3u, before.size());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    MakeFile("in/w_orders.srw", c.file);
    SetImportChoice(Path(u"in"), {u"w_orders.srw"});
    bool asked = false;
    if (c.shown == Shown::kQuestion)
      m_guard->On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& modal) {
        asked = modal.text.find(u"Import failed.") != std::u16string::npos;
        automation::ClickButton(modal.window, u"No");
      });
    size_t shownBefore = OutputShows(u"w_orders.win");
    PL_LibImportFiles(&m_painter, nullptr, m_app.c_str());
    EXPECT_EQ(before, Snapshot(m_app));
    EXPECT_NE(0xFFFF, VmLookupClass(m_session, m_app.c_str(), u"w_orders.win")) << "the class stays known";
    if (c.shown == Shown::kQuestion)
      EXPECT_TRUE(asked);
    else
      EXPECT_LT(shownBefore, OutputShows(u"w_orders.win")) << "the compiler's message is shown";
    EXPECT_TRUE(EngineExports().empty());
  }
}

// The line after the binary marker gives the byte count; a count changed, cut or spelled wrong, or data that
// does not hold exactly that many bytes, must fail the read instead of storing a shorter or longer binary.
TEST_F(ImportDamagedFilesTest, ADamagedSizeLineLeavesTheObjectAsItWas) {
  StoreOrders();
  const std::string file = ExportOrders(SHR_ENCODING_UTF8);
  const std::string kSizeLine = "10001 bytes\r\n";
  const size_t size = file.find("Data Section : Do NOT Edit\r\n" + kSizeLine);
  ASSERT_NE(std::string::npos, size);
  const size_t sizeAt = file.find(kSizeLine, size);
  const size_t lastLine = file.rfind("\r\n00", file.size() - 3) + 2;
  auto withSizeLine = [&](std::string line) { return file.substr(0, sizeAt) + line + file.substr(sizeAt + kSizeLine.size()); };

  struct Case {
    const char* name;
    std::string file;
  };
  const Case kCases[] = {
      {"a letter for a digit", withSizeLine("10O01 bytes\r\n")},
      {"a smaller count", withSizeLine("00001 bytes\r\n")},
      {"a count inside the data", withSizeLine("9001 bytes\r\n")},
      {"a larger count", withSizeLine("20001 bytes\r\n")},
      {"a letter in the word", withSizeLine("10001 bytez\r\n")},
      {"cut after 1 character", file.substr(0, sizeAt + 1)},
      {"cut after 3 characters", file.substr(0, sizeAt + 3)},
      {"cut after 5 characters", file.substr(0, sizeAt + 5)},
      {"cut after 7 characters", file.substr(0, sizeAt + 7)},
      {"ending at the marker line", file.substr(0, sizeAt)},
      {"ending with the marker", file.substr(0, sizeAt - 2)},
      {"data longer than the count", file + "000102030405060708\r\n"},
      {"data shorter than the count", file.substr(0, lastLine)},
  };
  const std::vector<EntryState> before = Snapshot(m_app);
  bool asked = false;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    MakeFile("in/w_orders.srw", c.file);
    SetImportChoice(Path(u"in"), {u"w_orders.srw"});
    asked = false;
    m_guard->On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& modal) {
      asked = modal.text.find(u"Import failed.") != std::u16string::npos;
      automation::ClickButton(modal.window, u"No");
    });
    PL_LibImportFiles(&m_painter, nullptr, m_app.c_str());
    EXPECT_EQ(before, Snapshot(m_app));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(EngineExports().empty());
  }
}

// A window's export file whose header names another kind would add a second object of the window's name beside
// it, the two sharing one binary entry: the import asks instead, and the library stays as it was.
TEST_F(ImportDamagedFilesTest, AHeaderOfAnotherKindThanItsFileIsNotImported) {
  StoreOrders();
  std::string file = ExportOrders(SHR_ENCODING_UTF8);
  const size_t header = file.find("w_orders.srw\r\n");
  ASSERT_NE(std::string::npos, header);
  const std::vector<EntryState> before = Snapshot(m_app);
  for (const char* kind : {"sru", "srf", "SRM"}) {
    SCOPED_TRACE(kind);
    file.replace(header + 9, 3, kind);
    MakeFile("in/w_orders.srw", file);
    SetImportChoice(Path(u"in"), {u"w_orders.srw"});
    std::u16string asked;
    m_guard->On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& modal) {
      asked = modal.text;
      automation::ClickButton(modal.window, u"No");
    });
    PL_LibImportFiles(&m_painter, nullptr, m_app.c_str());
    EXPECT_EQ(before, Snapshot(m_app));
    EXPECT_NE(std::u16string::npos, asked.find(u"Import failed.")) << text::ToUtf8(asked);
    EXPECT_TRUE(EngineExports().empty());
  }
}

// A user object whose new source does not compile stays listed and known with its old source, and the
// compiler's error line is in the output window.
TEST_F(ImportDamagedFilesTest, BrokenSourceOverAGoodClassKeepsTheClass) {
  const std::u16string good = u"global type u_customer from userobject\r\ninteger width = 200\r\nend type\r\n";
  Store(m_app, u"u_customer.sru", good, u"Customers");
  ASSERT_EQ(1, VmRegenerateEntry(m_session, m_app.c_str(), u"u_customer.udo"));
  const std::vector<EntryState> before = Snapshot(m_app);
  MakeFile("in/u_customer.sru", "$QXExportHeader$u_customer.sru\r\nglobal type u_customer from userobject\r\n"
                                "integer width = 200\r\nthis is not orvalang\r\nend type\r\n");
  SetImportChoice(Path(u"in"), {u"u_customer.sru"});
  PL_LibImportFiles(&m_painter, nullptr, m_app.c_str());
  EXPECT_EQ(before, Snapshot(m_app));
  EXPECT_EQ(good, LoadText(m_app, u"u_customer.sru"));
  VmResetSession(m_session);
  EXPECT_NE(0xFFFF, VmLookupClass(m_session, m_app.c_str(), u"u_customer.udo"));
  EXPECT_LT(0u, OutputShows(m_app + u"(u_customer.udo) line 3: unexpected"));
}

}  // namespace
