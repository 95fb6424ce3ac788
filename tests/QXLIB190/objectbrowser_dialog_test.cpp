// The object Browser opened as the IDE opens it, on the sample workspace that `orvanta sample` writes: its tabs,
// panes, filter, members, commands, Uses tree, targets and closing, acted on as a person acts.
#include <algorithm>
#include <ostream>

// The sanitizer counts the bytes allocated, which tells whether the Browser gives back what it took.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OB_COUNTS_ALLOCATED_BYTES 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(OB_COUNTS_ALLOCATED_BYTES)
#define OB_COUNTS_ALLOCATED_BYTES 1
#endif
#ifdef OB_COUNTS_ALLOCATED_BYTES
#include <sanitizer/allocator_interface.h>
#endif

#include "objectbrowser/browser_commands.h"
#include "objectbrowser_fixture.h"

namespace {

using namespace qxlib::browser;
using namespace obtest;

TEST_F(ObjectBrowserTest, OneBrowserPerContextAndASecondCallSelectsTheRequest) {
  Open();
  HWND first = Dialog();
  WCHAR caption[32] = {};
  GetWindowTextW(first, caption, 32);
  EXPECT_EQ(u"Browser", std::u16string(caption));
  EXPECT_EQ(0, TabCtrl_GetCurSel(Tabs()));
  EXPECT_EQ(std::vector<std::u16string>{u"orvdemo"}, RootLines(Left()));
  // A second call with a request goes to the tab of the object's outermost container and selects it.
  DWORD button = VmGetClassHandle(Vm(), VmFindClassByName(Vm(), nullptr, u"u_toolbar", 0), u"u_toolbar");
  ASSERT_EQ(1, PL_Browser(m_context, button));
  automation::PumpMessages();
  EXPECT_EQ(first, Dialog());
  EXPECT_EQ(4, TabCtrl_GetCurSel(Tabs()));
  EXPECT_EQ(u"u_toolbar", BrowserTree_ItemText(Left(), TreeView_GetSelection(Left())));
  // The found class is its own outermost container: the "(Untitled)" line that stood for it goes.
  EXPECT_EQ(0, Count(RootLines(Left()), u"(Untitled)"));
}

TEST_F(ObjectBrowserTest, AnInvalidApplicationClassKeepsTheBrowserClosed) {
  // A target whose application no library holds.
  qxhost::TargetDefinition target{Path(u"sample\\broken.qxt"), u"nothere", Path(u"sample\\app.qxl"),
                                  {Path(u"sample\\app.qxl")}, {}};
  ASSERT_TRUE(qxhost::WriteTargetFile(target));
  qxhost::WorkspaceDefinition workspace{Path(u"sample\\broken.qxw"), {target.path}, target.path};
  ASSERT_TRUE(qxhost::WriteWorkspaceFile(workspace));
  ASSERT_EQ(u"", m_host->OpenWorkspace(workspace.path));
  m_guard.OnMessageBox(u"A build has been interrupted", IDOK);
  EXPECT_EQ(0, PL_Browser(m_context, 0));
  EXPECT_EQ(nullptr, Dialog());
}

TEST_F(ObjectBrowserTest, TabsListTheirClassesAndHeadings) {
  Open();
  struct Case {
    int tab;
    std::vector<std::u16string_view> present;
    std::vector<std::u16string_view> headings;
    bool rightPane;
  };
  const Case kCases[] = {
      {1, {u"d_orders"}, {u"Properties", u"Functions"}, true},
      {2,
       {u"w_main", u"w_orders"},
       {u"Properties", u"Events", u"Functions", u"External Functions", u"Instance Variables", u"Shared Variables",
        u"Structures"},
       true},
      {3, {u"m_main", u"m_orders"}, {}, true},
      {4, {u"u_toolbar"}, {}, true},
      {5, {u"f_round", u"f_total"}, {u"Functions", u"Structures"}, true},
      {9, {u"s_order"}, {u"Properties"}, true},
      {10, {u"blob", u"longptr"}, {}, false},
      {12, {u"orvdemo"}, {}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.tab);
    SelectTab(c.tab);
    std::vector<std::u16string> lines = RootLines(Left());
    for (auto name : c.present) {
      EXPECT_EQ(1, Count(lines, name)) << text::ToUtf8(name);
    }
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()) || c.tab == 12);
    if (!c.headings.empty()) {
      EXPECT_EQ(std::vector<std::u16string>(c.headings.begin(), c.headings.end()), RootLines(Right()));
    }
    EXPECT_EQ(c.rightPane, IsWindowVisible(Right()) != 0);
  }
  SelectTab(10);
  EXPECT_EQ(24u, RootLines(Left()).size());
  SelectTab(7);
  for (const auto& line : RootLines(Left())) {
    EXPECT_FALSE(text::EqualNoCase(line.substr(0, 5), u"corba")) << text::ToUtf8(line);
  }
  EXPECT_EQ(0, Count(RootLines(Left()), u"statusbar"));
  // Back on a tab with members the right pane shows again.
  SelectTab(2);
  EXPECT_TRUE(IsWindowVisible(Right()));
}

