// project_commands.cpp - previews of window and Gridlet entries, running, debugging and publishing project
// entries, and the commands of Gridlet projects: things that live in the IDE, handed to it as requests.
#include <qxdev190.h>
#include <ide_target_settings.h>
#include <qxsys190.h>
#include <qxsys190/ide_messages.h>
#include <win/text.h>

#include "entrydialogs/guards/library_guards.h"
#include "entrydialogs/painter/painter_record.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/command_queries.h"
#include "librarypainter/painter.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/run_requests.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace {

constexpr UINT kRunPreviewText = 30396;
constexpr UINT kRunText = 30780;
constexpr UINT kDebugText = 30781;
constexpr UINT kPublishText = 30787;
constexpr UINT kNoProjectLabel = 30704;
// These two go out twice for a preview: as the message sent through SysSendIdeMessage and as the
// message field of the request that travels in its LPARAM.
constexpr UINT kMessagePreviewWindow = 1050;
constexpr UINT kMessagePreviewGridlet = 1060;
constexpr UINT kMessagePublish = 1076;
constexpr WPARAM kFrameNewInProject = 1108;

// The target's settings remember the project run last, and its library relative to the target's folder.
void RememberProjectRun(IdeContext* record, const std::u16string& label, const std::u16string& library) {
  // Runs after the project has been started, so a missing record, application or settings
  // interface ends it silently: nothing is remembered and the start is not affected. Both
  // interfaces are asked for before the first value is written.
  InterfacePtr<IQX_ServiceContainer> application;
  if (!record || !record->application ||
      FAILED(record->application->QueryInterface(IID_IQX_ServiceContainer, reinterpret_cast<void**>(application.Out()))))
    return;
  InterfacePtr<IQX_TargetSettings> settings = qxlib::QueryServiceAs<IQX_TargetSettings>(application.Get(), kTargetSettingsService);
  InterfacePtr<IUnknown> store;
  InterfacePtr<IQX_TargetValues> values;
  if (!settings || FAILED(settings->QueryInterface(IID_IQX_TargetSettingsStore, reinterpret_cast<void**>(store.Out()))) ||
      FAILED(settings->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(values.Out()))))
    return;
  InterfacePtr<IStringObject> targetFile;
  settings->GetPath(targetFile.Out());
  values->SetValue(StringObjectPtr(u"RunProjectName").Get(), StringObjectPtr(label.c_str()).Get());
  // Either helper may give null. Without a folder no join is tried, and without a joined text only
  // RunProjectName is written. Both results belong to this function and are released below, after
  // SetValue has been handed its own string object.
  LPWSTR folder = ShrStrNext(targetFile ? StringObjectPtr::Share(targetFile.Get()).GetText() : u"");
  LPWSTR relative = folder ? ShrStrJoin(library.c_str(), folder) : nullptr;
  if (relative) values->SetValue(StringObjectPtr(u"RunProjectLib").Get(), StringObjectPtr(relative).Get());
  ShrFree(relative);
  ShrFree(folder);
}

}  // namespace

// Shared by the commands for the case that CollectSelectedEntries finds no context for the item.
// Without a painter context the message simply has no owner window.
void CPL_View::ShowNotInListMessage(IUnknown* item) const {
  std::u16string label;
  qxlib::ReadItemText(item, u"Label", label);
  IdeContext* ide = PainterContextRecord();
  PL_UtilNotInLibListMsg(ide ? ide->frameWindow : nullptr, label.c_str(), m_host.Get());
}

