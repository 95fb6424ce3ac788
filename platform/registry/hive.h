// hive.h - one hive file shared by every process: re-read when it changed, rewritten whole under a lock.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "registry/key_tree.h"

namespace platform::registry {

class Hive {
 public:
  // fileStem names the file in the registry folder: "HKCU" gives "HKCU.hive".
  explicit Hive(const char* fileStem) : m_stem(fileStem) {}
  ~Hive();
  Hive(const Hive&) = delete;
  Hive& operator=(const Hive&) = delete;

  // Calls read with the hive as it is on disk now.
  LONG Read(const std::function<LONG(const Key& root)>& read);
  // Calls change on the newest hive while holding the lock every process takes to write it; when change
  // succeeds and says it changed something, the hive is written before the lock is released. A change that
  // fails must leave the tree as it found it.
  LONG Change(const std::function<LONG(Key& root, bool& changed)>& change);

 private:
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modified = 0;
    long long changed = 0;
    bool operator==(const Identity&) const = default;
  };
  enum class Load { Ready, Retry, Failed };

  static Identity IdentityOf(const struct stat& st);
  LONG Refresh(bool haveLock);
  Load LoadFromDisk(bool haveLock, LONG& error);
  bool SetAside(const Identity& corrupt, const std::string& reason, bool haveLock);
  LONG Save();
  void Forget();

  const char* m_stem;
  std::mutex m_mutex;
  std::string m_path;  // the hive file of the data folder in use
  std::unique_ptr<Key> m_root;
  bool m_loaded = false;
  // The file the tree was read from or written to, held open so that its inode cannot be reused: the same
  // identity on disk then means the same content.
  int m_fileFd = -1;
  Identity m_identity;
};

enum class HiveId { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };
Hive& HiveFor(HiveId id);

// The folder holding the hive files: $ORVANTA_HOME/registry.
std::string RegistryFolder();

}  // namespace platform::registry
