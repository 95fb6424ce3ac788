// scc_frame.cpp - the run of a source-control command over an SCC provider, the target scope dialog and the
// three builders that turn the view's selection into files.
#include "librarypainter/scc_frame.h"

#include <qxshr190.h>
#include <qxsys190.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "entrydialogs/log/sms_log.h"
#include "entrydialogs/naming/entry_naming.h"
#include "entrydialogs/records/entry_records.h"
#include "framework/browser/browser.h"
#include "framework/browser/browser_item.h"
#include "framework/items/provider_item.h"
#include "framework/list/list_browser.h"
#include "framework/module_instance.h"
#include "framework/utilities/entry_names.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/source_control_properties.h"
#include "librarypainter/painter.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace qxlib {
namespace {

constexpr LONG kSccLogLevel = 1;
constexpr int kSccTitleCapacity = 121;
constexpr int kSccNameCapacity = 260;

struct SccScopeTitle {
  LONG mode;
  UINT text;
};
constexpr SccScopeTitle kSccScopeTitles[] = {
    {kSccModeGet, 30654},        {kSccModeCheckin, 30656}, {kSccModeCheckout, 30655}, {kSccModeUncheckout, 30659},
    {kSccModeRemove, 30657},     {kSccModeAdd, 30658},     {kSccModeRefresh, 30668},
};

LPWSTR SccPoolCopy(ShrPool* pool, const std::u16string& text) { return ShrHeapStrDup(pool, text.c_str(), 0); }

// The library path read last, with the parent it was read from: the entries a builder walks mostly share
// one parent, whose URL need not be parsed again for each of them.
struct SccParentPath {
  InterfacePtr<IUB_ProviderItem> parent;
  std::u16string path;
  bool found = false;
};

// The export file name ("<object>.sr<letter>"), the library path and the export path of a library entry;
// false when the item gives no entry name or library.
// Read straight from the item and its parent, as its entry record would carry them: the builders run over
// every selected entry, and a record chain up to the root per entry is pool work they do not need.
// A type given is the item's "Type", already read by the caller.
bool SccExportNamesOf(CPL_View* view, IUnknown* item, std::u16string& exportName, std::u16string& libraryPath,
                      std::u16string& exportPath, SccParentPath& last, std::optional<LPCWSTR> type = std::nullopt) {
  if (!view->Painter()) return false;
  const std::u16string name = type ? EntryNameOfItem(item, *type) : EntryNameOfItem(item);
  // The library is the path of the item's parent, else the item's own.
  libraryPath.clear();
  InterfacePtr<IUB_ProviderItem> asked;
  IUB_ProviderItem* parent = nullptr;
  IUB_Browser* browser = view->Browser();
  bool parentPath = false;
  if (browser && SUCCEEDED(browser->GetParentItem(static_cast<IUB_ProviderItem*>(item), asked.Out())))
    parent = asked.Get();
  if (parent) {
    if (parent != last.parent.Get()) {
      last.path.clear();
      last.found = ReadItemUrlPart(parent, u"path", last.path);
      last.parent = InterfacePtr<IUB_ProviderItem>(parent);
    }
    parentPath = last.found;
    if (parentPath) libraryPath = last.path;
  }
  if (!parentPath && !ReadItemUrlPart(item, u"path", libraryPath)) libraryPath.clear();
  size_t dot = name.find_last_of(u'.');
  if (dot == std::u16string::npos || libraryPath.empty()) return false;
  // Suffixes longer than three characters count by their first three.
  std::u16string suffix = name.substr(dot + 1, 3);
  WCHAR letter = KindLetterOfSuffix(suffix);
  if (!letter && !suffix.empty()) letter = suffix[0];
  WCHAR buffer[kSccNameCapacity] = {};
  if (PL_SetName(buffer, kSccNameCapacity, letter, kNameSourceSuffix) != S_OK) return false;
  exportName = name.substr(0, dot + 1) + buffer;
  size_t slash = libraryPath.find_last_of(u"\\/");
  const std::u16string_view folder =
      slash == std::u16string::npos ? std::u16string_view() : std::u16string_view(libraryPath).substr(0, slash + 1);
  return JoinEntryFile(folder, exportName, exportPath);
}

std::u16string SccWorkspacePath(CPL_View* view) {
  InterfacePtr<IQX_Workspace> workspace = WorkspaceOf(view->Host());
  StringObjectPtr path;
  if (!workspace || FAILED(workspace->GetFileObject(path.Out())) || !path.GetText()) return {};
  return path.GetText();
}

// The record with its three texts after it, in one block: a builder makes one per selected file, and one block
// is written where two would be scattered over the pool. PL_UtilFreeRecordList releases the texts in record
// order, then the record: the texts lie inside the block, are no blocks of the pool's and are left be; the
// record, which starts the block, comes last and takes the texts with it.
SccFileRecord* SccNewRecord(ShrPool* pool, const std::u16string& exportName, const std::u16string& libraryPath,
                            const std::u16string& fullPath) {
  auto units = [](const std::u16string& text) { return text.empty() ? 0 : text.size() + 1; };
  const size_t texts = fullPath.size() + 1 + units(exportName) + units(libraryPath);
  auto* record = static_cast<SccFileRecord*>(ShrHeapAlloc(pool, sizeof(SccFileRecord) + texts * sizeof(WCHAR), 0));
  if (!record) return nullptr;
  auto* at = reinterpret_cast<LPWSTR>(record + 1);
  auto place = [&at](const std::u16string& text) {
    LPWSTR copy = at;
    std::char_traits<char16_t>::copy(copy, text.c_str(), text.size() + 1);
    at += text.size() + 1;
    return copy;
  };
  record->fullPath = place(fullPath);
  record->exportName = exportName.empty() ? nullptr : place(exportName);
  record->libraryPath = libraryPath.empty() ? nullptr : place(libraryPath);
  return record;
}

// A file of a status walk, unless the walk met its path already: a record that owns its texts, on the
// request's list. True when it was listed.
bool SccAddStatusFile(ShrPool* pool, SccStatusRequest* request, const std::u16string& exportName,
                      const std::u16string& libraryPath, const std::u16string& path) {
  if (ShrTableInsert(request->keys, path.c_str()) != 1 || !request->records) return false;
  auto* record = static_cast<SccFileRecord*>(ShrHeapAlloc(pool, sizeof(SccFileRecord), 0));
  if (!record) return false;
  record->fullPath = SccPoolCopy(pool, path);
  if (!exportName.empty()) record->exportName = SccPoolCopy(pool, exportName);
  if (!libraryPath.empty()) record->libraryPath = SccPoolCopy(pool, libraryPath);
  ShrListAppend(request->records, record);
  return true;
}

// The items an enumerator holds, counted by skipping them: that reads none of the items.
ULONG SccItemCount(IEnumObjects* items) {
  items->Reset();
  ULONG count = 0;
  while (items->Skip(1) == S_OK) ++count;
  items->Reset();
  return count;
}

bool SccContainsPath(ShrList* list, const std::u16string& path) {
  list->cursor = nullptr;
  list->previous = nullptr;
  while (auto* text = static_cast<LPCWSTR>(ShrListNext(list)))
    if (lstrcmpiW(text, path.c_str()) == 0) return true;
  return false;
}

}  // namespace

