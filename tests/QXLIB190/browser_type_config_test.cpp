// browser_type_config_test.cpp - the object-type configuration as the browser applies it: which child
// groups and members are shown, the overrides of the display choices, and the label rules.
#include <filesystem>

#include "browser_fixture.h"

namespace browsertest {
namespace {

using Paths = std::set<std::u16string>;

constexpr WCHAR kDirectoryDialogText[] = u"Drive,None,*,Folders;Folder,None,*,Folders;";

class BrowserTypeConfigTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    MakeTree({"apps/src/a.txt", "apps/docs/", "apps/setup/", "apps/notes.txt"});
    m_tree = NewTree();
    ASSERT_NE(nullptr, m_tree);
  }

  // A folder that appears on disk after the tree was filled: only a rebuild reads it.
  void AddLateFolder() { MakeTree({"apps/late/"}); }
  void RemoveLateFolder() { std::filesystem::remove(HostPath() / "apps" / "late"); }

  void OpenApps() {
    InterfacePtr<IUB_ProviderItem> apps = ItemAt(m_tree, FolderUrl(u"apps"));
    ASSERT_EQ(S_OK, m_tree->OpenRoot(apps.Get()));
    m_tree->SelectURL(Str(FolderUrl(u"apps\\src")).Get(), 1);
  }

  CUB_TreeBrowser* m_tree = nullptr;
};

