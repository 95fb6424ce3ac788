// folder_names.cpp - an index of a few folders' entries by their upper-case form.
//
// Every indexed folder is watched with inotify: a change to its entries, made through this layer, by SQLite
// beside a library or by another process, queues its event before the call that made it returns, and the
// queue is applied before each answer, so the index never answers from before a change that has finished.
// The folder's modification time guards what a watch does not see (a network file system changed from
// elsewhere): when it moved without an event, the folder is listed again.
#include "kernel/folder_names.h"

#include <dirent.h>
#include <limits.h>
#include <pthread.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "win/text.h"

namespace platform {
namespace {

// Only folders searched for names that are not there yet are indexed: a few at a time. The bounds keep the
// watches and the memory small.
constexpr size_t kMaxIndexedFolders = 64;
constexpr size_t kMaxIndexedNames = size_t{1} << 16;
constexpr uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;

std::u16string FoldedName(std::string_view name) { return text::ToUpper(text::FromUtf8(name)); }

// Calls take for every entry of dir but "." and "..", then closes dir.
void ForEachEntry(DIR* dir, const std::function<void(std::string_view)>& take) {
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") take(name);
  }
  ::closedir(dir);
}

// Without an index: one pass over the folder, which is closed.
std::string ListedVariant(DIR* dir, const std::string& name) {
  std::u16string wanted = FoldedName(name);
  std::string found;
  ForEachEntry(dir, [&](std::string_view candidate) {
    if ((found.empty() || candidate < found) && FoldedName(candidate) == wanted) found = candidate;
  });
  return found;
}

struct IndexedFolder {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  bool changed = false;  // events were applied after modified was read
  uint64_t lastUse = 0;
  size_t count = 0;
  std::unordered_map<std::u16string, std::vector<std::string>> names;  // upper-case form to names, smallest first

  void Add(std::string_view name) {
    auto& variants = names[FoldedName(name)];
    auto at = std::lower_bound(variants.begin(), variants.end(), name);
    if (at != variants.end() && *at == name) return;  // listed and then reported by its event
    variants.insert(at, std::string(name));
    ++count;
  }

  void Remove(std::string_view name) {
    auto found = names.find(FoldedName(name));
    if (found == names.end()) return;
    auto& variants = found->second;
    auto at = std::lower_bound(variants.begin(), variants.end(), name);
    if (at == variants.end() || *at != name) return;
    variants.erase(at);
    --count;
    if (variants.empty()) names.erase(found);
  }

  void Fill(DIR* dir, const struct stat& before) {
    names.clear();
    count = 0;
    modified = before.st_mtim;
    changed = false;
    ForEachEntry(dir, [this](std::string_view name) { Add(name); });
  }

  std::string Variant(const std::string& name) const {
    auto found = names.find(FoldedName(name));
    return found == names.end() ? std::string() : found->second.front();
  }
};

// The forks this process came through, counted in each child: a child's index starts a watch queue of its
// own, since reading the inherited one would take the parent's events. Counted at the fork, so that no call
// asks the system which process it runs in.
std::atomic<unsigned> g_forks{0};
constexpr size_t kLargestEvent = sizeof(inotify_event) + NAME_MAX + 1;

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

class FolderIndex {
 public:
  std::string Variant(const std::string& folder, const std::string& name, const struct stat* looked) {
    std::lock_guard lock(m_mutex);
    if (!Watching()) {
      DIR* dir = ::opendir(folder.c_str());
      return dir ? ListedVariant(dir, name) : std::string();
    }
    ApplyEvents();
    struct stat now;
    if (looked) now = *looked;
    else if (::stat(folder.c_str(), &now) != 0) return {};
    if (!S_ISDIR(now.st_mode)) return {};
    auto known = std::find_if(m_folders.begin(), m_folders.end(), [&](const auto& entry) {
      return entry.second.device == now.st_dev && entry.second.inode == now.st_ino;
    });
    if (known == m_folders.end()) return IndexFolder(folder, name);
    IndexedFolder& indexed = known->second;
    if (!indexed.changed && !SameTime(indexed.modified, now.st_mtim)) {
      // Changed where no event tells: start again.
      Forget(known->first);
      return IndexFolder(folder, name);
    }
    indexed.modified = now.st_mtim;
    indexed.changed = false;
    indexed.lastUse = ++m_uses;
    std::string variant = indexed.Variant(name);
    KeepWithinBounds();
    return variant;
  }

