// source_import.cpp - after a checkout: the changed object sources of a workspace, target or library
// imported into their libraries, objects whose source is gone deleted, the result compiled, and the import
// rolled back when the user does not keep a failed compile.
#include <ide_services.h>
#include <module_export.h>
#include <qxshr190.h>
#include <qxsys190/ide_messages.h>
#include <qxsys190/profile.h>
#include <qxvm190.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "entrydialogs/importrebuild/import_rebuild.h"
#include "entrydialogs/log/sms_log.h"
#include "entrydialogs/messages/entry_messages.h"
#include "entrydialogs/naming/entry_naming.h"
#include "entrydialogs/records/entry_records.h"
#include "framework/browser/painter_service.h"
#include "entrydialogs/exportfile/export_file.h"
#include "framework/framework_texts.h"
#include "framework/holders/interface_ptr.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/module_instance.h"
#include "framework/utilities/service_query.h"
#include "framework/utilities/source_control_client.h"
#include "sourcecontrolui/ide_object_lookup.h"
#include "sourcecontrolui/source_control_compiler.h"
#include "sourcecontrolui/workspace_readers.h"

namespace SourceControlNS {
namespace {

using SameSourceFunc = decltype(&QX_IsObjectSrcSame);

// Flags of an import record.
constexpr INT_PTR kRecordImport = 0x1;
// Set by BackupLibrarySources once the image file is written; RollbackImport restores just the
// records that carry it.
constexpr INT_PTR kRecordImageWritten = 0x4;
constexpr INT_PTR kRecordKeptOnDelete = 0x8;
constexpr INT_PTR kRecordNewObject = 0x20;

constexpr WORD kImportNoClass = 0xFFFF;
constexpr LONG kResolveUserObject = 0x4085;
constexpr LONG kResolveOtherObject = 0x408A;
constexpr LONG kAttributeInherited = 0x52;
constexpr LONG kAttributeOpen = 0x57;
constexpr LONG kRefreshEvent = 0x70000057;
constexpr int kRollbackModeCapacity = 10;

constexpr UINT kNotUnderControlId = 7034;
constexpr UINT kPhaseOneFailureId = 7077;
constexpr UINT kPhaseThreeFailureId = 7079;
constexpr UINT kCompileFailureId = 7076;
constexpr UINT kRollbackPromptId = 7075;
constexpr UINT kGotId = 7091;
constexpr UINT kGotVersionId = 7092;
constexpr UINT kOsErrorId = 7029;
constexpr UINT kDeleteFileId = 7028;
constexpr UINT kNoImageId = 7083;
constexpr UINT kNotWritableId = 7097;

constexpr std::u16string_view kSourceExtensions[] = {u".sra", u".srd", u".srf", u".srm", u".srp", u".srj",
                                                     u".srx", u".srq", u".srs", u".sru", u".srw"};

bool IsSourceFileName(std::u16string_view name) {
  // The last dot decides: w_main.srw passes, while w_main.srw.bak and a name without a dot do not.
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos) return false;
  for (std::u16string_view extension : kSourceExtensions)
    if (text::EqualNoCase(name.substr(dot), extension)) return true;
  return false;
}

// A folder counts as existing too, since only a failed attribute lookup means missing.
bool ImportFileExists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The names of the folder's source files in the order the file system gives them; false when it cannot
// be searched.
bool ListSourceFiles(const std::u16string& folder, std::vector<std::u16string>& names) {
  const bool ends = !folder.empty() && (folder.back() == u'\\' || folder.back() == u'/');
  WIN32_FIND_DATAW found = {};
  HANDLE search = FindFirstFileW((folder + (ends ? u"" : u"\\") + u"*.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsSourceFileName(found.cFileName))
      names.emplace_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return true;
}

std::u16string ImportSourceFolderOf(const std::u16string& library) {
  WCHAR folder[MAX_PATH] = {};
  // An empty result, given when the function is absent or fails, makes ImportTarget pass over the
  // library.
  if (!QX_SourceControl_GetQXLSrcPath || FAILED(QX_SourceControl_GetQXLSrcPath(library.c_str(), folder))) return {};
  return folder;
}

void LogImportLine(const std::u16string& line) { PL_UtilWriteSmsLog(line.c_str(), 1, 1); }

LPWSTR PoolText(ShrPool* pool, const std::u16string& text) { return ShrHeapStrDup(pool, text.c_str(), 0); }

std::u16string ImportFileNameOf(const std::u16string& path) {
  const size_t cut = path.find_last_of(u"\\/");
  return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

// Two reserved slots of the record hold text pointers: slot 0 the version, slot 1 the path of the
// rollback image. A reference is returned so that the slot can be assigned as well as read.
LPWSTR& VersionOf(ImportItem* record) { return reinterpret_cast<LPWSTR&>(record->reserved[0]); }
LPWSTR& ImageOf(ImportItem* record) { return reinterpret_cast<LPWSTR&>(record->reserved[1]); }

// The user's private folder of rollback images (mode 0700), host path and Windows path. Each library has a
// subfolder of its own, so that equal export names of two libraries never share an image.
class RollbackImages {
 public:
  static std::string HostFolder() { return platform::DataFolder() + "/rollback"; }

  // Empties the folder, creating it when missing; false when it cannot be made private.
  static bool StartRun() {
    std::error_code error;
    const std::filesystem::path folder = HostFolder();
    std::filesystem::create_directories(folder, error);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 error);
    // This test covers the creation too, because setting permissions fails on a folder that is not
    // there. Further down, an entry that cannot be removed is passed over and does not fail the
    // run.
    if (error) return false;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      std::error_code ignored;
      std::filesystem::remove_all(entry.path(), ignored);
    }
    return !error;
  }

  // The library's subfolder as a Windows path, made when missing; empty when it cannot be.
  static std::u16string FolderFor(const std::u16string& library) {
    // The lower-cased path is hashed to 64 bits and written as 16 hex digits. Spellings that
    // differ only in case therefore share a folder, and characters a folder name cannot hold do
    // not matter. The unsigned multiplication may wrap.
    unsigned long long hash = 1469598103934665603ULL;
    for (char16_t c : text::ToLower(library)) hash = (hash ^ c) * 1099511628211ULL;
    char name[24];
    std::snprintf(name, sizeof name, "%016llx", hash);
    const std::filesystem::path folder = std::filesystem::path(HostFolder()) / name;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return {};
    return platform::FromHostPath(folder.string());
  }
};

// Picks the rebuild that follows a rollback from the start of the profile value, ignoring case:
// Full gives kRebuildFull, Incremental gives kRebuildIncremental and other text gives
// kRebuildNone. The buffer has one zeroed element beyond the capacity passed to the read, which
// keeps the text terminated.
LONG RollbackRebuildMode(IdeContext* context) {
  WCHAR value[kRollbackModeCapacity + 1] = {};
  SysReadProfileString(context, u"library", u"sccRBimport", u"", value, kRollbackModeCapacity);
  const std::u16string_view text(value);
  if (text.size() >= 4 && text::EqualNoCase(text.substr(0, 4), u"full")) return kRebuildFull;
  if (text.size() >= 3 && text::EqualNoCase(text.substr(0, 3), u"inc")) return kRebuildIncremental;
  return kRebuildNone;
}

// The first count records, in list order.
std::vector<ImportItem*> RecordsOf(ShrList* list, LONG count) {
  std::vector<ImportItem*> records;
  // Clearing the cursor makes ShrListNext start at the first record again. The vector only borrows
  // the records, so it must not be used once the list is freed.
  list->cursor = nullptr;
  list->previous = nullptr;
  while (auto* record = static_cast<ImportItem*>(ShrListNext(list)))
    if (static_cast<LONG>(records.size()) < count) records.push_back(record);
  return records;
}

}  // namespace

// Writes the library's current source of each record's object into the private folder.
void BackupLibrarySources(IdeContext* context, ShrList* records) {
  for (ImportItem* record : RecordsOf(records, static_cast<LONG>(ShrListCount(records)))) {
    // Opening for writing, although the library is only read here, also finds a library that
    // cannot be changed and marks its record before the import starts.
    HLIBRARY library = ShrLibraryOpen(context->pool, record->libraryPath, SHR_LIBRARY_WRITE, 0);
    if (!library) {
      record->statusMessage = kNotWritableId;
      continue;
    }
    LPWSTR text = nullptr;
    int bytes = 0;
    PL_UtilReadEntrySource(context->pool, library, record->entryName, &text, &bytes, nullptr);
    ShrLibraryClose(library);
    // Without a current source there is no image to make; the record is marked and a rollback
    // passes it over.
    if (!text) {
      record->flags |= kRecordNewObject;
      continue;
    }
    const std::u16string folder = RollbackImages::FolderFor(record->libraryPath);
    std::u16string image;
    if (!folder.empty() && JoinEntryFile(folder, text::View(record->entryName), image) &&
        WriteSourceFile(context, image, text, bytes, FILE_ATTRIBUTE_NORMAL, SHR_ENCODING_UTF8)) {
      // Path and flag are set together after the file is written, so a record with the flag has an
      // image to import.
      ImageOf(record) = PoolText(context->pool, image);
      record->flags |= kRecordImageWritten;
    } else {
      record->statusMessage = kNoImageId;
    }
    ShrHeapFree(context->pool, text);
  }
}

// Imports the saved images back into the libraries through a second record list. The caller's
// records stay as they are, because it still needs their image paths for cleaning up. Records
// without an image are left out.
void RollbackImport(HWND owner, IdeContext* context, LONG count, ShrList* records) {
  if (count == 0) return;
  LogImportLine(u"Attempting to rollback this entire SCC operation.");
  ShrList* imports = ShrListCreate(context->pool, 0);
  if (!imports) return;
  LONG listed = 0;
  for (ImportItem* record : RecordsOf(records, count)) {
    if (!(record->flags & kRecordImageWritten)) continue;
    auto* item = static_cast<ImportItem*>(ShrHeapAlloc(context->pool, sizeof(ImportItem), 0));
    if (!item) continue;
    // The strings are duplicated because this list is freed on its own below, while the first list
    // goes on using its strings.
    item->entryName = ShrHeapStrDup(context->pool, record->entryName, 0);
    item->libraryPath = ShrHeapStrDup(context->pool, record->libraryPath, 0);
    item->filePath = ShrHeapStrDup(context->pool, ImageOf(record), 0);
    item->flags = kRecordImport;
    ShrListAppend(imports, item);
    ++listed;
  }
  // The number passed is listed, not count, since skipped records were never appended.
  const LONG imported =
      PL_UtilImportAndRebuild(context, nullptr, owner, listed, imports, RollbackRebuildMode(context));
  LogImportLine(imported ? u"Rollback succeeded." : u"Rollback failed.");
  PL_UtilFreeRecordList(context->pool, imports);
}

// Deletes the entries of an object whose source file is gone. The checks all come before the
// library is opened, so a refused object changes nothing. The result is 1 when the compiled or the
// source entry was deleted; when neither was, it is 0 and error keeps its value.
LONG CSourceControlCompiler::DeleteStaleObject(const std::u16string& exportName, const std::u16string& library,
                                               LONG* error) {
  auto fail = [error](LONG code) {
    if (error) *error = code;
    return 0;
  };
  if (!m_context || library.empty() || exportName.empty()) return fail(kCompilerNoArgument);
  const std::u16string name = exportName.substr(0, MAX_PATH);
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos) return fail(kCompilerNoDot);
  const std::u16string_view suffix = std::u16string_view(name).substr(dot + 1);
  // An application object is refused, even though its source file is gone.
  if (text::EqualNoCase(suffix, u"sra")) return fail(kCompilerApplication);
  // For w_main.srw the letter is w and base is "w_main." with its dot. The lambda below appends
  // the ending that PL_SetName gives for a form, which yields the names of the compiled, source
  // and companion entries.
  const WCHAR letter = suffix.size() >= 3 ? suffix[2] : 0;
  const std::u16string base = name.substr(0, dot + 1);
  auto named = [&](LONG form) {
    WCHAR ending[16] = {};
    PL_SetName(ending, 16, letter, form);
    return base + ending;
  };
  const std::u16string entry = named(kNameEntrySuffix);

