// scc_refresh_status_test.cpp - Refresh Status from the painter over the scripted client: a single file at once,
// a single target after the scope question, containers through the command dialog, and a library on a
// worker while the IDE's status line counts the files still queued.
#include <qxsys190.h>
#include <win/sync.h>
#include <win/text.h>

#include <algorithm>
#include <vector>

#include "entrydialogs/records/entry_records.h"
#include "framework/utilities/source_control_client.h"
#include "librarypainter/painter.h"
#include "librarypainter/view.h"
#include "scc_view_fixture.h"
#include "testkit/automation_guard.h"

namespace paintertest {
namespace {

constexpr WORD kRefreshStatusCommand = 20058;

class SccRefreshStatusTest : public SccViewTest {
 protected:
  int ProcessedQueues() {
    int count = 0;
    for (const auto& operation : m_client->Operations()) count += operation == "ProcessQueue";
    return count;
  }
};

TEST_F(SccRefreshStatusTest, OneEntryIsRefreshedInPlaceWithoutADialog) {
  SelectSampleEntries({u"w_main"});
  qxsys::TakeIdeEvents();
  SccCommand(kRefreshStatusCommand);
  auto calls = m_client->Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ("RefreshStatusList", calls.back().operation);
  EXPECT_EQ(std::vector<std::u16string>{SamplePath(u"w_main.srw")}, calls.back().paths);
  EXPECT_EQ((std::vector<std::u16string>{SamplePath(u"app.qxl") + u"|w_main.srw"}), m_client->RefreshedEntries());
  EXPECT_TRUE(fakes::SccDialogCommands().empty());
  bool idle = false;
  for (const auto& event : qxsys::TakeIdeEvents())
    idle = idle || (event.call == "SysShowStatus" && event.message == 150);
  EXPECT_TRUE(idle) << "the run ends with the IDE's idle text";
}

TEST_F(SccRefreshStatusTest, ASingleTargetAsksForItsScope) {
  struct Case {
    const char* name;
    const char16_t* button;  // in the scope dialog
    bool commandDialog;
    bool refreshed;
  };
  const Case cases[] = {{"this one target file only", u"Perform operation on this one target file only", false, true},
                        {"files of the target", u"Select multiple files contained in this target", true, true},
                        {"cancel", nullptr, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RebindClient();
    SelectSampleTarget();
    testkit::AutomationGuard guard;
    std::u16string caption;
    guard.OnDialog(u"Refresh Status", [&](const automation::Modal& dialog) {
      caption = dialog.caption;
      if (!c.button) {
        automation::ClickButton(dialog.window, u"Cancel");
        return;
      }
      automation::ClickButton(dialog.window, c.button);
      automation::ClickButton(dialog.window, u"OK");
    });
    if (c.commandDialog) fakes::AnswerSccDialog({true, {}, u"", 0});
    SccCommand(kRefreshStatusCommand);
    EXPECT_EQ(u"Refresh Status", caption);
    EXPECT_EQ(c.commandDialog ? std::vector<LONG>{kSccCommandRefreshStatus} : std::vector<LONG>{},
              fakes::SccDialogCommands());
    auto operations = m_client->Operations();
    const bool refreshed = !operations.empty() && operations.back() == "RefreshStatusList";
    EXPECT_EQ(c.refreshed, refreshed);
  }
}

TEST_F(SccRefreshStatusTest, ALibraryRefreshesOnAWorkerWhileTheStatusLineCounts) {
  m_client->multiThreaded = 1;
  m_client->queued = 7;
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE entered = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_client->onProcessQueue = [release, entered] {
    SetEvent(entered);
    WaitForSingleObject(release, 10000);
  };
  SelectSampleLibrary();
  fakes::AnswerSccDialog({true, {}, u"", 0});
  fakes::AnswerSccDialog({true, {}, u"", 0});
  qxsys::TakeIdeEvents();
  SccCommand(kRefreshStatusCommand);
  // The command came back while the client's refresh still runs.
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(entered, 5000));
  // A second request meanwhile starts a second worker.
  SccCommand(kRefreshStatusCommand);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(entered, 5000));
  // One tick of the timer: the IDE's status text 161 with the count still queued.
  const DWORD until = GetTickCount() + 2600;
  while (GetTickCount() < until) automation::PumpMessages();
  std::vector<qxsys::IdeEvent> shown;
  for (auto& event : qxsys::TakeIdeEvents())
    if (event.call == "SysShowStatus") shown.push_back(event);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(161u, shown.front().message);
  for (const auto& event : shown) EXPECT_NE(150u, event.message) << "idle before the workers ended";
  SetEvent(release);
  for (int i = 0; i < 200 && ProcessedQueues() < 2; ++i) {
    Sleep(10);
    automation::PumpMessages();
  }
  automation::PumpMessages();
  EXPECT_EQ(2, ProcessedQueues());
  // The last worker's end reaches the timer procedure through the queue: pump until it has (a loaded machine
  // may run the worker's last steps after its count went up).
  bool idle = false;
  for (int i = 0; i < 3000 && !idle; ++i) {
    for (const auto& event : qxsys::TakeIdeEvents())
      idle = idle || (event.call == "SysShowStatus" && event.message == 150);
    if (!idle) {
      Sleep(10);
      automation::PumpMessages();
    }
  }
  EXPECT_TRUE(idle);
  auto calls = m_client->Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ("ProcessQueue", calls.back().operation);
  EXPECT_EQ(std::vector<std::u16string>{text::ToLower(SamplePath(u"app.qxl"))}, calls.back().paths);
  CloseHandle(release);
  CloseHandle(entered);
}

// The items of an enumerator in the reverse order, in a new one.
InterfacePtr<IEnumObjects> Reversed(IEnumObjects* items) {
  std::vector<InterfacePtr<IUnknown>> taken;
  items->Reset();
  for (InterfacePtr<IUnknown> item; items->Next(1, item.Out(), nullptr) == S_OK; item.Reset())
    taken.push_back(item);
  InterfacePtr<ICollectionObject> collection;
  InterfacePtr<IEnumObjects> reversed;
  if (FAILED(ShrCollectionCreate(collection.Out()))) return reversed;
  for (auto at = taken.rbegin(); at != taken.rend(); ++at) collection->Append(at->Get());
  collection->Enumerate(reversed.Out());
  return reversed;
}

// A library of windows ("w_many<n>", an object and its source each), written in one batch.
void MakeWindowsLibrary(const std::u16string& path, int windows) {
  ASSERT_EQ(0, ShrLibraryCreate(nullptr, path.c_str(), u"windows"));
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, library);
  ASSERT_EQ(0, ShrLibraryBeginBatch(library));
  const std::string data(64, 'x');
  for (int i = 0; i < windows; ++i) {
    for (const char16_t* suffix : {u".win", u".srw"}) {
      const std::u16string name = text::Format(u"w_many%02d", i) + suffix;
      ASSERT_EQ(0, ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, nullptr));
      ShrEntryWrite(library, data.data(), static_cast<DWORD>(data.size()));
      ShrEntryClose(library);
    }
  }
  ASSERT_EQ(0, ShrLibraryEndBatch(library, TRUE));
  ShrLibraryClose(library);
}

