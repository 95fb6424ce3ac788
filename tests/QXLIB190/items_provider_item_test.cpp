// items_provider_item_test.cpp - the item base: what a new item answers, its interfaces and their slots,
// references, and the folder flag with the text every item shares.
#include "items_fixture.h"

namespace itemstest {
namespace {

// The URL names an object and a type, yet a new item answers a single space for Label and Type:
// the constructor does not fill them from the URL.
constexpr char16_t kEntryUrl[] = u"qxl://T:\\libs\\app.qxl?object=w_main&type=Window";

// Calls operation n of an object by its place in the table of operations, as callers in other modules do.
template <typename Result, typename... Args>
Result CallSlot(void* object, int slot, Args... args) {
  using Function = Result (*)(void*, Args...);
  // The first pointer in an interface holds the address of its table. Each base of an item has its
  // own table, so the caller must pass the pointer of the exact interface whose slot it means.
  auto** table = *static_cast<void***>(object);
  return reinterpret_cast<Function>(table[slot])(object, args...);
}

class ProviderItemTest : public ItemsTest {};

// A value that starts as a single space succeeds, while one that was never set fails with E_FAIL.
// Callers can tell the two apart, so both kinds are listed.
TEST_F(ProviderItemTest, NewItemAnswersItsDefaults) {
  InterfacePtr<TestItem> item = MakeItem(Services(), kEntryUrl);
  struct Case {
    const char16_t* name;
    const char16_t* value;
  };
  const Case cases[] = {
      {u"URL", kEntryUrl},         {u"Label", u" "},
      {u"Paste", u" "},            {u"Type", u" "},
      {u"Version", u" "},          {u"Size", u"<E_FAIL>"},
      {u"Attributes", u"<E_FAIL>"}, {u"Modification Date", u"<E_FAIL>"},
      {u"PluginURL", u"<E_FAIL>"}, {u"ImageIndex", u"<E_FAIL>"},
      {u"StateImageIndex", u"<E_FAIL>"}, {u"url", u"<E_FAIL>"},  // names compare exactly
      {u"Comment", u"<E_FAIL>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.name));
    EXPECT_EQ(c.value, Property(item.Get(), c.name));
  }
  // Starts at -1 so that the 0 must have been written by the call.
  LONG flag = -1;
  EXPECT_EQ(S_OK, item->HasChildren(&flag));
  EXPECT_EQ(0, flag);
  EXPECT_EQ(E_INVALIDARG, item->HasChildren(nullptr));
  IEnumObjects* children = nullptr;
  EXPECT_EQ(E_FAIL, item->GetChildren(&children));
  EXPECT_EQ(E_FAIL, item->GetCommands(&children));
  EXPECT_EQ(nullptr, children);
}

// A null URL is allowed. Only the URL property fails, and the other defaults stay as they are.
TEST_F(ProviderItemTest, AnItemWithoutUrlHasNoUrlProperty) {
  InterfacePtr<TestItem> item = MakeItem(Services(), nullptr);
  EXPECT_EQ(u"<E_FAIL>", Property(item.Get(), u"URL"));
  EXPECT_EQ(u" ", Property(item.Get(), u"Label"));
}

TEST_F(ProviderItemTest, ImageIndexesAnswerOnlyWhenSet) {
  InterfacePtr<TestItem> item = MakeItem(Services(), kEntryUrl);
  // -1 stands for not set, while 0 is a valid index and must be answered.
  item->SetImages(5, 0, -1, 12);
  struct Case {
    const char16_t* name;
    HRESULT result;
    LONG value;
  };
  const Case cases[] = {{u"ImageIndex", S_OK, 5},
                        {u"SelectedImageIndex", S_OK, 0},
                        {u"ExpandedImageIndex", E_FAIL, 99},
                        {u"StateImageIndex", S_OK, 12},
                        {u"Label", E_FAIL, 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.name));
    // 99 is none of the indexes set above, so it shows whether a failing call wrote to the value.
    LONG value = 99;
    EXPECT_EQ(c.result, item->GetLongProperty(Str(c.name).Get(), &value));
    EXPECT_EQ(c.value, value);  // a failure leaves the value untouched
  }
  // Numbers come through GetProperty as decimal text, and so do a derived item's own numbers.
  EXPECT_EQ(u"5", Property(item.Get(), u"ImageIndex"));
  EXPECT_EQ(u"<E_FAIL>", Property(item.Get(), u"ExpandedImageIndex"));
  // The number is added in the derived class, so this passes only if the base's GetProperty falls
  // back on the virtual GetLongProperty and turns -7 into text.
  item->SetExtraNumber(u"Count", -7);
  EXPECT_EQ(u"-7", Property(item.Get(), u"Count"));
}

// Comparing the pointers shows that Paste hands out the label's own string object and not a copy.
// Each call returns a reference of its own, hence the two releases.
TEST_F(ProviderItemTest, PasteIsTheLabelObjectItself) {
  InterfacePtr<TestItem> item = MakeItem(Services(), kEntryUrl);
  item->SetLabel(u"w_main");
  IStringObject* label = nullptr;
  IStringObject* paste = nullptr;
  ASSERT_EQ(S_OK, item->GetProperty(Str(u"Label").Get(), &label));
  ASSERT_EQ(S_OK, item->GetProperty(Str(u"Paste").Get(), &paste));
  EXPECT_EQ(label, paste);
  EXPECT_EQ(u"w_main", TextOf(paste));
  label->Release();
  paste->Release();
}

// The label is read again at the end, because a setter that returned E_NOTIMPL but still changed
// the item would otherwise go unnoticed.
TEST_F(ProviderItemTest, SettersAndIdleAreNotImplemented) {
  InterfacePtr<TestItem> item = MakeItem(Services(), kEntryUrl);
  EXPECT_EQ(E_NOTIMPL, item->SetProperty(Str(u"Label").Get(), Str(u"x").Get()));
  EXPECT_EQ(E_NOTIMPL, item->SetLongProperty(Str(u"ImageIndex").Get(), 3));
  EXPECT_EQ(E_NOTIMPL, item->Reserved5(nullptr));
  EXPECT_EQ(E_NOTIMPL, item->Reserved10(nullptr, nullptr));
  EXPECT_EQ(E_NOTIMPL, item->OnIdle());
  EXPECT_EQ(u" ", Property(item.Get(), u"Label"));
}

TEST_F(ProviderItemTest, QueryInterfaceAnswersItemPropertiesAndFolderFlagOnly) {
  InterfacePtr<TestItem> item = MakeItem(Services(), kEntryUrl);
  struct Case {
    const char* name;
    const IID* id;
    void* expected;
  };
  // IUnknown must answer this same pointer, since COM compares IUnknown pointers to tell whether
  // two interfaces belong to one object.
  IUB_ProviderItem* primary = item.Get();
  const Case cases[] = {
      {"IUnknown", &IID_IUnknown, primary},
      {"IUB_ProviderItem", &IID_IUB_ProviderItem, primary},
      {"IQX_PropertySet", &IID_IQX_PropertySet, static_cast<IQX_PropertySet*>(item.Get())},
      {"IQxFolderQuilletExt", &IID_IQxFolderQuilletExt, static_cast<IQxFolderQuilletExt*>(item.Get())},
      {"IQX_IdleRequest (a base, not answered)", &IID_IQX_IdleRequest, nullptr},
      {"IQX_Action", &IID_IQX_Action, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew for each case, so that a success must add exactly one reference and a failure
    // none.
    ULONG before = RefsOf(primary);
    // A non-null start value shows that a refused interface also clears the out pointer.
    void* out = reinterpret_cast<void*>(1);
    HRESULT result = item->QueryInterface(*c.id, &out);
    EXPECT_EQ(c.expected, out);
    EXPECT_EQ(c.expected ? S_OK : E_NOINTERFACE, result);
    EXPECT_EQ(before + (c.expected ? 1 : 0), RefsOf(primary));
    // Released through the returned pointer itself, so the Release in each interface's own table
    // is tried as well.
    if (out) static_cast<IUnknown*>(out)->Release();
  }
  // Every interface's first three operations reach the one count.
  IQX_PropertySet* properties = item.Get();
  IUnknown* back = nullptr;
  ASSERT_EQ(S_OK, properties->QueryInterface(IID_IUB_ProviderItem, reinterpret_cast<void**>(&back)));
  EXPECT_EQ(primary, back);
  back->Release();
  IQxFolderQuilletExt* folder = item.Get();
  // Read through the primary interface and then changed through the folder interface. The results
  // match only if both work on one shared count.
  ULONG count = RefsOf(primary);
  EXPECT_EQ(count + 1, folder->AddRef());
  EXPECT_EQ(count, folder->Release());
}

// Other modules call these operations by position, so a method that is moved or inserted in an
// interface breaks them without a compile error. Slots 0 to 2 belong to IUnknown and the
// interface's own operations begin at 3.
TEST_F(ProviderItemTest, OperationsSitInTheirSlots) {
  InterfacePtr<TestItem> item = MakeItem(Services(), kEntryUrl);
  item->SetHasChildren(1);
  item->SetImages(4, -1, -1, -1);
  IUB_ProviderItem* primary = item.Get();
  LONG flag = 0;
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(primary, 5, &flag));
  EXPECT_EQ(1, flag);
  IEnumObjects* none = nullptr;
  EXPECT_EQ(E_FAIL, CallSlot<HRESULT>(primary, 3, &none));
  EXPECT_EQ(E_FAIL, CallSlot<HRESULT>(primary, 4, &none));

  IQX_PropertySet* properties = item.Get();
  IStringObject* value = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(properties, 3, Str(u"URL").Get(), &value));
  EXPECT_EQ(kEntryUrl, TextOf(value));
  value->Release();
  LONG image = 0;
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(properties, 7, Str(u"ImageIndex").Get(), &image));
  EXPECT_EQ(4, image);
  // LONG and BYTE are spelled out because CallSlot builds the function type from the argument
  // types. A plain 1 would be passed as an int.
  EXPECT_EQ(E_NOTIMPL, CallSlot<HRESULT>(properties, 8, Str(u"ImageIndex").Get(), LONG{1}));

