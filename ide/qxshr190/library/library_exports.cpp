// library_exports.cpp - the entry points of the library services: handles, the current entry, listing,
// copying and the source-control version of entries.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "qxshr190/library_names.h"
#include "library/companion_entry.h"
#include "library/library_file.h"
#include "qxshr190/library.h"
#include "regex_program.h"

// A handle: one open library and its current entry.
struct LibraryHandle {
  enum class Entry { kNone, kReading, kWriting };

  // Recursive: a listing callback may call back into the same handle on the same thread.
  std::recursive_mutex mutex;
  shr::LibraryFilePtr file;
  Entry entry = Entry::kNone;
  std::u16string entryName;
  shr::EntryRow row;                      // reading: the entry's directory data
  bool rowHasComment = false;             // reading: the row's comment was read (else it is empty)
  // A reader that asked for the comment of an entry it opened has its later entries read with theirs.
  bool commentsWanted = false;
  std::string data;                       // reading: the entry's bytes; writing: what was written so far
  size_t offset = 0;                      // reading: the next byte
  std::optional<std::u16string> comment;  // writing: the comment to store, none to keep the stored one
  bool writeFailed = false;
  std::u16string infoComment;  // what ShrLibraryGetInfo hands out
  std::u16string openedAs;     // the path it was opened with
  std::thread::id owner = std::this_thread::get_id();  // the thread that opened it
};

namespace {

constexpr int kFailed = -1;

LONG Seconds(int64_t value) {
  return static_cast<LONG>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, value)));
}

// Ends with last error set: kFailed for an error, else the result.
int Finish(DWORD error, int result = 0) {
  SetLastError(error);
  return error ? kFailed : result;
}

// The handles whose files keep a read (LibraryFile::EndRead with keep), and the thread that ends each one
// when it has been left alone for a moment. A handle whose file keeps a read is listed; one listed may have
// joined its read since, which its lock tells. It is listed and forgotten under its own lock, and forgotten
// before it goes.
class KeptReads {
 public:
  using Clock = std::chrono::steady_clock;
  // False when it cannot be kept (no thread to end it, no memory): the caller ends the read itself.
  bool Keep(LibraryHandle* handle) {
    std::lock_guard lock(m_mutex);
    try {
      if (!m_started) {
        std::thread([this] { EndLeftAlone(); }).detach();
        m_started = true;
      }
      // Every deadline set before is earlier: the thread needs waking only when it waits for none. A run of
      // reads only moves its handle's deadline.
      if (m_kept.empty()) m_wake.notify_one();
      m_kept.insert_or_assign(handle, Clock::now() + shr::LibraryFile::kKeptReadLeftAlone);
    } catch (const std::exception&) {
      return false;
    }
    return true;
  }
  void Forget(LibraryHandle* handle) {
    std::lock_guard lock(m_mutex);
    m_kept.erase(handle);
  }

