// scc_scripted_client.cpp - the scripted SCC client, its command dialog, entry batches, file I/O objects and
// local-file deletion. The module reaches them through weak references, so they live outside unity batches.
#include "fakes/scc_scripted_client.h"

#include <gtest/gtest.h>
#include <qxhost/host.h>
#include <qxshr190.h>
#include <qxsys190/context.h>

#include <algorithm>
#include <cwctype>

#include "entrydialogs/records/entry_records.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/utilities/item_utilities.h"

namespace fakes {
namespace {

// Simulates a source-control server on disk: files are keyed by lower-case path, each version is a
// copy in the server folder, and check-outs, check-ins and the rest move real files and read-only
// bits. Most provider calls are recorded first, then answered by a scripted result if one is
// queued, and otherwise carried out. The free functions beside the client play the command dialog,
// the entry batches and file deletion from global lists. A test calls BindScriptedScc first, which
// clears those lists, then queues answers, and reads the traces at the end.
std::u16string ScriptedLower(std::u16string text) {
  for (auto& c : text) c = static_cast<char16_t>(std::towlower(c));
  return text;
}

// Cuts after the last slash of either kind: "a\b/c.txt" gives "c.txt", and a name without a slash
// comes back whole.
std::u16string ScriptedBaseName(const std::u16string& path) {
  size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// True for a folder as well, since only the presence of attributes is tested.
bool ScriptedExists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Changes the one bit and keeps the others; a missing file is silently left alone.
void ScriptedSetReadOnly(const std::u16string& path, bool readOnly) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  attributes = readOnly ? (attributes | FILE_ATTRIBUTE_READONLY) : (attributes & ~FILE_ATTRIBUTE_READONLY);
  // Windows expresses "no attributes" as FILE_ATTRIBUTE_NORMAL. A file with only the read-only bit
  // comes to 0 when that bit is cleared and lands here.
  if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
  SetFileAttributesW(path.c_str(), attributes);
}

// Copies over a read-only target, keeping the copy writable.
bool ScriptedCopy(const std::u16string& from, const std::u16string& to) {
  // CopyFileW fails on a read-only target, so the bit has to go first.
  ScriptedSetReadOnly(to, false);
  if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) return false;
  // CopyFileW carries the source's attributes over, so a read-only source would leave a read-only
  // copy.
  ScriptedSetReadOnly(to, false);
  return true;
}

// An item whose label cannot be read gives an empty text, so such items are recorded too and not
// dropped.
std::u16string ScriptedItemLabel(IUnknown* item) {
  StringObjectPtr label;
  if (!qxlib::ItemUtilities::GetItemProperty(item, StringObjectPtr(u"Label"), label) || !label.GetText()) return {};
  return label.GetText();
}

// Guards the lists below. It is not recursive, so no function may call another that takes it while
// holding it.
std::mutex g_scriptedLock;
std::deque<SccDialogAnswer> g_dialogAnswers;
std::vector<LONG> g_dialogCommands;
std::vector<SccBatchTrace> g_batches;
std::vector<std::u16string> g_failingMaps;
// The path, and whether the file was really deleted.
std::vector<std::pair<std::u16string, bool>> g_deleted;
std::vector<void*> g_addFromScc;
// Outlives the dialog call because the caller receives a pointer to it; the next confirmed dialog
// overwrites the value.
LONG g_optionWord = 0;

// Stands in for one map's batch of entries. The order is Open, then adding or removing, then Close
// and Destroy. What happened goes to the trace in g_batches, so the test can read it after the
// batch is deleted; m_trace is the index of that trace, so the list must not be cleared while a
// batch is alive.
class ScriptedEntryBatch final : public SCC_EntryBatch {
 public:
  ScriptedEntryBatch(ShrPool* pool, std::u16string mapPath, size_t trace)
      : m_pool(pool), m_trace(trace), m_records(ShrListCreate(pool, 0)), m_items(ShrListCreate(pool, 0)) {
    std::lock_guard hold(g_scriptedLock);
    // Appends the trace at the index that SCC_CreateEntryBatch read as the list's size just
    // before.
    g_batches.push_back({std::move(mapPath), {}, 0, false, {}, {}});
  }
  void SetLibraryPath(LPCWSTR path) override {
    m_library = path ? path : u"";
    std::lock_guard hold(g_scriptedLock);
    g_batches[m_trace].libraryPath = m_library;
  }
  LPCWSTR LibraryPath() override { return m_library.c_str(); }
  ShrList* RecordList() override { return m_records; }
  ShrList* ItemList() override { return m_items; }
  LONG Open() override {
    std::lock_guard hold(g_scriptedLock);
    // The reference is good only under the lock, since another batch's push_back may move the
    // elements.
    SccBatchTrace& trace = g_batches[m_trace];
    // Counted before the check, so failed attempts show up in the trace as well.
    ++trace.openAttempts;
    // FailSccMap stores its paths in lower case, so the map path is lowered before the comparison.
    if (std::find(g_failingMaps.begin(), g_failingMaps.end(), ScriptedLower(trace.mapPath)) != g_failingMaps.end())
      return 0;
    m_open = true;
    return 1;
  }
  LONG GetHandleArray(LPCWSTR** paths) override {
    // Built on the first call that finds records and reused afterwards; records added later do not
    // appear. The pointers belong to the records, so the array is of use only until Destroy.
    if (m_paths.empty()) {
      // The list keeps its own position, so it is rewound to make the walk start at the first
      // record.
      m_records->cursor = nullptr;
      m_records->previous = nullptr;
      while (auto* record = static_cast<SccFileRecord*>(ShrListNext(m_records))) m_paths.push_back(record->fullPath);
    }
    *paths = m_paths.empty() ? nullptr : m_paths.data();
    return static_cast<LONG>(m_paths.size());
  }
  // The pointer to member picks the trace list that Change appends to, so adding and removing
  // share one body.
  HRESULT AddEntries(IUnknown* item, IUnknown*) override { return Change(item, &SccBatchTrace::added); }
  HRESULT RemoveEntries(IUnknown* item, IUnknown*) override { return Change(item, &SccBatchTrace::removed); }
  void Close() override {
    // A batch whose Open failed never counts as closed, and a second Close, such as the one in
    // Destroy, does nothing.
    if (!m_open) return;
    m_open = false;
    std::lock_guard hold(g_scriptedLock);
    g_batches[m_trace].closed = true;
  }
  // Frees the records with the pool they were made for and deletes the object, so neither the
  // batch nor an array from GetHandleArray may be used afterwards.
  void Destroy() override {
    Close();
    PL_UtilFreeRecordList(m_pool, m_records);
    ShrListDestroy(m_items);
    delete this;
  }

