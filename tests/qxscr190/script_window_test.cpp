// Script windows opened from the library painter on an entry's source, and the IDE's question whether one
// is open.
#include <automation.h>
#include <qxscr190.h>
#include <qxshr190.h>
#include <qxsys190/context.h>
#include <qxvm190/compile.h>

#include <cstring>
#include <functional>

#include "testkit/automation_guard.h"
#include "testkit/testkit.h"

namespace {

// Opens script windows on the source entries of a library made for each test, edits them through
// the automation helpers and checks both the window and the stored bytes. The fixture writes
// entries and builds requests, finds windows by their title and reads compiled classes back
// through sessions of its own. Saving goes through the session in the IDE context, where a test
// sets one, and the question whether a script is open follows the windows still standing. Message
// boxes are answered by guards that have to be set before the action that raises them.
constexpr std::u16string_view kMainWindow =
    u"global type w_main from window\r\nend type\r\non w_main.open\r\nclose(this)\r\nend on\r\n";

class ScriptWindowTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    m_library = Path(u"app.qxl");
    ASSERT_EQ(0, ShrLibraryCreate(nullptr, m_library.c_str(), u"test"));
    // The entry starts with a byte-order mark, which tests expect to be kept in the library and
    // left out of the window.
    WriteEntry(u"w_main.srw", u"\uFEFF" + std::u16string(kMainWindow));
  }
  void TearDown() override {
    // Windows that a test left open are destroyed directly, without the WM_CLOSE that would ask
    // about an unsaved edit, and before the sandbox is taken down.
    for (HWND window : automation::TopLevelWindows()) DestroyWindow(window);
    DriveSandbox::TearDown();
  }
  void WriteEntry(const std::u16string& name, std::u16string_view text, size_t extraBytes = 0) {
    WriteEntryTo(m_library, name, text, extraBytes);
  }
  static void WriteEntryTo(const std::u16string& path, const std::u16string& name, std::u16string_view text,
                           size_t extraBytes = 0) {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    ASSERT_EQ(0, ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, u""));
    // Two bytes for each character, plus the extra ones that let a test store a source of odd
    // size.
    auto bytes = static_cast<DWORD>(text.size() * sizeof(char16_t) + extraBytes);
    std::string data(bytes, '\0');
    // Copies the text alone; extra bytes keep the zero the buffer was filled with.
    std::memcpy(data.data(), text.data(), std::min<size_t>(bytes, text.size() * sizeof(char16_t)));
    ASSERT_EQ(static_cast<int>(bytes), ShrEntryWrite(library, data.data(), bytes));
    // The entry is closed before the library that holds it, and a failure to close it counts as a
    // failed write.
    ASSERT_EQ(0, ShrEntryClose(library));
    ShrLibraryClose(library);
  }
  // The request the library painter makes for its script editor command.
  IdeRunRequest Request(std::u16string_view object, WORD kindCode, std::u16string_view library = {}) const {
    // Zeroed first, because copy writes no terminator. Names are cut at 259 units, and the zero
    // that ends them comes from this initialisation.
    IdeRunRequest request{};
    object.copy(request.objectName, 259);
    (library.empty() ? std::u16string_view(m_library) : library).copy(request.libraryPath, 259);
    request.use = SCR_REQUEST_SCRIPT;
    request.code = kindCode;
    return request;
  }
  // Answers 1 when a window was opened or an open one brought forward, and 0 when the request was
  // refused.
  LONG Open(const IdeRunRequest& request, HWND owner = nullptr) {
    return ScrOpenScript(owner, SCR_OPEN_OBJECT_SCRIPT, 0, &request, nullptr);
  }
  // The title is the object's name with the library path in brackets, so two sources of one object
  // in one library cannot be told apart by it.
  HWND ScriptWindow(std::u16string_view object) const {
    return automation::FindTopLevel(std::u16string(object) + u" (" + m_library + u")");
  }
  // An entry's bytes; empty when it cannot be read.
  std::string ReadEntry(const std::u16string& name) const {
    HLIBRARY library = ShrLibraryOpen(nullptr, m_library.c_str(), SHR_LIBRARY_READ, 0);
    std::string bytes;
    if (library && ShrEntryOpen(library, name.c_str(), SHR_ENTRY_READ, nullptr) == 0) {
      // Read in pieces until the library answers zero or less, so an entry may be longer than the
      // buffer.
      char buffer[4096];
      int count = 0;
      while ((count = ShrEntryRead(library, buffer, sizeof buffer)) > 0) bytes.append(buffer, count);
      ShrEntryClose(library);
    }
    if (library) ShrLibraryClose(library);
    return bytes;
  }
  // The bytes as they lie in memory, to compare with a stored entry. The byte-order mark is not
  // added; a caller that expects it puts it in front.
  static std::string Bytes(std::u16string_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
  }
  static void* OpenSession(std::vector<LPCWSTR> libraries) {
    return VmOpenSession(nullptr, 0, libraries.data(), static_cast<LONG>(libraries.size()), nullptr, 0, nullptr,
                         nullptr);
  }
  // The session lives in the process pool, which never ends: its library list goes back before the record.
  static void CloseSession(void* session) {
    VmResetSession(session);
    VmPutLibraryList(session, nullptr, 0, 0);
    ShrHeapFree(nullptr, session);
  }
  // The names of the variables the compiled class of the object declares, as a new session over the
  // libraries reads them.
  static std::vector<std::u16string> Variables(std::vector<LPCWSTR> libraries, LPCWSTR object) {
    // A session of its own sees what was stored in the libraries, not what the session that
    // compiled the object still holds.
    void* session = OpenSession(libraries);
    std::vector<std::u16string> names;
    WORD id = 0;
    // The object is looked up in the first library of the list, so the caller has to put the
    // object's own library there.
    DWORD handle = VmResolveObject(session, object, libraries[0], &id, 0);
    LONG count = 0;
    // An object that does not resolve leaves the count at 0 and gives an empty list.
    VmVariableRecord* records = handle == VM_HANDLE_NONE ? nullptr : VmGetEntryList(session, handle, &count);
    for (LONG i = 0; i < count; ++i)
      if (!(records[i].marks & VM_MARK_INHERITED)) names.emplace_back(records[i].name);
    VmFree(session, records);
    CloseSession(session);
    return names;
  }
  // Types the text in place of the window's script and picks File Save.
  static void EditAndSave(HWND window, std::u16string_view text) {
    HWND edit = automation::FindControlByClass(window, u"Edit");
    ASSERT_NE(nullptr, edit);
    // 0 to -1 selects the whole script, so the typed text replaces it instead of being added.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    automation::Type(edit, text);
    ASSERT_TRUE(automation::PickMenuItemByText(window, u"File/Save"));
  }
  static std::u16string Text(HWND window) {
    // The extra unit is for the terminator, which the resize takes off again.
    std::u16string text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
  }

  // Path of the library made in SetUp. It is part of the window titles too, which is how
  // ScriptWindow finds them.
  std::u16string m_library;
};

