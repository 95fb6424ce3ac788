// source_control_client.h - the SCC client of a workspace as the painter, the browsers and the entry services
// call it: its interfaces, the connection records, the records its operations read and write, and its entry
// points. The client is a separate module; every entry point is weak, and callers check its address.
#pragma once

#include <qxshr190.h>
#include <windows.h>

#include "framework/utilities/source_control_properties.h"

// {DF567F30-3477-11D3-9D63-00104BA05EBE}
inline constexpr IID IID_IQX_SourceControl = {
    0xDF567F30, 0x3477, 0x11D3, {0x9D, 0x63, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0xBE}};
// {6F7E5E30-990A-11D3-9DA2-00104BA05EBE}
inline constexpr IID IID_IQX_SourceControlOperations = {
    0x6F7E5E30, 0x990A, 0x11D3, {0x9D, 0xA2, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0xBE}};
// {F0673095-E96F-11D3-8C46-00C04F7947D3}
inline constexpr IID IID_IQX_RefreshStatusCacheNode = {
    0xF0673095, 0xE96F, 0x11D3, {0x8C, 0x46, 0x00, 0xC0, 0x4F, 0x79, 0x47, 0xD3}};
// {299FC270-5EE9-11D3-9D7B-00104BA05EBE}
inline constexpr IID IID_IQX_SourceControlIOObject = {
    0x299FC270, 0x5EE9, 0x11D3, {0x9D, 0x7B, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0xBE}};

// Status words of the client and its provider; -1 (kSccStatusInvalid) when the provider does not know a file.
inline constexpr LONG kSccControlled = 0x1;
inline constexpr LONG kSccCheckedOut = 0x2;
inline constexpr LONG kSccOutOther = 0x4;
inline constexpr LONG kSccOutExclusive = 0x8;
inline constexpr LONG kSccOutMultiple = 0x10;
inline constexpr LONG kSccOutOfDate = 0x20;
inline constexpr LONG kSccDeleted = 0x40;
inline constexpr LONG kSccLocked = 0x80;
inline constexpr LONG kSccPinned = 0x400;
inline constexpr LONG kSccModified = 0x800;
inline constexpr LONG kSccOutByUser = 0x1000;
inline constexpr LONG kSccDiffNotDone = 0x4000;
inline constexpr LONG kSccStatusInvalid = -1;

// The six texts of a connection, each field ended within its size.
struct SMS_ConnectionSettings {
  WCHAR providerName[261];  // the value name under "InstalledSCCProviders"
  WCHAR providerKey[261];   // that value's data: the provider's registry key
  WCHAR userId[66];
  WCHAR projectName[261];
  WCHAR localProjectPath[261];
  WCHAR auxProjectPath[261];
};

// The loaded provider: its library, its answers to initialisation and one entry point per SCC function (null
// for each the provider does not export), in binding order.
struct SMS_Binding {
  SMS_ConnectionSettings* settings;
  void* spareBlock;
  WCHAR serverName[261];
  WCHAR serverPath[261];
  WCHAR providerName[32];   // at most 31 characters; "0" when the provider gave none
  WCHAR auxPathLabel[32];
  LONG capabilities;        // the provider's SCC_CAP_ bits
  LONG checkoutCommentLength;
  LONG commentLength;
  void* providerContext;    // the first argument of every later provider call
  WCHAR title[121];         // "SCC API - " and the provider name
  LONG projectOpen;
  LONG advancedOptions[8];  // add, remove, check in, check out, undo check out, history, get, options
  LONG deleteAllowed;       // the workspace's "DelGenFiles": local files of a run may be deleted
  HMODULE module;
  void* buildListContext;
  LONG logLevel;
  FARPROC functions[29];
  LONG probed[4];  // the extended functions tried once: query, check-out, check-in, undo
};

