// source_control_file.cpp - the file behind a browser item and the files of a workspace, target or library,
// as the engine asks for them.
#include "sourcecontrolui/source_control_file.h"

#include <ide_target_folders.h>
#include <qxshr190.h>

#include <algorithm>

#include "entrydialogs/naming/entry_naming.h"
#include "framework/browser/painter_service.h"
#include "framework/framework_texts.h"
#include "framework/url/item_url.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/service_query.h"
#include "framework/utilities/source_control_client.h"
#include "sourcecontrolui/ide_object_lookup.h"
#include "sourcecontrolui/library_listing.h"
#include "sourcecontrolui/workspace_readers.h"

namespace SourceControlNS {
namespace {

// A property that cannot be read and one without text both come back empty, so callers cannot tell
// the two apart.
std::u16string ItemPropertyText(IUnknown* item, LPCWSTR name) {
  StringObjectPtr value;
  if (!qxlib::ItemUtilities::GetItemProperty(item, StringObjectPtr(name), value) || !value.GetText()) return {};
  return value.GetText();
}

// Reads the item's URL property, parses it and returns the named part; an item without a URL and a
// URL without that part both give an empty text.
std::u16string ItemUrlPart(IUnknown* item, LPCWSTR part) {
  StringObjectPtr url;
  if (!qxlib::ItemUtilities::GetItemProperty(item, StringObjectPtr(u"URL"), url) || !url) return {};
  const qxlib::ItemUrl parsed = qxlib::ItemUrl::Parse(url.Get());
  LPCWSTR value = parsed.GetText(part);
  return value ? value : u"";
}

// The type equals this module's text exactly.
bool TypeIsText(IUnknown* item, UINT id) {
  // The emptiness test below matters: an item without a type also reads as empty, and would match
  // a text that failed to load.
  std::u16string wanted = qxlib::LoadTextString(id, qxlib::kShortTextCapacity);
  return item && !wanted.empty() && ItemPropertyText(item, u"Type") == wanted;
}


std::u16string PathFolderOf(const std::u16string& path) {
  LPWSTR folder = ShrGetPathFolder(path.c_str());
  std::u16string result = folder ? folder : u"";
  ShrFree(folder);
  return result;
}

// Normalised here because the workspace folder is cut from this path and AddFile compares it with
// normalised file paths.
std::u16string WorkspaceFile(IQX_Workspace* workspace) {
  StringObjectPtr file;
  if (!workspace || FAILED(workspace->GetFileObject(file.Out())) || !file.GetText()) return {};
  return NormalisedPath(file.GetText());
}

// The library's folder of exported sources in the working copy; empty when it has none.
std::u16string SourceFolderOf(const std::u16string& library) {
  // Tests the function itself, not a result: where it is not available, no library has a source
  // folder.
  if (!QX_SourceControl_GetQXLSrcPath) return {};
  WCHAR folder[MAX_PATH] = {};
  if (FAILED(QX_SourceControl_GetQXLSrcPath(NormalisedPath(library).c_str(), folder))) return {};
  return folder;
}

// "<name>.sr<letter>" of an entry name with its suffix; empty when the suffix names no exported kind.
std::u16string ExportFileName(const std::u16string& entry) {
  // The name ends at the first dot, while the text after the last dot picks the exported suffix.
  const size_t dot = entry.find(u'.');
  if (dot == std::u16string::npos) return {};
  WCHAR suffix[MAX_PATH] = {};
  if (FAILED(qxlib::SetSourceSuffix(suffix, MAX_PATH, std::u16string_view(entry).substr(entry.rfind(u'.') + 1))) ||
      !suffix[0])
    return {};
  return entry.substr(0, dot) + u"." + suffix;
}

// The listing's time pattern.
constexpr UINT kTimePatternId = 30120;

std::u16string TextOrEmpty(LPCWSTR text) { return text ? text : u""; }

// Stable, so names that compare as equal keep the order in which they were found.
void SortAsListBox(std::vector<std::u16string>& lines) {
  std::stable_sort(lines.begin(), lines.end(), [](const std::u16string& a, const std::u16string& b) {
    return text::CompareLinguistic(a, b, true) < 0;
  });
}

}  // namespace

std::vector<std::u16string> SplitLibraryList(std::u16string_view list) {
  std::vector<std::u16string> libraries;
  // Without an application library only the empty pieces are left out.
  SplitLibraryList(list, u"", libraries);
  return libraries;
}

// Returns 1 with a terminated path in the buffer, or 0 with the buffer untouched. The context is
// only required to be non-null. Exceptions end here as 0 and do not reach the engine.
LONG CSourceControlFile::GetItemPath(IUnknown* owner, IUnknown* context, IUnknown* item, LPWSTR buffer,
                                     LONG capacity) {
  try {
    if (!owner || !context || !item || !buffer || capacity <= 0) return 0;
    // Only the presence of the painter service counts; the looked-up object is dropped at once.
    if (!LookUpIdeObject<IUnknown>(owner, qxlib::kPainterService)) return 0;
    const std::u16string path = FindItemPath(owner, item);
    // One character is kept for the terminator: a capacity of 260 takes a path of at most 259
    // characters.
    if (path.empty() || path.size() >= static_cast<size_t>(capacity)) return 0;
    std::copy(path.begin(), path.end(), buffer);
    buffer[path.size()] = 0;
    return 1;
  } catch (...) {
    return 0;
  }
}

// Picks the path by the item's type and leaves it in m_itemPath, which ScanWorkspace reads later.
// The workspace folder is set before the branches because AddFile filters by it. Workspace,
// target, library and entry items add nothing to m_files here; their files are left to the scan.
std::u16string CSourceControlFile::FindItemPath(IUnknown* owner, IUnknown* item) {
  m_itemPath.clear();
  m_workspaceFolder.clear();
  InterfacePtr<IQX_Workspace> workspace = LookUpIdeObject<IQX_Workspace>(owner, IID_IQX_IdeWorkspace);
  const std::u16string workspaceFile = WorkspaceFile(workspace.Get());
  if (!workspaceFile.empty()) m_workspaceFolder = PathFolderOf(workspaceFile);
  const std::u16string path = ItemUrlPart(item, qxlib::kUrlPath);
  if (TypeIsText(item, qxlib::kTextWorkspaces)) {
    // Taken from the open workspace object; the item's own URL path is not used for a workspace.
    m_itemPath = workspaceFile;
  } else if (TypeIsText(item, qxlib::kTextTargets) || ItemPropertyText(item, u"Type") == u"Library") {
    m_itemPath = NormalisedPath(path);
  } else if (qxlib::ItemUtilities::IsLibraryEntryType(item)) {
    m_itemPath = EntrySourcePath(item);
  } else {
    m_itemPath = NormalisedPath(path);
    if (!m_itemPath.empty()) AddFile(m_itemPath);
  }
  return m_itemPath;
}

// Turns the item into an entry record to learn the object and library names, fills gaps from the
// item's URL, and joins the library's source folder with the export file name. Empty when a step
// yields nothing.
std::u16string CSourceControlFile::EntrySourcePath(IUnknown* item) {
  IdeContext* ide = SysGetContext();
  InterfacePtr<IQX_ServiceContainer> services(ide ? ide->serviceProvider : nullptr);
  qxlib::ItemUtilities utilities(ide, services.Get());
  LibEntryRecord* record = utilities.NewEntryRecord();
  if (!record) return {};
  utilities.ItemToEntryRecord(item, record);
  // Both texts are copied out because the record is freed before they are used.
  std::u16string name = TextOrEmpty(record->name);
  std::u16string library = TextOrEmpty(record->key);
  utilities.FreeEntryRecords(record);

  if (!name.empty()) {
    // The trim works inside the string's own buffer and its result becomes the new length; without
    // the resize the string would keep its old size.
    name.resize(ShrStrTrim(name.data(), SHR_TRIM_BOTH));
  }
  // A name that is missing or only a suffix gets the URL's object name in front: ".win" with the
  // object "w_main" becomes "w_main.win".
  if (name.empty() || name[0] == u'.') name = ItemUrlPart(item, qxlib::kUrlObject) + name;
  const std::u16string folder = SourceFolderOf(library.empty() ? ItemUrlPart(item, qxlib::kUrlPath) : library);
  std::u16string path;
  if (folder.empty() || !JoinEntryFile(folder, ExportFileName(name), path)) return {};
  return path;
}

// The folder test is case-sensitive, so it relies on the workspace folder and the file both having
// been through NormalisedPath, which spells them the same way.
void CSourceControlFile::AddFile(const std::u16string& text) {
  std::u16string path = NormalisedPath(text);
  if (path.empty()) path = text;
  if (!m_workspaceFolder.empty() && path.find(m_workspaceFolder) == std::u16string::npos) return;
  m_files.push_back(std::move(path));
}

// Looks at the first item of the selection only. The scan methods gather files in m_files, and the
// callback gets them after the scan is complete. The selection must really be an IEnumObjects, as
// it is cast without a query.
LONG CSourceControlFile::ScanItemFiles(IUnknown* owner, IUnknown* context, IUnknown* selection,
                                       ItemPathCallback callback, void* callbackContext, LONG* flag) {
  try {
    if (!owner || !context || !selection || !callback || !callbackContext) return 0;
    if (flag) *flag = 0;
    if (!LookUpIdeObject<IUnknown>(owner, qxlib::kPainterService)) return 0;
    auto* items = static_cast<IEnumObjects*>(selection);
    InterfacePtr<IUnknown> item;
    ULONG fetched = 0;
    if (items->Next(1, item.Out(), &fetched) != S_OK || !item) return 0;
    // Set before any scan: ScanLibrary opens libraries in this context's pool and ScanFolder reads
    // its flags.
    m_context = SysGetContext();
    InterfacePtr<IQX_Workspace> workspace = LookUpIdeObject<IQX_Workspace>(owner, IID_IQX_IdeWorkspace);
    // Has to precede the scans, since it sets the workspace folder that AddFile filters by and the
    // path that ScanWorkspace adds first.
    const std::u16string path = FindItemPath(owner, item.Get());
    if (TypeIsText(item.Get(), qxlib::kTextWorkspaces)) {
      ScanWorkspace(workspace.Get(), item.Get());
    } else if (TypeIsText(item.Get(), qxlib::kTextTargets)) {
      ScanTarget(workspace.Get(), ItemUrlPart(item.Get(), qxlib::kUrlPath));
    } else if (ItemPropertyText(item.Get(), u"Type") == u"Library") {
      ScanLibrary(ItemUrlPart(item.Get(), qxlib::kUrlPath));
    } else if (!path.empty()) {
      // A library entry is reported here directly, because FindItemPath puts its source path in no
      // list.
      callback(path.c_str(), callbackContext);
    }
    // Tells that the list is empty, which is also the case for a library entry whose path was just
    // reported.
    if (flag && m_files.empty()) *flag = 1;
    // An overlong path is skipped on its own; the remaining files are still reported and the
    // result stays 1.
    for (const std::u16string& file : m_files)
      if (file.size() < MAX_PATH) callback(file.c_str(), callbackContext);
    return 1;
  } catch (...) {
    return 0;
  }
}

// Adds the workspace file, then the files of each target. An item whose URL has no service part
// yields the workspace file alone.
void CSourceControlFile::ScanWorkspace(IQX_Workspace* workspace, IUnknown* item) {
  AddFile(m_itemPath);
  if (!workspace || ItemUrlPart(item, qxlib::kUrlService).empty()) return;
  InterfacePtr<IEnumObjects> targets;
  if (FAILED(workspace->EnumTargets(targets.Out())) || !targets) return;
  for (;;) {
    // Declared inside the loop so that each target is released before the next one is fetched.
    InterfacePtr<IUnknown> next;
    ULONG fetched = 0;
    if (targets->Next(1, next.Out(), &fetched) != S_OK || !next) break;
    InterfacePtr<IQX_Target> target;
    StringObjectPtr path;
    if (SUCCEEDED(next->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(target.Out()))) && target &&
        SUCCEEDED(target->GetPath(path.Out())) && path.GetText())
      ScanTarget(workspace, path.GetText());
  }
}

