// painter_properties_test.cpp - Rename in place and the property sheets of the selected entries, files,
// folders and libraries, and the read-only signature sheet, on the sample workspace.
#include <qxshr190.h>
#include <win/commctrl.h>

#include "entrydialogs/painter/painter_record.h"
#include "fakes/browser_test_items.h"
#include "librarypainter/signature_properties.h"
#include "librarypainter/view.h"
#include "painter_fixture.h"
#include "testkit/automation_guard.h"

namespace paintertest {
namespace {

// Selects nodes in the tree or entries in the list and checks what renaming and the property
// commands put on screen. The fixture starts the host and opens the painter before each test;
// AnswerSheet queues one answer per expected sheet and keeps the sheet's text for the checks that
// follow. The signature and .NET item sheets are opened by direct calls with texts of the test's
// own, and their controls are read inside the handler, while the window still exists.
class PainterPropertiesTest : public PainterTest {
 protected:
  void SetUp() override {
    PainterTest::SetUp();
    StartHost();
    OpenPainter();
  }
  // A failed ASSERT ends only this helper, and the test goes on with the selection it had. The
  // messages are pumped so that the new selection is handled before the next command is sent.
  void SelectInTree(const std::u16string& path) const {
    HTREEITEM node = ExpandPath(TreeControl(), path);
    ASSERT_NE(nullptr, node) << automation::RenderUtf8(TreeControl());
    ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), node));
    automation::PumpMessages();
  }
  // The next property sheet: the text of its page kept, then the button pressed.
  void AnswerSheet(testkit::AutomationGuard& guard, const char16_t* button) {
    guard.OnDialog(u"", [this, button](const automation::Modal& sheet) {
      // The text is taken before the click, as the button closes the sheet.
      m_sheets.push_back(sheet.caption + u"\n" + automation::Render(sheet.window));
      automation::ClickButton(sheet.window, button);
    });
  }
  // Grows by one for each answered sheet, in the order they appear; a test that counts a second
  // round has to clear it first.
  std::vector<std::u16string> m_sheets;
};

// A node of the test's own, made the tree view's root and selected there.
InterfacePtr<browsertest::Node> PropertiesNode(CPL_LibraryPainter* painter, const std::u16string& url,
                                               const char16_t* label, const char16_t* type) {
  return browsertest::MakeNode(painter->Services(), url.c_str(), label, type);
}

TEST_F(PainterPropertiesTest, RenameEditsTheLabelOfFoldersOnly) {
  SelectInTree(u"Computer/Local Disk (T:)/sample/app.qxl");
  Command(20101);
  EXPECT_EQ(nullptr, TreeView_GetEditControl(TreeControl())) << "a library keeps its name";
  SelectInTree(u"Computer/Local Disk (T:)/sample");
  Command(20101);
  HWND edit = TreeView_GetEditControl(TreeControl());
  ASSERT_NE(nullptr, edit);
  WCHAR text[MAX_PATH] = {};
  GetWindowTextW(edit, text, MAX_PATH);
  EXPECT_EQ(u"sample", std::u16string(text));
  // Escape ends the label edit without renaming the folder.
  automation::PressKey(VK_ESCAPE);
}

TEST_F(PainterPropertiesTest, SeveralEntriesShowOneSheetAfterTheOtherUntilOneIsCancelled) {
  SelectSampleLibrary();
  SelectEntries({u"w_main", u"f_total", u"s_order"});
  {
    testkit::AutomationGuard guard;  // a third sheet would fail the test
    AnswerSheet(guard, u"OK");
    // Cancel on the second sheet ends the series: three entries are selected, but the third gets
    // no sheet, which leaves two texts in m_sheets.
    AnswerSheet(guard, u"Cancel");
    Painter()->GetListView()->OnEntryProperties();
  }
  ASSERT_EQ(2u, m_sheets.size());
  EXPECT_EQ(0u, m_sheets[0].find(u"Properties\n"));
  // One sheet per entry, each of its own entry, in the list's order.
  std::vector<std::u16string> named;
  // Collects each selected entry's name found in each sheet. Two hits over the two sheets, with
  // different names, rule out the same entry being shown twice.
  for (const auto& sheet : m_sheets)
    for (const char16_t* entry : {u"w_main", u"f_total", u"s_order"})
      if (sheet.find(entry) != std::u16string::npos) named.emplace_back(entry);
  EXPECT_EQ(2u, named.size());
  EXPECT_NE(named[0], named[1]);
  m_sheets.clear();
  testkit::AutomationGuard guard;
  // With OK on every sheet nothing cuts the series short, so the same selection now gives three.
  for (int i = 0; i < 3; ++i) AnswerSheet(guard, u"OK");
  Painter()->GetListView()->OnEntryProperties();
  EXPECT_EQ(3u, m_sheets.size());
}

