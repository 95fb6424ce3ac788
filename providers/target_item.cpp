// target_item.cpp - the item of a target file: a target of the open workspace, the root of a target-rooted
// tree, or a file of a folder listing; its contents nodes and its menu by the kind of target.
#include <ide_target_folders.h>
#include <qxmt190.h>

#include "framework/utilities/item_utilities.h"
#include "framework/utilities/source_control_client.h"
#include "providers/file_facts.h"
#include "providers/file_items.h"
#include "providers/item_menu.h"
#include "providers/provider_support.h"
#include "providers/workspace_items.h"
#include "sourcecontrolui/command_builders.h"

namespace {

// {E1A3BB31-0E0A-11D3-80F5-00104BA05ED8}: the target image's key in the browsers' image list.
constexpr GUID kTargetImageKey = {0xE1A3BB31, 0x0E0A, 0x11D3, {0x80, 0xF5, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0xD8}};
constexpr WORD kTargetIcon = 9002;
constexpr size_t kVersionCapacity = 261;
constexpr LONG kDeleted = 0x40;

// Keeps only the yes or no of the query, not the interface itself. A null object answers false, so
// BuildCommands can ask about a target it did not find.
bool Answers(IUnknown* object, REFIID id) {
  InterfacePtr<IUnknown> answer;
  return object && SUCCEEDED(object->QueryInterface(id, reinterpret_cast<void**>(answer.Out()))) && answer;
}

// Whether the target offers a library list: it answers the library-list interface and says it has one.
bool OffersLibraryList(IQX_Target* target) {
  LONG offered = 0;
  return target && SUCCEEDED(target->GetLibraryListFlag(&offered)) && offered;
}

}  // namespace

// The type and the generic label are set before the URL is looked at, so an item with an unusable
// URL still has a name. Everything that needs a path comes after that check.
CFP_Target::CFP_Target(IQX_ServiceContainer* services, IStringObject* url, LONG imageIndex, LONG folderListing)
    : CFP_SubscriberItem(services, url), m_folderListing(folderListing) {
  // Items of a folder listing stay unsubscribed, so GetChildren puts no question to the tree for
  // them.
  if (folderListing == 0) Subscribe();
  SetTypeFromString(qxlib::kTextTargets);
  m_label.Assign(qxlib::LoadTextString(qxlib::kTextTargets, qxlib::kShortTextCapacity).c_str());
  m_hasChildren = 1;
  if (!qxlib::ItemUrl::Parse(m_url.Get()).IsValid()) return;
  const std::u16string path = Path();
  // An unlisted item keeps its full path as the label, and BuildCommands hands that label to
  // FindTarget. A shorter text here would make the lookup miss the target and drop the entries
  // that depend on it.
  m_label.Assign(path.c_str());
  ReadFileFacts(path);
  FindStateImage();
  FindImage(imageIndex);
  // Has to follow the assignment of the full path, which it replaces with the file name: a listed
  // C:\work\app.qxt ends up labelled app.qxt.
  if (folderListing) LabelFromPath(path, {}, true);
}

// An index of -1 asks for a lookup, first of the target's own image in the open workspace, then of
// the keyed icon. Any other index is taken as it comes, so a caller that has already read the
// image, as CFP_TargetExpansions does, spares the search.
void CFP_Target::FindImage(LONG imageIndex) {
  m_imageIndex = imageIndex;
  if (imageIndex == -1) {
    InterfacePtr<IQX_Workspace> workspace = qxlib::QueryServiceAs<IQX_Workspace>(m_services.Get(), IID_IQX_IdeWorkspace);
    InterfacePtr<IQX_Target> target;
    if (workspace && SUCCEEDED(workspace->FindTarget(Path().c_str(), target.Out())) && target &&
        FAILED(target->GetImageIndex(&m_imageIndex)))
      m_imageIndex = -1;
    // Also reached when there is no workspace or the target is not in it, because the index is
    // then still the -1 passed in.
    if (m_imageIndex == -1) m_imageIndex = qxlib::KeyedIcons(m_services.Get(), kTargetImageKey, {kTargetIcon})[0];
  }
  m_selectedImageIndex = m_expandedImageIndex = m_imageIndex;
}

