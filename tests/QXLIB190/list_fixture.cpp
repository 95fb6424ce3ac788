// list_fixture.cpp - a list browser in a host of the test's own, with recorders on the host's event sources.
#include "list_fixture.h"

#include "framework/items/provider_item.h"

namespace listtest {
namespace {

// Sets up an IDE host with a list browser for one test at a time and gives the tests their means
// of working with it. SetUp makes the host, a parent window and two recorders, one on the
// publisher and one on the IDE's event source; TearDown takes these down and checks that no
// browser, record or item is left. Between the two, a test makes a browser, opens folders built
// here, and reads the list through window messages or the property interface. Events gather in the
// recorders until taken.
InterfacePtr<IStringObject> Text(const std::u16string& text) {
  InterfacePtr<IStringObject> made;
  ShrStringCreate(text.c_str(), made.Out());
  return made;
}

template <typename T>
InterfacePtr<T> Service(IQX_ServiceContainer* services, const IID& id) {
  T* found = nullptr;
  // A failed query counts as no service, whatever was written to the pointer.
  if (FAILED(services->QueryService(id, reinterpret_cast<void**>(&found)))) found = nullptr;
  return InterfacePtr<T>::Adopt(found);
}

}  // namespace

// Lets a failed comparison show the event in hexadecimal, the form in which the event ranges are
// written here.
void PrintTo(const Heard& heard, std::ostream* os) {
  *os << std::hex << "0x" << heard.event << std::dec << " \"" << text::ToUtf8(heard.label) << "\"";
}

// The result is cleared before the check, so a refused interface leaves null behind.
HRESULT Recorder::QueryInterface(REFIID riid, void** out) {
  *out = nullptr;
  if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IQX_Subscriber)) return E_NOINTERFACE;
  *out = static_cast<IQX_Subscriber*>(this);
  AddRef();
  return S_OK;
}

ULONG Recorder::Release() {
  // The count is kept in a local because the member is gone once the object has deleted itself.
  ULONG left = --m_references;
  if (left == 0) delete this;
  return left;
}

HRESULT Recorder::OnNotify(LONG event, LPARAM first, LPARAM) {
  std::u16string label = u"-";
  // Browser notifications carry their data; broadcasts carry plain words.
  if (event >= 0x70000030 && event <= 0x70000040 && first) {
    auto* data = reinterpret_cast<IUB_BrowserNotificationData*>(first);
    InterfacePtr<IUB_ProviderItem> item;
    label.clear();
    if (SUCCEEDED(data->GetItem(item.Out())) && item) {
      InterfacePtr<IQX_PropertySet> properties;
      item->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out()));
      InterfacePtr<IStringObject> text;
      if (properties && SUCCEEDED(properties->GetProperty(Text(u"Label").Get(), text.Out()))) label = TextOf(text.Get());
    }
  }
  m_heard.push_back({event, label});
  return S_OK;
}

std::vector<Heard> Recorder::Take(LONG event) {
  std::vector<Heard> kept, taken;
  // Both lists keep the order in which the events were heard, and those of other kinds stay for a
  // later call.
  for (auto& heard : m_heard) (heard.event == event ? taken : kept).push_back(heard);
  m_heard = kept;
  return taken;
}

void ListTest::SetUp() {
  DriveSandbox::SetUp();
  m_host = qxhost::IdeHost::Create();
  ASSERT_TRUE(m_host);
  m_guard = std::make_unique<testkit::AutomationGuard>();
  m_parent = CreateWindowExW(0, u"Static", u"Painter", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                             nullptr, nullptr);
  ASSERT_NE(nullptr, m_parent);
  // The fixture holds a reference of its own on each recorder until TearDown, so tests can read
  // them throughout.
  m_notifications = new Recorder();
  m_broadcasts = new Recorder();
  Service<IQX_Publisher>(Services(), IID_IQX_Publisher)->Subscribe(m_notifications);
  Service<IQX_Publisher>(Services(), IID_IQX_IdeEventSource)->Subscribe(m_broadcasts);
}

void ListTest::CloseBrowser() {
  if (!m_browser) return;
  // The handle is read first, because the browser may be gone after Close. The window may be gone
  // as well, as after a close command, hence the check before it is destroyed.
  HWND window = m_browser->Window();
  m_browser->Close();
  if (IsWindow(window)) DestroyWindow(window);
  m_browser = nullptr;
}

