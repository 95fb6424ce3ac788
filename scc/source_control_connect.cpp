// source_control_connect.cpp - the SCC client's connection: connecting online or offline, the provider
// quirks, the log header, opening another project, and disconnecting.
#include <ide_objects.h>
#include <qxdts190.h>
#include <ide_services.h>
#include <qxsys190.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/log/sms_log.h"
#include "framework/holders/interface_ptr.h"
#include "framework/module_instance.h"
#include "framework/utilities/service_query.h"
#include "scc/sms_binding.h"
#include "scc/source_control.h"
#include "scc/source_control_exports.h"
#include "scc/source_control_properties.h"

namespace {

// Opens and ends the client's connection to a source control provider and settles the options that
// depend on that provider. Connect chooses online or offline, publishes a connection record in the
// shared pair, has SMS_Connect fill it, then applies the quirk methods, restores the status cache
// and queues a first refresh. Disconnect raises the stop flag, waits a bounded time for the queue,
// saves the statuses and only then releases the provider. The state word and the record pointer
// are changed under m_stateLock, because the queue can run on a thread of its own. OpenProject
// switches the project on the record already there.
constexpr UINT kDialogConnect = 8178;
constexpr int kConnectOnlineButton = 1000;
constexpr int kConnectOfflineButton = 1001;
constexpr INT_PTR kConnectOnline = 1;
constexpr INT_PTR kConnectOffline = 2;

constexpr UINT kTextLibraryCaption = 30079;
constexpr UINT kTextOverwriteLog = 30419;
constexpr UINT kTextInitializing = 30587;
constexpr UINT kTextTerminated = 30588;
constexpr UINT kTextEstablished = 30592;
constexpr UINT kTextInitFailed = 7015;
constexpr UINT kTextQuitting = 30684;
constexpr UINT kTextQuitSucceeded = 30685;
constexpr UINT kTextQuitAborted = 30686;
constexpr UINT kTextRefreshing = 30783;

constexpr LONG kEventRefresh = 0x70000057;
constexpr DWORD kDrainWaitStepMs = 1000;
// How long Disconnect waits in all for the queue's drain and thread before it leaves them to end on their own.
constexpr DWORD kDisconnectBoundMs = 9000;
constexpr char16_t kTextProviderKeptBusy[] =
    u"Source control was closed without waiting further: the provider is still busy with a call and is released "
    u"when it returns.";
// Six steps of at most 1000 ms make a first stage of about 6 seconds, inside the 9000 ms bound. A
// step ends early when a message arrives, so the stage can be much shorter.
constexpr int kDrainWaitSteps = 6;
constexpr int kMessageCapacity = 512;

constexpr char16_t kLibrarySection[] = u"library";

// Separate bits, so that strategies can be combined: 0x2, 0x4 and 0x8 together are 0xE. The value
// 0 is left free to mean that no strategy was configured.
enum DiffStrategy : LONG {
  kDiffVersionNumber = 0x2,
  kDiffOutOfDateFlag = 0x4,
  kDiffTempVsLocal = 0x8,
  kDiffSccDiff = 0x10,
};

std::u16string LoadText(UINT id) {
  WCHAR buffer[kMessageCapacity] = {};
  // The buffer starts zeroed, so a missing string resource reads as empty text. A longer text is
  // cut to 511 characters and the terminator.
  LoadStringW(qxlib::ModuleInstance(), id, buffer, kMessageCapacity);
  return buffer;
}

// Takes over the caller's reference to the object and releases it on return; the text is copied
// before that. A null object gives empty text.
std::u16string TextOf(IStringObject* object) {
  InterfacePtr<IStringObject> held = InterfacePtr<IStringObject>::Adopt(object);
  LPCWSTR text = nullptr;
  return held && SUCCEEDED(held->GetBuffer(&text)) && text ? std::u16string(text) : std::u16string();
}

// A failed read and an unset property both come back as empty text, so callers cannot tell them
// apart.
template <typename Getter>
std::u16string PropertyText(CQX_SourceControlProperties* properties, Getter getter) {
  IStringObject* object = nullptr;
  if (!properties || FAILED((properties->*getter)(&object))) return {};
  return TextOf(object);
}

// Missing properties or a failed read give 0, which callers take as the flag being off.
LONG PropertyFlag(CQX_SourceControlProperties* properties, HRESULT (CQX_SourceControlProperties::*getter)(LONG*)) {
  LONG value = 0;
  if (!properties || FAILED((properties->*getter)(&value))) return 0;
  return value;
}

// Cancel ends the dialog with the offline answer, so the user has no way here to abandon Connect
// altogether.
INT_PTR CALLBACK ConnectDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CheckRadioButton(dialog, kConnectOnlineButton, kConnectOfflineButton, kConnectOnlineButton);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        EndDialog(dialog, IsDlgButtonChecked(dialog, kConnectOnlineButton) == BST_CHECKED ? kConnectOnline
                                                                                          : kConnectOffline);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, kConnectOffline);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

