// root_dialogs_test.cpp - a person choosing a browser's root in "Set Root" and a directory in "Select
// Directory", over the framework's tree and list browsers in a host, with folders, libraries, a workspace
// and a Gridlet project on the test's drive.
#include <algorithm>
#include <functional>
#include <memory>

#include <qxhost/workspace_files.h>

#include "file_provider_fixture.h"
#include "framework/list/list_browser.h"
#include "framework/tree/tree_browser.h"
#include "providers/provider_support.h"
#include "providers/root_dialogs.h"
#include "testkit/automation_guard.h"
#include "tree_fixture.h"

namespace roottest {
namespace {

using providerstest::FileProviderTest;
using providerstest::Property;
using providerstest::Str;

// The captions pick which guard handler answers a dialog. The two messages are looked for as a
// part of the box's text, so a path or other words around them do not fail a test.
constexpr char16_t kSetRootCaption[] = u"Set Root";
constexpr char16_t kSelectDirectoryCaption[] = u"Select Directory";
constexpr char16_t kDirectoryMissing[] = u"The directory specified does not exist.";
constexpr char16_t kLibraryMissing[] = u"The library specified does not exist.";

enum class Kind { Tree, List };
// What Start prepares. ClassicApplication and ProjectModeApplication do the same thing, set the
// application object, and differ by the context flags passed with them. OpenWorkspace sets that
// object as well, while OpenProject opens a project without it.
enum class Ide { Plain, ClassicApplication, OpenWorkspace, OpenProject, ProjectModeApplication };

// Stands for the IDE's current application object: it answers no interface.
class ApplicationObject final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are constants because the object is a member of the fixture: a Release cannot
  // destroy it, and StopHost takes the pointer out of the context.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
};

// An idle request that asks for more until its call number `doneAt`; on call `postAt` it posts a message.
class IdleProbe final : public IQX_IdleRequest {
 public:
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The probe lives on the test's stack and ignores reference counting, so it must be unregistered
  // from the idle service before it goes out of scope.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  // The count goes up before both comparisons, so postAt = 2 posts during the second call, and a
  // postAt of 0 matches no call. S_FALSE asks for another call. WM_NULL does nothing when
  // dispatched; its use is that it waits in the queue. The window must be set before a call that
  // posts.
  HRESULT OnIdle() override {
    ++calls;
    if (calls == postAt) PostMessageW(window, WM_NULL, 0, 0);
    return calls >= doneAt ? S_OK : S_FALSE;
  }
  int calls = 0;
  int doneAt = 0;
  int postAt = 0;
  HWND window = nullptr;
};

// Returns at most 299 characters, the buffer less its terminator; longer text is cut. An empty
// control gives an empty string.
std::u16string ControlText(HWND dialog, int id) {
  WCHAR text[300] = {};
  GetDlgItemTextW(dialog, id, text, 300);
  return text;
}

// Process-wide state: the tests expect an accepted directory to become the current one, and a
// cancelled or refused dialog to leave it alone. SetUp points it at the test's drive so that both
// can be told apart.
std::u16string CurrentDirectory() {
  WCHAR text[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, text);
  return text;
}

// The control copies the label into the buffer named in the item. The buffer starts zeroed, so a
// node that cannot be read gives an empty label.
std::u16string TreeLabel(HWND tree, HTREEITEM node) {
  WCHAR text[260] = {};
  TVITEMW item = {};
  item.mask = TVIF_TEXT;
  item.hItem = node;
  item.pszText = text;
  item.cchTextMax = 260;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return text;
}

// Walks the direct children in display order, first child and then next siblings, without going
// deeper. It sees the nodes the control holds at that moment, so the caller expands the node
// first.
std::vector<std::u16string> TreeChildren(HWND tree, HTREEITEM node) {
  std::vector<std::u16string> labels;
  auto child = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(node)));
  for (; child; child = reinterpret_cast<HTREEITEM>(
                    SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child))))
    labels.push_back(TreeLabel(tree, child));
  return labels;
}

// In a tree control the caret item is the selected one. "(none)" keeps a missing selection apart
// from a node with an empty label.
std::u16string SelectedTreeLabel(HWND tree) {
  auto node = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  return node ? TreeLabel(tree, node) : u"(none)";
}

HWND DirectoryTree(HWND dialog) { return automation::FindControlByClass(dialog, qxlib::kTreeControlClass); }

