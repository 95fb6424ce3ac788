// painter_drag_drop_test.cpp - drags between the painter's own views as a person makes them, on the sample
// workspace with a second target bound to a folder: files into folders and targets, library entries into
// libraries, and the items that are selected or opened instead; what changed checked on disk and through the
// product's own reads of the libraries.
#include <qxhost/workspace_files.h>
#include <qxshr190.h>
#include <win/shell.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "librarypainter/browser_views.h"
#include "librarypainter/drag_sources.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"
#include "providers/file_items.h"
#include "painter_fixture.h"
#include "testkit/automation_guard.h"
#include "tree_fixture.h"

namespace paintertest {
namespace {

// Reads the library's entry list anew at each call, so a check after a drop sees what the drop
// left. Names are compared whole, with their extension: "f_total.fun" matches, while the label
// "f_total" of the list's row does not.
bool DndHasEntry(const std::u16string& library, const std::u16string& name) {
  const auto names = LibraryEntryNames(library);
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Halves are cut to whole pixels: edges 10 and 31 give 20. The point keeps the coordinates of the
// rectangle, here those of the control's client area.
POINT DndCentre(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

// A file list as another program drops it: its own data object with a wide DROPFILES block.
class DndOutsideFiles final : public IDataObject, public IDropSource {
 public:
  // The names are handed out unchanged, so they have to be full paths.
  explicit DndOutsideFiles(std::vector<std::u16string> names) : m_names(std::move(names)) {}
  HRESULT QueryInterface(REFIID riid, void** out) override {
    // Both bases derive from IUnknown, so a request for it must settle on one of them, here
    // IDataObject, to give the same identity at each call. The casts matter as well: the two
    // interfaces lie at different addresses within the object.
    if (IsEqualIID(riid, IID_IDropSource))
      *out = static_cast<IDropSource*>(this);
    else if (IsEqualIID(riid, IID_IDataObject) || IsEqualIID(riid, IID_IUnknown))
      *out = static_cast<IDataObject*>(this);
    else
      *out = nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  // The counts are constants and Release deletes nothing, as the tests hold this object on the
  // stack. It must therefore outlive the DoDragDrop call it is given to.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  // Builds a new block at each call: the header, then the names one after another, each with its
  // closing zero, then one more zero that ends the list. With pUnkForRelease null the block
  // belongs to the receiver, who frees it with ReleaseStgMedium.
  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (FAILED(QueryGetData(format))) return DV_E_FORMATETC;
    // Starts at 1 for the zero that ends the whole list. The names "ab" and "c" count 1 + 3 + 2 =
    // 6 characters, so 12 bytes follow the header.
    size_t characters = 1;
    for (const auto& name : m_names) characters += name.size() + 1;
    // GHND fills the block with zeros, and the final zero relies on that, since the loop below
    // writes only the names and their own terminators. The block is also movable, hence the lock
    // before writing and the unlock after it.
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + 2 * characters);
    auto* bytes = static_cast<BYTE*>(GlobalLock(block));
    DROPFILES header = {};
    // The offset in bytes from the start of the block to the first name; a reader finds the names
    // through it. fWide tells the reader that each character takes two bytes.
    header.pFiles = sizeof(DROPFILES);
    header.fWide = TRUE;
    std::memcpy(bytes, &header, sizeof header);
    size_t at = sizeof header;
    for (const auto& name : m_names) {
      // The + 1 takes the terminator along from c_str(), and the same sum moves the offset on, so
      // the next name begins right behind it.
      std::memcpy(bytes + at, name.c_str(), 2 * (name.size() + 1));
      at += 2 * (name.size() + 1);
    }
    GlobalUnlock(block);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  // The medium is a set of bits, so a caller that accepts several kinds is served as long as
  // global memory is among them. GetData relies on this check, also for a null format.
  HRESULT QueryGetData(FORMATETC* format) override {
    return format && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  // Answers cancel on Escape and otherwise goes on, never DRAGDROP_S_DROP, and does not look at
  // the buttons. The drop that ends these drags comes from automation::DropOn in the guard's Drag
  // handler.
  HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override { return escape ? DRAGDROP_S_CANCEL : S_OK; }
  HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  std::vector<std::u16string> m_names;
};

// Another program's window that keeps what is dropped on it, as a drop target may.
class DndKeepingTarget final : public IDropTarget {
 public:
  // Gives back the reference taken by the last Drop; without it the kept object would outlive the
  // test.
  ~DndKeepingTarget() {
    if (kept) kept->Release();
  }
  // There is one base interface, so the same pointer serves for both identifiers. As the counts
  // below are constants, the object has to stay alive until RevokeDragDrop has been called for its
  // window.
  HRESULT QueryInterface(REFIID riid, void** out) override {
    *out = IsEqualIID(riid, IID_IDropTarget) || IsEqualIID(riid, IID_IUnknown) ? this : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  // Accepts without looking at the formats or at the effects the source allows, so that a file
  // list and a Gridlet object are both taken.
  HRESULT DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT DragLeave() override { return S_OK; }
  HRESULT Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    // One object is held at a time: a second drop lets go of the first before it takes its own
    // reference.
    if (kept) kept->Release();
    kept = data;
    // This reference keeps the data object alive once the drag is over and the source has released
    // its own.
    kept->AddRef();
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  // Null until the first drop, afterwards a counted reference that this object owns. Tests read it
  // without releasing it.
  IDataObject* kept = nullptr;
};

// A test prepares files, calls Open, brings the source into the list with ShowInList and finds the
// destination with Node. DragRows then starts the drag, and its script moves and drops while the
// drag is running. The checks follow after DragRows has returned. An ASSERT within a helper ends
// that helper only, and the test goes on.
class PainterDragDropTest : public PainterTest {
 protected:
  void SetUp() override {
    PainterTest::SetUp();
    // Workspace and target files show as the module's own items.
    treetest::g_moduleWorkspaceItems = true;
    // The folders are made before Open starts the host, so they are on the drive when the tree
    // first lists it.
    for (const char* folder : {"in", "dest", "app"}) std::filesystem::create_directories(HostPath() / folder);
  }
  void TearDown() override {
    // The second painter goes before the base class takes down what the test started. IsWindow
    // covers a window that has already been destroyed.
    if (m_second && IsWindow(m_second)) DestroyWindow(m_second);
    PainterTest::TearDown();
    // The switch is global and would otherwise stay on for tests of other fixtures that run later
    // in the same process.
    treetest::g_moduleWorkspaceItems = false;
  }
  // The sample workspace, or one with a second target bound to T:\\app.
  void Open(bool boundTarget) {
    if (!boundTarget) {
      StartHost();
    } else {
      // The last member is the folder the target is bound to; files dropped on the target land
      // there. The definition names no libraries and no objects of its own that a test would need.
      qxhost::TargetDefinition bound{Path(u"sample\\bound.qxt"), u"bound", u"", {}, {}, 0, Path(u"app")};
      ASSERT_TRUE(qxhost::WriteTargetFile(bound));
      qxhost::WorkspaceDefinition workspace{Path(u"sample\\two.qxw"), {Path(u"sample\\app.qxt"), bound.path}, {}};
      ASSERT_TRUE(qxhost::WriteWorkspaceFile(workspace));
      // Both definition files are written by now. The host is started first and then told to open
      // the new workspace; OpenWorkspace answers with a text, and an empty one counts as success.
      StartHost(kContextWorkspace, false);
      ASSERT_EQ(u"", m_host->OpenWorkspace(workspace.path));
    }
    OpenPainter();
    ASSERT_NE(nullptr, Painter());
  }

  // A node below the drive, expanded to as a person does; the test stops when it is missing.
  HTREEITEM Node(const std::u16string& path) const {
    // Slashes separate the labels of the tree. An empty path gives the drive itself, and
    // "sample/app.qxl" becomes "Computer/Local Disk (T:)/sample/app.qxl". On a missing node the
    // failure shows the rendered tree, and null is returned.
    HTREEITEM node = ExpandPath(TreeControl(), u"Computer/Local Disk (T:)" + (path.empty() ? u"" : u"/" + path));
    EXPECT_NE(nullptr, node) << text::ToUtf8(path) << "\n" << automation::RenderUtf8(TreeControl());
    return node;
  }
  // TRUE asks for the rectangle of the label alone, so the point lies on the text and hits the
  // item. The node's parents must be expanded, since the control gives a rectangle only for an
  // item that is showing.
  POINT NodePoint(HTREEITEM node) const {
    RECT rect = {};
    TreeView_GetItemRect(TreeControl(), node, &rect, TRUE);
    return DndCentre(rect);
  }
  // The folder, library or target below the drive shown in the list, as a click on it in the tree does.
  void ShowInList(const std::u16string& path) const {
    HTREEITEM node = Node(path);
    // The list follows the tree's selection, and the pump lets that happen before the caller looks
    // for rows. A click in the tree also moves its selection, which later checks through
    // TreeSelection read.
    ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), node));
    automation::PumpMessages();
  }
  // A missing row is recorded as a failure with the rendered list, yet the negative index is still
  // returned to the caller.
  int Row(const std::u16string& label) const {
    int row = automation::FindListRow(ListControl(), label);
    EXPECT_GE(row, 0) << text::ToUtf8(label) << "\n" << automation::RenderUtf8(ListControl());
    return row;
  }
  POINT RowPoint(const std::u16string& label) const {
    RECT rect = {};
    // LVM_GETITEMRECT reads the wanted part from rect.left before it writes the result there, so
    // this has to be set first. The label's centre hits the item itself and not the blank rest of
    // its row.
    rect.left = LVIR_LABEL;
    SendMessageW(ListControl(), LVM_GETITEMRECT, Row(label), reinterpret_cast<LPARAM>(&rect));
    return DndCentre(rect);
  }
  // A point of the list below its last row.
  POINT ListSpace() const {
    RECT client = {};
    GetClientRect(ListControl(), &client);
    // Five pixels above the lower edge, which is free only while the rows do not fill the window.
    // The tests that drop here show short lists.
    return {client.left + 10, client.bottom - 5};
  }
  // Drags the rows (selected first, the first row pressed) with the script moving the drag; the guard answers
  // whatever the drop asks.
  void DragRows(testkit::AutomationGuard& guard, const std::vector<std::u16string>& rows, bool rightButton,
                std::function<void()> script) const {
    // The rows are selected before the press, so the drag takes the whole selection along and not
    // just the pressed row. The list of rows must not be empty, as its front is the one pressed.
    SelectEntries(rows);
    // The handler has to be registered before the drag starts, because DragListRow does not return
    // until the drag is over. Handlers for menus or message boxes that the drop may raise belong
    // on the same guard, also before this call. Since the script runs within the call, it may
    // capture the test's locals by reference.
    guard.On(automation::ModalKind::Drag, u"", [script](const automation::Modal&) { script(); });
    ASSERT_TRUE(automation::DragListRow(ListControl(), Row(rows.front()), rightButton));
    // Lets the views refresh after the drop, so that the caller's checks see rows and selection as
    // they end up.
    automation::PumpMessages();
  }
  // The drop's effect onto a tree node, after a move over it with the keys held.
  DWORD DropOnNode(HTREEITEM node, DWORD keys) const {
    // The point is taken once and used for both the move and the drop. The keys are passed to both
    // calls, since the target decides between copy and move by them. The returned effect is that
    // of the drop; the one offered during the move is not kept.
    POINT at = NodePoint(node);
    automation::DragOver(TreeControl(), at, keys);
    return automation::DropOn(TreeControl(), at, keys);
  }
  // Asks the control itself for the label of its selected item. With nothing selected the buffer
  // stays zeroed and the result is empty.
  std::u16string TreeSelection() const {
    auto selected = reinterpret_cast<HTREEITEM>(SendMessageW(TreeControl(), TVM_GETNEXTITEM, TVGN_CARET, 0));
    WCHAR label[MAX_PATH] = {};
    TVITEMW item = {};
    item.mask = TVIF_TEXT;
    item.hItem = selected;
    item.pszText = label;
    item.cchTextMax = MAX_PATH;
    if (selected) SendMessageW(TreeControl(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return label;
  }
  // Every library of the sample folder with its entries, to show that a drop changed nothing.
  std::vector<std::vector<std::u16string>> SampleLibraries() const {
    // Holds only the entry lists, in the order the directory gives them. Two results are equal
    // when no entry came or went and no library was added, so a single comparison covers source,
    // destination and bystanders.
    std::vector<std::vector<std::u16string>> all;
    for (const auto& file : std::filesystem::directory_iterator(HostPath() / "sample")) {
      const std::string name = file.path().filename().string();
      if (name.ends_with(".qxl") || name.ends_with(".qxd"))
        all.push_back(LibraryEntryNames(Path(u"sample\\" + text::FromUtf8(name))));
    }
    return all;
  }
  std::u16string App() const { return Path(u"sample\\app.qxl"); }
  std::u16string Shared() const { return Path(u"sample\\shared.qxl"); }
  // Makes an empty library and returns its path even when creation fails; the failure is recorded
  // by the EXPECT.
  std::u16string NewLibrary(const std::u16string& name) const {
    const std::u16string path = Path(u"sample\\" + name);
    EXPECT_EQ(0, ShrLibraryCreate(nullptr, path.c_str(), u"a destination"));
    return path;
  }
  // Kept in the fixture and not in the test, so that TearDown destroys the window even when an
  // ASSERT leaves the test early.
  HWND m_second = nullptr;
};

TEST_F(PainterDragDropTest, FilesOntoAFolderOrATargetCopyOrMoveByTheKeysHeld) {
  struct Case {
    const char* name;
    const char16_t* destination;  // tree path below the drive
    const char* folder;           // where the files land, below the drive
    DWORD keys;
    DWORD effect;
  };
  const Case cases[] = {
      {"no key: a copy", u"dest", "dest", 0, DROPEFFECT_COPY},
      {"Ctrl: a copy", u"dest", "dest", MK_CONTROL, DROPEFFECT_COPY},
      {"Shift: a move", u"dest", "dest", MK_SHIFT, DROPEFFECT_MOVE},
  };
  Open(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty destination, as files left by the case before would raise the
    // overwrite question. The sources are written again too, because a move takes them away.
    std::filesystem::remove_all(HostPath() / c.folder);
    std::filesystem::create_directories(HostPath() / c.folder);
    MakeFile("in/a.txt", "a");
    MakeFile("in/b.txt", "b");
    ShowInList(u"in");
    HTREEITEM destination = Node(c.destination);
    DWORD effect = 0;
    std::vector<std::u16string> order;
    testkit::AutomationGuard guard;
    DragRows(guard, {u"a.txt", u"b.txt"}, false, [&] {
      // The order is read while the drag runs, when the selection is still the one that was
      // dragged; the refresh after the drop may change it.
      order = ListSelectionOrder();
      effect = DropOnNode(destination, c.keys);
    });
    EXPECT_EQ(c.effect, effect);
    for (const char* file : {"a.txt", "b.txt"}) {
      // The expected content is the first letter of the file's name: "a" for a.txt and "b" for
      // b.txt. This also shows that the two files were not mixed up.
      EXPECT_EQ(std::string(file, 1), HostContents(std::filesystem::path(c.folder) / file)) << file;
      EXPECT_EQ(c.effect == DROPEFFECT_COPY, std::filesystem::exists(HostPath() / "in" / file)) << file;
    }
    // An ASSERT, because front() in the next line needs at least one element.
    ASSERT_EQ(2u, order.size());
    EXPECT_EQ(order.front(), TreeSelection()) << "the first new file is selected after the refresh";
  }
}

// A file whose name ends in "." or " " is copied or moved as it is on disk; its sibling without that ending
// stays where it was and lands nowhere.
TEST_F(PainterDragDropTest, ANameEndingInADotOrABlankIsDroppedAsItIsOnDisk) {
  // Windows drops a final dot or blank from an ordinary path, so "tdot." opened that way reaches
  // "tdot". The sibling makes such a slip visible: its content is "sibling" where "chosen" is
  // expected.
  struct Case {
    const char16_t* name;
    const char* sibling;
    DWORD keys;
  };
  const Case cases[] = {{u"tdot.", "tdot", 0}, {u"tblank ", "tblank", 0}, {u"tdot.", "tdot", MK_SHIFT},
                        {u"tblank ", "tblank", MK_SHIFT}};
  // A folder of its own for each case, there before the tree lists the drive.
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The four cases use in0 to in3. Separate folders keep the files of one case out of the list
    // of the next, and a moved file need not be made again.
    MakeFile("in" + std::to_string(i) + "/" + text::ToUtf8(cases[i].name), "chosen");
    MakeFile("in" + std::to_string(i) + "/" + cases[i].sibling, "sibling");
  }
  Open(false);
  int round = 0;
  for (const Case& c : cases) {
    const std::string name = text::ToUtf8(c.name);
    SCOPED_TRACE(name + (c.keys ? " moved" : " copied"));
    std::filesystem::remove_all(HostPath() / "dest");
    std::filesystem::create_directories(HostPath() / "dest");
    // Counts along with the cases, so the first one reads in0, matching the index used when the
    // files were made.
    const std::string in = "in" + std::to_string(round++);
    ShowInList(text::FromUtf8(in));
    HTREEITEM destination = Node(u"dest");
    testkit::AutomationGuard guard;
    DragRows(guard, {c.name}, false, [&] { DropOnNode(destination, c.keys); });
    EXPECT_EQ("chosen", HostContents("dest/" + name));
    EXPECT_FALSE(std::filesystem::exists(HostPath() / "dest" / c.sibling));
    // Under Shift this would fail if the move had taken the sibling along or in place of the
    // chosen file.
    EXPECT_EQ("sibling", HostContents(in + "/" + c.sibling));
    EXPECT_EQ(c.keys == 0, std::filesystem::exists(HostPath() / in / name));
  }
}

TEST_F(PainterDragDropTest, FilesOntoATargetLandInItsFolderMovedWhenTheyLieThereAlready) {
  Open(true);
  // A folder below the target's own, so the second case starts from within T:\app, while "in" lies
  // outside it. No key is held in either case, so the effect depends on the place of the source
  // alone.
  std::filesystem::create_directories(HostPath() / "app" / "sub");
  struct Case {
    const char* name;
    const char* folder;
    DWORD effect;
  };
  const Case cases[] = {
      {"from elsewhere: a copy", "in", DROPEFFECT_COPY},
      {"from below the target's folder: a move", "app/sub", DROPEFFECT_MOVE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path source = std::filesystem::path(c.folder) / "c.txt";
    MakeFile(source, "c");
    // The tree shows the bound target as its root, the list the folder the file is in.
    std::u16string folder = Path(text::FromUtf8(c.folder));
    // The table writes "app/sub" for the file system calls; the address for the list needs the
    // Windows form, T:\app\sub.
    std::replace(folder.begin(), folder.end(), u'/', u'\\');
    StringObjectPtr listed((u"[file://" + folder + u"?type=Folders][][0,tna,][135,105,105,45,550,]").c_str());
    ASSERT_EQ(S_OK, Painter()->GetListView()->LoadState(listed.Get()));
    StringObjectPtr rooted((u"[file://" + Path(u"sample\\bound.qxt") + u"?type=Targets]").c_str());
    ASSERT_EQ(S_OK, Painter()->GetTreeView()->LoadState(rooted.Get()));
    automation::PumpMessages();
    // With the target as the tree's root, the first root item is the target, and no path has to be
    // expanded to reach it.
    auto target = reinterpret_cast<HTREEITEM>(SendMessageW(TreeControl(), TVM_GETNEXTITEM, TVGN_ROOT, 0));
    DWORD effect = 0;
    testkit::AutomationGuard guard;
    DragRows(guard, {u"c.txt"}, false, [&] { effect = DropOnNode(target, 0); });
    EXPECT_EQ(c.effect, effect);
    EXPECT_EQ("c", HostContents("app/c.txt"));
    EXPECT_EQ(c.effect == DROPEFFECT_COPY, std::filesystem::exists(HostPath() / source));
    // Clears the landing place, so the second case does not meet a c.txt that is already there and
    // raise the overwrite question.
    std::filesystem::remove(HostPath() / "app" / "c.txt");
  }
}

TEST_F(PainterDragDropTest, TheRightButtonAsksCopyOrMoveWithMoveTheDefaultOnlyUnderShift) {
  // The keys held set which item is the default, while the answer picks what is done. In the first
  // case nothing is held, the default is 20087 and Cancel is chosen, so neither file operation
  // takes place.
  struct Case {
    const char* name;
    DWORD keys;
    UINT answer;
    UINT defaultItem;
    bool copied, moved;
  };
  const Case cases[] = {
      {"Cancel", 0, 2, 20087, false, false},
      {"Copy Here", 0, 20087, 20087, true, false},
      {"Move Here under Shift", MK_SHIFT, 20086, 20086, false, true},
  };
  Open(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(HostPath() / "dest");
    std::filesystem::create_directories(HostPath() / "dest");
    MakeFile("in/a.txt", "a");
    ShowInList(u"in");
    HTREEITEM destination = Node(u"dest");
    std::vector<std::u16string> items;
    UINT shownDefault = 0;
    testkit::AutomationGuard guard;
    // Runs while the menu is open, so everything is read from it before ChooseMenuItem answers and
    // closes it. The separator has no text and arrives as the empty third item.
    guard.On(automation::ModalKind::PopupMenu, u"", [&](const automation::Modal& menu) {
      for (int i = 0; i < GetMenuItemCount(menu.menu); ++i) {
        WCHAR text[64] = {};
        GetMenuStringW(menu.menu, i, text, 64, MF_BYPOSITION);
        items.emplace_back(text);
      }
      // FALSE asks for the identifier of the default item and not its position, so it compares
      // directly with the identifiers in the table.
      shownDefault = GetMenuDefaultItem(menu.menu, FALSE, 0);
      automation::ChooseMenuItem(c.answer);
    });
    DragRows(guard, {u"a.txt"}, true, [&] { DropOnNode(destination, c.keys); });
    EXPECT_EQ((std::vector<std::u16string>{u"&Copy Here", u"&Move Here", u"", u"Cancel"}), items);
    EXPECT_EQ(c.defaultItem, shownDefault);
    // After Cancel the destination must stay empty and the source in place; after Copy Here both
    // files exist, and after Move Here only the one in dest.
    EXPECT_EQ(c.copied || c.moved, std::filesystem::exists(HostPath() / "dest" / "a.txt"));
    EXPECT_EQ(!c.moved, std::filesystem::exists(HostPath() / "in" / "a.txt"));
  }
}

TEST_F(PainterDragDropTest, AnExistingNameAsksUnderTheCopyOrMoveCaptionAndNoLeavesBothFiles) {
  Open(false);
  for (DWORD keys : {DWORD{0}, DWORD{MK_SHIFT}}) {
    SCOPED_TRACE(keys);
    // Both files are written again for each round with different contents, so a swapped or
    // overwritten file shows by its text.
    MakeFile("in/a.txt", "new");
    MakeFile("dest/a.txt", "old");
    ShowInList(u"in");
    HTREEITEM destination = Node(u"dest");
    std::u16string asked;
    testkit::AutomationGuard guard;
    // The handler answers only a box whose text contains "already exists". It keeps caption and
    // text together, as the caption is what tells a copy from a move: "Copy File: T:\dest\a.txt
    // already exists..." without keys.
    guard.On(automation::ModalKind::MessageBox, u"already exists", [&](const automation::Modal& box) {
      asked = box.caption + u": " + box.text;
      automation::Click(GetDlgItem(box.window, IDNO));
    });
    DWORD effect = 0;
    DragRows(guard, {u"a.txt"}, false, [&] { effect = DropOnNode(destination, keys); });
    EXPECT_EQ((keys ? u"Move File: " : u"Copy File: ") + Path(u"dest\\a.txt") + u" already exists. Do you want to overwrite it?",
              asked);
    // The source must survive in the Shift round too: a move that is declined may not delete it.
    EXPECT_EQ("new", HostContents("in/a.txt"));
    EXPECT_EQ("old", HostContents("dest/a.txt"));
  }
}

TEST_F(PainterDragDropTest, FilesOnAFileOrOnEmptySpaceDoNothing) {
  Open(false);
  MakeFile("in/a.txt", "a");
  MakeFile("in/b.txt", "b");
  ShowInList(u"in");
  struct Case {
    const char* name;
    // Called from within the drag, so each case finds its row or empty space at that moment.
    std::function<DWORD()> drop;
  };
  const Case cases[] = {
      {"a file row", [&] {
         automation::DragOver(ListControl(), RowPoint(u"b.txt"));
         return automation::DropOn(ListControl(), RowPoint(u"b.txt"));
       }},
      {"the list's empty space", [&] { return automation::DropOn(ListControl(), ListSpace()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The start value differs from DROPEFFECT_NONE, which is 0. If the script never ran, the check
    // below would fail and not pass by chance.
    DWORD effect = 5;
    testkit::AutomationGuard guard;
    DragRows(guard, {u"a.txt"}, false, [&] { effect = c.drop(); });
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect);
    EXPECT_EQ("b", HostContents("in/b.txt"));
    // Still the two files, so the list neither gained a copy nor went on to another folder.
    EXPECT_EQ(2, ListView_GetItemCount(ListControl()));
  }
}

TEST_F(PainterDragDropTest, AfterADragTheListPassesItsSelectionsOnAgain) {
  Open(false);
  // Made before the list shows "in", as the drop needs its row.
  std::filesystem::create_directories(HostPath() / "in" / "sub");
  MakeFile("in/a.txt", "a");
  ShowInList(u"in");
  DWORD effect = 0;
  testkit::AutomationGuard guard;
  // Over a folder of the same list the drop highlight holds the list's selections back while the drag runs.
  DragRows(guard, {u"a.txt"}, false, [&] {
    automation::DragOver(ListControl(), RowPoint(u"sub"));
    // Starts at the opposite of the expected value, here 0 for an expected 1 and after the drag 1
    // for an expected 0. A call that leaves the variable untouched then fails the check.
    LONG held = 0;
    Painter()->GetListView()->Browser()->GetOpenRequest(&held);
    EXPECT_EQ(1, held);
    // The drop goes to the row that was just hovered, so it also has to end the hold that the
    // highlight began. The file landing in "sub" shows that the drop was really carried out.
    effect = automation::DropOn(ListControl(), RowPoint(u"sub"));
  });
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), effect);
  EXPECT_EQ("a", HostContents("in/sub/a.txt"));
  LONG held = 1;
  Painter()->GetListView()->Browser()->GetOpenRequest(&held);
  EXPECT_EQ(0, held);
}

TEST_F(PainterDragDropTest, EntriesOntoALibraryOfTheTreeCopyAndMoveUnderShift) {
  // Two destinations, one for each case, so that neither case meets entries of the other and is
  // asked about replacing them.
  const std::u16string copies = NewLibrary(u"copies.qxl");
  const std::u16string moved = NewLibrary(u"moved.qxl");
  struct Case {
    const char* name;
    std::u16string library;
    const char16_t* node;
    DWORD keys;
    bool staysInSource;
  };
  // The copy has to come first: the move takes f_total and s_order out of app.qxl, and a later
  // case would find no rows to drag.
  const Case cases[] = {
      {"no key copies", copies, u"sample/copies.qxl", 0, true},
      {"Shift moves", moved, u"sample/moved.qxl", MK_SHIFT, false},
  };
  Open(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowInList(u"sample/app.qxl");
    HTREEITEM library = Node(c.node);
    DWORD effect = 0;
    testkit::AutomationGuard guard;
    DragRows(guard, {u"f_total", u"s_order"}, false, [&] { effect = DropOnNode(library, c.keys); });
    EXPECT_EQ(c.staysInSource ? DWORD{DROPEFFECT_COPY} : DWORD{DROPEFFECT_MOVE}, effect);
    // The list shows labels without extension, while the library's entries carry one, hence the
    // two spellings of the same names.
    for (const char16_t* name : {u"f_total.fun", u"s_order.str"}) {
      EXPECT_TRUE(DndHasEntry(c.library, name)) << text::ToUtf8(name);
      EXPECT_EQ(c.staysInSource, DndHasEntry(App(), name)) << text::ToUtf8(name);
    }
    EXPECT_TRUE(DndHasEntry(App(), u"w_main.win")) << "only the selection";
  }
}

TEST_F(PainterDragDropTest, TheRightButtonAsksOnceForTheWholeSelectionAndItsChoiceGoesForEveryEntry) {
  const std::u16string copies = NewLibrary(u"copies.qxl");
  const std::u16string moved = NewLibrary(u"moved.qxl");
  struct Case {
    const char* name;
    UINT answer;
    std::u16string library;
    const char16_t* node;
    bool staysInSource;
  };
  // As with the keys, the copy goes first, because the move empties the source of the dragged
  // entries.
  const Case cases[] = {
      {"Copy Here", 20087, copies, u"sample/copies.qxl", true},
      {"Move Here", 20086, moved, u"sample/moved.qxl", false},
  };
  Open(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowInList(u"sample/app.qxl");
    HTREEITEM library = Node(c.node);
    testkit::AutomationGuard guard;
    guard.OnPopupMenu(c.answer);
    // No key is held in either case, so the menu's answer alone decides. Three entries of
    // different types are dragged together, and the checks below expect the same outcome for each
    // of them.
    DragRows(guard, {u"f_total", u"s_order", u"m_main"}, true, [&] { DropOnNode(library, 0); });
    for (const char16_t* name : {u"f_total.fun", u"s_order.str", u"m_main.men"}) {
      EXPECT_TRUE(DndHasEntry(c.library, name)) << text::ToUtf8(name);
      EXPECT_EQ(c.staysInSource, DndHasEntry(App(), name)) << text::ToUtf8(name);
    }
  }
}

TEST_F(PainterDragDropTest, DropsThatAreRefusedChangeNoLibrary) {
  Open(false);
  NewLibrary(u"copies.qxl");
  // The same bytes as shared.qxl under another extension, so the name is what sets this file apart
  // as a runtime library. Its entries, such as f_round, are those of shared.qxl.
  std::filesystem::copy_file(HostPath() / "sample" / "shared.qxl", HostPath() / "sample" / "runtime.qxd");
  struct Case {
    const char* name;
    // The guard is passed in because a new one is made for each case. Each function prepares its
    // own views, drags, and returns the effect of the drop.
    std::function<DWORD(testkit::AutomationGuard&)> drag;
  };
  const Case cases[] = {
      {"entries within the same list",
       [&](testkit::AutomationGuard& guard) {
         ShowInList(u"sample/app.qxl");
         // Nine is no DROPEFFECT_NONE, so a drag whose script never ran is not taken for a
         // refusal. The other cases start the same way.
         DWORD effect = 9;
         DragRows(guard, {u"f_total"}, false, [&] {
           // Passes over another entry first and then drops on the empty space, so both places of
           // the same list are tried in one drag.
           automation::DragOver(ListControl(), RowPoint(u"w_main"));
           effect = automation::DropOn(ListControl(), ListSpace());
         });
         return effect;
       }},
      {"entries onto their own library, which would only ask to replace themselves",
       [&](testkit::AutomationGuard& guard) {
         ShowInList(u"sample/app.qxl");
         HTREEITEM library = Node(u"sample/app.qxl");
         DWORD effect = 9;
         DragRows(guard, {u"f_total", u"s_order"}, false, [&] {
           automation::DragOver(TreeControl(), NodePoint(library));
           effect = automation::DropOn(TreeControl(), NodePoint(library));
         });
         return effect;
       }},
      {"an entry of a runtime library",
       [&](testkit::AutomationGuard& guard) {
         ShowInList(u"sample/runtime.qxd");
         HTREEITEM library = Node(u"sample/copies.qxl");
         DWORD effect = 9;
         DragRows(guard, {u"f_round"}, false, [&] { effect = DropOnNode(library, 0); });
         return effect;
       }},
      {"an entry onto a runtime library",
       [&](testkit::AutomationGuard& guard) {
         ShowInList(u"sample/app.qxl");
         HTREEITEM library = Node(u"sample/runtime.qxd");
         DWORD effect = 9;
         DragRows(guard, {u"f_total"}, false, [&] { effect = DropOnNode(library, 0); });
         return effect;
       }},
      {"a Gridlet entry alone, which travels as a Gridlet object",
       [&](testkit::AutomationGuard& guard) {
         ShowInList(u"sample/shared.qxl");
         HTREEITEM library = Node(u"sample/copies.qxl");
         DWORD effect = 9;
         DragRows(guard, {u"d_orders"}, false, [&] { effect = DropOnNode(library, 0); });
         return effect;
       }},
      {"a workspace item onto the tree",
       [&](testkit::AutomationGuard& guard) {
         ShowInList(u"sample");
         HTREEITEM library = Node(u"sample/copies.qxl");
         DWORD effect = 9;
         DragRows(guard, {u"sample.qxw"}, false, [&] { effect = DropOnNode(library, 0); });
         // Dropping a workspace item could also open or select something. The tree was left on
         // "sample" by ShowInList and must still be there.
         EXPECT_EQ(u"sample", TreeSelection()) << "the tree keeps its selection";
         return effect;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew for each case and after the extra libraries were made, so the comparison covers
    // just this one drag.
    const auto before = SampleLibraries();
    testkit::AutomationGuard guard;
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), c.drag(guard));
    EXPECT_EQ(before, SampleLibraries());
  }
}

TEST_F(PainterDragDropTest, ADriveFromTheListIsSelectedInTheTree) {
  Open(false);
  ShowInList(u"sample");
  // With "Computer" selected the list shows the drives, so the drive becomes a row that can be
  // dragged.
  ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), ExpandPath(TreeControl(), u"Computer")));
  automation::PumpMessages();
  HTREEITEM library = Node(u"sample/app.qxl");
  DWORD effect = 0;
  testkit::AutomationGuard guard;
  DragRows(guard, {u"Local Disk (T:)"}, false, [&] { effect = DropOnNode(library, 0); });
  // The destination is a library node, yet nothing is copied into it: the effect is a link, and
  // the tree goes to the dragged drive.
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_LINK), effect);
  EXPECT_EQ(u"Local Disk (T:)", TreeSelection());
}