// Dispatches what reached this thread's queue, then waits a little for more or for the time to pass.
void DispatchWaiting(DWORD milliseconds) {
  MSG message;
  // The messages must be dispatched while waiting: a question from the queue thread is asked on
  // the user-interface thread, and a blocked thread would leave both waiting for each other.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // With no handles given, this returns on new input or when the time is up. It may come back
  // early, so callers test their condition again in a loop.
  MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT);
}

}  // namespace

// Starts a section in the log when logging is on. Without the append flag the old file is deleted,
// unattended at once and otherwise after the user agrees; a No keeps the file and the new section
// is appended.
void CQX_SourceControl::WriteLogHeader() {
  if (PropertyFlag(m_properties, &CQX_SourceControlProperties::GetLogging) != 1) return;
  bool fresh = false;
  if (PropertyFlag(m_properties, &CQX_SourceControlProperties::GetLogAppend) != 1) {
    const std::u16string logFile = PropertyText(m_properties, &CQX_SourceControlProperties::GetLogFile);
    if (IsUnattended()) {
      fresh = true;
    } else {
      const std::u16string question = text::Format(LoadText(kTextOverwriteLog).c_str(), logFile.c_str());
      fresh = MessageBoxW(GetActiveWindow(), question.c_str(), LoadText(kTextLibraryCaption).c_str(),
                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    }
    if (fresh && !logFile.empty()) DtsDeleteFile(logFile.c_str());
  }
  // A fresh file has to begin with the byte order mark U+FEFF; an existing one gets a new line and
  // 50 dashes to set this session apart.
  const std::u16string first = fresh ? std::u16string(u"\xFEFF") : u"\r\n" + std::u16string(50, u'-');
  PL_UtilWriteSmsLog(first.c_str(), 0, 3);
  WCHAR stamp[64] = {};
  PL_UtilFormatDateTime(stamp);
  PL_UtilWriteSmsLog((std::u16string(stamp) + LoadText(kTextInitializing)).c_str(), 1, 0);
}

// Does nothing and returns S_OK unless the state is 0, so a client that is already offline stays
// offline until Disconnect has reset it.
HRESULT CQX_SourceControl::Connect() {
  if (!m_connection || State() != kSccStateNotConnected) return S_OK;
  const bool unattended = IsUnattended();
  bool offline = false;
  if (!unattended) {
    // Only the explicit online answer connects. Cancel and a dialog that could not be shown both
    // give another value and mean offline.
    if (PropertyFlag(m_properties, &CQX_SourceControlProperties::GetOffline))
      offline = DialogBoxParamW(qxlib::ModuleInstance(), MAKEINTRESOURCEW(kDialogConnect), GetActiveWindow(),
                                ConnectDialogProc, 0) != kConnectOnline;
  } else {
    offline = PropertyFlag(m_properties, &CQX_SourceControlProperties::GetUnattendedOffline) == 1;
  }
  const std::u16string provider = PropertyText(m_properties, &CQX_SourceControlProperties::GetProvider);
  const std::u16string userId = PropertyText(m_properties, &CQX_SourceControlProperties::GetUserId);
  const std::u16string project = PropertyText(m_properties, &CQX_SourceControlProperties::GetProject);
  const std::u16string auxProject = PropertyText(m_properties, &CQX_SourceControlProperties::GetAuxProject);
  const std::u16string localPath = PropertyText(m_properties, &CQX_SourceControlProperties::GetLocalRoot);

  if (offline) {
    // Offline sets the state word alone: no record is made, so ConnectionRecord() stays null while
    // IsConnected reports 1.
    EnterCriticalSection(&m_stateLock);
    m_connection->connected = kSccStateOffline;
    LeaveCriticalSection(&m_stateLock);
    WriteLogHeader();
    // An unattended offline session ends here without loading the status backup. An attended one
    // loads it, and the result of that loading becomes the result of Connect.
    if (unattended) {
      PL_UtilWriteSmsLog((u"\tLocal Project Path: " + localPath + u"\r\n\tScc Connect Offline Successful.").c_str(),
                         0, 3);
      return S_OK;
    }
    PL_UtilWriteSmsLog(nullptr, 4, 0);
    HRESULT restored = RestoreStatusCache(m_backupPath, 1);
    PL_UtilWriteSmsLog(nullptr, 4, 2);
    return restored;
  }

  WriteLogHeader();
  // Local data of an earlier provider or project has to go before the new connection begins to
  // fill it again.
  if (PropertyFlag(m_properties, &CQX_SourceControlProperties::GetConnectionChanged)) ResetForNewConnection();

  auto* record = static_cast<SMS_Connection*>(ShrHeapAlloc(IdePool(), sizeof(SMS_Connection), 0));
  // Nothing has been published yet, so the state is still 0 and a later Connect can try again.
  if (!record) return E_OUTOFMEMORY;
  *record = SMS_Connection{};
  record->ideContext = m_ideContext;
  record->pool = IdePool();
  // The record is this client's while it connects, so that the binding knows it as the workspace's own.
  EnterCriticalSection(&m_stateLock);
  m_connection->provider = record;
  LeaveCriticalSection(&m_stateLock);
  // A negative result is a failure. On success the record's binding is what the code below and the
  // quirk methods read.
  const LONG result =
      SMS_Connect(record, provider.c_str(), userId.c_str(), project.c_str(), auxProject.c_str(), localPath.c_str(), 1,
                  PropertyFlag(m_properties, &CQX_SourceControlProperties::GetDelGenFiles));
  if (result < 0) {
    // The record is withdrawn from the pair before it is closed and freed, so that
    // ConnectionRecord() does not hand out a dying pointer. The state becomes offline, not 0: the
    // caller gets the error, yet the client goes on with cached statuses.
    EnterCriticalSection(&m_stateLock);
    m_connection->provider = nullptr;
    m_connection->connected = kSccStateOffline;
    LeaveCriticalSection(&m_stateLock);
    SMS_Disconnect(record);
    ShrHeapFree(IdePool(), record);
    if (!unattended) {
      RestoreStatusCache(m_backupPath, 1);
      PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 1, kTextInitFailed, provider.c_str());
    }
    PL_UtilWriteSmsLog(nullptr, 1, 2);
    return result;
  }

  SMS_Binding* binding = record->binding;
  std::u16string block = u"\tScc Provider: " + std::u16string(binding ? binding->providerName : u"");
  if (binding && binding->logLevel > 1) block += text::Format(u"   Capabilities: %ld", binding->capabilities);
  block += u"\r\n\tUserID: " + userId + u"\r\n\tProject Path: " + project + u"\r\n\tAux Project Path: " + auxProject +
           u"\r\n\tLocal Project Path: " + localPath + u"\r\n";
  PL_UtilWriteSmsLog(block.c_str(), 0, 3);

  // The state must be idle before QueueControl below, since TakeIdleState can begin a refresh only
  // from idle. The quirk methods follow because they look the binding up through the published
  // record.
  EnterCriticalSection(&m_stateLock);
  m_connection->connected = kSccStateIdle;
  LeaveCriticalSection(&m_stateLock);
  ApplyDiffStrategyQuirk(provider.c_str());
  ApplyCaseSensitivityQuirk(provider.c_str());
  ApplyMultiCheckoutQuirk();
  ApplyCheckoutNoLockQuirk(provider.c_str());
  ApplyEventsQuirk();

  LONG extended = 0;
  if (FAILED(IsQueryInfoExSupported(&extended))) extended = 0;
  // Versions from the backup are admitted only when the provider has the extended query.
  RestoreStatusCache(m_backupPath, extended ? 1 : 0);
  // With the extended query the refresh compares versions: the libraries' recorded ones go into the cache.
  if (extended) LoadWorkspaceVersions();

  bool refreshStarted = false;
  if (!unattended) {
    ApplyMultithreadingQuirk(provider.c_str());
    PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 1, kTextEstablished);
    PL_UtilLogMessageId(qxlib::ModuleInstance(), 4, 1, kTextRefreshing);
    // Raised before the request is queued, since a queue thread may already be working when
    // QueueControl returns.
    m_announceReady = 1;
    QueueControl(0);
    refreshStarted = true;
  } else {
    // An unattended client works on one thread and queues no refresh here.
    m_multithreaded = 0;
  }

  // Connect still succeeds when no project is open, but the pair of provider and project is then
  // not remembered as the last connection.
  if (!SMS_IsProjectOpen(record)) {
    PL_UtilWriteSmsLog(nullptr, 0, 2);
  } else {
    // The attended branch has already logged this message, so it is written here only when no
    // refresh was queued.
    if (!refreshStarted) PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 2, kTextEstablished);
    StoreLastConnection(provider.c_str(), project.c_str());
  }
  return S_OK;
}