  // Without a session of its own the IDE's context cannot tell an open object: the target's session does.
  void* session = m_context->vm ? m_context->vm : m_targetSession;
  // An object is in use when the session knows its class with a nonzero group, or else when its
  // name resolves to a class that has the inherited or the open attribute.
  const WORD lookedUp = VmLookupClass(session, library.c_str(), entry.c_str());
  bool inUse = lookedUp != kImportNoClass && VmGetClassGroup(session, lookedUp) != 0;
  if (!inUse) {
    WORD classId = kImportNoClass;
    const DWORD resolved = VmResolveObject(session, entry.c_str(), library.c_str(), &classId,
                                           letter == u'u' ? kResolveUserObject : kResolveOtherObject);
    inUse = HIWORD(resolved) != 0xC000 && classId != kImportNoClass &&
            (VmClassHasAttribute(session, classId, kAttributeInherited) ||
             VmClassHasAttribute(session, classId, kAttributeOpen));
  }
  if (inUse) return fail(kCompilerInUse);

  HLIBRARY opened = ShrLibraryOpen(m_context->pool, library.c_str(), SHR_LIBRARY_WRITE, 0);
  if (!opened) return fail(kCompilerNoLibrary);
  // ShrEntryDelete answers 0 on success. The companion's answer is ignored, so a missing companion
  // entry does not affect the result.
  const bool compiledGone = ShrEntryDelete(opened, entry.c_str()) == 0;
  const bool sourceGone = ShrEntryDelete(opened, named(kNameSourceSuffix).c_str()) == 0;
  ShrEntryDelete(opened, named(kNameCompanionSuffix).c_str());
  ShrLibraryClose(opened);
  return compiledGone || sourceGone ? 1 : 0;
}

