// painter_recent_editions_test.cpp - Most Recent Object (1640) in the editions without workspaces: the IDE's
// settings of that edition, descriptions without a target, and the edition's kinds ("report") as the items
// name them.
#include <qxsys190.h>

#include "librarypainter/view.h"
#include "librarypainter/view_support.h"
#include "painter_fixture.h"

namespace paintertest {
namespace {

class PainterRecentEditionsTest : public PainterTest {
 protected:
  // The edition's list of recent objects holds one object, described as the IDE describes it.
  void RememberOnly(const std::u16string& description) const {
    ASSERT_TRUE(SysWriteProfileString(m_context, u"MRUList", u"first", description.c_str()));
    ASSERT_TRUE(SysWriteProfileString(m_context, u"MRUList", u"MRUList", u"first"));
  }
  static std::u16string ShownLabel(CPL_View* view, bool root) {
    InterfacePtr<IUB_ProviderItem> item;
    if (root ? FAILED(view->Browser()->GetRootItem(item.Out())) : FAILED(view->GetFirstSelectedItem(item.Out())))
      return u"<none>";
    std::u16string label;
    qxlib::ReadItemText(item.Get(), u"Label", label);
    return label;
  }
};

TEST_F(PainterRecentEditionsTest, AReportOfAnEditionWithoutWorkspacesIsSelectedAsAGridlet) {
  StartHost(kContextReducedA | kContextWindowsPipelines, false);
  struct Case {
    const char* name;
    std::u16string description;
    std::u16string root, selected;  // of the list afterwards; empty: as it was
  };
  const std::u16string shared = Path(u"sample\\shared.qxl");
  const Case kCases[] = {
      {"a report, with no target", u"file://?entry=d_orders&service=report&path=" + shared,
       u"shared.qxl (" + Path(u"sample") + u")", u"d_orders"},
      {"a description without its entry", u"file://?service=report&path=" + shared, u"", u""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RememberOnly(c.description);
    ASSERT_NE(nullptr, OpenPainter());
    CPL_View* list = Painter()->GetListView();
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(list, Painter()->GetActiveView());
    const std::u16string root = ShownLabel(list, true);
    const std::u16string selected = ShownLabel(list, false);
    Command(1640);
    EXPECT_EQ(c.root.empty() ? root : c.root, ShownLabel(list, true));
    EXPECT_EQ(c.selected.empty() ? selected : c.selected, ShownLabel(list, false));
    ClosePainter();
  }
}

}  // namespace
}  // namespace paintertest