// The Set Root rows as "text:code".
std::vector<std::u16string> ChoiceRows(HWND dialog) {
  HWND list = GetDlgItem(dialog, qxlib::kRootChoiceList);
  std::vector<std::u16string> rows;
  const std::vector<std::u16string> lines = testkit::ListBoxLines(list);
  for (size_t row = 0; row < lines.size(); ++row) {
    // The item data carries the RootChoice code, which identifies a choice wherever its row lands.
    // The text "Directory" with data 2 becomes "Directory:2".
    LRESULT code = SendMessageW(list, LB_GETITEMDATA, row, 0);
    rows.push_back(lines[row] + u":" + text::FromUtf8(std::to_string(code)));
  }
  return rows;
}

// The rows on offer depend on the browser and the IDE, so a choice has no fixed row number and is
// searched by its code. The result is -1 when the dialog does not offer it.
int RowOfChoice(HWND dialog, qxlib::RootChoice choice) {
  HWND list = GetDlgItem(dialog, qxlib::kRootChoiceList);
  const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int row = 0; row < count; ++row)
    if (SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0) == choice) return row;
  return -1;
}

// False when the choice is not offered or the row cannot be selected; the row is tested first so
// that -1 does not reach the list box.
bool ChooseRow(HWND dialog, qxlib::RootChoice choice) {
  int row = RowOfChoice(dialog, choice);
  return row >= 0 && automation::SelectRow(GetDlgItem(dialog, qxlib::kRootChoiceList), row);
}

// A test calls Start, then MakeBrowser if it needs a caller's browser, then Select, and last one
// of the Run methods. Those block until the dialog has closed, so whatever acts on the dialog is
// registered with the guard beforehand and runs inside the call. StopHost lets one test go through
// several hosts on the same drive.
class RootDialogsTest : public FileProviderTest {
 protected:
  void SetUp() override {
    FileProviderTest::SetUp();
    // The flag is global, so TearDown puts it back; otherwise it would stay on for later tests in
    // the same process.
    treetest::g_moduleWorkspaceItems = true;
    MakeFile("apps/readme.txt", "read me");
    MakeFolder("apps/old");
    MakeLibrary(u"apps\\sales.qxl", {{u"w_orders.win", u""}, {u"w_orders.srw", u""}});
    MakeLibrary(u"apps\\stock.qxl", {});
    SetCurrentDirectoryW(Drive().c_str());
  }

  void TearDown() override {
    StopHost();
    treetest::g_moduleWorkspaceItems = false;
    FileProviderTest::TearDown();
  }

  // The painter window, its browser and the host go; the drive stays.
  void StopHost() {
    // The browser goes before the painter window that contains it, since destroying a parent
    // window destroys its children too, and before the host whose services it was created with.
    CloseBrowser();
    if (m_parent) DestroyWindow(m_parent);
    m_parent = nullptr;
    m_guard.reset();
    // Makes StopHost harmless when no host is running, as in the first round of the tests that
    // call it before each Start, and again in TearDown.
    if (!m_host) return;
    Context()->application = nullptr;
    if (m_host->HasWorkspace()) m_host->CloseWorkspace();
    m_host->CloseProject();
    m_host.reset();
  }

