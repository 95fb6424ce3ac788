// library_expansions.cpp - the "Libraries" node of a drive, folder or target: the library files of its folder.
#include <optional>
#include <string>

#include "providers/file_facts.h"
#include "providers/file_items.h"
#include "providers/ide_modules.h"
#include "providers/library_item.h"
#include "providers/provider_support.h"

namespace {


// Turns the library files of one folder into child items. HasChildren only asks whether a file
// matches the pattern built here from the folder's path, while GetChildren lists the matches into
// a hidden list box, opens each file for its comment and makes an item from the node's own URL
// with the path replaced by the file's. Both take the folder from the node's URL and hold a
// current directory keeper while they list.
std::u16string LibraryPattern(const std::u16string& path) {
  return qxlib::ActingPath(qxlib::JoinPath(path, qxlib::LoadTextString(qxlib::kTextLibraryPattern, 33)));
}

}  // namespace

CUB_LibraryExpansions::CUB_LibraryExpansions(IQX_ServiceContainer* services, IStringObject* url)
    : CUB_ExpansionItem(services, url) {
  SetTypeFromString(qxlib::kTextLibraries);
  m_label.Assign(qxlib::LoadTextString(qxlib::kTextLibraries, qxlib::kShortTextCapacity).c_str());
}

HRESULT CUB_LibraryExpansions::HasChildren(LONG* flag) {
  if (!flag) return E_INVALIDARG;
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  // A URL that does not parse leaves the last answer in place and the call still succeeds.
  if (url.IsValid()) {
    const std::u16string pattern = LibraryPattern(qxlib::UrlText(url, qxlib::kUrlPath));
    qxlib::CurrentDirectoryKeeper keeper;
    // Library files only: a folder with sub-folders and no library has nothing to show here.
    m_hasChildren = ShrDirListHasFiles(GetDesktopWindow(), pattern.c_str(), 0) ? 1 : 0;
  }
  *flag = m_hasChildren;
  return S_OK;
}

HRESULT CUB_LibraryExpansions::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  const std::u16string path = qxlib::UrlText(url, qxlib::kUrlPath);
  if (!url.IsValid() || path.empty()) return E_FAIL;
  IQX_ServiceContainer* services = m_services.Get();
  // Everything below is released on every way out: the module, the list box and the current directory.
  std::optional<qxlib::IdeModule> machine;
  // With this service present, libraries are opened and closed through the module's exports,
  // otherwise by the direct calls. Whether machine holds a value makes that choice in both places
  // below, so a handle goes back to the side that opened it.
  if (qxlib::HasService(services, IID_IQX_EntryListingService)) {
    machine.emplace(qxlib::kVirtualMachineModule);
    if (!*machine || !QX_EXPORT(machine->Get(), LMI_OpenLibrary)) return E_FAIL;
  }
  const std::u16string pattern = LibraryPattern(path);
  qxlib::HiddenListBox names;
  qxlib::CurrentDirectoryKeeper keeper;
  if (!names.Get() || !ShrDirListToListBox(GetDesktopWindow(), pattern.c_str(), qxlib::kListBoxId, 0, DDL_DIRECTORY))
    return E_FAIL;
  IdeContext* context = qxlib::IdeContextOf(services);
  ShrPool* pool = context ? context->pool : nullptr;
  bool any = false;
  for (int i = 0, count = names.Count(); i < count; ++i) {
    // DDL_DIRECTORY puts sub-folders in the list box too; they are passed over here.
    if (names.Data(i) == SHR_DIRLIST_FOLDER) continue;
    const std::u16string name = names.Line(i);
    const std::u16string full = qxlib::JoinPath(path, name);
    StringObjectPtr comment;
    void* library = nullptr;
    if (machine) {
      OpenLibraryManager(StringObjectPtr(name.c_str()), &library, machine->Get());
    } else {
      library = ShrLibraryOpen(pool, name.c_str(), SHR_LIBRARY_READ, 0);
    }
    if (library) {
      ShrLibraryInfo info = {};
      // The information is read while the handle is still open. When it cannot be read the library
      // keeps its row, with an empty comment.
      comment.Assign(ShrLibraryGetInfo(static_cast<HLIBRARY>(library), &info) == 0 && info.comment ? info.comment : u"");
      if (machine) CloseLibraryManager(library, machine->Get());
      else ShrLibraryClose(static_cast<HLIBRARY>(library));
    } else if (ShrLibraryListable(pool, full.c_str()) == 1) {
      // A file that did not open still gets a row if it counts as listable; any other is left out.
      comment.Assign(u"");
    } else {
      continue;
    }
    StringObjectPtr childUrl;
    InterfacePtr<IUB_ProviderItem> child;
    if (FAILED(qxlib::RewriteUrlPart(m_url.Get(), qxlib::kUrlPath, full.c_str(), childUrl.Out())) ||
        FAILED(UB_CreateLibraryItemWithComment(services, childUrl.Get(), comment.Get(), 0, IID_IUB_ProviderItem,
                                               reinterpret_cast<void**>(child.Out()))))
      return E_FAIL;
    list.Append(child.Get());
    any = true;
  }
  // Finding no library is a failure here, not an empty enumerator.
  if (!any) return E_FAIL;
  return qxlib::HandOutEnumerator(list, out);
}

HRESULT UB_CreateLibraryExpansions(IQX_ServiceContainer* services, IStringObject* url, REFIID riid, void** out) {
  return qxlib::CreateAndQuery<CUB_LibraryExpansions>(riid, out, services, url);
}
