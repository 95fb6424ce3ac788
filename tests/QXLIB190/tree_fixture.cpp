// tree_fixture.cpp - the tree browser tests' host, browser, recorders and stand-ins.
#include "tree_fixture.h"

#include "framework/browser/browser_item.h"
#include "framework/browser/notification_data.h"
#include "framework/items/provider_item.h"
#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"
#include "framework/utilities/service_query.h"

namespace treetest {
namespace {

// Gives each test a live tree browser in a real window and takes it apart again. SetUp builds the
// host, the window, two recorders on two publishers and then the browser; TearDown undoes this and
// checks that no record or item is left. Most reading helpers query the tree control itself, while
// SelectionLabels goes through the browser's enumerator. The FP_ exports at the end answer from
// the test model, reached through a weak pointer that SetUp stores, unless a flag sends them to
// the module's own functions.
constexpr char16_t kHostClass[] = u"TreeTestHost";
// The model that the file provider stand-in makes workspace items in.
std::weak_ptr<TreeModel> g_workspaceModel;

// Keeps the low word of wParam, the command id, for each WM_COMMAND, then lets default handling go
// on as for other messages.
LRESULT CALLBACK HostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) HostCommands().push_back(LOWORD(wParam));
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeHostWindow() {
  // The class is registered once per process, since registering the same name again for this
  // module would fail. A failure is remembered too, so later calls then return null.
  static const ATOM registered = [] {
    WNDCLASSW hostClass = {};
    hostClass.lpfnWndProc = HostProcedure;
    hostClass.hInstance = platform::ModuleOf(reinterpret_cast<const void*>(&MakeHostWindow));
    hostClass.lpszClassName = kHostClass;
    return RegisterClassW(&hostClass);
  }();
  if (!registered) return nullptr;
  return CreateWindowExW(0, kHostClass, u"Tree host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 500, nullptr,
                         nullptr, platform::ModuleOf(reinterpret_cast<const void*>(&MakeHostWindow)), nullptr);
}

}  // namespace

// Neither SetUp nor TearDown touches this flag, so a test that sets it has to put it back.
bool g_moduleWorkspaceItems = false;

// ---- EventRecorder ----

HRESULT EventRecorder::QueryInterface(REFIID riid, void** out) {
  *out = nullptr;
  if (!IsSameIid(riid, IID_IUnknown) && !IsSameIid(riid, IID_IQX_Subscriber)) return E_NOINTERFACE;
  *out = static_cast<IQX_Subscriber*>(this);
  AddRef();
  return S_OK;
}

ULONG EventRecorder::Release() {
  ULONG left = --m_references;
  // The count starts at 1 for the creator, so the recorder lives until both the creator and the
  // last other holder have released it.
  if (left == 0) delete this;
  return left;
}

HRESULT EventRecorder::OnNotify(LONG event, LPARAM first, LPARAM) {
  SeenEvent seen;
  seen.id = event;
  seen.argument = first;
  // Notifications in the tree's range carry a notification record, except the few published directly.
  bool carriesRecord = event >= 0x70000000 && event <= 0x70000011 && event != 0x70000010;
  // For example, 0x70000011 with a nonzero argument is read as a record, while 0x70000010 keeps
  // only its raw argument.
  if (carriesRecord && first) {
    auto* data = reinterpret_cast<IUB_BrowserNotificationData*>(first);
    InterfacePtr<IUB_ProviderItem> item;
    // The label is read during the notification, so the recorder stores plain text and holds no
    // reference that would keep the item alive.
    if (SUCCEEDED(data->GetItem(item.Out())) && item) {
      StringObjectPtr label;
      CUB_BrowserItem::GetItemProperty(item.Get(), u"Label", label);
      seen.item = label ? label.GetText() : u"<no label>";
    }
  }
  events.push_back(seen);
  return S_OK;
}

std::vector<LONG> EventRecorder::Ids() const {
  std::vector<LONG> ids;
  for (const auto& event : events) ids.push_back(event.id);
  return ids;
}

std::vector<SeenEvent> EventRecorder::Of(LONG id) const {
  std::vector<SeenEvent> found;
  for (const auto& event : events)
    if (event.id == id) found.push_back(event);
  return found;
}

// ---- FakePainter ----

HRESULT FakePainter::QueryInterface(REFIID riid, void** out) {
  *out = nullptr;
  if (!IsSameIid(riid, IID_IUnknown)) return E_NOINTERFACE;
  *out = static_cast<IUnknown*>(this);
  AddRef();
  return S_OK;
}

ULONG FakePainter::Release() {
  ULONG left = --m_references;
  if (left == 0) delete this;
  return left;
}

std::vector<WORD>& HostCommands() {
  // Built on first use and shared by the window procedure and the tests, so entries stay until
  // SetUp clears them.
  static std::vector<WORD> commands;
  return commands;
}

