// import_rebuild.cpp - a list of export files through import, type compile and regeneration, the result table
// in the source-management log, and the application's rebuild.
#include <qxcmp190.h>
#include <ide_services.h>
#include <qxsys190/ide_messages.h>
#include <qxvm190.h>
#include <win/text.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "entrydialogs/importrebuild/import_rebuild.h"
#include "entrydialogs/log/sms_log.h"
#include "framework/holders/interface_ptr.h"
#include "framework/module_instance.h"
#include "framework/utilities/service_query.h"
#include "framework/utilities/source_control_client.h"
#include "framework/utilities/source_control_properties.h"

namespace {

constexpr UINT kTextImporting = 7048;
constexpr UINT kTextCompilingTypes = 7049;
constexpr UINT kTextRegenerating = 7050;
constexpr INT_PTR kFailedPass[] = {7077, 7078, 7079};
constexpr UINT kStatusFindingDone = 150;
constexpr LONG kRunConnectionState = 3;  // no source-control commands while the run lasts
constexpr LONG kRunLibraryListMode = 3;
constexpr LONG kImportLogAppend = 1;
constexpr LONG kImportLogFileOnly = 3;
constexpr size_t kReportPathWidth = 51;
constexpr size_t kReportLongPath = 50;

constexpr std::chrono::milliseconds kLongestGroup{100};

// A quiet run's entries go into their library in groups: each entry's import and compile is still whole or
// absent (its batch nests in the group), but a group of entries takes one commit instead of one each. A group
// holds one library at a time, since a compile reads the other libraries through handles of their own, which
// see only what was committed; and it lasts at most kLongestGroup, so that other writers get their turn. A run
// that may ask the user takes none: its box would keep the library locked while it waits.
class ImportGroup {
 public:
  ImportGroup(IdeContext* context, bool quiet) : m_context(context), m_used(quiet) {}
  ~ImportGroup() { Commit(); }
  ImportGroup(const ImportGroup&) = delete;
  ImportGroup& operator=(const ImportGroup&) = delete;

  // Before an item's work in its library: the open group commits when it is another library's or has lasted
  // long enough, and one begins on the run's handle when none is open.
  void Enter(LPCWSTR libraryPath) {
    if (!m_used) return;
    HLIBRARY library = VmEntryRunLibrary(m_context->vm, libraryPath);
    if (m_library && library == m_library && std::chrono::steady_clock::now() - m_began < kLongestGroup) return;
    Commit();
    if (library && ShrLibraryBeginGroup(library) == 0) {
      m_library = library;
      m_began = std::chrono::steady_clock::now();
    }
  }
  // An item whose stored work lasts only with the group's commit.
  void Hold(LONG& result, ImportItem& item, INT_PTR failure) {
    if (m_library && result) m_held.push_back({&result, &item, failure});
  }
  // Commits the open group; when it cannot, what it held is lost and its items failed.
  void Commit() {
    if (!m_library) return;
    bool committed = ShrLibraryEndGroup(m_library, TRUE) == 0;
    m_library = nullptr;
    if (!committed)
      for (const Held& held : m_held) {
        *held.result = 0;
        held.item->statusMessage = held.failure;
      }
    m_held.clear();
  }