 private:
  HRESULT Change(IUnknown* item, std::vector<std::u16string> SccBatchTrace::*list) {
    if (!m_open) return E_FAIL;
    // Read before the lock is taken, because asking an item for its property runs code outside
    // this class.
    std::u16string label = ScriptedItemLabel(item);
    std::lock_guard hold(g_scriptedLock);
    (g_batches[m_trace].*list).push_back(label);
    return S_OK;
  }

  ShrPool* m_pool;
  size_t m_trace;
  ShrList* m_records;
  ShrList* m_items;
  std::u16string m_library;
  std::vector<LPCWSTR> m_paths;
  bool m_open = false;
};

// With m_files true it works on the attributes of real files. With false it refuses: the two
// read-only calls give E_FAIL and the two attribute calls E_NOTIMPL.
class ScriptedFileIO final : public Counted<IQX_SourceControlIOObject> {
 public:
  explicit ScriptedFileIO(bool files) : m_files(files) {}
  HRESULT QueryInterface(REFIID riid, void** out) override {
    *out = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IQX_SourceControlIOObject)) return E_NOINTERFACE;
    *out = static_cast<IQX_SourceControlIOObject*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT IsReadOnly(LPCWSTR name, LONG reserved, LONG* readOnly) override {
    if (!m_files) return E_FAIL;
    DWORD attributes = 0;
    // The result needs no check: m_files is true here, and a missing file yields attributes 0, so
    // it counts as not read-only.
    GetAttributes(name, reserved, &attributes);
    *readOnly = (attributes & FILE_ATTRIBUTE_READONLY) ? 1 : 0;
    return S_OK;
  }
  HRESULT SetReadOnly(LPCWSTR name, LONG reserved, LONG readOnly) override {
    if (!m_files) return E_FAIL;
    DWORD attributes = 0;
    // Reads the present attributes first so that only the read-only bit changes, for example 0x21
    // becomes 0x20 when it is cleared.
    GetAttributes(name, reserved, &attributes);
    attributes = readOnly ? (attributes | FILE_ATTRIBUTE_READONLY) : (attributes & ~FILE_ATTRIBUTE_READONLY);
    return SetAttributes(name, reserved, attributes);
  }
  HRESULT GetAttributes(LPCWSTR name, LONG, DWORD* attributes) override {
    if (!m_files) return E_NOTIMPL;
    DWORD read = GetFileAttributesW(name);
    *attributes = read == INVALID_FILE_ATTRIBUTES ? 0 : read;
    return S_OK;
  }
  HRESULT SetAttributes(LPCWSTR name, LONG, DWORD attributes) override {
    if (!m_files) return E_NOTIMPL;
    return SetFileAttributesW(name, attributes ? attributes : FILE_ATTRIBUTE_NORMAL) ? S_OK : E_FAIL;
  }

 private:
  bool m_files;
};

}  // namespace

// Links the connection pair to the provider record and that to the binding. All three are members,
// so the pointers hold only while the client stays at its address. CreateDirectoryW makes just the
// last folder of the path, and a folder that already exists is fine.
ScriptedSccClient::ScriptedSccClient(std::u16string serverFolder) : m_server(std::move(serverFolder)) {
  CreateDirectoryW(m_server.c_str(), nullptr);
  m_record.binding = &m_binding;
  m_record.pool = SysGetContext() ? SysGetContext()->pool : nullptr;
  m_pair.provider = &m_record;
}

HRESULT ScriptedSccClient::QueryInterface(REFIID riid, void** out) {
  *out = nullptr;
  // IUnknown and IQX_SourceControl share one pointer, so identity comparisons hold whichever
  // interface the caller starts from.
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IQX_SourceControl))
    *out = static_cast<IQX_SourceControl*>(this);
  else if (IsEqualIID(riid, IID_IQX_SourceControlOperations))
    *out = static_cast<IQX_SourceControlOperations*>(this);
  else if (IsEqualIID(riid, IID_IQX_SourceControlProperties))
    *out = static_cast<IQX_SourceControlProperties*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

