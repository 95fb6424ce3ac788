// exports.cpp - the library's entry points: they check arguments, call in and translate the results.
#include "svnclient.h"

#include <svn_error_codes.h>

#include <algorithm>
#include <new>
#include <thread>

#include "local_paths.h"
#include "operation.h"
#include "operations.h"
#include "proxy.h"
#include "status_list.h"

using namespace svnclient;

namespace {

// Counts the terminator, so a caller that passes 0 as size must provide room for 259 characters
// and the terminator.
constexpr int32_t kDefaultTextSize = 260;

// Only 0 selects the default. A negative size passes through, and the copy functions then write
// nothing.
int32_t SizeOrDefault(int32_t size) { return size == 0 ? kDefaultTextSize : size; }

// Hands a text to a caller who may first ask for its length: lengths count no terminator.
svn_error_t* ReturnText(const std::u16string& text, char16_t* buffer, int32_t* length) {
  // The length is required even when only the length is asked for, as it is the sole way to return
  // it.
  if (!length) return svn_error_create(SVN_ERR_INCORRECT_PARAMS, nullptr, "A text length is missing");
  int32_t needed = static_cast<int32_t>(text.size());
  if (!buffer) {
    *length = needed;
    return SVN_NO_ERROR;
  }
  // The caller's length leaves out the terminator while CopyOut's capacity includes it, hence the
  // + 1: a length of 4 is enough for "anna". *length is read here before the next line replaces
  // it, and it receives the needed length even if the copy is refused, so the caller can retry
  // with a larger buffer.
  svn_error_t* err = CopyOut(text, buffer, *length < 0 ? 0 : *length + 1);
  *length = needed;
  return err;
}

// Callers may pass null for a flag they do not want.
void SetFlag(uint8_t* flag, bool value) {
  if (flag) *flag = value ? 1 : 0;
}

}  // namespace

