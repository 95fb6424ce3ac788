// browser_workspace_test.cpp - the browser and the open workspace: selecting library entries of a workspace
// tree, finding its items by path, the current target following the selection, and telling targets and
// project items by their paths and types.
#include <qxhost/workspace_files.h>

#include "browser_fixture.h"

namespace browsertest {
namespace {

// The host's workspace, answering every operation, which also records the targets made current (op 14).
class RecordingWorkspace final : public IQX_Workspace {
 public:
  // The real workspace is kept as a plain pointer without a reference, so the caller must hold it
  // for as long as this wrapper is used.
  explicit RecordingWorkspace(IQX_Workspace* real) : m_real(real) {}

  HRESULT QueryInterface(REFIID riid, void** out) override {
    // Both of these interfaces are answered with the wrapper itself, so a caller that queries
    // again still reaches the recording PrepareTarget and does not slip past it to the real
    // workspace.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IQX_IdeWorkspace)) {
      *out = static_cast<IQX_Workspace*>(this);
      AddRef();
      return S_OK;
    }
    // Other interfaces come straight from the real workspace, and references taken this way are
    // counted there, not in m_references.
    return m_real->QueryInterface(riid, out);
  }
  ULONG AddRef() override { return ++m_references; }
  // Reaching zero deletes nothing, because the test keeps the wrapper on its stack.
  ULONG Release() override { return --m_references; }
  HRESULT QueryService(REFGUID, void**) override { return E_NOTIMPL; }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT GetFileObject(IStringObject** out) override { return m_real->GetFileObject(out); }
  HRESULT Reserved6() override { return E_NOTIMPL; }
  HRESULT Reserved7() override { return E_NOTIMPL; }
  HRESULT Reserved8() override { return E_NOTIMPL; }
  HRESULT FindTarget(LPCWSTR labelOrPath, IQX_Target** out) override { return m_real->FindTarget(labelOrPath, out); }
  HRESULT EnumTargets(IEnumObjects** out) override { return m_real->EnumTargets(out); }
  HRESULT RereadTarget(IQX_Target* target) override { return m_real->RereadTarget(target); }
  HRESULT GetCurrentTarget(IQX_Target** out) override { return m_real->GetCurrentTarget(out); }
  HRESULT Reserved13() override { return E_NOTIMPL; }
  // The call is recorded by label and answered with S_OK, but not passed on. The real workspace
  // therefore never learns of the change, and GetCurrentTarget keeps giving the real workspace's
  // own answer.
  HRESULT PrepareTarget(IQX_Target* target) override {
    StringObjectPtr label;
    target->GetLabel(label.Out());
    madeCurrent.push_back(Text(label));
    return S_OK;
  }
  HRESULT GetCurrentTargetToo(IQX_Target** out) override { return m_real->GetCurrentTargetToo(out); }
  HRESULT Reserved16() override { return E_NOTIMPL; }
  HRESULT Reserved17() override { return E_NOTIMPL; }
  HRESULT GetHostObject(IUnknown** out) override { return m_real->GetHostObject(out); }
  HRESULT DeployWorkspace() override { return E_NOTIMPL; }
  HRESULT Reserved20() override { return E_NOTIMPL; }
  HRESULT Reserved21() override { return E_NOTIMPL; }
  HRESULT GetSccClient(IUnknown** out) override { return m_real->GetSccClient(out); }
  // Target management, builds and the SCC client are not offered.
  HRESULT ActivateTarget(IQX_Target*) override { return E_NOTIMPL; }
  HRESULT DeployTarget(IQX_Target*) override { return E_NOTIMPL; }
  HRESULT RemoveTarget(IQX_Target*) override { return E_NOTIMPL; }
  HRESULT IncrementalBuildAll() override { return E_NOTIMPL; }
  HRESULT FullBuildAll() override { return E_NOTIMPL; }
  HRESULT DebugTarget(IQX_Target*) override { return E_NOTIMPL; }
  HRESULT Reserved29() override { return E_NOTIMPL; }
  HRESULT ReconnectSourceControl() override { return E_NOTIMPL; }
  HRESULT OpenSourceControlProject(LONG, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }

