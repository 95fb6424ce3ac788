// The Gridlet control as the object browser uses it: a description from a library list, a hidden control of
// class "qxgt190" under the desktop, and its answers about the Gridlet's objects; Gridlets read from their
// source or, without one, from what the virtual machine compiled; bad Gridlets and bad arguments refused.
#include <qxgte190.h>
#include <qxvm190.h>

#include <optional>

#include "testkit/testkit.h"

namespace {

// Writes Gridlets into libraries on a sandbox drive, opens them through the qxgte190 exports and
// compares the answers with what was written. The fixture's helpers create, compile, read and
// delete library entries; GridletControl then turns a library list and a name into a description,
// the description into a window, and Ask sends that window a path such as "id.type". The disk is
// the state the steps share, so a library has to be written, and where needed compiled, before the
// control is made. A failure shows as a null window with the error kept beside it, and an
// unanswered question as nullopt.
constexpr DWORD kBrowserStyle = 0x46B00003;  // hidden child, as the browser makes it

// Gives the text's UTF-16 units as they lie in memory, two bytes each, with no byte-order mark and
// no terminator: the 9 characters of "gridlet()" become 18 bytes.
std::string Bytes(std::u16string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

// The control of one Gridlet, made and destroyed as the browser does.
class GridletControl {
 public:
  // Makes the description and goes on to the control even when the description is null, so a bad
  // Gridlet also tests that GteCreateControl refuses null. The pointers in the list borrow from
  // the caller's strings, which outlive both calls.
  GridletControl(const std::vector<std::u16string>& libraries, LPCWSTR name) {
    std::vector<LPCWSTR> list;
    for (const auto& library : libraries) list.push_back(library.c_str());
    void* description = GteCreateDescription(list.data(), static_cast<LONG>(list.size()), name, 0);
    // Read before GteCreateControl runs, since that call may change the thread's last error.
    m_error = description ? 0 : GetLastError();
    m_window = GteCreateControl(GTE_CONTROL_CLASS, nullptr, kBrowserStyle, 0, 0, 0, 0, GetDesktopWindow(), 1000,
                                nullptr, description);
  }
  ~GridletControl() {
    if (m_window) DestroyWindow(m_window);
  }
  // A copy would hold the same window, and both destructors would destroy it.
  GridletControl(const GridletControl&) = delete;
  GridletControl& operator=(const GridletControl&) = delete;

  HWND Window() const { return m_window; }
  void Destroy() {
    DestroyWindow(m_window);
    // Cleared so that the destructor does not destroy the window a second time.
    m_window = nullptr;
  }
  DWORD DescriptionError() const { return m_error; }
  std::optional<std::u16string> Ask(std::u16string_view path) const { return AskControl(m_window, path); }

  // Static, so a test can also ask a window that is no Gridlet control or is already destroyed. A
  // null answer becomes nullopt, which keeps it apart from an empty text.
  static std::optional<std::u16string> AskControl(HWND control, std::u16string_view path) {
    // A view need not end in a null character, which the call needs, so the path is copied into a
    // string first.
    std::u16string query(path);
    LPWSTR text = GteFindObject(control, query.c_str());
    if (!text) return std::nullopt;
    // Copied before the text is given back; it is freed through the same control that returned it.
    std::u16string answer = text;
    GteFreeText(control, text);
    return answer;
  }

 private:
  HWND m_window = nullptr;
  DWORD m_error = 0;
};

class GridletControlTest : public testkit::DriveSandbox {
 protected:
  // A new library holding the entries.
  std::u16string Library(std::u16string_view name, const std::vector<std::pair<std::u16string, std::string>>& entries) {
    std::u16string path = Path(name);
    EXPECT_EQ(0, ShrLibraryCreate(nullptr, path.c_str(), u""));
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    EXPECT_NE(nullptr, library);
    // Entries are written one after another through the single library handle, each closed before
    // the next is opened.
    for (const auto& [entry, bytes] : entries) {
      EXPECT_EQ(0, ShrEntryOpen(library, entry.c_str(), SHR_ENTRY_WRITE, u""));
      // The write returns the number of bytes taken, so an entry with empty contents expects 0
      // here.
      EXPECT_EQ(static_cast<int>(bytes.size()), ShrEntryWrite(library, bytes.data(), static_cast<DWORD>(bytes.size())));
      EXPECT_EQ(0, ShrEntryClose(library));
    }
    ShrLibraryClose(library);
    return path;
  }

  // Compiles a source entry of the library as the virtual machine does, into its compiled entry.
  void Compile(const std::u16string& library, LPCWSTR entry) {
    // The pool is handed to the session and destroyed last, after the messages have been read and
    // freed.
    ShrPool* pool = ShrHeapCreate(0);
    LPCWSTR list[] = {library.c_str(), u"qxvm190.dll"};
    LONG error = -1;
    void* session = VmOpenSession(nullptr, 0, list, 2, pool, 0, nullptr, &error);
    // ASSERT returns from this helper alone and the calling test goes on, so tests that need the
    // compiled entry check for it with ReadEntry.
    ASSERT_NE(nullptr, session);
    EXPECT_EQ(1, VmCompileEntry(session, library.c_str(), entry, 0)) << text::ToUtf8(entry);
    LONG count = 0;
    VmCompileMessage* messages = VmTakeCompileMessages(session, &count);
    // Any message fails the test, even when the compile itself returned 1.
    for (LONG i = 0; i < count; ++i) ADD_FAILURE() << text::ToUtf8(messages[i].text);
    VmFree(session, messages);
    ShrHeapDestroy(pool);
  }

  std::string ReadEntry(const std::u16string& library, LPCWSTR entry) {
    HLIBRARY open = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READ, 0);
    std::string bytes;
    // A library that does not open, an entry that is not there and an entry without bytes all give
    // an empty string; callers therefore assert that the result is not empty before they rely on
    // it.
    if (open && ShrEntryOpen(open, entry, SHR_ENTRY_READ, nullptr) == 0) {
      char buffer[4096];
      // Gathers an entry longer than the buffer over several reads and stops at the first count
      // that is zero or negative.
      for (int n; (n = ShrEntryRead(open, buffer, sizeof(buffer))) > 0;) bytes.append(buffer, static_cast<size_t>(n));
      ShrEntryClose(open);
    }
    if (open) ShrLibraryClose(open);
    return bytes;
  }

  void DeleteEntry(const std::u16string& library, LPCWSTR entry) {
    HLIBRARY open = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, open);
    EXPECT_EQ(0, ShrEntryDelete(open, entry));
    ShrLibraryClose(open);
  }
};

