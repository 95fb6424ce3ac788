// request_queue.cpp - the request queue, its thread, and the client's queue control and drain.
#include "scc/request_queue.h"

#include <qxsys190/ide_messages.h>
#include <win/threads.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "entrydialogs/log/sms_log.h"
#include "entrydialogs/records/entry_records.h"
#include "framework/module_instance.h"
#include "scc/source_control.h"
#include "scc/source_control_properties.h"
#include "scc/status_cache.h"

namespace {

constexpr UINT kTextRefreshingStatus = 30783;
constexpr UINT kTextCompletedFinding = 150;
constexpr UINT kTextSourceControlReady = 30784;
constexpr UINT kIdeNotifySourceControl = 0x431;
constexpr LONG kRefreshListMode = 0x25;
constexpr LONG kDefaultBatchSize = 25;
constexpr DWORD kWaitForIdleStep = 20;

std::atomic<DWORD> g_queueWaitStep{1000};

// Status texts reach the user-interface thread behind the log lines written before them, and a thread
// that is not the UI thread never waits for it.
void ShowQueueStatus(IdeContext* context, UINT id) {
  qxlib::RunOnUiThread(context, [id](IdeContext* uiContext) {
    SysShowStatus(uiContext, qxlib::ModuleInstance(), id, 0, nullptr);
  });
}

void LogReady(IdeContext* context) {
  qxlib::RunOnUiThread(context, [](IdeContext*) {
    PL_UtilLogMessageId(qxlib::ModuleInstance(), 4, 2, kTextSourceControlReady);
  });
}

// Frees the list's first `count` records, which a batch has just refreshed: they are still in the cache
// then, where a walk over the whole list after the drain would read thousands back from memory. Without
// memory for the list that carries them, they stay and go with the rest.
void FreeRefreshedRecords(ShrPool* pool, ShrList* list, LONG count) {
  if (!list || !list->first || count <= 0) return;
  ShrList* done = ShrListCreate(list->pool, 0);
  if (!done) return;
  ShrListNode* last = list->first;
  LONG taken = 1;
  for (; taken < count && last->next; ++taken) last = last->next;
  done->first = list->first;
  done->last = last;
  done->count = static_cast<ULONG>(taken);
  list->first = last->next;
  if (!list->first) list->last = nullptr;
  list->count -= static_cast<ULONG>(taken);
  list->cursor = nullptr;
  list->previous = nullptr;
  last->next = nullptr;
  PL_UtilFreeRecordList(pool, done);
}

}  // namespace

