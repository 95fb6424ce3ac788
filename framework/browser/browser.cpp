// browser.cpp - the browser core's life: construction with its services and tables, references shared by
// its interfaces and its window, the property set, and the event sources it subscribes to.
#include "framework/browser/browser.h"

#include <ide_objects.h>

#include "framework/browser/browser_item.h"
#include "framework/providers/provider_manager.h"
#include "framework/utilities/service_query.h"

namespace {

// Record table and command tables are sized once and never grow.
constexpr int kRecordBuckets = 107;
constexpr int kCommandBuckets = 30;

constexpr UINT kParentClassStyle = CS_VREDRAW | CS_HREDRAW;
constexpr int kParentBackground = COLOR_WINDOW;
constexpr int kParentWindowBytes = 4;
constexpr DWORD kParentWindowStyle = 0x56030000;

// Browsers alive in the process; the first registers the parent window class, the last unregisters it.
// User-interface thread only.
LONG g_liveBrowsers = 0;

}  // namespace

LONG CUB_Browser::LiveCount() { return g_liveBrowsers; }

CUB_Browser::CUB_Browser(IQX_ServiceContainer* services, HINSTANCE instance, HWND parent)
    : m_services(services), m_instance(instance), m_parentWindow(parent), m_records(kRecordBuckets) {
  // The window never deletes the browser: it holds a reference instead (OnAttach, OnFinalMessage).
  SetAutoDelete(false);
  m_publisher = qxlib::QueryServiceAs<IQX_Publisher>(services, IID_IQX_Publisher);
  if (services && FAILED(PL_CreateProviderManager(services, IID_IUB_ProviderManager,
                                                  reinterpret_cast<void**>(m_providerManager.Out()))))
    m_providerManager.Reset();
  m_commandChoices.Init(kCommandBuckets);
  m_commandActions.Init(kCommandBuckets);
  if (g_liveBrowsers++ == 0) {
    QXWnd::RegisterClass(qxlib::kBrowserParentClass, kParentClassStyle, m_instance, nullptr, nullptr,
                         kParentBackground, 0, kParentWindowBytes);
  }
}

CUB_Browser::~CUB_Browser() {
  ClearDisplayChoices();
  ClearCommandActions();
  SetFileFilter(nullptr);
  m_services.Reset();
  m_publisher.Reset();
  m_providerManager.Reset();
  m_rootItem.Reset();
  m_typeMaps.Clear();
  if (--g_liveBrowsers == 0) UnregisterClassW(qxlib::kBrowserParentClass, m_instance);
}

