// "Select Destination Library": the application's libraries offered, the choice handed to the painter.
#include <automation.h>
#include <qxsys190.h>
#include <qxvm190.h>
#include <win/text.h>

#include <functional>
#include <string>

#include "entry_test_support.h"
#include "entrydialogs/painter/painter_record.h"
#include "entrydialogs/properties/property_pages.h"
#include "testkit/automation_guard.h"

namespace {

// Opens a session over two libraries, runs the modal box on a painter record and acts on it from a
// guard's callback while the box is up. RunBox hands back the box's end code, and Destination
// reads what the box left in the painter. The session has to exist before the box runs, since its
// library list is what the box offers.
class LibraryBoxTest : public entrytest::EntryFixture {
 protected:
  void SetUp() override {
    EntryFixture::SetUp();
    m_app = MakeLibrary(u"app.qxl", {});
    m_common = MakeLibrary(u"common.qxl", {});
    const LPCWSTR paths[] = {m_app.c_str(), m_common.c_str()};
    LONG error = 0;
    m_context.vm = VmOpenSession(nullptr, 0, paths, 2, m_context.pool, 0, nullptr, &error);
    ASSERT_NE(nullptr, m_context.vm);
    m_painter.context = &m_context;
    m_painter.pool = m_context.pool;
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped at its assertion, hence the null check.
    if (m_context.vm) ShrHeapFree(m_context.pool, m_context.vm);
    EntryFixture::TearDown();
  }

  // Runs the box; the answer acts on it. Its end code, or -2 when no box came.
  INT_PTR RunBox(std::function<void(HWND box, HWND list)> answer) {
    bool answered = false;
    // The guard must be in place before the box opens, because the call that runs the box returns
    // only after it has ended; the answer runs inside that call.
    testkit::AutomationGuard guard;
    guard.OnDialog(u"Select Destination Library", [&](const automation::Modal& modal) {
      answered = true;
      answer(modal.window, automation::FindControl(modal.window, qxlib::kLibraryBoxList));
    });
    INT_PTR result = PL_UtilRunDialog(reinterpret_cast<LPARAM>(&m_painter), nullptr, qxlib::kLibraryBox,
                                      PL_DlgGetLibBoxProc);
    return answered ? result : -2;
  }

  std::u16string Destination() const {
    return m_painter.destinationLibrary ? m_painter.destinationLibrary : u"<none>";
  }

  std::u16string m_app, m_common;
  PainterRecord m_painter{};
};

TEST_F(LibraryBoxTest, TheChosenLibraryBecomesThePaintersDestination) {
  struct Case {
    const char* name;
    std::function<void(HWND box, HWND list)> act;
    INT_PTR end;
    bool toCommon;  // else no destination
  };
  // The end code is 1 for a choice and 2 for Cancel. A double click on row 1 counts as OK on it,
  // so it ends with 1 and common.qxl.
  const Case kCases[] = {
      {"OK on the first, selected at the start", [](HWND box, HWND) { EXPECT_TRUE(automation::ClickButton(box, u"OK")); },
       1, false},
      {"OK on another",
       [](HWND box, HWND list) {
         EXPECT_TRUE(automation::SelectRow(list, 1));
         EXPECT_TRUE(automation::ClickButton(box, u"OK"));
       },
       1, true},
      {"double click", [](HWND, HWND list) { EXPECT_TRUE(automation::DoubleClickRow(list, 1)); }, 1, true},
      {"Cancel", [](HWND box, HWND) { EXPECT_TRUE(automation::ClickButton(box, u"Cancel")); }, 2, false},
      {"OK without a selection does nothing",
       [](HWND box, HWND list) {
         // Index -1 clears the selection. OK must then leave the box open, so this case needs
         // Cancel to end it.
         SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
         EXPECT_TRUE(automation::ClickButton(box, u"OK"));
         EXPECT_TRUE(IsWindow(box));
         EXPECT_TRUE(automation::ClickButton(box, u"Cancel"));
       },
       2, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // What an earlier box chose never stays behind.
    m_painter.destinationLibrary = ShrHeapStrDup(m_context.pool, u"T:\\earlier.qxl", 0);
    INT_PTR end = RunBox([&](HWND box, HWND list) {
      EXPECT_EQ((std::vector<std::u16string>{m_app, m_common}), testkit::ListBoxLines(list));
      EXPECT_EQ(0, SendMessageW(list, LB_GETCURSEL, 0, 0));
      c.act(box, list);
    });
    EXPECT_EQ(c.end, end);
    EXPECT_EQ(c.end != 1 ? u"<none>" : c.toCommon ? m_common : m_app, Destination());
  }
}

TEST_F(LibraryBoxTest, HelpShowsTheBoxsPage) {
  // Takes away events from before, so that the help page found below comes from this box.
  qxsys::TakeIdeEvents();
  // Help leaves the box open; the 2 comes from the Cancel after it.
  EXPECT_EQ(2, RunBox([](HWND box, HWND) {
              EXPECT_TRUE(automation::ClickButton(box, u"Help"));
              EXPECT_TRUE(automation::ClickButton(box, u"Cancel"));
            }));
  EXPECT_TRUE(entrytest::HelpPageShown(65));
}

}  // namespace