void SccLog(HINSTANCE instance, LONG mode, UINT id, LPCWSTR first, LPCWSTR second) {
  PL_UtilLogMessageId(instance, kSccLogLevel, mode, id, first, second);
}

LONG SccChunkSize(IUnknown* host) {
  constexpr LONG kDefaultChunk = 25;
  InterfacePtr<IQX_SourceControlProperties> properties;
  LONG size = 0;
  if (!QX_GetSourceControlProperties || !host || FAILED(QX_GetSourceControlProperties(host, properties.Out())) ||
      !properties || FAILED(properties->GetMaxArraySize(&size)) || size < 1)
    return kDefaultChunk;
  return size;
}

SMS_Connection* GetSourceControlStatusObject(IUnknown* host) {
  if (!QX_GetSourceControl || !host) return nullptr;
  InterfacePtr<IQX_SourceControl> client;
  QX_SccConnection* pair = nullptr;
  if (FAILED(QX_GetSourceControl(host, client.Out())) || !client || FAILED(client->GetConnection(&pair)) || !pair)
    return nullptr;
  return pair->provider;
}

std::u16string GetItemPath(IUnknown* item) {
  std::u16string path;
  ReadItemUrlPart(item, u"path", path);
  return path;
}

void FreeSccPaths(ShrPool* pool, LPWSTR* paths, LONG count) {
  if (!paths) return;
  for (LONG i = 0; i < count; ++i) ShrHeapFree(pool, paths[i]);
  ShrFree(paths);
}