TEST_F(PainterDragDropTest, EntriesOnTheListsEmptySpaceGoIntoTheLibraryItShows) {
  Open(false);
  const std::u16string copies = NewLibrary(u"copies.qxl");
  ShowInList(u"sample/copies.qxl");
  // The entry is a node below its library in the tree. Expanding to it comes after ShowInList, and
  // the drop relies on the list still showing copies.qxl.
  HTREEITEM entry = Node(u"sample/app.qxl/f_total");
  DWORD effect = 0;
  testkit::AutomationGuard guard;
  // Registered by hand, as DragRows starts its drags from list rows and this one starts in the
  // tree.
  guard.On(automation::ModalKind::Drag, u"", [&](const automation::Modal&) {
    automation::DragOver(ListControl(), ListSpace());
    effect = automation::DropOn(ListControl(), ListSpace());
  });
  ASSERT_TRUE(automation::DragTreeItem(TreeControl(), entry));
  automation::PumpMessages();
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), effect);
  EXPECT_TRUE(DndHasEntry(copies, u"f_total.fun"));
  EXPECT_TRUE(DndHasEntry(App(), u"f_total.fun"));
  // The row must appear without the library being selected again, so the list has refreshed itself
  // after the drop.
  EXPECT_GE(automation::FindListRow(ListControl(), u"f_total"), 0) << automation::RenderUtf8(ListControl());
}

