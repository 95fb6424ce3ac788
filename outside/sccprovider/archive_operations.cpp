// archive_operations.cpp - the server model's rules for one file.
#include "archive_operations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

namespace sccprovider {

namespace {

// Carries out add, check-out, check-in, undo, get and remove for one file against its record on
// the server, and works out its status. Each changing operation holds a LockedRecord from reading
// the record until it returns, edits the FileRecord in memory and writes it back as its last step
// that can fail. Where a new version arises, its bytes are stored before the record that names it.
// The record also notes version, size and modification time of each user's local copy, from which
// later calls tell whether that copy was changed.
std::string UtcNow() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
  return buffer;
}

// Compares without regard to case, as Windows does with folder names; the text is converted first
// so that letters beyond ASCII compare properly too.
bool SameFolder(const std::string& a, const std::string& b) {
  return text::EqualNoCase(text::FromUtf8(a), text::FromUtf8(b));
}

bool HostPathOf(const std::u16string& full, std::string& host) { return platform::ToHostPath(full, host); }

// The local copy's size and modification time, or -1 when it does not exist. A status query asks this of
// every file: the name as written below the local folder is tried first, and only a miss pays for the
// drive map's search without regard to case.
void StampOf(const Context& context, const FileName& file, int64_t& size, int64_t& modified) {
  // Set first, so that each early return reports a missing file.
  size = modified = -1;
  struct stat info {};
  std::string relative = file.archive, host;
  std::replace(relative.begin(), relative.end(), '\\', '/');
  if (context.localRootFd < 0 || ::fstatat(context.localRootFd, relative.c_str(), &info, 0) != 0) {
    if (!HostPathOf(file.full, host) || ::stat(host.c_str(), &info) != 0) return;
  }
  size = info.st_size;
  // One count of nanoseconds, so that two writes within a second still differ: 5 s and 7 ns give
  // 5000000007.
  modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// A local copy belongs to a user and a folder together, so one user can have several lines. The
// pointer leads into record.locals and is invalid once a line is added or removed there.
LocalCopyLine* LocalLineOf(const Context& context, FileRecord& record) {
  for (LocalCopyLine& line : record.locals)
    if (line.user == context.user && SameFolder(line.localFolder, context.localRootUtf8)) return &line;
  return nullptr;
}

// The cast only shares the search above, which changes nothing; the result is const again.
const LocalCopyLine* LocalLineOf(const Context& context, const FileRecord& record) {
  return LocalLineOf(context, const_cast<FileRecord&>(record));
}

// Notes what the user's local copy now is.
void NoteLocalCopy(const Context& context, FileRecord& record, const FileName& file, const std::string& version) {
  LocalCopyLine* line = LocalLineOf(context, record);
  if (!line) {
    record.locals.push_back({context.user, context.localRootUtf8, {}});
    line = &record.locals.back();
  }
  line->version = version;
  // Reads the stamp from the disk, so a caller that writes the file must do so before this call,
  // or the fresh copy would count as changed.
  StampOf(context, file, line->size, line->modified);
}

// Judges by size and time without reading the contents. A missing file counts as unchanged, as
// there is no work to lose; a file that exists but was never noted counts as changed.
bool LocalCopyChanged(const Context& context, const FileRecord& record, const FileName& file) {
  const LocalCopyLine* line = LocalLineOf(context, record);
  int64_t size = 0, modified = 0;
  StampOf(context, file, size, modified);
  if (size < 0) return false;
  return !line || line->size != size || line->modified != modified;
}

// Finds the check-out made by this user in this folder; one the user made in another folder does
// not count. The pointer leads into record.checkouts and is invalid after an erase there.
CheckoutLine* CheckoutHere(const Context& context, FileRecord& record) {
  for (CheckoutLine& out : record.checkouts)
    if (out.user == context.user && SameFolder(out.localFolder, context.localRootUtf8)) return &out;
  return nullptr;
}

// Reads the record under the lock; the result is 0, -11 for an uncontrolled file, or the failure.
class LockedRecord {
 public:
  // Takes the server's lock, waiting as the lockWait setting says, and keeps it as long as the
  // object lives. Whether that worked shows only in Read(), so Read() or ReadControlled() must
  // come before the other methods. The context and the file name are held by reference and must
  // outlive the object.
  LockedRecord(Context& context, const FileName& file)
      : m_context(context), m_file(file), m_lock(context.server->Root(), static_cast<int>(context.settings.lockWait)) {}

  long Read(FileRecord& record) {
    if (!m_lock.Held()) {
      return m_context.Fail({SCC_E_ACCESSFAILURE, m_context.server->Root() + "/server.lock",
                             "the server is busy: " + m_context.server->Root() + "/server.lock"});
    }
    ServerError error;
    if (m_context.server->ReadRecord(m_file.key, record, error)) return SCC_OK;
    // An error code of 0 means that there was no failure, just no record for this file.
    return error.code ? m_context.Fail(error) : SCC_E_FILENOTCONTROLLED;
  }
  // As Read, and a removed file is not controlled; the revision is the latest version.
  long ReadControlled(FileRecord& record, Revision& revision) {
    if (long read = Read(record)) return read;
    if (record.removed) return SCC_E_FILENOTCONTROLLED;
    // Filled in before the operation makes its own checks, so a caller learns the latest version
    // even when the operation is then refused.
    revision = {true, record.Latest(), {}};
    return SCC_OK;
  }
  long Write(const FileRecord& record) {
    ServerError error;
    return m_context.server->WriteRecord(m_file.key, record, error) ? SCC_OK : m_context.Fail(error);
  }
  long Store(const std::string& version, const std::string& bytes) {
    ServerError error;
    return m_context.server->WriteVersion(m_file.key, version, bytes, error) ? SCC_OK : m_context.Fail(error);
  }
  long Load(const std::string& version, std::string& bytes) {
    ServerError error;
    return m_context.server->ReadVersion(m_file.key, version, bytes, error) ? SCC_OK : m_context.Fail(error);
  }

 private:
  Context& m_context;
  const FileName& m_file;
  ServerLock m_lock;
};

}  // namespace

std::u16string LocalPathOf(const Context& context, const std::string& archive) {
  return context.localRoot + u"\\" + text::FromUtf8(archive);
}

bool ReadLocalFile(const std::u16string& full, std::string& bytes) {
  std::string host;
  return HostPathOf(full, host) && ReadWholeFile(host, bytes);
}

bool WriteLocalFile(const std::u16string& full, const std::string& bytes, bool readOnly) {
  std::string host;
  if (!HostPathOf(full, host)) return false;
  std::error_code ignored;
  // The error is ignored because a folder that could not be made shows up as a failed write below.
  std::filesystem::create_directories(std::filesystem::path(host).parent_path(), ignored);
  if (!WriteFileAtomically(host, bytes)) return false;
  // The attribute is set after the contents are written. If this step fails the result is false
  // although the new contents are already in place.
  return SetFileAttributesW(full.c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL) != FALSE;
}

// Covers a file without a record and one that was removed. The removed one keeps its record and
// history, so its versions go on from the last one; a file that is still controlled is refused,
// with its latest version in the revision.
long AddFile(Context& context, const FileName& file, const std::string& comment, Revision& revision) {
  LockedRecord locked(context, file);
  FileRecord record;
  long read = locked.Read(record);
  if (read == SCC_OK && !record.removed) {
    revision = {true, record.Latest(), {}};
    return SCC_E_FILEALREADYEXISTS;
  }
  if (read != SCC_OK && read != SCC_E_FILENOTCONTROLLED) return read;
  std::string bytes;
  if (!ReadLocalFile(file.full, bytes)) return SCC_E_FILENOTEXIST;
  if (read == SCC_E_FILENOTCONTROLLED) record.name = file.archive;
  std::string version = NextVersion(record.Latest());
  record.removed = false;
  record.history.push_back({version, context.user, UtcNow(), "add", comment});
  // Bytes first, record second: if the record cannot be written, a version nobody refers to is
  // left over, never a record that names missing bytes.
  if (long stored = locked.Store(version, bytes)) return stored;
  SetFileAttributesW(file.full.c_str(), FILE_ATTRIBUTE_READONLY);
  NoteLocalCopy(context, record, file, version);
  if (long written = locked.Write(record)) return written;
  revision = {true, version, version};
  return SCC_OK;
}

long CheckoutFile(Context& context, const FileName& file, bool exclusive, Revision& revision) {
  LockedRecord locked(context, file);
  FileRecord record;
  if (long read = locked.ReadControlled(record, revision)) return read;
  if (record.locked) return SCC_E_FILEISLOCKED;
  for (const CheckoutLine& out : record.checkouts) {
    if (out.user == context.user) return SCC_E_ALREADYCHECKEDOUT;
    // Another user's check-out stands in the way if it is exclusive, if the server allows only
    // one, or if this one is to be exclusive. Two plain check-outs pass when multipleCheckout is
    // on.
    if (out.exclusive || !context.config.multipleCheckout || exclusive) return SCC_E_FILEOUTEXCLUSIVE;
  }
  std::string latest = record.Latest(), base = latest;
  // An unchanged local copy becomes the latest version; a changed one is the user's work and stays, based on
  // the version it was made from, so that its check-in cannot silently undo a later version.
  if (!LocalCopyChanged(context, record, file)) {
    // Also the way for a missing local copy, which counts as unchanged and is written anew.
    std::string bytes;
    if (long loaded = locked.Load(latest, bytes)) return loaded;
    if (!WriteLocalFile(file.full, bytes, false)) return SCC_E_ACCESSFAILURE;
    NoteLocalCopy(context, record, file, latest);
  } else if (!SetFileAttributesW(file.full.c_str(), FILE_ATTRIBUTE_NORMAL)) {
    return SCC_E_ACCESSFAILURE;
  } else {
    if (const LocalCopyLine* local = LocalLineOf(context, record)) base = local->version;
    // With an older base the check-out still succeeds, but CheckinFile() will answer
    // SCC_E_CHECKINCONFLICT because the base is not the latest version.
    if (base != latest)
      context.Report(SCC_MSG_WARNING, "the changed local copy of " + file.archive + " is kept, not version " + latest);
  }
  // Where the server allows one check-out at a time, each is recorded as exclusive whether asked
  // for or not.
  record.checkouts.push_back({context.user, context.localRootUtf8, exclusive || !context.config.multipleCheckout,
                              base});
  return locked.Write(record);
}

// Stores the local file as the next version. It needs a check-out by this user in this folder
// whose base is still the latest version; if another user has checked in since, the call ends in a
// conflict before anything is changed.
long CheckinFile(Context& context, const FileName& file, const std::string& comment, bool keepOut,
                 Revision& revision) {
  LockedRecord locked(context, file);
  FileRecord record;
  if (long read = locked.ReadControlled(record, revision)) return read;
  CheckoutLine* out = CheckoutHere(context, record);
  if (!out) return SCC_E_NOTCHECKEDOUT;
  if (out->baseVersion != record.Latest()) return SCC_E_CHECKINCONFLICT;
  std::string bytes;
  if (!ReadLocalFile(file.full, bytes)) return SCC_E_FILENOTEXIST;
  std::string version = NextVersion(record.Latest());
  record.history.push_back({version, context.user, UtcNow(), "checkin", comment});
  if (keepOut) {
    // The new version becomes the base, or the next check-in from this check-out would be taken
    // for a conflict.
    out->baseVersion = version;
  } else {
    // The pointer's distance from the start of the vector gives the index to erase; out must not
    // be used after this.
    record.checkouts.erase(record.checkouts.begin() + (out - record.checkouts.data()));
    SetFileAttributesW(file.full.c_str(), FILE_ATTRIBUTE_READONLY);
  }
  if (long stored = locked.Store(version, bytes)) return stored;
  NoteLocalCopy(context, record, file, version);
  if (long written = locked.Write(record)) return written;
  // The revision's first version stays the one that was latest before the check-in; second is the
  // one just made.
  revision.second = version;
  return SCC_OK;
}

// Gives up the check-out and overwrites the local file with the version it was based on, not with
// the latest. If others have checked in since, StatusOf() then shows the copy as out of date.
long UncheckoutFile(Context& context, const FileName& file, Revision& revision) {
  LockedRecord locked(context, file);
  FileRecord record;
  if (long read = locked.ReadControlled(record, revision)) return read;
  CheckoutLine* out = CheckoutHere(context, record);
  if (!out) return SCC_E_NOTCHECKEDOUT;
  // Copied, because the erase below invalidates out while base is still needed.
  std::string base = out->baseVersion, bytes;
  if (long loaded = locked.Load(base, bytes)) return loaded;
  if (!WriteLocalFile(file.full, bytes, true)) return SCC_E_ACCESSFAILURE;
  record.checkouts.erase(record.checkouts.begin() + (out - record.checkouts.data()));
  NoteLocalCopy(context, record, file, base);
  revision.revision = base;
  return locked.Write(record);
}

long GetFile(Context& context, const FileName& file, const std::string& version, Revision& revision) {
  LockedRecord locked(context, file);
  FileRecord record;
  if (long read = locked.ReadControlled(record, revision)) return read;
  // An empty version asks for the latest. The choice goes into the revision before it is checked,
  // so a refusal also tells which version was wanted.
  std::string wanted = version.empty() ? record.Latest() : version;
  revision.revision = wanted;
  if (!record.HasVersion(wanted)) return SCC_E_NOSPECIFIEDVERSION;
  // A file checked out here is being worked on, and writing the version over it would destroy that
  // work.
  if (CheckoutHere(context, record)) return SCC_E_FILEISCHECKEDOUT;
  std::string bytes;
  if (long loaded = locked.Load(wanted, bytes)) return loaded;
  if (!WriteLocalFile(file.full, bytes, true)) return SCC_E_ACCESSFAILURE;
  NoteLocalCopy(context, record, file, wanted);
  return locked.Write(record);
}

// Only marks the record as removed: stored versions and the local file stay, and AddFile() can
// bring the file back. A check-out by any user prevents it. The history line repeats the latest
// version, since no new one arises.
long RemoveFile(Context& context, const FileName& file, const std::string& comment, Revision& revision) {
  LockedRecord locked(context, file);
  FileRecord record;
  if (long read = locked.ReadControlled(record, revision)) return read;
  if (!record.checkouts.empty()) return SCC_E_FILEISCHECKEDOUT;
  record.removed = true;
  record.history.push_back({record.Latest(), context.user, UtcNow(), "remove", comment});
  return locked.Write(record);
}

// Builds the status bits from the record and the local file's stamp. A file checked out here and
// by one other user, for example, gets CHECKEDOUT, OUTBYUSER, OUTOTHER and OUTMULTIPLE.
LONG StatusOf(const Context& context, const FileName& file, const FileRecord& record) {
  LONG status = SCC_STATUS_CONTROLLED;
  if (record.removed) status |= SCC_STATUS_DELETED;
  if (record.locked) status |= SCC_STATUS_LOCKED;
  if (record.pinned) status |= SCC_STATUS_PINNED;
  bool outHere = false;
  for (const CheckoutLine& out : record.checkouts) {
    if (out.user != context.user) {
      status |= SCC_STATUS_OUTOTHER;
    } else if (SameFolder(out.localFolder, context.localRootUtf8)) {
      status |= SCC_STATUS_CHECKEDOUT | SCC_STATUS_OUTBYUSER;
      outHere = true;
    } else {
      status |= SCC_STATUS_OUTBYUSER;
    }
    if (out.exclusive) status |= SCC_STATUS_OUTEXCLUSIVE;
  }
  if (record.checkouts.size() > 1) status |= SCC_STATUS_OUTMULTIPLE;
  const LocalCopyLine* local = LocalLineOf(context, record);
  // A file checked out here is not called out of date even if its base is old; that case comes up
  // at check-in. No noted local copy counts as out of date.
  if (!outHere && !record.removed && (!local || local->version != record.Latest())) status |= SCC_STATUS_OUTOFDATE;
  if (LocalCopyChanged(context, record, file)) status |= SCC_STATUS_MODIFIED;
  return status;
}

long QueryFile(Context& context, const FileName& file, LONG& status, Revision& revision) {
  FileRecord record;
  ServerError error;
  // Records are replaced whole by a rename: a read without the lock sees one or the other.
  if (!context.server->ReadRecord(file.key, record, error)) {
    // A file without a record is a valid answer, so the call succeeds and leaves the revision
    // untouched. A removed file, unlike in ReadControlled(), still gets its full status.
    status = error.code ? SCC_STATUS_INVALID : SCC_STATUS_NOTCONTROLLED;
    return error.code ? context.Fail(error) : SCC_OK;
  }
  status = StatusOf(context, file, record);
  revision = {true, record.Latest(), {}};
  return SCC_OK;
}

}  // namespace sccprovider
