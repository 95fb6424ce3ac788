// source_control.cpp - the SCC client object: its making and end, its interfaces, its small questions and
// the status text.
#include "scc/source_control.h"

#include <ide_objects.h>
#include <ide_services.h>
#include <win/text.h>

#include <cstring>
#include <string>

#include "framework/utilities/service_query.h"
#include "scc/sms_binding.h"
#include "scc/source_control_exports.h"
#include "scc/source_control_properties.h"

namespace {

// Builds and ends the client object of one workspace, answers its interface queries and small
// questions, and turns a status word into text. QX_CreateSourceControl reads the stored connection
// settings and makes a client, whose constructor prepares the state pair, the status cache, the
// locks and the backup path; Connect opens the provider later. The pair behind m_connection is
// shared with the queue and the connection code, so State reads its state word under m_stateLock.
// The last Release runs the destructor, which has to stop the queue before it frees what the queue
// uses.
constexpr size_t kWorkspaceNameCapacity = 260;

// The IDE context record behind a workspace object: through its service container (the object itself or
// the workspace's host object), or as the record the object answers.
IdeContext* IdeContextOfWorkspace(IUnknown* workspace) {
  if (!workspace) return nullptr;
  InterfacePtr<IQX_ServiceContainer> services;
  // Once a container answers, what IdeContextOf gives is final, even null; the ways below are
  // tried when the object is no container.
  if (SUCCEEDED(workspace->QueryInterface(IID_IQX_ServiceContainer, reinterpret_cast<void**>(services.Out()))) &&
      services)
    return qxlib::IdeContextOf(services.Get());
  InterfacePtr<IQX_Workspace> ideWorkspace;
  InterfacePtr<IUnknown> host;
  if (SUCCEEDED(workspace->QueryInterface(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(ideWorkspace.Out()))) &&
      ideWorkspace && SUCCEEDED(ideWorkspace->GetHostObject(host.Out())) && host &&
      SUCCEEDED(host->QueryInterface(IID_IQX_ServiceContainer, reinterpret_cast<void**>(services.Out()))) && services)
    return qxlib::IdeContextOf(services.Get());
  void* context = nullptr;
  // Here the query's out pointer is taken as the record itself, not as an interface, and goes back
  // as a bare pointer.
  if (SUCCEEDED(workspace->QueryInterface(IID_IQX_IdeContext, &context))) return static_cast<IdeContext*>(context);
  return nullptr;
}

// The workspace's file name, at most 260 characters; empty when it has none.
std::u16string WorkspaceFileName(IUnknown* workspace) {
  InterfacePtr<IQX_Workspace> ideWorkspace;
  InterfacePtr<IStringObject> file;
  LPCWSTR name = nullptr;
  if (!workspace ||
      FAILED(workspace->QueryInterface(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(ideWorkspace.Out()))) ||
      !ideWorkspace || FAILED(ideWorkspace->GetFileObject(file.Out())) || !file || FAILED(file->GetBuffer(&name)) ||
      !name)
    return {};
  // The buffer belongs to the string object, which is let go when this function returns, so the
  // name is copied first.
  std::u16string text(name);
  if (text.size() > kWorkspaceNameCapacity) text.resize(kWorkspaceNameCapacity);
  return text;
}

// Common body of the flag getters: a null out pointer gives E_FAIL and nothing is written.
HRESULT GiveFlag(LONG value, LONG* out) {
  if (!out) return E_FAIL;
  *out = value;
  return S_OK;
}

// Appends the piece, bounded by the buffer's size (the terminator included).
void AppendBounded(LPWSTR buffer, LONG size, size_t& used, std::u16string_view piece) {
  if (size <= 0) return;
  // One place is kept for the terminator, so used never passes size - 1 and the write after the
  // loop stays inside the buffer. A size of 10 takes 9 characters; a size of 1 takes none and
  // gives an empty string.
  const size_t capacity = static_cast<size_t>(size) - 1;
  for (char16_t c : piece) {
    if (used >= capacity) break;
    buffer[used++] = c;
  }
  buffer[used] = u'\0';
}

}  // namespace

