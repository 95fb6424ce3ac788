// object_transfer.cpp - copying and moving an object between libraries together with its companion entries:
// its source, its compiled entry and, for a form, its numbered parts.
#include <qxshr190.h>
#include <win/text.h>

#include <string>
#include <vector>

#include "entrydialogs/maintenance/library_maintenance.h"
#include "framework/utilities/scratch_library.h"

namespace {

constexpr LONG kFormKind = 23;
constexpr LONG kReportKind = 25;
constexpr LONG kQueryKind = 26;
constexpr LONG kPipelineKind = 34;
constexpr LONG kProjectKind = 35;
constexpr LONG kNoRule = -2;
constexpr LONG kFailed = -1;

std::u16string Named(std::u16string_view base, const char16_t* suffix) {
  return std::u16string(base) + u"." + suffix;
}

bool HasEntry(HLIBRARY library, const std::u16string& name) { return library && ShrEntryFind(library, name.c_str()) == 0; }

// The entries of the object, in the order they travel; false for a kind without a rule. A form's parts
// ("<base>@1", "<base>@2", ...) follow as reports for as long as the source library holds them.
bool EntriesOf(LONG kind, std::u16string_view base, HLIBRARY source, std::vector<std::u16string>& entries) {
  switch (kind) {
    case kReportKind: entries = {Named(base, u"srd"), Named(base, u"gto")}; return true;
    case kQueryKind: entries = {Named(base, u"srq")}; return true;
    case kPipelineKind: entries = {Named(base, u"srp")}; return true;
    case kProjectKind: entries = {Named(base, u"srj")}; return true;
    case kFormKind: break;
    default: return false;
  }
  entries = {Named(base, u"srw"), Named(base, u"win")};
  for (int part = 1;; ++part) {
    std::u16string name = text::Format(u"%s@%i", std::u16string(base).c_str(), part);
    std::u16string partSource = Named(name, u"srd");
    std::u16string partObject = Named(name, u"gto");
    if (!HasEntry(source, partSource) && !HasEntry(source, partObject)) break;
    // A part that is there but does not travel whole fails the object.
    entries.push_back(partSource);
    entries.push_back(partObject);
  }
  return true;
}

bool ValidArguments(IdeContext* context, void* caller, LPCWSTR baseName, LPCWSTR sourceLibrary, LPCWSTR targetLibrary) {
  return context && caller && baseName && sourceLibrary && targetLibrary;
}

// Deletes the entries from the library in one batch; false leaves them all.
bool DeleteAll(ShrPool* pool, LPCWSTR libraryPath, const std::vector<std::u16string>& entries) {
  HLIBRARY library = ShrLibraryOpen(pool, libraryPath, SHR_LIBRARY_READWRITE, 0);
  if (!library || ShrLibraryBeginBatch(library) != 0) {
    ShrLibraryClose(library);
    return false;
  }
  bool deleted = true;
  for (const std::u16string& name : entries)
    if (ShrEntryFind(library, name.c_str()) == 0 && ShrEntryDelete(library, name.c_str()) != 0) deleted = false;
  deleted = ShrLibraryEndBatch(library, deleted) == 0 && deleted;
  ShrLibraryClose(library);
  return deleted;
}

bool SameLibrary(LPCWSTR a, LPCWSTR b) {
  LPWSTR first = ShrPathCanonical(a);
  LPWSTR second = ShrPathCanonical(b);
  bool same = first && second && text::EqualNoCase(text::View(first), text::View(second));
  ShrPathCanonicalFree(first);
  ShrPathCanonicalFree(second);
  return same;
}

// The target's entries that a move would replace, kept in a scratch library beside the temporary files so
// that a move that cannot finish puts them back instead of leaving the target without them.
class ReplacedEntries {
 public:
  ReplacedEntries(ShrPool* pool, LPCWSTR targetLibrary) : m_pool(pool), m_target(targetLibrary) {}
  ReplacedEntries(const ReplacedEntries&) = delete;
  ReplacedEntries& operator=(const ReplacedEntries&) = delete;

  // False when an entry that would be replaced cannot be kept.
  bool Keep(const std::vector<std::u16string>& entries) {
    HLIBRARY target = ShrLibraryOpen(m_pool, m_target, SHR_LIBRARY_READ, 0);
    for (const std::u16string& name : entries)
      if (HasEntry(target, name)) m_names.push_back(name);
    ShrLibraryClose(target);
    if (m_names.empty()) return true;
    return m_scratch.Fill(m_pool, u"qxm", m_target, m_names);
  }

