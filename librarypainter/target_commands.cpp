// target_commands.cpp - build, run, debug, migrate and convert of the workspace or a target, and the guards
// that refuse a build while painters of objects are open.
#include <qxdev190.h>
#include <qxsys190.h>

#include "framework/utilities/service_query.h"
#include "librarypainter/painter.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace {

// Carries the painter's build, run, debug, convert and migrate commands to the workspace, the
// selected target or the Dev functions. Most commands look at the first selected item: a workspace
// item acts on the workspace or the IDE frame, while a target item is resolved through its URL
// path to a target, which is prepared and activated before it is used. The guards walk the object
// painters' windows and show a message when one stands in the way. Migration lends the painter
// another context record for the length of one call, so that record must be put back afterwards.
constexpr UINT kMessageContextQuery = 1096;
constexpr UINT kNoTargetsText = 30518;
constexpr UINT kNoProjectText = 30708;
constexpr UINT kPainterOpenText = 30660;
constexpr UINT kPainterBuildingText = 30644;
constexpr UINT kMigrateText = 30529;
constexpr WPARAM kFrameRun = 1024;
constexpr WPARAM kFrameDebug = 1026;

// Calls visit on each window of an object painter in the record's client window, in order, until it answers
// true: a child without an owner whose painter word is 0 (the library painter sets its own).
template <typename Visit>
bool VisitObjectPainters(IdeContext* record, Visit visit) {
  if (!record || !record->clientWindow) return false;
  for (HWND child = GetWindow(record->clientWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetWindow(child, GW_OWNER) || GetWindowLongW(child, 4) != 0) continue;
    if (visit(child)) return true;
  }
  return false;
}

// The context record the painter window answers message 1096 with; null when it answers none.
IdeContext* PainterContextOf(HWND painter) {
  // Starts null because a window that does not handle the message leaves the variable untouched.
  // SendMessageW returns only after the window has answered, so passing the address of a local
  // works.
  IdeContext* answered = nullptr;
  SendMessageW(painter, kMessageContextQuery, 0, reinterpret_cast<LPARAM>(&answered));
  return answered;
}

}  // namespace

IdeContext* CPL_View::ContextRecordOf(IQX_Target* target) {
  InterfacePtr<IQX_ServiceContainer> services;
  if (!target || FAILED(target->GetServices(services.Out()))) return nullptr;
  return qxlib::IdeContextOf(services.Get());
}

InterfacePtr<IQX_Target> CPL_View::TargetOfItem(IUnknown* item, IQX_Workspace* workspace) const {
  std::u16string path;
  InterfacePtr<IQX_Target> target;
  // The workspace is tested before anything else, so a target that comes back non-null also proves
  // the workspace pointer non-null. RunBuild and RunOrDebug rely on this when they use the
  // workspace after testing the target alone.
  if (!workspace || !qxlib::ReadItemUrlPart(item, u"path", path) ||
      FAILED(workspace->FindTarget(path.c_str(), target.Out())))
    return {};
  return target;
}

LONG CPL_View::ShowLibraryMessage(IdeContext* context, HWND owner, UINT id, LPCWSTR insert) const {
  const std::u16string caption = qxlib::PainterString(qxlib::kPainterTextLibrary);
  return SysMessageBoxRes(context, owner, caption.c_str(), MB_ICONEXCLAMATION | MB_OK, m_instance, id,
                          insert ? insert : u"");
}

// Answers 1 to refuse and 0 to go ahead, as the two guards below do. The visitor accepts the first
// window it is given, so a single open object painter is enough.
LONG CPL_View::CheckNoPainterOpen() {
  IdeContext* ide = SysGetContext();
  if (!VisitObjectPainters(ide, [](HWND) { return true; })) return 0;
  ShowLibraryMessage(ide, PainterOwner(), kPainterOpenText);
  return 1;
}

LONG CPL_View::CheckNoPainterOpenFor(IdeContext* record) {
  // Only a painter that answers with this very record counts, compared by pointer; painters
  // working in another context do not block. A null record finds no window and gives 0.
  if (!VisitObjectPainters(record, [record](HWND painter) { return PainterContextOf(painter) == record; }))
    return 0;
  ShowLibraryMessage(record, PainterOwner(), kPainterOpenText);
  return 1;
}

LONG CPL_View::CheckNoPainterBuilding() {
  IdeContext* ide = SysGetContext();
  // Narrower than CheckNoPainterOpen: a painter blocks only if it answers with some context
  // record, whichever it is.
  if (!VisitObjectPainters(ide, [](HWND painter) { return PainterContextOf(painter) != nullptr; })) return 0;
  ShowLibraryMessage(ide, PainterOwner(), kPainterBuildingText);
  return 1;
}

HWND CPL_View::PainterOwner() const {
  PainterRecord* record = m_painter ? m_painter->Record() : nullptr;
  return record ? record->owner : nullptr;
}

IdeContext* CPL_View::PainterContextRecord() const {
  PainterRecord* record = m_painter ? m_painter->Record() : nullptr;
  return record ? record->context : nullptr;
}

