// scc_update_commands_test.cpp - Check Out, Get Latest Version and Undo Check Out from the painter's menus on
// the sample workspace, against the scripted SCC client: what the server and the libraries hold afterwards,
// the questions asked, and the source-control log line by line.
#include <qxshr190.h>
#include <qxsys190.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <qxhost/workspace_files.h>
#include <qxvm190.h>

#include "fakes/scc_scripted_client.h"
#include "fakes/sms_fakes.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/view.h"
#include "painter_fixture.h"
#include "scc_view_fixture.h"
#include "testkit/automation_guard.h"
#include "testkit/fake_object_painter.h"
#include "tree_fixture.h"

namespace paintertest {
namespace {

using SccUpdateLines = std::vector<std::u16string>;

constexpr WORD kSccUpdateCheckOut = 1624;
constexpr WORD kSccUpdateGetLatest = 20104;
constexpr WORD kSccUpdateUndo = 20023;
constexpr char16_t kSccUpdateMain[] = u"global type w_main from window\r\nend type\r\n";
constexpr char16_t kSccUpdateOrders[] = u"global type w_orders from window\r\nend type\r\n";
constexpr char16_t kSccUpdateBroken[] = u"global type w_main from window\r\nend type\r\nthis is not orvalang\r\n";

class SccUpdateTest : public SccClientTest {
 protected:
  // The app library's entries in the list view, the rows selected as a person clicks them.
  void SelectAppEntries(const std::vector<std::u16string>& labels) {
    HTREEITEM library = ExpandPath(TreeControl(), u"Computer/Local Disk (T:)/sample/app.qxl");
    ASSERT_NE(nullptr, library) << automation::RenderUtf8(TreeControl());
    ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), library));
    automation::PumpMessages();
    UINT keys = 0;
    for (const std::u16string& label : labels) {
      int row = automation::FindListRow(ListControl(), label);
      ASSERT_GE(row, 0) << text::ToUtf8(label) << "\n" << automation::RenderUtf8(ListControl());
      ASSERT_TRUE(automation::SelectListRow(ListControl(), row, keys));
      keys = MK_CONTROL;
    }
    automation::PumpMessages();
    Painter()->SetActiveView(Painter()->GetListView());
  }
  // The command as the menu sends it, the command dialog confirmed as it comes.
  void Run(WORD command) {
    fakes::AnswerSccDialog({});
    Command(command);
  }
  // The lines of the output window's "Source Control" tab.
  SccUpdateLines Log() const { return m_host->OutputLines(u"Default", u"Source Control"); }
  std::u16string App() const { return Path(u"sample\\app.qxl"); }
  std::u16string Export(const std::u16string& name) const { return Path(u"sample\\" + name); }
  // The server holds the text as version 1 of the export file, which is gone from the disk since.
  void ServerHas(const std::u16string& name, std::u16string_view source) {
    std::ofstream(HostPath() / "sample" / text::ToUtf8(name), std::ios::binary) << text::ToUtf8(source);
    m_client->Control(Export(name));
    RemoveLocal(name);
  }
  void RemoveLocal(const std::u16string& name) {
    std::filesystem::path local = HostPath() / "sample" / text::ToUtf8(name);
    std::filesystem::permissions(local, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    std::filesystem::remove(local);
  }
  // The library's source entry as text; empty when it has none.
  std::u16string EntryText(const std::u16string& name) const {
    std::u16string text;
    if (HLIBRARY library = ShrLibraryOpen(nullptr, App().c_str(), SHR_LIBRARY_READ, 0)) {
      ShrEntryInfo info{};
      if (ShrEntryGetInfo(library, name.c_str(), &info) == 0 &&
          ShrEntryOpen(library, name.c_str(), SHR_ENTRY_READ, nullptr) == 0) {
        text.assign(info.size / sizeof(char16_t), u'\0');
        if (info.size) ShrEntryRead(library, text.data(), info.size);
        ShrEntryClose(library);
      }
      ShrLibraryClose(library);
    }
    return text;
  }
  void SetImport(const char16_t* key, const char16_t* value) const {
    ASSERT_TRUE(SysWriteProfileString(m_context, u"library", key, value));
  }
  bool Logged(const std::u16string& line) const {
    SccUpdateLines log = Log();
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  bool RebuildLogged(const char16_t* mode) const {
    SccUpdateLines log = Log();
    return std::any_of(log.begin(), log.end(), [mode](const std::u16string& line) {
      return line.find(u"cm_rebuild_application(" + std::u16string(mode) + u")") != std::u16string::npos;
    });
  }
  std::vector<fakes::SccProviderCall> CallsOf(const std::string& operation) const {
    std::vector<fakes::SccProviderCall> calls;
    for (auto& call : m_client->Calls())
      if (call.operation == operation) calls.push_back(call);
    return calls;
  }
  // Where the rollback image of the app library's entry lies; empty when there is none.
  std::filesystem::path RollbackImage(const std::u16string& name) const {
    std::error_code error;
    for (const auto& folder : std::filesystem::directory_iterator(HostPath() / "temp", error)) {
      std::filesystem::path image = folder.path() / text::ToUtf8(name);
      if (folder.path().filename().string().rfind("sccrb", 0) == 0 && std::filesystem::exists(image)) return image;
    }
    return {};
  }
  // The two window entries as an earlier Check Out left them: out of the server, their files on the disk.
  void CheckedOutEarlier() {
    ServerHas(u"w_main.srw", kSccUpdateMain);
    ServerHas(u"w_orders.srw", kSccUpdateOrders);
    const std::u16string main = Export(u"w_main.srw"), orders = Export(u"w_orders.srw");
    LPCWSTR paths[] = {main.c_str(), orders.c_str()};
    ASSERT_EQ(S_OK, m_client->Checkout(2, paths, nullptr, nullptr));
  }

  // The app target under the open workspace at the tree view's root, selected; the tree is the active view.
  void SelectAppTarget() {
    StringObjectPtr state((u"[file://" + Export(u"sample.qxw") + u"?type=Workspaces]").c_str());
    ASSERT_EQ(S_OK, Painter()->GetTreeView()->LoadState(state.Get()));
    m_host->RunIdle();
    automation::PumpMessages();
    WCHAR label[MAX_PATH] = {};
    TVITEMW root{};
    root.mask = TVIF_TEXT;
    root.hItem = TreeView_GetRoot(TreeControl());
    root.pszText = label;
    root.cchTextMax = MAX_PATH;
    SendMessageW(TreeControl(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&root));
    HTREEITEM target = ExpandPath(TreeControl(), std::u16string(label) + u"/app");
    ASSERT_NE(nullptr, target) << automation::RenderUtf8(TreeControl());
    ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), target)) << automation::RenderUtf8(TreeControl());
    automation::PumpMessages();
    Painter()->SetActiveView(Painter()->GetTreeView());
  }
  // The app target's own context record; null when the workspace has no such target.
  IdeContext* AppTargetContext() const {
    auto workspace = qxlib::QueryServiceAs<IQX_Workspace>(m_context->serviceProvider, IID_IQX_IdeWorkspace);
    InterfacePtr<IQX_Target> target;
    InterfacePtr<IQX_ServiceContainer> services;
    IdeContext* context = nullptr;
    if (!workspace || FAILED(workspace->FindTarget(Export(u"app.qxt").c_str(), target.Out())) || !target ||
        FAILED(target->GetServices(services.Out())) || !services)
      return nullptr;
    services->QueryService(IID_IQX_IdeContext, reinterpret_cast<void**>(&context));
    return context;
  }
  // The libraries of the app target's session, the machine's own left out.
  std::vector<std::u16string> AppTargetSession() const {
    IdeContext* context = AppTargetContext();
    if (!context) return {};
    LONG count = 0;
    LPWSTR* list = VmGetLibraryList(context->vm, &count);
    std::vector<std::u16string> paths(list, list + count);
    VmFree(context->vm, list);
    if (!paths.empty() && paths.back().ends_with(u"qxvm190.dll")) paths.pop_back();
    return paths;
  }
};

