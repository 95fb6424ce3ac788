// file_expansions.cpp - the "Files" node: what a drive, folder or file item's folder holds, each name made
// into the item of its kind.
#include <string>

#include "framework/items/provider_services.h"
#include "providers/file_facts.h"
#include "providers/file_items.h"
#include "providers/library_item.h"
#include "providers/provider_support.h"

namespace {

constexpr int kFilesLabelCapacity = 120;

bool Contains(std::u16string_view text, std::u16string_view part) { return text.find(part) != std::u16string_view::npos; }

// Sets the root-folder flag of a child made below a flagged node.
void FlagChild(IUB_ProviderItem* child) {
  InterfacePtr<IQxFolderQuilletExt> folder;
  if (SUCCEEDED(child->QueryInterface(IID_IQxFolderQuilletExt, reinterpret_cast<void**>(folder.Out()))) && folder)
    folder->SetFlag(1);
}

// Whether a folder below the root folder is one of the build's output folders ("obj" or "bin" directly
// below the root), which a flagged listing hides.
bool IsOutputFolder(IUB_ProviderItem* child, const std::u16string& path) {
  InterfacePtr<IQxFolderQuilletExt> folder;
  LPCWSTR root = nullptr;
  if (FAILED(child->QueryInterface(IID_IQxFolderQuilletExt, reinterpret_cast<void**>(folder.Out()))) || !folder ||
      FAILED(folder->GetFolderPath(&root)))
    return false;
  LPWSTR relative = ShrStrJoin(path.c_str(), root ? root : u"");
  if (!relative) return false;
  std::u16string_view pieces = text::View(relative);
  const size_t first = pieces.find(u'\\');
  std::u16string second;
  if (first != std::u16string_view::npos) {
    std::u16string_view rest = pieces.substr(first + 1);
    second = std::u16string(rest.substr(0, rest.find(u'\\')));
  }
  ShrFree(relative);
  return second == u"obj" || second == u"bin";
}

}  // namespace

CFP_FileExpansions::CFP_FileExpansions(IQX_ServiceContainer* services, IStringObject* url)
    : CUB_ExpansionItem(services, url) {
  SetTypeFromString(qxlib::kTextFiles);
  m_label.Assign(qxlib::LoadTextString(qxlib::kTextFiles, kFilesLabelCapacity).c_str());
}

HRESULT CFP_FileExpansions::HasChildren(LONG* flag) {
  if (!flag) return E_INVALIDARG;
  m_hasChildren = 1;
  *flag = 1;
  return S_OK;
}

HRESULT CFP_FileExpansions::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  if (!list) return E_POINTER;
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  if (!url.IsValid()) return qxlib::HandOutEnumerator(list, out);
  const std::u16string path = qxlib::UrlText(url, qxlib::kUrlPath);
  if (Contains(text::View(m_url.GetText()), u".qxt") || path.empty()) {
    // A target's contents: only the full development environment has targets; the target item lists them.
    IdeContext* context = SysGetContext();
    if (!context || !(context->ContextFlags & qxlib::kFlagsFullIde)) return E_FAIL;
    return E_NOTIMPL;
  }

  std::u16string pattern = qxlib::JoinPath(path, u"*.*");
  pattern.resize(std::min<size_t>(pattern.size(), MAX_PATH - 1));
  qxlib::HiddenListBox names;
  qxlib::CurrentDirectoryKeeper keeper;
  if (!names.Get() || !ShrListDirectory(GetDesktopWindow(), pattern.c_str(), qxlib::kListBoxId, 0, DDL_DIRECTORY))
    return E_FAIL;
  IQX_ServiceContainer* services = m_services.Get();
  const bool flagged = m_folderFlag != 0;
  for (int i = 0, count = names.Count(); i < count; ++i) {
    std::u16string name = names.Line(i);
    const bool folder = names.Data(i) == SHR_DIRLIST_FOLDER;
    if (folder) name = name.substr(1, name.size() >= 2 ? name.size() - 2 : 0);
    // "." and ".." and the folders that begin with a dot are not shown; the SCC control file neither.
    if (folder ? name.empty() || name[0] == u'.' : text::EqualNoCase(name, u"vssver.scc")) continue;
    if (!folder && (Contains(name, u".qxl") || Contains(name, u".QXL"))) continue;
    const std::u16string childPath = qxlib::JoinPath(path, name);
    StringObjectPtr childUrl;
    if (FAILED(qxlib::RewriteUrlPart(m_url.Get(), qxlib::kUrlPath, childPath.c_str(), childUrl.Out()))) return E_FAIL;
    InterfacePtr<IUB_ProviderItem> child;
    void** made = reinterpret_cast<void**>(child.Out());
    HRESULT result;
    if (folder) {
      result = FP_CreateFolderItem(services, childUrl.GetText(), IID_IUB_ProviderItem, made);
    } else {
      const size_t dot = name.rfind(u'.');
      const std::u16string_view extension =
          dot == std::u16string::npos ? std::u16string_view() : std::u16string_view(name).substr(dot);
      if (text::EqualNoCase(extension, u".qxw"))
        result = FP_CreateWorkspaceItem ? FP_CreateWorkspaceItem(services, childUrl.Get(), 1, IID_IUB_ProviderItem, made)
                                        : E_NOTIMPL;
      else if (text::EqualNoCase(extension, u".qxt"))
        result = FP_CreateTargetItem ? FP_CreateTargetItem(services, childUrl.Get(), -1, 1, IID_IUB_ProviderItem, made)
                                     : E_NOTIMPL;
      else if (text::EqualNoCase(extension, u".qxl") || text::EqualNoCase(extension, u".qxd"))
        result = UB_CreateLibraryItem(services, childUrl.Get(), 0, IID_IUB_ProviderItem, made);
      else
        result = FP_CreateFileItem(services, childUrl.Get(), -1, IID_IUB_ProviderItem, made);
    }
    if (FAILED(result) || !child) return E_FAIL;
    if (flagged) {
      const bool hidden = folder && IsOutputFolder(child.Get(), childPath);
      FlagChild(child.Get());
      if (hidden) continue;
    }
    list.Append(child.Get());
  }
  return qxlib::HandOutEnumerator(list, out);
}

HRESULT FP_CreateFileExpansions(IQX_ServiceContainer* services, IStringObject* url, REFIID riid, void** out) {
  return qxlib::CreateAndQuery<CFP_FileExpansions>(riid, out, services, url);
}