SccRun::SccRun(CPL_View* owner) : view(owner) {
  if (view && view->Painter() && view->Painter()->Record()) pool = view->Painter()->Record()->pool;
}

SccRun::~SccRun() {
  PainterRecord* record = view && view->Painter() ? view->Painter()->Record() : nullptr;
  if (m_started) {
    SetCursor(m_cursor);
    if (record) SysRefreshIde(record->context, record->owner);
  }
  PL_UtilFreeRecordList(pool, records);
  PL_UtilFreeBlockList(pool, libraries);
  if (m_started && record && record->context)
    SysShowStatus(record->context, record->context->statusModule, kSccTextIdle, 0, nullptr);
}

bool SccRun::Begin(const SccCommandRules& rules) {
  if (!view || !view->IsActive() || !view->Browser() || !pool) return false;
  if (FAILED(view->QueryHostObject(host.Out())) || !host) return false;
  InterfacePtr<IEnumObjects> selection;
  if (FAILED(view->Browser()->GetSelection(selection.Out())) || !selection) return false;

  // The target probe: the first two items at most.
  bool probe = false;
  bool singleTarget = false;
  LONG seen = 0;
  selection->Reset();
  for (InterfacePtr<IUB_ProviderItem> item; seen < 2 && NextItem(selection.Get(), item);) {
    ++seen;
    singleTarget = view->IsTargetsItem(item.Get());
    if (!singleTarget || !rules.targetTest) continue;
    std::u16string path = GetItemPath(item.Get());
    LPCWSTR paths[] = {path.c_str()};
    LONG status = 0;
    LONG multiple = 0;
    InterfacePtr<IQX_SourceControlOperations> probeOperations;
    if (!QX_GetSourceControlOperations || FAILED(QX_GetSourceControlOperations(host.Get(), probeOperations.Out())) ||
        !probeOperations || FAILED(probeOperations->QueryInfo(1, paths, &status)))
      continue;
    InterfacePtr<IQX_SourceControl> probeClient;
    if (QX_GetSourceControl && SUCCEEDED(QX_GetSourceControl(host.Get(), probeClient.Out())) && probeClient &&
        FAILED(probeClient->IsMultiCheckout(&multiple)))
      multiple = 0;
    if (rules.targetTest(status, multiple)) probe = true;
  }
  selection->Reset();

  if (seen == 1 && singleTarget && probe) {
    INT_PTR scope = ShrDialogBoxModal(ModuleInstance(), kSccScopeDialog, view->Painter()->Record()->owner,
                                      SccScopeDialogProc, rules.scopeMode);
    if (scope == IDCANCEL) return false;
    if (scope == kSccScopeTargetFile) {
      items = selection;
      targetFileOnly = true;
    }
  }
  if (!targetFileOnly) {
    // Without the client the dialog counts as cancelled.
    if (!SCC_RunCommandDialog) return false;
    InterfacePtr<IEnumObjects> checked;
    StringObjectPtr text;
    LONG confirmed = SCC_RunCommandDialog(host.Get(), view, selection.Get(), rules.commandCode, checked.Out(),
                                          text.Out(), &options);
    selection.Reset();
    if (!confirmed || !checked) return false;
    items = checked;
    comment = text.GetText() ? text.GetText() : u"";
  }
  count = CountEnumeratedItems(items.Get());
  return count > 0;
}