  IQxFolderQuilletExt* folder = item.Get();
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(folder, 3, BYTE{7}));
  BYTE read = 0;
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(folder, 4, &read));
  EXPECT_EQ(7, read);

  // Slot 7 makes the parent node; slot 2 at the last reference destroys through slot 6.
  IUB_ProviderItem* parent = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(primary, 7, &parent));
  ASSERT_NE(nullptr, parent);
  // Taken after the parent exists, so releasing the parent's only reference must lower it by
  // exactly one.
  LONG live = CUB_ProviderItem::LiveItemCount();
  EXPECT_EQ(0u, CallSlot<ULONG>(parent, 2));
  EXPECT_EQ(live - 1, CUB_ProviderItem::LiveItemCount());
}

// A new item starts with one reference, so AddRef returns 2. The pointer is kept raw because the
// returned counts are checked, and it is dead once Release has returned 0.
TEST_F(ProviderItemTest, LastReleaseDestroysAndCountsLiveItems) {
  LONG before = CUB_ProviderItem::LiveItemCount();
  TestItem* item = new TestItem(Services(), Str(kEntryUrl).Get());
  EXPECT_EQ(before + 1, CUB_ProviderItem::LiveItemCount());
  EXPECT_EQ(2u, item->AddRef());
  EXPECT_EQ(1u, item->Release());
  EXPECT_EQ(before + 1, CUB_ProviderItem::LiveItemCount());
  EXPECT_EQ(0u, item->Release());
  EXPECT_EQ(before, CUB_ProviderItem::LiveItemCount());
}