TEST_F(PainterDragDropTest, ALibraryFromAnotherPainterOpensInTheListWhoseCaptionFollows) {
  Open(false);
  // The second painter shares the host's context with the first. It has its own tree and list,
  // which the fixture's helpers do not reach, so both are looked up by their window class below.
  m_second = PL_Create(0, 0, 0, 0, m_context);
  ASSERT_NE(nullptr, m_second);
  automation::PumpMessages();
  HWND otherTree = automation::FindControlByClass(m_second, u"QXTreeView32_100");
  HWND otherList = automation::FindControlByClass(m_second, u"QXListView32_100");
  HTREEITEM sample = ExpandPath(otherTree, u"Computer/Local Disk (T:)/sample");
  ASSERT_TRUE(automation::SelectTreeItem(otherTree, sample));
  automation::PumpMessages();
  // The first painter's list starts on a plain folder, so the entries of shared.qxl found later
  // can only have come from the drop.
  ShowInList(u"in");
  DWORD effect = 0;
  testkit::AutomationGuard guard;
  guard.On(automation::ModalKind::Drag, u"", [&](const automation::Modal&) {
    automation::DragOver(ListControl(), ListSpace());
    effect = automation::DropOn(ListControl(), ListSpace());
  });
  ASSERT_TRUE(automation::DragListRow(otherList, automation::FindListRow(otherList, u"shared.qxl")));
  automation::PumpMessages();
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_LINK), effect);
  EXPECT_GE(automation::FindListRow(ListControl(), u"d_orders"), 0) << automation::RenderUtf8(ListControl());
  const auto views = Views();
  // Of the two views, the one at index 1 is the list whose caption is checked; the size is
  // asserted first to make that access valid.
  ASSERT_EQ(2u, views.size());
  EXPECT_NE(std::u16string::npos, views[1].title.find(u"shared.qxl")) << text::ToUtf8(views[1].title);
}

