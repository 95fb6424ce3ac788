// workspace_commands.cpp - the IDE's New dialog preset for the selection, opening a workspace, adding,
// removing and activating targets, and taking a library off its target's list.
#include <qxsys190.h>
#include <win/text.h>

#include "entrydialogs/maintenance/library_maintenance.h"
#include "entrydialogs/painter/painter_record.h"
#include "framework/browser/browser_item.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/command_queries.h"
#include "librarypainter/last_file_folder.h"
#include "librarypainter/painter.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace {

// Carries out the view's commands on workspaces, targets and library lists. Each command does
// nothing unless the view is active, and adding or removing a target is also refused while the
// workspace file is read-only. The workspace comes from two places: CurrentWorkspace asks the
// IDE's application object, while commands on a selected item ask the view's host. Removal first
// checks for open painters, since an open one stops the command with a message.
constexpr UINT kNoWorkspaceText = 30514;
constexpr UINT kAddTargetTitle = 30632;
constexpr UINT kOpenWorkspaceTitle = 30633;
constexpr UINT kNotWorkspaceText = 30645;
constexpr UINT kTargetPaintersOpenText = 30636;
constexpr UINT kReadOnlyWorkspaceText = 30637;
constexpr UINT kRemoveTargetLibraryCaption = 30690;
constexpr UINT kLibraryPaintersOpenText = 30692;
constexpr UINT kTargetPaintersContextQuery = 1096;
constexpr UINT kMessagePaintersOfTarget = 1085;
constexpr WPARAM kFrameNewWorkspace = 112;
constexpr WPARAM kFrameNew = 1108;

InterfacePtr<IQX_Workspace> CurrentWorkspace() {
  IdeContext* ide = SysGetContext();
  InterfacePtr<IQX_Workspace> workspace;
  if (!ide || !ide->application ||
      FAILED(ide->application->QueryInterface(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(workspace.Out()))))
    return {};
  return workspace;
}

// "name (folder)" for a chosen file, as the IDE labels its workspace.
std::u16string WorkspaceLabelOf(const std::u16string& path) {
  const size_t slash = path.rfind(u'\\');
  // The extension is cut from the name after the folder is split off, so a dot in a folder name
  // does no harm. "C:\work\my.app.qxw" becomes "my.app (C:\work)", and a path without a backslash
  // gives the bare name.
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  if (size_t dot = name.rfind(u'.'); dot != std::u16string::npos) name.resize(dot);
  if (slash == std::u16string::npos) return name;
  std::u16string folder = path.substr(0, slash);
  if (!folder.empty() && folder.back() == u'\\') folder.pop_back();
  return name + u" (" + folder + u")";
}

}  // namespace

std::u16string CPL_View::CurrentWorkspacePath() const {
  InterfacePtr<IQX_Workspace> workspace = CurrentWorkspace();
  InterfacePtr<IStringObject> file;
  if (!workspace || FAILED(workspace->GetFileObject(file.Out())) || !file) return {};
  std::u16string path(text::View(StringObjectPtr::Share(file.Get()).GetText()));
  if (path.size() > 1024) path.resize(1024);
  return path;
}

// Returns 1 when it has shown the refusal, and the caller must then stop. It returns 0 when the
// file is writable, there is no workspace path, or the attributes cannot be read.
LONG CPL_View::RefuseReadOnlyWorkspace() const {
  const std::u16string path = CurrentWorkspacePath();
  if (path.empty()) return 0;
  DWORD attributes = GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, the read-only bit among them, so without its own
  // test a missing file would count as read-only.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY)) return 0;
  ShowLibraryMessage(PainterContextRecord(), PainterOwner(), kReadOnlyWorkspaceText, path.c_str());
  return 1;
}

