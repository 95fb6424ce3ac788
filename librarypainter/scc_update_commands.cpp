// scc_update_commands.cpp - what Check Out, Get Latest Version and Undo Check Out add to the frame.
#include "librarypainter/scc_update_commands.h"

#include <qxshr190.h>
#include <qxsys190.h>
#include <win/text.h>

#include <algorithm>
#include <cstring>

#include "entrydialogs/importrebuild/import_rebuild.h"
#include "entrydialogs/painter/painter_record.h"
#include "entrydialogs/prototypes/prototypes.h"
#include "entrydialogs/records/entry_records.h"
#include "framework/module_instance.h"
#include "framework/utilities/item_utilities.h"
#include "librarypainter/painter.h"
#include "librarypainter/view.h"

namespace qxlib {
namespace {

constexpr int kSccUpdateQuestionChars = 800;

// Room for n words, zeroed; at least one so that an empty run still has an array.
template <typename T>
T* SccUpdateZeroed(LONG n) {
  // A count of zero or less still gives one element. Null comes back when ShrAlloc fails, which
  // Collect tests for.
  const SIZE_T bytes = sizeof(T) * static_cast<SIZE_T>(std::max<LONG>(n, 1));
  auto* block = static_cast<T*>(ShrAlloc(bytes));
  if (block) std::memset(block, 0, bytes);
  return block;
}

}  // namespace

// "full" is looked for before "inc" and wins when both occur. For example, "Inc,OutOfDate" gives
// an incremental rebuild of out-of-date entries only, and an empty value leaves the defaults:
// import and compile everything.
SccImportChoice ParseSccImportWords(std::u16string_view value) {
  const std::u16string lower = text::ToLower(value);
  SccImportChoice choice;
  if (lower.find(u"full") != std::u16string::npos)
    choice.rebuildMode = kRebuildFull;
  else if (lower.find(u"inc") != std::u16string::npos)
    choice.rebuildMode = kRebuildIncremental;
  choice.outOfDateOnly = lower.find(u"outofdate") != std::u16string::npos;
  return choice;
}

// Only the start counts, so "Incremental" gives the incremental mode, while "outofdate,full" gives
// none, although ParseSccImportWords would find "full" in it.
LONG ParseSccImportPrefix(std::u16string_view value) {
  if (value.size() >= 4 && text::EqualNoCase(value.substr(0, 4), u"full")) return kRebuildFull;
  if (value.size() >= 3 && text::EqualNoCase(value.substr(0, 3), u"inc")) return kRebuildIncremental;
  return kRebuildNone;
}

// The length is tested first because size() - 3 would wrap round for a shorter path. No dot is
// required: "abcqxt" passes as well as "a.qxt".
bool IsSccTargetFile(std::u16string_view path) {
  return path.size() >= 3 && text::EqualNoCase(path.substr(path.size() - 3), u"qxt");
}

std::u16string SccRecordText(const SccFileRecord* record) {
  return std::u16string(text::View(record->libraryPath)) + u"(" + std::u16string(text::View(record->exportName)) + u")";
}

// Stops at the first open item. With a null userObjectCommand only the painter test is made; with
// one, library entries that passed it are also checked against the target, unless no target was
// obtained.
bool RefuseOpenSccItems(SccRun& run, LPCWSTR insert, LPCWSTR caption, LPCWSTR userObjectCommand) {
  CPL_View* view = run.view;
  IdeContext* context = view->Painter()->Record()->context;
  bool open = false;
  bool targetAsked = false;
  IdeContext* target = nullptr;
  // Rewound before the walk and again after it, so that a later reader of the run's items, such as
  // Collect, starts at the first one.
  run.items->Reset();
  for (;;) {
    InterfacePtr<IUnknown> item;
    if (run.items->Next(1, item.Out(), nullptr) != S_OK || !item) break;
    open = view->IsItemOpenInPainter(item.Get()) != 0;
    if (!open && userObjectCommand && ItemUtilities::IsLibraryEntryType(item.Get())) {
      // Asked once, and only when an entry needs it: the IDE may ask the user for the target.
      if (!targetAsked) {
        target = view->GetCommandTarget(userObjectCommand);
        targetAsked = true;
      }
      if (target) {
        ItemUtilities utilities(context, view->Host());
        if (LibEntryRecord* record = utilities.NewEntryRecord()) {
          view->UpdateEntryState(item.Get(), record);
          open = PL_UtilGetUserObjectClass(target, record) == 1;
          utilities.FreeEntryRecords(record);
        }
      }
    }
    if (open) break;
  }
  run.items->Reset();
  if (!open) return false;
  const std::u16string message = text::Format(LoadModuleText(30643, 512).c_str(), insert);
  MessageBoxW(context ? context->frameWindow : nullptr, message.c_str(), caption, MB_ICONEXCLAMATION | MB_OK);
  return true;
}

int AskSccCompileFailure(ShrPool* pool, HWND owner, UINT firstId) {
  // Whether the user keeps the updates or rolls them back, what was chosen does not stand compiled.
  SysNotifyIde(nullptr, kIdeNoticeWorkFailed, firstId);
  auto* question = static_cast<LPWSTR>(ShrHeapAlloc(pool, sizeof(WCHAR) * kSccUpdateQuestionChars, 0));
  // Without memory for the question nobody is asked, and the updates are kept as if the user had
  // chosen OK.
  if (!question) return IDOK;
  lstrcpynW(question, LoadModuleText(firstId, 250).c_str(), kSccUpdateQuestionChars);
  const int used = lstrlenW(question);
  // The second text starts on the first one's terminator, and the limit shrinks by what is used:
  // after 200 characters, 600 remain, terminator included.
  lstrcpynW(question + used, LoadModuleText(7075, 150).c_str(), kSccUpdateQuestionChars - used);
  const int answer = MessageBoxW(owner, question, u"Compile failure", MB_OKCANCEL | MB_ICONEXCLAMATION);
  ShrHeapFree(pool, question);
  return answer;
}

// Holds a reference to the run, which must outlive this object. The arrays stay null until Collect
// and the Make methods allocate them.
SccUpdateFiles::SccUpdateFiles(SccRun& owner)
    : run(owner), painter(owner.view->Painter()->Record()), instance(ModuleInstance()) {}

// The version texts belong to the run's pool, but their array came from ShrAlloc, so each is freed
// its own way. The path arrays are released over run.count, the size Collect gave them, not over
// files.
SccUpdateFiles::~SccUpdateFiles() {
  FreeExtendedCall();
  if (versions) {
    for (LONG i = 0; i < files; ++i) ShrHeapFree(run.pool, versions[i]);
    ShrFree(versions);
  }
  FreeSccPaths(run.pool, paths, run.count);
  FreeSccPaths(run.pool, exportPaths, run.count);
  ShrFree(entryFlags);
  ShrFree(statuses);
}

// The arrays have room for run.count items, and lists the run already has are reused. When an
// allocation fails the result is 0 and files stays 0, so callers see an empty run.
LONG SccUpdateFiles::Collect() {
  ShrPool* listPool = painter->context ? painter->context->pool : run.pool;
  if (!run.records) run.records = ShrListCreate(listPool, 0);
  if (!run.libraries) run.libraries = ShrListCreate(listPool, 0);
  paths = SccUpdateZeroed<LPWSTR>(run.count);
  exportPaths = SccUpdateZeroed<LPWSTR>(run.count);
  entryFlags = SccUpdateZeroed<LONG>(run.count);
  if (!paths || !exportPaths || !entryFlags || !run.records || !run.libraries) return 0;
  files = run.view->CollectSccFiles(run.pool, run.items.Get(), paths, exportPaths, entryFlags, &entries, run.records,
                                    run.libraries);
  // Pairs files with records by walking both in step: flags 1, 0, 1 with records A and B give A,
  // null, B. The list is rewound before the walk, and again after it so that the command's own
  // NextRecord calls start at A.
  m_recordOfFile.assign(static_cast<size_t>(std::max<LONG>(files, 0)), nullptr);
  RewindRecords();
  for (LONG i = 0; i < files; ++i)
    if (entryFlags[i]) m_recordOfFile[static_cast<size_t>(i)] = NextRecord();
  RewindRecords();
  return files;
}

void SccUpdateFiles::MakeStatuses() { statuses = SccUpdateZeroed<LONG>(files); }

// Call once per run, after Collect has set files: a second call would replace the pointer without
// freeing the first array.
LPWSTR* SccUpdateFiles::MakeVersions() {
  versions = SccUpdateZeroed<LPWSTR>(files);
  return versions;
}

QueryInfoExCallbackRecord* SccUpdateFiles::MakeExtendedCall(LPWSTR* versionArray) {
  return NewExtendedCall(files, entries ? run.records : nullptr, versionArray);
}

// Index 0 of the call record stands for file first: with first = 20, the version at index 3 lands
// in versions[23]. An empty chunk list is passed on as null.
QueryInfoExCallbackRecord* SccUpdateFiles::MakeExtendedCall(LPWSTR* versionArray, LONG first, LONG n,
                                                            ShrList* chunkRecords) {
  return NewExtendedCall(n, chunkRecords && ShrListCount(chunkRecords) > 0 ? chunkRecords : nullptr,
                         versionArray ? versionArray + first : nullptr);
}

// At most one call record exists at a time, since the previous one is freed here. It owns its
// answered array but only borrows the records and versions.
QueryInfoExCallbackRecord* SccUpdateFiles::NewExtendedCall(LONG count, ShrList* records, LPWSTR* versionArray) {
  FreeExtendedCall();
  m_extended = SccUpdateZeroed<QueryInfoExCallbackRecord>(1);
  if (!m_extended) return nullptr;
  m_extended->pool = run.pool;
  m_extended->count = count;
  m_extended->answered = SccUpdateZeroed<LONG>(count);
  m_extended->records = records;
  m_extended->versions = versionArray;
  return m_extended;
}

// Reads m_recordOfFile instead of walking run.records, so the run's cursor does not move. The
// range is cut at files: with 25 files, first = 20 and n = 10 cover files 20 to 24.
ShrList* SccUpdateFiles::ChunkRecords(LONG first, LONG n) const {
  ShrList* list = ShrListCreate(painter->context ? painter->context->pool : run.pool, 0);
  if (!list) return nullptr;
  for (LONG i = first; i < first + n && i < files; ++i)
    if (SccFileRecord* record = m_recordOfFile[static_cast<size_t>(i)]) ShrListAppend(list, record);
  return list;
}

void SccUpdateFiles::ImportDoneEntriesAgain(CPL_View* view, IdeContext* context, LONG n) const {
  ShrList* done = ChunkRecords(0, n);
  if (done) view->ImportFromSourceControl(context, EntriesAmong(n), done);
  ShrListDestroy(done);
}

LONG SccUpdateFiles::LastEntryChunk(LONG chunk) const {
  // Searches from the end and rounds down to a chunk start: with chunk 10 and the last entry at
  // file 27, 27 - 7 gives 20. A chunk size of zero or less means one chunk starting at 0, which
  // also avoids dividing by zero.
  for (LONG i = files - 1; i >= 0; --i)
    if (entryFlags[i]) return chunk > 0 ? i - i % chunk : 0;
  return -1;
}

LONG SccUpdateFiles::EntriesAmong(LONG n) const {
  LONG count = 0;
  for (LONG i = 0; i < n && i < files; ++i) count += entryFlags[i] ? 1 : 0;
  return count;
}

// The null pointer left behind makes a repeated call harmless; the destructor calls this again
// after the commands have.
void SccUpdateFiles::FreeExtendedCall() {
  if (!m_extended) return;
  ShrFree(m_extended->answered);
  ShrFree(m_extended);
  m_extended = nullptr;
}

LPCWSTR SccUpdateFiles::VersionOf(LONG i) const {
  return versions && versions[i] && versions[i][0] ? versions[i] : nullptr;
}

// The position is kept in the list itself, so any other walk over run.records, such as LogRecords,
// moves it too.
SccFileRecord* SccUpdateFiles::NextRecord() { return static_cast<SccFileRecord*>(ShrListNext(run.records)); }

void SccUpdateFiles::RewindRecords() {
  run.records->cursor = nullptr;
  run.records->previous = nullptr;
}

void SccUpdateFiles::SetReadOnly(LPCWSTR path, LONG readOnly) const {
  if (IQX_SourceControlIOObject* io = run.view->Painter()->SourceIOFile()) io->SetReadOnly(path, 0, readOnly);
}

void SccUpdateFiles::DeleteExportFiles() const {
  if (!SMS_DeleteFile) return;
  SMS_Connection* connection = GetSourceControlStatusObject(run.host.Get());
  if (!connection) return;
  // exportPaths is indexed by entry here, from 0 to entries - 1. The ranged overload goes by file
  // number instead, and so takes the path from paths and checks entryFlags.
  for (LONG i = 0; i < entries; ++i)
    if (exportPaths[i]) SMS_DeleteFile(connection, exportPaths[i]);
}

void SccUpdateFiles::DeleteExportFiles(LONG first, LONG n) const {
  if (!SMS_DeleteFile) return;
  SMS_Connection* connection = GetSourceControlStatusObject(run.host.Get());
  if (!connection) return;
  for (LONG i = first; i < first + n && i < files; ++i)
    if (entryFlags[i] && paths[i]) SMS_DeleteFile(connection, paths[i]);
}

void SccUpdateFiles::CheckLibraryEntries(ShrList* list) const {
  if (!list) list = run.records;
  // An earlier walk may have left the cursor elsewhere, and libraries would then be missed.
  run.libraries->cursor = nullptr;
  while (auto* library = static_cast<LPWSTR>(ShrListNext(run.libraries))) ShrLibraryCheckEntry(run.pool, library, list);
}

void SccUpdateFiles::LogImportFailure(const SccFileRecord* record) const {
  Log(static_cast<UINT>(record->messageId), record->libraryPath, record->exportName);
}

void SccUpdateFiles::Log(UINT id, LPCWSTR first, LPCWSTR second) const { SccLog(instance, 1, id, first, second); }

// Needs the run's client, so FetchClient must have succeeded before records are logged.
void SccUpdateFiles::LogDoneRecord(const SccFileRecord* record, UINT withVersion, UINT withoutVersion) const {
  const std::u16string line = SccRecordText(record);
  run.client->SetRefreshStatus(record->fullPath, static_cast<LONG>(record->status), record->version);
  if (record->version && record->version[0])
    Log(withVersion, line.c_str(), record->version);
  else
    Log(withoutVersion, line.c_str());
}

void SccUpdateFiles::LogRecords(UINT withVersion, UINT withoutVersion,
                                const std::function<void(const SccFileRecord* record)>& otherLine, ShrList* list) {
  // The messageId decides the line: 0 means done, 7077 to 7079 are import failures, and anything
  // else is left to otherLine. That writer must not call NextRecord when the run's own list is
  // walked, because both share its cursor.
  if (!list) list = run.records;
  list->cursor = nullptr;
  list->previous = nullptr;
  while (auto* record = static_cast<SccFileRecord*>(ShrListNext(list))) {
    switch (record->messageId) {
      case 0:
        LogDoneRecord(record, withVersion, withoutVersion);
        break;
      case 7077:
      case 7078:
      case 7079:
        LogImportFailure(record);
        break;
      default:
        otherLine(record);
        break;
    }
  }
}

void SccUpdateFiles::LogCompleted() const { SccLog(instance, 2, kSccTextOperationCompleted); }

}  // namespace qxlib