TEST_F(PainterPropertiesTest, AnEntryOfARuntimeLibraryGetsNoSheet) {
  auto entry = PropertiesNode(Painter(), u"qxl://" + Path(u"sample\\rt.qxd") + u"?object=w_main&type=Window",
                              u"w_main", u"Window");
  CPL_View* tree = Painter()->GetTreeView();
  // The node becomes the root of the tree, so selecting the root item below makes it the one
  // OnEntryProperties works on.
  ASSERT_EQ(S_OK, tree->Browser()->OpenRoot(static_cast<IUB_ProviderItem*>(entry.Get())));
  ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), TreeView_GetRoot(TreeControl())));
  automation::PumpMessages();
  testkit::AutomationGuard guard;  // any sheet would fail the test
  tree->OnEntryProperties();
}

TEST_F(PainterPropertiesTest, LibraryPropertiesShowTheSelectedSourceLibrary) {
  SelectSampleLibrary();
  testkit::AutomationGuard guard;
  AnswerSheet(guard, u"Cancel");
  Command(20022);
  ASSERT_EQ(1u, m_sheets.size());
  EXPECT_NE(std::u16string::npos, m_sheets[0].find(u"Sample application")) << text::ToUtf8(m_sheets[0]);
  // After the command the painter's record holds the path of the library selected in the tree.
  EXPECT_EQ(Path(u"sample\\app.qxl"), std::u16string(text::View(Painter()->Record()->libraryPath)));
}

TEST_F(PainterPropertiesTest, TheSignatureSheetShowsBothTextsAndOffersCloseOnly) {
  std::u16string rendered;
  // Starts as true so that the check for a hidden OK button fails if the handler never runs.
  bool okShown = true;
  testkit::AutomationGuard guard;
  guard.OnDialog(u"Properties", [&](const automation::Modal& sheet) {
    rendered = automation::Render(sheet.window);
    // IsWindowVisible gives false for a hidden button and also for one that does not exist, so
    // either satisfies the test.
    okShown = IsWindowVisible(GetDlgItem(sheet.window, IDOK));
    automation::ClickButton(sheet.window, u"Close");
  });
  qxlib::ShowSignatureProperties(nullptr, m_host->Frame(), u"f_total (long al_order) returns decimal",
                                 u"FJ-long-decimal");
  EXPECT_FALSE(okShown);
  EXPECT_NE(std::u16string::npos, rendered.find(u"f_total (long al_order) returns decimal")) << text::ToUtf8(rendered);
  EXPECT_NE(std::u16string::npos, rendered.find(u"FJ-long-decimal"));
  EXPECT_NE(std::u16string::npos, rendered.find(u"Close"));
}

