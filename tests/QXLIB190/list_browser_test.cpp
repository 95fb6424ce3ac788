// list_browser_test.cpp - a list browser shows the members of one item: making it, which members become
// rows, listing, removing and going up, selection, refresh and the source-control request before a listing.
#include <algorithm>
#include <qxhost/workspace_files.h>

#include "fakes/scc_fakes.h"
#include "list_fixture.h"
#include "providers/kind_nodes.h"

namespace listtest {
namespace {

using Labels = std::vector<std::u16string>;

class ListBrowserTest : public ListTest {
 protected:
  // The source-control fakes are shared by the whole test program, so settings such as a connected
  // workspace would reach the next test if they were not reset here. The base class still has to
  // do its own teardown afterwards.
  void TearDown() override {
    fakes::ResetSccFakes();
    ListTest::TearDown();
  }
};

TEST_F(ListBrowserTest, AFailedCreationLeavesNothingBehind) {
  // The pointer starts as junk, not null, so the null checks below prove that a failed call clears
  // it rather than leaves it alone.
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(E_INVALIDARG, PL_CreateListBrowser(Services(), IID_IUB_Browser, m_parent, 1, nullptr));

  // The interface asked for is one the browser does not have. The live count of 0 shows that no
  // browser object stays behind when the caller gets no reference to release.
  EXPECT_EQ(E_NOINTERFACE, PL_CreateListBrowser(Services(), IID_IStringObject, m_parent, 1, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(0, CUB_Browser::LiveCount());

  out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(E_FAIL, PL_CreateListBrowser(Services(), IID_IUB_Browser, reinterpret_cast<HWND>(0xDEAD), 1, &out))
      << "no window under a host window that does not exist";
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(0, CUB_Browser::LiveCount());

  // Without the IDE's list class the browser's own window is made, but not its list.
  WNDCLASSEXW listClass = {};
  // GetClassInfoExW needs the structure size set beforehand. What it reads here is kept so the
  // class can be registered again at the end of the test.
  listClass.cbSize = sizeof(listClass);
  ASSERT_TRUE(GetClassInfoExW(nullptr, u"QXListView32_100", &listClass));
  // Windows refuses to unregister a class while a window of it exists, so this step also needs
  // every earlier list to be gone. From here to the new registration only EXPECT checks are used:
  // an ASSERT would leave the test early and later tests would have no list class.
  ASSERT_TRUE(UnregisterClassW(u"QXListView32_100", listClass.hInstance));
  out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(E_FAIL, PL_CreateListBrowser(Services(), IID_IUB_Browser, m_parent, 1, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(0, CUB_Browser::LiveCount()) << "the browser's window went with it";
  // A null result means the host has no child window of the browser's class left, which the object
  // count alone would not show.
  EXPECT_EQ(nullptr, FindWindowExW(m_parent, nullptr, u"_UBBrowserViewParentClass_", nullptr));
  // The name is set by hand before registering, because the structure must carry the name under
  // which the class is to be found again.
  listClass.lpszClassName = u"QXListView32_100";
  ASSERT_NE(0, RegisterClassExW(&listClass));
}

TEST_F(ListBrowserTest, ItIsAskedForAnyOfItsInterfaces) {
  void* out = nullptr;
  ASSERT_EQ(S_OK, PL_CreateListBrowser(Services(), IID_IQX_PropertySet, m_parent, 1, &out));
  // The cast from void* is right only because the interface requested one line earlier is the same
  // one. Asking for a different interface means changing both.
  auto properties = InterfacePtr<IQX_PropertySet>::Adopt(static_cast<IQX_PropertySet*>(out));
  InterfacePtr<IUB_Browser> browser;
  ASSERT_EQ(S_OK, properties->QueryInterface(IID_IUB_Browser, reinterpret_cast<void**>(browser.Out())));
  HWND window = nullptr;
  browser->GetWindow(&window);
  HWND control = nullptr;
  browser->GetControl(&control);
  // The windows are nested: host, then the browser's own window, then the list control inside it.
  EXPECT_EQ(window, GetParent(control));
  EXPECT_EQ(m_parent, GetParent(window));
  WCHAR className[64] = {};
  GetClassNameW(control, className, 64);
  EXPECT_EQ(std::u16string(u"QXListView32_100"), className);
  // The mask keeps the upper half of the style, bit 0x200 and the lowest four bits. Other bits,
  // such as 0x10 or 0x40, may differ without failing the test, while an extra 0x4 would fail it.
  EXPECT_EQ(0x56000209u, static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)) & 0xFFFF020Fu);
  // Both references go before the window does, so the handle fetched earlier is the only way left
  // to destroy it.
  browser.Reset();
  properties.Reset();
  DestroyWindow(window);
}

TEST_F(ListBrowserTest, MembersAreShownAsTheConfigurationAllows) {
  struct Case {
    const char* name;
    const char16_t* configuration;  // null: none
    const char16_t* filter;         // null: none
    Labels shown;
  };
  // Labels are expected in row order, which is not the order the members are added in: the folder
  // comes first, then workspace, target, libraries and file. In a configuration such as
  // "Folders,None,*,Files;" the first field is the type of the listed item and the last ones name
  // the member types to show. The entry "File,None,b*;" instead tests labels of files, so a.txt
  // goes and types it does not mention stay. The filter "*.txt;*.qxl" drops x.dll, w.qxw and
  // t.qxt, but p.srx and the folder stay although they match neither pattern.
  const Case cases[] = {
      {"everything without a configuration", nullptr, nullptr,
       {u"sub", u"w.qxw", u"t.qxt", u"lib.qxl", u"lib2.qxl", u"a.txt", u"p.srx", u"x.dll"}},
      {"folders and libraries only", u"Folders,None,*,Folders,Libraries;", nullptr, {u"sub", u"lib.qxl", u"lib2.qxl"}},
      {"files only", u"Folders,None,*,Files;", nullptr, {u"a.txt"}},
      {"files and another type of member", u"Folders,None,*,Files,Proxy;", nullptr, {u"a.txt", u"p.srx"}},
      {"assemblies, targets and workspaces", u"Folders,None,*,.NET Assemblies,Targets,Workspaces;", nullptr,
       {u"w.qxw", u"t.qxt", u"x.dll"}},
      {"a label pattern of the members' type", u"File,None,b*;", nullptr,
       {u"sub", u"w.qxw", u"t.qxt", u"lib.qxl", u"lib2.qxl", u"p.srx", u"x.dll"}},
      {"the file filter", nullptr, u"*.txt;*.qxl",
       {u"sub", u"lib.qxl", u"lib2.qxl", u"a.txt", u"p.srx"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new browser, so a configuration or filter from the case before cannot
    // narrow this one. Both are set before the listing, since they decide which rows it makes.
    MakeBrowser();
    if (c.configuration) Browser()->SetObjectTypeConfiguration(c.configuration);
    if (c.filter) Browser()->SetFileFilter(c.filter);
    // The last argument is the parent, a drive. Its label "T:" is in no expected list, although
    // the folder can reach it.
    auto folder = MakeFolder({File(u"a.txt"), MakeItem(Services(), u"file://T:\\data\\x.dll", u"x.dll", u".NET Assembly"),
                              MakeItem(Services(), u"file://T:\\data\\lib.qxl", u"lib.qxl", u"Library"),
                              MakeItem(Services(), u"file://T:\\data\\t.qxt", u"t.qxt", u"Targets"),
                              MakeItem(Services(), u"file://T:\\data\\w.qxw", u"w.qxw", u"Workspaces"),
                              MakeItem(Services(), u"file://T:\\data\\p.srx", u"p.srx", u"Proxy")},
                             MakeItem(Services(), u"file://T:\\?type=Drive", u"T:", u"Drive").Get());
    // The subfolder and the second library sit in groups of their own beside the folder's other
    // members. Seeing both lib.qxl and lib2.qxl in one case shows that a listing gathers the
    // members of several groups.
    auto folders = MakeGroup(Services(), u"file://T:\\data?type=Folders&group=1", u"Folders");
    folders->Add(MakeItem(Services(), u"file://T:\\data\\sub", u"sub", u"Folders").Get());
    folder->AddGroup(folders.Get());
    auto libraries = MakeGroup(Services(), u"file://T:\\data?type=Libraries&group=1", u"Libraries");
    libraries->Add(MakeItem(Services(), u"file://T:\\data\\lib2.qxl", u"lib2.qxl", u"Library").Get());
    folder->AddGroup(libraries.Get());
    ASSERT_EQ(S_OK, Browser()->OpenRoot(folder.Get()));
    EXPECT_EQ(c.shown, Column()) << "the parents' group is never listed";
    CloseBrowser();
  }
}

// A group opened itself holds its members as its children: they are the rows, not what each of them
// expands to. Its display check still applies to them.
TEST_F(ListBrowserTest, AGroupOpenedItselfShowsItsOwnMembers) {
  std::u16string path = Path(u"win.qxl");
  ASSERT_EQ(0, ShrLibraryCreate(nullptr, path.c_str(), u"windows"));
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_TRUE(library);
  // Both windows have a .win and a .srw entry, while w_old has only a .srw. The expected rows are
  // w_about and w_main, once each, so the .srw entries make no rows and w_old is missing.
  for (const char16_t* name : {u"w_main.win", u"w_main.srw", u"w_about.win", u"w_about.srw", u"w_old.srw"}) {
    ASSERT_EQ(0, ShrEntryOpen(library, name, SHR_ENTRY_WRITE, u"comment"));
    // The three bytes written here are where the expected "3" in the size column comes from.
    ASSERT_EQ(3, ShrEntryWrite(library, "abc", 3));
    ASSERT_EQ(0, ShrEntryClose(library));
  }
  // The library is closed before the node is made from its path, so the node reads finished
  // entries and meets no handle still open for writing.
  ShrLibraryClose(library);
  InterfacePtr<IUB_ProviderItem> windows;
  ASSERT_EQ(S_OK, UB_CreateWindowExpansions(Services(), StringObjectPtr((u"file://" + path + u"?type=Library").c_str()).Get(),
                                            IID_IUB_ProviderItem, reinterpret_cast<void**>(windows.Out())));
  auto files = MakeGroup(Services(), u"file://T:\\data?type=Files&group=1", u"Files");
  // The files are added out of order and with one "@1" label, so the case covers sorting and the
  // display check together: b.txt, a.txt, w_form@1 becomes a.txt, b.txt.
  for (const char16_t* name : {u"b.txt", u"a.txt", u"w_form@1"}) files->Add(File(name).Get());

  struct Case {
    const char* name;
    IUB_ProviderItem* group;
    Labels reduced;  // shown by an IDE whose context hides "@1" labels
    Labels sizes;
  };
  const Case cases[] = {
      {"an entry-kind node of a library", windows.Get(), {u"w_about", u"w_main"}, {u"3", u"3"}},
      {"a group of files", files.Get(), {u"a.txt", u"b.txt"}, {u"", u""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The flags are cleared before the browser is made, so the whole listing runs under the
    // reduced context.
    m_host->Context()->ContextFlags = 0;
    MakeBrowser();
    ASSERT_EQ(S_OK, Browser()->OpenRoot(c.group));
    EXPECT_EQ(c.reduced, Column());
    EXPECT_EQ(c.sizes, Column(1));
    CloseBrowser();
  }
}

TEST_F(ListBrowserTest, HiddenLabelsAndUnreadableMembersAreNotShown) {
  MakeBrowser();
  auto secret = File(u"w_form@1");
  auto nameless = File(u"nameless.txt");
  // Without a Label there is nothing to show in the row. The member is skipped and the listing
  // still succeeds, unlike a missing Type, which stops the fill.
  nameless->Drop(u"Label");
  auto folder = MakeFolder({File(u"a.txt"), secret, nameless});
  ASSERT_EQ(S_OK, Browser()->OpenRoot(folder.Get()));
  EXPECT_EQ((Labels{u"a.txt", u"w_form@1"}), Column()) << "the full IDE shows every label";
  CloseBrowser();

  // The same folder is listed again by a new browser, so the context flags are the only thing that
  // differs between the two results.
  m_host->Context()->ContextFlags = 0;
  MakeBrowser();
  ASSERT_EQ(S_OK, Browser()->OpenRoot(folder.Get()));
  EXPECT_EQ((Labels{u"a.txt"}), Column()) << "a reduced IDE hides \"@1\" labels";
}

TEST_F(ListBrowserTest, AFilesMemberWithoutTypeEndsTheFillAndItIsTriedAgain) {
  MakeBrowser();
  auto typeless = File(u"b.txt");
  // The member without a type stands in the middle on purpose: a.txt is added before the fill
  // stops, and c.txt is never reached.
  typeless->Drop(u"Type");
  auto folder = MakeFolder({File(u"a.txt"), typeless, File(u"c.txt")});
  ASSERT_EQ(S_OK, Browser()->OpenRoot(folder.Get()));
  EXPECT_EQ((Labels{u"a.txt"}), Column());
  EXPECT_EQ(0, Browser()->ListedRecord()->IsExpanded()) << "not marked filled";
  EXPECT_EQ(0, Browser()->ListedRecord()->Expand(0, 0)) << "the next fill reads the members again";
  // The opening asked for the children once and the explicit Expand a second time. That second
  // fill meets a.txt again and must recognise the row it already has.
  EXPECT_EQ(2, folder->ChildrenAsked());
  EXPECT_EQ((Labels{u"a.txt"}), Column()) << "a member is never shown twice";
  // With the type back, the refresh runs through all three members and the record counts as
  // filled. From then on Expand returns 1 without asking the folder, so the count stays at 3.
  typeless->Set(u"Type", u"File");
  ASSERT_EQ(S_OK, Browser()->Refresh(0));
  EXPECT_EQ((Labels{u"a.txt", u"b.txt", u"c.txt"}), Column());
  EXPECT_EQ(1, Browser()->ListedRecord()->IsExpanded());
  EXPECT_EQ(1, Browser()->ListedRecord()->Expand(0, 0));
  EXPECT_EQ(3, folder->ChildrenAsked()) << "a filled record is not read again";
}

TEST_F(ListBrowserTest, RowsShowImagesStateImagesAndTargetNames) {
  // The target has to belong to the workspace open in the host. Its item is labelled "APP" below
  // but the row reads "app", so the text comes from the target and not from the item's label.
  qxhost::WriteTargetFile({Path(u"app.qxt"), u"app", Path(u"app.qxl"), {Path(u"app.qxl")}});
  qxhost::WriteWorkspaceFile({Path(u"demo.qxw"), {Path(u"app.qxt")}, Path(u"app.qxt")});
  ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"demo.qxw")));
  m_host->TakeProblems();
  MakeBrowser();
  auto marked = File(u"marked.txt");
  marked->SetNumber(u"StateImageIndex", 3).SetNumber(u"ImageIndex", 5);
  auto target = MakeItem(Services(), u"file://" + Path(u"app.qxt") + u"?type=Target", u"APP", u"Target");
  auto folder = MakeFolder({marked, File(u"plain.txt"), target});
  ASSERT_EQ(S_OK, Browser()->OpenRoot(folder.Get()));
  EXPECT_EQ((Labels{u"app", u"marked.txt", u"plain.txt"}), Column()) << "a target shows its own name";

  // The row is looked up by label because the target sorts above the files, so marked.txt is not
  // in the row of its place in the folder.
  int row = RowOf(u"marked.txt");
  // A list view keeps the state image index in bits 12 to 15 of the item state, so index 3 is read
  // as 0x3000 and shifted down.
  EXPECT_EQ(3u, (static_cast<UINT>(SendMessageW(List(), LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK)) >> 12));
  LVITEMW read = {};
  read.mask = LVIF_IMAGE;
  read.iItem = row;
  SendMessageW(List(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
  EXPECT_EQ(5, read.iImage);
  auto states = reinterpret_cast<HIMAGELIST>(SendMessageW(List(), LVM_GETIMAGELIST, LVSIL_STATE, 0));
  ASSERT_NE(nullptr, states);
  EXPECT_EQ(14, ImageList_GetImageCount(states));
  int cx = 0, cy = 0;
  ImageList_GetIconSize(states, &cx, &cy);
  EXPECT_EQ(7, cx);
  EXPECT_EQ(16, cy);
  // Zero in these bits means no state image at all, as list view state images are counted from 1.
  EXPECT_EQ(0u, static_cast<UINT>(SendMessageW(List(), LVM_GETITEMSTATE, RowOf(u"plain.txt"), LVIS_STATEIMAGEMASK)));
}

TEST_F(ListBrowserTest, TheListedItemIsListedOnceUnlessItChangesBehindTheBrowser) {
  MakeBrowser();
  auto folder = MakeFolder({File(u"a.txt")});
  ASSERT_EQ(S_OK, Browser()->OpenRoot(folder.Get()));
  // Take also empties the record of notifications, so each later check sees only what happened
  // since. A first listing sends 0x70000034 alone, as no item was listed before it.
  EXPECT_EQ((std::vector<Heard>{{0x70000034, u"T:\\data"}}), m_notifications->Take());
  EXPECT_EQ(0, SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED)) << "row 0 has the focus";

  // Opening the item already listed succeeds but does nothing: no notification, no second reading
  // of the children and no step in the history to go back to.
  ASSERT_EQ(S_OK, Browser()->OpenRoot(folder.Get()));
  EXPECT_EQ(std::vector<Heard>{}, m_notifications->Take());
  EXPECT_EQ(1, folder->ChildrenAsked());
  LONG can = 1;
  InterfacePtr<IUB_ProviderItem> previous;
  EXPECT_EQ(S_OK, Browser()->CanGoBack(&can, previous.Out()));
  EXPECT_EQ(0, can);

  // These two types are the exception and are listed anew each time. The reopening sends
  // 0x70000035 for the old listing, then 0x70000034 for the new one, and the children are asked
  // for twice.
  for (const char16_t* type : {u"Library List", u"Gridlet Project"}) {
    auto list = MakeFolder({File(u"b.txt")}, nullptr, std::u16string(u"T:\\") + type, type);
    ASSERT_EQ(S_OK, Browser()->OpenRoot(list.Get()));
    // The notifications of the first opening are thrown away so that the next check sees the
    // reopening alone.
    m_notifications->Take();
    ASSERT_EQ(S_OK, Browser()->OpenRoot(list.Get()));
    EXPECT_EQ((std::vector<Heard>{{0x70000035, std::u16string(u"T:\\") + type}, {0x70000034, std::u16string(u"T:\\") + type}}),
              m_notifications->Take());
    EXPECT_EQ(2, list->ChildrenAsked());
  }
}

TEST_F(ListBrowserTest, OpeningARowListsItsMembers) {
  MakeBrowser();
  auto inner = MakeFolder({File(u"deep.txt")}, nullptr, u"T:\\data\\sub");
  auto folder = MakeFolder({File(u"a.txt"), inner});
  ASSERT_EQ(S_OK, Browser()->OpenRoot(folder.Get()));
  // Listing a row's item removes that very row, so the browser must hold on to the item itself and
  // not rely on the row's record while it switches.
  ASSERT_EQ(S_OK, Browser()->OpenRoot(inner.Get())) << "a row's item, whose record the listing replaces";
  EXPECT_EQ((Labels{u"deep.txt"}), Column());
  ASSERT_EQ(S_OK, Browser()->Back());
  EXPECT_EQ((Labels{u"T:\\data\\sub", u"a.txt"}), Column());
  ASSERT_EQ(S_OK, Browser()->Forward());
  EXPECT_EQ((Labels{u"deep.txt"}), Column());
}

TEST_F(ListBrowserTest, RemovingARowOrTheListedItem) {
  MakeBrowser();
  auto b = File(u"b.txt");
  auto folder = MakeFolder({File(u"a.txt"), b, File(u"c.txt")});
  ASSERT_EQ(S_OK, Browser()->OpenRoot(folder.Get()));
  m_notifications->Take();
  // Removing a row sends no notification: the only one found at the end of the test is 0x70000035,
  // from removing the listed item.
  EXPECT_EQ(S_OK, Browser()->RemoveItem(b.Get()));
  EXPECT_EQ((Labels{u"a.txt", u"c.txt"}), Column());
  LONG contains = 1;
  Browser()->ContainsItem(b.Get(), &contains);
  EXPECT_EQ(0, contains);
  EXPECT_EQ(E_FAIL, Browser()->RemoveItem(b.Get())) << "a row that is gone";

  // Removing the listed item empties the whole list and leaves the browser with no root record, as
  // if nothing had been opened.
  EXPECT_EQ(S_OK, Browser()->RemoveItem(folder.Get()));
  EXPECT_EQ(Labels{}, Column());
  EXPECT_EQ((std::vector<Heard>{{0x70000035, u"T:\\data"}}), m_notifications->Take());
  EXPECT_EQ(nullptr, Browser()->GetRootRecord());
}

// Clearing the list takes its rows' records out of the lookups: all at once when they are every record but
// the listed one, one by one when the browser shows another record too. A refill finds its own rows.
TEST_F(ListBrowserTest, AClearedListFindsNoneOfItsRowsAndARefillFindsItsOwn) {
  for (bool looseRecord : {false, true}) {
    SCOPED_TRACE(looseRecord ? "a record that is no row" : "every record a row or the listed one");
    MakeBrowser();
    auto a = File(u"a.txt");
    auto b = File(u"b.txt");
    auto folder = MakeFolder({a, b});
    const StringObjectPtr folderUrl(u"file://T:\\data?type=Folders");
    const StringObjectPtr aUrl(u"file://T:\\data\\a.txt?type=File");
    const StringObjectPtr otherUrl(u"file://T:\\data\\other.txt?type=File");
    auto other = File(u"other.txt");
    ASSERT_EQ(S_OK, Browser()->OpenRoot(folder.Get()));
    // The extra record belongs to the test, which deletes it below. With it the browser has four
    // records, the listed one, two rows and this one, so the rows are no longer all but one of
    // them.
    CUB_BrowserItem* loose = looseRecord ? Browser()->NewRecord(other.Get()) : nullptr;
    auto contains = [this](IUB_ProviderItem* item) {
      // The start value of -1 tells a call that never wrote its answer from a real 0 or 1.
      LONG found = -1;
      Browser()->ContainsItem(item, &found);
      return found;
    };
    // Each refresh clears the list and fills it again. The second round shows that lookups still
    // work after a clear that followed another refill.
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(S_OK, Browser()->Refresh(0));
      EXPECT_EQ((Labels{u"a.txt", u"b.txt"}), Column());
      EXPECT_EQ(1, contains(a.Get()));
      EXPECT_EQ(1, contains(b.Get()));
      EXPECT_EQ(a.Get(), Browser()->FindItemByURL(aUrl.Get()));
      EXPECT_EQ(Browser()->ListedRecord(), Browser()->GetRecordFromURL(folderUrl.Get()));
    }
    EXPECT_EQ(S_OK, Browser()->RemoveItem(folder.Get()));
    EXPECT_EQ(Labels{}, Column());
    EXPECT_EQ(0, contains(a.Get()));
    EXPECT_EQ(0, contains(b.Get()));
    EXPECT_EQ(nullptr, Browser()->FindItemByURL(aUrl.Get()));
    EXPECT_EQ(nullptr, Browser()->GetRecordFromURL(folderUrl.Get()));
    // The clear must take out the rows only, so the extra record is still found by its address
    // here.
    EXPECT_EQ(looseRecord ? other.Get() : nullptr, Browser()->FindItemByURL(otherUrl.Get()));
    // Deleting the record takes it out of the browser's lookups, which the next check relies on.
    // In the round without one the pointer is null and the delete does nothing.
    delete loose;
    EXPECT_EQ(0, contains(other.Get()));
    // The same folder is opened once more after its removal. The browser must list it afresh and
    // not treat it as the item already shown.
    ASSERT_EQ(S_OK, Browser()->OpenRoot(folder.Get()));
    EXPECT_EQ(a.Get(), Browser()->FindItemByURL(aUrl.Get()));
    EXPECT_EQ(1, contains(b.Get()));
    CloseBrowser();
  }
}

TEST_F(ListBrowserTest, UpOneLevelOpensTheParent) {
  MakeBrowser();
  auto top = MakeFolder({File(u"top.txt")}, nullptr, u"T:\\");
  auto folder = MakeFolder({File(u"a.txt")}, top.Get());
  // The odd start value shows that a successful call writes its answer even when that answer is 0.
  LONG can = 7;
  EXPECT_EQ(E_INVALIDARG, Browser()->CanUpOneLevel(nullptr));
  EXPECT_EQ(S_OK, Browser()->CanUpOneLevel(&can));
  EXPECT_EQ(0, can) << "nothing listed";
  EXPECT_EQ(E_FAIL, Browser()->UpOneLevel());

  ASSERT_EQ(S_OK, Browser()->OpenRoot(folder.Get()));
  EXPECT_EQ(S_OK, Browser()->CanUpOneLevel(&can));
  EXPECT_EQ(1, can);
  m_notifications->Take();
  // Going up is an ordinary opening of the parent: the folder's listing ends, the parent's begins,
  // and the step enters the history, so Back returns to the folder at the end.
  EXPECT_EQ(S_OK, Browser()->UpOneLevel());
  EXPECT_EQ((Labels{u"top.txt"}), Column());
  EXPECT_EQ((std::vector<Heard>{{0x70000035, u"T:\\data"}, {0x70000034, u"T:\\"}}), m_notifications->Take());
  EXPECT_EQ(S_OK, Browser()->CanUpOneLevel(&can));
  EXPECT_EQ(0, can) << "the top has no parents";
  EXPECT_EQ(E_FAIL, Browser()->UpOneLevel());
  ASSERT_EQ(S_OK, Browser()->Back());
  EXPECT_EQ((Labels{u"a.txt"}), Column());
}

TEST_F(ListBrowserTest, SelectAllAndTheSelection) {
  MakeBrowser();
  EXPECT_EQ(E_FAIL, Browser()->SelectAll()) << "nothing shown";
  auto folder = MakeFolder({File(u"a.txt"), File(u"b.txt"), File(u"c.txt")});
  ASSERT_EQ(S_OK, Browser()->OpenRoot(folder.Get()));
  EXPECT_EQ(S_OK, Browser()->SelectAll());
  EXPECT_EQ((Labels{u"a.txt", u"b.txt", u"c.txt"}), SelectedLabels());
  InterfacePtr<IEnumObjects> selection;
  ASSERT_EQ(S_OK, Browser()->GetSelection(selection.Out()));
  int count = 0;
  for (InterfacePtr<IUB_ProviderItem> item; qxlib::NextItem(selection.Get(), item);) ++count;
  EXPECT_EQ(3, count) << "the listed item is never selected";
  EXPECT_EQ(S_OK, Browser()->ClearSelection());
  EXPECT_EQ(Labels{}, SelectedLabels());
}

TEST_F(ListBrowserTest, ARefreshKeepsTheSelectionAndTheSort) {
  MakeBrowser();
  auto a = File(u"a.txt");
  a->Set(u"Size", u"3");
  auto b = File(u"b.txt");
  b->Set(u"Size", u"1");
  auto c = File(u"c.txt");
  c->Set(u"Size", u"2");
  // The group is built by hand so the test keeps hold of it and can add a fourth file after the
  // folder has been listed.
  auto files = MakeGroup(Services(), u"file://T:\\data?type=Files", u"Files");
  files->Add(a.Get()).Add(b.Get()).Add(c.Get());
  auto folder = MakeItem(Services(), u"file://T:\\data?type=Folders", u"data", u"Folders");
  folder->AddGroup(files.Get());
  ASSERT_EQ(S_OK, Browser()->OpenRoot(folder.Get()));
  // Column 1 holds the sizes, so the click orders the rows 1, 2, 3, which is b.txt, c.txt, a.txt.
  ASSERT_TRUE(automation::ClickColumn(List(), 1));
  ASSERT_EQ((Labels{u"b.txt", u"c.txt", u"a.txt"}), Column());
  ASSERT_TRUE(automation::SelectListRow(List(), RowOf(u"c.txt")));
  ASSERT_TRUE(automation::SelectListRow(List(), RowOf(u"a.txt"), MK_CONTROL));
  m_notifications->Take();

  // Size 0 puts the new file on top and moves the selected rows from 1 and 2 to 2 and 3. The
  // selection survives only if it is kept by item and not by row number.
  auto d = File(u"d.txt");
  d->Set(u"Size", u"0");
  files->Add(d.Get());
  ASSERT_EQ(S_OK, Browser()->Refresh(0));
  EXPECT_EQ((Labels{u"d.txt", u"b.txt", u"c.txt", u"a.txt"}), Column());
  EXPECT_EQ((Labels{u"c.txt", u"a.txt"}), SelectedLabels());
  EXPECT_EQ(u"1,a,", Property(u"ColumnSortingInfo"));
  EXPECT_EQ(std::vector<Heard>{}, m_notifications->Take()) << "a refresh is quiet";
  // Whatever silences the notifications during a refresh must be undone at its end, or later
  // listings would go unheard.
  EXPECT_EQ(1, Browser()->NotificationsEnabled());
}

// The browser's selection is the items of the selected rows, wherever the sort put them, and nothing else.
TEST_F(ListBrowserTest, TheSelectionHoldsTheItemsOfTheSelectedRowsOnly) {
  MakeBrowser();
  std::vector<InterfacePtr<Item>> files;
  for (const char16_t* name : {u"a.txt", u"b.txt", u"c.txt", u"d.txt", u"e.txt"}) files.push_back(File(name));
  // The sizes make the sorted order b, d, e, c, a differ from the order of adding. The selected
  // rows are 0, 2 and 4. Taking those numbers as places in the folder would give a, c and e
  // instead of a, b and e.
  files[0]->Set(u"Size", u"5");
  files[1]->Set(u"Size", u"1");
  files[2]->Set(u"Size", u"4");
  files[3]->Set(u"Size", u"2");
  files[4]->Set(u"Size", u"3");
  auto folder = MakeFolder(files);
  ASSERT_EQ(S_OK, Browser()->OpenRoot(folder.Get()));
  ASSERT_TRUE(automation::ClickColumn(List(), 1));
  ASSERT_EQ((Labels{u"b.txt", u"d.txt", u"e.txt", u"c.txt", u"a.txt"}), Column());
  // The first click has no key held and starts a new selection; the next two hold Ctrl and add to
  // it.
  ASSERT_TRUE(automation::SelectListRow(List(), RowOf(u"e.txt")));
  ASSERT_TRUE(automation::SelectListRow(List(), RowOf(u"a.txt"), MK_CONTROL));
  ASSERT_TRUE(automation::SelectListRow(List(), RowOf(u"b.txt"), MK_CONTROL));

  InterfacePtr<IEnumObjects> selection;
  ASSERT_EQ(S_OK, Browser()->GetSelection(selection.Out()));
  Labels selected;
  for (InterfacePtr<IUB_ProviderItem> item; qxlib::NextItem(selection.Get(), item);) {
    WCHAR label[32] = {};
    Browser()->GetItemPropertyText(item.Get(), u"Label", label, 32);
    selected.push_back(label);
  }
  // The labels are sorted because only which items are selected matters here, not the order they
  // are handed out in.
  std::sort(selected.begin(), selected.end());
  EXPECT_EQ((Labels{u"a.txt", u"b.txt", u"e.txt"}), selected);
}

TEST_F(ListBrowserTest, ListingALibraryOrFolderAsksForSourceControlStatus) {
  struct Case {
    const char* name;
    bool hasClient;
    LONG connected;
    LONG pending;
    const char16_t* type;
    std::vector<LONG> queued;
  };
  // A request is queued only when everything holds at once: the workspace has a client, it is
  // connected, no work is pending and the listed item is a library or folder. Each of the last
  // four cases breaks just one of these.
  const Case cases[] = {
      {"a library of a connected workspace", true, 1, 0, u"Library", {3}},
      {"a folder of a connected workspace", true, 1, 0, u"Folders", {3}},
      {"a target", true, 1, 0, u"Targets", {}},
      {"with work pending", true, 1, 1, u"Library", {}},
      {"not connected", true, 0, 0, u"Library", {}},
      {"without a client", false, 1, 0, u"Library", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Queued requests would pile up from case to case, so the fakes are emptied first and then
    // set, all before the listing that reads them.
    fakes::ResetSccFakes();
    fakes::Scc().workspaceHasClient = c.hasClient;
    fakes::Scc().connected = c.connected;
    fakes::Scc().pending = c.pending;
    MakeBrowser();
    auto folder = MakeFolder({File(u"a.txt")}, nullptr, u"T:\\data", c.type);
    ASSERT_EQ(S_OK, Browser()->OpenRoot(folder.Get()));
    EXPECT_EQ(c.queued, fakes::Scc().queueRequests);
    CloseBrowser();
  }
}

TEST_F(ListBrowserTest, MoveAndHitTest) {
  MakeBrowser();
  auto folder = MakeFolder({File(u"a.txt"), File(u"b.txt")});
  ASSERT_EQ(S_OK, Browser()->OpenRoot(folder.Get()));
  // The four numbers are edges and not a size: 410 - 10 gives the width of 400 and 320 - 20 the
  // height of 300.
  ASSERT_EQ(S_OK, Browser()->Move(10, 20, 410, 320));
  RECT window = {}, list = {};
  GetWindowRect(Browser()->Window(), &window);
  GetWindowRect(List(), &list);
  EXPECT_EQ(400, window.right - window.left);
  EXPECT_EQ(300, window.bottom - window.top);
  EXPECT_EQ(window.left, list.left);
  EXPECT_EQ(window.bottom, list.bottom) << "the list fills the browser";

  RECT label = {};
  // LVM_GETITEMRECT reads which part of the row is wanted from the left field, then overwrites it
  // with the answer, so it must be set before the message is sent.
  label.left = LVIR_LABEL;
  SendMessageW(List(), LVM_GETITEMRECT, RowOf(u"b.txt"), reinterpret_cast<LPARAM>(&label));
  POINT at = {(label.left + label.right) / 2, (label.top + label.bottom) / 2};
  // The label's rectangle is relative to the list, while HitTest is given screen positions, so the
  // point is converted first.
  ClientToScreen(List(), &at);
  UINT flags = 0;
  InterfacePtr<IUB_ProviderItem> hit;
  EXPECT_EQ(E_INVALIDARG, Browser()->HitTest(at.x, at.y, nullptr, hit.Out()));
  ASSERT_EQ(S_OK, Browser()->HitTest(at.x, at.y, &flags, hit.Out()));
  ASSERT_TRUE(hit);
  EXPECT_NE(0u, flags & LVHT_ONITEM);
  WCHAR hitLabel[32] = {};
  Browser()->GetItemPropertyText(hit.Get(), u"Label", hitLabel, 32);
  EXPECT_EQ(std::u16string(u"b.txt"), hitLabel);
  LONG contains = 0;
  Browser()->ContainsItem(hit.Get(), &contains);
  EXPECT_EQ(1, contains);
  // Two rows come nowhere near filling 300 pixels, so a point 5 pixels above the bottom edge lies
  // below them. Such a hit still succeeds, but the item found before must be replaced by null.
  POINT below = {window.left + 5, window.bottom - 5};
  ASSERT_EQ(S_OK, Browser()->HitTest(below.x, below.y, &flags, hit.Out()));
  EXPECT_FALSE(hit);
}

}  // namespace
}  // namespace listtest