std::vector<std::u16string>& WorkspaceItemRequests() {
  static std::vector<std::u16string> requests;
  return requests;
}

// ---- TreeBrowserTest ----

void TreeBrowserTest::SetUp() {
  DriveSandbox::SetUp();
  WorkspaceItemRequests().clear();
  HostCommands().clear();
  // The weak pointer does not prolong the model's life; once its last owner is gone,
  // MakeFileRootItem answers E_FAIL.
  g_workspaceModel = m_model;
  m_host = qxhost::IdeHost::Create();
  // A failed assertion leaves SetUp at once, but TearDown still runs, which is why TearDown checks
  // for members that were never made.
  ASSERT_TRUE(m_host);
  m_guard = std::make_unique<testkit::AutomationGuard>();
  m_window = MakeHostWindow();
  ASSERT_TRUE(m_window);
  m_recorder = new EventRecorder();
  m_ideRecorder = new EventRecorder();
  // Both recorders subscribe before the browser exists, so they can also see what its creation
  // publishes.
  qxlib::QueryServiceAs<IQX_Publisher>(Services(), IID_IQX_Publisher)->Subscribe(m_recorder);
  qxlib::QueryServiceAs<IQX_Publisher>(Services(), IID_IQX_IdeEventSource)->Subscribe(m_ideRecorder);
  m_model->Add(u"T:\\root");
  m_browser = MakeBrowser(m_window);
  ASSERT_TRUE(m_browser);
}

InterfacePtr<IUB_Browser> TreeBrowserTest::MakeBrowser(HWND host) {
  IUB_Browser* made = nullptr;
  if (FAILED(PL_CreateTreeBrowser(Services(), IID_IUB_Browser, host, reinterpret_cast<void**>(&made))) || !made)
    return {};
  // Adopt takes over the reference that the export handed out, without adding another.
  auto browser = InterfacePtr<IUB_Browser>::Adopt(made);
  // The browser starts at the host's corner and reaches 400 down, which leaves room below the
  // nodes for the menu tests' click at (20, 350).
  browser->Move(0, 0, 300, 400);
  return browser;
}

void TreeBrowserTest::CloseBrowser() {
  // A second call does nothing, so a test may close the browser itself before TearDown does.
  if (!m_browser) return;
  HWND window = nullptr;
  m_browser->GetWindow(&window);
  if (window) DestroyWindow(window);
  m_browser.Reset();
}

void TreeBrowserTest::TearDown() {
  CloseBrowser();
  // Messages still queued after the close are handled while the recorders and the host exist.
  automation::PumpMessages();
  // The two recorders are created one after the other, so this check stands for both. Each is
  // unsubscribed before the fixture gives up its reference.
  if (m_recorder) {
    qxlib::QueryServiceAs<IQX_Publisher>(Services(), IID_IQX_Publisher)->Unsubscribe(m_recorder);
    qxlib::QueryServiceAs<IQX_Publisher>(Services(), IID_IQX_IdeEventSource)->Unsubscribe(m_ideRecorder);
    m_recorder->Release();
    m_ideRecorder->Release();
  }
  m_guard.reset();
  if (m_window) DestroyWindow(m_window);
  // The counts are read after the browser is closed and the queue is pumped, when its records and
  // items should have been released.
  EXPECT_EQ(0, CUB_BrowserItem::LiveCount()) << "a record outlived its browser";
  EXPECT_EQ(0, CUB_ProviderItem::LiveItemCount()) << "an item outlived its browser";
  m_host.reset();
  DriveSandbox::TearDown();
}

// The downcast holds only while the export makes CUB_Browser objects; without a browser the result
// is null.
CUB_Browser* TreeBrowserTest::Core() const { return static_cast<CUB_Browser*>(m_browser.Get()); }

HWND TreeBrowserTest::Tree() {
  HWND control = nullptr;
  if (m_browser) m_browser->GetControl(&control);
  return control;
}

// Only the model changes here. Nodes already shown stay as they are until the browser lists the
// parent again.
NodeSetup& TreeBrowserTest::AddNode(const std::u16string& parent, const std::u16string& path, NodeSetup setup) {
  return m_model->AddChild(parent, path, std::move(setup));
}

InterfacePtr<IUB_ProviderItem> TreeBrowserTest::Item(const std::u16string& path) {
  return MakeTreeItem(Services(), m_model, path);
}

HRESULT TreeBrowserTest::OpenRoot(const std::u16string& path) {
  InterfacePtr<IUB_ProviderItem> item = Item(path);
  return item ? m_browser->OpenRoot(item.Get()) : E_FAIL;
}

HTREEITEM TreeBrowserTest::Node(std::u16string_view labels) { return automation::FindTreeItem(Tree(), labels); }

std::u16string TreeBrowserTest::LabelOf(HTREEITEM node) {
  WCHAR text[MAX_PATH] = {};
  TVITEMW item = {};
  item.mask = TVIF_HANDLE | TVIF_TEXT;
  item.hItem = node;
  item.pszText = text;
  item.cchTextMax = MAX_PATH;
  // The marker tells a failed read apart from an empty label.
  if (!TreeView_GetItem(Tree(), &item)) return u"<gone>";
  return text;
}