// Results are used up in the order given, one per call. The name must be the recorded one: a
// result for "Checkout" does not affect "CheckoutEx".
void ScriptedSccClient::Script(const std::string& operation, HRESULT result) {
  std::lock_guard hold(m_lock);
  m_scripts[operation].push_back(result);
}

// Makes this file fail in each operation that goes through Run, while the other files of the same
// call are still processed.
void ScriptedSccClient::FailFile(const std::u16string& path) {
  std::lock_guard hold(m_lock);
  m_failing.push_back(ScriptedLower(path));
}

// Puts a file under control without a recorded call: the local content becomes version 1 on the
// server and the local file turns read-only. Repeating it sets the version back to 1.
void ScriptedSccClient::Control(const std::u16string& path) {
  std::lock_guard hold(m_lock);
  ServerFile& file = FileOf(path);
  file.version = 1;
  file.checkedOut = false;
  ScriptedCopy(path, ServerCopy(file, 1));
  ScriptedSetReadOnly(path, true);
}

// Bits are added to those already there and stay for the file's life in this client. kSccOutOther
// also makes DoCheckout refuse unless multiCheckout is set.
void ScriptedSccClient::AddStatusBits(const std::u16string& path, LONG bits) {
  std::lock_guard hold(m_lock);
  FileOf(path).extraBits |= bits;
}

// Replaces the reported status only; the operations still go by the file's real version and
// check-out state.
void ScriptedSccClient::OverrideStatus(const std::u16string& path, LONG status) {
  std::lock_guard hold(m_lock);
  m_overrides[ScriptedLower(path)] = status;
}

LONG ScriptedSccClient::StatusOf(const std::u16string& path) {
  std::lock_guard hold(m_lock);
  return StatusLocked(path);
}

// Empty for an unknown file and for version 0, which stands for not controlled; version 3 gives
// "3".
std::u16string ScriptedSccClient::VersionOf(const std::u16string& path) {
  std::lock_guard hold(m_lock);
  auto found = m_files.find(ScriptedLower(path));
  if (found == m_files.end() || found->second.version == 0) return {};
  std::string digits = std::to_string(found->second.version);
  return std::u16string(digits.begin(), digits.end());
}

// Returns a copy, so the caller can go through it without the lock.
std::vector<SccProviderCall> ScriptedSccClient::Calls() {
  std::lock_guard hold(m_lock);
  return m_calls;
}

std::vector<std::string> ScriptedSccClient::Operations() {
  std::vector<std::string> names;
  for (const auto& call : Calls()) names.push_back(call.operation);
  return names;
}

std::vector<ScriptedSccClient::CacheUpdate> ScriptedSccClient::CacheUpdates() {
  std::lock_guard hold(m_lock);
  return m_cacheUpdates;
}

// Finds or creates the entry; callers hold m_lock. The first spelling of the path is kept as
// localPath, and the id is given once, which keeps server copies of equally named files from
// different folders apart.
ScriptedSccClient::ServerFile& ScriptedSccClient::FileOf(const std::u16string& path) {
  std::u16string key = ScriptedLower(path);
  ServerFile& file = m_files[key];
  if (file.localPath.empty()) {
    file.localPath = path;
    m_ids[key] = m_nextId++;
  }
  return file;
}

// Needs m_lock held. An override wins over everything, and an unknown path gives 0 without
// creating an entry. Otherwise the bits add up: a file at version 2 that is checked out has
// kSccControlled, kSccCheckedOut and kSccOutByUser besides its extra bits.
LONG ScriptedSccClient::StatusLocked(const std::u16string& path) {
  std::u16string key = ScriptedLower(path);
  if (auto found = m_overrides.find(key); found != m_overrides.end()) return found->second;
  auto found = m_files.find(key);
  if (found == m_files.end()) return 0;
  const ServerFile& file = found->second;
  LONG status = file.extraBits;
  if (file.version > 0) status |= kSccControlled;
  if (file.checkedOut) status |= kSccCheckedOut | kSccOutByUser;
  return status;
}

// Joins folder, id, base name and version: id 3, "a.txt" and version 2 give "3_a.txt.2" in the
// server folder. The file must have come through FileOf, as at() throws when there is no id.
std::u16string ScriptedSccClient::ServerCopy(const ServerFile& file, LONG version) const {
  std::string id = std::to_string(m_ids.at(ScriptedLower(file.localPath)));
  std::string number = std::to_string(version);
  return m_server + u"\\" + std::u16string(id.begin(), id.end()) + u"_" + ScriptedBaseName(file.localPath) + u"." +
         std::u16string(number.begin(), number.end());
}

// Leaves result untouched when nothing is queued, so callers set their default beforehand.
bool ScriptedSccClient::TakeScripted(const std::string& operation, HRESULT* result) {
  auto found = m_scripts.find(operation);
  if (found == m_scripts.end() || found->second.empty()) return false;
  *result = found->second.front();
  found->second.pop_front();
  return true;
}