bool SccRun::FetchClient() {
  if (!QX_GetSourceControlOperations || !QX_GetSourceControl) return false;
  if (FAILED(QX_GetSourceControlOperations(host.Get(), operations.Out())) || !operations) return false;
  return SUCCEEDED(QX_GetSourceControl(host.Get(), client.Out())) && client;
}

bool SccRun::IsPerforce() const {
  if (!client) return false;
  InterfacePtr<IQX_SourceControlProperties> properties;
  if (FAILED(client->QueryInterface(IID_IQX_SourceControlProperties, reinterpret_cast<void**>(properties.Out()))) ||
      !properties)
    return false;
  StringObjectPtr name;
  return SUCCEEDED(properties->GetProvider(name.Out())) && name.GetText() &&
         std::u16string(name.GetText()) == kSccPerforceProvider;
}

void SccRun::Start(UINT text) {
  PainterRecord* record = view->Painter()->Record();
  SysShowStatus(record->context, ModuleInstance(), text, 0, nullptr);
  SccLog(ModuleInstance(), 0, text);
  m_cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  m_started = true;
}

void SccRun::Refresh(LPARAM argument) { view->RefreshTargetOfSelection(argument); }

}  // namespace qxlib

INT_PTR CALLBACK SccScopeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      for (const auto& title : qxlib::kSccScopeTitles) {
        if (title.mode != static_cast<LONG>(lParam)) continue;
        SetWindowTextW(dialog, qxlib::LoadModuleText(title.text, qxlib::kSccTitleCapacity).c_str());
      }
      CheckRadioButton(dialog, qxlib::kSccScopeMultiple, qxlib::kSccScopeThisFile, qxlib::kSccScopeMultiple);
      SysInitDialog(nullptr, dialog);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        bool multiple = IsDlgButtonChecked(dialog, qxlib::kSccScopeMultiple) == BST_CHECKED;
        EndDialog(dialog, multiple ? qxlib::kSccScopeAllFiles : qxlib::kSccScopeTargetFile);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

LONG CPL_View::CollectSccFiles(ShrPool* pool, IEnumObjects* items, LPWSTR* itemPaths, LPWSTR* exportPaths,
                               LONG* entryFlags, LONG* exportCount, ShrList* records, ShrList* libraries) {
  LONG i = 0;
  qxlib::SccParentPath last;
  items->Reset();
  for (InterfacePtr<IUB_ProviderItem> item; qxlib::NextItem(items, item);) {
    if (!qxlib::ItemUtilities::IsLibraryEntryType(item.Get())) {
      // A workspace item stands for the open workspace's file, whatever file it shows.
      std::u16string path =
          IsWorkspacesItem(item.Get()) ? qxlib::SccWorkspacePath(this) : qxlib::GetItemPath(item.Get());
      itemPaths[i] = qxlib::SccPoolCopy(pool, path);
      entryFlags[i++] = 0;
      continue;
    }
    {
      std::u16string exportName, libraryPath, exportPath;
      if (!qxlib::SccExportNamesOf(this, item.Get(), exportName, libraryPath, exportPath, last)) continue;
      exportPaths[*exportCount] = qxlib::SccPoolCopy(pool, exportPath);
      itemPaths[i] = qxlib::SccPoolCopy(pool, exportPath);
      entryFlags[i++] = 1;
      if (SccFileRecord* record = qxlib::SccNewRecord(pool, exportName, libraryPath, exportPath))
        ShrListAppend(records, record);
      if (!qxlib::SccContainsPath(libraries, libraryPath))
        ShrListAppend(libraries, qxlib::SccPoolCopy(pool, libraryPath));
      ++*exportCount;
    }
  }
  return i;
}