  // The host comes first because the guard, the windows and the IDE state are set up around it. A
  // failed ASSERT in here returns from Start alone: it marks the test as failed, but the calling
  // test runs on.
  void Start(DWORD flags = kContextWorkspace, Ide ide = Ide::Plain) {
    StartFileHost(flags);
    m_guard = std::make_unique<testkit::AutomationGuard>();
    m_parent = CreateWindowExW(0, u"Static", u"Painter", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(nullptr, m_parent);
    // OpenWorkspace gets the application object too, so that its case shows an open workspace
    // winning over the Library List row that an application alone brings.
    if (ide == Ide::ClassicApplication || ide == Ide::ProjectModeApplication || ide == Ide::OpenWorkspace)
      Context()->application = &m_application;
    if (ide == Ide::OpenWorkspace) {
      MakeFolder("ws");
      // Both files go into ws, so the folder is made first, and the target is written before the
      // workspace that names it. OpenWorkspace and OpenProject answer with a text, and an empty
      // one is taken as success.
      qxhost::TargetDefinition target{Path(u"ws\\app.qxt"), u"app", Path(u"apps\\sales.qxl"), {Path(u"apps\\sales.qxl")}};
      ASSERT_TRUE(qxhost::WriteTargetFile(target));
      ASSERT_TRUE(qxhost::WriteWorkspaceFile({Path(u"ws\\demo.qxw"), {target.path}, target.path}));
      ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"ws\\demo.qxw")));
    }
    if (ide == Ide::OpenProject) {
      // Seen from ws, "..\apps\sales.qxl" is the library that SetUp made in apps.
      MakeFile("ws/gt.gtp", "..\\apps\\sales.qxl\n");
      ASSERT_EQ(u"", m_host->OpenProject(Path(u"ws\\gt.gtp")));
    }
  }

  // A browser of the kind in the painter window, rooted at the item of the URL.
  void MakeBrowser(Kind kind, const std::u16string& rootUrl) {
    void* out = nullptr;
    HRESULT made = kind == Kind::Tree ? PL_CreateTreeBrowser(Services(), IID_IUB_Browser, m_parent, &out)
                                      : PL_CreateListBrowser(Services(), IID_IUB_Browser, m_parent, 1, &out);
    ASSERT_EQ(S_OK, made);
    // The creation functions hand back an untyped pointer. The cast is right because both were
    // asked for IID_IUB_Browser, and it must change together with that identifier.
    m_browser = InterfacePtr<IUB_Browser>::Adopt(static_cast<IUB_Browser*>(out));
    m_browser->Move(0, 0, 800, 600);
    InterfacePtr<IUB_ProviderItem> root = FileItem(rootUrl);
    ASSERT_TRUE(root) << text::ToUtf8(rootUrl);
    ASSERT_EQ(S_OK, m_browser->OpenRoot(root.Get()));
  }

  // The window is fetched while the browser is still held, then destroyed, and the reference is
  // dropped last. Without a browser nothing happens, so it may be called twice.
  void CloseBrowser() {
    if (!m_browser) return;
    HWND window = nullptr;
    m_browser->GetWindow(&window);
    if (window) DestroyWindow(window);
    m_browser.Reset();
  }

  HWND Control() {
    HWND control = nullptr;
    m_browser->GetControl(&control);
    return control;
  }

  // Selects the list row or tree node ("a/b" from the top) of the label.
  void Select(Kind kind, const std::u16string& label, UINT mouseKeys = 0) {
    if (kind == Kind::List) {
      int row = automation::FindListRow(Control(), label);
      ASSERT_GE(row, 0) << text::ToUtf8(label);
      ASSERT_TRUE(automation::SelectListRow(Control(), row, mouseKeys));
    } else {
      HTREEITEM node = automation::FindTreeItem(Control(), label);
      ASSERT_NE(nullptr, node) << text::ToUtf8(label);
      ASSERT_TRUE(automation::SelectTreeItem(Control(), node));
    }
  }

  // Answers "(no root)" instead of failing, so a comparison in a test prints a readable reason.
  std::u16string RootProperty(const char16_t* name) {
    InterfacePtr<IUB_ProviderItem> root;
    if (FAILED(m_browser->GetRootItem(root.Out())) || !root) return u"(no root)";
    return Property(root.Get(), name);
  }
  std::u16string RootPath() {
    qxlib::ItemUrl url = qxlib::ItemUrl::Parse(Str(RootProperty(u"URL").c_str()).Get());
    return qxlib::UrlText(url, qxlib::kUrlPath);
  }
  // Asked of the computer item itself, so the tests need not assume how the machine's entry is
  // captioned.
  std::u16string ComputerLabel() { return Property(FileItem(u"file://?type=Computer").Get(), u"Label"); }

  // Runs Set Root over the browser; the answer acts on the open dialog and must end it.
  INT_PTR RunSetRoot(const std::function<void(HWND dialog)>& answer) {
    // The checks inside answer run only if the dialog opens. This flag turns a dialog that did not
    // open into a failure instead of silently skipping them.
    bool seen = false;
    m_guard->OnDialog(kSetRootCaption, [&](const automation::Modal& modal) {
      seen = true;
      answer(modal.window);
    });
    INT_PTR result = qxlib::RunSetRootDialog(m_parent, Services(), m_browser.Get());
    EXPECT_TRUE(seen) << "no Set Root dialog";
    return result;
  }

  // Runs Select Directory from the path; the answer acts on the open dialog and must end it. The IDE's idle
  // time, in which the tree learns which folders have sub-folders, comes first.
  INT_PTR RunSelectDirectory(std::u16string& path, const std::function<void(HWND dialog)>& answer) {
    bool seen = false;
    m_guard->OnDialog(kSelectDirectoryCaption, [&](const automation::Modal& modal) {
      seen = true;
      m_host->RunIdle();
      answer(modal.window);
    });
    INT_PTR result = qxlib::RunSelectDirectoryDialog(Services(), m_parent, path);
    EXPECT_TRUE(seen) << "no Select Directory dialog";
    return result;
  }

  // Expects the next message box to be this one, captioned "Library", and presses OK.
  void ExpectMessage(const std::u16string& message, bool* shown) {
    // The lambda outlives this call, so it copies the message and the pointer. The bool behind the
    // pointer must therefore live until the box has been answered; the caller reads it after the
    // dialog has closed.
    m_guard->On(automation::ModalKind::MessageBox, {}, [=](const automation::Modal& modal) {
      *shown = true;
      EXPECT_EQ(u"Library", modal.caption);
      EXPECT_NE(std::u16string::npos, modal.text.find(message)) << text::ToUtf8(modal.text);
      EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
    });
  }

  HWND m_parent = nullptr;
  InterfacePtr<IUB_Browser> m_browser;
  std::unique_ptr<testkit::AutomationGuard> m_guard;
  ApplicationObject m_application;
};

