// painter_settings_sheets_test.cpp - Properties on a workspace, a target and a Gridlet project item runs the
// IDE's settings sheet of the object: OK after a change keeps the change, tells the painter's site and, for a
// target, makes it current; Cancel and an unchanged OK change nothing; a workspace or target file shown in a
// folder gets the file's sheet.
#include <qxhost/workspace_files.h>
#include <win/commctrl.h>

#include <fstream>

#include "fakes/browser_test_items.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"
#include "painter_fixture.h"
#include "testkit/automation_guard.h"
#include "tree_fixture.h"

namespace paintertest {
namespace {

// The id does two jobs: the tests write library paths into this control, one per line, and
// SettingsSheetPage recognises the page by it.
constexpr int kSettingsLinesBox = 1005;
constexpr int kSettingsChoiceList = 1006;

// Counts the painter site's refresh notices (event 5 with 3).
class SettingsSheetNotices final : public IQX_Subscriber {
 public:
  // Hands out the same object for whatever interface is asked and counts nothing. AddRef and
  // Release return a constant 1, so a release never destroys it; the fixture that holds it as a
  // member owns it.
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = this;
    return S_OK;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT OnNotify(LONG event, LPARAM value, LPARAM) override {
    // Both values must match, so the publisher's other notices leave the count alone.
    // RunSheetCases sets the count back to 0 before each case and expects exactly 0 or 1 after it.
    if (event == qxlib::kPainterEventRefresh && value == 3) ++refreshes;
    return 0;
  }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  int refreshes = 0;
};

// The sheet's page: the child window holding the list box.
HWND SettingsSheetPage(HWND sheet) {
  // Looks at direct children alone, since GetDlgItem on each one finds the control a level further
  // down. Null means no child holds it; AnswerSheet then skips the change but still presses the
  // button, so the modal sheet can close.
  for (HWND child = GetWindow(sheet, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (GetDlgItem(child, kSettingsLinesBox)) return child;
  return nullptr;
}

// Reads the file from disk on each call, so a check sees what was really written. A file that
// cannot be opened gives an empty string rather than an error.
std::string SettingsFileText(const std::filesystem::path& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

class SettingsSheetsTest : public PainterTest {
 protected:
  // The order matters: the flag is set before the IDE starts, and the painter has to be open
  // before its publisher can be subscribed to. StartIde is virtual and is called from here, not
  // from a constructor, so a derived fixture's version runs.
  void SetUp() override {
    PainterTest::SetUp();
    treetest::g_moduleWorkspaceItems = true;
    StartIde();
    OpenPainter();
    Painter()->Publisher()->Subscribe(&m_notices);
  }
  // The sample workspace with a second target.
  virtual void StartIde() {
    qxhost::TargetDefinition other{Path(u"sample\\other.qxt"), u"other", Path(u"sample\\app.qxl"),
                                   {Path(u"sample\\app.qxl")}};
    // The target file is written before the workspace file that names it. Its library list holds
    // app.qxl alone, the count of 1 that the target test starts from.
    ASSERT_TRUE(qxhost::WriteTargetFile(other));
    // The last member, the current target, is left empty. With none named, app, the first in the
    // list, is the current one, which the target test relies on for its Cancel and unchanged
    // cases.
    ASSERT_TRUE(qxhost::WriteWorkspaceFile({Path(u"sample\\two.qxw"), {Path(u"sample\\app.qxt"), other.path}, {}}));
    StartHost(kContextWorkspace, false);
    ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"sample\\two.qxw")));
  }
  void TearDown() override {
    // Start-up may have failed before a painter existed, hence the test for null. The subscriber
    // is taken off while the painter is still there to be asked, before the base class tears down.
    if (Painter()) Painter()->Publisher()->Unsubscribe(&m_notices);
    PainterTest::TearDown();
    // The flag is global to the test program and outlives the fixture, so it is put back for the
    // tests that follow.
    treetest::g_moduleWorkspaceItems = false;
  }
  CPL_View* Tree() const { return Painter()->GetTreeView(); }
  // The tree shows the open workspace; the node below it ("" the workspace itself) is selected.
  void SelectInWorkspace(const std::u16string& below) {
    StringObjectPtr state((u"[file://" + Path(u"sample\\two.qxw") + u"?type=Workspace]").c_str());
    ASSERT_EQ(S_OK, Tree()->LoadState(state.Get()));
    // The host's idle work and the queued messages run before the root is read, so the node picked
    // below belongs to the newly loaded tree.
    m_host->RunIdle();
    automation::PumpMessages();
    HTREEITEM node = TreeView_GetRoot(TreeControl());
    // ExpandPath wants a path that begins with the root's own label, so the label is read from the
    // control first: "other" becomes the label, a slash and "other". An empty path keeps the root
    // node.
    if (!below.empty()) {
      WCHAR label[MAX_PATH] = {};
      TVITEMW item{};
      item.mask = TVIF_TEXT;
      item.hItem = node;
      item.pszText = label;
      item.cchTextMax = MAX_PATH;
      SendMessageW(TreeControl(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
      node = ExpandPath(TreeControl(), std::u16string(label) + u"/" + below);
    }
    ASSERT_NE(nullptr, node) << automation::RenderUtf8(TreeControl());
    SelectNode(node);
  }
  void SelectNode(HTREEITEM node) {
    ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), node));
    automation::PumpMessages();
    // Menu commands act on the active view, so selecting the node is not enough; the tree is made
    // active after the selection's messages have been handled.
    Painter()->SetActiveView(Tree());
  }
  // Answers the next sheet of the caption: the page's text kept, the change made, then the button pressed.
  void AnswerSheet(testkit::AutomationGuard& guard, const char16_t* caption, std::function<void(HWND page)> change,
                   const char16_t* button) {
    // Registered before the command is given, because the sheet is modal and the command does not
    // return until it is closed. The handler runs after this method has returned, so change and
    // button are captured by value.
    guard.OnDialog(caption, [this, change, button](const automation::Modal& sheet) {
      // Rendered before the change, so m_shown holds what the sheet offered at first and not what
      // the test typed into it.
      m_shown = automation::Render(sheet.window);
      if (HWND page = SettingsSheetPage(sheet.window); page && change) change(page);
      automation::ClickButton(sheet.window, button);
    });
  }
  std::u16string CurrentTarget() const {
    InterfacePtr<IQX_Target> target;
    InterfacePtr<IStringObject> label;
    qxlib::WorkspaceOf(m_host->Services())->GetCurrentTarget(target.Out());
    if (target) target->GetLabel(label.Out());
    // Both a missing current target and a target without a label come back as an empty string.
    return label ? std::u16string(text::View(StringObjectPtr::Share(label.Get()).GetText())) : u"";
  }

