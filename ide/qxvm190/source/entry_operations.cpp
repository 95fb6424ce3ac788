// entry_operations.cpp - objects deleted, copied and moved with their companions, and sources rewritten without
// a structure or a function; each library touched changes in one batch.
#include "source/entry_operations.h"

#include <qxvm190.h>

#include <mutex>
#include <new>
#include <optional>
#include <unordered_map>

#include "source/class_model.h"
#include "source/compile_session.h"
#include "source/compiled_entry.h"
#include "source/entry_run.h"

namespace qxvm {

namespace {

DWORD LastErrorOr(DWORD fallback) {
  DWORD error = GetLastError();
  return error ? error : fallback;
}

// A library handle closed on every path; closing it rolls back a batch not ended.
class HeldLibrary {
 public:
  HeldLibrary(std::u16string_view path, int mode) {
    std::u16string own(path);
    m_library = ShrLibraryOpen(nullptr, own.c_str(), mode, 0);
  }
  ~HeldLibrary() { ShrLibraryClose(m_library); }
  HeldLibrary(const HeldLibrary&) = delete;
  HeldLibrary& operator=(const HeldLibrary&) = delete;
  HLIBRARY Get() const { return m_library; }

 private:
  HLIBRARY m_library = nullptr;
};

// The changes made through a handle between its start and Commit are one transaction; without Commit none stays.
class HeldBatch {
 public:
  explicit HeldBatch(HLIBRARY library) : m_library(library) {
    m_error = ShrLibraryBeginBatch(library) == 0 ? 0 : LastErrorOr(ERROR_WRITE_FAULT);
  }
  ~HeldBatch() {
    if (!m_error && !m_ended) ShrLibraryEndBatch(m_library, FALSE);
  }
  HeldBatch(const HeldBatch&) = delete;
  HeldBatch& operator=(const HeldBatch&) = delete;
  DWORD Error() const { return m_error; }
  [[nodiscard]] DWORD Commit() {
    m_ended = true;
    return ShrLibraryEndBatch(m_library, TRUE) == 0 ? 0 : LastErrorOr(ERROR_WRITE_FAULT);
  }

 private:
  HLIBRARY m_library;
  DWORD m_error = 0;
  bool m_ended = false;
};

bool HasEntry(HLIBRARY library, const std::u16string& name) { return ShrEntryFind(library, name.c_str()) == 0; }

DWORD WriteWholeEntry(HLIBRARY library, const std::u16string& name, const std::string& bytes, LPCWSTR comment) {
  if (ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, comment) != 0) return LastErrorOr(ERROR_WRITE_FAULT);
  auto size = static_cast<DWORD>(bytes.size());
  bool written = ShrEntryWrite(library, bytes.data(), size) == static_cast<int>(size);
  DWORD error = written ? 0 : LastErrorOr(ERROR_WRITE_FAULT);
  if (ShrEntryClose(library) != 0 && !error) error = LastErrorOr(ERROR_WRITE_FAULT);
  return error;
}

// Compiles the source entry inside the open batch; a source that does not compile is ERROR_INVALID_DATA. kept,
// when given, is the run's index for the library.
DWORD CompileWithinBatch(VmSessionRecord* session, HLIBRARY library, std::u16string_view libraryPath,
                         const std::u16string& source, SessionClassIndex* kept = nullptr) {
  std::optional<SessionClassIndex> own;
  if (!kept) kept = &own.emplace(session, std::u16string(libraryPath));
  SourceError error;
  SetLastError(0);
  if (CompileSourceEntry(library, source, kept->Options(), &error) == 0) return 0;
  return error.line ? ERROR_INVALID_DATA : LastErrorOr(ERROR_INVALID_DATA);
}

bool SameLibraryFile(std::u16string_view a, std::u16string_view b) {
  auto full = [](std::u16string_view path) {
    std::u16string own(path);
    WCHAR buffer[MAX_PATH * 2];
    DWORD length = GetFullPathNameW(own.c_str(), MAX_PATH * 2, buffer, nullptr);
    return length && length < MAX_PATH * 2 ? std::u16string(buffer, length) : own;
  };
  return text::EqualNoCase(full(a), full(b));
}

// One entry of an object as read from its library.
struct ObjectPart {
  explicit ObjectPart(const std::u16string* entryName) : name(entryName) {}
  const std::u16string* name;
  bool present = false;
  std::string bytes;
  std::u16string comment;
};

}  // namespace