// Works with two contexts: painter->context, which supplies the entry records, and record, which
// receives the message. They are the same unless the full IDE resolves the first selected entry to
// a context of its own, which then serves the whole selection.
void CPL_View::OnRunPreview() {
  if (!IsActive() || !m_painter || !m_painter->Record()) return;
  PainterRecord* painter = m_painter->Record();
  IdeContext* record = painter->context;
  InterfacePtr<IUB_ProviderItem> first;
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
  if (record && (record->ContextFlags & kContextFullMask) && workspace && SUCCEEDED(GetFirstSelectedItem(first.Out()))) {
    const std::u16string caption = qxlib::PainterString(kRunPreviewText);
    record = CollectSelectedEntries(first.Get(), workspace.Get(), caption.c_str(), nullptr, nullptr);
    if (!record) {
      ShowNotInListMessage(first.Get());
      return;
    }
  }
  // Checked on the resolved context, so it has to stay below the block that may replace record.
  if (!record || !CheckWorkspaceOrProject(record)) return;
  InterfacePtr<IEnumObjects> selection;
  if (!m_browser || FAILED(m_browser->GetSelection(selection.Out())) || !selection) return;
  qxlib::ItemUtilities utilities(painter->context, m_host.Get());
  for (;;) {
    IUnknown* next = nullptr;
    if (selection->Next(1, &next, nullptr) != S_OK || !next) break;
    // Next hands over a reference. Adopting it at once means that the continue and break paths
    // below release the item too.
    InterfacePtr<IUnknown> item = InterfacePtr<IUnknown>::Adopt(next);
    const UINT message = IsWindowItem(item.Get())    ? kMessagePreviewWindow
                         : IsGridletItem(item.Get()) ? kMessagePreviewGridlet
                                                     : 0;
    // Other kinds have no preview.
    if (!message) continue;
    // The record is filled by UpdateEntryState and goes back through FreeEntryRecords at the end
    // of the pass; a new exit between the two has to free it as well.
    LibEntryRecord* entry = utilities.NewEntryRecord();
    if (!entry) break;
    UpdateEntryState(item.Get(), entry);
    std::u16string name(text::View(entry->name));
    // Cuts at the first dot: "w_main.srw" is sent as "w_main". Without a dot, find gives npos and
    // the name stays whole.
    name = name.substr(0, name.find(u'.'));
    SysRunRequest* request = qxlib::NewRunRequest(painter->pool, name, std::u16string(text::View(entry->key)));
    if (request) {
      // Copied into the painter's pool because the entry record, and entryText with it, is given
      // back a few lines below. A null text becomes an empty one.
      request->text = ShrHeapStrDup(painter->pool, entry->entryText ? entry->entryText : u"", 0);
      request->message = static_cast<WORD>(message);
      SysSendIdeMessage(record, message, 0, reinterpret_cast<LPARAM>(request));
    }
    utilities.FreeEntryRecords(entry);
  }
}

// Resolves the first selected project to its context, opens it there, then runs or debugs it.
// Command 20303 debugs; any other value runs.
void CPL_View::OnProjectCommand(WORD command) {
  if (!IsActive()) return;
  InterfacePtr<IUB_ProviderItem> item;
  if (FAILED(GetFirstSelectedItem(item.Out())) || !IsTypeOf(item.Get(), qxlib::kPainterTextProject)) return;
  // The painters stay locked while the project is resolved and started, and are unlocked on every way out.
  struct PainterLock {
    // Null means that nothing was locked, and the destructor then does nothing.
    IdeContext* record = nullptr;
    ~PainterLock() {
      if (record) SysLockPainters(record, 0);
    }
  } lock;
  IdeContext* painterRecord = PainterContextRecord();
  if (painterRecord && (painterRecord->ContextFlags & kContextFullMask)) {
    SysLockPainters(painterRecord, 1);
    // Set only after the lock call, so the unlock goes to the same context that was locked and not
    // to the one resolved below.
    lock.record = painterRecord;
  }
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
  if (!workspace) {
    ShowNotInListMessage(item.Get());
    return;
  }
  const bool debug = command == 20303;
  const std::u16string caption = qxlib::PainterString(debug ? kDebugText : kRunText);
  // Tells the two reasons for a null context apart: after a cancel by the user nothing is shown,
  // otherwise the not-in-list message appears.
  LONG cancelled = 0;
  IdeContext* record = CollectSelectedEntries(item.Get(), workspace.Get(), caption.c_str(), nullptr, &cancelled);
  if (!record) {
    if (!cancelled) ShowNotInListMessage(item.Get());
    return;
  }
  if (CheckNoPainterOpenFor(record)) return;
  std::u16string label, library;
  qxlib::ReadItemText(item.Get(), u"Label", label);
  qxlib::ReadItemUrlPart(item.Get(), u"path", library);
  InterfacePtr<IQX_DevProject> project;
  if (FAILED(DevQueryInterface(record->application, IID_IQX_DevProject, reinterpret_cast<void**>(project.Out()))) ||
      !project)
    return;
  StringObjectPtr libraryText(library.c_str());
  StringObjectPtr labelText(label.c_str());
  LONG opened = 0;
  // Two answers count here: a success code with opened still 0 also ends the command, before the
  // target is activated or anything is started.
  if (FAILED(project->OpenProject(libraryText.Get(), labelText.Get(), 0, 0, 0, &opened)) || !opened) return;
  ActivateTargetOfItem(nullptr);
  if (debug)
    project->DebugProject();
  else
    project->RunProject();
  // Debugging is remembered like running, and the results of the start calls are not consulted.
  RememberProjectRun(record, label, library);
}

