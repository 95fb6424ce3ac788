// list_events_test.cpp - what a list browser tells the painter when the user works in it, the commands of
// its window and the events of the IDE and of other browsers it obeys.
#include <qxhost/workspace_files.h>

#include <algorithm>
#include <filesystem>

#include "framework/list/list_events.h"
#include "framework/menus/browser_menu.h"
#include "list_fixture.h"

namespace listtest {
namespace {

using Labels = std::vector<std::u16string>;
using Events = std::vector<Heard>;

// Works a list browser as a user, its menu commands and the event sources would, then looks at
// what the recorders heard, what the list shows and what became of the files. The first fixture
// opens a folder of three items and tells a rebuild from none by how often the folder was asked
// for its members. The second edits labels over files on the test's drive. Recorders keep what
// nobody has taken, so a test drains them before a step whose reports it wants to see alone.
class ListEventsTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    MakeBrowser();
    m_folder = MakeFolder({File(u"a.txt"), File(u"b.txt"), File(u"c.txt")}, nullptr);
    ASSERT_EQ(S_OK, Browser()->OpenRoot(m_folder.Get()));
    SetFocus(List());
    // Taking the focus is reported too, as kListFocus, so what the setup caused is thrown away and
    // a test begins with an empty recorder.
    m_notifications->Take();
  }
  void TearDown() override {
    // The folder has to go before the base class counts the items still alive.
    m_folder.Reset();
    ListTest::TearDown();
  }
  // SendMessageW returns after the command has been handled, so a test can check the outcome on
  // its next line.
  void Command(WORD id) { SendMessageW(Browser()->Window(), WM_COMMAND, id, 0); }
  LRESULT Event(LONG event, LPARAM first = 0, LPARAM second = 0) {
    // The event goes straight to this browser and not through a publisher, so the recorders do not
    // hear the event itself, just what the browser reports in return.
    return static_cast<IQX_Subscriber*>(Browser())->OnNotify(event, first, second);
  }
  // A listing of the folder counts one question for its members.
  int Listings() { return m_folder->ChildrenAsked(); }

  InterfacePtr<Item> m_folder;
};

