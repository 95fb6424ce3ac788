// file_expansions.cpp - the "Files" node: what a drive, folder or file item's folder holds, each name made
// into the item of its kind.
#include <string>

#include "framework/items/provider_services.h"
#include <ide_target_folders.h>

#include <qxdev190.h>
#include <qxmt190.h>

#include "framework/tree/tree_browser.h"
#include "providers/dotnet_items.h"
#include "providers/file_facts.h"
#include "providers/namespace_items.h"
#include "providers/namespace_listing.h"
#include "providers/file_items.h"
#include "providers/library_item.h"
#include "providers/provider_support.h"

namespace {

constexpr int kFilesLabelCapacity = 120;
constexpr int kNoNamespaceLabelCapacity = 127;

// Matches the exact case, and anywhere in the text, not just at its end.
bool Contains(std::u16string_view text, std::u16string_view part) { return text.find(part) != std::u16string_view::npos; }

// Sets the root-folder flag of a child made below a flagged node.
void FlagChild(IUB_ProviderItem* child) {
  // A child that does not offer the folder interface is left as it is, without an error.
  InterfacePtr<IQxFolderQuilletExt> folder;
  if (SUCCEEDED(child->QueryInterface(IID_IQxFolderQuilletExt, reinterpret_cast<void**>(folder.Out()))) && folder)
    folder->SetFlag(1);
}

// Whether a folder below the root folder is one of the build's output folders ("obj" or "bin" directly
// below the root), which a flagged listing hides.
bool IsOutputFolder(IUB_ProviderItem* child, const std::u16string& path) {
  // The child itself supplies the root folder. If it has no folder interface or cannot give the
  // path, the folder counts as ordinary and stays visible.
  InterfacePtr<IQxFolderQuilletExt> folder;
  LPCWSTR root = nullptr;
  if (FAILED(child->QueryInterface(IID_IQxFolderQuilletExt, reinterpret_cast<void**>(folder.Out()))) || !folder ||
      FAILED(folder->GetFolderPath(&root)))
    return false;
  LPWSTR relative = ShrStrJoin(path.c_str(), root ? root : u"");
  if (!relative) return false;
  // The view points into the buffer that is freed below, so the piece to compare is copied into a
  // string of its own before ShrFree.
  std::u16string_view pieces = text::View(relative);
  const size_t first = pieces.find(u'\\');
  std::u16string second;
  // Takes the piece between the first and the second backslash. From "\obj\debug" it gets "obj";
  // text without a backslash leaves the piece empty, and the answer is false.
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
  // The label is the same text as the item's type.
  m_label.Assign(qxlib::LoadTextString(qxlib::kTextFiles, kFilesLabelCapacity).c_str());
}

// Answers yes without looking at the disk or the target. Whether there is anything to show comes
// out only when GetChildren runs.
HRESULT CFP_FileExpansions::HasChildren(LONG* flag) {
  if (!flag) return E_INVALIDARG;
  m_hasChildren = 1;
  *flag = 1;
  return S_OK;
}

// Chooses between two listings by the item's URL: the contents of a target, or the files of a
// folder. The out pointer is cleared first, so the early error returns leave it null.
HRESULT CFP_FileExpansions::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  // A URL that cannot be parsed gives an empty enumeration with the result of handing it out, not
  // an error.
  if (!url.IsValid()) {
    ListObjectPtr list;
    return qxlib::HandOutEnumerator(list, out);
  }
  const std::u16string path = qxlib::UrlText(url, qxlib::kUrlPath);
  // The extension is looked for in the whole URL text, not just in its path part. An empty path
  // takes this branch too, since there is no folder to list.
  if (Contains(text::View(m_url.GetText()), u".qxt") || path.empty()) {
    // A target's contents: only the full development environment has targets.
    IdeContext* context = SysGetContext();
    if (!context || !(context->ContextFlags & qxlib::kFlagsFullIde)) return E_FAIL;
    // A "tag" part equal to "1" asks for namespaces; with any other value the target lists its
    // libraries and assemblies.
    const bool namespaces = text::EqualNoCase(qxlib::UrlText(url, u"tag"), u"1");
    // The tree shows a namespace by its last part only while a target lists namespaces.
    CUB_TreeBrowser::SetShortLabels(namespaces);
    return TargetLibraries(context, path, namespaces, out);
  }
  // The false leaves library files out of an ordinary folder's listing.
  return FolderListing(m_url.Get(), path, false, out);
}