// The System tab holds the machine's own classes, the system functions' class among them, less the names it
// leaves out, and no class of the target's libraries.
TEST_F(ObjectBrowserTest, TheSystemTabHoldsTheMachinesClassesOnly) {
  Open();
  SelectTab(7);
  EXPECT_EQ((std::vector<std::u16string>{
                u"application", u"checkbox", u"combobox", u"controlobject", u"dynamicdescriptionarea",
                u"dynamicstagingarea", u"ellipse", u"error", u"globalfunction", u"graph", u"gridlet", u"groupbox",
                u"hscrollbar", u"imagebutton", u"label", u"line", u"listbox", u"listview", u"maskedbox", u"menu",
                u"message", u"olebox", u"picture", u"pipeline", u"proxyobject", u"pushbutton", u"radiobutton",
                u"rectangle", u"roundrectangle", u"serviceobject", u"shapeobject", u"structure", u"submenu",
                u"systemfunctions", u"systemobject", u"tab", u"textarea", u"textbox", u"timing", u"transaction",
                u"treeview", u"userobject", u"visualobject", u"vscrollbar", u"window", u"windowobject"}),
            RootLines(Left()));
}

// A window's sub-objects are its controls, not the structure it declares; its Properties leave out what the
// machine keeps for itself.
TEST_F(ObjectBrowserTest, AWindowShowsItsControlsAndTheMachinesVisibleProperties) {
  Open();
  SelectTab(2);
  HTREEITEM main = RootNamed(Left(), u"w_main");
  ASSERT_NE(nullptr, main);
  ASSERT_TRUE(automation::DoubleClickTreeItem(Left(), main));
  automation::PumpMessages();
  EXPECT_EQ((std::vector<std::u16string>{u"cb_cancel", u"cb_ok", u"st_status"}), ChildLines(Left(), main));
  SelectLeft(u"w_main");
  EXPECT_EQ((std::vector<std::u16string>{
                u"boolean border", u"boolean controlmenu", u"boolean enabled", u"boolean maxbox", u"boolean minbox",
                u"boolean resizable", u"boolean titlebar", u"boolean toolbarvisible", u"boolean visible",
                u"integer height", u"integer width", u"integer x", u"integer y", u"long backcolor", u"menu menuid",
                u"string icon", u"string menuname", u"string pointer", u"string tag", u"string title",
                u"toolbaralignment toolbaralignment", u"windowobject control[]", u"windowstate windowstate",
                u"windowtype windowtype"}),
            Members(u"Properties"));
}

TEST_F(ObjectBrowserTest, MembersReadAsScriptLines) {
  Open();
  SelectTab(4);
  SelectLeft(u"u_toolbar");
  // Inherited functions show while Show Inherited is on, and go when it is turned off.
  const std::u16string own = u"of_add_button ( readonly string as_name, string as_text )  returns integer";
  std::vector<std::u16string> functions = Members(u"Functions");
  EXPECT_EQ(1, Count(functions, own));
  EXPECT_EQ(1, Count(functions, u"hide ( )  returns integer"));
  NMHDR toggle{Right(), 20053, static_cast<UINT>(MTN_MENUCOMMAND)};
  SendMessageW(Dialog(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&toggle));
  automation::PumpMessages();
  EXPECT_EQ(std::vector<std::u16string>{own}, Members(u"Functions"));
  std::vector<std::u16string> events = Members(u"Events");
  EXPECT_EQ(1, Count(events, u"ue_button_clicked ( string as_name )"));
  EXPECT_EQ(0, Count(events, u"create ( )"));
  EXPECT_EQ(0, Count(events, u"destroy ( )"));
  EXPECT_EQ(std::vector<std::u16string>{u"string is_buttons[]"}, Members(u"Instance Variables"));
  SelectTab(9);
  SelectLeft(u"s_order");
  std::vector<std::u16string> fields = Members(u"Properties");
  EXPECT_EQ(1, Count(fields, u"long id"));
  EXPECT_EQ(1, Count(fields, u"decimal total"));
  SelectTab(2);
  SelectLeft(u"w_main");
  EXPECT_EQ(1, Count(Members(u"Structures"), u"s_placement.x (long)"));
  EXPECT_EQ(1, Count(Members(u"Shared Variables"), u"long sl_open_windows"));
}

TEST_F(ObjectBrowserTest, FilterNarrowsTheClassesAndCountsThem) {
  Open();
  SelectTab(2);
  HWND filter = automation::FindControl(Dialog(), 10490);
  WCHAR placeholder[32] = {};
  GetWindowTextW(filter, placeholder, 32);
  EXPECT_EQ(u"Filter...", std::u16string(placeholder));
  SetFocus(filter);
  automation::PumpMessages();
  ASSERT_TRUE(automation::Type(filter, u"ORD"));
  automation::PumpMessages();
  std::vector<std::u16string> lines = RootLines(Left());
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) {
    EXPECT_NE(std::u16string::npos, line.find(u"ord")) << text::ToUtf8(line);
  }
  WCHAR count[64] = {};
  GetDlgItemTextW(Dialog(), 10500, count, 64);
  EXPECT_EQ(text::Format(u"%d items", static_cast<int>(lines.size())), std::u16string(count));
  // A text no class holds leaves the pane empty rather than saying the list is empty.
  ASSERT_TRUE(automation::Type(filter, u"zzz"));
  automation::PumpMessages();
  EXPECT_TRUE(RootLines(Left()).empty());
}