TEST_F(ListEventsTest, ClicksSelectionsAndDoubleClicksAreReported) {
  // Take with an event removes that kind alone. The click that came with the selection is still
  // there for the next check.
  ASSERT_TRUE(automation::SelectListRow(List(), RowOf(u"b.txt")));
  EXPECT_EQ((Events{{qxlib::kListSelected, u"b.txt"}}), m_notifications->Take(qxlib::kListSelected));
  EXPECT_EQ((Events{{qxlib::kListClick, u"b.txt"}}), m_notifications->Take(qxlib::kListClick));
  ASSERT_TRUE(automation::SelectListRow(List(), RowOf(u"b.txt")));
  // The row was selected already, so the second click changes no selection state, though it is
  // still a click.
  EXPECT_EQ(Events{}, m_notifications->Take(qxlib::kListSelected)) << "only a row that becomes selected";

  ASSERT_TRUE(automation::DoubleClickListRow(List(), RowOf(u"c.txt")));
  EXPECT_EQ((Events{{qxlib::kListDoubleClick, u"c.txt"}}), m_notifications->Take(qxlib::kListDoubleClick));

  // A click beside the rows, with the mouse where the list hears it.
  m_notifications->Take();
  RECT client = {};
  GetClientRect(List(), &client);
  // The browser is 800 by 600 and lists three rows, so a point near the bottom corner lies well
  // below the last of them.
  POINT beside = {client.right - 5, client.bottom - 5};
  POINT screen = beside;
  // The cursor is placed in screen coordinates while the mouse messages carry client coordinates,
  // hence two versions of the one point.
  ClientToScreen(List(), &screen);
  SetCursorPos(screen.x, screen.y);
  SendMessageW(List(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(beside.x, beside.y));
  SendMessageW(List(), WM_LBUTTONUP, 0, MAKELPARAM(beside.x, beside.y));
  EXPECT_EQ((Events{{qxlib::kListClick, u""}}), m_notifications->Take(qxlib::kListClick))
      << "a click beside the rows names no item";
}

TEST_F(ListEventsTest, TheIdeTakesDoubleClicksOnWhatItOpensItself) {
  // The library is created as a real file on the test's drive, not just as an item in the list.
  ASSERT_EQ(0, ShrLibraryCreate(nullptr, Path(u"run.qxd").c_str(), u""));
  auto runtime = MakeItem(Services(), u"file://" + Path(u"run.qxd") + u"?type=Library", u"run.qxd", u"Library");
  auto folder = MakeFolder({runtime, File(u"a.txt")}, nullptr, u"T:\\other");
  ASSERT_EQ(S_OK, Browser()->OpenRoot(folder.Get()));
  m_notifications->Take();
  ASSERT_TRUE(automation::DoubleClickListRow(List(), RowOf(u"run.qxd")));
  EXPECT_EQ(Events{}, m_notifications->Take(qxlib::kListDoubleClick));
  // The same folder reports the double click on a.txt, so it is the kind of item that decides and
  // not the folder.
  ASSERT_TRUE(automation::DoubleClickListRow(List(), RowOf(u"a.txt")));
  EXPECT_EQ((Events{{qxlib::kListDoubleClick, u"a.txt"}}), m_notifications->Take(qxlib::kListDoubleClick));
}

TEST_F(ListEventsTest, KeysFocusAndDrags) {
  ASSERT_TRUE(automation::PressKey(VK_RETURN));
  EXPECT_EQ(Events{}, m_notifications->Take(qxlib::kListEnter)) << "Enter without a selection";
  ASSERT_TRUE(automation::SelectListRow(List(), RowOf(u"a.txt")));
  ASSERT_TRUE(automation::PressKey(VK_RETURN));
  EXPECT_EQ((Events{{qxlib::kListEnter, u"a.txt"}}), m_notifications->Take(qxlib::kListEnter));

  // The count is taken before the key, so the check after it shows that F5 alone makes the browser
  // list nothing anew.
  int listings = Listings();
  ASSERT_TRUE(automation::PressKey(VK_F5));
  EXPECT_EQ((Events{{qxlib::kListRefreshKey, u""}}), m_notifications->Take(qxlib::kListRefreshKey));
  EXPECT_EQ(listings, Listings()) << "F5 is the painter's to act on";

  // The list has had the focus since the setup, and setting it again on the same window would send
  // no focus message. It is taken away first, and what that caused is dropped.
  SetFocus(nullptr);
  m_notifications->Take();
  SetFocus(List());
  EXPECT_EQ((Events{{qxlib::kListFocus, u""}}), m_notifications->Take(qxlib::kListFocus));

  ASSERT_TRUE(automation::DragListRow(List(), RowOf(u"b.txt")));
  EXPECT_EQ((Events{{qxlib::kListBeginDrag, u"b.txt"}}), m_notifications->Take(qxlib::kListBeginDrag));
  // The last argument drags with the right button, which has an event of its own.
  ASSERT_TRUE(automation::DragListRow(List(), RowOf(u"c.txt"), true));
  EXPECT_EQ((Events{{qxlib::kListBeginRightDrag, u"c.txt"}}), m_notifications->Take(qxlib::kListBeginRightDrag));
}

TEST_F(ListEventsTest, NothingIsReportedWhileNotificationsAreOff) {
  ASSERT_EQ(S_OK, SetLong(u"EnableNotifications", 0));
  ASSERT_TRUE(automation::SelectListRow(List(), RowOf(u"a.txt")));
  ASSERT_TRUE(automation::DoubleClickListRow(List(), RowOf(u"a.txt")));
  ASSERT_TRUE(automation::PressKey(VK_RETURN));
  Command(qxlib::kMenuSetRoot);
  // Taking without an event returns all that was heard, so this also covers the selection, the
  // click and the menu command.
  EXPECT_EQ(Events{}, m_notifications->Take());
}

TEST_F(ListEventsTest, CommandsOfTheWindow) {
  Command(qxlib::kMenuSetRoot);
  EXPECT_EQ((Events{{qxlib::kListSetRoot, u""}}), m_notifications->Take());

  // The full IDE refreshes every browser through its own event source, a reduced one through the publisher.
  Command(qxlib::kMenuRefresh);
  // The dash is the recorder's label for an event that brings no notification data.
  EXPECT_EQ((Events{{qxlib::kListEventRefresh, u"-"}}), m_broadcasts->Take());
  // Clearing the flags turns the host into a reduced IDE. Nothing sets them back, because each
  // test gets a host of its own.
  m_host->Context()->ContextFlags = 0;
  Command(qxlib::kMenuRefresh);
  EXPECT_EQ((Events{{qxlib::kListEventRefresh, u"-"}}), m_notifications->Take());
  EXPECT_EQ(Events{}, m_broadcasts->Take());

  // The answer to the message box must be in place before the command, since the command does not
  // return until the box is closed.
  m_guard->OnMessageBox(u"Not yet implemented", IDOK);
  Command(qxlib::kNotImplementedCommand);

  // The first folder is given as the parent of the new one, and that is where going up one level
  // leads.
  auto other = MakeFolder({File(u"z.txt")}, m_folder.Get(), u"T:\\data\\z");
  ASSERT_EQ(S_OK, Browser()->OpenRoot(other.Get()));
  Command(qxlib::kMenuUpOneLevel);
  EXPECT_EQ((Labels{u"a.txt", u"b.txt", u"c.txt"}), Column());
  // The history lists each item once, in the order first shown: the folder, then z.
  Command(qxlib::kMenuBack);
  // Going up showed the folder, which is already the first entry of the history, so nothing was
  // added and the position is at the start. Back therefore changes nothing, Forward reaches z and
  // Back returns to the folder.
  EXPECT_EQ((Labels{u"a.txt", u"b.txt", u"c.txt"}), Column()) << "nothing before the first entry";
  Command(qxlib::kMenuForward);
  EXPECT_EQ((Labels{u"z.txt"}), Column());
  Command(qxlib::kMenuBack);
  EXPECT_EQ((Labels{u"a.txt", u"b.txt", u"c.txt"}), Column());

}

TEST_F(ListEventsTest, CloseTakesTheWindowAndLeavesTheHostsReference) {
  LONG browsers = CUB_Browser::LiveCount();
  HWND window = Browser()->Window();
  Command(qxlib::kCloseCommand);
  // Whatever the command left in the message queue is handled before the window is looked at.
  automation::PumpMessages();
  EXPECT_FALSE(IsWindow(window));
  // The host's reference is still good, and is the last one.
  InterfacePtr<IUB_ProviderItem> root;
  EXPECT_EQ(E_FAIL, Browser()->GetRootItem(root.Out())) << "the rows went with the window";
  // The browser object is still counted although its window is gone. The count drops when
  // CloseBrowser gives up the host's reference.
  EXPECT_EQ(browsers, CUB_Browser::LiveCount());
  CloseBrowser();
  EXPECT_EQ(browsers - 1, CUB_Browser::LiveCount());
}

TEST_F(ListEventsTest, SelectedLibrariesAreCounted) {
  std::vector<InterfacePtr<Item>> members = {File(u"a.txt")};
  for (const char16_t* name : {u"l1.qxl", u"l2.qxl", u"l3.qxl"})
    members.push_back(MakeItem(Services(), std::u16string(u"file://T:\\libs\\") + name, name, u"Library"));
  auto folder = MakeFolder(members, nullptr, u"T:\\libs");
  ASSERT_EQ(S_OK, Browser()->OpenRoot(folder.Get()));
  struct Case {
    Labels selected;
    LONG libraries;
  };
  // Files do not count, and the answer stops at 2: three selected libraries give the same as two.
  // The browser thus tells none, one and several apart.
  const Case cases[] = {{{}, 0}, {{u"a.txt"}, 0}, {{u"l2.qxl"}, 1}, {{u"a.txt", u"l1.qxl", u"l3.qxl"}, 2},
                        {{u"l1.qxl", u"l2.qxl", u"l3.qxl"}, 2}};
  for (const auto& c : cases) {
    Browser()->ClearSelection();
    // The control key adds a row to the selection instead of replacing it, which is why the
    // selection is cleared before each case.
    for (const auto& label : c.selected) ASSERT_TRUE(automation::SelectListRow(List(), RowOf(label), MK_CONTROL));
    // The browser writes its answer through the pointer. Starting at -1 makes an event that writes
    // nothing fail in the cases that expect 0.
    LONG answer = -1;
    Event(qxlib::kListEventSelectedLibraries, reinterpret_cast<LPARAM>(&answer));
    EXPECT_EQ(c.libraries, answer) << c.selected.size() << " selected";
  }
}

TEST_F(ListEventsTest, EventsThatRebuildTheList) {
  MakeFile("data/writable.txt", "w");
  MakeFile("data/locked.txt", "l");
  SetFileAttributesW(Path(u"data\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  auto text = [](const std::u16string& value) {
    IStringObject* made = nullptr;
    ShrStringCreate(value.c_str(), &made);
    return InterfacePtr<IStringObject>::Adopt(made);
  };
  // The cases hold bare addresses of these strings and items, so the pointers that own them must
  // be locals that last until the loop is done.
  auto writable = text(Path(u"data\\writable.txt"));
  auto locked = text(Path(u"data\\locked.txt"));
  auto missing = text(Path(u"data\\missing.txt"));
  auto stranger = File(u"stranger.txt");
  // This is the item the browser lists at the moment, in contrast to the stranger, which is in no
  // list.
  InterfacePtr<IUB_ProviderItem> shown;
  Browser()->GetRootItem(shown.Out());

  struct Case {
    const char* name;
    LONG event;
    LPARAM first;
    bool rebuilds;
  };
  // A file event with a path rebuilds the list if the file exists and can be written. The
  // read-only file and the one that was not created leave it alone, while an event without a path
  // rebuilds it.
  const Case cases[] = {
      {"a changed file", qxlib::kListEventFileChanged, reinterpret_cast<LPARAM>(writable.Get()), true},
      {"a change without a file", qxlib::kListEventFileChanged, 0, true},
      {"a read-only file", qxlib::kListEventFileChanged, reinterpret_cast<LPARAM>(locked.Get()), false},
      {"a missing file", qxlib::kListEventFileChanged, reinterpret_cast<LPARAM>(missing.Get()), false},
      {"the refresh broadcast", qxlib::kListEventRefresh, 0, true},
      {"a rebuild for a shown item", qxlib::kListEventRebuildIfShown, reinterpret_cast<LPARAM>(shown.Get()), true},
      {"a rebuild for another item", qxlib::kListEventRebuildIfShown, reinterpret_cast<LPARAM>(stranger.Get()), false},
      {"a rebuild that brings the IDE to the top", qxlib::kListEventRebuildToTop, 0, true},
      {"an event for the tree", 0x70000056, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int listings = Listings();
    EXPECT_EQ(S_OK, Event(c.event, c.first));
    // A rebuild asks the folder for its members exactly once more, so rebuilding twice fails here
    // just as not rebuilding does.
    EXPECT_EQ(listings + (c.rebuilds ? 1 : 0), Listings());
    EXPECT_EQ((Labels{u"a.txt", u"b.txt", u"c.txt"}), Column());
    // A rebuild lists the item afresh without saying so; only a refresh keeps quiet about the clearing too.
    Events cleared;
    // The folder is labelled with its path, which is why the clearing is reported under T:\data.
    if (c.rebuilds && c.event != qxlib::kListEventRefresh) cleared.push_back({qxlib::kListCleared, u"T:\\data"});
    EXPECT_EQ(cleared, m_notifications->Take());
  }
}

TEST_F(ListEventsTest, QuestionsOtherViewsAsk) {
  InterfacePtr<IUB_ProviderItem> row;
  ASSERT_TRUE(Browser()->RecordAt(0));
  row.AssignRaw(Browser()->RecordAt(0)->Item());
  // The question names an item, and a browser that shows it fills in the item it is listed under,
  // together with a reference for the asker. The second field starts as null, meaning that nobody
  // has answered yet.
  qxlib::ListedItemRequest request = {row.Get(), nullptr};
  LONG found = 0;
  Event(qxlib::kListEventListedItem, reinterpret_cast<LPARAM>(&request), reinterpret_cast<LPARAM>(&found));
  // Asked again with an answer in place, as when another browser holds the item too: one reference stays.
  const ULONG references = request.listed->AddRef();
  Event(qxlib::kListEventListedItem, reinterpret_cast<LPARAM>(&request), reinterpret_cast<LPARAM>(&found));
  EXPECT_EQ(references - 1, request.listed->Release());
  // The reference that came with the answer is taken over here, so it is released with the pointer
  // and the item does not outlive the test.
  auto listed = InterfacePtr<IUB_ProviderItem>::Adopt(request.listed);
  // The cast picks the interface the answer was given as, so that like addresses are compared.
  EXPECT_EQ(static_cast<IUB_ProviderItem*>(m_folder.Get()), listed.Get());
  EXPECT_EQ(1, found);
  auto stranger = File(u"stranger.txt");
  qxlib::ListedItemRequest unknown = {stranger.Get(), nullptr};
  found = 0;
  Event(qxlib::kListEventListedItem, reinterpret_cast<LPARAM>(&unknown), reinterpret_cast<LPARAM>(&found));
  // A browser that does not show the item leaves both places untouched, so another browser can
  // still answer.
  EXPECT_EQ(nullptr, unknown.listed);
  EXPECT_EQ(0, found);

  LONG isTarget = -1;
  Event(qxlib::kListEventIsTargetList, reinterpret_cast<LPARAM>(&isTarget));
  EXPECT_EQ(0, isTarget) << "a folder is listed";
  // The target file is written before the workspace that names it, and both before the workspace
  // is opened.
  qxhost::WriteTargetFile({Path(u"app.qxt"), u"app", Path(u"app.qxl"), {Path(u"app.qxl")}});
  qxhost::WriteWorkspaceFile({Path(u"demo.qxw"), {Path(u"app.qxt")}, Path(u"app.qxt")});
  ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"demo.qxw")));
  m_host->TakeProblems();
  auto target = MakeFolder({File(u"t.txt")}, nullptr, Path(u"app.qxt"), u"Targets");
  ASSERT_EQ(S_OK, Browser()->OpenRoot(target.Get()));
  Event(qxlib::kListEventIsTargetList, reinterpret_cast<LPARAM>(&isTarget));
  EXPECT_EQ(1, isTarget);
  // Same type of folder, but a path that is not among the workspace's targets: the type alone does
  // not make a target list.
  auto elsewhere = MakeFolder({File(u"t.txt")}, nullptr, Path(u"other.qxt"), u"Targets");
  ASSERT_EQ(S_OK, Browser()->OpenRoot(elsewhere.Get()));
  Event(qxlib::kListEventIsTargetList, reinterpret_cast<LPARAM>(&isTarget));
  EXPECT_EQ(0, isTarget) << "a target the workspace does not have";

  Browser()->SetOpenRequest(1);
  Event(qxlib::kListEventEndOpenRequest);
  // Starting at 1 shows that the 0 below was really written by the browser.
  LONG request2 = 1;
  Browser()->GetOpenRequest(&request2);
  EXPECT_EQ(0, request2);
}

