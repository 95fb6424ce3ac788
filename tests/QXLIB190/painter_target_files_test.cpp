// painter_target_files_test.cpp - plain files into the folder of a target or a folder item on the sample
// workspace with a second target bound to a folder: the copy that never loses what it replaces, the
// questions asked, whether a path lies in a target's folder, and the Import and Import Folder commands.
#include <ide_services.h>
#include <qxhost/workspace_files.h>

#include <filesystem>
#include <fstream>

#include "browser_fixture.h"
#include "fakes/browser_test_items.h"
#include "framework/url/item_url.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"
#include "painter_fixture.h"
#include "testkit/automation_guard.h"

namespace paintertest {
namespace {

// Fixture for the file commands of the painter's first tree view. SetUp leaves the folders app,
// dest and in beside sample, and opens a workspace of two targets: app.qxt, bound to no folder,
// and bound.qxt, bound to T:\app. The tests call the view directly with items from Item(), or
// select a tree node and send a command, then compare the files on disk. Overwrite questions
// answered on the way collect in m_asked.
class PainterTargetFilesTest : public PainterTest {
 protected:
  void SetUp() override {
    PainterTest::SetUp();
    std::filesystem::create_directories(HostPath() / "app");
    std::filesystem::create_directories(HostPath() / "dest");
    std::filesystem::create_directories(HostPath() / "in");
    // The last value binds the target to its folder. Its library list stays empty, so whatever
    // these tests find for this target comes from the binding alone.
    qxhost::TargetDefinition bound{Path(u"sample\\bound.qxt"), u"bound", u"", {}, {}, 0, Path(u"app")};
    ASSERT_TRUE(qxhost::WriteTargetFile(bound));
    qxhost::WorkspaceDefinition workspace{Path(u"sample\\two.qxw"), {Path(u"sample\\app.qxt"), bound.path}, {}};
    ASSERT_TRUE(qxhost::WriteWorkspaceFile(workspace));
    // The target and workspace files must be on disk before this point, because the host opens the
    // workspace by its path.
    StartHost(kContextWorkspace, false);
    ASSERT_EQ(u"", m_host->OpenWorkspace(workspace.path));
    OpenPainter();
    ASSERT_NE(nullptr, Painter());
  }
  CPL_View* View() const { return Painter()->GetTreeView(); }
  InterfacePtr<IUB_ProviderItem> Item(const std::u16string& path, const char16_t* type) const {
    std::u16string url = u"file://" + path + u"?type=" + type;
    auto node =
        browsertest::MakeNode(Painter()->Services(), url.c_str(), path.substr(path.rfind(u'\\') + 1).c_str(), type);
    InterfacePtr<IUB_ProviderItem> item;
    item.AssignRaw(static_cast<IUB_ProviderItem*>(node.Get()));
    return item;
  }
  // The overwrite question answered with the button; its caption and text kept.
  void AnswerOverwrite(testkit::AutomationGuard& guard, int button) {
    // The empty text lets one handler serve both the "Copy File" and the "Move File" question, so
    // a test that cares which one came has to look at the caption kept in m_asked.
    guard.On(automation::ModalKind::MessageBox, u"", [this, button](const automation::Modal& box) {
      m_asked.push_back(box.caption + u": " + box.text);
      automation::Click(GetDlgItem(box.window, button));
    });
  }
  // Adds the one bit to the attributes the file already has, so the others survive.
  void MakeReadOnly(const std::u16string& path) {
    SetFileAttributesW(path.c_str(), GetFileAttributesW(path.c_str()) | FILE_ATTRIBUTE_READONLY);
  }
  // Reads the folder that the file commands record in the application's value store. The result is
  // empty when there is no store or GetValue answers anything but S_OK.
  std::u16string LastFileFolder() const {
    InterfacePtr<IQX_ValueStore> store;
    m_context->application->QueryInterface(IID_IQX_ValueStore, reinterpret_cast<void**>(store.Out()));
    StringObjectPtr value;
    if (!store || store->GetValue(kValueLastFileFolder, value.Out()) != S_OK) return {};
    return std::u16string(text::View(value.GetText()));
  }
  // The label of the workspace's current target, or an empty string when there is none. A test
  // reads it before and after a command to see whether the command switched targets.
  std::u16string CurrentTarget() const {
    InterfacePtr<IQX_Target> target;
    InterfacePtr<IStringObject> label;
    qxlib::WorkspaceOf(m_host->Services())->GetCurrentTarget(target.Out());
    if (target) target->GetLabel(label.Out());
    return label ? std::u16string(text::View(StringObjectPtr::Share(label.Get()).GetText())) : u"";
  }
  // The tree shows the target bound to T:\\app as its root, selected.
  void SelectBoundTargetAsRoot() {
    StringObjectPtr state((u"[file://" + Path(u"sample\\bound.qxt") + u"?type=Targets]").c_str());
    ASSERT_EQ(S_OK, Painter()->GetTreeView()->LoadState(state.Get()));
    automation::PumpMessages();
    HTREEITEM root = reinterpret_cast<HTREEITEM>(SendMessageW(TreeControl(), TVM_GETNEXTITEM, TVGN_ROOT, 0));
    // The assertions here end only this helper. The calling test goes on, which is why the callers
    // check the current target themselves.
    ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), root)) << automation::RenderUtf8(TreeControl());
    automation::PumpMessages();
  }
  // One "caption: text" line for each overwrite question answered, in order. It grows over a whole
  // test unless the test clears it, so a size check counts from the last clear.
  std::vector<std::u16string> m_asked;
};

