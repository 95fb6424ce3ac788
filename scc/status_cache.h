// status_cache.h - the client's status cache: one node per file with its status, version and time stamp,
// the questions the client answers from it, and its backup file beside the workspace.
#pragma once

#include <qxshr190.h>
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "framework/utilities/source_control_client.h"

// Answers of the cache beside the platform's.
inline constexpr HRESULT kSccStatusTooOld = static_cast<HRESULT>(0x80000000);
inline constexpr HRESULT kSccNotCached = static_cast<HRESULT>(0x80000001);
inline constexpr HRESULT kSccStatusStale = static_cast<HRESULT>(0x80000002);


// One file's cached status. Readers and the drain's thread meet on a node, so its fields change under its
// own lock.
class CQX_RefreshStatusCacheNode final : public IQX_RefreshStatusCacheNode {
 public:
  HRESULT QueryInterface(REFIID riid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetTimeStamp(IUnknown** out) override;
  HRESULT GetNodeStatus(LONG* status, LPWSTR version) override;
  HRESULT SetNodeStatus(LONG status) override;
  HRESULT SetNodeStatusAndVersion(LONG status, LPCWSTR version) override;
  HRESULT MarkStale() override;
  HRESULT IsStale(LONG* stale) override;

 private:
  friend HRESULT CreateStatusNode(LONG status, LPCWSTR version, IQX_RefreshStatusCacheNode** out);
  CQX_RefreshStatusCacheNode() = default;
  ~CQX_RefreshStatusCacheNode();
  // A stamp of the current time; null when none could be made.
  static IShrTimeStamp* StampNow();
  void ReplaceVersion(LPCWSTR version);

  std::atomic<LONG> m_references{0};
  std::mutex m_lock;
  LONG m_status = 0;
  LONG m_stale = 0;
  IShrTimeStamp* m_timeStamp = nullptr;
  LPWSTR m_version = nullptr;  // from the shared allocator
};

// A node with the status, a copy of the version (or none) and the current time, not stale, handed out with
// one reference. E_POINTER without out.
HRESULT CreateStatusNode(LONG status, LPCWSTR version, IQX_RefreshStatusCacheNode** out);

namespace qxlib {

// Holds one of the client's critical sections for a scope.
class SccLockGuard {
 public:
  explicit SccLockGuard(CRITICAL_SECTION* section) : m_section(section) { EnterCriticalSection(section); }
  ~SccLockGuard() { LeaveCriticalSection(m_section); }
  SccLockGuard(const SccLockGuard&) = delete;
  SccLockGuard& operator=(const SccLockGuard&) = delete;

 private:
  CRITICAL_SECTION* m_section;
};

// The node cached under the path, referenced; kSccNotCached when there is none.
HRESULT LookupStatusNode(IKeyedCollectionObject* cache, LPCWSTR path, IQX_RefreshStatusCacheNode** node);
// The cached status and version; 0 and "" first. kSccNotCached when the path is not cached.
HRESULT ReadCachedStatus(IKeyedCollectionObject* cache, LPCWSTR path, LONG* status, LPWSTR version);
// As ReadCachedStatus, when the node is trusted and at most maximumAge minutes old at `now`: else
// kSccStatusStale or kSccStatusTooOld (status 0 and "" then).
HRESULT ReadFreshStatus(IKeyedCollectionObject* cache, LPCWSTR path, LONG* status, LPWSTR version, LONG maximumAge,
                        const ShrTime& now);
// The minutes between a node's stamp and `now`, by date and time.
LONG StatusNodeAge(IQX_RefreshStatusCacheNode* node, const ShrTime& now);
// Stores a file's status: a cached file without a version given keeps its version unless the status is 0
// or DELETED, which clear it; with a version both change; an uncached file gets a node. True when the
// version was given or cleared.
bool StoreRefreshStatus(IKeyedCollectionObject* cache, LPCWSTR path, LONG status, LPCWSTR version);
// Puts the node into the cache under the path; a failure code when there is no key or the cache refuses.
HRESULT InsertStatusNode(IKeyedCollectionObject* cache, LPCWSTR path, IQX_RefreshStatusCacheNode* node);
// Marks the cached file stale; kSccNotCached when it is not cached.
HRESULT MarkCachedStatusStale(IKeyedCollectionObject* cache, LPCWSTR path);

// One line of the backup file.
struct StatusBackupLine {
  std::u16string name;
  LONG status = 0;
  bool hasVersion = false;
  std::u16string version;
};

// The longest line written, terminator included; longer ones are left out whole.
inline constexpr size_t kStatusBackupLineLimit = 300;

// The file's bytes for the cache's entries, byte-order mark first, and the number of lines: one line per
// entry whose key holds no ".qxw" and whose status can be read; entries whose line would be longer than
// kStatusBackupLineLimit, or that could not be read back (a "," or line break in the name, a line break in
// the version) are left out.
std::u16string FormatStatusBackup(IKeyedCollectionObject* cache, LONG* lines);
// Parses the file's bytes. False when they are not UTF-16LE text: an odd count, or without the byte-order
// mark first characters that are not plain. Lines with an empty name, a name of 261 or more characters, or
// a status beyond 32 bits are skipped; a line of a file whose extension is "sr?" loses its version unless
// `keepSourceVersions`.
bool ParseStatusBackup(std::string_view bytes, bool keepSourceVersions, std::vector<StatusBackupLine>* lines);
// Puts the lines into the cache, each marked stale; versions only when allowed. The count put.
LONG ApplyStatusBackup(IKeyedCollectionObject* cache, const std::vector<StatusBackupLine>& lines, bool withVersions);
// Writes the text beside the path and renames it over the path, so the old file stays whole until the new
// one is; a Win32 error code, 0 on success.
DWORD ReplaceFileWithText(LPCWSTR path, const std::u16string& text);

}  // namespace qxlib
