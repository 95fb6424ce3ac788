// svn_client.h - the engine's adapter over the outside Subversion client library.
#pragma once

#include <windows.h>

#include <string>

#include "clients/client_interfaces.h"

struct SvnSession;

namespace SourceControlNS {

// Binds the Subversion client library by file name and keeps the session its start-up gives. Every export
// is looked up right before its call and needs the library and a session; without them the call fails with
// -1. The library's own value of the last call is kept for the error texts.
class CSvnClient final : public ISvnClient {
 public:
  static constexpr char16_t kLibraryName[] = u"svnclient1.9.7.dll";

  CSvnClient();
  // Binds another build of the library, by file name or full path; for tests.
  explicit CSvnClient(const std::u16string& library);
  ~CSvnClient() override;
  CSvnClient(const CSvnClient&) = delete;
  CSvnClient& operator=(const CSvnClient&) = delete;

  LONG Import(LPCWSTR rootUrl, LPCWSTR folder, LPCWSTR name, const PathList& files, LPCWSTR comment, void* callback,
              void* context) override;
  LONG CheckOut(LPCWSTR url, LPCWSTR folder, void* callback, void* context) override;
  LONG Commit(const PathList& files, LPCWSTR comment, LONG flag, void* callback, void* context) override;
  LONG Add(const PathList& files, void* callback, void* context) override;
  LONG Delete(LPCWSTR path, LONG value1, LONG value2) override;
  LONG Update(LPCWSTR path, void* callback, void* context) override;
  LONG Revert(LPCWSTR path, void* callback, void* context) override;
  LONG Resolve(LPCWSTR path, void* callback, void* context) override;
  LONG Lock(const PathList& files, LPCWSTR comment, LONG unused, void* callback, void* context) override;
  LONG UnLock(const PathList& files, LONG value, void* callback, void* context) override;
  LONG List(LPCWSTR user, LPCWSTR password, LPCWSTR url) override;
  LONG SetFileStatus(LPCWSTR path, LONG status) override;
  LONG OpenWorkingCopy(LPCWSTR path) override;
  LONG GetWcStatus(LPCWSTR path, LONG* status) override;
  LONG GetFileStatusEx(LPCWSTR path, LONG* value) override;
  LONG Unused16(void* first, void* second) override;
  LONG GetStatusList(LPCWSTR path, StatusPathCallback callback, void* context) override;
  LONG GetStatusListRecursive(LPCWSTR path, StatusPathCallback callback, void* context) override;
  LONG IsFileSuffixExistByUrl(LPCWSTR url, LPCWSTR suffix, LONG flag) override;
  LONG GetLockInfo(LPCWSTR path, BYTE* lockable, BYTE* locked, std::u16string& owner,
                   std::u16string& comment) override;
  LONG GetBaseFilePath(LPCWSTR path, LONG value, std::u16string* out) override;
  LONG GetBaseRevision(LPCWSTR path, LONG value) override;
  BYTE IsCanShowLog(LPCWSTR path) override;
  BYTE IsCanShowDiff(LPCWSTR path) override;
  LONG IsStatusCanRevert(LPCWSTR path) override;
  LONG IsValidWorkingcopy(LPCWSTR path) override;
  LONG ValidateWorkingcopy(LPCWSTR path, LONG value) override;
  LONG HasPropOfNeedsLock(LPCWSTR path, BYTE* needsLock) override;
  LONG SetProxy(LPCWSTR url, LONG port, LPCWSTR user, LPCWSTR password, LONG timeout) override;
  LONG SetServerInfo(LPCWSTR folder, LPCWSTR url, LPCWSTR user, LPCWSTR password) override;
  LONG GetServerInfo(LPCWSTR path, std::u16string& url, std::u16string& user, std::u16string& password) override;
  LONG ReadAuthData(LPCWSTR url, std::u16string& user, std::u16string& password) override;
  LONG GetLastResult() override;
  void GetLastErrorStr(std::u16string& text) override;
  LONG SetStopCallback(StopCallback callback, void* context) override;
  LONG RevertPaths(const PathList& files, void* callback, void* context) override;
  LONG GetWcStatusWithoutLock(LPCWSTR path, LONG* status) override;

  // The folder of the loaded library file, where other builds are looked for; empty once they were.
  const std::u16string& LibraryFolder() const { return m_libraryFolder; }

 private:
  // The export, when the library and a session are there.
  template <typename Function>
  Function Export(const char* name) const;
  // Calls the export and keeps its answer as the last result; -1 when it cannot be called.
  template <typename Function, typename... Args>
  LONG Call(const char* name, Args... args);
  LONG WalkStatus(LPCWSTR path, LONG depth, StatusPathCallback callback, void* context);
  // The library's answer about the path; 0 when it cannot be asked.
  LONG AskAboutPath(const char* name, LPCWSTR path);
  void ApplyProxySettings();
  // Lets the library go: the session ended, the library freed.
  void GiveUpLibrary();
  LONG ReloadFromLibraryFolder(LPCWSTR path);

  HMODULE m_library = nullptr;
  SvnSession* m_session = nullptr;
  LONG m_initialised = 0;
  LONG m_lastResult = 0;
  std::u16string m_libraryFolder;
};

}  // namespace SourceControlNS
