// browser_item_test.cpp - records of shown items: registration with their browser, the item's parent node,
// URL comparison; and the record table under them.
#include "browser_fixture.h"
#include "list_test_provider.h"
#include "providers/library_provider.h"

namespace browsertest {
namespace {

class BrowserItemTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    MakeTree({"apps/demo/", "apps/notes.txt"});
    m_tree = NewTree();
  }
  CUB_TreeBrowser* m_tree = nullptr;
};

TEST_F(BrowserItemTest, ARecordRegistersItsItemForItsLifetime) {
  InterfacePtr<IUB_ProviderItem> notes = ItemAt(m_tree, FileOnDrive(u"apps\\notes.txt"));
  ULONG before = RefsOf(notes.Get());
  LONG records = CUB_BrowserItem::LiveCount();
  StringObjectPtr url = Str(FileOnDrive(u"apps\\notes.txt"));

  CUB_BrowserItem* record = m_tree->NewRecord(notes.Get());
  EXPECT_EQ(records + 1, CUB_BrowserItem::LiveCount());
  EXPECT_EQ(record, m_tree->RecordOf(notes.Get()));
  EXPECT_EQ(notes.Get(), m_tree->FindItemByURL(url.Get()));
  EXPECT_EQ(m_tree, record->Browser());
  EXPECT_GT(RefsOf(notes.Get()), before);

  delete record;
  LONG contains = 1;
  m_tree->ContainsItem(notes.Get(), &contains);
  EXPECT_EQ(0, contains);
  EXPECT_EQ(nullptr, m_tree->FindItemByURL(url.Get()));
  EXPECT_EQ(before, RefsOf(notes.Get()));
  EXPECT_EQ(records, CUB_BrowserItem::LiveCount());
}

TEST_F(BrowserItemTest, TwoItemsOfOneUrlKeepTheirOwnEntries) {
  InterfacePtr<IUB_ProviderItem> first = ItemAt(m_tree, FileOnDrive(u"apps\\notes.txt"));
  InterfacePtr<IUB_ProviderItem> second = ItemAt(m_tree, FileOnDrive(u"apps\\notes.txt"));
  StringObjectPtr url = Str(FileOnDrive(u"apps\\notes.txt"));
  CUB_BrowserItem* firstRecord = m_tree->NewRecord(first.Get());
  CUB_BrowserItem* secondRecord = m_tree->NewRecord(second.Get());
  // The URL leads to the item registered last; the older record going away does not lose it.
  EXPECT_EQ(second.Get(), m_tree->FindItemByURL(url.Get()));
  delete firstRecord;
  EXPECT_EQ(second.Get(), m_tree->FindItemByURL(url.Get()));
  EXPECT_EQ(secondRecord, m_tree->GetRecordFromURL(url.Get()));
  delete secondRecord;
  EXPECT_EQ(nullptr, m_tree->FindItemByURL(url.Get()));
}

// Items made over one URL object (a list's parent nodes) are keyed once; whichever leaves, the URL leads to
// the one registered last of those still shown.
TEST_F(BrowserItemTest, ItemsSharingOneUrlObjectLeaveInAnyOrder) {
  PreparedParents prepared = CUB_ParentExpansions::Prepare(Str(FolderUrl(u"apps")).Get());
  std::vector<InterfacePtr<IUB_ProviderItem>> items;
  std::vector<CUB_BrowserItem*> records;
  for (int i = 0; i < 4; ++i) {
    items.push_back(InterfacePtr<IUB_ProviderItem>::Adopt(new CUB_ParentExpansions(Services(), prepared)));
    records.push_back(m_tree->NewRecord(items.back().Get()));
  }
  StringObjectPtr url = prepared.url;
  EXPECT_EQ(items[3].Get(), m_tree->FindItemByURL(url.Get()));
  struct Step {
    int leaves;
    int found;  // -1: none
  };
  const Step steps[] = {{1, 3}, {3, 2}, {0, 2}, {2, -1}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.leaves);
    delete records[step.leaves];
    EXPECT_EQ(step.found < 0 ? nullptr : items[step.found].Get(), m_tree->FindItemByURL(url.Get()));
  }
  // Registered again, an item is the last one.
  CUB_BrowserItem* again = m_tree->NewRecord(items[1].Get());
  CUB_BrowserItem* other = m_tree->NewRecord(items[0].Get());
  EXPECT_EQ(items[0].Get(), m_tree->FindItemByURL(url.Get()));
  delete other;
  EXPECT_EQ(items[1].Get(), m_tree->FindItemByURL(url.Get()));
  delete again;
}