// The connection record of one workspace's client (the second word of GetConnection's state pair), zero-
// filled by its owner; the provider functions take it first.
struct SMS_Connection {
  WCHAR userId[65];
  void* ideContext;    // the IDE context record, or the client's owner object of the same layout
  ShrPool* pool;
  void* importContext;
  SMS_Binding* binding;  // null while not connected
  // Capability flags: 0x1 history, 0x2 always, 0x100 query information, 0x200 differences, 0x400 the
  // provider's own tool, 0x800 add from source control, 0x1000 properties.
  DWORD features;
  WCHAR displayText[40];  // the title: "SCC - " and the provider's name
  // Read by the diff and report boxes of the entry services.
  HWND ownerWindow;      // where the provider's own windows go
  BYTE state;            // bit 0x80: the owner window may not change now
  LPCWSTR reportTitle;   // the provider's last report: title, label and file, borrowed; null when none
  LPCWSTR reportLabel;
  LPCWSTR reportFile;
  // What the library painter gives the provider while it shows the connection in its title.
  HINSTANCE painterModule;
  void* painterRecord;
};
using QX_SccProviderRecord = SMS_Connection;
inline constexpr BYTE kSccProviderOwnerFixed = 0x80;

// The client's connection state pair (what GetConnection gives), owned by the client.
struct QX_SccConnection {
  // 0 not connected, 1 connected and idle, 2 offline (the status cache answers), 3 a status refresh runs,
  // 4 a refresh has just ended; 1 and 4 offer source-control commands.
  LONG connected;
  SMS_Connection* provider;  // null while not connected
};

// One file of a source-control run, from the painter's pool; the first five words are texts that
// PL_UtilFreeRecordList frees, the layout is that of ImportItem.
struct SccFileRecord {
  LPWSTR exportName;    // library entries only: "<object>.sr<letter>"
  LPWSTR libraryPath;   // library entries only
  LPWSTR fullPath;      // the export path for an entry, the file itself otherwise
  LPWSTR version;       // written by the client's extended operations
  LPWSTR rollbackPath;  // the rollback image, when one was made
  INT_PTR status;       // the file's status after the operation
  INT_PTR messageId;    // a string id; 0 none
  INT_PTR flags;        // kSccRecord...
};
// A record, its list node and room for `units` text characters can lie in one block, in that order; the size
// keeps the next such block aligned. PL_UtilFreeRecordList frees the block with its record.
inline size_t SccRecordBlockBytes(size_t units) {
  constexpr size_t align = alignof(SccFileRecord);
  return (sizeof(SccFileRecord) + sizeof(ShrListNode) + units * sizeof(WCHAR) + align - 1) / align * align;
}
inline ShrListNode* SccRecordNode(SccFileRecord* record) { return reinterpret_cast<ShrListNode*>(record + 1); }
inline LPWSTR SccRecordTexts(SccFileRecord* record) { return reinterpret_cast<LPWSTR>(SccRecordNode(record) + 1); }
inline constexpr INT_PTR kSccRecordImport = 0x1;
inline constexpr INT_PTR kSccRecordRollbackMade = 0x4;
inline constexpr INT_PTR kSccRecordKeep = 0x8;
inline constexpr INT_PTR kSccRecordVersionKnown = 0x10;
inline constexpr INT_PTR kSccRecordNoSource = 0x20;

// The extended-call record of QueryInfoEx, CheckinEx, CheckoutEx and UncheckoutEx; the caller allocates and
// zeroes it and the two arrays and frees them after the call; the version texts come from its pool.
struct QueryInfoExCallbackRecord {
  ShrPool* pool;
  LONG textChoice;  // the client's own
  LONG count;
  LONG processed;   // zero
  LONG* answered;   // one word per file
  ShrList* records;  // the run's SccFileRecord list; null when the run holds no library entry
  void* files;      // zero
  LPWSTR* versions;  // one text per file
  LONG format;      // the client's own
};

// The work block of a status refresh (ProcessQueue): a list of SccFileRecords and the table of their
// lower-cased paths; both from the IDE context's pool, owned by the client once handed over.
struct SccStatusRequest {
  ShrList* records;
  ShrTable* keys;
};