CQX_SourceControl::CQX_SourceControl(IUnknown* workspace, LPCWSTR provider, LPCWSTR userId, LPCWSTR project,
                                     LPCWSTR auxProject, LPCWSTR localPath, LPCWSTR credentialText) {
  std::u16string local(text::View(localPath));
  if (!local.empty() && local.back() == u'\\') local.pop_back();
  m_properties = new CQX_SourceControlProperties(workspace, provider, userId, project, auxProject,
                                                 localPath ? local.c_str() : nullptr, credentialText);
  m_ideContext = IdeContextOfWorkspace(workspace);
  m_workspace = workspace;
  if (m_workspace) m_workspace->AddRef();
  m_connection = static_cast<QX_SccConnection*>(ShrAlloc(sizeof(QX_SccConnection)));
  // State 0 with no record is what lets the first Connect through. If the allocation failed,
  // m_connection stays null, and the methods that use the pair test for that.
  if (m_connection) *m_connection = QX_SccConnection{kSccStateNotConnected, nullptr};
  m_statusCache = ShrKeyedCollectionCreate(101, 1);
  MapCache();
  InitializeCriticalSection(&m_stateLock);
  InitializeCriticalSection(&m_queueLock);
  std::u16string backup = WorkspaceFileName(workspace);
  // What follows the last dot is replaced: C:\work\sales.abc gives C:\work\sales.qxc. Without a
  // dot there is no backup path.
  if (size_t dot = backup.rfind(u'.'); dot != std::u16string::npos) {
    backup.replace(dot + 1, std::u16string::npos, u"qxc");
    m_backupPath = ShrHeapStrDup(IdePool(), backup.c_str(), 0);
  }
}

CQX_SourceControl::~CQX_SourceControl() {
  // The queue thread may be inside a drain that uses the state pair and the cache: it ends first.
  DestroyRequestQueue();
  // A disconnect that stopped waiting for a provider call left the connection for the last release.
  if (SMS_Connection* record = ConnectionRecord()) {
    SMS_Disconnect(record);
    m_connection->provider = nullptr;
    ShrHeapFree(IdePool(), record);
  }
  if (m_refreshThread) CloseHandle(m_refreshThread);
  if (m_properties) m_properties->Release();
  ShrFree(m_connection);
  if (m_workspace) m_workspace->Release();
  if (m_statusCache) m_statusCache->Release();
  DestroyMapCache();
  DestroyCaseMap();
  // The locks have to outlive the queue, whose thread uses them; DestroyRequestQueue above has
  // already ended it.
  DeleteCriticalSection(&m_stateLock);
  DeleteCriticalSection(&m_queueLock);
  // The copy goes back to the pool from which the constructor's ShrHeapStrDup took it.
  ShrHeapFree(IdePool(), m_backupPath);
}

HRESULT CQX_SourceControl::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_FAIL;
  *out = nullptr;
  // This request is passed on to the properties object, so the client's own reference count does
  // not change here.
  if (IsEqualIID(riid, IID_IQX_SourceControlProperties))
    return m_properties ? m_properties->QueryInterface(riid, out) : E_NOINTERFACE;
  // Both base interfaces contain IUnknown. Answering it through the same base each time keeps the
  // object's COM identity: equal pointers mean the same client.
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IQX_SourceControl))
    *out = static_cast<IQX_SourceControl*>(this);
  else if (IsEqualIID(riid, IID_IQX_SourceControlOperations))
    *out = static_cast<IQX_SourceControlOperations*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG CQX_SourceControl::AddRef() { return static_cast<ULONG>(++m_references); }

ULONG CQX_SourceControl::Release() {
  // The count is kept in a local, because the object's storage is gone after DeletingDestructor(1)
  // and no member may be read then.
  const LONG left = --m_references;
  if (left == 0) DeletingDestructor(1);
  return static_cast<ULONG>(left);
}

