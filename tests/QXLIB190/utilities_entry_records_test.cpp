// utilities_entry_records_test.cpp - entry records made from items, their release, the item properties
// they rest on, the source file of an entry, and the entries of the library list.
#include "utilities_fixture.h"

namespace itemstest {
namespace {

// The service is qxl, the path names the library, and object names the entry inside it. Many
// expected values below are cut from this text, so changing it affects the request, the freed
// texts and the source paths.
constexpr char16_t kWindowUrl[] = u"qxl://T:\\libs\\app.qxl?object=w_main&type=Window&target=T:\\work\\app.qxt";

// The entry text of the window's record: its open request.
constexpr char16_t kWindowOpenRequest[] = u"Window://T:\\libs\\app.qxl?target=T:\\work\\app.qxt&action=open&entry=w_main";

class EntryRecordTest : public UtilitiesTest {};

TEST_F(EntryRecordTest, KindCodeAndNameFollowTheItemsType) {
  struct Case {
    const char16_t* type;
    const char16_t* label;
    LONG code;
    const char16_t* name;
  };
  // A suffix is added to the label only for library entry types with a code of their own. Drive,
  // Folder and Library have codes but keep the plain label, and types that are not recognised,
  // such as Targets, end with code 1 and no suffix.
  const Case cases[] = {
      {u"Application", u"demo", 6, u"demo.apl"},   {u"Gridlet", u"d_emp", 7, u"d_emp.gto"},
      {u"Function", u"f_a", 8, u"f_a.fun"},         {u"Project", u"p_exe", 12, u"p_exe.jjj"},
      {u"Menu", u"m_main", 9, u"m_main.men"},       {u"Pipeline", u"p_copy", 11, u"p_copy.pip"},
      {u"Query", u"q_all", 13, u"q_all.qry"},       {u"Structure", u"s_pt", 14, u"s_pt.str"},
      {u"User Object", u"u_btn", 15, u"u_btn.udo"}, {u"Window", u"w_main", 16, u"w_main.win"},
      {u"Proxy", u"x_ws", 23, u"x_ws.xxy"},         {u"Form", u"f_old", 1, u"f_old"},
      {u"Drive", u"T:", 24, u"T:"},                 {u"Folder", u"libs", 3, u"libs"},
      {u"Library", u"app.qxl", 5, u"app.qxl"},      {u"Targets", u"app", 1, u"app"},
      {u"window", u"w_low", 1, u"w_low"},  // the types compare exactly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.type));
    // The URL is the same in each case, so the code and the name can only come from the item's
    // type and label.
    InterfacePtr<IUB_ProviderItem> item = Item(c.type, c.label, kWindowUrl);
    LibEntryRecord* record = m_utilities->NewEntryRecord();
    ASSERT_NE(nullptr, record);
    // A new record already has code 1, which is also the result for an unrecognised type. A 1
    // after filling therefore does not tell whether the type was looked up.
    EXPECT_EQ(1, record->kindCode);
    m_utilities->ItemToEntryRecord(item.Get(), record);
    EXPECT_EQ(c.code, record->kindCode);
    EXPECT_EQ(std::u16string(c.name), record->name);
    // The caller owns the record and must return it through FreeEntryRecords, which also releases
    // the linked record.
    m_utilities->FreeEntryRecords(record);
  }
}

TEST_F(EntryRecordTest, RecordCarriesCommentLibraryAndAnOpenRequest) {
  InterfacePtr<TestItem> item = TestItemWith(u"Window", u"w_main", kWindowUrl);
  item->SetExtra(u"Comment", u"Main window");
  LibEntryRecord* record = m_utilities->NewEntryRecord();
  m_utilities->ItemToEntryRecord(static_cast<IUB_ProviderItem*>(item.Get()), record);

  EXPECT_EQ(std::u16string(u"Main window"), record->comment);
  EXPECT_EQ(std::u16string(u"T:\\libs\\app.qxl"), record->key);
  // The library is described by a second record hanging from the entry's own. It carries the path
  // as its key and the default code, without a name or a further link, so the chain ends there.
  ASSERT_NE(nullptr, record->link);
  EXPECT_EQ(std::u16string(u"T:\\libs\\app.qxl"), record->link->key);
  EXPECT_EQ(1, record->link->kindCode);
  EXPECT_EQ(nullptr, record->link->name);
  EXPECT_EQ(nullptr, record->link->link);
  for (LPWSTR untouched : {record->column1, record->column2, record->column3, record->extraText})
    EXPECT_EQ(nullptr, untouched);

  ASSERT_NE(nullptr, record->entryText);
  std::u16string request = record->entryText;
  struct Part {
    const char16_t* name;
    const char16_t* value;
  };
  // The request is itself a URL, rearranged from the item's: the type becomes the service, the
  // object becomes the entry parameter, and action=open is added. Path and target are carried
  // over, while object and type no longer appear under their old names.
  for (const Part& p : {Part{u"service", u"Window"}, Part{u"action", u"open"}, Part{u"entry", u"w_main"},
                        Part{u"path", u"T:\\libs\\app.qxl"}, Part{u"target", u"T:\\work\\app.qxt"},
                        Part{u"object", u"<none>"}, Part{u"type", u"<none>"}}) {
    SCOPED_TRACE(text::ToUtf8(p.name));
    EXPECT_EQ(p.value, UrlPart(request, p.name));
  }
  m_utilities->FreeEntryRecords(record);
}

TEST_F(EntryRecordTest, WhatTheItemLacksStaysEmpty) {
  // A folder URL has no object, so the request has no entry part. The key is still filled, as it
  // comes from the path and not from the library.
  InterfacePtr<IUB_ProviderItem> folder = Item(u"Folder", u"libs", u"file://T:\\libs?type=Folder");
  LibEntryRecord* record = m_utilities->NewEntryRecord();
  m_utilities->ItemToEntryRecord(folder.Get(), record);
  EXPECT_EQ(nullptr, record->comment);
  EXPECT_EQ(std::u16string(u"T:\\libs"), record->key);
  EXPECT_EQ(u"<none>", UrlPart(record->entryText, u"entry"));
  EXPECT_EQ(u"Folder", UrlPart(record->entryText, u"service"));
  m_utilities->FreeEntryRecords(record);

  InterfacePtr<IUB_ProviderItem> computer = Item(u"Computer", u"My Computer", u"file://?type=Computer");
  record = m_utilities->NewEntryRecord();
  m_utilities->ItemToEntryRecord(computer.Get(), record);
  EXPECT_EQ(nullptr, record->key);
  // Without a path both keys stay null, but the linked record is made all the same. Code that
  // reads the key through the link has to allow for null.
  ASSERT_NE(nullptr, record->link);
  EXPECT_EQ(nullptr, record->link->key);
  m_utilities->FreeEntryRecords(record);
}

TEST_F(EntryRecordTest, FreeingARecordFreesItsLinkedRecordFirst) {
  InterfacePtr<IUB_ProviderItem> item = Item(u"Window", u"w_main", kWindowUrl);
  LibEntryRecord* record = m_utilities->NewEntryRecord();
  m_utilities->ItemToEntryRecord(item.Get(), record);
  // Four texts are released here: the key of the linked record, then the name, the key and the
  // request of the entry's record.
  m_utilities->FreeEntryRecords(record);
  // The library record (its key the path) goes before the entry's record (its name, then its key).
  EXPECT_EQ((std::vector<std::u16string>{u"T:\\libs\\app.qxl", u"w_main.win", u"T:\\libs\\app.qxl", kWindowOpenRequest}),
            fakes::Entries().freedTexts);
  // Null is accepted and frees nothing, so the count stays at four.
  m_utilities->FreeEntryRecords(nullptr);
  EXPECT_EQ(4u, fakes::Entries().freedTexts.size());
}

TEST_F(EntryRecordTest, FillingARecordAgainLetsGoOfItsOldLinkedRecord) {
  InterfacePtr<IUB_ProviderItem> first = Item(u"Window", u"w_main", kWindowUrl);
  InterfacePtr<IUB_ProviderItem> second = Item(u"Menu", u"m_main", u"qxl://T:\\libs\\shared.qxl?object=m_main&type=Menu");
  LibEntryRecord* record = m_utilities->NewEntryRecord();
  m_utilities->ItemToEntryRecord(first.Get(), record);
  // The second fill frees the linked record of the first and attaches a new one. A pointer to the
  // old link that was kept from before this call must not be used afterwards.
  m_utilities->ItemToEntryRecord(second.Get(), record);
  EXPECT_EQ((std::vector<std::u16string>{u"T:\\libs\\app.qxl"}), fakes::Entries().freedTexts);
  EXPECT_EQ(std::u16string(u"m_main.men"), record->name);
  EXPECT_EQ(std::u16string(u"T:\\libs\\shared.qxl"), record->link->key);
  m_utilities->FreeEntryRecords(record);
}

TEST_F(EntryRecordTest, GetItemPropertyAnswersOnlyWhatThePropertySetAnswers) {
  InterfacePtr<IUB_ProviderItem> item = Item(u"Window", u"w_main", kWindowUrl);
  StringObjectPtr value(u"before");
  EXPECT_EQ(1, qxlib::ItemUtilities::GetItemProperty(item.Get(), StringObjectPtr(u"Label"), value));
  EXPECT_EQ(u"w_main", TextOf(value.Get()));

  // The value is set again so that the failing calls can show they leave it alone. A caller must
  // check the returned 1 or 0, since after 0 the holder still has its earlier text.
  value.Assign(u"before");
  EXPECT_EQ(0, qxlib::ItemUtilities::GetItemProperty(item.Get(), StringObjectPtr(u"Comment"), value));
  EXPECT_EQ(u"before", TextOf(value.Get()));
  // A string object has no property set.
  InterfacePtr<IStringObject> notAnItem = Str(u"plain");
  EXPECT_EQ(0, qxlib::ItemUtilities::GetItemProperty(notAnItem.Get(), StringObjectPtr(u"Label"), value));
  EXPECT_EQ(u"before", TextOf(value.Get()));
  // A null item is answered with 0, just like an object that has no property set.
  EXPECT_EQ(0, qxlib::ItemUtilities::GetItemProperty(nullptr, StringObjectPtr(u"Label"), value));
}

// Type words compare without regard to case, as everywhere in the framework.
TEST_F(EntryRecordTest, LibraryEntryTypesAreTheKindsAndForm) {
  struct Case {
    const char16_t* type;
    BOOL entry;
  };
  // WINDOW counts as an entry type here, although ItemToEntryRecord compares exactly and gives
  // "window" the default code. Windows is a different type and does not match by its beginning.
  // Form counts too, even though its records have neither a suffix nor a code of their own.
  const Case cases[] = {{u"Application", 1}, {u"Window", 1}, {u"Gridlet", 1},     {u"Function", 1},
                        {u"Menu", 1},        {u"Pipeline", 1}, {u"Project", 1},   {u"Query", 1},
                        {u"Structure", 1},   {u"User Object", 1}, {u"Proxy", 1},  {u"Form", 1},
                        {u"Windows", 0},     {u"Library", 0}, {u"Folder", 0},     {u"WINDOW", 1},
                        {u"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.type));
    EXPECT_EQ(c.entry, qxlib::ItemUtilities::IsLibraryEntryType(Item(c.type, u"x", kWindowUrl).Get()));
  }
  // An object that is not an item answers 0, even when its text is a type word.
  EXPECT_EQ(0, qxlib::ItemUtilities::IsLibraryEntryType(Str(u"Window").Get()));
}

class EntrySourcePathTest : public UtilitiesTest {};

TEST_F(EntrySourcePathTest, EntriesLieBesideTheirLibraryOtherItemsAtTheirPath) {
  struct Case {
    const char* name;
    const char16_t* type;
    const char16_t* label;
    const char16_t* url;
    const char16_t* path;
    const char16_t* library;
    const char16_t* object;
  };
  // An entry's source file takes the library's folder and the label with a source suffix:
  // T:\libs\app.qxl and w_main give T:\libs\w_main.srw. This suffix differs from the one in the
  // record's name, which is w_main.win. The entry form needs both an entry type and the qxl
  // service; the same Window under the file service yields its plain path and empty library and
  // object texts.
  const Case cases[] = {
      {"window", u"Window", u"w_main", kWindowUrl, u"T:\\libs\\w_main.srw", u"T:\\libs\\app.qxl", u"w_main.srw"},
      {"gridlet", u"Gridlet", u"d_emp", u"qxl://T:\\libs\\app.qxl?object=d_emp&type=Gridlet", u"T:\\libs\\d_emp.srd",
       u"T:\\libs\\app.qxl", u"d_emp.srd"},
      {"project", u"Project", u"p_exe", u"qxl://T:\\app.qxl?object=p_exe&type=Project", u"T:\\p_exe.srj",
       u"T:\\app.qxl", u"p_exe.srj"},
      {"form has no suffix", u"Form", u"f_old", u"qxl://T:\\libs\\app.qxl?object=f_old&type=Form",
       u"T:\\libs\\f_old", u"T:\\libs\\app.qxl", u"f_old"},
      {"plain file", u"File", u"notes.txt", u"file://T:\\work\\notes.txt?type=File", u"T:\\work\\notes.txt", u"", u""},
      {"library", u"Library", u"app.qxl", u"qxl://T:\\libs\\app.qxl?type=Library", u"T:\\libs\\app.qxl", u"", u""},
      {"entry of the file service", u"Window", u"w_main", u"file://T:\\libs\\app.qxl?object=w_main&type=Window",
       u"T:\\libs\\app.qxl", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InterfacePtr<IUB_ProviderItem> item = Item(c.type, c.label, c.url);
    WCHAR path[qxlib::kEntrySourcePathCapacity];
    WCHAR library[qxlib::kEntryPartCapacity];
    WCHAR object[qxlib::kEntryPartCapacity];
    ASSERT_EQ(S_OK, m_utilities->BuildEntrySourcePath(item.Get(), path, library, object));
    EXPECT_EQ(std::u16string(c.path), path);
    EXPECT_EQ(std::u16string(c.library), library);
    EXPECT_EQ(std::u16string(c.object), object);
  }
}

TEST_F(EntrySourcePathTest, EntryRecordsUsedOnTheWayAreFreed) {
  InterfacePtr<IUB_ProviderItem> item = Item(u"Window", u"w_main", kWindowUrl);
  WCHAR path[qxlib::kEntrySourcePathCapacity];
  // The library and object buffers may be left out when only the path is wanted.
  ASSERT_EQ(S_OK, m_utilities->BuildEntrySourcePath(item.Get(), path));
  EXPECT_EQ(std::u16string(u"T:\\libs\\w_main.srw"), path);
  // These are the texts of one complete record, in the order FreeEntryRecords releases them. The
  // method fills a temporary record for the item and frees it before returning.
  EXPECT_EQ((std::vector<std::u16string>{u"T:\\libs\\app.qxl", u"w_main.win", u"T:\\libs\\app.qxl", kWindowOpenRequest}),
            fakes::Entries().freedTexts);
}

TEST_F(EntrySourcePathTest, LongPathsAreCutToTheBuffers) {
  // The path has 613 characters: 3 for the drive, 600 for the folder and 10 for the backslash and
  // file name.
  std::u16string longPath = u"T:\\" + std::u16string(600, u'f') + u"\\notes.txt";
  InterfacePtr<IUB_ProviderItem> file = Item(u"File", u"notes.txt", (u"file://" + longPath + u"?type=File").c_str());
  WCHAR path[qxlib::kEntrySourcePathCapacity];
  ASSERT_EQ(S_OK, m_utilities->BuildEntrySourcePath(file.Get(), path));
  // One place of the buffer is kept for the terminating zero, hence the capacity less one. The
  // call still returns S_OK, so the result does not tell a caller that the path was cut.
  EXPECT_EQ(longPath.substr(0, qxlib::kEntrySourcePathCapacity - 1), path);

  // This library path has 307 characters and is measured against the smaller role of the library
  // buffer, which has its own capacity constant.
  std::u16string longLibrary = u"T:\\" + std::u16string(300, u'l') + u".qxl";
  InterfacePtr<IUB_ProviderItem> entry =
      Item(u"Window", u"w_main", (u"qxl://" + longLibrary + u"?object=w_main&type=Window").c_str());
  WCHAR library[qxlib::kEntryPartCapacity];
  ASSERT_EQ(S_OK, m_utilities->BuildEntrySourcePath(entry.Get(), path, library));
  EXPECT_EQ(longLibrary.substr(0, qxlib::kEntryPartCapacity - 1), library);
}

TEST_F(EntrySourcePathTest, NoUrlNoPathAndTheOutputsCleared) {
  // The null needs its cast because the list must deduce one element type. The third URL does
  // parse, but it has no path, and that fails like a missing or unreadable URL.
  for (const char16_t* url : {static_cast<const char16_t*>(nullptr), static_cast<const char16_t*>(u"not a url"),
                              static_cast<const char16_t*>(u"file://?type=Computer")}) {
    InterfacePtr<IUB_ProviderItem> item = Item(u"Computer", u"x", url);
    // The buffers start with old text so that the checks below can show all three are emptied on
    // failure, not merely left unwritten.
    WCHAR path[qxlib::kEntrySourcePathCapacity] = u"stale";
    WCHAR library[qxlib::kEntryPartCapacity] = u"stale";
    WCHAR object[qxlib::kEntryPartCapacity] = u"stale";
    EXPECT_EQ(E_FAIL, m_utilities->BuildEntrySourcePath(item.Get(), path, library, object));
    EXPECT_EQ(0, path[0]);
    EXPECT_EQ(0, library[0]);
    EXPECT_EQ(0, object[0]);
  }
}

class CollectEntriesTest : public UtilitiesTest {
 protected:
  // Two libraries: app.qxl with a Windows folder (a window and a note that is no entry) and its parent node,
  // shared.qxl with a Functions folder holding one function.
  void SetUp() override {
    // The base comes first because the items below are built with Services() and the lists take
    // their pool from the context of m_host.
    UtilitiesTest::SetUp();
    auto list = MakeItem<TestExpansion>(Services(), u"file://?type=Library List");
    auto app = TestItemWith(u"Library", u"app.qxl", u"file://T:\\libs\\app.qxl?type=Library");
    auto windows = MakeItem<TestExpansion>(Services(), u"qxl://T:\\libs\\app.qxl?type=Windows");
    windows->AddChild(Item(u"Window", u"w_main", kWindowUrl).Get());
    // This folder sits among the window's siblings and must be left out by its type. It shows that
    // the children of a category are filtered one by one.
    windows->AddChild(Item(u"Folder", u"note", u"file://T:\\libs\\note?type=Folder").Get());
    auto parents = MakeItem<TestExpansion>(Services(), u"file://T:\\libs?type=^Parents");
    parents->AddChild(Item(u"Folder", u"libs", u"file://T:\\libs?type=Folder").Get());
    app->AddChild(windows.Get());
    app->AddChild(parents.Get());
    auto shared = TestItemWith(u"Library", u"shared.qxl", u"file://T:\\libs\\shared.qxl?type=Library");
    auto functions = MakeItem<TestExpansion>(Services(), u"qxl://T:\\libs\\shared.qxl?type=Functions");
    functions->AddChild(Item(u"Function", u"f_a", u"qxl://T:\\libs\\shared.qxl?object=f_a&type=Function").Get());
    shared->AddChild(functions.Get());
    list->AddChild(app.Get());
    list->AddChild(shared.Get());
    // The fake provider hands out this node when the library list is asked for. One test resets it
    // to act out a list that cannot be had.
    fakes::Providers().libraryList.AssignRaw(list.Get());
    m_first = ShrListCreate(m_host->Context()->pool, 0);
    m_second = ShrListCreate(m_host->Context()->pool, 0);
  }
  void TearDown() override {
    // Both lists hold the same record pointers, so the records are freed through the first list
    // only; doing it through the second as well would free them twice. The lists are destroyed
    // afterwards, and the base is torn down last because m_utilities and the pool are needed until
    // then.
    for (void* record = ShrListNext(m_first); record; record = ShrListNext(m_first))
      m_utilities->FreeEntryRecords(static_cast<LibEntryRecord*>(record));
    ShrListDestroy(m_first);
    ShrListDestroy(m_second);
    UtilitiesTest::TearDown();
  }

  std::vector<std::u16string> NamesIn(ShrList* list) {
    std::vector<std::u16string> names;
    // The nodes are walked directly because ShrListNext remembers its position in the list. Using
    // it here would move that position, and the loop in TearDown would then miss records.
    for (ShrListNode* node = list->first; node; node = node->next)
      names.push_back(static_cast<LibEntryRecord*>(node->data)->name);
    return names;
  }

  ShrList* m_first = nullptr;
  ShrList* m_second = nullptr;
};

TEST_F(CollectEntriesTest, EveryEntryOfEveryLibraryGoesIntoBothLists) {
  // The list node is requested once, with the bare file service as its URL. Libraries are entered
  // in the order of the list, so the window of app.qxl comes before the function of shared.qxl;
  // the note and the folder under the parent node do not appear.
  m_utilities->CollectEntryRecords(m_first, m_second);
  EXPECT_EQ((std::vector<std::u16string>{u"file://"}), fakes::Providers().libraryListUrls);
  EXPECT_EQ((std::vector<std::u16string>{u"w_main.win", u"f_a.fun"}), NamesIn(m_first));
  ASSERT_EQ(2u, ShrListCount(m_second));
  EXPECT_EQ(m_first->first->data, m_second->first->data);  // the same records, freed once
  auto* window = static_cast<LibEntryRecord*>(m_first->first->data);
  EXPECT_EQ(16, window->kindCode);
  EXPECT_EQ(std::u16string(u"T:\\libs\\app.qxl"), window->key);
}

TEST_F(CollectEntriesTest, TheCurrentLibraryAloneIsEntered) {
  // The path is written in other capitals than in the library's URL and still selects it. The
  // entries of app.qxl are then missing from both lists.
  m_utilities->SetCurrentLibrary(u"t:\\LIBS\\Shared.qxl");
  m_utilities->CollectEntryRecords(m_first, m_second);
  EXPECT_EQ((std::vector<std::u16string>{u"f_a.fun"}), NamesIn(m_first));
  EXPECT_EQ((std::vector<std::u16string>{u"f_a.fun"}), NamesIn(m_second));
}

TEST_F(CollectEntriesTest, NoLibraryListNode) {
  // Without the node the call simply returns, and the list stays empty but usable, so TearDown can
  // run as usual.
  fakes::Providers().libraryList.Reset();
  m_utilities->CollectEntryRecords(m_first, m_second);
  EXPECT_EQ(0u, ShrListCount(m_first));
}

}  // namespace
}  // namespace itemstest