// A path or object text finds the record shown first under it, with or without trailing backslashes; a
// record that leaves, or is replaced by a second record of its item, is no longer found.
TEST_F(BrowserItemTest, ARecordIsFoundByThePathOrObjectOfItsUrl) {
  InterfacePtr<Node> apps = MakeNode(Services(), u"file://T:\\apps?type=Folder", u"apps", u"Folder");
  InterfacePtr<Node> again = MakeNode(Services(), u"file://T:\\apps?type=Folder", u"apps", u"Folder");
  InterfacePtr<Node> window = MakeNode(Services(), u"qxl://T:\\a.qxl?object=w_main&type=Window", u"w_main", u"Window");
  CUB_BrowserItem* appsRecord = m_tree->NewRecord(apps.Get());
  CUB_BrowserItem* againRecord = m_tree->NewRecord(again.Get());
  CUB_BrowserItem* windowRecord = m_tree->NewRecord(window.Get());
  struct Case {
    std::u16string text;
    BOOL byObject;
    CUB_BrowserItem* found;
  };
  const Case cases[] = {
      {u"T:\\apps", FALSE, appsRecord},    {u"T:\\apps\\", FALSE, appsRecord}, {u"T:\\apps\\\\", FALSE, appsRecord},
      {u"T:\\app", FALSE, nullptr},        {u"t:\\apps", FALSE, nullptr},      {u"w_main", TRUE, windowRecord},
      {u"w_main", FALSE, nullptr},         {u"T:\\a.qxl", FALSE, windowRecord},  {u"T:\\a.qxl", TRUE, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.text));
    EXPECT_EQ(c.found, m_tree->FindRecordByPath(Str(c.text).Get(), c.byObject));
  }
  delete appsRecord;
  EXPECT_EQ(againRecord, m_tree->FindRecordByPath(Str(u"T:\\apps").Get(), FALSE));
  delete againRecord;
  EXPECT_EQ(nullptr, m_tree->FindRecordByPath(Str(u"T:\\apps").Get(), FALSE));
  CUB_BrowserItem* newer = m_tree->NewRecord(window.Get());
  EXPECT_EQ(newer, m_tree->FindRecordByPath(Str(u"w_main").Get(), TRUE));
  delete windowRecord;
  EXPECT_EQ(newer, m_tree->FindRecordByPath(Str(u"w_main").Get(), TRUE));
  delete newer;
  EXPECT_EQ(nullptr, m_tree->FindRecordByPath(Str(u"w_main").Get(), TRUE));
}

TEST_F(BrowserItemTest, TwoRecordsOfOneItemBalanceItsReferences) {
  InterfacePtr<IUB_ProviderItem> notes = ItemAt(m_tree, FileOnDrive(u"apps\\notes.txt"));
  ULONG before = RefsOf(notes.Get());
  CUB_BrowserItem* older = m_tree->NewRecord(notes.Get());
  CUB_BrowserItem* newer = m_tree->NewRecord(notes.Get());
  EXPECT_EQ(newer, m_tree->RecordOf(notes.Get()));
  delete older;
  EXPECT_EQ(newer, m_tree->RecordOf(notes.Get()));
  EXPECT_EQ(notes.Get(), m_tree->FindItemByURL(Str(FileOnDrive(u"apps\\notes.txt")).Get()));
  delete newer;
  EXPECT_EQ(nullptr, m_tree->RecordOf(notes.Get()));
  EXPECT_EQ(before, RefsOf(notes.Get()));
}

