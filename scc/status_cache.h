// status_cache.h - the client's status cache: one node per file with its status, version and time stamp,
// the questions the client answers from it, and its backup file beside the workspace.
#pragma once

#include <qxshr190.h>
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/utilities/source_control_client.h"

// Answers of the cache beside the platform's.
inline constexpr HRESULT kSccStatusTooOld = static_cast<HRESULT>(0x80000000);
inline constexpr HRESULT kSccNotCached = static_cast<HRESULT>(0x80000001);
inline constexpr HRESULT kSccStatusStale = static_cast<HRESULT>(0x80000002);


// One file's cached status. Readers and the drain's thread meet on a node, so its fields change under a
// lock. A cache holds thousands of nodes, so a node is one small block: its time is kept as a value and made
// a stamp object only when asked for, a short version sits inside it, and its lock is one of a few shared by
// all nodes rather than a mutex of its own, which would be a third of the node.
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
  static constexpr size_t kInlineVersion = 8;  // units, the terminator included

  CQX_RefreshStatusCacheNode() = default;
  ~CQX_RefreshStatusCacheNode();
  void ReplaceVersion(LPCWSTR version);
  bool VersionInside() const { return m_version == m_inlineVersion; }

  // The lock that guards the node's fields.
  std::mutex& Lock() const;

  // What the destructor reads comes first, so that emptying a large cache touches little of each node.
  std::atomic<LONG> m_references{0};
  LONG m_status = 0;
  IShrTimeStamp* m_timeStamp = nullptr;  // the stamp of m_time once asked for
  LPWSTR m_version = nullptr;            // m_inlineVersion, or from the shared allocator
  LONG m_stale = 0;
  ShrTime m_time{};
  WCHAR m_inlineVersion[kInlineVersion];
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

// The files a command gave a status while a refresh ran. A refresh asked the provider before that, so its
// answer for them is older than the command's and must not replace it. All under the client's state lock.
class StatusWriteJournal {
 public:
  // A refresh begins: the mark its stores are judged by.
  unsigned long long Begin();
  // A refresh ends; the journal empties when none runs.
  void End();
  // A command set the file's status or marked it stale.
  void Note(LPCWSTR path);
  // Whether a command wrote the file after the mark.
  bool WrittenSince(LPCWSTR path, unsigned long long mark) const;

 private:
  unsigned long long m_clock = 0;
  LONG m_refreshes = 0;
  std::unordered_map<std::u16string, unsigned long long> m_writes;  // lower-case path -> clock of the write
};

// One line of the backup file.
struct StatusBackupLine {
  std::u16string name;
  LONG status = 0;
  bool hasVersion = false;
  std::u16string version;
};

// The longest line written, terminator included; longer ones are left out whole.
inline constexpr size_t kStatusBackupLineLimit = 300;

// Writes the backup of the cache's entries beside the path, byte-order mark first, and renames it over the
// path once whole, so a failure or a kill leaves the old file. One line per entry whose key holds no ".qxw"
// and whose status can be read, in the cache's order; entries whose line would be longer than
// kStatusBackupLineLimit, or that could not be read back (a "," or line break in the name, a line break in the
// version), are left out. The lines are streamed in small blocks, so the cache must not change meanwhile. A
// Win32 error code, 0 on success; *lines is the number of lines written.
DWORD WriteStatusBackup(IKeyedCollectionObject* cache, LPCWSTR path, LONG* lines);

// Reads the lines of a backup file from its bytes as they come, in pieces of any size.
class StatusBackupParser {
 public:
  // Lines of a file whose extension is "sr?" lose their version unless `keepSourceVersions`.
  explicit StatusBackupParser(bool keepSourceVersions) : m_keepSourceVersions(keepSourceVersions) {}
  // False when the file is not UTF-16LE text: an odd byte count, or without the byte-order mark first
  // characters that are not plain. `firstBytes` holds at least the file's first six bytes, or all of it.
  static bool IsUtf16Text(std::string_view firstBytes, unsigned long long fileBytes);
  // Calls `line` for each line that the bytes complete. Lines with an empty name, a name of 261 or more
  // characters, or a status beyond 32 bits are skipped. The line passed is reused for the next one.
  template <typename Visit>
  void Feed(std::string_view bytes, Visit&& line);
  // Ends the file: its last line needs no terminator.
  template <typename Visit>
  void Finish(Visit&& line) {
    if (!m_raw.empty() && ParseRaw()) line(static_cast<const StatusBackupLine&>(m_line));
    m_raw.clear();
  }

 private:
  // Parses the collected line into m_line; false when it is skipped.
  bool ParseRaw();

  bool m_keepSourceVersions;
  unsigned long long m_units = 0;  // units read so far: the first may be the byte-order mark
  int m_oddByte = -1;              // the low byte of a unit split between two pieces
  std::u16string m_raw;            // the current line's units
  StatusBackupLine m_line;
};

template <typename Visit>
void StatusBackupParser::Feed(std::string_view bytes, Visit&& line) {
  for (unsigned char byte : bytes) {
    if (m_oddByte < 0) {
      m_oddByte = byte;
      continue;
    }
    auto unit = static_cast<char16_t>(m_oddByte | (byte << 8));
    m_oddByte = -1;
    if (m_units++ == 0 && unit == 0xFEFF) continue;
    if (unit != u'\r' && unit != u'\n') {
      m_raw += unit;
    } else if (!m_raw.empty()) {
      if (ParseRaw()) line(static_cast<const StatusBackupLine&>(m_line));
      m_raw.clear();
    }
  }
}

// Parses a whole file's bytes; false, with no lines, when they are not UTF-16LE text.
bool ParseStatusBackup(std::string_view bytes, bool keepSourceVersions, std::vector<StatusBackupLine>* lines);
// Puts the line into the cache, marked stale, its version only when allowed: a cached file's node changes,
// an uncached file gets a node. False when it could not be put.
bool ApplyStatusBackupLine(IKeyedCollectionObject* cache, const StatusBackupLine& line, bool withVersions);

}  // namespace qxlib
