// providers_menus_test.cpp - the context menus of library entries and library files as the browsers read
// them: labels, command numbers, separators and greyed entries by kind, context flags, source-control state,
// project target kind and library kind.
#include <optional>

#include "fakes/workspace_fakes.h"
#include "providers/kind_nodes.h"
#include "providers/library_item.h"
#include "fakes/counted.h"
#include "providers_fixture.h"

namespace providerstest {
namespace {

using Lines = std::vector<MenuLine>;

// Each line holds the label, the command number and whether it carries a separator. The separators
// are those of the full IDE's window menu; cases that group the commands differently adjust a line
// through With.
const MenuLine kEdit{u"&Edit", 1630}, kEditSource{u"Edit So&urce", 20109, true}, kSearch{u"&Search...", 1612, true},
    kInherit{u"&Inherit from", 1116, true}, kPreview{u"Run/Pre&view", 1122, true}, kCopy{u"&Copy...", 1262},
    kMove{u"&Move...", 1618}, kDelete{u"&Delete", 1266, true}, kRegenerate{u"Re&generate", 1620},
    kExport{u"E&xport...", 1614, true}, kPrint{u"Prin&t...", 1438, true}, kProperties{u"P&roperties...", 20025},
    kDeploy{u"De&ploy", 20092, true}, kRun{u"R&un", 20300}, kDebug{u"De&bug", 20303};

// Works on a copy, so the shared constants stay as they are. It sets both flags: leaving out
// enabled makes the line enabled, whatever it was before.
MenuLine With(MenuLine line, bool separator, bool enabled = true) {
  line.separator = separator;
  line.enabled = enabled;
  return line;
}

class EntryMenuTest : public ProvidersTest {
 protected:
  // Returns the menu of an entry named only by its URL; the entry need not exist in the library.
  // The checks are EXPECT because a gtest ASSERT cannot be used in a function that returns a
  // value, so a missing item is reported and gives an empty menu.
  Lines MenuOf(const std::u16string& library, const char16_t* object, const char16_t* type) {
    auto item = ItemOf(u"qxl://" + library + u"?object=" + object + u"&type=" + type);
    EXPECT_TRUE(item);
    if (!item) return {};
    HRESULT result = E_FAIL;
    Lines lines = Commands(item.Get(), &result);
    EXPECT_EQ(S_OK, result);
    return lines;
  }
};

TEST_F(EntryMenuTest, ByKindAndContextFlags) {
  struct Case {
    const char* name;
    DWORD flags;
    const char16_t* type;
    Lines expected;
  };
  // With flags 0 the window loses Edit Source, Search, Inherit, Export and Print, and the
  // separator moves to Regenerate. A function loses Run/Preview as well. The user object runs
  // under 0x10 instead of 0x1 and differs from the full window menu only in having no Run/Preview.
  const Case cases[] = {
      {"window, full IDE", 0x1, u"Window",
       {kEdit, kEditSource, kSearch, kInherit, kPreview, kCopy, kMove, kDelete, kRegenerate, kExport, kPrint,
        kProperties}},
      {"window, flags 0", 0, u"Window",
       {kEdit, kPreview, kCopy, kMove, kDelete, With(kRegenerate, true), kProperties}},
      {"Gridlet, flags 0", 0, u"Gridlet",
       {kEdit, kPreview, kCopy, kMove, kDelete, With(kRegenerate, true), kProperties}},
      {"function, flags 0", 0, u"Function", {kEdit, kCopy, kMove, kDelete, With(kRegenerate, true), kProperties}},
      {"menu, Gridlet mode", 0x08, u"Menu",
       {kEdit, kEditSource, kInherit, kCopy, kMove, kDelete, kRegenerate, kExport, kProperties}},
      {"proxy, full IDE", 0x1, u"Proxy", {kSearch, kCopy, kMove, kDelete, kRegenerate, kExport, kPrint, kProperties}},
      {"project of no known kind, full IDE", 0x1, u"Project",
       {With(kEdit, true), kSearch, kDeploy, kCopy, kMove, kDelete, kRegenerate, kExport, kPrint, kProperties}},
      {"user object, full IDE", 0x10, u"User Object",
       {kEdit, kEditSource, kSearch, kInherit, kCopy, kMove, kDelete, kRegenerate, kExport, kPrint, kProperties}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartHost(c.flags);
    std::u16string library = MakeLibrary(u"menu.qxl", {});
    EXPECT_EQ(c.expected, MenuOf(library, u"x_one", c.type));
    // The flags are fixed when the host starts, so each case needs a host of its own. The next
    // case makes menu.qxl again, so the old file is deleted once its host is gone.
    m_host.reset();
    DeleteFileW(library.c_str());
  }
}

// The file extension alone decides here: the same window in a .qxl library gets the full menu
// under these flags.
TEST_F(EntryMenuTest, RuntimeLibrariesOfferNothing) {
  StartHost(0x1);
  std::u16string runtime = MakeLibrary(u"run.qxd", {});
  EXPECT_TRUE(MenuOf(runtime, u"w_main", u"Window").empty());
}

TEST_F(EntryMenuTest, ProjectsByTargetKind) {
  StartHost(0x1);
  // The kind of a project comes from the TYPE line of its source, so these entries need real text.
  // The project in the test by kind has no entry behind it and therefore counts as of no known
  // kind.
  std::u16string library =
      MakeLibrary(u"projects.qxl", {{u"j_lower.srj", u"", 0, u"TYPE:{93E9FD66-138B-11D3-BF8D-00C04F7947C2}\r\n"},
                                    {u"j_publish.srj", u"", 0, u"TYPE:{BC707035-5C76-4FF9-A7CF-A30D600FED21}\r\n"}});
  // Compared with a project of no known kind, this one gains Run, which carries a separator of its
  // own, and has no Debug.
  EXPECT_EQ((Lines{With(kEdit, true), kSearch, kDeploy, With(kRun, true), kCopy, kMove, kDelete, kRegenerate,
                   kExport, kPrint, kProperties}),
            MenuOf(library, u"j_lower", u"Project"));
  // Of a TC target: deploy without separator, publish greyed outside a target, run and debug.
  EXPECT_EQ((Lines{With(kEdit, true), kSearch, With(kDeploy, false), With({u"P&ublish", 20310}, true, false), kRun,
                   With(kDebug, true), kCopy, kMove, kDelete, kRegenerate, kExport, kPrint, kProperties}),
            MenuOf(library, u"j_publish", u"Project"));
}

// A workspace whose target lists the library, a painter, and the SCC client of the fakes.
class EntrySccMenuTest : public EntryMenuTest {
 protected:
  // The files are written from the inside out: the target names the library, and the workspace
  // names the target. Only once the workspace is open does the library belong to it, which the
  // entries' source-control state depends on.
  void SetUp() override {
    EntryMenuTest::SetUp();
    StartHost(0x1);
    m_library = MakeLibrary(u"app.qxl", {});
    ASSERT_TRUE(qxhost::WriteTargetFile({Path(u"app.qxt"), u"app", m_library, {m_library}}));
    ASSERT_TRUE(qxhost::WriteWorkspaceFile({Path(u"demo.qxw"), {Path(u"app.qxt")}, Path(u"app.qxt")}));
    ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"demo.qxw")));
    m_painter = std::make_unique<fakes::PainterRegistration>(Services());
    fakes::Scc().workspaceHasClient = true;
    fakes::Scc().providerFeatures = 0x1 | 0x200 | 0x1000;
  }
  // The painter was registered with the fixture's services, so it is dropped before the base class
  // takes the fixture down.
  void TearDown() override {
    m_painter.reset();
    EntryMenuTest::TearDown();
  }
  std::u16string m_library;
  std::unique_ptr<fakes::PainterRegistration> m_painter;
};