// The item shares the caller's URL object instead of copying it, and it keeps the container alive.
// Leaving the inner block destroys the item, and both counts must fall back to their start values.
TEST_F(ProviderItemTest, ItemHoldsItsContainerAndUrl) {
  InterfacePtr<IStringObject> url = Str(kEntryUrl);
  ULONG urlBefore = RefsOf(url.Get());
  ULONG servicesBefore = RefsOf(Services());
  {
    InterfacePtr<TestItem> item = InterfacePtr<TestItem>::Adopt(new TestItem(Services(), url.Get()));
    EXPECT_EQ(urlBefore + 1, RefsOf(url.Get()));
    EXPECT_EQ(servicesBefore + 1, RefsOf(Services()));
  }
  EXPECT_EQ(urlBefore, RefsOf(url.Get()));
  EXPECT_EQ(servicesBefore, RefsOf(Services()));
}

TEST_F(ProviderItemTest, FolderFlagIsPerItemAndFolderTextIsShared) {
  InterfacePtr<TestItem> first = MakeItem(Services(), kEntryUrl);
  InterfacePtr<TestItem> second = MakeItem(Services(), kEntryUrl);
  // Starts at 9 so that the default of 0 must come from the call.
  BYTE flag = 9;
  EXPECT_EQ(S_OK, first->GetFlag(&flag));
  EXPECT_EQ(0, flag);
  first->SetFlag(1);
  second->GetFlag(&flag);
  EXPECT_EQ(0, flag);
  first->GetFlag(&flag);
  EXPECT_EQ(1, flag);

  // A writable array and not a literal, because the test changes it after the call.
  WCHAR text[] = u"T:\\solution\\app";
  ASSERT_EQ(S_OK, first->SetFolderPath(text));
  text[0] = u'X';  // a copy was kept
  LPCWSTR shared = nullptr;
  ASSERT_EQ(S_OK, second->GetFolderPath(&shared));
  EXPECT_EQ(std::u16string(u"T:\\solution\\app"), shared);
  // Null resets the shared text to an empty string. The pointer is fetched again through the other
  // item, which also shows that the reset reaches every item. It leaves no folder text behind for
  // later tests.
  ASSERT_EQ(S_OK, second->SetFolderPath(nullptr));
  first->GetFolderPath(&shared);
  EXPECT_EQ(std::u16string(), shared);
}