  // Labels are kept in call order with repeats, so a target made current twice in a row would show
  // up as two entries.
  std::vector<std::u16string> madeCurrent;

 private:
  IQX_Workspace* m_real;
  ULONG m_references = 1;
};

class BrowserWorkspaceTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // The order matters: the libraries come first, then the target files that name them, then the
    // workspace file that names the targets, and only then is the workspace opened and the tree
    // created. The tools entry also provides the folder tools.qxt is written into.
    MakeTree({"app.qxl", "shared.qxl", "tools/tools.qxl", "notes.txt"});
    ASSERT_TRUE(qxhost::WriteTargetFile({Path(u"app.qxt"), u"app", Path(u"app.qxl"), {Path(u"app.qxl"), Path(u"shared.qxl")}}));
    ASSERT_TRUE(qxhost::WriteTargetFile({Path(u"tools\\tools.qxt"), u"tools", Path(u"tools\\tools.qxl"), {Path(u"tools\\tools.qxl")}}));
    ASSERT_TRUE(qxhost::WriteWorkspaceFile({Path(u"demo.qxw"), {Path(u"app.qxt"), Path(u"tools\\tools.qxt")}, {}}));
    ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"demo.qxw")));
    m_tree = NewTree();
  }

  // A workspace tree as the providers lay it out: the workspace (labelled with its file, as the open
  // workspace is, so that the tree keeps it as its root), its targets, their libraries and the libraries'
  // entries by kind.
  InterfacePtr<Node> WorkspaceTree() {
    // Groups sit between the levels: workspace, Targets group, target, Libraries group, library,
    // Windows group, entry. The expected outlines show no line for a group, so a target appears
    // directly under the workspace.
    InterfacePtr<Node> workspace =
        MakeNode(Services(), Url(u"demo.qxw", u"Workspaces").c_str(), Path(u"demo.qxw").c_str(), u"Workspaces");
    AddGroup(workspace.Get(), u"demo.qxw", u"Targets", {Target(u"app.qxt", {u"app.qxl", u"shared.qxl"}),
                                                         Target(u"tools\\tools.qxt", {u"tools\\tools.qxl"})});
    return workspace;
  }

  std::u16string Url(std::u16string_view relative, LPCWSTR type) const { return FileUrl(Path(relative), type); }
  // The target is part of the URL, so the same library entry under two targets has two different
  // URLs. For app.qxl, w_main and app.qxt the query reads object=w_main, then target with the full
  // path of app.qxt, then type=Window.
  std::u16string EntryUrl(std::u16string_view library, LPCWSTR object, std::u16string_view target) const {
    return u"qxl://" + Path(library) + u"?object=" + object + u"&target=" + Path(target) + u"&type=Window";
  }

  void AddGroup(Node* parent, std::u16string_view relative, LPCWSTR type,
                const std::vector<InterfacePtr<IUB_ProviderItem>>& members) {
    // A group reuses its parent's path; its own type and the "&group=1" suffix keep its URL apart
    // from the parent's.
    InterfacePtr<Group> group = MakeGroup(Services(), (Url(relative, type) + u"&group=1").c_str(), type);
    for (const auto& member : members) group->AddChild(member.Get());
    parent->AddChild(group.Get());
  }

  InterfacePtr<IUB_ProviderItem> Target(std::u16string_view relative, std::vector<std::u16string_view> libraries) {
    // Without a backslash find_last_of returns npos, and npos + 1 wraps to 0, so the whole string
    // is kept. For "tools\tools.qxt" the backslash is at 5 and the name starts at 6, giving
    // "tools.qxt".
    std::u16string name(relative.substr(relative.find_last_of(u'\\') + 1));
    // Cuts a four-character extension: "tools.qxt" becomes "tools". A target file passed here must
    // therefore end in a dot and three letters.
    name = name.substr(0, name.size() - 4);
    InterfacePtr<Node> target = MakeNode(Services(), Url(relative, u"Targets").c_str(), name.c_str(), u"Targets");
    std::vector<InterfacePtr<IUB_ProviderItem>> members;
    // The target's path travels down to the library, because the entries' URLs have to name the
    // target they hang under.
    for (std::u16string_view library : libraries) members.push_back(Library(library, relative));
    AddGroup(target.Get(), relative, u"Libraries", members);
    return InterfacePtr<IUB_ProviderItem>(target.Get());
  }

  InterfacePtr<IUB_ProviderItem> Library(std::u16string_view relative, std::u16string_view target) {
    std::u16string name(relative.substr(relative.find_last_of(u'\\') + 1));
    if (name == relative) name = std::u16string(relative);
    InterfacePtr<Node> library = MakeNode(Services(), Url(relative, u"Library").c_str(), name.c_str(), u"Library");
    std::vector<InterfacePtr<IUB_ProviderItem>> entries;
    // The libraries all get the same two entries, so a label alone does not identify one; only
    // library and target in the URL do. The order, w_main before w_about, is what the outline test
    // expects.
    for (LPCWSTR object : {u"w_main", u"w_about"}) {
      InterfacePtr<Node> entry = MakeNode(Services(), EntryUrl(relative, object, target).c_str(), object, u"Window");
      entries.emplace_back(entry.Get());
    }
    AddGroup(library.Get(), relative, u"Windows", entries);
    return InterfacePtr<IUB_ProviderItem>(library.Get());
  }

  std::u16string SelectedLabel() { return SelectedLabels(m_tree); }

  CUB_TreeBrowser* m_tree = nullptr;
};