// A target the workspace does not know adds nothing, not even its own file. Otherwise the target
// file comes first, followed by its libraries or by the contents of its folder.
void CSourceControlFile::ScanTarget(IQX_Workspace* workspace, const std::u16string& targetPath) {
  InterfacePtr<IQX_Target> target;
  if (!workspace || targetPath.empty() || FAILED(workspace->FindTarget(targetPath.c_str(), target.Out())) || !target)
    return;
  AddFile(targetPath);
  InterfacePtr<IQX_IdeTargetSettings> settings;
  LONG offered = 0;
  if (SUCCEEDED(target->QueryInterface(IID_IQX_IdeTargetSettings, reinterpret_cast<void**>(settings.Out()))) &&
      settings && SUCCEEDED(target->GetLibraryListFlag(&offered)) && offered) {
    StringObjectPtr list;
    // An unreadable list ends the scan with just the target file; the folder interfaces below are
    // not tried.
    if (FAILED(settings->GetLibraryListText(list.Out())) || !list.GetText()) return;
    for (const std::u16string& library : SplitLibraryList(list.GetText())) ScanLibrary(library);
    return;
  }
  // The first interface that yields a folder is used and ends the search, so a target offering
  // both is not scanned twice.
  for (const IID& kind : {IID_IQX_TargetFolder, IID_IQX_TargetDeployFolder}) {
    InterfacePtr<IQX_TargetFolder> folderTarget;
    StringObjectPtr folder;
    if (SUCCEEDED(target->QueryInterface(kind, reinterpret_cast<void**>(folderTarget.Out()))) && folderTarget &&
        SUCCEEDED(folderTarget->GetFolder(folder.Out())) && folder.GetText()) {
      ScanFolder(folder.GetText());
      return;
    }
  }
}