// Remembers the pair in the workspace's settings under SourceControl. If the workspace or the key
// cannot be opened it gives up silently, so a connection does not fail over it.
void CQX_SourceControl::StoreLastConnection(LPCWSTR provider, LPCWSTR project) {
  InterfacePtr<IUnknown> workspace = InterfacePtr<IUnknown>::Adopt(SysGetWorkspace(nullptr));
  InterfacePtr<IQX_WorkspaceSettings> store;
  InterfacePtr<IQX_WorkspaceSettingsKey> key;
  if (!workspace || FAILED(SysOpenWorkspaceSettings(nullptr, workspace.Get(), KEY_WRITE, store.Out())) || !store ||
      FAILED(store->OpenKey(u"SourceControl", KEY_SET_VALUE, key.Out())) || !key)
    return;
  key->SetText(u"LastProvider", provider);
  key->SetText(u"LastProject", project);
}

// A nonzero profile setting is used as it stands. With 0 the strategy is derived: a provider of
// the first group that has the extended query gets 0x2 | 0x4 | 0x8 = 0xE, logged as
// "Diff_Strategy: VersionNumber | OutofdateFlag | TempVsLocalPP".
void CQX_SourceControl::ApplyDiffStrategyQuirk(LPCWSTR provider) {
  SMS_Connection* record = ConnectionRecord();
  SMS_Binding* binding = record ? record->binding : nullptr;
  LONG strategy = SysReadProfileInt(m_ideContext, kLibrarySection, u"sccdiffstrategy", 0);
  if (strategy == 0) {
    LONG extended = 0;
    if (SUCCEEDED(IsQueryInfoExSupported(&extended)) && extended) strategy |= kDiffVersionNumber;
    const std::u16string_view name = text::View(provider);
    // One provider is matched by its exact name, the other by its first nine letters in any case,
    // so longer names match too. For these the provider's own diff function is not considered, as
    // that test is in the else branch.
    if (name == u"Perforce SCM" || (name.size() >= 9 && text::EqualNoCase(name.substr(0, 9), u"clearcase")))
      strategy |= kDiffOutOfDateFlag | kDiffTempVsLocal;
    else if (name == u"DU Dovezi" || (binding && binding->functions[kSccDiff]))
      strategy |= kDiffSccDiff;
  }
  if (m_properties) m_properties->SetDiffStrategy(strategy);
  // The strategy is already stored at this point; a log level of 0 only leaves out the line.
  if (!binding || binding->logLevel == 0) return;
  static constexpr struct {
    LONG bit;
    const char16_t* name;
  } kNames[] = {{kDiffVersionNumber, u"VersionNumber"},
                {kDiffOutOfDateFlag, u"OutofdateFlag"},
                {kDiffTempVsLocal, u"TempVsLocalPP"},
                {kDiffSccDiff, u"SccDiff"}};
  std::u16string line = u"Diff_Strategy: ";
  bool first = true;
  for (const auto& name : kNames) {
    if (!(strategy & name.bit)) continue;
    if (!first) line += u" | ";
    line += name.name;
    first = false;
  }
  PL_UtilWriteSmsLog(line.c_str(), 2, 3);
}

