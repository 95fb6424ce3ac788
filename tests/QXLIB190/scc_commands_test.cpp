// scc_commands_test.cpp - the painter's source-control commands over an SCC provider on the sample workspace,
// against the scripted client: the target scope dialog, the target probe, add and remove with their map
// files, the log lines in order, and the view's own source-control commands.
#include <ide_services.h>
#include <qxshr190.h>
#include <qxsys190/ide_messages.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "fakes/scc_scripted_client.h"
#include "fakes/sms_fakes.h"
#include "framework/module_instance.h"
#include "framework/utilities/service_query.h"
#include "entrydialogs/exportfile/export_file.h"
#include "entrydialogs/records/entry_records.h"
#include "librarypainter/scc_commands.h"
#include "librarypainter/scc_frame.h"
#include "librarypainter/view.h"
#include "painter_fixture.h"
#include "scc_view_fixture.h"
#include "testkit/automation_guard.h"

namespace paintertest {
namespace {

using Lines = std::vector<std::u16string>;

// The per-file lines of a run follow the browser's selection order, which is not the test's to fix: the
// first and last lines stay where they are, the ones between are sorted.
Lines SccSortedInner(Lines lines) {
  // Needs more than two lines to have an effect, and with an empty list begin() + 1 would already
  // be outside it. For example start, b, a, end becomes start, a, b, end, so a wrong first or last
  // line still shows.
  if (lines.size() > 2) std::sort(lines.begin() + 1, lines.end() - 1);
  return lines;
}
// For paths and names, which have no framing lines: the whole list is sorted, on both sides of a
// comparison.
Lines SccSorted(Lines lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A test opens the painter, makes a selection in one of the views, scripts the answers of the
// dialogs and the client, sends the command, and then compares the client's calls, the map batches
// and the log. The answers must come before the command, because its dialogs run inside it.
class SccCommandsTest : public SccClientTest {
 protected:
  // The library's entries in the list view, which becomes the active view.
  void SccShowLibrary(const std::u16string& name) {
    // The list view shows what is selected in the tree, so the library's node is selected first
    // and the waiting messages are run before a row is looked for.
    HTREEITEM library = ExpandPath(TreeControl(), u"Computer/Local Disk (T:)/sample/" + name);
    ASSERT_NE(nullptr, library) << automation::RenderUtf8(TreeControl());
    ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), library));
    automation::PumpMessages();
  }
  void SccSelectRows(const std::vector<std::u16string>& labels) {
    // The first row is clicked without a key and replaces an earlier selection; the following ones
    // are clicked with Ctrl and add to it. A second call in the same test therefore starts afresh.
    UINT keys = 0;
    for (const std::u16string& label : labels) {
      int row = automation::FindListRow(ListControl(), label);
      ASSERT_GE(row, 0) << text::ToUtf8(label) << "\n" << automation::RenderUtf8(ListControl());
      ASSERT_TRUE(automation::SelectListRow(ListControl(), row, keys));
      keys = MK_CONTROL;
    }
    automation::PumpMessages();
    // The commands work on the active view's selection, so the list has to be made active once its
    // rows are chosen.
    Painter()->SetActiveView(Painter()->GetListView());
  }
  // The sample's target file, alone, in the tree view, which becomes the active view.
  void SccSelectTarget() {
    // The state makes the target file the root of the tree, so selecting the root below selects
    // the target itself.
    StringObjectPtr state((u"[file://" + Sample(u"app.qxt") + u"?type=Targets]").c_str());
    ASSERT_EQ(S_OK, Painter()->GetTreeView()->LoadState(state.Get()));
    automation::PumpMessages();
    HTREEITEM root = reinterpret_cast<HTREEITEM>(SendMessageW(TreeControl(), TVM_GETNEXTITEM, TVGN_ROOT, 0));
    ASSERT_NE(nullptr, root);
    ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), root)) << automation::RenderUtf8(TreeControl());
    automation::PumpMessages();
    Painter()->SetActiveView(Painter()->GetTreeView());
  }
  // The lines of the last run, from its start line on.
  Lines SccLog() const {
    // The output pane keeps the lines of earlier runs. The search goes backwards to the last start
    // line, so a test with two runs gets the second one only.
    Lines lines = m_host->OutputLines(u"Default", u"Source Control");
    for (size_t i = lines.size(); i-- > 0;)
      if (lines[i] == u"Adding selected items to source control..." ||
          lines[i] == u"Removing selected items from source control...")
        return Lines(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end());
    // With no start line the whole pane is returned, so a comparison with an empty list also
    // catches stray lines of a run that should have been silent.
    return lines;
  }
  // The provider's calls of the operations named, in order.
  std::vector<fakes::SccProviderCall> SccCalls(std::initializer_list<std::string> operations) const {
    // Operations a test names but does not expect are counted too: listing Checkin and expecting
    // two calls proves that no check in took place.
    std::vector<fakes::SccProviderCall> kept;
    for (auto& call : m_client->Calls())
      if (std::find(operations.begin(), operations.end(), call.operation) != operations.end()) kept.push_back(call);
    return kept;
  }
  std::u16string Sample(const std::u16string& name) const { return Path(u"sample\\" + name); }
  // An export file put under control earlier, and gone from the disk since.
  void SccControlled(const std::u16string& path) {
    // The file exists while the client takes it under control and is removed afterwards, so a
    // command that needs it has to export it again.
    std::filesystem::path host = HostPath() / "sample" / std::filesystem::path(text::ToUtf8(path)).filename();
    std::ofstream(host) << "$QXExportHeader$ earlier";
    m_client->Control(path);
    // Windows refuses to delete a read-only file, so write permission is given back before the
    // removal.
    std::filesystem::permissions(host, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    std::filesystem::remove(host);
  }
};

