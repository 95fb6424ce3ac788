// workspace_lookup.cpp - the workspace, target or library of the current work that an item stands for.
#include <ide_target_folders.h>

#include <string>
#include <string_view>

#include "framework/holders/list_object_ptr.h"
#include "framework/framework_texts.h"
#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"
#include "framework/utilities/entry_services.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/service_query.h"

namespace qxlib {
namespace {

// Decides which part of the open workspace an item belongs to, working from the path in the item's
// URL. The workspace and target lookups first check the item's type; the library lookup searches
// the targets' library lists, and the two folder lookups share SearchTargets. Each lookup clears
// its out pointer first and returns 1 only on a match. An object handed out carries a reference
// the caller must release.
constexpr UINT kWorkspacesType = kTextWorkspaces;
constexpr UINT kTargetsType = kTextTargets;

bool HasType(IUnknown* item, UINT typeString) { return ItemTypeIs(item, typeString); }

// The parsed URL of the item; not valid when the item has none.
ItemUrl UrlOf(IUnknown* item) {
  StringObjectPtr url;
  if (!ItemUtilities::GetItemProperty(item, StringObjectPtr(u"URL"), url)) return {};
  return ItemUrl::Parse(url.Get());
}

// Each ";"-separated path of a library-list text, taken from a copy: the target's own text stays whole.
bool ListNamesLibrary(LPCWSTR list, std::u16string_view path) {
  std::u16string copy(text::View(list));
  size_t start = 0;
  // With "a;b" start goes 0, 2, 4 and the loop ends past size 3. With "a;" the last round starts
  // at size 2 and sees an empty entry, which is skipped so that it can't match an empty path.
  while (start <= copy.size()) {
    size_t end = copy.find(u';', start);
    if (end == std::u16string::npos) end = copy.size();
    std::u16string_view entry(copy.data() + start, end - start);
    if (!entry.empty() && text::EqualNoCase(entry, path)) return true;
    start = end + 1;
  }
  return false;
}

// An element of the list may itself hold several paths, so each text goes through
// ListNamesLibrary. An element that is no string is skipped; the end of the enumeration and a
// failing Next both mean not found.
bool TargetListsLibrary(IQX_Target* target, std::u16string_view path) {
  InterfacePtr<ICollectionObject> libraries;
  if (FAILED(target->GetLibraryList(libraries.Out())) || !libraries) return false;
  InterfacePtr<IEnumObjects> each;
  if (FAILED(libraries->Enumerate(each.Out())) || !each) return false;
  for (;;) {
    InterfacePtr<IUnknown> element;
    if (each->Next(1, element.Out(), nullptr) != S_OK || !element) return false;
    InterfacePtr<IStringObject> text;
    if (FAILED(element->QueryInterface(IID_IStringObject, reinterpret_cast<void**>(text.Out()))) || !text) continue;
    LPCWSTR list = nullptr;
    if (SUCCEEDED(text->GetBuffer(&list)) && ListNamesLibrary(list, path)) return true;
  }
}

// Adds the reference the caller will own, since the holder the object comes from releases its own
// on return. A null out is allowed for callers that only want the yes or no.
template <typename T>
void HandOut(T** out, T* object) {
  if (!out) return;
  if (object) object->AddRef();
  *out = object;
}

}  // namespace

// The workspace is recognised by name, not by object: its name plus ".qxw" must equal the URL's
// path, ignoring case. A workspace named "Sales" matches the path "Sales.qxw" and no path with a
// folder in front.
BOOL ItemUtilities::FindWorkspaceItem(IUnknown* item, IQX_Workspace** workspace) {
  if (workspace) *workspace = nullptr;
  if (!HasType(item, kWorkspacesType)) return 0;
  ItemUrl url = UrlOf(item);
  LPCWSTR path = url.GetText(kUrlPath);
  if (!path) return 0;
  InterfacePtr<IQX_Workspace> open = QueryServiceAs<IQX_Workspace>(m_services.Get(), IID_IQX_IdeWorkspace);
  if (!open) return 0;
  InterfacePtr<IQX_WorkspaceInfo> info;
  if (FAILED(open->QueryInterface(IID_IQX_WorkspaceInfo, reinterpret_cast<void**>(info.Out()))) || !info) return 0;
  StringObjectPtr name;
  if (FAILED(info->GetName(name.Out())) || !name.GetText()) return 0;
  if (!text::EqualNoCase(std::u16string(name.GetText()) + u".qxw", path)) return 0;
  HandOut(workspace, open.Get());
  return 1;
}

// No names are compared here; the open workspace looks the target up by the URL's path, and a call
// that succeeds without giving a target still counts as not found.
BOOL ItemUtilities::FindTargetItem(IUnknown* item, IQX_Target** target) {
  if (target) *target = nullptr;
  if (!HasType(item, kTargetsType)) return 0;
  ItemUrl url = UrlOf(item);
  LPCWSTR path = url.GetText(kUrlPath);
  if (!path) return 0;
  InterfacePtr<IQX_Workspace> open = QueryServiceAs<IQX_Workspace>(m_services.Get(), IID_IQX_IdeWorkspace);
  InterfacePtr<IQX_Target> found;
  if (!open || FAILED(open->FindTarget(path, found.Out())) || !found) return 0;
  HandOut(target, found.Get());
  return 1;
}

BOOL ItemUtilities::ResolveItemUrlPath(IUnknown* item, IQX_Target** target) {
  if (target) *target = nullptr;
  ItemUrl url = UrlOf(item);
  LPCWSTR path = url.GetText(kUrlPath);
  if (!path) return 0;
  // Without the full context flags there are no targets to walk, so the context's own library list
  // answers. On this route the result can be 1 while target stays null, so callers must test the
  // pointer before using it.
  if (!m_context || !(m_context->ContextFlags & kContextFullMask)) {
    if (!PL_UtilLibraryListContains) return 0;
    WCHAR library[kEntryPartCapacity] = {};
    // Cuts a path that doesn't fit to kEntryPartCapacity - 1 characters and always ends it with a
    // null.
    lstrcpynW(library, path, static_cast<int>(kEntryPartCapacity));
    return PL_UtilLibraryListContains(m_context, library) ? 1 : 0;
  }
  InterfacePtr<IQX_Workspace> open = QueryServiceAs<IQX_Workspace>(m_services.Get(), IID_IQX_IdeWorkspace);
  InterfacePtr<IEnumObjects> targets;
  if (!open || FAILED(open->EnumTargets(targets.Out())) || !targets) return 0;
  // The first target in enumeration order that lists the library wins, even when later ones list
  // it too.
  for (;;) {
    InterfacePtr<IUnknown> object;
    if (targets->Next(1, object.Out(), nullptr) != S_OK || !object) return 0;
    InterfacePtr<IQX_Target> candidate;
    if (FAILED(object->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(candidate.Out()))) || !candidate)
      continue;
    if (!TargetListsLibrary(candidate.Get(), path)) continue;
    HandOut(target, candidate.Get());
    return 1;
  }
}