void CQX_SourceControl::ApplyCaseSensitivityQuirk(LPCWSTR provider) {
  LONG sensitive = text::View(provider) == u"CM Synergy" ? 1 : 0;
  // The default 9 is neither 0 nor 1, so an absent setting leaves the choice made from the
  // provider's name.
  const LONG setting = SysReadProfileInt(m_ideContext, kLibrarySection, u"scccasesensitive", 9);
  if (setting == 0 || setting == 1) sensitive = setting;
  m_caseSensitive = sensitive;
  // The map is built once per connection. Disconnect destroys it, so the next Connect builds it
  // again for the local path of that time.
  if (sensitive == 1 && !m_caseMap)
    BuildCaseMap(PropertyText(m_properties, &CQX_SourceControlProperties::GetLocalRoot).c_str());
}

// A setting of 0 or 1 wins. Otherwise the provider is asked, and one without the function counts
// as not supporting multiple check-outs.
void CQX_SourceControl::ApplyMultiCheckoutQuirk() {
  const LONG setting = SysReadProfileInt(m_ideContext, kLibrarySection, u"sccmulticheckout", -1);
  if (setting == 0 || setting == 1) {
    m_multiCheckout = setting;
    return;
  }
  m_multiCheckout = 0;
  SMS_Connection* record = ConnectionRecord();
  SMS_Binding* binding = record ? record->binding : nullptr;
  auto enabled = qxlib::SmsProviderFunction<decltype(&SccIsMultiCheckoutEnabled)>(binding, kSccIsMultiCheckoutEnabled);
  if (!enabled) return;
  BOOL multiple = FALSE;
  // The call needs the provider's own context from the binding, so this can run only after
  // SMS_Connect.
  enabled(binding->providerContext, &multiple);
  m_multiCheckout = multiple ? 1 : 0;
}