HRESULT CUB_Browser::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The browser also stands for the publisher and the idle request it was asked as.
  if (IsSameIid(riid, IID_IUnknown) || IsSameIid(riid, IID_IUB_Browser) || IsSameIid(riid, IID_IQX_Publisher) ||
      IsSameIid(riid, IID_IQX_IdleRequest)) {
    *out = static_cast<IUB_Browser*>(this);
  } else if (IsSameIid(riid, IID_IQX_PropertySet)) {
    *out = static_cast<IQX_PropertySet*>(this);
  } else if (IsSameIid(riid, IID_IQX_Subscriber)) {
    *out = static_cast<IQX_Subscriber*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG CUB_Browser::AddRef() { return static_cast<ULONG>(++m_references); }

ULONG CUB_Browser::Release() {
  LONG left = --m_references;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

LONG CUB_Browser::OnAttach() {
  AddRef();
  return 0;
}

LONG CUB_Browser::OnFinalMessage() {
  Release();
  return 0;
}

BOOL CUB_Browser::CreateParentWindow() {
  // The window is bound on its first message, whatever that is.
  QXWnd::SetPendingCreation(this);
  CreateWindowExW(0, qxlib::kBrowserParentClass, nullptr, kParentWindowStyle, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0,
                  m_parentWindow, nullptr, m_instance, nullptr);
  // A window that was never made must not bind the next one created by someone else.
  if (QXWnd::PendingCreation() == this) QXWnd::SetPendingCreation(nullptr);
  return Window() != nullptr;
}

DWORD CUB_Browser::ContextFlags() const {
  IdeContext* context = qxlib::IdeContextOf(m_services.Get());
  return context ? context->ContextFlags : 0;
}

InterfacePtr<IQX_Publisher> CUB_Browser::EventSource() const {
  return qxlib::QueryServiceAs<IQX_Publisher>(m_services.Get(), IID_IQX_IdeEventSource);
}

HRESULT CUB_Browser::Connect() {
  m_joinedEventSource = EventSource();
  if (m_joinedEventSource) m_joinedEventSource->Subscribe(static_cast<IQX_Subscriber*>(this));
  if (m_publisher) m_publisher->Subscribe(static_cast<IQX_Subscriber*>(this));
  return S_OK;
}

HRESULT CUB_Browser::Disconnect() {
  if (m_publisher) m_publisher->Unsubscribe(static_cast<IQX_Subscriber*>(this));
  // The source joined, not the one the services answer now.
  if (InterfacePtr<IQX_Publisher> source = std::move(m_joinedEventSource))
    source->Unsubscribe(static_cast<IQX_Subscriber*>(this));
  return S_OK;
}

HRESULT CUB_Browser::Close() {
  Release();
  return S_OK;
}

HRESULT CUB_Browser::Refresh(LONG mode) {
  m_refreshMode = mode;
  LONG notifications = m_notificationsEnabled;
  m_notificationsEnabled = 0;
  Rebuild(0, nullptr);
  m_notificationsEnabled = notifications;
  m_refreshMode = 0;
  return S_OK;
}

HRESULT CUB_Browser::UpOneLevel() { return E_NOTIMPL; }
HRESULT CUB_Browser::CanUpOneLevel(LONG*) { return E_NOTIMPL; }
HRESULT CUB_Browser::SelectAll() { return E_NOTIMPL; }
HRESULT CUB_Browser::Reserved25() { return E_NOTIMPL; }

HRESULT CUB_Browser::HitTest(LONG x, LONG y, UINT* flags, IUB_ProviderItem** item) {
  if (!flags || !item) return E_INVALIDARG;
  return HitTestImpl(x, y, flags, item);
}

HRESULT CUB_Browser::SetOpenRequest(LONG request) {
  m_openRequest = request;
  return S_OK;
}

HRESULT CUB_Browser::GetOpenRequest(LONG* request) {
  if (!request) return E_INVALIDARG;
  *request = m_openRequest;
  return S_OK;
}

HRESULT CUB_Browser::GetWindow(HWND* window) {
  if (!window) return E_INVALIDARG;
  *window = Window();
  return S_OK;
}

HRESULT CUB_Browser::GetControl(HWND* control) {
  if (!control) return E_INVALIDARG;
  *control = GetControlWindow();
  return S_OK;
}

HRESULT CUB_Browser::SetFileFilter(LPCWSTR filter) {
  // The copy lives in the pool it came from, which is where it goes back.
  if (m_fileFilter) ShrHeapFree(m_fileFilterPool, m_fileFilter);
  m_fileFilter = nullptr;
  IdeContext* context = qxlib::IdeContextOf(m_services.Get());
  m_fileFilterPool = context ? context->pool : nullptr;
  if (filter) m_fileFilter = ShrHeapStrDup(m_fileFilterPool, filter, 0);
  return S_OK;
}

HRESULT CUB_Browser::SetUserData(LONG_PTR data) {
  m_userData = data;
  return S_OK;
}

HRESULT CUB_Browser::GetUserData(LONG_PTR* data) {
  if (!data) return E_INVALIDARG;
  *data = m_userData;
  return S_OK;
}

HRESULT CUB_Browser::GetProperty(IStringObject*, IStringObject** value) {
  if (value) *value = nullptr;
  return E_FAIL;
}

HRESULT CUB_Browser::SetProperty(IStringObject*, IStringObject*) { return E_FAIL; }
HRESULT CUB_Browser::Reserved5(void*) { return E_NOTIMPL; }
HRESULT CUB_Browser::Reserved6(void*) { return E_NOTIMPL; }
HRESULT CUB_Browser::GetLongProperty(IStringObject*, LONG*) { return E_FAIL; }
HRESULT CUB_Browser::Reserved9(void*, void*) { return E_NOTIMPL; }
HRESULT CUB_Browser::Reserved10(void*, void*) { return E_NOTIMPL; }

HRESULT CUB_Browser::SetLongProperty(IStringObject* name, LONG value) {
  StringObjectPtr given = StringObjectPtr::Share(name);
  if (!given) return E_FAIL;
  if (given.Equals(StringObjectPtr(u"DisplayContextMenu"))) {
    m_displayContextMenu = value;
    return S_OK;
  }
  if (given.Equals(StringObjectPtr(u"EnableNotifications"))) {
    m_notificationsEnabled = value;
    return S_OK;
  }
  return E_FAIL;
}
