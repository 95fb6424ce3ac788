// source_control.h - the SCC client of one workspace: its connection to the provider, its status cache and
// request queue, and its file operations. One object, its bodies in several files (named at each group).
#pragma once

#include <painter_exports.h>
#include <qxshr190.h>
#include <qxsys190/context.h>
#include <win/threads.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

#include "framework/holders/shared_allocation.h"
#include "framework/utilities/source_control_client.h"
#include "scc/status_cache.h"

class CQX_SourceControlProperties;
class RequestQueue;   // scc/request_queue.h
struct SccCaseMap;    // scc/case_map.cpp
class SCC_MapCache;   // scc/map_cache.h

// Messages the client posts to the IDE frame window. Each post holds a reference to the client, which the
// handler releases: 0x45F hands a request queue (second parameter) to the user-interface thread, which
// drains it with QX_LaunchProcessSccQueue; 0x44D (client, number of files refreshed) asks for the status
// images to be redrawn.
inline constexpr UINT kSccMessageProcessQueue = 0x45F;
inline constexpr UINT kSccMessageStatusRefreshed = 0x44D;

// Connection state words (QX_SccConnection::connected).
inline constexpr LONG kSccStateNotConnected = 0;
inline constexpr LONG kSccStateIdle = 1;
inline constexpr LONG kSccStateOffline = 2;
inline constexpr LONG kSccStateRefreshing = 3;
inline constexpr LONG kSccStateRefreshed = 4;

// WriteLocalFile's flags and results.
inline constexpr LONG kSccWriteMayReplace = 0x1;
inline constexpr LONG kSccWriteReportErrors = 0x2;
inline constexpr HRESULT kSccWriteCreated = 1;
inline constexpr HRESULT kSccWriteReplaced = 2;
inline constexpr HRESULT kSccWriteFailed = 4;
inline constexpr HRESULT kSccWriteCannotCreate = static_cast<HRESULT>(0x80000003);
inline constexpr HRESULT kSccWriteCancelled = static_cast<HRESULT>(0x80000004);

// QX_CreateSourceControl (body: scc/source_control.cpp) and QX_LaunchProcessSccQueue (body:
// scc/request_queue.cpp) are declared in painter_exports.h.

