// Script windows opened from the library painter on an entry's source, and the IDE's question whether one
// is open.
#include <automation.h>
#include <qxscr190.h>
#include <qxshr190.h>

#include <cstring>
#include <functional>

#include "testkit/testkit.h"

namespace {

constexpr std::u16string_view kMainWindow =
    u"global type w_main from window\r\nend type\r\non w_main.open\r\nclose(this)\r\nend on\r\n";

class ScriptWindowTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    m_library = Path(u"app.qxl");
    ASSERT_EQ(0, ShrLibraryCreate(nullptr, m_library.c_str(), u"test"));
    WriteEntry(u"w_main.srw", u"\uFEFF" + std::u16string(kMainWindow));
  }
  void TearDown() override {
    for (HWND window : automation::TopLevelWindows()) DestroyWindow(window);
    DriveSandbox::TearDown();
  }
  void WriteEntry(const std::u16string& name, std::u16string_view text, size_t extraBytes = 0) {
    HLIBRARY library = ShrLibraryOpen(nullptr, m_library.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    ASSERT_EQ(0, ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, u""));
    auto bytes = static_cast<DWORD>(text.size() * sizeof(char16_t) + extraBytes);
    std::string data(bytes, '\0');
    std::memcpy(data.data(), text.data(), std::min<size_t>(bytes, text.size() * sizeof(char16_t)));
    ASSERT_EQ(static_cast<int>(bytes), ShrEntryWrite(library, data.data(), bytes));
    ASSERT_EQ(0, ShrEntryClose(library));
    ShrLibraryClose(library);
  }
  // The request the library painter makes for its script editor command.
  IdeRunRequest Request(std::u16string_view object, WORD kindCode, std::u16string_view library = {}) const {
    IdeRunRequest request{};
    object.copy(request.objectName, 259);
    (library.empty() ? std::u16string_view(m_library) : library).copy(request.libraryPath, 259);
    request.use = SCR_REQUEST_SCRIPT;
    request.code = kindCode;
    return request;
  }
  LONG Open(const IdeRunRequest& request, HWND owner = nullptr) {
    return ScrOpenScript(owner, SCR_OPEN_OBJECT_SCRIPT, 0, &request, nullptr);
  }
  HWND ScriptWindow(std::u16string_view object) const {
    return automation::FindTopLevel(std::u16string(object) + u" (" + m_library + u")");
  }
  static std::u16string Text(HWND window) {
    std::u16string text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
  }

  std::u16string m_library;
};

TEST_F(ScriptWindowTest, AWindowShowsTheSourceReadOnlyWhileTheIdeSeesAScriptOpen) {
  EXPECT_EQ(0, ScrIsScriptOpen());
  ASSERT_EQ(1, Open(Request(u"w_main", 1002)));
  EXPECT_EQ(1, ScrIsScriptOpen());
  HWND window = ScriptWindow(u"w_main");
  ASSERT_NE(nullptr, window);
  HWND edit = automation::FindControlByClass(window, u"Edit");
  ASSERT_NE(nullptr, edit);
  EXPECT_EQ(kMainWindow, Text(edit)) << "the byte-order mark is not part of the script";
  automation::Type(edit, u"x = 1");
  EXPECT_EQ(kMainWindow, Text(edit)) << "the script cannot be edited";

  // The same object again brings its window forward; another object gets a window of its own.
  WriteEntry(u"m_main.srm", u"global type m_main from menu\r\nend type\r\n");
  EXPECT_EQ(1, Open(Request(u"W_MAIN", 1002)));
  EXPECT_EQ(1, Open(Request(u"m_main", 1004)));
  EXPECT_EQ(2u, automation::TopLevelWindows().size());
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(1, ScrIsScriptOpen());
  SendMessageW(ScriptWindow(u"m_main"), WM_CLOSE, 0, 0);
  EXPECT_EQ(0, ScrIsScriptOpen());
}

TEST_F(ScriptWindowTest, EachKindCodeOpensItsOwnSource) {
  struct Case {
    WORD code;
    const char16_t* entry;
  } cases[] = {{1000, u"o.sra"}, {1002, u"o.srw"}, {1004, u"o.srm"}, {1006, u"o.srd"}, {1008, u"o.srs"},
               {1018, u"o.srf"}, {1022, u"o.sru"}, {1032, u"o.srq"}, {1064, u"o.srp"}, {1076, u"o.srj"}};
  for (const auto& c : cases) WriteEntry(c.entry, c.entry);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_EQ(1, Open(Request(u"o", c.code)));
    HWND window = ScriptWindow(u"o");
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(c.entry, Text(automation::FindControlByClass(window, u"Edit")));
    DestroyWindow(window);
  }
  EXPECT_EQ(0, ScrIsScriptOpen());
}

TEST_F(ScriptWindowTest, TheWindowBelongsToItsOwner) {
  HWND owner = CreateWindowExW(0, u"Static", u"Frame", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(1, Open(Request(u"w_main", 1002), owner));
  EXPECT_EQ(owner, GetWindow(ScriptWindow(u"w_main"), GW_OWNER));
  DestroyWindow(owner);
  EXPECT_EQ(0, ScrIsScriptOpen()) << "owned windows go with their owner";
}

TEST_F(ScriptWindowTest, BadRequestsOpenNothing) {
  WriteEntry(u"w_odd.srw", u"global type w_odd from window", 1);
  HWND gone = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  IdeRunRequest wrongUse = Request(u"w_main", 1002);
  wrongUse.use = 6;
  IdeRunRequest unterminated = Request(u"w_main", 1002);
  std::fill(std::begin(unterminated.objectName), std::end(unterminated.objectName), u'w');
  IdeRunRequest plain = Request(u"w_main", 1002);
  struct Case {
    const char* what;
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
    SetLastError(0);
    EXPECT_EQ(0, c.open());
    EXPECT_EQ(c.error, GetLastError());
  }
  EXPECT_EQ(0, Open(Request(u"w_main", 1002, Path(u"none.qxl"))));
  EXPECT_EQ(0, ScrIsScriptOpen());
  EXPECT_TRUE(automation::TopLevelWindows().empty());
}

}  // namespace