// --- Check Out ---

struct SccUpdateImportCase {
  const char16_t* value;    // of "sccCOimport"
  bool extended;            // CheckoutEx and QueryInfoEx offered, versions compared
  const char16_t* rebuild;  // the rebuild logged, or null
  bool importsMain;         // w_main is the same on the server; w_orders is out of date
  LONG diffFlags;           // the comparison asked of the client, 0 when none
};

class SccUpdateCheckOutImport : public SccUpdateTest, public testing::WithParamInterface<SccUpdateImportCase> {};

TEST_P(SccUpdateCheckOutImport, ImportsAndRebuildsAsTheSettingSays) {
  const SccUpdateImportCase& c = GetParam();
  Open();
  SetImport(u"sccCOimport", c.value);
  m_client->checkoutExSupported = m_client->queryInfoExSupported = c.extended;
  m_client->diffStrategy = c.extended ? 0x2 : 0;
  ServerHas(u"w_main.srw", kSccUpdateMain);
  ServerHas(u"w_orders.srw", kSccUpdateOrders);
  m_client->AddStatusBits(Export(u"w_orders.srw"), kSccOutOfDate);
  const std::u16string before = EntryText(u"w_main.srw");
  SelectAppEntries({u"w_main", u"w_orders"});
  Run(kSccUpdateCheckOut);

  EXPECT_TRUE(m_client->StatusOf(Export(u"w_main.srw")) & kSccOutByUser);
  EXPECT_EQ(c.importsMain ? std::u16string(kSccUpdateMain) : before, EntryText(u"w_main.srw"));
  EXPECT_EQ(kSccUpdateOrders, EntryText(u"w_orders.srw"));
  for (const char16_t* mode : {u"CM_REBUILD_FULL", u"CM_REBUILD_INCREMENTAL"})
    EXPECT_EQ(c.rebuild && std::u16string(c.rebuild) == mode, RebuildLogged(mode)) << text::ToUtf8(mode);
  auto diffs = CallsOf("DiffEntries");
  ASSERT_EQ(c.diffFlags ? 2u : 0u, diffs.size());
  for (const auto& diff : diffs) EXPECT_EQ(c.diffFlags, diff.flags);
  const std::u16string version = c.extended ? u" version 1" : u"";
  SccUpdateLines log = Log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(u"Checking out selected items...", log.front());
  EXPECT_TRUE(Logged(u"Successfully checked out " + App() + u"(w_main.srw)" + version));
  EXPECT_TRUE(Logged(u"Successfully checked out " + App() + u"(w_orders.srw)" + version));
  EXPECT_EQ(u"Operation Completed", log.back());
  EXPECT_TRUE(RollbackImage(u"w_main.srw").empty()) << "images go after a good run";
}

