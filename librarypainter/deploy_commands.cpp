// deploy_commands.cpp - the property sheet of the selection, deploying the workspace, a target, a project or files of a folder target, building and
// migrating a folder target's files, Remove Library, and the question before an entry replaces another.
#include <qxdev190.h>
#include <qxsys190.h>
#include <qxsys190/ide_messages.h>
#include <ide_target_folders.h>
#include <win/text.h>

#include <ctime>

#include "entrydialogs/guards/library_guards.h"
#include "entrydialogs/maintenance/library_maintenance.h"
#include "entrydialogs/messages/entry_messages.h"
#include "entrydialogs/painter/painter_record.h"
#include "framework/browser/browser_support.h"
#include "framework/module_instance.h"
#include "framework/utilities/item_utilities.h"
#include "librarypainter/command_queries.h"
#include "librarypainter/entry_modification_time.h"
#include "librarypainter/painter.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/run_requests.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace {

// Runs the library painter's deploy, build, migrate and remove commands for whatever the tree has
// selected. Apart from OnProperties, which leaves that test to the sheets, the handlers do nothing
// in a view that is not active. They find their object through the first selected item or the
// workspace's current target, then hand the work to the workspace, a folder interface of the
// target or an IDE message. Files of a folder target travel as a list of path strings built by
// SelectedPathList. ConfirmReplaceEntry stands apart: it compares two libraries and shows both
// entry times through FormatEntryModificationTime.
constexpr UINT kCopyCaption = 30295;
constexpr UINT kMoveCaption = 30296;
constexpr UINT kReplaceQuestion = 30345;
// The question is longer than the painter's usual texts: loaded whole, its dates stay in it.
constexpr int kReplaceQuestionChars = 512;
constexpr UINT kDeployText = 30782;
constexpr UINT kRemoveLibraryErrorCaption = 30690;
constexpr UINT kRemoveOutsideTreeText = 30693;
constexpr UINT kMessageDeploy = 0x434;

// The current target's interface of a target bound to a folder; empty when it answers none.
InterfacePtr<IQX_TargetFolder> CurrentTargetFolder(IQX_Workspace* workspace, REFIID id,
                                                   InterfacePtr<IQX_Target>* current = nullptr) {
  InterfacePtr<IQX_Target> target;
  if (!workspace || FAILED(workspace->GetCurrentTargetToo(target.Out())) || !target) return {};
  // The target is handed out before the folder interface is asked for, so a caller can get a
  // current target together with an empty result. OnMigrateWeb relies on this.
  if (current) *current = target;
  return qxlib::QueryAs<IQX_TargetFolder>(target.Get(), id);
}

}  // namespace

