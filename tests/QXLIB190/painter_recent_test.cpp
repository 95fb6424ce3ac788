// painter_recent_test.cpp - Most Recent Object (1640): the head of the IDE's list of recent objects, kept in
// its settings, shown in the list view and in the single tree view of the single-view mode.
#include <ide_settings.h>
#include <qxhost/workspace_files.h>

#include <filesystem>
#include <fstream>

#include "librarypainter/view.h"
#include "librarypainter/view_support.h"
#include "painter_fixture.h"

namespace paintertest {
namespace {

class PainterRecentTest : public PainterTest {
 protected:
  // The IDE's list: the names in order, each value a description; the first is the most recent.
  void RememberObjects(const std::vector<std::pair<std::u16string, std::u16string>>& objects) const {
    std::u16string names;
    for (const auto& [name, description] : objects) {
      names += (names.empty() ? u"" : u";") + name;
      ASSERT_TRUE(SysWriteProfileString(m_context, u"MRUList", name.c_str(), description.c_str()));
    }
    ASSERT_TRUE(SysWriteProfileString(m_context, u"MRUList", u"MRUList", names.c_str()));
  }
  // The IDE names an object's kind as its items name their type.
  std::u16string Described(const std::u16string& entry, bool withTarget = true,
                           const std::u16string& library = u"sample\\app.qxl") const {
    return u"file://?entry=" + entry + u"&service=Window&path=" + Path(library) +
           (withTarget ? u"&target=" + Path(u"sample\\app.qxt") : u"");
  }
  static std::u16string Shown(CPL_View* view, bool root) {
    InterfacePtr<IUB_ProviderItem> item;
    if (root ? FAILED(view->Browser()->GetRootItem(item.Out())) : FAILED(view->GetFirstSelectedItem(item.Out())))
      return u"<none>";
    std::u16string label;
    qxlib::ReadItemText(item.Get(), u"Label", label);
    return label;
  }
};

TEST_F(PainterRecentTest, TheListOpensTheLibraryOfTheMostRecentObjectAndSelectsIt) {
  StartHost();
  struct Case {
    const char* name;
    std::vector<std::pair<std::u16string, std::u16string>> objects;
    std::u16string root;      // of the list afterwards; empty: as it was
    std::u16string selected;  // in the list afterwards; empty: as it was
  };
  const Case kCases[] = {
      {"the first of two",
       {{u"a", Described(u"w_orders")}, {u"b", Described(u"w_main")}},
       u"app.qxl (" + Path(u"sample") + u")",
       u"w_orders"},
      {"nothing kept", {}, u"", u""},
      {"a description without its target", {{u"a", Described(u"w_main", false)}}, u"", u""},
      // Not shown as libraries: the list's saved state would reload them as folders.
      {"a file not named as a library", {{u"a", Described(u"w_main", true, u"sample\\app.@xl")}}, u"", u""},
      {"a name that only ends in the letters", {{u"a", Described(u"w_main", true, u"sample\\app.TTTqxl")}}, u"", u""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RememberObjects(c.objects);
    OpenPainter();
    CPL_View* list = Painter()->GetListView();
    ASSERT_EQ(list, Painter()->GetActiveView());
    const std::u16string root = Shown(list, true);
    const std::u16string selected = Shown(list, false);
    Command(1640);
    EXPECT_EQ(c.root.empty() ? root : c.root, Shown(list, true));
    EXPECT_EQ(c.selected.empty() ? selected : c.selected, Shown(list, false));
    ClosePainter();
  }
}

TEST_F(PainterRecentTest, TheSingleTreeViewOpensAtTheMostRecentObject) {
  StartHost();
  RememberObjects({{u"a", Described(u"w_orders")}});
  // The painter runs the command itself as it opens.
  ASSERT_NE(nullptr, OpenPainter(qxlib::kSingleViewMode));
  EXPECT_EQ(u"w_orders", Shown(Painter()->GetTreeView(), false));
}

TEST_F(PainterRecentTest, AFileOfATargetWithoutLibraryListOpensTheTargetInTheListAndIsSelected) {
  std::filesystem::create_directories(HostPath() / "app");
  std::ofstream(HostPath() / "app" / "notes.txt") << "notes\n";
  qxhost::TargetDefinition bound{Path(u"sample\\bound.qxt"), u"bound", u"", {}, {}, 0, Path(u"app")};
  ASSERT_TRUE(qxhost::WriteTargetFile(bound));
  qxhost::WorkspaceDefinition workspace{Path(u"sample\\two.qxw"), {Path(u"sample\\app.qxt"), bound.path}, {}};
  ASSERT_TRUE(qxhost::WriteWorkspaceFile(workspace));
  StartHost(kContextWorkspace, false);
  ASSERT_EQ(u"", m_host->OpenWorkspace(workspace.path));
  RememberObjects({{u"a", u"file://?entry=notes.txt&service=File&path=" + Path(u"app\\notes.txt") +
                              u"&target=" + bound.path}});
  OpenPainter();
  CPL_View* list = Painter()->GetListView();
  ASSERT_EQ(list, Painter()->GetActiveView());
  Command(1640);
  // The target item, made from the stored target, is labelled with its path; it lists its folder's file.
  EXPECT_EQ(bound.path, Shown(list, true));
  const int row = automation::FindListRow(ListControl(), u"notes.txt");
  ASSERT_GE(row, 0) << automation::RenderUtf8(ListControl());
  // The file is asked for as type "file"; the target lists it as "File".
  EXPECT_NE(0u, SendMessageW(ListControl(), LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED)
      << "the file is selected";
}

}  // namespace
}  // namespace paintertest