INSTANTIATE_TEST_SUITE_P(Settings, SccUpdateCheckOutImport,
                         testing::Values(SccUpdateImportCase{u"", false, nullptr, true, 0},
                                         SccUpdateImportCase{u"FULL inc", false, u"CM_REBUILD_FULL", true, 0},
                                         SccUpdateImportCase{u"inc outofdate", false, u"CM_REBUILD_INCREMENTAL",
                                                             false, 0x28},
                                         SccUpdateImportCase{u"inc outofdate", true, u"CM_REBUILD_INCREMENTAL",
                                                             false, 0x2a}),
                         [](const testing::TestParamInfo<SccUpdateImportCase>& info) {
                           return "Case" + std::to_string(info.index);
                         });

// The answer to the compile-failure question.
class SccUpdateCompileFailure : public SccUpdateTest, public testing::WithParamInterface<int> {};

TEST_P(SccUpdateCompileFailure, OkKeepsTheImportCancelGivesTheEntriesBack) {
  const int button = GetParam();
  Open();
  ServerHas(u"w_main.srw", kSccUpdateBroken);
  ServerHas(u"w_orders.srw", kSccUpdateOrders);
  const std::u16string mainBefore = EntryText(u"w_main.srw");
  const std::u16string ordersBefore = EntryText(u"w_orders.srw");
  SelectAppEntries({u"w_main", u"w_orders"});
  std::u16string question;
  {
    testkit::AutomationGuard guard;
    guard.On(automation::ModalKind::MessageBox, u"Compile failure", [&](const automation::Modal& box) {
      question = box.text;
      automation::Click(GetDlgItem(box.window, button));
    });
    Run(kSccUpdateCheckOut);
  }
  EXPECT_EQ(u"One or more Orvanta objects failed to compile in your local QXL(s) after the checkout from the "
            u"source control server.\r\nPress OK to accept the imported objects even with compile "
            u"failures.\r\n\r\nPress Cancel to roll back this entire SCC operation.\r\n",
            question);
  EXPECT_TRUE(Logged(u"Compile/Import failure in Phase 1 for " + App() + u"(w_main.srw)"));
  EXPECT_EQ(u"Operation Completed", Log().back());
  auto undone = CallsOf("Uncheckout");
  if (button == IDOK) {
    EXPECT_TRUE(undone.empty());
    EXPECT_EQ(kSccUpdateOrders, EntryText(u"w_orders.srw"));
    EXPECT_TRUE(m_client->StatusOf(Export(u"w_orders.srw")) & kSccOutByUser);
    EXPECT_TRUE(RollbackImage(u"w_orders.srw").empty()) << "images go when the import is kept";
    EXPECT_FALSE(Logged(u"Attempting to rollback this entire SCC operation."));
    return;
  }
  // The entries alone go back, and their sources are those before the check out.
  ASSERT_EQ(1u, undone.size());
  std::vector<std::u16string> given = undone[0].paths;
  std::sort(given.begin(), given.end());
  EXPECT_EQ((std::vector<std::u16string>{Export(u"w_main.srw"), Export(u"w_orders.srw")}), given);
  EXPECT_FALSE(m_client->StatusOf(Export(u"w_orders.srw")) & kSccOutByUser);
  EXPECT_EQ(mainBefore, EntryText(u"w_main.srw"));
  EXPECT_EQ(ordersBefore, EntryText(u"w_orders.srw"));
  EXPECT_TRUE(Logged(u"Attempting to rollback this entire SCC operation."));
  // The images stay where they were written.
  EXPECT_FALSE(RollbackImage(u"w_orders.srw").empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, SccUpdateCompileFailure, testing::Values(IDOK, IDCANCEL),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(info.param == IDOK ? "Ok" : "Cancel");
                         });

