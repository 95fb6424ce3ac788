// painter_answers_test.cpp - what the painter's views answer to those who publish through the painter's
// publisher, asked through the host as the painter and the browsers ask: Open Workspace passed on by the
// painter, and a double click on a "Workspaces" node.
#include "fakes/browser_test_items.h"
#include "framework/browser/notification_data.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"
#include "painter_fixture.h"

namespace paintertest {
namespace {

class PainterAnswersTest : public PainterTest {
 protected:
  void SetUp() override {
    PainterTest::SetUp();
    StartHost();
    OpenPainter();
    ASSERT_EQ(S_OK,
              Painter()->Services()->QueryService(IID_IQX_Publisher, reinterpret_cast<void**>(m_publisher.Out())));
  }
  void TearDown() override {
    m_publisher.Reset();
    PainterTest::TearDown();
  }
  // The word a publisher's caller reads after publishing, starting at 0 as the painter hands it over.
  LONG Answer(LONG event, LPARAM value) {
    LONG word = 0;
    EXPECT_EQ(S_OK, m_publisher->Publish(nullptr, event, value, &word));
    return word;
  }
  // A browser's notification about an item of the type, as the browser publishes it.
  LONG BrowserEventAnswer(LONG event, LPCWSTR type, IUB_Browser* from) {
    InterfacePtr<browsertest::Node> item =
        browsertest::MakeNode(Painter()->Services(), u"file://T:\\sample\\node", u"node", type);
    InterfacePtr<IUnknown> data;
    EXPECT_EQ(S_OK, CreateBrowserNotificationData(IID_IUB_BrowserNotificationData, from,
                                                  static_cast<IUB_ProviderItem*>(item.Get()),
                                                  reinterpret_cast<void**>(data.Out())));
    return Answer(event, reinterpret_cast<LPARAM>(data.Get()));
  }

  InterfacePtr<IQX_Publisher> m_publisher;
};

TEST_F(PainterAnswersTest, OpenWorkspacePassedOnByThePainterIsAnsweredAndOtherCommandsAreNot) {
  struct Case {
    const char* name;
    LONG command;
    LONG answer;
  };
  const Case kCases[] = {{"Open Workspace", qxlib::kCommandOpenWorkspace, 1},
                         {"the browse categories", qxlib::kCommandBrowseCategories, 0},
                         {"Back", 20077, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    qxlib::PainterCommand command{c.command, nullptr, 0};
    EXPECT_EQ(c.answer, Answer(qxlib::kPainterEventCommand, reinterpret_cast<LPARAM>(&command)));
    // The painter's own publishing returns the same answer.
    EXPECT_EQ(c.answer,
              Painter()->NotifyPainterSite(nullptr, qxlib::kPainterEventCommand, reinterpret_cast<LPARAM>(&command)));
  }
}

TEST_F(PainterAnswersTest, ADoubleClickOnAWorkspacesNodeOfTheViewsOwnTreeIsAnswered) {
  IUB_Browser* tree = Painter()->GetTreeView()->Browser();
  IUB_Browser* list = Painter()->GetListView()->Browser();
  struct Case {
    const char* name;
    LONG event;
    LPCWSTR type;
    IUB_Browser* from;
    LONG answer;
  };
  const Case kCases[] = {
      {"double click on a workspaces node", 0x70000002, u"Workspaces", tree, 1},
      {"Enter on a workspaces node", 0x70000003, u"Workspaces", tree, 0},
      {"double click on a library", 0x70000002, u"Library", tree, 0},
      {"double click in the list", 0x70000002, u"Workspaces", list, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.answer, BrowserEventAnswer(c.event, c.type, c.from));
  }
}

}  // namespace
}  // namespace paintertest