void CPL_View::RunBuild(LONG full) {
  if (!IsActive()) return;
  IdeContext* context = PainterContextRecord();
  // In a reduced context the whole context is built by DevBuild, before the selection is read, so
  // what is selected plays no part.
  if (context && (context->ContextFlags & (kContextReducedA | kContextReducedB))) {
    DevBuild(context, full, 0);
    return;
  }
  InterfacePtr<IUB_ProviderItem> item;
  if (FAILED(GetFirstSelectedItem(item.Out()))) return;
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
  if (IsWorkspacesItem(item.Get())) {
    if (CheckNoPainterBuilding() || !workspace) return;
    if (full)
      workspace->FullBuildAll();
    else
      workspace->IncrementalBuildAll();
    return;
  }
  if (!IsTargetsItem(item.Get())) return;
  InterfacePtr<IQX_Target> target = TargetOfItem(item.Get(), workspace.Get());
  if (!target) return;
  workspace->PrepareTarget(target.Get());
  workspace->ActivateTarget(target.Get());
  // The flag is set just around the target's own build call; the DevBuild and workspace paths
  // leave it alone. An early return added between the two assignments would leave it at 1.
  m_building = 1;
  if (full)
    target->FullBuild();
  else
    target->IncrementalBuild();
  m_building = 0;
}

void CPL_View::OnFullBuild() { RunBuild(1); }

void CPL_View::OnIncrementalBuild() { RunBuild(0); }

void CPL_View::RunOrDebug(bool debug) {
  if (!IsActive()) return;
  InterfacePtr<IUB_ProviderItem> item;
  if (FAILED(GetFirstSelectedItem(item.Out()))) return;
  if (IsWorkspacesItem(item.Get())) {
    IdeContext* ide = SysGetContext();
    // Sent as a menu command: both ids fit in the low word, so the notification code in the high
    // word stays 0.
    if (ide && ide->frameWindow) SendMessageW(ide->frameWindow, WM_COMMAND, debug ? kFrameDebug : kFrameRun, 0);
    return;
  }
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
  InterfacePtr<IQX_Target> target = TargetOfItem(item.Get(), workspace.Get());
  if (!target) return;
  workspace->PrepareTarget(target.Get());
  workspace->ActivateTarget(target.Get());
  if (!debug) {
    target->Run();
    return;
  }
  // Debugging is started by the workspace and followed by a refresh of the target, whereas a plain
  // run is started by the target itself and returns above.
  workspace->DebugTarget(target.Get());
  target->Refresh();
}

void CPL_View::OnRunTarget() { RunOrDebug(false); }

void CPL_View::OnDebugTarget() { RunOrDebug(true); }

void CPL_View::OnConvertToUnicode() {
  if (!IsActive() || !m_painter || !m_painter->Record()) return;
  DevToWide(PainterOwner(), m_painter->Record());
}

void CPL_View::OnConvertToAnsi() {
  if (!IsActive() || !m_painter || !m_painter->Record()) return;
  DevToAnsi(PainterOwner(), m_painter->Record());
}

// The answer runs opposite to the painter guards: 1 means go on, 0 means a message was shown and
// the command must stop. The record is used untested, so the caller has to rule out null first.
LONG CPL_View::CheckWorkspaceOrProject(IdeContext* record) const {
  if (!record->targetRecord && (record->ContextFlags & kContextFullMask)) {
    ShowLibraryMessage(record, PainterOwner(), kNoTargetsText);
    return 0;
  }
  if ((record->ContextFlags & kContextGridletProject) &&
      !qxlib::QueryServiceAs<IQX_IdeProject>(m_host.Get(), IID_IQX_IdeProject)) {
    ShowLibraryMessage(record, PainterOwner(), kNoProjectText);
    return 0;
  }
  return 1;
}

void CPL_View::OnMigrate() {
  if (!IsActive() || !m_painter || !m_painter->Record()) return;
  PainterRecord* painter = m_painter->Record();
  IdeContext* remembered = painter->context;
  // Without a workspace the painter's own record is migrated. With one, a selected target supplies
  // the record through CollectSelectedEntries, and any other selection, or none, takes the
  // workspace's.
  IdeContext* record = remembered;
  if (InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get())) {
    InterfacePtr<IUB_ProviderItem> item;
    if (SUCCEEDED(GetFirstSelectedItem(item.Out())) && IsTargetsItem(item.Get())) {
      const std::u16string caption = qxlib::PainterString(kMigrateText);
      record = CollectSelectedEntries(item.Get(), workspace.Get(), caption.c_str(), nullptr, nullptr);
    } else {
      record = QueryItemObject(workspace.Get());
    }
  }
  if (!record || !CheckWorkspaceOrProject(record)) return;
  // DevMigrateApplication receives the painter record rather than a context, so the chosen context
  // has to be placed in it first. Nothing may return between here and the restore, or the painter
  // would keep working in the migrated record. The activation after a result of 1 still runs with
  // the chosen context in place.
  painter->context = record;
  if (DevMigrateApplication(painter->owner, painter) == 1) ActivateTargetOfItem(nullptr);
  // Whatever the migration did, the painter works in its own record again.
  painter->context = remembered;
}
