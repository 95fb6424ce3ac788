// items_default_images_test.cpp - the first item of the process registers the closed and open folder
// images once; later items reuse them, and an image list that knows them already is not added to.
#include <cstring>

#include "fakes/counted.h"
#include "framework/utilities/service_query.h"
#include "items_fixture.h"

namespace itemstest {
namespace {

// {21069223-B9E2-11D1-A49D-080009DCA9DB}
constexpr GUID kFolderKey = {0x21069223, 0xB9E2, 0x11D1, {0xA4, 0x9D, 0x08, 0x00, 0x09, 0xDC, 0xA9, 0xDB}};

// Counts what items ask of the image list; the index of each added icon follows the ones before it.
class CountingImageList final : public fakes::Counted<IQX_ImageListService> {
 public:
  // Answers only for its own interface and IUnknown. Any other id leaves null in the out pointer,
  // so a caller never sees a stale value after E_NOINTERFACE.
  HRESULT QueryInterface(REFIID riid, void** out) override {
    *out = IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IQX_ImageListService) ? this : nullptr;
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  HRESULT AddIcon(HICON icon, LONG* index) override {
    // A missing icon fails before the counter moves, so iconsAdded counts only icons that were
    // given an index.
    if (!icon) return E_INVALIDARG;
    *index = firstIndex + iconsAdded++;
    return S_OK;
  }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT AddBitmap(HBITMAP, LONG, LONG, COLORREF, LONG*) override { return E_NOTIMPL; }
  HRESULT GetSmallImageList(void**) override { return E_NOTIMPL; }
  HRESULT Reserved7() override { return E_NOTIMPL; }
  HRESULT Reserved8() override { return E_NOTIMPL; }
  HRESULT FindKey(const BYTE* key, LONG* index) override {
    // Counted before the key is checked, so failed lookups are included in the total.
    ++lookups;
    if (knownIndex < 0 || std::memcmp(key, &kFolderKey, sizeof(GUID)) != 0) return E_FAIL;
    *index = knownIndex;
    return S_OK;
  }
  HRESULT RegisterKey(const BYTE* key, LONG index) override {
    if (std::memcmp(key, &kFolderKey, sizeof(GUID)) != 0) return E_INVALIDARG;
    ++keysRegistered;
    // From here on FindKey answers this index, which is how a key registered by one item is found
    // by a later one.
    knownIndex = index;
    return S_OK;
  }

  // Starts above zero so that an index left at 0 cannot pass for one from this list. The first two
  // icons get 10 and 11.
  LONG firstIndex = 10;
  // Negative means that no key is known. A test may set it before making an item to play a list
  // that is already filled.
  LONG knownIndex = -1;
  int iconsAdded = 0;
  int keysRegistered = 0;
  int lookups = 0;
};

class DefaultImagesTest : public ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    // The cases need their item to be the first live one, because only that one asks the image
    // list. A leftover item would spoil the counters.
    ASSERT_EQ(0, CUB_ProviderItem::LiveItemCount());
    ASSERT_EQ(S_OK, ShrCreateServiceContainer(m_services.Out()));
    // The fixture keeps the reference from new until TearDown, so the counters stay readable
    // whatever the container does with its own.
    m_images = new CountingImageList();
    ASSERT_EQ(S_OK, m_services->RegisterService(IID_IQX_ImageListService, m_images));
  }
  void TearDown() override {
    m_images->Release();
    m_services->Close();
    m_services.Reset();
    ItemsTest::TearDown();
  }

  InterfacePtr<IQX_ServiceContainer> m_services;
  CountingImageList* m_images = nullptr;
};