  void RunSheetCases(const std::u16string& below, const char16_t* caption, const std::vector<std::u16string>& shown,
                     const std::function<void(HWND)>& change, const std::function<void(bool kept)>& check);

  SettingsSheetNotices m_notices;
  std::u16string m_shown;
};

// Rows count from 0, so 1 is the second target, "other". LB_SETCURSEL sets the selection without
// sending the parent an LBN_SELCHANGE notification.
void ChooseSecondTarget(HWND page) { SendDlgItemMessageW(page, kSettingsChoiceList, LB_SETCURSEL, 1, 0); }

// Properties on the node below the workspace's root, the sheet of the caption answered three ways: Cancel after
// the change, OK unchanged, OK after the change; the sheet showed every text, and check sees whether the change
// was kept.
void SettingsSheetsTest::RunSheetCases(const std::u16string& below, const char16_t* caption,
                                       const std::vector<std::u16string>& shown,
                                       const std::function<void(HWND)>& change,
                                       const std::function<void(bool kept)>& check) {
  struct Case {
    const char* name;
    const char16_t* button;
    bool changed;
  };
  // All three cases run on the same files, so the accepted change comes last; before it, each case
  // must still find the original state.
  for (const Case& c : {Case{"cancel after a change", u"Cancel", true}, Case{"OK unchanged", u"OK", false},
                        Case{"OK after a change", u"OK", true}}) {
    SCOPED_TRACE(c.name);
    SelectInWorkspace(below);
    m_notices.refreshes = 0;
    {
      testkit::AutomationGuard guard;
      AnswerSheet(guard, caption, c.changed ? change : nullptr, c.button);
      Command(20025);
    }
    for (const auto& text : shown) EXPECT_NE(std::u16string::npos, m_shown.find(text)) << text::ToUtf8(m_shown);
    // True for one case in three: Cancel fails on the button, the unchanged OK fails on changed,
    // and OK after a change meets both. The sheet must then have sent one refresh notice,
    // otherwise none.
    const bool kept = c.changed && std::u16string(c.button) == u"OK";
    EXPECT_EQ(kept ? 1 : 0, m_notices.refreshes);
    check(kept);
  }
}

TEST_F(SettingsSheetsTest, TheWorkspaceSheetChoosesTheCurrentTargetKeptInTheWorkspaceFile) {
  RunSheetCases(u"", u"Workspace Properties", {Path(u"sample\\two.qxw"), u"other"}, ChooseSecondTarget,
                [this](bool kept) {
                  // The first and last positions of "other.qxt" differ when the name occurs at
                  // least twice, in the target list and as the current target. With the list entry
                  // alone both searches give the same position, which is the unkept state.
                  const std::string file = SettingsFileText(HostPath() / "sample" / "two.qxw");
                  // Listed, and named current.
                  EXPECT_EQ(kept, file.find("other.qxt") != file.rfind("other.qxt")) << file;
                });
  // The last case accepted the change, so the file is read back here through the workspace reader,
  // which shows that the name was stored as the current target and not merely somewhere in the
  // text.
  qxhost::WorkspaceDefinition read;
  ASSERT_EQ(u"", qxhost::ReadWorkspaceFile(Path(u"sample\\two.qxw"), read));
  EXPECT_EQ(Path(u"sample\\other.qxt"), read.currentTarget);
}

TEST_F(SettingsSheetsTest, TheTargetSheetEditsTheLibraryListAndAnAcceptedChangeMakesTheTargetCurrent) {
  // Gives the second line of the edited list a real library file to name.
  std::filesystem::copy_file(HostPath() / "sample" / "app.qxl", HostPath() / "sample" / "extra.qxl");
  auto addLibrary = [this](HWND page) {
    // Setting the text replaces the whole box, so the existing library has to be repeated in front
    // of the new one; the list grows from 1 to 2 entries.
    const std::u16string lines = Path(u"sample\\app.qxl") + u"\r\n" + Path(u"sample\\extra.qxl");
    SetDlgItemTextW(page, kSettingsLinesBox, lines.c_str());
  };
  RunSheetCases(u"other", u"Target Properties", {Path(u"sample\\other.qxt"), Path(u"sample\\app.qxl")}, addLibrary,
                [this](bool kept) {
                  EXPECT_EQ(kept ? u"other" : u"app", CurrentTarget());
                  qxhost::TargetDefinition read;
                  ASSERT_EQ(u"", qxhost::ReadTargetFile(Path(u"sample\\other.qxt"), read));
                  EXPECT_EQ(kept ? 2u : 1u, read.libraries.size());
                });
  // The target object took the list that was written.
  InterfacePtr<IQX_Target> target;
  // The callback above read the file; this asks the target object of the open workspace, which
  // could still hold the old list although the file is right.
  ASSERT_EQ(S_OK, qxlib::WorkspaceOf(m_host->Services())->FindTarget(u"other", target.Out()));
  InterfacePtr<IStringObject> list;
  ASSERT_EQ(S_OK, target->GetLibraryListText(list.Out()));
  EXPECT_NE(std::u16string::npos,
            std::u16string(text::View(StringObjectPtr::Share(list.Get()).GetText())).find(u"extra.qxl"));
}

// The IDE in project mode with a Gridlet project of one library open.
class SettingsSheetsProjectTest : public SettingsSheetsTest {
 protected:
  void StartIde() override {
    // The project file names its library relative to its own folder. The test compares this exact
    // text after Cancel to show that the file was not rewritten.
    MakeFile("sample/gt.gtp", "app.qxl\n");
    StartHost(kContextGridletProject, false);
    ASSERT_EQ(u"", m_host->OpenProject(Path(u"sample\\gt.gtp")));
  }
};

TEST_F(SettingsSheetsProjectTest, TheProjectSheetEditsTheProjectsLibraries) {
  // No workspace is open in this mode, so the tree gets a project item made by hand as its root
  // instead of loading a workspace state.
  auto project = browsertest::MakeNode(Painter()->Services(), (u"file://" + Path(u"sample\\gt.gtp")).c_str(),
                                       u"gt", u"Gridlet Project");
  ASSERT_EQ(S_OK, Tree()->Browser()->OpenRoot(static_cast<IUB_ProviderItem*>(project.Get())));
  SelectNode(TreeView_GetRoot(TreeControl()));
  {
    testkit::AutomationGuard guard;
    AnswerSheet(guard, u"Project Properties", [this](HWND page) {
      SetDlgItemTextW(page, kSettingsLinesBox, (Path(u"sample\\app.qxl") + u"\r\n" + Path(u"sample\\b.qxl")).c_str());
    }, u"Cancel");
    // Opens the sheet through the view's own method, where the workspace tests go through menu
    // command 20025.
    Tree()->OnEntryProperties();
  }
  EXPECT_NE(std::u16string::npos, m_shown.find(Path(u"sample\\app.qxl"))) << text::ToUtf8(m_shown);
  EXPECT_EQ(0, m_notices.refreshes);
  EXPECT_EQ("app.qxl\n", SettingsFileText(HostPath() / "sample" / "gt.gtp"));
  {
    testkit::AutomationGuard guard;
    AnswerSheet(guard, u"Project Properties", [this](HWND page) {
      SetDlgItemTextW(page, kSettingsLinesBox, (Path(u"sample\\app.qxl") + u"\r\n" + Path(u"sample\\b.qxl")).c_str());
    }, u"OK");
    Tree()->OnEntryProperties();
  }
  // The count is not reset between the two halves: it was still 0 after Cancel, so the 1 comes
  // from the accepted sheet.
  EXPECT_EQ(1, m_notices.refreshes);
  qxhost::ProjectDefinition read;
  ASSERT_EQ(u"", qxhost::ReadProjectFile(Path(u"sample\\gt.gtp"), read));
  // A fatal check, since the next line indexes the second element.
  ASSERT_EQ(2u, read.libraries.size());
  EXPECT_EQ(Path(u"sample\\b.qxl"), read.libraries[1]);
}

TEST_F(SettingsSheetsTest, WorkspaceAndTargetFilesInAFolderGetTheFileSheet) {
  // These are files of the kinds that get settings sheets in the workspace tree; here they are
  // reached through the drive and folder, and that path decides which sheet opens.
  for (const char16_t* file : {u"two.qxw", u"other.qxt"}) {
    SCOPED_TRACE(text::ToUtf8(file));
    HTREEITEM node = ExpandPath(TreeControl(), std::u16string(u"Computer/Local Disk (T:)/sample/") + file);
    ASSERT_NE(nullptr, node) << automation::RenderUtf8(TreeControl());
    SelectNode(node);
    std::u16string shown;
    {
      testkit::AutomationGuard guard;  // a settings sheet would fail the test
      guard.OnDialog(u"Properties", [&](const automation::Modal& sheet) {
        shown = automation::Render(sheet.window);
        automation::ClickButton(sheet.window, u"Cancel");
      });
      Command(20025);
    }
    EXPECT_NE(std::u16string::npos, shown.find(file)) << text::ToUtf8(shown);
    // The count is never reset in the loop, so the check in the second round covers both files.
    EXPECT_EQ(0, m_notices.refreshes);
  }
}

}  // namespace
}  // namespace paintertest
