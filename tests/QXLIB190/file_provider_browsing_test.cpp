// file_provider_browsing_test.cpp - a person browsing in the list from the computer down to a library's
// entries, with the providers the host configures for "file" and "qxl" URLs (the module's own, loaded by
// name) and the rows the list shows at each step.
#include <algorithm>

#include "framework/providers/provider_manager.h"
#include "list_fixture.h"

namespace listtest {
namespace {

class FileBrowsingTest : public ListTest {
 protected:
  InterfacePtr<IUB_ProviderItem> ItemOf(const std::u16string& url) {
    InterfacePtr<IUB_ProviderManager> manager;
    Services()->QueryService(IID_IUB_ProviderManager, reinterpret_cast<void**>(manager.Out()));
    if (!manager)
      PL_CreateProviderManager(Services(), IID_IUB_ProviderManager, reinterpret_cast<void**>(manager.Out()));
    InterfacePtr<IUB_ProviderItem> item;
    if (manager) manager->CreateItem(StringObjectPtr(url.c_str()).Get(), item.Out());
    return item;
  }
  bool Shows(const std::u16string& label) { return RowOf(label) >= 0; }
  // A double click on the row of the label, then what the painter's view does with it: the double-clicked
  // (and so selected) item becomes the list's root.
  void Open(const std::u16string& label) {
    int row = RowOf(label);
    ASSERT_GE(row, 0) << text::ToUtf8(label);
    ASSERT_TRUE(automation::DoubleClickListRow(List(), row));
    InterfacePtr<IEnumObjects> selection;
    ASSERT_EQ(S_OK, Browser()->GetSelection(selection.Out()));
    InterfacePtr<IUnknown> first;
    ASSERT_EQ(S_OK, selection->Next(1, first.Out(), nullptr));
    InterfacePtr<IUB_ProviderItem> item;
    ASSERT_EQ(S_OK, first->QueryInterface(IID_IUB_ProviderItem, reinterpret_cast<void**>(item.Out())));
    ASSERT_EQ(S_OK, Browser()->OpenRoot(item.Get()));
  }
};

TEST_F(FileBrowsingTest, FromTheComputerDownToALibrarysEntries) {
  MakeFile("apps/readme.txt", "read me");
  std::filesystem::create_directories(HostPath() / "apps" / "old");
  const std::u16string library = Path(u"apps\\sales.qxl");
  ASSERT_EQ(0, ShrLibraryCreate(nullptr, library.c_str(), u"sales"));
  HLIBRARY handle = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READWRITE, 0);
  for (const char16_t* entry : {u"w_orders.srw", u"w_orders.win"}) {
    ASSERT_EQ(0, ShrEntryOpen(handle, entry, SHR_ENTRY_WRITE, u"orders"));
    ShrEntryWrite(handle, "x", 1);
    ShrEntryClose(handle);
  }
  ShrLibraryClose(handle);

  MakeBrowser();
  auto computer = ItemOf(u"file://?type=Computer");
  ASSERT_TRUE(computer) << "the host's file provider makes the computer";
  ASSERT_EQ(S_OK, Browser()->OpenRoot(computer.Get()));
  EXPECT_TRUE(Shows(u"Local Disk (T:)")) << text::ToUtf8(automation::Render(List()));
  Open(u"Local Disk (T:)");
  EXPECT_TRUE(Shows(u"apps")) << text::ToUtf8(automation::Render(List()));
  Open(u"apps");
  const std::vector<std::u16string> rows = Column();
  for (const char16_t* label : {u"old", u"readme.txt", u"sales.qxl"})
    EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), label)) << text::ToUtf8(label);
  Open(u"sales.qxl");
  EXPECT_TRUE(Shows(u"w_orders")) << text::ToUtf8(automation::Render(List()));
}

}  // namespace
}  // namespace listtest