// --- the target scope dialog ---

TEST_F(SccCommandsTest, ScopeDialogCaptionsFollowTheMode) {
  Open();
  // Modes 1 and 9 share a caption, and that of mode 3 ends in a blank, which the exact comparison
  // relies on.
  const struct {
    LONG mode;
    std::u16string caption;
  } cases[] = {{1, u"SCC Get Latest Version"},
               {2, u"SCC Check In"},
               {3, u"SCC Check Out "},
               {4, u"SCC Undo Check Out"},
               {5, u"SCC Remove From Source Control"},
               {6, u"SCC Add To Source Control"},
               {7, u"Refresh Status"},
               {9, u"SCC Get Latest Version"}};
  for (const auto& c : cases) {
    std::u16string shown;
    testkit::AutomationGuard guard;
    // The empty caption lets the handler take the dialog whatever its title is. The title is then
    // compared outside, so a wrong one is reported with its mode.
    guard.On(automation::ModalKind::Dialog, u"", [&](const automation::Modal& modal) {
      shown = modal.caption;
      automation::ClickButton(modal.window, u"Cancel");
    });
    // The dialog is run directly, with the mode as its parameter, so the captions are tested
    // without a selection or a command.
    INT_PTR result = ShrDialogBoxModal(qxlib::ModuleInstance(), qxlib::kSccScopeDialog, m_painter,
                                       SccScopeDialogProc, c.mode);
    EXPECT_EQ(c.caption, shown) << "mode " << c.mode;
    EXPECT_EQ(IDCANCEL, result) << "mode " << c.mode;
  }
}

TEST_F(SccCommandsTest, ScopeDialogAnswersByRadio) {
  Open();
  // The first row presses OK without touching a radio button and gets the same answer as the
  // third, so the dialog opens with the choice of several files set.
  const struct {
    const char16_t* radio;  // null: as the dialog opens
    INT_PTR result;
  } cases[] = {{nullptr, qxlib::kSccScopeAllFiles},
               {u"Perform operation on this one target file only", qxlib::kSccScopeTargetFile},
               {u"Select multiple files contained in this target", qxlib::kSccScopeAllFiles}};
  for (const auto& c : cases) {
    testkit::AutomationGuard guard;
    guard.OnDialog(u"SCC Check In", [&](const automation::Modal& modal) {
      if (c.radio) automation::ClickButton(modal.window, c.radio);
      automation::ClickButton(modal.window, u"OK");
    });
    EXPECT_EQ(c.result, ShrDialogBoxModal(qxlib::ModuleInstance(), qxlib::kSccScopeDialog, m_painter,
                                          SccScopeDialogProc, qxlib::kSccModeCheckin));
  }
}

// --- the target probe ---

