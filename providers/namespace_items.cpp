// namespace_items.cpp - the namespace item and the folder of the namespaces nested in it.
#include "providers/namespace_items.h"

#include <string>

#include "framework/module_instance.h"
#include "providers/item_menu.h"
#include "providers/namespace_listing.h"
#include "providers/provider_support.h"

namespace {

// Presents a namespace as a tree item whose children are its parent item, a set of kind folders
// and a folder of nested namespaces. The context flags and the question whether the item stands
// for entries without a namespace decide which folders appear. The nested folder reads the
// target's libraries and makes a further namespace item for each name found, so the tree deepens
// one level at a time. State travels in the URL: its namespace name part says which namespace an
// item or folder belongs to.
constexpr int kNoNamespaceCapacity = 127;
// Order matters: the constructor puts the first icon in m_imageIndex and the second in
// m_expandedImageIndex.
constexpr WORD kNamespaceIcons[] = {30719, 30720};
constexpr WORD kNoNamespaceIcons[] = {30721, 30722};

// The icon's index in the browsers' image list; the image list answers an icon it holds with its index.
LONG AddNamespaceIcon(IQX_ServiceContainer* services, WORD id) {
  InterfacePtr<IQX_ImageListService> images =
      qxlib::QueryServiceAs<IQX_ImageListService>(services, IID_IQX_ImageListService);
  HICON icon = LoadIconW(qxlib::ModuleInstance(), MAKEINTRESOURCEW(id));
  LONG index = -1;
  // A failed call may have written to index, so -1 is set again; a missing service or icon gives
  // -1 as well.
  if (!images || !icon || FAILED(images->AddIcon(icon, &index))) index = -1;
  if (icon) DestroyIcon(icon);
  return index;
}

bool KindsAllowed(DWORD flags) { return (flags & qxlib::kFlagsFullIde) != 0; }
// Bit 8 forbids outright; bit 2 or 4 forbids unless 0x100 is set too. So 0 and 0x102 are allowed,
// 2 and 0x108 are not.
bool WindowsAllowed(DWORD flags) { return ((flags & 6) == 0 || (flags & 0x100) != 0) && (flags & 8) == 0; }

// The pointer is borrowed from the context without a reference of its own, so callers must not
// release it.
IUnknown* NamespaceApplicationObject() {
  IdeContext* context = SysGetContext();
  return context ? context->application : nullptr;
}

bool HasWorkspace() {
  IUnknown* application = NamespaceApplicationObject();
  InterfacePtr<IQX_Workspace> workspace;
  return application &&
         SUCCEEDED(application->QueryInterface(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(workspace.Out()))) &&
         workspace;
}

}  // namespace

CUB_Namespace::CUB_Namespace(IQX_ServiceContainer* services, IStringObject* url, IStringObject* comment)
    : CUB_ObjectItem(services, url), m_comment(StringObjectPtr::Share(comment)) {
  // Can be set without looking: GetChildren puts the parent item in the list first, so a listing
  // that succeeds is not empty.
  m_hasChildren = 1;
  SetTypeFromString(qxlib::kTextNamespace);
  m_label = qxlib::LoadText(qxlib::kTextNamespace, qxlib::kShortTextCapacity);
  qxlib::ItemUrl parts = qxlib::ItemUrl::Parse(m_url.Get());
  LPCWSTR name = parts.IsValid() ? parts.GetText(qxlib::kUrlNamespaceName) : nullptr;
  // Without a name the item keeps the general label, and its image indexes stay as the base class
  // left them.
  if (!name) return;
  m_label.Assign(name);
  // The item for entries without a namespace is known by its name being this loaded label, in any
  // letter case. GetChildren repeats the test and must agree with it, or the icons and the folders
  // would contradict each other.
  const bool none =
      text::EqualNoCase(name, qxlib::LoadTextString(qxlib::kTextNoNamespaceItems, kNoNamespaceCapacity));
  const WORD* icons = none ? kNoNamespaceIcons : kNamespaceIcons;
  m_imageIndex = AddNamespaceIcon(services, icons[0]);
  m_expandedImageIndex = AddNamespaceIcon(services, icons[1]);
}

HRESULT CUB_Namespace::GetProperty(IStringObject* name, IStringObject** value) {
  LPCWSTR wanted = nullptr;
  if (value && name && SUCCEEDED(name->GetBuffer(&wanted)) && text::View(wanted) == u"Comment") {
    *value = m_comment.Get();
    // The caller receives a reference of its own; an item without a comment answers S_OK with a
    // null value.
    if (*value) (*value)->AddRef();
    return S_OK;
  }
  return CUB_ObjectItem::GetProperty(name, value);
}

