// folder_items.cpp - the folder item, its "Folders" node, and the children that drives and folders share.
#include <string>

#include "framework/browser/painter_service.h"
#include "framework/items/provider_services.h"
#include "framework/utilities/item_utilities.h"
#include "providers/file_facts.h"
#include "providers/file_items.h"
#include "providers/provider_support.h"

namespace {

constexpr WORD kClosedFolderIcon = 8008, kOpenFolderIcon = 8009;
// {21069223-B9E2-11D1-A49D-080009DCA9DB}: the folder images' key.
constexpr GUID kFolderImageKey = {0x21069223, 0xB9E2, 0x11D1, {0xA4, 0x9D, 0x08, 0x00, 0x09, 0xDC, 0xA9, 0xDB}};

// The number of live folder items. Each step from 0 to 1 makes the constructor look the images up
// again, so this also happens after all folders have gone and a new one comes.
LONG g_folders = 0;
// Shared by all folder items; -1 until the first constructor fills them, and kept when the last
// folder goes.
LONG g_closedImage = -1, g_openImage = -1;

// One command of a folder's menu: its label, number, whether it is shown and a separator after it.
struct FolderCommand {
  UINT label;
  LONG command;
  bool shown;
  bool separator;
};

// The order of the entries is the order of the menu. A hidden entry is skipped together with its
// separator, so a group that is hidden as a whole leaves no stray line behind. The first action
// that can't be made ends the work with the earlier ones already in the list, so the caller must
// drop the list on failure.
HRESULT AppendCommands(IQX_ServiceContainer* services, IStringObject* url, std::initializer_list<FolderCommand> commands,
                       ListObjectPtr& list) {
  for (const FolderCommand& entry : commands) {
    if (!entry.shown) continue;
    InterfacePtr<IQX_PropertySet> action;
    if (FAILED(LP_CreatePainterAction(services, url, entry.label, entry.command, IID_IQX_PropertySet,
                                      reinterpret_cast<void**>(action.Out()))) ||
        !action)
      return E_FAIL;
    if (entry.separator) action->SetLongProperty(StringObjectPtr(u"InsertSeparatorAfter").Get(), 1);
    list.Append(action.Get());
  }
  return S_OK;
}

}  // namespace

namespace qxlib {

// All nodes are made from the same URL; the item serves only to find the parent. One failure fails
// the whole call, so a caller never gets part of the children.
HRESULT DirectoryChildren(IUB_ProviderItem* item, IQX_ServiceContainer* services, IStringObject* url, bool flagged,
                          IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  if (!list) return E_FAIL;
  // Makes one node and appends it only when creation succeeded and gave an object; false tells the
  // caller to give up.
  auto add = [&](FileItemCreator create, bool flag) {
    InterfacePtr<IUB_ProviderItem> child;
    if (FAILED(create(services, url, IID_IUB_ProviderItem, reinterpret_cast<void**>(child.Out()))) || !child)
      return false;
    if (flag) {
      // A node without this interface is still listed, just without the flag.
      InterfacePtr<IQxFolderQuilletExt> folder;
      if (SUCCEEDED(child->QueryInterface(IID_IQxFolderQuilletExt, reinterpret_cast<void**>(folder.Out()))) && folder)
        folder->SetFlag(1);
    }
    list.Append(child.Get());
    return true;
  };
  InterfacePtr<IUB_ProviderItem> parent;
  // The parent comes first in the list, and a folder whose parent can't be made gives no children
  // at all.
  if (FAILED(item->CreateParentItem(parent.Out())) || !parent) return E_FAIL;
  list.Append(parent.Get());
  if (!add(FP_CreateFolderExpansions, false)) return E_FAIL;
  // A missing context counts as not being the full environment. The list then has four entries
  // (parent, "Folders", "Files", "Libraries"); in the full environment it has six.
  IdeContext* context = SysGetContext();
  if (context && (context->ContextFlags & kFlagsFullIde)) {
    if (!add(FP_CreateWorkspacesNode, false) || !add(FP_CreateTargetsNode, false)) return E_FAIL;
  }
  if (!add(FP_CreateFileExpansions, flagged) || !add(UB_CreateLibraryExpansions, false)) return E_FAIL;
  return HandOutEnumerator(list, out);
}

}  // namespace qxlib

CFP_Folder::CFP_Folder(IQX_ServiceContainer* services, IStringObject* url) : CUB_ObjectItem(services, url) {
  // Set without looking at the disk, since GetChildren lists the parent and the fixed nodes even
  // for an empty folder.
  m_hasChildren = 1;
  SetTypeFromString(qxlib::kTextFolders);
  const std::u16string path = qxlib::UrlText(qxlib::ItemUrl::Parse(m_url.Get()), qxlib::kUrlPath);
  // The label is what follows the last backslash: "C:\Src\Tools" gives "Tools". A path without a
  // backslash is used whole, and one that ends in a backslash gives an empty label.
  const size_t slash = path.rfind(u'\\');
  m_label.Assign(slash == std::u16string::npos ? path.c_str() : path.c_str() + slash + 1);
  if (!path.empty()) {
    // The date is assigned only when there is one, whereas the attributes are set on every path,
    // to an empty text if the URL has no path.
    if (std::u16string date = qxlib::ModificationDateText(path); !date.empty()) m_modificationDate.Assign(date.c_str());
    m_attributes.Assign(qxlib::ReadOnlyText(path).c_str());
  } else {
    m_attributes.Assign(u"");
  }
  if (++g_folders == 1) {
    bool known = false;
    std::vector<LONG> images = qxlib::KeyedIcons(services, kFolderImageKey, {kClosedFolderIcon, kOpenFolderIcon}, &known);
    g_closedImage = images[0];
    // When the key was known already, only the first index is used and the open image is taken to
    // be the next one, for example 12 and 13. The closed and open icons must therefore stay next
    // to each other, in this order.
    g_openImage = known ? images[0] + 1 : images[1];
  }
  m_imageIndex = g_closedImage;
  m_expandedImageIndex = g_openImage;
}

