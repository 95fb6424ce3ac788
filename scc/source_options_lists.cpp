// source_options_lists.cpp - the lines of the SCC command dialog: workspaces become their targets, targets
// their own file and their libraries or folder tree, other items their file; each line checked or not by the
// status the client reports.
#include <ide_target_folders.h>
#include <ide_target_settings.h>
#include <qxshr190/check_list.h>
#include <win/text.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/items/item_interfaces.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/service_query.h"
#include "providers/file_items.h"
#include "providers/library_item.h"
#include "providers/workspace_items.h"
#include "scc/source_control_map.h"
#include "scc/source_options_dialog.h"
#include "scc/source_options_rule.h"
#include "scc/source_options_support.h"

using namespace qxlib;
using namespace qxlib::scc;

namespace {

// The one failure of QueryStatus that does not put a map on the fetch list in BatchSynch; other
// failures do.
constexpr HRESULT kNotCached = static_cast<HRESULT>(0x80000001);

// Tells BatchSynch whether a map must be fetched: either bit is enough, so a comparison that was
// not done counts like an outdated file.
bool IsOutOrUndecided(LONG status) { return status != 0 && (status & (kSccDiffNotDone | kSccOutOfDate)); }

// Adds the separator only where it is missing: "c:\src" and "a.txt" give "c:\src\a.txt", while
// "c:\" keeps its single backslash.
std::u16string JoinPath(std::u16string_view directory, std::u16string_view name) {
  std::u16string path(directory);
  if (path.empty() || path.back() != u'\\') path += u'\\';
  return path + std::u16string(name);
}

}  // namespace

// Decides from the status bits alone whether a line is checked, unchecked or left out.
// AddEntryLine passes isEntry as true, AddFileLine as false. The order of the tests matters: an
// invalid status is sorted out before its bits are read, and the switch can rely on a status that
// is neither 0 nor deleted.
LONG SourceOptionsCheckRule(const SourceOptionsRuleContext& context, bool isEntry, LONG status) {
  if (status == kSccStatusInvalid) return kSourceOptionsNotListed;
  const auto checkedIf = [](bool condition) { return condition ? kSourceOptionsChecked : kSourceOptionsUnchecked; };
  // Without a live archive copy only Add has something to do. The exception is Get on Perforce
  // during a map listing, where the map itself names the object.
  if (status == 0 || (status & kSccDeleted)) {
    if (context.command == kSccCommandGet)
      return context.isPerforce && context.mapListing ? kSourceOptionsChecked : kSourceOptionsNotListed;
    return context.command == kSccCommandAdd ? kSourceOptionsChecked : kSourceOptionsNotListed;
  }
  switch (context.command) {
    case kSccCommandGet:
      // Files and entries differ only in a map listing: an entry not checked out by the user is
      // then checked even when up to date, a file still needs kSccOutOfDate.
      if (!isEntry) return checkedIf(!(status & kSccOutByUser) && (status & kSccOutOfDate));
      if (status & kSccOutByUser) return kSourceOptionsUnchecked;
      return checkedIf(context.mapListing || (status & kSccOutOfDate));
    case kSccCommandCheckout:
      // The user's own or an exclusive check-out rules the line out in any case; other check-outs
      // do so only where multiple check-out is off. A locked file stays visible but unchecked.
      if (status & (kSccOutByUser | kSccOutExclusive)) return kSourceOptionsNotListed;
      if (!context.multiCheckout && (status & (kSccCheckedOut | kSccOutOther))) return kSourceOptionsNotListed;
      return checkedIf(!(status & kSccLocked));
    case kSccCommandCheckin:
    case kSccCommandUncheckout:
      return status & (kSccOutByUser | kSccCheckedOut) ? kSourceOptionsChecked : kSourceOptionsNotListed;
    case kSccCommandAdd:
      // A status that gets this far is neither 0 nor deleted, so there is nothing to add.
      return kSourceOptionsNotListed;
    case kSccCommandRemove:
      return (status & kSccControlled) && !(status & (kSccOutByUser | kSccPinned | kSccLocked | kSccOutOther))
                 ? kSourceOptionsChecked
                 : kSourceOptionsNotListed;
    default:
      return kSourceOptionsChecked;
  }
}