// Walks the workspace's targets and collects the children of those that match the path. A target
// with a library list adds to the common list; a target bound to a folder replaces the whole
// result with that folder's listing.
HRESULT CFP_FileExpansions::TargetLibraries(IdeContext* context, const std::u16string& path, bool namespaces,
                                            IEnumObjects** out) {
  ListObjectPtr list;
  if (!list) return E_POINTER;
  InterfacePtr<IQX_Workspace> workspace;
  InterfacePtr<IEnumObjects> targets;
  if (!context->application ||
      FAILED(context->application->QueryInterface(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(workspace.Out()))) ||
      !workspace || FAILED(workspace->EnumTargets(targets.Out())) || !targets)
    return E_FAIL;
  // The element is released in the loop's step, which also runs after a continue, so each call to
  // Next starts with an empty pointer.
  for (InterfacePtr<IUnknown> element; targets->Next(1, element.Out(), nullptr) == S_OK; element.Reset()) {
    InterfacePtr<IQX_Target> target;
    StringObjectPtr targetPath;
    if (FAILED(element->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(target.Out()))) || !target) return E_FAIL;
    target->GetPath(targetPath.Out());
    const std::u16string own(text::View(targetPath.GetText()));
    // Only a target with a different, non-empty path is passed over. One that reports no path is
    // treated as a match.
    if (!own.empty() && !text::EqualNoCase(own, path)) continue;
    LONG offered = 0;
    // A failed call counts the same as a flag of 0: the target is then tried as a folder-bound one
    // below.
    if (SUCCEEDED(target->GetLibraryListFlag(&offered)) && offered) {
      StringObjectPtr libraries;
      target->GetLibraryListText(libraries.Out());
      const std::u16string_view all = text::View(libraries.GetText());
      // A target without libraries has no namespaces to show, not even the one of no namespace.
      if (namespaces && all.empty()) continue;
      const HRESULT result = namespaces ? AddNamespaces(context, own, all, list)
                                        : AddLibraries(own, all, list);
      // Assemblies are added after the libraries, and only when namespaces were not asked for. An
      // error in any part fails the whole listing.
      if (FAILED(result) || (!namespaces && FAILED(AddAssemblies(context, element.Get(), own, list)))) return E_FAIL;
      continue;
    }
    // A target bound to a folder shows that folder, libraries included, and nothing else.
    InterfacePtr<IQX_TargetFolder> bound;
    StringObjectPtr folder, folderUrl;
    // The deploy folder interface is asked for only when the first one is not offered. A target
    // with neither adds nothing.
    if ((FAILED(element->QueryInterface(IID_IQX_TargetFolder, reinterpret_cast<void**>(bound.Out()))) || !bound) &&
        (FAILED(element->QueryInterface(IID_IQX_TargetDeployFolder, reinterpret_cast<void**>(bound.Out()))) || !bound))
      continue;
    // The comparison is with S_OK itself, so a success code such as S_FALSE also means that no
    // folder is bound.
    if (bound->GetFolder(folder.Out()) != S_OK || text::View(folder.GetText()).empty()) continue;
    // The children's URLs must be built from the bound folder, so the target's path in the URL is
    // replaced before the listing starts.
    if (FAILED(qxlib::RewriteUrlPart(m_url.Get(), qxlib::kUrlPath, folder.GetText(), folderUrl.Out()))) return E_FAIL;
    // Returning here ends the walk: whatever earlier targets put into the list is dropped, and
    // later targets are not looked at.
    return FolderListing(folderUrl.Get(), folder.GetText(), true, out);
  }
  return qxlib::HandOutEnumerator(list, out);
}

// Each library becomes a child whose URL is this node's URL with the library as its path and the
// owning target as its target part. On failure the list may be partly filled, so the caller must
// not hand it out.
HRESULT CFP_FileExpansions::AddLibraries(const std::u16string& target, std::u16string_view libraries,
                                         ListObjectPtr& list) {
  for (const auto& library : qxlib::SplitLibraryList(libraries)) {
    qxlib::ItemUrl childParts = qxlib::ItemUrl::Parse(m_url.Get());
    StringObjectPtr childUrl;
    InterfacePtr<IUB_ProviderItem> child;
    if (!childParts.IsValid() || FAILED(childParts.Replace(qxlib::kUrlPath, library.c_str())) ||
        FAILED(childParts.Replace(qxlib::kUrlTarget, target.c_str())) || FAILED(childParts.Format(childUrl.Out())) ||
        FAILED(UB_CreateLibraryItem(m_services.Get(), childUrl.Get(), 1, IID_IUB_ProviderItem,
                                    reinterpret_cast<void**>(child.Out()))) ||
        !child)
      return E_FAIL;
    list.Append(child.Get());
  }
  return S_OK;
}