// A source-control map of a target or library (the client's; the painter only passes it on).
struct IQX_SourceControlMap;
// A view of the painter as the client reads it; declared by the client (scc/painter_view.h).
class SCC_PainterView;

struct IQX_SourceControl : IUnknown {
  // 3, 4
  virtual HRESULT Connect() = 0;
  virtual HRESULT Disconnect() = 0;
  // 5: nonzero while the client is connected to a provider.
  virtual HRESULT IsConnected(LONG* connected) = 0;
  // 6: the map of a target or library file (flags 4: a library-target map), referenced for the caller.
  virtual HRESULT GetTargetMap(IUnknown* owner, IStringObject* path, LONG flags, IQX_SourceControlMap** out) = 0;
  // 7: the connection state pair, borrowed; E_FAIL and null when there is none.
  virtual HRESULT GetConnection(QX_SccConnection** connection) = 0;
  // 8: the status word of a file from the client's status cache (version buffer of 260 or null); negative
  // on failure.
  virtual HRESULT GetStatus(LPCWSTR path, LONG* status, LPWSTR version) = 0;
  // 9: the status and version the client's status cache holds for a path (version buffer of 260 or null);
  // 0x80000001 when the path is not cached.
  virtual HRESULT GetCachedStatus(LPCWSTR path, LONG* status, LPWSTR version) = 0;
  // 10: stores a file's status and, when given, its version text in the client's status cache.
  virtual HRESULT SetRefreshStatus(LPCWSTR path, LONG status, LPCWSTR version) = 0;
  // 11: " Status: " and the status with the names of its bits.
  virtual HRESULT FormatStatusText(LONG status, LPWSTR buffer, LONG size) = 0;
  // 12
  virtual HRESULT MarkStatusStale(LPCWSTR path) = 0;
  // 13
  virtual HRESULT OpenProject(LONG closeFirst, LPCWSTR provider, LPCWSTR userId, LPCWSTR project,
                              LPCWSTR auxProject, LPCWSTR localPath) = 0;
  // 14: adds the items (flags 1) to, or takes them out of, the maps of their libraries or targets, through the
  // painter the owner leads to; the maps stay open until MapLookup. Negative when a map could not be opened or
  // changed.
  virtual HRESULT MapLookupForItem(IUnknown* owner, IEnumObjects* items, LONG flags) = 0;
  // 15: closes every open map, checking each changed one in when commit is 1.
  virtual HRESULT MapLookup(LONG commit) = 0;
  // 16: the status of every import record of the list; the mode word gains 0x20 when check-out states were
  // refreshed.
  virtual HRESULT DiffEntryList(ShrList* entries, IUnknown* target, LONG* flags) = 0;
  // 17: writes a local file (flags 1 may replace, 2 report failures): 1 created, 2 replaced, negative when
  // it could not be written.
  virtual HRESULT WriteLocalFile(LPCWSTR path, const void* text, LONG size, LONG flags) = 0;
  // 18: the browsers call it with 3 when they first list the children of a library or folder.
  virtual HRESULT QueueControl(LONG request) = 0;
  // 19
  virtual HRESULT UpdateOfflineStatusCache(LONG openingMode, LONG closingMode) = 0;
  // 20: refreshes the status of the block's records (a pair of record list and key table) on the calling
  // thread; the client owns the block afterwards.
  virtual HRESULT ProcessQueue(void* block) = 0;
  // 21, 22: the percentage of the running queue drain.
  virtual HRESULT SetProgress(SHORT progress) = 0;
  virtual HRESULT GetProgress(SHORT* progress) = 0;
  // 23, 24
  virtual HRESULT SetRefreshThread(HANDLE thread) = 0;
  virtual HRESULT GetRefreshThread(HANDLE* thread) = 0;
  // 25: the profile's "sccmultithread".
  virtual HRESULT IsMultiThreaded(LONG* multithreaded) = 0;
  // 26; 27: the name with its folder as spelled on disk (buffer of 300 characters).
  virtual HRESULT IsCaseSensitive(LONG* sensitive) = 0;
  virtual HRESULT GetCaseSensitiveFileName(LPCWSTR name, LPWSTR buffer) = 0;
  // 28
  virtual HRESULT RefreshEntryListStatus(ShrList* entries, LONG mode) = 0;
  // 29: whether several users may check out one entry; 30: whether check outs take no lock.
  virtual HRESULT IsMultiCheckout(LONG* multiple) = 0;
  virtual HRESULT IsCheckoutNoLock(LONG* noLock) = 0;
  // 31
  virtual HRESULT QueryStatus(LPCWSTR path, LONG* status, LPWSTR version, LONG maximumAge) = 0;
  // 32
  virtual HRESULT GetIdeWindow(HWND* window) = 0;
  // 33, 34: a value kept for callers; the browsers read it as the pending flag.
  virtual HRESULT GetTag(LONG* value) = 0;
  virtual HRESULT SetTag(LONG value) = 0;
  // 35: destroys the object; flags 1 also frees its block.
  virtual void DeletingDestructor(UINT flags) = 0;
};