  void PutBack() {
    for (const std::u16string& name : m_names) ShrEntryCopy(m_pool, name.c_str(), nullptr, m_scratch.Path().c_str(), m_target);
  }

 private:
  ShrPool* m_pool;
  LPCWSTR m_target;
  std::vector<std::u16string> m_names;
  qxlib::ScratchLibrary m_scratch;
};

// The source library of a transfer, open for reading from the listing of the object's entries to the end of
// their copies, in one read session: its lock is taken once, and every entry comes from the same state.
class SourceLibrary {
 public:
  SourceLibrary(ShrPool* pool, LPCWSTR path)
      : m_handle(ShrLibraryOpen(pool, path, SHR_LIBRARY_READ, 0)), m_read(m_handle) {}
  ~SourceLibrary() { Close(); }
  HLIBRARY Handle() const { return m_handle; }
  // Lets the library's lock go, before a commit to it or a change made to it.
  void EndRead() { m_read.End(); }
  void Close() {
    m_read.End();
    ShrLibraryClose(m_handle);
    m_handle = nullptr;
  }

 private:
  HLIBRARY m_handle;
  ShrLibraryReadScope m_read;
};

// Copies the entries in order until one fails, in one transaction on the target, and answers how many are
// there afterwards: a copy keeps those before the failure, a move's copies stay only all together. Both
// libraries are held open meanwhile, so that the copies read through the one and join the other's batch: an
// object takes one commit, and no file is opened again for each entry.
size_t CopyInOrder(ShrPool* pool, const std::vector<std::u16string>& entries, SourceLibrary& source,
                   LPCWSTR sourceLibrary, LPCWSTR targetLibrary, bool allOrNone) {
  HLIBRARY target = ShrLibraryOpen(pool, targetLibrary, SHR_LIBRARY_READWRITE, 0);
  bool batch = target && ShrLibraryBeginBatch(target) == 0;
  // Without the batch each copy commits on its own, and the target may be the source's own file.
  if (!batch) source.EndRead();
  size_t copied = 0;
  while (copied < entries.size() &&
         ShrEntryCopy(pool, entries[copied].c_str(), nullptr, sourceLibrary, targetLibrary) == 0)
    ++copied;
  // The target may be the source's own file: its commit waits for no reader of ours.
  source.EndRead();
  if (batch) {
    bool keep = !allOrNone || copied == entries.size();
    if (ShrLibraryEndBatch(target, keep) != 0 || !keep) copied = 0;
  }
  ShrLibraryClose(target);
  return copied;
}

LONG Transfer(IdeContext* context, void* caller, LPCWSTR baseName, LPCWSTR sourceLibrary, LPCWSTR targetLibrary,
              LONG kind, bool move) {
  if (!ValidArguments(context, caller, baseName, sourceLibrary, targetLibrary)) return kNoRule;
  std::vector<std::u16string> entries;
  SourceLibrary source(context->pool, sourceLibrary);
  // Deleting the origin of a move onto itself would delete the only copy.
  if (move && SameLibrary(sourceLibrary, targetLibrary)) return EntriesOf(kind, baseName, source.Handle(), entries) ? 0 : kNoRule;
  if (!EntriesOf(kind, baseName, source.Handle(), entries)) return kNoRule;
  ReplacedEntries replaced(context->pool, targetLibrary);
  if (move && !replaced.Keep(entries)) return kFailed;
  size_t copied = CopyInOrder(context->pool, entries, source, sourceLibrary, targetLibrary, move);
  // A move deletes from it next.
  source.Close();
  if (copied == entries.size() && (!move || DeleteAll(context->pool, sourceLibrary, entries))) return 0;
  // A move that cannot finish takes its copies back and restores what they replaced, so the object stays
  // whole in its library and the target as it was.
  if (move && copied > 0) {
    DeleteAll(context->pool, targetLibrary, std::vector<std::u16string>(entries.begin(), entries.begin() + copied));
    replaced.PutBack();
  }
  return kFailed;
}

}  // namespace

QX_ENTRY_EXPORT LONG PL_ObjectCopy(IdeContext* context, void* caller, LPCWSTR baseName, LPCWSTR sourceLibrary,
                                   LPCWSTR targetLibrary, LONG kindCode) {
  return Transfer(context, caller, baseName, sourceLibrary, targetLibrary, kindCode, false);
}

QX_ENTRY_EXPORT LONG PL_ObjectMove(IdeContext* context, void* caller, LPCWSTR baseName, LPCWSTR sourceLibrary,
                                   LPCWSTR targetLibrary, LONG kindCode) {
  return Transfer(context, caller, baseName, sourceLibrary, targetLibrary, kindCode, true);
}