TEST_F(ScriptWindowTest, AWindowShowsTheSourceWhileTheIdeSeesAScriptOpen) {
  EXPECT_EQ(0, ScrIsScriptOpen());
  ASSERT_EQ(1, Open(Request(u"w_main", 1002)));
  EXPECT_EQ(1, ScrIsScriptOpen());
  HWND window = ScriptWindow(u"w_main");
  ASSERT_NE(nullptr, window);
  HWND edit = automation::FindControlByClass(window, u"Edit");
  ASSERT_NE(nullptr, edit);
  EXPECT_EQ(kMainWindow, Text(edit)) << "the byte-order mark is not part of the script";
  // Puts the caret at the start with nothing selected, so that the typed line is inserted in front
  // of the script.
  SendMessageW(edit, EM_SETSEL, 0, 0);
  automation::Type(edit, u"// x\r\n");
  EXPECT_EQ(u"// x\r\n" + std::u16string(kMainWindow), Text(edit)) << "the script is edited in place";

  // The same object again brings its window forward; another object gets a window of its own.
  WriteEntry(u"m_main.srm", u"global type m_main from menu\r\nend type\r\n");
  // The name differs in case alone and still means the window already open, which is why two
  // windows are counted below and not three.
  EXPECT_EQ(1, Open(Request(u"W_MAIN", 1002)));
  EXPECT_EQ(1, Open(Request(u"m_main", 1004)));
  EXPECT_EQ(2u, automation::TopLevelWindows().size());
  {
    // The question comes up while SendMessageW is still running, so its answer must be in place
    // before the close is sent.
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"Save changes to w_main?", IDNO);
    SendMessageW(window, WM_CLOSE, 0, 0);
  }
  EXPECT_FALSE(IsWindow(window));
  // The window of m_main is still there, so a script counts as open until the last window goes.
  EXPECT_EQ(1, ScrIsScriptOpen());
  // This script was never edited and closes without a question.
  SendMessageW(ScriptWindow(u"m_main"), WM_CLOSE, 0, 0);
  EXPECT_EQ(0, ScrIsScriptOpen());
}

