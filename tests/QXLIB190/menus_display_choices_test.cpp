// menus_display_choices_test.cpp - the check-marked entries that show or hide an item's child types: where
// they go, which children give one, the fixed list of a "Targets" node, and a choice applied.
#include "framework/menus/browser_menu.h"
#include "menus_fixture.h"

namespace menustest {
namespace {

constexpr char16_t kFolderUrl[] = u"file://T:\\work?type=Folder";

class DisplayChoicesTest : public MenusTest {
 protected:
  // A folder with the parent node, a "Folders" and a "Files" group, and the commands given.
  InterfacePtr<MenuItem> Folder(std::vector<Command> commands = {}, LPCWSTR url = kFolderUrl) {
    InterfacePtr<MenuItem> folder = Item(url, u"work", u"Folder", std::move(commands));
    folder->AddChild(Group(u"Parents", u"^Parents").Get());
    folder->AddChild(Group(u"Folders", u"Folders").Get());
    folder->AddChild(Group(u"Files", u"Files").Get());
    return folder;
  }
};

TEST_F(DisplayChoicesTest, ChoicesComeFirstAndShowTheChildTypesShown) {
  InterfacePtr<MenuItem> folder = Folder({Plain(u"&Open", 1201)});
  CUB_TreeBrowser* tree = nullptr;
  CUB_BrowserItem* record = TreeRootedAt(folder.Get(), &tree);
  ASSERT_NE(nullptr, record);
  // The parent node gives no choice; every child type starts shown.
  EXPECT_EQ((MenuLines{u"5200 Folders [x]", u"5201 Files [x]", u"5230 &Open #1201"}), ShowMenu(tree, record, 5201));

  // Choosing Files hides them: the tree no longer shows files, and the next menu has Files unmarked.
  ASSERT_EQ(std::vector<UINT>{5201}, DispatchCommands(tree->Window()));
  // The view was rebuilt with new records.
  record = tree->GetRootRecord();
  ASSERT_NE(nullptr, record);
  StringObjectPtr folderType(u"Folder");
  EXPECT_FALSE(tree->IsChildTypeShown(folderType.Get(), StringObjectPtr(u"Files").Get()));
  EXPECT_TRUE(tree->IsChildTypeShown(folderType.Get(), StringObjectPtr(u"Folders").Get()));
  EXPECT_EQ((MenuLines{u"5200 Folders [x]", u"5201 Files", u"5230 &Open #1201"}), ShowMenu(tree, record, 5201));
  ASSERT_EQ(std::vector<UINT>{5201}, DispatchCommands(tree->Window()));
  EXPECT_TRUE(tree->IsChildTypeShown(folderType.Get(), StringObjectPtr(u"Files").Get()));
}

TEST_F(DisplayChoicesTest, ShowCommandTakesTheChoicesIntoItsSubmenu) {
  InterfacePtr<MenuItem> folder = Folder({Plain(u"&Open", 1201), Plain(u"S&how"), Plain(u"P&roperties...", 1230)});
  CUB_BrowserItem* record = TreeRootedAt(folder.Get());
  ASSERT_NE(nullptr, record);
  // Properties is the third command here: no separator before it.
  EXPECT_EQ((MenuLines{u"5230 &Open #1201", u"5231 S&how >", u"  5200 Folders [x]", u"  5201 Files [x]",
                       u"5232 P&roperties... #1230"}),
            ShowMenu(record->Browser(), record));
}

TEST_F(DisplayChoicesTest, ItemNamingAnObjectGetsNoChoices) {
  InterfacePtr<MenuItem> entry =
      Folder({Plain(u"S&how"), Plain(u"&Open", 1201)}, u"qxl://T:\\work\\app.qxl?object=w_main.win&type=Window");
  CUB_BrowserItem* record = TreeRootedAt(entry.Get());
  ASSERT_NE(nullptr, record);
  EXPECT_EQ((MenuLines{u"5230 S&how >", u"5231 &Open #1201"}), ShowMenu(record->Browser(), record));
}

TEST_F(DisplayChoicesTest, WhichChildrenGiveAChoice) {
  struct Case {
    const char* name;
    LPCWSTR parentType;
    std::vector<std::pair<LPCWSTR, LPCWSTR>> children;  // label, type
    MenuLines expected;
  };
  const Case kCases[] = {
      {"a file's own files are no choice", u"File", {{u"Files", u"Files"}, {u"Sources", u"Sources"}},
       {u"5200 Sources [x]"}},
      // Marked as the override a target node starts with says: its children's types and the target kinds.
      {"a target node offers the kinds a target can show", u"Targets", {{u"Anything", u"Anything"}},
       {u"5200 Folders", u"5201 Workspaces [x]", u"5202 Targets [x]", u"5203 Libraries [x]", u"5204 Files"}},
      {"a target node without children offers nothing", u"Targets", {}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    InterfacePtr<MenuItem> item = Item(u"file://T:\\x?type=X", u"x", c.parentType);
    for (const auto& [label, type] : c.children) item->AddChild(Group(label, type).Get());
    CUB_BrowserItem* record = TreeRootedAt(item.Get());
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(c.expected, ShowMenu(record->Browser(), record));
  }
}

TEST_F(DisplayChoicesTest, TargetOfTheOpenWorkspaceOffersLibrariesAndAssemblies) {
  MakeTree({"app.qxl"});
  ASSERT_TRUE(qxhost::WriteTargetFile({Path(u"app.qxt"), u"app", Path(u"app.qxl"), {Path(u"app.qxl")}}));
  ASSERT_TRUE(qxhost::WriteWorkspaceFile({Path(u"demo.qxw"), {Path(u"app.qxt")}, {}}));
  ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"demo.qxw")));
  InterfacePtr<MenuItem> target = Item(browsertest::FileUrl(Path(u"app.qxt"), u"Targets"), u"app", u"Targets");
  target->AddChild(Group(u"Libraries", u"Libraries").Get());
  CUB_BrowserItem* record = TreeRootedAt(target.Get());
  ASSERT_NE(nullptr, record);
  EXPECT_EQ((MenuLines{u"5200 Libraries [x]", u"5201 .NET Assemblies [x]"}), ShowMenu(record->Browser(), record));
}

