// map_item_updates_test.cpp - the client's map updates for the painter's items: an entry always goes to its
// library's map, workspace, target and library items are passed over, and the maps are committed together.
#include <filesystem>
#include <string>
#include <vector>

#include "command_dialog_fixture.h"
#include "framework/browser/browser.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/items/item_interfaces.h"
#include "librarypainter/view.h"
#include "fakes/counted.h"
#include "providers/library_item.h"
#include "providers/workspace_items.h"

namespace scctest {
namespace {

// An object that answers nothing but IUnknown: no services, no painter.
class Stranger final : public fakes::Counted<IUnknown> {
 public:
  HRESULT QueryInterface(REFIID riid, void** out) override {
    *out = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown)) return E_NOINTERFACE;
    *out = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
};

class MapItemUpdatesTest : public CommandDialogTest {
 protected:
  // The selected entries of the library's list view, and items of the other kinds the provider makes.
  InterfacePtr<ICollectionObject> ItemsWith(const std::vector<std::u16string>& entries) {
    ShowLibraryEntries(u"app.qxl");
    SelectEntries(entries);
    InterfacePtr<ICollectionObject> items;
    EXPECT_EQ(S_OK, ShrCollectionCreate(items.Out()));
    InterfacePtr<IEnumObjects> selection;
    EXPECT_EQ(S_OK, Painter()->GetListView()->Browser()->GetSelection(selection.Out()));
    for (IUnknown* item = nullptr; selection && selection->Next(1, &item, nullptr) == S_OK; item->Release())
      items->Append(item);
    Append(items.Get(), &FP_CreateWorkspaceItem, u"file://" + Path(u"sample\\sample.qxw"), 0);
    Append(items.Get(), nullptr, u"file://" + Path(u"sample\\app.qxt"), 1);
    InterfacePtr<IUnknown> library;
    StringObjectPtr url((u"file://" + Path(u"sample\\app.qxl") + u"?type=Library").c_str());
    EXPECT_EQ(S_OK, UB_CreateLibraryItem(m_host->Services(), url.Get(), 0, IID_IUB_ProviderItem,
                                         reinterpret_cast<void**>(library.Out())));
    items->Append(library.Get());
    return items;
  }
  void Append(ICollectionObject* items, decltype(&FP_CreateWorkspaceItem) workspace, const std::u16string& text,
              LONG flag) {
    InterfacePtr<IUnknown> item;
    StringObjectPtr url(text.c_str());
    HRESULT made = workspace ? workspace(m_host->Services(), url.Get(), flag, IID_IUB_ProviderItem,
                                         reinterpret_cast<void**>(item.Out()))
                             : FP_CreateTargetItem(m_host->Services(), url.Get(), -1, flag, IID_IUB_ProviderItem,
                                                   reinterpret_cast<void**>(item.Out()));
    EXPECT_EQ(S_OK, made) << text::ToUtf8(text);
    if (item) items->Append(item.Get());
  }
  IUnknown* ViewHost() const { return Painter()->GetActiveView()->Host(); }
  // Pumps the user-interface thread until the client runs no status refresh; false after ten seconds.
  bool WaitUntilIdle() {
    for (int i = 0; i < 5000; ++i) {
      automation::PumpMessages();
      if (m_scc->State() != kSccStateRefreshing && !m_scc->IsQueueThreadRunning()) return true;
      Sleep(2);
    }
    return false;
  }
};

TEST_F(MapItemUpdatesTest, EntriesGoToTheirLibrarysMapAndOtherKindsArePassedOver) {
  ConnectAlice();
  InterfacePtr<ICollectionObject> items = ItemsWith({u"w_main"});
  InterfacePtr<IEnumObjects> walk;
  ASSERT_EQ(S_OK, items->Enumerate(walk.Out()));
  // Flag 1 alone: the entry still goes to the library-target map of app.qxl.
  EXPECT_EQ(S_OK, m_scc->MapLookupForItem(ViewHost(), walk.Get(), 1));
  EXPECT_EQ(S_OK, m_scc->MapLookup(1));
  std::string map = HostContents("sample/app.qxg");
  EXPECT_EQ("@begin Objects\r\n w_main.srw \"app.qxl\";\r\n@end;\r\n@begin Libraries\r\n app.qxl \"\";\r\n@end;\r\n", map);
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "sample" / "sample.qxg")) << "the workspace has no map";

  // Taken out again: only its object goes.
  // The add queued a status refresh; the map file's status is known once it ran.
  ASSERT_TRUE(WaitUntilIdle());
  ASSERT_EQ(S_OK, items->Enumerate(walk.Out()));
  EXPECT_EQ(S_OK, m_scc->MapLookupForItem(ViewHost(), walk.Get(), 0));
  EXPECT_EQ(S_OK, m_scc->MapLookup(1));
  EXPECT_EQ("@begin Objects\r\n@end;\r\n@begin Libraries\r\n app.qxl \"\";\r\n@end;\r\n", HostContents("sample/app.qxg"));
}

TEST_F(MapItemUpdatesTest, AnOwnerWithoutAPainterChangesNoMap) {
  ConnectAlice();
  InterfacePtr<ICollectionObject> items = ItemsWith({u"w_main"});
  InterfacePtr<IEnumObjects> walk;
  ASSERT_EQ(S_OK, items->Enumerate(walk.Out()));
  EXPECT_EQ(E_FAIL, m_scc->MapLookupForItem(nullptr, walk.Get(), 1));
  EXPECT_EQ(E_FAIL, m_scc->MapLookupForItem(ViewHost(), nullptr, 1));
  auto* stranger = new Stranger();
  EXPECT_TRUE(FAILED(m_scc->MapLookupForItem(stranger, walk.Get(), 1)));
  stranger->Release();
  EXPECT_EQ(S_OK, m_scc->MapLookup(1));
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "sample" / "app.qxg"));
}

TEST_F(MapItemUpdatesTest, AnOwnerWhosePainterIsNotTheLibraryPainterChangesNoMap) {
  ConnectAlice();
  InterfacePtr<ICollectionObject> items = ItemsWith({u"w_main"});
  InterfacePtr<IEnumObjects> walk;
  ASSERT_EQ(S_OK, items->Enumerate(walk.Out()));
  // Over the view's services, with something else answering as the painter.
  InterfacePtr<IQX_ServiceContainer> owner;
  ASSERT_EQ(S_OK, ShrCreateServiceContainerOver(Painter()->GetActiveView()->Host(), owner.Out()));
  auto* stranger = new Stranger();
  ASSERT_EQ(S_OK, owner->RegisterService(qxlib::kPainterService, stranger));
  stranger->Release();
  EXPECT_EQ(E_NOINTERFACE, m_scc->MapLookupForItem(owner.Get(), walk.Get(), 1));
  owner->Close();
  EXPECT_EQ(S_OK, m_scc->MapLookup(1));
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "sample" / "app.qxg"));
}

}  // namespace
}  // namespace scctest