// Returns either a block from the IDE context's pool, which the caller must free there, or the
// static empty text, which must never be freed. The static text comes back without a library,
// without a context or pool, and when the allocation fails.
LPWSTR FormatEntryModificationTime(LPCWSTR entryName, HLIBRARY library) {
  static WCHAR none[1] = {};
  IdeContext* ide = SysGetContext();
  if (!library || !ide || !ide->pool) return none;
  ShrEntryInfo info = {};
  ShrEntryGetInfo(library, entryName, &info);
  // The fields count as in std::tm, years from 1900 and months from 0, so this default is 31
  // December 1999, 23:59:59. It stays when the stored time is negative or cannot be converted.
  ShrTime time = {99, 11, 31, 23, 59, 59};
  // Stored times count seconds from 1970; an earlier one is no time of the IDE's.
  std::time_t seconds = info.modifiedTime;
  std::tm local = {};
  if (info.modifiedTime >= 0 && localtime_r(&seconds, &local))
    time = {local.tm_year, local.tm_mon, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  WCHAR pattern[64] = {};
  ShrFormatDateTime(u"[SHORTDATE] [TIME]", pattern, 64);
  auto* shown = static_cast<LPWSTR>(ShrHeapAlloc(ide->pool, 64 * sizeof(WCHAR), 0));
  if (!shown) return none;
  shown[0] = 0;
  ShrFormatFileTime(&time, pattern, shown, 64);
  // The last of the 64 characters is forced to zero, so the text ends inside its block whatever
  // the formatting wrote.
  shown[63] = 0;
  return shown;
}

namespace {

// The time's text, its block given back to the pool.
std::u16string EntryModificationText(LPCWSTR entryName, HLIBRARY library) {
  // The text is copied into a string before its block is freed. A second call without a library
  // returns the address of the static text, and comparing addresses tells it from a block even
  // when the block's text is empty.
  LPWSTR shown = FormatEntryModificationTime(entryName, library);
  std::u16string text(text::View(shown));
  // Without a library the text is the static empty one, not a block.
  if (shown != FormatEntryModificationTime(nullptr, nullptr)) ShrHeapFree(SysGetContext()->pool, shown);
  return text;
}

}  // namespace

// Answers 1 to go ahead and 0 to keep the existing entry. The question appears only when the
// destination opens and already holds the entry; otherwise the answer is 1 without asking. A
// destination passed in as heldDestination stays open for its owner, while one opened here is
// closed on each way out.
LONG CPL_View::ConfirmReplaceEntry(ShrPool* pool, HWND owner, LPCWSTR sourceLibrary, LPCWSTR destinationLibrary,
                                   LPCWSTR entryName, LONG copy, HLIBRARY heldDestination) {
  HLIBRARY destination = heldDestination ? heldDestination : ShrLibraryOpen(pool, destinationLibrary, 1, 0);
  if (!destination) return 1;
  auto closeDestination = [&] {
    if (!heldDestination) ShrLibraryClose(destination);
  };
  if (ShrEntryOpen(destination, entryName, 1, nullptr) < 0) {
    closeDestination();
    return 1;
  }
  const std::u16string existing = EntryModificationText(entryName, destination);
  HLIBRARY source = ShrLibraryOpen(pool, sourceLibrary, 1, 0);
  // When the source library does not open, its time is the empty text and the question is still
  // asked.
  const std::u16string incoming = EntryModificationText(entryName, source);
  ShrLibraryClose(source);
  std::u16string caption = qxlib::PainterString(copy ? kCopyCaption : kMoveCaption);
  std::u16string object(text::View(entryName));
  // The name is shown without its extension, cut at the first dot: "w_main.win" becomes "w_main".
  // A name without a dot stays whole, and what remains is limited to 259 characters.
  object = object.substr(0, object.find(u'.'));
  if (object.size() > 259) object.resize(259);
  // The arguments go in a fixed order: destination library, object name twice, the existing
  // entry's time, the incoming entry's time. The text resource has to match that order.
  const std::u16string question =
      text::Format(qxlib::LoadModuleText(kReplaceQuestion, kReplaceQuestionChars).c_str(), destinationLibrary, object.c_str(), object.c_str(),
                   existing.c_str(), incoming.c_str());
  const int answer = MessageBoxW(owner, question.c_str(), caption.c_str(), MB_YESNO);
  ShrEntryClose(destination);
  closeDestination();
  return answer == IDNO ? 0 : 1;
}

void CPL_View::OnProperties() {
  // The sheets test the active view themselves.
  InterfacePtr<IUB_ProviderItem> item;
  if (FAILED(GetFirstSelectedItem(item.Out()))) return;
  if (IsLibraryItem(item.Get()))
    OnLibraryProperties();
  else
    OnEntryProperties();
}

// Turns the browser's selection into an enumerator of string objects, one for each selected item.
// The result is empty when there is no browser or selection, or when the collection cannot be made
// or enumerated, so callers test it before use.
InterfacePtr<IEnumObjects> CPL_View::SelectedPathList() const {
  InterfacePtr<IEnumObjects> selection;
  InterfacePtr<ICollectionObject> paths;
  if (!m_browser || FAILED(m_browser->GetSelection(selection.Out())) || !selection ||
      FAILED(ShrCollectionCreate(paths.Out())) || !paths)
    return {};
  for (;;) {
    IUnknown* next = nullptr;
    if (selection->Next(1, &next, nullptr) != S_OK || !next) break;
    // Next hands over a reference; adopting it releases the item at the end of each round.
    InterfacePtr<IUnknown> item = InterfacePtr<IUnknown>::Adopt(next);
    std::u16string path;
    qxlib::ReadItemUrlPart(item.Get(), u"path", path);
    StringObjectPtr text(path.c_str());
    paths->Append(text.Get());
  }
  InterfacePtr<IEnumObjects> list;
  if (FAILED(paths->Enumerate(list.Out()))) return {};
  return list;
}

// Tries the kinds of item in turn: workspace, project, target, then file or folder. The first
// selected item picks the branch, but the project branch collects selected entries and the file
// branch passes on the paths of the whole selection.
void CPL_View::OnDeploy() {
  if (!IsActive()) return;
  InterfacePtr<IUB_ProviderItem> item;
  if (FAILED(GetFirstSelectedItem(item.Out()))) return;
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
  if (IsWorkspacesItem(item.Get())) {
    if (workspace && !WarnIfPainterOpen()) workspace->DeployWorkspace();
    return;
  }
  if (IsTypeOf(item.Get(), qxlib::kPainterTextProject)) {
    // Set by the collecting call when it has already refused the selection, so that the "not in
    // list" message is not shown on top of that.
    LONG refused = 0;
    IdeContext* context = nullptr;
    if (workspace) {
      const std::u16string caption = qxlib::PainterString(kDeployText);
      context = CollectSelectedEntries(item.Get(), workspace.Get(), caption.c_str(), nullptr, &refused);
    }
    if (!context) {
      if (!refused) ShowNotInListMessage(item.Get());
      return;
    }
    // A painter that is still open for this context stops the deployment before a request is
    // allocated, so nothing has to be given back here.
    if (WarnIfPainterOpenFor(context)) return;
    std::u16string label, library;
    qxlib::ReadItemText(item.Get(), u"Label", label);
    qxlib::ReadItemUrlPart(item.Get(), u"path", library);
    SysRunRequest* request = qxlib::NewRunRequest(context->pool, label, library);
    if (!request) return;
    // The request is the IDE's once sent.
    SysSetBusy(context, 1);
    SysSendIdeMessage(context, kMessageDeploy, 0, reinterpret_cast<LPARAM>(request));
    SysSetBusy(context, 0);
    return;
  }
  if (IsTargetsItem(item.Get())) {
    InterfacePtr<IQX_Target> target = TargetOfItem(item.Get(), workspace.Get());
    if (!target) return;
    IdeContext* context = ContextRecordOf(target.Get());
    if (context && WarnIfPainterOpenFor(context)) return;
    workspace->DeployTarget(target.Get());
    // The target is read again after its deployment, so this call has to stay behind DeployTarget.
    workspace->RereadTarget(target.Get());
    return;
  }
  if (IsFileItem(item.Get()) || IsFoldersItem(item.Get())) {
    if (auto folder = CurrentTargetFolder(workspace.Get(), IID_IQX_TargetFolder))
      if (auto paths = SelectedPathList()) folder->DeployFiles(paths.Get());
  }
}

void CPL_View::OnBuildFile() {
  if (!IsActive()) return;
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
  // A target that answers both interfaces builds through both, in this order.
  for (const IID* id : {&IID_IQX_TargetFolder, &IID_IQX_TargetDeployFolder}) {
    // The path list is built anew for each interface. An enumerator keeps its position, so a
    // shared one could reach the second folder already used up.
    if (auto folder = CurrentTargetFolder(workspace.Get(), *id))
      if (auto paths = SelectedPathList()) folder->BuildFiles(paths.Get());
  }
  RefreshTargetOfSelection();
}

// Leaves the library's path in the painter record, then builds the application and, only if that
// succeeds, the runtime library from the stored path.
void CPL_View::OnBuildApplicationAndRuntimeLibrary() {
  PainterRecord* painter = m_painter ? m_painter->Record() : nullptr;
  IdeContext* context = painter ? painter->context : nullptr;
  if (!IsActive()) return;
  InterfacePtr<IUB_ProviderItem> item;
  if (FAILED(GetFirstSelectedItem(item.Out())) || !IsLibraryItem(item.Get())) return;
  // Without an application there is nothing the runtime library could be built against.
  if (!context || !context->application) return;
  std::u16string path;
  if (!qxlib::ReadItemUrlPart(item.Get(), u"path", path)) return;
  // The new path is copied before the old one is freed, so a failed allocation leaves the record
  // with its previous valid path. The record owns the copy from then on.
  LPWSTR library = ShrHeapStrDup(painter->pool, path.c_str(), 0);
  if (!library) return;
  ShrHeapFree(painter->pool, painter->libraryPath);
  painter->libraryPath = library;
  if (!DevBuild(context, 1, 1)) return;
  qxlib::WaitCursor wait;
  PL_LibraryBuildQXD(context, context->frameWindow, painter->libraryPath, nullptr);
}

void CPL_View::OnDeployToEp() {
  if (!IsActive()) return;
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
  InterfacePtr<IQX_Target> current;
  auto folder = CurrentTargetFolder(workspace.Get(), IID_IQX_TargetDeployFolder, &current);
  if (!folder) return;
  // Here the target is read again before the files are deployed, unlike in OnDeploy, where that
  // follows the deployment.
  workspace->RereadTarget(current.Get());
  if (auto paths = SelectedPathList()) folder->DeployFilesToEp(paths.Get());
}

void CPL_View::OnMigrateWeb() {
  if (!IsActive()) return;
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
  InterfacePtr<IQX_Target> current;
  auto folder = CurrentTargetFolder(workspace.Get(), IID_IQX_TargetDeployFolder, &current);
  // The deploy folder interface is preferred and the plain folder is the fallback. Either call
  // sets current, so a target that answers neither is not migrated but is still read again below.
  if (!folder) folder = CurrentTargetFolder(workspace.Get(), IID_IQX_TargetFolder, &current);
  if (!current) return;
  if (folder) folder->MigrateWeb(0);
  workspace->RereadTarget(current.Get());
}

void CPL_View::OnRemoveLibrary() {
  if (!IsActive() || !m_painter || !m_painter->Record()) return;
  PainterRecord* painter = m_painter->Record();
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  InterfacePtr<IUB_ProviderItem> item;
  if (SUCCEEDED(GetFirstSelectedItem(item.Out())) && IsLibraryItem(item.Get())) {
    qxlib::ItemUtilities utilities(painter->context, m_host.Get());
    LibEntryRecord* record = utilities.NewEntryRecord();
    // Fills the record from the tree item; the target's path is then read from the key of the
    // linked record.
    if (record) UpdateEntryState(item.Get(), record);
    // The library's parent in the browser is its target, when the tree shows the workspace.
    LPCWSTR targetPath = record && record->link ? record->link->key : nullptr;
    // Without a target path nothing is removed and no message appears. A path the workspace does
    // not know brings up the error message instead.
    if (targetPath) {
      InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
      InterfacePtr<IQX_Target> target;
      if (!workspace || FAILED(workspace->FindTarget(targetPath, target.Out())) || !target) {
        const std::u16string caption = qxlib::PainterString(kRemoveLibraryErrorCaption);
        SysMessageBoxRes(painter->context, m_painter->Window(), caption.c_str(), MB_ICONEXCLAMATION | MB_OK,
                         m_instance, kRemoveOutsideTreeText);
      } else {
        IdeContext* own = painter->context;
        // RemoveLibraryFromTarget takes no context argument, so the painter's own is swapped for
        // the target's during the call. It must be put back straight after, and no return may come
        // between the two assignments, or the painter would go on working with the wrong context.
        painter->context = PL_UtilGetInterface(target.Get());
        RemoveLibraryFromTarget(item.Get());
        painter->context = own;
      }
    }
    // The target path points into this record, so it is freed only after the lookup and the
    // removal are done.
    utilities.FreeEntryRecords(record);
  }
  SetCursor(previous);
}