// Turns the map into one record list, backs up the current sources, imports, and then logs or
// rolls back. The backup must come before the import, because it reads the sources that the import
// replaces. Missing arguments or a list that cannot be created give 0; after that the result is 1
// even for a failed compile, which only steers the log and the prompt.
LONG CSourceControlCompiler::CompileImportedSources(IUnknown* ideObject, const LibraryImportMap& map,
                                                    const std::u16string& target, LONG* error) {
  if (!m_context || !ideObject || target.empty() || map.empty()) {
    if (error) *error = kCompilerNoArgument;
    return 0;
  }
  ShrPool* pool = m_context->pool;
  ShrList* records = ShrListCreate(pool, 0);
  if (!records) return 0;
  LONG count = 0;
  for (const auto& [library, files] : map) {
    // Sorting a copy gives a fixed import order instead of the one the file system happened to
    // list.
    std::vector<std::u16string> sorted = files;
    std::sort(sorted.begin(), sorted.end());
    for (const std::u16string& file : sorted) {
      if (!ImportFileExists(file)) continue;
      auto* record = static_cast<ImportItem*>(ShrHeapAlloc(pool, sizeof(ImportItem), 0));
      if (!record) continue;
      record->entryName = PoolText(pool, ExportNameOfFile(ImportFileNameOf(file)));
      record->libraryPath = PoolText(pool, library);
      record->filePath = PoolText(pool, file);
      record->reserved[2] = reinterpret_cast<void*>(1);
      record->flags = kRecordImport;
      ShrListAppend(records, record);
      // Raised only for an appended record, so count matches the list even when files are missing
      // or an allocation fails.
      ++count;
    }
  }

  HWND owner = nullptr;
  if (auto painter = LookUpIdeObject<IPL_PainterService>(ideObject, qxlib::kPainterService)) owner = painter->GetPainterWindow();
  if (!owner) owner = m_context->frameWindow;

  // From here on m_context may be the target's context. The local pool still names the pool the
  // record list came from, and the list is freed to it at the end.
  if (IdeContext* compileContext = CompileContextOf(ideObject, target)) m_context = compileContext;

  BackupLibrarySources(m_context, records);

  LONG result = 0;
  try {
    result = PL_UtilImportAndRebuild(m_context, nullptr, owner, count, records, kRebuildNone);
  } catch (...) {
    result = 0;
    // Clears the busy state that an interrupted import could leave behind.
    SysSetBusy(m_context, 0);
  }

  bool rolledBack = false;
  const std::vector<ImportItem*> listed = RecordsOf(records, count);
  if (!result) {
    for (ImportItem* record : listed) {
      // The ids choose the log line: 7034 is logged with the file path, and 7078, inside the range
      // 7077 to 7079, with library and entry. Other ids, such as 7083 from the backup, are not
      // logged here.
      if (record->statusMessage == kNotUnderControlId)
        PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 1, kNotUnderControlId, record->filePath);
      else if (record->statusMessage >= kPhaseOneFailureId && record->statusMessage <= kPhaseThreeFailureId)
        PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 1, static_cast<UINT>(record->statusMessage),
                            record->libraryPath, record->entryName);
    }
    const std::u16string message = qxlib::LoadTextString(kCompileFailureId, 250) +
                                   qxlib::LoadTextString(kRollbackPromptId, 150);
    // Esc and the close box also answer IDCANCEL, so they roll back as well; OK keeps the failed
    // result.
    if (MessageBoxW(m_context->frameWindow, message.substr(0, 799).c_str(), u"Compile failure",
                    MB_OKCANCEL | MB_ICONWARNING) == IDCANCEL) {
      RollbackImport(owner, m_context, count, records);
      rolledBack = true;
    }
  }
  if (!rolledBack) {
    for (ImportItem* record : listed) {
      if (record->statusMessage != 0) continue;
      // Gives library(entry), for example C:\app\main.qxl(w_main.srw), with the library path cut
      // to 519 characters.
      const std::u16string name = std::u16string(record->libraryPath).substr(0, 519) + u"(" + record->entryName + u")";
      if (VersionOf(record))
        PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 1, kGotVersionId, name.c_str(), VersionOf(record));
      else
        PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 1, kGotId, name.c_str());
    }
  }
  // Published after a rollback too, since listeners may have seen the libraries change in either
  // case.
  if (auto events = LookUpIdeObject<IQX_Publisher>(ideObject, IID_IQX_IdeEventSource))
    events->Publish(nullptr, kRefreshEvent, 0, nullptr);
  // Images are deleted here only after a rollback; otherwise they stay until StartRun empties the
  // folder for the next run.
  if (rolledBack) {
    for (ImportItem* record : listed) {
      if (!ImageOf(record)) continue;
      // A read-only file cannot be deleted, so its attributes are reset first.
      SetFileAttributesW(ImageOf(record), FILE_ATTRIBUTE_NORMAL);
      if (!DeleteFileW(ImageOf(record))) {
        // Read at once, before loading the text below can replace the error code.
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) continue;
        const std::u16string operation = qxlib::LoadTextString(kDeleteFileId);
        PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 1, kOsErrorId, static_cast<long>(code), operation.c_str());
        continue;
      }
      record->flags &= kRecordKeptOnDelete;
    }
  }
  SysRefreshIde(m_context, owner);
  PL_UtilFreeRecordList(pool, records);
  return 1;
}

