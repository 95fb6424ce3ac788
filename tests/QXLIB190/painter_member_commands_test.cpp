// painter_member_commands_test.cpp - Properties of a class-browser member (20114) with its class found by name
// or carried in the URL, and the commands that reach beyond the libraries: Show in Explorer (20311), Open
// Containing Folder (6007), Generate C# Models (6009) and the C# solution (6000, 6001), on the sample
// workspace.
#include <ide_services.h>
#include <qxsys190.h>
#include <qxvm190.h>
#include <win/shell.h>

#include <filesystem>
#include <fstream>

#include "fakes/browser_test_items.h"
#include "librarypainter/view.h"
#include "painter_fixture.h"
#include "testkit/automation_guard.h"

namespace paintertest {
namespace {

// Runs painter commands on a selected tree item and checks the result where it leaves the painter:
// in a property sheet, a shell request, an IDE event or the workspace's solution folder. A test
// first builds browser nodes from URLs and selects one in the tree, then sends the command and
// reads what was recorded. The shell requests and IDE events pile up in shared queues, so they are
// emptied before the step whose output counts. For class members the URL also needs numbers that
// only the running session knows, so these are looked up first and written into a second URL.
class PainterMemberCommandsTest : public PainterTest {
 protected:
  void SetUp() override {
    PainterTest::SetUp();
    StartHost();
    ASSERT_NE(nullptr, OpenPainter());
    // Drops requests left from earlier, so that only those of the test are counted.
    platform::ClearShellRequests();
    // The replacement opener reports success without starting Explorer; the request is still
    // recorded for ExplorerParameters to read.
    platform::SetShellOpener([](const platform::ShellRequest&) { return true; });
  }
  void TearDown() override {
    // The opener is process-wide, so it is reset here or it would stay in force for later tests.
    platform::SetShellOpener(nullptr);
    platform::ClearShellRequests();
    PainterTest::TearDown();
  }
  // The tree rooted at an item of the URL, the item selected as a person clicks it.
  void SelectNode(const std::u16string& url, LPCWSTR label, LPCWSTR type) {
    // Kept in a member so that the item outlives this call, since the command that follows still
    // works on it.
    m_node = browsertest::MakeNode(Painter()->Services(), url.c_str(), label, type);
    CPL_View* tree = Painter()->GetTreeView();
    ASSERT_EQ(S_OK, tree->Browser()->OpenRoot(static_cast<IUB_ProviderItem*>(m_node.Get())));
    ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), TreeView_GetRoot(TreeControl())));
    automation::PumpMessages();
    // Commands go to the active view, so the click must have made the tree active.
    ASSERT_EQ(tree, Painter()->GetActiveView());
  }
  // A member of the sample's app.qxl below its library's functions, which the tree shows in the library itself.
  void SelectMember(const std::u16string& url) {
    const std::u16string library = u"file://" + Path(u"sample\\app.qxl") + u"?type=Library";
    m_library = browsertest::MakeNode(Painter()->Services(), library.c_str(), u"app.qxl", u"Library");
    // Group and library share one URL and differ only in type.
    m_group = browsertest::MakeNode(Painter()->Services(), library.c_str(), u"Functions", u"Functions");
    m_node = browsertest::MakeNode(Painter()->Services(), url.c_str(), u"f_total", u"Function");
    m_group->AddChild(static_cast<IUB_ProviderItem*>(m_node.Get()));
    m_library->AddChild(static_cast<IUB_ProviderItem*>(m_group.Get()));
    CPL_View* tree = Painter()->GetTreeView();
    ASSERT_EQ(S_OK, tree->Browser()->OpenRoot(static_cast<IUB_ProviderItem*>(m_library.Get())));
    // The path has no "Functions" step because the tree shows the group's children directly under
    // the library.
    HTREEITEM member = ExpandPath(TreeControl(), u"app.qxl/f_total");
    ASSERT_NE(nullptr, member) << automation::RenderUtf8(TreeControl());
    ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), member));
    automation::PumpMessages();
  }
  // The signature sheet's two texts, "<none>" when no sheet is expected (any sheet then fails the test).
  std::pair<std::u16string, std::u16string> MemberSheet(bool expected) {
    // These values also remain when an expected sheet never opens, so the caller's comparison
    // fails then too.
    std::pair<std::u16string, std::u16string> shown{u"<none>", u"<none>"};
    testkit::AutomationGuard guard;
    if (expected) guard.OnDialog(u"Properties", [&shown](const automation::Modal& sheet) {
      HWND page = automation::CurrentPropertyPage(sheet.window);
      WCHAR text[512] = {};
      GetDlgItemTextW(page, 10201, text, 512);
      shown.first = text;
      GetDlgItemTextW(page, 10202, text, 512);
      shown.second = text;
      // The sheet is modal: Command(20114) returns only once it is closed, so both texts must be
      // read before this.
      automation::ClickButton(sheet.window, u"Close");
    });
    Command(20114);
    return shown;
  }
  // The session of the target that holds the selected member, and f_total's class and member number in it, as
  // the class browser puts them in its items' URLs.
  struct MemberClass {
    IdeContext* target = nullptr;
    // 0xFFFF stands for "not found" here and in the member number; callers check the member number
    // before they use the rest.
    WORD id = 0xFFFF;
    DWORD handle = 0;
    WORD member = 0xFFFF;
  };
  // Needs a selection made by SelectMember, since the target is resolved from m_node. From the
  // target's session it goes by name to the class id, from that to the handle, and then searches
  // the handle's members for f_total.
  MemberClass TotalClass() {
    MemberClass found;
    InterfacePtr<IQX_Workspace> workspace;
    m_host->Services()->QueryService(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(workspace.Out()));
    found.target = Painter()->GetTreeView()->CollectSelectedEntries(static_cast<IUB_ProviderItem*>(m_node.Get()),
                                                                    workspace.Get(), nullptr, nullptr, nullptr);
    // Without a target the member stays 0xFFFF, which stops the test at its own check.
    if (!found.target) return found;
    void* vm = found.target->vm;
    found.id = VmFindClassByName(vm, Path(u"sample\\app.qxl").c_str(), u"f_total", 0x407D);
    found.handle = VmGetClassHandle(vm, found.id, u"f_total");
    // Tries indexes 0 to 255 and ends at the first match. An index that yields no record is
    // skipped and does not end the search, so gaps in the numbering do no harm.
    for (WORD index = 0; index < 256 && found.member == 0xFFFF; ++index) {
      LPCWSTR name = nullptr;
      VmArgumentRecord* arguments = VmGetClassMember(vm, found.handle, index, nullptr, &name, nullptr, nullptr, nullptr,
                                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
      if (arguments && name && std::u16string_view(name) == u"f_total") found.member = index;
      // Each record returned is released through the same session, match or not. The name is
      // compared before this, so it is not read after the release.
      if (arguments) VmFree(vm, arguments);
    }
    return found;
  }
  // Checks the parts that all requests must share and returns just the parameters, in order. An
  // empty result means that Explorer was not asked for at all.
  std::vector<std::u16string> ExplorerParameters() const {
    std::vector<std::u16string> parameters;
    for (const platform::ShellRequest& request : platform::ShellRequests()) {
      EXPECT_EQ(u"open", request.verb);
      EXPECT_EQ(u"Explorer.exe", request.file);
      EXPECT_EQ(u"", request.directory);
      EXPECT_EQ(SW_SHOWDEFAULT, request.show);
      parameters.push_back(request.parameters);
    }
    return parameters;
  }
  InterfacePtr<browsertest::Node> m_node;
  InterfacePtr<browsertest::Node> m_library, m_group;
};

