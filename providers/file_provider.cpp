// file_provider.cpp - the provider of "file" URLs: which item a URL names.
#include <string>

#include "framework/items/provider_services.h"
#include "framework/providers/provider_interfaces.h"
#include "providers/file_items.h"
#include "providers/library_item.h"
#include "providers/library_provider.h"
#include "providers/provider_support.h"

namespace {

// The limit leaves room for a terminator, since openFile refuses a name and extension that
// together reach 260. With ".gtp" a name of 255 characters passes (259), while one of 256 (260)
// gives E_FAIL. The "(No ...)" texts are loaded with the same capacity.
constexpr size_t kOpenFileCapacity = 260;
constexpr WCHAR kComputerUrl[] = u"file://?type=Computer";

// The IDE's open Gridlet project; its display interface has the workspace's layout.
constexpr GUID kProjectService = IID_IQX_IdeProject;

// The name that the open workspace or project gives through its name interface; empty when none answers.
template <typename Info>
bool OpenFileName(IQX_ServiceContainer* services, REFGUID service, REFIID nameInterface, std::u16string& name) {
  // False means that the service itself is absent, and only then does openFile turn to the "(No
  // ...)" item or the computer. A service that is there but gives no name still yields true, so
  // true does not promise a name.
  InterfacePtr<IUnknown> object = qxlib::QueryServiceAs<IUnknown>(services, service);
  if (!object) return false;
  InterfacePtr<Info> info;
  StringObjectPtr text;
  if (SUCCEEDED(object->QueryInterface(nameInterface, reinterpret_cast<void**>(info.Out()))) && info)
    info->GetName(text.Out());
  // The name is overwritten on both outcomes, so no earlier text of the caller's is left in it.
  name = text ? std::u16string(text::View(text.GetText())) : std::u16string();
  return true;
}

// Whether the IDE has no current application, so that the "(No ...)" item stands for the open file.
bool NoApplication(IQX_ServiceContainer* services) {
  // Without a context the answer is false, which sends openFile to the computer item rather than
  // to a "(No ...)" item.
  IdeContext* context = qxlib::IdeContextOf(services);
  return context && !context->application;
}

}  // namespace

