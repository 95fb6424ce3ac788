// git_client.h - the engine's adapter over the outside Git client library.
#pragma once

#include <windows.h>

#include <string>

#include "clients/client_interfaces.h"

struct GitRepositoryHandle;

namespace SourceControlNS {

// Binds the Git client library by file name and keeps its repository handle for one working folder. Every
// export is looked up right before its call, so a missing one fails only that call (-1). The library's own
// value of the last call is kept for the error texts.
class CGitClient final : public IGitClient {
 public:
  static constexpr char16_t kLibraryName[] = u"gitclient2.0.26.dll";

  CGitClient();
  // Binds another build of the library, by file name or full path; for tests.
  explicit CGitClient(const std::u16string& library);
  ~CGitClient() override;
  CGitClient(const CGitClient&) = delete;
  CGitClient& operator=(const CGitClient&) = delete;

  LONG CreateLocalRepository(LPCWSTR folder, LPCWSTR url, LPCWSTR name, const PathList& files, LPCWSTR comment,
                             LPCWSTR author, LPCWSTR email, void* callback, void* context) override;
  LONG Clone(LPCWSTR url, LPCWSTR folder, void* callback, void* unused) override;
  LONG Commit(const PathList& files, LPCWSTR comment, void* callback, void* context) override;
  LONG Add(const PathList& files, void* callback, void* context) override;
  LONG Push(LPCWSTR url, void* callback, void* context) override;
  LONG Pull(LPCWSTR path, void* callback) override;
  LONG Revert(LPCWSTR path, void* callback, void* context) override;
  LONG Resolve(LPCWSTR path, void* callback, void* context) override;
  LONG Remove(LPCWSTR path, void* callback, void* context) override;
  LONG Unstage(const PathList& files) override;
  LONG TestConnection(LPCWSTR user, LPCWSTR password, LPCWSTR url) override;
  LONG SetFileStatus(LPCWSTR path, LONG status) override;
  LONG GetFileStatus(LPCWSTR path, LONG* status) override;
  LONG GetFileStatusEx(LPCWSTR path, LONG* value) override;
  LONG Unused14(void* first, void* second) override;
  LONG ReopenRepository(LPCWSTR path) override;
  void CloseRepository() override;
  LONG GetStatusList(LPCWSTR path, StatusPathCallback callback, void* context) override;
  LONG GetBaseTempFilePath(LPCWSTR path, std::u16string& out) override;
  LONG GetBaseFileVersion(LPCWSTR path, std::u16string& out) override;
  LONG IsNeedRevert(LPCWSTR path) override;
  LONG IsNeedMergeCommit(std::u16string* message) override;
  BYTE IsCanShowDiff(LPCWSTR path) override;
  BYTE IsCanShowLog(LPCWSTR path) override;
  bool OpenRepository(LPCWSTR path) override;
  LONG SetServerInfo(LPCWSTR folder, LPCWSTR url, LPCWSTR user, LPCWSTR password) override;
  LONG GetServerInfo(std::u16string& url, std::u16string& user, std::u16string& password) override;
  LONG SaveSignatureConfig(LPCWSTR author, LPCWSTR email) override;
  LONG GetSignatureConfig(std::u16string& author, std::u16string& email) override;
  LONG GetLastResult() override;
  LONG GetStatusEntries(LPCWSTR path, StatusEntryCallback callback, void* context) override;

  // The folder in which other builds of the library may lie, tried when the repository cannot be opened
  // again; nothing in the engine fills it, tests do.
  void SetAlternativeLibraryFolder(std::u16string folder) { m_alternativeFolder = std::move(folder); }

 private:
  template <typename Function>
  Function Export(const char* name) const;
  // Calls the export and keeps its answer as the last result; -1 when it is missing.
  template <typename Function, typename... Args>
  LONG Call(const char* name, Args... args);
  LONG CallOnePath(const char* name, LPCWSTR path, void* callback, void* context);
  // Lists the folder and hands each entry with its status: the list's own when the library keeps them
  // (withStatus), else none.
  LONG WalkStatusList(LPCWSTR path, bool withStatus, StatusPathCallback pathCallback, StatusEntryCallback entryCallback,
                      void* context);
  // Opens or creates a repository in the folder, in place of the one open.
  LONG OpenInto(const char* name, LPCWSTR folder);
  LONG ReadText(const char* name, LPCWSTR path, std::u16string& out, bool keepOnEmpty);
  void ApplyProxySettings();
  // Lets the library go: the repository closed, the library shut down and freed.
  void GiveUpLibrary();
  LONG ReloadFromAlternativeFolder(LPCWSTR path);

  HMODULE m_library = nullptr;
  LONG m_initialised = 0;
  GitRepositoryHandle* m_repository = nullptr;
  LONG m_lastResult = 0;
  std::u16string m_alternativeFolder;
};

}  // namespace SourceControlNS
