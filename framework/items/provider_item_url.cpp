// provider_item_url.cpp - the item's URL: its type from a string resource, and the URL of its parent.
#include <new>
#include <string>
#include <string_view>

#include "framework/framework_texts.h"
#include "framework/items/provider_item.h"
#include "framework/items/provider_services.h"
#include "framework/url/item_url.h"

namespace {

constexpr int kTypeCapacity = 121;

bool EndsWithExtension(std::u16string_view path) {
  size_t dot = path.rfind(u'.');
  if (dot == std::u16string_view::npos) return false;
  std::u16string_view extension = path.substr(dot);
  // Targets and workspaces are told by their extension's exact case, libraries without regard to case.
  return extension.find(u".qxt") != std::u16string_view::npos || extension.find(u".qxw") != std::u16string_view::npos ||
         text::EqualNoCase(extension, u".qxd") || text::EqualNoCase(extension, u".qxl");
}

// Drive and server roots have no folder above them: "C:", "C:\", "\\server", "\\server\share".
bool IsRootPath(std::u16string_view path) {
  if (EndsWithExtension(path)) return false;
  size_t colon = path.rfind(u':');
  if (colon == std::u16string_view::npos) {
    if (path.substr(0, 2) != u"\\\\") return false;
    std::u16string_view rest = path.substr(2);
    return rest.find(u'\\') == rest.rfind(u'\\');  // at most one backslash after the server name
  }
  std::u16string_view tail = path.substr(colon);
  return text::EqualNoCase(tail, u":") || text::EqualNoCase(tail, u":\\");
}

// The folder that holds the path; a bare drive keeps its backslash ("C:\a.qxl" gives "C:\").
std::u16string FolderOf(std::u16string_view path) {
  size_t slash = path.rfind(u'\\');
  std::u16string folder(slash == std::u16string_view::npos ? path : path.substr(0, slash));
  if (folder.size() >= 2 && folder.back() == u':') folder += u'\\';
  return folder;
}

}  // namespace

HRESULT CUB_ProviderItem::SetTypeFromString(UINT resourceId) {
  const std::u16string type = qxlib::LoadTextString(resourceId, kTypeCapacity);
  m_type.Assign(type.c_str());
  StringObjectPtr url;
  HRESULT result = qxlib::RewriteUrlPart(m_url.Get(), qxlib::kUrlType, type.c_str(), url.Out());
  // An item whose URL cannot be rewritten keeps the URL it has.
  if (SUCCEEDED(result)) m_url = url;
  return result;
}

HRESULT CUB_ProviderItem::CreateParentItem(IUB_ProviderItem** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  try {
    return CreateParentExpansions(out);
  } catch (const std::bad_alloc&) {  // callers in other modules see a result, never an exception
    return E_OUTOFMEMORY;
  }
}

HRESULT CUB_ProviderItem::CreateParentExpansions(IUB_ProviderItem** out) {
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  if (!url.IsValid()) return url.Status();
  url.Remove(qxlib::kUrlObject);
  url.Remove(qxlib::kUrlType);
  if (LPCWSTR path = url.GetText(qxlib::kUrlPath)) {
    if (IsRootPath(path)) {
      url.Remove(qxlib::kUrlPath);
    } else {
      std::u16string folder = FolderOf(path);
      if (HRESULT result = url.Set(qxlib::kUrlPath, folder.c_str()); FAILED(result)) return result;
    }
  }
  StringObjectPtr parentUrl;
  if (HRESULT result = url.Format(parentUrl.Out()); FAILED(result)) return result;
  if (!PL_CreateParentExpansions) return E_NOTIMPL;
  return PL_CreateParentExpansions(m_services.Get(), parentUrl.Get(), IID_IUB_ProviderItem, reinterpret_cast<void**>(out));
}