// Adds the library file, then the source path of each listed object. AddFile does not check that a
// file exists, so objects not yet exported are reported too.
void CSourceControlFile::ScanLibrary(const std::u16string& library) {
  AddFile(library);
  const size_t dot = library.rfind(u'.');
  if (dot == std::u16string::npos || !text::EqualNoCase(std::u16string_view(library).substr(dot), u".qxl")) return;
  HLIBRARY opened = ShrLibraryOpen(m_context ? m_context->pool : nullptr, library.c_str(), 1, 0);
  if (!opened) return;
  // Both patterns stay in local buffers because the listing holds plain pointers to them; they
  // must live until the objects have been collected.
  WCHAR datePattern[] = u"[GENERAL]";
  std::u16string timePattern = qxlib::LoadTextString(kTimePatternId, qxlib::kShortTextCapacity);
  EntryListContext listing{datePattern, timePattern.data(), nullptr};
  std::vector<std::u16string> lines;
  const bool listed = CollectLibraryObjects(opened, listing, lines);
  // Closed before the result is tested, so a failed listing does not leave the library open.
  ShrLibraryClose(opened);
  if (!listed) return;
  const std::u16string folder = SourceFolderOf(library);
  if (folder.empty()) return;
  for (const std::u16string& line : lines) {
    std::u16string path;
    // The listing line is reduced to the entry name, then to its export name; an object for which
    // no path can be formed is left out.
    if (JoinEntryFile(folder, ExportNameOf(ListingEntryName(line)), path)) AddFile(path);
  }
}