void CQX_SourceControl::ApplyCheckoutNoLockQuirk(LPCWSTR provider) {
  const LONG setting = SysReadProfileInt(m_ideContext, kLibrarySection, u"scccheckoutnolock", -1);
  // The conditions nest to the right: a setting of 0 or 1 is taken, any other value leaves it to
  // the provider name, which gives 1 on a match and else 0.
  m_checkoutNoLock = setting == 0 || setting == 1 ? setting : text::View(provider) == u"MKS Source Integrity" ? 1 : 0;
}

void CQX_SourceControl::ApplyEventsQuirk() {
  SMS_Connection* record = ConnectionRecord();
  SMS_Binding* binding = record ? record->binding : nullptr;
  // Both are required: the capability bit, and the function really present in the binding's table.
  m_eventsSupported = binding && (binding->capabilities & 0x100) && binding->functions[kSccGetEvents] ? 1 : 0;
}

void CQX_SourceControl::ApplyMultithreadingQuirk(LPCWSTR provider) {
  const LONG setting = SysReadProfileInt(m_ideContext, kLibrarySection, u"sccmultithread", 2);
  const char16_t* said = u"defaulting to TRUE";
  // The provider name outranks the setting: this provider stays single-threaded even with a
  // setting of 1. For others, only 0 turns threads off, and the default 2 turns them on.
  if (text::View(provider) == u"Perforce SCM" || setting == 0) {
    m_multithreaded = 0;
    said = u"set to FALSE";
  } else {
    m_multithreaded = 1;
    if (setting == 1) said = u"set to TRUE";
  }
  PL_UtilWriteSmsLog((u"Scc multi-threading " + std::u16string(said)).c_str(), 0, 3);
}