// Looks for a context with a session in three steps: the named target, the workspace's current
// target, then PL_UtilGetRuntimePath. A context without a session is never returned; on null,
// CompileImportedSources stays with the context it has.
IdeContext* CSourceControlCompiler::CompileContextOf(IUnknown* ideObject, const std::u16string& target) {
  IdeContext* found = nullptr;
  if (auto workspace = LookUpIdeObject<IQX_Workspace>(ideObject, IID_IQX_IdeWorkspace)) {
    InterfacePtr<IQX_Target> named;
    if (FAILED(workspace->FindTarget(target.c_str(), named.Out())) || !named) {
      named.Reset();
      if (FAILED(workspace->GetCurrentTarget(named.Out()))) named.Reset();
    }
    if (named) found = PL_UtilGetInterface(named.Get());
  }
  if (!found || !found->vm) found = PL_UtilGetRuntimePath(m_context, u"Get", 0);
  return found && found->vm ? found : nullptr;
}

void CSourceControlCompiler::ImportTarget(IUnknown* ideObject, const std::u16string& target,
                                          const std::vector<std::u16string>& libraries, void* sameSource) {
  auto same = reinterpret_cast<SameSourceFunc>(sameSource);
  // The target's session is looked up only when the IDE's context has none; DeleteStaleObject
  // needs it for the in-use check.
  IdeContext* targetContext = m_context->vm ? nullptr : CompileContextOf(ideObject, target);
  m_targetSession = targetContext ? targetContext->vm : nullptr;
  LibraryImportMap map;
  for (const std::u16string& library : libraries) {
    if (!ImportFileExists(library)) continue;
    const std::u16string folder = ImportSourceFolderOf(library);
    std::vector<std::u16string> files;
    if (folder.empty() || !FolderExists(folder) || !ListSourceFiles(folder, files)) continue;
    const std::u16string prefix = folder + u"\\";
    std::vector<std::u16string> imports;
    std::vector<std::u16string> names;
    LONG error = 0;
    if (ListExportNames(library, names, error)) {
      for (const std::u16string& file : files) {
        const std::u16string exportName = ExportNameOfFile(file);
        const auto found = std::find(names.begin(), names.end(), exportName);
        if (found == names.end()) {
          imports.push_back(prefix + file);
          continue;
        }
        // An object already in the library is imported only when the comparison function was found
        // and answers 0, meaning not the same.
        if (same && same(nullptr, library.c_str(), 0, exportName.c_str()) == 0) imports.push_back(prefix + file);
        // Striking out each matched name leaves just the objects without a source file for the
        // loop below.
        names.erase(found);
      }
      // These deletions take effect at once, before the compile, and are not among the records
      // that a rollback restores.
      for (const std::u16string& stale : names) {
        const bool deleted = DeleteStaleObject(stale, library, &error) != 0;
        // wsprintfW writes at most 1024 characters, which is the size of this buffer.
        WCHAR line[1024] = {};
        wsprintfW(line, deleted ? u"Delete file: %s(%s)" : u"Delete file: %s(%s) failure", library.c_str(),
                  stale.c_str());
        LogImportLine(line);
      }
    } else {
      // Without the export names nothing can be matched, so each source file is imported and no
      // object is deleted.
      for (const std::u16string& file : files) imports.push_back(prefix + file);
    }
    // A library with nothing to import stays out, so an empty map means that no compile is needed.
    if (!imports.empty()) map[library] = std::move(imports);
  }
  LONG error = 0;
  if (!map.empty()) CompileImportedSources(ideObject, map, target, &error);
}