void ListTest::TearDown() {
  CloseBrowser();
  if (m_parent) DestroyWindow(m_parent);
  // The recorders leave their event sources before the fixture gives up its references.
  Service<IQX_Publisher>(Services(), IID_IQX_Publisher)->Unsubscribe(m_notifications);
  Service<IQX_Publisher>(Services(), IID_IQX_IdeEventSource)->Unsubscribe(m_broadcasts);
  m_notifications->Release();
  m_broadcasts->Release();
  m_guard.reset();
  // These counts are taken after the browser is closed and while the host still exists. Items a
  // test keeps in members must have been released by then.
  EXPECT_EQ(0, CUB_Browser::LiveCount()) << "a browser outlived the test";
  EXPECT_EQ(0, CUB_BrowserItem::LiveCount()) << "a record outlived the test";
  EXPECT_EQ(0, CUB_ProviderItem::LiveItemCount()) << "an item outlived the test";
  m_host.reset();
  DriveSandbox::TearDown();
}

CUB_ListBrowser* ListTest::MakeBrowser(LONG withColumns) {
  void* out = nullptr;
  EXPECT_EQ(S_OK, PL_CreateListBrowser(Services(), IID_IUB_Browser, m_parent, withColumns, &out));
  // The untyped pointer holds an IUB_Browser, so it goes back to that type before the step down to
  // the class; casting directly could give a wrong address. A browser made earlier must be closed
  // first, as its pointer is overwritten here.
  m_browser = static_cast<CUB_ListBrowser*>(static_cast<IUB_Browser*>(out));
  if (m_browser) m_browser->Move(0, 0, 800, 600);
  return m_browser;
}

InterfacePtr<Item> ListTest::MakeFolder(const std::vector<InterfacePtr<Item>>& members, IUB_ProviderItem* parent,
                                        const std::u16string& path, const std::u16string& type) {
  auto folder = MakeItem(Services(), u"file://" + path + u"?type=" + type, path, type);
  if (parent) {
    auto parents = MakeGroup(Services(), u"file://" + path + u"?type=^Parents", u"^Parents");
    parents->Add(parent);
    folder->AddGroup(parents.Get());
  }
  auto files = MakeGroup(Services(), u"file://" + path + u"?type=Files", u"Files");
  for (const auto& member : members) files->Add(member.Get());
  folder->AddGroup(files.Get());
  return folder;
}

std::u16string ListTest::Cell(int row, int column) {
  // The zeroed buffer makes a cell that cannot be read come back as an empty text.
  WCHAR buffer[260] = {};
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = 260;
  SendMessageW(List(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return buffer;
}

std::vector<std::u16string> ListTest::Column(int column) {
  std::vector<std::u16string> texts;
  int count = static_cast<int>(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) texts.push_back(Cell(row, column));
  return texts;
}

std::vector<std::u16string> ListTest::SelectedLabels() {
  std::vector<std::u16string> labels;
  // The search starts behind the row given, so -1 begins at the top. With rows 0 and 2 selected it
  // runs -1, 0, 2 and ends on the -1 that means no more.
  for (int row = -1; (row = static_cast<int>(SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(row),
                                                          LVNI_SELECTED))) >= 0;)
    labels.push_back(Cell(row, 0));
  return labels;
}

std::u16string ListTest::Property(const std::u16string& name) {
  InterfacePtr<IStringObject> value;
  HRESULT result = static_cast<IQX_PropertySet*>(m_browser)->GetProperty(Text(name).Get(), value.Out());
  // Failures become texts, so a test can expect a value or a failure with the same comparison.
  if (result == E_FAIL) return u"<E_FAIL>";
  if (FAILED(result)) return u"<failed>";
  return TextOf(value.Get());
}

HRESULT ListTest::SetProperty(const std::u16string& name, const std::u16string& value) {
  return static_cast<IQX_PropertySet*>(m_browser)->SetProperty(Text(name).Get(), Text(value).Get());
}

HRESULT ListTest::SetLong(const std::u16string& name, LONG value) {
  return static_cast<IQX_PropertySet*>(m_browser)->SetLongProperty(Text(name).Get(), value);
}

int ListTest::ColumnWidth(int column) {
  return static_cast<int>(SendMessageW(List(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

}  // namespace listtest
