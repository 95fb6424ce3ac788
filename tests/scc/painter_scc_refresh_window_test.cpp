// painter_scc_refresh_window_test.cpp - the painter's source-control commands on alice's real client while the
// status queue refreshes, as right after a workspace opens: the command dialog lists what the cache has not
// reached yet, and what a command did is asked of the provider, not of the cache.
#include <qxshr190/key_store.h>
#include <win/text.h>

#include <algorithm>
#include <set>

#include "command_dialog_fixture.h"
#include "librarypainter/view.h"
#include "refresh_fixture.h"
#include "scc/request_queue.h"

namespace scctest {
namespace {

constexpr WORD kAddCommand = 20028;
constexpr WORD kRemoveCommand = 20030;

class PainterSccRefreshWindowTest : public CommandDialogTest {
 protected:
  void SetUp() override {
    CommandDialogTest::SetUp();
    m_previousStep = RequestQueue::WaitStep();
  }
  void TearDown() override {
    CommandDialogTest::TearDown();
    RequestQueue::SetWaitStep(m_previousStep);
  }

  // Every refresh the queue starts from now on stays under way for longer than the test runs: its thread
  // waits that long for the views' requests to stop coming.
  static void LengthenRefreshes() { RequestQueue::SetWaitStep(120000); }
  // The client's queue starts its refresh and stays in it, as after a workspace opens.
  void StartLongRefresh() {
    LengthenRefreshes();
    ASSERT_EQ(S_OK, m_scc->QueueControl(0));
    ASSERT_EQ(kSccStateRefreshing, m_scc->State());
  }

  // The value names of the map file's "Objects" section.
  std::set<std::u16string> MapObjects(const std::u16string& mapPath) const {
    std::set<std::u16string> names;
    InterfacePtr<IShrKeyStore> root, objects;
    if (FAILED(ShrKeyStoreOpen(mapPath.c_str(), 0x20019, root.Out())) ||
        FAILED(root->OpenSubKey(u"Objects", 0x20019, objects.Out())))
      return names;
    for (DWORD index = 0;; ++index) {
      StringObjectPtr name, data;
      if (FAILED(objects->EnumValue(index, name.Out(), data.Out()))) break;
      names.insert(name.GetText() ? name.GetText() : u"");
    }
    return names;
  }
  // The command as the active view receives it from the painter's menus; the dialog's lines, confirmed.
  std::vector<DialogLine> RunOnActiveView(WORD id, const char16_t* title) {
    std::vector<DialogLine> lines;
    m_guard.OnDialog(title, [&](const automation::Modal& modal) {
      lines = Lines(modal.window);
      automation::Click(GetDlgItem(modal.window, IDOK));
    });
    SendMessageW(Painter()->GetActiveView()->Window(), WM_COMMAND, id, 0);
    automation::PumpMessages();
    return lines;
  }

  DWORD m_previousStep = 1000;
};

// Add on the library right after opening: every object is listed, checked, and reaches the server.
TEST_F(PainterSccRefreshWindowTest, AddListsAndAddsEveryObjectWhileTheQueueRefreshes) {
  ConnectAlice();
  ASSERT_NO_FATAL_FAILURE(KeepSccLog());
  // The library's first listing starts the queue's refresh itself: that one, too, must be the long one, or
  // its drain could end the refresh during the command.
  LengthenRefreshes();
  ShowLibraryEntries(u"app.qxl");
  Painter()->SetActiveView(Painter()->GetTreeView());
  ASSERT_NO_FATAL_FAILURE(StartLongRefresh());

  const std::vector<DialogLine> lines = RunOnActiveView(kAddCommand, u"Add to Source Control");
  const std::u16string library = text::ToLower(Path(u"sample\\app.qxl"));
  std::vector<std::u16string> texts;
  for (const DialogLine& line : lines) {
    texts.push_back(line.text);
    EXPECT_TRUE(line.checked) << text::ToUtf8(line.text);
  }
  std::sort(texts.begin(), texts.end());
  const std::vector<std::u16string> expected = {
      library + u"(f_total.srf)", library + u"(m_main.srm)",   library + u"(m_orders.srm)",
      library + u"(orvdemo.sra)", library + u"(s_order.srs)",  library + u"(u_toolbar.sru)",
      library + u"(w_main.srw)",  library + u"(w_orders.srw)",
  };
  EXPECT_EQ(expected, texts) << SccLogText();
  EXPECT_EQ(kSccStateRefreshing, m_scc->State()) << "the refresh was still under way";
  for (const char* name : {"f_total.srf", "m_main.srm", "m_orders.srm", "orvdemo.sra", "s_order.srs",
                           "u_toolbar.sru", "w_main.srw", "w_orders.srw"}) {
    const std::string record = ServerRecord(name);
    EXPECT_NE(std::string::npos, record.find("version\t1.1\talice\t")) << name << "\n" << record;
  }
}

// Remove in the first refresh of a new connection, whose cache is empty: the server's removal is reported as
// such, and the library's map is checked out, rewritten without the object and checked in, not added anew.
TEST_F(PainterSccRefreshWindowTest, RemoveInTheFirstRefreshReportsTheRemovalAndUpdatesTheMap) {
  ConnectAlice();
  ASSERT_NO_FATAL_FAILURE(KeepSccLog());
  ShowLibraryEntries(u"app.qxl");
  SelectEntries({u"w_main", u"w_orders"});
  ASSERT_TRUE(WaitUntilClientIdle(m_scc));
  ASSERT_EQ(2u, RunOnActiveView(kAddCommand, u"Add to Source Control").size());
  ASSERT_TRUE(WaitUntilClientIdle(m_scc));
  ASSERT_NE(std::string::npos, ServerRecord("app.qxg").find("version\t1.1\talice\t")) << SccLogText();

  // The workspace opened again: a new client, nothing cached, its first refresh under way.
  qxhost::BindSccClient(nullptr);
  m_scc->Disconnect();
  m_scc->Release();
  m_scc = nullptr;
  ConnectAlice();
  ASSERT_NO_FATAL_FAILURE(StartLongRefresh());
  SelectEntries({u"w_main"});
  m_guard.OnMessageBox(u"deletes all revision history", IDYES);
  const std::vector<DialogLine> lines = RunOnActiveView(kRemoveCommand, u"Remove from Source Control");
  ASSERT_EQ(1u, lines.size()) << SccLogText();

  const std::u16string exportFile = Path(u"sample\\w_main.srw");
  EXPECT_TRUE(SccLogged(u"Successfully removed " + text::ToLower(exportFile)) ||
              SccLogged(u"Successfully removed " + exportFile))
      << SccLogText();
  EXPECT_FALSE(SccLogged(u"Failed to remove " + text::ToLower(exportFile)) || SccLogged(u"Failed to remove " + exportFile))
      << SccLogText();
  EXPECT_NE(std::string::npos, ServerRecord("w_main.srw").find("marks\t1\t")) << ServerRecord("w_main.srw");
  const std::string map = ServerRecord("app.qxg");
  EXPECT_NE(std::string::npos, map.find("version\t1.2\talice\t")) << "the map was checked in again\n" << map;
  EXPECT_EQ(std::set<std::u16string>{u"w_orders.srw"}, MapObjects(Path(u"sample\\app.qxg")));
}

}  // namespace
}  // namespace scctest
