// browser_fixture.cpp - host, host window and helpers of the browser tests.
#include "browser_fixture.h"

#include <fstream>
#include <painter_exports.h>

#include "framework/browser/notification_data.h"
#include "framework/items/provider_item.h"

namespace browsertest {

// Supplies the browser tests with a running host, a parent window, factories for browsers and
// items, and readers that turn what a control shows into plain text. SetUp starts the host, and
// NewTree and NewList record what they create so that TearDown can destroy the leftovers and check
// that no object survived. The text readers query the window controls themselves, so tests compare
// what is displayed and not the browser's own records. Failures in the small readers come back as
// marker texts that show up in a comparison.
std::u16string PropertyText(IUnknown* item, LPCWSTR name) {
  StringObjectPtr value;
  return CUB_BrowserItem::GetItemProperty(item, name, value) ? Text(value) : u"<none>";
}

std::u16string SelectedLabels(CUB_Browser* browser) {
  InterfacePtr<IEnumObjects> selection;
  if (FAILED(browser->GetSelection(selection.Out()))) return u"<failed>";
  InterfacePtr<IUB_ProviderItem> item;
  // Labels are joined without a separator, so demo and notes.txt selected together read
  // "demonotes.txt".
  std::u16string labels;
  while (qxlib::NextItem(selection.Get(), item)) labels += PropertyText(item.Get(), u"Label");
  return labels;
}

HRESULT EventRecorder::QueryInterface(REFIID riid, void** out) {
  *out = nullptr;
  // The output is cleared before this test, so an unsupported interface leaves null behind. One
  // pointer answers for both accepted ids.
  if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IQX_Subscriber)) return E_NOINTERFACE;
  *out = this;
  AddRef();
  return S_OK;
}

HRESULT EventRecorder::OnNotify(LONG event, LPARAM first, LPARAM second) {
  // The second argument is kept as a bare address without a reference, good for comparing and not
  // for calling.
  Heard entry{event, reinterpret_cast<IUnknown*>(second), {}, nullptr};
  auto* data = reinterpret_cast<IUnknown*>(first);
  InterfacePtr<IUB_BrowserNotificationData> notification;
  if (data && SUCCEEDED(data->QueryInterface(IID_IUB_BrowserNotificationData,
                                             reinterpret_cast<void**>(notification.Out())))) {
    InterfacePtr<IUB_ProviderItem> item;
    entry.itemLabel = SUCCEEDED(notification->GetItem(item.Out())) ? PropertyText(item.Get(), u"Label") : u"<none>";
    InterfacePtr<IUB_Browser> browser;
    // The smart pointer releases its reference when this block ends, so the recorded browser also
    // serves for identity checks alone.
    if (SUCCEEDED(notification->GetBrowser(browser.Out()))) entry.browser = browser.Get();
  }
  heard.push_back(entry);
  return S_OK;
}

std::vector<LONG> EventRecorder::Events() const {
  std::vector<LONG> events;
  for (const Heard& entry : heard) events.push_back(entry.event);
  return events;
}