TEST_F(SccCommandsTest, SingleTargetAsksTheScopeOnlyWhenTheCommandsTestHolds) {
  Open();
  SccSelectTarget();
  // Command 20028 asks for the scope when the target is not under control or is deleted there.
  // Command 20030 asks when it is controlled, even with kSccCheckedOut set, but not when it is
  // locked, pinned, or out by this or another user. A status of -1 does not lead to the question
  // for either command.
  const struct {
    WORD command;
    LONG status;
    bool asks;
  } cases[] = {
      {20028, 0, true},        {20028, kSccDeleted, true},  {20028, kSccControlled, false},
      {20028, -1, false},      {20030, kSccControlled, true}, {20030, kSccControlled | kSccCheckedOut, true},
      {20030, 0, false},       {20030, -1, false},          {20030, kSccControlled | kSccOutOther, false},
      {20030, kSccControlled | kSccLocked, false},          {20030, kSccControlled | kSccPinned, false},
      {20030, kSccControlled | kSccOutByUser, false},
  };
  for (const auto& c : cases) {
    m_client->OverrideStatus(Sample(u"app.qxt"), c.status);
    fakes::BindScriptedScc(m_client);
    bool asked = false;
    testkit::AutomationGuard guard;
    // A row that asks gets an answer for the scope dialog. A row that does not goes straight on to
    // the command dialog, which is cancelled there, so that neither path changes the target for
    // the next row.
    if (c.asks)
      guard.OnDialog(c.command == 20028 ? u"SCC Add To Source Control" : u"SCC Remove From Source Control",
                     [&](const automation::Modal& modal) {
                       asked = true;
                       automation::ClickButton(modal.window, u"Cancel");
                     });
    else
      fakes::AnswerSccDialog(fakes::SccDialogAnswer::Cancel());
    Command(c.command);
    // Both counts are checked: the scope dialog came exactly when expected, and the command dialog
    // came exactly when the scope dialog did not.
    EXPECT_EQ(c.asks, asked) << c.command << " status " << c.status;
    // The scope's Cancel ends the command before the command dialog.
    EXPECT_EQ(c.asks ? 0u : 1u, fakes::SccDialogCommands().size()) << c.command << " status " << c.status;
    // A run cancelled in either dialog has not started, so not even its start line is written.
    EXPECT_EQ(Lines{}, SccLog());
  }
}

TEST_F(SccCommandsTest, TwoSelectedItemsNeverAskTheScope) {
  Open();
  // Status 0 would make a single target ask for the scope. With two entries selected the guard has
  // no answer ready for that question, and the command dialog is the only one recorded.
  m_client->OverrideStatus(Sample(u"app.qxt"), 0);
  SccShowLibrary(u"app.qxl");
  SccSelectRows({u"w_main", u"f_total"});
  fakes::AnswerSccDialog(fakes::SccDialogAnswer::Cancel());
  testkit::AutomationGuard guard;
  Command(20028);
  EXPECT_EQ(std::vector<LONG>{kSccCommandAdd}, fakes::SccDialogCommands());
}

TEST_F(SccCommandsTest, ThisTargetFileOnlyAddsItWithoutCommandDialogOrComment) {
  Open();
  SccSelectTarget();
  // Choosing the one file skips the command dialog, which is where a comment would be typed; that
  // is why the comment of the call is empty.
  RunOnTargetFileOnly(u"SCC Add To Source Control", [this] { Command(20028); });
  EXPECT_EQ(std::vector<LONG>{}, fakes::SccDialogCommands());
  auto calls = SccCalls({"Add"});
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(Lines{Sample(u"app.qxt")}, calls[0].paths);
  EXPECT_EQ(u"", calls[0].comment);
  EXPECT_EQ(kSccControlled, m_client->StatusOf(Sample(u"app.qxt")));
  // The added target ends read-only, the mark of a file that is under control and not checked out.
  EXPECT_TRUE(GetFileAttributesW(Sample(u"app.qxt").c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ((Lines{u"Adding selected items to source control...", u"Successfully added " + Sample(u"app.qxt"),
                   u"Operation Completed"}),
            SccLog());
}

// --- add and remove ---

TEST_F(SccCommandsTest, EntriesOfOneLibraryAreAddedInOneCallAndTheirMapCheckedInOnce) {
  Open();
  // With this call supported the client reports versions, so the log lines below name version 1.
  // Without it they read "Successfully added", as in the tests that leave it off.
  m_client->queryInfoExSupported = 1;
  SccShowLibrary(u"app.qxl");
  SccSelectRows({u"f_total", u"w_main"});
  fakes::AnswerSccDialog(fakes::SccDialogAnswer::Confirm(u"first"));
  Command(20028);
  const std::u16string window = Sample(u"w_main.srw"), function = Sample(u"f_total.srf");
  auto calls = SccCalls({"Add", "QueryInfoEx", "Checkin"});
  // Both entries travel in one Add, followed by one status query. Checkin is among the names asked
  // for, so the count of two also shows that the provider got no check in of its own.
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ("Add", calls[0].operation);
  EXPECT_EQ("QueryInfoEx", calls[1].operation);
  EXPECT_EQ(SccSorted({function, window}), SccSorted(calls[0].paths));
  EXPECT_EQ(u"first", calls[0].comment);
  EXPECT_EQ(1, calls[0].flags) << "an entry's export file is flagged";
  auto batches = fakes::SccBatches();
  ASSERT_EQ(1u, batches.size());
  // The map stands beside the library, app.qxg for app.qxl. Both entries belong to that library,
  // so one batch opens it once, takes both names and closes it.
  EXPECT_EQ(Sample(u"app.qxg"), batches[0].mapPath);
  EXPECT_EQ(1, batches[0].openAttempts);
  EXPECT_TRUE(batches[0].closed);
  EXPECT_EQ(SccSorted({u"f_total", u"w_main"}), SccSorted(batches[0].added));
  EXPECT_EQ(u"1", m_client->VersionOf(window));
  // The export files are gone again; the versions are the library's.
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "sample" / "w_main.srw"));
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "sample" / "f_total.srf"));
  WCHAR version[260] = {};
  // The version is written into the library entry itself and read back from there, so it outlives
  // the export files that have just been deleted.
  EXPECT_EQ(0, ShrEntryGetSccVersion(nullptr, Sample(u"app.qxl").c_str(), u"w_main.srw", version));
  EXPECT_EQ(std::u16string(u"1"), version);
  EXPECT_EQ(SccSortedInner({u"Adding selected items to source control...",
                            function + u" version 1 successfully added to source control",
                            window + u" version 1 successfully added to source control", u"Operation Completed"}),
            SccSortedInner(SccLog()));
}