HRESULT CUB_Namespace::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  if (!url.IsValid() || !HasWorkspace()) return E_FAIL;
  ListObjectPtr list;
  if (!list) return E_POINTER;
  InterfacePtr<IUB_ProviderItem> parent;
  if (FAILED(CreateParentItem(parent.Out())) || !parent) return E_FAIL;
  list.Append(parent.Get());
  IdeContext* context = SysGetContext();
  // Flags of 0 allow windows but not the kinds tied to kFlagsFullIde. A named namespace then shows
  // its parent, the window folder and the nested namespaces; the item without a namespace adds
  // gridlets, pipelines and queries.
  const DWORD flags = context ? context->ContextFlags : 0;
  const bool none = text::EqualNoCase(qxlib::UrlText(url, qxlib::kUrlNamespaceName),
                                      qxlib::LoadTextString(qxlib::kTextNoNamespaceItems, kNoNamespaceCapacity));
  // Creators are gathered first and run afterwards in this same order, which is the order of the
  // children.
  std::vector<qxlib::ActionCreator> folders;
  if (KindsAllowed(flags))
    folders.insert(folders.end(), {CUB_NSFunctionExpansions::Create, CUB_NSMenuExpansions::Create,
                                   CUB_NSStructureExpansions::Create, CUB_NSUserObjectExpansions::Create});
  if (WindowsAllowed(flags)) folders.push_back(CUB_NSWindowExpansions::Create);
  // Only entries without a namespace can be of the kinds that never lie in one.
  if (none) {
    if (KindsAllowed(flags)) folders.push_back(CUB_NSApplicationExpansions::Create);
    folders.push_back(CUB_NSGridletExpansions::Create);
    if (WindowsAllowed(flags)) folders.push_back(CUB_NSPipeLineExpansions::Create);
    if (KindsAllowed(flags)) folders.insert(folders.end(), {CUB_NSProjectExpansions::Create, CUB_NSProxyExpansions::Create});
    folders.push_back(CUB_NSQueryExpansions::Create);
  }
  if (WindowsAllowed(flags)) folders.push_back(CUB_NamespaceExpansions::Create);
  for (auto create : folders) {
    InterfacePtr<IUB_ProviderItem> folder;
    // One folder that cannot be made fails the whole call, so a caller does not get a partial
    // list.
    if (FAILED(create(m_services.Get(), m_url.Get(), IID_IUB_ProviderItem, reinterpret_cast<void**>(folder.Out()))) ||
        !folder)
      return E_FAIL;
    list.Append(folder.Get());
  }
  return qxlib::HandOutEnumerator(list, out);
}

HRESULT CUB_Namespace::GetCommands(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  qxlib::ItemMenu menu(m_services.Get(), m_url.Get(), list.Get());
  menu.Add(30579, 20108).Separator();
  // The menu is checked once, after the whole chain, before its list is handed out.
  if (!menu.Ok()) return E_FAIL;
  return qxlib::HandOutEnumerator(list, out);
}

CUB_NamespaceExpansions::CUB_NamespaceExpansions(IQX_ServiceContainer* services, IStringObject* url)
    : CUB_LibraryExpansionItem(services, url) {
  SetTypeFromString(qxlib::kTextNamespace);
  m_label = qxlib::LoadText(qxlib::kTextNamespace, qxlib::kShortTextCapacity);
  // Set without opening a library, so the folder may turn out empty when it is expanded.
  m_hasChildren = 1;
}

HRESULT CUB_NamespaceExpansions::Create(IQX_ServiceContainer* services, IStringObject* url, REFIID riid, void** out) {
  return qxlib::CreateAndQuery<CUB_NamespaceExpansions>(riid, out, services, url);
}

HRESULT CUB_NamespaceExpansions::HasChildren(LONG* flag) {
  if (!flag) return E_INVALIDARG;
  *flag = m_hasChildren;
  return S_OK;
}

HRESULT CUB_NamespaceExpansions::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  if (!url.IsValid()) return E_FAIL;
  std::vector<std::u16string> libraries;
  if (FAILED(qxlib::FindTargetLibraries(url.GetText(qxlib::kUrlTarget), &libraries))) return E_FAIL;
  // Taken as a copy before the loop, because the loop overwrites this part of the URL for each
  // child.
  const std::u16string name = qxlib::UrlText(url, qxlib::kUrlNamespaceName);
  IdeContext* context = qxlib::IdeContextOf(m_services.Get());
  // The prefix ends in "::", so for the namespace "a" an entry "a::b::w_one" yields "b", and the
  // child's URL names "a::b".
  for (const auto& nested : qxlib::ListNestedNamespaces(context ? context->pool : nullptr, libraries, name + u"::")) {
    StringObjectPtr childUrl;
    InterfacePtr<IUB_ProviderItem> child;
    if (FAILED(url.Replace(qxlib::kUrlNamespaceName, (name + u"::" + nested).c_str())) ||
        FAILED(url.Format(childUrl.Out())) ||
        FAILED(CUB_CreateNamespace(m_services.Get(), childUrl.Get(), 1, IID_IUB_ProviderItem,
                                   reinterpret_cast<void**>(child.Out()))) ||
        !child)
      return E_FAIL;
    list.Append(child.Get());
  }
  return qxlib::HandOutEnumerator(list, out);
}

// The LONG is ignored. The comment is a single blank, which is what the item's "Comment" property
// returns.
HRESULT CUB_CreateNamespace(IQX_ServiceContainer* services, IStringObject* url, LONG, REFIID riid, void** out) {
  StringObjectPtr comment(u" ");
  return qxlib::CreateAndQuery<CUB_Namespace>(riid, out, services, url, comment.Get());
}
