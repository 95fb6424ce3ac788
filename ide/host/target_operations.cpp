// target_operations.cpp - what the IDE does when a painter builds, runs, debugs, deploys or removes a target of
// the open workspace, or builds the open project's deployment. Builds compile the target's application in the
// target's own context through the development library, loaded by name like the machine; running and
// debugging are the IDE's and are recorded (qxsys::RecordIdeEvent) as the project object records its runs.
#include <module_export.h>
#include <qxdev190.h>
#include <qxsys190/ide_messages.h>
#include <win/text.h>

#include <new>

#include "workspace_service.h"

namespace qxhost {
namespace {

// DevBuild(context, full, source): non-zero when everything compiled.
using BuildFunction = decltype(&DevBuild);

// The development library stays loaded for the process, as the IDE keeps its own libraries.
BuildFunction DevelopmentBuild() {
  static const BuildFunction build = [] {
    HMODULE module = LoadLibraryW(u"qxdev190.dll");
    return QX_EXPORT(module, DevBuild);
  }();
  return build;
}

void RecordTargetEvent(const char* call, UINT value, IdeContext* record, const std::u16string& label) {
  qxsys::RecordIdeEvent({call, value, 0, reinterpret_cast<LPARAM>(record), label});
}

}  // namespace

HRESULT TargetObject::Build(LONG full) {
  RecordTargetEvent(full ? "Target.FullBuild" : "Target.IncrementalBuild", 0, ContextRecord(), Label());
  BuildFunction build = DevelopmentBuild();
  if (!build || !ContextRecord()) return E_FAIL;
  return build(ContextRecord(), full, 0) ? S_OK : E_FAIL;
}

HRESULT TargetObject::Refresh() { return Reread().empty() ? S_OK : E_FAIL; }

HRESULT TargetObject::Run() {
  RecordTargetEvent("Target.Run", 0, ContextRecord(), Label());
  return S_OK;
}

HRESULT TargetObject::RecordFiles(const char* call, IEnumObjects* paths) {
  if (!paths) return E_POINTER;
  std::u16string lines;
  paths->Reset();
  for (;;) {
    IUnknown* next = nullptr;
    if (paths->Next(1, &next, nullptr) != S_OK || !next) break;
    IStringObject* path = nullptr;
    if (SUCCEEDED(next->QueryInterface(IID_IStringObject, reinterpret_cast<void**>(&path))) && path) {
      LPCWSTR chars = nullptr;
      if (!lines.empty()) lines += u'\n';
      if (SUCCEEDED(path->GetBuffer(&chars))) lines += text::View(chars);
      path->Release();
    }
    next->Release();
  }
  RecordTargetEvent(call, 0, ContextRecord(), lines);
  return S_OK;
}

HRESULT TargetObject::SetProjects(ShrList* projects) {
  if (!projects) return E_POINTER;
  std::u16string lines;
  for (ShrListNode* node = projects->first; node; node = node->next) {
    if (!lines.empty()) lines += u'\n';
    if (node->data) lines += text::View(static_cast<LPCWSTR>(node->data));
  }
  RecordTargetEvent("TargetSettings.SetProjects", 0, ContextRecord(), lines);
  return S_OK;
}

HRESULT TargetObject::MigrateWeb(LONG value) {
  RecordTargetEvent("TargetFolder.MigrateWeb", static_cast<UINT>(value), ContextRecord(), Label());
  return S_OK;
}

Ref<TargetObject> WorkspaceObject::Known(IQX_Target* target) {
  for (auto& known : Targets())
    if (static_cast<IQX_Target*>(known.Get()) == target) return known;
  return {};
}

HRESULT WorkspaceObject::RemoveTarget(IQX_Target* target) {
  if (!target) return E_POINTER;
  Ref<TargetObject> known = Known(target);
  if (!known) return E_INVALIDARG;
  {
    std::lock_guard guard(m_lock);
    WorkspaceDefinition changed = m_definition;
    const std::u16string path = known->Definition().path;
    std::erase_if(changed.targets, [&](const std::u16string& listed) { return text::EqualNoCase(listed, path); });
    if (text::EqualNoCase(changed.currentTarget, path)) changed.currentTarget.clear();
    if (!WriteWorkspaceFile(changed)) return E_FAIL;
    m_definition = std::move(changed);
    std::erase_if(m_targets, [&](const Ref<TargetObject>& listed) { return listed.Get() == known.Get(); });
  }
  RecordTargetEvent("Workspace.RemoveTarget", 0, nullptr, known->Label());
  AnnounceTargetListChanged();
  return S_OK;
}

HRESULT WorkspaceObject::BuildAll(LONG full) {
  HRESULT result = S_OK;
  for (auto& target : Targets())
    if (FAILED(target->Build(full))) result = E_FAIL;
  return result;
}

HRESULT WorkspaceObject::DebugTarget(IQX_Target* target) {
  Ref<TargetObject> known = Known(target);
  if (!known) return E_INVALIDARG;
  RecordTargetEvent("Target.Debug", 0, known->ContextRecord(), known->Label());
  return S_OK;
}

HRESULT WorkspaceObject::DeployTarget(IQX_Target* target) {
  Ref<TargetObject> known = Known(target);
  if (!known) return E_INVALIDARG;
  RecordTargetEvent("Target.Deploy", 0, known->ContextRecord(), known->Label());
  return known->Build(1);
}

HRESULT WorkspaceObject::DeployWorkspace() {
  qxsys::RecordIdeEvent({"Workspace.Deploy", 0, 0, 0, DisplayText(m_definition.path)});
  return BuildAll(1);
}

// The deployment of a project is its libraries' to build; they must all be there.
LONG ProjectObject::BuildDeployment() {
  qxsys::RecordIdeEvent({"Project.BuildDeployment", 0, 0, 0, m_definition.path});
  for (const auto& library : m_definition.libraries)
    if (GetFileAttributesW(library.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
  return 1;
}

}  // namespace qxhost