// Saving writes the edit into the source entry and compiles it in the IDE's session, whose list reaches
// classes of other libraries.
TEST_F(ScriptWindowTest, SavingAnEditStoresAndCompilesItInTheIdeSession) {
  std::u16string shared = Path(u"shared.qxl");
  ASSERT_EQ(0, ShrLibraryCreate(nullptr, shared.c_str(), u"shared"));
  WriteEntryTo(shared, u"u_total.sru", u"global type u_total from serviceobject\r\nend type\r\n");
  void* session = OpenSession({m_library.c_str(), shared.c_str()});
  ASSERT_NE(nullptr, session);
  // The class of the other library is compiled first, since the edited script declares a variable
  // of that type.
  ASSERT_EQ(1, VmRegenerateEntry(session, shared.c_str(), u"u_total"));
  IdeContext context{};
  // Hands the session to the script window by way of the context, which is where saving finds the
  // list with both libraries.
  context.vm = session;
  SysSetContext(&context);

  ASSERT_EQ(1, Open(Request(u"w_main", 1002)));
  constexpr std::u16string_view kEdited =
      u"global type w_main from window\r\nlong il_count\r\nu_total iu_total\r\nend type\r\n"
      u"on w_main.open\r\nclose(this)\r\nend on\r\n";
  EditAndSave(ScriptWindow(u"w_main"), kEdited);
  // Taken out of the context before the session is closed, so that nothing can reach the session
  // through it afterwards.
  SysSetContext(nullptr);
  CloseSession(session);

  // The typed text has no byte-order mark, but the stored entry still begins with one.
  EXPECT_EQ(Bytes(u"\uFEFF" + std::u16string(kEdited)), ReadEntry(u"w_main.srw")) << "the mark stays";
  EXPECT_EQ((std::vector<std::u16string>{u"il_count", u"iu_total"}),
            Variables({m_library.c_str(), shared.c_str()}, u"w_main"));
}

// A script that does not compile shows the compiler's line and changes nothing in the library; the edit
// stays in the window to be mended.
TEST_F(ScriptWindowTest, AnEditThatDoesNotCompileIsShownAndKeepsTheLibrary) {
  {
    // Compiles the good source first, so that there is a compiled class the failed save could have
    // changed.
    void* session = OpenSession({m_library.c_str()});
    ASSERT_EQ(1, VmRegenerateEntry(session, m_library.c_str(), u"w_main"));
    CloseSession(session);
  }
  std::string source = ReadEntry(u"w_main.srw");
  std::string compiled = ReadEntry(u"w_main.win");
  ASSERT_FALSE(compiled.empty());

  ASSERT_EQ(1, Open(Request(u"w_main", 1002)));
  HWND window = ScriptWindow(u"w_main");
  constexpr std::u16string_view kBroken =
      u"global type w_main from window\r\nend type\r\nthis is not orvalang\r\n";
  std::u16string caption, shown;
  {
    testkit::AutomationGuard guard;
    // Runs while the box is up: it notes caption and text for the checks below and then closes the
    // box, without which the save would not return.
    guard.On(automation::ModalKind::MessageBox, u"w_main was not saved", [&](const automation::Modal& modal) {
      caption = modal.caption;
      shown = modal.text;
      modal.cancel();
    });
    EditAndSave(window, kBroken);
  }
  EXPECT_EQ(u"Compile Errors", caption);
  // The bad text is the third line of the script, and the message counts lines from 1.
  EXPECT_EQ(u"w_main was not saved:\r\nLine 3: unexpected line: \"this is not orvalang\"", shown);
  EXPECT_EQ(source, ReadEntry(u"w_main.srw"));
  EXPECT_EQ(compiled, ReadEntry(u"w_main.win"));
  EXPECT_EQ(kBroken, Text(automation::FindControlByClass(window, u"Edit")));
  // The first source declares no variables, so an empty list is what its class gives.
  EXPECT_TRUE(Variables({m_library.c_str()}, u"w_main").empty()) << "the old class stands";
}

