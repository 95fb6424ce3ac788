// client_interfaces.h - the engine's adapters over the outside Git and Subversion client libraries, and
// the converters between their file states and the engine's.
//
// Callers reach the adapters by slot; slot 0 is the destructor. Results: 0 success, -1 failure, 11 (Git)
// or 12 (Subversion) when the client library is not initialised, and the further codes of each operation.
// Callbacks are handed to the client library as they are; their form belongs to the task that supplies them.
#pragma once

#include <string>
#include <vector>

#include "sourcecontrol_interfaces.h"

namespace SourceControlNS {

using PathList = std::vector<std::u16string>;

// What the status lists hand over: one path at a time, with the caller's context.
typedef void (*StatusPathCallback)(LPCWSTR path, void* context);
// The same with the file's client status as GetFileStatus gives it; null when the client could not tell.
typedef void (*StatusEntryCallback)(LPCWSTR path, const LONG* status, void* context);
// Asked while a client call works; non-zero stops the call.
typedef LONG (*StopCallback)(void* context);

class IGitClient : public INamedObject {
 public:
  virtual LONG CreateLocalRepository(LPCWSTR folder, LPCWSTR url, LPCWSTR name, const PathList& files,
                                     LPCWSTR comment, LPCWSTR author, LPCWSTR email, void* callback,
                                     void* context) = 0;
  virtual LONG Clone(LPCWSTR url, LPCWSTR folder, void* callback, void* unused) = 0;
  virtual LONG Commit(const PathList& files, LPCWSTR comment, void* callback, void* context) = 0;
  virtual LONG Add(const PathList& files, void* callback, void* context) = 0;
  virtual LONG Push(LPCWSTR url, void* callback, void* context) = 0;
  virtual LONG Pull(LPCWSTR path, void* callback) = 0;
  virtual LONG Revert(LPCWSTR path, void* callback, void* context) = 0;
  virtual LONG Resolve(LPCWSTR path, void* callback, void* context) = 0;
  virtual LONG Remove(LPCWSTR path, void* callback, void* context) = 0;
  // Takes the files out of what the next commit would take: their index entries back to the last commit's.
  virtual LONG Unstage(const PathList& files) = 0;
  // 0; 8 invalid URL; 7 user name or password wrong; -1 otherwise.
  virtual LONG TestConnection(LPCWSTR user, LPCWSTR password, LPCWSTR url) = 0;
  // Not offered by the client library: -1.
  virtual LONG SetFileStatus(LPCWSTR path, LONG status) = 0;
  virtual LONG GetFileStatus(LPCWSTR path, LONG* status) = 0;
  virtual LONG GetFileStatusEx(LPCWSTR path, LONG* value) = 0;
  virtual LONG Unused14(void* first, void* second) = 0;
  // 0; 19 when no build of the client library can open the repository.
  virtual LONG ReopenRepository(LPCWSTR path) = 0;
  virtual void CloseRepository() = 0;
  // Every file with a status below the folder (unchanged ones included).
  virtual LONG GetStatusList(LPCWSTR path, StatusPathCallback callback, void* context) = 0;
  virtual LONG GetBaseTempFilePath(LPCWSTR path, std::u16string& out) = 0;
  virtual LONG GetBaseFileVersion(LPCWSTR path, std::u16string& out) = 0;
  virtual LONG IsNeedRevert(LPCWSTR path) = 0;
  virtual LONG IsNeedMergeCommit(std::u16string* message) = 0;
  virtual BYTE IsCanShowDiff(LPCWSTR path) = 0;
  virtual BYTE IsCanShowLog(LPCWSTR path) = 0;
  virtual bool OpenRepository(LPCWSTR path) = 0;
  virtual LONG SetServerInfo(LPCWSTR folder, LPCWSTR url, LPCWSTR user, LPCWSTR password) = 0;
  // 1 with the three texts, 0 on failure.
  virtual LONG GetServerInfo(std::u16string& url, std::u16string& user, std::u16string& password) = 0;
  virtual LONG SaveSignatureConfig(LPCWSTR author, LPCWSTR email) = 0;
  virtual LONG GetSignatureConfig(std::u16string& author, std::u16string& email) = 0;
  virtual LONG GetLastResult() = 0;
  // GetStatusList's walk with each file's status. Here each listed file is asked for in turn; a client whose
  // list carries the statuses answers in the one pass.
  virtual LONG GetStatusEntries(LPCWSTR path, StatusEntryCallback callback, void* context) {
    PathList paths;
    LONG rc = GetStatusList(
        path, [](LPCWSTR found, void* list) { static_cast<PathList*>(list)->push_back(found); }, &paths);
    if (rc != 0) return rc;
    for (const auto& found : paths) {
      LONG status = 0;
      const bool known = GetFileStatus(found.c_str(), &status) == 0;
      if (callback) callback(found.c_str(), known ? &status : nullptr, context);
    }
    return 0;
  }
};

class ISvnClient : public INamedObject {
 public:
  virtual LONG Import(LPCWSTR rootUrl, LPCWSTR folder, LPCWSTR name, const PathList& files, LPCWSTR comment,
                      void* callback, void* context) = 0;
  virtual LONG CheckOut(LPCWSTR url, LPCWSTR folder, void* callback, void* context) = 0;
  virtual LONG Commit(const PathList& files, LPCWSTR comment, LONG flag, void* callback, void* context) = 0;
  virtual LONG Add(const PathList& files, void* callback, void* context) = 0;
  // 0; 17 on any failure.
  virtual LONG Delete(LPCWSTR path, LONG value1, LONG value2) = 0;
  virtual LONG Update(LPCWSTR path, void* callback, void* context) = 0;
  virtual LONG Revert(LPCWSTR path, void* callback, void* context) = 0;
  virtual LONG Resolve(LPCWSTR path, void* callback, void* context) = 0;
  virtual LONG Lock(const PathList& files, LPCWSTR comment, LONG unused, void* callback, void* context) = 0;
  virtual LONG UnLock(const PathList& files, LONG value, void* callback, void* context) = 0;
  // 0; 16 no such path; 8 bad URL; 7 no connection; -1 otherwise.
  virtual LONG List(LPCWSTR user, LPCWSTR password, LPCWSTR url) = 0;
  // Not offered by the client library: -1.
  virtual LONG SetFileStatus(LPCWSTR path, LONG status) = 0;
  // 0; 18 when no build of the client library can open the working copy.
  virtual LONG OpenWorkingCopy(LPCWSTR path) = 0;
  virtual LONG GetWcStatus(LPCWSTR path, LONG* status) = 0;
  virtual LONG GetFileStatusEx(LPCWSTR path, LONG* value) = 0;
  virtual LONG Unused16(void* first, void* second) = 0;
  // The paths worth attention in the folder and its direct entries, or everywhere below it.
  virtual LONG GetStatusList(LPCWSTR path, StatusPathCallback callback, void* context) = 0;
  virtual LONG GetStatusListRecursive(LPCWSTR path, StatusPathCallback callback, void* context) = 0;
  // 0 found; 20 not found; or the codes of List.
  virtual LONG IsFileSuffixExistByUrl(LPCWSTR url, LPCWSTR suffix, LONG flag) = 0;
  virtual LONG GetLockInfo(LPCWSTR path, BYTE* lockable, BYTE* locked, std::u16string& owner,
                           std::u16string& comment) = 0;
  virtual LONG GetBaseFilePath(LPCWSTR path, LONG value, std::u16string* out) = 0;
  virtual LONG GetBaseRevision(LPCWSTR path, LONG value) = 0;
  virtual BYTE IsCanShowLog(LPCWSTR path) = 0;
  virtual BYTE IsCanShowDiff(LPCWSTR path) = 0;
  virtual LONG IsStatusCanRevert(LPCWSTR path) = 0;
  virtual LONG IsValidWorkingcopy(LPCWSTR path) = 0;
  virtual LONG ValidateWorkingcopy(LPCWSTR path, LONG value) = 0;
  // 0 with the flag set when the file carries the needs-lock property.
  virtual LONG HasPropOfNeedsLock(LPCWSTR path, BYTE* needsLock) = 0;
  virtual LONG SetProxy(LPCWSTR url, LONG port, LPCWSTR user, LPCWSTR password, LONG timeout) = 0;
  virtual LONG SetServerInfo(LPCWSTR folder, LPCWSTR url, LPCWSTR user, LPCWSTR password) = 0;
  // 1 with the three texts, 0 on failure.
  virtual LONG GetServerInfo(LPCWSTR path, std::u16string& url, std::u16string& user,
                             std::u16string& password) = 0;
  virtual LONG ReadAuthData(LPCWSTR url, std::u16string& user, std::u16string& password) = 0;
  virtual LONG GetLastResult() = 0;
  virtual void GetLastErrorStr(std::u16string& text) = 0;
  // The calling thread's later calls ask the callback between their steps and fail once it answers non-zero;
  // a null callback removes it. 0, or -1 when the library cannot stop its calls.
  virtual LONG SetStopCallback(StopCallback callback, void* context) = 0;
  // Reverts the paths in one call of the library (as Revert does one); an empty list does nothing.
  virtual LONG RevertPaths(const PathList& files, void* callback, void* context) = 0;
  // GetWcStatus without the lock query it makes for a normal file (a status against the repository, which
  // lists the file's whole folder): for callers that only tell the other states apart.
  virtual LONG GetWcStatusWithoutLock(LPCWSTR path, LONG* status) { return GetWcStatus(path, status); }
};

// Engine file states: 0 unknown, 1 modified, 3 new, 4 unchanged, 14 locked, 15 conflicted, 16 deleted.
class IFileStatusConverter : public INamedObject {
 public:
  virtual LONG ToClientStatus(LONG status) = 0;
  virtual LONG FromClientStatus(LONG status) = 0;
};

}  // namespace SourceControlNS
