// gtproject_item.cpp - the item of a Gridlet project file, the root of a project-rooted tree or "(No Project)",
// and its node of the current library list's libraries.
#include <vector>

#include "entrydialogs/createlibrary/create_library.h"
#include "entrydialogs/guards/library_guards.h"
#include "framework/browser/painter_service.h"
#include "framework/utilities/library_list.h"
#include "providers/item_menu.h"
#include "providers/library_item.h"
#include "providers/provider_support.h"
#include "providers/workspace_items.h"
#include "sourcecontrolui/command_builders.h"

namespace {

// {7F4E16D3-093A-44A7-916E-558A550A1185}: the project image's key in the browsers' image list.
constexpr GUID kProjectImageKey = {0x7F4E16D3, 0x093A, 0x44A7, {0x91, 0x6E, 0x55, 0x8A, 0x55, 0x0A, 0x11, 0x85}};
// This number is asked of the IDE's image service; the icon below is the fallback when that
// service is absent or has no such image.
constexpr LONG kIdeProjectImage = 1118;
constexpr WORD kProjectIcon = 9002;
constexpr UINT kTextReadOnlyProject = 30706;

// The project image: registered once under its key, the IDE's own image when it has one.
LONG ProjectImage(IQX_ServiceContainer* services) {
  InterfacePtr<IQX_ImageListService> images =
      qxlib::QueryServiceAs<IQX_ImageListService>(services, IID_IQX_ImageListService);
  LONG index = -1;
  // Without an image list service there is nowhere to keep the image, and -1 is returned.
  if (!images) return index;
  const BYTE* key = reinterpret_cast<const BYTE*>(&kProjectImageKey);
  // A key that is found with a negative index counts as not found. The index is then reset, so
  // that nothing left by this search reaches the next step.
  if (SUCCEEDED(images->FindKey(key, &index)) && index >= 0) return index;
  index = -1;
  InterfacePtr<IQX_ImageService> ide = qxlib::QueryServiceAs<IQX_ImageService>(services, IID_IQX_ImageService);
  if (ide && SUCCEEDED(ide->GetImageIndex(kIdeProjectImage, &index)) && index >= 0) {
    // Registering the IDE's image under the key lets the next call return from the search above,
    // without asking the IDE again.
    images->RegisterKey(key, index);
    return index;
  }
  return qxlib::AddKeyedIcon(services, kProjectImageKey, kProjectIcon);
}

// The libraries of the current library list, split at ";" and line feeds, each once whatever its case;
// false without a list.
bool CurrentLibraries(IQX_ServiceContainer* services, std::vector<std::u16string>* libraries) {
  // False (no context or no list) is not the same as true with an empty result: GetChildren fails
  // on the first and gives an empty enumeration on the second, while HasChildren answers 0 to
  // both.
  IdeContext* context = qxlib::IdeContextOf(services);
  LPWSTR list = context ? PL_UtilGetLibraryList(context) : nullptr;
  if (!list) return false;
  for (std::u16string& library : qxlib::SplitLibraryList(list, u";\n")) {
    bool seen = false;
    // The first spelling and the order of the list are kept: "Base;Util;BASE" gives "Base" and
    // "Util". Order matters, as the node shows the libraries in the order found here.
    for (const auto& earlier : *libraries) seen = seen || text::EqualNoCase(earlier, library);
    if (!seen) libraries->push_back(std::move(library));
  }
  // The list belongs to the context's pool and has to go back to that same pool. The names were
  // split into strings of their own, so they outlive it.
  ShrHeapFree(context->pool, list);
  return true;
}

}  // namespace