// Takes the first LONG behind options as the option word, and 0 when there are none. Callers hold
// m_lock.
void ScriptedSccClient::Record(const std::string& operation, LONG count, LPCWSTR* paths, LPCWSTR comment,
                               void* options, LONG flags) {
  SccProviderCall call{operation, {}, comment ? comment : u"<null>", options ? *static_cast<LONG*>(options) : 0,
                       flags};
  for (LONG i = 0; paths && i < count; ++i) call.paths.push_back(paths[i] ? paths[i] : u"<null>");
  m_calls.push_back(std::move(call));
}

// Common path of the file operations. The call is recorded even if it then fails, and a scripted
// result, success included, replaces the work altogether: no file changes and no versions are
// filled in.
HRESULT ScriptedSccClient::Run(const std::string& operation, LONG count, LPCWSTR* paths, LPCWSTR comment,
                               void* options, LONG flags, Action action, QueryInfoExCallbackRecord* request) {
  std::lock_guard hold(m_lock);
  Record(operation, count, paths, comment, options, flags);
  HRESULT result = S_OK;
  if (TakeScripted(operation, &result)) return result;
  for (LONG i = 0; i < count; ++i) {
    std::u16string key = ScriptedLower(paths[i]);
    // The failing list is tested first, so the action does not run for such a file. One failure
    // makes the whole result E_FAIL, but the loop goes on.
    if (std::find(m_failing.begin(), m_failing.end(), key) != m_failing.end() || !(this->*action)(FileOf(paths[i])))
      result = E_FAIL;
  }
  // Runs after the actions, so a check-in reports the new version number, and also when some files
  // failed.
  if (request) FillVersions(count, paths, request);
  return result;
}

// Fetches the current server version over the local file, which ends up writable only if it is
// checked out.
bool ScriptedSccClient::DoGet(ServerFile& file) {
  if (file.version == 0 || !ScriptedCopy(ServerCopy(file, file.version), file.localPath)) return false;
  ScriptedSetReadOnly(file.localPath, !file.checkedOut);
  return true;
}

// Refuses an uncontrolled file, and one already out here or elsewhere unless multiCheckout is set.
// The local file needs no further step to be writable, because ScriptedCopy leaves it so.
bool ScriptedSccClient::DoCheckout(ServerFile& file) {
  if (file.version == 0 || (file.checkedOut && !multiCheckout)) return false;
  if ((file.extraBits & kSccOutOther) && !multiCheckout) return false;
  if (!ScriptedCopy(ServerCopy(file, file.version), file.localPath)) return false;
  file.checkedOut = true;
  return true;
}

bool ScriptedSccClient::DoCheckin(ServerFile& file) {
  if (file.version == 0 || !file.checkedOut || !ScriptedExists(file.localPath)) return false;
  // The new copy is written before the number goes up, so a failed copy leaves version and
  // check-out state as they were. From version 2 the content goes to the copy numbered 3.
  if (!ScriptedCopy(file.localPath, ServerCopy(file, file.version + 1))) return false;
  ++file.version;
  file.checkedOut = false;
  ScriptedSetReadOnly(file.localPath, true);
  return true;
}

bool ScriptedSccClient::DoUncheckout(ServerFile& file) {
  if (file.version == 0 || !file.checkedOut) return false;
  // Cleared before DoGet, which decides the read-only bit from it; local edits are overwritten by
  // the server version.
  file.checkedOut = false;
  return DoGet(file);
}

// Takes only an existing file that is not yet controlled. Unlike Control, it leaves the local
// file's attributes alone.
bool ScriptedSccClient::DoAdd(ServerFile& file) {
  if (file.version != 0 || !ScriptedExists(file.localPath)) return false;
  if (!ScriptedCopy(file.localPath, ServerCopy(file, 1))) return false;
  file.version = 1;
  return true;
}

// Only the state is reset. The local file and the server copies stay, and adding the file again
// overwrites the copy numbered 1.
bool ScriptedSccClient::DoRemove(ServerFile& file) {
  if (file.version == 0) return false;
  file.version = 0;
  file.checkedOut = false;
  return true;
}

// Writes the versions into the caller's request in up to three places: the answered marks, the
// version array by index, and the matching records. Uncontrolled files are skipped, so their old
// texts remain. Callers hold m_lock.
void ScriptedSccClient::FillVersions(LONG count, LPCWSTR* paths, QueryInfoExCallbackRecord* request) {
  for (LONG i = 0; i < count; ++i) {
    auto found = m_files.find(ScriptedLower(paths[i]));
    if (found == m_files.end() || found->second.version == 0) continue;
    std::string digits = std::to_string(found->second.version);
    std::u16string version(digits.begin(), digits.end());
    if (request->answered) request->answered[i] = 1;
    if (request->versions) {
      // The old text is freed and the new one allocated from the request's own pool, so the
      // request's owner can free it as before.
      ShrHeapFree(request->pool, request->versions[i]);
      request->versions[i] = ShrHeapStrDup(request->pool, version.c_str(), 0);
    }
    if (!request->records) continue;
    // Each path needs a full walk of the list, so it is rewound every time.
    request->records->cursor = nullptr;
    request->records->previous = nullptr;
    while (auto* record = static_cast<SccFileRecord*>(ShrListNext(request->records))) {
      // Paths are compared without regard to case. The walk does not stop at a match, so duplicate
      // records are all updated.
      if (!record->fullPath || lstrcmpiW(record->fullPath, paths[i]) != 0) continue;
      ShrHeapFree(request->pool, record->version);
      record->version = ShrHeapStrDup(request->pool, version.c_str(), 0);
    }
  }
}