TEST_F(DisplayChoicesTest, ChildThatCannotAnswerEndsTheChoices) {
  InterfacePtr<MenuItem> folder = Item(kFolderUrl, u"work", u"Folder");
  folder->AddChild(Group(u"Folders", u"Folders").Get());
  // A plain item does not answer "IsDefaultParents".
  folder->AddChild(Item(u"file://T:\\odd?type=Odd", u"odd", u"Odd").Get());
  folder->AddChild(Group(u"Files", u"Files").Get());
  CUB_BrowserItem* record = TreeRootedAt(folder.Get());
  ASSERT_NE(nullptr, record);
  EXPECT_EQ((MenuLines{u"5200 Folders [x]"}), ShowMenu(record->Browser(), record));
}

TEST_F(DisplayChoicesTest, FolderFlagSuppressesTheChoices) {
  InterfacePtr<MenuItem> folder = Folder({Plain(u"&Open", 1201)});
  folder->SetFlag(1);
  CUB_BrowserItem* record = TreeRootedAt(folder.Get());
  ASSERT_NE(nullptr, record);
  EXPECT_EQ((MenuLines{u"5230 &Open #1201"}), ShowMenu(record->Browser(), record));
}

TEST_F(DisplayChoicesTest, AtMostThirtyChoices) {
  InterfacePtr<MenuItem> folder = Item(kFolderUrl, u"work", u"Folder");
  for (int n = 0; n < 32; ++n) {
    std::u16string type = text::Format(u"Kind%d", n);
    folder->AddChild(Group(type.c_str(), type.c_str()).Get());
  }
  CUB_BrowserItem* record = TreeRootedAt(folder.Get());
  ASSERT_NE(nullptr, record);
  MenuLines lines = ShowMenu(record->Browser(), record);
  ASSERT_EQ(30u, lines.size());
  EXPECT_EQ(u"5229 Kind29 [x]", lines.back());
}

}  // namespace
}  // namespace menustest