// The type's text serves as the label until LabelFromPath may replace it. A URL that can't be
// parsed therefore leaves a labelled item that claims children but has no project image.
CFP_GTProject::CFP_GTProject(IQX_ServiceContainer* services, IStringObject* url) : CFP_SubscriberItem(services, url) {
  Subscribe();
  SetTypeFromString(qxlib::kTextGridletProject);
  m_label.Assign(qxlib::LoadTextString(qxlib::kTextGridletProject, qxlib::kShortTextCapacity).c_str());
  m_hasChildren = 1;
  if (!qxlib::ItemUrl::Parse(m_url.Get()).IsValid()) return;
  // A true answer makes the item a leaf, overriding the 1 set above.
  if (LabelFromPath(Path(), u".gtp", false)) m_hasChildren = 0;
  m_imageIndex = m_selectedImageIndex = m_expandedImageIndex = ProjectImage(services);
}

// The state is not stored but read from the label, so whatever changes the label also changes the
// children and the menu. The comparison ignores case.
bool CFP_GTProject::IsNoProject() const {
  return text::EqualNoCase(text::View(m_label.GetText()),
                           qxlib::LoadTextString(qxlib::kTextNoProject, qxlib::kShortTextCapacity));
}

// An open project has one child, the node of its libraries, made from the same URL. "(No Project)"
// gives an empty enumeration and S_OK, not an error.
HRESULT CFP_GTProject::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  if (!list) return E_POINTER;
  if (!IsNoProject()) {
    InterfacePtr<IUB_ProviderItem> libraries;
    if (FAILED(FP_CreateGTProjectExpansions(m_services.Get(), m_url.Get(), IID_IUB_ProviderItem,
                                            reinterpret_cast<void**>(libraries.Out()))) ||
        !libraries)
      return E_FAIL;
    list.Append(libraries.Get());
  }
  return qxlib::HandOutEnumerator(list, out);
}

HRESULT CFP_GTProject::GetCommands(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  if (!list) return E_POINTER;
  const bool none = IsNoProject();
  // The type is compared with a fixed English text, ignoring case, and not with the text resource
  // that the label is loaded from.
  const bool projectType = text::EqualNoCase(text::View(m_type.GetText()), u"gridlet project");
  qxlib::ItemMenu menu(m_services.Get(), m_url.Get(), list.Get());
  menu.Add(30700, 20117);
  // The conditions on the separators keep the groups apart in each state. "(No Project)" of the
  // project type gets 20117, a line and 20118, with no line at the end. With a project open, the
  // line comes after 20118 instead, because further groups follow it.
  if (projectType && none) menu.Separator();
  menu.Add(30701, 20118);
  if (!none) menu.Separator();
  if (projectType && !none) {
    menu.Add(30703, 1610).Separator();
    menu.Add(AddSearchLibraryAction);
    menu.Add(30526, 20026);
    menu.Add(30705, 20120).Separator();
    menu.Add(30702, 20119).Separator();
  }
  // These two entries appear for any open project, even when the type test failed and the group
  // above was left out.
  if (!none) {
    menu.Add(qxlib::kTextShow, 20108).Separator();
    menu.Add(qxlib::kTextProperties, 20025);
  }
  // The additions aren't checked one by one; the menu is asked once at the end, and a failure
  // drops all of it.
  if (!menu.Ok()) return E_FAIL;
  return qxlib::HandOutEnumerator(list, out);
}

// Reached through the subscription made in the constructor. What the second parameter holds
// depends on the event, so it may be read only within the matching case.
void CFP_GTProject::OnEvent(LONG event, LPARAM, LPARAM second) {
  switch (event) {
    case qxlib::kIdeWorkspaceChanged:
    case qxlib::kIdeProjectChanged:
      FollowRootChange();
      break;
    case qxlib::kIdeFileChangeAhead: {
      // The project's file path is fetched anew from the application for each event. Each test
      // guards the next call, and if any step yields nothing, the change is not refused here.
      IdeContext* context = SysGetContext();
      InterfacePtr<IQX_IdeProject> project;
      StringObjectPtr file;
      if (context && context->application &&
          SUCCEEDED(context->application->QueryInterface(IID_IQX_IdeProject, reinterpret_cast<void**>(project.Out()))) &&
          project && SUCCEEDED(project->GetFilePath(file.Out())) && file)
        RefuseWhenReadOnly(file.GetText(), kTextReadOnlyProject, second);
      break;
    }
    case qxlib::kIdeNewLibrary: {
      InterfacePtr<IPL_PainterService> painter =
          qxlib::QueryServiceAs<IPL_PainterService>(m_services.Get(), qxlib::kPainterService);
      // The painter's context must be a LibrarySearchState, as the cast does not check it.
      // Browsers are told to refresh only if the save reports success.
      if (painter && PL_SaveCreateLibrary(static_cast<LibrarySearchState*>(painter->GetContext())))
        Publish(qxlib::kIdeRefresh, 0, nullptr);
      // For this event the second parameter is the address of a LONG, or zero. It is set to 1
      // whether or not a library was created.
      if (second) *reinterpret_cast<LONG*>(second) = 1;
      break;
    }
    default:
      break;
  }
}