// Label edits rename the file behind the row, on the test's drive.
class ListRenameTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    MakeFile("data/a.txt", "a");
    MakeFile("data/b.txt", "b");
    MakeFile("data/real.txt", "r");
    MakeFile("data/lib.qxl", "l");
    // The list holds rows of different kinds: plain files, ghost.txt without a file behind it, an
    // object inside a library, and a row whose label differs from its file's name.
    auto entry = MakeItem(Services(), u"qxl://T:\\data\\lib.qxl?object=w_main.win&type=Window", u"w_main", u"Window");
    auto relabelled = MakeItem(Services(), u"file://T:\\data\\real.txt?type=File", u"Shown Name", u"File");
    MakeBrowser();
    m_folder = MakeFolder({File(u"a.txt"), File(u"b.txt"), File(u"ghost.txt"), entry, relabelled});
    ASSERT_EQ(S_OK, Browser()->OpenRoot(m_folder.Get()));
    // Broadcasts from the setup are dropped, so that Refreshes counts those an edit causes.
    m_broadcasts->Take();
  }
  void TearDown() override {
    m_folder.Reset();
    ListTest::TearDown();
  }
  // Starts an edit through the browser, types the text and presses Enter (or Escape to cancel).
  bool EditTo(const std::u16string& label, std::u16string_view text, bool cancel = false) {
    CUB_ListBrowserItem* record = Browser()->RecordAt(RowOf(label));
    // No edit begins when the row has no record or the browser refuses, and the caller sees false.
    if (!record || FAILED(Browser()->EditLabel(record->Item()))) return false;
    HWND edit = reinterpret_cast<HWND>(SendMessageW(List(), LVM_GETEDITCONTROL, 0, 0));
    if (!edit) return false;
    automation::ReplaceText(edit, text);
    SendMessageW(edit, WM_KEYDOWN, cancel ? VK_ESCAPE : VK_RETURN, 0);
    // True means that the edit control is gone, after Enter as well as after Escape. It does not
    // say that a file was renamed, so tests look at the drive for that.
    return !IsWindow(edit);
  }
  bool Exists(const char* relative) { return std::filesystem::exists(HostPath() / relative); }
  // Counting also removes the events, so a second call counts from the first one on.
  size_t Refreshes() { return m_broadcasts->Take(qxlib::kListEventRefresh).size(); }
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(HostPath() / "data"))
      names.push_back(entry.path().filename().string());
    // Directory entries come in no promised order. The sort goes by character code and puts
    // capitals first, so A.txt stands before b.txt.
    std::sort(names.begin(), names.end());
    return names;
  }

  InterfacePtr<Item> m_folder;
};