// Switches the connected record to another project and returns S_OK whether or not the opening
// worked. Without a binding no project is closed or opened, but the local data is reset, the cache
// emptied and the refresh event published.
HRESULT CQX_SourceControl::OpenProject(LONG closeFirst, LPCWSTR provider, LPCWSTR userId, LPCWSTR project,
                                       LPCWSTR auxProject, LPCWSTR localPath) {
  SMS_Connection* record = ConnectionRecord();
  SMS_Binding* binding = record ? record->binding : nullptr;
  HWND owner = m_ideContext ? m_ideContext->frameWindow : nullptr;
  if (closeFirst && binding) SMS_CloseProject(record, binding->settings, owner);
  ResetForNewConnection();
  if (binding && binding->settings) {
    SMS_ConnectionSettings* settings = binding->settings;
    // The order matters: the strings go into the settings first, because SMS_OpenProject works
    // from those settings. If copying fails, no opening is tried.
    if (SMS_CopyConnectionStrings(record, settings, provider, userId, project, auxProject, localPath) &&
        SMS_OpenProject(record, settings, owner, 0) == SCC_OK) {
      // The names are stored from the settings, not from the arguments, and only after a
      // successful opening, so a failed attempt does not overwrite the remembered connection.
      StoreLastConnection(settings->providerName, settings->projectName);
      SCC_StoreConnectionSettings(nullptr, settings->providerName, settings->userId, settings->projectName,
                                  settings->auxProjectPath, settings->localProjectPath);
    }
  }
  // The cached statuses were those of the project used before and would mislead for the new one.
  if (m_statusCache) m_statusCache->RemoveAll();
  if (auto events = qxlib::QueryServiceAs<IQX_Publisher>(m_ideContext ? m_ideContext->serviceProvider : nullptr,
                                                         IID_IQX_IdeEventSource))
    events->Publish(nullptr, kEventRefresh, 0, nullptr);
  return S_OK;
}

// Returns true once no drain is under way and the queue thread is joined, and false when the time
// ran out. The caller must have raised the stop flag first, or the drain would have no reason to
// end.
bool CQX_SourceControl::WaitForQueueEnd() {
  const DWORD started = GetTickCount();
  const auto left = [started] {
    // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 it
    // gives 0x200, or 512 ms.
    const DWORD spent = GetTickCount() - started;
    // The comparison keeps the unsigned difference from going below zero: after 9500 ms the answer
    // is 0, not a huge wait.
    return spent < kDisconnectBoundMs ? kDisconnectBoundMs - spent : 0;
  };
  if (m_multithreaded && m_refreshBusy > 0) {
    PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 0, kTextQuitting);
    int steps = 0;
    while (m_refreshBusy > 0 && steps < kDrainWaitSteps) {
      DispatchWaiting(kDrainWaitStepMs);
      ++steps;
    }
    const bool ended = m_refreshBusy == 0;
    // This reports the first stage only. After the aborted message the loop below still waits for
    // what is left of the 9000 ms.
    PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 1, ended ? kTextQuitSucceeded : kTextQuitAborted);
    // The drain stops between batches once the stop flag is up: the provider and the queue go only after it,
    // unless a provider call keeps it past the bound.
    while (m_refreshBusy > 0 && left() > 0) DispatchWaiting(10);
    if (m_refreshBusy > 0) return false;
  }
  while (IsQueueThreadRunning() && left() > 0) DispatchWaiting(10);
  // The call is needed even when the loop saw the thread end, because joining is what closes the
  // thread's handle.
  return JoinQueueThread(left());
}