TEST_F(PainterTargetFilesTest, APathLiesInATargetsFolderByWholeComponents) {
  struct Case {
    const char16_t* path;
    int inBound;
  };
  // T:\apple\x begins with the same letters as T:\app, but the match must end at a separator or at
  // the end of the path, so it is outside. The folder itself counts as inside, case does not
  // matter, and an empty path lies nowhere.
  const Case cases[] = {
      {u"T:\\app\\x.png", 1}, {u"T:\\APP\\sub\\y.txt", 1}, {u"T:\\app", 1},       {u"T:\\apple\\x", 0},
      {u"T:\\ap", 0},         {u"T:\\app.txt", 0},         {u"T:\\dest\\x", 0}, {u"", 0},
  };
  auto bound = Item(Path(u"sample\\bound.qxt"), u"Targets");
  auto unbound = Item(Path(u"sample\\app.qxt"), u"Targets");
  // The target's file shown as a file: its target's folder counts too.
  auto boundFile = Item(Path(u"sample\\bound.qxt"), u"File");
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.path));
    EXPECT_EQ(c.inBound, View()->IsPathInItemFolder(bound.Get(), c.path));
    EXPECT_EQ(c.inBound, View()->IsPathInItemFolder(boundFile.Get(), c.path));
    // A target bound to no folder holds nothing, not everything.
    EXPECT_EQ(0, View()->IsPathInItemFolder(unbound.Get(), c.path));
  }
  // The folder behind the answers above: the binding written in SetUp, and not sample, where the
  // target's file lies.
  StringObjectPtr folder;
  View()->GetTargetFolder(bound.Get(), folder);
  EXPECT_EQ(Path(u"app"), std::u16string(text::View(folder.GetText())));
}

