// tree_roots.cpp - opening a root: a "Workspaces" or "Gridlet Project" item stands for the open workspace
// or project file, a target root is read again, and a workspace root may get the workspace's extra folder.
#include <qxsys190/context.h>

#include "framework/browser/browser_support.h"
#include "framework/items/provider_services.h"
#include "framework/tree/tree_browser.h"
#include "framework/tree/tree_browser_item.h"
#include "framework/framework_texts.h"
#include "framework/tree/workspace_folder.h"
#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"
#include "framework/utilities/service_query.h"

namespace {

// {4D291CC6-070B-11D3-810B-00104BA05E59}: the IDE's Gridlet project; {4D291CC7-...} its file name, laid out
// as the workspace's (slot 4: the file without its extension).
constexpr IID kIdeProject = {0x4D291CC6, 0x070B, 0x11D3, {0x81, 0x0B, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0x59}};
constexpr IID kIdeProjectInfo = {0x4D291CC7, 0x070B, 0x11D3, {0x81, 0x0B, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0x59}};

struct RootForm {
  UINT type;       // the root type that stands for the file
  IID object;      // the IDE object asked for
  IID info;        // its file name
  LPCWSTR suffix;  // of the file
  UINT emptyText;  // the path when there is no such object
  bool workspace;
};

constexpr RootForm kWorkspaceForm = {qxlib::kTextWorkspaces, IID_IQX_IdeWorkspace, IID_IQX_WorkspaceInfo,
                                     u".qxw", qxlib::kTextNoWorkspace, true};
constexpr RootForm kProjectForm = {qxlib::kTextGridletProject, kIdeProject, kIdeProjectInfo,
                                   u".gtp", qxlib::kTextNoProject, false};

// The IDE's object of that kind: the application object answers it, else the IDE's services do.
InterfacePtr<IUnknown> IdeObject(REFIID id) {
  IdeContext* context = SysGetContext();
  if (!context) return {};
  InterfacePtr<IUnknown> found;
  if (context->application &&
      SUCCEEDED(context->application->QueryInterface(id, reinterpret_cast<void**>(found.Out()))) && found)
    return found;
  return qxlib::QueryServiceAs<IUnknown>(context->serviceProvider, id);
}

// The file the open workspace or project is read from, or empty without one.
std::u16string IdeObjectFile(const RootForm& form) {
  InterfacePtr<IUnknown> object = IdeObject(form.object);
  InterfacePtr<IQX_WorkspaceInfo> info;
  StringObjectPtr name;
  if (!object || FAILED(object->QueryInterface(form.info, reinterpret_cast<void**>(info.Out()))) || !info ||
      FAILED(info->GetName(name.Out())) || !name)
    return {};
  return std::u16string(name.GetText()) + form.suffix;
}

StringObjectPtr FileUrl(LPCWSTR path) {
  StringObjectPtr url;
  qxlib::ItemUrl parts = qxlib::ItemUrl::Create();
  if (!parts.IsValid() || FAILED(parts.Set(qxlib::kUrlService, qxlib::kFileService)) ||
      FAILED(parts.Set(qxlib::kUrlPath, path)) || FAILED(parts.Format(url.Out())))
    url.Reset();
  return url;
}

// The item of the workspace or project file (or of the empty text); null when the provider cannot make it.
InterfacePtr<IUB_ProviderItem> FileRootItem(IQX_ServiceContainer* services, const RootForm& form,
                                            const std::u16string& path) {
  StringObjectPtr url = FileUrl(path.c_str());
  InterfacePtr<IUB_ProviderItem> item;
  if (!url) return item;
  auto out = reinterpret_cast<void**>(item.Out());
  HRESULT result = E_FAIL;
  if (form.workspace && FP_CreateWorkspaceItem)
    result = FP_CreateWorkspaceItem(services, url.Get(), 0, IID_IUB_ProviderItem, out);
  else if (!form.workspace && FP_CreateGTProjectItem)
    result = FP_CreateGTProjectItem(services, url.Get(), IID_IUB_ProviderItem, out);
  if (FAILED(result)) item.Reset();
  return item;
}

}  // namespace