TEST_F(SccCommandsTest, ALibraryWhoseMapNeverOpensIsReportedAndNothingIsAdded) {
  Open();
  // The map is made to fail before the command, because it is opened ahead of the entries' export:
  // the checks below find neither a WriteLocalFile nor an Add.
  fakes::FailSccMap(Sample(u"app.qxg"));
  SccShowLibrary(u"app.qxl");
  SccSelectRows({u"w_main"});
  fakes::AnswerSccDialog(fakes::SccDialogAnswer::Confirm());
  Command(20028);
  EXPECT_EQ(0u, SccCalls({"Add", "WriteLocalFile"}).size());
  auto batches = fakes::SccBatches();
  ASSERT_EQ(1u, batches.size());
  // The map is tried ten times before the library is given up. The run still reaches its end line,
  // after one general failure line in place of a line for each entry.
  EXPECT_EQ(10, batches[0].openAttempts);
  EXPECT_EQ((Lines{u"Adding selected items to source control...", u"Operation failed", u"Operation Completed"}),
            SccLog());
}

TEST_F(SccCommandsTest, AFileTheProviderDoesNotTakeIsReportedAndItsExportFileStillGoes) {
  Open();
  // Only f_total is refused. The map then takes w_main alone, while the export file of the refused
  // entry is deleted just like that of the accepted one.
  m_client->FailFile(Sample(u"f_total.srf"));
  SccShowLibrary(u"app.qxl");
  SccSelectRows({u"w_main", u"f_total"});
  fakes::AnswerSccDialog(fakes::SccDialogAnswer::Confirm());
  Command(20028);
  EXPECT_EQ((Lines{u"w_main"}), fakes::SccBatches().at(0).added);
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "sample" / "f_total.srf"));
  EXPECT_EQ(SccSortedInner({u"Adding selected items to source control...", u"Failed to add " + Sample(u"f_total.srf"),
                            u"Successfully added " + Sample(u"w_main.srw"), u"Operation Completed"}),
            SccSortedInner(SccLog()));
}

TEST_F(SccCommandsTest, ThePerforceFormChecksTheAddInWithItsOwnComment) {
  Open();
  // The provider's name selects another course for the add: the provider's Add is followed by a
  // Checkin, and no map batch is made.
  m_client->providerName = u"Perforce SCM";
  SccShowLibrary(u"app.qxl");
  SccSelectRows({u"w_main"});
  fakes::AnswerSccDialog(fakes::SccDialogAnswer::Confirm(u"mine"));
  Command(20028);
  auto calls = SccCalls({"Add", "Checkin"});
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ("Add", calls[0].operation);
  // The comment typed in the dialog goes with the Add; the check in carries a fixed text of its
  // own.
  EXPECT_EQ(u"mine", calls[0].comment);
  EXPECT_EQ("Checkin", calls[1].operation);
  EXPECT_EQ(u"Add objects.", calls[1].comment);
  EXPECT_EQ(std::vector<fakes::SccBatchTrace>{}.size(), fakes::SccBatches().size());
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "sample" / "w_main.srw"));
  EXPECT_EQ((Lines{u"Adding selected items to source control...", u"Successfully added " + Sample(u"w_main.srw"),
                   u"Operation Completed"}),
            SccLog());
}