TEST_F(ObjectBrowserTest, FilterReadsAtMostItsRoom) {
  Open();
  SelectTab(2);
  HWND filter = automation::FindControl(Dialog(), 10490);
  SetFocus(filter);
  automation::PumpMessages();
  // The box holds 300 characters; the Browser filters by the first 255 of them, lowered, and ends them.
  std::u16string typed = u"W" + std::u16string(299, u'Q');
  ASSERT_TRUE(automation::Type(filter, typed));
  automation::PumpMessages();
  EXPECT_EQ(300, GetWindowTextLengthW(filter));
  EXPECT_EQ(u"w" + std::u16string(254, u'q'), std::u16string(Globals().filter));
  EXPECT_TRUE(RootLines(Left()).empty());
}

TEST(ObjectBrowserPanes, SplitLayoutAndDragLimits) {
  // The panes are the IDE's tree control, whose class the host registers.
  auto host = qxhost::IdeHost::Create();
  ASSERT_NE(nullptr, host);
  ShrPool* pool = ShrHeapCreate(0);
  BrowserState owner{};
  owner.pool = pool;
  HWND parent = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
  PL_RegisterMultiTreeClasses(qxlib::browser::Instance());
  HWND panes = CreateWindowExW(0, kMultiTreeClass, u"", 0x52000000, 0, 0, 412, 300, parent, nullptr,
                               qxlib::browser::Instance(), &owner);
  ASSERT_NE(nullptr, panes);
  SendMessageW(panes, WM_SIZE, 0, 0);
  auto place = [&](HWND pane) {
    RECT rect{};
    GetWindowRect(pane, &rect);
    MapWindowPoints(nullptr, panes, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  };
  RECT left = place(LeftPane(panes)), right = place(RightPane(panes));
  EXPECT_EQ(3, left.left);
  EXPECT_EQ(160, left.right - left.left);
  EXPECT_EQ(169, right.left);
  EXPECT_EQ(240, right.right - right.left);
  EXPECT_EQ(nullptr, reinterpret_cast<HWND>(SendMessageW(panes, MTM_GETPANE, 3, 0)));
  // A press and release without a move changes nothing.
  ASSERT_TRUE(automation::MousePress(panes, {166, 100}));
  EXPECT_EQ(panes, GetCapture());
  ASSERT_TRUE(automation::MouseRelease(panes, {166, 100}));
  EXPECT_EQ(nullptr, GetCapture());
  EXPECT_EQ(160, place(LeftPane(panes)).right - 3);
  // Dragging the bar far left, or left of the control (where only the capture still reaches it), stops at 33.
  for (int x : {10, -40}) {
    SCOPED_TRACE(x);
    ASSERT_TRUE(automation::MousePress(panes, {166, 100}));
    ASSERT_TRUE(automation::MouseMove(panes, {x, 100}));
    ASSERT_TRUE(automation::MouseRelease(panes, {x, 100}));
    RECT moved = place(LeftPane(panes));
    EXPECT_EQ(31 - 3, moved.right - moved.left);  // the bar's left edge at 31
    ASSERT_TRUE(automation::MousePress(panes, {40, 100}));
    ASSERT_TRUE(automation::MouseMove(panes, {166, 100}));
    ASSERT_TRUE(automation::MouseRelease(panes, {166, 100}));
  }
  // Hiding the right pane and showing it again keeps the split.
  LONG before = place(LeftPane(panes)).right;
  SendMessageW(panes, MTM_SHOWRIGHTPANE, 1, 0);
  EXPECT_FALSE(IsWindowVisible(RightPane(panes)));
  EXPECT_EQ(412 - 6, place(LeftPane(panes)).right - 3);
  SendMessageW(panes, MTM_SHOWRIGHTPANE, 2, 0);
  EXPECT_NEAR(before, place(LeftPane(panes)).right, 1);
  DestroyWindow(parent);
  ShrHeapDestroy(pool);
}

TEST_F(ObjectBrowserTest, MemberLineMenuGainsEditAndPropertiesForItsShowing) {
  Open();
  SelectTab(4);
  SelectLeft(u"u_toolbar");
  Members(u"Functions");
  HTREEITEM heading = RootNamed(Right(), u"Functions");
  HTREEITEM member = TreeView_GetChild(Right(), heading);
  ASSERT_NE(nullptr, member);
  std::vector<std::u16string> shown;
  m_guard.On(automation::ModalKind::PopupMenu, u"", [&](const automation::Modal& modal) {
    HMENU menu = modal.menu;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      WCHAR text[64] = {};
      GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
      shown.push_back(text);
    }
    modal.cancel();
  });
  ASSERT_TRUE(automation::RightClickTreeItem(Right(), member));
  automation::PumpMessages();
  ASSERT_EQ(13u, shown.size());
  EXPECT_EQ(u"&Edit", shown.front());
  EXPECT_EQ(u"P&roperties...", shown.back());
  // Afterwards the menu holds its stored entries again: a class line shows no Edit of a member.
  shown.clear();
  m_guard.On(automation::ModalKind::PopupMenu, u"", [&](const automation::Modal& modal) {
    for (int i = 0; i < GetMenuItemCount(modal.menu); ++i) {
      WCHAR text[64] = {};
      GetMenuStringW(modal.menu, i, text, 64, MF_BYPOSITION);
      shown.push_back(text);
    }
    modal.cancel();
  });
  ASSERT_TRUE(automation::RightClickTreeItem(Right(), heading));
  automation::PumpMessages();
  ASSERT_EQ(9u, shown.size());
  EXPECT_EQ(u"&Copy", shown.front());
}

