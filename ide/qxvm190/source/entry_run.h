// entry_run.h - the libraries a session keeps open through a run of entry changes, so that each object of
// the run does not open its library again for every query and every deletion.
#pragma once

#include <qxshr190.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "source/compile_session.h"
#include "source/vm_session.h"

namespace qxvm {

class EntryRun {
 public:
  ~EntryRun();
  EntryRun(const EntryRun&) = delete;
  EntryRun& operator=(const EntryRun&) = delete;

  // The session's run, null outside one.
  static EntryRun* Of(const VmSessionRecord* session);
  // Runs nest: only the outermost end closes the libraries. End takes the handle Begin was given and never
  // reads it: the session may be gone by then, its pool's end having closed the run already.
  static bool Begin(VmSessionRecord* session);
  static void End(const void* session);

  // A handle for reading: the one held for writing when there is one, so that reads see the run's own
  // deletions. Null when the library does not open (last error tells why). The run keeps it.
  HLIBRARY Reader(std::u16string_view path);
  // A handle for writing, kept by the run; null when the library does not open for writing. A failed open is
  // not kept: the next object tries again, as it would outside a run.
  HLIBRARY Writer(std::u16string_view path);
  // The class index the run's compiles into the extra library share: kept from one object to the next while
  // the libraries change only through the run's writers (noted on it), read again when anything else changed
  // them or the session's list changed.
  SessionClassIndex* ClassIndex(VmSessionRecord* session, std::u16string_view extraLibrary);
  // The kept index, when there is one: the run's own changes are noted on it.
  SessionClassIndex* KeptIndex() const { return m_index.get(); }
  // Whether the run wrote the library's compiled entry of that name; NoteCompiled records that it did.
  bool Compiled(std::u16string_view library, std::u16string_view compiledName) const;
  void NoteCompiled(std::u16string_view library, std::u16string_view compiledName);

 private:
  EntryRun(const void* session, ShrPool* pool) : m_session(session), m_pool(pool) {}
  static void EndAtPoolEnd(void* data);
  HLIBRARY Open(std::u16string_view path, std::u16string key, bool writable);

  struct Held {
    std::u16string key;  // the path, lower case
    bool writable;
    HLIBRARY library;
  };
  const void* m_session;
  ShrPool* m_pool;
  int m_depth = 0;
  std::vector<Held> m_held;
  std::unique_ptr<SessionClassIndex> m_index;
  std::unordered_set<std::u16string> m_compiled;  // lower-case library path, "|", lower-case entry name
};

}  // namespace qxvm
