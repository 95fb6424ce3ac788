// The property sheets of a file and of a directory: the facts shown and the read-only attribute set and cleared.
#include <automation.h>
#include <qxsys190.h>
#include <win/text.h>
#include "testkit/automation_guard.h"

#include <string>

#include "entry_test_support.h"
#include "entrydialogs/properties/property_pages.h"
#include "entrydialogs/properties/property_texts.h"

namespace {

using entrytest::ControlText;

// Drives the property sheets of files and directories through automation and compares what they
// show and change with the disk. A handler for the dialog titled Properties must be in place
// before PL_DlgFileProp or PL_DlgDirProp is called, because it does the checking and then leaves
// the sheet with OK or Cancel. SetReadOnlyThroughSheet wraps these steps for the read-only box,
// and the tests read the attributes back from the disk afterwards.
bool ReadOnlyChecked(HWND root) {
  return SendMessageW(automation::FindControl(root, qxlib::kPropertyReadOnlyCheck), BM_GETCHECK, 0, 0) ==
         BST_CHECKED;
}

class FilePropertiesTest : public entrytest::EntryFixture {
 protected:
  // Runs the sheet, checks the box shown as `shown`, sets it to `wanted` and leaves with OK.
  void SetReadOnlyThroughSheet(const std::u16string& location, const std::u16string& name,
                               bool shown, bool wanted, bool directory = false) {
    // Catches a sheet that never opened, in which case none of the handler's expectations would
    // have run. It is declared before the guard because the handler refers to it and locals are
    // destroyed in reverse order.
    bool answered = false;
    testkit::AutomationGuard guard;
    guard.OnDialog(u"Properties", [&](const automation::Modal& modal) {
      answered = true;
      EXPECT_EQ(shown, ReadOnlyChecked(modal.window));
      EXPECT_TRUE(automation::SetCheck(automation::FindControl(modal.window, qxlib::kPropertyReadOnlyCheck),
                                       wanted ? BST_CHECKED : BST_UNCHECKED));
      EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
    });
    (directory ? PL_DlgDirProp : PL_DlgFileProp)(&m_context, nullptr, location.c_str(), name.c_str(), 0);
    EXPECT_TRUE(answered);
  }
};

TEST_F(FilePropertiesTest, FilePageShowsNameShortLocationSizeAndDate) {
  const std::u16string folder = u"projects\\accounting\\ledger2026\\quarterly\\reports\\final";
  MakeFile(u8"projects/accounting/ledger2026/quarterly/reports/final/report.txt", "hello");
  const std::u16string path = Path(folder + u"\\report.txt");
  WIN32_FILE_ATTRIBUTE_DATA facts{};
  ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &facts));
  FILETIME local{};
  SYSTEMTIME time{};
  // The file has just been made, so its date cannot be a fixed text; the expected one is built
  // from the write time on disk, converted to local time.
  ASSERT_TRUE(FileTimeToLocalFileTime(&facts.ftLastWriteTime, &local) && FileTimeToSystemTime(&local, &time));

  testkit::AutomationGuard guard;
  guard.OnDialog(u"Properties", [&](const automation::Modal& modal) {
    EXPECT_EQ(u"report.txt", ControlText(modal.window, qxlib::kPropertyNameText));
    // Of the six folders, accounting and ledger2026 give way to three dots, while projects and the
    // last three stay.
    EXPECT_EQ(u"T:\\projects...\\quarterly\\reports\\final", ControlText(modal.window, qxlib::kPropertyLocationText));
    EXPECT_EQ(u"5 bytes", ControlText(modal.window, qxlib::kPropertySizeText));
    EXPECT_EQ(qxlib::FilePropertyDateText(time), ControlText(modal.window, qxlib::kPropertyDateText));
    EXPECT_FALSE(ReadOnlyChecked(modal.window));
    EXPECT_TRUE(automation::ClickButton(modal.window, u"Cancel"));
  });
  PL_DlgFileProp(&m_context, nullptr, Path(folder).c_str(), u"report.txt", 0);
  EXPECT_EQ("hello", HostContents(u8"projects/accounting/ledger2026/quarterly/reports/final/report.txt"));
}