TEST_F(PainterDragDropTest, FilesFromAnotherProgramOntoATargetAreCopiedIntoItsFolder) {
  Open(true);
  MakeFile("in/a.txt", "a");
  MakeFile("in/b.txt", "b");
  StringObjectPtr rooted((u"[file://" + Path(u"sample\\bound.qxt") + u"?type=Targets]").c_str());
  ASSERT_EQ(S_OK, Painter()->GetTreeView()->LoadState(rooted.Get()));
  automation::PumpMessages();
  auto target = reinterpret_cast<HTREEITEM>(SendMessageW(TreeControl(), TVM_GETNEXTITEM, TVGN_ROOT, 0));
  // Stands on the stack for the whole drag and serves as both data object and drop source.
  DndOutsideFiles files({Path(u"in\\a.txt"), Path(u"in\\b.txt")});
  DWORD offered = 0;
  testkit::AutomationGuard guard;
  guard.On(automation::ModalKind::Drag, u"", [&](const automation::Modal&) {
    // The effect offered on the move is kept apart from the final one. Both must be a copy,
    // although the source below allows a move as well.
    offered = automation::DragOver(TreeControl(), NodePoint(target));
    automation::DropOn(TreeControl(), NodePoint(target));
  });
  DWORD effect = 0;
  // Returns only when the drag is over; the guard's handler moves and drops in the meantime.
  // DRAGDROP_S_DROP tells a completed drop from a cancelled one.
  EXPECT_EQ(DRAGDROP_S_DROP, DoDragDrop(&files, &files, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect));
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), offered);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), effect);
  EXPECT_EQ("a", HostContents("app/a.txt"));
  EXPECT_EQ("b", HostContents("app/b.txt"));
  EXPECT_TRUE(std::filesystem::exists(HostPath() / "in" / "a.txt"));
}