HRESULT ScriptedSccClient::IsConnected(LONG* connected) {
  *connected = connectionState != 0;
  return S_OK;
}

// Connection state and delete permission are copied in on each call. The record stays the client's
// own, and SMS_DeleteFile later reads the permission from such a binding.
HRESULT ScriptedSccClient::GetConnection(QX_SccConnection** out) {
  *out = nullptr;
  if (!hasConnection) return E_FAIL;
  m_pair.connected = connectionState;
  m_binding.deleteAllowed = deleteAllowed;
  *out = &m_pair;
  return S_OK;
}

// The status is computed afresh, but the version is the one last given to SetRefreshStatus, and
// empty if there was none.
HRESULT ScriptedSccClient::GetStatus(LPCWSTR path, LONG* status, LPWSTR version) {
  std::lock_guard hold(m_lock);
  *status = StatusLocked(path);
  if (version) {
    auto cached = m_cachedVersions.find(ScriptedLower(path));
    lstrcpynW(version, cached == m_cachedVersions.end() ? u"" : cached->second.c_str(), 260);
  }
  return S_OK;
}

HRESULT ScriptedSccClient::GetCachedStatus(LPCWSTR path, LONG* status, LPWSTR version) {
  return GetStatus(path, status, version);
}

// Each update is recorded, but a version is remembered only if both path and version are given; a
// null version keeps the earlier one.
HRESULT ScriptedSccClient::SetRefreshStatus(LPCWSTR path, LONG status, LPCWSTR version) {
  std::lock_guard hold(m_lock);
  m_cacheUpdates.push_back({path ? path : u"<null>", status, version ? version : u"<null>"});
  if (path && version) m_cachedVersions[ScriptedLower(path)] = version;
  return S_OK;
}

HRESULT ScriptedSccClient::MapLookupForItem(IUnknown*, IEnumObjects* items, LONG flags) {
  // The labels are gathered before the lock, since walking the items calls code outside the
  // client.
  std::vector<std::u16string> labels;
  if (items) {
    items->Reset();
    IUnknown* item = nullptr;
    while (items->Next(1, &item, nullptr) == S_OK && item) {
      labels.push_back(ScriptedItemLabel(item));
      item->Release();
      item = nullptr;
    }
  }
  std::lock_guard hold(m_lock);
  // Recorded and scripted as "UpdateItemMaps", not under the method's own name.
  m_calls.push_back({"UpdateItemMaps", labels, u"<null>", 0, flags});
  HRESULT result = S_OK;
  TakeScripted("UpdateItemMaps", &result);
  return result;
}

// Recorded and scripted as "CloseAllMaps", with the commit argument in the place of the flags.
HRESULT ScriptedSccClient::MapLookup(LONG commit) {
  std::lock_guard hold(m_lock);
  m_calls.push_back({"CloseAllMaps", {}, u"<null>", 0, commit});
  HRESULT result = S_OK;
  TakeScripted("CloseAllMaps", &result);
  return result;
}

// Success is told by the value: 1 for a new file and 2 for a replaced one. A failed write gives 4,
// which is also a success code to SUCCEEDED, so callers must compare the number.
HRESULT ScriptedSccClient::WriteLocalFile(LPCWSTR path, const void* text, LONG size, LONG flags) {
  std::lock_guard hold(m_lock);
  LPCWSTR one[] = {path};
  Record("WriteLocalFile", 1, one, nullptr, nullptr, flags);
  HRESULT scripted = S_OK;
  if (TakeScripted("WriteLocalFile", &scripted)) return scripted;
  bool existed = ScriptedExists(path);
  // Without bit 1 in flags an existing file is kept, and the answer is the same failure code as
  // when the file cannot be opened.
  if (existed && !(flags & 1)) return static_cast<HRESULT>(0x80000003);
  // CREATE_ALWAYS cannot open a read-only file, so the bit is removed first.
  if (existed) ScriptedSetReadOnly(path, false);
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<HRESULT>(0x80000003);
  // As the real client does: the text becomes a text file with its encoding mark.
  BOOL wrote = ShrFileWriteText(nullptr, file, static_cast<LPCWSTR>(text), size / static_cast<LONG>(sizeof(WCHAR)),
                                nullptr, 1, SHR_ENCODING_HEXASCII);
  CloseHandle(file);
  if (!wrote) return 4;
  return existed ? 2 : 1;
}