// Compares labels alone, because the point is the place of the source-control block: its nine
// commands stand together between Print and Properties.
TEST_F(EntrySccMenuTest, FullIdeWindowOrder) {
  fakes::Scc().status = 0x1;
  Lines lines = MenuOf(m_library, u"w_main", u"Window");
  EXPECT_EQ((std::vector<std::u16string>{u"&Edit", u"Edit So&urce", u"&Search...", u"&Inherit from", u"Run/Pre&view",
                                         u"&Copy...", u"&Move...", u"&Delete", u"Re&generate", u"E&xport...",
                                         u"Prin&t...", u"Get Latest Version...", u"Check &Out...", u"Check &In...",
                                         u"Undo Check Out...", u"Remove from Source Control...",
                                         u"Show Di&fferences...", u"Show History...", u"SCC Properties...",
                                         u"Refresh Status", u"P&roperties..."}),
            Labels(lines));
}

// Checks which commands are greyed for each status, and whether the menu offers Add to Source
// Control or the check-out commands; no case has both.
TEST_F(EntrySccMenuTest, CommandsByStatus) {
  struct Case {
    const char* name;
    LONG status;
    LONG multiple;
    LONG state;
    std::vector<std::u16string> greyed;
    bool addOnly;
  };
  // The status is a set of bits. 0x1001 is 0x1 with 0x1000 and reads as out to me; 0x5 is 0x1 with
  // 0x4 and reads as out to another. For 0x5, Check Out is greyed under single checkout but
  // enabled under multiple. 0x41 still has bit 0x1, yet 0x40 makes the entry count as not
  // controlled, so only adding is offered and Delete is enabled again.
  const Case cases[] = {
      {"controlled", 0x1, 0, 1, {u"&Delete", u"Check &In...", u"Undo Check Out..."}, false},
      {"out to me", 0x1001, 0, 1, {u"&Delete", u"Check &Out...", u"Remove from Source Control..."}, false},
      {"out to another, single checkout", 0x5, 0, 1,
       {u"&Delete", u"Check &Out...", u"Check &In...", u"Undo Check Out...", u"Remove from Source Control..."}, false},
      {"out to another, multiple checkout", 0x5, 1, 4,
       {u"&Delete", u"Check &In...", u"Undo Check Out...", u"Remove from Source Control..."}, false},
      {"not controlled", 0, 0, 1, {}, true},
      {"deleted", 0x41, 0, 1, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::Scc().status = c.status;
    fakes::Scc().multipleCheckout = c.multiple;
    fakes::Scc().connected = c.state;
    Lines lines = MenuOf(m_library, u"w_main", u"Window");
    // Collected in menu order, so the lists in the table have to follow that order too, with
    // Delete ahead of the source-control commands.
    std::vector<std::u16string> greyed;
    for (const auto& line : lines)
      if (!line.enabled) greyed.push_back(line.label);
    EXPECT_EQ(c.greyed, greyed);
    auto labels = Labels(lines);
    const bool add = std::find(labels.begin(), labels.end(), u"Add to Source Control...") != labels.end();
    const bool checkOut = std::find(labels.begin(), labels.end(), u"Check &Out...") != labels.end();
    EXPECT_EQ(c.addOnly, add);
    EXPECT_EQ(!c.addOnly, checkOut);
  }
  // A connection in state 2 or 3 offers no source-control command.
  fakes::Scc().connected = 3;
  auto labels = Labels(MenuOf(m_library, u"w_main", u"Window"));
  EXPECT_EQ(labels.end(), std::find(labels.begin(), labels.end(), u"Get Latest Version..."));
}

// Maps the status bits to an image number, which multiple checkout can change.
TEST_F(EntrySccMenuTest, StateImagesByStatus) {
  struct Case {
    LONG status;
    LONG multiple;
    const char16_t* image;
  };
  // Out to another gives 2, 7 and 9 for 0x5, 0x25 and 0x4005 under single checkout, and 12, 13 and
  // 14 under multiple. -1 has every bit set and still gives 3, so it is a value of its own and
  // must not be read as bits. 0x2 lacks bit 0x1 without being 0, and the property fails.
  const Case cases[] = {
      {-1, 0, u"3"},     {0, 0, u"3"},      {0x41, 0, u"3"},   {0x1005, 1, u"11"}, {0x1001, 0, u"1"},
      {0x5001, 0, u"8"}, {0x25, 0, u"7"},   {0x5, 0, u"2"},    {0x4005, 0, u"9"},  {0x25, 1, u"13"},
      {0x5, 1, u"12"},   {0x4005, 1, u"14"}, {0x21, 0, u"5"},  {0x1, 0, u"4"},     {0x4001, 0, u"10"},
      {0x2, 0, u"<E_FAIL>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    fakes::Scc().status = c.status;
    fakes::Scc().multipleCheckout = c.multiple;
    // The item is made after the status is set, so it cannot answer with the state of an earlier
    // row.
    auto item = ItemOf(u"qxl://" + m_library + u"?object=w_main&type=Window");
    ASSERT_TRUE(item);
    EXPECT_EQ(c.image, Property(item.Get(), u"StateImageIndex"));
    // The version is there for every status, even for 0x2, where the image fails.
    EXPECT_EQ(u"1.4", Property(item.Get(), u"Version"));
  }
  // A library that is not of the open workspace shows no state.
  auto stranger = ItemOf(u"qxl://" + Path(u"other.qxl") + u"?object=w_main&type=Window");
  // The status left by the last row would fail for any entry, so the workspace membership is what
  // this line adds to the table's question.
  EXPECT_EQ(u"<E_FAIL>", Property(stranger.Get(), u"StateImageIndex"));
}

// A subscriber of the publisher; the tests' browsers answer its events.
class TestSubscriber : public fakes::Counted<IQX_Subscriber> {
 public:
  // Clears out before looking at the id, so a refused interface leaves null behind; an accepted
  // one carries a reference that the caller must release.
  HRESULT QueryInterface(REFIID riid, void** out) override {
    *out = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IQX_Subscriber)) return E_NOINTERFACE;
    *out = static_cast<IQX_Subscriber*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT Reserved4() override { return S_OK; }
};

// A subscriber that answers as a tree rooted at the workspaces (or at nothing) with a current target.
class WorkspaceTree final : public TestSubscriber {
 public:
  // A null rootType makes the tree leave the root question unanswered, as if no browser were
  // there. The services pointer is borrowed, so the container must outlive the tree.
  WorkspaceTree(IQX_ServiceContainer* services, const char16_t* rootType, LONG currentTarget)
      : m_services(services), m_rootType(rootType), m_currentTarget(currentTarget) {}
  // Answers two questions by writing through the first parameter: the root item of the tree for
  // 0x70000061, and whether there is a current target for 0x70000064. Other events are accepted
  // and ignored.
  HRESULT OnNotify(LONG event, LPARAM first, LPARAM) override {
    // The sender passes this block as a plain LPARAM, so the two pointers must keep this order;
    // the cast below would not notice a mismatch.
    struct RootRequest {
      IUB_ProviderItem* item;
      IUB_ProviderItem* root;
    };
    if (event == 0x70000061 && m_rootType) {
      auto root = itemstest::MakeItem<itemstest::TestExpansion>(m_services, u"file://T:\\demo.qxw?type=Workspaces");
      // The URL says Workspaces in every case, so the type is set separately; this is how the
      // "folder tree" case gets a root of type Folder.
      root->SetType(m_rootType);
      // The local pointer gives up its reference when the block ends. This extra one goes with the
      // raw pointer to whoever asked, who would otherwise be left with a destroyed item.
      root->AddRef();
      reinterpret_cast<RootRequest*>(first)->root = root.Get();
    }
    if (event == 0x70000064) *reinterpret_cast<LONG*>(first) = m_currentTarget;
    return S_OK;
  }

 private:
  IQX_ServiceContainer* m_services;
  const char16_t* m_rootType;
  LONG m_currentTarget;
};

// The entry asks the subscribed browsers what kind of tree it sits in while its children are
// listed, and adds the categories node only for a workspace tree with a current target.
TEST_F(EntrySccMenuTest, EntryChildrenInAWorkspaceTreeHoldTheCategories) {
  struct Case {
    const char* name;
    const char16_t* rootType;
    LONG currentTarget;
    size_t children;
  };
  // Two children need both answers at once: a root of type Workspaces and a current target of 1.
  // Changing either one leaves the parents node alone.
  const Case cases[] = {
      {"no browser answers", nullptr, 0, 1},
      {"workspace tree with a current target", u"Workspaces", 1, 2},
      {"workspace tree without a current target", u"Workspaces", 0, 1},
      {"folder tree", u"Folder", 1, 1},
  };
  InterfacePtr<IQX_Publisher> publisher;
  ASSERT_EQ(S_OK, Services()->QueryService(IID_IQX_Publisher, reinterpret_cast<void**>(publisher.Out())));
  const std::u16string url = u"qxl://" + m_library + u"?object=w_main&type=Window";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::ResetPainterFakes();
    auto* tree = new WorkspaceTree(Services(), c.rootType, c.currentTarget);
    publisher->Subscribe(tree);
    auto item = ItemOf(url);
    ASSERT_TRUE(item);
    Items children = Children(item.Get());
    // Done before the count is asserted, since a failed ASSERT leaves the test at once and the
    // tree would stay subscribed.
    publisher->Unsubscribe(tree);
    tree->Release();
    ASSERT_EQ(c.children, children.size());
    EXPECT_EQ(u"^Parents", Property(children[0].Get(), u"Type"));
    if (c.children == 2) {
      // The object browser's categories of the entry itself.
      EXPECT_EQ(u"Browse Categories", Property(children[1].Get(), u"Type"));
      // The categories node carries the URL of the entry it belongs to, so the two differ by type
      // and not by address.
      EXPECT_EQ(Property(item.Get(), u"URL"), Property(children[1].Get(), u"URL"));
    }
  }
}