TEST_F(BrowserItemTest, TheDefaultParentIsTheFirstMemberOfTheParentsNode) {
  struct Case {
    const char* name;
    std::u16string url;
    HRESULT result;
    std::u16string parentUrl;
  };
  const Case cases[] = {
      {"a folder", FolderUrl(u"apps\\demo"), S_OK, FolderUrl(u"apps")},
      {"a folder in the root", FolderUrl(u"apps"), S_OK, DriveUrl()},
      {"the drive: its parents node is empty", DriveUrl(), E_FAIL, u""},
      {"a file has no children", FileOnDrive(u"apps\\notes.txt"), E_FAIL, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InterfacePtr<IUB_ProviderItem> item = ItemAt(m_tree, c.url);
    CUB_BrowserItem* record = m_tree->NewRecord(item.Get());
    InterfacePtr<IUB_ProviderItem> parent;
    EXPECT_EQ(c.result, record->GetDefaultParentItem(parent.Out()));
    if (c.result == S_OK) {
      EXPECT_EQ(c.parentUrl, PropertyText(parent.Get(), u"URL"));
    }
    delete record;
  }
}

TEST_F(BrowserItemTest, OnlyAChildWithIsDefaultParentsOneHoldsTheParent) {
  InterfacePtr<Node> item = MakeNode(Services(), u"file://T:\\x?type=Folder", u"x", u"Folder");
  InterfacePtr<Node> parent = MakeNode(Services(), u"file://T:\\?type=Drive", u"T:", u"Drive");
  InterfacePtr<Node> other = MakeNode(Services(), u"file://T:\\y?type=Folder", u"y", u"Folder");
  InterfacePtr<Group> folders = MakeGroup(Services(), u"file://T:\\x?type=Folders", u"Folders");
  folders->AddChild(other.Get());
  folders->SetNumber(u"IsDefaultParents", 2);
  InterfacePtr<Group> parents = MakeGroup(Services(), u"file://T:\\x?type=^Parents", u"^Parents");
  parents->AddChild(parent.Get());
  item->AddChild(folders.Get());
  CUB_BrowserItem* record = m_tree->NewRecord(item.Get());
  InterfacePtr<IUB_ProviderItem> found;
  EXPECT_EQ(E_FAIL, record->GetDefaultParentItem(found.Out()));
  item->AddChild(parents.Get());
  ASSERT_EQ(S_OK, record->GetDefaultParentItem(found.Out()));
  EXPECT_EQ(static_cast<IUB_ProviderItem*>(parent.Get()), found.Get());
  EXPECT_EQ(E_INVALIDARG, record->GetDefaultParentItem(nullptr));
  delete record;
}

TEST_F(BrowserItemTest, RecordsCompareTheWholeUrlText) {
  InterfacePtr<Node> a = MakeNode(Services(), u"file://T:\\x?type=File&host=h", u"x", u"File");
  InterfacePtr<Node> b = MakeNode(Services(), u"file://T:\\x?type=File&host=h", u"x", u"File");
  // Same item by its naming parts, but not the same text.
  InterfacePtr<Node> c = MakeNode(Services(), u"file://T:\\x?host=h&type=File&parentType=Folders", u"x", u"File");
  CUB_BrowserItem* ra = m_tree->NewRecord(a.Get());
  CUB_BrowserItem* rb = m_tree->NewRecord(b.Get());
  CUB_BrowserItem* rc = m_tree->NewRecord(c.Get());
  EXPECT_TRUE(ra->IsSameURL(rb));
  EXPECT_FALSE(ra->IsSameURL(rc));
  EXPECT_FALSE(ra->IsSameURL(nullptr));
  for (CUB_BrowserItem* record : {ra, rb, rc}) delete record;
}

TEST_F(BrowserItemTest, ARecordAsksItsBrowserForDisplayableChildren) {
  InterfacePtr<IUB_ProviderItem> apps = ItemAt(m_tree, FolderUrl(u"apps"));
  InterfacePtr<IUB_ProviderItem> demo = ItemAt(m_tree, FolderUrl(u"apps\\demo"));
  CUB_BrowserItem* full = m_tree->NewRecord(apps.Get());
  CUB_BrowserItem* empty = m_tree->NewRecord(demo.Get());
  // Every folder has its groups; the configuration decides whether any would be shown.
  EXPECT_TRUE(full->HasDisplayableChildren());
  m_tree->SetObjectTypeConfiguration(u"Folder,None,*,Libraries;");
  EXPECT_FALSE(full->HasDisplayableChildren());
  EXPECT_FALSE(empty->HasDisplayableChildren());
  delete full;
  delete empty;
}

// Hundreds of items shown, some of them twice under one URL, then most of them gone in an order that leaves
// holes all over the lookups: every item left is found by its URL (the one shown last among equals), none gone is.
TEST_F(BrowserItemTest, ShownItemsStayFoundByUrlAsManyOthersGo) {
  constexpr int kCount = 600;
  auto urlOf = [](int i) { return u"file://T:\\many\\f" + std::u16string(text::Format(u"%d", i)) + u".txt?type=File"; };
  std::vector<InterfacePtr<listtest::Item>> first, second;
  std::vector<CUB_BrowserItem*> firstRecords, secondRecords;
  for (int i = 0; i < kCount; ++i) {
    std::u16string name = text::Format(u"f%d.txt", i);
    first.push_back(listtest::MakeFile(Services(), u"T:\\many", name));
    firstRecords.push_back(m_tree->NewRecord(first.back().Get()));
    // Every fifth URL is shown by a second item too.
    second.push_back(i % 5 == 0 ? listtest::MakeFile(Services(), u"T:\\many", name) : InterfacePtr<listtest::Item>());
    secondRecords.push_back(second.back() ? m_tree->NewRecord(second.back().Get()) : nullptr);
  }
  auto drop = [](CUB_BrowserItem*& record) {
    delete record;
    record = nullptr;
  };
  for (int i = kCount - 1; i >= 0; --i) {
    if (i % 3 != 1) drop(firstRecords[i]);
    if (i % 10 == 5) drop(secondRecords[i]);
  }
  for (int i = 0; i < kCount; ++i) {
    IUB_ProviderItem* expected = secondRecords[i] ? second[i].Get() : (firstRecords[i] ? first[i].Get() : nullptr);
    EXPECT_EQ(expected, m_tree->FindItemByURL(Str(urlOf(i)).Get())) << i;
  }
  for (CUB_BrowserItem*& record : firstRecords) drop(record);
  for (CUB_BrowserItem*& record : secondRecords) drop(record);
  for (int i = 0; i < kCount; i += 7) EXPECT_EQ(nullptr, m_tree->FindItemByURL(Str(urlOf(i)).Get())) << i;
}

// Emptying the tree takes every record out of the lookups, whether they all go with the root at once or,
// with a record that is no node, one by one; a fill afterwards finds its own records again.
TEST_F(BrowserItemTest, EmptiedTreeFindsNoneOfItsItemsAndRefillsFindTheirOwn) {
  for (bool extraRecord : {false, true}) {
    SCOPED_TRACE(extraRecord ? "a record that is no node" : "every record a node");
    CUB_TreeBrowser* tree = NewTree();
    StringObjectPtr rootUrl = Str(FolderUrl(u"apps"));
    StringObjectPtr notesUrl = Str(FileOnDrive(u"apps\\notes.txt"));
    LONG records = CUB_BrowserItem::LiveCount();
    InterfacePtr<IUB_ProviderItem> other = ItemAt(tree, FileOnDrive(u"apps\\notes.txt"));
    CUB_BrowserItem* loose = extraRecord ? tree->NewRecord(other.Get()) : nullptr;

    ASSERT_EQ(S_OK, tree->OpenRootImpl(ItemAt(tree, FolderUrl(u"apps")).Get(), 0, 1, 0));
    IUB_ProviderItem* shownNotes = tree->FindItemByURL(notesUrl.Get());
    ASSERT_NE(nullptr, shownNotes);
    EXPECT_NE(other.Get(), shownNotes);
    ASSERT_NE(nullptr, tree->FindItemByURL(rootUrl.Get()));

    tree->Clear();
    EXPECT_EQ(nullptr, tree->FindItemByURL(rootUrl.Get()));
    EXPECT_EQ(extraRecord ? other.Get() : nullptr, tree->FindItemByURL(notesUrl.Get()));
    EXPECT_EQ(records + (extraRecord ? 1 : 0), CUB_BrowserItem::LiveCount());

    ASSERT_EQ(S_OK, tree->OpenRootImpl(ItemAt(tree, FolderUrl(u"apps")).Get(), 0, 1, 0));
    IUB_ProviderItem* refilled = tree->FindItemByURL(notesUrl.Get());
    ASSERT_NE(nullptr, refilled);
    EXPECT_NE(other.Get(), refilled);
    EXPECT_NE(nullptr, tree->RecordOf(refilled));
    delete loose;
    EXPECT_EQ(refilled, tree->FindItemByURL(notesUrl.Get()));
    DestroyBrowser(tree);
    EXPECT_EQ(records, CUB_BrowserItem::LiveCount());
  }
}

// Stands for records in the table tests: only the addresses count.
CUB_BrowserItem* FakeRecord(UINT_PTR n) { return reinterpret_cast<CUB_BrowserItem*>(n * 16); }
IUB_ProviderItem* FakeItem(UINT_PTR n) { return reinterpret_cast<IUB_ProviderItem*>(n * 8); }

TEST(BrowserRecordTable, SetLookupAndRemove) {
  qxlib::RecordTable table(107);
  table.Set(FakeItem(1), FakeRecord(1));
  table.Set(FakeItem(108), FakeRecord(2));  // same bucket as 1 (8 * 107 apart)
  table.Set(FakeItem(1), FakeRecord(3));    // replaced in place
  EXPECT_EQ(2, table.Count());
  EXPECT_EQ(FakeRecord(3), table.Lookup(FakeItem(1)));
  EXPECT_EQ(FakeRecord(2), table.Lookup(FakeItem(108)));
  table.Remove(FakeItem(1));
  table.Remove(FakeItem(1));
  table.Remove(FakeItem(5));
  EXPECT_EQ(1, table.Count());
  EXPECT_EQ(nullptr, table.Lookup(FakeItem(1)));
  EXPECT_EQ(FakeRecord(2), table.Lookup(FakeItem(108)));
  // A removed key that comes back counts again.
  table.Set(FakeItem(1), FakeRecord(4));
  EXPECT_EQ(2, table.Count());
  table.Set(nullptr, FakeRecord(5));
  EXPECT_EQ(2, table.Count());
}

TEST(BrowserRecordTable, SnapshotsKeepBucketAndInsertionOrderThroughCompaction) {
  qxlib::RecordTable table(7);
  for (UINT_PTR n = 1; n <= 400; ++n) table.Set(FakeItem(n), FakeRecord(n));
  // Remove most, so the removed nodes are dropped along the way.
  for (UINT_PTR n = 1; n <= 400; ++n)
    if (n % 10 != 0) table.Remove(FakeItem(n));
  EXPECT_EQ(40, table.Count());
  std::vector<qxlib::RecordTable::Entry> snapshot = table.Snapshot();
  ASSERT_EQ(40u, snapshot.size());
  // 400 keys grew the 7 buckets; chains stay short.
  const UINT_PTR buckets = static_cast<UINT_PTR>(table.Buckets());
  EXPECT_GE(buckets, 200u);
  // Bucket by bucket (key mod the buckets), and within a bucket in the order the keys were added.
  for (size_t i = 1; i < snapshot.size(); ++i) {
    UINT_PTR previous = reinterpret_cast<UINT_PTR>(snapshot[i - 1].first);
    UINT_PTR current = reinterpret_cast<UINT_PTR>(snapshot[i].first);
    EXPECT_TRUE(previous % buckets < current % buckets ||
                (previous % buckets == current % buckets && previous < current))
        << i;
    EXPECT_EQ(FakeRecord(current / 8), snapshot[i].second);
  }
}

}  // namespace
}  // namespace browsertest