TEST_F(ObjectBrowserTest, CopyPutsScriptTextOnTheClipboard) {
  // Opened for the user object, whose own members are copied with "this.".
  Open(ClassOf(u"u_toolbar"));
  EXPECT_EQ(4, TabCtrl_GetCurSel(Tabs()));
  SelectLeft(u"u_toolbar");
  Members(u"Functions");
  HTREEITEM member = ChildNamed(Right(), RootNamed(Right(), u"Functions"), u"of_add_button");
  ASSERT_TRUE(automation::SelectTreeItem(Right(), member));
  PL_SetBrowserLeftFocus(Right());
  SendMessageW(Dialog(), WM_COMMAND, 10035, 0);
  EXPECT_EQ(u"this.of_add_button ( readonly string as_name, string as_text )", ClipboardText());
  // An instance variable of the object's own class: its name.
  Members(u"Instance Variables");
  ASSERT_TRUE(automation::SelectTreeItem(Right(), TreeView_GetChild(Right(), RootNamed(Right(), u"Instance Variables"))));
  PL_SetBrowserLeftFocus(Right());
  SendMessageW(Dialog(), WM_COMMAND, 10035, 0);
  EXPECT_EQ(u"is_buttons[]", ClipboardText());
  // The class line itself, from the left pane.
  PL_SetBrowserLeftFocus(Left());
  SendMessageW(Dialog(), WM_COMMAND, 10035, 0);
  EXPECT_EQ(u"u_toolbar", ClipboardText());
}

TEST_F(ObjectBrowserTest, CopyKeepsALongDottedPathWhole) {
  Open();
  SelectTab(1);
  SelectLeft(u"d_orders");
  Members(u"Properties");
  HTREEITEM property = TreeView_GetChild(Right(), RootNamed(Right(), u"Properties"));
  ASSERT_NE(nullptr, property);
  const std::u16string member = BrowserTree_ItemText(Right(), property, 3000);
  // A nested object's left line: a dotted path filling the line's 3,000-character room, far longer than the
  // member line it is joined to.
  const std::u16string path = u"d_orders." + std::u16string(2990, u'c');
  std::u16string stored = path;
  TVITEMW line{};
  line.mask = TVIF_TEXT;
  line.hItem = TreeView_GetSelection(Left());
  line.pszText = stored.data();
  ASSERT_TRUE(TreeView_SetItem(Left(), &line));
  ASSERT_TRUE(automation::SelectTreeItem(Right(), property));
  PL_SetBrowserLeftFocus(Right());
  SendMessageW(Dialog(), WM_COMMAND, 10035, 0);
  EXPECT_EQ(path.substr(path.find(u'.') + 1) + u"." + member, ClipboardText());
}

TEST_F(ObjectBrowserTest, PasteGoesToTheScriptWindow) {
  HWND editor = m_host->OpenScriptEditor();
  ASSERT_NE(nullptr, editor);
  Open(ClassOf(u"u_toolbar"));
  SelectLeft(u"u_toolbar");
  Members(u"Functions");
  ASSERT_TRUE(automation::SelectTreeItem(Right(), ChildNamed(Right(), RootNamed(Right(), u"Functions"), u"of_add_button")));
  PL_SetBrowserLeftFocus(Right());
  SendMessageW(Dialog(), WM_COMMAND, 10037, 0);
  WCHAR text[200] = {};
  GetWindowTextW(editor, text, 200);
  EXPECT_EQ(u"this.of_add_button ( readonly string as_name, string as_text )", std::u16string(text));
  m_host->CloseScriptEditor();
}