// Picks one of three sources. Without the painter service the state image is left as it was;
// without a source control client the engine's image is used; otherwise the image follows from the
// client's status of the target.
void CFP_Target::FindStateImage() {
  IQX_ServiceContainer* services = m_services.Get();
  if (!qxlib::HasService(services, qxlib::kPainterService)) return;
  qxlib::SccConnection scc(services);
  if (!scc.Client()) {
    m_stateImageIndex = EngineStateImage();
    return;
  }
  qxlib::ItemUtilities utilities(qxlib::IdeContextOf(services), services);
  IUnknown* self = static_cast<IUB_ProviderItem*>(this);
  if (!utilities.FindTargetItem(self)) {
    m_stateImageIndex = -1;
    return;
  }
  // These starting values stand when the full IDE flag is not set: SccStateImage then gets -1 and
  // the version becomes empty.
  LONG status = -1;
  WCHAR version[kVersionCapacity] = {};
  if (qxlib::ContextFlagsOf(services) & qxlib::kFlagsFullIde)
    utilities.ResolveItemContext(scc.Client(), self, &status, version, 0);
  m_version.Assign(version);
  m_stateImageIndex = qxlib::SccStateImage(status, scc.Multiple());
}

// The pointer travels as a plain number and no reference is added here, so it must not be used
// beyond the life of this item's own hold on the service.
LONG_PTR CFP_Target::GetObjectData() { return reinterpret_cast<LONG_PTR>(EventService()); }

HRESULT CFP_Target::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  bool rooted = false;
  LONG targetRooted = 0;
  if (m_folderListing == 0 && Subscribed()) {
    rooted = WorkspaceRooted();
    // The address of a local goes out as the first argument, and a subscriber answers by writing a
    // nonzero value through it. The answer has to be there when Publish returns, and it stays 0
    // when nobody writes one.
    Publish(qxlib::kIdeIsTargetTree, reinterpret_cast<LPARAM>(&targetRooted), nullptr);
  }
  InterfacePtr<IUB_ProviderItem> parent;
  if (FAILED(CreateParentItem(parent.Out())) || !parent) return E_FAIL;
  list.Append(parent.Get());
  if (rooted || targetRooted) {
    // The search is case-sensitive and covers the whole URL. With ".qxt" in it the folder node
    // comes first, otherwise the library node; the file node follows in both cases.
    const bool targetFile = text::View(m_url.GetText()).find(u".qxt") != std::u16string_view::npos;
    for (qxlib::ActionCreator create : {targetFile ? FP_CreateFolderExpansions : UB_CreateLibraryExpansions,
                                        static_cast<qxlib::ActionCreator>(FP_CreateFileExpansions)}) {
      InterfacePtr<IUB_ProviderItem> node;
      // One node that cannot be made fails the whole call, and the caller's pointer is still the
      // null set at the start.
      if (FAILED(create(m_services.Get(), m_url.Get(), IID_IUB_ProviderItem, reinterpret_cast<void**>(node.Out()))) ||
          !node)
        return E_FAIL;
      list.Append(node.Get());
    }
  }
  return qxlib::HandOutEnumerator(list, out);
}

HRESULT CFP_Target::GetCommands(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  if (!list) return E_POINTER;
  if (FAILED(BuildCommands(list.Get()))) return E_FAIL;
  return qxlib::HandOutEnumerator(list, out);
}