TEST_F(BrowserWorkspaceTest, SelectWorkspaceObjectOpensTargetAndLibraryToTheEntry) {
  InterfacePtr<Node> workspace = WorkspaceTree();
  ASSERT_EQ(S_OK, m_tree->OpenRoot(workspace.Get()));
  // Only the branch on the way to the entry is opened: in the outline below "tools" shows its
  // library and both entries, while "app" stays closed.
  ASSERT_EQ(S_OK, m_tree->SelectWorkspaceObject(Str(EntryUrl(u"tools\\tools.qxl", u"w_about", u"tools\\tools.qxt")).Get(), 0));
  EXPECT_EQ(u"w_about", SelectedLabel());
  // A library keeps its entries in the order the provider gives them.
  EXPECT_EQ((std::vector<std::u16string>{Path(u"demo.qxw"), u"  app", u"  tools", u"    tools.qxl", u"      w_main",
                                         u"      w_about"}),
            Outline(m_tree));

  // An entry of a target the tree does not have: nothing changes, and that is no error.
  ASSERT_EQ(S_OK, m_tree->SelectWorkspaceObject(Str(EntryUrl(u"app.qxl", u"w_main", u"other.qxt")).Get(), 0));
  EXPECT_EQ(u"w_about", SelectedLabel());

  // By path, the "object" part is the path of the item to select.
  std::u16string byPath = u"qxl://" + Path(u"x") + u"?object=" + Path(u"app.qxl") + u"&target=" + Path(u"app.qxt");
  // The last argument 1 asks for the lookup by path. The library part of this URL, "x", is not in
  // the tree, so the item can only be found through the object and target parts.
  ASSERT_EQ(S_OK, m_tree->SelectWorkspaceObject(Str(byPath).Get(), 1));
  EXPECT_EQ(u"app.qxl", SelectedLabel());
}

