// A resource file's files put into a runtime library as entries, all or none; and the IDE's file dialog by
// kind of file.
#include <automation.h>

#include "library_fixture.h"
#include "testkit/automation_guard.h"

namespace {

// Writes lists of file names, has ShrAddResourceFile store the listed files in a runtime library,
// and reads the library back. A name without a full path is looked up from the list's own folder,
// and the entry keeps the name as the list spells it. Success is 0; failure is -1 with the reason
// in GetLastError, and the library keeps exactly the entries it had. The dialog tests further down
// need their automation guard set up before the call, since the call returns only once the dialog
// has been answered.
class ShrAddResourceFileTest : public shrtest::LibraryFixture {
 protected:
  void SetUp() override {
    LibraryFixture::SetUp();
    m_runtime = NewLibrary("app.qxd");
    // The length is given because the data has a zero byte in it; without it the string would end
    // after "BM".
    WriteBytes("res/logo.bmp", std::string("BM\0\x01\x02", 5));
    WriteBytes("res/help.txt", "press F1");
    WriteBytes("shared/icon.ico", "ICON");
  }

  std::u16string m_runtime;
};

TEST_F(ShrAddResourceFileTest, StoresTheListedFilesUnderTheNamesTheListGives) {
  struct Case {
    const char* name;
    std::string list;  // the resource file's bytes
    std::vector<std::u16string> entries;
  };
  const std::u16string icon = Win("shared\\icon.ico");
  // Expected names stand in the order Names returns them, not in list order. "LOGO.BMP" differs
  // from the first line only in case, so it adds no second entry, and the blanks around "help.txt"
  // are dropped. The UTF-16 list is 18 bytes: 2 for the mark and 2 for each of 8 characters.
  const Case cases[] = {
      {"names beside the list, blank lines and a repeat",
       "logo.bmp\r\n\r\n  help.txt  \r\nLOGO.BMP\r\n", {u"help.txt", u"logo.bmp"}},
      {"a full path and a relative one", text::ToUtf8(icon) + "\n..\\res\\help.txt", {u"..\\res\\help.txt", icon}},
      {"UTF-16 with its mark", std::string("\xFF\xFE" "l\0o\0g\0o\0.\0b\0m\0p\0", 18), {u"logo.bmp"}},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh library for each round keeps earlier entries out of the comparison, and the numbered
    // names let the checks after the loop open the first two again.
    std::u16string runtime = NewLibrary("run" + std::to_string(++round) + ".qxd");
    WriteBytes("res/app.qxr", c.list);
    ASSERT_EQ(0, ShrAddResourceFile(nullptr, nullptr, runtime.c_str(), Win("res\\app.qxr").c_str()))
        << GetLastError();
    EXPECT_EQ(c.entries, Names(runtime));
  }
  EXPECT_EQ(std::string("BM\0\x01\x02", 5), Read(Win("run1.qxd"), u"logo.bmp"));
  EXPECT_EQ("ICON", Read(Win("run2.qxd"), icon.c_str()));
}

TEST_F(ShrAddResourceFileTest, AFileThatCannotBeStoredLeavesTheLibraryAsItWas) {
  ASSERT_TRUE(Write(m_runtime, u"kept.bin", "kept"));
  struct Case {
    const char* name;
    std::string list;
    DWORD error;
  };
  // In the first two lists a file that could be stored comes before the bad name, so finding only
  // "kept.bin" afterwards shows that nothing was added halfway. The long name has 304 characters
  // with its extension.
  const Case cases[] = {
      {"a listed file missing", "logo.bmp\r\nmissing.bmp\r\n", ERROR_FILE_NOT_FOUND},
      {"a name longer than an entry's", "logo.bmp\r\n" + std::string(300, 'x') + ".bmp", ERROR_FILENAME_EXCED_RANGE},
      {"a name with a path separator of lists", "logo.bmp;help.txt", ERROR_INVALID_NAME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes("res/app.qxr", c.list);
    EXPECT_EQ(-1, ShrAddResourceFile(nullptr, nullptr, m_runtime.c_str(), Win("res\\app.qxr").c_str()));
    EXPECT_EQ(c.error, GetLastError());
    EXPECT_EQ(std::vector<std::u16string>{u"kept.bin"}, Names(m_runtime));
  }
  EXPECT_EQ(-1, ShrAddResourceFile(nullptr, nullptr, m_runtime.c_str(), Win("res\\none.qxr").c_str()));
  EXPECT_EQ(DWORD{ERROR_FILE_NOT_FOUND}, GetLastError());
  WriteBytes("res/app.qxr", "logo.bmp");
  EXPECT_EQ(-1, ShrAddResourceFile(nullptr, nullptr, Win("none.qxd").c_str(), Win("res\\app.qxr").c_str()));
  EXPECT_EQ(-1, ShrAddResourceFile(nullptr, nullptr, nullptr, Win("res\\app.qxr").c_str()));
  EXPECT_EQ(DWORD{ERROR_INVALID_PARAMETER}, GetLastError());
  EXPECT_EQ(0, ShrAddResourceFile(nullptr, nullptr, m_runtime.c_str(), u"")) << "no resource file adds nothing";
  EXPECT_EQ(std::vector<std::u16string>{u"kept.bin"}, Names(m_runtime));
}

class ShrGetFileNameDialogTest : public shrtest::DriveFixture {};

TEST_F(ShrGetFileNameDialogTest, OffersTheKindsFilesAndHandsBackTheChoice) {
  WriteBytes("res/app.qxr", "logo.bmp");
  WriteBytes("libs/app.qxl", "");
  struct Case {
    const char* name;
    LONG kind;
    const char16_t* title;
    const char16_t* filter;
    std::u16string chosen;
  };
  const Case cases[] = {
      {"resource files", 7, u"Select Resource File", u"Resource Files (*.qxr)", Win("res\\app.qxr")},
      {"libraries", 6, u"Select Library", u"Libraries (*.qxl;*.qxd)", Win("libs\\app.qxl")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::AutomationGuard guard;
    std::u16string shown;
    // Runs while the dialog is open, inside the call below. The window's text has to be captured
    // here, because the filter is checked only after the dialog has closed.
    guard.On(automation::ModalKind::FileDialog, c.title, [&](const automation::Modal& modal) {
      shown = automation::Render(modal.window);
      EXPECT_TRUE(automation::ChooseFiles(modal.window, {c.chosen}));
    });
    // Starts with other text, so the check on the buffer proves that the choice replaced it.
    WCHAR buffer[MAX_PATH] = u"start";
    EXPECT_EQ(1, ShrGetFileNameDialog(nullptr, nullptr, c.kind, buffer, MAX_PATH, 0x44));
    EXPECT_EQ(c.chosen, std::u16string(buffer));
    EXPECT_NE(std::u16string::npos, shown.find(c.filter)) << text::ToUtf8(shown);
  }
  {
    testkit::AutomationGuard guard;
    // An empty list of files makes the guard cancel the dialog, which the call reports as 0.
    guard.OnFileDialog(u"Select Resource File", {});
    WCHAR buffer[MAX_PATH] = {};
    EXPECT_EQ(0, ShrGetFileNameDialog(nullptr, nullptr, 7, buffer, MAX_PATH, 0x44)) << "cancelled";
  }
  WCHAR buffer[MAX_PATH] = {};
  // A kind the dialog does not know is refused as a bad parameter. No guard is set up here, as no
  // dialog is expected to open.
  EXPECT_EQ(0, ShrGetFileNameDialog(nullptr, nullptr, 99, buffer, MAX_PATH, 0));
  EXPECT_EQ(DWORD{ERROR_INVALID_PARAMETER}, GetLastError());
  EXPECT_EQ(0, ShrGetFileNameDialog(nullptr, nullptr, 7, nullptr, MAX_PATH, 0));
}

}  // namespace
