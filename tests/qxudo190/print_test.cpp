// Printing library objects and library directories from the painter: what comes out of the printer.
#include <qxsys190.h>
#include <qxudo190.h>
#include <qxvm190.h>

#include <functional>
#include <map>

#include "testkit/printed_jobs.h"
#include "testkit/testkit.h"

namespace {

// The source carries forms whose printed description differs from the text. of_count and of_reset
// stand both in the prototypes and as bodies, yet each is listed once under Functions. The initial
// value of il_count is not printed with the variable, is_names gains the word public, and the line
// "cb_ok cb_ok" comes out as a control instead of a property. The first test spells out the whole
// result, so a change here must be made there too.
constexpr std::u16string_view kMainWindow =
    u"global type w_main from window\r\n"
    u"string title = \"Orders\"\r\n"
    u"cb_ok cb_ok\r\n"
    u"event ue_refresh (long al_row)\r\n"
    u"end type\r\n"
    u"type cb_ok from pushbutton within w_main\r\n"
    u"end type\r\n"
    u"type variables\r\n"
    u"protected long il_count = 0\r\n"
    u"privatewrite string is_names[]\r\n"
    u"end variables\r\n"
    u"shared variables\r\n"
    u"integer si_open\r\n"
    u"end variables\r\n"
    u"forward prototypes\r\n"
    u"public function long of_count (readonly string as_table, ref long al_rows[], ...)\r\n"
    u"private subroutine of_reset ()\r\n"
    u"end prototypes\r\n"
    u"on w_main.open\r\n"
    u"il_count = 0\r\n"
    u"end on\r\n"
    u"public function long of_count (readonly string as_table, ref long al_rows[], ...)\r\n"
    u"return il_count\r\n"
    u"end function\r\n"
    u"private subroutine of_reset ()\r\n"
    u"il_count = 0\r\n"
    u"end subroutine\r\n";

// The window inherits from w_main and declares only one function, so its description shows that
// inherited members stay out: no title, no cb_ok, no variables. The throws list has a blank after
// the comma, which the Functions section prints as "error,transaction" while the Scripts section
// keeps it as written.
constexpr std::u16string_view kOrdersWindow =
    u"global type w_orders from w_main\r\n"
    u"end type\r\n"
    u"public function decimal of_total () throws error, transaction\r\n"
    u"return 0\r\n"
    u"end function\r\n";

// Nothing is declared here beyond the ancestor, so the description ends after its Ancestor line
// and no empty section headings follow.
constexpr std::u16string_view kFileMenu =
    u"global type m_file from menu\r\n"
    u"end type\r\n";

// Gives each test a fresh library of two windows and a menu, compiled through a session whose
// library list holds just that library. Tests build a print list with PrintList, hand it to
// UdoPrintObject together with m_context, and compare the text that testkit::PrintedJobs returns.
// The lists, their records and the option blocks all come from m_pool; the tests free none of them
// one by one.
class PrintTest : public testkit::DriveSandbox {
 protected:
  // The order matters: the pool and the library must exist before the session that takes both, and
  // the session must be in m_context before Import, which compiles through it.
  void SetUp() override {
    DriveSandbox::SetUp();
    m_pool = ShrHeapCreate(0);
    m_library = Path(u"app.qxl");
    ASSERT_EQ(0, ShrLibraryCreate(nullptr, m_library.c_str(), u"The order application"));
    LPCWSTR list[] = {m_library.c_str()};
    m_context.vm = VmOpenSession(nullptr, 0, list, 1, m_pool, 0, nullptr, nullptr);
    ASSERT_NE(nullptr, m_context.vm);
    m_context.pool = m_pool;
    // The ancestor goes in before its descendant: w_orders is declared from w_main and is compiled
    // as soon as it is imported.
    Import(u"w_main.srw", kMainWindow, u"The main window");
    Import(u"w_orders.srw", kOrdersWindow, u"");
    Import(u"m_file.srm", kFileMenu, u"File menu");
  }
  // The window goes first, if Frame made one and the test has not destroyed it itself. The base
  // class was set up first and is torn down last.
  void TearDown() override {
    if (m_owner) DestroyWindow(m_owner);
    ShrHeapDestroy(m_pool);
    DriveSandbox::TearDown();
  }
  // Writes an object's source into the library and compiles it there.
  void Import(const std::u16string& name, std::u16string_view source, const char16_t* comment) {
    // An ASSERT that fails in here ends only this helper, as it does in any void function under
    // GoogleTest, so the calling test goes on without the entry.
    HLIBRARY library = ShrLibraryOpen(nullptr, m_library.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    ASSERT_EQ(0, ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, comment));
    // The size is in bytes and leaves out a terminator: a source of 100 characters is written as
    // 200 bytes. The write reports the same number back when all of it went in.
    auto bytes = static_cast<DWORD>(source.size() * sizeof(char16_t));
    ASSERT_EQ(static_cast<int>(bytes), ShrEntryWrite(library, source.data(), bytes));
    ASSERT_EQ(0, ShrEntryClose(library));
    ShrLibraryClose(library);
    // The compile step gets the library by path and not by handle, so the entry and the library
    // are closed before it starts.
    ASSERT_EQ(1, VmImportEntry(m_context.vm, m_library.c_str(), name.c_str(), 0)) << text::ToUtf8(name);
  }
  // The painter's print list: {library, entry in export form} records from its pool.
  ShrList* PrintList(std::initializer_list<std::pair<std::u16string, const char16_t*>> entries) {
    // Each record and both of its strings are placed in the pool. The strings have to be copied
    // because the pairs passed in are temporaries, gone by the time a test uses the returned list
    // in a later statement.
    ShrList* list = ShrListCreate(m_pool, 0);
    for (const auto& [library, name] : entries) {
      auto* item = static_cast<UdoPrintItem*>(ShrHeapAlloc(m_pool, sizeof(UdoPrintItem), 0));
      item->library = ShrHeapStrDup(m_pool, library.c_str(), 0);
      item->name = ShrHeapStrDup(m_pool, name, 0);
      ShrListAppend(list, item);
    }
    return list;
  }
  // The text of this window becomes the title of the job, which is why jobs printed with it start
  // with "Title: Orvanta" and jobs printed with a null window have an empty title. The handle is
  // kept in m_owner for TearDown, which holds just one, so a test should call this once.
  HWND Frame() {
    m_owner = CreateWindowExW(0, u"Static", u"Orvanta", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    return m_owner;
  }
  // The lines the IDE's entry listing writes for the library.
  std::vector<std::string> ListingLines() const {
    // The list box is never shown; it only collects the lines that ShrCollectEntry adds for each
    // entry. It is a child of the desktop window, so no frame is needed, and it must live until
    // its lines have been copied out.
    HWND list = CreateWindowExW(0, u"listbox", u"", WS_CHILD, 0, 0, 0, 0, GetDesktopWindow(), nullptr, nullptr,
                                nullptr);
    WCHAR date[32], time[32];
    ShrFormatDateTime(u"[SHORTDATE]", date, 32);
    ShrFormatDateTime(u"[TIME]", time, 32);
    // The context points to the two local buffers and the list box, so all three have to outlast
    // the enumeration below.
    EntryListContext listing{date, time, list};
    HLIBRARY library = ShrLibraryOpen(nullptr, m_library.c_str(), SHR_LIBRARY_READ, 0);
    // The pattern matches any name, so sources and compiled entries are both listed.
    ShrLibraryListEntriesEx(library, u"^.*$", ShrCollectEntry, &listing);
    ShrLibraryClose(library);
    std::vector<std::string> lines;
    for (const auto& line : testkit::ListBoxLines(list)) lines.push_back(text::ToUtf8(line));
    DestroyWindow(list);
    return lines;
  }
  // Windows keeps the user's default printer in the Device value of this key. Overwriting it
  // leaves the print calls without a printer to open, so a test must do this after everything that
  // is meant to print.
  static void RemovePrinter() {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows",
                                             0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    // The size counts bytes and includes the terminating null, which is one two-byte character.
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(key, u"Device", 0, REG_SZ, reinterpret_cast<const BYTE*>(u""), 2));
    RegCloseKey(key);
  }