// All lines end up here, and m_lineTable keeps them unique. The key is in lower case, so
// "C:\A.txt" and "c:\a.txt" make one line and the first one wins, with its item and status.
void CQX_SourceOptionsDlg::AddItem(LPCWSTR text, IUnknown* item, LONG checked, LONG status) {
  const std::u16string lower = text ? text::ToLower(text::View(text)) : std::u16string();
  const int inserted = text && m_lineTable ? ShrTableInsert(m_lineTable, lower.c_str()) : -1;
  if (inserted != 1 || !item) {
    if (m_logLevel > 3) WriteSccLog(u"AddItem Duplicate: " + std::u16string(text::View(text)), 3, 3);
    return;
  }
  std::u16string shown = lower;
  // Only the displayed text gets its case back from the client; if that fails, the lower-case key
  // is shown.
  WCHAR restored[300] = {};
  if (m_caseSensitive && m_sourceControl && SUCCEEDED(m_sourceControl->GetCaseSensitiveFileName(lower.c_str(), restored)))
    shown = restored;
  // The returned index is where the line landed and is good only until the next insertion, so the
  // record and the check mark are set at once. A negative value is a list box error.
  const LRESULT line = SendMessageW(m_listWindow, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
  if (line >= 0) {
    if (SourceOptionsLine* record = NewLineRecord()) {
      // The record keeps its own reference, because callers release theirs as soon as they move on
      // to the next item.
      item->AddRef();
      record->item = item;
      record->status = status;
      SendMessageW(m_listWindow, LB_SETITEMDATA, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(record));
    }
    SendMessageW(m_listWindow, CLM_SETCHECK, static_cast<WPARAM>(line), checked ? 1 : 0);
    if (m_logLevel > 3) WriteSccLog(u"AddItem: " + lower, 3, 3);
  }
  // One unchecked line is enough to clear the flag, and later checked lines do not set it again.
  if (!checked) m_allChecked = 0;
}

// Counterpart of AddEntryLine for plain files, with no library or entry name in the query. It
// differs on failure: a file whose status cannot be read is still listed, unchecked and with
// status 0, whereas an entry is dropped.
void CQX_SourceOptionsDlg::AddFileLine(LPCWSTR path, IUnknown* item) {
  LONG status = 0;
  LONG check = kSourceOptionsChecked;
  if (m_command != kSccCommandRefreshStatus) {
    if (!m_operations || FAILED(m_operations->RefreshStatusList(1, &path, nullptr, nullptr, kLineStatusMode,
                                                                 kLineStatusDiffMode, &status, nullptr))) {
      WriteSccLog(u"SrcOptDlg" + std::u16string(m_commandLabel) + u"- no status for " + std::u16string(path) +
                      u"; listed unchecked.",
                  1, 1);
      AddItem(path, item, 0, 0);
      return;
    }
    check = SourceOptionsCheckRule({m_command, m_isPerforce != 0, m_mapListing != 0, m_multiCheckout != 0}, false,
                                   status);
    if (check == kSourceOptionsNotListed) {
      // Called for every file the rule leaves out, with the path serving as both text and file.
      NoteHeldByOther(path, path, status);
      return;
    }
  }
  AddItem(path, item, check, status);
}

void CQX_SourceOptionsDlg::AddFileItem(IUnknown* item) {
  InterfacePtr<IPropertySetObject> parts = UrlPartsOf(item);
  const std::u16string path = UrlPartText(parts.Get(), u"path");
  if (!path.empty()) AddFileLine(path.c_str(), item);
}

// Uses the workspace's URL parts as a template: each target's path replaces the previous one
// before the URL is formatted. A target that fails a step is skipped and the rest go on; only the
// end of the enumeration, or a failure of it, stops the loop.
void CQX_SourceOptionsDlg::BldObjListFromWorkspace(IUnknown* item) {
  InterfacePtr<IQX_ServiceContainer> services = ServicesOf(m_workspace);
  InterfacePtr<IQX_Workspace> workspace = QueryServiceAs<IQX_Workspace>(services.Get(), IID_IQX_IdeWorkspace);
  InterfacePtr<IPropertySetObject> parts = UrlPartsOf(item);
  InterfacePtr<IEnumObjects> targets;
  if (!workspace || !parts || FAILED(workspace->EnumTargets(targets.Out())) || !targets) return;
  for (;;) {
    InterfacePtr<IUnknown> object;
    if (targets->Next(1, object.Out(), nullptr) != S_OK || !object) return;
    InterfacePtr<IQX_Target> target;
    StringObjectPtr path;
    if (FAILED(object->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(target.Out()))) || !target ||
        FAILED(target->GetPath(path.Out())) || !path.GetText() || !ReplaceUrlPart(parts.Get(), u"path", path.GetText()))
      continue;
    StringObjectPtr url = FormatUrl(parts.Get());
    InterfacePtr<IUnknown> targetItem;
    if (!url.Get() || FAILED(FP_CreateTargetItem(services.Get(), url.Get(), -1, 1, IID_IUB_ProviderItem,
                                                 reinterpret_cast<void**>(targetItem.Out()))) ||
        !targetItem)
      continue;
    BldObjListFromTarget(targetItem.Get());
  }
}

