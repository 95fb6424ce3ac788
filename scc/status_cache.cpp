// status_cache.cpp - the status cache's nodes and the questions the client answers from the cache.
#include "scc/status_cache.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

#include "entrydialogs/log/sms_log.h"
#include "framework/holders/interface_ptr.h"
#include "scc/source_control.h"
#include "scc/source_control_properties.h"

namespace {

bool SameNodeIid(REFIID a, REFIID b) { return std::memcmp(&a, &b, sizeof(IID)) == 0; }

// Null comes back both for a null version and for a failed allocation. The copy is ShrAlloc memory
// and must go back through ShrFree, as ReplaceVersion and the destructor do.
LPWSTR CopyVersionText(LPCWSTR version) {
  if (!version) return nullptr;
  size_t length = text::Length(version);
  auto* copy = static_cast<LPWSTR>(ShrAlloc((length + 1) * sizeof(WCHAR)));
  if (!copy) return nullptr;
  std::memcpy(copy, version, (length + 1) * sizeof(WCHAR));
  return copy;
}

// Minutes a cached status stays usable when the properties give no rate of their own.
constexpr LONG kDefaultRefreshRate = 5;

InterfacePtr<IStringObject> StatusCacheKey(LPCWSTR path) {
  InterfacePtr<IStringObject> key;
  if (FAILED(ShrStringCreate(path, key.Out()))) key.Reset();
  return key;
}

}  // namespace