// Results: 0 success, 1 the user cancelled in the provider, negative on failure. Options are the provider's
// command options, passed through.
struct IQX_SourceControlOperations : IUnknown {
  // 3 to 8
  virtual HRESULT Get(LONG count, LPCWSTR* paths, void* options) = 0;
  virtual HRESULT Checkout(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options) = 0;
  virtual HRESULT Checkin(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options) = 0;
  virtual HRESULT Uncheckout(LONG count, LPCWSTR* paths, void* options) = 0;
  virtual HRESULT Add(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options, LONG* fileFlags) = 0;
  virtual HRESULT Remove(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options) = 0;
  // 9: 0 the file matches its archive, 1 it differs (mode 1 quick, 0 with the provider's report).
  virtual HRESULT Diff(LPCWSTR path, LONG deleteAfter, LONG mode) = 0;
  // 10: compares a library entry with its file under source control by the strategy in the flags; the
  // status gets 0x20 when they differ and 0x4000 when no comparison was made.
  virtual HRESULT DiffEntries(LPCWSTR exportPath, LPCWSTR libraryPath, LPCWSTR exportName, LONG flags,
                              LONG* status, LPCWSTR version) = 0;
  // 11, 12: the low 16 bits of the result carry the provider's answer (4: it changed the local file).
  virtual HRESULT History(LONG count, LPCWSTR* paths, void* options) = 0;
  virtual HRESULT Properties(LPCWSTR path) = 0;
  // 13: one status word per file; versions and sccVersions, each optional, hold optional buffers of 260
  // characters for the cached and the provider's version texts.
  virtual HRESULT RefreshStatus(LONG count, LPCWSTR* paths, LONG mode, LONG* statuses, LPWSTR* versions,
                                LPWSTR* sccVersions) = 0;
  // 14: refreshes the status of count files (workspace, target or entry source files; for entries also
  // their libraries and object names, each array optional) with the mode and difference mode; one status
  // word per file, and one version text per file into the optional array of optional 260-character buffers.
  virtual HRESULT RefreshStatusList(LONG count, LPCWSTR* paths, LPCWSTR* libraryPaths, LPCWSTR* objectNames,
                                    LONG mode, LONG diffMode, LONG* statuses, LPWSTR* versions) = 0;
  // 15: one status word per file; negative when the provider call fails.
  virtual HRESULT QueryInfo(LONG count, LPCWSTR* paths, LONG* statuses) = 0;
  // 16 to 19: whether the provider has the extended status query, check out, check in and undo.
  virtual HRESULT IsQueryInfoExSupported(LONG* available) = 0;
  virtual HRESULT IsCheckoutExSupported(LONG* available) = 0;
  virtual HRESULT IsCheckinExSupported(LONG* available) = 0;
  virtual HRESULT IsUncheckoutExSupported(LONG* available) = 0;
  // 20 to 23: as QueryInfo, Checkin, Checkout and Uncheckout; version texts go into the record.
  virtual HRESULT QueryInfoEx(LONG count, LPCWSTR* paths, LONG* statuses, QueryInfoExCallbackRecord* request) = 0;
  virtual HRESULT CheckinEx(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options,
                            QueryInfoExCallbackRecord* request) = 0;
  virtual HRESULT CheckoutEx(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options,
                             QueryInfoExCallbackRecord* request) = 0;
  virtual HRESULT UncheckoutEx(LONG count, LPCWSTR* paths, void* options, QueryInfoExCallbackRecord* request) = 0;
  // 24: the provider's own tool.
  virtual HRESULT RunScc() = 0;
  // 25: sets 0x20 in the status when the entry's text and the file differ.
  virtual HRESULT CompareEntryWithFile(LPCWSTR libraryPath, LPCWSTR entryName, LPCWSTR filePath, LONG* status) = 0;
  // 26, 27: multibyte copies of the names in the client's pool, and their release.
  virtual HRESULT BuildFileArray(LONG count, LPCWSTR* names, char*** out) = 0;
  virtual HRESULT FreeFileArray(LONG count, char** array) = 0;
};