TEST_F(SccUpdateTest, CheckOutStopsWhenAnEntryIsOpenInAPainter) {
  Open();
  ServerHas(u"w_main.srw", kSccUpdateMain);
  ServerHas(u"w_orders.srw", kSccUpdateOrders);
  SelectAppEntries({u"w_orders", u"w_main"});
  testkit::FakeObjectPainter open(m_context->clientWindow, {u"W_MAIN", App()});
  std::u16string caption, shown;
  {
    testkit::AutomationGuard guard;
    guard.On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& box) {
      caption = box.caption;
      shown = box.text;
      automation::Click(GetDlgItem(box.window, IDOK));
    });
    Run(kSccUpdateCheckOut);
  }
  EXPECT_EQ(u"Check Out failed", caption);
  EXPECT_EQ(u"Cannot proceed with Check Out. Selected object(s) are open in edit mode.", shown);
  EXPECT_TRUE(CallsOf("Checkout").empty());
  EXPECT_FALSE(m_client->StatusOf(Export(u"w_orders.srw")) & kSccOutByUser);
  EXPECT_TRUE(Log().empty());
}

// The tree rooted at the open workspace needs the module's own workspace items.
class SccUpdateTargetTest : public SccUpdateTest {
 protected:
  void SetUp() override {
    SccUpdateTest::SetUp();
    treetest::g_moduleWorkspaceItems = true;
  }
  void TearDown() override {
    SccUpdateTest::TearDown();
    treetest::g_moduleWorkspaceItems = false;
  }
};

