// The object Browser's "Document..." view on the sample workspace: the document it builds of the panes, its
// copy to the clipboard as rich text and its export to a file that the test reads back.
#include <qxrtc190.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "objectbrowser_fixture.h"

namespace {

using namespace qxlib::browser;
using namespace obtest;

// Counts matches that do not overlap: "aa" occurs once in "aaa". The part must not be empty, as
// the search would then stay at the same place forever.
size_t PrintCount(std::u16string_view text, std::u16string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::u16string_view::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// Asks for the length, then fetches the text and cuts the string to the count really copied. The
// buffer has at least one unit even for a length of zero, and a negative reply gives an empty
// string.
std::u16string PrintRtfOf(HWND rich) {
  LRESULT length = SendMessageW(rich, RTC_GETRTFLENGTH, 0, 0);
  std::u16string text(static_cast<size_t>(std::max<LRESULT>(length, 1)), u'\0');
  LRESULT copied = SendMessageW(rich, RTC_GETRTF, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(std::max<LRESULT>(copied, 0)));
  return text;
}

std::string PrintClipboardRtf() {
  std::string data;
  // Registering a name that is already registered returns the same number, so this finds the
  // format under which the view stored its data.
  UINT format = RegisterClipboardFormatW(u"Rich Text Format");
  if (!OpenClipboard(nullptr)) return data;
  if (HANDLE block = GetClipboardData(format)) {
    if (auto* bytes = static_cast<const char*>(GlobalLock(block))) {
      // Copies bytes up to the first null, which suits rich text because it is plain seven-bit
      // text.
      data = bytes;
      GlobalUnlock(block);
    }
  }
  CloseClipboard();
  return data;
}

class BrowserPrintTest : public ObjectBrowserTest {
 protected:
  // Runs "Document..." from the left pane's menu; the answer acts on the view, then the view is closed.
  std::u16string Document(const std::function<void(HWND view, HWND rich)>& act = nullptr) {
    // Filled by the handler below. It stays empty when the dialog does not appear, so callers
    // check the result. The handler is registered before PaneCommand, because that call does not
    // return until the modal view has closed.
    std::u16string rtf;
    m_guard.OnDialog(u"Document...", [&](const automation::Modal& modal) {
      HWND rich = automation::FindControlByClass(modal.window, RTC_CONTROL_CLASS);
      EXPECT_NE(nullptr, rich);
      // Read before act runs, so the returned text is the document as the view first showed it,
      // whatever act selects or exports afterwards.
      rtf = PrintRtfOf(rich);
      if (act) act(modal.window, rich);
      EXPECT_TRUE(automation::ClickButton(modal.window, u"&Close"));
    });
    PaneCommand(Left(), 20051);
    return rtf;
  }
};

// Builds a menu four levels deep, opens it down to the last, and cuts the resulting rich text at
// its two headings so that the lines of each pane can be checked apart.
TEST_F(BrowserPrintTest, TheDocumentHoldsTheVisibleLinesOfBothPanes) {
  ASSERT_TRUE(PutObject(Path(u"sample\\app.qxl"), u"m_deep.srm",
                        SourceLines({u"forward", u"global type m_deep from menu", u"end type",
                                     u"type m_a from menu within m_deep", u"end type",
                                     u"type m_b from menu within m_a", u"end type",
                                     u"type m_c from menu within m_b", u"end type", u"end forward", u"",
                                     u"global type m_deep from menu", u"m_a m_a", u"end type",
                                     u"global m_deep m_deep", u"", u"type m_a from menu within m_deep", u"m_b m_b",
                                     u"end type", u"", u"type m_b from menu within m_a", u"m_c m_c", u"end type", u"",
                                     u"type m_c from menu within m_b", u"string text = \"&Deep\"", u"end type"})));
  Open();
  SelectTab(3);
  // m_deep opened down to its fourth level; m_main left closed.
  for (auto path : {std::vector<std::u16string_view>{u"m_deep"}, {u"m_a"}, {u"m_b"}}) {
    // Each round starts from the line selected in the round before, so the path goes one level
    // deeper each time; only m_deep is looked up among the roots.
    HTREEITEM at = TreeView_GetSelection(Left());
    HTREEITEM item = path.front() == u"m_deep" ? RootNamed(Left(), path.front()) : ChildNamed(Left(), at, path.front());
    ASSERT_NE(nullptr, item);
    ASSERT_TRUE(automation::SelectTreeItem(Left(), item));
    // Opening the branch brings its children into view, and they are looked up in the next round.
    ASSERT_TRUE(automation::DoubleClickTreeItem(Left(), item));
  }
  // m_c is selected but not opened. The right pane then describes it, which gives the heading with
  // 'm_c' looked for below.
  ASSERT_TRUE(automation::SelectTreeItem(Left(), ChildNamed(Left(), TreeView_GetSelection(Left()), u"m_c")));
  automation::PumpMessages();
  // Besides returning the lines, this opens the Properties heading, so the property lines become
  // visible and belong in the document.
  std::vector<std::u16string> properties = Members(u"Properties");
  ASSERT_FALSE(properties.empty());
  std::u16string rtf = Document();
  ASSERT_FALSE(rtf.empty());
  EXPECT_TRUE(rtf.starts_with(u"{\\rtf1\\ansi\r\n{\\info\r\n{\\author Quindle}")) << text::ToUtf8(rtf.substr(0, 80));
  EXPECT_NE(std::u16string::npos, rtf.find(u"{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2 Times New Roman;}"));
  EXPECT_TRUE(rtf.ends_with(u"\\par }"));
  size_t list = rtf.find(u"{\\tab\\cf1\\f0\\b\\fs28\\ul Menu List}\\par\r\n");
  size_t data = rtf.find(u"{\\tab\\cf1\\f0\\b\\fs28\\ul 'm_c' Object Data}\\par\r\n");
  ASSERT_NE(std::u16string::npos, list);
  ASSERT_NE(std::u16string::npos, data);
  // From the list's heading up to the data heading is the left pane's part; the rest of the text
  // is the right pane's.
  std::u16string_view left = std::u16string_view(rtf).substr(list, data - list);
  std::u16string_view right = std::u16string_view(rtf).substr(data);
  // One paragraph per visible line, and one after the list.
  UINT visible = 0;
  // TVGN_NEXTVISIBLE passes over the children of closed branches, so this counts the lines that
  // the document should hold.
  for (HTREEITEM item = TreeView_GetRoot(Left()); item; item = TreeView_GetNextItem(Left(), item, TVGN_NEXTVISIBLE))
    ++visible;
  EXPECT_EQ(visible + 1, PrintCount(left, u"\\par \r\n"));
  // The fourth level stands three tab stops in, after its picture; m_main's closed branch is not there.
  size_t deepest = left.find(u" m_c \r\n");
  ASSERT_NE(std::u16string_view::npos, deepest);
  // The end mark of the paragraph before is 7 characters long, a backslash, "par", a blank, CR and
  // LF, so adding 7 lands on the first character of m_c's own paragraph.
  size_t paragraph = left.rfind(u"\\par \r\n", deepest) + 7;
  std::u16string_view line = left.substr(paragraph, deepest - paragraph);
  EXPECT_TRUE(line.starts_with(u"\\tab \\tab \\tab {{\\pict\\wmetafile8")) << text::ToUtf8(line.substr(0, 60));
  EXPECT_EQ(std::u16string_view::npos, left.find(u" m_file \r\n"));
  // The picture of a 16 by 16 image: its goal size and 94 + 104 + 128 + 6 bytes as hexadecimal digits.
  const std::u16string_view goal = u"\\picwgoal250\\pichgoal250 \\picbmp\\picbpp4 ";
  size_t hex = line.find(goal);
  ASSERT_NE(std::u16string_view::npos, hex);
  std::u16string_view digits = line.substr(hex + goal.size());
  digits = digits.substr(0, digits.find(u'}'));
  // Each byte takes two digits: 94 + 104 + 128 + 6 = 332 bytes give 664.
  EXPECT_EQ(2u * (94 + 104 + 128 + 6), digits.size());
  EXPECT_TRUE(digits.starts_with(u"010009000003")) << "a metafile's header";
  // The right pane: its headings and the property lines opened under Properties.
  EXPECT_NE(std::u16string_view::npos, right.find(u" Properties \r\n"));
  EXPECT_NE(std::u16string_view::npos, right.find(u" " + properties.front() + u" \r\n"));
}

// Binary mode keeps the CR LF pairs as they are on disk. A file that cannot be opened gives an
// empty string.
std::string PrintFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Opens the view three times in one Browser session. Going back to the first selection at the end
// would reveal text left over from the document in between.
TEST_F(BrowserPrintTest, EachViewShowsAndExportsTheDocumentOfThePanesAsTheyAreThen) {
  Open();
  struct Case {
    const char* name;
    int tab;
    std::u16string_view selected;
  };
  // A document, a longer or shorter one, and the first again.
  const Case cases[] = {{"windows", 2, u"w_main"}, {"menus", 3, u"m_main"}, {"windows again", 2, u"w_main"}};
  std::vector<size_t> sizes;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SelectTab(c.tab);
    SelectLeft(c.selected);
    // The count of sizes so far numbers the files 0, 1 and 2, so no export meets an existing file
    // and no question about replacing it comes up.
    const std::string name = "browse view " + std::to_string(sizes.size()) + ".rtf";
    m_guard.OnFileDialog(u"Rich Text Browser Export", {Path(text::FromUtf8(name))});
    std::u16string shown;
    std::u16string rtf = Document([&](HWND view, HWND rich) {
      // GetWindowTextW writes a terminator too, hence the extra unit; the second resize cuts the
      // string to the characters copied and so drops it.
      shown.resize(static_cast<size_t>(GetWindowTextLengthW(rich)) + 1);
      shown.resize(static_cast<size_t>(GetWindowTextW(rich, shown.data(), static_cast<int>(shown.size()))));
      EXPECT_TRUE(automation::ClickButton(view, u"Export RTF..."));
    });
    ASSERT_TRUE(rtf.ends_with(u"\\par }"));
    // A second opening mark would mean that one document had been appended to another.
    EXPECT_EQ(1u, PrintCount(rtf, u"{\\rtf1"));
    EXPECT_NE(std::u16string::npos, rtf.find(u" " + std::u16string(c.selected) + u" \r\n"));
    EXPECT_NE(std::u16string::npos, shown.find(u" " + std::u16string(c.selected) + u" \r\n"));
    EXPECT_EQ(text::ToUtf8(rtf), PrintFileBytes(HostPath() / name));
    sizes.push_back(rtf.size());
  }
  // Makes sure the views really differ in length; with equal lengths, leftovers of a longer
  // document could not show.
  EXPECT_NE(sizes[0], sizes[1]) << "one view is longer than the one before it";
}

// Copies twice, first without and then with a selection, and exports last, while the selection is
// still set.
TEST_F(BrowserPrintTest, CopyAndExportGiveTheDocumentAsRichText) {
  Open();
  SelectTab(2);
  SelectLeft(u"w_main");
  const std::u16string file = Path(u"browse export.rtf");
  m_guard.OnFileDialog(u"Rich Text Browser Export", {file});
  std::u16string rtf = Document([&](HWND view, HWND rich) {
    EXPECT_TRUE(automation::ClickButton(view, u"Copy RTF"));
    // Compared inside the handler, because the control is gone once the view closes.
    EXPECT_EQ(text::ToUtf8(PrintRtfOf(rich)), PrintClipboardRtf());
    // With a selection, the selection's document.
    SendMessageW(rich, EM_SETSEL, 0, 4);
    EXPECT_TRUE(automation::ClickButton(view, u"Copy RTF"));
    std::string selection = PrintClipboardRtf();
    EXPECT_TRUE(selection.starts_with("{\\rtf1"));
    EXPECT_LT(selection.size(), PrintRtfOf(rich).size());
    // Four characters are still selected here, yet the file is expected to equal the whole
    // document: the selection narrows the copy, not the export.
    EXPECT_TRUE(automation::ClickButton(view, u"Export RTF..."));
  });
  std::ifstream in(HostPath() / "browse export.rtf", std::ios::binary);
  std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text::ToUtf8(rtf), written);
  EXPECT_TRUE(written.ends_with("\\par }"));
}