TEST_F(RootDialogsTest, SetRootListsTheChoicesOfTheBrowserAndTheIde) {
  struct Case {
    const char* name;
    DWORD flags;
    Ide ide;
    Kind kind;
    const char16_t* root;    // below the drive; null: the computer
    const char16_t* select;  // the row or node selected first; null: none
    std::vector<std::u16string> rows;  // after the computer's
  };
  // Workspace and project share code 6; the context flags decide which of the two captions the row
  // carries.
  const std::u16string workspace = u"Current Workspace:6";
  const std::vector<std::u16string> typed = {u"Directory:2", u"Library:3"};
  // Appends to a copy of the first list, keeping the order. with(with({workspace}, typed), {u"Up
  // One Level:5"}) gives workspace, Directory, Library, Up One Level, and the final check puts the
  // computer's row in front.
  auto with = [](std::vector<std::u16string> first, const std::vector<std::u16string>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
  };
  // The rules behind the rows: without an application the code 6 row appears whether or not a
  // workspace or project is open; with an application and no workspace, Library List takes its
  // place; in project mode with an application and no project, neither appears. Current Selection
  // needs a selected item. Up One Level is for a list below the computer, not for a tree rooted at
  // the same folder.
  const Case cases[] = {
      {"tree, nothing selected", kContextWorkspace, Ide::Plain, Kind::Tree, nullptr, nullptr, with({workspace}, typed)},
      {"tree with a selected folder never goes up", kContextWorkspace, Ide::Plain, Kind::Tree, u"apps", u"apps/old",
       with(with({workspace}, typed), {u"Current Selection:4"})},
      {"list that can go up, with a selection", kContextWorkspace, Ide::Plain, Kind::List, u"apps", u"sales.qxl",
       with(with({workspace}, typed), {u"Current Selection:4", u"Up One Level:5"})},
      {"list that can go up, nothing selected", kContextWorkspace, Ide::Plain, Kind::List, u"apps", nullptr,
       with(with({workspace}, typed), {u"Up One Level:5"})},
      {"classic: an application and no workspace", kContextWorkspace, Ide::ClassicApplication, Kind::Tree, nullptr,
       nullptr, with({u"Library List:1"}, typed)},
      {"an open workspace beside the application", kContextWorkspace, Ide::OpenWorkspace, Kind::Tree, nullptr,
       nullptr, with({workspace}, typed)},
      {"project mode, no application", kContextGridletProject, Ide::Plain, Kind::Tree, nullptr, nullptr,
       with({u"Current Project:6"}, typed)},
      {"project mode, an open project", kContextGridletProject, Ide::OpenProject, Kind::Tree, nullptr, nullptr,
       with({u"Current Project:6"}, typed)},
      {"project mode, an application and no project", kContextGridletProject, Ide::ProjectModeApplication,
       Kind::Tree, nullptr, nullptr, typed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The context flags are given when the host starts, so every case needs a host of its own.
    StopHost();
    Start(c.flags, c.ide);
    MakeBrowser(c.kind, c.root ? u"file://" + Path(c.root) : u"file://?type=Computer");
    if (c.select) Select(c.kind, c.select);
    std::vector<std::u16string> rows;
    // Both start as true, so the EXPECT_FALSE checks below fail if the dialog was not examined.
    bool pathEnabled = true, browseEnabled = true;
    EXPECT_EQ(IDCANCEL, RunSetRoot([&](HWND dialog) {
                rows = ChoiceRows(dialog);
                pathEnabled = IsWindowEnabled(GetDlgItem(dialog, qxlib::kRootPathEdit));
                browseEnabled = IsWindowEnabled(GetDlgItem(dialog, qxlib::kRootBrowseButton));
                // The dialog opens on row 0, the computer. That choice takes no path, which is why
                // Path and Browse are expected to be disabled.
                EXPECT_EQ(0, SendDlgItemMessageW(dialog, qxlib::kRootChoiceList, LB_GETCURSEL, 0, 0));
                EXPECT_TRUE(automation::ClickButton(dialog, u"Cancel"));
              }));
    EXPECT_EQ(with({ComputerLabel() + u":0"}, c.rows), rows);
    EXPECT_FALSE(pathEnabled);
    EXPECT_FALSE(browseEnabled);
  }
}

TEST_F(RootDialogsTest, ADoubleClickClosesOnlyTheChoicesThatNeedNoPath) {
  struct Case {
    qxlib::RootChoice choice;
    Ide ide;
    bool closes;
    const char16_t* rootType;  // afterwards
  };
  // Directory and Library wait for a path, so a double-click leaves them open. Up One Level also
  // stays open, although it takes no path and can be accepted with OK. Where the dialog stays,
  // Cancel follows and the root is still the apps folder, type "Folders". Current Selection turns
  // the selected sales.qxl into the root, hence "Library".
  const Case cases[] = {
      {qxlib::kRootComputer, Ide::Plain, true, u"Computer"},
      {qxlib::kRootLibraryList, Ide::ClassicApplication, true, u"Library List"},
      {qxlib::kRootDirectory, Ide::Plain, false, u"Folders"},
      {qxlib::kRootLibrary, Ide::Plain, false, u"Folders"},
      {qxlib::kRootSelection, Ide::Plain, true, u"Library"},
      {qxlib::kRootUpOneLevel, Ide::Plain, false, u"Folders"},
      {qxlib::kRootWorkspaceOrProject, Ide::Plain, true, u"Workspaces"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.choice);
    StopHost();
    Start(kContextWorkspace, c.ide);
    MakeBrowser(Kind::List, u"file://" + Path(u"apps"));
    Select(Kind::List, u"sales.qxl");
    bool stayed = false;
    INT_PTR result = RunSetRoot([&](HWND dialog) {
      int row = RowOfChoice(dialog, c.choice);
      ASSERT_GE(row, 0);
      EXPECT_TRUE(automation::DoubleClickRow(GetDlgItem(dialog, qxlib::kRootChoiceList), row));
      // A modal dialog that ends itself is hidden at once but destroyed later, when its message
      // loop returns. Being a window is thus not enough; it must also be visible to count as open.
      stayed = IsWindow(dialog) && IsWindowVisible(dialog);
      if (stayed) {
        EXPECT_TRUE(automation::ClickButton(dialog, u"Cancel"));
      }
    });
    EXPECT_EQ(c.closes, !stayed);
    EXPECT_EQ(c.closes ? IDOK : IDCANCEL, result);
    EXPECT_EQ(c.rootType, RootProperty(u"Type"));
  }
}

TEST_F(RootDialogsTest, ATypedPathThatDoesNotExistIsRefusedAndTheDialogStays) {
  struct Case {
    const char* name;
    qxlib::RootChoice choice;
    std::u16string path;
    const char16_t* message;
  };
  Start();
  // The message follows the chosen row, not the text typed: an empty path gets the directory
  // message under Directory and the library message under Library.
  const Case cases[] = {
      {"directory, empty", qxlib::kRootDirectory, u"", kDirectoryMissing},
      {"directory, missing", qxlib::kRootDirectory, Path(u"apps\\gone"), kDirectoryMissing},
      {"library, empty", qxlib::kRootLibrary, u"", kLibraryMissing},
      {"library, missing", qxlib::kRootLibrary, Path(u"apps\\gone.qxl"), kLibraryMissing},
  };
  MakeBrowser(Kind::List, u"file://" + Path(u"apps"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool shown = false, stayed = false, enabled = false;
    // Registered before the dialog opens because the OK click below brings up the box, which has
    // to be answered while the Set Root handler is still running.
    ExpectMessage(c.message, &shown);
    EXPECT_EQ(IDCANCEL, RunSetRoot([&](HWND dialog) {
                ASSERT_TRUE(ChooseRow(dialog, c.choice));
                enabled = IsWindowEnabled(GetDlgItem(dialog, qxlib::kRootPathEdit)) &&
                          IsWindowEnabled(GetDlgItem(dialog, qxlib::kRootBrowseButton));
                EXPECT_TRUE(automation::ReplaceText(GetDlgItem(dialog, qxlib::kRootPathEdit), c.path));
                EXPECT_TRUE(automation::ClickButton(dialog, u"OK"));
                stayed = IsWindow(dialog) && IsWindowVisible(dialog);
                if (stayed) {
        EXPECT_TRUE(automation::ClickButton(dialog, u"Cancel"));
      }
              }));
    EXPECT_TRUE(enabled) << "Path and Browse serve Directory and Library";
    EXPECT_TRUE(shown);
    EXPECT_TRUE(stayed);
    // A refused path changes neither the root nor the current directory, which is also why one
    // browser can serve all the cases.
    EXPECT_EQ(Path(u"apps"), RootPath());
    EXPECT_EQ(Drive(), CurrentDirectory());
  }
}

TEST_F(RootDialogsTest, AnExistingDirectoryOrLibraryBecomesTheRootAndTheListCanGoUp) {
  Start();
  MakeBrowser(Kind::List, u"file://?type=Computer");
  // An empty path leaves the edit control alone, for choices that take none.
  auto choose = [&](qxlib::RootChoice choice, const std::u16string& path) {
    return RunSetRoot([&](HWND dialog) {
      ASSERT_TRUE(ChooseRow(dialog, choice));
      if (!path.empty()) {
        EXPECT_TRUE(automation::ReplaceText(GetDlgItem(dialog, qxlib::kRootPathEdit), path));
      }
      EXPECT_TRUE(automation::ClickButton(dialog, u"OK"));
    });
  };
  // The steps build on each other: from the computer to apps\old, up one level to apps, then into
  // sales.qxl. Reordering them breaks the expected paths, since Up One Level starts from the root
  // the step before has set.
  EXPECT_EQ(IDOK, choose(qxlib::kRootDirectory, Path(u"apps\\old")));
  EXPECT_EQ(Path(u"apps\\old"), RootPath());
  EXPECT_EQ(Path(u"apps\\old"), CurrentDirectory());

  EXPECT_EQ(IDOK, choose(qxlib::kRootUpOneLevel, {}));
  EXPECT_EQ(Path(u"apps"), RootPath());
  const std::u16string shown = automation::Render(Control());
  // Going up must fill the list again with the contents of apps, files and libraries included, not
  // just change the root's path.
  for (const char16_t* row : {u"old", u"readme.txt", u"sales.qxl", u"stock.qxl"})
    EXPECT_NE(std::u16string::npos, shown.find(row)) << text::ToUtf8(row) << "\n" << text::ToUtf8(shown);

  EXPECT_EQ(IDOK, choose(qxlib::kRootLibrary, Path(u"apps\\sales.qxl")));
  EXPECT_EQ(Path(u"apps\\sales.qxl"), RootPath());
  EXPECT_EQ(u"Library", RootProperty(u"Type"));
  // The row comes from inside the library, so the list has to show its entries and not merely
  // carry its path.
  EXPECT_GE(automation::FindListRow(Control(), u"w_orders"), 0) << text::ToUtf8(automation::Render(Control()));
}

TEST_F(RootDialogsTest, BrowseFillsThePathFromTheDirectoryOrFileChooser) {
  Start();
  MakeBrowser(Kind::Tree, u"file://?type=Computer");
  // Moves the current directory away from the drive's root, so that a chooser starting at "apps"
  // proves it reads the current directory.
  SetCurrentDirectoryW(Path(u"apps").c_str());
  std::u16string startSelection, directoryPath, libraryPath;
  // Three dialogs nest here: the Browse clicks open the choosers, whose handlers below run and
  // finish before the click returns. The path can therefore be read on the next line.
  m_guard->OnDialog(kSetRootCaption, [&](const automation::Modal& modal) {
    HWND dialog = modal.window;
    ASSERT_TRUE(ChooseRow(dialog, qxlib::kRootDirectory));
    EXPECT_TRUE(automation::ClickButton(dialog, u"&Browse..."));
    directoryPath = ControlText(dialog, qxlib::kRootPathEdit);
    ASSERT_TRUE(ChooseRow(dialog, qxlib::kRootLibrary));
    // Clears the directory chosen before, so the text read after the second Browse cannot be a
    // leftover.
    EXPECT_TRUE(automation::ReplaceText(GetDlgItem(dialog, qxlib::kRootPathEdit), u""));
    EXPECT_TRUE(automation::ClickButton(dialog, u"&Browse..."));
    libraryPath = ControlText(dialog, qxlib::kRootPathEdit);
    EXPECT_TRUE(automation::ClickButton(dialog, u"Cancel"));
  });
  m_guard->OnDialog(kSelectDirectoryCaption, [&](const automation::Modal& modal) {
    HWND tree = DirectoryTree(modal.window);
    startSelection = SelectedTreeLabel(tree);
    auto node = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    // The node must be expanded before its child is asked for. The chooser shows folders alone, so
    // the first child of apps is "old".
    ASSERT_TRUE(automation::ExpandTreeItem(tree, node));
    auto child = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(node)));
    ASSERT_TRUE(automation::SelectTreeItem(tree, child));
    EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
  });
  m_guard->On(automation::ModalKind::FileDialog, u"Select Library", [&](const automation::Modal& modal) {
    EXPECT_TRUE(automation::ChooseFiles(modal.window, {Path(u"apps\\stock.qxl")}));
  });
  EXPECT_EQ(IDCANCEL, qxlib::RunSetRootDialog(m_parent, Services(), m_browser.Get()));
  EXPECT_EQ(u"apps", startSelection) << "the chooser starts at the current directory";
  EXPECT_EQ(Path(u"apps\\old"), directoryPath);
  EXPECT_EQ(Path(u"apps\\stock.qxl"), libraryPath);
  EXPECT_EQ(ComputerLabel(), RootProperty(u"Label")) << "Cancel leaves the root";
}

