// vexa_target.cpp - setting a session's target: the target file read (fetched first when the session works
// from the provider), its library lists made, missing libraries created, and the library list and
// application made current in the virtual machine, bootstrapping the application when its library lacks it.
#include "scc/vexa_session_object.h"

#include <qxcmp190.h>
#include <qxshr190.h>
#include <qxvm190.h>
#include <win/text.h>

#include <string>
#include <vector>

#include "entrydialogs/importrebuild/import_rebuild.h"
#include "entrydialogs/log/sms_log.h"
#include "entrydialogs/records/entry_records.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/module_instance.h"
#include "scc/source_control.h"
#include "scc/vexa_session_support.h"

namespace {

// Takes a session from a raw target path to a library list and application that are current in the
// virtual machine. SetTarget runs the steps in a fixed order, and they hand data on through
// members: the flags are stored before the offline check reads them, the target file supplies the
// application's name and library, its list text fills both library collections, and only then are
// libraries created and the virtual machine switched. A step that reports failure ends the call
// with its code, while what earlier steps stored stays in the session.
constexpr UINT kMessageCannotGet = 7081;
constexpr UINT kTextCannotContinue = 7099;
constexpr size_t kTargetText = 261;  // the target reader's buffers: 260 characters and the terminator

// "Target settings: " and the words of the flags; the flags gain the implicit refresh kind.
std::u16string SettingsLine(LONG& flags) {
  std::u16string line = u"Target settings: ";
  bool note = false;
  // Refresh all is tested first, so flags 0x3 keep both bits but the line names only REFRESH ALL.
  if (flags & kVexaRefreshAll) {
    line += u"REFRESH ALL ";
    if (flags & kVexaImportOnly) line += u"  |  IMPORT ONLY";
  } else if (flags & kVexaRefreshOutOfDate) {
    line += u"REFRESH OUT OF DATE ";
    if (flags & kVexaImportOnly) {
      line += u"  |  IMPORT ONLY";
      note = true;
    }
  } else if (flags & kVexaImportOnly) {
    line += u"IMPORT ONLY | REFRESH ALL (Implicit)";
    // Flags 0x4 leave here as 0x5; in the branch below, 0 becomes 0x2 and 0x8 becomes 0xA.
    // Whatever the caller passes, at least one refresh bit is set afterwards.
    flags |= kVexaRefreshAll;
  } else {
    line += u"REFRESH OUT OF DATE (Implicit) ";
    flags |= kVexaRefreshOutOfDate;
  }
  if (flags & kVexaExcludeCheckout) line += u"  |  EXCLUDE CHECKOUT ";
  if (note)
    line += u"\r\nNOTE: Out of date processing will compare the QXL source with objects on local project path.";
  return line;
}

std::u16string TextOf(IStringObject* object) { return qxlib::VexaText(object); }

// The folder of a path without its last backslash and name.
std::u16string FolderOf(const std::u16string& path) {
  // "c:\work\app.qxl" gives "c:\work", and a name without a backslash gives an empty folder.
  const size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

}  // namespace

HRESULT CQX_VexaSession::SetTarget(IStringObject* target, LONG flags, IEnumObjects** out) {
  if (out) *out = nullptr;
  if (!target) return E_INVALIDARG;
  std::u16string targetPath;
  const std::u16string given = TextOf(target);
  // If the current directory cannot be read, the call goes on with the given text, adjusted only
  // in letter case, so the path may still be relative.
  if (!FullPathFromCurrentDirectory(given.c_str(), targetPath)) targetPath = Cased(given);
  if (m_targetPath) m_targetPath->Release();
  m_targetPath = nullptr;
  ShrStringCreate(targetPath.c_str(), &m_targetPath);

  qxlib::VexaLog(u"QXVEXA_SccSetTarget: " + targetPath);
  qxlib::VexaLog(SettingsLine(flags));
  // Stored only after SettingsLine has added the implicit refresh bit, because the steps below
  // read m_flags and not the parameter.
  m_flags = flags;

  if (HRESULT offline = CheckOfflineFlags(); offline != S_OK) return offline;
  LPWSTR folderText = ShrPathFolder(targetPath.c_str());
  const std::u16string folder(text::View(folderText));
  ShrFree(folderText);

  if (HRESULT fetched = FetchTargetFile(targetPath.c_str()); fetched != S_OK) return fetched;
  std::u16string libraryList;
  if (HRESULT read = ReadTargetFile(targetPath.c_str(), folder.c_str(), libraryList); read < 0) return read;
  FillLibraryLists(libraryList, folder.c_str());
  if (!m_libraries || !m_refreshLibraries) return E_OUTOFMEMORY;

  HRESULT result = S_OK;
  ULONG count = 0;
  m_libraries->Count(&count);
  // With no libraries in the target both steps are skipped: the virtual machine's library list and
  // application are left as they were.
  if (count > 0) {
    result = CreateMissingLibraries(targetPath.c_str());
    if (result == S_OK) result = MakeApplicationCurrent();
  }
  if (result != S_OK) return result;
  result = m_libraries->Enumerate(out);
  return result == E_FAIL ? kVexaListFailed : result;
}

// Online, any flags pass. Offline, import only is required, and exclude checkout also needs a
// status cache that the client object can restore: 0x5 passes without a cache file, 0xD does not.
HRESULT CQX_VexaSession::CheckOfflineFlags() {
  if (!m_offline) return S_OK;
  if (!(m_flags & kVexaImportOnly)) {
    qxlib::VexaLog(u"ERROR:  IMPORTONLY is a required refresh option if you connect offline.");
    return kVexaOfflineNeedsImportOnly;
  }
  if (!(m_flags & kVexaExcludeCheckout)) return S_OK;
  if (m_statusCacheFile.empty()) {
    qxlib::VexaLog(
        u"ERROR:  To use EXCLUDE CHECKOUT when connecting offline, you must call QXVEXA_SccGetConnectProperties.");
    return kVexaOfflineNoCacheFile;
  }
  if (!m_clientObject || m_clientObject->RestoreStatusCache(m_statusCacheFile.c_str(), 0) < 0) {
    qxlib::VexaLog(u"ERROR:  To use EXCLUDE CHECKOUT when connecting offline, " + m_statusCacheFile + u" must exist.");
    return kVexaOfflineCacheUnreadable;
  }
  return S_OK;
}

// Import only is tested before the kind of session, so either kind then needs the file on disk
// already. A file-map session without that flag returns S_OK without looking, and a missing target
// first shows up in ReadTargetFile.
HRESULT CQX_VexaSession::FetchTargetFile(LPCWSTR targetPath) {
  if (m_flags & kVexaImportOnly) {
    if (GetFileAttributesW(targetPath) != INVALID_FILE_ATTRIBUTES) return S_OK;
    qxlib::VexaLog(u"Target file not found: " + std::u16string(targetPath));
    return kVexaTargetMissing;
  }
  if (!FetchesFromProvider()) return S_OK;
  InterfacePtr<IQX_SourceControlOperations> operations = Operations();
  if (!operations) {
    LogNoInterface();
    return kVexaNoClient;
  }
  LPCWSTR files[] = {targetPath};
  if (operations->Get(1, files, nullptr) >= 0) return S_OK;
  WCHAR reason[121] = {};
  LoadStringW(qxlib::ModuleInstance(), kTextCannotContinue, reason, 120);
  PL_UtilLogMessageId(qxlib::ModuleInstance(), 0, 3, kMessageCannotGet, targetPath, reason);
  return kVexaTargetMissing;
}

HRESULT CQX_VexaSession::ReadTargetFile(LPCWSTR targetPath, LPCWSTR folder, std::u16string& libraryList) {
  InterfacePtr<IStringObject> list;
  WCHAR applicationLibrary[kTargetText] = {};
  WCHAR applicationName[kTargetText] = {};
  const LONG read = SMS_ReadTargetFile(targetPath, list.Out(), applicationLibrary, applicationName, nullptr);
  if (read < 0) {
    qxlib::VexaLog(u"Unable to obtain required information from the target file.  Operation cannot continue.");
    return read;
  }
  libraryList = TextOf(list.Get());
  // A relative library is resolved against the target's folder, and an empty name stays empty.
  // Unlike the paths in the library lists, this one does not go through Cased, so its letter case
  // can differ from the same library's list entry.
  m_applicationLibrary = applicationLibrary[0] ? qxlib::VexaFullPath(folder, applicationLibrary) : std::u16string();
  m_applicationName = applicationName;
  return S_OK;
}

void CQX_VexaSession::FillLibraryLists(const std::u16string& libraryList, LPCWSTR folder) {
  // A second target replaces the lists of the first.
  for (ICollectionObject** list : {&m_libraries, &m_refreshLibraries}) {
    if (*list) (*list)->Release();
    *list = nullptr;
    ShrCollectionCreate(list);
  }
  qxlib::VexaLog(u"\tApp Name: " + m_applicationName + u"    App Lib: " + m_applicationLibrary);
  qxlib::VexaLog(u"\tLibrary List: ");
  size_t start = 0;
  // The text "a;;b" yields "a", an empty piece that is skipped, and "b"; start is then 5, past the
  // size of 4, and the loop ends. Empty text gives one empty piece and so no entries.
  while (start <= libraryList.size()) {
    size_t end = libraryList.find(u';', start);
    if (end == std::u16string::npos) end = libraryList.size();
    const std::u16string piece = libraryList.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    const std::u16string path = Cased(qxlib::VexaFullPath(folder, piece.c_str()));
    // Each list gets its own string object with the same text. The refresh list can lose entries
    // later while the full list, which the caller enumerates and the virtual machine receives,
    // stays whole.
    StringObjectPtr forList(path.c_str());
    StringObjectPtr forRefresh(path.c_str());
    if (m_libraries && forList) m_libraries->Append(forList.Get());
    if (m_refreshLibraries && forRefresh) m_refreshLibraries->Append(forRefresh.Get());
    qxlib::VexaLog(u"\t" + path);
  }
}

HRESULT CQX_VexaSession::CreateMissingLibraries(LPCWSTR targetPath) {
  InterfacePtr<IEnumObjects> libraries;
  InterfacePtr<ICollectionObject> failures;
  if (FAILED(m_libraries->Enumerate(libraries.Out())) || FAILED(ShrCollectionCreate(failures.Out())))
    return kVexaLibraryFailed;
  // Failures are collected apart, then taken off the refresh list once each.
  const LONG created = SMS_CreateRefreshedEntry(targetPath, libraries.Get(), failures.Get(), Pool());
  InterfacePtr<IEnumObjects> failed;
  if (SUCCEEDED(failures->Enumerate(failed.Out())) && failed) {
    IUnknown* next = nullptr;
    while (failed->Next(1, &next, nullptr) == S_OK && next) {
      InterfacePtr<IUnknown> item = InterfacePtr<IUnknown>::Adopt(next);
      qxlib::VexaRemoveFromList(m_refreshLibraries, qxlib::VexaText(item.Get()).c_str());
    }
  }
  // Libraries collected as failures only leave the refresh list; the target as a whole fails only
  // on a negative result.
  return created < 0 ? kVexaLibraryFailed : S_OK;
}

HRESULT CQX_VexaSession::MakeApplicationCurrent() {
  void* vm = m_context ? m_context->vm : nullptr;
  std::vector<std::u16string> paths;
  InterfacePtr<IEnumObjects> libraries;
  if (SUCCEEDED(m_libraries->Enumerate(libraries.Out())) && libraries) {
    IUnknown* next = nullptr;
    while (libraries->Next(1, &next, nullptr) == S_OK && next) {
      InterfacePtr<IUnknown> item = InterfacePtr<IUnknown>::Adopt(next);
      paths.push_back(qxlib::VexaText(item.Get()));
    }
  }
  std::vector<LPCWSTR> array;
  // Pointers are taken once paths is complete, because a growing vector moves its strings and
  // could leave earlier pointers dangling.
  for (const std::u16string& path : paths) array.push_back(path.c_str());
  VmPutLibraryList(vm, array.data(), static_cast<LONG>(array.size()), 0);

  HLIBRARY library = ShrLibraryOpen(Pool(), m_applicationLibrary.c_str(), 1, 0);
  if (!library) {
    qxlib::VexaLog(u"Unable to open application library " + m_applicationLibrary);
    return kVexaLibraryFailed;
  }
  // Zero means found. An application "main" is looked up as the entry main.apl, while the
  // bootstrap imports it from the file main.sra.
  const bool present = ShrEntryFind(library, (m_applicationName + u".apl").c_str()) == 0;
  // Closed before either way on, so this handle is not still open when the bootstrap imports into
  // the same library.
  ShrLibraryClose(library);
  if (!present) return BootstrapApplication();
  VmSetApplication(vm, m_applicationLibrary.c_str(), m_applicationName.c_str());
  return S_OK;
}

HRESULT CQX_VexaSession::BootstrapApplication() {
  void* vm = m_context ? m_context->vm : nullptr;
  VmSetApplication(vm, u"qxvm190.dll", u"__qx_default_application");
  qxlib::VexaLog(u"Bootstrapping Application...");
  std::u16string source;
  // The source is looked for beside the application library: "c:\work\app.qxl" and "main" lead to
  // main.sra in "c:\work".
  if (!JoinEntryFile(FolderOf(m_applicationLibrary), m_applicationName + u".sra", source)) {
    qxlib::VexaLog(EntryFileRefusedText(m_applicationName + u".sra"));
    return kVexaNoApplication;
  }
  const bool importOnly = (m_flags & kVexaImportOnly) != 0;
  HRESULT result = S_OK;
  // Import only checks for the local file, and a provider-driven session fetches it. A file-map
  // session without import only does neither and goes straight to the import.
  if (importOnly) {
    if (GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES) {
      qxlib::VexaLog(u"Application object not found: " + source);
      return kVexaNoApplication;
    }
  } else if (FetchesFromProvider()) {
    InterfacePtr<IQX_SourceControlOperations> operations = Operations();
    if (!operations) return kVexaNoClient;
    LPCWSTR files[] = {source.c_str()};
    result = operations->Get(1, files, nullptr);
    if (result < 0) {
      qxlib::VexaLog(u"ERROR. BootstrapApplication: GetLatestVersion failed for " + source);
      return kVexaNoApplication;
    }
  }

  // Must come before the import, which is handed the whole context and not a compiler of its own.
  FillHandleSlot();
  ShrPool* pool = Pool();
  ShrList* list = ShrListCreate(pool, 0);
  auto* record = static_cast<ImportListRecord*>(ShrHeapAlloc(pool, sizeof(ImportListRecord), 0));
  bool imported = false;
  if (list && record) {
    record->entryFileName = ShrHeapStrDup(pool, (m_applicationName + u".sra").c_str(), 0);
    record->libraryPath = ShrHeapStrDup(pool, m_applicationLibrary.c_str(), 0);
    record->sourceFilePath = ShrHeapStrDup(pool, source.c_str(), 0);
    record->flags = kSccRecordImport;
    ShrListAppend(list, record);
    // Success takes both a non-zero return and a zero resultMessage. The record is read here
    // because the list is freed a few lines below.
    imported = PL_UtilImportAndRebuild(m_context, nullptr, nullptr, 1, list, 0) != 0 && record->resultMessage == 0;
  } else {
    // A record that was not appended is out of the list's reach, so it is freed by itself.
    ShrHeapFree(pool, record);
  }
  // Done after a failed import as well, to replace the default application set at the start.
  VmSetApplication(vm, m_applicationLibrary.c_str(), m_applicationName.c_str());
  PL_UtilFreeRecordList(pool, list);

  if (!importOnly && m_info && m_info->deleteGeneratedFiles) {
    // The source of an application that did not go in is all there is of it: it stays for the user.
    if (!imported) {
      qxlib::VexaLogKeptSource(source);
    } else {
      // DeleteFileW refuses a read-only file, so the attribute is cleared first.
      SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(source.c_str());
    }
  }
  return result;
}

// A compiler already in the slot is kept, so repeated calls create at most one for a context;
// without a virtual-machine session the slot stays empty.
void CQX_VexaSession::FillHandleSlot() {
  if (m_context && !m_context->compiler && m_context->vm)
    m_context->compiler = CmpCreateCompiler(m_context->pool, m_context->vm);
}
