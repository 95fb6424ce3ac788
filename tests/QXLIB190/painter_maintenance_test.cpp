// painter_maintenance_test.cpp - Optimize and Build Runtime Library from the painter's menus on the sample:
// only a source library takes them, and the painter's record is left as it was.
#include <qxshr190.h>

#include <filesystem>

#include "entrydialogs/painter/painter_record.h"
#include "fakes/browser_test_items.h"
#include "librarypainter/view.h"
#include "painter_fixture.h"
#include "testkit/automation_guard.h"

namespace paintertest {
namespace {

// Sends the maintenance commands 20014, 20015 and 20121 through the painter on the sample
// workspace and checks what they leave on disk and in the painter's record. Each test starts the
// host, opens the painter and selects a library before it sends a command, because the commands
// work on that selection. An AutomationGuard is set up before the command, so that a dialog meets
// a prepared answer or counts as unexpected. The record is shared with the painter, so its
// context, scratch list and library path show how the command ended.
class PainterMaintenanceTest : public PainterTest {
 protected:
  static std::vector<std::u16string> Entries(const std::u16string& library) { return LibraryEntryNames(library); }
};

TEST_F(PainterMaintenanceTest, ARuntimeLibraryTakesNeitherCommandWhateverTheCaseOfItsSuffix) {
  // The copy has the same contents as the source library, so only the suffix can make it a runtime
  // library. Upper case shows that the comparison ignores case.
  std::filesystem::copy_file(HostPath() / "sample" / "app.qxl", HostPath() / "sample" / "rt.QXD");
  StartHost();
  OpenPainter();
  CPL_View* tree = Painter()->GetTreeView();
  const std::u16string url = u"file://" + Path(u"sample\\rt.QXD") + u"?type=Library";
  InterfacePtr<browsertest::Node> node = browsertest::MakeNode(Painter()->Services(), url.c_str(), u"rt", u"Library");
  InterfacePtr<IUB_ProviderItem> item;
  item.AssignRaw(static_cast<IUB_ProviderItem*>(node.Get()));
  // The painter's folders list no runtime libraries, so the item is made the tree's root to be
  // clicked.
  ASSERT_EQ(S_OK, tree->Browser()->OpenRoot(item.Get()));
  ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), TreeView_GetRoot(TreeControl())));
  automation::PumpMessages();
  // Being recognised as a library shows that the next check refuses the item for its kind and not
  // because its URL could not be read.
  EXPECT_TRUE(tree->IsLibraryItem(item.Get()));
  EXPECT_FALSE(tree->IsSourceLibraryItem(item.Get()));
  const std::u16string source = u"file://" + Path(u"sample\\app.qxl") + u"?type=Library";
  InterfacePtr<browsertest::Node> app = browsertest::MakeNode(Painter()->Services(), source.c_str(), u"app", u"Library");
  EXPECT_TRUE(tree->IsSourceLibraryItem(static_cast<IUB_ProviderItem*>(app.Get())));
  testkit::AutomationGuard guard;  // no question, no dialog
  Command(20014);
  Command(20015);
  EXPECT_EQ(nullptr, Painter()->Record()->scratchList);
}

TEST_F(PainterMaintenanceTest, OptimizeRewritesTheLibraryAndLeavesNoListWindowBehind) {
  StartHost();
  OpenPainter();
  const std::u16string app = Path(u"sample\\app.qxl");
  const auto before = Entries(app);
  // Two empty lists would compare equal below and prove nothing.
  ASSERT_FALSE(before.empty());
  SelectSampleLibrary();
  testkit::AutomationGuard guard(5000);
  Command(20014);
  // Compares the entry names and their order, not the contents of the entries.
  EXPECT_EQ(before, Entries(app));
  EXPECT_EQ(nullptr, Painter()->Record()->scratchList);
  EXPECT_EQ(nullptr, automation::FindControl(Painter()->Record()->owner, 10060));
}

TEST_F(PainterMaintenanceTest, CancellingTheRuntimeBuildLeavesTheRecordsContext) {
  StartHost();
  OpenPainter();
  SelectSampleLibrary();
  PainterRecord* record = Painter()->Record();
  IdeContext* before = record->context;
  std::u16string caption, name;
  testkit::AutomationGuard guard;
  // The handler runs while Command(20015) is still waiting on the dialog, which is the only time
  // the temporary context can be seen. What it captures is compared after the command returns.
  guard.OnDialog(u"Build Runtime Library", [&](const automation::Modal& dialog) {
    caption = dialog.caption;
    WCHAR text[MAX_PATH] = {};
    GetDlgItemTextW(dialog.window, 10056, text, MAX_PATH);
    name = text;
    // While it runs the record works in the target's context.
    EXPECT_NE(before, record->context);
    EXPECT_NE(nullptr, record->context->vm);
    automation::ClickButton(dialog.window, u"Cancel");
  });
  Command(20015);
  // Fails on an empty caption if the dialog never opened; the expectations inside the handler
  // would then simply not have run.
  EXPECT_EQ(u"Build Runtime Library", caption);
  EXPECT_EQ(Path(u"sample\\app.qxl"), name);
  EXPECT_EQ(before, record->context);
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "sample" / "app.qxd"));
}

TEST_F(PainterMaintenanceTest, BuildingTheApplicationAndRuntimeLibraryNeedsAnApplication) {
  StartHost();
  OpenPainter();
  SelectSampleLibrary();
  PainterRecord* record = Painter()->Record();
  ASSERT_NE(nullptr, record->context);
  IUnknown* application = record->context->application;
  ASSERT_NE(nullptr, application) << "the sample's workspace brings its application";
  const auto runtime = HostPath() / "sample" / "app.qxd";
  testkit::AutomationGuard guard;  // no question, no dialog
  // Only the pointer is taken out and put back, with no change to its reference count. It must be
  // restored before the second command, which needs it to build.
  record->context->application = nullptr;
  Command(20121);
  record->context->application = application;
  EXPECT_FALSE(std::filesystem::exists(runtime)) << "nothing is built without an application";

  Command(20121);
  EXPECT_TRUE(std::filesystem::exists(runtime));
  ASSERT_NE(nullptr, record->libraryPath);
  EXPECT_EQ(Path(u"sample\\app.qxl"), std::u16string(record->libraryPath)) << "the library the dialog would build";
}

TEST_F(PainterMaintenanceTest, RuntimeBuildWithoutATargetSaysSo) {
  // Started this way the host opens no workspace, so the library can still be selected but belongs
  // to no target.
  StartHost(0, false);
  OpenPainter();
  SelectSampleLibrary();
  std::u16string message;
  testkit::AutomationGuard guard;
  guard.On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& box) {
    // Caption and text are joined so that one comparison covers both, and a box that never came
    // leaves the message empty.
    message = box.caption + u": " + box.text;
    automation::Click(GetDlgItem(box.window, IDOK));
  });
  Command(20015);
  EXPECT_EQ(u"Library: There must be an open workspace with Orvanta targets to complete this operation.", message);
}

}  // namespace
}  // namespace paintertest