// A target file that comes out of the server refreshes its target: the libraries its list names are made when
// missing, the target's session takes the list and its settings the projects.
TEST_F(SccUpdateTargetTest, ACheckedOutTargetFileRefreshesItsTarget) {
  Open();
  // The target's session is made now, from the file the workspace was opened with.
  ASSERT_FALSE(AppTargetSession().empty());
  const std::u16string targetFile = Export(u"app.qxt");
  const std::u16string first = Export(u"a.qxl"), second = Export(u"b.qxl");
  const std::filesystem::path local = HostPath() / "sample" / "app.qxt";
  std::ifstream original(local, std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
  original.close();
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(qxhost::WriteTargetFile({targetFile, u"app", first, {first, second}}));
  m_client->Control(targetFile);
  // The disk keeps the file the workspace was opened with until the check out brings the server's.
  std::filesystem::permissions(local, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  std::ofstream(local, std::ios::binary | std::ios::trunc) << before;
  SelectAppTarget();
  ASSERT_NE((std::vector<std::u16string>{first, second}), AppTargetSession());
  ASSERT_FALSE(std::filesystem::exists(HostPath() / "sample" / "a.qxl"));
  ASSERT_FALSE(std::filesystem::exists(HostPath() / "sample" / "b.qxl"));
  qxsys::TakeIdeEvents();
  EXPECT_EQ(u"SCC Check Out ", RunOnTargetFileOnly(u"SCC Check Out ", [this] { Command(kSccUpdateCheckOut); }));
  EXPECT_TRUE(fakes::SccDialogCommands().empty()) << "the command dialog was shown";
  ASSERT_EQ(1u, CallsOf("Checkout").size());
  EXPECT_EQ(std::vector<std::u16string>{targetFile}, CallsOf("Checkout")[0].paths);
  EXPECT_EQ((SccUpdateLines{u"Checking out selected items...", u"Successfully checked out " + targetFile,
                            u"Operation Completed"}),
            Log());
  // The libraries the list names were made, as libraries that open.
  for (const std::u16string& library : {first, second}) {
    HLIBRARY made = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READ, 0);
    EXPECT_NE(nullptr, made) << text::ToUtf8(library);
    if (made) ShrLibraryClose(made);
  }
  EXPECT_EQ((std::vector<std::u16string>{first, second}), AppTargetSession());
  // The target's settings take the projects its file names (none here), in the target's own context.
  std::vector<LPARAM> projectCalls;
  for (const auto& event : qxsys::TakeIdeEvents())
    if (event.call == "TargetSettings.SetProjects") projectCalls.push_back(event.lParam);
  EXPECT_EQ(std::vector<LPARAM>{reinterpret_cast<LPARAM>(AppTargetContext())}, projectCalls);
}

// The client's flag for check outs without lock.
class SccUpdateLock : public SccUpdateTest, public testing::WithParamInterface<LONG> {};

TEST_P(SccUpdateLock, WithoutLockTheCallDecidesNotTheStatus) {
  const LONG noLock = GetParam();
  Open();
  m_client->checkoutNoLock = noLock;
  ServerHas(u"w_main.srw", kSccUpdateMain);
  // The provider reports the file as controlled only, as one that takes no locks does.
  m_client->OverrideStatus(Export(u"w_main.srw"), kSccControlled);
  SelectAppEntries({u"w_main"});
  Run(kSccUpdateCheckOut);
  const std::u16string success = u"Successfully checked out " + App() + u"(w_main.srw)";
  const std::u16string failure = u"SccCheckout for " + Export(u"w_main.srw") + u" appears to have failed.";
  EXPECT_EQ(noLock != 0, Logged(success));
  EXPECT_EQ(noLock == 0, Logged(failure));
  EXPECT_EQ(noLock != 0, EntryText(u"w_main.srw") == kSccUpdateMain);
}

INSTANTIATE_TEST_SUITE_P(Flag, SccUpdateLock, testing::Values(1, 0),
                         [](const testing::TestParamInfo<LONG>& info) {
                           return std::string(info.param ? "WithoutLock" : "WithLock");
                         });

// --- Get Latest Version ---

struct SccUpdatePrefixCase {
  const char16_t* value;    // of "sccGLimport"
  const char16_t* rebuild;  // the rebuild logged, or null
};

class SccUpdateGetPrefix : public SccUpdateTest, public testing::WithParamInterface<SccUpdatePrefixCase> {};

TEST_P(SccUpdateGetPrefix, RebuildsAsTheValueBegins) {
  Open();
  SetImport(u"sccGLimport", GetParam().value);
  ServerHas(u"w_main.srw", kSccUpdateMain);
  SelectAppEntries({u"w_main"});
  Run(kSccUpdateGetLatest);
  EXPECT_EQ(kSccUpdateMain, EntryText(u"w_main.srw"));
  for (const char16_t* mode : {u"CM_REBUILD_FULL", u"CM_REBUILD_INCREMENTAL"})
    EXPECT_EQ(GetParam().rebuild && std::u16string(GetParam().rebuild) == mode, RebuildLogged(mode));
  EXPECT_EQ(u"Getting the latest version of selected items...", Log().front());
  EXPECT_TRUE(Logged(u"Successful get of " + App() + u"(w_main.srw)"));
  EXPECT_EQ(u"Operation Completed", Log().back());
}

INSTANTIATE_TEST_SUITE_P(Prefixes, SccUpdateGetPrefix,
                         testing::Values(SccUpdatePrefixCase{u"FULLY", u"CM_REBUILD_FULL"},
                                         SccUpdatePrefixCase{u"Incr", u"CM_REBUILD_INCREMENTAL"},
                                         SccUpdatePrefixCase{u"not full", nullptr},
                                         SccUpdatePrefixCase{u"", nullptr}),
                         [](const testing::TestParamInfo<SccUpdatePrefixCase>& info) {
                           return "Value" + std::to_string(info.index);
                         });

TEST_F(SccUpdateTest, GetLatestAsksBeforeOverwritingACheckedOutEntry) {
  Open();
  CheckedOutEarlier();
  // w_orders is the current user's; w_main went back to the server meanwhile.
  const std::u16string main = Export(u"w_main.srw");
  LPCWSTR mainOnly[] = {main.c_str()};
  ASSERT_EQ(S_OK, m_client->Uncheckout(1, mainOnly, nullptr));
  const std::u16string ordersBefore = EntryText(u"w_orders.srw");
  SelectAppEntries({u"w_main", u"w_orders"});
  std::u16string question, caption;
  {
    testkit::AutomationGuard guard;
    guard.On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& box) {
      question = box.text;
      caption = box.caption;
      automation::Click(GetDlgItem(box.window, IDNO));
    });
    Run(kSccUpdateGetLatest);
  }
  EXPECT_EQ(u"Get Latest Version", caption);
  EXPECT_EQ(u"Please confirm request to overwrite checked-out object:\r\n" + Export(u"w_orders.srw"), question);
  EXPECT_EQ(ordersBefore, EntryText(u"w_orders.srw"));
  EXPECT_EQ(kSccUpdateMain, EntryText(u"w_main.srw"));
  SccUpdateLines expected = {u"Getting the latest version of selected items...",
                             u"Successful get of " + App() + u"(w_main.srw)", u"Operation Completed"};
  SccUpdateLines log = Log();
  log.erase(std::remove_if(log.begin() + 1, log.end() - 1,
                           [](const std::u16string& line) { return line.rfind(u"Successful get of", 0) != 0; }),
            log.end() - 1);
  EXPECT_EQ(expected, log);
}

