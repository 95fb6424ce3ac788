// library_provider.cpp - the library provider, the "^Parents" node and the path classifier.
#include "providers/library_provider.h"

#include <string>
#include <string_view>

#include "framework/providers/provider_interfaces.h"
#include "framework/utilities/path_policy.h"
#include "providers/entry_items.h"
#include "providers/provider_support.h"

namespace {

// Turns library URLs into tree items, makes the node that leads from an item to its parent, and
// sorts path text into kinds. A URL given to the provider is checked, then goes to a class-browser
// creator or to the creator whose label equals the URL's type. The parent node works the other way
// round: it holds a URL and, when expanded, hands it to the provider manager to get its one child.
// Path classification shares no state with either; it judges the text first and asks the disk
// last.
constexpr UINT kParentsType = 30463;
constexpr int kKindLabelCapacity = 121;

// The creators of the entry kinds, in the order their singular labels are tried.
struct EntryKindCreator {
  // Id of a text, not the text itself: the label is loaded when a URL is resolved and compared
  // with the URL's type.
  UINT label;
  qxlib::EntryItemCreator create;
};
constexpr EntryKindCreator kEntryKindCreators[] = {
    {30433, UB_CreateLibraryApplicationItem}, {30435, UB_CreateLibraryMenuItem},
    {30437, UB_CreateLibraryWindowItem},      {30439, UB_CreateLibraryUserObjectItem},
    {30441, UB_CreateLibraryFunctionItem},    {30443, UB_CreateLibraryStructureItem},
    {30445, UB_CreateLibraryGridletItem},     {30447, UB_CreateLibraryQueryItem},
    {30449, UB_CreateLibraryPipeLineItem},    {30453, UB_CreateLibraryProjectItem},
    {30455, UB_CreateLibraryProxyItem},
};

bool PresentAndNotEmpty(const qxlib::ItemUrl& url, LPCWSTR name) {
  LPCWSTR value = url.GetText(name);
  return value && *value;
}

}  // namespace

// Browse is tested before text and both before the type, so a URL with a browse part does not
// reach the table even when its type names an entry kind.
HRESULT CLP_LibraryProvider::CreateItem(IStringObject* url, IUB_ProviderItem** out) {
  if (!url) return E_INVALIDARG;
  if (!out) return E_POINTER;
  *out = nullptr;
  qxlib::ItemUrl parsed = qxlib::ItemUrl::Parse(url);
  if (!parsed.IsValid()) return E_FAIL;
  LPCWSTR service = parsed.GetText(qxlib::kUrlService);
  if (!service || text::View(service) != qxlib::kLibraryService || !PresentAndNotEmpty(parsed, qxlib::kUrlObject) ||
      !PresentAndNotEmpty(parsed, qxlib::kUrlType))
    return E_UNEXPECTED;
  if (parsed.Has(qxlib::kUrlBrowse))
    return CBR_CreateCategoryItem ? CBR_CreateCategoryItem(m_services.Get(), url, out) : E_NOTIMPL;
  if (parsed.Has(qxlib::kUrlText))
    return CBR_CreateTextItem ? CBR_CreateTextItem(m_services.Get(), url, out) : E_NOTIMPL;
  // Building the view relies on a non-null type; the check above has already turned away a missing
  // or empty one.
  std::u16string_view type = parsed.GetText(qxlib::kUrlType);
  for (const EntryKindCreator& kind : kEntryKindCreators) {
    // The comparison is exact, so a type in another letter case matches no row and ends in
    // E_UNEXPECTED.
    if (qxlib::LoadTextString(kind.label, kKindLabelCapacity) != type) continue;
    StringObjectPtr noLine(u"");
    return kind.create(m_services.Get(), url, noLine.Get(), IID_IUB_ProviderItem, reinterpret_cast<void**>(out));
  }
  return E_UNEXPECTED;
}

HRESULT PL_CreateLibraryProvider(IQX_ServiceContainer* services, REFIID riid, void** out) {
  auto* provider = new CLP_LibraryProvider(services);
  if (!provider) return E_OUTOFMEMORY;
  if (services) services->RegisterService(kLibraryProviderService, static_cast<IUB_Provider*>(provider));
  HRESULT result = provider->QueryInterface(riid, out);
  // Gives up the reference held since construction; after a successful query the caller keeps the
  // one QueryInterface took.
  provider->Release();
  return result;
}