TEST_F(SccCommandsTest, RemovedEntriesLeaveTheirMapAndCancelledOnesStay) {
  Open();
  // Both entries have to be under control before the command, or the provider would have nothing
  // to remove.
  SccControlled(Sample(u"w_main.srw"));
  SccControlled(Sample(u"f_total.srf"));
  SccShowLibrary(u"app.qxl");
  SccSelectRows({u"w_main", u"f_total"});
  fakes::AnswerSccDialog(fakes::SccDialogAnswer::Confirm(u"gone"));
  Command(20030);
  EXPECT_EQ(0, m_client->StatusOf(Sample(u"w_main.srw")));
  auto batches = fakes::SccBatches();
  ASSERT_EQ(1u, batches.size());
  EXPECT_EQ(SccSorted({u"w_main", u"f_total"}), SccSorted(batches[0].removed));
  EXPECT_TRUE(batches[0].closed);
  EXPECT_EQ(SccSortedInner({u"Removing selected items from source control...",
                            u"Successfully removed " + Sample(u"w_main.srw"),
                            u"Successfully removed " + Sample(u"f_total.srf"), u"Operation Completed"}),
            SccSortedInner(SccLog()));

  // Second run in the same painter: w_main is put back under control, and the client is told to
  // answer the next Remove with 1, which the run treats as a cancel.
  SccControlled(Sample(u"w_main.srw"));
  m_client->Script("Remove", 1);
  SccSelectRows({u"w_main"});
  fakes::AnswerSccDialog(fakes::SccDialogAnswer::Confirm());
  Command(20030);
  EXPECT_EQ(kSccControlled, m_client->StatusOf(Sample(u"w_main.srw")));
  // The batches of both runs are kept, so index 1 is this run's. Its map was opened, but no entry
  // was taken out, because the provider did not remove any.
  EXPECT_EQ(Lines{}, fakes::SccBatches().at(1).removed);
  // One cancel line stands in place of the entry's line, and the run still writes its end line.
  EXPECT_EQ((Lines{u"Removing selected items from source control...", u"Operation canceled", u"Operation Completed"}),
            SccLog());
}

TEST_F(SccCommandsTest, RemovingAControlledTargetClearsItsReadOnlyAttribute) {
  Open();
  m_client->Control(Sample(u"app.qxt"));
  SccSelectTarget();
  // The scope dialog is answered with OK as it opens, which means several files, so the command
  // dialog follows and needs this answer. In ThisTargetFileOnlyAddsItWithoutCommandDialogOrComment
  // the other choice skips it.
  fakes::AnswerSccDialog(fakes::SccDialogAnswer::Confirm());
  {
    testkit::AutomationGuard guard;
    guard.OnDialog(u"SCC Remove From Source Control",
                   [](const automation::Modal& modal) { automation::ClickButton(modal.window, u"OK"); });
    Command(20030);
  }
  EXPECT_EQ(std::vector<LONG>{kSccCommandRemove}, fakes::SccDialogCommands());
  EXPECT_FALSE(GetFileAttributesW(Sample(u"app.qxt").c_str()) & FILE_ATTRIBUTE_READONLY);
  // The end line comes twice in this run, where the add of the target file alone writes it once.
  EXPECT_EQ((Lines{u"Removing selected items from source control...", u"Successfully removed " + Sample(u"app.qxt"),
                   u"Operation Completed", u"Operation Completed"}),
            SccLog());
}

TEST_F(SccCommandsTest, ThePerforceFormChecksTheRemoveInAndTakesTheEntriesOutOfTheirMap) {
  Open();
  m_client->providerName = u"Perforce SCM";
  const std::u16string window = Sample(u"w_main.srw"), function = Sample(u"f_total.srf");
  SccControlled(window);
  SccControlled(function);
  SccShowLibrary(u"app.qxl");
  SccSelectRows({u"w_main", u"f_total"});
  fakes::AnswerSccDialog(fakes::SccDialogAnswer::Confirm(u"gone"));
  Command(20030);
  // Four operations are named and four calls expected, so the order of the whole course is fixed:
  // the provider removes, the removal is checked in, the items leave their maps, and the maps are
  // closed.
  auto calls = SccCalls({"Remove", "Checkin", "UpdateItemMaps", "CloseAllMaps"});
  ASSERT_EQ(4u, calls.size());
  EXPECT_EQ("Remove", calls[0].operation);
  EXPECT_EQ(u"gone", calls[0].comment);
  EXPECT_EQ(SccSorted({function, window}), SccSorted(calls[0].paths));
  EXPECT_EQ("Checkin", calls[1].operation);
  EXPECT_EQ(u"Remove objects.", calls[1].comment);
  // Compared without sorting: the check in gets the same files as the Remove, and in the same
  // order.
  EXPECT_EQ(calls[0].paths, calls[1].paths);
  // Every item leaves its map after the provider's work, and the maps are checked in.
  EXPECT_EQ("UpdateItemMaps", calls[2].operation);
  EXPECT_EQ(0, calls[2].flags);
  // The maps know the entries by object name, without the extension of the export file.
  EXPECT_EQ(SccSorted({u"f_total", u"w_main"}), SccSorted(calls[2].paths));
  EXPECT_EQ("CloseAllMaps", calls[3].operation);
  EXPECT_EQ(1, calls[3].flags);
  // In this form the maps are handled by the client's own calls seen above, so no batch is
  // recorded, unlike in RemovedEntriesLeaveTheirMapAndCancelledOnesStay.
  EXPECT_TRUE(fakes::SccBatches().empty());
  EXPECT_EQ(0, m_client->StatusOf(window));
  EXPECT_EQ(0, m_client->StatusOf(function));
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "sample" / "w_main.srw"));
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "sample" / "f_total.srf"));
  EXPECT_EQ(SccSortedInner({u"Removing selected items from source control...", u"Successfully removed " + window,
                            u"Successfully removed " + function, u"Operation Completed"}),
            SccSortedInner(SccLog()));
}