// A file's entry in the client's status cache: status word, version text, stale flag and the time of the last
// status change.
struct IQX_RefreshStatusCacheNode : IUnknown {
  // 3: the time stamp object, referenced for the caller; E_FAIL without one.
  virtual HRESULT GetTimeStamp(IUnknown** stamp) = 0;
  // 4: the status and, into a buffer of 260 characters or null, the version (empty when there is none).
  virtual HRESULT GetNodeStatus(LONG* status, LPWSTR version) = 0;
  // 5: a negative status fails; otherwise stored, the node current again and stamped now.
  virtual HRESULT SetNodeStatus(LONG status) = 0;
  // 6: as 5, then the version replaced by a copy of the text (null: none).
  virtual HRESULT SetNodeStatusAndVersion(LONG status, LPCWSTR version) = 0;
  // 7, 8
  virtual HRESULT MarkStale() = 0;
  virtual HRESULT IsStale(LONG* stale) = 0;
};

// The read-only flag and the attributes of a source: a disk file, or (not supported) a library entry.
struct IQX_SourceControlIOObject : IUnknown {
  virtual HRESULT IsReadOnly(LPCWSTR name, LONG reserved, LONG* readOnly) = 0;
  virtual HRESULT SetReadOnly(LPCWSTR name, LONG reserved, LONG readOnly) = 0;
  virtual HRESULT GetAttributes(LPCWSTR name, LONG reserved, DWORD* attributes) = 0;
  virtual HRESULT SetAttributes(LPCWSTR name, LONG reserved, DWORD attributes) = 0;
};

// The library entries of one library in an add or remove: their records and items, and the library's map,
// opened once for writing and checked in once.
struct SCC_EntryBatch {
  virtual void SetLibraryPath(LPCWSTR path) = 0;  // the batch keeps a copy
  virtual LPCWSTR LibraryPath() = 0;
  virtual ShrList* RecordList() = 0;  // SccFileRecords, freed with the batch
  virtual ShrList* ItemList() = 0;    // the entries' items, borrowed
  // Gets the library's map from the client once and opens it for writing; nonzero once opened.
  virtual LONG Open() = 0;
  // The full paths of the records, built once and kept by the batch; the number of records.
  virtual LONG GetHandleArray(LPCWSTR** paths) = 0;
  // Adds the item to the open map, or takes it out; E_FAIL when not open.
  virtual HRESULT AddEntries(IUnknown* item, IUnknown* host) = 0;
  virtual HRESULT RemoveEntries(IUnknown* item, IUnknown* host) = 0;
  // Closes an open map, checking a changed map file in.
  virtual void Close() = 0;
  // Closes an open map and frees everything the batch holds, itself too.
  virtual void Destroy() = 0;

 protected:
  ~SCC_EntryBatch() = default;
};