// Mode 1 takes path as a workspace file and handles its targets, mode 2 takes path as one target,
// and mode 3 takes path as a library and text as its target. Another mode leaves the list empty.
// The result is 1 in every case, failures included.
LONG CSourceControlCompiler::ImportAndCompile(IUnknown* ideObject, LONG mode, LPCWSTR path, LPCWSTR text) {
  try {
    if (!m_context) return 1;
    const std::u16string given = path ? path : u"";
    WorkspaceTargetList targets;
    if (mode == 1 && ImportFileExists(given)) {
      ParseWorkspaceTargets(given.c_str(), m_context, targets);
    } else if (mode == 2) {
      targets.push_back(given);
    } else if (mode == 3) {
      targets.push_back(text ? text : u"");
    }
    HMODULE system = LoadLibraryW(u"qxSYS190.dll");
    if (!system) return 1;
    void* same = reinterpret_cast<void*>(QX_EXPORT(system, QX_IsObjectSrcSame));
    // Called once, ahead of the loop, because it deletes the images found; a call for each target
    // would remove those of the targets before it.
    RollbackImages::StartRun();
    for (const std::u16string& target : targets) {
      if (target.empty()) continue;
      std::vector<std::u16string> libraries;
      // In mode 3 the library comes from the caller, so the target's file is neither checked nor
      // read for its libraries.
      if (mode == 3) {
        libraries.push_back(given);
      } else if (!ImportFileExists(target) || !TargetLibraries(target, libraries)) {
        continue;
      }
      ImportTarget(ideObject, target, libraries, same);
    }
    // The comparison function lies in this module, so the module is released only after the last
    // target.
    FreeLibrary(system);
    return 1;
  } catch (...) {
    return 1;
  }
}