TEST_F(PainterMemberCommandsTest, MemberPropertiesShowThePrototypeAndTheClassSignature) {
  // This first URL has no member number; it only makes a selection from which TotalClass can find
  // the number.
  SelectMember(u"qxl://?path=" + Path(u"sample\\app.qxl") + u"&object=f_total&type=function");
  const MemberClass total = TotalClass();
  ASSERT_NE(0xFFFF, total.member);
  const std::u16string number = text::FromUtf8(std::to_string(total.member));
  // The sheet shows this text as the URL carries it. The signature is worked out from the class
  // instead and has no function name, argument names or access words: "decimal(readonly
  // s_order[],ref long)".
  const std::u16string prototype = u"global function decimal f_total (readonly s_order astr_orders[], ref long al_count)";
  const std::u16string member = u"qxl://?path=" + Path(u"sample\\app.qxl") + u"&object=f_total&type=function&text=" +
                                prototype + u"&vtableid=" + number;
  struct Case {
    const char* name;
    std::u16string url;
    std::u16string prototype, signature;  // "<none>": no sheet
  };
  // Each refused case changes one part of the working URL. In the last one object=f_total could
  // still be found by name, so the missing sheet shows that a class id in the URL is not replaced
  // by that lookup.
  const Case kCases[] = {
      {"the class found by name", member, prototype, u"decimal(readonly s_order[],ref long)"},
      {"a type the lookup does not know", u"qxl://?path=" + Path(u"sample\\app.qxl") +
                                              u"&object=f_total&type=pipeline&text=x&vtableid=" + number,
       u"<none>", u"<none>"},
      {"a class the library does not hold", u"qxl://?path=" + Path(u"sample\\app.qxl") +
                                                u"&object=f_nowhere&type=function&text=x&vtableid=" + number,
       u"<none>", u"<none>"},
      {"a class id that marks no class", member + u"&classid=49152&classhnd=3,f_total", u"<none>", u"<none>"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SelectMember(c.url);
    EXPECT_EQ(std::make_pair(c.prototype, c.signature), MemberSheet(c.prototype != u"<none>"));
  }
}

TEST_F(PainterMemberCommandsTest, AMemberWhoseUrlCarriesItsClassIsShownWithoutALookupByName) {
  // The URL's class is the one the lookup would find; the object name it also carries is no class at all.
  SelectMember(u"qxl://?path=" + Path(u"sample\\app.qxl") + u"&object=f_total&type=function");
  // Must be read before the next SelectMember, which replaces the node that the lookup starts
  // from.
  const MemberClass total = TotalClass();
  ASSERT_NE(0xFFFF, total.member);
  // Ids are written in decimal, and only the low word of the handle goes into the URL: a handle of
  // 0x00030005 would give "classhnd=5,no_such_class". As no class has the object's name, a correct
  // signature can only come from these numbers.
  SelectMember(u"qxl://?path=" + Path(u"sample\\app.qxl") + u"&object=no_such_class&type=function&text=p" +
               u"&vtableid=" + text::FromUtf8(std::to_string(total.member)) + u"&classid=" +
               text::FromUtf8(std::to_string(total.id)) + u"&classhnd=" +
               text::FromUtf8(std::to_string(LOWORD(total.handle))) + u",no_such_class");
  EXPECT_EQ(std::make_pair(std::u16string(u"p"), std::u16string(u"decimal(readonly s_order[],ref long)")),
            MemberSheet(true));
}

TEST_F(PainterMemberCommandsTest, ShowInExplorerSelectsTheWorkspaceTargetOrLibraryFile) {
  struct Case {
    const char* name;
    std::u16string url;
    LPCWSTR type;
    std::vector<std::u16string> parameters;
  };
  // The folder expects an empty list: the command then makes no request, not one with an empty
  // path.
  const Case kCases[] = {
      {"a library", u"file://" + Path(u"sample\\app.qxl") + u"?type=Library", u"Library",
       {u"/select, " + Path(u"sample\\app.qxl")}},
      {"a target", u"file://" + Path(u"sample\\app.qxt") + u"?type=Targets", u"Targets",
       {u"/select, " + Path(u"sample\\app.qxt")}},
      {"the open workspace", u"file://" + Path(u"sample\\sample.qxw") + u"?type=Workspaces", u"Workspaces",
       {u"/select, " + Path(u"sample\\sample.qxw")}},
      {"a folder", u"file://" + Path(u"sample") + u"?type=Folders", u"Folders", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Cleared before the selection, so a request caused by merely selecting the item would show up
    // as well.
    platform::ClearShellRequests();
    SelectNode(c.url, u"item", c.type);
    Command(20311);
    EXPECT_EQ(c.parameters, ExplorerParameters());
  }
}

TEST_F(PainterMemberCommandsTest, OpenContainingFolderNeedsAPath) {
  SelectNode(u"file://" + Path(u"sample\\app.qxl") + u"?type=File", u"app.qxl", u"File");
  Command(6007);
  EXPECT_EQ(std::vector<std::u16string>{u"/select, " + Path(u"sample\\app.qxl")}, ExplorerParameters());
  // Otherwise the first request would still be there and hide that the second command makes none.
  platform::ClearShellRequests();
  SelectNode(u"file://?type=File", u"nothing", u"File");
  Command(6007);
  EXPECT_EQ(std::vector<std::u16string>{}, ExplorerParameters());
}

TEST_F(PainterMemberCommandsTest, GenerateModelsDescribesTheSelectionToTheMenuExtender) {
  const std::u16string workspace = Path(u"sample\\sample.qxw");
  // Target and library paths lose their suffixes in the description, so app.qxt and app.qxl both
  // end up as the same text.
  const std::u16string target = Path(u"sample\\app");
  const std::u16string library = Path(u"sample\\app");
  struct Case {
    const char* name;
    std::u16string url;
    LPCWSTR type;
    std::u16string description;
  };
  // The parts are joined by "|" from the workspace down to the object, and they stop at the level
  // of the selection. The Gridlet's object orders\d_orders.gto is cut to d_orders, without folder
  // or suffix. With "targets" in lower case the name comes from the target parameter, other.qxt,
  // and not from the path. A plain file has an empty description, but the request is still sent.
  const Case kCases[] = {
      {"the workspace", u"file://" + workspace + u"?type=Workspaces", u"Workspaces", u"sample"},
      {"a target", u"file://" + Path(u"sample\\app.qxt") + u"?type=Targets", u"Targets", u"sample|" + target},
      {"a library", u"file://" + Path(u"sample\\app.qxl") + u"?type=Library&target=" + Path(u"sample\\app.qxt"),
       u"Library", u"sample|" + target + u"|" + library},
      {"a Gridlet", u"qxl://?path=" + Path(u"sample\\app.qxl") + u"&target=" + Path(u"sample\\app.qxt") +
                        u"&object=orders\\d_orders.gto&type=Gridlet",
       u"Gridlet", u"sample|" + target + u"|" + library + u"|d_orders"},
      {"a target named in lower case", u"file://" + Path(u"sample\\app.qxt") + u"?type=targets&target=other.qxt",
       u"Targets", u"sample|other"},
      {"a file", u"file://" + Path(u"sample\\notes.txt") + u"?type=File", u"File", u""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SelectNode(c.url, u"item", c.type);
    // Discards the events that the selection itself raised.
    qxsys::TakeIdeEvents();
    Command(6009);
    std::vector<std::u16string> requests;
    for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents())
      if (event.call == "MenuExtender.Notify") requests.push_back(text::FromUtf8(std::to_string(event.wParam)) + u":" + event.text);
    // Comparing whole lists also proves that there was exactly one request. For the workspace case
    // it is "200:", the workspace's path, a line break and "sample".
    EXPECT_EQ(std::vector<std::u16string>{u"200:" + workspace + u"\n" + c.description}, requests);
  }
}

TEST_F(PainterMemberCommandsTest, ViewEditInQuilletAsksTheIdeOnceWhateverTheViews) {
  // With a single view a request sent once per view would also count as one, so the test needs
  // both.
  ASSERT_EQ(2u, Views().size());
  SelectNode(u"file://" + Path(u"sample\\notes.txt") + u"?type=File", u"notes.txt", u"File");
  qxsys::TakeIdeEvents();
  Command(6026);
  int requests = 0;
  for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents())
    if (event.call == "MenuExtender.Request") ++requests;
  EXPECT_EQ(1, requests);
}

TEST_F(PainterMemberCommandsTest, TheCSharpSolutionIsAddedAndRemovedThroughTheWorkspace) {
  InterfacePtr<IQX_Workspace> workspace;
  ASSERT_EQ(S_OK, m_host->Services()->QueryService(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(workspace.Out())));
  InterfacePtr<IQX_WorkspaceFolder> solution;
  // The solution folder is another interface of the same workspace object, so it shows what the
  // commands changed there.
  ASSERT_EQ(S_OK, workspace->QueryInterface(IID_IQX_WorkspaceFolder, reinterpret_cast<void**>(solution.Out())));
  auto folder = [&solution]() {
    LPWSTR path = nullptr;
    std::u16string shown = SUCCEEDED(solution->GetFolderPath(&path)) && path ? path : u"<none>";
    ShrFree(path);
    return shown;
  };
  ASSERT_EQ(u"<none>", folder());
  std::filesystem::create_directories(HostPath() / "cs");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // import reads it.
  std::ofstream(HostPath() / "cs" / "shop.sln") << "solution\n";
  {
    // The block limits the prepared answer to this one import; the cancelled one below sets up its
    // own.
    testkit::AutomationGuard guard;
    guard.OnFileDialog(u"Import C# Solution...", {Path(u"cs\\shop.sln")});
    qxsys::TakeIdeEvents();
    Command(6000);
  }
  // The workspace reports the folder that holds the solution, not the .sln file that was chosen.
  EXPECT_EQ(Path(u"cs"), folder());
  // Takes the waiting events and keeps the MenuExtender ones except Notify, each as call, message
  // number and text. Adding a solution gives message 0 with the file's path, removing it gives 1
  // with no text.
  auto solutionChanges = []() {
    std::vector<std::u16string> changes;
    for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents())
      if (event.call.rfind("MenuExtender.", 0) == 0 && event.call != "MenuExtender.Notify")
        changes.push_back(text::FromUtf8(event.call) + u" " + text::FromUtf8(std::to_string(event.message)) + u" " +
                          event.text);
    return changes;
  };
  EXPECT_EQ(std::vector<std::u16string>{u"MenuExtender.SolutionChanged 0 " + Path(u"cs\\shop.sln")}, solutionChanges());

  Command(6001);
  EXPECT_EQ(u"<none>", folder());
  // The order counts: the change is announced first and the refresh follows.
  EXPECT_EQ((std::vector<std::u16string>{u"MenuExtender.SolutionChanged 1 ", u"MenuExtender.Refresh 0 "}),
            solutionChanges());

  // A cancelled chooser adds nothing.
  {
    testkit::AutomationGuard guard;
    // An empty list of files plays the person who cancels the chooser.
    guard.OnFileDialog(u"Import C# Solution...", {});
    Command(6000);
  }
  EXPECT_EQ(u"<none>", folder());
  // The previous check emptied the queue, so anything found here would come from the cancelled
  // import.
  EXPECT_EQ(std::vector<std::u16string>{}, solutionChanges());
}