TEST_F(BrowserPrintTest, AnExportTheFileSystemRefusesIsReportedAndTheViewStaysUsable) {
  // "held" is saved as "held.rtf", a folder: the dialog lets it be replaced, the file system does not.
  ASSERT_TRUE(std::filesystem::create_directory(HostPath() / "held.rtf"));
  std::filesystem::path kept = HostPath() / "held.rtf" / "kept.txt";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // Browser opens.
  std::ofstream(kept) << "kept";
  Open();
  SelectTab(2);
  SelectLeft(u"w_main");
  // The answers stand in the order in which they are needed. The first click on Export uses the
  // file dialog, the question about replacing and the error message; the second click uses the
  // last file dialog.
  m_guard.OnFileDialog(u"Rich Text Browser Export", {Path(u"held")})
      .OnMessageBox(u"held.rtf already exists.", IDYES)
      .OnMessageBox(u"Unable to open file for RTF Export.", IDOK)
      .OnFileDialog(u"Rich Text Browser Export", {Path(u"browse retry.rtf")});
  std::u16string afterFailure;
  std::u16string rtf = Document([&](HWND view, HWND rich) {
    EXPECT_TRUE(automation::ClickButton(view, u"Export RTF..."));
    // Taken between the two exports, to show that the failed one left the view's document
    // unchanged.
    afterFailure = PrintRtfOf(rich);
    // The same view exports again, to a file it can write.
    EXPECT_TRUE(automation::ClickButton(view, u"Export RTF..."));
  });
  ASSERT_FALSE(rtf.empty());
  EXPECT_EQ(rtf, afterFailure);
  EXPECT_TRUE(std::filesystem::is_directory(HostPath() / "held.rtf"));
  EXPECT_EQ("kept", PrintFileBytes(kept));
  EXPECT_EQ(text::ToUtf8(rtf), PrintFileBytes(HostPath() / "browse retry.rtf"));
}