void CPL_View::OnNew() {
  if (!IsActive()) return;
  InterfacePtr<IUB_ProviderItem> item;
  if (FAILED(GetFirstSelectedItem(item.Out()))) return;
  std::u16string label;
  qxlib::ReadItemText(item.Get(), u"Label", label);
  // The label that stands for "no workspace" leads to the new workspace command. It is handled
  // first because the code below gives up without a workspace and its host object.
  if (text::EqualNoCase(label, qxlib::PainterString(kNoWorkspaceText))) {
    IdeContext* ide = SysGetContext();
    if (ide && ide->frameWindow) PostMessageW(ide->frameWindow, WM_COMMAND, kFrameNewWorkspace, 0);
    return;
  }
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
  InterfacePtr<IUnknown> hostObject;
  if (!workspace || FAILED(workspace->GetHostObject(hostObject.Out())) || !hostObject) return;
  auto services = qxlib::QueryAs<IQX_ServiceContainer>(hostObject.Get(), IID_IQX_ServiceContainer);
  IdeContext* environment = qxlib::IdeContextOf(services.Get());
  if (!environment) return;
  LPCWSTR preset = IsWorkspacesItem(item.Get()) ? u"1" : IsIdeTargetItem(item.Get()) ? u"3" : u"4";
  // Written before the command is posted, so the preset is already in the profile when the frame
  // window handles the message.
  SysWriteProfileString(environment, u"qx", u"NewSelection", preset);
  if (environment->frameWindow) PostMessageW(environment->frameWindow, WM_COMMAND, kFrameNew, 1);
}

void CPL_View::OpenWorkspaceOrAddTarget(LONG addTarget) {
  if (!IsActive()) return;
  // Only adding a target is refused here; opening another workspace goes ahead even if the current
  // file is read-only.
  if (addTarget && RefuseReadOnlyWorkspace()) return;
  const std::u16string title = qxlib::PainterString(addTarget ? kAddTargetTitle : kOpenWorkspaceTitle);
  WCHAR path[SYS_FILEOPEN_PATH_CHARS] = {};
  WCHAR name[SYS_FILEOPEN_PATH_CHARS] = {};
  LONG chosen = 0;
  {
    IdeContext* environment = qxlib::IdeContextOf(m_host.Get());
    // The inner block ends this object's life right after the dialog, before the chosen file is
    // opened.
    qxlib::LastFileFolderScope folder(environment);
    const char16_t* filter = addTarget ? u"Target Files (*.qxt),*.qxt," : u"Workspace Files (*.qxw),*.qxw,";
    chosen = SysFileOpenDialog(environment, Window(), title.c_str(), u"", filter, path, name, 0);
  }
  if (chosen != 1) return;
  if (addTarget) {
    SysOpenFile(path, 1);
    return;
  }
  const std::u16string file(path);
  if (file.find(u".qxw") == std::u16string::npos) {
    std::u16string message = text::Format(qxlib::PainterString(kNotWorkspaceText).c_str(), path);
    if (message.size() > 500) message.resize(500);
    MessageBoxW(nullptr, message.c_str(), title.c_str(), MB_OK);
    return;
  }
  // Starts as the text for no workspace and is replaced by the workspace's name if one can be
  // read. The chosen file is then labelled in the same "name (folder)" form, so picking the
  // workspace that is already open ends without opening it again.
  std::u16string open = qxlib::PainterString(kNoWorkspaceText);
  if (InterfacePtr<IQX_Workspace> workspace = CurrentWorkspace()) {
    auto info = qxlib::QueryAs<IQX_WorkspaceInfo>(workspace.Get(), IID_IQX_WorkspaceInfo);
    InterfacePtr<IStringObject> label;
    if (info && SUCCEEDED(info->GetName(label.Out())) && label)
      open = text::View(StringObjectPtr::Share(label.Get()).GetText());
  }
  if (text::EqualNoCase(WorkspaceLabelOf(file), open)) return;
  SysOpenFile(path, 1);
}