// The first test that matches decides: the type, then the parent type, then the class of the path,
// then the host, and last the computer. The order matters because a URL may carry several of these
// parts, and a type has to win over a path beside it. Each factory writes its item straight into
// the caller's pointer.
HRESULT CFP_FileProvider::CreateItem(IStringObject* url, IUB_ProviderItem** out) {
  if (!url) return E_INVALIDARG;
  if (!out) return E_POINTER;
  *out = nullptr;
  qxlib::ItemUrl parsed = qxlib::ItemUrl::Parse(url);
  if (!parsed.IsValid()) return E_FAIL;
  // An unreadable URL gives E_FAIL, a readable one of another service E_UNEXPECTED. The null test
  // must come first, as the view is taken of the returned text.
  LPCWSTR service = parsed.GetText(qxlib::kUrlService);
  if (!service || text::View(service) != qxlib::kFileService) return E_UNEXPECTED;
  IQX_ServiceContainer* services = m_services.Get();
  // The factories take an untyped pointer. Every call below asks for IID_IUB_ProviderItem, which
  // is what makes this cast of the typed pointer right; a call with another interface ID would
  // break it.
  void** item = reinterpret_cast<void**>(out);
  const std::u16string type = qxlib::UrlText(parsed, qxlib::kUrlType);
  const std::u16string libraryList = qxlib::LoadTextString(qxlib::kTextLibraryList, qxlib::kShortTextCapacity);
  // This uses the fixed computer URL and not the caller's, which still names a project or
  // workspace. The last line of the method, by contrast, keeps the caller's URL.
  auto computer = [&] { return PL_CreateComputerItem(services, StringObjectPtr(kComputerUrl).Get(), IID_IUB_ProviderItem, item); };
  // The open workspace or project as an item: its name with the extension, "(No ...)" without an
  // application, else the computer.
  auto openFile = [&](REFGUID serviceId, bool project, const std::u16string& extension, UINT noneText,
                      auto create) -> HRESULT {
    std::u16string name;
    bool found = project ? OpenFileName<IQX_WorkspaceInfo>(services, serviceId, IID_IQX_ProjectInfo, name)
                         : OpenFileName<IQX_WorkspaceInfo>(services, serviceId, IID_IQX_WorkspaceInfo, name);
    if (found) {
      // A name that leaves no room for its extension is refused rather than cut.
      if (name.size() + extension.size() >= kOpenFileCapacity) return E_FAIL;
      StringObjectPtr rewritten;
      // When the path can't be replaced, a project item is still made from the URL as it came, but
      // a workspace fails.
      if (FAILED(qxlib::RewriteUrlPart(url, qxlib::kUrlPath, (name + extension).c_str(), rewritten.Out())))
        return project ? create(url) : E_FAIL;
      return create(rewritten.Get());
    }
    // With an application present, or without a context, a missing workspace or project gives the
    // computer. Otherwise the "(No ...)" text becomes the path of the URL; the project item tells
    // its empty state by comparing its label with that same text resource.
    if (!NoApplication(services)) return computer();
    StringObjectPtr rewritten;
    if (FAILED(qxlib::RewriteUrlPart(url, qxlib::kUrlPath, qxlib::LoadTextString(noneText, kOpenFileCapacity).c_str(),
                                     rewritten.Out())))
      return E_FAIL;
    return create(rewritten.Get());
  };

  // The type is compared exactly, case included, with the loaded text resource.
  if (type == libraryList) return FP_CreateLibraryListItem(services, url, IID_IUB_ProviderItem, item);
  if (type == qxlib::LoadTextString(qxlib::kTextGridletProject, qxlib::kShortTextCapacity)) {
    return openFile(kProjectService, true, u".gtp", qxlib::kTextNoProject, [&](IStringObject* target) {
      return FP_CreateGTProjectItem(services, target, IID_IUB_ProviderItem, item);
    });
  }
  // Below a library list, a type that holds "^" also gives a library list item. This has to be
  // settled before the path is classified, or the path would choose the item.
  if (qxlib::UrlText(parsed, qxlib::kUrlParentType) == libraryList && type.find(u'^') != std::u16string::npos)
    return FP_CreateLibraryListItem(services, url, IID_IUB_ProviderItem, item);
  // Once the URL has a path the switch always returns, through its default if need be, so the host
  // is looked at only for URLs without a path.
  if (StringObjectPtr path = parsed.Get(qxlib::kUrlPath)) {
    switch (CUB_PathObject().Classify(path)) {
      case kPathLibrary: return UB_CreateLibraryItem(services, url, 0, IID_IUB_ProviderItem, item);
      // The folder factory takes the URL as text. A null text is passed on, and the factory turns
      // it into an empty one.
      case kPathFolder: {
        LPCWSTR urlText = nullptr;
        url->GetBuffer(&urlText);
        return FP_CreateFolderItem(services, urlText, IID_IUB_ProviderItem, item);
      }
      case kPathDrive: return FP_CreateDriveItem(services, url, IID_IUB_ProviderItem, item);
      // The path here only tells that a workspace is meant: openFile replaces it with the name of
      // the IDE's open workspace.
      case kPathWorkspace:
        return openFile(IID_IQX_IdeWorkspace, false, u".qxw", qxlib::kTextNoWorkspace, [&](IStringObject* target) {
          return FP_CreateWorkspaceItem(services, target, 0, IID_IUB_ProviderItem, item);
        });
      case kPathTarget:
        return FP_CreateTargetItem(services, url, -1, 0, IID_IUB_ProviderItem, item);
      default: return FP_CreateFileItem(services, url, -1, IID_IUB_ProviderItem, item);
    }
  }
  // A host without a path names a drive; with neither, the URL stands for the computer.
  if (parsed.Has(qxlib::kUrlHost)) return FP_CreateDriveItem(services, url, IID_IUB_ProviderItem, item);
  return PL_CreateComputerItem(services, url, IID_IUB_ProviderItem, item);
}

HRESULT PL_CreateFileProvider(IQX_ServiceContainer* services, REFIID riid, void** out) {
  CFP_FileProvider* provider = nullptr;
  try {
    provider = new CFP_FileProvider(services);
  } catch (const std::bad_alloc&) {
    provider = nullptr;
  }
  if (!provider) return E_OUTOFMEMORY;
  // The provider is registered before the interface is asked for, so it stays registered even when
  // the caller's interface is refused.
  if (services) services->RegisterService(kFileProviderService, static_cast<IUB_Provider*>(provider));
  HRESULT result = provider->QueryInterface(riid, out);
  // This gives up the reference from creation. The caller's own comes from QueryInterface, so the
  // release must follow it.
  provider->Release();
  return result;
}