// Takes over the request block: records, key table and the block itself are freed here, so the
// caller must not touch them afterwards. For each record with a path, the current status is noted
// as a cache update.
HRESULT ScriptedSccClient::ProcessQueue(void* block) {
  auto* request = static_cast<SccStatusRequest*>(block);
  // Called before the lock is taken, so the test's hook can use the client's locking methods.
  if (onProcessQueue) onProcessQueue();
  ShrPool* pool = SysGetContext() ? SysGetContext()->pool : nullptr;
  std::vector<std::u16string> paths;
  if (request && request->records) {
    std::lock_guard hold(m_lock);
    request->records->cursor = nullptr;
    request->records->previous = nullptr;
    while (auto* record = static_cast<SccFileRecord*>(ShrListNext(request->records))) {
      if (!record->fullPath) continue;
      paths.push_back(record->fullPath);
      m_cacheUpdates.push_back({record->fullPath, StatusLocked(record->fullPath), u"<null>"});
    }
    m_calls.push_back({"ProcessQueue", paths, u"<null>", 0, 0});
  }
  if (request) {
    PL_UtilFreeRecordList(pool, request->records);
    ShrTableDestroy(request->keys);
    ShrHeapFree(pool, request);
  }
  return S_OK;
}

HRESULT ScriptedSccClient::GetProgress(SHORT* progress) {
  if (!progress) return E_FAIL;
  *progress = queued.load();
  return S_OK;
}

HRESULT ScriptedSccClient::SetRefreshThread(HANDLE thread) {
  refreshThread = thread;
  return S_OK;
}

HRESULT ScriptedSccClient::GetRefreshThread(HANDLE* thread) {
  if (!thread) return E_FAIL;
  *thread = refreshThread;
  return S_OK;
}

HRESULT ScriptedSccClient::IsMultiThreaded(LONG* value) {
  *value = multiThreaded;
  return S_OK;
}

HRESULT ScriptedSccClient::IsMultiCheckout(LONG* value) {
  *value = multiCheckout;
  return S_OK;
}

HRESULT ScriptedSccClient::IsCheckoutNoLock(LONG* value) {
  *value = checkoutNoLock;
  return S_OK;
}

// The opening mode is recorded where other calls keep the option word, and the closing mode where
// they keep the flags.
HRESULT ScriptedSccClient::UpdateOfflineStatusCache(LONG openingMode, LONG closingMode) {
  std::lock_guard hold(m_lock);
  m_calls.push_back({"UpdateOfflineStatusCache", {}, u"<null>", openingMode, closingMode});
  return S_OK;
}

HRESULT ScriptedSccClient::RunScc() {
  std::lock_guard hold(m_lock);
  Record("RunScc", 0, nullptr, nullptr, nullptr, 0);
  return S_OK;
}

HRESULT ScriptedSccClient::Get(LONG count, LPCWSTR* paths, void* options) {
  return Run("Get", count, paths, nullptr, options, 0, &ScriptedSccClient::DoGet, nullptr);
}

HRESULT ScriptedSccClient::Checkout(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options) {
  return Run("Checkout", count, paths, comment, options, 0, &ScriptedSccClient::DoCheckout, nullptr);
}

HRESULT ScriptedSccClient::Checkin(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options) {
  return Run("Checkin", count, paths, comment, options, 0, &ScriptedSccClient::DoCheckin, nullptr);
}

HRESULT ScriptedSccClient::Uncheckout(LONG count, LPCWSTR* paths, void* options) {
  return Run("Uncheckout", count, paths, nullptr, options, 0, &ScriptedSccClient::DoUncheckout, nullptr);
}

HRESULT ScriptedSccClient::Add(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options, LONG* fileFlags) {
  // Only the first file's flags are recorded, and 0 when there are none.
  return Run("Add", count, paths, comment, options, fileFlags && count > 0 ? fileFlags[0] : 0,
             &ScriptedSccClient::DoAdd, nullptr);
}

HRESULT ScriptedSccClient::Remove(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options) {
  return Run("Remove", count, paths, comment, options, 0, &ScriptedSccClient::DoRemove, nullptr);
}

HRESULT ScriptedSccClient::CheckinEx(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options,
                                     QueryInfoExCallbackRecord* request) {
  // Does the same work as Checkin but is recorded and scripted under its own name; the request
  // makes Run fill in the new versions.
  return Run("CheckinEx", count, paths, comment, options, 0, &ScriptedSccClient::DoCheckin, request);
}

HRESULT ScriptedSccClient::CheckoutEx(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options,
                                      QueryInfoExCallbackRecord* request) {
  return Run("CheckoutEx", count, paths, comment, options, 0, &ScriptedSccClient::DoCheckout, request);
}

HRESULT ScriptedSccClient::UncheckoutEx(LONG count, LPCWSTR* paths, void* options,
                                        QueryInfoExCallbackRecord* request) {
  return Run("UncheckoutEx", count, paths, nullptr, options, 0, &ScriptedSccClient::DoUncheckout, request);
}

// Compares nothing. The status is written even when a scripted failure is returned.
HRESULT ScriptedSccClient::DiffEntries(LPCWSTR exportPath, LPCWSTR, LPCWSTR, LONG flags, LONG* status, LPCWSTR) {
  std::lock_guard hold(m_lock);
  LPCWSTR one[] = {exportPath};
  Record("DiffEntries", 1, one, nullptr, nullptr, flags);
  HRESULT result = S_OK;
  TakeScripted("DiffEntries", &result);
  if (status) *status = StatusLocked(exportPath);
  return result;
}