// Closing a window whose edit is not saved asks first: Yes saves (and a script that does not compile keeps the
// window), No drops the edit, Cancel keeps the window; a saved edit closes without a question.
TEST_F(ScriptWindowTest, ClosingAnEditNotSavedAsksWhetherToSaveIt) {
  constexpr std::u16string_view kEdited =
      u"global type w_main from window\r\nlong il_count\r\nend type\r\non w_main.open\r\nclose(this)\r\nend on\r\n";
  constexpr std::u16string_view kBroken = u"global type w_main from window\r\nend type\r\nnot orvalang\r\n";
  // Kept from before the first round, as the bytes the entry must still have wherever nothing was
  // saved.
  const std::string source = ReadEntry(u"w_main.srw");
  struct Case {
    const char* name;
    std::u16string_view typed;
    int answer;
    bool closes;
    bool saved;
  } cases[] = {
      {"yes", kEdited, IDYES, true, true},     {"no", kEdited, IDNO, true, false},
      {"cancel", kEdited, IDCANCEL, false, false}, {"yes, not compiling", kBroken, IDYES, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round starts from the original source, because the "yes" round has written its edit
    // into the library.
    WriteEntry(u"w_main.srw", u"\uFEFF" + std::u16string(kMainWindow));
    ASSERT_EQ(1, Open(Request(u"w_main", 1002)));
    HWND window = ScriptWindow(u"w_main");
    HWND edit = automation::FindControlByClass(window, u"Edit");
    ASSERT_NE(nullptr, edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    automation::Type(edit, c.typed);
    {
      testkit::AutomationGuard guard;
      guard.OnMessageBox(u"Save changes to w_main?", c.answer);
      // Saving the broken script raises a second box inside the same close, so both answers are
      // prepared together.
      if (c.typed == kBroken && c.answer == IDYES) guard.OnMessageBox(u"w_main was not saved", IDOK);
      SendMessageW(window, WM_CLOSE, 0, 0);
    }
    EXPECT_EQ(!c.closes, static_cast<bool>(IsWindow(window)));
    // Saved or not is judged by the library's bytes, mark included, and not by what the window
    // shows.
    EXPECT_EQ(c.saved ? Bytes(u"\uFEFF" + std::u16string(kEdited)) : source, ReadEntry(u"w_main.srw"));
    if (!c.closes) {
      EXPECT_EQ(c.typed, Text(edit)) << "the edit stays to be saved";
      // The window would otherwise be brought forward by the next round with the old edit still in
      // it.
      DestroyWindow(window);
    }
  }
  // Saved, then closed: nothing to ask.
  ASSERT_EQ(1, Open(Request(u"w_main", 1002)));
  HWND window = ScriptWindow(u"w_main");
  // Saving brings the window and the library into step, and the close that follows is sent with no
  // answer prepared.
  EditAndSave(window, kEdited);
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(ScriptWindowTest, EachKindCodeOpensItsOwnSource) {
  struct Case {
    WORD code;
    const char16_t* entry;
  } cases[] = {{1000, u"o.sra"}, {1002, u"o.srw"}, {1004, u"o.srm"}, {1006, u"o.srd"}, {1008, u"o.srs"},
               {1018, u"o.srf"}, {1022, u"o.sru"}, {1032, u"o.srq"}, {1064, u"o.srp"}, {1076, u"o.srj"}};
  // Each entry holds its own name as its text, so the text in the window tells which entry was
  // opened. The ten share the object name o and differ in their extension.
  for (const auto& c : cases) WriteEntry(c.entry, c.entry);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_EQ(1, Open(Request(u"o", c.code)));
    HWND window = ScriptWindow(u"o");
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(c.entry, Text(automation::FindControlByClass(window, u"Edit")));
    // All of these windows have the same title, so each must go before the next is looked up.
    DestroyWindow(window);
  }
  EXPECT_EQ(0, ScrIsScriptOpen());
}

TEST_F(ScriptWindowTest, TheWindowBelongsToItsOwner) {
  HWND owner = CreateWindowExW(0, u"Static", u"Frame", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(1, Open(Request(u"w_main", 1002), owner));
  // The owner passed with the request becomes the window's owner, and Windows destroys owned
  // windows together with it.
  EXPECT_EQ(owner, GetWindow(ScriptWindow(u"w_main"), GW_OWNER));
  DestroyWindow(owner);
  EXPECT_EQ(0, ScrIsScriptOpen()) << "owned windows go with their owner";
}

TEST_F(ScriptWindowTest, BadRequestsOpenNothing) {
  // The 29 characters take 58 bytes and the extra one makes 59, which cannot be split into UTF-16
  // units.
  WriteEntry(u"w_odd.srw", u"global type w_odd from window", 1);
  HWND gone = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // Destroyed at once to have a handle that no longer names a window.
  DestroyWindow(gone);
  IdeRunRequest wrongUse = Request(u"w_main", 1002);
  wrongUse.use = 6;
  IdeRunRequest unterminated = Request(u"w_main", 1002);
  // Fills the whole array, the last unit included, so that the name has no terminator.
  std::fill(std::begin(unterminated.objectName), std::end(unterminated.objectName), u'w');
  IdeRunRequest plain = Request(u"w_main", 1002);
  struct Case {
    const char* what;
    // The calls are kept as functions so that each runs inside the loop, after the last error has
    // been cleared.
    std::function<LONG()> open;
    DWORD error;
  } cases[] = {
      {"no request", [] { return ScrOpenScript(nullptr, SCR_OPEN_OBJECT_SCRIPT, 0, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"another command", [&] { return ScrOpenScript(nullptr, 1050, 0, &plain, nullptr); }, ERROR_INVALID_PARAMETER},
      {"another use", [&] { return Open(wrongUse); }, ERROR_INVALID_PARAMETER},
      {"an unknown kind", [&] { return Open(Request(u"w_main", 1030)); }, ERROR_INVALID_PARAMETER},
      {"no object name", [&] { return Open(Request(u"", 1002)); }, ERROR_INVALID_PARAMETER},
      {"an unterminated name", [&] { return Open(unterminated); }, ERROR_INVALID_PARAMETER},
      {"an owner that is gone", [&] { return Open(plain, gone); }, ERROR_INVALID_WINDOW_HANDLE},
      {"no such entry", [&] { return Open(Request(u"w_none", 1002)); }, ERROR_FILE_NOT_FOUND},
      {"a source of an odd size", [&] { return Open(Request(u"w_odd", 1002)); }, ERROR_INVALID_DATA},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, so that an error left by the row before cannot pass for this one's.
    SetLastError(0);
    EXPECT_EQ(0, c.open());
    EXPECT_EQ(c.error, GetLastError());
  }
  // For a library that does not exist the refusal is checked, but not the error code.
  EXPECT_EQ(0, Open(Request(u"w_main", 1002, Path(u"none.qxl"))));
  EXPECT_EQ(0, ScrIsScriptOpen());
  EXPECT_TRUE(automation::TopLevelWindows().empty());
}

}  // namespace
