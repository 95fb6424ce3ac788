// set_root_dialog.cpp - "Set Root": the choices a browser can show at its top, and the item each one makes
// the browser's new root.
#include "providers/root_dialogs.h"

#include <qxshr190/dialogs.h>
#include <qxshr190/files.h>
#include <qxsys190/ide_messages.h>

#include "framework/browser/browser_item.h"
#include "framework/module_instance.h"
#include "framework/providers/provider_interfaces.h"
#include "framework/utilities/item_utilities.h"
#include "providers/file_items.h"
#include "providers/library_item.h"
#include "providers/provider_support.h"
#include "providers/workspace_items.h"

namespace {

// Fills a list with the things a browser can show at its top and turns the picked one into a
// provider item that the browser opens as its new root. Each row carries its choice as item data,
// and the selection, Browse and OK handling all go by that value, not by row position or text.
// OnInitDialog offers rows according to the IDE context, the services present and what the browser
// can do. Browse only fills the path edit; the root changes when OK runs Apply, whose answer
// decides whether the dialog closes.
enum RootDialogString : UINT {
  kRootTextLibraryList = 30484,
  kRootTextDirectory = 30485,
  kRootTextLibrary = 30486,
  kRootTextSelection = 30487,
  kRootTextUpOneLevel = 30488,
  kRootTextCurrentProject = 30710,
  kRootTextDirectoryMissing = 30564,
  kRootTextLibraryMissing = 30679,
};

// Tested against ContextFlags both when the row is offered and when it is opened. The two tests
// must agree, or the row would name a project and open a workspace.
constexpr DWORD kRootProjectMode = 0x08;
constexpr LONG kRootLibraryFileKind = 6;
// Counts characters with the terminator, so the longest path that fits has 259.
constexpr int kRootPathCapacity = 260;

// The open workspace or project as a root: its service, its display interface, the file's extension and the
// path that stands for it when none is open.
struct OpenFileRootForm {
  const IID& service;
  const IID& info;
  // Includes the dot, because it is appended to the name as it stands.
  LPCWSTR extension;
  UINT noneText;
};
const OpenFileRootForm kRootWorkspaceForm = {IID_IQX_IdeWorkspace, IID_IQX_WorkspaceInfo, u".qxw", qxlib::kTextNoWorkspace};
const OpenFileRootForm kRootProjectForm = {IID_IQX_IdeProject, IID_IQX_ProjectInfo, u".gtp", qxlib::kTextNoProject};

// Answers a null holder when any step fails, so callers test the result before they hand it to a
// creator. The URL gets a service and a path but no type.
StringObjectPtr RootFileUrl(LPCWSTR path) {
  qxlib::ItemUrl url = qxlib::ItemUrl::Create();
  StringObjectPtr text;
  if (!url.IsValid() || FAILED(url.Set(qxlib::kUrlService, qxlib::kFileService)) ||
      FAILED(url.Set(qxlib::kUrlPath, path)) || FAILED(url.Format(text.Out())))
    text.Reset();
  return text;
}

// The path of the open workspace or project file; false when it would not fit the IDE's path buffer.
bool OpenFileRootPath(IQX_ServiceContainer* services, const OpenFileRootForm& root, std::u16string& path) {
  auto object = qxlib::QueryServiceAs<IUnknown>(services, root.service);
  InterfacePtr<IQX_WorkspaceInfo> info;
  StringObjectPtr name;
  // With nothing open, or no name to be had, the placeholder text becomes the path and the answer
  // is still true, so a root is made for it. The project's interface is also called through the
  // IQX_WorkspaceInfo pointer, so GetName must have the same place in both interfaces.
  if (!object || FAILED(object->QueryInterface(root.info, reinterpret_cast<void**>(info.Out()))) || !info ||
      FAILED(info->GetName(name.Out())) || !name) {
    path = qxlib::LoadTextString(root.noneText);
    return true;
  }
  // The name comes without its extension: "C:\work\a" becomes "C:\work\a.qxw".
  path = std::u16string(text::View(name.GetText())) + root.extension;
  // Leaves room for the terminator: a name of 255 characters plus ".qxw" makes 259 and passes, one
  // of 256 makes 260 and is refused.
  return path.size() < kRootPathCapacity;
}

}  // namespace

CPL_SetBrowserRootDialog::CPL_SetBrowserRootDialog(HWND parent, IQX_ServiceContainer* services, IUB_Browser* browser)
    : PLDialog(parent), m_services(services), m_browser(browser) {
  m_templateId = qxlib::kSetRootDialog;
}