TEST_F(GridletControlTest, TheSampleGridletAnswersItsObjectsAttributesAndTypes) {
  // The sample's libraries come from running the orvanta program into the sandbox. ASSERT stops
  // the test here if that fails, with the program's error output in the message.
  ASSERT_EQ(0, testkit::RunProgramBesideTests("orvanta", {"sample", (HostPath() / "sample").string()},
                                              HostPath() / "out.txt", HostPath() / "err.txt"))
      << HostContents("err.txt");
  // The browser's list: the target's libraries and the machine's own, which holds no Gridlet.
  GridletControl control({Path(u"sample\\app.qxl"), Path(u"sample\\shared.qxl"), u"qxvm190.dll"}, u"d_orders");
  ASSERT_NE(nullptr, control.Window()) << control.DescriptionError();

  WCHAR className[32] = {};
  GetClassNameW(control.Window(), className, 32);
  EXPECT_EQ(std::u16string(u"qxgt190"), className);
  EXPECT_FALSE(IsWindowVisible(control.Window()));
  // The id is the 1000 that the GridletControl constructor passes.
  EXPECT_EQ(1000, GetDlgCtrlID(control.Window()));
  EXPECT_EQ(GetDesktopWindow(), GetAncestor(control.Window(), GA_PARENT));

  // Names come back in one text, separated by tabs and without a tab at the end.
  EXPECT_EQ(u"id\tcustomer\ttotal\tordered\tt_title\tl_rule\tc_sum\tb_print", control.Ask(u"gridlet.objects"));
  EXPECT_EQ(u"units\tcolor\tprocessing", control.Ask(u"gridlet.attributes"));
  EXPECT_EQ(u"name\ttype\tdbname\tkey", control.Ask(u"id.attributes"));
  EXPECT_EQ(u"name\ttext\tband", control.Ask(u"t_title.attributes"));
  // B_PRINT is asked in upper case although the object list gives b_print: object names are
  // matched without regard to case.
  const std::pair<std::u16string_view, std::u16string_view> types[] = {
      {u"id", u"column"},    {u"ordered", u"column"}, {u"t_title", u"text"},
      {u"l_rule", u"line"},  {u"c_sum", u"compute"},  {u"B_PRINT", u"button"}};
  for (const auto& [object, type] : types)
    EXPECT_EQ(type, control.Ask(std::u16string(object) + u".type")) << text::ToUtf8(object);
}