 private:
  struct Held {
    LONG* result;
    ImportItem* item;
    INT_PTR failure;
  };
  IdeContext* m_context;
  bool m_used;
  HLIBRARY m_library = nullptr;
  std::chrono::steady_clock::time_point m_began;
  std::vector<Held> m_held;
};

struct RunSwitches {
  LONG logLevel = 0;
  LONG unattended = 0;
};

RunSwitches ReadRunSwitches(IdeContext* context) {
  RunSwitches switches;
  if (!QX_GetSourceControlProperties) return switches;
  IQX_SourceControlProperties* found = nullptr;
  if (FAILED(QX_GetSourceControlProperties(context->serviceProvider, &found)) || !found) return switches;
  auto properties = InterfacePtr<IQX_SourceControlProperties>::Adopt(found);
  if (FAILED(properties->GetLogLevel(&switches.logLevel))) switches.logLevel = 0;
  if (FAILED(properties->GetUnattended(&switches.unattended))) switches.unattended = 0;
  return switches;
}

// The items of the list, at most count of them, in order.
std::vector<ImportItem*> ItemsOf(ShrList* list, LONG count) {
  std::vector<ImportItem*> items;
  if (!list || count <= 0) return items;
  for (ShrListNode* node = list->first; node && static_cast<LONG>(items.size()) < count; node = node->next)
    items.push_back(static_cast<ImportItem*>(node->data));
  return items;
}

bool TakesPart(const ImportItem* item) {
  return item && item->statusMessage == 0 && (item->flags & kImportItemSelected);
}

bool IsSelected(const ImportItem* item) { return item && (item->flags & kImportItemSelected); }

// The pass's status text and log lines of one item: the status shows the object name without its suffix.
void AnnouncePass(IdeContext* context, UINT id, const ImportItem& item, LONG logLevel, LONG unattended) {
  std::u16string name(text::View(item.entryName));
  if (!unattended) {
    std::u16string object = name.substr(0, name.rfind(u'.'));
    SysShowStatus(context, qxlib::ModuleInstance(), id, 0, object.c_str());
  }
  if (logLevel > 1) PL_UtilLogMessageId(qxlib::ModuleInstance(), 2, kImportLogAppend, id, name.c_str());
  PL_UtilLogMessageId(qxlib::ModuleInstance(), 4, kImportLogAppend, id, name.c_str());
}

// One pass after the first: how many items it walked before a stop request ended it.
size_t RunLaterPass(IdeContext* context, ShrTable* libraries, HWND owner, const std::vector<ImportItem*>& items,
                    LONG pass, UINT announce, std::vector<LONG>& results, const RunSwitches& switches) {
  ImportGroup group(context, !libraries && !owner);
  for (size_t i = 0; i < items.size(); ++i) {
    if (!switches.unattended && qxlib::PL_UtilOutputStopRequested(context)) return i;
    ImportItem* item = items[i];
    if (!TakesPart(item)) continue;
    AnnouncePass(context, announce, *item, switches.logLevel, switches.unattended);
    group.Enter(item->libraryPath);
    results[i] = PL_UtilImportFile(context, libraries, owner, item->filePath, item->libraryPath, item->entryName,
                                   pass, 0, 1);
    if (results[i] == 0) item->statusMessage = kFailedPass[pass - 1];
    group.Hold(results[i], *item, kFailedPass[pass - 1]);
  }
  return items.size();
}

std::u16string ReportLine(const ImportItem& item, LONG pass1, LONG pass2, LONG pass3, bool showPass3) {
  std::u16string line(5, u' ');
  std::u16string_view path = text::View(item.filePath);
  line += path;
  if (path.size() < kReportLongPath)
    line.append(kReportPathWidth - path.size(), u' ');
  else
    line += u"   ";
  if (!IsSelected(&item)) return line + u"  N/A       N/A        N/A";
  if (pass1 == 0) return line + u"FAILED      N/A       N/A";
  line += u"  OK      ";
  if (pass2 == 0) return line + u"FAILED      N/A";
  line += u"  OK      ";
  if (showPass3) line += pass3 ? u"  OK" : u"FAILED";
  return line;
}

LPCWSTR RebuildOperationText(LONG mode) {
  if (mode == kRebuildIncremental) return u"Incremental rebuild ";
  if (mode == kRebuildFull) return u"Full rebuild ";
  return u"Migrate ";
}

LPCWSTR RebuildCallText(LONG mode) {
  if (mode == kRebuildIncremental) return u"Calling cm_rebuild_application(CM_REBUILD_INCREMENTAL).";
  if (mode == kRebuildFull) return u"Calling cm_rebuild_application(CM_REBUILD_FULL).";
  return u"Calling cm_rebuild_application(CM_REBUILD_MIGRATE).";
}

// The compiler's rebuild of the application; false when objects failed to compile.
bool RebuildApplication(IdeContext* context, HWND owner, LONG mode, LONG unattended) {
  if (unattended)
    PL_UtilWriteSmsLog(RebuildCallText(mode), 0, kImportLogFileOnly);
  else
    PL_UtilWriteSmsLog(RebuildCallText(mode), 1, kImportLogAppend);
  LONG kind = mode == kRebuildIncremental ? VM_REBUILD_INCREMENTAL
              : mode == kRebuildFull      ? VM_REBUILD_FULL
                                          : VM_REBUILD_MIGRATE;
  CmpCheckWork work{context, owner, 0};
  LONG result = 0;
  CmpCheckEntry(context->vm, kind, &work, &result);
  if (result != 0) PL_UtilLogCompileErrors(context);
  CmpCompileEntry(static_cast<CmpCompiler*>(context->compiler));
  return result != 2;
}

// A run of entry changes on the session while it lives; none when the session does not begin one.
class EntryRunHold {
 public:
  explicit EntryRunHold(void* session) : m_session(VmBeginEntryRun(session) == 1 ? session : nullptr) {}
  ~EntryRunHold() {
    if (m_session) VmEndEntryRun(m_session);
  }
  EntryRunHold(const EntryRunHold&) = delete;
  EntryRunHold& operator=(const EntryRunHold&) = delete;