TEST_F(RootDialogsTest, SelectDirectoryShowsOnlyDrivesAndFoldersAndSelectsWhereItStarts) {
  Start();
  struct Case {
    const char* name;
    std::u16string start;
    std::u16string selected;
  };
  const std::u16string drive = u"Local Disk (T:)";
  const Case cases[] = {
      {"a drive root", Drive(), drive},
      {"a folder", Path(u"apps\\old"), u"old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string path = c.start, selected;
    std::vector<std::u16string> underApps;
    EXPECT_EQ(IDCANCEL, RunSelectDirectory(path, [&](HWND dialog) {
                HWND tree = DirectoryTree(dialog);
                ASSERT_NE(nullptr, tree);
                // Read before the nodes are expanded below, so it is the selection the dialog made
                // by itself from the start path.
                selected = SelectedTreeLabel(tree);
                // Works down from the drive, because a label path can be followed only through
                // nodes that are already in the tree.
                automation::ExpandTreeItem(tree, automation::FindTreeItem(tree, ComputerLabel() + u"/" + drive));
                HTREEITEM apps = automation::FindTreeItem(tree, ComputerLabel() + u"/" + drive + u"/apps");
                ASSERT_NE(nullptr, apps) << text::ToUtf8(automation::Render(tree));
                automation::ExpandTreeItem(tree, apps);
                underApps = TreeChildren(tree, apps);
                EXPECT_TRUE(automation::ClickButton(dialog, u"Cancel"));
              }));
    EXPECT_EQ(c.selected, selected);
    // The folder apps holds old, readme.txt and two libraries; one label out of the four remains.
    EXPECT_EQ(std::vector<std::u16string>{u"old"}, underApps) << "files and libraries are not shown";
    EXPECT_EQ(c.start, path) << "Cancel leaves the caller's path";
    EXPECT_EQ(Drive(), CurrentDirectory());
  }
}

TEST_F(RootDialogsTest, SelectDirectoryAcceptsAnActivatedFolderAndNeverAnEmptySelection) {
  Start();
  std::u16string path = Path(u"apps");
  EXPECT_EQ(IDOK, RunSelectDirectory(path, [&](HWND dialog) {
              HWND tree = DirectoryTree(dialog);
              // The dialog selects the folder it starts from, so the caret is the apps node and
              // needs no search by label.
              auto apps = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
              ASSERT_TRUE(automation::ExpandTreeItem(tree, apps));
              auto old = reinterpret_cast<HTREEITEM>(
                  SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(apps)));
              EXPECT_TRUE(automation::DoubleClickTreeItem(tree, old));
            }));
  EXPECT_EQ(Path(u"apps\\old"), path);
  EXPECT_EQ(Path(u"apps\\old"), CurrentDirectory());

  // The first half left the current directory at apps\old. Setting it back lets the last check
  // show that the cancelled dialog did not move it.
  SetCurrentDirectoryW(Drive().c_str());
  path.clear();
  bool stayed = false;
  EXPECT_EQ(IDCANCEL, RunSelectDirectory(path, [&](HWND dialog) {
              // The computer itself names no directory.
              EXPECT_TRUE(automation::ClickButton(dialog, u"OK"));
              stayed = IsWindow(dialog) && IsWindowVisible(dialog);
              if (stayed) {
        EXPECT_TRUE(automation::ClickButton(dialog, u"Cancel"));
      }
            }));
  EXPECT_TRUE(stayed);
  EXPECT_EQ(u"", path);
  EXPECT_EQ(Drive(), CurrentDirectory());
}

