// scc_scripted_client.h - an SCC client over real files for the source-control commands' tests: a folder
// plays the provider's server, keeping each controlled file's versions and check-outs; Get, Checkout,
// Checkin and Uncheckout copy files between it and the local paths and set read-only attributes as a
// provider does. Cancels (1) and failures are scripted per call, per file or per status. Bind it with
// BindScriptedScc: the host's workspaces then hand it out (slot 22), where QX_GetSourceControl looks.
#pragma once

#include <windows.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "fakes/counted.h"
#include "fakes/scc_interface_defaults.h"
#include "framework/holders/interface_ptr.h"

namespace fakes {

// One call of an operation, as the provider saw it.
struct SccProviderCall {
  std::string operation;  // "Add", "Checkin", "QueryInfoEx", "UpdateItemMaps", "CloseAllMaps", ...
  std::vector<std::u16string> paths;
  std::u16string comment;  // "<null>" when none was given
  LONG optionWord = 0;     // the word the options pointed to; 0 without options
  LONG flags = 0;          // map updates' flags, CloseAllMaps' commit, Add's first file flag
};

class ScriptedSccClient final : public Counted<SccClientDefaults, SccPropertiesDefaults> {
 public:
  // serverFolder: a Windows path, made when missing.
  explicit ScriptedSccClient(std::u16string serverFolder);

  // --- what the test sets ---
  std::u16string providerName = u"Scripted SCC";
  LONG connectionState = 1;     // the state pair's first word
  bool hasConnection = true;    // whether GetConnection gives the pair
  LONG deleteAllowed = 1;       // the connection's "DelGenFiles"
  LONG multiCheckout = 0, checkoutNoLock = 0, multiThreaded = 0;
  LONG queryInfoExSupported = 0, checkoutExSupported = 0, checkinExSupported = 0, uncheckoutExSupported = 0;
  LONG diffStrategy = 0;
  // The next call of the operation answers the result and does nothing else (1: the user cancelled).
  void Script(const std::string& operation, HRESULT result);
  // The provider fails the file in every later operation that changes it; the call answers E_FAIL.
  void FailFile(const std::u16string& path);
  // Puts an existing local file under control as version 1 (read-only), as if added earlier.
  void Control(const std::u16string& path);
  // Status bits added to the file's status (0x4 out by another user, 0x80 locked, 0x400 pinned, ...).
  void AddStatusBits(const std::u16string& path, LONG bits);
  // The status every query answers for the file, whatever the server holds (-1: unknown to the provider).
  void OverrideStatus(const std::u16string& path, LONG status);
  // Runs inside ProcessQueue before the records are refreshed (on the caller's thread).
  std::function<void()> onProcessQueue;
  // What GetProgress answers.
  std::atomic<SHORT> queued{0};

  // --- what the test reads ---
  LONG StatusOf(const std::u16string& path);
  std::u16string VersionOf(const std::u16string& path);  // empty when not controlled
  std::vector<SccProviderCall> Calls();
  std::vector<std::string> Operations();  // the operation names of Calls(), in order
  struct CacheUpdate {
    std::u16string path;
    LONG status = 0;
    std::u16string version;  // "<null>" when none
    bool operator==(const CacheUpdate&) const = default;
  };
  std::vector<CacheUpdate> CacheUpdates();
  HANDLE refreshThread = nullptr;
  SMS_Connection& ConnectionRecord() { return m_record; }

  // IUnknown
  HRESULT QueryInterface(REFIID riid, void** out) override;
  // IQX_SourceControl
  HRESULT IsConnected(LONG* connected) override;
  HRESULT GetConnection(QX_SccConnection** out) override;
  HRESULT GetStatus(LPCWSTR path, LONG* status, LPWSTR version) override;
  HRESULT GetCachedStatus(LPCWSTR path, LONG* status, LPWSTR version) override;
  HRESULT SetRefreshStatus(LPCWSTR path, LONG status, LPCWSTR version) override;
  HRESULT MapLookupForItem(IUnknown* owner, IEnumObjects* items, LONG flags) override;
  HRESULT MapLookup(LONG commit) override;
  HRESULT WriteLocalFile(LPCWSTR path, const void* text, LONG size, LONG flags) override;
  HRESULT ProcessQueue(void* block) override;
  HRESULT GetProgress(SHORT* progress) override;
  HRESULT SetRefreshThread(HANDLE thread) override;
  HRESULT GetRefreshThread(HANDLE* thread) override;
  HRESULT IsMultiThreaded(LONG* value) override;
  HRESULT IsMultiCheckout(LONG* value) override;
  HRESULT IsCheckoutNoLock(LONG* value) override;
  HRESULT UpdateOfflineStatusCache(LONG openingMode, LONG closingMode) override;
  HRESULT RunScc() override;
  // IQX_SourceControlOperations
  HRESULT Get(LONG count, LPCWSTR* paths, void* options) override;
  HRESULT Checkout(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options) override;
  HRESULT Checkin(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options) override;
  HRESULT Uncheckout(LONG count, LPCWSTR* paths, void* options) override;
  HRESULT Add(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options, LONG* fileFlags) override;
  HRESULT Remove(LONG count, LPCWSTR* paths, LPCWSTR comment, void* options) override;
  HRESULT DiffEntries(LPCWSTR exportPath, LPCWSTR libraryPath, LPCWSTR exportName, LONG flags, LONG* status,
                      LPCWSTR version) override;
  HRESULT History(LONG count, LPCWSTR* paths, void* options) override;
  HRESULT Properties(LPCWSTR path) override;
  HRESULT RefreshStatus(LONG count, LPCWSTR* paths, LONG mode, LONG* statuses, LPWSTR*, LPWSTR*) override;
  // Refresh Status (l4b): the status-list form; RefreshedEntries gives "<library>|<name>" of each entry file.
  HRESULT RefreshStatusList(LONG count, LPCWSTR* paths, LPCWSTR* libraryPaths, LPCWSTR* objectNames, LONG mode,
                            LONG flag, LONG* statuses, LPWSTR* versions) override;
  std::vector<std::u16string> RefreshedEntries();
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
  // IQX_SourceControlProperties
  HRESULT GetProvider(IStringObject** out) override;
  HRESULT GetDelGenFiles(LONG* value) override;
  HRESULT GetDiffStrategy(LONG* value) override;
  HRESULT GetLogLevel(LONG* level) override;