// Bit 0 of flags decides about the storage: 1 destroys and frees, 0 only destroys. Release passes
// 1, so a client has to live in memory that ShrFree can take back.
void CQX_SourceControl::DeletingDestructor(UINT flags) {
  this->~CQX_SourceControl();
  if (flags & 1) ShrFree(this);
}

std::u16string CQX_SourceControl::WorkspaceFile() const { return WorkspaceFileName(m_workspace); }

ShrPool* CQX_SourceControl::IdePool() const { return m_ideContext ? m_ideContext->pool : nullptr; }

// A record is not proof of a finished connection: Connect publishes it before SMS_Connect has
// returned. Ask State() for that.
SMS_Connection* CQX_SourceControl::ConnectionRecord() const { return m_connection ? m_connection->provider : nullptr; }

LONG CQX_SourceControl::State() {
  // The pointer is tested outside the lock, which guards the pair's contents; the pair itself
  // lasts from the constructor to the destructor.
  if (!m_connection) return kSccStateNotConnected;
  EnterCriticalSection(&m_stateLock);
  const LONG state = m_connection->connected;
  LeaveCriticalSection(&m_stateLock);
  return state;
}

// Missing properties or a failed read count as attended, so the user may then be asked.
bool CQX_SourceControl::IsUnattended() const {
  LONG unattended = 0;
  return m_properties && SUCCEEDED(m_properties->GetUnattended(&unattended)) && unattended != 0;
}

LONG CQX_SourceControl::LogLevel() const {
  SMS_Connection* record = ConnectionRecord();
  return record && record->binding ? record->binding->logLevel : 0;
}

// Any state other than 0 counts as connected, so a client working offline (state 2) reports 1 too.
HRESULT CQX_SourceControl::IsConnected(LONG* connected) {
  if (!connected || !m_connection) return E_FAIL;
  *connected = State() != kSccStateNotConnected ? 1 : 0;
  return S_OK;
}

// Hands out the client's own pair, not a copy. The caller must not free it or use it after its
// last reference to the client, and reading it directly bypasses m_stateLock.
HRESULT CQX_SourceControl::GetConnection(QX_SccConnection** connection) {
  if (!connection) return E_FAIL;
  *connection = m_connection;
  return m_connection ? S_OK : E_FAIL;
}

// Writes the number, then the names of the set bits in table order: 3 gives " Status: 3
// (CONTROLLED | CHECKED OUT)". A bit without a table entry shows only in the number. Text that
// does not fit is cut, and the result is still S_OK.
HRESULT CQX_SourceControl::FormatStatusText(LONG status, LPWSTR buffer, LONG size) {
  if (!buffer) return E_FAIL;
  struct BitName {
    LONG bit;
    const char16_t* name;
  };
  static constexpr BitName kNames[] = {
      {0x1, u"CONTROLLED"}, {0x2, u"CHECKED OUT"}, {0x4, u"OUT OTHER"},   {0x8, u"OUT EXCLUSIVE"},
      {0x10, u"OUT MULTIPLE"}, {0x20, u"OUTOFDATE"}, {0x40, u"DELETED"},   {0x80, u"LOCKED"},
      {0x100, u"MERGED"},   {0x200, u"SHARED"},   {0x400, u"PINNED"},     {0x800, u"MODIFIED"},
      {0x1000, u"OUTBYUSER"}, {0x4000, u"DIFF NOT DONE"}};
  size_t used = 0;
  if (size > 0) buffer[0] = u'\0';
  AppendBounded(buffer, size, used, u" Status: ");
  AppendBounded(buffer, size, used, text::Format(u"%ld", status));
  AppendBounded(buffer, size, used, u" (");
  if (status == 0) {
    AppendBounded(buffer, size, used, u"NOT CONTROLLED");
  } else if (status == -1) {
    // In -1 every bit is set, so without this case the loop below would list the whole table.
    AppendBounded(buffer, size, used, u"INVALID");
  } else {
    bool first = true;
    for (const BitName& name : kNames) {
      if (!(status & name.bit)) continue;
      if (!first) AppendBounded(buffer, size, used, u" | ");
      AppendBounded(buffer, size, used, name.name);
      first = false;
    }
  }
  AppendBounded(buffer, size, used, u")");
  return S_OK;
}