// Paths of 260 to 300 characters in a folder whose path is 194 characters long. "Keep me" is named by the
// first 259 characters of the selected file's path: whatever acts on a cut path touches it.
TEST_F(PainterDragDropTest, LongPathsAreDeletedImportedDroppedListedAndDescribedWhole) {
  struct Case {
    const char* name;
    size_t length;      // of the selected file's path
    char16_t last;      // the letter of the row's own innermost folder
  };
  const Case cases[] = {{"260 characters", 260, u'x'}, {"269 characters", 269, u'y'}, {"300 characters", 300, u'z'}};
  // Each row has a folder of its own, in labels short enough for a person to click in the tree.
  struct Row {
    std::u16string folder, treePath, name, keepName;
    std::string hostFolder, hostName, hostKeep, in;
  };
  std::vector<Row> rows;
  for (const Case& c : cases) {
    Row row;
    std::u16string folderName;
    for (int level = 0; level < 5; ++level) {
      // The first four levels are the same for each row, forty times a, b, c and d; only the
      // innermost folder of 27 letters differs by row.
      const std::u16string part(level < 4 ? 40 : 27, level < 4 ? static_cast<char16_t>(u'a' + level) : c.last);
      folderName += (level ? u"\\" : u"") + part;
      row.treePath += (level ? u"/" : u"") + part;
    }
    row.folder = Path(folderName);
    // "T:\" is 3 characters, the parts are 4 * 40 + 27 = 187 and the separators between them 4,
    // which makes 194.
    ASSERT_EQ(194u, row.folder.size());
    row.hostFolder = text::ToUtf8(folderName);
    std::replace(row.hostFolder.begin(), row.hostFolder.end(), '\\', '/');
    // Takes off the folder, one backslash and ".txt". For 260 this leaves 260 - 194 - 1 - 4 = 61
    // letters, so the name has 65 characters.
    row.name = std::u16string(c.length - row.folder.size() - 1 - 4, u'n') + u".txt";
    ASSERT_EQ(c.length, (row.folder + u"\\" + row.name).size());
    // 259 characters are the most that a MAX_PATH buffer of 260 holds with its closing zero. That
    // leaves 64 for the name: 61 letters and ".tx" in the first case, 64 letters in the other two.
    row.keepName = row.name.substr(0, 259 - row.folder.size() - 1);
    row.hostName = text::ToUtf8(row.name);
    row.hostKeep = text::ToUtf8(row.keepName);
    row.in = "in/" + text::ToUtf8(std::u16string(1, c.last));
    // Each file has its own text, and this one with 16 characters also its own length, so both
    // contents and size tell which file was touched.
    MakeFile(std::filesystem::path(row.hostFolder) / row.hostKeep, "keep me, keep me");
    MakeFile(std::filesystem::path(row.hostFolder) / row.hostName, "delete me");
    MakeFile(std::filesystem::path(row.in) / row.hostName, "imported");
    MakeFile(std::filesystem::path(row.in) / "dropped" / row.hostName, "dropped");
    rows.push_back(std::move(row));
  }
  Open(false);
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const Row& row = rows[i];
    const std::u16string& folder = row.folder;
    const std::u16string& treePath = row.treePath;
    const std::u16string& name = row.name;
    const std::u16string& keepName = row.keepName;
    const std::string& hostFolder = row.hostFolder;
    const std::string& hostName = row.hostName;
    const std::string& hostKeep = row.hostKeep;
    const std::u16string selected = folder + u"\\" + name;
    // Position 2 is the slash of "in/x", which becomes "in\x" for a Windows path.
    const std::u16string in = Path(text::FromUtf8(row.in).replace(2, 1, u"\\"));
    // Called after each step that changes files, so a failure points to the operation that reached
    // the neighbour.
    auto keepIntact = [&] { EXPECT_EQ("keep me, keep me", HostContents(std::filesystem::path(hostFolder) / hostKeep)); };

    // Each row in a painter of its own, opened on the folders as they now are.
    if (i > 0) {
      // The new painter reads the folders afresh, after the earlier rows deleted, imported and
      // dropped files in them.
      ClosePainter();
      OpenPainter();
    }

    // Delete: the question names the whole path and the selected file goes.
    ShowInList(treePath);
    SelectEntries({name});
    // The command goes to the active view, so the list with its selected file has to be active.
    // For the import further down it is the tree, whose selected folder receives the file.
    Painter()->SetActiveView(Painter()->GetListView());
    {
      testkit::AutomationGuard guard;
      guard.OnMessageBox(u"Delete file " + selected + u"?", IDYES);
      Command(20105);
    }
    EXPECT_FALSE(std::filesystem::exists(HostPath() / hostFolder / hostName));
    keepIntact();

    // Import Files: the file comes in under its own name, and nothing is asked about another file.
    ShowInList(treePath);
    Painter()->SetActiveView(Painter()->GetTreeView());
    {
      testkit::AutomationGuard guard;
      // Only the file dialog has a handler here. The deleted file freed its name, so the import
      // has no reason to ask about overwriting.
      guard.On(automation::ModalKind::FileDialog, u"", [&](const automation::Modal& chooser) {
        automation::ChooseFiles(chooser.window, {in + u"\\" + name});
      });
      Command(1616);
    }
    EXPECT_EQ("imported", HostContents(std::filesystem::path(hostFolder) / hostName));
    keepIntact();

    // A drop from another program: the name is taken whole and the question is about the selected file.
    HTREEITEM target = Node(treePath);
    DndOutsideFiles files({in + u"\\dropped\\" + name});
    std::u16string asked;
    {
      testkit::AutomationGuard guard;
      guard.On(automation::ModalKind::Drag, u"", [&](const automation::Modal&) {
        automation::DragOver(TreeControl(), NodePoint(target));
        automation::DropOn(TreeControl(), NodePoint(target));
      });
      // The imported file is now in the way under the same name, which is why this drop does ask.
      // Yes lets it be replaced, and the text is kept to compare the whole path.
      guard.On(automation::ModalKind::MessageBox, u"already exists", [&](const automation::Modal& box) {
        asked = box.text;
        automation::Click(GetDlgItem(box.window, IDYES));
      });
      DWORD effect = 0;
      EXPECT_EQ(DRAGDROP_S_DROP, DoDragDrop(&files, &files, DROPEFFECT_COPY, &effect));
    }
    EXPECT_EQ(selected + u" already exists. Do you want to overwrite it?", asked);
    EXPECT_EQ("dropped", HostContents(std::filesystem::path(hostFolder) / hostName));
    keepIntact();

    // The folder lists both files.
    ShowInList(treePath);
    EXPECT_GE(automation::FindListRow(ListControl(), name), 0) << automation::RenderUtf8(ListControl());
    EXPECT_GE(automation::FindListRow(ListControl(), keepName), 0) << automation::RenderUtf8(ListControl());

    // The file's facts are its own: "dropped" is 7 bytes, "keep me" older.
    std::filesystem::last_write_time(HostPath() / hostFolder / hostKeep,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    // Makes the provider's item for a path directly, without the list, so the values read below
    // come from the file named in the address.
    auto fileItem = [&](const std::u16string& path) {
      StringObjectPtr url((u"file://" + path + u"?type=file").c_str());
      InterfacePtr<IUB_ProviderItem> item;
      EXPECT_EQ(S_OK, FP_CreateFileItem(Painter()->Services(), url.Get(), -1, IID_IUB_ProviderItem,
                                        reinterpret_cast<void**>(item.Out())));
      return item;
    };
    auto own = fileItem(selected), kept = fileItem(folder + u"\\" + keepName);
    std::u16string size, date, keptDate;
    ASSERT_TRUE(own && kept);
    qxlib::ReadItemText(own.Get(), u"Size", size);
    qxlib::ReadItemText(own.Get(), u"Modification Date", date);
    qxlib::ReadItemText(kept.Get(), u"Modification Date", keptDate);
    // "dropped" has 7 bytes and the neighbour 16, so the size of the wrong file would show. The
    // dates differ because the neighbour was set back by 400 days.
    EXPECT_EQ(u"7 bytes", size);
    EXPECT_FALSE(date.empty());
    EXPECT_NE(keptDate, date);
  }
  // The three rows share their outermost folder, so removing it takes away all their long paths at
  // once.
  std::filesystem::remove_all(HostPath() / std::string(40, 'a'));
  std::filesystem::remove_all(HostPath() / "in");
}