// The builder of the threaded refresh over every entry of the library: a file per entry, in the order the
// selection gives them, each named as its row and beside its library; a file already asked for is not again.
// The selection as the browser gives it and reversed: the builder reads the browser's own order in step with its
// records, and looks up an item met out of that order. The sample's library, and one of more entries than the
// builder lists at once.
TEST_F(SccRefreshStatusTest, TheStatusBuilderGivesEachSelectedEntryOnceInSelectionOrder) {
  MakeWindowsLibrary(SamplePath(u"windows.qxl"), 70);
  for (const std::u16string library : {u"app.qxl", u"windows.qxl"}) {
    SCOPED_TRACE(text::ToUtf8(library));
    ShowLibraryEntries(library);
    HWND list = ListControl();
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    ASSERT_GT(rows, 4) << "more entries than the builder reads ahead";
    for (int row = 0; row < rows; ++row) automation::SelectListRow(list, row, row ? MK_CONTROL : 0);
    automation::PumpMessages();
    const std::vector<std::u16string> given = ListSelectionOrder();
    ASSERT_EQ(static_cast<size_t>(rows), given.size());

    CPL_View* view = Painter()->GetListView();
    ShrPool* pool = m_context->pool;
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(reversed ? "reversed" : "as the browser gives it");
      std::vector<std::u16string> order = given;
      if (reversed) std::reverse(order.begin(), order.end());
      SccStatusRequest request{ShrListCreate(pool, 0), ShrTableCreate(0x79, nullptr, 1, 0, pool, 0)};
      for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        InterfacePtr<IEnumObjects> selection;
        ASSERT_EQ(S_OK, view->Browser()->GetSelection(selection.Out()));
        if (reversed) selection = Reversed(selection.Get());
        ASSERT_TRUE(selection);
        // The second pass asks for the same files: every one is known already.
        EXPECT_EQ(pass ? 0 : rows, view->CollectSccStatusFiles(pool, selection.Get(), &request));
      }
      std::vector<std::u16string> names;
      request.records->cursor = nullptr;
      request.records->previous = nullptr;
      while (auto* record = static_cast<SccFileRecord*>(ShrListNext(request.records))) {
        const std::u16string name = record->exportName ? record->exportName : u"";
        const std::u16string label = names.size() < order.size() ? order[names.size()] : u"";
        EXPECT_EQ(0u, name.find(label + u".sr")) << text::ToUtf8(name);
        EXPECT_EQ(text::ToLower(SamplePath(name)), std::u16string(record->fullPath));
        EXPECT_EQ(SamplePath(library), std::u16string(record->libraryPath ? record->libraryPath : u""));
        names.push_back(name);
      }
      EXPECT_EQ(order.size(), names.size());
      PL_UtilFreeRecordList(pool, request.records);
      ShrTableDestroy(request.keys);
    }
  }
}

TEST_F(SccRefreshStatusTest, WithoutAClientTheCommandsAreSilent) {
  fakes::BindScriptedScc(nullptr);
  SelectSampleEntries({u"w_main"});
  testkit::AutomationGuard guard;  // any box or dialog fails the test
  for (WORD command : {WORD{1632}, WORD{20036}, WORD{20110}, WORD{20058}, WORD{1622}}) {
    SCOPED_TRACE(command);
    SccCommand(command);
    EXPECT_TRUE(LogLines().empty());
  }
  EXPECT_TRUE(m_client->Calls().empty());
}

}  // namespace
}  // namespace paintertest
