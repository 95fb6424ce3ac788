// compile_session.cpp - compiling a library's source entries through a session: one entry, or every object
// of the session's library list.
#include "source/compile_session.h"

#include <atomic>
#include <optional>
#include <utility>

#include "source/class_model.h"
#include "source/compile_messages.h"
#include "source/compiled_entry.h"
#include "source/entry_run.h"

namespace qxvm {

namespace {

std::atomic<size_t> g_entriesIndexed{0};

// The kind letters of the eleven source entries.
constexpr std::u16string_view kSourceLetters = u"adfjmpqsuwx";

// An entry name cut at its last ".": the object and the suffix; no suffix without a dot.
std::pair<std::u16string_view, std::u16string_view> SplitEntryName(std::u16string_view name) {
  size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

char16_t LowerLetter(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// The kind letter of a source entry's suffix ("srw": 'w'); 0 for any other suffix.
char16_t SourceLetterOf(std::u16string_view suffix) {
  if (suffix.size() != 3 || LowerLetter(suffix[0]) != u's' || LowerLetter(suffix[1]) != u'r') return 0;
  char16_t letter = LowerLetter(suffix[2]);
  return kSourceLetters.find(letter) == std::u16string_view::npos ? 0 : letter;
}

// The kind letter of an entry that declares a class, by its source or compiled suffix; 0 for other entries.
char16_t ClassLetterOf(std::u16string_view suffix) {
  char16_t letter = SourceLetterOf(suffix);
  if (letter) return KindCodeOfLetter(letter) ? letter : 0;
  for (char16_t candidate : kSourceLetters) {
    std::u16string_view compiled = EntrySuffixOf(candidate);
    if (!compiled.empty() && text::EqualNoCase(compiled, suffix)) return candidate;
  }
  return 0;
}

// The library's own spelling of an entry name, or empty when it does not hold the entry.
std::u16string StoredEntryName(HLIBRARY library, const std::u16string& name) {
  ShrEntryInfo info{};
  if (ShrEntryGetInfo(library, name.c_str(), &info) != 0) return {};
  return info.name[0] ? std::u16string(info.name) : name;
}

// What a rebuild needs to know of one library's entries.
struct LibraryListing {
  std::vector<std::pair<std::u16string, LONG>> sources;  // object sources with their modification times
  std::unordered_set<std::u16string> entries;             // every entry, lower case
};

int ListRebuildEntry(const ShrEntryListRecord* record, void* context) {
  auto* listing = static_cast<LibraryListing*>(context);
  if (!record->name) return 0;
  std::u16string_view name = record->name;
  listing->entries.insert(LowerName(name));
  char16_t letter = SourceLetterOf(SplitEntryName(name).second);
  if (letter && KindCodeOfLetter(letter)) listing->sources.emplace_back(std::u16string(name), record->modifiedTime);
  return 0;
}

// Whether the compiled entry of a source was made from this version of it, in this format: its time and, as a
// source may be written again within a second, its bytes.
bool IsCompiledCurrent(HLIBRARY library, const LibraryListing& listing, const std::u16string& source,
                       LONG sourceTime) {
  std::u16string compiled = CompiledEntryName(source);
  if (!listing.entries.count(LowerName(compiled))) return false;
  std::string bytes;
  CompiledEntry entry;
  if (!ReadLibraryEntry(library, compiled.c_str(), &bytes)) return false;
  if (!DecodeCompiledEntry(bytes.data(), bytes.size(), &entry) || entry.version != kCompiledFormatVersion ||
      entry.sourceTime != sourceTime)
    return false;
  return ReadLibraryEntry(library, source.c_str(), &bytes) && SourceDigest(bytes) == entry.sourceDigest;
}

struct IndexedLibrary {
  size_t position;
  SessionClassIndex::ByName* objects;
};

int AddIndexedObject(const ShrEntryListRecord* record, void* context) {
  if (!record->name) return 0;
  g_entriesIndexed.fetch_add(1, std::memory_order_relaxed);
  auto* indexed = static_cast<IndexedLibrary*>(context);
  auto [object, suffix] = SplitEntryName(record->name);
  // Listed in order: the first library holding it stays.
  if (!suffix.empty() && ClassLetterOf(suffix)) indexed->objects->emplace(LowerName(object), indexed->position);
  return 0;
}

std::u16string FullLibraryPath(const std::u16string& path) {
  WCHAR buffer[MAX_PATH * 2];
  DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 2, buffer, nullptr);
  return length && length < MAX_PATH * 2 ? std::u16string(buffer, length) : path;
}

// The ancestor written for the object's global type in a parsed model; empty when it declares none.
std::u16string AncestorIn(const SourceModel& model, std::u16string_view object) {
  for (const auto& type : model.types)
    if (type.global && SameSourceName(type.name, object)) return type.ancestor;
  return {};
}

// The ancestor of an object of one library: its source says it, else its compiled entry. A source that parses is
// kept in readAhead, when given, by its lower-case name. listed, when not empty, is the object's source as the
// library's listing names it, which spares asking the library for each kind of source in turn.
std::u16string ReadAncestor(HLIBRARY library, std::u16string_view object,
                            std::unordered_map<std::u16string, ReadAheadModel>* readAhead = nullptr,
                            std::u16string listed = {}) {
  std::string bytes;
  std::u16string source = listed.empty() ? SourceEntryFor(library, object) : std::move(listed);
  if (!source.empty() && ReadLibraryEntry(library, source.c_str(), &bytes)) {
    ReadAheadModel read;
    SourceError error;
    if (!ParseSourceBytes(bytes.data(), bytes.size(), {}, &read.model, &error)) return u"";
    std::u16string ancestor = AncestorIn(read.model, object);
    if (readAhead) {
      read.size = bytes.size();
      read.hash = std::hash<std::string_view>{}(bytes);
      readAhead->insert_or_assign(LowerName(source), std::move(read));
    }
    return ancestor;
  }
  for (char16_t letter : kSourceLetters) {
    std::u16string_view suffix = EntrySuffixOf(letter);
    if (suffix.empty()) continue;
    std::u16string name = std::u16string(object) + u'.' + std::u16string(suffix);
    CompiledEntry entry;
    if (ReadLibraryEntry(library, name.c_str(), &bytes) && DecodeCompiledEntry(bytes.data(), bytes.size(), &entry))
      return AncestorIn(entry.model, object);
  }
  return {};
}

// The library paths of the session's list, each once.
std::vector<std::u16string> DistinctLibraries(const VmSessionRecord* session) {
  std::vector<std::u16string> paths;
  for (LONG i = 0; i < session->libraryCount; ++i) {
    std::u16string_view path = session->libraries[i];
    bool seen = false;
    for (const auto& kept : paths) seen = seen || text::EqualNoCase(kept, path);
    if (!seen) paths.emplace_back(path);
  }
  return paths;
}

// Leaves the message that a library of the list could not be opened or listed, with the reason of the error.
void ReportLibraryFailure(VmSessionRecord* session, const std::u16string& path, DWORD error) {
  WCHAR reason[256];
  if (!ShrLibraryErrorText(error, reason, 256)) reason[0] = 0;
  AddPendingMessage(session, path, {}, 0, reason);
}

}  // namespace

std::u16string SourceEntryFor(HLIBRARY library, std::u16string_view entry) {
  auto [object, suffix] = SplitEntryName(entry);
  if (object.empty()) return {};
  if (SourceLetterOf(suffix)) return StoredEntryName(library, std::u16string(entry));
  for (char16_t letter : kSourceLetters) {
    std::u16string source = std::u16string(object) + u".sr" + letter;
    // A compiled name names one source; an object name takes the first source the library holds.
    if (!suffix.empty() && !text::EqualNoCase(CompiledEntryName(source), entry)) continue;
    std::u16string stored = StoredEntryName(library, source);
    if (!stored.empty() || !suffix.empty()) return stored;
  }
  return {};
}

bool SessionClassIndex::IsKnown(std::u16string_view name) {
  std::u16string_view cls = name.substr(0, name.find(u'`'));
  const MachineModel& machine = MachineModel::Get();
  if (machine.FindClass(cls) || machine.FindType(cls) != kNoClassId) return true;
  if (!m_read) ReadLibraries();
  return m_objects.count(cls) > 0;
}

const std::u16string& SessionClassIndex::AncestorOf(std::u16string_view name) {
  if (!m_read) ReadLibraries();
  auto known = m_ancestors.find(name);
  if (known != m_ancestors.end()) return known->second;
  std::u16string key = LowerName(name);
  std::u16string ancestor;
  auto indexed = m_objects.find(key);
  const std::u16string* holder = indexed == m_objects.end() ? nullptr : &m_paths[indexed->second];
  if (holder && m_lent && text::EqualNoCase(*holder, m_lentPath)) {
    bool found = false;
    ancestor = ParsedAncestor(name, &found);
    if (!found) ancestor = ReadAncestor(m_lent, name, m_keepReadAhead ? &m_readAhead : nullptr, ListedSource(name));
  } else if (holder) {
    HLIBRARY library = ShrLibraryOpen(m_session->pool, holder->c_str(), SHR_LIBRARY_READ, 0);
    if (library) {
      ancestor = ReadAncestor(library, name);
      ShrLibraryClose(library);
    }
  }
  return m_ancestors.emplace(std::move(key), std::move(ancestor)).first->second;
}

// The ancestor that a compile of the object's source (the one ReadAncestor would read) already found.
std::u16string SessionClassIndex::ParsedAncestor(std::u16string_view object, bool* found) const {
  *found = false;
  if (m_parsedAncestors.empty()) return {};
  const std::u16string source =
      m_lentEntries && object.find(u'.') == std::u16string_view::npos ? ListedSource(object)
                                                                     : LowerName(SourceEntryFor(m_lent, object));
  auto parsed = source.empty() ? m_parsedAncestors.end() : m_parsedAncestors.find(source);
  if (parsed == m_parsedAncestors.end()) return {};
  *found = true;
  return parsed->second;
}

std::u16string SessionClassIndex::ListedSource(std::u16string_view object) const {
  if (!m_lentEntries || object.find(u'.') != std::u16string_view::npos) return {};
  // One name, its last letter tried in turn.
  std::u16string candidate = LowerName(object) + u".sr_";
  for (char16_t letter : kSourceLetters) {
    candidate.back() = letter;
    if (m_lentEntries->count(candidate)) return candidate;
  }
  return {};
}

void SessionClassIndex::NoteParsed(std::u16string_view sourceName, const SourceModel& model) {
  if (!m_lent) return;
  m_parsedAncestors[LowerName(sourceName)] = AncestorIn(model, SplitEntryName(sourceName).first);
}

bool SessionClassIndex::TakeReadAhead(std::u16string_view sourceName, std::string_view bytes, SourceModel* model) {
  if (m_readAhead.empty()) return false;
  auto kept = m_readAhead.find(LowerName(sourceName));
  if (kept == m_readAhead.end()) return false;
  // Within the rebuild's batch no other writer changes a source between its read ahead and its turn.
  bool same = kept->second.size == bytes.size() && kept->second.hash == std::hash<std::string_view>{}(bytes);
  if (same) *model = std::move(kept->second.model);
  m_readAhead.erase(kept);
  return same;
}

SourceParseOptions SessionClassIndex::Options() {
  SourceParseOptions options;
  options.isKnownClass = [this](std::u16string_view name) { return IsKnown(name); };
  options.ancestorOf = [this](std::u16string_view name) -> std::u16string_view { return AncestorOf(name); };
  return options;
}

void SessionClassIndex::ReadLibraries() {
  m_read = true;
  m_listed = DistinctLibraries(m_session);
  std::vector<std::u16string> paths = m_listed;
  // The extra library listed a second time would add nothing.
  bool listed = false;
  for (const auto& path : paths) listed = listed || text::EqualNoCase(path, m_extraLibrary);
  if (!m_extraLibrary.empty() && !listed) paths.push_back(m_extraLibrary);
  for (auto& path : paths) {
    // A library that does not open (the machine's own among them) declares nothing here.
    if (FailureOf(path) || IsVmOwnLibrary(path)) continue;
    // The library a rebuild lends with its listing is not listed again: the listing was made before the rebuild's
    // batch began, and a reader of the library finds it as it was then.
    if (m_lentEntries && !m_stampHandle && text::EqualNoCase(path, m_lentPath)) {
      size_t position = m_paths.size();
      m_paths.push_back(std::move(path));
      for (const auto& entry : *m_lentEntries) {
        auto [object, suffix] = SplitEntryName(entry);
        if (!suffix.empty() && ClassLetterOf(suffix)) m_objects.emplace(std::u16string(object), position);
      }
      continue;
    }
    HLIBRARY stamped = nullptr;
    if (m_stampHandle) {
      // Taken before the listing: a change made in between shows as one.
      stamped = m_stampHandle(path);
      LONGLONG stamp = 0;
      if (!stamped || ShrLibraryChangeStamp(stamped, &stamp) != 0) m_stale = true;
      m_stamps.emplace_back(stamped, stamp);
    }
    // Listed through the handle the run writes with, when there is one: what the run stored and has not
    // committed yet is the run's too.
    HLIBRARY library = stamped ? stamped : ShrLibraryOpen(m_session->pool, path.c_str(), SHR_LIBRARY_READ, 0);
    if (!library) {
      NoteFailure(path, GetLastError());
      if (m_stampHandle) m_stamps.pop_back();
      continue;
    }
    IndexedLibrary indexed{m_paths.size(), &m_objects};
    m_paths.push_back(std::move(path));
    ShrLibraryListEntries(library, u"^.*$", AddIndexedObject, &indexed);
    if (library != stamped) ShrLibraryClose(library);
  }
}

bool SessionClassIndex::Current(const VmSessionRecord* session, std::u16string_view extraLibrary) {
  if (!m_read || m_stale || !m_failures.empty() || session != m_session || !m_stampHandle) return false;
  if (DistinctLibraries(session) != m_listed) return false;
  // An extra library the list holds adds nothing: compiles into any library of the list share one index.
  auto adds = [&](std::u16string_view extra) {
    if (extra.empty()) return false;
    for (const auto& path : m_listed)
      if (text::EqualNoCase(path, extra)) return false;
    return true;
  };
  if (!text::EqualNoCase(extraLibrary, m_extraLibrary) && (adds(extraLibrary) || adds(m_extraLibrary))) return false;
  for (size_t i = 0; i < m_paths.size(); ++i) {
    HLIBRARY stamped = m_stampHandle(m_paths[i]);
    LONGLONG stamp = 0;
    if (stamped != m_stamps[i].first || ShrLibraryChangeStamp(stamped, &stamp) != 0 || stamp != m_stamps[i].second)
      return false;
  }
  return true;
}

void SessionClassIndex::NoteStored(std::u16string_view library, std::u16string_view object) {
  if (!m_read || m_stale) return;
  std::u16string key = LowerName(object);
  m_ancestors.erase(key);
  const std::u16string full = FullLibraryPath(std::u16string(library));
  // The first library of the list that is this file now holds it, unless one before it did already.
  for (size_t i = 0; i < m_paths.size(); ++i) {
    if (!text::EqualNoCase(FullLibraryPath(m_paths[i]), full)) continue;
    auto [held, added] = m_objects.try_emplace(key, i);
    if (!added && i < held->second) held->second = i;
    return;
  }
  // Not a library the index read: it cannot say where the object is.
  m_stale = true;
}

size_t SessionClassIndex::EntriesIndexed() { return g_entriesIndexed.load(std::memory_order_relaxed); }

DWORD SessionClassIndex::FailureOf(std::u16string_view path) const {
  for (const auto& [failed, error] : m_failures)
    if (text::EqualNoCase(failed, path)) return error;
  return 0;
}

void SessionClassIndex::NoteFailure(std::u16string_view path, DWORD error) {
  if (!FailureOf(path)) m_failures.emplace_back(path, error ? error : ERROR_GEN_FAILURE);
}

LONG CompileSessionEntry(VmSessionRecord* session, LPCWSTR library, LPCWSTR entry, bool resolveNames) {
  if (!library || !library[0] || !entry || !entry[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // In a run the library stays open and the class index is kept from one entry to the next: read once per
  // run, not once per entry, while nothing but the run's own compiles changes the libraries.
  EntryRun* run = EntryRun::Of(session);
  HLIBRARY file = run ? run->Writer(library) : ShrLibraryOpen(session->pool, library, SHR_LIBRARY_READWRITE, 0);
  if (!file) return 0;
  auto release = [&] {
    if (!run) ShrLibraryClose(file);
  };
  std::u16string source = SourceEntryFor(file, entry);
  if (source.empty()) {
    release();
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  std::optional<SessionClassIndex> own;
  SessionClassIndex* index = nullptr;
  if (resolveNames) index = run ? run->ClassIndex(session, library) : &own.emplace(session, library);
  if (index) index->LendLibrary(library, file);
  // A run compiles an entry again in each of its passes, mostly to the same bytes: what the run itself wrote
  // then stands. Written again, the same bytes change nothing within the same second, but in a later one they
  // change the entry's time alone, and that commit writes the journal and waits on the disk.
  KeepCompiled keep;
  if (run)
    keep = [&](std::u16string_view compiledName, std::string_view compiled) {
      std::string stored;
      const std::u16string name(compiledName);
      return run->Compiled(library, compiledName) && ReadLibraryEntry(file, name.c_str(), &stored) &&
             stored == compiled;
    };
  SourceError error;
  int result = CompileSourceEntry(file, source, index ? index->Options() : SourceParseOptions{}, &error, keep);
  DWORD code = GetLastError();
  if (index) index->LendLibrary({}, nullptr);
  release();
  if (run && result == 0) run->NoteCompiled(library, CompiledEntryName(source));
  if (SessionClassIndex* kept = run ? run->KeptIndex() : nullptr)
    kept->NoteStored(library, SplitEntryName(source).first);
  if (result != 0) {
    // Only what the source says wrong is a message; a library that fails keeps its code.
    if (error.line > 0) {
      AddPendingMessage(session, library, CompiledEntryName(source), error.line, error.message);
      code = ERROR_INVALID_DATA;
    }
    SetLastError(code);
    return 0;
  }
  SessionModel::Drop(session);
  return 1;
}

LONG RebuildSessionObjects(VmSessionRecord* session, LONG kind) {
  if (kind != VM_REBUILD_INCREMENTAL && kind != VM_REBUILD_FULL && kind != VM_REBUILD_MIGRATE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  SessionClassIndex index(session, {});
  SourceParseOptions options = index.Options();
  bool failed = false;
  bool changed = false;
  for (const auto& path : DistinctLibraries(session)) {
    // The machine's own library is no file; any other that fails to open or list fails the rebuild.
    if (IsVmOwnLibrary(path)) continue;
    HLIBRARY library = nullptr;
    DWORD error = index.FailureOf(path);
    if (!error) {
      library = ShrLibraryOpen(session->pool, path.c_str(), SHR_LIBRARY_READWRITE, 0);
      // A read-only library fails only when it holds something to compile.
      if (!library && GetLastError() == ERROR_ACCESS_DENIED)
        library = ShrLibraryOpen(session->pool, path.c_str(), SHR_LIBRARY_READ, 0);
      if (!library) error = GetLastError();
    }
    if (!library) {
      index.NoteFailure(path, error);
      ReportLibraryFailure(session, path, error);
      failed = true;
      continue;
    }
    LibraryListing listing;
    // A listing that stops part-way would compile part of the library: none of it is compiled then.
    if (ShrLibraryListEntries(library, u"^.*$", ListRebuildEntry, &listing) < 0) {
      ReportLibraryFailure(session, path, GetLastError());
      ShrLibraryClose(library);
      failed = true;
      continue;
    }
    std::vector<std::u16string> stale;
    // The checks share one read of the library: its lock is taken once, not once for each entry they read.
    // It ends before the compiles, which write.
    bool reading = kind == VM_REBUILD_INCREMENTAL && ShrLibraryBeginRead(library) == 0;
    for (const auto& [source, time] : listing.sources) {
      if (kind != VM_REBUILD_INCREMENTAL || !IsCompiledCurrent(library, listing, source, time)) stale.push_back(source);
    }
    if (reading) ShrLibraryEndRead(library);
    if (!stale.empty()) {
      std::vector<std::pair<std::u16string, SourceError>> failures;
      // A compile that parses ahead on its own has no use for the sources the look-ups parse: none are kept.
      index.LendLibrary(path, library, &listing.entries, !CompilesParsingAhead(stale.size()));
      int compiled = CompileSourceEntries(
          library, stale, options, &failures,
          [&](std::u16string_view source, const SourceModel& model) { index.NoteParsed(source, model); },
          [&](std::u16string_view source, std::string_view bytes, SourceModel* model) {
            return index.TakeReadAhead(source, bytes, model);
          });
      index.LendLibrary({}, nullptr);
      if (compiled < 0) ReportLibraryFailure(session, path, GetLastError());
      changed = changed || compiled > 0;
      failed = failed || compiled != static_cast<int>(stale.size());
      for (const auto& [source, error] : failures) {
        if (error.line > 0) AddPendingMessage(session, path, CompiledEntryName(source), error.line, error.message);
      }
    }
    ShrLibraryClose(library);
  }
  if (changed) SessionModel::Drop(session);
  // Objects that did not compile keep their old format, so the session still needs a migration.
  if (kind == VM_REBUILD_MIGRATE && !failed) session->versionState = kVmVersionCurrent;
  return failed ? 2 : 0;
}

}  // namespace qxvm