void BrowserTest::SetUp() {
  DriveSandbox::SetUp();
  // Taken before the host starts, so that TearDown compares with this starting value and does not
  // assume zero.
  m_itemsBefore = CUB_ProviderItem::LiveItemCount();
  RestartHost({});
  m_hostWindow = CreateWindowExW(0, u"Static", u"host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(nullptr, m_hostWindow);
}

void BrowserTest::RestartHost(const qxhost::HostOptions& options) {
  // The cached services came from the old host and are let go before it is destroyed. The old host
  // also goes before a new one is created, so the two never exist side by side here.
  m_publisher.Reset();
  m_eventSource.Reset();
  m_host.reset();
  m_host = qxhost::IdeHost::Create(options);
  ASSERT_TRUE(m_host);
  // The provider is registered through the new host's services, so this has to be repeated after
  // every restart.
  ASSERT_TRUE(RegisterTestFileProvider(Services()));
}

void BrowserTest::TearDown() {
  while (!m_browsers.empty()) DestroyBrowser(m_browsers.back());
  if (m_hostWindow) DestroyWindow(m_hostWindow);
  m_publisher.Reset();
  m_eventSource.Reset();
  m_host.reset();
  // Nothing the browsers showed or were may outlive them.
  EXPECT_EQ(0, CUB_Browser::LiveCount());
  EXPECT_EQ(0, CUB_BrowserItem::LiveCount());
  EXPECT_EQ(m_itemsBefore, CUB_ProviderItem::LiveItemCount());
  DriveSandbox::TearDown();
}

namespace {

// Walks the siblings in order and goes into the children before moving on, adding two spaces per
// level. ShownPaths relies on exactly that indent.
void OutlineNodes(HWND tree, HTREEITEM first, const std::u16string& indent, std::vector<std::u16string>& lines) {
  for (HTREEITEM node = first; node; node = TreeView_GetNextSibling(tree, node)) {
    WCHAR text[MAX_PATH] = {};
    TVITEMW item = {};
    item.mask = TVIF_TEXT;
    item.hItem = node;
    item.pszText = text;
    item.cchTextMax = MAX_PATH;
    TreeView_GetItem(tree, &item);
    lines.push_back(indent + text);
    OutlineNodes(tree, TreeView_GetChild(tree, node), indent + u"  ", lines);
  }
}

}  // namespace

std::vector<std::u16string> Outline(CUB_Browser* browser) {
  std::vector<std::u16string> lines;
  HWND control = browser ? browser->GetControlWindow() : nullptr;
  WCHAR className[64] = {};
  // A missing browser or control gives an empty outline and not a failure.
  if (!control || !GetClassNameW(control, className, 64)) return lines;
  if (std::u16string_view(className) == qxlib::kTreeControlClass) {
    OutlineNodes(control, TreeView_GetRoot(control), u"", lines);
    return lines;
  }
  // Anything that is not the tree class is read as a list view, first column only.
  int rows = ListView_GetItemCount(control);
  for (int row = 0; row < rows; ++row) {
    WCHAR text[MAX_PATH] = {};
    ListView_GetItemText(control, row, 0, text, MAX_PATH);
    lines.push_back(text);
  }
  return lines;
}

std::set<std::u16string> ShownPaths(CUB_Browser* browser) {
  std::set<std::u16string> paths;
  std::vector<std::u16string> above;
  for (const std::u16string& line : Outline(browser)) {
    // Two spaces make one level: "    x" has four, so depth 2. This needs labels that are not
    // empty and do not begin with a space.
    size_t depth = line.find_first_not_of(u' ') / 2;
    // Drops the labels of a deeper branch just left. After apps, demo and x, a line at depth 1
    // keeps apps alone, and its own label is then added.
    above.resize(depth);
    above.push_back(line.substr(depth * 2));
    std::u16string path;
    for (const std::u16string& label : above) path += (path.empty() ? u"" : u"/") + label;
    paths.insert(path);
  }
  return paths;
}

CUB_TreeBrowser* BrowserTest::NewTree() {
  IUB_Browser* made = nullptr;
  EXPECT_EQ(S_OK, PL_CreateTreeBrowser(Services(), IID_IUB_Browser, m_hostWindow, reinterpret_cast<void**>(&made)));
  // The factory hands out the interface, and the tests need the class behind it. The reference
  // that comes with it is released later by DestroyBrowser.
  auto* browser = static_cast<CUB_TreeBrowser*>(made);
  if (browser) {
    browser->Move(0, 0, 300, 400);
    m_browsers.push_back(browser);
  }
  return browser;
}

CUB_ListBrowser* BrowserTest::NewList(LONG withColumns) {
  IUB_Browser* made = nullptr;
  EXPECT_EQ(S_OK, PL_CreateListBrowser(Services(), IID_IUB_Browser, m_hostWindow, withColumns,
                                       reinterpret_cast<void**>(&made)));
  auto* browser = static_cast<CUB_ListBrowser*>(made);
  if (browser) {
    browser->Move(0, 0, 300, 400);
    m_browsers.push_back(browser);
  }
  return browser;
}

std::vector<UINT> BrowserTest::DispatchCommands(HWND window) {
  std::vector<UINT> ids;
  MSG message = {};
  // Takes only WM_COMMAND out of the queue and leaves other messages waiting. A command posted
  // while one is being dispatched is picked up by the same loop.
  while (PeekMessageW(&message, window, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
    ids.push_back(LOWORD(message.wParam));
    DispatchMessageW(&message);
  }
  return ids;
}

void BrowserTest::DestroyBrowser(CUB_Browser* browser) {
  std::erase(m_browsers, browser);
  // The window goes first, while the caller's reference still keeps the browser alive; Release may
  // then delete it, so the pointer must not be used after this call.
  DestroyWindow(browser->Window());
  browser->Release();
}

InterfacePtr<IUB_ProviderItem> BrowserTest::ItemAt(CUB_Browser* browser, const std::u16string& url) {
  IUB_ProviderItem* item = nullptr;
  EXPECT_EQ(S_OK, browser->ProviderManager()->CreateItem(Str(url).Get(), &item)) << std::string(url.begin(), url.end());
  // Adopt takes over the reference CreateItem returned, so none is added and the smart pointer
  // gives it back.
  return InterfacePtr<IUB_ProviderItem>::Adopt(item);
}

std::u16string BrowserTest::FolderUrl(std::u16string_view relative) const {
  return FileUrl(Path(relative), u"Folder");
}

std::u16string BrowserTest::DriveUrl() const { return FileUrl(Drive(), u"Drive"); }

std::u16string BrowserTest::FileOnDrive(std::u16string_view relative) const {
  return FileUrl(Path(relative), u"File");
}

void BrowserTest::MakeTree(const std::vector<std::string>& names) const {
  for (const std::string& name : names) {
    // A trailing slash asks for a directory; any other name becomes a file holding one character,
    // with its parent folders made first. Names must not be empty, because back() needs a
    // character.
    if (name.back() == '/') {
      std::filesystem::create_directories(HostPath() / name);
    } else {
      std::filesystem::create_directories((HostPath() / name).parent_path());
      std::ofstream(HostPath() / name).put('x');
    }
  }
}

IQX_Publisher* BrowserTest::Publisher() {
  // Fetched on first use and kept until RestartHost or TearDown resets it, so a restarted host is
  // asked again.
  if (!m_publisher) Services()->QueryService(IID_IQX_Publisher, reinterpret_cast<void**>(m_publisher.Out()));
  return m_publisher.Get();
}

IQX_Publisher* BrowserTest::EventSource() {
  if (!m_eventSource)
    Services()->QueryService(IID_IQX_IdeEventSource, reinterpret_cast<void**>(m_eventSource.Out()));
  return m_eventSource.Get();
}

}  // namespace browsertest