// Command codes of SCC_RunCommandDialog.
inline constexpr LONG kSccCommandGet = 0;
inline constexpr LONG kSccCommandCheckout = 1;
inline constexpr LONG kSccCommandCheckin = 2;
inline constexpr LONG kSccCommandUncheckout = 3;
inline constexpr LONG kSccCommandAdd = 4;
inline constexpr LONG kSccCommandRemove = 5;
inline constexpr LONG kSccCommandRefreshStatus = 12;

// The SCC client of the workspace that the object (IDE object, workspace or service container) leads to,
// referenced for the caller; E_INVALIDARG for a null object, E_FAIL when there is none.
extern "C" __attribute__((weak)) HRESULT QX_GetSourceControl(IUnknown* object, IQX_SourceControl** out);
// The same client's operations; negative and null when there is none.
extern "C" __attribute__((weak)) HRESULT QX_GetSourceControlOperations(IUnknown* object,
                                                                        IQX_SourceControlOperations** out);
// The I/O object over disk files, and the one over library entries; the caller holds the only reference.
extern "C" __attribute__((weak)) HRESULT QX_CreateSourceIOFile(IQX_SourceControlIOObject** out);
extern "C" __attribute__((weak)) HRESULT QX_CreateSourceIOQXL(IUnknown* host, IQX_SourceControlIOObject** out);
// The library's folder of exported sources in the current workspace's working copy, into a buffer of 260
// characters; negative (the buffer untouched) when it has none.
extern "C" __attribute__((weak)) HRESULT QX_SourceControl_GetQXLSrcPath(LPCWSTR libraryPath, LPWSTR buffer);

// The source-control command dialog (8164) for the command code, with the items (of the painter's view) as a
// check list. Nonzero when the user confirmed: the items left checked, the comment and the provider's options
// go out. 0 when cancelled.
extern "C" __attribute__((weak)) LONG SCC_RunCommandDialog(IUnknown* host, SCC_PainterView* view, IEnumObjects* items,
                                                          LONG command, IEnumObjects** checked,
                                                          IStringObject** comment, void** options);
// A new entry batch over the map file (host, pool and client borrowed); null when it cannot be made.
extern "C" __attribute__((weak)) SCC_EntryBatch* SCC_CreateEntryBatch(IUnknown* host, ShrPool* pool,
                                                                     IQX_SourceControl* client, LPCWSTR mapPath);

// Clears the file's read-only attribute and deletes it when the connection allows deleting local files;
// nonzero when it was deleted.
extern "C" __attribute__((weak)) LONG SMS_DeleteFile(SMS_Connection* connection, LPCWSTR path);
// Lets the provider add objects registered in the repository to the painter's import library; 0.
extern "C" __attribute__((weak)) LONG SMS_AddFromScc(SMS_Connection* connection);
// Creates each library of the target's list that does not exist (names relative to the target's folder).
extern "C" __attribute__((weak)) LONG SMS_CreateRefreshedEntry(LPCWSTR targetPath, IEnumObjects* libraries,
                                                              IUnknown* list, ShrPool* pool);
// Splits the library list at ";" into the collection, lower-cased; normalises the application library.
extern "C" __attribute__((weak)) LONG SMS_ParseEntryList(LPCWSTR targetPath, LPCWSTR libraryList,
                                                        IUnknown* collection, LPWSTR applicationLibrary);
// Reads a target file's library list, application library and name; 0 or above, -27 cannot open, -28 bad.
extern "C" __attribute__((weak)) LONG SMS_ReadTargetFile(LPCWSTR targetPath, IStringObject** libraryList,
                                                        LPWSTR applicationLibrary, LPWSTR applicationName,
                                                        ShrList* projects);
// Turns count status words into state letters: "x" not controlled, deleted or unknown, "d" checked out by
// another user, "r" controlled, 0 checked out by the current user. Answers 1.
extern "C" __attribute__((weak)) LONG SMS_StatusToChars(LONG count, const LONG* statuses, WCHAR* letters);