CFP_Folder::~CFP_Folder() { --g_folders; }

// The item's own flag travels on to its "Files" node, so that the node lists in the same mode as
// the folder.
HRESULT CFP_Folder::GetChildren(IEnumObjects** out) {
  return qxlib::DirectoryChildren(this, m_services.Get(), m_url.Get(), m_folderFlag != 0, out);
}

// The folder flag picks one of two menus. The flagged one has two fixed commands, and a third in
// front for the solution folder itself.
HRESULT CFP_Folder::GetCommands(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  IQX_ServiceContainer* services = m_services.Get();
  IStringObject* url = m_url.Get();
  ListObjectPtr list;
  if (!list) return E_FAIL;
  const std::u16string path = qxlib::UrlText(qxlib::ItemUrl::Parse(url), qxlib::kUrlPath);
  HRESULT result;
  if (m_folderFlag) {
    LPCWSTR solution = nullptr;
    GetFolderPath(&solution);
    // GetFolderPath may leave the pointer null, hence the tests before the view. The whole path
    // must match, whatever its case, so a sub-folder of the solution does not get the first
    // command.
    const bool isSolution = solution && *solution && text::EqualNoCase(text::View(solution), path);
    result = AppendCommands(services, url, {{30789, 6001, isSolution, true}, {30793, 6007, true, true}, {30790, 6002, true, false}},
                            list);
  } else {
    IdeContext* context = SysGetContext();
    bool inTarget = false, targetFolder = false;
    // Without a context, the full environment or the painter service both answers stay false, and
    // the commands that concern targets are hidden.
    if (context && (context->ContextFlags & qxlib::kFlagsFullIde) && qxlib::HasService(services, qxlib::kPainterService)) {
      qxlib::ItemUtilities utilities(qxlib::IdeContextOf(services), services);
      IUnknown* self = static_cast<IUB_ProviderItem*>(this);
      targetFolder = utilities.FindItemByPath(self);
      // A target's own folder also counts as lying in a target, which spares the second search. A
      // folder outside any target shows five commands, one inside a target eight, and a target's
      // own folder all ten.
      inTarget = targetFolder || utilities.FindTargetOfItem(self);
    }
    result = AppendCommands(services, url,
                            {{30521, 20097, inTarget, false},
                             {30615, 20111, true, true},
                             {30536, 20101, true, false},
                             {30460, 1266, true, true},
                             {30624, 1616, inTarget, false},
                             {30623, 20112, inTarget, true},
                             {30537, 20102, targetFolder, false},
                             {30516, 20092, targetFolder, true},
                             {30579, 20108, true, true},
                             {30464, 20025, true, false}},
                            list);
  }
  if (FAILED(result)) return E_FAIL;
  return qxlib::HandOutEnumerator(list, out);
}

CFP_FolderExpansions::CFP_FolderExpansions(IQX_ServiceContainer* services, IStringObject* url)
    : CUB_ExpansionItem(services, url) {
  SetTypeFromString(qxlib::kTextFolders);
  m_label.Assign(qxlib::LoadTextString(qxlib::kTextFolders, qxlib::kShortTextCapacity).c_str());
}

HRESULT CFP_FolderExpansions::HasChildren(LONG* flag) {
  if (!flag) return E_INVALIDARG;
  // If the URL can't be parsed, the earlier value of m_hasChildren is kept and returned, still
  // with S_OK.
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  if (url.IsValid()) {
    // The pattern joins the folder's path with the library pattern from the resources. Together
    // with DDL_DIRECTORY in the call below, one listing answers for both libraries and
    // sub-folders.
    const std::u16string pattern = qxlib::ActingPath(qxlib::JoinPath(
        qxlib::UrlText(url, qxlib::kUrlPath), qxlib::LoadTextString(qxlib::kTextLibraryPattern, 33)));
    qxlib::CurrentDirectoryKeeper keeper;
    // Sub-folders count here: the node answers whether the folder has anything to expand.
    m_hasChildren = ShrDirListHasFiles(GetDesktopWindow(), pattern.c_str(), DDL_DIRECTORY) ? 1 : 0;
  }
  *flag = m_hasChildren;
  return S_OK;
}

HRESULT FP_CreateFolderItem(IQX_ServiceContainer* services, LPCWSTR url, REFIID riid, void** out) {
  // A null URL becomes an empty text, so the constructor is always given a string object.
  StringObjectPtr text(url ? url : u"");
  return qxlib::CreateAndQuery<CFP_Folder>(riid, out, services, text.Get());
}

HRESULT FP_CreateFolderExpansions(IQX_ServiceContainer* services, IStringObject* url, REFIID riid, void** out) {
  return qxlib::CreateAndQuery<CFP_FolderExpansions>(riid, out, services, url);
}