HRESULT ScriptedSccClient::History(LONG count, LPCWSTR* paths, void* options) {
  std::lock_guard hold(m_lock);
  Record("History", count, paths, nullptr, options, 0);
  HRESULT result = S_OK;
  TakeScripted("History", &result);
  return result;
}

HRESULT ScriptedSccClient::Properties(LPCWSTR path) {
  std::lock_guard hold(m_lock);
  LPCWSTR one[] = {path};
  Record("Properties", 1, one, nullptr, nullptr, 0);
  HRESULT result = S_OK;
  TakeScripted("Properties", &result);
  return result;
}

HRESULT ScriptedSccClient::RefreshStatus(LONG count, LPCWSTR* paths, LONG mode, LONG* statuses, LPWSTR*, LPWSTR*) {
  std::lock_guard hold(m_lock);
  Record("RefreshStatus", count, paths, nullptr, nullptr, mode);
  HRESULT result = S_OK;
  // A scripted result returns at once and leaves the status array unwritten, so a test that
  // scripts success here gets no statuses.
  if (TakeScripted("RefreshStatus", &result)) return result;
  for (LONG i = 0; i < count; ++i) statuses[i] = StatusLocked(paths[i]);
  return S_OK;
}

HRESULT ScriptedSccClient::QueryInfo(LONG count, LPCWSTR* paths, LONG* statuses) {
  std::lock_guard hold(m_lock);
  Record("QueryInfo", count, paths, nullptr, nullptr, 0);
  HRESULT result = S_OK;
  if (TakeScripted("QueryInfo", &result)) return result;
  for (LONG i = 0; i < count; ++i) statuses[i] = StatusLocked(paths[i]);
  return S_OK;
}

HRESULT ScriptedSccClient::QueryInfoEx(LONG count, LPCWSTR* paths, LONG* statuses,
                                       QueryInfoExCallbackRecord* request) {
  std::lock_guard hold(m_lock);
  Record("QueryInfoEx", count, paths, nullptr, nullptr, 0);
  HRESULT result = S_OK;
  if (TakeScripted("QueryInfoEx", &result)) return result;
  for (LONG i = 0; i < count; ++i) statuses[i] = StatusLocked(paths[i]);
  // Versions are added only on the unscripted path, after the statuses.
  if (request) FillVersions(count, paths, request);
  return S_OK;
}

HRESULT ScriptedSccClient::IsQueryInfoExSupported(LONG* available) {
  *available = queryInfoExSupported;
  return S_OK;
}

HRESULT ScriptedSccClient::IsCheckoutExSupported(LONG* available) {
  *available = checkoutExSupported;
  return S_OK;
}

HRESULT ScriptedSccClient::IsCheckinExSupported(LONG* available) {
  *available = checkinExSupported;
  return S_OK;
}

HRESULT ScriptedSccClient::IsUncheckoutExSupported(LONG* available) {
  *available = uncheckoutExSupported;
  return S_OK;
}

HRESULT ScriptedSccClient::GetProvider(IStringObject** out) { return ShrStringCreate(providerName.c_str(), out); }

// Gives the same setting that GetConnection copies into the binding, so both ways of asking agree.
HRESULT ScriptedSccClient::GetDelGenFiles(LONG* value) {
  *value = deleteAllowed;
  return S_OK;
}

HRESULT ScriptedSccClient::GetDiffStrategy(LONG* value) {
  *value = diffStrategy;
  return S_OK;
}

HRESULT ScriptedSccClient::GetLogLevel(LONG* level) {
  *level = 1;
  return S_OK;
}

// Starts a test's script afresh, so it must come before answers or failing maps are queued. Null
// unbinds the client from the host. Entry batches must be destroyed before this, since they refer
// to traces by index.
void BindScriptedScc(ScriptedSccClient* client) {
  {
    std::lock_guard hold(g_scriptedLock);
    g_dialogAnswers.clear();
    g_dialogCommands.clear();
    g_batches.clear();
    g_failingMaps.clear();
    g_deleted.clear();
    g_addFromScc.clear();
  }
  qxhost::BindSccClient(client ? static_cast<IQX_SourceControl*>(client) : nullptr);
}

// Answers are used in the order queued, one for each dialog that opens.
void AnswerSccDialog(SccDialogAnswer answer) {
  std::lock_guard hold(g_scriptedLock);
  g_dialogAnswers.push_back(std::move(answer));
}

std::vector<LONG> SccDialogCommands() {
  std::lock_guard hold(g_scriptedLock);
  return g_dialogCommands;
}

std::vector<SccBatchTrace> SccBatches() {
  std::lock_guard hold(g_scriptedLock);
  return g_batches;
}

void FailSccMap(const std::u16string& mapPath) {
  std::lock_guard hold(g_scriptedLock);
  g_failingMaps.push_back(ScriptedLower(mapPath));
}

std::vector<void*> SccAddFromSccCalls() {
  std::lock_guard hold(g_scriptedLock);
  return g_addFromScc;
}

std::vector<std::pair<std::u16string, bool>> SccDeletedFiles() {
  std::lock_guard hold(g_scriptedLock);
  return g_deleted;
}

}  // namespace fakes

using fakes::g_scriptedLock;