// While it lives, writes may not make a file larger than `bytes`: a full disk, as a write meets it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    // The default action of SIGXFSZ ends the process. With the signal ignored, a write past the
    // limit fails with an error that the export can report.
    m_signal = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may raise
    // the soft one again without special rights.
    rlimit limited{bytes, m_old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    // The limit goes back before the signal handler, so there is no moment when the low limit
    // meets the default action.
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_signal);
  }
  // A copy would restore the limit and the handler a second time, possibly while the first object
  // should still hold them.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit m_old{};
  void (*m_signal)(int) = nullptr;
};

TEST_F(BrowserPrintTest, AnExportThatStopsHalfWayLeavesTheFileItReplacesWhole) {
  // 300 bytes lie below the limit of 512 set later, and the document is checked to be longer than
  // 512, so the export must stop part way through its write.
  const std::string old(300, 'o');
  std::ofstream(HostPath() / "kept.rtf", std::ios::binary) << old;
  Open();
  SelectTab(2);
  SelectLeft(u"w_main");
  m_guard.OnFileDialog(u"Rich Text Browser Export", {Path(u"kept.rtf")})
      .OnMessageBox(u"kept.rtf already exists.", IDYES)
      .OnMessageBox(u"Unable to write to file for RTF Export.", IDOK);
  std::u16string rtf = Document([&](HWND view, HWND) {
    // The limit holds for the whole process, so it lives just for the click and is lifted before
    // the view closes and the test goes on.
    FileSizeLimit full(512);
    EXPECT_TRUE(automation::ClickButton(view, u"Export RTF..."));
  });
  ASSERT_GT(rtf.size(), 512u);
  EXPECT_EQ(old, PrintFileBytes(HostPath() / "kept.rtf"));
  // Nothing of the stopped write is left beside it.
  std::vector<std::string> names;
  // A stopped export could leave its temporary file behind, recognised here by the extension .tmp
  // or a name starting with "qxe".
  for (const auto& entry : std::filesystem::directory_iterator(HostPath()))
    if (entry.path().extension() == ".tmp" || entry.path().filename().string().starts_with("qxe"))
      names.push_back(entry.path().filename().string());
  // gtest evaluates the streamed message only when the check fails, so front() is not called on an
  // empty vector.
  EXPECT_TRUE(names.empty()) << names.front();
}

