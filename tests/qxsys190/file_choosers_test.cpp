// file_choosers_test.cpp - the IDE's file chooser with one or several files, its folder chooser and the
// application's import filter.
#include <qxshr190.h>
#include <qxsys190.h>
#include <win/text.h>

#include "testkit/automation_guard.h"
#include "testkit/testkit.h"

namespace {

// Fixture with three small files in pics, which is also made the current folder. A test queues an
// answer for the chooser, calls the export, and then compares the returned buffers with m_caption
// and m_folder, which were filled while the chooser was open.
class FileChoosersTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    MakeFile("pics/a.png", "a");
    MakeFile("pics/b.png", "b");
    MakeFile("pics/c.txt", "c");
    // The tests pass no start folder to the chooser, and OneFileGivesItsPathAndName expects it to
    // open here.
    SetCurrentDirectoryW(Path(u"pics").c_str());
  }
  // Answers the chooser with the names and keeps its caption.
  void Answer(testkit::AutomationGuard& guard, std::vector<std::u16string> names) {
    // The names are captured by value because the handler runs later, inside the dialog call, when
    // Answer has long returned. Caption and folder have to be read before ChooseFiles, which ends
    // the dialog.
    guard.On(automation::ModalKind::FileDialog, u"", [this, names](const automation::Modal& chooser) {
      m_caption = chooser.caption;
      m_folder = automation::FileDialogFolder(chooser.window);
      automation::ChooseFiles(chooser.window, names);
    });
  }
  std::u16string m_caption, m_folder;
};

TEST_F(FileChoosersTest, OneFileGivesItsPathAndName) {
  testkit::AutomationGuard guard;
  Answer(guard, {u"b.png"});
  WCHAR file[SYS_FILEOPEN_PATH_CHARS], name[SYS_FILEOPEN_PATH_CHARS];
  // The filter text is a list of description and pattern pairs, each part closed by a comma. The
  // last argument is 0 for a single file and 1 for several.
  ASSERT_EQ(1, SysFileOpenDialog(nullptr, nullptr, u"Open Workspace", u"", u"Images (*.png),*.png,", file, name, 0));
  EXPECT_EQ(u"Open Workspace", m_caption);
  EXPECT_TRUE(text::EqualNoCase(Path(u"pics"), m_folder)) << text::ToUtf8(m_folder);
  // Paths are compared without regard to case, while the bare name must match exactly.
  EXPECT_TRUE(text::EqualNoCase(Path(u"pics\\b.png"), text::View(file))) << text::ToUtf8(file);
  EXPECT_EQ(u"b.png", std::u16string(name));
}

TEST_F(FileChoosersTest, SeveralFilesGiveTheFolderThenEachNameAndNoName) {
  testkit::AutomationGuard guard;
  // One name is a full path and the other is bare, yet both must come back as files of pics.
  Answer(guard, {Path(u"pics\\a.png"), u"c.txt"});
  // Filled with x rather than zeros, so the end of the selection has to be written by the call
  // itself.
  std::u16string file(SYS_FILEOPEN_MULTI_CHARS, u'x');
  WCHAR name[SYS_FILEOPEN_PATH_CHARS];
  ASSERT_EQ(1, SysFileOpenDialog(nullptr, nullptr, u"Import", nullptr, u"All Files (*.*),*.*,", file.data(), name, 1));
  // Turns the folder followed by names into one full path per file, so the test need not know how
  // the parts are separated.
  ShrList* paths = ShrSplitFileSelection(nullptr, file.c_str());
  ASSERT_NE(nullptr, paths);
  std::vector<std::u16string> chosen;
  while (void* path = ShrListNext(paths)) chosen.emplace_back(static_cast<LPCWSTR>(path));
  // The paths were copied into chosen first, so the list can go before the checks.
  ShrListDestroyAll(paths);
  ASSERT_EQ(2u, chosen.size());
  EXPECT_TRUE(text::EqualNoCase(Path(u"pics\\a.png"), chosen[0]));
  EXPECT_TRUE(text::EqualNoCase(Path(u"pics\\c.txt"), chosen[1]));
  EXPECT_EQ(0, name[0]);
}

TEST_F(FileChoosersTest, OneFileOfTheMultipleChooserStillNamesIt) {
  testkit::AutomationGuard guard;
  Answer(guard, {u"a.png"});
  std::u16string file(SYS_FILEOPEN_MULTI_CHARS, 0);
  WCHAR name[SYS_FILEOPEN_PATH_CHARS];
  // Even with the multiple flag set, one file gives its full path and its name, not a folder
  // followed by one name.
  ASSERT_EQ(1, SysFileOpenDialog(nullptr, nullptr, u"Import", nullptr, nullptr, file.data(), name, 1));
  EXPECT_TRUE(text::EqualNoCase(Path(u"pics\\a.png"), text::View(file.c_str())));
  EXPECT_EQ(u"a.png", std::u16string(name));
}

TEST_F(FileChoosersTest, CancelClearsTheBuffers) {
  testkit::AutomationGuard guard;
  guard.OnFileDialog(u"Open", {});
  // Both buffers start with text, so the zeros checked below must have been written by the
  // cancelled call.
  WCHAR file[SYS_FILEOPEN_PATH_CHARS] = u"left", name[SYS_FILEOPEN_PATH_CHARS] = u"over";
  EXPECT_EQ(0, SysFileOpenDialog(nullptr, nullptr, u"Open", u"", u"", file, name, 0));
  EXPECT_EQ(0, file[0]);
  EXPECT_EQ(0, name[0]);
  EXPECT_EQ(0, SysFileOpenDialog(nullptr, nullptr, u"Open", u"", u"", nullptr, name, 0));
}

TEST_F(FileChoosersTest, FolderChooserGivesTheFolder) {
  testkit::AutomationGuard guard;
  guard.OnFolderPicker(Path(u"pics"));
  WCHAR folder[SYS_FILEOPEN_PATH_CHARS];
  ASSERT_NE(0, SysFolderDialog(nullptr, folder));
  EXPECT_TRUE(text::EqualNoCase(Path(u"pics"), text::View(folder))) << text::ToUtf8(folder);

  guard.OnFolderPicker(u"");
  // The folder buffer still holds the path from the first call, which shows that an answer of 0
  // also clears it.
  EXPECT_EQ(0, SysFolderDialog(nullptr, folder));
  EXPECT_EQ(0, folder[0]);
}

TEST_F(FileChoosersTest, ImportFilterNeedsAnApplication) {
  IStringObject* filter = nullptr;
  // Without an application the answer is 0 and the out pointer stays null, so there is nothing to
  // release.
  EXPECT_EQ(0, SysGetImportFilter(nullptr, &filter));
  EXPECT_EQ(nullptr, filter);
  IStringObject* application = nullptr;
  ASSERT_EQ(S_OK, ShrStringCreateEmpty(&application));  // any object stands for the application here
  ASSERT_EQ(1, SysGetImportFilter(application, &filter));
  LPCWSTR text = nullptr;
  filter->GetBuffer(&text);
  std::u16string value(text);
  EXPECT_EQ(u',', value.back()) << "another filter follows it directly";
  filter->Release();
  application->Release();
}

}  // namespace