TEST_F(PainterTargetFilesTest, CopyIntoAFolderAsksBeforeReplacingAndNeverLosesTheDestination) {
  MakeFile("in/a.txt", "new a");
  MakeFile("dest/a.txt", "old a");
  MakeFile("in/ro.txt", "new ro");
  MakeFile("dest/ro.txt", "old ro");
  MakeReadOnly(Path(u"dest\\ro.txt"));
  MakeFile("dest/gone.txt", "old gone");  // its source does not exist: the copy fails
  MakeFile("in/fresh.txt", "fresh");
  auto dest = Item(Path(u"dest"), u"Folders");
  struct Case {
    const char* name;
    std::u16string source;
    int answer;  // 0: no question expected
    int copied;
    const char* destination;  // contents afterwards
  };
  // The order matters, because three cases share dest/a.txt. "declined" and "itself" expect "old
  // a" and so must run before "replaced", which turns it into "new a".
  const Case cases[] = {
      {"new file", Path(u"in\\fresh.txt"), 0, 1, "dest/fresh.txt"},
      {"declined", Path(u"in\\a.txt"), IDNO, 0, "dest/a.txt"},
      {"read-only destination", Path(u"in\\ro.txt"), IDYES, 0, "dest/ro.txt"},
      {"failed copy", Path(u"in\\gone.txt"), IDYES, 0, "dest/gone.txt"},
      {"itself", Path(u"dest\\a.txt"), 0, 0, "dest/a.txt"},
      {"replaced", Path(u"in\\a.txt"), IDYES, 1, "dest/a.txt"},
  };
  // Paired with the cases by index, so a case added, removed or moved above needs the same change
  // here.
  const char* expected[] = {"fresh", "old a", "old ro", "old gone", "old a", "new a"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // Each case counts its own questions, so those of the previous one must go first.
    m_asked.clear();
    testkit::AutomationGuard guard;
    // Without an expected question no handler is registered, and a box that appears all the same
    // is left to the guard, which fails the test.
    if (c.answer) AnswerOverwrite(guard, c.answer);
    std::u16string destination;
    // The last argument chooses between copy (0) and move (1). The return value says whether the
    // file arrived, so a declined question and a failed copy both give 0.
    EXPECT_EQ(c.copied, View()->CopyFileToItemFolder(dest.Get(), c.source.c_str(), destination, 0));
    const std::u16string name = c.source.substr(c.source.rfind(u'\\') + 1);
    // The destination path is filled in even when nothing was copied: the declined, failed and
    // same-file cases report it too.
    EXPECT_EQ(Path(u"dest\\" + name), destination);
    EXPECT_EQ(expected[i], HostContents(c.destination));
    // This must stop the test on a mismatch, because the next check reads m_asked[0].
    ASSERT_EQ(c.answer ? 1u : 0u, m_asked.size());
    if (c.answer) {
      EXPECT_EQ(u"Copy File: " + Path(u"dest\\" + name) + u" already exists. Do you want to overwrite it?", m_asked[0]);
    }
  }
  // A refused copy must leave its source alone as well as its destination.
  EXPECT_EQ("new ro", HostContents("in/ro.txt"));
  // Nothing of the failed attempts is left beside the files.
  int files = 0;
  // Adding the bool counts the regular files. Four are expected: a.txt, ro.txt, gone.txt and
  // fresh.txt. A temporary or backup file left by a failed replacement would make it five.
  for (auto& entry : std::filesystem::directory_iterator(HostPath() / "dest")) files += entry.is_regular_file();
  EXPECT_EQ(4, files);
}

// Runs the same call as a move, on whole folders and on a bound target. An existing file can be
// replaced, but an existing folder is neither merged nor replaced, even when the answer is Yes.
TEST_F(PainterTargetFilesTest, MoveReplacesAndFoldersCopyWholeButAnExistingFolderStays) {
  MakeFile("in/m.txt", "moved");
  MakeFile("dest/m.txt", "old m");
  MakeFile("in/tree/sub/deep.txt", "deep");
  MakeFile("dest/tree/keep.txt", "keep");
  MakeFile("in/pics/p.png", "p");
  auto dest = Item(Path(u"dest"), u"Folders");
  std::u16string destination;
  {
    // The block ends the guard's life before the next step makes its own, so the handlers of two
    // steps do not overlap.
    testkit::AutomationGuard guard;
    AnswerOverwrite(guard, IDYES);
    EXPECT_EQ(1, View()->CopyFileToItemFolder(dest.Get(), Path(u"in\\m.txt").c_str(), destination, 1));
  }
  ASSERT_EQ(1u, m_asked.size());
  EXPECT_EQ(0u, m_asked[0].find(u"Move File: "));
  EXPECT_EQ("moved", HostContents("dest/m.txt"));
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "in" / "m.txt"));
  {
    testkit::AutomationGuard guard;
    AnswerOverwrite(guard, IDYES);
    // The result is 0 in spite of the Yes. The two checks that follow tell the possible mistakes
    // apart: a replaced folder would lose keep.txt, and a merged one would gain sub.
    EXPECT_EQ(0, View()->CopyFileToItemFolder(dest.Get(), Path(u"in\\tree").c_str(), destination, 0));
  }
  EXPECT_EQ("keep", HostContents("dest/tree/keep.txt"));
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "dest" / "tree" / "sub"));
  testkit::AutomationGuard guard;  // a new folder is not asked about
  EXPECT_EQ(1, View()->CopyFileToItemFolder(dest.Get(), Path(u"in\\pics").c_str(), destination, 0));
  EXPECT_EQ("p", HostContents("dest/pics/p.png"));
  // The source folder stays because this was a copy. The next step also needs in\pics\p.png as its
  // source.
  EXPECT_EQ("p", HostContents("in/pics/p.png"));
  // A target bound to a folder takes the files into that folder.
  auto bound = Item(Path(u"sample\\bound.qxt"), u"Targets");
  EXPECT_EQ(1, View()->CopyFileToItemFolder(bound.Get(), Path(u"in\\pics\\p.png").c_str(), destination, 0));
  EXPECT_EQ(Path(u"app\\p.png"), destination);
  EXPECT_EQ("p", HostContents("app/p.png"));
}