// Adds the target's own file first, then its contents: a folder tree through
// BldObjListFromDirectoryTarget or a library list through BatchSynch. A target the workspace does
// not find by path adds nothing, not even its file.
void CQX_SourceOptionsDlg::BldObjListFromTarget(IUnknown* item) {
  InterfacePtr<IQX_ServiceContainer> services = ServicesOf(m_workspace);
  InterfacePtr<IQX_Workspace> workspace = QueryServiceAs<IQX_Workspace>(services.Get(), IID_IQX_IdeWorkspace);
  InterfacePtr<IPropertySetObject> parts = UrlPartsOf(item);
  const std::u16string path = UrlPartText(parts.Get(), u"path");
  InterfacePtr<IQX_Target> target;
  if (!workspace || path.empty() || FAILED(workspace->FindTarget(path.c_str(), target.Out())) || !target) return;
  // The unsigned difference taken at the end stays right even if the tick counter wraps in
  // between.
  const DWORD started = GetTickCount();
  if (m_logLevel >= 2)
    WriteSccLog(u"\r\nSrcOptDlg " + std::u16string(m_commandLabel) + u"- BldObjListFromTarget: " + path, 2, 3);
  AddFileLine(path.c_str(), item);
  // The folder interfaces are asked first: a host may offer the library-list interface on every target, and a
  // target bound to a folder has no library list to walk.
  InterfacePtr<IUnknown> kind;
  bool boundToFolder = false;
  for (const IID* id : {&IID_IQX_TargetFolder, &IID_IQX_TargetDeployFolder}) {
    if (SUCCEEDED(target->QueryInterface(*id, reinterpret_cast<void**>(kind.Out()))) && kind) boundToFolder = true;
    // Reset each time so that the next query does not write over a pointer still held.
    kind.Reset();
  }
  if (boundToFolder)
    BldObjListFromDirectoryTarget(target.Get(), parts.Get());
  else if (SUCCEEDED(target->QueryInterface(IID_IQX_IdeTargetSettings, reinterpret_cast<void**>(kind.Out()))) && kind)
    BatchSynch(target.Get(), parts.Get());
  if (m_logLevel >= 2) {
    const auto lines = static_cast<unsigned long>(SendMessageW(m_listWindow, LB_GETCOUNT, 0, 0));
    wsprintfW(m_logText, u"%lu Objects in Target. %ld milliseconds.\r\n", lines,
              static_cast<long>(GetTickCount() - started));
    WriteSccLog(m_logText, 2, 3);
  }
}

