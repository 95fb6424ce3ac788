// fake_clients.h - scripted Git and Subversion clients and status converters for the engine's tests.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "clients/client_factory.h"
#include "clients/client_interfaces.h"

namespace enginetest {

using namespace SourceControlNS;

// What a fake client answers and what was asked of it; one per system, reset by the fixture.
struct ClientScript {
  LONG logOn = 0;  // TestConnection / List
  LONG lastResult = 0;
  LONG open = 0;  // ReopenRepository / OpenWorkingCopy
  // Here non-zero means success, unlike the answers around it where 0 does. At 0, GetServerInfo
  // leaves its three texts untouched.
  LONG serverInfoAnswer = 1;
  std::u16string url = u"https://server/repo", user = u"ann", password = u"pw";
  LONG signatureAnswer = 0;
  std::u16string author = u"Ann Author", email = u"ann@example.com";
  // This is the return code of the status call, while the field below is the status it hands back.
  // A non-zero code leaves the caller's status unwritten.
  LONG statusAnswer = 0;
  LONG status = 0;
  std::map<std::u16string, LONG> statusByPath;  // wins over status for the paths it names
  std::function<void()> duringStatus;            // runs inside each GetFileStatus
  // What the status lists of any folder give, each file with its status in the one walk; -1 when none.
  LONG listAnswer = -1;
  std::vector<std::u16string> listed;
  LONG deleteAnswer = 0;
  // Only the returned code changes with this; the four texts are recorded in either case.
  LONG setServerInfoAnswer = 0;
  LONG mergeAnswer = 0;
  std::u16string mergeMessage;
  // One flag answers both IsCanShowDiff and IsCanShowLog, so a test cannot set them apart.
  BYTE canShow = 1;
  // Starts as a failure, so a test that wants a base file must set this to 0 as well as basePath.
  LONG baseAnswer = -1;  // GetBaseFilePath / GetBaseTempFilePath
  std::u16string basePath;
  LONG baseRevision = 0;

  // Counted in the fakes' constructors and destructors. After a reset with no client alive, the
  // two are equal again once each new client has been destroyed.
  int made = 0;
  int destroyed = 0;
  // Raised by the Git fake only; the Subversion fake has no such call.
  int closeRepository = 0;
  std::vector<std::u16string> opened;
  std::vector<std::u16string> deleted;
  std::vector<std::u16string> statusAsked;
  std::vector<std::u16string> setServerInfo;  // folder, url, user, password, in turn
  std::vector<std::u16string> logOnAsked;     // user, password, url of the last TestConnection / List
  std::vector<std::u16string> savedSignature;