TEST_F(BrowserTypeConfigTest, ConfigurationTextDecidesWhichChildGroupsAreShown) {
  struct Case {
    const char* name;
    LPCWSTR text;
    HRESULT result;
    Paths shown;  // right after the text was set: with "apps/late" where the tree was rebuilt and shows folders
  };
  const Paths everything = {u"apps", u"apps/docs", u"apps/setup", u"apps/src", u"apps/src/a.txt", u"apps/notes.txt"};
  Paths everythingRebuilt = everything;
  everythingRebuilt.insert(u"apps/late");
  const Case cases[] = {
      {"directory dialog: folders only", kDirectoryDialogText, S_OK,
       {u"apps", u"apps/docs", u"apps/late", u"apps/setup", u"apps/src"}},
      {"last entry without its ';' is not read", u"Drive,None,*,Folders;Folder,None,*,Folders", S_OK,
       everythingRebuilt},
      {"no ';' at all", u"Folder,None,*,Folders", E_FAIL, everything},
      {"empty text", u"", E_FAIL, everything},
      {"a bad response word stops at once", u"Folder,Never,*,Folders;Drive,None,*,Folders;", E_FAIL, everything},
      {"type, response and pattern only: no child types", u"Folder,Select,*;", S_OK, {u"apps"}},
      {"runs of separators count as one", u"Folder,,None,\n*,Files,,;", S_OK, {u"apps", u"apps/notes.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A text that yields nothing empties the maps: everything is shown, whatever was configured before.
    m_tree->SetObjectTypeConfiguration(u"");
    OpenApps();
    ASSERT_EQ(everything, ShownPaths(m_tree));
    AddLateFolder();
    EXPECT_EQ(c.result, m_tree->SetObjectTypeConfiguration(c.text));
    EXPECT_EQ(c.shown, ShownPaths(m_tree));
    RemoveLateFolder();
  }
  EXPECT_EQ(E_INVALIDARG, m_tree->SetObjectTypeConfiguration(nullptr));
}

TEST_F(BrowserTypeConfigTest, MembersMustMatchThePatternOfTheirOwnType) {
  ASSERT_EQ(S_OK, m_tree->SetObjectTypeConfiguration(u"Folder,None,s*,Folders,Files;"));
  OpenApps();
  // The root is shown whatever its label; its folder members need "s*", files have no rule.
  EXPECT_EQ((Paths{u"apps", u"apps/setup", u"apps/src", u"apps/src/a.txt", u"apps/notes.txt"}), ShownPaths(m_tree));
}

TEST_F(BrowserTypeConfigTest, DisplayChoicesChangeTheOverrideOfTheParentType) {
  OpenApps();
  CUB_BrowserItem* root = m_tree->GetRootRecord();
  m_tree->EnsureTypeOverride(root);
  // The override lists the types of the root's children, so everything stays shown.
  EXPECT_TRUE(m_tree->IsChildTypeShown(Str(u"Folder").Get(), Str(u"Files").Get()));
  EXPECT_FALSE(m_tree->IsChildTypeShown(Str(u"Folder").Get(), Str(u"Libraries").Get()));

  // A marked choice takes the child type out and rebuilds; the table is emptied after the command.
  m_tree->AddDisplayChoice(5200, Str(u"Folder").Get(), Str(u"Files").Get(), 1);
  AddLateFolder();
  m_tree->ApplyTypeChoice(5200);
  EXPECT_EQ((Paths{u"apps", u"apps/docs", u"apps/late", u"apps/setup", u"apps/src"}), ShownPaths(m_tree));
  RemoveLateFolder();
  m_tree->ApplyTypeChoice(5200);
  EXPECT_EQ((Paths{u"apps", u"apps/docs", u"apps/late", u"apps/setup", u"apps/src"}), ShownPaths(m_tree))
      << "an emptied table rebuilds nothing";

  // An unmarked choice puts it back (src showed nothing, so it stays closed).
  m_tree->AddDisplayChoice(5203, Str(u"Folder").Get(), Str(u"Files").Get(), 0);
  m_tree->ApplyTypeChoice(5203);
  EXPECT_EQ((Paths{u"apps", u"apps/docs", u"apps/setup", u"apps/src", u"apps/notes.txt"}), ShownPaths(m_tree));

  // The next configuration text replaces the overrides too.
  m_tree->AddDisplayChoice(5200, Str(u"Folder").Get(), Str(u"Files").Get(), 1);
  m_tree->ApplyTypeChoice(5200);
  ASSERT_EQ(S_OK, m_tree->SetObjectTypeConfiguration(u"Drive,None,*,Folders;"));
  OpenApps();
  EXPECT_EQ(6u, ShownPaths(m_tree).size());
}

TEST_F(BrowserTypeConfigTest, AChoiceForATypeWithoutOverrideChangesNothing) {
  OpenApps();
  m_tree->AddDisplayChoice(5200, Str(u"Folder").Get(), Str(u"Files").Get(), 1);
  AddLateFolder();
  m_tree->ApplyTypeChoice(5200);
  EXPECT_EQ(0u, ShownPaths(m_tree).count(u"apps/late")) << "nothing was rebuilt";
  EXPECT_TRUE(m_tree->IsChildTypeShown(Str(u"Folder").Get(), Str(u"Files").Get()));

  // Categories never get an override.
  InterfacePtr<Node> category = MakeNode(Services(), u"qxl://T:\\a.qxl?object=w&browse=Events", u"Events", u"Category");
  category->AddChild(MakeGroup(Services(), u"qxl://T:\\a.qxl?browse=x&type=Member", u"Member").Get());
  ASSERT_EQ(S_OK, m_tree->OpenRoot(category.Get()));
  m_tree->EnsureTypeOverride(m_tree->GetRootRecord());
  m_tree->AddDisplayChoice(5201, Str(u"Category").Get(), Str(u"Member").Get(), 1);
  m_tree->ApplyTypeChoice(5201);
  EXPECT_TRUE(m_tree->IsChildTypeShown(Str(u"Category").Get(), Str(u"Member").Get()));
}

TEST_F(BrowserTypeConfigTest, HasDisplayableChildrenLooksAtTheChildGroupsThatWouldBeShown) {
  auto make = [&](std::initializer_list<LPCWSTR> groupTypes) {
    InterfacePtr<Node> node = MakeNode(Services(), u"file://T:\\x?type=Folder", u"x", u"Folder");
    for (LPCWSTR type : groupTypes) {
      std::u16string url = std::u16string(u"file://T:\\x?type=") + type;
      node->AddChild(MakeGroup(Services(), url.c_str(), type).Get());
    }
    return node;
  };
  struct Case {
    const char* name;
    std::initializer_list<LPCWSTR> groups;
    LPCWSTR configuration;
    LONG has;
  };
  const Case cases[] = {
      {"no configuration shows every group", {u"Files"}, nullptr, 1},
      {"the parents node is never a displayable child", {u"^Parents"}, nullptr, 0},
      {"a group the configuration hides", {u"^Parents", u"Files"}, u"Folder,None,*,Folders;", 0},
      {"one shown group is enough", {u"Files", u"Folders"}, u"Folder,None,*,Folders;", 1},
      {"no children at all", {}, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_tree->SetObjectTypeConfiguration(c.configuration ? c.configuration : u"");
    InterfacePtr<Node> node = make(c.groups);
    LONG has = 7;
    EXPECT_EQ(S_OK, m_tree->HasDisplayableChildren(node.Get(), &has));
    EXPECT_EQ(c.has, has);
  }
  EXPECT_EQ(E_INVALIDARG, m_tree->HasDisplayableChildren(nullptr, nullptr));
}

// Labels marked "@1" or "@2" belong to workspaces; without a workspace mode the IDE does not show them.
class BrowserLabelRulesTest : public BrowserTest {
 protected:
  LONG Shown(LPCWSTR label, LPCWSTR type) {
    InterfacePtr<Node> item = MakeNode(Services(), u"file://T:\\x?type=File", label, type);
    return m_browser->IsLabelShown(item.Get());
  }
  CUB_TreeBrowser* m_browser = nullptr;
};

TEST_F(BrowserLabelRulesTest, WorkspaceMarksAreShownOnlyWhenTheIdeWorksWithWorkspaces) {
  struct Case {
    DWORD flags;
    LPCWSTR label;
    LONG shown;
  };
  const Case cases[] = {
      {kContextWorkspace, u"app@1", 1}, {kContextWorkspaceB, u"x@2y", 1}, {0, u"app@1", 0},
      {0, u"app@2", 0},                 {0, u"app@3", 1},                 {kContextReducedA, u"@1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags);
    qxhost::HostOptions options;
    options.contextFlags = c.flags;
    RestartHost(options);
    m_browser = NewTree();
    EXPECT_EQ(c.shown, Shown(c.label, u"File"));
    DestroyBrowser(m_browser);
  }
}

TEST_F(BrowserLabelRulesTest, ItemsWithoutLabelOrTypeAreNotShown) {
  m_browser = NewTree();
  InterfacePtr<Node> bare = MakeNode(Services(), u"file://T:\\x?type=File", u"x", u"File");
  EXPECT_EQ(1, m_browser->IsLabelShown(bare.Get()));
  EXPECT_EQ(0, m_browser->IsLabelShown(nullptr));
  // A group whose type rule admits only "a*" members.
  ASSERT_EQ(S_OK, m_browser->SetObjectTypeConfiguration(u"File,None,a?c*,Files;"));
  EXPECT_EQ(1, Shown(u"abc.txt", u"File"));
  EXPECT_EQ(0, Shown(u"ac.txt", u"File"));
  EXPECT_EQ(1, Shown(u"ac.txt", u"Folder"));
}

}  // namespace
}  // namespace browsertest