TEST_F(SccUpdateTest, GetLatestCancelledInTheProviderChangesNothing) {
  Open();
  ServerHas(u"w_main.srw", kSccUpdateMain);
  const std::u16string before = EntryText(u"w_main.srw");
  m_client->Script("Get", 1);
  SelectAppEntries({u"w_main"});
  Run(kSccUpdateGetLatest);
  EXPECT_EQ(before, EntryText(u"w_main.srw"));
  EXPECT_EQ((SccUpdateLines{u"Getting the latest version of selected items...", u"Operation Completed"}), Log());
  // The rollback image, the get, and nothing after it.
  EXPECT_EQ((std::vector<std::string>{"WriteLocalFile", "Get"}), m_client->Operations());
}

// --- Undo Check Out ---

// What the provider answers when the missing export file is fetched.
class SccUpdateUndoFetch : public SccUpdateTest, public testing::WithParamInterface<HRESULT> {};

TEST_P(SccUpdateUndoFetch, AMissingExportFileIsFetchedOrReported) {
  const HRESULT get = GetParam();
  Open();
  CheckedOutEarlier();
  const std::u16string main = Export(u"w_main.srw");
  const std::u16string before = EntryText(u"w_main.srw");
  // The provider gives the check out back but leaves no file behind.
  m_client->Script("Uncheckout", S_OK);
  m_client->OverrideStatus(main, kSccControlled);
  RemoveLocal(u"w_main.srw");
  if (get != S_OK) m_client->Script("Get", get);
  SelectAppEntries({u"w_main"});
  Run(kSccUpdateUndo);
  auto gets = CallsOf("Get");
  ASSERT_EQ(1u, gets.size());
  EXPECT_EQ(std::vector<std::u16string>{main}, gets[0].paths);
  const std::u16string line =
      get == S_OK ? u"Successfully reverted " + App() + u"(w_main.srw)"
                  : u"Unable to get latest version of " + main + u" from SCC. Object could not be imported into QXL.";
  SccUpdateLines log = Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(u"Reverting checkout of selected items...", log.front());
  EXPECT_TRUE(Logged(line));
  EXPECT_EQ(u"Operation Completed", log.back());
  EXPECT_EQ(get == S_OK ? std::u16string(kSccUpdateMain) : before, EntryText(u"w_main.srw"));
}