RequestQueue::RequestQueue(CQX_SourceControl* owner) : m_owner(owner) {
  m_wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

RequestQueue::~RequestQueue() {
  if (m_thread) CloseHandle(m_thread);
  if (m_wake) CloseHandle(m_wake);
}

void RequestQueue::Release() {
  if (--m_references == 0) delete this;
}

DWORD RequestQueue::WaitStep() { return g_queueWaitStep.load(); }

void RequestQueue::SetWaitStep(DWORD milliseconds) { g_queueWaitStep.store(milliseconds); }

// A request is one block: the record, its list node and its texts, the path lower-cased as it is copied. A
// refresh of thousands of files then takes one block per file rather than four, and the drain reads each
// file's record and path from one place. PL_UtilFreeRecordList frees the block with its record; the node and
// the texts inside it are no blocks of the pool's own, which passes over them.
LONG RequestQueue::Add(LPCWSTR fileName, LPCWSTR second, LPCWSTR first) {
  if (!fileName) return E_FAIL;
  ShrPool* pool = m_owner->IdePool();
  const size_t pathUnits = text::Length(fileName) + 1;
  const size_t secondUnits = second ? text::Length(second) + 1 : 0;
  const size_t firstUnits = first ? text::Length(first) + 1 : 0;
  auto* record = static_cast<SccFileRecord*>(
      ShrHeapAlloc(pool, SccRecordBlockBytes(pathUnits + secondUnits + firstUnits), 0));
  if (!record) return E_OUTOFMEMORY;
  LPWSTR at = SccRecordTexts(record);
  // The key is the lower-case copy: the caller's buffer is its own.
  record->fullPath = at;
  for (size_t i = 0; i < pathUnits; ++i) at[i] = text::ToLower(fileName[i]);
  at += pathUnits;
  if (second) {
    record->libraryPath = std::char_traits<char16_t>::copy(at, second, secondUnits);
    at += secondUnits;
  }
  if (first) record->exportName = std::char_traits<char16_t>::copy(at, first, firstUnits);
  qxlib::SccLockGuard guard(&m_owner->m_queueLock);
  if (!m_requests) m_requests = ShrListCreate(pool, 0);
  if (!m_keys) m_keys = ShrTableCreate(121, nullptr, 0, 0, pool, 0);
  int inserted = m_requests && m_keys ? ShrTableInsert(m_keys, record->fullPath) : -1;
  if (inserted != 1) {
    ShrHeapFree(pool, record);
    return inserted == 2 ? 1 : E_OUTOFMEMORY;
  }
  PL_UtilAppendWithNode(m_requests, record, SccRecordNode(record));
  ++m_count;
  return 0;
}

void RequestQueue::TakeRequests(ShrList** requests, ShrTable** keys) {
  *requests = m_requests;
  *keys = m_keys;
  m_requests = nullptr;
  m_keys = nullptr;
  m_count = 0;
}

void RequestQueue::FreeRequests(ShrPool* pool, ShrList* requests, ShrTable* keys) {
  if (requests) PL_UtilFreeRecordList(pool, requests);
  if (keys) ShrTableDestroy(keys);
}

bool RequestQueue::StartThread() {
  if (m_thread) {
    if (WaitForSingleObject(m_thread, 0) == WAIT_TIMEOUT) return true;  // the running thread hands over all
    CloseHandle(m_thread);
    m_thread = nullptr;
  }
  m_lastCount = 0;
  // The thread holds the client: a drain held up in the provider must find it there when the call returns,
  // also after a disconnect that stopped waiting for it.
  m_owner->AddRef();
  uintptr_t thread = _beginthreadex(nullptr, 0, QueueWorker, this, 0, &m_threadId);
  m_thread = reinterpret_cast<HANDLE>(thread);
  if (!m_thread) m_owner->Release();
  return m_thread != nullptr;
}

void RequestQueue::WaitOneStep() {
  // In short slices: a client that stops (its stop flag set) is not kept waiting for a whole step.
  constexpr DWORD kSlice = 50;
  DWORD step = WaitStep();
  for (DWORD start = GetTickCount(); !m_owner->StopRequested();) {
    DWORD waited = GetTickCount() - start;
    if (waited >= step) return;
    if (WaitForSingleObject(m_wake, std::min(kSlice, step - waited)) == WAIT_OBJECT_0) return;
  }
}

unsigned WINAPI RequestQueue::QueueWorker(void* argument) {
  auto* queue = static_cast<RequestQueue*>(argument);
  CQX_SourceControl* owner = queue->m_owner;
  // The reference StartThread took goes last: the queue may go with the client.
  struct Held {
    CQX_SourceControl* client;
    ~Held() { client->Release(); }
  } held{owner};
  // A burst of requests from the views becomes one drain: wait until the queue stops growing.
  queue->WaitOneStep();
  while (!owner->StopRequested()) {
    LONG count = static_cast<LONG>(queue->Count());
    if (count <= queue->m_lastCount) break;
    queue->m_lastCount = count;
    queue->WaitOneStep();
  }
  if (owner->StopRequested()) return 0;
  if (owner->m_multithreaded.load()) {
    owner->QueueControl(1);
    return 0;
  }
  // The user-interface thread drains it; the post holds a reference to the client and to the queue.
  HWND window = nullptr;
  owner->GetIdeWindow(&window);
  owner->AddRef();
  queue->AddRef();
  if (!window || !PostMessageW(window, kSccMessageProcessQueue, 0, reinterpret_cast<LPARAM>(queue))) {
    queue->Release();
    owner->Release();
  }
  return 0;
}

RequestQueue* CQX_SourceControl::EnsureRequestQueue() {
  if (!m_requestQueue) m_requestQueue = new (std::nothrow) RequestQueue(this);
  return m_requestQueue;
}

bool CQX_SourceControl::IsQueueThreadRunning() const {
  return m_requestQueue && m_requestQueue->m_thread &&
         WaitForSingleObject(m_requestQueue->m_thread, 0) == WAIT_TIMEOUT;
}

bool CQX_SourceControl::JoinQueueThread(DWORD milliseconds) {
  if (!m_requestQueue || !m_requestQueue->m_thread) return true;
  if (m_requestQueue->m_wake) SetEvent(m_requestQueue->m_wake);
  // The client's last reference may go on the queue thread itself, which has nothing to wait for then.
  if (GetCurrentThreadId() != m_requestQueue->m_threadId &&
      WaitForSingleObject(m_requestQueue->m_thread, milliseconds) != WAIT_OBJECT_0)
    return false;
  CloseHandle(m_requestQueue->m_thread);
  m_requestQueue->m_thread = nullptr;
  return true;
}

void CQX_SourceControl::DestroyRequestQueue() {
  RequestQueue* queue = m_requestQueue;
  if (!queue) return;
  // The thread must not hand the queue over any more, nor hold the client up.
  m_stopFlag = 1;
  JoinQueueThread();
  ShrList* requests = nullptr;
  ShrTable* keys = nullptr;
  {
    // A drain on another thread finishes first.
    std::lock_guard drain(queue->m_drainLock);
    qxlib::SccLockGuard guard(&m_queueLock);
    queue->TakeRequests(&requests, &keys);
    m_requestQueue = nullptr;
  }
  RequestQueue::FreeRequests(IdePool(), requests, keys);
  queue->Release();
}

HRESULT CQX_SourceControl::QueueControl(LONG request) {
  if (!m_connection) return S_OK;
  switch (request) {
    case 0:
    case 3: {
      {
        qxlib::SccLockGuard guard(&m_stateLock);
        if (request == 3 && m_connection->connected != kSccStateIdle) return S_OK;
        m_connection->connected = kSccStateRefreshing;
      }
      RequestQueue* queue = EnsureRequestQueue();
      ShowQueueStatus(m_ideContext, kTextRefreshingStatus);
      if (queue) queue->StartThread();
      if (request == 3) SysNotifyIde(m_ideContext, kIdeNotifySourceControl, 1);
      return S_OK;
    }
    case 1: {
      if (State() != kSccStateRefreshing) return S_OK;
      if (StopRequested()) {
        qxlib::SccLockGuard guard(&m_stateLock);
        m_connection->connected = kSccStateIdle;
        return S_OK;
      }
      DrainQueue();
      if (!m_multithreaded.load()) QueueControl(2);
      return S_OK;
    }
    case 2: {
      {
        qxlib::SccLockGuard guard(&m_stateLock);
        LONG state = m_connection->connected;
        if (state != kSccStateRefreshing && state != kSccStateRefreshed) return S_OK;
        m_connection->connected = kSccStateIdle;
      }
      ShowQueueStatus(m_ideContext, kTextCompletedFinding);
      if (m_announceReady.exchange(0) == 1) LogReady(m_ideContext);
      return S_OK;
    }
    default:
      return S_OK;
  }
}

// Whether the client went idle and this caller now holds the refreshing state; false once it stops.
bool CQX_SourceControl::TakeIdleState() {
  qxlib::SccLockGuard state(&m_stateLock);
  if (!m_connection || m_connection->connected != kSccStateIdle) return false;
  m_connection->connected = kSccStateRefreshing;
  return true;
}

HRESULT CQX_SourceControl::ProcessQueue(void* block) {
  auto* pair = static_cast<SccStatusRequest*>(block);
  ShrList* requests = pair ? pair->records : nullptr;
  ShrTable* keys = pair ? pair->keys : nullptr;
  const LONG state = m_connection ? State() : kSccStateNotConnected;
  RequestQueue* queue = state == kSccStateIdle || state == kSccStateRefreshing || state == kSccStateRefreshed
                            ? EnsureRequestQueue()
                            : nullptr;
  if (!queue) {
    RequestQueue::FreeRequests(IdePool(), requests, keys);
    return E_FAIL;
  }
  bool held = TakeIdleState();
  bool handed = false;
  if (held) {
    qxlib::SccLockGuard guard(&m_queueLock);
    if (!queue->m_requests && !queue->m_keys) {
      queue->m_requests = requests;
      queue->m_keys = keys;
      queue->m_count = requests ? ShrListCount(requests) : 0;
      handed = true;
    }
  }
  if (!handed) {
    // A refresh under way (the first one after opening, or another's) or requests waiting: the files join
    // the queue, and this caller drains whatever is left there once the refresh has ended.
    if (requests)
      for (ShrListNode* node = requests->first; node; node = node->next) {
        auto* record = static_cast<SccFileRecord*>(node->data);
        if (record && record->fullPath) queue->Add(record->fullPath, record->libraryPath, record->exportName);
      }
    RequestQueue::FreeRequests(IdePool(), requests, keys);
    while (!held) {
      const LONG now = State();
      if (StopRequested() || (now != kSccStateRefreshing && now != kSccStateRefreshed)) return E_FAIL;
      Sleep(kWaitForIdleStep);
      held = TakeIdleState();
    }
  }
  SysNotifyIde(m_ideContext, kIdeNotifySourceControl, 1);
  DrainQueue();
  return S_OK;
}

HRESULT CQX_SourceControl::DrainQueue() {
  RequestQueue* queue = m_requestQueue;
  if (!queue || !m_connection) return S_OK;
  ShrPool* pool = IdePool();
  std::unique_lock drain(queue->m_drainLock);
  ShrList* moved = nullptr;
  ShrTable* keys = nullptr;
  bool counted = false;
  {
    qxlib::SccLockGuard state(&m_stateLock);
    qxlib::SccLockGuard guard(&m_queueLock);
    if (queue->m_requests) {
      m_connection->connected = kSccStateRefreshing;
      ++m_refreshBusy;
      counted = true;
      queue->TakeRequests(&moved, &keys);
    }
  }
  if (keys) ShrTableDestroy(keys);

  LONG batchSize = kDefaultBatchSize;
  if (m_properties) m_properties->GetMaxArraySize(&batchSize);
  if (batchSize <= 0) batchSize = kDefaultBatchSize;
  std::vector<LPCWSTR> names(batchSize), seconds(batchSize), firsts(batchSize);
  std::vector<LONG> statuses(batchSize);

  HRESULT result = S_OK;
  LONG total = moved ? static_cast<LONG>(ShrListCount(moved)) : 0;
  LONG processed = 0;
  ShrListNode* node = moved ? moved->first : nullptr;
  while (node && !StopRequested()) {
    LONG count = 0;
    for (; node && count < batchSize; node = node->next, ++count) {
      auto* record = static_cast<SccFileRecord*>(node->data);
      names[count] = record->fullPath;
      seconds[count] = record->libraryPath;
      firsts[count] = record->exportName;
      statuses[count] = 0;
    }
    result = RefreshStatusList(count, names.data(), seconds.data(), firsts.data(), kRefreshListMode, 1,
                               statuses.data(), nullptr);
    processed += count;
    SetProgress(static_cast<SHORT>(processed * 100 / total));
    FreeRefreshedRecords(pool, moved, count);
  }
  if (counted) --m_refreshBusy;
  SetProgress(0);
  {
    qxlib::SccLockGuard state(&m_stateLock);
    // A disconnect that stopped waiting for this drain has ended the connection already.
    if (m_connection->connected != kSccStateNotConnected) m_connection->connected = kSccStateRefreshed;
  }
  QueueControl(2);
  drain.unlock();
  RequestQueue::FreeRequests(pool, moved, nullptr);

  HWND frame = nullptr;
  if (!StopRequested() && processed > 0 && SUCCEEDED(GetIdeWindow(&frame)) && frame) {
    // The handler redraws the status images and releases the reference the post holds.
    AddRef();
    if (!PostMessageW(frame, kSccMessageStatusRefreshed, reinterpret_cast<WPARAM>(static_cast<IQX_SourceControl*>(this)),
                      processed))
      Release();
  } else {
    SysNotifyIde(m_ideContext, kIdeNotifySourceControl, 1);
  }
  return result;
}

extern "C" __attribute__((visibility("default"))) HRESULT QX_LaunchProcessSccQueue(void* queueArgument) {
  auto* queue = static_cast<RequestQueue*>(queueArgument);
  if (!queue) return S_OK;
  // The post held a reference to the queue and to its client; a client that let the queue go since has
  // nothing left for it to drain.
  CQX_SourceControl* owner = queue->Owner();
  if (owner->Queue() == queue) {
    owner->DrainQueue();
    LONG multithreaded = 1;
    owner->IsMultiThreaded(&multithreaded);
    if (!multithreaded) owner->QueueControl(2);
  }
  queue->Release();
  owner->Release();
  return S_OK;
}