// Counts the refresh broadcasts a run ends with.
class SccCommandsRefreshes final : public IQX_Subscriber {
 public:
  // Hands out itself for whatever interface is asked. The object lives on the test's stack, so the
  // reference counts below are constants and do not free it; it must be unsubscribed before it
  // goes out of scope.
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = this;
    return S_OK;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT OnNotify(LONG event, LPARAM, LPARAM) override {
    // The source sends other events as well; only the refresh broadcast is counted.
    if (event == qxlib::kRefreshBroadcastEvent) ++count;
    return 0;
  }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  int count = 0;
};

// With no library entry in the run, the plain files alone decide whether the add succeeded and the views
// are refreshed.
struct SccPlainAddCase {
  const char* name;
  bool refused;
  int refreshes;
  // The start of the log line expected for the file; the test appends the path.
  const char16_t* line;
};
// Lets a failed case be printed by its name instead of as raw bytes.
void PrintTo(const SccPlainAddCase& c, std::ostream* out) { *out << c.name; }

class SccPlainAddTest : public SccCommandsTest, public testing::WithParamInterface<SccPlainAddCase> {};

TEST_P(SccPlainAddTest, RefreshesOnlyWhenAFileWasAdded) {
  const SccPlainAddCase& c = GetParam();
  Open();
  // The painter's refresh goes out through the IDE's event source, so the test listens there as
  // another subscriber would.
  auto events = qxlib::QueryServiceAs<IQX_Publisher>(m_host->Services(), IID_IQX_IdeEventSource);
  ASSERT_TRUE(events);
  // The file is refused before the command runs. The run itself still goes to its end line, so
  // only the missing refresh and the file's own line tell the two cases apart.
  if (c.refused) m_client->FailFile(Sample(u"app.qxt"));
  SccSelectTarget();
  SccCommandsRefreshes refreshes;
  // Subscribed after the painter is open and the target selected, so a refresh caused by those
  // steps is not counted, and unsubscribed right after the command.
  events->Subscribe(&refreshes);
  RunOnTargetFileOnly(u"SCC Add To Source Control", [this] { Command(20028); });
  events->Unsubscribe(&refreshes);
  EXPECT_EQ(c.refreshes, refreshes.count);
  EXPECT_EQ((Lines{u"Adding selected items to source control...", c.line + Sample(u"app.qxt"), u"Operation Completed"}),
            SccLog());
}

INSTANTIATE_TEST_SUITE_P(SccCommands, SccPlainAddTest,
                         testing::Values(SccPlainAddCase{"added", false, 1, u"Successfully added "},
                                         SccPlainAddCase{"refused", true, 0, u"Failed to add "}),
                         [](const testing::TestParamInfo<SccPlainAddCase>& info) { return info.param.name; });

// --- rollback images and the status refresh ---

