// select_directory_dialog.cpp - "Select Directory": a tree browser of drives and folders inside the dialog,
// heard through a publisher of the dialog's own so that activating a folder accepts it.
#include "providers/root_dialogs.h"

#include <painter_exports.h>
#include <qxdev190.h>

#include <utility>

#include "framework/browser/browser_item.h"
#include "framework/browser/notification_data.h"
#include "framework/utilities/item_utilities.h"
#include "providers/file_items.h"
#include "providers/library_provider.h"
#include "providers/provider_support.h"

namespace {

// Drives and folders show only their folders. The file provider's folders carry the type "Folders", so the
// rule for "Folder" alone would let their files and libraries through: the last rule names them as they are.
constexpr WCHAR kFoldersOnlyConfiguration[] = u"Drive,None,*,Folders;Folder,None,*,Folders;Folders,None,*,Folders;";

constexpr int kFrameInset = 2;

// The type the start path's item carries, by the path's kind; null for a library, whose URL has none.
std::u16string StartPathType(LONG kind) {
  switch (kind) {
    // The browser finds items by their type as the provider gives it: folders are "Folders".
    case kPathFolder: return qxlib::LoadTextString(qxlib::kTextFolders);
    case kPathDrive: return qxlib::LoadTextString(qxlib::kTextDrive);
    case kPathWorkspace: return u"Workspace";
    case kPathTarget: return u"Target";
    case kPathOtherFile: return u"File";
    default: return {};
  }
}

}  // namespace

CPL_SelectDirectoryDialog::CPL_SelectDirectoryDialog(IQX_ServiceContainer* services, HWND parent, IStringObject* path)
    : PLDialog(parent), m_services(services), m_path(StringObjectPtr::Share(path)) {
  m_templateId = qxlib::kSelectDirectoryDialog;
  m_publisher = InterfacePtr<IQX_Publisher>::Adopt(DevRegisterSite());
  if (!m_publisher || !m_services) return;
  // The container answers the caller's publisher again when the dialog ends, so that the caller's browsers
  // keep hearing the events its items send.
  m_callerPublisher = qxlib::QueryServiceAs<IQX_Publisher>(m_services.Get(), IID_IQX_Publisher);
  m_services->RegisterService(IID_IQX_Publisher, m_publisher.Get());
  m_publisher->Subscribe(static_cast<IQX_Subscriber*>(this));
}

CPL_SelectDirectoryDialog::~CPL_SelectDirectoryDialog() { StopListening(); }

void CPL_SelectDirectoryDialog::StopListening() {
  InterfacePtr<IQX_Publisher> publisher = std::move(m_publisher);
  InterfacePtr<IQX_Publisher> caller = std::move(m_callerPublisher);
  if (!publisher) return;
  publisher->Unsubscribe(static_cast<IQX_Subscriber*>(this));
  // Only our own registration is undone: a publisher registered after it stays.
  if (!m_services ||
      qxlib::QueryServiceAs<IQX_Publisher>(m_services.Get(), IID_IQX_Publisher).Get() != publisher.Get())
    return;
  if (caller)
    m_services->RegisterService(IID_IQX_Publisher, caller.Get());
  else
    m_services->RevokeService(IID_IQX_Publisher);
}

HRESULT CPL_SelectDirectoryDialog::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IQX_Subscriber)) return E_NOINTERFACE;
  *out = static_cast<IQX_Subscriber*>(this);
  AddRef();
  return S_OK;
}

ULONG CPL_SelectDirectoryDialog::AddRef() { return static_cast<ULONG>(++m_references); }