// Lists by full path: the process's current directory belongs to whoever else runs at the time.
void CSourceControlFile::ScanFolder(const std::u16string& folder) {
  // Gives the folder exactly one closing backslash: "c:\src" and "c:\src\" both become "c:\src\".
  const std::u16string base = !folder.empty() && folder.back() == u'\\' ? folder : folder + u"\\";
  WIN32_FIND_DATAW found = {};
  HANDLE search = FindFirstFileW((base + u"*.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::u16string> lines;
  std::vector<std::u16string> linkedFolders;
  do {
    const std::u16string name = found.cFileName;
    if (name == u"." || name == u"..") continue;
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      lines.push_back(name);
    } else if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // A folder reached through a link may lead back up the tree: it is listed, never entered.
      lines.push_back(u"[" + name + u"]");
      linkedFolders.push_back(u"[" + name + u"]");
    } else {
      // Brackets mark a folder in the shared list, which holds plain file names as well; the loop
      // below tells them apart by the first character.
      lines.push_back(u"[" + name + u"]");
    }
  } while (FindNextFileW(search, &found));
  // The search ends before the recursion below, so a deep tree does not hold one open handle per
  // level.
  FindClose(search);
  SortAsListBox(lines);

  std::vector<std::u16string> subfolders;
  // With none of these bits set, or without a context, the walk still visits subfolders but adds
  // no file.
  const bool full = m_context && (m_context->ContextFlags & 0x31);
  const std::u16string sourceFolder = full ? SourceFolderOf(NormalisedPath(folder)) : std::u16string();
  for (const std::u16string& line : lines) {
    // Strips the brackets again: "[sub]" has 5 characters, so the 3 from position 1 give "sub". A
    // folder starting with a dot, such as ".git", fails this test and is dropped by the next one.
    if (line.size() > 1 && line[0] == u'[' && line[1] != u'.') {
      if (std::find(linkedFolders.begin(), linkedFolders.end(), line) == linkedFolders.end())
        subfolders.push_back(base + line.substr(1, line.size() - 2));
      continue;
    }
    if (!full || text::EqualNoCase(line, u"vssver.scc") || line[0] == u'[') continue;
    const bool wanted = line.find(u".qxw") != std::u16string::npos || line.find(u".qxt") != std::u16string::npos ||
                        line.find(u".qxl") != std::u16string::npos || line.find(u".QXL") != std::u16string::npos;
    // The path reported lies in the source folder of the working copy, not in the folder being
    // listed.
    if (wanted && !sourceFolder.empty()) AddFile(sourceFolder + u"\\" + line);
  }
  // Subfolders come after the folder's own files, each sorted in its turn.
  for (const std::u16string& subfolder : subfolders) ScanFolder(subfolder);
}