TEST_F(ListRenameTest, ClickingALabelNeverStartsAnEdit) {
  // This helper edits by way of the list control, without the browser's EditLabel, and is expected
  // to fail.
  EXPECT_FALSE(automation::RenameListRow(List(), RowOf(u"a.txt"), u"c.txt"));
  EXPECT_TRUE(Exists("data/a.txt"));
  EXPECT_FALSE(Exists("data/c.txt"));
}

TEST_F(ListRenameTest, RenamingAFileMovesItAndHasEveryBrowserRefresh) {
  ASSERT_TRUE(EditTo(u"a.txt", u"c.txt"));
  EXPECT_FALSE(Exists("data/a.txt"));
  EXPECT_EQ("a", HostContents("data/c.txt"));
  EXPECT_EQ(1u, Refreshes());
  // The item behind the row still has its old label, so a.txt remains in the list although the
  // file is now c.txt.
  EXPECT_NE(-1, RowOf(u"a.txt")) << "the row shows what the provider says, after the refresh too";
  // The request made for this edit is used up once the edit is over.
  EXPECT_EQ(0, Browser()->LabelEditRequested());
}

TEST_F(ListRenameTest, AFileWithALongNameIsRenamedToo) {
  // 104 characters with the extension.
  const std::u16string longName = std::u16string(100, u'n') + u".txt";
  MakeFile("long/" + text::ToUtf8(longName), "long");
  // The qualified name is needed because the fixture has a MakeFile of its own, which writes to
  // the drive, while this one makes an item for the list.
  m_folder = MakeFolder({listtest::MakeFile(Services(), u"T:\\long", longName)}, nullptr, u"T:\\long");
  ASSERT_EQ(S_OK, Browser()->OpenRoot(m_folder.Get()));
  ASSERT_GE(RowOf(longName), 0) << automation::RenderUtf8(List());
  ASSERT_TRUE(EditTo(longName, u"short.txt"));
  EXPECT_EQ("long", HostContents("long/short.txt"));
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "long" / text::ToUtf8(longName)));
  EXPECT_EQ(1u, Refreshes());
}