HRESULT CFP_Target::BuildCommands(ICollectionObject* list) {
  IQX_ServiceContainer* services = m_services.Get();
  const bool listed = m_folderListing != 0;
  // The browser is asked only for unlisted items, so listed and rooted are never both true and
  // their menu entries never mix.
  const bool rooted = !listed && WorkspaceRooted();
  qxlib::SccConnection scc(services);
  InterfacePtr<IQX_Workspace> workspace = qxlib::QueryServiceAs<IQX_Workspace>(services, IID_IQX_IdeWorkspace);
  InterfacePtr<IQX_Target> target;
  if (workspace && SUCCEEDED(workspace->FindTarget(m_label.GetText(), target.Out())) && target)
    workspace->PrepareTarget(target.Get());
  else
    target.Reset();
  // The three answers that shape the menu: a for a library list, b for the .NET assemblies
  // interface, c for the deploy folder interface. All are false when the target was not found,
  // since the pointer is then empty.
  const bool a = OffersLibraryList(target.Get());
  const bool b = Answers(target.Get(), IID_IQX_DotNetAssemblies);
  const bool c = Answers(target.Get(), IID_IQX_TargetDeployFolder);
  qxlib::ItemUtilities utilities(qxlib::IdeContextOf(services), services);
  IUnknown* self = static_cast<IUB_ProviderItem*>(this);
  // The order matters: Busy is asked only once a client is known to exist.
  const bool sccBlock = utilities.FindTargetItem(self) && (qxlib::ContextFlagsOf(services) & qxlib::kFlagsFullIde) &&
                        scc.Client() && !scc.Busy();
  LONG status = 0;
  if (sccBlock) {
    WCHAR version[kVersionCapacity] = {};
    utilities.ResolveItemContext(scc.Client(), self, &status, version, 0);
  }

  qxlib::ItemMenu menu(services, m_url.Get(), list);
  menu.Add(30521, 20097);
  if (rooted && !a) menu.Add(30615, 20111).Separator();
  if (listed) menu.Add(30460, 20105).Separator();
  if (rooted && !a) {
    menu.Add(30624, 1616);
    menu.Add(AddImportFolderAction).Separator();
  }
  if (rooted && a) menu.Add(30473, 20090).Separator();
  // Each group is closed by whichever of its entries comes last, which is why separators depend on
  // a, b and c. With a alone true the groups are: 30750 and remove; library list; migrate,
  // incremental build, full build and deploy; run and debug.
  if (rooted) {
    menu.Add(30750, 20306);
    menu.Add(LP_CreateRemoveTargetAction).Separator();
    if (a) {
      menu.Add(AddLibraryListAction);
      if (!b) menu.Separator();
    }
    if (b) menu.Add(AddNetAssembliesAction).Separator();
    menu.Add(a ? AddMigrateAction : AddMigrateWebAction);
    menu.Add(AddIncrementalBuildAction);
    menu.Add(AddFullBuildAction);
    menu.Add(AddDeployAction);
    if (!c) menu.Separator();
    if (c) menu.Add(AddDeployToEPAction).Separator();
    menu.Add(AddRunAction);
    if (!a) menu.Separator();
    if (a) menu.Add(AddDebugAction).Separator();
  }
  if (sccBlock) {
    menu.Add(LP_CreateGetLatestAction);
    menu.Add(LP_CreateCheckOutAction);
    menu.Add(LP_CreateCheckInAction);
    menu.Add(LP_CreateUndoCheckOutAction).Separator();
    menu.Add(AddToSourceControlAction);
    menu.Add(LP_CreateSccRemoveAction).Separator();
    // Compare and history need a nonzero status without the deleted bit: 0x01 enables them, 0x41
    // and 0 disable them. The status starts at 0, so they are also disabled when
    // ResolveItemContext writes nothing.
    const bool comparable = status != 0 && !(status & kDeleted);
    menu.Add(LP_CreateCompareDifferencesAction);
    if (!comparable) menu.Disable();
    menu.Add(LP_CreateShowHistoryAction);
    if (!comparable) menu.Disable();
    menu.Add(LP_CreateSccPropertiesAction);
    if (!(scc.Features() & 0x1000)) menu.Disable();
    menu.Add(LP_CreateRefreshStatusAction);
  }
  menu.Separator();
  if (!listed) menu.Add(qxlib::kTextShow, 20108).Separator();
  // These commands go straight into the list, past the menu object, so its success is checked
  // first.
  if (a && menu.Ok()) AppendServiceCommands(list, u"Target");
  menu.Add(30934, 20311);
  menu.Add(AddPropertiesAction);
  return menu.Ok() ? S_OK : E_FAIL;
}

// Only the clearing browser's release concerns a target, and the subscription handles it.
void CFP_Target::OnEvent(LONG, LPARAM, LPARAM) {}

// An imageIndex of -1 makes the item look up its own image; a nonzero folderListing makes it an
// unsubscribed file of a listing.
HRESULT FP_CreateTargetItem(IQX_ServiceContainer* services, IStringObject* url, LONG imageIndex, LONG folderListing,
                            REFIID riid, void** out) {
  return qxlib::CreateAndQuery<CFP_Target>(riid, out, services, url, imageIndex, folderListing);
}