// Walks the whole selection, and each usable target overwrites the one before, so the last wins.
// The buffer must hold MAX_PATH characters. With no target found it stays as it was and the result
// is still 1, so the caller should clear it first.
LONG CSourceControlFile::GetItemTarget(IUnknown* selection, LPWSTR buffer) {
  try {
    if (!selection || !buffer) return 0;
    auto* items = static_cast<IEnumObjects*>(selection);
    items->Reset();
    for (;;) {
      InterfacePtr<IUnknown> item;
      ULONG fetched = 0;
      if (items->Next(1, item.Out(), &fetched) != S_OK || !item) break;
      const std::u16string target = ItemUrlPart(item.Get(), qxlib::kUrlTarget);
      // A target that would not fit is refused, as an item path is.
      if (!target.empty() && target.size() < MAX_PATH) std::copy(target.c_str(), target.c_str() + target.size() + 1, buffer);
    }
    // Leaves the enumerator at its start for whoever reads the selection next.
    items->Reset();
    return 1;
  } catch (...) {
    return 0;
  }
}

// Compares the item's type with the loaded text; a null item, an unloadable text or an exception
// all answer 0.
LONG CSourceControlFile::IsWorkspaceItem(IUnknown* item) {
  try {
    return TypeIsText(item, qxlib::kTextWorkspaces) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

LONG CSourceControlFile::IsTargetItem(IUnknown* item) {
  try {
    return TypeIsText(item, qxlib::kTextTargets) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

// Has the shell parse the text into an item list and turns that back into a path. Whatever fails
// on the way, the caller gets its own text back, so the result is empty only for an empty text.
std::u16string NormalisedPath(const std::u16string& text) {
  if (text.empty() || text.size() >= MAX_PATH) return text;
  InterfacePtr<IShellFolder> desktop;
  if (FAILED(SHGetDesktopFolder(desktop.Out())) || !desktop) return text;
  // ParseDisplayName takes a writable string, so it gets a copy and the caller's text stays intact
  // for the fallback.
  std::u16string name = text;
  LPITEMIDLIST list = nullptr;
  if (FAILED(desktop->ParseDisplayName(nullptr, nullptr, name.data(), nullptr, &list, nullptr)) || !list)
    return text;
  WCHAR path[MAX_PATH] = {};
  const BOOL found = SHGetPathFromIDListW(list, path);
  // The shell allocated the list and the caller must free it, whether or not it led to a path.
  CoTaskMemFree(list);
  return found && path[0] ? std::u16string(path) : text;
}

}  // namespace SourceControlNS