// A name ending in "." or " " is renamed as it is on disk, its sibling without that ending left as it was.
TEST_F(ListRenameTest, ANameEndingInADotOrABlankIsRenamedAsItIsOnDisk) {
  struct Case {
    const char16_t* name;
    const char16_t* renamed;
    const char* sibling;
  };
  // Windows normally drops a dot or blank at the end of a path, so "tdot." would lead to "tdot".
  // The sibling has just that shorter name, and the different contents show which of the two files
  // was moved.
  for (const Case& c : {Case{u"tdot.", u"dotted.txt", "tdot"}, Case{u"tblank ", u"blanked.txt", "tblank"}}) {
    SCOPED_TRACE(text::ToUtf8(c.name));
    // A folder of its own for each name.
    const std::string folder = c.sibling;
    MakeFile(folder + "/" + text::ToUtf8(c.name), "chosen");
    MakeFile(folder + "/" + c.sibling, "sibling");
    const std::u16string at = u"T:\\" + text::FromUtf8(folder);
    m_folder = MakeFolder({listtest::MakeFile(Services(), at, c.name)}, nullptr, at);
    ASSERT_EQ(S_OK, Browser()->OpenRoot(m_folder.Get()));
    ASSERT_TRUE(EditTo(c.name, c.renamed)) << automation::RenderUtf8(List());
    EXPECT_EQ("chosen", HostContents(folder + "/" + text::ToUtf8(c.renamed)));
    EXPECT_EQ("sibling", HostContents(folder + "/" + c.sibling));
    EXPECT_FALSE(std::filesystem::exists(HostPath() / folder / text::ToUtf8(c.name)));
  }
}