TEST_F(PainterTargetFilesTest, ImportOnAFolderCopiesTheChosenFilesAndRecordsTheFolder) {
  // Each file holds its own source path as contents, so the checks below prove which file landed
  // where.
  for (const char* name : {"in/one.png", "in/two.png", "in/three.png", "in/four.png"}) MakeFile(name, name);
  // Only two.png already exists in the target folder, which makes it the one file of the four that
  // raises a question.
  MakeFile("sample/two.png", "kept");
  HTREEITEM sample = ExpandPath(TreeControl(), u"Computer/Local Disk (T:)/sample");
  ASSERT_NE(nullptr, sample);
  ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), sample));
  automation::PumpMessages();
  std::u16string caption;
  {
    testkit::AutomationGuard guard;
    guard.On(automation::ModalKind::FileDialog, u"", [&](const automation::Modal& chooser) {
      caption = chooser.caption;
      // Only the first file carries a full path. The bare names that follow are taken from the
      // same folder, in.
      automation::ChooseFiles(chooser.window, {Path(u"in\\one.png"), u"two.png", u"three.png", u"four.png"});
    });
    AnswerOverwrite(guard, IDNO);
    // Four files are chosen and one is declined, so three are copied. The view must refresh once
    // for the batch and not once per file.
    EXPECT_EQ(1, RefreshesDuring(1616)) << "one refresh for the three files";
  }
  EXPECT_EQ(u"Import Files Into Target", caption);
  ASSERT_EQ(1u, m_asked.size());
  EXPECT_NE(std::u16string::npos, m_asked[0].find(Path(u"sample\\two.png")));
  EXPECT_EQ("in/one.png", HostContents("sample/one.png"));
  EXPECT_EQ("in/three.png", HostContents("sample/three.png"));
  EXPECT_EQ("in/four.png", HostContents("sample/four.png"));
  EXPECT_EQ("kept", HostContents("sample/two.png"));
  EXPECT_TRUE(text::EqualNoCase(Path(u"in"), LastFileFolder())) << text::ToUtf8(LastFileFolder());

  // The next chooser starts there; cancelled, it still records where the person went.
  std::u16string startedIn;
  testkit::AutomationGuard guard;
  guard.On(automation::ModalKind::FileDialog, u"", [&](const automation::Modal& chooser) {
    // The folder has to be read while the chooser is still open, so this comes before the cancel.
    startedIn = automation::FileDialogFolder(chooser.window);
    chooser.cancel();
  });
  // A current directory other than in serves two checks: the chooser's start in in cannot come
  // from the current directory, and a directory changed by the chooser and not put back would show
  // at the end.
  SetCurrentDirectoryW(Path(u"dest").c_str());
  Command(1616);
  EXPECT_TRUE(text::EqualNoCase(Path(u"in"), startedIn)) << text::ToUtf8(startedIn);
  EXPECT_TRUE(text::EqualNoCase(Path(u"in"), LastFileFolder()));
  WCHAR current[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, current);
  EXPECT_TRUE(text::EqualNoCase(Path(u"dest"), text::View(current))) << "the command's own directory comes back";
}

TEST_F(PainterTargetFilesTest, ImportFolderCopiesTheChosenFolderIntoTheTargetAndMakesItCurrent) {
  MakeFile("in/res/r.txt", "r");
  SelectBoundTargetAsRoot();
  // Selecting the bound target in the tree does not make it current. Without this check the later
  // "bound" could not be credited to the command.
  ASSERT_EQ(u"app", CurrentTarget());
  {
    testkit::AutomationGuard guard;
    guard.OnFolderPicker(Path(u"in\\res"));
    Command(20112);
  }
  // The chosen folder itself is copied, not just its contents: in\res becomes app\res.
  EXPECT_EQ("r", HostContents("app/res/r.txt"));
  EXPECT_EQ(u"bound", CurrentTarget());
  // Again: the folder is there, so the person is asked, and Yes leaves it as it is.
  MakeFile("in/res/r.txt", "changed");
  testkit::AutomationGuard guard;
  guard.OnFolderPicker(Path(u"in\\res"));
  AnswerOverwrite(guard, IDYES);
  Command(20112);
  // m_asked is not cleared in this test, so a count of one also proves that the first import asked
  // nothing.
  EXPECT_EQ(1u, m_asked.size());
  // The source now says "changed", so an "r" here shows that the existing folder was not written
  // to.
  EXPECT_EQ("r", HostContents("app/res/r.txt"));
}