// Brings the map files of all libraries up to date in one request, then lists library by library.
// The fetch must come first, since BldObjListFromLibrary reads those maps.
void CQX_SourceOptionsDlg::BatchSynch(IUnknown* target, IPropertySetObject* urlProperties) {
  InterfacePtr<IQX_IdeTargetSettings> settings;
  StringObjectPtr listText;
  if (!target || FAILED(target->QueryInterface(IID_IQX_IdeTargetSettings, reinterpret_cast<void**>(settings.Out()))) ||
      !settings || FAILED(settings->GetLibraryListText(listText.Out())))
    return;
  m_libraryList.Op16();
  const std::vector<std::u16string> libraries = SplitLibraryList(text::View(listText.GetText()));
  for (const std::u16string& library : libraries) m_libraryList.Append(StringObjectPtr(library.c_str()).Get());
  if (libraries.empty()) return;

  if (m_fullListing && m_sourceControl && m_operations) {
    std::vector<std::u16string> maps;
    for (const std::u16string& library : libraries) {
      std::u16string map = MapFilePathOf(library);
      LONG status = 0;
      const HRESULT queried = m_sourceControl->QueryStatus(map.c_str(), &status, nullptr, m_mapRefreshRate);
      // For example, an up-to-date map with status 0 and one answered with kNotCached are left
      // alone, while an outdated one and one whose query failed otherwise are fetched.
      if ((FAILED(queried) && queried != kNotCached) || (SUCCEEDED(queried) && IsOutOrUndecided(status)))
        maps.push_back(std::move(map));
    }
    if (!maps.empty()) {
      // These pointers lead into the strings of maps, which must not change until Get has
      // returned.
      std::vector<LPCWSTR> paths;
      for (const std::u16string& map : maps) paths.push_back(map.c_str());
      if (m_operations->Get(static_cast<LONG>(paths.size()), paths.data(), nullptr) == 0) {
        for (const std::u16string& map : maps) {
          // The client is told whether the map now exists on disk, as a Get that reports success
          // is not taken as proof of the file.
          m_sourceControl->SetRefreshStatus(map.c_str(), GetFileAttributesW(map.c_str()) != INVALID_FILE_ATTRIBUTES,
                                            nullptr);
          if (m_logLevel > 2) WriteSccLog(u"Batch Synch: " + map, 3, 3);
        }
      } else {
        // A failed fetch does not end the listing: the libraries are still walked below, with
        // whatever maps are there.
        WriteSccLog(u"Error detected while getting QXG files.", 1, 1);
      }
    }
  }
  // One set of URL parts serves all libraries, as CreateQXLObject replaces the path and object for
  // each entry.
  for (const std::u16string& library : libraries) BldObjListFromLibrary(library.c_str(), urlProperties);
}

// Lists the files on disk first, then those the target's map records. Paths found both ways yield
// one line, because AddItem refuses the second.
void CQX_SourceOptionsDlg::BldObjListFromDirectoryTarget(IUnknown* target, IPropertySetObject* urlProperties) {
  InterfacePtr<IQX_TargetFolder> folder;
  StringObjectPtr root;
  if (!target) return;
  for (const IID* id : {&IID_IQX_TargetFolder, &IID_IQX_TargetDeployFolder}) {
    if (SUCCEEDED(target->QueryInterface(*id, reinterpret_cast<void**>(folder.Out()))) && folder) break;
    folder.Reset();
  }
  if (!folder || FAILED(folder->GetFolder(root.Out())) || !root.GetText()) return;
  WalkDirectory(root.GetText(), urlProperties);
  // Add stops here: the map names what source control already holds, which is nothing to add.
  if (m_command == kSccCommandAdd || !m_sourceControl) return;
  InterfacePtr<IQX_TargetSettings> settings;
  StringObjectPtr targetPath;
  if (FAILED(target->QueryInterface(kTargetSettingsService, reinterpret_cast<void**>(settings.Out()))) || !settings ||
      FAILED(settings->GetPath(targetPath.Out())) || !targetPath.GetText())
    return;
  std::u16string path(text::View(targetPath.GetText()).substr(0, 511));
  InterfacePtr<IPropertySetObject> entries = ReadMapEntries(m_sourceControl, m_workspace, MapFilePathOf(path), 0);
  if (entries) AddMapEntries(entries.Get());
}