// Ends the connection in a fixed order: stop flag, pending question, queue, backup of the
// statuses, maps, provider, caches. Each step relies on what the later ones take away.
HRESULT CQX_SourceControl::Disconnect() {
  if (!m_connection) return S_OK;
  EnterCriticalSection(&m_stateLock);
  m_stopFlag = 1;
  // Offline there is no provider to close, so the state goes straight to 0 and the early return
  // below covers it along with a client that was never connected.
  if (m_connection->connected == kSccStateOffline) m_connection->connected = kSccStateNotConnected;
  const LONG state = m_connection->connected;
  LeaveCriticalSection(&m_stateLock);
  if (state == kSccStateNotConnected) {
    DestroyMapCache();
    return S_OK;
  }
  // A drain waiting for the user's answer ends with Cancel instead of keeping the disconnect waiting.
  CancelPendingQuestion();

  // Has to be noted before the wait, which brings m_refreshBusy down to 0; the backup and the log
  // line below depend on it.
  const bool waited = m_multithreaded && state != kSccStateIdle && m_refreshBusy > 0;
  if (!WaitForQueueEnd()) {
    // A provider call that does not return keeps the connection: the provider stays loaded and the client
    // alive (the drain holds it) until the call is back, and the last release closes them.
    PL_UtilWriteSmsLog(kTextProviderKeptBusy, 1, 1);
    // The statuses known so far are saved all the same: the drain stores nothing more once the stop flag is
    // up, and the backup is written under the cache's lock.
    if (!IsUnattended()) UpdateOfflineStatusCache(1, 1);
    // Only the state word is reset. The provider pointer stays in the pair, since the destructor
    // finds the record through it.
    EnterCriticalSection(&m_stateLock);
    m_connection->connected = kSccStateNotConnected;
    LeaveCriticalSection(&m_stateLock);
    return S_OK;
  }
  if (m_multithreaded && m_refreshThread) {
    CloseHandle(m_refreshThread);
    // Cleared so that the destructor does not close the same handle a second time.
    m_refreshThread = nullptr;
  }
  const bool interactive = !IsUnattended();
  // The backup is written from the status cache, so it must come before the RemoveAll below.
  if (interactive) UpdateOfflineStatusCache(waited ? 1 : 0, 1);
  // Maps still open for writing undo their check-outs while the provider is there to do it.
  DestroyMapCache();
  if (SMS_Connection* record = ConnectionRecord()) {
    WCHAR stamp[64] = {};
    PL_UtilFormatDateTime(stamp);
    const std::u16string line = std::u16string(stamp) + LoadText(kTextTerminated);
    PL_UtilWriteSmsLog(line.c_str(), 1, waited || (interactive && m_backupPath) ? 1 : 0);
    SMS_Disconnect(record);
    PL_UtilWriteSmsLog(nullptr, 4, 2);
    // The pointer is cleared before the record is freed, so that no reader of the pair finds
    // released memory. The queue has ended by now and cannot be using it.
    EnterCriticalSection(&m_stateLock);
    m_connection->provider = nullptr;
    LeaveCriticalSection(&m_stateLock);
    ShrHeapFree(IdePool(), record);
  }
  EnterCriticalSection(&m_stateLock);
  m_connection->connected = kSccStateNotConnected;
  LeaveCriticalSection(&m_stateLock);
  if (m_statusCache) m_statusCache->RemoveAll();
  // The queue can be freed here because WaitForQueueEnd has joined its thread. EnsureRequestQueue
  // makes a new one when it is next needed.
  DestroyRequestQueue();
  DestroyCaseMap();
  return S_OK;
}
