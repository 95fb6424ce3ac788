// painter_targets_test.cpp - which target of the workspace a view's command works in, the one it makes
// current, and the views' captions, on the sample workspace with a second target that lists app.qxl alone.
#include <qxhost/workspace_files.h>

#include "librarypainter/view.h"
#include "librarypainter/view_support.h"
#include "painter_fixture.h"
#include "testkit/automation_guard.h"

namespace paintertest {
namespace {

class PainterTargetsTest : public PainterTest {
 protected:
  void SetUp() override {
    PainterTest::SetUp();
    // A second target whose list names app.qxl alone, without a ";".
    qxhost::TargetDefinition other{Path(u"sample\\other.qxt"), u"other", Path(u"sample\\app.qxl"),
                                   {Path(u"sample\\app.qxl")}};
    ASSERT_TRUE(qxhost::WriteTargetFile(other));
    qxhost::WorkspaceDefinition workspace{Path(u"sample\\two.qxw"), {Path(u"sample\\app.qxt"), other.path}, {}};
    ASSERT_TRUE(qxhost::WriteWorkspaceFile(workspace));
    StartHost(kContextWorkspace, false);
    ASSERT_EQ(u"", m_host->OpenWorkspace(workspace.path));
    OpenPainter();
    SelectSampleLibrary();
  }
  // The list row's item, selected in the list view.
  InterfacePtr<IUB_ProviderItem> SelectEntry(const std::u16string& name) {
    HWND list = automation::FindControlByClass(m_painter, u"QXListView32_100");
    int row = automation::FindListRow(list, name);
    EXPECT_GE(row, 0) << text::ToUtf8(name);
    automation::SelectListRow(list, row);
    automation::PumpMessages();
    InterfacePtr<IUB_ProviderItem> item;
    Painter()->GetListView()->GetFirstSelectedItem(item.Out());
    return item;
  }
  IdeContext* ContextOf(const char16_t* label) {
    InterfacePtr<IQX_Target> target;
    qxlib::WorkspaceOf(m_host->Services())->FindTarget(label, target.Out());
    return qxlib::ContextOfTarget(target.Get());
  }
  std::u16string CurrentTarget() {
    InterfacePtr<IQX_Target> target;
    InterfacePtr<IStringObject> label;
    qxlib::WorkspaceOf(m_host->Services())->GetCurrentTarget(target.Out());
    if (target) target->GetLabel(label.Out());
    return label ? std::u16string(text::View(StringObjectPtr::Share(label.Get()).GetText())) : u"";
  }
};

TEST_F(PainterTargetsTest, AnEntryInTwoTargetsGoesToTheFirstUnlessAnOperationAsks) {
  CPL_View* list = Painter()->GetListView();
  InterfacePtr<IUB_ProviderItem> entry = SelectEntry(u"w_main");
  ASSERT_TRUE(entry);
  auto workspace = qxlib::WorkspaceOf(m_host->Services());
  LONG cancelled = -1;
  IdeContext* first = list->ResolveTargetEnvironment(entry.Get(), workspace.Get(), nullptr, nullptr, &cancelled);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(ContextOf(u"app"), first) << "the first target in the workspace's order, without a question";
  EXPECT_EQ(0, cancelled);

  // With an operation the user chooses between both; the IDE's chooser declines here.
  cancelled = -1;
  EXPECT_EQ(nullptr, list->ResolveTargetEnvironment(entry.Get(), workspace.Get(), u"Edit", nullptr, &cancelled));
  EXPECT_EQ(1, cancelled);
}

TEST_F(PainterTargetsTest, OpeningAnApplicationThatNoTargetRunsSaysSo) {
  CPL_View* list = Painter()->GetListView();
  InterfacePtr<IUB_ProviderItem> application = SelectEntry(u"orvdemo");
  ASSERT_TRUE(application);
  auto workspace = qxlib::WorkspaceOf(m_host->Services());
  testkit::AutomationGuard guard;
  guard.OnMessageBox(u"nothere is not the application object of the current target.", IDOK);
  LONG cancelled = -1;
  EXPECT_EQ(nullptr, list->ResolveTargetEnvironment(application.Get(), workspace.Get(), u"Open", u"nothere", &cancelled));
  EXPECT_EQ(0, cancelled) << "no candidate is no refusal";
  EXPECT_EQ(1u, guard.Seen().size());
}

TEST_F(PainterTargetsTest, AnEntryInAFolderRootedViewMakesNoTargetCurrent) {
  CPL_View* list = Painter()->GetListView();
  InterfacePtr<IUB_ProviderItem> entry = SelectEntry(u"w_main");
  auto workspace = qxlib::WorkspaceOf(m_host->Services());
  InterfacePtr<IQX_Target> other;
  workspace->FindTarget(u"other", other.Out());
  ASSERT_EQ(S_OK, workspace->ActivateTarget(other.Get()));
  ASSERT_EQ(u"other", CurrentTarget());
  list->ActivateTargetOfItem(entry.Get());
  list->ActivateTargetOfItem(nullptr);
  EXPECT_EQ(u"other", CurrentTarget()) << "an entry in a folder-rooted view makes no target current";
}

TEST_F(PainterTargetsTest, CaptionsNameTheRootAndWhereItLies) {
  auto views = Views();
  ASSERT_EQ(2u, views.size());
  EXPECT_EQ(u"Computer", views[0].title);
  EXPECT_EQ(u"app.qxl in " + Path(u"sample"), views[1].title);
  EXPECT_EQ(u"app.qxl", views[1].shortLabel);
  HWND tree = automation::FindControlByClass(m_painter, u"QXTreeView32_100");
  ASSERT_TRUE(automation::SelectTreeItem(tree, automation::FindTreeItem(tree, u"Computer/Local Disk (T:)")));
  automation::PumpMessages();
  EXPECT_EQ(Drive(), Views()[1].title) << "a drive keeps its backslash";
}

}  // namespace
}  // namespace paintertest