InterfacePtr<IUB_ProviderItem> CUB_TreeBrowser::SubstituteRoot(IUB_ProviderItem* item) {
  InterfacePtr<IUB_ProviderItem> root(item);
  StringObjectPtr type;
  CUB_BrowserItem::GetItemProperty(item, u"Type", type);
  for (const RootForm* form : {&kWorkspaceForm, &kProjectForm}) {
    if (!qxlib::TypeIs(type, form->type)) continue;
    std::u16string file = IdeObjectFile(*form);
    if (file.empty()) file = qxlib::LoadTextString(form->emptyText, qxlib::kShowTextCapacity);
    // A root that shows the file already stays.
    StringObjectPtr label;
    CUB_BrowserItem::GetItemProperty(item, u"Label", label);
    std::u16string shown = label ? std::u16string(label.GetText()) : std::u16string();
    std::u16string named = file;
    if (named.size() >= text::View(form->suffix).size() &&
        text::EqualNoCase(std::u16string_view(named).substr(named.size() - text::View(form->suffix).size()),
                          text::View(form->suffix)))
      named.resize(named.size() - text::View(form->suffix).size());
    if (shown == named) return root;
    if (InterfacePtr<IUB_ProviderItem> made = FileRootItem(Services(), *form, file)) root = made;
    return root;
  }
  if (qxlib::TypeIs(type, qxlib::kTextTargets)) {
    auto workspace = qxlib::QueryServiceAs<IQX_Workspace>(Services(), IID_IQX_IdeWorkspace);
    StringObjectPtr url;
    InterfacePtr<IQX_Target> target;
    if (workspace && CUB_BrowserItem::GetItemProperty(item, u"URL", url)) {
      qxlib::ItemUrl parsed = qxlib::ItemUrl::Parse(url.Get());
      LPCWSTR path = parsed.GetText(qxlib::kUrlPath);
      if (path && SUCCEEDED(workspace->FindTarget(path, target.Out())) && target) workspace->RereadTarget(target.Get());
    }
  }
  return root;
}

HRESULT CUB_TreeBrowser::OpenRootImpl(IUB_ProviderItem* item, LONG recordHistory, LONG expand, LONG notify) {
  if (!item) return E_INVALIDARG;
  if (!m_tree) return E_FAIL;
  // The item may be the root shown now, whose record goes with the Clear.
  InterfacePtr<IUB_ProviderItem> given(item);
  if (RootTreeRecord()) {
    m_workspaceNode = FALSE;
    Clear();
  }
  InterfacePtr<IUB_ProviderItem> root = SubstituteRoot(item);
  auto* record = static_cast<CUB_TreeBrowserItem*>(NewRecord(root.Get()));
  if (!record) return E_OUTOFMEMORY;
  if (!record->Insert(nullptr)) {
    delete record;
    return E_FAIL;
  }
  SetRootItem(root.Get());
  History().SetCurrent(root.Get());
  if (recordHistory) History().Add(root.Get());
  if (expand) {
    record->Expand(0, 0);
    AddExtraFolderNode();
  }
  if (notify) Notify(qxlib::kTreeRootOpened, nullptr);
  return S_OK;
}

void CUB_TreeBrowser::AddExtraFolderNode() {
  CUB_TreeBrowserItem* root = RootTreeRecord();
  StringObjectPtr type;
  if (!root || !root->GetItemProperty(u"Type", type) || !qxlib::TypeIs(type, qxlib::kTextWorkspaces)) return;
  if (!SysMenuExtenderGate() || !ProviderManager()) return;
  auto workspace = qxlib::QueryServiceAs<IUnknown>(Services(), IID_IQX_IdeWorkspace);
  InterfacePtr<IQX_WorkspaceFolder> folder;
  if (!workspace ||
      FAILED(workspace->QueryInterface(IID_IQX_WorkspaceFolder, reinterpret_cast<void**>(folder.Out()))) || !folder)
    return;
  LPWSTR name = nullptr;
  LPWSTR path = nullptr;
  if (SUCCEEDED(folder->GetFolderName(&name)) && SUCCEEDED(folder->GetFolderPath(&path)) && path) {
    StringObjectPtr url = FileUrl(path);
    InterfacePtr<IUB_ProviderItem> item;
    if (url && !GetRecordFromURL(url.Get()) && SUCCEEDED(ProviderManager()->CreateItem(url.Get(), item.Out())) &&
        item) {
      InterfacePtr<IQxFolderQuilletExt> extension;
      if (SUCCEEDED(item->QueryInterface(IID_IQxFolderQuilletExt, reinterpret_cast<void**>(extension.Out()))) &&
          extension) {
        // The flag keeps display choices off the node; the painter knows the folder by the shared text.
        extension->SetFlag(1);
        extension->SetFolderPath(path);
        auto* record = static_cast<CUB_TreeBrowserItem*>(NewRecord(item.Get()));
        if (record && record->Insert(root))
          m_extraFolder = record;
        else
          delete record;
      }
    }
  }
  ShrFree(name);
  ShrFree(path);
}

void CUB_TreeBrowser::OpenWorkspaceNode(bool gridletProject) {
  const RootForm& form = gridletProject ? kProjectForm : kWorkspaceForm;
  std::u16string file = IdeObjectFile(form);
  if (file.empty()) file = qxlib::LoadTextString(form.emptyText, qxlib::kShowTextCapacity);
  InterfacePtr<IUB_ProviderItem> item = FileRootItem(Services(), form, file);
  if (!item) return;
  if (!gridletProject) m_workspaceNode = TRUE;
  OpenRootImpl(item.Get(), 1, 1, 1);
}