TEST_F(PainterTargetFilesTest, NewFolderGoesUnderTheSelectedFolderOrIntoTheTargetsFolder) {
  HTREEITEM sample = ExpandPath(TreeControl(), u"Computer/Local Disk (T:)/sample");
  ASSERT_NE(nullptr, sample);
  ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), sample));
  automation::PumpMessages();
  Command(20111);
  EXPECT_TRUE(std::filesystem::is_directory(HostPath() / "sample" / "New Folder"));
  // The same command with the same selection meets the name it has just used, and so takes the
  // next free one, "New Folder (2)".
  Command(20111);
  EXPECT_TRUE(std::filesystem::is_directory(HostPath() / "sample" / "New Folder (2)"));
  // A target bound to a folder: the folder is made there, not under the target's file, and the target becomes
  // the current one.
  SelectBoundTargetAsRoot();
  ASSERT_EQ(u"app", CurrentTarget());
  Command(20111);
  EXPECT_TRUE(std::filesystem::is_directory(HostPath() / "app" / "New Folder"));
  EXPECT_EQ(u"bound", CurrentTarget());
}

// Checks the URL a drop onto a library makes. A plain path gives a file URL for that path, typed
// by whether it is a file or a folder. A library entry keeps its type and object name but takes
// the path of the library it is dropped on.
TEST_F(PainterTargetFilesTest, ADropsUrlNamesTheNewFileOrFolderOrTheEntryInItsNewLibrary) {
  std::filesystem::create_directories(HostPath() / "in" / "sub");
  {
    std::ofstream(HostPath() / "in" / "a.txt") << "a";
  }
  auto library = Item(Path(u"sample\\shared.qxl"), u"Library");
  // The entry comes from app.qxl while the drop goes to shared.qxl, so the expected path can only
  // come from the target.
  auto entryNode = browsertest::MakeNode(Painter()->Services(),
                                         (u"qxl://" + Path(u"sample\\app.qxl") + u"?object=w_main.win&type=Window").c_str(),
                                         u"w_main", u"Window");
  struct Case {
    const char* name;
    IUnknown* source;
    std::u16string path;
    const char16_t* service;
    std::u16string expectedPath;
    const char16_t* type;
    const char16_t* object;
  };
  const Case cases[] = {
      {"file", nullptr, Path(u"in\\a.txt"), u"file", Path(u"in\\a.txt"), u"file", nullptr},
      {"folder", nullptr, Path(u"in\\sub"), u"file", Path(u"in\\sub"), u"folders", nullptr},
      {"entry", static_cast<IUnknown*>(static_cast<IUB_ProviderItem*>(entryNode.Get())), u"", u"qxl",
       Path(u"sample\\shared.qxl"), u"Window", u"w_main.win"},
  };
  // One pointer is handed to call after call. MakeDropTargetUrl takes it as input as well as
  // output, so it must start as null.
  IStringObject* url = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's URL goes first.
    ASSERT_EQ(S_OK, CPL_View::MakeDropTargetUrl(c.source, c.path.c_str(), library.Get(), &url));
    qxlib::ItemUrl made = qxlib::ItemUrl::Parse(url);
    ASSERT_TRUE(made.IsValid());
    EXPECT_EQ(std::u16string(c.service), text::View(made.GetText(qxlib::kUrlService)));
    EXPECT_EQ(c.expectedPath, text::View(made.GetText(qxlib::kUrlPath)));
    EXPECT_EQ(std::u16string(c.type), text::View(made.GetText(qxlib::kUrlType)));
    EXPECT_EQ(c.object ? std::u16string(c.object) : u"", text::View(made.GetText(qxlib::kUrlObject)));
  }
  // With neither a source nor a path there is nothing to name. The call fails but still drops the
  // last case's URL and leaves null, so the test has no string to release.
  EXPECT_EQ(E_FAIL, CPL_View::MakeDropTargetUrl(nullptr, u"", library.Get(), &url));
  EXPECT_EQ(nullptr, url);
}

}  // namespace
}  // namespace paintertest