// Registers a class whose display name holds a backslash, braces and two characters beyond ASCII,
// then looks for the escaped name both in the list and in the data heading.
TEST_F(BrowserPrintTest, NamesAreEscapedAndTheDocumentStaysSevenBit) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{0D1E2F30-4A5B-4C6D-8E9F-A0B1C2D3E4F5}", 0,
                                           nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
  const std::u16string name = u"a\\b{c}\u00e9 \u0416";
  // The null value name sets the key's default value. The size is in bytes with the terminator: 9
  // characters give (9 + 1) * 2 = 20.
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                                          static_cast<DWORD>((name.size() + 1) * sizeof(char16_t))));
  RegCloseKey(key);
  // Opened after the key is written, so that the class is there when the Browser fills its list.
  Open();
  SelectTab(11);
  SelectLeft(name);
  std::u16string rtf = Document();
  // Backslash and braces get a backslash in front. A character beyond ASCII becomes its decimal
  // code with a question mark as the substitute for readers without Unicode: 0xE9 is 233 and 0x416
  // is 1046.
  EXPECT_NE(std::u16string::npos, rtf.find(u" a\\\\b\\{c\\}\\u233? \\u1046? \r\n")) << text::ToUtf8(rtf);
  EXPECT_NE(std::u16string::npos, rtf.find(u"'a\\\\b\\{c\\}\\u233? \\u1046?' Object Data}"));
  EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(), [](char16_t c) { return c < 0x80; }));
}

}  // namespace