 private:
  void* m_session;
};

// Holds the client's connection in the run's state and gives the old one back; nothing without a client.
class ConnectionHold {
 public:
  ConnectionHold(IdeContext* context, bool hold) {
    if (!hold || !QX_GetSourceControl) return;
    IQX_SourceControl* found = nullptr;
    if (FAILED(QX_GetSourceControl(context->serviceProvider, &found)) || !found) return;
    m_client = InterfacePtr<IQX_SourceControl>::Adopt(found);
    if (FAILED(m_client->GetConnection(&m_connection)) || !m_connection) {
      m_connection = nullptr;
      return;
    }
    m_saved = m_connection->connected;
    m_connection->connected = kRunConnectionState;
  }
  ~ConnectionHold() {
    if (m_connection) m_connection->connected = m_saved;
  }
  ConnectionHold(const ConnectionHold&) = delete;
  ConnectionHold& operator=(const ConnectionHold&) = delete;

 private:
  InterfacePtr<IQX_SourceControl> m_client;
  QX_SccConnection* m_connection = nullptr;
  LONG m_saved = 0;
};

LONG RunImport(IdeContext* context, ShrTable* libraries, HWND owner, LONG count, ShrList* list, LONG mode,
               const RunSwitches& switches) {
  std::vector<ImportItem*> items = ItemsOf(list, count);
  size_t n = items.size();
  std::vector<LONG> pass1(n, 0), pass2(n, 0), pass3(n, 0);

  // One run for the passes: the libraries stay open from one entry to the next, each entry's import and type
  // compile share one transaction, and pass 3's class index is kept instead of read again for each entry.
  // It ends before the rebuild, which opens the libraries itself.
  std::optional<EntryRunHold> run(std::in_place, context->vm);
  LONG savedListMode = VmSetLibraryList(context->vm, kRunLibraryListMode);
  qxlib::PL_UtilImportPass(context, libraries, owner, static_cast<LONG>(n), list, kImportPassImport, pass1.data(), 1,
                           switches.logLevel, switches.unattended);
  VmSetLibraryList(context->vm, savedListMode);
  VmSetLibraryList(context->vm, kRunLibraryListMode);

  size_t walked2 = RunLaterPass(context, libraries, owner, items, kImportPassCompile, kTextCompilingTypes, pass2,
                                switches);
  bool ranPass3 = !switches.unattended || mode == kRebuildForcePass3;
  size_t walked3 = 0;
  if (ranPass3)
    walked3 = RunLaterPass(context, libraries, owner, items, kImportPassRegenerate, kTextRegenerating, pass3,
                           switches);
  run.reset();

  if (switches.logLevel > 1) {
    PL_UtilWriteSmsLog(u"         IMPORT and COMPILE Results.                   PASS 1    PASS 2    PASS 3", 2,
                       kImportLogAppend);
    for (size_t i = 0; i < n; ++i) {
      if (!switches.unattended && qxlib::PL_UtilOutputStopRequested(context)) break;
      if (!items[i]) continue;
      PL_UtilWriteSmsLog(ReportLine(*items[i], pass1[i], pass2[i], pass3[i], !switches.unattended).c_str(), 2,
                         kImportLogAppend);
    }
  }

  // Every pass that ran counts, also in unattended runs and after a stop: a failed item is never reported
  // as a success.
  LONG overall = 1;
  for (size_t i = 0; i < n && overall; ++i) {
    if (!IsSelected(items[i])) continue;
    if (pass1[i] == 0 || (i < walked2 && pass2[i] == 0) || (ranPass3 && i < walked3 && pass3[i] == 0)) overall = 0;
  }
  if (mode != kRebuildNone) {
    if (overall || switches.unattended) {
      if (!RebuildApplication(context, owner, mode, switches.unattended)) overall = 0;
    } else {
      std::u16string line = std::u16string(RebuildOperationText(mode)) +
                            u" operation not performed due to compile errors.";
      PL_UtilWriteSmsLog(line.c_str(), 1, kImportLogAppend);
    }
  }
  VmSetLibraryList(context->vm, savedListMode);
  return overall;
}

}  // namespace