ULONG CPL_SelectDirectoryDialog::Release() {
  LONG left = --m_references;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT CPL_SelectDirectoryDialog::OnNotify(LONG event, LPARAM first, LPARAM) {
  if (event != qxlib::kBrowserItemActivated || !first || !m_browser) return S_OK;
  InterfacePtr<IUB_Browser> sender;
  if (SUCCEEDED(reinterpret_cast<IUB_BrowserNotificationData*>(first)->GetBrowser(sender.Out())) &&
      sender.Get() == m_browser.Get())
    Accept();
  return S_OK;
}

INT_PTR CPL_SelectDirectoryDialog::DialogProc(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      if (LOWORD(wParam) == IDOK) return Accept();
      if (LOWORD(wParam) != IDCANCEL) return FALSE;
      EndDialog(m_dialog, IDCANCEL);
      return TRUE;
    case WM_DESTROY:
      m_browser.Reset();
      StopListening();
      return FALSE;
    default:
      return FALSE;
  }
}

BOOL CPL_SelectDirectoryDialog::OnInitDialog() {
  InitDialog();
  if (FAILED(PL_CreateTreeBrowser(m_services.Get(), IID_IUB_Browser, m_dialog, reinterpret_cast<void**>(m_browser.Out()))))
    return FALSE;
  HWND frame = GetDlgItem(m_dialog, qxlib::kDirectoryTreeFrame);
  RECT place = {};
  GetWindowRect(frame, &place);
  MapWindowPoints(nullptr, m_dialog, reinterpret_cast<POINT*>(&place), 2);
  m_browser->Move(place.left + kFrameInset, place.top + kFrameInset, place.right - kFrameInset,
                  place.bottom - kFrameInset);
  SetWindowPos(frame, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  StringObjectPtr computerUrl(u"file://");
  InterfacePtr<IUB_ProviderItem> computer;
  if (SUCCEEDED(PL_CreateComputerItem(m_services.Get(), computerUrl.Get(), IID_IUB_ProviderItem,
                                      reinterpret_cast<void**>(computer.Out()))) &&
      computer)
    m_browser->OpenRoot(computer.Get());
  m_browser->SetObjectTypeConfiguration(kFoldersOnlyConfiguration);
  SelectStartPath();
  return TRUE;
}

void CPL_SelectDirectoryDialog::SelectStartPath() {
  LPCWSTR path = m_path.GetText();
  if (!path || !*path) return;
  const std::u16string type = StartPathType(CUB_PathObject().Classify(m_path));
  qxlib::ItemUrl url = qxlib::ItemUrl::Create();
  if (!url.IsValid() || FAILED(url.Set(qxlib::kUrlService, qxlib::kFileService)) ||
      FAILED(url.Set(qxlib::kUrlPath, path)) || (!type.empty() && FAILED(url.Set(qxlib::kUrlType, type.c_str()))))
    return;
  StringObjectPtr text;
  if (SUCCEEDED(url.Format(text.Out()))) m_browser->SelectURL(text.Get(), 0);
}

BOOL CPL_SelectDirectoryDialog::Accept() {
  if (!m_browser) return FALSE;
  InterfacePtr<IEnumObjects> selection;
  InterfacePtr<IUB_ProviderItem> item;
  if (FAILED(m_browser->GetSelection(selection.Out())) || !selection || !qxlib::NextItem(selection.Get(), item))
    return FALSE;
  StringObjectPtr urlText;
  if (!qxlib::ItemUtilities::GetItemProperty(item.Get(), StringObjectPtr(u"URL"), urlText)) return FALSE;
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(urlText.Get());
  StringObjectPtr path = url.Get(qxlib::kUrlPath);
  if (!path) return FALSE;
  m_path = path;
  SetCurrentDirectoryW(path.GetText());
  EndDialog(m_dialog, IDOK);
  return TRUE;
}

namespace qxlib {

INT_PTR RunSelectDirectoryDialog(IQX_ServiceContainer* services, HWND parent, std::u16string& path) {
  StringObjectPtr start(path.c_str());
  auto* dialog = new CPL_SelectDirectoryDialog(services, parent, start.Get());
  if (!dialog) return -1;
  INT_PTR result = dialog->DoModal();
  dialog->StopListening();  // when no window was made
  if (result == IDOK && dialog->Path().GetText()) path = dialog->Path().GetText();
  dialog->Release();
  return result;
}

}  // namespace qxlib