HRESULT CFP_FileExpansions::AddAssemblies(IdeContext* context, IUnknown* target, const std::u16string&,
                                          ListObjectPtr& list) {
  InterfacePtr<IQX_DotNetAssemblies> assemblies;
  // A target without this interface simply has no assemblies, which is a success.
  if (FAILED(target->QueryInterface(IID_IQX_DotNetAssemblies, reinterpret_cast<void**>(assemblies.Out()))) ||
      !assemblies)
    return S_OK;
  ShrList* records = ShrListCreate(context->pool, 0);
  if (!records) return E_OUTOFMEMORY;
  // A failure here is not passed on: the record list is destroyed and the libraries already
  // collected are still shown.
  HRESULT result = assemblies->AddAssemblies(records);
  if (FAILED(result)) {
    ShrListDestroyAll(records);
    return S_OK;
  }
  result = S_OK;
  // The records come from the shared list one by one until ShrListNext gives null.
  while (auto* record = static_cast<const QX_DotNetAssemblyRecord*>(ShrListNext(records))) {
    WCHAR assemblyTarget[DEV_ASSEMBLY_TEXT_CHARS] = {};
    WCHAR assemblyPath[DEV_ASSEMBLY_TEXT_CHARS] = {};
    // A record for which no project information can be had is skipped, and the rest are still
    // listed.
    if (!DevGetProjectInfo(record, assemblyTarget, assemblyPath)) continue;
    qxlib::ItemUrl childParts = qxlib::ItemUrl::Parse(m_url.Get());
    StringObjectPtr childUrl;
    InterfacePtr<IUB_ProviderItem> child;
    if (!childParts.IsValid() || FAILED(childParts.Replace(qxlib::kUrlTarget, assemblyTarget)) ||
        FAILED(childParts.Replace(qxlib::kUrlPath, assemblyPath)) || FAILED(childParts.Format(childUrl.Out())) ||
        FAILED(CUB_CreateDotNetAssembly(m_services.Get(), childUrl.Get(), assemblies.Get(), assemblyTarget,
                                        assemblyPath, 1, IID_IUB_ProviderItem, reinterpret_cast<void**>(child.Out()))) ||
        !child) {
      // Leaves the loop instead of returning, so that the record list is destroyed below on this
      // path as well.
      result = E_FAIL;
      break;
    }
    list.Append(child.Get());
  }
  ShrListDestroyAll(records);
  return result;
}

// Makes one item per namespace found in the target's libraries, with the target's path kept in
// every child URL.
HRESULT CFP_FileExpansions::AddNamespaces(IdeContext* context, const std::u16string& target,
                                          std::u16string_view libraries, ListObjectPtr& list) {
  qxlib::ItemUrl parts = qxlib::ItemUrl::Parse(m_url.Get());
  if (!parts.IsValid() || FAILED(parts.Replace(qxlib::kUrlTarget, target.c_str()))) return E_FAIL;
  std::vector<std::u16string> names =
      qxlib::ListNestedNamespaces(context->pool, qxlib::SplitLibraryList(libraries), u"");
  // The entries of no namespace come last, under their own item.
  names.push_back(qxlib::LoadTextString(qxlib::kTextNoNamespaceItems, kNoNamespaceLabelCapacity));
  // One parsed URL serves all children, because each round overwrites the same namespace part and
  // formats a new string. The last name is the display text for entries without a namespace, and
  // it travels in the URL like a real name.
  for (const auto& name : names) {
    StringObjectPtr childUrl;
    InterfacePtr<IUB_ProviderItem> child;
    if (FAILED(parts.Replace(qxlib::kUrlNamespaceName, name.c_str())) || FAILED(parts.Format(childUrl.Out())) ||
        FAILED(CUB_CreateNamespace(m_services.Get(), childUrl.Get(), 1, IID_IUB_ProviderItem,
                                   reinterpret_cast<void**>(child.Out()))) ||
        !child)
      return E_FAIL;
    list.Append(child.Get());
  }
  return S_OK;
}