namespace qxlib {

void PL_UtilImportPass(IdeContext* context, ShrTable* libraries, HWND owner, LONG count, ShrList* list, LONG pass,
                       LONG* results, LONG compile, LONG logLevel, LONG unattended) {
  std::vector<ImportItem*> items = ItemsOf(list, count);
  // Without the compile the import does not use the run's handle, which the group is begun on.
  ImportGroup group(context, compile && !libraries && !owner);
  for (size_t i = 0; i < items.size(); ++i) {
    results[i] = 0;
    ImportItem* item = items[i];
    if (!TakesPart(item)) continue;
    AnnouncePass(context, kTextImporting, *item, logLevel, unattended);
    group.Enter(item->libraryPath);
    results[i] = PL_UtilImportFile(context, libraries, owner, item->filePath, item->libraryPath, item->entryName,
                                   pass, 0, compile);
    if (results[i] == 0) item->statusMessage = kFailedPass[0];
    group.Hold(results[i], *item, kFailedPass[0]);
  }
}

LONG PL_UtilOutputStopRequested(IdeContext* context) {
  if (!context || !(context->ContextFlags & kContextFullMask)) return 0;
  auto service = QueryServiceAs<IQX_OutputService>(context->serviceProvider, IID_IQX_OutputService);
  if (!service) return 0;
  IQX_OutputWindow* found = nullptr;
  if (FAILED(service->GetWindow(u"Default", 0, &found)) || !found) return 0;
  auto window = InterfacePtr<IQX_OutputWindow>::Adopt(found);
  LONG stop = 0;
  if (FAILED(window->GetStopValue(&stop))) return 0;
  return stop != 0 ? 1 : 0;
}

}  // namespace qxlib

QX_ENTRY_EXPORT LONG PL_UtilImportAndRebuild(IdeContext* context, ShrTable* libraries, HWND owner, LONG count,
                                             ShrList* items, LONG rebuildMode) {
  if (!context) return 0;
  RunSwitches switches = ReadRunSwitches(context);
  LONG overall = 1;
  if (count > 0) {
    if (!switches.unattended) SysSetBusy(context, 1);
    {
      ConnectionHold hold(context, !switches.unattended);
      try {
        overall = RunImport(context, libraries, owner, count, items, rebuildMode, switches);
      } catch (const std::bad_alloc&) {
        overall = 0;
      }
    }
    if (!switches.unattended) SysSetBusy(context, 0);
  }
  if (!switches.unattended) SysShowStatus(context, qxlib::ModuleInstance(), kStatusFindingDone, 0, nullptr);
  return overall;
}