TEST_F(GridletControlTest, ACompiledGridletIsReadWhereItsSourceIsGone) {
  std::u16string library =
      Library(u"runtime.qxl", {{u"d_stock.srd", Bytes(u"gridlet(units=1)\r\ncolumn(name=item type=char(20))\r\n"
                                                      u"column(name=count type=long)\r\n"
                                                      u"graph(name=gr_levels title=\"Levels\")\r\n")}});
  Compile(library, u"d_stock.srd");
  // Checked before the source goes; otherwise a compile that wrote nothing would show up later as
  // a Gridlet that cannot be found.
  ASSERT_FALSE(ReadEntry(library, u"d_stock.gto").empty());
  DeleteEntry(library, u"d_stock.srd");

  GridletControl control({library}, u"d_stock");
  ASSERT_NE(nullptr, control.Window()) << control.DescriptionError();
  EXPECT_EQ(u"item\tcount\tgr_levels", control.Ask(u"gridlet.objects"));
  EXPECT_EQ(u"units", control.Ask(u"gridlet.attributes"));
  EXPECT_EQ(u"graph", control.Ask(u"gr_levels.type"));
  EXPECT_EQ(u"name\ttitle", control.Ask(u"gr_levels.attributes"));
}

TEST_F(GridletControlTest, TheFirstLibraryThatHoldsTheGridletIsRead) {
  // Each source names its one object differently, a to e, so the object list tells which entry was
  // read.
  std::u16string first = Library(u"first.qxl", {{u"d_list.srd", Bytes(u"gridlet()\r\ncolumn(name=a type=long)\r\n")}});
  std::u16string second = Library(u"second.qxl", {{u"d_list.srd", Bytes(u"gridlet()\r\ntext(name=b)\r\n")}});
  std::u16string other = Library(u"other.qxl", {{u"d_other.srd", Bytes(u"gridlet()\r\ntext(name=c)\r\n")}});
  // Its compiled entry where the source is: the source wins, for it is what the entry was made from.
  std::u16string stale = Library(u"stale.qxl", {{u"d_list.srd", Bytes(u"gridlet()\r\ntext(name=d)\r\n")}});
  // Compiled while the source still says d; the source is then rewritten to say e and not compiled
  // again. An answer of d would mean that the compiled entry was read.
  Compile(stale, u"d_list.srd");
  HLIBRARY open = ShrLibraryOpen(nullptr, stale.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, open);
  std::string changed = Bytes(u"gridlet()\r\ntext(name=e)\r\n");
  ASSERT_EQ(0, ShrEntryOpen(open, u"d_list.srd", SHR_ENTRY_WRITE, u""));
  ASSERT_EQ(static_cast<int>(changed.size()), ShrEntryWrite(open, changed.data(), static_cast<DWORD>(changed.size())));
  ASSERT_EQ(0, ShrEntryClose(open));
  ShrLibraryClose(open);

  struct Case {
    const char* name;
    std::vector<std::u16string> list;
    std::u16string_view objects;
  };
  // In the third row the search passes a library with another Gridlet, a DLL and a path where no
  // file was made before it reaches the second library.
  const Case cases[] = {
      {"first of two", {first, second}, u"a"},
      {"the other order", {second, first}, u"b"},
      {"libraries without it are passed over", {other, u"qxvm190.dll", Path(u"missing.qxl"), second}, u"b"},
      {"source before compiled entry", {stale}, u"e"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The entries are named d_list, so this also shows that the Gridlet's name is matched without
    // regard to case.
    GridletControl control(c.list, u"D_LIST");
    ASSERT_NE(nullptr, control.Window()) << control.DescriptionError();
    EXPECT_EQ(c.objects, control.Ask(u"gridlet.objects"));
  }
}

TEST_F(GridletControlTest, ABadGridletGivesNoDescriptionAndNoControl) {
  std::u16string source = u"gridlet()\r\ncolumn(name=a type=long)\r\n";
  std::string binary;
  // One of each byte value from 0 to 255, used both as a source and as a compiled entry.
  for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
  std::u16string userObject = Library(u"objects.qxl", {{u"u_thing.sru", Bytes(u"global type u_thing from "
                                                                               u"serviceobject\r\nend type\r\n")}});
  // Gives a genuine compiled entry of a user object. Stored below under a Gridlet's entry name, it
  // has to be refused for its kind, not for damage.
  Compile(userObject, u"u_thing.sru");
  std::string otherKind = ReadEntry(userObject, u"u_thing.udo");
  ASSERT_FALSE(otherKind.empty());

  struct Case {
    const char* name;
    std::vector<std::pair<std::u16string, std::string>> entries;  // of the first library
    DWORD error;
  };
  // The truncated source keeps 21 bytes, which is ten characters and half of the eleventh, so it
  // breaks inside a character. The damaged entry gives its length, 13, because a plain literal
  // would end at its first NUL.
  const Case cases[] = {
      {"empty source", {{u"d_bad.srd", ""}}, ERROR_INVALID_DATA},
      {"truncated source", {{u"d_bad.srd", Bytes(source).substr(0, 21)}}, ERROR_INVALID_DATA},
      {"binary source", {{u"d_bad.srd", binary}}, ERROR_INVALID_DATA},
      {"source with an error", {{u"d_bad.srd", Bytes(u"gridlet()\r\ncolumn(name=a)\r\n")}}, ERROR_INVALID_DATA},
      {"damaged compiled entry", {{u"d_bad.gto", std::string("QXVMCMP\0\1\0\0\0d", 13)}}, ERROR_INVALID_DATA},
      {"binary compiled entry", {{u"d_bad.gto", binary}}, ERROR_INVALID_DATA},
      {"compiled entry of another kind", {{u"d_bad.gto", otherKind}}, ERROR_INVALID_DATA},
      {"no such Gridlet", {{u"d_good.srd", Bytes(source)}}, ERROR_FILE_NOT_FOUND},
  };
  // A good Gridlet later in the list does not stand in for a bad one found first.
  std::u16string good = Library(u"good.qxl", {{u"d_bad.srd", Bytes(source)}});
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter gives each case a library file of its own, bad1.qxl to bad8.qxl.
    std::u16string bad = Library(text::Format(u"bad%d.qxl", ++n), c.entries);
    // The good library follows the bad one, so falling through to it would produce a control and
    // fail the case. Where the Gridlet has to be missing, the good library would supply it, so the
    // bad one is listed twice instead.
    GridletControl control({bad, c.error == ERROR_FILE_NOT_FOUND ? bad : good}, u"d_bad");
    EXPECT_EQ(c.error, control.DescriptionError());
    EXPECT_EQ(nullptr, control.Window());
    // The window is null here, so this also checks that asking a null control gives no answer.
    EXPECT_EQ(std::nullopt, control.Ask(u"gridlet.objects"));
  }
}