TEST_F(ProviderItemTest, ObjectAndExpansionBases) {
  InterfacePtr<TestItem> object = MakeItem(Services(), kEntryUrl);
  EXPECT_EQ(0, object->GetObjectData());
  // The object base does not know this name, so it fails here, whereas the expansion base answers
  // it with 0 or 1.
  EXPECT_EQ(u"<E_FAIL>", Property(object.Get(), u"IsDefaultParents"));

  struct Case {
    const char16_t* type;
    LONG expected;
  };
  // The answer depends on a caret in the type and not on the word: "^Parents" and "Folders^" give
  // 1, while "Parents" gives 0. An empty type is a valid 0.
  const Case cases[] = {{u"^Parents", 1}, {u" ", 0}, {u"Parents", 0}, {u"Folders^", 1}, {u"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.type));
    InterfacePtr<TestExpansion> node = MakeItem<TestExpansion>(Services(), kEntryUrl);
    node->SetType(c.type);
    LONG value = -1;
    // The call succeeds for 0 too, so callers must read the value and not just the result.
    EXPECT_EQ(S_OK, node->GetLongProperty(Str(u"IsDefaultParents").Get(), &value));
    EXPECT_EQ(c.expected, value);
  }
  // The expansion base passes other names to the item base.
  InterfacePtr<TestExpansion> node = MakeItem<TestExpansion>(Services(), kEntryUrl);
  node->SetImages(2, -1, -1, -1);
  EXPECT_EQ(u"2", Property(node.Get(), u"ImageIndex"));
  // No type was set on this node, so it still has the default single space, which contains no
  // caret and gives 0.
  EXPECT_EQ(u"0", Property(node.Get(), u"IsDefaultParents"));
}

}  // namespace
}  // namespace itemstest