void CPL_View::OnRemoveTarget() {
  if (!IsActive() || RefuseReadOnlyWorkspace()) return;
  InterfacePtr<IUB_ProviderItem> item;
  if (FAILED(GetFirstSelectedItem(item.Out())) || !IsTargetsItem(item.Get())) return;
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
  InterfacePtr<IQX_Target> target = TargetOfItem(item.Get(), workspace.Get());
  IdeContext* record = ContextRecordOf(target.Get());
  if (!target || !record) return;
  if (record->clientWindow) {
    for (HWND child = GetWindow(record->clientWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      // Owned windows among the children of an MDI client are the title windows of minimized
      // children, not painters.
      if (GetWindow(child, GW_OWNER)) continue;
      // Starts as null, so a window that does not answer the message cannot match record, which is
      // known to be non-null here.
      IdeContext* answered = nullptr;
      SendMessageW(child, kTargetPaintersContextQuery, 0, reinterpret_cast<LPARAM>(&answered));
      if (answered != record) continue;
      ShowLibraryMessage(record, PainterOwner(), kTargetPaintersOpenText);
      return;
    }
  }
  // The current target is read before the removal, to tell afterwards whether the removed target
  // was the current one. Only in that case is another one activated, the first that the workspace
  // still lists.
  InterfacePtr<IQX_Target> current;
  workspace->GetCurrentTarget(current.Out());
  if (FAILED(workspace->RemoveTarget(target.Get()))) return;
  if (current.Get() != target.Get()) return;
  InterfacePtr<IEnumObjects> targets;
  IUnknown* first = nullptr;
  if (FAILED(workspace->EnumTargets(targets.Out())) || !targets || targets->Next(1, &first, nullptr) != S_OK || !first)
    return;
  InterfacePtr<IUnknown> held = InterfacePtr<IUnknown>::Adopt(first);
  if (auto next = qxlib::QueryAs<IQX_Target>(held.Get(), IID_IQX_Target)) workspace->ActivateTarget(next.Get());
}

void CPL_View::OnSetCurrentTarget() {
  if (!IsActive()) return;
  IdeContext* record = PainterContextRecord();
  WCHAR before[MAX_PATH] = {};
  // The setting is held at "1" while the target is activated, and the value read here is put back
  // afterwards. A missing entry reads as "1", so it exists with that value once the command is
  // done.
  SysReadProfileString(record, u"qx", u"AutoSetCurrentTarget", u"1", before, MAX_PATH);
  SysWriteProfileString(record, u"qx", u"AutoSetCurrentTarget", u"1");
  ActivateTargetOfItem(nullptr);
  SysWriteProfileString(record, u"qx", u"AutoSetCurrentTarget", before);
}

void CPL_View::OnNewFolder() {
  if (!IsActive() || !m_browser) return;
  // The target is activated before the selection is read, so the loop below works on the selection
  // as it stands after that step.
  ActivateTargetOfItem(nullptr);
  std::u16string browserType;
  qxlib::ReadItemText(m_browser.Get(), u"BrowserType", browserType);
  const LONG inList = browserType == u"List" ? 1 : 0;
  InterfacePtr<IEnumObjects> selection;
  if (FAILED(m_browser->GetSelection(selection.Out())) || !selection) return;
  for (InterfacePtr<IUB_ProviderItem> item; qxlib::NextItem(selection.Get(), item);) {
    if (IsFoldersItem(item.Get())) {
      m_browser->NewFolder(item.Get(), inList, nullptr);
    } else if (IsExtendedTargetItem(item.Get())) {
      StringObjectPtr folder;
      GetTargetFolder(item.Get(), folder);
      // A target item passes its own folder, or null when it has none, while a folder item passes
      // null. Other selected items are skipped. The holder keeps the text alive during the call.
      m_browser->NewFolder(item.Get(), inList, folder ? folder.GetText() : nullptr);
    }
  }
}

void CPL_View::RemoveLibraryFromTarget(IUnknown* item) {
  if (!IsActive() || !m_painter || !m_painter->Record()) return;
  PainterRecord* painter = m_painter->Record();
  IdeContext* record = painter->context;
  if (!record || !CheckWorkspaceOrProject(record)) return;
  // A nonzero answer means that library painters are open on this target, so the library stays on
  // the list and the user is told why.
  if (SysPostIdeMessage(record, kMessagePaintersOfTarget, 0, 0)) {
    const std::u16string caption = qxlib::PainterString(kRemoveTargetLibraryCaption);
    SysMessageBoxRes(record, PainterOwner(), caption.c_str(), MB_ICONEXCLAMATION | MB_OK, m_instance,
                     kLibraryPaintersOpenText);
    return;
  }
  std::u16string path;
  if (!qxlib::ReadItemUrlPart(item, u"path", path)) return;
  // The parent is fetched while the item is still in the browser, because it is needed after the
  // removal.
  InterfacePtr<IUB_ProviderItem> parent;
  if (m_browser) m_browser->GetParentItem(static_cast<IUB_ProviderItem*>(item), parent.Out());
  // The parent's target is activated only if PL_LibRemove answers IDYES; with another answer, or
  // for an item without a parent, nothing more happens.
  if (PL_LibRemove(painter, path.c_str()) == IDYES && parent) ActivateTargetOfItem(parent.Get());
}
