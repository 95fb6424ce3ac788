// painter_options_test.cpp - the painter's Options sheet answered as a person: what the pages change reaches
// every view of the painter.
#include <win/property_sheet.h>

#include "librarypainter/painter_texts.h"
#include "painter_fixture.h"
#include "testkit/automation_guard.h"

namespace paintertest {
namespace {

// Answers the painter's Options sheet through an automation guard, clearing one check box on the
// page it opens with and one on the page at index 1. It then looks for the effect in four places:
// the painter's record, its object type configuration, the text of each open list and the stored
// profile value.
class PainterOptionsTest : public PainterTest {};

TEST_F(PainterOptionsTest, DisplayAndIncludeChangesReachEveryView) {
  StartHost();
  OpenPainter();
  Command(qxlib::kCommandNewListView);
  CPL_LibraryPainter* painter = Painter();
  bool answered = false;
  testkit::AutomationGuard guard;
  // Registered before the command is sent, since the sheet is answered while Command runs; a sheet
  // that never opened leaves answered false and stops the test right after it.
  guard.OnDialog(u"Options", [&](const automation::Modal& modal) {
    answered = true;
    HWND general = automation::CurrentPropertyPage(modal.window);
    EXPECT_TRUE(automation::SetCheck(automation::FindControl(general, 10092), BST_UNCHECKED)) << "Sizes";
    EXPECT_TRUE(automation::ShowPropertyPage(modal.window, 1));
    // Fetched again after the page change, because control ids are looked up in a page window and
    // general is the earlier page.
    HWND include = automation::CurrentPropertyPage(modal.window);
    EXPECT_TRUE(automation::SetCheck(automation::FindControl(include, 10067), BST_UNCHECKED)) << "Windows";
    EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
  });
  Command(qxlib::kCommandOptions);
  ASSERT_TRUE(answered);

  EXPECT_EQ(0, painter->Record()->displaySizes);
  StringObjectPtr categories;
  painter->GetObjectTypeConfiguration(categories);
  std::u16string text(text::View(categories.GetText()));
  EXPECT_EQ(std::u16string::npos, text.find(u"Windows,")) << text::ToUtf8(text);
  EXPECT_EQ(std::u16string::npos, text.find(u"Window,None")) << text::ToUtf8(text);
  int lists = 0;
  // Runs until no further list is found; the count of 2 checked afterwards keeps a loop that found
  // none from passing.
  for (int index = 0;; ++index) {
    HWND list = automation::FindControlByClass(m_painter, u"QXListView32_100", index);
    if (!list) break;
    ++lists;
    std::string shown = automation::RenderUtf8(list);
    EXPECT_NE(std::string::npos, shown.find("\"Name\" | \"Modification Date\"")) << shown;
    EXPECT_EQ(std::string::npos, shown.find("\"Size\"")) << "every list lost its Size column\n" << shown;
  }
  EXPECT_EQ(2, lists);
  WCHAR stored[8] = {};
  // The default u"?" tells a missing key apart from a stored 0.
  SysReadProfileString(m_context, u"Library", u"DisplaySizes", u"?", stored, 8);
  EXPECT_EQ(std::u16string(u"0"), std::u16string(stored));
}

}  // namespace
}  // namespace paintertest