TEST_F(FilePropertiesTest, ReadOnlyIsSetAndClearedKeepingTheOtherAttributes) {
  MakeFile(u8"notes.txt", "abc");
  ASSERT_TRUE(CreateDirectoryW(Path(u"docs").c_str(), nullptr));
  struct Case {
    const char16_t* name;
    bool directory;
  };
  for (const Case& c : {Case{u"notes.txt", false}, Case{u"docs", true}}) {
    SCOPED_TRACE(text::ToUtf8(c.name));
    const std::u16string path = Path(c.name);
    // The whole attribute word is kept, so a lost or added attribute is noticed too: a file that
    // starts with 0x20 must read 0x21 after the first sheet and 0x20 again after the second.
    DWORD before = GetFileAttributesW(path.c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, before);
    ASSERT_FALSE(before & FILE_ATTRIBUTE_READONLY);

    SetReadOnlyThroughSheet(Drive().substr(0, 2), c.name, false, true, c.directory);
    EXPECT_EQ(before | FILE_ATTRIBUTE_READONLY, GetFileAttributesW(path.c_str()));

    // Expecting the box ticked here also proves that a new sheet reads the attribute the previous
    // one stored.
    SetReadOnlyThroughSheet(Drive().substr(0, 2), c.name, true, false, c.directory);
    EXPECT_EQ(before, GetFileAttributesW(path.c_str()));
  }
  EXPECT_EQ("abc", HostContents(u8"notes.txt"));
}

TEST_F(FilePropertiesTest, DirectoryPageHasNoSizeAndTheFilePagesHelp) {
  ASSERT_TRUE(CreateDirectoryW(Path(u"dir").c_str(), nullptr));
  testkit::AutomationGuard guard;
  guard.OnDialog(u"Properties", [&](const automation::Modal& modal) {
    // The size control must be absent from the directory page, not merely empty.
    EXPECT_EQ(nullptr, automation::FindControl(modal.window, qxlib::kPropertySizeText));
    EXPECT_EQ(u"dir", ControlText(modal.window, qxlib::kPropertyNameText));
    EXPECT_NE(u"", ControlText(modal.window, qxlib::kPropertyDateText));
    EXPECT_TRUE(automation::ClickButton(modal.window, u"Help"));
    EXPECT_TRUE(automation::ClickButton(modal.window, u"Cancel"));
  });
  // Discards what earlier steps left behind, so that help page 622 can be put down to the Help
  // click in this sheet.
  qxsys::TakeIdeEvents();
  PL_DlgDirProp(&m_context, nullptr, Drive().substr(0, 2).c_str(), u"dir", 0);
  EXPECT_TRUE(entrytest::HelpPageShown(622));
}

TEST_F(FilePropertiesTest, MissingFileShowsNothingAndApplyLeavesTheDiskAlone) {
  // The sheet opens even for a name that does not exist, with the box clear. Ticking it and
  // pressing OK must not create the file.
  SetReadOnlyThroughSheet(Drive().substr(0, 2), u"gone.txt", false, true);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(Path(u"gone.txt").c_str()));

  testkit::AutomationGuard guard;
  guard.OnDialog(u"Properties", [&](const automation::Modal& modal) {
    // Empty text, not "0 bytes", tells a missing file from an empty one.
    EXPECT_EQ(u"", ControlText(modal.window, qxlib::kPropertySizeText));
    EXPECT_EQ(u"", ControlText(modal.window, qxlib::kPropertyDateText));
    EXPECT_TRUE(automation::ClickButton(modal.window, u"Cancel"));
  });
  PL_DlgFileProp(&m_context, nullptr, Drive().substr(0, 2).c_str(), u"gone.txt", 0);
}

}  // namespace