LONG CPL_View::CollectSccFileBatches(IUnknown* host, ShrPool* pool, IQX_SourceControl* client, IEnumObjects* items,
                                     ICollectionObject* others, LONG* entryFlags, LPWSTR* itemPaths,
                                     ShrList* batches) {
  LONG i = 0;
  qxlib::SccParentPath last;
  items->Reset();
  for (InterfacePtr<IUB_ProviderItem> item; qxlib::NextItem(items, item);) {
    if (!qxlib::ItemUtilities::IsLibraryEntryType(item.Get())) {
      // A workspace item stands for the open workspace's file, whatever file it shows.
      std::u16string path =
          IsWorkspacesItem(item.Get()) ? qxlib::SccWorkspacePath(this) : qxlib::GetItemPath(item.Get());
      if (others && !IsWorkspacesItem(item.Get())) others->Append(item.Get());
      itemPaths[i] = qxlib::SccPoolCopy(pool, path);
      entryFlags[i++] = 0;
      continue;
    }
    {
      std::u16string exportName, libraryPath, exportPath;
      if (!qxlib::SccExportNamesOf(this, item.Get(), exportName, libraryPath, exportPath, last)) continue;
      size_t dot = libraryPath.find_last_of(u'.');
      std::u16string mapPath = (dot == std::u16string::npos ? libraryPath : libraryPath.substr(0, dot)) + u".qxg";
      SCC_EntryBatch* batch = nullptr;
      batches->cursor = nullptr;
      batches->previous = nullptr;
      while (auto* each = static_cast<SCC_EntryBatch*>(ShrListNext(batches))) {
        if (lstrcmpiW(each->LibraryPath(), libraryPath.c_str()) == 0) {
          batch = each;
          break;
        }
      }
      if (!batch && SCC_CreateEntryBatch) {
        batch = SCC_CreateEntryBatch(host, pool, client, mapPath.c_str());
        if (batch) {
          batch->SetLibraryPath(libraryPath.c_str());
          ShrListAppend(batches, batch);
        }
      }
      if (!batch) continue;
      if (SccFileRecord* record = qxlib::SccNewRecord(pool, exportName, libraryPath, exportPath))
        ShrListAppend(batch->RecordList(), record);
      ShrListAppend(batch->ItemList(), item.Get());
    }
  }
  return i;
}

LONG CPL_View::CollectSccStatusFiles(ShrPool* pool, IEnumObjects* items, SccStatusRequest* request) {
  LONG added = 0;
  qxlib::SccParentPath last;
  // Each item's type is read once and told from the words loaded once for the walk.
  const std::u16string workspaces = qxlib::LoadModuleText(kWorkspacesType, 121);
  const StringObjectPtr typeName(u"Type");
  // Room for a key per item, made at once rather than by doubling over and over in a long list.
  const ULONG count = qxlib::SccItemCount(items);
  ShrTableReserve(request->keys, count);
  for (InterfacePtr<IUB_ProviderItem> item; qxlib::NextItem(items, item);) {
    std::u16string exportName, libraryPath, path;
    StringObjectPtr type;
    const bool typed = qxlib::ItemUtilities::GetItemProperty(item.Get(), typeName, type);
    if (typed && text::View(type.GetText()) == workspaces) {
      path = qxlib::SccWorkspacePath(this);
    } else if (typed && qxlib::ItemUtilities::IsLibraryEntryTypeName(type.GetText())) {
      qxlib::SccExportNamesOf(this, item.Get(), exportName, libraryPath, path, last, type.GetText());
    } else {
      path = qxlib::GetItemPath(item.Get());
    }
    if (path.empty()) continue;
    CharLowerBuffW(path.data(), static_cast<DWORD>(path.size()));
    if (qxlib::SccAddStatusFile(pool, request, exportName, libraryPath, path)) ++added;
  }
  return added;
}