// The lookup fails, two icons are added as 10 and 11, and the key is registered with the first of
// them. While that item lives, two more items, one of them an expansion item, cause no further
// lookup.
TEST_F(DefaultImagesTest, FirstItemAddsBothIconsAndRegistersTheKeyOnce) {
  InterfacePtr<TestItem> first = MakeItem(m_services.Get(), u"file://?type=Computer");
  EXPECT_EQ(2, m_images->iconsAdded);
  EXPECT_EQ(1, m_images->keysRegistered);
  EXPECT_EQ(10, m_images->knownIndex);
  EXPECT_EQ(10, CUB_ProviderItem::DefaultImageIndex(0));
  EXPECT_EQ(11, CUB_ProviderItem::DefaultImageIndex(1));

  InterfacePtr<TestItem> second = MakeItem(m_services.Get(), u"file://?type=Computer");
  InterfacePtr<TestExpansion> third = MakeItem<TestExpansion>(m_services.Get(), u"file://?type=Computer");
  EXPECT_EQ(2, m_images->iconsAdded);
  EXPECT_EQ(1, m_images->keysRegistered);
  EXPECT_EQ(1, m_images->lookups);
}

// Only the closed image's index is stored under the key. The open one is taken to follow it, so 40
// gives 40 and 41.
TEST_F(DefaultImagesTest, AnImageListThatKnowsTheKeyIsReused) {
  m_images->knownIndex = 40;
  InterfacePtr<TestItem> item = MakeItem(m_services.Get(), u"file://?type=Computer");
  EXPECT_EQ(0, m_images->iconsAdded);
  EXPECT_EQ(0, m_images->keysRegistered);
  EXPECT_EQ(40, CUB_ProviderItem::DefaultImageIndex(0));
  EXPECT_EQ(41, CUB_ProviderItem::DefaultImageIndex(1));
}

// The temporary item dies at the end of its statement, which brings the live count to 0. The next
// item is then a first one again, and it finds index 10 by key instead of adding two more icons.
TEST_F(DefaultImagesTest, ItemsComingBackAfterAllWereGoneFindTheImagesByKey) {
  MakeItem(m_services.Get(), u"file://?type=Computer");  // made and released at once
  ASSERT_EQ(0, CUB_ProviderItem::LiveItemCount());
  InterfacePtr<TestItem> again = MakeItem(m_services.Get(), u"file://?type=Computer");
  EXPECT_EQ(2, m_images->iconsAdded);
  EXPECT_EQ(1, m_images->keysRegistered);
  EXPECT_EQ(10, CUB_ProviderItem::DefaultImageIndex(0));
}

class HostImagesTest : public ItemsTest {};

// Runs against the host's own list, where the starting index is not known, so the expected values
// come from the lookup. The first FindKey must fail, which needs a fresh host for each test.
TEST_F(HostImagesTest, TheHostsImageListKnowsTheFolderImagesAfterTheFirstItem) {
  InterfacePtr<IQX_ImageListService> images =
      qxlib::QueryServiceAs<IQX_ImageListService>(Services(), IID_IQX_ImageListService);
  ASSERT_TRUE(images);
  LONG index = -1;
  EXPECT_EQ(E_FAIL, images->FindKey(reinterpret_cast<const BYTE*>(&kFolderKey), &index));
  InterfacePtr<TestItem> item = MakeItem(Services(), u"file://?type=Computer");
  ASSERT_EQ(S_OK, images->FindKey(reinterpret_cast<const BYTE*>(&kFolderKey), &index));
  EXPECT_EQ(index, CUB_ProviderItem::DefaultImageIndex(0));
  EXPECT_EQ(index + 1, CUB_ProviderItem::DefaultImageIndex(1));
}

// The images are optional: with no service to ask, the item is still made and answers its URL.
TEST_F(HostImagesTest, AContainerWithoutImageListStillMakesItems) {
  InterfacePtr<IQX_ServiceContainer> bare;
  ASSERT_EQ(S_OK, ShrCreateServiceContainer(bare.Out()));
  InterfacePtr<TestItem> item = MakeItem(bare.Get(), u"file://?type=Computer");
  EXPECT_EQ(u"file://?type=Computer", Property(item.Get(), u"URL"));
}

}  // namespace
}  // namespace itemstest