extern "C" HRESULT QX_GetSourceControlOperations(IUnknown* object, IQX_SourceControlOperations** out) {
  *out = nullptr;
  IQX_SourceControl* client = nullptr;
  // The weak function is tested first, as its address is null when nothing defines it.
  if (!QX_GetSourceControl || FAILED(QX_GetSourceControl(object, &client)) || !client) return E_FAIL;
  HRESULT result = client->QueryInterface(IID_IQX_SourceControlOperations, reinterpret_cast<void**>(out));
  client->Release();
  // Each failure code is reduced to E_FAIL, and other success codes to S_OK.
  return FAILED(result) ? E_FAIL : S_OK;
}

extern "C" HRESULT QX_CreateSourceIOFile(IQX_SourceControlIOObject** out) {
  *out = new fakes::ScriptedFileIO(true);
  return S_OK;
}

extern "C" HRESULT QX_CreateSourceIOQXL(IUnknown*, IQX_SourceControlIOObject** out) {
  *out = new fakes::ScriptedFileIO(false);
  return S_OK;
}

namespace {

// Only words the failure message for an unanswered dialog.
const char* ScriptedCommandName(LONG command) {
  switch (command) {
    case kSccCommandGet: return "Get Latest Version";
    case kSccCommandCheckout: return "Check Out";
    case kSccCommandCheckin: return "Check In";
    case kSccCommandUncheckout: return "Undo Check Out";
    case kSccCommandAdd: return "Add to Source Control";
    case kSccCommandRemove: return "Remove from Source Control";
    case kSccCommandRefreshStatus: return "Refresh Status";
    default: return "?";
  }
}

}  // namespace

// Plays the dialog from the next queued answer. A return of 0 means cancelled and leaves the three
// outputs unwritten; 1 means confirmed, with the kept items, the comment and the options set.
extern "C" LONG SCC_RunCommandDialog(IUnknown* host, SCC_PainterView*, IEnumObjects* items, LONG command,
                                     IEnumObjects** checked, IStringObject** comment, void** options) {
  // As the client's dialog: without a client of the host it shows nothing and counts as cancelled.
  IQX_SourceControl* client = nullptr;
  if (!QX_GetSourceControl || FAILED(QX_GetSourceControl(host, &client)) || !client) return 0;
  // The client was needed only to learn that one exists.
  client->Release();
  fakes::SccDialogAnswer answer;
  {
    std::lock_guard hold(g_scriptedLock);
    fakes::g_dialogCommands.push_back(command);
    // A dialog without an answer fails the test and counts as cancelled, so the code under test
    // can still run to its end.
    if (fakes::g_dialogAnswers.empty()) {
      ADD_FAILURE() << "unanswered dialog 8164 \"" << ScriptedCommandName(command) << "\"";
      return 0;
    }
    answer = std::move(fakes::g_dialogAnswers.front());
    fakes::g_dialogAnswers.pop_front();
  }
  if (!answer.confirm) return 0;
  ICollectionObject* kept = nullptr;
  ShrCollectionCreate(&kept);
  items->Reset();
  IUnknown* item = nullptr;
  while (items->Next(1, &item, nullptr) == S_OK && item) {
    std::u16string label = fakes::ScriptedItemLabel(item);
    // Items are unchecked by label, so those sharing a label are left out together.
    if (std::find(answer.uncheck.begin(), answer.uncheck.end(), label) == answer.uncheck.end()) kept->Append(item);
    item->Release();
    item = nullptr;
  }
  kept->Enumerate(checked);
  kept->Release();
  ShrStringCreate(answer.comment.c_str(), comment);
  // An option word of 0 is passed on as null options, which Record also stores as 0.
  fakes::g_optionWord = answer.optionWord;
  *options = answer.optionWord ? &fakes::g_optionWord : nullptr;
  return 1;
}

extern "C" SCC_EntryBatch* SCC_CreateEntryBatch(IUnknown*, ShrPool* pool, IQX_SourceControl*, LPCWSTR mapPath) {
  size_t trace = 0;
  {
    std::lock_guard hold(g_scriptedLock);
    // The present size is the index that the constructor's new trace will get.
    trace = fakes::g_batches.size();
  }
  return new fakes::ScriptedEntryBatch(pool, mapPath ? mapPath : u"", trace);
}

// Deletes only if the connection's binding permits it. Refused calls and null paths are noted too,
// with false, so a test can tell an attempt from a deletion.
extern "C" LONG SMS_DeleteFile(SMS_Connection* connection, LPCWSTR path) {
  bool allowed = connection && connection->binding && connection->binding->deleteAllowed;
  bool deleted = false;
  if (allowed && path) {
    // DeleteFileW refuses a read-only file, and controlled files are usually read-only here.
    fakes::ScriptedSetReadOnly(path, false);
    deleted = DeleteFileW(path) != FALSE;
  }
  std::lock_guard hold(g_scriptedLock);
  fakes::g_deleted.push_back({path ? path : u"<null>", deleted});
  return deleted ? 1 : 0;
}

// Notes the painter record, or null without a connection, and answers 0 without adding anything.
extern "C" LONG SMS_AddFromScc(SMS_Connection* connection) {
  std::lock_guard hold(g_scriptedLock);
  fakes::g_addFromScc.push_back(connection ? connection->painterRecord : nullptr);
  return 0;
}