HRESULT CQX_RefreshStatusCacheNode::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (SameNodeIid(riid, IID_IUnknown) || SameNodeIid(riid, IID_IQX_RefreshStatusCacheNode)) {
    *out = static_cast<IQX_RefreshStatusCacheNode*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

// Picks one of 64 mutexes shared by all nodes, by the node's address. Two nodes can map to the
// same one and std::mutex is not recursive, so code holding this lock must not call a locking
// method on this or another node.
std::mutex& CQX_RefreshStatusCacheNode::Lock() const {
  // Critical sections are a few stores, so nodes sharing a lock seldom wait on each other.
  static std::mutex locks[64];
  // The shift drops the low six address bits, which would otherwise spread neighbours poorly.
  // Address 0x1040 gives 0x41, which is 65, and so lock 1.
  return locks[(reinterpret_cast<uintptr_t>(this) >> 6) % std::size(locks)];
}

ULONG CQX_RefreshStatusCacheNode::AddRef() { return static_cast<ULONG>(++m_references); }

ULONG CQX_RefreshStatusCacheNode::Release() {
  // The count is kept in a local because the member is gone once the node deletes itself.
  LONG left = --m_references;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

CQX_RefreshStatusCacheNode::~CQX_RefreshStatusCacheNode() {
  if (m_timeStamp) m_timeStamp->Release();
  // A short version lives in the node's own array and goes with it; only a separately allocated
  // one is handed to ShrFree.
  if (!VersionInside()) ShrFree(m_version);
}

HRESULT CQX_RefreshStatusCacheNode::GetTimeStamp(IUnknown** out) {
  if (!out) return E_FAIL;
  std::lock_guard guard(Lock());
  // The stamp object is built from m_time on the first request and then reused until SetNodeStatus
  // drops it. The caller's reference is added while the lock is held, so a concurrent
  // SetNodeStatus cannot release the stamp in between.
  if (!m_timeStamp && FAILED(ShrTimeStampCreate(&m_time, &m_timeStamp))) m_timeStamp = nullptr;
  *out = m_timeStamp;
  if (!m_timeStamp) return E_FAIL;
  m_timeStamp->AddRef();
  return S_OK;
}

HRESULT CQX_RefreshStatusCacheNode::GetNodeStatus(LONG* status, LPWSTR version) {
  if (!status) return E_FAIL;
  std::lock_guard guard(Lock());
  *status = m_status;
  if (version) {
    // The caller's buffer must hold MAX_PATH units: up to 259 of text and the terminator. Longer
    // versions are cut here, while the node keeps them whole.
    size_t length = std::min<size_t>(text::Length(m_version), MAX_PATH - 1);
    if (length) std::memcpy(version, m_version, length * sizeof(WCHAR));
    version[length] = 0;
  }
  return S_OK;
}

HRESULT CQX_RefreshStatusCacheNode::SetNodeStatus(LONG status) {
  // A negative status is refused before anything changes, so the node keeps its old status, time
  // and stale mark.
  if (status < 0) return E_FAIL;
  ShrTime now{};
  ShrGetLocalTime(&now);
  IShrTimeStamp* stamp = nullptr;
  {
    std::lock_guard guard(Lock());
    m_status = status;
    m_stale = 0;
    m_time = now;
    // Taking the old stamp out makes the next GetTimeStamp build one from the new time. It is
    // released after the block, so that no foreign code runs under a lock other nodes share.
    std::swap(stamp, m_timeStamp);
  }
  if (stamp) stamp->Release();
  return S_OK;
}

// Allocation happens before the lock and freeing after it, leaving only pointer swaps and a short
// copy inside. A null version clears the stored one.
void CQX_RefreshStatusCacheNode::ReplaceVersion(LPCWSTR version) {
  size_t length = version ? text::Length(version) : 0;
  // The strict comparison leaves room for the terminator: the copy below writes length + 1 units,
  // at most kInlineVersion.
  bool inside = version && length < kInlineVersion;
  LPWSTR copy = version && !inside ? CopyVersionText(version) : nullptr;
  {
    std::lock_guard guard(Lock());
    // Without this, the swap would hand the address of the inline array to ShrFree below.
    if (VersionInside()) m_version = nullptr;
    std::swap(copy, m_version);
    if (inside) {
      std::memcpy(m_inlineVersion, version, (length + 1) * sizeof(WCHAR));
      m_version = m_inlineVersion;
    }
  }
  ShrFree(copy);
}

HRESULT CQX_RefreshStatusCacheNode::SetNodeStatusAndVersion(LONG status, LPCWSTR version) {
  // The status goes first because it can be refused; a negative one then leaves the version
  // untouched as well.
  HRESULT result = SetNodeStatus(status);
  if (FAILED(result)) return result;
  ReplaceVersion(version);
  return S_OK;
}

HRESULT CQX_RefreshStatusCacheNode::MarkStale() {
  std::lock_guard guard(Lock());
  // Only the flag changes; status, version and time stay readable through GetNodeStatus.
  // SetNodeStatus clears the flag, so a caller that wants a new status held as stale must set
  // first and mark afterwards.
  m_stale = 1;
  return S_OK;
}

HRESULT CQX_RefreshStatusCacheNode::IsStale(LONG* stale) {
  if (!stale) return E_FAIL;
  std::lock_guard guard(Lock());
  *stale = m_stale;
  return S_OK;
}

HRESULT CreateStatusNode(LONG status, LPCWSTR version, IQX_RefreshStatusCacheNode** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  auto* node = new (std::nothrow) CQX_RefreshStatusCacheNode;
  if (!node) return E_OUTOFMEMORY;
  // The fields are written directly, so the check for negative values in SetNodeStatus does not
  // apply here. No lock is needed for them, as no other thread can know the node yet.
  node->m_status = status;
  ShrGetLocalTime(&node->m_time);
  node->ReplaceVersion(version);
  // This reference belongs to the caller.
  node->AddRef();
  *out = node;
  return S_OK;
}

namespace qxlib {

HRESULT LookupStatusNode(IKeyedCollectionObject* cache, LPCWSTR path, IQX_RefreshStatusCacheNode** node) {
  *node = nullptr;
  InterfacePtr<IStringObject> key = StatusCacheKey(path);
  InterfacePtr<IUnknown> value;
  // A key that cannot be made, a failed look-up and an empty value all count as not cached. On
  // success the node carries its own reference, which the caller must release.
  if (!key || FAILED(cache->Lookup(key.Get(), value.Out())) || !value) return kSccNotCached;
  if (FAILED(value->QueryInterface(IID_IQX_RefreshStatusCacheNode, reinterpret_cast<void**>(node))))
    return kSccNotCached;
  return S_OK;
}

HRESULT ReadCachedStatus(IKeyedCollectionObject* cache, LPCWSTR path, LONG* status, LPWSTR version) {
  *status = 0;
  if (version) version[0] = 0;
  InterfacePtr<IQX_RefreshStatusCacheNode> node;
  if (HRESULT found = LookupStatusNode(cache, path, node.Out()); FAILED(found)) return found;
  return node->GetNodeStatus(status, version);
}

LONG StatusNodeAge(IQX_RefreshStatusCacheNode* node, const ShrTime& now) {
  InterfacePtr<IUnknown> held;
  InterfacePtr<IShrTimeStamp> stamp;
  ShrTime then{};
  // A node without a stamp has no known age: it is asked again.
  if (FAILED(node->GetTimeStamp(held.Out())) ||
      FAILED(held->QueryInterface(IID_IShrTimeStamp, reinterpret_cast<void**>(stamp.Out()))) ||
      FAILED(stamp->GetTime(&then)))
    return std::numeric_limits<LONG>::max();
  // Whole minutes from the stamp to now. The maximum returned above exceeds every limit except
  // that same maximum.
  return ShrMinutesBetween(&then, &now);
}

HRESULT ReadFreshStatus(IKeyedCollectionObject* cache, LPCWSTR path, LONG* status, LPWSTR version, LONG maximumAge,
                        const ShrTime& now) {
  *status = 0;
  if (version) version[0] = 0;
  InterfacePtr<IQX_RefreshStatusCacheNode> node;
  if (HRESULT found = LookupStatusNode(cache, path, node.Out()); FAILED(found)) return found;
  // Starts as stale, so a node that cannot answer is not taken as fresh.
  LONG stale = 1;
  if (FAILED(node->IsStale(&stale)) || stale) return kSccStatusStale;
  // The limit itself still passes: with a maximumAge of 5, an age of 5 is answered and 6 is too
  // old. A refused node leaves the outputs cleared.
  if (StatusNodeAge(node.Get(), now) > maximumAge) return kSccStatusTooOld;
  return node->GetNodeStatus(status, version);
}

// Returns whether the version was part of the update, without comparing it to the old one;
// SetRefreshStatus uses this only for its log line.
bool StoreRefreshStatus(IKeyedCollectionObject* cache, LPCWSTR path, LONG status, LPCWSTR version) {
  InterfacePtr<IQX_RefreshStatusCacheNode> node;
  if (SUCCEEDED(LookupStatusNode(cache, path, node.Out()))) {
    if (version) {
      node->SetNodeStatusAndVersion(status, version);
      return true;
    }
    // With no version given, these two statuses also clear the stored one. For any other status
    // the node keeps the version it had.
    if (status == 0 || status == kSccDeleted) {
      node->SetNodeStatusAndVersion(status, nullptr);
      return true;
    }
    node->SetNodeStatus(status);
    return false;
  }
  InterfacePtr<IStringObject> key = StatusCacheKey(path);
  if (key && SUCCEEDED(CreateStatusNode(status, version, node.Out()))) cache->Insert(key.Get(), node.Get());
  return version != nullptr;
}

HRESULT InsertStatusNode(IKeyedCollectionObject* cache, LPCWSTR path, IQX_RefreshStatusCacheNode* node) {
  if (!path || !node) return E_FAIL;
  InterfacePtr<IStringObject> key = StatusCacheKey(path);
  if (!key) return E_OUTOFMEMORY;
  return cache->Insert(key.Get(), node);
}

HRESULT MarkCachedStatusStale(IKeyedCollectionObject* cache, LPCWSTR path) {
  InterfacePtr<IQX_RefreshStatusCacheNode> node;
  if (HRESULT found = LookupStatusNode(cache, path, node.Out()); FAILED(found)) return found;
  return node->MarkStale();
}

unsigned long long StatusWriteJournal::Begin() {
  // Refreshes may overlap, so they are counted, and each Begin needs its End. The returned clock
  // value is the mark to pass to WrittenSince.
  ++m_refreshes;
  return m_clock;
}

void StatusWriteJournal::End() {
  // Notes are kept until the last refresh ends, since an earlier one may still compare against
  // them. The clock is not reset, so it keeps rising across refreshes.
  if (--m_refreshes <= 0) {
    m_refreshes = 0;
    m_writes.clear();
  }
}

void StatusWriteJournal::Note(LPCWSTR path) {
  // With no refresh running, a later one asks the provider after this write anyway.
  if (m_refreshes > 0 && path) m_writes[text::ToLower(text::View(path))] = ++m_clock;
}

bool StatusWriteJournal::WrittenSince(LPCWSTR path, unsigned long long mark) const {
  if (m_writes.empty() || !path) return false;
  auto found = m_writes.find(text::ToLower(text::View(path)));
  return found != m_writes.end() && found->second > mark;
}

}  // namespace qxlib

HRESULT CQX_SourceControl::GetStatus(LPCWSTR path, LONG* status, LPWSTR version) {
  if (!status || !m_statusCache || !path) return E_FAIL;
  // Offline, the cached status is returned whatever its age or stale mark.
  if (State() == kSccStateOffline) return GetCachedStatus(path, status, version);
  LONG minutes = kDefaultRefreshRate;
  // The default is assigned again because a failing call may have changed minutes.
  if (!m_properties || FAILED(m_properties->GetRefreshRate(&minutes))) minutes = kDefaultRefreshRate;
  return QueryStatus(path, status, version, minutes);
}

HRESULT CQX_SourceControl::GetCachedStatus(LPCWSTR path, LONG* status, LPWSTR version) {
  if (!m_statusCache || !status || !path) return E_FAIL;
  // Readers and the drain's thread share the cache: reads hold the state lock too.
  qxlib::SccLockGuard guard(&m_stateLock);
  return qxlib::ReadCachedStatus(m_statusCache, path, status, version);
}

HRESULT CQX_SourceControl::QueryStatus(LPCWSTR path, LONG* status, LPWSTR version, LONG maximumAge) {
  if (!status || !m_statusCache || !path) return E_FAIL;
  if (State() == kSccStateOffline) return GetCachedStatus(path, status, version);
  ShrTime now{};
  ShrGetLocalTime(&now);
  qxlib::SccLockGuard guard(&m_stateLock);
  // The answer comes from the cache alone; a stale or too old result tells the caller that it
  // holds no current status.
  return qxlib::ReadFreshStatus(m_statusCache, path, status, version, maximumAge, now);
}

HRESULT CQX_SourceControl::SetRefreshStatus(LPCWSTR path, LONG status, LPCWSTR version) {
  if (!m_statusCache || !path) return S_OK;
  bool versionChanged = false;
  {
    qxlib::SccLockGuard guard(&m_stateLock);
    versionChanged = qxlib::StoreRefreshStatus(m_statusCache, path, status, version);
    // Noted under the same lock as the store, so a thread holding the state lock sees both or
    // neither. The log text is built after the lock is released.
    m_statusWrites.Note(path);
  }
  if (LogLevel() > 2) {
    WCHAR statusText[256] = {};
    FormatStatusText(status, statusText, 256);
    std::u16string line = u"SetRefreshStatus: ";
    line += path;
    line += statusText;
    if (versionChanged) {
      line += u"  Version: ";
      line += version ? version : u"NULL";
    }
    PL_UtilWriteSmsLog(line.c_str(), 3, 3);
  }
  return S_OK;
}

HRESULT CQX_SourceControl::MarkStatusStale(LPCWSTR path) {
  if (!m_statusCache || !path) return E_FAIL;
  qxlib::SccLockGuard guard(&m_stateLock);
  // Noted before the look-up, so the path is recorded even when it is not cached and the call
  // returns kSccNotCached. A refresh begun earlier can then tell that its answer may predate this
  // change.
  m_statusWrites.Note(path);
  return qxlib::MarkCachedStatusStale(m_statusCache, path);
}