TEST_F(BrowserWorkspaceTest, SelectWorkspaceObjectOutsideAWorkspaceTreeSelectsByUrlAndObject) {
  InterfacePtr<Node> library = MakeNode(Services(), Url(u"app.qxl", u"Library").c_str(), u"app.qxl", u"Library");
  // The stored URL names app.qxt and the requests below name elsewhere.qxt; the two differ in
  // nothing else, so a match by whole URL has to fail.
  InterfacePtr<Node> entry = MakeNode(Services(), EntryUrl(u"app.qxl", u"w_main", u"app.qxt").c_str(), u"w_main", u"Window");
  AddGroup(library.Get(), u"app.qxl", u"Windows", {InterfacePtr<IUB_ProviderItem>(entry.Get())});
  ASSERT_EQ(S_OK, m_tree->OpenRoot(library.Get()));
  // Another target in the URL: the item is not found by URL, but by its object.
  ASSERT_EQ(S_OK, m_tree->SelectWorkspaceObject(Str(EntryUrl(u"app.qxl", u"w_main", u"elsewhere.qxt")).Get(), 0));
  EXPECT_EQ(u"w_main", SelectedLabel());
  // Outside a workspace tree a URL that no folder leads to is not selected.
  EXPECT_EQ(E_FAIL, m_tree->SelectURL(Str(EntryUrl(u"app.qxl", u"w_main", u"elsewhere.qxt")).Get(), 0));
}

TEST_F(BrowserWorkspaceTest, WorkspaceTreesAreNotWalkedByPath) {
  InterfacePtr<Node> workspace = WorkspaceTree();
  ASSERT_EQ(S_OK, m_tree->OpenRoot(workspace.Get()));
  // This exact entry is in the provider's tree, but under a target that is still closed. The
  // failure shows that SelectURL does not open workspace branches to reach an item;
  // SelectWorkspaceObject is the call that does.
  EXPECT_EQ(E_FAIL, m_tree->SelectURL(Str(EntryUrl(u"app.qxl", u"w_main", u"app.qxt")).Get(), 0));
}

TEST_F(BrowserWorkspaceTest, FindWorkspaceItemFindsShownItemsOfAWorkspaceTreeOnly) {
  InterfacePtr<Node> workspace = WorkspaceTree();
  ASSERT_EQ(S_OK, m_tree->OpenRoot(workspace.Get()));
  IUB_ProviderItem* found = nullptr;
  ASSERT_EQ(S_OK, m_tree->FindWorkspaceItem(Str(Path(u"tools\\tools.qxt")).Get(), &found));
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(u"tools", PropertyText(found, u"Label"));
  // The made-up address is only compared, never dereferenced. It proves that a miss returns S_OK
  // and leaves the out pointer unwritten, so a caller must initialise the pointer and test it, not
  // the result.
  IUB_ProviderItem* untouched = reinterpret_cast<IUB_ProviderItem*>(0x10);
  EXPECT_EQ(S_OK, m_tree->FindWorkspaceItem(Str(Path(u"missing.qxt")).Get(), &untouched));
  EXPECT_EQ(reinterpret_cast<IUB_ProviderItem*>(0x10), untouched);

  InterfacePtr<IUB_ProviderItem> folder = ItemAt(m_tree, FileUrl(Drive(), u"Drive"));
  ASSERT_EQ(S_OK, m_tree->OpenRoot(folder.Get()));
  // The tools folder does exist on this drive, but the root is no longer a workspace, so the call
  // again returns S_OK and writes nothing.
  EXPECT_EQ(S_OK, m_tree->FindWorkspaceItem(Str(Path(u"tools")).Get(), &untouched));
  EXPECT_EQ(reinterpret_cast<IUB_ProviderItem*>(0x10), untouched);
}