TEST_F(PainterPropertiesTest, TheDotNetSheetShowsTheTwoTextsItsKindChooses) {
  struct Case {
    LONG detail;
    const char16_t* upperLabel;
    const char16_t* lowerLabel;
    const char16_t* upper;
    const char16_t* lower;  // null: the lower box stays empty
  };
  // path, label, paste, target, object of every case.
  const Case cases[] = {
      {0, u"Name:", u"Filename:", u"Orders", u"T:\\net\\orders.dll"},
      {1, u"Prototype:", u"Object:", u"Orders", u"Shop.Orders"},
      {3, u"Prototype:", u"Object:", u"Orders", u"Shop.Orders"},
      {5, u"Name:", u"Full Name:", u"Shop.Orders", u"Orders.Add(x)"},
      {9, u"Name:", u"Full Name:", u"Orders", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail);
    // Only detail differs between the cases. The five texts are all different, so a box filled
    // from the wrong field shows up: detail 0 takes label and path, 1 and 3 take label and object,
    // 5 takes object and paste, and 9 takes the label alone.
    qxlib::DotNetItemRecord item{c.detail, u"T:\\net\\orders.dll", u"Orders", u"Orders.Add(x)", u"T:\\app.qxt",
                                 u"Shop.Orders"};
    std::u16string upper, lower, rendered;
    bool okShown = true;
    testkit::AutomationGuard guard;
    guard.OnDialog(u"Properties", [&](const automation::Modal& sheet) {
      rendered = automation::Render(sheet.window);
      HWND page = nullptr;
      // GetDlgItem looks only at direct children, and the two text boxes belong to the page rather
      // than to the sheet. The page is therefore found as the first child window that holds
      // control 10201.
      for (HWND child = GetWindow(sheet.window, GW_CHILD); child && !page; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgItem(child, 10201)) page = child;
      WCHAR text[MAX_PATH] = {};
      GetDlgItemTextW(page, 10201, text, MAX_PATH);
      upper = text;
      GetDlgItemTextW(page, 10202, text, MAX_PATH);
      lower = text;
      okShown = IsWindowVisible(GetDlgItem(sheet.window, IDOK));
      automation::ClickButton(sheet.window, u"Close");
    });
    qxlib::ShowDotNetItemProperties(m_host->Frame(), &item);
    // The guard is new for each case, so the count starts from nothing and 1 means this call
    // opened exactly one window.
    EXPECT_EQ(1u, guard.Seen().size());
    EXPECT_FALSE(okShown);
    EXPECT_EQ(c.upper, upper) << text::ToUtf8(rendered);
    // A null lower in the table stands for empty text and must not reach the string constructor,
    // which needs a valid pointer.
    EXPECT_EQ(c.lower ? std::u16string(c.lower) : u"", lower);
    EXPECT_NE(std::u16string::npos, rendered.find(c.upperLabel)) << text::ToUtf8(rendered);
    EXPECT_NE(std::u16string::npos, rendered.find(c.lowerLabel));
  }
}

TEST_F(PainterPropertiesTest, TheLibrarysItemActionsRunPropertiesAndTheRuntimeBuild) {
  SelectSampleLibrary();
  HTREEITEM library = automation::FindTreeItem(TreeControl(), u"Computer/Local Disk (T:)/sample/app.qxl");
  {
    testkit::AutomationGuard guard;
    guard.OnPopupMenu(u"Properties...");
    // Menu choice and sheet answer are both queued before the right click, because the menu leads
    // straight on to the sheet and both are over once the messages have been pumped.
    AnswerSheet(guard, u"Cancel");
    automation::RightClickTreeItem(TreeControl(), library);
    automation::PumpMessages();
  }
  ASSERT_EQ(1u, m_sheets.size());
  EXPECT_NE(std::u16string::npos, m_sheets[0].find(u"Sample application")) << text::ToUtf8(m_sheets[0]);
  std::u16string dialog;
  testkit::AutomationGuard guard;
  guard.OnPopupMenu(u"Build Runtime Library...");
  guard.OnDialog(u"Build Runtime Library", [&](const automation::Modal& box) {
    dialog = box.caption;
    // Cancel keeps the test to the way from the menu to the dialog; the caption kept just before
    // it is the proof that the dialog came up.
    automation::ClickButton(box.window, u"Cancel");
  });
  automation::RightClickTreeItem(TreeControl(), library);
  automation::PumpMessages();
  EXPECT_EQ(u"Build Runtime Library", dialog);
}

}  // namespace
}  // namespace paintertest