// The .NET items the painter shows under a target that references an assembly: the first of the target's
// children whose "Type" is wanted, selected as a person clicks it; null when none is.
HTREEITEM DotNetPropertiesSelectChild(HWND tree, HTREEITEM parent, CPL_View* view, std::u16string_view type) {
  for (HTREEITEM child = TreeView_GetChild(tree, parent); child; child = TreeView_GetNextSibling(tree, child)) {
    // The type can be read only through the view's selection, so each child is really selected in
    // turn. A match stays selected, which the caller's command relies on; without one the
    // selection has moved off its starting point.
    if (!automation::SelectTreeItem(tree, child)) return nullptr;
    automation::PumpMessages();
    InterfacePtr<IUB_ProviderItem> item;
    std::u16string itemType;
    if (SUCCEEDED(view->GetFirstSelectedItem(item.Out())) && qxlib::ReadItemText(item.Get(), u"Type", itemType) &&
        itemType == type)
      return child;
  }
  return nullptr;
}

TEST_F(PainterMemberCommandsTest, DotNetPropertiesShowTheSelectedAssemblysNameAndFile) {
  // Below the tree's root, the app target's "Files" node lists its libraries and its assembly.
  InterfacePtr<IUB_ProviderItem> files;
  const std::u16string url = u"file://" + Path(u"sample\\app.qxt");
  ASSERT_EQ(S_OK, FP_CreateFileExpansions(Painter()->Services(), StringObjectPtr(url.c_str()).Get(),
                                          IID_IUB_ProviderItem, reinterpret_cast<void**>(files.Out())));
  // The item with the file expansions is hung below a made root, which gives the tree one known
  // node to open.
  m_node = browsertest::MakeNode(Painter()->Services(), url.c_str(), u"app", u"Test Root");
  m_node->AddChild(files.Get());
  ASSERT_EQ(S_OK, Painter()->GetTreeView()->Browser()->OpenRoot(static_cast<IUB_ProviderItem*>(m_node.Get())));
  automation::PumpMessages();
  HWND tree = TreeControl();
  HTREEITEM root = TreeView_GetRoot(tree);
  ASSERT_NE(nullptr, root);
  m_host->RunIdle();
  automation::ExpandTreeItem(tree, root);
  // Runs the idle work again after the expansion, so that whatever the tree puts off until then is
  // done before its children are searched.
  m_host->RunIdle();
  HTREEITEM assembly = DotNetPropertiesSelectChild(tree, root, Painter()->GetTreeView(), u".NET Assembly");
  ASSERT_NE(nullptr, assembly) << automation::RenderUtf8(tree);
  ASSERT_EQ(Painter()->GetTreeView(), Painter()->GetActiveView());

  std::u16string caption, name, file;
  testkit::AutomationGuard guard;
  guard.OnDialog(u"Properties", [&](const automation::Modal& sheet) {
    HWND page = automation::CurrentPropertyPage(sheet.window);
    WCHAR text[512] = {};
    // The same control numbers as on the member sheet, but here they hold the assembly's name and
    // its full path.
    GetDlgItemTextW(page, 10201, text, 512);
    name = text;
    GetDlgItemTextW(page, 10202, text, 512);
    file = text;
    automation::ClickButton(sheet.window, u"Close");
  });
  Command(20307);
  // Stops here if no sheet or more than one came, before the captured texts are compared.
  ASSERT_EQ(1u, guard.Seen().size());
  EXPECT_EQ(u"orders.qxm", name);
  EXPECT_EQ(Path(u"sample\\orders.qxm"), file);
}

}  // namespace
}  // namespace paintertest