// Sends the first selected project to its context as a publish request. Unlike running, it ends
// without a message when there is no workspace or no context.
void CPL_View::OnPublish() {
  if (!IsActive()) return;
  InterfacePtr<IUB_ProviderItem> item;
  if (FAILED(GetFirstSelectedItem(item.Out())) || !IsTypeOf(item.Get(), qxlib::kPainterTextProject)) return;
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
  if (!workspace) return;
  const std::u16string caption = qxlib::PainterString(kPublishText);
  IdeContext* record = CollectSelectedEntries(item.Get(), workspace.Get(), caption.c_str(), nullptr, nullptr);
  if (!record || CheckNoPainterOpenFor(record)) return;
  std::u16string label, library;
  qxlib::ReadItemText(item.Get(), u"Label", label);
  qxlib::ReadItemUrlPart(item.Get(), u"path", library);
  // Request and text both come from the pool of the context that receives the message, not from
  // the painter's pool.
  SysRunRequest* request = qxlib::NewRunRequest(record->pool, label, library);
  if (!request) return;
  request->text = ShrHeapStrDup(record->pool, u"1", 0);
  // The busy state spans just the send. There is no return between the two calls, and a new one
  // would have to clear the state first.
  SysSetBusy(record, 1);
  SysSendIdeMessage(record, kMessagePublish, 0, reinterpret_cast<LPARAM>(request));
  SysSetBusy(record, 0);
}

void CPL_View::OnProjectNew() {
  if (!IsActive()) return;
  InterfacePtr<IUB_ProviderItem> item;
  if (FAILED(GetFirstSelectedItem(item.Out()))) return;
  std::u16string label;
  qxlib::ReadItemText(item.Get(), u"Label", label);
  IdeContext* ide = SysGetContext();
  HWND frame = ide ? ide->frameWindow : nullptr;
  // The frame of the current context is the default. It is replaced only if the label is not the
  // "no project" text, compared without regard to case, the host offers a project, and that
  // project's context can be found.
  if (!text::EqualNoCase(label, qxlib::PainterString(kNoProjectLabel)) &&
      qxlib::QueryServiceAs<IQX_IdeProject>(m_host.Get(), IID_IQX_IdeProject)) {
    // The project's environment is the IDE's own.
    if (IdeContext* environment = qxlib::IdeContextOf(m_host.Get())) frame = environment->frameWindow;
  }
  // Posted, not sent: the frame handles the command after this method has returned.
  if (frame) PostMessageW(frame, WM_COMMAND, kFrameNewInProject, 0);
}

// The item is ignored; SysOpenFile gets no file name from here.
void CPL_View::OpenProjectItem(IUnknown*) {
  if (!IsActive()) return;
  SysOpenFile(nullptr, 1);
}

void CPL_View::OnBuildDeployment() {
  if (!IsActive()) return;
  InterfacePtr<IUB_ProviderItem> item;
  if (FAILED(GetFirstSelectedItem(item.Out())) || !IsGridletProjectItem(item.Get())) return;
  InterfacePtr<IQX_IdeProject> project = qxlib::QueryServiceAs<IQX_IdeProject>(m_host.Get(), IID_IQX_IdeProject);
  // An open painter stops the build, so this check comes before the deployment is asked for.
  if (!project || CheckNoPainterOpen()) return;
  auto deployment = qxlib::QueryAs<IQX_ProjectDeployment>(project.Get(), IID_IQX_ProjectInfo);
  if (!deployment) return;
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  if (deployment->BuildDeployment()) SetCursor(previous);
}