INT_PTR CPL_SetBrowserRootDialog::DialogProc(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_COMMAND:
      return OnCommand(LOWORD(wParam), HIWORD(wParam));
    // Windows sends this to the owner of a modal dialog or menu that waits with an empty queue, so
    // it comes while a window opened from here is up.
    case WM_ENTERIDLE:
      OnEnterIdle();
      return FALSE;
    default:
      return FALSE;
  }
}

void CPL_SetBrowserRootDialog::AddChoice(const std::u16string& text, qxlib::RootChoice choice) {
  HWND list = GetDlgItem(m_dialog, qxlib::kRootChoiceList);
  LRESULT row = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  // The data goes to the row the list box answered, which stays right if the list sorts its
  // strings. Errors are negative, and then there is no row to mark.
  if (row >= 0) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(row), choice);
}

BOOL CPL_SetBrowserRootDialog::OnInitDialog() {
  InitDialog();
  StringObjectPtr computerUrl(u"file://");
  InterfacePtr<IUB_ProviderItem> computer;
  StringObjectPtr label;
  // This item serves only to supply the row's label and is dropped afterwards; Apply makes a fresh
  // one. If it cannot be made, the row is left out.
  if (SUCCEEDED(PL_CreateComputerItem(m_services.Get(), computerUrl.Get(), IID_IUB_ProviderItem,
                                      reinterpret_cast<void**>(computer.Out()))) &&
      qxlib::ItemUtilities::GetItemProperty(computer.Get(), StringObjectPtr(u"Label"), label))
    AddChoice(std::u16string(text::View(label.GetText())), qxlib::kRootComputer);

  IdeContext* context = qxlib::IdeContextOf(m_services.Get());
  // Without an application object the workspace or project row is offered even though no service
  // answers; OpenFileRootPath then falls back to the placeholder text.
  const bool noApplication = !context || !context->application;
  // Flags of 0x39 contain 0x08 and lead to the project row, 0x31 does not and leads on to the
  // workspace test. In project mode with an application but no project, neither this row nor the
  // library list is added.
  if (context && (context->ContextFlags & kRootProjectMode)) {
    if (qxlib::HasService(m_services.Get(), IID_IQX_IdeProject) || noApplication)
      AddChoice(qxlib::LoadTextString(kRootTextCurrentProject), qxlib::kRootWorkspaceOrProject);
  } else if (qxlib::HasService(m_services.Get(), IID_IQX_IdeWorkspace) || noApplication) {
    AddChoice(qxlib::LoadTextString(qxlib::kTextCurrentWorkspace), qxlib::kRootWorkspaceOrProject);
  } else {
    // Reached only outside project mode, with an application running and no workspace service.
    AddChoice(qxlib::LoadTextString(kRootTextLibraryList), qxlib::kRootLibraryList);
  }
  AddChoice(qxlib::LoadTextString(kRootTextDirectory), qxlib::kRootDirectory);
  AddChoice(qxlib::LoadTextString(kRootTextLibrary), qxlib::kRootLibrary);

  InterfacePtr<IEnumObjects> selection;
  InterfacePtr<IUB_ProviderItem> selected;
  LONG known = 0;
  // Only the first selected item counts, and the browser must confirm that it contains it.
  if (m_browser && SUCCEEDED(m_browser->GetSelection(selection.Out())) && selection &&
      qxlib::NextItem(selection.Get(), selected) && SUCCEEDED(m_browser->ContainsItem(selected.Get(), &known)) && known)
    AddChoice(qxlib::LoadTextString(kRootTextSelection), qxlib::kRootSelection);
  // Only a list browser can go up; a tree answers E_NOTIMPL.
  LONG canGoUp = 0;
  if (m_browser && SUCCEEDED(m_browser->CanUpOneLevel(&canGoUp)) && canGoUp)
    AddChoice(qxlib::LoadTextString(kRootTextUpOneLevel), qxlib::kRootUpOneLevel);

  // LB_SETCURSEL sends no LBN_SELCHANGE, so the handler that sets the state of the edit and the
  // button does not run; they are disabled by hand below.
  SendDlgItemMessageW(m_dialog, qxlib::kRootChoiceList, LB_SETCURSEL, 0, 0);
  EnableWindow(GetDlgItem(m_dialog, qxlib::kRootPathEdit), FALSE);
  EnableWindow(GetDlgItem(m_dialog, qxlib::kRootBrowseButton), FALSE);
  return TRUE;
}