HRESULT CQX_SourceControl::SetProgress(SHORT progress) {
  m_progress = progress;
  return S_OK;
}

HRESULT CQX_SourceControl::GetProgress(SHORT* progress) {
  if (!progress) return E_FAIL;
  *progress = m_progress;
  return S_OK;
}

// The client takes the handle over: Disconnect closes it after the queue has ended, or else the
// destructor does.
HRESULT CQX_SourceControl::SetRefreshThread(HANDLE thread) {
  m_refreshThread = thread;
  return S_OK;
}

// Lends the stored handle without duplicating it, so the caller must not close it.
HRESULT CQX_SourceControl::GetRefreshThread(HANDLE* thread) {
  if (!thread) return E_FAIL;
  *thread = m_refreshThread;
  return S_OK;
}

HRESULT CQX_SourceControl::IsMultiThreaded(LONG* multithreaded) { return GiveFlag(m_multithreaded, multithreaded); }

HRESULT CQX_SourceControl::IsCaseSensitive(LONG* sensitive) { return GiveFlag(m_caseSensitive, sensitive); }

HRESULT CQX_SourceControl::IsMultiCheckout(LONG* multiple) { return GiveFlag(m_multiCheckout, multiple); }

HRESULT CQX_SourceControl::IsCheckoutNoLock(LONG* noLock) { return GiveFlag(m_checkoutNoLock, noLock); }

// Without an IDE context the window is set to null and the call fails, so the out value is defined
// either way.
HRESULT CQX_SourceControl::GetIdeWindow(HWND* window) {
  if (!window) return E_FAIL;
  *window = m_ideContext ? m_ideContext->frameWindow : nullptr;
  return m_ideContext ? S_OK : E_FAIL;
}

HRESULT CQX_SourceControl::GetTag(LONG* value) { return GiveFlag(m_tag, value); }

HRESULT CQX_SourceControl::SetTag(LONG value) {
  m_tag = value;
  return S_OK;
}

// Gives the caller a client, or null with an error. A workspace without a stored provider name
// yields E_FAIL, and no client is made.
QX_SCC_EXPORT HRESULT QX_CreateSourceControl(IUnknown* workspace, IQX_SourceControl** out) {
  if (!out) return E_FAIL;
  *out = nullptr;
  IdeContext* context = IdeContextOfWorkspace(workspace);
  ShrPool* pool = context ? context->pool : nullptr;
  std::u16string file = WorkspaceFileName(workspace);
  LPWSTR provider = nullptr, userId = nullptr, project = nullptr, auxProject = nullptr, localPath = nullptr;
  SCC_ReadConnectionSettings(pool, file.empty() ? nullptr : file.c_str(), &provider, &userId, &project, &auxProject,
                             &localPath);
  HRESULT result = E_FAIL;
  if (provider && *provider) {
    auto* client =
        new CQX_SourceControl(workspace, provider, userId, project, auxProject, localPath, nullptr);
    if (!client) {
      result = E_OUTOFMEMORY;
    } else {
      // The new client starts with one reference and the query adds a second. Releasing the first
      // leaves the caller as sole owner, or destroys the client when the query failed.
      result = client->QueryInterface(IID_IQX_SourceControl, reinterpret_cast<void**>(out));
      client->Release();
    }
  }
  // The settings texts are freed on every path, with the same pool that SCC_ReadConnectionSettings
  // was given.
  for (LPWSTR text : {provider, userId, project, auxProject, localPath}) ShrHeapFree(pool, text);
  return result;
}