// A folder whose path is 257 characters: its subfolder lists its own file, not the folder again.
TEST_F(PainterDragDropTest, ADeepFolderListsItsOwnContents) {
  Open(false);
  const std::u16string outer(191, u'o');
  const std::u16string second(62, u'd');
  // 3 for "T:\", 191, one backslash and 62 make 257. With "\inner" the path reaches 263
  // characters, beyond what a MAX_PATH buffer holds.
  ASSERT_EQ(257u, Path(outer + u"\\" + second).size());
  MakeFile(std::filesystem::path(text::ToUtf8(outer)) / text::ToUtf8(second) / "inner" / "deep.txt", "deep");
  ShowInList(outer + u"/" + second + u"/inner");
  EXPECT_GE(automation::FindListRow(ListControl(), u"deep.txt"), 0) << automation::RenderUtf8(ListControl());
  // A negative index means no such row. A listing of the parent in place of the subfolder would
  // show "inner" here.
  EXPECT_LT(automation::FindListRow(ListControl(), u"inner"), 0) << automation::RenderUtf8(ListControl());
}

TEST_F(PainterDragDropTest, ADataObjectKeptAfterTheDragStillAnswers) {
  Open(false);
  MakeFile("in/a.txt", "a");
  // A plain window of this process plays the other program; what makes it a drop target is the
  // registration below.
  HWND other = CreateWindowExW(0, u"STATIC", u"another program", WS_VISIBLE, 400, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  DndKeepingTarget keeper;
  ASSERT_EQ(S_OK, RegisterDragDrop(other, &keeper));
  struct Case {
    const char* name;
    const char16_t* folder;
    const char16_t* row;
    // The type that RegisterClipboardFormatW returns. It is narrowed to CLIPFORMAT when asked for,
    // which loses nothing, since format numbers fit in 16 bits.
    UINT format;
    std::u16string text;
  };
  const Case cases[] = {
      {"a file list", u"in", u"a.txt", CF_HDROP, Path(u"in\\a.txt")},
      {"a Gridlet object", u"sample/shared.qxl", u"d_orders", RegisterClipboardFormatW(kGridletObjectFormat),
       u"qxl://" + Path(u"sample\\shared.qxl") + u"?object=d_orders&type=Gridlet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowInList(c.folder);
    {
      testkit::AutomationGuard guard;
      DragRows(guard, {c.row}, false, [&] { automation::DropOn(other, {5, 5}); });
    }
    ASSERT_NE(nullptr, keeper.kept);
    // The list moves on: what it handed to the drag is gone.
    ShowInList(u"dest");
    // Asked only after the list has moved to another folder, so the object has to answer from what
    // it holds itself.
    FORMATETC format = {static_cast<CLIPFORMAT>(c.format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    ASSERT_EQ(S_OK, keeper.kept->GetData(&format, &medium));
    if (c.format == CF_HDROP) {
      // The path is short enough for this buffer; index 0 is the one file that was dragged.
      WCHAR name[MAX_PATH] = {};
      DragQueryFileW(static_cast<HDROP>(medium.hGlobal), 0, name, MAX_PATH);
      EXPECT_EQ(c.text, std::u16string(name));
    } else {
      EXPECT_EQ(c.text, std::u16string(static_cast<const char16_t*>(GlobalLock(medium.hGlobal))));
      GlobalUnlock(medium.hGlobal);
      STGMEDIUM shortcut = {};
      // A null format is answered with a medium of another kind: its hGlobal is read as the
      // address of a StringObjectPtr and not as a memory handle. It is therefore neither locked
      // nor passed to ReleaseStgMedium, unlike the medium of the ordinary request.
      ASSERT_EQ(S_OK, keeper.kept->GetData(nullptr, &shortcut));
      EXPECT_EQ(c.text, std::u16string(reinterpret_cast<const StringObjectPtr*>(shortcut.hGlobal)->GetText()));
    }
    ReleaseStgMedium(&medium);
  }
  // The registration is ended while both the window and the keeper still exist. The keeper then
  // releases the last kept object when it goes out of scope.
  RevokeDragDrop(other);
  DestroyWindow(other);
}

}  // namespace
}  // namespace paintertest