BOOL CPL_SetBrowserRootDialog::OnCommand(int id, int code) {
  switch (id) {
    case IDOK:
      // When Apply refuses, the dialog stays open so that the user can correct the path.
      if (code == BN_CLICKED && Apply()) EndDialog(m_dialog, IDOK);
      return TRUE;
    case IDCANCEL:
      if (code != BN_CLICKED) return FALSE;
      EndDialog(m_dialog, IDCANCEL);
      return TRUE;
    case qxlib::kRootBrowseButton:
      if (code == BN_CLICKED) Browse();
      return TRUE;
    case qxlib::kRootChoiceList: {
      const LRESULT choice = SelectedChoice();
      if (code == LBN_SELCHANGE) {
        // Only these two choices read the path edit, so it and the Browse button are live for them
        // alone.
        const BOOL typed = choice == qxlib::kRootDirectory || choice == qxlib::kRootLibrary;
        EnableWindow(GetDlgItem(m_dialog, qxlib::kRootPathEdit), typed);
        EnableWindow(GetDlgItem(m_dialog, qxlib::kRootBrowseButton), typed);
      } else if (code == LBN_DBLCLK && (choice == qxlib::kRootComputer || choice == qxlib::kRootLibraryList ||
                                        choice == qxlib::kRootSelection || choice == qxlib::kRootWorkspaceOrProject)) {
        // Replays a click on OK so that a double click takes the same way through Apply. Directory
        // and library are not in the condition, as they need a path first.
        SendMessageW(m_dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(m_dialog, IDOK)));
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

LRESULT CPL_SetBrowserRootDialog::SelectedChoice() const {
  HWND list = GetDlgItem(m_dialog, qxlib::kRootChoiceList);
  LRESULT row = SendMessageW(list, LB_GETCURSEL, 0, 0);
  // LB_ERR is -1 and the choices start at 0, so "no row" cannot be mistaken for a choice.
  return row == LB_ERR ? LB_ERR : SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
}

// Longer text is cut to 259 characters; the result is terminated in every case.
std::u16string CPL_SetBrowserRootDialog::PathText() const {
  WCHAR text[kRootPathCapacity] = {};
  GetDlgItemTextW(m_dialog, qxlib::kRootPathEdit, text, kRootPathCapacity);
  return text;
}

// A failed creator or an empty holder leaves the root as it was. The browser is not tested here:
// Apply has already turned back without one.
void CPL_SetBrowserRootDialog::OpenRoot(HRESULT created, const InterfacePtr<IUB_ProviderItem>& item) {
  if (SUCCEEDED(created) && item) m_browser->OpenRoot(item.Get());
}

// FALSE, which keeps the dialog open, comes only from a missing row or browser, an unknown choice
// or a bad path. A creator that fails still answers TRUE, and the dialog closes with the old root
// in place.
BOOL CPL_SetBrowserRootDialog::Apply() {
  const LRESULT choice = SelectedChoice();
  if (choice == LB_ERR || !m_browser) return FALSE;
  IQX_ServiceContainer* services = m_services.Get();
  InterfacePtr<IUB_ProviderItem> item;
  auto out = reinterpret_cast<void**>(item.Out());
  // Shows the message and answers FALSE, so a case can return it directly.
  auto complain = [&](UINT text) {
    SysMessageBoxRes(qxlib::IdeContextOf(services), m_dialog, MAKEINTRESOURCEW(qxlib::kTextLibraryCaption),
                     MB_OK | MB_ICONEXCLAMATION, qxlib::ModuleInstance(), text);
    return FALSE;
  };
  switch (choice) {
    case qxlib::kRootComputer:
      // The temporary URL string lives until the end of the whole statement, so the raw pointer
      // from Get stays valid while the creator runs.
      OpenRoot(PL_CreateComputerItem(services, StringObjectPtr(u"file://").Get(), IID_IUB_ProviderItem, out), item);
      return TRUE;
    case qxlib::kRootLibraryList:
      OpenRoot(FP_CreateLibraryListItem(services, StringObjectPtr(u"file://").Get(), IID_IUB_ProviderItem, out), item);
      return TRUE;
    case qxlib::kRootDirectory: {
      const std::u16string path = PathText();
      // Changing the current directory doubles as the test that the directory exists. The change
      // is process-wide and stays even if no item can be made afterwards.
      if (path.empty() || !SetCurrentDirectoryW(path.c_str())) return complain(kRootTextDirectoryMissing);
      auto manager = qxlib::QueryServiceAs<IUB_ProviderManager>(services, IID_IUB_ProviderManager);
      StringObjectPtr url = RootFileUrl(path.c_str());
      if (manager && url) OpenRoot(manager->CreateItem(url.Get(), item.Out()), item);
      return TRUE;
    }
    case qxlib::kRootLibrary: {
      const std::u16string path = PathText();
      if (path.empty() || !ShrFileExists(path.c_str())) return complain(kRootTextLibraryMissing);
      StringObjectPtr url = RootFileUrl(path.c_str());
      if (url) OpenRoot(UB_CreateLibraryItem(services, url.Get(), 0, IID_IUB_ProviderItem, out), item);
      return TRUE;
    }
    case qxlib::kRootSelection: {
      InterfacePtr<IEnumObjects> selection;
      // The selection is read afresh here, not kept from OnInitDialog; if it is empty, the root
      // stays and the dialog closes.
      if (SUCCEEDED(m_browser->GetSelection(selection.Out())) && selection && qxlib::NextItem(selection.Get(), item))
        m_browser->OpenRoot(item.Get());
      return TRUE;
    }
    case qxlib::kRootUpOneLevel:
      m_browser->UpOneLevel();
      return TRUE;
    case qxlib::kRootWorkspaceOrProject:
      OpenWorkspaceOrProject();
      return TRUE;
    default:
      return FALSE;
  }
}

void CPL_SetBrowserRootDialog::OpenWorkspaceOrProject() {
  IQX_ServiceContainer* services = m_services.Get();
  const bool project = qxlib::ContextFlagsOf(services) & kRootProjectMode;
  std::u16string path;
  // A path too long for its extension names no file: the root stays as it was.
  if (!OpenFileRootPath(services, project ? kRootProjectForm : kRootWorkspaceForm, path)) return;
  StringObjectPtr url = RootFileUrl(path.c_str());
  if (!url) return;
  InterfacePtr<IUB_ProviderItem> item;
  auto out = reinterpret_cast<void**>(item.Out());
  OpenRoot(project ? FP_CreateGTProjectItem(services, url.Get(), IID_IUB_ProviderItem, out)
                   : FP_CreateWorkspaceItem(services, url.Get(), 0, IID_IUB_ProviderItem, out),
           item);
}

void CPL_SetBrowserRootDialog::Browse() {
  const LRESULT choice = SelectedChoice();
  if (choice == LB_ERR) return;
  std::u16string path = PathText();
  if (path.empty()) {
    WCHAR current[kRootPathCapacity] = {};
    // For a buffer that is too small the call answers the size needed, terminator included: a path
    // of 300 characters gives 301, and the path stays empty. A failure gives 0 and copies the
    // zeroed buffer, also empty.
    if (GetCurrentDirectoryW(kRootPathCapacity, current) < kRootPathCapacity) path = current;
  }
  bool chosen = false;
  if (choice == qxlib::kRootLibrary) {
    WCHAR buffer[kRootPathCapacity] = {};
    // copy adds no terminator; the zeroed buffer and the limit of 259 characters provide it.
    path.copy(buffer, kRootPathCapacity - 1);
    chosen = ShrGetFileNameDialog(qxlib::IdeContextOf(m_services.Get()), m_dialog, kRootLibraryFileKind, buffer,
                                  kRootPathCapacity, 0) != 0;
    if (chosen) path = buffer;
  } else if (choice == qxlib::kRootDirectory) {
    // The path is replaced only on IDOK, and the edit is written only then, so cancelling leaves
    // the typed text alone.
    chosen = qxlib::RunSelectDirectoryDialog(m_services.Get(), m_dialog, path) == IDOK;
  }
  if (chosen) SetDlgItemTextW(m_dialog, qxlib::kRootPathEdit, path.c_str());
}

void CPL_SetBrowserRootDialog::OnEnterIdle() {
  auto idle = qxlib::QueryServiceAs<IQX_IdleService>(m_services.Get(), IID_IQX_IdleService);
  if (!idle) return;
  MSG waiting;
  // Idle rounds go on, with a rising count, while RunOnce fails and no message waits. PM_NOREMOVE
  // leaves the message in the queue for the modal loop to fetch.
  for (LONG count = 0; !PeekMessageW(&waiting, nullptr, 0, 0, PM_NOREMOVE); ++count)
    if (SUCCEEDED(idle->RunOnce(count))) break;
}

namespace qxlib {

INT_PTR RunSetRootDialog(HWND parent, IQX_ServiceContainer* services, IUB_Browser* browser) {
  CPL_SetBrowserRootDialog dialog(parent, services, browser);
  return dialog.DoModal();
}

}  // namespace qxlib