// Reads the whole folder and closes the search before it adds or descends, so nested calls never
// hold more than one search handle open. Files come before subfolders. Without the
// kContextFullMask bits in the owner's flags, the folders are walked but no file is added.
void CQX_SourceOptionsDlg::WalkDirectory(LPCWSTR directory, IPropertySetObject* urlProperties) {
  if (!directory) return;
  const bool files = m_owner && (m_owner->ContextFlags & kContextFullMask);
  WIN32_FIND_DATAW found = {};
  HANDLE search = FindFirstFileW(JoinPath(directory, u"*.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::u16string> fileNames, folders;
  do {
    std::u16string name(text::View(found.cFileName));
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A folder reached through a link may lead back up the tree: it is not walked.
      if (!name.starts_with(u".") && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        folders.push_back(JoinPath(directory, name));
    } else {
      fileNames.push_back(std::move(name));
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // The IDE's listing is sorted; the walk keeps its order.
  const auto byName = [](const std::u16string& a, const std::u16string& b) { return text::CompareNoCase(a, b) < 0; };
  std::sort(fileNames.begin(), fileNames.end(), byName);
  std::sort(folders.begin(), folders.end(), byName);
  if (files) {
    for (const std::u16string& name : fileNames) {
      // SourceSafe keeps vssver.scc for its own bookkeeping in working folders; it is no file of
      // the target.
      if (text::EqualNoCase(name, u"vssver.scc") || name.starts_with(u"[")) continue;
      // A failure ends this folder together with its subfolders, but the caller's loop still goes
      // on to the next folder.
      if (FAILED(AddFileFromDirectory(name.c_str(), directory, urlProperties))) return;
    }
  }
  for (const std::u16string& folder : folders) WalkDirectory(folder.c_str(), urlProperties);
}

// Overwrites "path" in the shared URL parts, so after a walk they hold the last file's path and
// not the folder's.
HRESULT CQX_SourceOptionsDlg::AddFileFromDirectory(LPCWSTR fileName, LPCWSTR directory,
                                                   IPropertySetObject* urlProperties) {
  const std::u16string path = JoinPath(directory, fileName);
  if (!ReplaceUrlPart(urlProperties, u"path", path)) return E_FAIL;
  StringObjectPtr url = FormatUrl(urlProperties);
  if (!url.Get()) return E_FAIL;
  return AddFileByUrl(path.c_str(), url.Get());
}

// Picks the provider item by the suffix in the path and falls back to a plain file item. Both the
// folder walk and the map entries come through here.
HRESULT CQX_SourceOptionsDlg::AddFileByUrl(LPCWSTR path, IStringObject* url) {
  if (!path || !url) return E_FAIL;
  InterfacePtr<IQX_ServiceContainer> services = ServicesOf(m_workspace);
  const std::u16string_view name = text::View(path);
  InterfacePtr<IUnknown> item;
  void** out = reinterpret_cast<void**>(item.Out());
  HRESULT created;
  if (name.find(u".qxw") != std::u16string_view::npos)
    created = FP_CreateWorkspaceItem(services.Get(), url, 1, IID_IUB_ProviderItem, out);
  else if (name.find(u".qxt") != std::u16string_view::npos)
    created = FP_CreateTargetItem(services.Get(), url, -1, 1, IID_IUB_ProviderItem, out);
  else if (name.find(u".qxl") != std::u16string_view::npos || name.find(u".QXL") != std::u16string_view::npos)
    created = UB_CreateLibraryItem(services.Get(), url, 0, IID_IUB_ProviderItem, out);
  else
    created = FP_CreateFileItem(services.Get(), url, -1, IID_IUB_ProviderItem, out);
  // The result reports only the creation of the item. A file that the status rule leaves out still
  // counts as a success, so WalkDirectory does not stop at it.
  if (SUCCEEDED(created) && item) AddFileLine(path, item.Get());
  return created;
}