  // Looks for the exact text of the path, so letter case and separators must match what the engine
  // passes. With status 0 and an entry of 5 for "a", "a" gives 5 and "b" gives 0.
  LONG StatusOf(const std::u16string& path) const {
    auto found = statusByPath.find(path);
    return found != statusByPath.end() ? found->second : status;
  }
};

// The scripts live outside the clients, so a test can set answers before the engine makes its
// client and read the records after it is destroyed. Clients of the same system share one script.
inline ClientScript g_git;
inline ClientScript g_svn;
// Git and Subversion converters are counted together, as both come from the same fake class.
inline int g_convertersMade = 0;
inline int g_convertersDestroyed = 0;

// Answers from g_git and records into it; the object itself holds no state. Operations that have
// no script field mostly return -1, so a test that reaches one by accident sees a failure rather
// than a silent success.
class FakeGitClient final : public IGitClient {
 public:
  FakeGitClient() { ++g_git.made; }
  ~FakeGitClient() override { ++g_git.destroyed; }
  LONG CreateLocalRepository(LPCWSTR, LPCWSTR, LPCWSTR, const PathList&, LPCWSTR, LPCWSTR, LPCWSTR, void*,
                             void*) override { return -1; }
  LONG Clone(LPCWSTR, LPCWSTR, void*, void*) override { return -1; }
  LONG Commit(const PathList&, LPCWSTR, void*, void*) override { return -1; }
  LONG Add(const PathList&, void*, void*) override { return -1; }
  LONG Push(LPCWSTR, void*, void*) override { return -1; }
  LONG Pull(LPCWSTR, void*) override { return -1; }
  LONG Revert(LPCWSTR, void*, void*) override { return -1; }
  LONG Resolve(LPCWSTR, void*, void*) override { return -1; }
  LONG Unstage(const PathList&) override { return -1; }
  LONG Remove(LPCWSTR path, void*, void*) override {
    // Recorded before the answer is given, so a refused removal shows up too.
    g_git.deleted.push_back(path);
    return g_git.deleteAnswer;
  }
  LONG TestConnection(LPCWSTR user, LPCWSTR password, LPCWSTR url) override {
    // Replaces the previous record instead of adding to it. The three pointers must not be null,
    // since each is turned into a string.
    g_git.logOnAsked = {user, password, url};
    return g_git.logOn;
  }
  LONG SetFileStatus(LPCWSTR, LONG) override { return -1; }
  LONG GetFileStatus(LPCWSTR path, LONG* status) override {
    g_git.statusAsked.push_back(path);
    // Runs after the path is recorded and before the answer is read, so a hook that changes
    // statusAnswer or statusByPath affects this very call. It must not replace duringStatus
    // itself, which is still running.
    if (g_git.duringStatus) g_git.duringStatus();
    if (g_git.statusAnswer == 0) *status = g_git.StatusOf(path);
    return g_git.statusAnswer;
  }
  LONG GetFileStatusEx(LPCWSTR, LONG*) override { return -1; }
  LONG Unused14(void*, void*) override { return -1; }
  LONG ReopenRepository(LPCWSTR path) override {
    g_git.opened.push_back(path);
    return g_git.open;
  }
  void CloseRepository() override { ++g_git.closeRepository; }
  LONG GetStatusList(LPCWSTR, StatusPathCallback callback, void* context) override {
    // The folder is not looked at: the same paths are reported for whichever folder is asked. On a
    // non-zero answer the callback is not called at all.
    if (g_git.listAnswer == 0)
      for (const auto& path : g_git.listed) callback(path.c_str(), context);
    return g_git.listAnswer;
  }
  // Gives paths and statuses in one walk without touching statusAsked or duringStatus. A test can
  // therefore tell the walk from single status queries by an empty statusAsked.
  LONG GetStatusEntries(LPCWSTR, StatusEntryCallback callback, void* context) override {
    if (g_git.listAnswer != 0) return g_git.listAnswer;
    for (const auto& path : g_git.listed) {
      const LONG status = g_git.StatusOf(path);
      // The pointer is to a local of this loop step, so the callback has to copy the status if it
      // wants to keep it.
      callback(path.c_str(), &status, context);
    }
    return 0;
  }
  LONG GetBaseTempFilePath(LPCWSTR, std::u16string& out) override {
    if (g_git.baseAnswer == 0) out = g_git.basePath;
    return g_git.baseAnswer;
  }
  LONG GetBaseFileVersion(LPCWSTR, std::u16string&) override { return -1; }
  LONG IsNeedRevert(LPCWSTR) override { return 0; }
  LONG IsNeedMergeCommit(std::u16string* message) override {
    // The message is written whatever the answer is, and a caller that wants only the answer may
    // pass null.
    if (message) *message = g_git.mergeMessage;
    return g_git.mergeAnswer;
  }
  BYTE IsCanShowDiff(LPCWSTR) override { return g_git.canShow; }
  BYTE IsCanShowLog(LPCWSTR) override { return g_git.canShow; }
  bool OpenRepository(LPCWSTR) override { return false; }
  LONG SetServerInfo(LPCWSTR folder, LPCWSTR url, LPCWSTR user, LPCWSTR password) override {
    g_git.setServerInfo = {folder, url, user, password};
    return g_git.setServerInfoAnswer;
  }
  LONG GetServerInfo(std::u16string& url, std::u16string& user, std::u16string& password) override {
    // Success is 1 here, while GetSignatureConfig below uses 0 for it.
    if (!g_git.serverInfoAnswer) return 0;
    url = g_git.url;
    user = g_git.user;
    password = g_git.password;
    return 1;
  }
  LONG SaveSignatureConfig(LPCWSTR author, LPCWSTR email) override {
    g_git.savedSignature = {author, email};
    return 0;
  }
  LONG GetSignatureConfig(std::u16string& author, std::u16string& email) override {
    if (g_git.signatureAnswer != 0) return g_git.signatureAnswer;
    author = g_git.author;
    email = g_git.email;
    return 0;
  }
  LONG GetLastResult() override { return g_git.lastResult; }
};

// Mirrors the Git fake on g_svn, but uses fewer of the script's fields. duringStatus, listAnswer,
// listed, the signature and the merge fields have no effect on this client.
class FakeSvnClient final : public ISvnClient {
 public:
  FakeSvnClient() { ++g_svn.made; }
  ~FakeSvnClient() override { ++g_svn.destroyed; }
  LONG Import(LPCWSTR, LPCWSTR, LPCWSTR, const PathList&, LPCWSTR, void*, void*) override { return -1; }
  LONG CheckOut(LPCWSTR, LPCWSTR, void*, void*) override { return -1; }
  LONG Commit(const PathList&, LPCWSTR, LONG, void*, void*) override { return -1; }
  LONG Add(const PathList&, void*, void*) override { return -1; }
  LONG Delete(LPCWSTR path, LONG, LONG) override {
    g_svn.deleted.push_back(path);
    return g_svn.deleteAnswer;
  }
  LONG Update(LPCWSTR, void*, void*) override { return -1; }
  LONG Revert(LPCWSTR, void*, void*) override { return -1; }
  LONG Resolve(LPCWSTR, void*, void*) override { return -1; }
  LONG Lock(const PathList&, LPCWSTR, LONG, void*, void*) override { return -1; }
  LONG UnLock(const PathList&, LONG, void*, void*) override { return -1; }
  LONG List(LPCWSTR user, LPCWSTR password, LPCWSTR url) override {
    // List is this system's log-on check, so it fills the same record as TestConnection in the
    // order user, password, url.
    g_svn.logOnAsked = {user, password, url};
    return g_svn.logOn;
  }
  LONG SetFileStatus(LPCWSTR, LONG) override { return -1; }
  LONG OpenWorkingCopy(LPCWSTR path) override {
    g_svn.opened.push_back(path);
    return g_svn.open;
  }
  // The path is recorded even when the answer is a failure; the status is written only when
  // statusAnswer is 0.
  LONG GetWcStatus(LPCWSTR path, LONG* status) override {
    g_svn.statusAsked.push_back(path);
    if (g_svn.statusAnswer == 0) *status = g_svn.StatusOf(path);
    return g_svn.statusAnswer;
  }
  LONG GetFileStatusEx(LPCWSTR, LONG*) override { return -1; }
  LONG Unused16(void*, void*) override { return -1; }
  LONG GetStatusList(LPCWSTR, StatusPathCallback, void*) override { return -1; }
  LONG GetStatusListRecursive(LPCWSTR, StatusPathCallback, void*) override { return -1; }
  LONG IsFileSuffixExistByUrl(LPCWSTR, LPCWSTR, LONG) override { return 20; }
  // Reports each path as lockable and locked, whatever the script says. Both byte pointers must be
  // valid; the two texts stay as the caller left them.
  LONG GetLockInfo(LPCWSTR, BYTE* lockable, BYTE* locked, std::u16string&, std::u16string&) override {
    *lockable = 1;
    *locked = 1;
    return 0;
  }
  LONG GetBaseFilePath(LPCWSTR, LONG, std::u16string* out) override {
    // A null out is allowed and gives just the answer, which lets a caller ask whether there is a
    // base file.
    if (g_svn.baseAnswer == 0 && out) *out = g_svn.basePath;
    return g_svn.baseAnswer;
  }
  // The return value is the revision itself, not a result code, so baseAnswer plays no part.
  LONG GetBaseRevision(LPCWSTR, LONG) override { return g_svn.baseRevision; }
  BYTE IsCanShowLog(LPCWSTR) override { return g_svn.canShow; }
  BYTE IsCanShowDiff(LPCWSTR) override { return g_svn.canShow; }
  LONG IsStatusCanRevert(LPCWSTR) override { return 0; }
  LONG IsValidWorkingcopy(LPCWSTR) override { return 0; }
  LONG ValidateWorkingcopy(LPCWSTR, LONG) override { return 0; }
  LONG HasPropOfNeedsLock(LPCWSTR, BYTE*) override { return -1; }
  LONG SetProxy(LPCWSTR, LONG, LPCWSTR, LPCWSTR, LONG) override { return -1; }
  LONG SetServerInfo(LPCWSTR folder, LPCWSTR url, LPCWSTR user, LPCWSTR password) override {
    g_svn.setServerInfo = {folder, url, user, password};
    return g_svn.setServerInfoAnswer;
  }
  LONG GetServerInfo(LPCWSTR, std::u16string& url, std::u16string& user, std::u16string& password) override {
    if (!g_svn.serverInfoAnswer) return 0;
    url = g_svn.url;
    user = g_svn.user;
    password = g_svn.password;
    return 1;
  }
  LONG ReadAuthData(LPCWSTR, std::u16string&, std::u16string&) override { return -1; }
  LONG GetLastResult() override { return g_svn.lastResult; }
  // Clears the text so that nothing from an earlier call is taken for this client's error.
  void GetLastErrorStr(std::u16string& text) override { text.clear(); }
  LONG SetStopCallback(StopCallback, void*) override { return -1; }
  LONG RevertPaths(const PathList&, void*, void*) override { return -1; }
};

// Marks what it converts, so a test sees the converter was used: engine state = client state + 1000.
class FakeConverter final : public IFileStatusConverter {
 public:
  FakeConverter() { ++g_convertersMade; }
  ~FakeConverter() override { ++g_convertersDestroyed; }
  // The exact inverse of FromClientStatus: client state 5 becomes engine state 1005, and 1005 goes
  // back to 5. A state that skipped the converter is off by 1000.
  LONG ToClientStatus(LONG status) override { return status - 1000; }
  LONG FromClientStatus(LONG status) override { return status + 1000; }
};

// The lambdas capture nothing and each call makes a new object, so the counters show how often the
// engine asked for one. Ownership passes to the engine with the unique_ptr. Both converter makers
// give the same class, so a test sees that a converter was used but not which system's.
inline ClientMakers FakeMakers() {
  ClientMakers makers;
  makers.git = []() -> std::unique_ptr<IGitClient> { return std::make_unique<FakeGitClient>(); };
  makers.svn = []() -> std::unique_ptr<ISvnClient> { return std::make_unique<FakeSvnClient>(); };
  makers.gitConverter = []() -> std::unique_ptr<IFileStatusConverter> { return std::make_unique<FakeConverter>(); };
  makers.svnConverter = []() -> std::unique_ptr<IFileStatusConverter> { return std::make_unique<FakeConverter>(); };
  return makers;
}

// Assigning fresh scripts also drops the hook and the recorded calls. Clients and converters from
// before should be gone by then: one destroyed later would be counted in the new script, making
// destroyed larger than made.
inline void ResetClientScripts() {
  g_git = ClientScript();
  g_svn = ClientScript();
  g_convertersMade = 0;
  g_convertersDestroyed = 0;
}

}  // namespace enginetest