bool ObjectEntriesOf(std::u16string_view object, char16_t letter, ObjectEntries* entries) {
  if (letter >= u'A' && letter <= u'Z') letter = static_cast<char16_t>(letter - u'A' + u'a');
  if (object.empty() || object.find(u'.') != std::u16string_view::npos) return false;
  std::u16string source = std::u16string(object) + u".sr" + letter;
  std::u16string compiled = CompiledEntryName(source);
  if (compiled.empty()) return false;
  *entries = {std::u16string(object), letter, std::move(source), std::move(compiled), std::u16string(object) + u".bin"};
  return true;
}

bool ObjectEntriesOfEntry(std::u16string_view entry, ObjectEntries* entries) {
  size_t dot = entry.rfind(u'.');
  if (dot == std::u16string_view::npos || dot == 0) return false;
  std::u16string_view object = entry.substr(0, dot), suffix = entry.substr(dot + 1);
  if (suffix.size() == 3 && SourceWordIs(suffix.substr(0, 2), u"sr")) return ObjectEntriesOf(object, suffix[2], entries);
  for (char16_t letter : std::u16string_view(u"adfjmpqsuwx")) {
    ObjectEntries candidate;
    if (ObjectEntriesOf(object, letter, &candidate) &&
        text::EqualNoCase(std::u16string_view(candidate.compiled).substr(dot + 1), suffix)) {
      *entries = std::move(candidate);
      return true;
    }
  }
  return false;
}

bool ReadObjectSource(std::u16string_view library, const ObjectEntries& entries, StoredSource* source) {
  HeldLibrary file(library, SHR_LIBRARY_READ);
  std::string bytes;
  return file.Get() && ReadLibraryEntry(file.Get(), entries.source.c_str(), &bytes) &&
         StoredSourceFromBytes(bytes, source);
}

// The run's handle on a library while a run is under way; otherwise one opened here and held by own.
HLIBRARY RunOrOwnHandle(EntryRun* run, std::u16string_view library, int mode, std::optional<HeldLibrary>& own) {
  if (run) return mode == SHR_LIBRARY_READ ? run->Reader(library) : run->Writer(library);
  own.emplace(library, mode);
  return own->Get();
}

DWORD RewriteObjectSource(VmSessionRecord* session, std::u16string_view library, const ObjectEntries& entries,
                          const StoredSource& source) {
  HeldLibrary file(library, SHR_LIBRARY_READWRITE);
  if (!file.Get()) return LastErrorOr(ERROR_GEN_FAILURE);
  HeldBatch batch(file.Get());
  if (DWORD error = batch.Error()) return error;
  // A null comment keeps the source's own.
  if (DWORD error = WriteWholeEntry(file.Get(), entries.source, StoredSourceBytes(source), nullptr)) return error;
  if (DWORD error = CompileWithinBatch(session, file.Get(), library, entries.source)) return error;
  if (DWORD error = batch.Commit()) return error;
  SessionModel::Drop(session);
  return 0;
}

DWORD DeleteObjectEntries(VmSessionRecord* session, std::u16string_view library, const ObjectEntries& entries) {
  // In a run the library stays open from one object to the next; each object is still a transaction of its own.
  std::optional<HeldLibrary> own;
  HLIBRARY file = RunOrOwnHandle(EntryRun::Of(session), library, SHR_LIBRARY_READWRITE, own);
  if (!file) return LastErrorOr(ERROR_GEN_FAILURE);
  HeldBatch batch(file);
  if (DWORD error = batch.Error()) return error;
  // Looked for inside the batch, so that no other writer changes them in between.
  if (!HasEntry(file, entries.source) && !HasEntry(file, entries.compiled)) return ERROR_FILE_NOT_FOUND;
  for (const auto* name : {&entries.source, &entries.compiled, &entries.binary}) {
    if (HasEntry(file, *name) && ShrEntryDelete(file, name->c_str()) != 0) return LastErrorOr(ERROR_WRITE_FAULT);
  }
  return batch.Commit();
}

DWORD DeleteDeclaredStructure(VmSessionRecord* session, DWORD handle) {
  SessionModel* model = SessionModel::Of(session);
  if (!model) return ERROR_NOT_ENOUGH_MEMORY;
  const ModelClass* cls = model->ClassOf(handle);
  // A handle of another session generation may name another class now: its group must agree.
  if (!cls || IsMachineId(cls->id) || !cls->container || !cls->entryKind ||
      (HighWord(handle) && LowWord(handle) != cls->group) || model->KindOf(cls) != KindCodeOfLetter(u's'))
    return ERROR_INVALID_PARAMETER;
  ObjectEntries entries;
  if (!ObjectEntriesOf(cls->object, cls->entryKind, &entries)) return ERROR_INVALID_PARAMETER;
  std::u16string library = cls->library, name = cls->name;
  StoredSource source;
  if (!ReadObjectSource(library, entries, &source)) return ERROR_FILE_NOT_FOUND;
  SourceCutter cutter;
  if (!cutter.Load(std::move(source.text))) return ERROR_INVALID_DATA;
  if (!cutter.CutType(name)) return ERROR_FILE_NOT_FOUND;
  source.text = cutter.Result();
  return RewriteObjectSource(session, library, entries, source);
}

