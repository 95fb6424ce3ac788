// library_list_items.cpp - the library list item and its "Library List Libraries" node.
#include <string>
#include <vector>

#include "entrydialogs/guards/library_guards.h"
#include "framework/items/provider_services.h"
#include "providers/file_facts.h"
#include "providers/file_items.h"
#include "providers/library_item.h"
#include "providers/provider_support.h"

namespace {

// Shows the current library list as a tree of two levels: the list item has one child node, and
// that node has a library item for each different name in the list. The names are read again from
// the IDE context on each HasChildren and GetChildren call of the node, so a changed list shows up
// without any notice being sent. The list items share one image index, fetched by the first live
// item.
constexpr LONG kLibraryListImage = 1118;

LONG g_lists = 0;
LONG g_listImage = -1;

// The libraries of the current library list, split at ";" and line feeds, empty pieces left out.
std::vector<std::u16string> LibraryListNames(IQX_ServiceContainer* services) {
  std::vector<std::u16string> names;
  IdeContext* context = qxlib::IdeContextOf(services);
  // Without a context or a list the result is empty, which callers cannot tell from a list that
  // names no library.
  if (!context) return names;
  LPWSTR list = PL_UtilGetLibraryList(context);
  if (!list) return names;
  std::u16string_view text = text::View(list);
  size_t start = 0;
  // For "a.lib;;b.lib\n" the pieces are 0-5, 6-6, 7-12 and 13-13; the two empty ones are dropped.
  // The start then moves to 14, past the size of 13, and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find_first_of(u";\n", start);
    if (end == std::u16string_view::npos) end = text.size();
    if (end > start) names.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  // The view points into this buffer, so it is freed only after the loop; the names are copies and
  // outlive it. It goes back to the context's pool.
  ShrHeapFree(context->pool, list);
  return names;
}

HRESULT CreateListExpansions(IQX_ServiceContainer* services, IStringObject* url, REFIID riid, void** out) {
  return qxlib::CreateAndQuery<CFP_LibraryListExpansions>(riid, out, services, url);
}

}  // namespace

CFP_LibraryList::CFP_LibraryList(IQX_ServiceContainer* services, IStringObject* url) : CUB_ObjectItem(services, url) {
  m_hasChildren = 1;
  SetTypeFromString(qxlib::kTextLibraryList);
  m_label.Assign(qxlib::LoadTextString(qxlib::kTextLibraryList, qxlib::kShortTextCapacity).c_str());
  if (++g_lists == 1) {
    g_listImage = -1;
    InterfacePtr<IQX_ImageService> images = qxlib::QueryServiceAs<IQX_ImageService>(services, IID_IQX_ImageService);
    // A failed fetch puts the index back to -1, whatever the call may have written.
    if (!images || FAILED(images->GetImageIndex(kLibraryListImage, &g_listImage))) g_listImage = -1;
  }
  m_imageIndex = m_expandedImageIndex = g_listImage;
}

// When the last list item goes, the next one made fetches the image again.
CFP_LibraryList::~CFP_LibraryList() { --g_lists; }

HRESULT CFP_LibraryList::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  InterfacePtr<IUB_ProviderItem> node;
  // The node gets the list item's own URL unchanged.
  if (FAILED(CreateListExpansions(m_services.Get(), m_url.Get(), IID_IUB_ProviderItem,
                                  reinterpret_cast<void**>(node.Out()))))
    return E_FAIL;
  list.Append(node.Get());
  return qxlib::HandOutEnumerator(list, out);
}

CFP_LibraryListExpansions::CFP_LibraryListExpansions(IQX_ServiceContainer* services, IStringObject* url)
    : CUB_ExpansionItem(services, url) {
  SetTypeFromString(qxlib::kTextLibraryListLibraries);
  m_label.Assign(qxlib::LoadTextString(qxlib::kTextLibraryListLibraries, qxlib::kShortTextCapacity).c_str());
}

HRESULT CFP_LibraryListExpansions::HasChildren(LONG* flag) {
  if (!flag) return E_INVALIDARG;
  // Once libraries were seen the node keeps its children until the browser refreshes.
  if (!LibraryListNames(m_services.Get()).empty()) m_hasChildren = 1;
  *flag = m_hasChildren;
  return S_OK;
}

HRESULT CFP_LibraryListExpansions::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  if (!list) return E_POINTER;
  const std::u16string parentType = qxlib::LoadTextString(qxlib::kTextLibraryList, qxlib::kShortTextCapacity);
  std::vector<std::u16string> shown;
  for (const std::u16string& name : LibraryListNames(m_services.Get())) {
    bool seen = false;
    // Names are compared without regard to case and the first spelling wins: "A.lib;b.lib;a.LIB"
    // shows A.lib and b.lib, in list order.
    for (const std::u16string& earlier : shown) seen = seen || text::EqualNoCase(earlier, name);
    if (seen) continue;
    shown.push_back(name);
    qxlib::ItemUrl url = qxlib::ItemUrl::Create();
    StringObjectPtr text;
    InterfacePtr<IUB_ProviderItem> library;
    // The steps run from left to right and stop at the first failure, so an item is made only from
    // a complete URL. One failure drops the whole list, including the items already made.
    if (FAILED(url.Set(qxlib::kUrlService, qxlib::kFileService)) || FAILED(url.Set(qxlib::kUrlPath, name.c_str())) ||
        FAILED(url.Set(qxlib::kUrlParentType, parentType.c_str())) || FAILED(url.Format(text.Out())) ||
        FAILED(UB_CreateLibraryItem(m_services.Get(), text.Get(), 0, IID_IUB_ProviderItem,
                                    reinterpret_cast<void**>(library.Out()))))
      return E_FAIL;
    list.Append(library.Get());
  }
  // An empty library list is not turned into an error here: the list goes to the enumerator as it
  // is.
  return qxlib::HandOutEnumerator(list, out);
}

HRESULT FP_CreateLibraryListItem(IQX_ServiceContainer* services, IStringObject* url, REFIID riid, void** out) {
  return qxlib::CreateAndQuery<CFP_LibraryList>(riid, out, services, url);
}

// Weak, as the framework declares it: a program may put a node of its own in its place.
__attribute__((weak)) HRESULT FP_CreateLibraryListExpansions(IQX_ServiceContainer* services, IStringObject* url, REFIID riid, void** out) {
  return CreateListExpansions(services, url, riid, out);
}