 private:
  void EndLeftAlone() {
    std::unique_lock lock(m_mutex);
    for (;;) {
      if (m_kept.empty()) {
        m_wake.wait(lock);
        continue;
      }
      // A copy: the entry may go while this waits.
      const Clock::time_point next = std::min_element(m_kept.begin(), m_kept.end(), [](const auto& a, const auto& b) {
                                       return a.second < b.second;
                                     })->second;
      const auto now = Clock::now();
      if (next > now) {
        m_wake.wait_until(lock, next);
        continue;
      }
      for (auto it = m_kept.begin(); it != m_kept.end();) {
        if (it->second > now) {
          ++it;
          continue;
        }
        // Never waits for a handle in use: its owner ends or joins the read itself.
        std::unique_lock held(it->first->mutex, std::try_to_lock);
        if (!held.owns_lock()) {
          it->second = now + shr::LibraryFile::kKeptReadLeftAlone;
          ++it;
          continue;
        }
        if (it->first->file) it->first->file->EndKeptRead();
        it = m_kept.erase(it);
      }
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::map<LibraryHandle*, Clock::time_point> m_kept;
  bool m_started = false;
};

KeptReads& Kept() {
  static auto* kept = new KeptReads;  // never destroyed: its thread may wait on it until the process ends
  return *kept;
}

// Ends the read the handle's file keeps, if any; the handle's lock is held.
void EndKeptRead(LibraryHandle& library) {
  if (!library.file || !library.file->ReadKept()) return;
  Kept().Forget(&library);
  library.file->EndKeptRead();
}

// Runs an operation on a handle under its lock; nothing thrown leaves the module. A read the handle keeps
// ends first, but for an operation that joins it.
template <typename Body>
int OnLibrary(HLIBRARY library, Body&& body, bool joinsKeptRead = false) {
  if (!library || !library->file) return Finish(ERROR_INVALID_HANDLE);
  try {
    std::lock_guard lock(library->mutex);
    if (!joinsKeptRead) EndKeptRead(*library);
    return body(*library);
  } catch (const std::bad_alloc&) {
    return Finish(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    return Finish(ERROR_GEN_FAILURE);
  }
}

template <typename Body>
int Guard(Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return Finish(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    return Finish(ERROR_GEN_FAILURE);
  }
}

void CopyCut(std::u16string_view text, WCHAR* out, size_t capacity) {
  size_t length = std::min(text.size(), capacity - 1);
  text.copy(out, length);
  out[length] = 0;
}

std::u16string CutComment(LPCWSTR comment) { return std::u16string(text::View(comment).substr(0, SHR_COMMENT_MAX)); }

// Forgets the current entry; what was written of it is dropped.
void DropEntry(LibraryHandle& library) {
  library.entry = LibraryHandle::Entry::kNone;
  // The room of an ordinary entry is kept for the next one; a big one's is given back.
  constexpr size_t kKeptRoom = 1 << 20;
  if (library.data.capacity() > kKeptRoom)
    library.data = std::string();
  else
    library.data.clear();
  library.offset = 0;
  library.comment.reset();
  library.writeFailed = false;
}

// Ends the current entry; a written entry is committed unless one of its writes failed.
DWORD CloseEntry(LibraryHandle& library) {
  DWORD error = 0;
  if (library.entry == LibraryHandle::Entry::kWriting) {
    error = library.writeFailed
                ? ERROR_WRITE_FAULT
                : library.file->StoreEntry(library.entryName, library.comment ? &*library.comment : nullptr,
                                           std::time(nullptr), library.data);
  }
  DropEntry(library);
  return error;
}

// Whether a name is the entry being read's: the name it was opened by, nearly always, or one in another case.
bool IsEntryBeingRead(const LibraryHandle& library, LPCWSTR name) {
  if (library.entry != LibraryHandle::Entry::kReading) return false;
  const std::u16string& opened = library.entryName;
  // One pass, to the first difference: no entry name holds a NUL.
  size_t at = 0;
  while (at < opened.size() && name[at] == opened[at]) ++at;
  if (at == opened.size() && name[at] == 0) return true;
  return text::EqualNoCase(opened, name);
}

shr::LibraryFilePtr OpenFile(LPCWSTR path, bool writable, DWORD& error) {
  shr::OpenFailure failure;
  if (!path) {
    error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  return shr::LibraryFile::Open(path, writable, failure, error);
}

// Opens the library file for one operation whose Windows error becomes the result.
template <typename Body>
int OnLibraryFile(LPCWSTR path, bool writable, Body&& body) {
  return Guard([&] {
    DWORD error = 0;
    auto file = OpenFile(path, writable, error);
    return Finish(file ? body(*file) : error);
  });
}

std::shared_ptr<const shr::Regex> PatternOf(LPCWSTR pattern) {
  return pattern ? shr::CompiledPattern(pattern) : nullptr;
}

// The handles open in this process by the file they hold. A copy by path made on a handle's own thread works
// through the handle's connection: inside the handle's batch, which it would otherwise wait for (on its own
// thread, until it gives up), and without opening the file again for every entry.
class OpenHandles {
 public:
  void Add(LibraryHandle* handle) {
    std::lock_guard lock(m_mutex);
    m_byFile.emplace(handle->file->Identity(), handle);
  }
  void Remove(LibraryHandle* handle) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_byFile.begin(); it != m_byFile.end(); ++it) {
      if (it->second != handle) continue;
      m_byFile.erase(it);
      return;
    }
  }
  // A handle of this thread on the file, locked for the caller: for writing, one in a batch; for reading, one
  // outside a batch, whose reads see what everyone sees. Null when there is none, or its lock is busy (its
  // listing may be calling back here).
  LibraryHandle* Borrow(const std::string& identity, bool forWriting, std::unique_lock<std::recursive_mutex>& held) {
    std::lock_guard lock(m_mutex);
    auto [first, last] = m_byFile.equal_range(identity);
    for (auto it = first; it != last; ++it)
      if (TryBorrow(it->second, forWriting, held)) return it->second;
    return nullptr;
  }
  // The same for a full path a handle of this thread was opened with, while its file is still there: a copy
  // after copy through the same handles then looks at the disk once, not twice per library.
  LibraryHandle* BorrowOpenedAs(std::u16string_view path, bool forWriting,
                                std::unique_lock<std::recursive_mutex>& held) {
    if (!IsFullDrivePath(path)) return nullptr;
    std::lock_guard lock(m_mutex);
    for (auto& [identity, handle] : m_byFile) {
      if (handle->openedAs != path || !TryBorrow(handle, forWriting, held)) continue;
      if (handle->file->StillAtItsPath()) return handle;
      held.unlock();
      held = {};
    }
    return nullptr;
  }

 private:
  // A relative path depends on the current folder, which may have changed since.
  static bool IsFullDrivePath(std::u16string_view path) {
    return path.size() > 3 && path[1] == u':' && path[2] == u'\\';
  }
  static bool TryBorrow(LibraryHandle* handle, bool forWriting, std::unique_lock<std::recursive_mutex>& held) {
    if (handle->owner != std::this_thread::get_id()) return false;
    bool usable = forWriting ? handle->file->Writable() && handle->file->InBatch() : !handle->file->InBatch();
    if (!usable) return false;
    std::unique_lock candidate(handle->mutex, std::try_to_lock);
    if (!candidate.owns_lock()) return false;
    held = std::move(candidate);
    return true;
  }

  std::mutex m_mutex;
  std::multimap<std::string, LibraryHandle*> m_byFile;
};

OpenHandles& Handles() {
  static OpenHandles handles;
  return handles;
}

// A library file for one copy: a handle's, borrowed under its lock, or opened for the copy.
class CopyFile {
 public:
  CopyFile(LPCWSTR path, bool writable, DWORD& error) {
    if (!path) {
      error = ERROR_INVALID_PARAMETER;
      return;
    }
    if (LibraryHandle* handle = Handles().BorrowOpenedAs(path, writable, m_lock)) {
      m_file = handle->file.get();
      return;
    }
    std::string identity;
    if (shr::LibraryFile::IdentityOfPath(path, identity)) {
      if (LibraryHandle* handle = Handles().Borrow(identity, writable, m_lock)) {
        m_file = handle->file.get();
        return;
      }
    }
    m_owned = OpenFile(path, writable, error);
    m_file = m_owned.get();
  }
  explicit operator bool() const { return m_file != nullptr; }
  shr::LibraryFile* operator->() const { return m_file; }
  void Reset() {
    m_file = nullptr;
    m_owned.reset();
    if (m_lock.owns_lock()) m_lock.unlock();
  }

 private:
  std::unique_lock<std::recursive_mutex> m_lock;
  shr::LibraryFilePtr m_owned;
  shr::LibraryFile* m_file = nullptr;
};

DWORD CopyEntry(std::u16string_view sourceName, std::u16string_view wanted, LPCWSTR sourcePath, LPCWSTR targetPath) {
  DWORD error = 0;
  CopyFile target(targetPath, true, error);
  if (!target) return error;
  CopyFile source(sourcePath, false, error);
  if (!source) return error;
  if (source->Identity() == target->Identity()) {
    source.Reset();
    return target->CopyWithin(sourceName, wanted, false);
  }
  shr::CarriedEntry carried;
  if ((error = source->ReadCarried(sourceName, !shr::CompanionName(wanted).empty(), carried))) return error;
  return target->StoreCarried(wanted, carried);
}

DWORD TransferEntry(LPCWSTR sourceName, LPCWSTR targetName, LPCWSTR sourcePath, LPCWSTR targetPath, bool move) {
  if (!sourceName || !shr::IsValidEntryName(sourceName) || (targetName && !shr::IsValidEntryName(targetName)))
    return ERROR_INVALID_PARAMETER;
  std::u16string_view wanted = targetName ? targetName : sourceName;
  if (!move) return CopyEntry(sourceName, wanted, sourcePath, targetPath);
  DWORD error = 0;
  auto target = OpenFile(targetPath, true, error);
  if (!target) return error;
  auto source = OpenFile(sourcePath, move, error);
  if (!source) return error;
  if (source->Identity() == target->Identity()) {
    source.reset();
    return target->CopyWithin(sourceName, wanted, move);
  }
  return source->MoveInto(*target, sourceName, wanted);
}

}  // namespace

SHRAPI HLIBRARY ShrLibraryOpen(ShrPool*, LPCWSTR path, int mode, DWORD) {
  const bool shared = mode & SHR_LIBRARY_SHARED_LISTING;
  mode &= ~SHR_LIBRARY_SHARED_LISTING;
  if (mode < 0 || mode > SHR_LIBRARY_READWRITE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    DWORD error = 0;
    auto file = OpenFile(path, mode >= SHR_LIBRARY_WRITE, error);
    if (!file) {
      SetLastError(error);
      return nullptr;
    }
    file->ShareListings(shared);
    auto library = std::make_unique<LibraryHandle>();
    library->file = std::move(file);
    library->openedAs = path;
    Handles().Add(library.get());
    SetLastError(0);
    return library.release();
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

SHRAPI void ShrLibraryClose(HLIBRARY library) {
  if (!library) return;
  // First, so that no copy borrows it from now on; one that has it holds its lock until done.
  Handles().Remove(library);
  {
    std::lock_guard lock(library->mutex);
    // A batch left open is undone, the entry being written with it: only EndBatch commits one.
    if (library->file && library->file->InBatch()) {
      DropEntry(*library);
      if (library->file->InGroup())
        library->file->EndGroup(false);
      else
        library->file->EndBatch(false);
    } else if (library->file) {
      CloseEntry(*library);
      while (library->file->InRead()) library->file->EndRead();
      EndKeptRead(*library);
    }
    Kept().Forget(library);
  }
  delete library;
}

SHRAPI int ShrLibraryBeginBatch(HLIBRARY library) {
  return OnLibrary(library, [&](LibraryHandle& l) { return Finish(l.file->BeginBatch()); });
}

namespace {

// Ends a batch or a group by end. An entry still being written is stored first when it stays (one that cannot be
// stored fails the whole, since its caller has not been told) and dropped when it goes.
int EndWithEntry(LibraryHandle& l, bool entryStays, bool commit, DWORD (shr::LibraryFile::*end)(bool)) {
  DWORD error = 0;
  if (l.entry == LibraryHandle::Entry::kWriting) {
    if (entryStays)
      error = CloseEntry(l);
    else
      DropEntry(l);
  }
  DWORD ended = ((*l.file).*end)(commit && !error);
  return Finish(error ? error : ended);
}

}  // namespace

SHRAPI int ShrLibraryEndBatch(HLIBRARY library, BOOL commit) {
  return OnLibrary(library, [&](LibraryHandle& l) {
    if (!l.file->BatchEndable()) return Finish(ERROR_INVALID_FUNCTION);
    // An entry still being written belongs to the batch and goes or stays with it.
    return EndWithEntry(l, commit, commit, &shr::LibraryFile::EndBatch);
  });
}

SHRAPI int ShrLibraryBeginGroup(HLIBRARY library) {
  return OnLibrary(library, [&](LibraryHandle& l) { return Finish(l.file->BeginGroup()); });
}

SHRAPI int ShrLibraryEndGroup(HLIBRARY library, BOOL commit) {
  return OnLibrary(library, [&](LibraryHandle& l) {
    if (!l.file->InGroup()) return Finish(ERROR_INVALID_FUNCTION);
    // An entry still being written goes with a nested batch left open, and stays with the group otherwise.
    return EndWithEntry(l, commit && !l.file->BatchEndable(), commit, &shr::LibraryFile::EndGroup);
  });
}

SHRAPI int ShrLibraryBeginRead(HLIBRARY library) {
  // A kept read is joined: it is this read's now, ended by its end.
  return OnLibrary(library, [&](LibraryHandle& l) { return Finish(l.file->BeginRead()); }, true);
}

SHRAPI int ShrLibraryEndRead(HLIBRARY library) {
  return OnLibrary(library, [&](LibraryHandle& l) { return Finish(l.file->EndRead()); });
}

SHRAPI int ShrLibraryEndReadKept(HLIBRARY library) {
  return OnLibrary(library, [&](LibraryHandle& l) {
    DWORD error = l.file->EndRead(true);
    if (!error && l.file->ReadKept() && !Kept().Keep(&l)) l.file->EndKeptRead();
    return Finish(error);
  });
}

SHRAPI int ShrLibraryChangeStamp(HLIBRARY library, LONGLONG* stamp) {
  if (!stamp) return Finish(ERROR_INVALID_PARAMETER);
  return OnLibrary(library, [&](LibraryHandle& l) {
    int64_t version = 0;
    DWORD error = l.file->DataVersion(version);
    if (!error) *stamp = version;
    return Finish(error);
  });
}

SHRAPI int ShrLibraryCreate(ShrPool*, LPCWSTR path, LPCWSTR comment) {
  if (!path) return Finish(ERROR_INVALID_PARAMETER);
  return Guard([&] { return Finish(shr::LibraryFile::Create(path, text::View(comment))); });
}

SHRAPI int ShrLibraryGetInfo(HLIBRARY library, ShrLibraryInfo* info) {
  if (!info) return Finish(ERROR_INVALID_PARAMETER);
  return OnLibrary(library, [&](LibraryHandle& l) {
    l.infoComment = l.file->Comment();
    info->headerLength = 0;
    info->createdTime = Seconds(l.file->Created());
    info->comment = l.infoComment.c_str();
    return Finish(0);
  });
}

SHRAPI int ShrLibrarySetInfo(HLIBRARY library, const ShrLibraryInfo* info) {
  if (!info || !info->comment) return Finish(ERROR_INVALID_PARAMETER);
  return OnLibrary(library, [&](LibraryHandle& l) {
    if (!l.file->Writable()) return Finish(ERROR_ACCESS_DENIED);
    return Finish(l.file->SetComment(info->comment));
  });
}

SHRAPI int ShrLibraryFileKind(LPCWSTR path) {
  std::string host;
  if (!path || !shr::LibraryHostPath(path, host)) return SHR_FILE_MISSING;
  std::error_code error;
  const auto status = std::filesystem::status(host, error);
  if (error || !std::filesystem::exists(status)) return SHR_FILE_MISSING;
  if (!std::filesystem::is_regular_file(status)) return SHR_FILE_NOT_LIBRARY;
  char magic[16] = {};
  const int got = shr::ReadFileStart(host, magic, sizeof(magic));
  if (got < 0) return SHR_FILE_NOT_LIBRARY;
  // An empty file is a library that lost its contents; other text is no library at all.
  if (got == 0) return SHR_FILE_LIBRARY;
  return got == sizeof(magic) && std::memcmp(magic, "SQLite format 3", sizeof(magic)) == 0 ? SHR_FILE_LIBRARY
                                                                                           : SHR_FILE_NOT_LIBRARY;
}

SHRAPI int ShrLibraryListable(ShrPool*, LPCWSTR path) {
  if (!path) return 0;
  return Guard([&] {
    shr::OpenFailure failure;
    DWORD error = 0;
    auto file = shr::LibraryFile::Open(path, false, failure, error);
    return failure == shr::OpenFailure::kNone || failure == shr::OpenFailure::kBusy ||
                   failure == shr::OpenFailure::kLaterFormat
               ? 1
               : 0;
  });
}

SHRAPI WORD ShrObjectKind(void*, LPCWSTR path) {
  int kind = Guard([&] {
    DWORD error = 0;
    auto file = OpenFile(path, false, error);
    return file ? file->Kind() : SHR_KIND_NONE;
  });
  return static_cast<WORD>(kind < 0 ? SHR_KIND_NONE : kind);
}

SHRAPI LONG ShrQueryModeSwitch() { return 0; }

SHRAPI LPWSTR ShrLibraryOpenEx(ShrPool* pool, LPCWSTR comment) {
  return ShrHeapStrDup(pool, comment ? comment : u"", 0);
}

SHRAPI int ShrEntryOpen(HLIBRARY library, LPCWSTR name, int mode, LPCWSTR comment) {
  if (!name) return Finish(ERROR_INVALID_PARAMETER);
  const std::u16string_view entry(name);
  if (!shr::IsValidEntryName(entry) || (mode != SHR_ENTRY_READ && mode != 2 && mode != SHR_ENTRY_WRITE))
    return Finish(ERROR_INVALID_PARAMETER);
  return OnLibrary(library, [&](LibraryHandle& l) {
    if (DWORD error = CloseEntry(l)) return Finish(error);
    if (mode == SHR_ENTRY_READ) {
      l.rowHasComment = l.commentsWanted;
      if (DWORD error = l.file->ReadEntry(entry, l.row, l.data, l.commentsWanted)) return Finish(error);
      l.entry = LibraryHandle::Entry::kReading;
    } else {
      if (!l.file->Writable()) return Finish(ERROR_ACCESS_DENIED);
      if (!l.file->IsEntryName(entry)) return Finish(ERROR_INVALID_PARAMETER);
      if (comment) l.comment = CutComment(comment);
      l.entry = LibraryHandle::Entry::kWriting;
    }
    l.entryName = entry;
    return Finish(0);
  });
}

SHRAPI int ShrEntryClose(HLIBRARY library) {
  return OnLibrary(library, [&](LibraryHandle& l) {
    if (l.entry == LibraryHandle::Entry::kNone) return Finish(ERROR_INVALID_FUNCTION);
    return Finish(CloseEntry(l));
  });
}

SHRAPI int ShrEntryRead(HLIBRARY library, void* buffer, DWORD bytes) {
  if (!buffer && bytes) return Finish(ERROR_INVALID_PARAMETER);
  return OnLibrary(library, [&](LibraryHandle& l) {
    if (l.entry != LibraryHandle::Entry::kReading) return Finish(ERROR_INVALID_FUNCTION);
    size_t count = std::min<size_t>({bytes, l.data.size() - l.offset, static_cast<size_t>(INT32_MAX)});
    std::memcpy(buffer, l.data.data() + l.offset, count);
    l.offset += count;
    return Finish(0, static_cast<int>(count));
  });
}

SHRAPI int ShrEntryWrite(HLIBRARY library, const void* data, DWORD bytes) {
  // SQLite keeps no value longer than a billion bytes.
  constexpr size_t kMaxEntry = 1000000000;
  if ((!data && bytes) || bytes > INT32_MAX) return Finish(ERROR_INVALID_PARAMETER);
  return OnLibrary(library, [&](LibraryHandle& l) {
    if (l.entry != LibraryHandle::Entry::kWriting) return Finish(ERROR_INVALID_FUNCTION);
    if (l.data.size() + bytes > kMaxEntry) {
      l.writeFailed = true;
      return Finish(ERROR_ARITHMETIC_OVERFLOW);
    }
    try {
      l.data.append(static_cast<const char*>(data), bytes);
    } catch (const std::bad_alloc&) {
      l.writeFailed = true;
      return Finish(ERROR_NOT_ENOUGH_MEMORY);
    }
    return Finish(0, static_cast<int>(bytes));
  });
}

SHRAPI int ShrEntryReadInfo(HLIBRARY library, LPCWSTR name, ShrEntryHeader* header) {
  if (!name || !header) return Finish(ERROR_INVALID_PARAMETER);
  return OnLibrary(library, [&](LibraryHandle& l) {
    // The entry being read answers from what its opening read.
    const bool current = IsEntryBeingRead(l, name);
    shr::EntryRow row;
    if (!current)
      if (DWORD error = l.file->FindEntry(name, row)) return Finish(error);
    const shr::EntryRow& found = current ? l.row : row;
    header->modifiedTime = Seconds(found.modified);
    header->size = static_cast<DWORD>(found.size);
    return Finish(0);
  });
}

SHRAPI int ShrEntryGetInfo(HLIBRARY library, LPCWSTR name, ShrEntryInfo* info) {
  if (!name || !info) return Finish(ERROR_INVALID_PARAMETER);
  return OnLibrary(library, [&](LibraryHandle& l) {
    // The entry being read answers from what its opening read, as for its header; its comment, when that read
    // left it out, is read now, and with the handle's next entries.
    const bool current = IsEntryBeingRead(l, name);
    shr::EntryRow row;
    if (!current || !l.rowHasComment)
      if (DWORD error = l.file->FindEntry(current ? std::u16string_view(l.entryName) : name, row))
        return Finish(error);
    if (current && !l.rowHasComment) {
      l.row.comment = std::move(row.comment);
      l.rowHasComment = true;
      l.commentsWanted = true;
    }
    const shr::EntryRow& found = current ? l.row : row;
    CopyCut(found.comment, info->comment, SHR_COMMENT_MAX + 1);
    info->modifiedTime = Seconds(found.modified);
    info->size = static_cast<DWORD>(found.size);
    CopyCut(found.name, info->name, SHR_ENTRY_NAME_MAX + 1);
    return Finish(0);
  });
}

SHRAPI int ShrEntryFind(HLIBRARY library, LPCWSTR name) {
  if (!name) return Finish(ERROR_INVALID_PARAMETER);
  return OnLibrary(library, [&](LibraryHandle& l) {
    shr::EntryRow row;
    return Finish(l.file->FindEntry(name, row));
  });
}

SHRAPI int ShrEntryDelete(HLIBRARY library, LPCWSTR name) {
  if (!name) return Finish(ERROR_INVALID_PARAMETER);
  return OnLibrary(library, [&](LibraryHandle& l) {
    if (!l.file->Writable()) return Finish(ERROR_ACCESS_DENIED);
    return Finish(l.file->DeleteEntry(name));
  });
}

SHRAPI int ShrEntryCopy(ShrPool*, LPCWSTR sourceName, LPCWSTR targetName, LPCWSTR sourceLibrary,
                        LPCWSTR targetLibrary) {
  return Guard([&] { return Finish(TransferEntry(sourceName, targetName, sourceLibrary, targetLibrary, false)); });
}

SHRAPI int ShrEntryMove(ShrPool*, LPCWSTR sourceName, LPCWSTR targetName, LPCWSTR sourceLibrary,
                        LPCWSTR targetLibrary) {
  return Guard([&] { return Finish(TransferEntry(sourceName, targetName, sourceLibrary, targetLibrary, true)); });
}

SHRAPI int ShrLibraryListEntries(HLIBRARY library, LPCWSTR pattern, ShrListEntriesCallback callback, void* context) {
  auto regex = PatternOf(pattern);
  if (!regex) return Finish(ERROR_INVALID_PARAMETER);
  struct Listing {
    ShrListEntriesCallback callback;
    void* context;
    int count;
  } listing{callback, context, 0};
  return OnLibrary(library, [&](LibraryHandle& l) {
    DWORD error = l.file->ListEntries(
        false, *regex,
        [](const shr::EntryRow& row, void* c) {
          auto* listing = static_cast<Listing*>(c);
          ++listing->count;
          ShrEntryListRecord record{Seconds(row.modified), static_cast<DWORD>(row.size), row.name.c_str()};
          if (listing->callback) listing->callback(&record, listing->context);
        },
        &listing);
    return Finish(error, listing.count);
  });
}

SHRAPI int ShrLibraryListEntriesEx(HLIBRARY library, LPCWSTR pattern, ShrListEntriesExCallback callback,
                                   void* context) {
  auto regex = PatternOf(pattern);
  if (!regex) return Finish(ERROR_INVALID_PARAMETER);
  struct Listing {
    ShrListEntriesExCallback callback;
    void* context;
    int count;
    ShrEntryListRecordEx record;
  } listing{callback, context, 0, {}};
  return OnLibrary(library, [&](LibraryHandle& l) {
    DWORD error = l.file->ListEntries(
        true, *regex,
        [](const shr::EntryRow& row, void* c) {
          auto* listing = static_cast<Listing*>(c);
          ++listing->count;
          ShrEntryListRecordEx& record = listing->record;
          CopyCut(row.comment, record.comment, SHR_COMMENT_MAX + 1);
          record.modifiedTime = Seconds(row.modified);
          record.size = static_cast<DWORD>(row.size);
          record.name = row.name.c_str();
          record.mark = row.hasVersion ? u'r' : u'x';
          if (listing->callback) listing->callback(&record, listing->context);
        },
        &listing);
    return Finish(error, listing.count);
  });
}

SHRAPI int ShrLibraryMatchEntries(HLIBRARY library, LPCWSTR pattern, DWORD* count) {
  if (count) *count = 0;
  auto regex = PatternOf(pattern);
  if (!regex) return Finish(ERROR_INVALID_PARAMETER);
  return OnLibrary(library, [&](LibraryHandle& l) {
    DWORD matched = 0;
    DWORD error = l.file->CountEntries(*regex, matched);
    if (error) return Finish(error);
    if (count) *count = matched;
    return Finish(0, static_cast<int>(matched));
  });
}

SHRAPI int ShrLibraryCheckData(HLIBRARY library) {
  return OnLibrary(library, [](LibraryHandle& l) { return Finish(l.file->CheckEntryData()); });
}

SHRAPI int ShrLibraryRefusedEntry(HLIBRARY library, LPWSTR buffer, DWORD size) {
  if (!buffer || size == 0) return Finish(ERROR_INVALID_PARAMETER);
  return OnLibrary(library, [&](LibraryHandle& l) {
    std::u16string name;
    if (DWORD error = l.file->FirstRefusedName(name)) return Finish(error);
    CopyCut(name, buffer, size);
    return Finish(0, static_cast<int>(std::min<size_t>(name.size(), size - 1)));
  });
}

SHRAPI int ShrEntryWriteComment(HLIBRARY library, LPCWSTR name, LPCWSTR comment) {
  if (!name) return Finish(ERROR_INVALID_PARAMETER);
  return OnLibrary(library, [&](LibraryHandle& l) {
    // The entry being written would store its own comment when closed; the change must not race it.
    if (l.entry == LibraryHandle::Entry::kWriting && text::EqualNoCase(l.entryName, name))
      return Finish(ERROR_BUSY);
    return Finish(l.file->SetEntryComment(name, CutComment(comment)));
  });
}

SHRAPI int ShrEntryGetSccVersion(ShrPool*, LPCWSTR libraryPath, LPCWSTR name, LPWSTR buffer) {
  if (!name || !buffer) return Finish(ERROR_INVALID_PARAMETER);
  buffer[0] = 0;
  return OnLibraryFile(libraryPath, false, [&](shr::LibraryFile& file) {
    shr::EntryRow row;
    DWORD error = file.FindEntry(name, row);
    if (!error) CopyCut(row.version, buffer, MAX_PATH);
    return error;
  });
}

SHRAPI int ShrEntrySetSccVersion(ShrPool*, LPCWSTR libraryPath, LPCWSTR name, LPCWSTR version) {
  if (!name || !version) return Finish(ERROR_INVALID_PARAMETER);
  return OnLibraryFile(libraryPath, true, [&](shr::LibraryFile& file) {
    std::u16string text(version);
    return file.SetVersion(name, &text);
  });
}

SHRAPI int ShrLibraryCheckEntry(ShrPool*, LPCWSTR libraryPath, ShrList* records) {
  if (!libraryPath || !records) return 0;
  return Guard([&] {
    std::vector<std::pair<LPCWSTR, std::u16string>> versions;
    records->cursor = nullptr;
    records->previous = nullptr;
    while (auto* words = static_cast<LPWSTR*>(ShrListNext(records))) {
      LPCWSTR name = words[0];
      LPCWSTR version = words[3];
      if (name && version && *version) versions.emplace_back(name, version);
    }
    if (versions.empty()) return 0;
    DWORD error = 0;
    auto file = OpenFile(libraryPath, true, error);
    if (!file) {
      SetLastError(error);
      return 0;
    }
    auto record = [&] {
      int recorded = 0;
      for (const auto& [name, version] : versions)
        if (file->SetVersion(name, &version) == 0) ++recorded;
      return recorded;
    };
    // In one batch, so that the library takes one commit for all of them rather than one each. An entry
    // that is not there is passed over as before; a batch that does not commit is done again entry by entry.
    if (file->BeginBatch() == 0) {
      int recorded = record();
      if (file->EndBatch(true) == 0) return Finish(0, recorded);
    }
    return Finish(0, record());
  });
}

SHRAPI int ShrEntryClearSccVersion(ShrPool*, LPCWSTR libraryPath, LPCWSTR name) {
  if (!name) return Finish(ERROR_INVALID_PARAMETER);
  return OnLibraryFile(libraryPath, true, [&](shr::LibraryFile& file) { return file.SetVersion(name, nullptr); });
}