// Imports one file without comparing it with the library first. The given target counts only
// together with ideObject; otherwise the application object and the path of its current target are
// used. When no path is found, targetPath stays empty and CompileImportedSources refuses with
// kCompilerNoArgument.
LONG CSourceControlCompiler::ImportAndCompileFile(LPCWSTR source, LPCWSTR library, LONG* error, IUnknown* ideObject,
                                                  LPCWSTR target) {
  try {
    if (!m_context || !source || !library) {
      if (error) *error = kCompilerNoArgument;
      return 0;
    }
    std::u16string targetPath;
    IUnknown* object = ideObject;
    if (ideObject && target && *target) {
      targetPath = target;
    } else {
      object = m_context->application;
      InterfacePtr<IQX_Target> current;
      StringObjectPtr path;
      if (auto workspace = LookUpIdeObject<IQX_Workspace>(object, IID_IQX_IdeWorkspace);
          workspace && SUCCEEDED(workspace->GetCurrentTarget(current.Out())) && current &&
          SUCCEEDED(current->GetPath(path.Out())) && path.GetText())
        targetPath = path.GetText();
    }
    RollbackImages::StartRun();
    return CompileImportedSources(object, LibraryImportMap{{library, {source}}}, targetPath, error);
  } catch (...) {
    if (error) *error = kCompilerNoArgument;
    return 0;
  }
}

}  // namespace SourceControlNS