CUB_ParentExpansions::CUB_ParentExpansions(IQX_ServiceContainer* services, IStringObject* url)
    : CUB_ExpansionItem(services, url) {
  SetTypeFromString(kParentsType);
  std::u16string label = qxlib::LoadTextString(kParentsType, kKindLabelCapacity);
  // The label loses its '^' while the type keeps it: "^Parents" is shown as "Parents".
  std::erase(label, u'^');
  m_label.Assign(label.c_str());
}

CUB_ParentExpansions::CUB_ParentExpansions(IQX_ServiceContainer* services, const PreparedParents& prepared)
    : CUB_ExpansionItem(services, prepared.url.Get()) {
  m_type = prepared.type;
  m_label = prepared.label;
}

// Must stay in step with the constructor that takes a URL: both have to yield the same type and
// label, or nodes made in the two ways would differ.
PreparedParents CUB_ParentExpansions::Prepare(IStringObject* url) {
  PreparedParents prepared;
  const std::u16string type = qxlib::LoadTextString(kParentsType, kKindLabelCapacity);
  prepared.type = StringObjectPtr(type.c_str());
  // A URL that cannot be rewritten is kept as it is, as the node's type setter keeps it.
  if (FAILED(qxlib::RewriteUrlPart(url, qxlib::kUrlType, type.c_str(), prepared.url.Out())))
    prepared.url = StringObjectPtr::Share(url);
  std::u16string label = qxlib::LoadTextString(kParentsType, kKindLabelCapacity);
  std::erase(label, u'^');
  prepared.label = StringObjectPtr(label.c_str());
  return prepared;
}

HRESULT CUB_ParentExpansions::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  InterfacePtr<IUB_ProviderManager> manager =
      qxlib::QueryServiceAs<IUB_ProviderManager>(m_services.Get(), IID_IUB_ProviderManager);
  // Without a manager the call succeeds with an empty enumeration; a manager that cannot make the
  // item gives E_FAIL.
  if (manager) {
    InterfacePtr<IUB_ProviderItem> parent;
    if (FAILED(manager->CreateItem(m_url.Get(), parent.Out())) || !parent) return E_FAIL;
    list.Append(parent.Get());
  }
  return qxlib::HandOutEnumerator(list, out);
}

HRESULT PL_CreateParentExpansions(IQX_ServiceContainer* services, IStringObject* url, REFIID riid, void** out) {
  return qxlib::CreateAndQuery<CUB_ParentExpansions>(riid, out, services, url);
}

LONG CUB_PathObject::Classify(const StringObjectPtr& path) const {
  std::u16string_view text = text::View(path.GetText());
  if (text::EqualNoCase(text, qxlib::LoadTextString(qxlib::kTextNoWorkspace, 256))) return kPathWorkspace;
  if (size_t dot = text.rfind(u'.'); dot != std::u16string_view::npos) {
    // The tail starts at the last dot, so the searches for .qxt and .qxw can match only at its
    // start. ".qxt2" therefore still counts as a target, while ".qxl2" is not a library.
    std::u16string_view extension = text.substr(dot);
    // Targets and workspaces are told by their extension's exact case, libraries without regard to case.
    if (extension.find(u".qxt") != std::u16string_view::npos) return kPathTarget;
    if (text::EqualNoCase(extension, u".qxd") || text::EqualNoCase(extension, u".qxl")) return kPathLibrary;
    if (extension.find(u".qxw") != std::u16string_view::npos) return kPathWorkspace;
  }
  size_t colon = text.rfind(u':');
  if (colon == std::u16string_view::npos) {
    // Text with neither a colon nor a leading pair of backslashes is a folder without a look at
    // the disk.
    if (text.substr(0, 2) != u"\\\\") return kPathFolder;
    std::u16string_view rest = text.substr(2);
    // At most one backslash after the leading pair makes a drive: "\\server\share" has one and is
    // a drive, "\\server\share\docs" has two and is a folder.
    return rest.find(u'\\') == rest.rfind(u'\\') ? kPathDrive : kPathFolder;
  }
  std::u16string_view tail = text.substr(colon);
  // "c:" and "c:\" end here as drives; "c:\docs" leaves the tail ":\docs" and goes on to the file
  // attributes.
  if (text::EqualNoCase(tail, u":") || text::EqualNoCase(tail, u":\\")) return kPathDrive;
  const std::u16string copy = qxlib::ActingPath(text);
  DWORD attributes = GetFileAttributesW(copy.c_str());
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? kPathFolder : kPathOtherFile;
}