DWORD DeleteDeclaredFunction(VmSessionRecord* session, DWORD group, WORD index) {
  SessionModel* model = SessionModel::Of(session);
  if (!model) return ERROR_NOT_ENOUGH_MEMORY;
  ModelClass* cls = model->WithTables(model->ClassOf(group));
  if (!cls || IsMachineId(cls->id) || !cls->entryKind || index >= cls->members.size()) return ERROR_INVALID_PARAMETER;
  const ModelMember& member = cls->members[index];
  // Only what the object itself declares can leave its source.
  if (member.event || member.declaredBy != cls->id) return ERROR_INVALID_PARAMETER;
  ObjectEntries entries;
  if (!ObjectEntriesOf(cls->object, cls->entryKind, &entries)) return ERROR_INVALID_PARAMETER;
  std::u16string library = cls->library, name = member.name;
  std::vector<SourceArgument> arguments = member.arguments;
  StoredSource source;
  if (!ReadObjectSource(library, entries, &source)) return ERROR_FILE_NOT_FOUND;
  SourceCutter cutter;
  if (!cutter.Load(std::move(source.text))) return ERROR_INVALID_DATA;
  if (!cutter.CutFunction(name, arguments)) return ERROR_FILE_NOT_FOUND;
  source.text = cutter.Result();
  return RewriteObjectSource(session, library, entries, source);
}

DWORD TransferObject(VmSessionRecord* session, std::u16string_view entry, std::u16string_view from,
                     std::u16string_view to, bool move) {
  if (!session) return ERROR_INVALID_HANDLE;
  ObjectEntries entries;
  if (!ObjectEntriesOfEntry(entry, &entries) || SameLibraryFile(from, to)) return ERROR_INVALID_PARAMETER;
  // In a run both libraries stay open from one object to the next, and the run's class index serves each
  // compile; each object is still a transaction of its own.
  EntryRun* run = EntryRun::Of(session);
  // A move stages the origin's deletions in a batch of its own from the start: no other writer changes the
  // object meanwhile, and once the destination has committed, one commit more completes the move.
  std::optional<HeldLibrary> ownOrigin;
  HLIBRARY origin = RunOrOwnHandle(run, from, move ? SHR_LIBRARY_READWRITE : SHR_LIBRARY_READ, ownOrigin);
  if (!origin) return LastErrorOr(ERROR_GEN_FAILURE);
  std::optional<HeldBatch> originBatch;
  if (move) {
    originBatch.emplace(origin);
    if (DWORD error = originBatch->Error()) return error;
  }
  ObjectPart parts[] = {ObjectPart(&entries.binary), ObjectPart(&entries.source), ObjectPart(&entries.compiled)};
  const ObjectPart& source = parts[1];
  for (auto& part : parts) {
    ShrEntryInfo info{};
    if (ShrEntryGetInfo(origin, part.name->c_str(), &info) != 0) continue;
    if (!ReadLibraryEntry(origin, part.name->c_str(), &part.bytes)) return LastErrorOr(ERROR_READ_FAULT);
    part.present = true;
    part.comment = info.comment;
    if (move && ShrEntryDelete(origin, part.name->c_str()) != 0) return LastErrorOr(ERROR_WRITE_FAULT);
  }
  if (!source.present && !parts[2].present) return ERROR_FILE_NOT_FOUND;
  {
    std::optional<HeldLibrary> ownDestination;
    HLIBRARY destination = RunOrOwnHandle(run, to, SHR_LIBRARY_READWRITE, ownDestination);
    if (!destination) return LastErrorOr(ERROR_GEN_FAILURE);
    HeldBatch batch(destination);
    if (DWORD error = batch.Error()) return error;
    for (const auto& part : parts) {
      // What the destination held of the object goes whole: a companion the origin lacks goes too.
      if (!part.present) {
        if (HasEntry(destination, *part.name) && ShrEntryDelete(destination, part.name->c_str()) != 0)
          return LastErrorOr(ERROR_WRITE_FAULT);
        continue;
      }
      if (DWORD error = WriteWholeEntry(destination, *part.name, part.bytes, part.comment.c_str())) return error;
    }
    if (source.present) {
      SessionClassIndex* kept = run ? run->ClassIndex(session, to) : nullptr;
      if (DWORD error = CompileWithinBatch(session, destination, to, entries.source, kept)) return error;
    }
    if (DWORD error = batch.Commit()) return error;
    if (SessionClassIndex* kept = run ? run->KeptIndex() : nullptr) kept->NoteStored(to, entries.object);
  }
  SessionModel::Drop(session);
  // Only now that the destination holds all of it may the origin let go.
  if (!move) return 0;
  if (SessionClassIndex* kept = run ? run->KeptIndex() : nullptr) kept->NoteRemoved();
  return originBatch->Commit();
}