TEST_F(ObjectBrowserTest, EditOpensTheClassAndTheMemberInTheirPainters) {
  Open();
  SelectTab(2);
  SelectLeft(u"w_main");
  m_host->TakeOpenedEntries();
  PL_SetBrowserLeftFocus(Left());
  SendMessageW(Dialog(), WM_COMMAND, 10049, 0);
  std::vector<qxhost::IdeHost::OpenedEntry> opened = m_host->TakeOpenedEntries();
  ASSERT_EQ(1u, opened.size());
  EXPECT_EQ(static_cast<UINT>(WM_USER + 7), opened[0].message);
  EXPECT_EQ(1002u, opened[0].wParam);
  EXPECT_EQ(u"w_main", opened[0].entryName);
  qxsys::RemoveOpenPainter(opened[0].libraryPath + u"\\w_main.win");
  // An event of the window: the painter's URL names it.
  Members(u"Events");
  HTREEITEM event = TreeView_GetChild(Right(), RootNamed(Right(), u"Events"));
  ASSERT_NE(nullptr, event);
  ASSERT_TRUE(automation::SelectTreeItem(Right(), event));
  qxsys::TakeIdeEvents();
  NMHDR command{Right(), kEdit, static_cast<UINT>(MTN_MENUCOMMAND)};
  SendMessageW(Dialog(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&command));
  std::u16string url;
  for (const auto& event : qxsys::TakeIdeEvents())
    if (event.call == "SysGetActiveObject") url = event.text;
  EXPECT_NE(std::u16string::npos, url.find(u"event=")) << text::ToUtf8(url);
  EXPECT_NE(std::u16string::npos, url.find(u"line=1")) << text::ToUtf8(url);
}

TEST_F(ObjectBrowserTest, EditSeeksTheResultClauseAfterTheArguments) {
  // A subroutine whose argument's name begins with "returns": it still returns nothing.
  const std::u16string library = Path(u"sample\\app.qxl");
  HLIBRARY handle = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, handle);
  const std::u16string source =
      u"global type u_sizer from userobject\r\nend type\r\n\r\n"
      u"forward prototypes\r\npublic subroutine of_size (long returnsize)\r\nend prototypes\r\n\r\n"
      u"public subroutine of_size (long returnsize)\r\nend subroutine\r\n";
  ASSERT_EQ(0, ShrEntryOpen(handle, u"u_sizer.sru", SHR_ENTRY_WRITE, u"sizes"));
  ASSERT_GT(ShrEntryWrite(handle, source.data(), static_cast<DWORD>(source.size() * sizeof(char16_t))), 0);
  ASSERT_EQ(0, ShrEntryClose(handle));
  ShrLibraryClose(handle);
  ASSERT_NE(0, VmImportEntry(Vm(), library.c_str(), u"u_sizer.sru", 1));
  Open();
  SelectTab(4);
  SelectLeft(u"u_sizer");
  Members(u"Functions");
  HTREEITEM function = ChildNamed(Right(), RootNamed(Right(), u"Functions"), u"of_size");
  ASSERT_NE(nullptr, function);
  ASSERT_TRUE(automation::SelectTreeItem(Right(), function));
  qxsys::TakeIdeEvents();
  NMHDR command{Right(), kEdit, static_cast<UINT>(MTN_MENUCOMMAND)};
  SendMessageW(Dialog(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&command));
  std::u16string url;
  for (const auto& event : qxsys::TakeIdeEvents())
    if (event.call == "SysGetActiveObject") url = event.text;
  EXPECT_NE(std::u16string::npos, url.find(u"returnsize")) << text::ToUtf8(url);
  EXPECT_NE(std::u16string::npos, url.find(u"returns (none)")) << text::ToUtf8(url);
}

TEST_F(ObjectBrowserTest, UsesTreeShowsTheApplicationWithItsEntryFacts) {
  Open();
  SelectTab(12);
  ASSERT_EQ(std::vector<std::u16string>{u"orvdemo"}, RootLines(Left()));
  HTREEITEM root = TreeView_GetRoot(Left());
  TVITEMW query{};
  query.mask = TVIF_PARAM;
  query.hItem = root;
  ASSERT_TRUE(TreeView_GetItem(Left(), &query));
  auto* node = reinterpret_cast<BrowserObjectNode*>(query.lParam);
  ASSERT_NE(nullptr, node);
  EXPECT_EQ(1, node->depth);
  EXPECT_EQ(Path(u"sample\\app.qxl"), std::u16string(node->library));
  EXPECT_NE(u"0", std::u16string(node->sizeText));
  EXPECT_EQ(u"The sample application", std::u16string(node->comment));
  // "[SHORTDATE] [TIME]": a date and a time.
  EXPECT_EQ(19u, text::Length(node->dateText)) << text::ToUtf8(node->dateText);
  // The application has no painter of its own to open in: Edit entry beeps.
  LONG beeps = platform::BeepCount();
  m_host->TakeOpenedEntries();
  ObjectTreeCommand(Globals().record->objectTree, 3218, root);
  EXPECT_EQ(beeps + 1, platform::BeepCount());
  EXPECT_TRUE(m_host->TakeOpenedEntries().empty());
}