// A failed library start, a failed session creation and lack of memory all give a null handle. The
// session is registered last, so a handle exists only for a session that was fully created.
SVNCLIENT_API SvnSessionHandle Init() {
  try {
    if (!StartLibraries()) return nullptr;
    Utf8Locale locale;
    std::shared_ptr<Session> session;
    if (svn_error_t* err = Session::Create(session)) {
      // A libsvn error has to be cleared by whoever receives it; there is no session yet that
      // could keep its text.
      svn_error_clear(err);
      return nullptr;
    }
    return RegisterSession(std::move(session));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The session leaves the registry first, so new calls can no longer find it, and only then is the
// lock awaited. A second UnInit with the same handle therefore gets kSvnErrIncorrectParams. The
// order of the two locals matters: lock is destroyed before removed, so the mutex is released
// while the session still exists.
SVNCLIENT_API int32_t UnInit(SvnSessionHandle session) {
  std::shared_ptr<Session> removed = RemoveSession(session);
  if (!removed) return kSvnErrIncorrectParams;
  std::lock_guard lock(removed->Mutex());  // a call still running on another thread finishes first
  return 0;
}

SVNCLIENT_API int32_t SetCancelFunc(SvnSessionHandle session, SvnCancelFunc func, void* context) {
  std::shared_ptr<Session> found = FindSession(session);
  if (!found) return kSvnErrIncorrectParams;
  // The session receives the calling thread's id along with the function, so it matters which
  // thread makes this call. The session's mutex is not taken here.
  found->SetCancel(std::this_thread::get_id(), func, context);
  return 0;
}

// The option values go on as the integers the caller gave, whereas most other entry points turn
// theirs into bool first.
SVNCLIENT_API int32_t Clear(SvnSessionHandle session, const char16_t* path, int32_t breakLocks,
                            int32_t fixTimestamps, int32_t clearDavCache, int32_t vacuumPristines,
                            int32_t includeExternals) {
  return RunOperation(session, [&](Session& s, apr_pool_t* pool) {
    return CleanUpWorkingCopy(s, pool, path, breakLocks, fixTimestamps, clearDavCache, vacuumPristines,
                              includeExternals);
  });
}

// There is no output for entries: the caller learns from the result only whether the check of the
// repository succeeded.
SVNCLIENT_API int32_t List(SvnSessionHandle session, const char16_t* url, const char16_t* user,
                           const char16_t* password) {
  return RunOperation(session,
                      [&](Session& s, apr_pool_t* pool) { return CheckRepository(s, pool, url, user, password); });
}

SVNCLIENT_API int32_t MkDir(SvnSessionHandle session, const char16_t* url, const char16_t* comment) {
  return RunOperation(session,
                      [&](Session& s, apr_pool_t* pool) { return MakeRepositoryFolder(s, pool, url, comment); });
}

SVNCLIENT_API int32_t CheckOut(SvnSessionHandle session, const char16_t* url, const char16_t* folder,
                               SvnNotifyFunc notify, void* context) {
  return RunOperation(session,
                      [&](Session& s, apr_pool_t* pool) { return CheckOutUrl(s, pool, url, folder, notify, context); });
}

// keepLocks, like the other int32_t switches compared with 0 here, counts any nonzero value as
// true.
SVNCLIENT_API int32_t Commit(SvnSessionHandle session, const char16_t* const* files, int32_t count,
                             const char16_t* comment, int32_t keepLocks, SvnNotifyFunc notify, void* context) {
  return RunOperation(session, [&](Session& s, apr_pool_t* pool) {
    return CommitPaths(s, pool, files, count, comment, keepLocks != 0, notify, context);
  });
}

SVNCLIENT_API int32_t Add(SvnSessionHandle session, const char16_t* const* files, int32_t count,
                          SvnNotifyFunc notify, void* context) {
  return RunOperation(session,
                      [&](Session& s, apr_pool_t* pool) { return AddPaths(s, pool, files, count, notify, context); });
}

SVNCLIENT_API int32_t Delete(SvnSessionHandle session, const char16_t* path, int32_t force, int32_t keepLocal) {
  return RunOperation(session, [&](Session& s, apr_pool_t* pool) {
    return DeletePath(s, pool, path, force != 0, keepLocal != 0);
  });
}

SVNCLIENT_API int32_t Update(SvnSessionHandle session, const char16_t* path, SvnNotifyFunc notify,
                             void* context) {
  // Lives outside the lambda because it is needed after the operation has ended, when the result
  // is chosen.
  bool changed = false;
  int32_t result = RunOperation(
      session, [&](Session& s, apr_pool_t* pool) { return UpdatePath(s, pool, path, notify, context, &changed); });
  // An error code takes precedence; kSvnNothingToUpdate replaces only a success that changed
  // nothing. Callers must therefore not treat every nonzero result as a failure.
  return result == 0 && !changed ? kSvnNothingToUpdate : result;
}

SVNCLIENT_API int32_t Revert(SvnSessionHandle session, const char16_t* const* files, int32_t count,
                             SvnNotifyFunc notify, void* context) {
  return RunOperation(session,
                      [&](Session& s, apr_pool_t* pool) { return RevertPaths(s, pool, files, count, notify, context); });
}

SVNCLIENT_API int32_t Resolve(SvnSessionHandle session, const char16_t* path, SvnNotifyFunc notify,
                              void* context) {
  return RunOperation(session,
                      [&](Session& s, apr_pool_t* pool) { return ResolvePath(s, pool, path, notify, context); });
}

SVNCLIENT_API int32_t Lock(SvnSessionHandle session, const char16_t* const* files, int32_t count,
                           const char16_t* comment, int32_t stealLock, SvnNotifyFunc notify, void* context) {
  return RunOperation(session, [&](Session& s, apr_pool_t* pool) {
    return LockPaths(s, pool, files, count, comment, stealLock != 0, notify, context);
  });
}

SVNCLIENT_API int32_t UnLock(SvnSessionHandle session, const char16_t* const* files, int32_t count,
                             int32_t breakLock, SvnNotifyFunc notify, void* context) {
  return RunOperation(session, [&](Session& s, apr_pool_t* pool) {
    return UnlockPaths(s, pool, files, count, breakLock != 0, notify, context);
  });
}

SVNCLIENT_API int32_t GetLockInfo(SvnSessionHandle session, const char16_t* path, uint8_t* lockable,
                                  uint8_t* lockedHere, char16_t* owner, int32_t ownerSize, char16_t* comment,
                                  int32_t commentSize) {
  // Declared outside the operation so that the outputs below are filled whether or not the query
  // succeeded. Callers should look at the result before they rely on them.
  LockInfo info;
  int32_t result = RunOperation(session, [&](Session& s, apr_pool_t* pool) { return QueryLock(s, pool, path, info); });
  SetFlag(lockable, info.lockable);
  SetFlag(lockedHere, info.lockedHere);
  // Owner and comment are only shown, so a long one is cut rather than refused.
  CopyOutShortened(info.owner, owner, SizeOrDefault(ownerSize));
  // With a commentSize of 5, "abcdefgh" arrives as "abcd" and its terminator, and the result does
  // not tell that it was cut.
  CopyOutShortened(info.comment, comment, SizeOrDefault(commentSize));
  return result;
}

SVNCLIENT_API int32_t GetWcStatus(SvnSessionHandle session, const char16_t* path, int32_t* status) {
  // Checked before the operation starts, so this case returns the code directly and never reaches
  // the session.
  if (!status) return kSvnErrIncorrectParams;
  return RunOperation(session, [&](Session& s, apr_pool_t* pool) { return QueryNodeStatus(s, pool, path, status); });
}

// The list belongs to the caller, who fills it through WalkStatus and gives it back to
// DestoryStatusListObject.
SVNCLIENT_API ISvnStatusList* CreateStatusListObject() { return NewStatusList(); }

SVNCLIENT_API int32_t WalkStatus(SvnSessionHandle session, const char16_t* path, int32_t depth,
                                 ISvnStatusList* list) {
  return RunOperation(session, [&](Session& s, apr_pool_t* pool) -> svn_error_t* {
    // The pointer is checked against the live lists before the walk, so a stale one is refused
    // without doing the work.
    StatusList* target = LiveStatusList(list);
    if (!target) return svn_error_create(SVN_ERR_INCORRECT_PARAMS, nullptr, "Not a status list");
    std::vector<std::u16string> paths;
    SVN_ERR(CollectStatusPaths(s, pool, path, depth, paths));
    // Reached only after a complete walk: if collecting fails, the list keeps its earlier
    // contents.
    target->Assign(std::move(paths));
    return SVN_NO_ERROR;
  });
}

SVNCLIENT_API void DestoryStatusListObject(ISvnStatusList* list) { DeleteStatusList(list); }

// Returns 1 only when credentials were found and both texts fitted; 0 stands for "none kept" as
// well as for any failure. The sizes work differently from those of GetServerInfo: on input they
// include the terminator, on output they do not. For the user "anna", *userSize must be at least 5
// and comes back as 4.
SVNCLIENT_API int32_t ReadAuthData(SvnSessionHandle session, const char16_t* url, char16_t* user,
                                   int32_t* userSize, char16_t* password, int32_t* passwordSize) {
  bool found = false;
  int32_t result = RunOperation(session, [&](Session& s, apr_pool_t* pool) -> svn_error_t* {
    if (!userSize || !passwordSize)
      return svn_error_create(SVN_ERR_INCORRECT_PARAMS, nullptr, "A buffer size is missing");
    ServerInfo info;
    SVN_ERR(QueryAuthData(s, pool, url, info, &found));
    // Nothing found is not an error; buffers and sizes stay as the caller passed them.
    if (!found) return SVN_NO_ERROR;
    // Both copies are tried even if one fails, and the sizes are set before the error is returned.
    // A caller with two short buffers thus learns both lengths from one call.
    svn_error_t* err = svn_error_compose_create(CopyOut(info.user, user, *userSize),
                                                CopyOut(info.password, password, *passwordSize));
    *userSize = static_cast<int32_t>(info.user.size());
    *passwordSize = static_cast<int32_t>(info.password.size());
    return err;
  });
  return result == 0 && found ? 1 : 0;
}

SVNCLIENT_API int32_t HasPropOfNeedsLock(SvnSessionHandle session, const char16_t* path, uint8_t* needsLock) {
  bool needs = false;
  int32_t result =
      RunOperation(session, [&](Session& s, apr_pool_t* pool) { return QueryNeedsLock(s, pool, path, &needs); });
  // Written after a failure too, so a 0 here means "not needed" only if the result is 0.
  SetFlag(needsLock, needs);
  return result;
}

// Returns the full length when buffer is null, otherwise the number of characters copied. An
// unknown session or a missing length gives 0, just like an empty message.
SVNCLIENT_API int32_t GetLastErrorStr(SvnSessionHandle session, char16_t* buffer, int32_t* length) {
  std::shared_ptr<Session> s = FindSession(session);
  if (!s || !length) return 0;
  // Held to the end of the function, since message refers to the session's own text, which must
  // not change during the copy.
  std::lock_guard lock(s->Mutex());
  const std::u16string& message = s->LastErrorText();
  int32_t size = static_cast<int32_t>(message.size());
  if (!buffer) {
    *length = size;
    return size;
  }
  // *length leaves out the terminator, so the buffer needs one character more. With a length of 10
  // and a message of 25 characters, 10 are copied, the terminator goes to index 10 and 10 is
  // returned. A negative length still writes the terminator at index 0.
  int32_t copied = *length < 0 ? 0 : std::min(*length, size);
  std::copy(message.begin(), message.begin() + copied, buffer);
  buffer[copied] = u'\0';
  return copied;
}

SVNCLIENT_API int32_t SetServerInfo(SvnSessionHandle session, const char16_t* folder, const char16_t* url,
                                    const char16_t* user, const char16_t* password) {
  return RunOperation(session,
                      [&](Session& s, apr_pool_t* pool) { return BindServer(s, pool, folder, url, user, password); });
}

// Passing null for all three buffers returns all three lengths in one call; a second call can then
// fetch the texts.
SVNCLIENT_API int32_t GetServerInfo(SvnSessionHandle session, const char16_t* path, char16_t* url,
                                    int32_t* urlLength, char16_t* user, int32_t* userLength, char16_t* password,
                                    int32_t* passwordLength) {
  return RunOperation(session, [&](Session& s, apr_pool_t* pool) -> svn_error_t* {
    ServerInfo info;
    SVN_ERR(QueryServerInfo(s, pool, path, info));
    // The texts are returned in order and the first failure ends the call: if url does not fit,
    // urlLength is updated but user and password are left alone.
    SVN_ERR(ReturnText(info.url, url, urlLength));
    SVN_ERR(ReturnText(info.user, user, userLength));
    return ReturnText(info.password, password, passwordLength);
  });
}

SVNCLIENT_API int32_t IsFileSuffixExistByUrl(SvnSessionHandle session, const char16_t* url,
                                             const char16_t* suffix, int32_t recursive, uint8_t* found) {
  bool any = false;
  int32_t result = RunOperation(session, [&](Session& s, apr_pool_t* pool) {
    return FindFileWithSuffix(s, pool, url, suffix, recursive != 0, &any);
  });
  // Also set after a failure, so only a result of 0 makes "not found" a real answer.
  SetFlag(found, any);
  return result;
}

SVNCLIENT_API int32_t IsNeedUpgrade(SvnSessionHandle session, const char16_t* path, uint8_t* needsUpgrade) {
  bool needs = false;
  int32_t result =
      RunOperation(session, [&](Session& s, apr_pool_t* pool) { return QueryNeedsUpgrade(s, pool, path, &needs); });
  SetFlag(needsUpgrade, needs);
  return result;
}

// The session is ignored: the answer depends on the status number alone, so no valid handle is
// needed.
SVNCLIENT_API int32_t IsStatusCanRevert(SvnSessionHandle, int32_t status) { return IsRevertibleStatus(status); }

SVNCLIENT_API int32_t GetBaseFilePath(SvnSessionHandle session, const char16_t* path, int32_t expandKeywords,
                                      char16_t* buffer, int32_t size) {
  return RunOperation(session, [&](Session& s, apr_pool_t* pool) -> svn_error_t* {
    std::u16string base;
    SVN_ERR(WriteBaseFile(s, pool, path, expandKeywords != 0, base));
    // The path has to fit whole, because a shortened one would name another file; hence CopyOut
    // and not CopyOutShortened.
    return CopyOut(base, buffer, SizeOrDefault(size));
  });
}

SVNCLIENT_API int32_t GetBaseRevision(SvnSessionHandle session, const char16_t* path, int32_t lastChanged) {
  svn_revnum_t revision = SVN_INVALID_REVNUM;
  int32_t result = RunOperation(
      session, [&](Session& s, apr_pool_t* pool) { return QueryBaseRevision(s, pool, path, lastChanged != 0, &revision); });
  // -1 stands for every failure, such as an unversioned path or a newly added file; the error code
  // itself is not passed on.
  return result == 0 ? static_cast<int32_t>(revision) : -1;
}

namespace {

// Turns a query into a plain yes or no: 1 only if it succeeded and answered true. A failure looks
// the same as "no", so these entry points suit menus and checks, not diagnosis.
template <class Query>
int32_t Predicate(SvnSessionHandle session, Query query) {
  bool answer = false;
  int32_t result = RunOperation(session, [&](Session& s, apr_pool_t* pool) { return query(s, pool, &answer); });
  return result == 0 && answer ? 1 : 0;
}

}  // namespace

SVNCLIENT_API int32_t IsCanShowDiff(SvnSessionHandle session, const char16_t* path) {
  return Predicate(session, [&](Session& s, apr_pool_t* pool, bool* can) { return QueryCanShowDiff(s, pool, path, can); });
}

SVNCLIENT_API int32_t IsCanShowLog(SvnSessionHandle session, const char16_t* path) {
  return Predicate(session, [&](Session& s, apr_pool_t* pool, bool* can) { return QueryCanShowLog(s, pool, path, can); });
}

// Same query as ValidateWorkingcopy with checkUsable 0.
SVNCLIENT_API int32_t IsValidWorkingcopy(SvnSessionHandle session, const char16_t* path) {
  return Predicate(session, [&](Session& s, apr_pool_t* pool, bool* valid) {
    return QueryWorkingCopyFolder(s, pool, path, false, valid);
  });
}

SVNCLIENT_API int32_t ValidateWorkingcopy(SvnSessionHandle session, const char16_t* path, int32_t checkUsable) {
  return Predicate(session, [&](Session& s, apr_pool_t* pool, bool* valid) {
    return QueryWorkingCopyFolder(s, pool, path, checkUsable != 0, valid);
  });
}

// The proxy is made for this session handle, and the caller gives it back through
// DestroyProxyObject.
SVNCLIENT_API ISvnProxy* CreateProxyObject(SvnSessionHandle session) { return NewProxy(session); }

SVNCLIENT_API void DestroyProxyObject(ISvnProxy* proxy) { DeleteProxy(proxy); }