// ---------------------------------------------------------------------------------------------------------
// A run of entry changes.

namespace {

// The runs by the session handle they were begun for; the handle is only compared, never read.
std::mutex g_runsLock;
std::unordered_map<const void*, EntryRun*> g_runs;

}  // namespace

EntryRun::~EntryRun() {
  for (const Held& held : m_held) ShrLibraryClose(held.library);
}

EntryRun* EntryRun::Of(const VmSessionRecord* session) {
  if (!session) return nullptr;
  std::lock_guard lock(g_runsLock);
  auto found = g_runs.find(session);
  return found == g_runs.end() ? nullptr : found->second;
}

bool EntryRun::Begin(VmSessionRecord* session) {
  if (!session) return false;
  {
    std::lock_guard lock(g_runsLock);
    auto found = g_runs.find(session);
    if (found != g_runs.end()) {
      ++found->second->m_depth;
      return true;
    }
  }
  auto* run = new (std::nothrow) EntryRun(session, session->pool);
  if (!run) return false;
  run->m_depth = 1;
  // A pool destroyed before the run ends still closes its libraries. Registered outside the runs' lock, which
  // that end takes.
  if (!ShrHeapAtDestroy(session->pool, EndAtPoolEnd, run)) {
    delete run;
    return false;
  }
  try {
    std::lock_guard lock(g_runsLock);
    g_runs.emplace(session, run);
  } catch (const std::bad_alloc&) {
    ShrHeapCancelAtDestroy(session->pool, EndAtPoolEnd, run);
    delete run;
    return false;
  }
  return true;
}

void EntryRun::End(const void* session) {
  EntryRun* run = nullptr;
  {
    std::lock_guard lock(g_runsLock);
    auto found = g_runs.find(session);
    if (found == g_runs.end() || --found->second->m_depth > 0) return;
    run = found->second;
    g_runs.erase(found);
  }
  ShrHeapCancelAtDestroy(run->m_pool, EndAtPoolEnd, run);
  delete run;
}

void EntryRun::EndAtPoolEnd(void* data) {
  auto* run = static_cast<EntryRun*>(data);
  {
    std::lock_guard lock(g_runsLock);
    g_runs.erase(run->m_session);
  }
  delete run;
}

HLIBRARY EntryRun::Open(std::u16string_view path, std::u16string key, bool writable) {
  std::u16string own(path);
  HLIBRARY library = ShrLibraryOpen(m_pool, own.c_str(), writable ? SHR_LIBRARY_READWRITE : SHR_LIBRARY_READ, 0);
  if (!library) return nullptr;
  try {
    m_held.push_back({std::move(key), writable, library});
  } catch (...) {
    ShrLibraryClose(library);
    throw;
  }
  return library;
}

HLIBRARY EntryRun::Reader(std::u16string_view path) {
  std::u16string key = LowerName(path);
  // The writer first: its reads see what the run deleted.
  for (const Held& held : m_held)
    if (held.key == key && held.writable) return held.library;
  for (const Held& held : m_held)
    if (held.key == key) return held.library;
  return Open(path, std::move(key), false);
}

SessionClassIndex* EntryRun::ClassIndex(VmSessionRecord* session, std::u16string_view extraLibrary) {
  if (m_index && m_index->Current(session, extraLibrary)) return m_index.get();
  m_index = std::make_unique<SessionClassIndex>(session, std::u16string(extraLibrary));
  // Stamped through the handles the run changes the libraries with: the writer's own commits leave its stamp
  // alone, and are noted instead.
  m_index->KeepStamps([this](std::u16string_view path) { return Reader(path); });
  return m_index.get();
}

namespace {

std::u16string CompiledKey(std::u16string_view library, std::u16string_view compiledName) {
  return LowerName(library) + u'|' + LowerName(compiledName);
}

}  // namespace

bool EntryRun::Compiled(std::u16string_view library, std::u16string_view compiledName) const {
  return m_compiled.count(CompiledKey(library, compiledName)) != 0;
}

void EntryRun::NoteCompiled(std::u16string_view library, std::u16string_view compiledName) {
  m_compiled.insert(CompiledKey(library, compiledName));
}

HLIBRARY EntryRun::Writer(std::u16string_view path) {
  std::u16string key = LowerName(path);
  for (const Held& held : m_held)
    if (held.key == key && held.writable) return held.library;
  return Open(path, std::move(key), true);
}

}  // namespace qxvm