// While the IDE offers its hosted browser view, the Browser shows that view over its tabs, made once; without
// the service the tab view comes back and the view goes.
TEST_F(ObjectBrowserTest, TheIdesHostedViewTakesThePlaceOfTheTabs) {
  struct HostedViews final : IQX_HostedBrowserService {
    HRESULT QueryInterface(REFIID, void** out) override { *out = nullptr; return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateView(HWND parent, LPCWSTR name, HWND* view) override {
      names.emplace_back(name);
      *view = CreateWindowExW(0, u"STATIC", name, WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
      made.push_back(*view);
      return *view ? S_OK : E_FAIL;
    }
    std::vector<std::u16string> names;
    std::vector<HWND> made;
  } views;
  ASSERT_EQ(S_OK, m_context->serviceProvider->RegisterService(IID_IQX_HostedBrowserService, &views));
  Open();
  ASSERT_EQ(std::vector<std::u16string>{u"w_testchild"}, views.names);
  HWND view = views.made[0];
  auto liesOverTheTabs = [&] {
    RECT tabs{}, over{};
    GetWindowRect(Tabs(), &tabs);
    GetWindowRect(view, &over);
    return EqualRect(&tabs, &over) != 0;
  };
  EXPECT_TRUE(IsWindowVisible(view));
  EXPECT_TRUE(liesOverTheTabs());
  EXPECT_FALSE(IsWindowVisible(Tabs()));
  EXPECT_FALSE(IsWindowVisible(Panes()));
  // Chosen again and resized, as when the target changes: the same view, still over the tabs.
  BrowserShowView(Dialog(), Globals().record);
  SetWindowPos(Dialog(), nullptr, 0, 0, 720, 540, SWP_NOMOVE | SWP_NOZORDER);
  automation::PumpMessages();
  EXPECT_EQ(1u, views.names.size());
  EXPECT_TRUE(liesOverTheTabs());

  ASSERT_EQ(S_OK, m_context->serviceProvider->RevokeService(IID_IQX_HostedBrowserService));
  BrowserShowView(Dialog(), Globals().record);
  EXPECT_FALSE(IsWindow(view));
  EXPECT_TRUE(IsWindowVisible(Tabs()));
  EXPECT_TRUE(IsWindowVisible(Panes()));
  EXPECT_EQ(1u, views.names.size());
}

TEST_F(ObjectBrowserTest, ClosingStoresSettingsAndToldOnce) {
  Open();
  SendMessageW(Right(), MTM_CHECKMENUITEM, 20053, MF_UNCHECKED);
  struct Counter final : IQX_Subscriber {
    HRESULT QueryInterface(REFIID, void** out) override { *out = nullptr; return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT OnNotify(LONG event, LPARAM, LPARAM) override {
      if (event == kEventBrowserClosed) ++closed;
      return S_OK;
    }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    int closed = 0;
  } counter;
  IQX_Publisher* publisher = nullptr;
  m_context->serviceProvider->QueryService(IID_IQX_IdeEventSource, reinterpret_cast<void**>(&publisher));
  ASSERT_NE(nullptr, publisher);
  publisher->Subscribe(&counter);
  SendMessageW(Dialog(), WM_CLOSE, 0, 0);
  automation::PumpMessages();
  publisher->Unsubscribe(&counter);
  publisher->Release();
  EXPECT_EQ(1, counter.closed);
  EXPECT_EQ(nullptr, Dialog());
  WCHAR value[40] = {};
  SysReadProfileString(nullptr, u"Browser", u"Show Inherited", u"", value, 40);
  EXPECT_EQ(u"FALSE", std::u16string(value));
  // The next Browser opens with the stored option.
  Open();
  EXPECT_EQ(0, SendMessageW(Right(), MTM_GETMENUSTATE, 20053, MF_CHECKED));
}

TEST_F(ObjectBrowserTest, TargetListSwitchesAndRefills) {
  qxhost::TargetDefinition other{Path(u"sample\\other.qxt"), u"orvdemo", Path(u"sample\\app.qxl"),
                                 {Path(u"sample\\app.qxl")}, {}};
  ASSERT_TRUE(qxhost::WriteTargetFile(other));
  Open();
  HWND combo = automation::FindControl(Dialog(), 10159);
  EXPECT_EQ(1, SendMessageW(combo, CB_GETCOUNT, 0, 0));
  // Adding a target tells the Browser, which lists it.
  IQX_AddTargetService* add = nullptr;
  m_context->serviceProvider->QueryService(IID_IQX_AddTargetService, reinterpret_cast<void**>(&add));
  ASSERT_NE(nullptr, add);
  LONG added = 0;
  add->AddTarget(other.path.c_str(), &added);
  add->Release();
  EXPECT_EQ(2, SendMessageW(combo, CB_GETCOUNT, 0, 0));
  // The other target has no shared library: its function list lacks f_round.
  SelectTab(5);
  EXPECT_EQ(1, Count(RootLines(Left()), u"f_round"));
  LRESULT row = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"other"));
  ASSERT_GE(row, 0);
  SendMessageW(combo, CB_SETCURSEL, row, 0);
  SendMessageW(Dialog(), WM_COMMAND, MAKEWPARAM(10159, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
  automation::PumpMessages();
  SelectTab(5);
  EXPECT_EQ(0, Count(RootLines(Left()), u"f_round"));
  EXPECT_EQ(1, Count(RootLines(Left()), u"f_total"));
}

}  // namespace

// Another class of the same tab keeps the headings: the open ones show the new class's lines, the closed ones
// stay closed and empty, and the last open heading is the one selected.
TEST_F(ObjectBrowserTest, AnotherClassRefillsTheOpenHeadingsOnly) {
  Open();
  SelectTab(2);
  PL_SetBrowserLeftFocus(Left());
  SelectLeft(u"w_orders");
  PL_SetBrowserLeftFocus(Right());
  EXPECT_EQ(1, Count(Members(u"Instance Variables"), u"long il_orders"));
  Members(u"Shared Variables");
  HTREEITEM member = TreeView_GetChild(Right(), RootNamed(Right(), u"Instance Variables"));
  ASSERT_NE(nullptr, member);
  TreeView_SelectItem(Right(), member);
  PL_SetBrowserLeftFocus(Left());
  struct Step {
    std::u16string_view select;
    bool ordersVariable;
  };
  for (const Step& step : {Step{u"w_main", false}, Step{u"w_orders", true}, Step{u"w_main", false}}) {
    SCOPED_TRACE(text::ToUtf8(step.select));
    SelectLeft(step.select);
    EXPECT_EQ((std::vector<std::u16string>{u"Properties", u"Events", u"Functions", u"External Functions",
                                           u"Instance Variables", u"Shared Variables", u"Structures"}),
              RootLines(Right()));
    HTREEITEM variables = RootNamed(Right(), u"Instance Variables");
    HTREEITEM sharedHeading = RootNamed(Right(), u"Shared Variables");
    EXPECT_EQ(step.ordersVariable ? 1 : 0, Count(ChildLines(Right(), variables), u"long il_orders"));
    EXPECT_TRUE(TreeView_GetItemState(Right(), sharedHeading, TVIS_EXPANDED) & TVIS_EXPANDED);
    if (!step.ordersVariable) EXPECT_EQ(1, Count(ChildLines(Right(), sharedHeading), u"long sl_open_windows"));
    EXPECT_EQ(sharedHeading, TreeView_GetSelection(Right()));
    for (std::u16string_view closed : {u"Properties", u"Events", u"Functions", u"Structures"}) {
      HTREEITEM heading = RootNamed(Right(), closed);
      EXPECT_EQ(nullptr, TreeView_GetChild(Right(), heading)) << text::ToUtf8(closed);
      EXPECT_EQ(0u, TreeView_GetItemState(Right(), heading, TVIS_EXPANDED)) << text::ToUtf8(closed);
    }
  }
}

namespace {

// A member line as the Browser keeps it: its text, image and the member its node names.
struct ShownMember {
  std::u16string text;
  LONG image;
  WORD member;
  bool operator==(const ShownMember&) const = default;
};

void PrintTo(const ShownMember& line, std::ostream* out) {
  *out << '"' << text::ToUtf8(line.text) << "\" image " << line.image << " member " << line.member;
}

std::vector<ShownMember> ShownMembers(HWND tree, HTREEITEM heading) {
  std::vector<ShownMember> lines;
  for (HTREEITEM item = TreeView_GetChild(tree, heading); item; item = TreeView_GetNextSibling(tree, item)) {
    BrowserListNode* node = qxlib::browser::BrowserTree_GetItemData(tree, item);
    lines.push_back({qxlib::browser::BrowserTree_ItemText(tree, item), qxlib::browser::BrowserTree_GetItemImage(tree, item),
                     node ? node->memberIndex : WORD{0xFFFF}});
  }
  return lines;
}

}  // namespace

// A heading refilled for another class holds what listing it anew holds, down to the member each line names: a
// function of the same text has another index in each class.
TEST_F(ObjectBrowserTest, RefilledHeadingsMatchAFreshListing) {
  const std::u16string library = Path(u"sample\\app.qxl");
  ASSERT_TRUE(PutObject(library, u"u_first.sru",
                        SourceLines({u"global type u_first from userobject", u"end type", u"", u"type variables",
                                     u"long il_first", u"string is_shared", u"end variables", u"",
                                     u"forward prototypes", u"public function integer of_alpha ()",
                                     u"public function integer of_shared (long al_value)", u"end prototypes", u"",
                                     u"public function integer of_alpha ()", u"return 1", u"end function", u"",
                                     u"public function integer of_shared (long al_value)", u"return 2",
                                     u"end function"})));
  ASSERT_TRUE(PutObject(library, u"u_second.sru",
                        SourceLines({u"global type u_second from userobject", u"end type", u"", u"type variables",
                                     u"string is_shared", u"end variables", u"", u"forward prototypes",
                                     u"public function integer of_shared (long al_value)",
                                     u"public function integer of_zeta ()", u"public function integer of_omega ()",
                                     u"end prototypes", u"", u"public function integer of_shared (long al_value)",
                                     u"return 3", u"end function", u"", u"public function integer of_zeta ()",
                                     u"return 4", u"end function", u"", u"public function integer of_omega ()",
                                     u"return 5", u"end function"})));
  Open();
  SelectTab(4);
  PL_SetBrowserLeftFocus(Left());
  SelectLeft(u"u_first");
  PL_SetBrowserLeftFocus(Right());
  ASSERT_EQ(1, Count(Members(u"Functions"), u"of_alpha ( )  returns integer"));
  ASSERT_EQ(1, Count(Members(u"Instance Variables"), u"long il_first"));
  PL_SetBrowserLeftFocus(Left());
  const std::vector<std::u16string_view> headings{u"Functions", u"Instance Variables"};
  for (std::u16string_view name : {u"u_second", u"u_first", u"u_second"}) {
    SCOPED_TRACE(text::ToUtf8(name));
    SelectLeft(name);
    std::vector<std::vector<ShownMember>> refilled;
    for (std::u16string_view heading : headings) refilled.push_back(ShownMembers(Right(), RootNamed(Right(), heading)));
    // Show Inherited off and on again lists the headings anew.
    PaneCommand(Right(), 20053);
    PaneCommand(Right(), 20053);
    for (size_t i = 0; i < headings.size(); ++i) {
      HTREEITEM heading = RootNamed(Right(), headings[i]);
      ASSERT_NE(nullptr, heading);
      EXPECT_TRUE(TreeView_GetItemState(Right(), heading, TVIS_EXPANDED) & TVIS_EXPANDED);
      EXPECT_EQ(ShownMembers(Right(), heading), refilled[i]) << text::ToUtf8(headings[i]);
    }
    EXPECT_EQ(name == u"u_first" ? 1 : 0,
              Count(ChildLines(Right(), RootNamed(Right(), u"Functions")), u"of_alpha ( )  returns integer"));
    EXPECT_EQ(name == u"u_first" ? 0 : 1,
              Count(ChildLines(Right(), RootNamed(Right(), u"Functions")), u"of_zeta ( )  returns integer"));
  }
}

// Refilling class after class compares with what the last refill left; a line taken out by anyone else makes
// the next refill read the heading again, so that it still holds what listing it anew holds.
TEST_F(ObjectBrowserTest, RefillsAfterALineWentElsewhereMatchAFreshListing) {
  Open();
  SelectTab(2);
  PL_SetBrowserLeftFocus(Left());
  SelectLeft(u"w_orders");
  PL_SetBrowserLeftFocus(Right());
  ASSERT_EQ(1, Count(Members(u"Instance Variables"), u"long il_orders"));
  PL_SetBrowserLeftFocus(Left());
  auto shown = [&] { return ShownMembers(Right(), RootNamed(Right(), u"Instance Variables")); };
  // Show Inherited off and on again lists the heading anew.
  std::vector<ShownMember> fresh[2];
  const std::u16string_view names[2] = {u"w_main", u"w_orders"};
  for (int i = 0; i < 2; ++i) {
    SelectLeft(names[i]);
    PaneCommand(Right(), 20053);
    PaneCommand(Right(), 20053);
    fresh[i] = shown();
    ASSERT_GE(fresh[i].size(), 3u);
  }
  struct Step {
    int name;
    bool takeOutALine;  // before the refill, the heading's second line is deleted from outside
  };
  for (const Step& step : {Step{0, false}, Step{1, false}, Step{0, true}, Step{1, true}, Step{0, false}}) {
    SCOPED_TRACE(text::ToUtf8(names[step.name]));
    if (step.takeOutALine) {
      HTREEITEM first = TreeView_GetChild(Right(), RootNamed(Right(), u"Instance Variables"));
      ASSERT_TRUE(TreeView_DeleteItem(Right(), TreeView_GetNextSibling(Right(), first)));
    }
    SelectLeft(names[step.name]);
    EXPECT_EQ(shown(), fresh[step.name]);
  }
}

// The Browser's lists live in the target's pool, which stays while the target is open: opening and closing the
// Browser again and again, each tab listed and a class opened, takes no more memory each time.
TEST_F(ObjectBrowserTest, OpeningAndClosingAgainGivesBackWhatTheTabsListed) {
#ifndef OB_COUNTS_ALLOCATED_BYTES
  GTEST_SKIP() << "needs the sanitizer's count of allocated bytes";
#else
  auto cycle = [&] {
    Open();
    for (int tab = 0; tab < 11; ++tab) SelectTab(tab);
    SelectTab(2);
    PL_SetBrowserLeftFocus(Left());
    SelectLeft(u"w_orders");
    TreeView_Expand(Left(), RootNamed(Left(), u"w_orders"), TVE_EXPAND);
    PL_SetBrowserLeftFocus(Right());
    Members(u"Instance Variables");
    SendMessageW(Dialog(), WM_CLOSE, 0, 0);
    automation::PumpMessages();
    ASSERT_EQ(nullptr, Dialog());
  };
  // The first rounds fill what is made once (texts, classes, caches). Every tab's lines take some 30 KB a round;
  // what else a round keeps in the IDE is a few hundred bytes, and a table may grow once on the way.
  cycle();
  cycle();
  const size_t before = __sanitizer_get_current_allocated_bytes();
  for (int round = 0; round < 6; ++round) cycle();
  const size_t after = __sanitizer_get_current_allocated_bytes();
  EXPECT_LT(after > before ? after - before : 0, size_t{32 * 1024}) << "bytes kept by six rounds";
#endif
}