CFP_GTProjectExpansions::CFP_GTProjectExpansions(IQX_ServiceContainer* services, IStringObject* url)
    : CUB_ExpansionItem(services, url) {
  SetTypeFromString(qxlib::kTextGridletProject);
  m_label.Assign(qxlib::LoadTextString(qxlib::kTextGridletProject, qxlib::kShortTextCapacity).c_str());
}

HRESULT CFP_GTProjectExpansions::HasChildren(LONG* flag) {
  if (!flag) return E_INVALIDARG;
  std::vector<std::u16string> libraries;
  // Worked out anew on each call, because the library list can change while the node exists.
  m_hasChildren = CurrentLibraries(m_services.Get(), &libraries) && !libraries.empty() ? 1 : 0;
  *flag = m_hasChildren;
  return S_OK;
}

HRESULT CFP_GTProjectExpansions::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  std::vector<std::u16string> libraries;
  if (!list || !CurrentLibraries(m_services.Get(), &libraries)) return E_FAIL;
  // Each library's URL carries this as its parent type, which keeps it apart from the items below
  // the library list, the parent type that the provider's CreateItem tests for.
  const std::u16string parentType = qxlib::LoadTextString(qxlib::kTextGridletProject, qxlib::kShortTextCapacity);
  for (const auto& library : libraries) {
    qxlib::ItemUrl url = qxlib::ItemUrl::Create();
    StringObjectPtr text;
    // A library whose URL can't be built is left out and the rest go on, but an item that can't be
    // created below fails the whole call.
    if (!url.IsValid() || FAILED(url.Set(qxlib::kUrlService, qxlib::kFileService)) ||
        FAILED(url.Set(qxlib::kUrlPath, library.c_str())) ||
        FAILED(url.Set(qxlib::kUrlParentType, parentType.c_str())) || FAILED(url.Format(text.Out())))
      continue;
    InterfacePtr<IUB_ProviderItem> item;
    if (FAILED(UB_CreateLibraryItem(m_services.Get(), text.Get(), 0, IID_IUB_ProviderItem,
                                    reinterpret_cast<void**>(item.Out()))) ||
        !item)
      return E_FAIL;
    list.Append(item.Get());
  }
  return qxlib::HandOutEnumerator(list, out);
}

HRESULT qxlib::CreateGTProjectItem(IQX_ServiceContainer* services, IStringObject* url, REFIID riid, void** out) {
  return qxlib::CreateAndQuery<CFP_GTProject>(riid, out, services, url);
}

// The exported entry; it only swaps the order of the last two arguments' names for
// qxlib::CreateGTProjectItem's call, which does the work, so both give the same item.
HRESULT FP_CreateGTProjectItem(IQX_ServiceContainer* services, IStringObject* url, REFIID riid, void** out) {
  return qxlib::CreateGTProjectItem(services, url, riid, out);
}

HRESULT FP_CreateGTProjectExpansions(IQX_ServiceContainer* services, IStringObject* url, REFIID riid, void** out) {
  return qxlib::CreateAndQuery<CFP_GTProjectExpansions>(riid, out, services, url);
}