class CQX_SourceControl final : public IQX_SourceControl,
                                public IQX_SourceControlOperations,
                                public qxlib::SharedAllocation {
 public:
  // scc/source_control.cpp (c2a). Any text may be null; the local path loses one trailing backslash.
  CQX_SourceControl(IUnknown* workspace, LPCWSTR provider, LPCWSTR userId, LPCWSTR project, LPCWSTR auxProject,
                    LPCWSTR localPath, LPCWSTR credentialText);

  // Both interfaces: scc/source_control.cpp (c2a).
  HRESULT QueryInterface(REFIID riid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // IQX_SourceControl.
  // scc/source_control_connect.cpp (c2a)
  HRESULT Connect() override;
  HRESULT Disconnect() override;
  HRESULT OpenProject(LONG closeFirst, LPCWSTR provider, LPCWSTR userId, LPCWSTR project, LPCWSTR auxProject,
                      LPCWSTR localPath) override;
  // scc/source_control.cpp (c2a)
  HRESULT IsConnected(LONG* connected) override;
  HRESULT GetTargetMap(IUnknown* owner, IStringObject* path, LONG flags, IQX_SourceControlMap** out) override;
  HRESULT GetConnection(QX_SccConnection** connection) override;
  HRESULT FormatStatusText(LONG status, LPWSTR buffer, LONG size) override;
  HRESULT MapLookupForItem(IUnknown* owner, IEnumObjects* items, LONG flags) override;
  HRESULT MapLookup(LONG commit) override;
  HRESULT DiffEntryList(ShrList* entries, IUnknown* target, LONG* flags) override;
  HRESULT SetProgress(SHORT progress) override;
  HRESULT GetProgress(SHORT* progress) override;
  HRESULT SetRefreshThread(HANDLE thread) override;
  HRESULT GetRefreshThread(HANDLE* thread) override;
  HRESULT IsMultiThreaded(LONG* multithreaded) override;
  HRESULT IsCaseSensitive(LONG* sensitive) override;
  HRESULT RefreshEntryListStatus(ShrList* entries, LONG mode) override;
  HRESULT IsMultiCheckout(LONG* multiple) override;
  HRESULT IsCheckoutNoLock(LONG* noLock) override;
  HRESULT GetIdeWindow(HWND* window) override;
  HRESULT GetTag(LONG* value) override;
  HRESULT SetTag(LONG value) override;
  void DeletingDestructor(UINT flags) override;
  // scc/local_file.cpp (c2a)
  HRESULT WriteLocalFile(LPCWSTR path, const void* text, LONG size, LONG flags) override;
  // scc/case_map.cpp (c2a)
  HRESULT GetCaseSensitiveFileName(LPCWSTR name, LPWSTR buffer) override;
  // scc/status_cache.cpp (c2b)
  HRESULT GetStatus(LPCWSTR path, LONG* status, LPWSTR version) override;
  HRESULT GetCachedStatus(LPCWSTR path, LONG* status, LPWSTR version) override;
  HRESULT SetRefreshStatus(LPCWSTR path, LONG status, LPCWSTR version) override;
  HRESULT MarkStatusStale(LPCWSTR path) override;
  HRESULT QueryStatus(LPCWSTR path, LONG* status, LPWSTR version, LONG maximumAge) override;
  HRESULT UpdateOfflineStatusCache(LONG openingMode, LONG closingMode) override;
  // scc/request_queue.cpp (c2b)
  HRESULT QueueControl(LONG request) override;
  HRESULT ProcessQueue(void* block) override;

  // IQX_SourceControlOperations.
  // scc/file_operations.cpp (c2c)
  HRESULT Get(LONG count, LPCWSTR* paths, void* options) override;
  HRESULT Checkout(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options) override;
  HRESULT Checkin(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options) override;
  HRESULT Uncheckout(LONG count, LPCWSTR* paths, void* options) override;
  HRESULT Add(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options, LONG* fileFlags) override;
  HRESULT Remove(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options) override;
  HRESULT BuildFileArray(LONG count, LPCWSTR* names, char*** out) override;
  HRESULT FreeFileArray(LONG count, char** array) override;
  // scc/differences.cpp (Diff to Properties, QueryInfo, RunScc), scc/extended_calls.cpp (the probes and the
  // Ex calls), scc/entry_compare.cpp (CompareEntryWithFile); the status refresh: scc/status_refresh.cpp
  HRESULT Diff(LPCWSTR path, LONG deleteAfter, LONG mode) override;
  HRESULT DiffEntries(LPCWSTR exportPath, LPCWSTR libraryPath, LPCWSTR exportName, LONG flags, LONG* status,
                      LPCWSTR version) override;
  HRESULT History(LONG count, LPCWSTR* paths, void* options) override;
  HRESULT Properties(LPCWSTR path) override;
  HRESULT RefreshStatus(LONG count, LPCWSTR* paths, LONG mode, LONG* statuses, LPWSTR* versions,
                        LPWSTR* sccVersions) override;
  HRESULT RefreshStatusList(LONG count, LPCWSTR* paths, LPCWSTR* libraryPaths, LPCWSTR* objectNames, LONG mode,
                            LONG diffMode, LONG* statuses, LPWSTR* versions) override;
  HRESULT QueryInfo(LONG count, LPCWSTR* paths, LONG* statuses) override;
  HRESULT IsQueryInfoExSupported(LONG* available) override;
  HRESULT IsCheckoutExSupported(LONG* available) override;
  HRESULT IsCheckinExSupported(LONG* available) override;
  HRESULT IsUncheckoutExSupported(LONG* available) override;
  HRESULT QueryInfoEx(LONG count, LPCWSTR* paths, LONG* statuses, QueryInfoExCallbackRecord* request) override;
  HRESULT CheckinEx(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options,
                    QueryInfoExCallbackRecord* request) override;
  HRESULT CheckoutEx(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options,
                     QueryInfoExCallbackRecord* request) override;
  HRESULT UncheckoutEx(LONG count, LPCWSTR* paths, void* options, QueryInfoExCallbackRecord* request) override;
  HRESULT RunScc() override;
  HRESULT CompareEntryWithFile(LPCWSTR libraryPath, LPCWSTR entryName, LPCWSTR filePath, LONG* status) override;

  // For the client's own files (the queue, the operations, the host's handlers); not part of an interface.
  // scc/source_control.cpp (c2a)
  CQX_SourceControlProperties* PropertiesObject() const { return m_properties; }
  IdeContext* Context() const { return m_ideContext; }
  ShrPool* IdePool() const;                  // the IDE context's pool; the shared allocator's when none
  SMS_Connection* ConnectionRecord() const;  // null while not connected
  LONG State();                              // the state word, read under the state lock
  bool StopRequested() const { return m_stopFlag.load() != 0; }
  bool IsUnattended() const;                 // the properties' unattended flag
  // scc/local_file.cpp: replacing a read-only local file asks the user first (not clobbering, not unattended).
  bool ReplaceNeedsQuestion() const;
  LONG LogLevel() const;                     // the level the binding copied at connection; 0 without one
  // scc/extended_calls.cpp: the extended calls' callback format, found at the client's first callback.
  LONG CallbackFormat() const;
  void SetCallbackFormat(LONG format);
  // scc/user_question.cpp: a question the operations ask the user, on the user-interface thread (handed
  // over and awaited from any other); IDCANCEL unasked once the client stops or cancels its questions.
  int AskUser(LPCWSTR text, LPCWSTR caption, UINT style);
  // Answers Cancel to a question another thread awaits now, without asking it.
  void CancelPendingQuestion();
  // scc/connection_reset.cpp (c2a): clears the local data of an earlier provider or project, after asking.
  void ResetForNewConnection();
  // Each library path of each target of the workspace (the library lists split at ";"), in order.
  void ForEachWorkspaceLibrary(const std::function<void(const std::u16string&)>& visit);
  // scc/version_diff.cpp: the versions the workspace's libraries record, into the status cache (each node
  // stale); BatchDiffByVersion compares an entry list's versions with the provider's in batches.
  HRESULT LoadWorkspaceVersions();
  void LoadLibraryVersions(LPCWSTR libraryPath);
  HRESULT BatchDiffByVersion(ShrList* entries, IUnknown* target, LONG* flags);
  // The most files handed to the provider at once: "sccmaxarraysize", 25 when unset or below one.
  LONG MaxArraySize() const;
  // scc/status_cache.cpp (c2b): loads the backup file into the cache (versions when allowed); negative when
  // it could not be read.
  HRESULT RestoreStatusCache(LPCWSTR path, LONG versionsAllowed);
  // scc/status_refresh.cpp: a refresh's span, so that its stores never replace a status a command gave a file
  // after the refresh began.
  unsigned long long BeginStatusRefresh();
  void EndStatusRefresh();
  bool CommandWroteSince(LPCWSTR path, unsigned long long mark);
  HRESULT LookupCachedNode(LPCWSTR path, IQX_RefreshStatusCacheNode** node);  // under the state lock
  // scc/request_queue.cpp (c2b)
  RequestQueue* EnsureRequestQueue();        // made on first use; null when it cannot be made
  RequestQueue* Queue() const { return m_requestQueue; }
  HRESULT DrainQueue();                      // the queue's requests through the provider, batch by batch
  bool TakeIdleState();                      // idle -> refreshing under the state lock; false when not idle
  bool IsQueueThreadRunning() const;         // the queue thread has been started and not yet ended
  // Waits for the queue thread's end and closes its handle; false when it has not ended in that time.
  bool JoinQueueThread(DWORD milliseconds = INFINITE);
  void DestroyRequestQueue();                // frees the queue with its list and key table

 private:
  friend class RequestQueue;

  // scc/source_control.cpp (c2a): runs only from the last Release.
  ~CQX_SourceControl();

  // scc/map_cache.cpp: the map cache, made when missing; null when it cannot be made. Destroying it releases
  // the maps and with them their references to the client.
  SCC_MapCache* MapCache();
  void DestroyMapCache();
  // scc/source_control.cpp (c2a): the workspace's file name; empty when it has none.
  std::u16string WorkspaceFile() const;
  // scc/source_control_connect.cpp (c2a)
  void WriteLogHeader();
  void ApplyDiffStrategyQuirk(LPCWSTR provider);
  void ApplyCaseSensitivityQuirk(LPCWSTR provider);
  void ApplyMultiCheckoutQuirk();
  void ApplyCheckoutNoLockQuirk(LPCWSTR provider);
  void ApplyEventsQuirk();
  void ApplyMultithreadingQuirk(LPCWSTR provider);
  void StoreLastConnection(LPCWSTR provider, LPCWSTR project);
  // Disconnect: the drain and the queue thread end, UI messages dispatched meanwhile; false when they did not
  // within the disconnect's bound (a provider call that does not return).
  bool WaitForQueueEnd();
  // scc/case_map.cpp (c2a)
  void BuildCaseMap(LPCWSTR localPath);
  void DestroyCaseMap();

  // Fields in the order of the client's record.
  std::atomic<LONG> m_stopFlag{0};      // set by Disconnect; the queue thread and the drain stop
  std::atomic<LONG> m_references{1};
  CQX_SourceControlProperties* m_properties = nullptr;
  IdeContext* m_ideContext = nullptr;   // the IDE's record, not counted; null when the workspace gives none
  QX_SccConnection* m_connection = nullptr;  // the state pair: state word and connection record
  IUnknown* m_workspace = nullptr;           // referenced
  IKeyedCollectionObject* m_statusCache = nullptr;  // file name -> IQX_RefreshStatusCacheNode
  SCC_MapCache* m_mapCache = nullptr;  // made again on first use after a disconnection
  RequestQueue* m_requestQueue = nullptr;
  SccCaseMap* m_caseMap = nullptr;
  CRITICAL_SECTION m_stateLock;   // the state word
  CRITICAL_SECTION m_queueLock;   // the request queue's list and key table
  HANDLE m_refreshThread = nullptr;  // the painter's status-refresh thread, closed by Disconnect
  LONG m_eventsSupported = 0;
  LPWSTR m_backupPath = nullptr;     // IDE pool copy; null when the workspace file name has no "."
  std::atomic<SHORT> m_progress{0};
  std::atomic<LONG> m_multithreaded{1};
  LONG m_caseSensitive = 0;
  LONG m_multiCheckout = 0;
  LONG m_checkoutNoLock = 0;
  std::atomic<LONG> m_announceReady{0};
  std::atomic<LONG> m_refreshBusy{0};  // drains under way
  std::atomic<LONG> m_tag{0};
  std::atomic<LONG> m_callbackFormat{1};
  std::atomic<LONG> m_questionSerial{0};      // questions asked so far
  std::atomic<LONG> m_questionsCancelled{0};  // questions up to this serial are answered Cancel
  qxlib::StatusWriteJournal m_statusWrites;    // under m_stateLock
};