TEST_F(ListRenameTest, ANameThatOnlyChangesCaseRenamesTheFileItself) {
  // Where case does not matter in file names, the new name already exists as the file itself, and
  // that must not be refused like a rename onto another file.
  ASSERT_TRUE(EditTo(u"a.txt", u"A.txt"));
  // The directory is read for the spelling, since asking whether a file exists may succeed for
  // either one.
  EXPECT_EQ((std::vector<std::string>{"A.txt", "b.txt", "lib.qxl", "real.txt"}), Files());
  EXPECT_EQ("a", HostContents("data/A.txt"));
  EXPECT_EQ(1u, Refreshes());
}

TEST_F(ListRenameTest, TheEditedRowIsRenamedWhateverElseIsSelected) {
  // The rename has to follow the record being edited and not the selection, so another row is
  // selected first.
  ASSERT_TRUE(automation::SelectListRow(List(), RowOf(u"b.txt")));
  ASSERT_TRUE(EditTo(u"a.txt", u"c.txt"));
  EXPECT_EQ((std::vector<std::string>{"b.txt", "c.txt", "lib.qxl", "real.txt"}), Files());
}

TEST_F(ListRenameTest, EditsThatRenameNothing) {
  struct Case {
    const char* name;
    std::u16string label;
    std::u16string text;
    bool cancel;
    const char16_t* message;  // the message box expected, or null
    size_t refreshes;
  };
  // Only the cancelled edit causes no refresh. An edit ended with Enter causes one even if the
  // name is unchanged, refused or belongs to no file of that name.
  const Case cases[] = {
      {"cancelled", u"a.txt", u"c.txt", true, nullptr, 0},
      {"onto another file", u"a.txt", u"b.txt", false, u"Cannot rename T:\\data\\a.txt: A file with the name", 1},
      {"the same name", u"a.txt", u"a.txt", false, nullptr, 1},
      {"a library entry", u"w_main", u"w_other", false, nullptr, 1},
      {"a label that is not the file's name", u"Shown Name", u"x.txt", false, nullptr, 1},
      {"out of the folder", u"a.txt", u"..\\c.txt", false, u"T:\\data\\a.txt:", 1},
      {"an empty name", u"a.txt", u"", false, u"T:\\data\\a.txt:", 1},
      {"a file that is not there", u"ghost.txt", u"c.txt", false, u"T:\\data\\ghost.txt:", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected box is announced before the edit, because it opens while Enter is being
    // handled.
    if (c.message) m_guard->OnMessageBox(c.message, IDOK);
    ASSERT_TRUE(EditTo(c.label, c.text, c.cancel));
    // The cases share one set of files. Checking the whole directory in each round also makes sure
    // that the next case starts from the same state.
    EXPECT_EQ((std::vector<std::string>{"a.txt", "b.txt", "lib.qxl", "real.txt"}), Files());
    EXPECT_EQ("a", HostContents("data/a.txt"));
    EXPECT_EQ(c.refreshes, Refreshes());
  }
}

}  // namespace
}  // namespace listtest