TEST_F(BrowserWorkspaceTest, TheCurrentTargetFollowsTheSelectionInAWorkspaceTree) {
  InterfacePtr<IQX_Workspace> real;
  ASSERT_EQ(S_OK, Services()->QueryService(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(real.Out())));
  RecordingWorkspace workspace(real.Get());
  // The tree was created in SetUp, before this replacement, so the test passes only if the browser
  // asks for the service later than its own creation.
  Services()->RegisterService(IID_IQX_IdeWorkspace, static_cast<IQX_Workspace*>(&workspace));

  InterfacePtr<Node> tree = WorkspaceTree();
  ASSERT_EQ(S_OK, m_tree->OpenRoot(tree.Get()));
  m_tree->SelectWorkspaceObject(Str(EntryUrl(u"tools\\tools.qxl", u"w_main", u"tools\\tools.qxt")).Get(), 0);
  // The entry, then its library are inside target "tools"; the target itself is "tools" too.
  EXPECT_EQ((std::vector<std::u16string>{u"tools"}), workspace.madeCurrent);
  // The target node is already shown under the root, so SelectURL can select it without opening
  // anything.
  m_tree->SelectURL(Str(Url(u"app.qxt", u"Targets")).Get(), 0);
  EXPECT_EQ((std::vector<std::u16string>{u"tools", u"app"}), workspace.madeCurrent);

  // Nothing moves for the workspace node itself or for an open request.
  m_tree->SelectURL(Str(Url(u"demo.qxw", u"Workspaces")).Get(), 0);
  // The last target made current is "app", so selecting "tools" would normally add a third entry;
  // with the open request set the count must stay at 2.
  m_tree->SetOpenRequest(1);
  m_tree->SelectURL(Str(Url(u"tools\\tools.qxt", u"Targets")).Get(), 0);
  EXPECT_EQ(2u, workspace.madeCurrent.size());

  // Outside a workspace tree, a file follows only through the painter, which this host has not.
  m_tree->SetOpenRequest(0);
  InterfacePtr<IUB_ProviderItem> drive = ItemAt(m_tree, FileUrl(Drive(), u"Drive"));
  ASSERT_EQ(S_OK, m_tree->OpenRoot(drive.Get()));
  m_tree->SelectURL(Str(FileOnDrive(u"notes.txt")).Get(), 0);
  EXPECT_EQ(2u, workspace.madeCurrent.size());
  // The real workspace goes back in before the wrapper leaves scope, since the wrapper's memory
  // ends with this function whatever its reference count says.
  Services()->RegisterService(IID_IQX_IdeWorkspace, real.Get());
}

TEST_F(BrowserWorkspaceTest, ItemsAreToldApartByTheirPathsAndTypes) {
  struct Case {
    std::u16string url;
    LPCWSTR type;
    BOOL workspaceObject;
    BOOL libraryListOrProject;
  };
  // The Library and Library List rows share the path of app.qxl, so only the type can separate
  // them. The Computer row has no path at all and must give FALSE for both questions.
  const Case cases[] = {
      {Url(u"app.qxt", u"Targets"), u"Targets", TRUE, FALSE},
      {Url(u"tools\\tools.qxt", u"Targets"), u"Targets", TRUE, FALSE},
      {Url(u"app.qxl", u"Library"), u"Library", FALSE, FALSE},
      {Url(u"app.qxl", u"Library List"), u"Library List", FALSE, TRUE},
      {Url(u"demo.gtp", u"Gridlet Project"), u"Gridlet Project", FALSE, TRUE},
      {u"file://?type=Computer", u"Computer", FALSE, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.url));
    // The label is the same "x" for all rows, so it cannot influence either answer.
    InterfacePtr<Node> item = MakeNode(Services(), c.url.c_str(), u"x", c.type);
    EXPECT_EQ(c.workspaceObject, m_tree->IsWorkspaceObjectItem(item.Get()));
    EXPECT_EQ(c.libraryListOrProject, m_tree->IsLibraryListOrProjectItem(item.Get()));
  }
  // The target below repeats the first row, which gave TRUE. With the workspace closed it gives
  // FALSE, so the answer depends on the open workspace and not on the item's type and path alone.
  ASSERT_TRUE(m_host->CloseWorkspace());
  InterfacePtr<Node> target = MakeNode(Services(), Url(u"app.qxt", u"Targets").c_str(), u"app", u"Targets");
  EXPECT_FALSE(m_tree->IsWorkspaceObjectItem(target.Get()));
}

}  // namespace
}  // namespace browsertest