TEST_F(SccCommandsTest, RollbackImagesOfSameNamedEntriesOfTwoLibrariesKeepApart) {
  Open();
  // Puts a second f_total.srf into shared.qxl. The two records then differ only in their library,
  // which is the case where images named after the entry alone would overwrite each other.
  ASSERT_EQ(0, ShrEntryCopy(nullptr, u"f_total.srf", nullptr, Sample(u"app.qxl").c_str(), Sample(u"shared.qxl").c_str()));
  ShrPool* pool = Painter()->Record()->pool;
  ShrList* records = ShrListCreate(pool, 0);
  // The records and their strings come from the painter's pool, because the list is released with
  // that same pool at the end.
  auto add = [&](const std::u16string& name, const std::u16string& library) {
    auto* record = static_cast<SccFileRecord*>(ShrHeapAlloc(pool, sizeof(SccFileRecord), 0));
    record->exportName = ShrHeapStrDup(pool, name.c_str(), 0);
    record->libraryPath = ShrHeapStrDup(pool, library.c_str(), 0);
    ShrListAppend(records, record);
    return record;
  };
  SccFileRecord* app = add(u"f_total.srf", Sample(u"app.qxl"));
  SccFileRecord* shared = add(u"f_total.srf", Sample(u"shared.qxl"));
  // Two records that cannot get an image: here the library exists but the entry does not, and in
  // the next one the library itself is missing. The first is marked by a flag, the second by a
  // message.
  SccFileRecord* missing = add(u"f_none.srf", Sample(u"app.qxl"));
  SccFileRecord* noLibrary = add(u"f_total.srf", Sample(u"none.qxl"));
  CPL_View* view = Painter()->GetTreeView();
  view->CreateRollbackImages(records);
  // Both paths are needed by the string comparison that follows, which could not be built from a
  // null pointer.
  ASSERT_TRUE(app->rollbackPath && shared->rollbackPath);
  EXPECT_NE(std::u16string(app->rollbackPath), std::u16string(shared->rollbackPath));
  EXPECT_EQ(kSccRecordRollbackMade, app->flags);
  EXPECT_EQ(kSccRecordRollbackMade, shared->flags);
  EXPECT_EQ(kSccRecordNoSource, missing->flags);
  EXPECT_EQ(nullptr, missing->rollbackPath);
  EXPECT_EQ(qxlib::kSccTextLibraryNotWritable, noLibrary->messageId);
  // Each image is its own library's source.
  for (SccFileRecord* record : {app, shared}) {
    HLIBRARY library = ShrLibraryOpen(nullptr, record->libraryPath, 1, 0);
    LPWSTR text = nullptr, comment = nullptr;
    int bytes = 0;
    // The source is read with no pool given, so the text and the comment are released with a null
    // pool as well.
    PL_UtilReadEntrySource(nullptr, library, record->exportName, &text, &bytes, &comment);
    ShrLibraryClose(library);
    // The image reads back as exactly the export text: nothing of ours before its header.
    HANDLE file = CreateFileW(record->rollbackPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    // The size is in bytes but the buffer counts characters, so it has about twice the room
    // needed. Text added by mistake before or after the source would still be read, and so would
    // fail the comparison.
    std::vector<char16_t> image(static_cast<size_t>(bytes) + 16);
    void* block = image.data();
    DWORD encoding = SHR_ENCODING_DETECT;
    int read = ShrFileReadText(nullptr, 0, file, &block, static_cast<int>(image.size()) - 1, 1, &encoding, 0);
    CloseHandle(file);
    // Bytes are halved to characters: 40 bytes are 20 characters. A negative result of the read is
    // taken as 0, since converted to size_t it would become an enormous length.
    EXPECT_EQ(std::u16string(text, static_cast<size_t>(bytes) / sizeof(char16_t)),
              std::u16string(image.data(), static_cast<size_t>(std::max(read, 0))));
    ShrHeapFree(nullptr, text);
    ShrHeapFree(nullptr, comment);
  }
  // Four records, two deletions: the missing entry and the missing library have no image.
  EXPECT_EQ(2, view->DeleteRollbackImages(nullptr, 4, records));
  EXPECT_EQ(0, app->flags);
  // The record keeps its path after the deletion, so it can still be used to see that the file is
  // gone.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(shared->rollbackPath));
  EXPECT_EQ(1, m_client->deleteAllowed) << "the connection's own setting is back";
  PL_UtilFreeRecordList(pool, records);
}

TEST_F(SccCommandsTest, TheRefreshTimerLivesOnTheUserInterfaceThreadUntilTheLastWorkerEnds) {
  Open();
  m_client->queued = 3;
  // One event for each worker, set by hand and not signalled at first, so that the test decides
  // when each one ends.
  HANDLE release[2] = {CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  // Atomic, because the workers raise it on their own threads while this thread waits for it to
  // change.
  std::atomic<int> entered{0};
  // A worker stops here until its event is set. The counter gives the first one event 0 and the
  // second event 1; a third would reach past the array, so the test must not start more than two.
  m_client->onProcessQueue = [&] { WaitForSingleObject(release[entered++], INFINITE); };
  // Builds a new request with an empty list and an empty table for each start, so the two workers
  // share neither.
  auto block = [&]() {
    auto* request = static_cast<SccStatusRequest*>(ShrHeapAlloc(m_context->pool, sizeof(SccStatusRequest), 0));
    request->records = ShrListCreate(m_context->pool, 0);
    request->keys = ShrTableCreate(0, nullptr, 0, 0, m_context->pool, 0);
    return request;
  };
  qxsys::TakeIdeEvents();
  ASSERT_TRUE(StartSccStatusRefresh(m_context, block()));
  while (entered.load() < 1) Sleep(1);
  // The second worker is started only after the first is known to be waiting; otherwise it would
  // be open which of them event 0 belongs to.
  ASSERT_TRUE(StartSccStatusRefresh(m_context, block()));
  while (entered.load() < 2) Sleep(1);
  // Reading the events also empties them, so each call tells what was shown since the last one.
  auto statuses = [] {
    std::vector<std::pair<UINT, std::u16string>> shown;
    for (auto& event : qxsys::TakeIdeEvents())
      if (event.call == "SysShowStatus") shown.push_back({event.message, event.text});
    return shown;
  };
  // The timer's messages reach this thread only while it pumps, so a plain Sleep would show no
  // status at all. The unsigned difference of the ticks stays right even when the counter wraps
  // round.
  auto pumpFor = [](DWORD milliseconds) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
      automation::PumpMessages();
      Sleep(10);
    }
  };
  // Both workers are still held, and the timer gets time to fire; its first status must be the one
  // for queued work.
  pumpFor(2300);
  auto shown = statuses();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(qxlib::kSccTextQueued, shown.front().first);
  // Ends the first worker alone. The idle text must not come yet, because the timer belongs to
  // both.
  SetEvent(release[0]);
  pumpFor(300);
  for (auto& status : statuses()) EXPECT_NE(qxlib::kSccTextIdle, status.first) << "one worker still runs";
  SetEvent(release[1]);
  pumpFor(500);
  // With the second worker released too, idle has to be the last status shown; others may come
  // before it.
  shown = statuses();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(qxlib::kSccTextIdle, shown.back().first);
  // Pumps on for about as long as the first status was given to appear. The previous call has
  // emptied the events, so a timer still alive would show up here.
  pumpFor(2100);
  EXPECT_TRUE(statuses().empty()) << "the timer is gone";
  EXPECT_EQ(2u, SccCalls({"ProcessQueue"}).size());
  // The events are closed only now, when the idle status has shown that neither worker is waiting
  // on them any more.
  CloseHandle(release[0]);
  CloseHandle(release[1]);
}