TEST_F(GridletControlTest, BadArgumentsAndOtherWindowsAreRefused) {
  std::u16string library = Library(u"demo.qxl", {{u"d_x.srd", Bytes(u"gridlet(units=0)\r\ntext(name=t)\r\n")}});
  LPCWSTR list[] = {library.c_str()};
  struct Case {
    const char* name;
    const LPCWSTR* libraries;
    LONG count;
    LPCWSTR gridlet;
  };
  // Each row spoils one argument and leaves the others valid, so a refusal can be traced to that
  // argument.
  const Case cases[] = {{"no list", nullptr, 1, u"d_x"},
                        {"no library", list, 0, u"d_x"},
                        {"negative count", list, -1, u"d_x"},
                        {"no name", list, 1, nullptr},
                        {"empty name", list, 1, u""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared so that an error left by the row before cannot pass for this row's.
    SetLastError(0);
    EXPECT_EQ(nullptr, GteCreateDescription(c.libraries, c.count, c.gridlet, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  }
  EXPECT_EQ(nullptr, GteCreateControl(GTE_CONTROL_CLASS, nullptr, kBrowserStyle, 0, 0, 0, 0, GetDesktopWindow(), 1000,
                                      nullptr, nullptr));
  // Another class is refused, and the description still goes.
  EXPECT_EQ(nullptr, GteCreateControl(u"Static", nullptr, kBrowserStyle, 0, 0, 0, 0, GetDesktopWindow(), 1000, nullptr,
                                      GteCreateDescription(list, 1, u"d_x", 0)));

  GridletControl control({library}, u"d_x");
  ASSERT_NE(nullptr, control.Window());
  // In order: an unknown object, a type asked of the gridlet itself, an object without an
  // attribute, an attribute t was not given, an empty path and a lone dot.
  for (std::u16string_view unanswered : {u"nobody.type", u"gridlet.type", u"t", u"t.text", u"", u"."})
    EXPECT_EQ(std::nullopt, control.Ask(unanswered)) << text::ToUtf8(unanswered);
  EXPECT_EQ(nullptr, GteFindObject(control.Window(), nullptr));
  EXPECT_EQ(nullptr, GteFindObject(nullptr, u"gridlet.objects"));
  HWND other = CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 0, 0, GetDesktopWindow(), nullptr, nullptr, nullptr);
  EXPECT_EQ(std::nullopt, GridletControl::AskControl(other, u"gridlet.objects"));
  DestroyWindow(other);
  // Giving back a null text has to be accepted.
  GteFreeText(control.Window(), nullptr);

  // A destroyed control answers nothing; another made from the same library answers as the first did.
  HWND first = control.Window();
  EXPECT_EQ(u"t", control.Ask(u"gridlet.objects"));
  // Made while the first control still lives and asked after that one is destroyed, so anything
  // the two shared has to outlast the first.
  GridletControl second({library}, u"d_x");
  control.Destroy();
  EXPECT_EQ(std::nullopt, GridletControl::AskControl(first, u"gridlet.objects"));
  EXPECT_EQ(u"t", second.Ask(u"gridlet.objects"));
}

}  // namespace