class LibraryMenuTest : public ProvidersTest {};

TEST_F(LibraryMenuTest, ByFlagsKindAndSelection) {
  // Library files use other command numbers than entries, even under the same label: Search is
  // 20090 here and 1612 for an entry, Delete 20012 and 1266. The lines above cannot be shared for
  // that reason.
  const MenuLine search{u"&Search...", 20090, true}, remove{u"R&emove Library", 20116, true},
      import{u"I&mport...", 1616}, extension{u"Import QX Extension...", 1642, true}, optimize{u"&Optimize", 20014},
      runtime{u"Build Runtime &Library...", 20015, true}, print{u"Prin&t Directory", 20027, true},
      show{u"S&how", 20108, true}, folder{u"Open Containing Folder", 20311}, properties{u"P&roperties...", 20022},
      working{u"Set as working library", 30501};
  const MenuLine del{u"&Delete", 20012};
  struct Case {
    const char* name;
    DWORD flags;
    const char16_t* file;
    Lines expected;
  };
  // With flags 0, Remove, Import Extension and the runtime build go, and Set as working library
  // comes in. Flags 0x2 also take Import away, so the separator it carried moves to Optimize. A
  // runtime library loses Import, Import Extension, Optimize and the runtime build even in the
  // full IDE.
  const Case cases[] = {
      {"full IDE", 0x1, u"a.qxl",
       {search, del, remove, With(import, false), extension, optimize, runtime, print, show, folder, properties}},
      {"flags 0", 0, u"b.qxl",
       {search, With(del, true), working, With(import, true), optimize, print, show, folder, properties}},
      {"reduced mode", 0x2, u"c.qxl", {search, With(del, true), working, With(optimize, true), print, show, folder,
                                       properties}},
      {"runtime library", 0x1, u"d.qxd", {search, del, remove, print, show, folder, properties}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartHost(c.flags);
    std::u16string path = MakeLibrary(c.file, {});
    auto library = LibraryItem(path);
    HRESULT result = E_FAIL;
    EXPECT_EQ(c.expected, Commands(library.Get(), &result));
    EXPECT_EQ(S_OK, result);
    // The item was made with the host's services, so it is released before the host goes.
    library.Reset();
    m_host.reset();
  }
}

// A library of a target of the open workspace (its URL names the target, whose folder holds it), in the
// painter: no search, import, runtime build or print. Without the target or the painter they stay.
TEST_F(LibraryMenuTest, ALibraryOfATarget) {
  const MenuLine search{u"&Search...", 20090, true}, del{u"&Delete", 20012}, remove{u"R&emove Library", 20116, true},
      import{u"I&mport...", 1616}, extension{u"Import QX Extension...", 1642, true}, optimize{u"&Optimize", 20014},
      runtime{u"Build Runtime &Library...", 20015, true}, print{u"Prin&t Directory", 20027, true},
      show{u"S&how", 20108, true}, folder{u"Open Containing Folder", 20311}, properties{u"P&roperties...", 20022};
  // The same menu as the "full IDE" case above; two of the three cases expect it unchanged.
  const Lines whole = {search, del, remove, With(import, false), extension, optimize, runtime, print, show, folder,
                       properties};
  StartHost(0x1);
  const std::u16string library = MakeLibrary(u"app.qxl", {});
  const std::u16string target = Path(u"app.qxt");
  // The folder is the library's path up to and including its last backslash: for T:\libs\app.qxl
  // the backslash is at index 7, so the first 8 characters remain, T:\libs\.
  fakes::FakeWorkspace workspace(Services(), {{target, library.substr(0, library.rfind(u'\\') + 1), true, nullptr}});
  struct Case {
    const char* name;
    bool namesTarget;
    bool painter;
    Lines expected;
  };
  // Both conditions are needed, so each of the other two cases drops just one of them. With Search
  // gone Delete leads the menu, and with Import gone the extension import loses its separator.
  const Case cases[] = {
      {"library of the target", true, true, {del, remove, With(extension, false), optimize, show, folder, properties}},
      {"no target named", false, true, whole},
      {"outside the painter", true, false, whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lives for one pass of the loop, so the case outside the painter does not inherit the
    // registration of the case before it.
    std::optional<fakes::PainterRegistration> painter;
    if (c.painter) painter.emplace(Services());
    // Only the target part varies between the cases; the library and its type stay the same, so a
    // different menu cannot come from another file.
    std::u16string url = u"file://" + library + u"?type=Library" + (c.namesTarget ? u"&target=" + target : u"");
    InterfacePtr<IUB_ProviderItem> item;
    ASSERT_EQ(S_OK, UB_CreateLibraryItem(Services(), Str(url.c_str()).Get(), 0, IID_IUB_ProviderItem,
                                         reinterpret_cast<void**>(item.Out())));
    HRESULT result = E_FAIL;
    EXPECT_EQ(c.expected, Commands(item.Get(), &result));
    EXPECT_EQ(S_OK, result);
  }
}

// A subscriber that answers the selected-libraries question as a list browser with two selected does.
class TwoSelected final : public TestSubscriber {
 public:
  HRESULT OnNotify(LONG event, LPARAM first, LPARAM) override {
    // The answer goes through the first parameter, which is checked for null before it is written.
    if (event == 0x70000063 && first) *reinterpret_cast<LONG*>(first) = 2;
    return S_OK;
  }
};

TEST_F(LibraryMenuTest, TwoLibrariesSelectedInAConnectedWorkspace) {
  StartHost(0x1);
  std::u16string path = MakeLibrary(u"app.qxl", {});
  fakes::Scc().workspaceHasClient = true;
  auto library = LibraryItem(path);
  auto labels = Labels(Commands(library.Get()));
  // Taken before anything is subscribed, this shows that Check Out is on offer, so its absence
  // further down is due to the selection.
  EXPECT_NE(labels.end(), std::find(labels.begin(), labels.end(), u"Check &Out...")) << "connected";
  InterfacePtr<IQX_Publisher> publisher;
  ASSERT_EQ(S_OK, Services()->QueryService(IID_IQX_Publisher, reinterpret_cast<void**>(publisher.Out())));
  auto* selection = new TwoSelected();
  publisher->Subscribe(selection);
  // The same item is asked a second time, so the selection has to be looked up at each listing and
  // not once when the item is made.
  labels = Labels(Commands(library.Get()));
  // The labels are already copied, so the subscriber can go before the checks and nothing that
  // fails below leaves it behind.
  publisher->Unsubscribe(selection);
  selection->Release();
  for (const char16_t* missing : {u"Check &Out...", u"Build Runtime &Library...", u"Prin&t Directory"})
    EXPECT_EQ(labels.end(), std::find(labels.begin(), labels.end(), missing)) << text::ToUtf8(missing);
  // Optimize remains, which shows that the commands above were left out one by one and the menu
  // did not simply come back empty.
  EXPECT_NE(labels.end(), std::find(labels.begin(), labels.end(), u"&Optimize"));
}

}  // namespace
}  // namespace providerstest
