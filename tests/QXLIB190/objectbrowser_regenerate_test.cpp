// Regenerate of a branch of the object Browser's left pane on the sample workspace: what cannot be regenerated
// goes to the compiler's list by number, menus whose ancestors lost items ask first, and what is regenerated is
// read back from its library.
#include <algorithm>

#include "objectbrowser_fixture.h"

namespace {

using namespace qxlib::browser;
using namespace obtest;

int RegenerateCount(const std::vector<LONG>& numbers, LONG number) {
  return static_cast<int>(std::count(numbers.begin(), numbers.end(), number));
}

std::vector<std::u16string> RegenerateInstanceVariables(void* vm, DWORD classId) {
  LONG count = 0;
  VmVariableRecord* records = VmListInstanceVariables(vm, classId, &count);
  std::vector<std::u16string> names;
  for (LONG i = 0; i < count; ++i) names.push_back(records[i].name);
  VmFree(vm, records);
  return names;
}

class BrowserRegenerateTest : public ObjectBrowserTest {
 protected:
  // Selects the class in the hierarchy view of its tab and regenerates the branch as the left pane's menu does.
  void RegenerateBranch(int tab, std::u16string_view root) {
    SelectTab(tab);
    if (!SendMessageW(Left(), MTM_GETMENUSTATE, 20055, MF_CHECKED)) PaneCommand(Left(), 20055);
    SelectLeft(root);
    PaneCommand(Left(), 20059);
  }
  std::u16string SourceOf(const std::u16string& library, const std::u16string& entry) {
    HLIBRARY handle = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READ, 0);
    std::u16string text;
    ShrEntryHeader header{};
    if (handle && ShrEntryReadInfo(handle, entry.c_str(), &header) == 0 &&
        ShrEntryOpen(handle, entry.c_str(), SHR_ENTRY_READ, nullptr) == 0) {
      text.resize(header.size / sizeof(char16_t));
      ShrEntryRead(handle, text.data(), header.size & ~1u);
      ShrEntryClose(handle);
    }
    ShrLibraryClose(handle);
    return text;
  }
  const std::u16string m_app = Path(u"sample\\app.qxl");
};

TEST_F(BrowserRegenerateTest, AnObjectOpenInAPainterIsLeftAndTheRestIsReadBack) {
  Open();
  SelectTab(2);
  SelectLeft(u"w_main");
  PL_SetBrowserLeftFocus(Left());
  SendMessageW(Dialog(), WM_COMMAND, 10049, 0);  // opens w_main in its painter
  std::vector<qxhost::IdeHost::OpenedEntry> opened = m_host->TakeOpenedEntries();
  ASSERT_EQ(1u, opened.size());
  // The descendant's source changed since it was compiled.
  ASSERT_TRUE(PutSourceOnly(m_app, u"w_orders.srw",
                            SourceLines({u"global type w_orders from w_main", u"end type", u"",
                                         u"type variables", u"long il_added", u"end variables"})));
  RegenerateBranch(2, u"w_main");
  std::vector<LONG> numbers = CompilerNumbers();
  EXPECT_EQ(1, RegenerateCount(numbers, 767));
  EXPECT_EQ(0, RegenerateCount(numbers, 765));
  EXPECT_EQ(0, RegenerateCount(numbers, 766));
  std::vector<std::u16string> variables = RegenerateInstanceVariables(Vm(), ClassOf(u"w_orders"));
  EXPECT_NE(variables.end(), std::find(variables.begin(), variables.end(), u"il_added"));
  qxsys::RemoveOpenPainter(opened[0].libraryPath + u"\\w_main.win");
}

TEST_F(BrowserRegenerateTest, AnObjectOfALibraryOutsideTheListIsLeft) {
  Open();
  SelectTab(6);
  ASSERT_EQ(1, Count(RootLines(Left()), u"x_service"));
  // The target's list lost the shared library after the Browser listed the proxy found there.
  const std::u16string app = m_app;
  LPCWSTR list[] = {app.c_str()};
  ASSERT_EQ(1, VmSetSessionLibraryList(Vm(), list, 1, 0));
  SelectLeft(u"x_service");
  PaneCommand(Left(), 20059);
  std::vector<LONG> numbers = CompilerNumbers();
  EXPECT_EQ(1, RegenerateCount(numbers, 766));
  EXPECT_EQ(0, RegenerateCount(numbers, 765));
}

TEST_F(BrowserRegenerateTest, MenusWhoseAncestorLostItemsAskFirst) {
  // m_extra inherits m_orders' File item, which m_orders inherits from m_main; m_main's source drops it.
  ASSERT_TRUE(PutObject(m_app, u"m_extra.srm",
                        SourceLines({u"global type m_extra from m_orders", u"m_file m_file", u"end type",
                                     u"type m_file from m_orders`m_file within m_extra", u"end type"})));
  ASSERT_TRUE(PutSourceOnly(m_app, u"m_main.srm",
                            SourceLines({u"global type m_main from menu", u"m_edit m_edit", u"end type",
                                         u"type m_edit from menu within m_main", u"end type"})));
  struct Case {
    const char* name;
    int answer;              // to the first question, on m_orders
    std::u16string second;   // the second message's text
    bool itemRemoved;        // from m_orders' source
  };
  // In this order: after Cancel m_orders is still compiled with the item, so m_extra cannot be put right.
  const Case kCases[] = {
      {"Cancel: m_orders stays, so m_extra cannot be put right", IDCANCEL, u"inconsistencies in the inheritance",
       false},
      {"OK: the orphaned items go, and m_extra's in turn", IDOK, u"backup copy of  m_extra", true},
  };
  const std::u16string orders = SourceOf(m_app, u"m_orders.srm"), extra = SourceOf(m_app, u"m_extra.srm");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(PutSourceOnly(m_app, u"m_orders.srm", orders));
    ASSERT_TRUE(PutSourceOnly(m_app, u"m_extra.srm", extra));
    m_guard.OnMessageBox(u"backup copy of  m_orders", c.answer);
    m_guard.OnMessageBox(c.second, IDOK);
    Open();
    RegenerateBranch(3, u"m_main");
    bool holdsItem = SourceOf(m_app, u"m_orders.srm").find(u"m_main`m_file") != std::u16string::npos;
    EXPECT_EQ(!c.itemRemoved, holdsItem);
    // A menu left unimported after a question is no failed regeneration.
    EXPECT_EQ(0, RegenerateCount(CompilerNumbers(), 765));
    SendMessageW(Dialog(), WM_CLOSE, 0, 0);
    automation::PumpMessages();
  }
  std::vector<std::string> seen = m_guard.Seen();
  EXPECT_EQ(4u, seen.size());
}

}  // namespace