 private:
  struct ServerFile {
    std::u16string localPath;
    LONG version = 0;  // 0: not controlled
    bool checkedOut = false;
    LONG extraBits = 0;
  };
  using Action = bool (ScriptedSccClient::*)(ServerFile& file);
  HRESULT Run(const std::string& operation, LONG count, LPCWSTR* paths, LPCWSTR comment, void* options,
              LONG flags, Action action, QueryInfoExCallbackRecord* request);
  bool TakeScripted(const std::string& operation, HRESULT* result);
  void Record(const std::string& operation, LONG count, LPCWSTR* paths, LPCWSTR comment, void* options,
              LONG flags);
  ServerFile& FileOf(const std::u16string& path);
  LONG StatusLocked(const std::u16string& path);
  std::u16string ServerCopy(const ServerFile& file, LONG version) const;
  void FillVersions(LONG count, LPCWSTR* paths, QueryInfoExCallbackRecord* request);
  bool DoGet(ServerFile& file);
  bool DoCheckout(ServerFile& file);
  bool DoCheckin(ServerFile& file);
  bool DoUncheckout(ServerFile& file);
  bool DoAdd(ServerFile& file);
  bool DoRemove(ServerFile& file);

  std::recursive_mutex m_lock;
  std::u16string m_server;
  std::map<std::u16string, ServerFile> m_files;  // by lower-cased local path
  std::map<std::u16string, LONG> m_overrides;
  std::map<std::u16string, std::u16string> m_cachedVersions;
  std::vector<std::u16string> m_failing;
  std::map<std::string, std::deque<HRESULT>> m_scripts;
  std::vector<SccProviderCall> m_calls;
  std::vector<CacheUpdate> m_cacheUpdates;
  std::vector<std::u16string> m_refreshedEntries;  // RefreshStatusList's entries (l4b)
  int m_nextId = 1;
  std::map<std::u16string, int> m_ids;
  SMS_Binding m_binding = {};
  SMS_Connection m_record = {};
  QX_SccConnection m_pair = {};
};

// Binds the client to the host's workspaces (null unbinds) and resets the command dialog's answers.
void BindScriptedScc(ScriptedSccClient* client);

// The user's answers to the source-control command dialog 8164, in order. An unanswered dialog fails the
// running test with its caption and counts as cancelled.
struct SccDialogAnswer {
  bool confirm = true;
  std::vector<std::u16string> uncheck;  // items (by "Label") the user unchecks
  std::u16string comment;
  LONG optionWord = 0;  // the provider options the dialog hands out, as one word; 0 gives none

  static SccDialogAnswer Confirm(std::u16string comment = {}) {
    SccDialogAnswer answer;
    answer.comment = std::move(comment);
    return answer;
  }
  static SccDialogAnswer Cancel() {
    SccDialogAnswer answer;
    answer.confirm = false;
    return answer;
  }
};
void AnswerSccDialog(SccDialogAnswer answer);
// The command codes the dialog was shown with, in order.
std::vector<LONG> SccDialogCommands();

// The entry batches made since the last BindScriptedScc, as the test reads them.
struct SccBatchTrace {
  std::u16string mapPath;
  std::u16string libraryPath;
  int openAttempts = 0;
  bool closed = false;
  std::vector<std::u16string> added;    // item labels given to AddEntries
  std::vector<std::u16string> removed;  // ... to RemoveEntries
};
std::vector<SccBatchTrace> SccBatches();
// The map file never opens (every Open of its batches answers 0).
void FailSccMap(const std::u16string& mapPath);

// The connection records SMS_AddFromScc was called with, and the painter records they carried.
std::vector<void*> SccAddFromSccCalls();

// SMS_DeleteFile's calls (path, whether it deleted).
std::vector<std::pair<std::u16string, bool>> SccDeletedFiles();

}  // namespace fakes
