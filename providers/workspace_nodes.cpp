// workspace_nodes.cpp - the "Workspaces" and "Targets" nodes that drives and folders show in the full
// development environment.
#include <string>

#include "providers/file_items.h"
#include "providers/provider_support.h"

namespace {


// The open workspace, asked through the IDE context record's services.
InterfacePtr<IQX_Workspace> OpenWorkspace(IQX_ServiceContainer* services) {
  // The services given by the caller are used only when there is no context record.
  IdeContext* context = qxlib::IdeContextOf(services);
  return qxlib::QueryServiceAs<IQX_Workspace>(context ? context->serviceProvider : services, IID_IQX_IdeWorkspace);
}

// Whether the workspace's target enumerator yields an element.
bool HasTargets(IQX_Workspace* workspace) {
  InterfacePtr<IEnumObjects> targets;
  if (FAILED(workspace->EnumTargets(targets.Out())) || !targets) return false;
  InterfacePtr<IUnknown> first;
  // Success alone is not enough: the enumerator must also have handed over an element.
  return targets->Next(1, first.Out(), nullptr) == S_OK && first;
}

}  // namespace

CFP_WorkspaceExpansions::CFP_WorkspaceExpansions(IQX_ServiceContainer* services, IStringObject* url)
    : CUB_ExpansionItem(services, url) {
  SetTypeFromString(qxlib::kTextWorkspaces);
  m_label.Assign(qxlib::LoadTextString(qxlib::kTextWorkspaces, qxlib::kShortTextCapacity).c_str());
}

// The flag is written only when a workspace is open and the URL has no ".qxw"; otherwise the
// caller's value stays as it was. The stored answer is only ever raised here, so once targets were
// seen it remains 1 even if they are gone later.
HRESULT CFP_WorkspaceExpansions::HasChildren(LONG* flag) {
  if (!flag) return E_INVALIDARG;
  // Below a workspace file the caller has set the answer itself.
  if (text::View(m_url.GetText()).find(u".qxw") != std::u16string_view::npos) return S_OK;
  InterfacePtr<IQX_Workspace> workspace = OpenWorkspace(m_services.Get());
  if (!workspace) return E_FAIL;
  if (HasTargets(workspace.Get())) m_hasChildren = 1;
  *flag = m_hasChildren;
  return S_OK;
}

CFP_TargetExpansions::CFP_TargetExpansions(IQX_ServiceContainer* services, IStringObject* url)
    : CUB_ExpansionItem(services, url) {
  SetTypeFromString(qxlib::kTextTargets);
  m_label.Assign(qxlib::LoadTextString(qxlib::kTextTargets, qxlib::kShortTextCapacity).c_str());
}

// Does not count the targets: an open workspace is enough for the answer 1. Without one the call
// still succeeds but leaves the flag untouched, so the caller has to set it beforehand.
HRESULT CFP_TargetExpansions::HasChildren(LONG* flag) {
  if (!flag) return E_INVALIDARG;
  m_hasChildren = 1;
  if (OpenWorkspace(m_services.Get())) *flag = m_hasChildren;
  return S_OK;
}

HRESULT CFP_TargetExpansions::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Only a node made below a workspace-rooted workspace item lists the workspace's targets.
  std::u16string_view own = text::View(m_url.GetText());
  // Both marks are required: a URL with "App (C:\work).qxw" passes, while one with C:\work\app.qxw
  // has no ")" and fails.
  if (own.find(u".qxw") == std::u16string_view::npos || own.find(u')') == std::u16string_view::npos) return E_FAIL;
  ListObjectPtr list;
  if (!list) return E_FAIL;
  // An unusable URL gives an empty list and success, unlike the missing workspace below, which is
  // a failure.
  if (!qxlib::ItemUrl::Parse(m_url.Get()).IsValid()) return qxlib::HandOutEnumerator(list, out);
  InterfacePtr<IQX_Workspace> workspace = OpenWorkspace(m_services.Get());
  InterfacePtr<IEnumObjects> targets;
  if (!workspace || FAILED(workspace->EnumTargets(targets.Out())) || !targets) return E_FAIL;
  // The element is released in the loop header, so a target skipped with continue is released as
  // well before the next one is fetched.
  for (InterfacePtr<IUnknown> element; targets->Next(1, element.Out(), nullptr) == S_OK; element.Reset()) {
    InterfacePtr<IQX_Target> target;
    StringObjectPtr path, childUrl;
    if (FAILED(element->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(target.Out()))) || !target ||
        FAILED(target->GetPath(path.Out())) || !path)
      return E_FAIL;
    // Targets of kind 4 are shown only where the IDE lists them.
    LONG kind = 0;
    // A target whose kind cannot be read is still listed.
    if (SUCCEEDED(target->GetKind(&kind)) && kind == 4 && !ShrTargetKind4Enabled()) continue;
    LONG image = -1;
    // The value -1 leaves the choice to CFP_Target::FindImage, which falls back to the keyed icon.
    if (FAILED(target->GetImageIndex(&image))) image = -1;
    InterfacePtr<IUB_ProviderItem> child;
    // The child keeps this node's URL except for the path, which becomes the target's. The 0 marks
    // it as not part of a folder listing, so it subscribes to events. A single child that cannot
    // be made gives up the whole list.
    if (FAILED(qxlib::RewriteUrlPart(m_url.Get(), qxlib::kUrlPath, path.GetText(), childUrl.Out())) ||
        FAILED(FP_CreateTargetItem(m_services.Get(), childUrl.Get(), image, 0, IID_IUB_ProviderItem,
                                   reinterpret_cast<void**>(child.Out()))))
      return E_FAIL;
    list.Append(child.Get());
  }
  return qxlib::HandOutEnumerator(list, out);
}

HRESULT FP_CreateWorkspacesNode(IQX_ServiceContainer* services, IStringObject* url, REFIID riid, void** out) {
  return qxlib::CreateAndQuery<CFP_WorkspaceExpansions>(riid, out, services, url);
}

HRESULT FP_CreateTargetsNode(IQX_ServiceContainer* services, IStringObject* url, REFIID riid, void** out) {
  return qxlib::CreateAndQuery<CFP_TargetExpansions>(riid, out, services, url);
}