 private:
  // The watch queue of this process (see g_forks).
  bool Watching() {
    unsigned forks = g_forks.load(std::memory_order_relaxed);
    if (!m_started || forks != m_forks) {
      if (m_notify >= 0) ::close(m_notify);
      m_folders.clear();
      m_notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      m_started = true;
      m_forks = forks;
    }
    return m_notify >= 0;
  }

  void ApplyEvents() {
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
      ssize_t length = ::read(m_notify, buffer, sizeof buffer);
      if (length < 0 && errno == EINTR) continue;
      if (length < 0 && errno != EAGAIN) ForgetAll();  // events may be lost: trust nothing indexed
      if (length <= 0) return;
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        Apply(*event);
      }
      // A read leaves room for another event only when the queue had no more: no second read to learn so.
      if (sizeof buffer - static_cast<size_t>(length) >= kLargestEvent) return;
    }
  }

  void Apply(const inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) return ForgetAll();
    auto found = m_folders.find(event.wd);
    if (found == m_folders.end()) return;
    // The kernel drops the watch itself when the folder goes.
    if (event.mask & (IN_DELETE_SELF | IN_UNMOUNT | IN_IGNORED)) {
      m_folders.erase(found);
      return;
    }
    std::string_view name(event.name, ::strnlen(event.name, event.len));
    if (event.mask & (IN_CREATE | IN_MOVED_TO)) found->second.Add(name);
    if (event.mask & (IN_DELETE | IN_MOVED_FROM)) found->second.Remove(name);
    found->second.changed = true;
  }

  // Watches the folder before listing it, so that no change falls between the listing and the events.
  std::string IndexFolder(const std::string& folder, const std::string& name) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat before;
    // The watch goes on the folder just opened, whatever its path names by now.
    int watch = ::fstat(fd, &before) == 0
                    ? ::inotify_add_watch(m_notify, ("/proc/self/fd/" + std::to_string(fd)).c_str(), kFolderEvents)
                    : -1;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
      ::close(fd);
      if (watch >= 0) Forget(watch);
      return {};
    }
    if (watch < 0) return ListedVariant(dir, name);  // out of watches: answer without an index
    IndexedFolder& indexed = m_folders[watch];
    indexed.device = before.st_dev;
    indexed.inode = before.st_ino;
    indexed.Fill(dir, before);
    indexed.lastUse = ++m_uses;
    std::string variant = indexed.Variant(name);
    KeepWithinBounds();
    return variant;
  }

  void KeepWithinBounds() {
    for (;;) {
      size_t total = 0;
      for (const auto& entry : m_folders) total += entry.second.count;
      if (m_folders.empty() || (m_folders.size() <= kMaxIndexedFolders && total <= kMaxIndexedNames)) return;
      auto oldest = std::min_element(m_folders.begin(), m_folders.end(), [](const auto& a, const auto& b) {
        return a.second.lastUse < b.second.lastUse;
      });
      Forget(oldest->first);
    }
  }

  void Forget(int watch) {
    ::inotify_rm_watch(m_notify, watch);
    m_folders.erase(watch);
  }

  void ForgetAll() {
    for (const auto& entry : m_folders) ::inotify_rm_watch(m_notify, entry.first);
    m_folders.clear();
  }

  std::mutex m_mutex;
  int m_notify = -1;
  bool m_started = false;
  unsigned m_forks = 0;  // g_forks when the queue was made
  uint64_t m_uses = 0;
  std::map<int, IndexedFolder> m_folders;  // by watch
};

FolderIndex& Index() {
  static auto* index = [] {
    ::pthread_atfork(nullptr, nullptr, [] { g_forks.fetch_add(1, std::memory_order_relaxed); });
    return new FolderIndex;
  }();
  return *index;
}

}  // namespace

std::string CaseVariantIn(const std::string& folder, const std::string& name, const struct stat* known) {
  return Index().Variant(folder, name, known);
}

}  // namespace platform