  ShrPool* m_pool = nullptr;
  std::u16string m_library;
  // Starts out zeroed, so printOptions is null and the profile decides what is printed until a
  // test allocates a block.
  IdeContext m_context{};
  HWND m_owner = nullptr;
};

TEST_F(PrintTest, ObjectsPrintTheirEntryAncestorAndTheMembersTheyDeclare) {
  std::string library = text::ToUtf8(m_library);
  ShrList* list = PrintList({{m_library, u"w_main.srw"}, {m_library, u"w_orders.srw"}, {m_library, u"m_file.srm"}});
  // The result is the number of objects printed, not of jobs or copies. All three objects share
  // one job, parted by blank lines, and the two copies show only in the heading.
  EXPECT_EQ(3, UdoPrintObject(&m_context, Frame(), list, 2));
  // The vector has a single element, so the comparison also proves that exactly one job was
  // opened. Under Events, open appears although the type block declares only ue_refresh: it comes
  // from the "on w_main.open" script.
  EXPECT_EQ(std::vector<std::string>{
                "Title: Orvanta\nPrinter: Orvanta Text Printer\nCopies: 2\n\n"
                "Object: w_main\nKind: Window\nLibrary: " + library + "\nComment: The main window\nAncestor: window\n"
                "Properties:\n    string title = \"Orders\"\n"
                "Instance variables:\n    protected long il_count\n    public privatewrite string is_names[]\n"
                "Shared variables:\n    integer si_open\n"
                "Events:\n    event open ()\n    event ue_refresh (long al_row)\n"
                "Functions:\n    public function long of_count (readonly string as_table, ref long al_rows[], ...)\n"
                "    private subroutine of_reset ()\n"
                "Controls:\n    cb_ok (pushbutton)\n"
                "Scripts:\n    on w_main.open\n    il_count = 0\n    end on\n"
                "    public function long of_count (readonly string as_table, ref long al_rows[], ...)\n"
                "    return il_count\n    end function\n"
                "    private subroutine of_reset ()\n    il_count = 0\n    end subroutine\n"
                "\n"
                "Object: w_orders\nKind: Window\nLibrary: " + library + "\nComment: \nAncestor: w_main\n"
                "Functions:\n    public function decimal of_total () throws error,transaction\n"
                "Scripts:\n    public function decimal of_total () throws error, transaction\n    return 0\n"
                "    end function\n"
                "\n"
                "Object: m_file\nKind: Menu\nLibrary: " + library + "\nComment: File menu\nAncestor: menu\n"},
            testkit::PrintedJobs());
}

// The choices of "Print Options" decide what an object's description holds: those of the dialog's block while
// the context holds it, else those kept in the profile.
TEST_F(PrintTest, ThePrintOptionsChooseWhatIsPrinted) {
  // One word for each choice, found by its index: 1 prints the part and 0 leaves it out. The block
  // belongs to the pool, so the test can later drop the pointer without freeing it.
  m_context.printOptions = static_cast<LONG*>(ShrHeapAlloc(m_pool, 11 * sizeof(LONG), 0));
  struct Case {
    const char* name;
    int cleared;  // the word of the block cleared; -1 for none
    std::vector<std::string> present, absent;
  };
  // Each round looks for text that must stay as well as text that must go, so an empty description
  // could not pass. "il_count = 0" can serve as a sign of the scripts because the Instance
  // variables section prints il_count without its initial value.
  const Case kCases[] = {
      {"everything",
       -1,
       {"Properties:\n    string title = \"Orders\"\n", "Controls:\n    cb_ok (pushbutton)\n",
        "Scripts:\n    on w_main.open\n"},
       {}},
      {"no controls", 5, {"Scripts:\n"}, {"Controls:", "cb_ok (pushbutton)"}},
      {"no window scripts", 9, {"Controls:\n    cb_ok (pushbutton)\n"}, {"Scripts:", "il_count = 0"}},
      {"no properties", 4, {"Controls:\n"}, {"Properties:", "string title"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // All 11 words are written again each round, so nothing carries over from the round before.
    // With cleared at -1 no index matches and every word becomes 1.
    for (int i = 0; i < 11; ++i) m_context.printOptions[i] = i == c.cleared ? 0 : 1;
    ASSERT_EQ(1, UdoPrintObject(&m_context, nullptr, PrintList({{m_library, u"w_main.srw"}}), 1));
    // The jobs of the whole test are returned, oldest first, so the one just printed is the last.
    // The check for an empty vector must come before back(), which is undefined without an
    // element.
    std::vector<std::string> jobs = testkit::PrintedJobs();
    ASSERT_FALSE(jobs.empty());
    for (const auto& text : c.present) EXPECT_NE(std::string::npos, jobs.back().find(text)) << jobs.back();
    for (const auto& text : c.absent) EXPECT_EQ(std::string::npos, jobs.back().find(text)) << jobs.back();
  }
  // Control attributes and scripts come under each control.
  Import(u"w_title.srw",
         u"global type w_title from window\r\nstring title = \"T\"\r\ncb_go cb_go\r\nend type\r\n"
         u"type cb_go from pushbutton within w_title\r\nstring text = \"Go\"\r\ninteger x = 40\r\nlong clicks\r\n"
         u"end type\r\n"
         u"on cb_go.clicked\r\nclose(parent)\r\nend on\r\n",
         u"");
  for (int i = 0; i < 11; ++i) m_context.printOptions[i] = 1;
  ASSERT_EQ(1, UdoPrintObject(&m_context, nullptr, PrintList({{m_library, u"w_title.srw"}}), 1));
  // What belongs to a control is indented below its name: section headings by 8 blanks, their
  // lines by 12. "long clicks" has no value and is still printed as a property.
  EXPECT_NE(std::string::npos, testkit::PrintedJobs().back().find(
                                   "Properties:\n    string title = \"T\"\n"
                                   "Controls:\n    cb_go (pushbutton)\n        Properties:\n"
                                   "            string text = \"Go\"\n            integer x = 40\n            long clicks\n"
                                   "        Scripts:\n            on cb_go.clicked\n            close(parent)\n"
                                   "            end on\n"))
      << testkit::PrintedJobs().back();
  // Words 6 and 7 are cleared together while word 5 stays set, so the control keeps its name line
  // but loses both its properties and its scripts.
  m_context.printOptions[6] = m_context.printOptions[7] = 0;
  ASSERT_EQ(1, UdoPrintObject(&m_context, nullptr, PrintList({{m_library, u"w_title.srw"}}), 1));
  const std::string bare = testkit::PrintedJobs().back();
  EXPECT_NE(std::string::npos, bare.find("Controls:\n    cb_go (pushbutton)\n")) << bare;
  EXPECT_EQ(std::string::npos, bare.find("long clicks")) << bare;
  EXPECT_EQ(std::string::npos, bare.find("string text = \"Go\"")) << bare;
  EXPECT_EQ(std::string::npos, bare.find("close(parent)")) << bare;

  // An application: the objects it uses and its scripts, each by its own choice.
  Import(u"a_app.sra",
         u"global type a_app from application\r\nend type\r\ntype variables\r\nw_orders iw_orders\r\n"
         u"end variables\r\non a_app.open\r\nopen(iw_orders)\r\nend on\r\n",
         u"");
  // The script of a_app opens the variable iw_orders and never names the window, so w_orders can
  // only be found through the declared type of that variable.
  const std::string used = "Objects used:\n    w_orders (" + text::ToUtf8(m_library) + ")\n";
  const std::string opened = "Scripts:\n    on a_app.open\n    open(iw_orders)\n    end on\n";
  // With -1 both sections are printed. With 0 the objects used go and the scripts stay, and with 1
  // it is the other way round; the two comparisons below cover all three rounds.
  for (int cleared : {-1, 0, 1}) {
    SCOPED_TRACE(cleared);
    for (int i = 0; i < 11; ++i) m_context.printOptions[i] = i == cleared ? 0 : 1;
    ASSERT_EQ(1, UdoPrintObject(&m_context, nullptr, PrintList({{m_library, u"a_app.sra"}}), 1));
    const std::string job = testkit::PrintedJobs().back();
    EXPECT_EQ(cleared != 0, job.find(used) != std::string::npos) << job;
    EXPECT_EQ(cleared != 1, job.find(opened) != std::string::npos) << job;
  }

  // Without the block, the profile decides.
  m_context.printOptions = nullptr;
  // Only this one key is written. Controls are therefore missing from the job while Scripts, for
  // which the test writes no key, are still printed.
  ASSERT_TRUE(SysWriteProfileString(nullptr, u"Library", u"WindowObjects", u"0"));
  ASSERT_EQ(1, UdoPrintObject(&m_context, nullptr, PrintList({{m_library, u"w_main.srw"}}), 1));
  EXPECT_EQ(std::string::npos, testkit::PrintedJobs().back().find("Controls:")) << testkit::PrintedJobs().back();
  EXPECT_NE(std::string::npos, testkit::PrintedJobs().back().find("Scripts:")) << testkit::PrintedJobs().back();
}

// A menu prints its items as items, each with the text and values its source sets, the items nested in it and
// their scripts; Menu Attributes and Menu Scripts leave out what they name.
TEST_F(PrintTest, AMenuPrintsItsItemsWithTheirTextsNestedItemsAndScripts) {
  // The nesting runs two levels deep: m_open is within m_file, which is within m_main. The library
  // also holds a menu object called m_file from SetUp, but the item is described by its own type
  // block, with the text "&File" and the ancestor menu.
  Import(u"m_main.srm",
         u"global type m_main from menu\r\nm_file m_file\r\nend type\r\n"
         u"type m_file from menu within m_main\r\nstring text = \"&File\"\r\nm_open m_open\r\nend type\r\n"
         u"type m_open from menu within m_file\r\nstring text = \"&Open...\"\r\n"
         u"string microhelp = \"Opens the open orders\"\r\nend type\r\n"
         u"on m_open.clicked\r\nOpen(w_orders)\r\nend on\r\n",
         u"");
  m_context.printOptions = static_cast<LONG*>(ShrHeapAlloc(m_pool, 11 * sizeof(LONG), 0));
  for (int i = 0; i < 11; ++i) m_context.printOptions[i] = 1;
  ASSERT_EQ(1, UdoPrintObject(&m_context, nullptr, PrintList({{m_library, u"m_main.srm"}}), 1));
  const std::string whole = testkit::PrintedJobs().back();
  // Each level adds 8 blanks: m_file stands at 4 and its properties at 12, m_open at 12 and its
  // properties at 20.
  EXPECT_NE(std::string::npos,
            whole.find("Ancestor: menu\n"
                       "Items:\n    m_file (menu)\n        Properties:\n            string text = \"&File\"\n"
                       "        Items:\n            m_open (menu)\n                Properties:\n"
                       "                    string text = \"&Open...\"\n"
                       "                    string microhelp = \"Opens the open orders\"\n"
                       "                Scripts:\n                    on m_open.clicked\n"
                       "                    Open(w_orders)\n                    end on\n"))
      << whole;
  EXPECT_EQ(std::string::npos, whole.find("m_file m_file")) << "an item is no property:\n" << whole;
  struct Case {
    const char* name;
    int cleared;
    const char* gone;
  };
  for (const Case& c : {Case{"no menu attributes", 2, "string text = \"&File\""},
                        Case{"no menu scripts", 3, "Open(w_orders)"}}) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 11; ++i) m_context.printOptions[i] = i == c.cleared ? 0 : 1;
    ASSERT_EQ(1, UdoPrintObject(&m_context, nullptr, PrintList({{m_library, u"m_main.srm"}}), 1));
    const std::string job = testkit::PrintedJobs().back();
    EXPECT_EQ(std::string::npos, job.find(c.gone)) << job;
    // The nested item must still be named, which shows that clearing either word removes details
    // and not the item.
    EXPECT_NE(std::string::npos, job.find("m_open (menu)")) << job;
  }
}

// The objects an application uses are also those its scripts name by themselves, as the sample's application
// opens its window; Explosion leaves them out.
TEST_F(PrintTest, AnApplicationUsesTheObjectsItsScriptsName) {
  // The variable ll_w_main contains the name of a window that really is in the library. Only whole
  // names may count as a use, so w_orders is expected under Objects used and w_main is not.
  Import(u"orvdemo.sra",
         u"global type orvdemo from application\r\nstring appname = \"orvdemo\"\r\nend type\r\n"
         u"on orvdemo.open\r\nlong ll_w_main = 0\r\nOpen(w_orders)\r\nend on\r\n",
         u"");
  m_context.printOptions = static_cast<LONG*>(ShrHeapAlloc(m_pool, 11 * sizeof(LONG), 0));
  const std::string used = "Objects used:\n    w_orders (" + text::ToUtf8(m_library) + ")\n";
  for (int cleared : {-1, 0}) {
    SCOPED_TRACE(cleared);
    for (int i = 0; i < 11; ++i) m_context.printOptions[i] = i == cleared ? 0 : 1;
    ASSERT_EQ(1, UdoPrintObject(&m_context, nullptr, PrintList({{m_library, u"orvdemo.sra"}}), 1));
    const std::string job = testkit::PrintedJobs().back();
    EXPECT_EQ(cleared != 0, job.find(used) != std::string::npos) << job;
    // An object used is printed as its name followed by its library in parentheses. The script
    // line "long ll_w_main = 0" has no parenthesis after the name, so it cannot trigger this check
    // by mistake.
    EXPECT_EQ(std::string::npos, job.find("w_main (")) << "a variable is no object:\n" << job;
    EXPECT_NE(std::string::npos, job.find("Properties:\n    string appname = \"orvdemo\"\n")) << job;
  }
}

TEST_F(PrintTest, ObjectsTheLibraryDoesNotHoldArePassedOver) {
  // Three of the four records fail in different ways: an object that was never imported, a library
  // the test never created, and an existing object name with another extension. The good record
  // stands between them, so a miss must not end the run.
  ShrList* list = PrintList({{m_library, u"w_none.srw"}, {Path(u"other.qxl"), u"w_main.srw"},
                             {m_library, u"m_file.srm"}, {m_library, u"m_file.txt"}});
  EXPECT_EQ(1, UdoPrintObject(&m_context, nullptr, list, 1));
  std::vector<std::string> jobs = testkit::PrintedJobs();
  ASSERT_EQ(1u, jobs.size());
  // A position of 0 means the job starts with this text, so m_file is the first object printed and
  // nothing was written for the two records before it.
  EXPECT_EQ(0u, jobs[0].find("Title: \nPrinter: Orvanta Text Printer\nCopies: 1\n\nObject: m_file\n"));
  EXPECT_EQ(std::string::npos, jobs[0].find("w_main"));
  EXPECT_EQ(0, UdoPrintObject(&m_context, nullptr, PrintList({{m_library, u"w_none.srw"}}), 1));
  // The count is still 1 from the first call, which shows that the second one added nothing.
  EXPECT_EQ(1u, testkit::PrintedJobs().size()) << "nothing to print opens no job";
}

TEST_F(PrintTest, ADirectoryPrintsTheListingLineOfEveryEntry) {
  EXPECT_EQ(1, UdoPrintDirectory(&m_context, Frame(), m_library.c_str()));
  // The listing is made separately, through the library functions, so the directory is checked
  // against lines the printer code did not produce in this call.
  std::vector<std::string> listing = ListingLines();
  // SetUp imports three objects, and compiling each one adds an entry beside its source, which
  // makes 3 x 2 = 6.
  ASSERT_EQ(6u, listing.size()) << "three sources and their compiled entries";
  std::string expected = "Title: Orvanta\nPrinter: Orvanta Text Printer\nCopies: 1\n\nLibrary: " +
                         text::ToUtf8(m_library) + "\nComment: The order application\n\n";
  // The listing lines go in unchanged and in the same order, so the directory may neither sort nor
  // reformat them.
  for (const auto& line : listing) expected += line + "\n";
  EXPECT_EQ(std::vector<std::string>{expected}, testkit::PrintedJobs());
  // No test writes m_file.men; it is there because Import compiled m_file.srm. Finding it proves
  // that compiled entries are part of the directory.
  EXPECT_EQ(0u, listing[0].find("mm_file.men ("));
}

TEST_F(PrintTest, BadArgumentsAndNoPrinterPrintNothing) {
  // The handle is kept after its window is destroyed, to stand for an owner that has gone away.
  // m_owner is reset so that TearDown does not destroy the same handle again.
  HWND gone = Frame();
  DestroyWindow(gone);
  m_owner = nullptr;
  IdeContext noSession{};
  // The calls are wrapped in functions so that each runs inside the loop under its own trace.
  // Lists and temporary paths are built at that moment and last for the call.
  struct Case {
    const char* what;
    std::function<LONG()> print;
  } cases[] = {
      {"no context", [&] { return UdoPrintObject(nullptr, nullptr, PrintList({{m_library, u"w_main.srw"}}), 1); }},
      {"no session", [&] { return UdoPrintObject(&noSession, nullptr, PrintList({{m_library, u"w_main.srw"}}), 1); }},
      {"no list", [&] { return UdoPrintObject(&m_context, nullptr, nullptr, 1); }},
      {"no copies", [&] { return UdoPrintObject(&m_context, nullptr, PrintList({{m_library, u"w_main.srw"}}), 0); }},
      {"a window that is gone",
       [&] { return UdoPrintObject(&m_context, gone, PrintList({{m_library, u"w_main.srw"}}), 1); }},
      {"a directory without a library", [&] { return UdoPrintDirectory(&m_context, nullptr, nullptr); }},
      {"a directory of an empty path", [&] { return UdoPrintDirectory(&m_context, nullptr, u""); }},
      {"a directory of a missing library",
       [&] { return UdoPrintDirectory(&m_context, nullptr, Path(u"none.qxl").c_str()); }},
      {"a directory for a window that is gone", [&] { return UdoPrintDirectory(&m_context, gone, m_library.c_str()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(0, c.print());
  }
  // The printer is removed only after the cases above, so those return 0 because of their
  // arguments. The two calls that follow have valid arguments and can fail only for want of a
  // printer.
  RemovePrinter();
  EXPECT_EQ(0, UdoPrintObject(&m_context, nullptr, PrintList({{m_library, u"w_main.srw"}}), 1));
  EXPECT_EQ(0, UdoPrintDirectory(&m_context, nullptr, m_library.c_str()));
  // One check at the end covers every call in the test: none of them may have left a job behind,
  // not even an empty one.
  EXPECT_TRUE(testkit::PrintedJobs().empty());
}

// The sample workspace `orvanta sample` writes, printed with each Print Options box cleared in turn.
class SamplePrintTest : public testkit::DriveSandbox {
 protected:
  // The program has to run first, because it creates the two libraries that the session is then
  // opened on. Its output goes to files, and err.txt is shown if it returns anything but 0.
  void SetUp() override {
    DriveSandbox::SetUp();
    ASSERT_EQ(0, testkit::RunProgramBesideTests("orvanta", {"sample", (HostPath() / "sample").string()},
                                                HostPath() / "out.txt", HostPath() / "err.txt"))
        << HostContents("err.txt");
    m_pool = ShrHeapCreate(0);
    m_app = Path(u"sample\\app.qxl");
    m_shared = Path(u"sample\\shared.qxl");
    // The session needs both libraries on its list, although Printed takes its objects from the
    // application library alone.
    LPCWSTR list[] = {m_app.c_str(), m_shared.c_str()};
    m_context.vm = VmOpenSession(nullptr, 0, list, 2, m_pool, 0, nullptr, nullptr);
    ASSERT_NE(nullptr, m_context.vm);
    m_context.pool = m_pool;
    // The block is allocated once and not filled here; Printed sets every word before each print.
    m_context.printOptions = static_cast<LONG*>(ShrHeapAlloc(m_pool, 11 * sizeof(LONG), 0));
  }
  void TearDown() override {
    ShrHeapDestroy(m_pool);
    DriveSandbox::TearDown();
  }
  // The printed description of one of the application library's objects, the option of that word cleared.
  std::string Printed(const char16_t* entry, int cleared) {
    // Passing -1 prints everything, since no index matches it.
    for (int i = 0; i < 11; ++i) m_context.printOptions[i] = i == cleared ? 0 : 1;
    ShrList* list = ShrListCreate(m_pool, 0);
    auto* item = static_cast<UdoPrintItem*>(ShrHeapAlloc(m_pool, sizeof(UdoPrintItem), 0));
    item->library = ShrHeapStrDup(m_pool, m_app.c_str(), 0);
    item->name = ShrHeapStrDup(m_pool, entry, 0);
    ShrListAppend(list, item);
    // This has to be EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a
    // value and the method returns a string. If nothing was printed, the empty result makes the
    // caller's own checks fail as well.
    EXPECT_EQ(1, UdoPrintObject(&m_context, nullptr, list, 1)) << text::ToUtf8(entry);
    std::vector<std::string> jobs = testkit::PrintedJobs();
    return jobs.empty() ? std::string() : jobs.back();
  }

  ShrPool* m_pool = nullptr;
  std::u16string m_app, m_shared;
  IdeContext m_context{};
};

// Each box cleared takes out what it names on the sample's objects and leaves the rest; the printed lines are
// there with every box chosen. Picture has no text form: clearing it changes nothing.
TEST_F(SamplePrintTest, EachPrintOptionTakesOutItsLinesOfTheSamplesObjects) {
  // Every text in gone must be in the full print and missing once the word is cleared; stays must
  // survive the clearing.
  struct Case {
    const char* option;
    int cleared;
    const char16_t* entry;
    std::vector<std::string> gone;
    std::string stays;
  };
  // Words 4 and 9 serve windows and user objects alike, so both kinds have rows. The line breaks
  // and blanks in the texts matter: "\nScripts:\n" matches only the heading at the left margin,
  // not the indented one under a control, which has to stay when word 9 is cleared. Clearing word
  // 5 removes the controls with their properties and scripts.
  const Case kCases[] = {
      {"Application Explosion", 0, u"orvdemo.sra", {"Objects used:\n    w_orders (T:\\sample\\app.qxl)\n"},
       "    on orvdemo.open\n    gl_sessions = gl_sessions + 1\n    Open(w_orders)\n    end on\n"},
      {"Application Scripts", 1, u"orvdemo.sra",
       {"Scripts:\n", "    on orvdemo.open\n", "    Open(w_orders)\n", "    destroy(sqlca)\n"},
       "Objects used:\n    w_orders (T:\\sample\\app.qxl)\n"},
      {"Menu Attributes", 2, u"m_main.srm",
       {"            string text = \"&File\"\n", "string text = \"&Open...\"\n",
        "string microhelp = \"Opens the open orders\"\n", "string text = \"E&xit\"\n"},
       "Items:\n    m_file (menu)\n        Items:\n            m_open (menu)\n                Scripts:\n"
       "                    on m_open.clicked\n                    Open(w_orders)\n"},
      {"Menu Scripts", 3, u"m_main.srm",
       {"on m_open.clicked\n", "Open(w_orders)\n", "Close(ParentWindow)\n", "this.m_file = create m_file\n"},
       "            m_exit (menu)\n                Properties:\n                    string text = \"E&xit\"\n"},
      {"Window Properties", 4, u"w_main.srw",
       {"Properties:\n    integer width = 2400\n", "    string title = \"Orders\"\n",
        "    string menuname = \"m_main\"\n", "    boolean resizable = true\n"},
       "Controls:\n    cb_ok (pushbutton)\n        Properties:\n            integer x = 1600\n"},
      {"Window Properties", 4, u"w_orders.srw", {"    string title = \"Open orders\"\n", "string menuname"},
       "Instance variables:\n    private long il_orders\n"},
      {"User Object Properties", 4, u"u_toolbar.sru", {"Properties:\n    integer width = 2400\n"},
       "    cb_new (pushbutton)\n        Properties:\n            string text = \"New\"\n"},
      {"Window Controls", 5, u"w_orders.srw",
       {"Controls:\n", "lb_orders (listbox)", "boolean sorted = true", "on lb_orders.selectionchanged"},
       "    on w_orders.create\n    call w_main::create\n"},
      {"Window Controls", 5, u"u_toolbar.sru", {"Controls:\n", "cb_new (pushbutton)", "string text = \"New\""},
       "Functions:\n    public function integer of_add_button (readonly string as_name, string as_text)\n"},
      {"Control Attributes", 6, u"w_main.srw",
       {"            integer x = 1600\n", "            string text = \"OK\"\n", "            boolean default = true\n",
        "            boolean cancel = true\n", "            string text = \"Ready\"\n"},
       "    cb_ok (pushbutton)\n        Scripts:\n            on cb_ok.clicked\n"},
      {"Control Scripts", 7, u"w_main.srw",
       {"on cb_ok.clicked\n", "of_remember(istr_placement)\n", "on cb_cancel.clicked\n"},
       "    cb_ok (pushbutton)\n        Properties:\n            integer x = 1600\n"},
      {"Control Scripts", 7, u"u_toolbar.sru", {"on cb_new.clicked\n", "Parent.event ue_button_clicked(\"new\")\n"},
       "    cb_new (pushbutton)\n        Properties:\n            string text = \"New\"\n"},
      {"Window Scripts", 9, u"w_main.srw",
       {"\nScripts:\n", "    on w_main.open\n", "    sl_open_windows = sl_open_windows + 1\n",
        "    st_status.text = as_text\n"},
       "            on cb_ok.clicked\n            of_remember(istr_placement)\n"},
      {"Window Scripts", 9, u"w_orders.srw", {"\nScripts:\n", "    call w_main::create\n", "il_orders = lb_orders"},
       "            on lb_orders.selectionchanged\n"},
      {"User Object Scripts", 9, u"u_toolbar.sru", {"\nScripts:\n", "is_buttons[UpperBound(is_buttons) + 1]"},
       "            on cb_new.clicked\n"},
  };
  // The full print of each object is made once and kept by entry name, so the cases below can
  // compare against it without printing it again.
  std::map<std::u16string, std::string> wholes;
  for (const char16_t* entry : {u"orvdemo.sra", u"w_main.srw", u"w_orders.srw", u"m_main.srm", u"u_toolbar.sru"}) {
    SCOPED_TRACE("Window Picture on " + text::ToUtf8(entry));
    wholes[entry] = Printed(entry, -1);
    // Word 8 is the picture choice, and the two texts must be equal to the last character.
    EXPECT_EQ(wholes[entry], Printed(entry, 8));
  }
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.option) + " on " + text::ToUtf8(c.entry));
    // Using at() throws for an entry that is not in the loop above, so a case for another object
    // needs its entry added there too.
    const std::string& whole = wholes.at(c.entry);
    const std::string job = Printed(c.entry, c.cleared);
    for (const auto& line : c.gone) {
      // Looking in the full print first guards against a misspelt line, which would otherwise
      // count as taken out.
      EXPECT_NE(std::string::npos, whole.find(line)) << "printed with every box chosen: " << line << "\n" << whole;
      EXPECT_EQ(std::string::npos, job.find(line)) << line << "\n" << job;
    }
    EXPECT_NE(std::string::npos, job.find(c.stays)) << job;
  }
}

}  // namespace