// --- the view's own commands ---

TEST_F(SccCommandsTest, TheViewsOwnCommandsReachTheClient) {
  Open();
  SccShowLibrary(u"app.qxl");
  SccSelectRows({u"w_main"});
  Command(1634);
  Command(20115);
  // The client's calls are compared as a whole, so the two commands must cause exactly one call
  // each, in the order they were sent.
  EXPECT_EQ((std::vector<std::string>{"RunScc", "UpdateOfflineStatusCache"}), m_client->Operations());
  EXPECT_EQ(0, m_client->Calls()[1].optionWord);
  EXPECT_EQ(1, m_client->Calls()[1].flags);
  qxsys::TakeIdeEvents();
  Command(20089);
  // This command does not show among the client's operations: it goes to a function of its own,
  // which is handed the painter's record.
  EXPECT_EQ(std::vector<void*>{Painter()->Record()}, fakes::SccAddFromSccCalls());
  Command(20037);
  // The assertion keeps the next two lines from reading a call that was not made.
  ASSERT_EQ(1u, fakes::Sms().calls.size());
  EXPECT_EQ("SMS_ShowAdvancedOptions", fakes::Sms().calls[0].function);
  EXPECT_EQ(10, fakes::Sms().calls[0].first);
}

TEST_F(SccCommandsTest, WithoutAClientEveryCommandIsSilent) {
  // The client is taken away before Open, so the painter starts without one instead of losing it
  // later.
  fakes::BindScriptedScc(nullptr);
  Open();
  SccShowLibrary(u"app.qxl");
  SccSelectRows({u"w_main"});
  testkit::AutomationGuard guard;
  // No answer is scripted for a dialog, so each command has to return without showing one. The two
  // add and remove commands and the view's own four are all sent to the same selected entry.
  for (WORD command : {20028, 20030, 1634, 20115, 20089, 20037}) Command(command);
  EXPECT_EQ(Lines{}, SccLog());
  EXPECT_EQ(std::vector<LONG>{}, fakes::SccDialogCommands());
  EXPECT_TRUE(fakes::Sms().calls.empty());
  EXPECT_TRUE(fakes::SccAddFromSccCalls().empty());
}

}  // namespace
}  // namespace paintertest