// Any URL with a path will do here; FindTargetOfItem also demands a target part in the URL and
// asks the targets for a different folder interface.
BOOL ItemUtilities::FindItemByPath(IUnknown* item, IUnknown** target) {
  return SearchTargets(item, IID_IQX_TargetFolder, false, target);
}

BOOL ItemUtilities::FindTargetOfItem(IUnknown* item, IUnknown** target) {
  return SearchTargets(item, IID_IQX_TargetDeployFolder, true, target);
}

// The first target of the open workspace whose folder begins the item's path.
BOOL ItemUtilities::SearchTargets(IUnknown* item, REFIID folderInterface, bool requireTarget, IUnknown** target) {
  if (target) *target = nullptr;
  ListObjectPtr found;
  if (!found || FAILED(found.Op16())) return 0;
  ItemUrl url = UrlOf(item);
  LPCWSTR pathText = url.GetText(kUrlPath);
  if (!pathText || (requireTarget && !url.Has(kUrlTarget))) return 0;
  std::u16string_view path = pathText;
  InterfacePtr<IQX_Workspace> open = QueryServiceAs<IQX_Workspace>(m_services.Get(), IID_IQX_IdeWorkspace);
  InterfacePtr<IEnumObjects> targets;
  if (!open || FAILED(open->EnumTargets(targets.Out())) || !targets) return 0;
  for (;;) {
    InterfacePtr<IUnknown> object;
    if (targets->Next(1, object.Out(), nullptr) != S_OK || !object) break;
    InterfacePtr<IQX_TargetFolder> bound;
    if (FAILED(object->QueryInterface(folderInterface, reinterpret_cast<void**>(bound.Out()))) || !bound) continue;
    StringObjectPtr folder;
    if (FAILED(bound->GetFolder(folder.Out()))) continue;
    std::u16string_view folderText = text::View(folder.GetText());
    // An empty folder would hold every path.
    if (folderText.empty() || path.size() < folderText.size() ||
        !text::EqualNoCase(path.substr(0, folderText.size()), folderText))
      continue;
    // The list keeps the target after the loop's own holder lets go of it. The loop stops here, so
    // the list holds one target at most.
    found.Append(object.Get());
    break;
  }
  InterfacePtr<IUnknown> first;
  if (FAILED(found.Get()->First(first.Out())) || !first) return 0;
  HandOut(target, first.Get());
  return 1;
}

}  // namespace qxlib