std::vector<std::u16string> TreeBrowserTest::ChildLabels(HTREEITEM node) {
  std::vector<std::u16string> labels;
  // Walks what the control holds now, so children that were not inserted yet are missing from the
  // result.
  for (HTREEITEM child = TreeView_GetChild(Tree(), node); child; child = TreeView_GetNextSibling(Tree(), child))
    labels.push_back(LabelOf(child));
  return labels;
}

UINT TreeBrowserTest::StateOf(HTREEITEM node, UINT mask) { return TreeView_GetItemState(Tree(), node, mask); }

int TreeBrowserTest::ChildrenCount(HTREEITEM node) {
  TVITEMW item = {};
  item.mask = TVIF_HANDLE | TVIF_CHILDREN;
  item.hItem = node;
  if (!TreeView_GetItem(Tree(), &item)) return -1;
  // This is the control's flag for showing an expand button, not the number of child nodes; -1
  // above means the read failed.
  return item.cChildren;
}

std::u16string TreeBrowserTest::SelectedLabel() {
  HTREEITEM selected = TreeView_GetSelection(Tree());
  return selected ? LabelOf(selected) : u"<none>";
}

std::vector<std::u16string> TreeBrowserTest::SelectionLabels() {
  std::vector<std::u16string> labels;
  IEnumObjects* selection = nullptr;
  if (FAILED(m_browser->GetSelection(&selection)) || !selection) return labels;
  // Each object comes with a reference, released at the end of its turn. Resetting next to null
  // keeps a released pointer from being taken for a new one.
  for (IUnknown* next = nullptr; selection->Next(1, &next, nullptr) == S_OK && next; next = nullptr) {
    StringObjectPtr label;
    CUB_BrowserItem::GetItemProperty(next, u"Label", label);
    labels.push_back(label ? label.GetText() : u"<no label>");
    next->Release();
  }
  selection->Release();
  return labels;
}

// For an event that EventRecorder reads as a record, the argument must be zero or a real
// notification record, because OnNotify casts it.
void TreeBrowserTest::Publish(LONG event, LPARAM argument) {
  qxlib::QueryServiceAs<IQX_Publisher>(Services(), IID_IQX_Publisher)->Publish(nullptr, event, argument, nullptr);
}

}  // namespace treetest

namespace {

// The file provider's items for a workspace or project file, as the tests make them: a node of the test
// model of that type for the URL's path, with the file name without its extension as label.
HRESULT MakeFileRootItem(IQX_ServiceContainer* services, IStringObject* url, const char16_t* type, REFIID riid,
                         void** out) {
  *out = nullptr;
  auto model = treetest::g_workspaceModel.lock();
  qxlib::ItemUrl parsed = qxlib::ItemUrl::Parse(url);
  LPCWSTR path = parsed.GetText(qxlib::kUrlPath);
  if (!model || !path) return E_FAIL;
  // Logged before the item is made, so a request counts even if making the item fails afterwards.
  treetest::WorkspaceItemRequests().push_back(path);
  // A node that the test already added for this path is used as it stands, with its own type and
  // label.
  if (!model->Find(path)) {
    treetest::NodeSetup setup;
    setup.type = type;
    setup.label = qxhost::WithoutExtension(path);
    model->Add(path, setup);
  }
  InterfacePtr<IUB_ProviderItem> item = treetest::MakeTreeItem(services, model, path);
  return item ? item->QueryInterface(riid, out) : E_FAIL;
}

}  // namespace

namespace qxlib {
HRESULT CreateWorkspaceItem(IQX_ServiceContainer* services, IStringObject* url, LONG folderListing, REFIID riid,
                            void** out);
HRESULT CreateGTProjectItem(IQX_ServiceContainer* services, IStringObject* url, REFIID riid, void** out);
}  // namespace qxlib

// The module's own items for the tests that ask for them.
extern "C" HRESULT FP_CreateGTProjectItem(IQX_ServiceContainer* services, IStringObject* url, REFIID riid,
                                          void** out) {
  if (treetest::g_moduleWorkspaceItems) return qxlib::CreateGTProjectItem(services, url, riid, out);
  return MakeFileRootItem(services, url, u"Gridlet Project", riid, out);
}

extern "C" HRESULT FP_CreateWorkspaceItem(IQX_ServiceContainer* services, IStringObject* url, LONG folderListing,
                                          REFIID riid, void** out) {
  // Only the module's function receives folderListing; the model's item is the same for each
  // value.
  if (treetest::g_moduleWorkspaceItems) return qxlib::CreateWorkspaceItem(services, url, folderListing, riid, out);
  return MakeFileRootItem(services, url, u"Workspaces", riid, out);
}
