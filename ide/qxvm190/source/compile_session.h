// compile_session.h - compiling a library's source entries through a session: one entry, or every object of
// the session's library list.
#pragma once

#include <qxvm190.h>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "source/source_model.h"
#include "source/vm_session.h"

namespace qxvm {

// The source entry that an entry name stands for in the open library: the name itself for a source name
// ("w_main.srw"), the source of a compiled name ("w_main.win"), or for an object name ("w_main") the first
// of its sources that the library holds. Empty when the library holds no such source.
std::u16string SourceEntryFor(HLIBRARY library, std::u16string_view entry);

// A source parsed ahead of its turn, to know its object's ancestor: its model, and what identifies its bytes.
struct ReadAheadModel {
  size_t size = 0;
  size_t hash = 0;  // of the bytes
  SourceModel model;
};

// The classes a source may name without declaring them: the machine's classes, data types and enumerated
// types, and every object of which a library of the session's list, or the extra library, holds a source or a
// compiled entry. The libraries are read once, when a name is first asked.
class SessionClassIndex {
 public:
  // Objects by name: keys in lower case, asked with a name of any case.
  using ByName = std::unordered_map<std::u16string, size_t, SourceNameHash, SourceNameEqual>;

  SessionClassIndex(VmSessionRecord* session, std::u16string extraLibrary)
      : m_session(session), m_extraLibrary(std::move(extraLibrary)) {}
  bool IsKnown(std::u16string_view name);
  // The ancestor, as written, of an object of the libraries: from its source, else from its compiled entry;
  // empty for the machine's classes and for an object the libraries do not hold. Each object is read once; the
  // answer is kept by the index until the object is stored again.
  const std::u16string& AncestorOf(std::u16string_view name);
  // Parse options that ask this index; it must outlive them.
  SourceParseOptions Options();
  // The error a library failed to open with, through the index or as noted; 0 when none is known. A library
  // that failed is not tried again by the index: a locked one is waited for once.
  DWORD FailureOf(std::u16string_view path) const;
  void NoteFailure(std::u16string_view path, DWORD error);
  // Reads the library at path through an already open handle rather than opening it again per object, until
  // lent again (nullptr to stop); the handle stays the caller's.
  // entries, when given, names every entry it holds in lower case, so that its sources are found without asking it.
  // With keepReadAhead the sources that ancestors' look-ups parse are kept for TakeReadAhead; only a lender that
  // takes them asks for it.
  void LendLibrary(std::u16string_view path, HLIBRARY library,
                   const std::unordered_set<std::u16string>* entries = nullptr, bool keepReadAhead = false) {
    m_lentPath = path;
    m_lent = library;
    m_lentEntries = entries;
    m_keepReadAhead = library && keepReadAhead;
    m_parsedAncestors.clear();
    m_readAhead.clear();
  }
  // A source of the lent library that read without error: its object's ancestor need not be read again.
  void NoteParsed(std::u16string_view sourceName, const SourceModel& model);
  // The model of a source of the lent library that an ancestor's look-up parsed (without options) from these
  // same bytes, moved into *model; false when there is none. Each is handed out once.
  bool TakeReadAhead(std::u16string_view sourceName, std::string_view bytes, SourceModel* model);

  // An index kept from one change to the next: each library's stamp is taken, through the handle stampHandle
  // gives for its path, before it is listed. Changes made through those handles are noted with NoteStored or
  // NoteRemoved; any other change to a library shows in its stamp.
  void KeepStamps(std::function<HLIBRARY(std::u16string_view path)> stampHandle) {
    m_stampHandle = std::move(stampHandle);
  }
  // Whether the index still answers as a new one for the session and extra library would.
  bool Current(const VmSessionRecord* session, std::u16string_view extraLibrary);
  // The object's entries were committed to the library through its stamp handle.
  void NoteStored(std::u16string_view library, std::u16string_view object);
  // Some of the object's entries left the library: the index is read again on its next use.
  void NoteRemoved() { m_stale = true; }
  // How many entries all indexes of the process have listed so far: what a kept index saves shows in it.
  static size_t EntriesIndexed();

 private:
  void ReadLibraries();
  std::u16string ParsedAncestor(std::u16string_view object, bool* found) const;
  // The lower-case name of the object's source in the lent library's listing; empty when there is no listing,
  // it names no source of the object, or the object has a suffix.
  std::u16string ListedSource(std::u16string_view object) const;

  std::vector<std::pair<std::u16string, DWORD>> m_failures;

  VmSessionRecord* m_session;
  std::u16string m_extraLibrary;
  bool m_read = false;
  bool m_stale = false;
  std::vector<std::u16string> m_listed;  // the session's distinct list as it was read
  std::vector<std::u16string> m_paths;   // the libraries listed, in order
  std::vector<std::pair<HLIBRARY, LONGLONG>> m_stamps;  // by position in m_paths
  std::function<HLIBRARY(std::u16string_view path)> m_stampHandle;
  ByName m_objects;  // the first library holding it, in m_paths
  std::unordered_map<std::u16string, std::u16string, SourceNameHash, SourceNameEqual> m_ancestors;  // as AncestorOf answered
  std::u16string m_lentPath;
  HLIBRARY m_lent = nullptr;
  const std::unordered_set<std::u16string>* m_lentEntries = nullptr;
  std::unordered_map<std::u16string, std::u16string> m_parsedAncestors;  // lower-case source name: ancestor
  // Lower-case source name: the model parsed ahead, to be compiled later, with the size and hash of the bytes
  // it was parsed from. Not the bytes themselves: a rebuild of thousands of objects may hold a fifth of them here.
  std::unordered_map<std::u16string, ReadAheadModel> m_readAhead;
  bool m_keepReadAhead = false;
};

// Compiles one entry of the library; with resolveNames the classes it names must be known to the session.
// 1 on success, 0 on failure (a compile error is left pending in the session).
LONG CompileSessionEntry(VmSessionRecord* session, LPCWSTR library, LPCWSTR entry, bool resolveNames);

// Rebuilds the objects of the session's list as VmRebuildObjects says: 0 all compiled, 2 some did not, -1
// for another kind.
LONG RebuildSessionObjects(VmSessionRecord* session, LONG kind);

}  // namespace qxvm
