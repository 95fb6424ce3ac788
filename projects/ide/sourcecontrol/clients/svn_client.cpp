// svn_client.cpp - the engine's adapter over the outside Subversion client library.
#include "clients/svn_client.h"

#include <module_export.h>
#include <svnclient.h>

#include "clients/client_library.h"
#include "bridges/library_binding.h"
#include "paths/paths.h"

namespace SourceControlNS {
namespace {

// Drives a Subversion client library that is loaded at run time, looking each export up by name
// and handing it the session that Init returned. Calls that go through Call leave the library's
// own value in m_lastResult, while the caller mostly gets a folded code such as 0 or -1.
// OpenWorkingCopy checks that the loaded build can work on a copy and otherwise swaps it for
// another build from the same folder, which replaces module and session together. Without a
// session no export is handed out, so methods fail with a code instead of calling into the
// library.
constexpr LONG kNotInitialised = 12;
constexpr LONG kNothingToUpdate = 15;
constexpr LONG kNoSuchPath = 16;
constexpr LONG kDeleteFailed = 17;
constexpr LONG kNoWorkingBuild = 18;
constexpr LONG kNoSuchFile = 20;
// Subversion's "newer version of item exists": the repository folder already holds another user's files.
constexpr LONG kSvnNewerVersionExists = 160042;
constexpr LONG kBadUrl = 8;
constexpr LONG kNoConnection = 7;
// A file status, not a return code, although kNothingToUpdate has the same number. It must stay
// equal to kSvnNormalLocked in status_converters.cpp, which turns it into kStatusLocked.
constexpr LONG kLockedHere = 15;
constexpr int kTextCapacity = 260;

using InitFunc = decltype(&::Init);
using UnInitFunc = decltype(&::UnInit);
using ClearFunc = decltype(&::Clear);
using ListFunc = decltype(&::List);
using MkDirFunc = decltype(&::MkDir);
using CheckOutFunc = decltype(&::CheckOut);
using CommitFunc = decltype(&::Commit);
using AddFunc = decltype(&::Add);
using DeleteFunc = decltype(&::Delete);
using UpdateFunc = decltype(&::Update);
using RevertFunc = decltype(&::Revert);
using ResolveFunc = decltype(&::Resolve);
using LockFunc = decltype(&::Lock);
using UnLockFunc = decltype(&::UnLock);
using LockInfoFunc = decltype(&::GetLockInfo);
using WcStatusFunc = decltype(&::GetWcStatus);
using CreateListFunc = decltype(&::CreateStatusListObject);
using WalkFunc = decltype(&::WalkStatus);
using DestroyListFunc = decltype(&::DestoryStatusListObject);
using ReadAuthFunc = decltype(&::ReadAuthData);
using NeedsLockFunc = decltype(&::HasPropOfNeedsLock);
using ErrorTextFunc = decltype(&::GetLastErrorStr);
using SetServerInfoFunc = decltype(&::SetServerInfo);
using GetServerInfoFunc = decltype(&::GetServerInfo);
using SuffixFunc = decltype(&::IsFileSuffixExistByUrl);
using NeedUpgradeFunc = decltype(&::IsNeedUpgrade);
using CanRevertFunc = decltype(&::IsStatusCanRevert);
using BaseFileFunc = decltype(&::GetBaseFilePath);
using BaseRevisionFunc = decltype(&::GetBaseRevision);
using PathQuestionFunc = decltype(&::IsCanShowDiff);
using ValidateFunc = decltype(&::ValidateWorkingcopy);
using CreateProxyFunc = decltype(&::CreateProxyObject);
using DestroyProxyFunc = decltype(&::DestroyProxyObject);
using SetCancelFunc = decltype(&::SetCancelFunc);

// Lets callers pass null for a text: the library is handed an empty string instead of a null
// pointer.
LPCWSTR Text(LPCWSTR text) { return text ? text : u""; }

// A text the library wrote into one of our buffers, read no further than the buffer.
std::u16string FromBuffer(const char16_t* buffer, size_t capacity) {
  // The search gives null when the library filled the buffer without a terminator; the text is
  // then all of the capacity, with no read past the end.
  const char16_t* end = std::char_traits<char16_t>::find(buffer, capacity, u'\0');
  return std::u16string(buffer, end ? static_cast<size_t>(end - buffer) : capacity);
}

// The cast checks nothing, so whatever pointer the caller passes must really be a function of the
// SvnNotifyFunc signature.
SvnNotifyFunc AsNotify(void* callback) { return reinterpret_cast<SvnNotifyFunc>(callback); }

// What the caller can act on of a Subversion error met while reaching a URL.
LONG FoldUrlError(LONG error) {
  switch (error) {
    case 0: return 0;
    case 155007:  // not a working copy
    case 160013:  // path not found
      return kNoSuchPath;
    case 170000: return kBadUrl;        // illegal URL
    case 170001:                        // the server refused the log-on
    case 170013: return kNoConnection;  // no session could be made
    default: return -1;
  }
}

}  // namespace

CSvnClient::CSvnClient() : CSvnClient(kLibraryName) {}

CSvnClient::CSvnClient(const std::u16string& library) {
  m_library = LoadLibraryW(library.c_str());
  auto init = QX_EXPORT(m_library, Init);
  m_session = init ? init() : nullptr;
  // When Init is missing or gives no session, the object still exists but is unusable:
  // m_initialised stays 0 and the module is held until the destructor frees it.
  if (!m_session) return;
  // Must come before ApplyProxySettings, because SetProxy returns kNotInitialised while the flag
  // is 0 and the proxy would not be set.
  m_initialised = 1;
  ApplyProxySettings();
  // Taken while the module is still loaded: OpenWorkingCopy frees it before it looks for other
  // builds in this folder.
  GetModuleFolder(m_library, m_libraryFolder);
}

CSvnClient::~CSvnClient() {
  GiveUpLibrary();
  m_libraryFolder.clear();
}

// A missing session gives null just as a missing export does, so callers need one null check for
// both. Function is a pointer type, while ModuleExport wants the plain function type, hence the
// remove_pointer.
template <typename Function>
Function CSvnClient::Export(const char* name) const {
  return m_session ? qx::ModuleExport<std::remove_pointer_t<Function>>(m_library, name) : nullptr;
}

// Puts the session in front of the given arguments, so it fits only exports that take it first and
// return a number. A missing export overwrites the last result with -1. Code that must leave the
// last result alone uses Export directly.
template <typename Function, typename... Args>
LONG CSvnClient::Call(const char* name, Args... args) {
  Function function = Export<Function>(name);
  m_lastResult = function ? static_cast<LONG>(function(m_session, args...)) : -1;
  return m_lastResult;
}

// Publishes a workspace in four steps: make the folder at rootUrl/name, check it out into the
// local folder, add the files, commit them. With root "r" and name "app" the target is "r/app".
// Nothing is rolled back on failure, so a repeat may find the remote folder already there and take
// the branch for an existing one.
LONG CSvnClient::Import(LPCWSTR rootUrl, LPCWSTR folder, LPCWSTR name, const PathList& files, LPCWSTR comment,
                        void* callback, void* context) {
  const std::u16string url = std::u16string(Text(rootUrl)) + u"/" + Text(name);
  const LONG made = Call<MkDirFunc>("MkDir", url.c_str(), Text(comment));
  // A folder that exists already is as good as a new one, as long as it is empty: the commit below would put
  // this workspace's files over whatever another user keeps there.
  if (made != 0 && made != 160020 && made != 175015) return -1;
  if (made != 0) {
    uint8_t found = 0;
    if (Call<SuffixFunc>("IsFileSuffixExistByUrl", url.c_str(), u"", 1, &found) != 0) return -1;
    if (found) {
      // The query just succeeded and left 0 as the last result, so the reason is stored by hand;
      // otherwise GetLastResult would report success beside the -1 returned here.
      m_lastResult = kSvnNewerVersionExists;
      return -1;
    }
  }
  // The checkout turns the local folder into a working copy, which Add and Commit need to work on,
  // so it has to come first.
  if (Call<CheckOutFunc>("CheckOut", url.c_str(), Text(folder), AsNotify(callback), context) != 0) return -1;
  WidePathArray list(files);
  if (Call<AddFunc>("Add", list.Data(), list.Count(), AsNotify(callback), context) != 0) return -1;
  return Call<CommitFunc>("Commit", list.Data(), list.Count(), Text(comment), 0, AsNotify(callback), context) == 0
             ? 0
             : -1;
}

// There is no test of m_initialised here or in Add; without a session Call finds no export, and
// the answer is -1 rather than kNotInitialised.
LONG CSvnClient::CheckOut(LPCWSTR url, LPCWSTR folder, void* callback, void* context) {
  return Call<CheckOutFunc>("CheckOut", Text(url), Text(folder), AsNotify(callback), context) == 0 ? 0 : -1;
}

// The library's own value is not kept: the error text stays that of the last real call.
LONG CSvnClient::SetStopCallback(StopCallback callback, void* context) {
  auto set = Export<SetCancelFunc>("SetCancelFunc");
  if (!set) return -1;
  return set(m_session, callback, context) == 0 ? 0 : -1;
}

LONG CSvnClient::Commit(const PathList& files, LPCWSTR comment, LONG flag, void* callback, void* context) {
  if (!m_initialised) return kNotInitialised;
  // An empty list counts as done: the library is not called and the last result keeps its earlier
  // value. Lock, UnLock and RevertPaths do the same.
  if (files.empty()) return 0;
  WidePathArray list(files);
  LONG rc = Call<CommitFunc>("Commit", list.Data(), list.Count(), Text(comment), flag, AsNotify(callback), context);
  return rc == 0 ? 0 : -1;
}

LONG CSvnClient::Add(const PathList& files, void* callback, void* context) {
  WidePathArray list(files);
  return Call<AddFunc>("Add", list.Data(), list.Count(), AsNotify(callback), context) == 0 ? 0 : -1;
}

// Every failure is the one code, so that the caller tells a failed delete apart; the reason stays in the
// last result.
LONG CSvnClient::Delete(LPCWSTR path, LONG value1, LONG value2) {
  if (!m_initialised) return kNotInitialised;
  return Call<DeleteFunc>("Delete", Text(path), value1, value2) == 0 ? 0 : kDeleteFailed;
}

LONG CSvnClient::Update(LPCWSTR path, void* callback, void* context) {
  if (!m_initialised) return kNotInitialised;
  LONG rc = Call<UpdateFunc>("Update", Text(path), AsNotify(callback), context);
  // Tested before the folding below, so that a copy with nothing to update gets its own code and
  // is not reported as the failure -1.
  if (rc == kSvnNothingToUpdate) return kNothingToUpdate;
  return rc == 0 ? 0 : -1;
}

LONG CSvnClient::Revert(LPCWSTR path, void* callback, void* context) {
  if (!m_initialised) return kNotInitialised;
  // The export takes an array of paths, so the single path is wrapped in an array of one;
  // RevertPaths uses the same export for many.
  const char16_t* files[] = {Text(path)};
  return Call<RevertFunc>("Revert", files, 1, AsNotify(callback), context) == 0 ? 0 : -1;
}

LONG CSvnClient::RevertPaths(const PathList& files, void* callback, void* context) {
  if (!m_initialised) return kNotInitialised;
  if (files.empty()) return 0;
  WidePathArray list(files);
  return Call<RevertFunc>("Revert", list.Data(), list.Count(), AsNotify(callback), context) == 0 ? 0 : -1;
}

LONG CSvnClient::Resolve(LPCWSTR path, void* callback, void* context) {
  if (!m_initialised) return kNotInitialised;
  return Call<ResolveFunc>("Resolve", Text(path), AsNotify(callback), context) == 0 ? 0 : -1;
}

LONG CSvnClient::Lock(const PathList& files, LPCWSTR comment, LONG, void* callback, void* context) {
  if (!m_initialised) return kNotInitialised;
  if (files.empty()) return 0;
  WidePathArray list(files);
  LONG rc = Call<LockFunc>("Lock", list.Data(), list.Count(), Text(comment), 0, AsNotify(callback), context);
  return rc == 0 ? 0 : -1;
}

LONG CSvnClient::UnLock(const PathList& files, LONG value, void* callback, void* context) {
  if (!m_initialised) return kNotInitialised;
  if (files.empty()) return 0;
  WidePathArray list(files);
  LONG rc = Call<UnLockFunc>("UnLock", list.Data(), list.Count(), value, AsNotify(callback), context);
  return rc == 0 ? 0 : -1;
}

LONG CSvnClient::List(LPCWSTR user, LPCWSTR password, LPCWSTR url) {
  // The order changes here: this method takes user, password, URL, but the export wants the URL
  // first. All are texts, so a mix-up would still compile.
  return FoldUrlError(Call<ListFunc>("List", Text(url), Text(user), Text(password)));
}

// These three have no counterpart in this adapter: they answer -1 at once and leave the last
// result and any output argument untouched.
LONG CSvnClient::SetFileStatus(LPCWSTR, LONG) { return -1; }
LONG CSvnClient::GetFileStatusEx(LPCWSTR, LONG*) { return -1; }
LONG CSvnClient::Unused16(void*, void*) { return -1; }

LONG CSvnClient::OpenWorkingCopy(LPCWSTR path) {
  if (!m_initialised || !m_session) return -1;
  uint8_t needsUpgrade = 0;
  // The loaded build is kept only if the question itself succeeds and the answer is no. A failed
  // query counts like a needed upgrade and leads to the search for another build.
  if (Call<NeedUpgradeFunc>("IsNeedUpgrade", Text(path), &needsUpgrade) == 0 && !needsUpgrade) {
    if (auto clear = Export<ClearFunc>("Clear")) clear(m_session, Text(path), 1, 0, 0, 0, 0);
    return 0;
  }
  // The present build is released first, because the reload overwrites m_library and m_session and
  // their old values would be lost. If no other build fits, the object is left without a library
  // and the caller gets kNoWorkingBuild.
  GiveUpLibrary();
  return ReloadFromLibraryFolder(path);
}

LONG CSvnClient::GetWcStatusWithoutLock(LPCWSTR path, LONG* status) {
  int32_t value = 0;
  if (Call<WcStatusFunc>("GetWcStatus", Text(path), &value) != 0) return -1;
  if (status) *status = value;
  return 0;
}

// A normal file that this working copy holds locked has the adapter's own state.
LONG CSvnClient::GetWcStatus(LPCWSTR path, LONG* status) {
  LONG value = 0;
  if (GetWcStatusWithoutLock(path, &value) != 0) return -1;
  // Only a normal file is looked up for a lock; a modified one keeps its state 8 even if it is
  // locked, so that the change stays visible.
  if (value == kSvnStatusNormal) {
    BYTE lockable = 0;
    BYTE lockedHere = 0;
    std::u16string owner, comment;
    // The return code is not needed: on failure lockedHere keeps its 0 and the file stays normal.
    // With state 3 and lockedHere 1 the result is 15. This call also replaces the last result left
    // by the status query.
    GetLockInfo(path, &lockable, &lockedHere, owner, comment);
    if (lockedHere == 1) value = kLockedHere;
  }
  if (status) *status = value;
  return 0;
}

LONG CSvnClient::WalkStatus(LPCWSTR path, LONG depth, StatusPathCallback callback, void* context) {
  if (!m_initialised) return kNotInitialised;
  // This export takes no session and returns an object instead of a number, so it cannot go
  // through Call.
  auto create = Export<CreateListFunc>("CreateStatusListObject");
  ISvnStatusList* list = create ? create() : nullptr;
  if (!list) return -1;
  LONG result = -1;
  // Entries are handed out only after the whole walk has succeeded, so a failed walk calls nobody.
  // A folder without entries gives 0 with no callback made.
  if (Call<WalkFunc>("WalkStatus", Text(path), depth, list) == 0) {
    // The count is read again after every entry: a callback may act on the working copy.
    for (int32_t index = 0; index < list->Count(); ++index)
      if (callback) callback(list->Entry(index), context);
    result = 0;
  }
  // Runs after a failed walk as well as a good one. The list was created by the library and has to
  // be given back to it, not deleted here.
  if (auto destroy = Export<DestroyListFunc>("DestoryStatusListObject")) destroy(list);
  return result;
}

LONG CSvnClient::GetStatusList(LPCWSTR path, StatusPathCallback callback, void* context) {
  return WalkStatus(path, kSvnWalkImmediates, callback, context);
}

LONG CSvnClient::GetStatusListRecursive(LPCWSTR path, StatusPathCallback callback, void* context) {
  return WalkStatus(path, kSvnWalkRecursive, callback, context);
}

// A found file is answered with 0 and an absent one with kNoSuchFile, so the result must not be
// read as a yes or no flag. An absent file (20) also differs from a URL that cannot be found (16,
// from 160013 for example).
LONG CSvnClient::IsFileSuffixExistByUrl(LPCWSTR url, LPCWSTR suffix, LONG flag) {
  if (!m_initialised) return kNotInitialised;
  uint8_t found = 0;
  LONG rc = Call<SuffixFunc>("IsFileSuffixExistByUrl", Text(url), Text(suffix), flag ? 1 : 0, &found);
  if (rc == 0) return found ? 0 : kNoSuchFile;
  return FoldUrlError(rc);
}

LONG CSvnClient::GetLockInfo(LPCWSTR path, BYTE* lockable, BYTE* locked, std::u16string& owner,
                             std::u16string& comment) {
  if (!m_initialised) return kNotInitialised;
  char16_t ownerBuffer[kTextCapacity] = {};
  char16_t commentBuffer[kTextCapacity] = {};
  uint8_t first = 0;
  uint8_t second = 0;
  // A size of 0 stands for the 260 characters of our buffers.
  if (Call<LockInfoFunc>("GetLockInfo", Text(path), &first, &second, ownerBuffer, 0, commentBuffer, 0) != 0)
    return -1;
  // Outputs are written only after the call succeeded; on failure the caller's values stay as they
  // were, which GetWcStatus relies on.
  if (lockable) *lockable = first;
  if (locked) *locked = second;
  owner = FromBuffer(ownerBuffer, kTextCapacity);
  comment = FromBuffer(commentBuffer, kTextCapacity);
  return 0;
}

// Unlike most methods here, this one returns the library's own non-zero code unfolded and does not
// record it as the last result. The output is set only on success.
LONG CSvnClient::GetBaseFilePath(LPCWSTR path, LONG value, std::u16string* out) {
  if (!m_initialised) return kNotInitialised;
  auto baseFile = Export<BaseFileFunc>("GetBaseFilePath");
  if (!baseFile) return -1;
  char16_t buffer[kTextCapacity] = {};
  const LONG rc = baseFile(m_session, Text(path), value, buffer, 0);
  if (rc != 0) return rc;
  if (out) *out = FromBuffer(buffer, kTextCapacity);
  return 0;
}

LONG CSvnClient::GetBaseRevision(LPCWSTR path, LONG value) {
  if (!m_initialised) return kNotInitialised;
  auto baseRevision = Export<BaseRevisionFunc>("GetBaseRevision");
  return baseRevision ? baseRevision(m_session, Text(path), value) : -1;
}

// The name selects the export, but the signature is fixed to that of IsCanShowDiff, so only
// exports of that shape may be asked through here. No session or no export reads as 0, meaning no.
LONG CSvnClient::AskAboutPath(const char* name, LPCWSTR path) {
  if (!m_initialised) return 0;
  auto ask = Export<PathQuestionFunc>(name);
  return ask ? ask(m_session, Text(path)) : 0;
}

// The viewers answer in their low byte only.
BYTE CSvnClient::IsCanShowLog(LPCWSTR path) { return static_cast<BYTE>(AskAboutPath("IsCanShowLog", path) & 0xFF); }
// An answer of 0x100 gives 0 here and 0x101 gives 1; IsValidWorkingcopy below tests the whole
// value instead, so there 0x100 counts as yes.
BYTE CSvnClient::IsCanShowDiff(LPCWSTR path) {
  return static_cast<BYTE>(AskAboutPath("IsCanShowDiff", path) & 0xFF);
}
LONG CSvnClient::IsValidWorkingcopy(LPCWSTR path) { return AskAboutPath("IsValidWorkingcopy", path) != 0 ? 1 : 0; }

LONG CSvnClient::IsStatusCanRevert(LPCWSTR path) {
  LONG status = kSvnStatusNone;
  // A status that cannot be read means no revert is offered, and below only an answer of exactly 1
  // counts as yes.
  if (GetWcStatus(path, &status) != 0) return 0;
  auto canRevert = Export<CanRevertFunc>("IsStatusCanRevert");
  return canRevert && canRevert(m_session, status) == 1 ? 1 : 0;
}

LONG CSvnClient::ValidateWorkingcopy(LPCWSTR path, LONG value) {
  if (!m_initialised) return 0;
  auto validate = Export<ValidateFunc>("ValidateWorkingcopy");
  return validate && validate(m_session, Text(path), value) != 0 ? 1 : 0;
}

// Anything missing is a failure with the flag cleared, never an answer that the file needs no lock.
LONG CSvnClient::HasPropOfNeedsLock(LPCWSTR path, BYTE* needsLock) {
  if (!m_initialised) return kNotInitialised;
  // Cleared before the export is looked up, so the -1 below leaves no stale flag. A null pointer
  // is accepted here and then refused with -1 before the library is called.
  if (needsLock) *needsLock = 0;
  auto hasProperty = Export<NeedsLockFunc>("HasPropOfNeedsLock");
  if (!hasProperty || !needsLock) return -1;
  uint8_t flag = 0;
  const LONG answer = hasProperty(m_session, Text(path), &flag);
  *needsLock = flag;
  return answer;
}

LONG CSvnClient::SetProxy(LPCWSTR url, LONG port, LPCWSTR user, LPCWSTR password, LONG timeout) {
  if (!m_initialised) return kNotInitialised;
  auto create = Export<CreateProxyFunc>("CreateProxyObject");
  auto destroy = Export<DestroyProxyFunc>("DestroyProxyObject");
  // Both exports are required before anything is created, so that no proxy object is made that
  // could not be destroyed again.
  if (!create || !destroy) return -1;
  ISvnProxy* proxy = create(m_session);
  if (!proxy) return -1;
  // The answer is saved first because the object is gone after the next line. Set reports success
  // with a non-zero value, the reverse of the exports that return 0.
  const uint8_t set = proxy->Set(Text(url), port, Text(user), Text(password), timeout);
  destroy(proxy);
  return set ? 0 : -1;
}

LONG CSvnClient::SetServerInfo(LPCWSTR folder, LPCWSTR url, LPCWSTR user, LPCWSTR password) {
  if (!m_initialised) return kNotInitialised;
  LONG rc = Call<SetServerInfoFunc>("SetServerInfo", Text(folder), Text(url), Text(user), Text(password));
  return rc == 0 ? 0 : -1;
}

// The library first tells the lengths, then fills buffers of those lengths and a terminator.
LONG CSvnClient::GetServerInfo(LPCWSTR path, std::u16string& url, std::u16string& user, std::u16string& password) {
  // Success is 1 and failure 0 in this method, so not being initialised gives 0 and not
  // kNotInitialised, which a caller would take for success.
  if (!m_initialised) return 0;
  int32_t lengths[3] = {};
  if (Call<GetServerInfoFunc>("GetServerInfo", Text(path), nullptr, &lengths[0], nullptr, &lengths[1], nullptr,
                              &lengths[2]) != 0)
    return 0;
  std::u16string buffers[3];
  for (int i = 0; i < 3; ++i) {
    // A negative length would turn into a huge size in the cast below: -2 plus 1 is close to the
    // largest size_t. A length of 5 gives a buffer of 6 characters.
    if (lengths[i] < 0) lengths[i] = 0;
    buffers[i].assign(static_cast<size_t>(lengths[i]) + 1, u'\0');
  }
  if (Call<GetServerInfoFunc>("GetServerInfo", Text(path), buffers[0].data(), &lengths[0], buffers[1].data(),
                              &lengths[1], buffers[2].data(), &lengths[2]) != 0)
    return 0;
  // Assigning through c_str() stops at the first terminator and drops the padding. The three
  // outputs are set only once both calls have succeeded, so a failure never leaves them half
  // changed.
  url = buffers[0].c_str();
  user = buffers[1].c_str();
  password = buffers[2].c_str();
  return 1;
}

LONG CSvnClient::ReadAuthData(LPCWSTR url, std::u16string& user, std::u16string& password) {
  if (!m_initialised) return kNotInitialised;
  auto readAuth = Export<ReadAuthFunc>("ReadAuthData");
  if (!readAuth) return -1;
  char16_t userBuffer[kTextCapacity] = {};
  char16_t passwordBuffer[kTextCapacity] = {};
  int32_t userSize = kTextCapacity;
  int32_t passwordSize = kTextCapacity;
  // This export answers non-zero for success, hence the negation. The sizes go in as the 260
  // characters of each buffer, and the last result is not touched.
  if (!readAuth(m_session, Text(url), userBuffer, &userSize, passwordBuffer, &passwordSize)) return -1;
  user = FromBuffer(userBuffer, kTextCapacity);
  password = FromBuffer(passwordBuffer, kTextCapacity);
  return 0;
}

LONG CSvnClient::GetLastResult() { return m_lastResult; }

// Asks for the length, then for the text. Without the export or the session the length stays 0 and
// the text comes out empty. The last result is left alone, so code and text can be fetched in
// either order.
void CSvnClient::GetLastErrorStr(std::u16string& text) {
  auto errorText = Export<ErrorTextFunc>("GetLastErrorStr");
  int32_t length = 0;
  if (errorText) errorText(m_session, nullptr, &length);
  if (length < 0) length = 0;
  std::u16string buffer(static_cast<size_t>(length) + 1, u'\0');
  if (errorText) errorText(m_session, buffer.data(), &length);
  text = buffer.c_str();
}

void CSvnClient::ApplyProxySettings() {
  ProxySettings proxy;
  // The result of SetProxy is ignored, so a proxy that cannot be set does not stop the library
  // from being used.
  if (ReadProxySettings(proxy))
    SetProxy(proxy.url.c_str(), proxy.port, proxy.user.c_str(), proxy.password.c_str(), proxy.timeout);
}

// The order matters: UnInit needs both the session and the loaded code, so it runs before
// FreeLibrary and before the fields are cleared. Calling this again does nothing, which lets the
// destructor follow a failed reload. Pointers from Export must not be used after it.
void CSvnClient::GiveUpLibrary() {
  if (m_initialised) {
    if (auto end = Export<UnInitFunc>("UnInit")) end(m_session);
  }
  if (m_library) FreeLibrary(m_library);
  m_library = nullptr;
  m_session = nullptr;
  m_initialised = 0;
}

// Each other build beside the first is tried in turn, by its full path, until one can work on the copy
// without an upgrade.
LONG CSvnClient::ReloadFromLibraryFolder(LPCWSTR path) {
  // Stays the answer when the list is empty or every build in it is turned down.
  LONG result = kNoWorkingBuild;
  for (const std::u16string& build : ListOtherLibraryBuilds(m_libraryFolder, u"svnclient*.dll", kLibraryName)) {
    m_library = LoadLibraryW(build.c_str());
    if (!m_library) continue;
    m_initialised = 1;
    auto init = QX_EXPORT(m_library, Init);
    m_session = init ? init() : nullptr;
    // The list of builds was made once, when the loop began, so clearing the folder does not cut
    // the loop short.
    m_libraryFolder.clear();
    uint8_t needsUpgrade = 0;
    if (!m_session || Call<NeedUpgradeFunc>("IsNeedUpgrade", Text(path), &needsUpgrade) != 0 || needsUpgrade) {
      // Frees the rejected build so that the next one can take its place. If Init gave no session,
      // Export yields no UnInit and only the module is freed.
      GiveUpLibrary();
      continue;
    }
    result = 0;
    // The settings given to the first build went with its session, so the build that is kept needs
    // them again; rejected builds never get them.
    ApplyProxySettings();
    break;
  }
  return result;
}

}  // namespace SourceControlNS