TEST_F(RootDialogsTest, AfterSelectDirectoryTheCallersListStillCountsItsSelectedLibraries) {
  Start();
  MakeBrowser(Kind::List, u"file://" + Path(u"apps"));
  Select(Kind::List, u"sales.qxl");
  Select(Kind::List, u"stock.qxl", MK_CONTROL);
  InterfacePtr<IUB_ProviderItem> library = FileItem(u"file://" + Path(u"apps\\sales.qxl"));
  ASSERT_TRUE(library);
  // Asks for the library's commands anew at every call, so a change in what counts as selected
  // shows up as a different list of ids.
  auto commands = [&] {
    std::vector<LONG> ids;
    for (const auto& line : Commands(library.Get())) ids.push_back(line.command);
    return ids;
  };
  // Taken with both libraries selected. The assertion that follows proves that the pair was
  // counted; without it, two equal lists for a single library would pass as well.
  const std::vector<LONG> before = commands();
  // With two libraries selected the single-library commands are left out.
  ASSERT_EQ(before.end(), std::find(before.begin(), before.end(), LONG{20027}));
  struct Case {
    const char* name;
    std::function<void(HWND dialog)> leave;
  };
  const Case cases[] = {
      {"cancelled", [](HWND dialog) { EXPECT_TRUE(automation::ClickButton(dialog, u"Cancel")); }},
      {"accepted", [](HWND dialog) { EXPECT_TRUE(automation::ClickButton(dialog, u"OK")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set again for each case, since an accepted dialog writes to the path it is given. Both ways
    // of leaving are tried because either one closes the dialog's own tree while the caller's list
    // lives on.
    std::u16string path = Path(u"apps");
    RunSelectDirectory(path, c.leave);
    EXPECT_EQ(before, commands());
  }
}

TEST_F(RootDialogsTest, EnterIdleCallsTheIdleServiceUntilACallSucceedsOrAMessageWaits) {
  Start();
  MakeBrowser(Kind::List, u"file://" + Path(u"apps"));
  auto idle = qxlib::QueryServiceAs<IQX_IdleService>(Services(), IID_IQX_IdleService);
  ASSERT_TRUE(idle);
  struct Case {
    const char* name;
    int doneAt;
    int postAt;
    int calls;
  };
  // In the first case call 3 returns S_OK and ends the loop. In the second the probe would ask for
  // more until call 1000, but the message posted during call 2 stops it there.
  const Case cases[] = {
      {"the third call is done", 3, 0, 3},
      {"a message arrives on the second call", 1000, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IdleProbe probe;
    probe.doneAt = c.doneAt;
    probe.postAt = c.postAt;
    ASSERT_EQ(S_OK, idle->Register(&probe));
    EXPECT_EQ(IDCANCEL, RunSetRoot([&](HWND dialog) {
                probe.window = dialog;
                // Empties the queue first, because a message already waiting would end the loop
                // early. The count is then cleared, so calls made while the dialog opened are left
                // out.
                automation::PumpMessages();
                probe.calls = 0;
                // SendMessageW returns after the dialog has handled the message, so the count is
                // final on the next line.
                EXPECT_EQ(0, SendMessageW(dialog, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(dialog)));
                EXPECT_EQ(c.calls, probe.calls);
                EXPECT_TRUE(automation::ClickButton(dialog, u"Cancel"));
              }));
    // The probe is destroyed at the end of this round, so the service must let go of its address
    // before that.
    idle->Unregister(&probe);
  }
}

}  // namespace
}  // namespace roottest