INSTANTIATE_TEST_SUITE_P(GetResults, SccUpdateUndoFetch, testing::Values(S_OK, E_FAIL),
                         [](const testing::TestParamInfo<HRESULT>& info) {
                           return std::string(info.param == S_OK ? "Fetched" : "NotFetched");
                         });

// Whether the status query fails outright, or answers -1 for w_main.
class SccUpdateUndoFailed : public SccUpdateTest, public testing::WithParamInterface<bool> {};

TEST_P(SccUpdateUndoFailed, FilesNotKnownToBeRevertedAreReportedAndNotImported) {
  const bool failQuery = GetParam();
  Open();
  CheckedOutEarlier();
  const std::u16string mainBefore = EntryText(u"w_main.srw");
  const std::u16string ordersBefore = EntryText(u"w_orders.srw");
  if (failQuery)
    m_client->Script("QueryInfo", E_FAIL);
  else
    m_client->OverrideStatus(Export(u"w_main.srw"), kSccStatusInvalid);
  SelectAppEntries({u"w_main", u"w_orders"});
  Run(kSccUpdateUndo);
  const std::u16string tail = u". Entry was not checked out by current user.";
  EXPECT_TRUE(Logged(u"Undoing checkout failed for " + App() + u"(w_main.srw)" + tail));
  EXPECT_EQ(failQuery, Logged(u"Undoing checkout failed for " + App() + u"(w_orders.srw)" + tail));
  EXPECT_EQ(!failQuery, Logged(u"Successfully reverted " + App() + u"(w_orders.srw)"));
  EXPECT_EQ(mainBefore, EntryText(u"w_main.srw"));
  EXPECT_EQ(failQuery ? ordersBefore : std::u16string(kSccUpdateOrders), EntryText(u"w_orders.srw"));
  EXPECT_EQ(u"Operation Completed", Log().back());
}

INSTANTIATE_TEST_SUITE_P(Queries, SccUpdateUndoFailed, testing::Bool());

// --- no client ---

TEST_F(SccUpdateTest, WithoutAClientTheCommandsSaySomethingNowhere) {
  fakes::BindScriptedScc(nullptr);
  Open();
  SelectAppEntries({u"w_main"});
  testkit::AutomationGuard guard;  // any dialog or box fails the test
  for (WORD command : {kSccUpdateCheckOut, kSccUpdateGetLatest, kSccUpdateUndo}) Command(command);
  EXPECT_TRUE(Log().empty());
  EXPECT_TRUE(fakes::SccDialogCommands().empty());
}

}  // namespace
}  // namespace paintertest