// Lets the directory listing fill a hidden list box, then turns each line into an item. The URL is
// a parameter because a bound folder's children are built from a rewritten URL, not from this
// node's own.
HRESULT CFP_FileExpansions::FolderListing(IStringObject* url, const std::u16string& path, bool libraries,
                                          IEnumObjects** out) {
  ListObjectPtr list;
  if (!list) return E_POINTER;
  // For the folder "C:\work" the joined pattern is "C:\work\*.*".
  const std::u16string pattern = qxlib::ActingPath(qxlib::JoinPath(path, u"*.*"));
  qxlib::HiddenListBox names;
  // Must be created before the listing call, while the current directory is still the old one. Its
  // destructor restores it on every return below.
  qxlib::CurrentDirectoryKeeper keeper;
  // The list box is addressed by its parent and control id, not by its handle: it is a child of
  // the desktop window with the id kListBoxId.
  if (!names.Get() || !ShrListDirectory(GetDesktopWindow(), pattern.c_str(), qxlib::kListBoxId, 0, DDL_DIRECTORY))
    return E_FAIL;
  IQX_ServiceContainer* services = m_services.Get();
  const bool flagged = m_folderFlag != 0;
  for (int i = 0, count = names.Count(); i < count; ++i) {
    std::u16string name = names.Line(i);
    // The item data, not the brackets in the text, tells a folder from a file.
    const bool folder = names.Data(i) == SHR_DIRLIST_FOLDER;
    // Folder lines come in brackets, which are cut off: "[src]" has 5 characters, so 3 are taken
    // from position 1, giving "src". "[..]" becomes ".." and is dropped by the next test.
    if (folder) name = name.substr(1, name.size() >= 2 ? name.size() - 2 : 0);
    // "." and ".." and the folders that begin with a dot are not shown; the SCC control file neither.
    if (folder ? name.empty() || name[0] == u'.' : text::EqualNoCase(name, u"vssver.scc")) continue;
    // The text is searched for anywhere in the name, so "a.qxl.bak" is left out as well. In a
    // bound folder, where libraries is true, such files are listed.
    if (!folder && !libraries && (Contains(name, u".qxl") || Contains(name, u".QXL"))) continue;
    const std::u16string childPath = qxlib::JoinPath(path, name);
    StringObjectPtr childUrl;
    if (FAILED(qxlib::RewriteUrlPart(url, qxlib::kUrlPath, childPath.c_str(), childUrl.Out()))) return E_FAIL;
    InterfacePtr<IUB_ProviderItem> child;
    void** made = reinterpret_cast<void**>(child.Out());
    HRESULT result;
    if (folder) {
      result = FP_CreateFolderItem(services, childUrl.GetText(), IID_IUB_ProviderItem, made);
    } else {
      // The last dot counts: "a.b.qxt" has the extension ".qxt". A name without a dot gets an
      // empty extension and becomes a plain file item. The view refers to name, which must not
      // change while it is in use.
      const size_t dot = name.rfind(u'.');
      const std::u16string_view extension =
          dot == std::u16string::npos ? std::u16string_view() : std::u16string_view(name).substr(dot);
      if (text::EqualNoCase(extension, u".qxw"))
        result = FP_CreateWorkspaceItem(services, childUrl.Get(), 1, IID_IUB_ProviderItem, made);
      else if (text::EqualNoCase(extension, u".qxt"))
        result = FP_CreateTargetItem(services, childUrl.Get(), -1, 1, IID_IUB_ProviderItem, made);
      else if (text::EqualNoCase(extension, u".qxl") || text::EqualNoCase(extension, u".qxd"))
        result = UB_CreateLibraryItem(services, childUrl.Get(), 0, IID_IUB_ProviderItem, made);
      else
        result = FP_CreateFileItem(services, childUrl.Get(), -1, IID_IUB_ProviderItem, made);
    }
    // One child that cannot be made fails the whole listing; no partial list is handed out.
    if (FAILED(result) || !child) return E_FAIL;
    // Children of a flagged node are flagged in turn, so the rule is carried down as the tree
    // opens. An output folder's item is made before it is dropped, because the test asks the item
    // for its root folder.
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
