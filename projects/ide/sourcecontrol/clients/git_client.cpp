// git_client.cpp - the engine's adapter over the outside Git client library.
#include "clients/git_client.h"

#include <gitclient.h>
#include <module_export.h>

#include <cstring>
#include <type_traits>

#include "clients/client_library.h"
#include "bridges/library_binding.h"

namespace SourceControlNS {
namespace {

// Turns the engine's Git requests into calls on exports looked up by name in a client library
// loaded at run time. The constructor loads and starts the library; the operations then share its
// module, one repository handle and the last result code. Wide texts go out as UTF-8, and library
// results are narrowed to the small codes the engine knows, the raw one often staying readable
// through GetLastResult. A repository must be opened, cloned or created before the calls that work
// on one. If reopening fails, the library is dropped and other builds are tried in its place.
constexpr LONG kNotInitialised = 11;
constexpr LONG kNothingToUpdate = 15;
constexpr LONG kBadUrl = 8;
constexpr LONG kBadCredentials = 7;
constexpr LONG kNoWorkingBuild = 19;
// This code and the next are results read from the library, while 0x1000 is a status value that
// GetFileStatus hands to its callers.
constexpr LONG kGitNotFound = -3;
constexpr LONG kGitUnreachable = -1;  // libgit2's GIT_ERROR, as the connection test gives it
constexpr LONG kGitUnreadable = 0x1000;
constexpr int kTextCapacity = 260;

using StartFunc = decltype(&::libgit_int);
using ShutdownFunc = decltype(&::libgit_shutdown);
using OpenFunc = decltype(&::repository_open);
using CloseFunc = decltype(&::repository_close);
using CloneFunc = decltype(&::CloneRepository);
using FilesFunc = decltype(&::add);
using CommitFunc = decltype(&::commit);
using PushFunc = decltype(&::push);
using FileProgressFunc = decltype(&::pull);
using RemoveFunc = decltype(&::git_remove);
using UnstageFunc = decltype(&::unstage);
using StatusSelectFunc = decltype(&::status_select);
using CreateListFunc = decltype(&::CreateStatusListObject);
using StatusListFunc = decltype(&::status_list);
using DestroyListFunc = decltype(&::DestoryStatusListObject);
using ListStatusFunc = decltype(&::status_list_status);
using ConnectFunc = decltype(&::remote_connect);
using RemoteFreeFunc = decltype(&::remote_free);
using SetProxyFunc = decltype(&::setproxy);
using SetServerInfoFunc = decltype(&::setserverinfo);
using GetServerInfoFunc = decltype(&::getserverinfo);
using SaveSignatureFunc = decltype(&::savesignatureconfig);
using GetSignatureFunc = decltype(&::getsignatureconfig);
using NeedRevertFunc = decltype(&::IsNeedRevert);
using NeedMergeFunc = decltype(&::IsNeedMergeCommit);
using PathTextFunc = decltype(&::GetBaseTempFilePath);
using PathQuestionFunc = decltype(&::IsCanShowDiff);

std::string Utf8(LPCWSTR text) { return text::ToUtf8(text::View(text)); }

PathList OnePath(LPCWSTR path) { return {std::u16string(text::View(path))}; }

// A text the library wrote into one of our buffers, read no further than the buffer.
std::u16string FromBuffer(const char* buffer, size_t capacity) {
  return text::FromUtf8(std::string_view(buffer, strnlen(buffer, capacity)));
}

template <typename Callback>
Callback As(void* callback) {
  // The cast checks nothing. The caller's function must already have the signature of the export
  // it is meant for, and that differs: commit takes a GitFileCallback, pull a
  // GitFileProgressCallback.
  return reinterpret_cast<Callback>(callback);
}

}  // namespace

CGitClient::CGitClient() : CGitClient(kLibraryName) {}

// A library that is missing or does not start leaves an object that can still be used:
// m_initialised stays unset, and operations that test it refuse with 11 or their own failure
// value.
CGitClient::CGitClient(const std::u16string& library) {
  m_library = LoadLibraryW(library.c_str());
  auto start = Export<StartFunc>("libgit_int");
  m_lastResult = start ? start() : -1;
  if (start && m_lastResult >= 0) {
    // Set before the proxy is applied, because ApplyProxySettings returns early on a client that
    // is not initialised.
    m_initialised = 1;
    ApplyProxySettings();
  }
}

// The order matters: the repository is closed while the library is still started, shutdown
// follows, and the module is unloaded last, since its code is gone after that. GiveUpLibrary may
// have done this already; the cleared members then make these steps do nothing.
CGitClient::~CGitClient() {
  if (m_initialised) {
    CloseRepository();
    if (auto shutdown = Export<ShutdownFunc>("libgit_shutdown")) shutdown();
  }
  if (m_library) FreeLibrary(m_library);
  m_alternativeFolder.clear();
}

template <typename Function>
Function CGitClient::Export(const char* name) const {
  // The aliases are pointer types while ModuleExport is given the function type, so the pointer is
  // stripped here.
  return qx::ModuleExport<std::remove_pointer_t<Function>>(m_library, name);
}

// Looks the export up, calls it and records its raw result; a missing export counts as -1. The
// compiler cannot check the name against Function, so the two must be kept in step by hand.
// Arguments such as Utf8(path).c_str() point into temporaries that last until the caller's full
// expression ends, which is after the library has returned.
template <typename Function, typename... Args>
LONG CGitClient::Call(const char* name, Args... args) {
  Function function = Export<Function>(name);
  m_lastResult = function ? static_cast<LONG>(function(args...)) : -1;
  return m_lastResult;
}

// Serves both repository_open and create_local_repo, which are called with the same signature. The
// earlier repository is closed before the attempt, so a failed open does not bring it back.
LONG CGitClient::OpenInto(const char* name, LPCWSTR folder) {
  // The library clears the handle it is given, so the one open would be lost otherwise.
  if (m_repository) CloseRepository();
  return Call<OpenFunc>(name, &m_repository, Utf8(folder).c_str());
}

// Opens a new repository, stores the signature, then makes the first commit, so author and email
// are in place before the commit. Nothing is rolled back: when a later step fails the answer is
// -1, but the repository has been created and stays open. The URL and the name are not used.
LONG CGitClient::CreateLocalRepository(LPCWSTR folder, LPCWSTR, LPCWSTR, const PathList& files, LPCWSTR comment,
                                       LPCWSTR author, LPCWSTR email, void* callback, void* context) {
  if (!m_initialised) return kNotInitialised;
  if (OpenInto("create_local_repo", folder) != 0) return -1;
  if (SaveSignatureConfig(author, email) != 0) return -1;
  Utf8PathArray list(files);
  LONG rc = Call<CommitFunc>("commit", m_repository, list.Data(), list.Count(), Utf8(comment).c_str(),
                             As<GitFileCallback>(callback), context);
  return rc == 0 ? 0 : -1;
}

// The library hands the client itself to the transfer callback.
LONG CGitClient::Clone(LPCWSTR url, LPCWSTR folder, void* callback, void*) {
  // The library writes the new handle into m_repository, so the one held is closed first and is
  // not restored if the clone fails.
  if (m_repository) CloseRepository();
  LONG rc = Call<CloneFunc>("clone", &m_repository, Utf8(url).c_str(), Utf8(folder).c_str(),
                            As<GitTransferCallback>(callback), static_cast<void*>(this));
  return rc == 0 ? 0 : -1;
}

LONG CGitClient::Commit(const PathList& files, LPCWSTR comment, void* callback, void* context) {
  if (!m_initialised) return kNotInitialised;
  Utf8PathArray list(files);
  LONG rc = Call<CommitFunc>("commit", m_repository, list.Data(), list.Count(), Utf8(comment).c_str(),
                             As<GitFileCallback>(callback), context);
  // Other codes fold into -1 here; a library answer of -5, for example, returns -1 while
  // GetLastResult still gives -5.
  return rc == 0 ? 0 : -1;
}

LONG CGitClient::Add(const PathList& files, void* callback, void* context) {
  if (!m_initialised) return kNotInitialised;
  Utf8PathArray list(files);
  LONG rc = Call<FilesFunc>("add", m_repository, list.Data(), list.Count(), As<GitFileCallback>(callback), context);
  return rc == 0 ? 0 : -1;
}

LONG CGitClient::Push(LPCWSTR url, void* callback, void* context) {
  if (!m_initialised) return kNotInitialised;
  LONG rc = Call<PushFunc>("push", m_repository, Utf8(url).c_str(), As<GitTransferCallback>(callback), context);
  return rc == 0 ? 0 : -1;
}

LONG CGitClient::Pull(LPCWSTR path, void* callback) {
  if (!m_initialised) return kNotInitialised;
  Utf8PathArray list(OnePath(path));
  // Pull has no context parameter, so the callback receives this client as its context.
  LONG rc = Call<FileProgressFunc>("pull", m_repository, list.Data(), list.Count(),
                                   As<GitFileProgressCallback>(callback), static_cast<void*>(this));
  // Told apart before the remaining codes are folded into -1, so a caller can distinguish being up
  // to date (15) from a failed pull.
  if (rc == GITCLIENT_ENOTHINGNEW) return kNothingToUpdate;
  return rc == 0 ? 0 : -1;
}

LONG CGitClient::Revert(LPCWSTR path, void* callback, void* context) {
  if (!m_initialised) return kNotInitialised;
  Utf8PathArray list(OnePath(path));
  LONG rc = Call<FileProgressFunc>("revert", m_repository, list.Data(), list.Count(),
                                   As<GitFileProgressCallback>(callback), context);
  return rc == 0 ? 0 : -1;
}

LONG CGitClient::Resolve(LPCWSTR path, void* callback, void* context) {
  if (!m_initialised) return kNotInitialised;
  Utf8PathArray list(OnePath(path));
  LONG rc = Call<FilesFunc>("resolve", m_repository, list.Data(), list.Count(), As<GitFileCallback>(callback),
                            context);
  return rc == 0 ? 0 : -1;
}

LONG CGitClient::Remove(LPCWSTR path, void* callback, void* context) {
  if (!m_initialised) return kNotInitialised;
  Utf8PathArray list(OnePath(path));
  LONG rc = Call<RemoveFunc>("git_remove", m_repository, list.Data(), list.Count(), 0, As<GitFileCallback>(callback),
                             context);
  return rc == 0 ? 0 : -1;
}

LONG CGitClient::Unstage(const PathList& files) {
  if (!m_initialised) return kNotInitialised;
  // An empty list succeeds without a library call, but only after the check above, so an
  // uninitialised client still answers 11.
  if (files.empty()) return 0;
  Utf8PathArray list(files);
  return Call<UnstageFunc>("unstage", m_repository, list.Data(), list.Count()) == 0 ? 0 : -1;
}

LONG CGitClient::TestConnection(LPCWSTR user, LPCWSTR password, LPCWSTR url) {
  // Call gives -1 for a missing export, the same number as kGitUnreachable. Without this check a
  // library that lacks remote_connect would be reported as refused credentials, 7, instead of the
  // general -1.
  if (!Export<ConnectFunc>("remote_connect")) {
    m_lastResult = -1;
    return -1;
  }
  GitRemoteHandle remote = nullptr;
  LONG rc = Call<ConnectFunc>("remote_connect", &remote, Utf8(url).c_str(), Utf8(user).c_str(),
                              Utf8(password).c_str());
  // Depends on the handle and not on rc, so a remote the library made before failing is freed too.
  if (remote) {
    if (auto free = Export<RemoteFreeFunc>("remote_free")) free(remote);
  }
  // A server that cannot be reached is answered as refused credentials are: no connection. A URL that names
  // no repository is neither, and takes the general answer.
  switch (rc) {
    case 0: return 0;
    case GITCLIENT_EINVALIDURL: return kBadUrl;
    case GITCLIENT_EAUTH:
    case kGitUnreachable: return kBadCredentials;
    default: return -1;
  }
}

// These three slots answer -1 without calling the library, so they leave the last result as it
// was.
LONG CGitClient::SetFileStatus(LPCWSTR, LONG) { return -1; }
LONG CGitClient::GetFileStatusEx(LPCWSTR, LONG*) { return -1; }
LONG CGitClient::Unused14(void*, void*) { return -1; }

// The path goes to the library whole, however long its UTF-8 form.
LONG CGitClient::GetFileStatus(LPCWSTR path, LONG* status) {
  // A started library is not enough: with no repository open the answer is 11 as well.
  if (!m_initialised || !m_repository) return kNotInitialised;
  if (!status) return -1;
  const std::string file = Utf8(path);
  const char* files[] = {file.c_str()};
  unsigned int flags = 0;
  LONG rc = Call<StatusSelectFunc>("status_select", m_repository, files, 1, &flags);
  // A path the library does not find is a successful answer with a status of its own: -3 comes
  // back as 0 with *status set to 0x1000. Other failures return -1 and leave *status untouched.
  if (rc == kGitNotFound) {
    *status = kGitUnreadable;
    return 0;
  }
  if (rc != 0) return -1;
  *status = static_cast<LONG>(flags);
  return 0;
}

// Tries the loaded library first and falls back to other builds. If none works the answer is 19
// and the client is left without a library, so a second call answers 11 at the check below.
LONG CGitClient::ReopenRepository(LPCWSTR path) {
  if (!m_initialised) return kNotInitialised;
  if (OpenInto("repository_open", path) == 0) {
    // setproxy is called with the repository handle, so the settings are passed again for the
    // newly opened one.
    ApplyProxySettings();
    return 0;
  }
  GiveUpLibrary();
  return ReloadFromAlternativeFolder(path);
}

// Calls the library's close and then its free on the same handle. Clearing the member afterwards
// makes a repeated call harmless and tells the other methods that no repository is open.
void CGitClient::CloseRepository() {
  if (!m_initialised || !m_repository) return;
  if (auto close = Export<CloseFunc>("repository_close")) close(m_repository);
  if (auto free = Export<CloseFunc>("repository_free")) free(m_repository);
  m_repository = nullptr;
}

LONG CGitClient::GetStatusList(LPCWSTR path, StatusPathCallback callback, void* context) {
  return WalkStatusList(path, false, callback, nullptr, context);
}

LONG CGitClient::GetStatusEntries(LPCWSTR path, StatusEntryCallback callback, void* context) {
  // A build of the library without the list's statuses is asked file by file, as before.
  if (m_initialised && !Export<ListStatusFunc>("status_list_status")) return IGitClient::GetStatusEntries(path, callback, context);
  // An uninitialised client also takes this path, and the walk answers it with 11.
  return WalkStatusList(path, true, nullptr, callback, context);
}

// Common walk behind both status lists: GetStatusList passes a path callback, GetStatusEntries an
// entry callback. The library makes the list object and fills it for the one path, and the entries
// are handed on in list order.
LONG CGitClient::WalkStatusList(LPCWSTR path, bool withStatus, StatusPathCallback pathCallback,
                                StatusEntryCallback entryCallback, void* context) {
  if (!m_initialised) return kNotInitialised;
  auto create = Export<CreateListFunc>("CreateStatusListObject");
  GitStatusList* list = create ? create() : nullptr;
  if (!list) return -1;
  auto statusOf = withStatus ? Export<ListStatusFunc>("status_list_status") : nullptr;
  LONG result = -1;
  Utf8PathArray files(OnePath(path));
  if (Call<StatusListFunc>("status_list", m_repository, files.Data(), files.Count(), 4u, list) == 0) {
    // The count is read again after every entry: a callback may act on the repository.
    for (int index = 0; index < list->Count(); ++index) {
      // The converted text lives for one turn of the loop, as does the status below, so a callback
      // that wants to keep either must copy it.
      std::u16string entry = text::FromUtf8(list->Entry(index));
      if (pathCallback) pathCallback(entry.c_str(), context);
      if (!entryCallback) continue;
      unsigned int flags = 0;
      LONG status = 0;
      const bool known = statusOf && statusOf(list, index, &flags) == 0;
      if (known) status = static_cast<LONG>(flags);
      // A status that could not be read goes out as null, since a 0 would look like a real answer.
      entryCallback(entry.c_str(), known ? &status : nullptr, context);
    }
    result = 0;
  }
  // Reached whether or not the list was filled, so the library's object is given back on failure
  // too. The export's name is spelled as the library's header declares it.
  if (auto destroy = Export<DestroyListFunc>("DestoryStatusListObject")) destroy(list);
  return result;
}

// On failure out is left alone. When the library succeeds with an empty text, keepOnEmpty decides:
// GetBaseTempFilePath keeps what the caller had in out, GetBaseFileVersion empties it, and both
// return 0.
LONG CGitClient::ReadText(const char* name, LPCWSTR path, std::u16string& out, bool keepOnEmpty) {
  if (!m_initialised) return -1;
  char buffer[kTextCapacity] = {};
  if (Call<PathTextFunc>(name, m_repository, Utf8(path).c_str(), buffer, kTextCapacity) != 0) return -1;
  std::u16string text = FromBuffer(buffer, kTextCapacity);
  if (!text.empty() || !keepOnEmpty) out = std::move(text);
  return 0;
}

LONG CGitClient::GetBaseTempFilePath(LPCWSTR path, std::u16string& out) {
  return ReadText("GetBaseTempFilePath", path, out, true);
}

LONG CGitClient::GetBaseFileVersion(LPCWSTR path, std::u16string& out) {
  return ReadText("GetBaseFileVision", path, out, false);
}

// The library judges by status flags, not by path, so the status is read first; if that fails the
// answer is 0, no revert needed.
LONG CGitClient::IsNeedRevert(LPCWSTR path) {
  LONG status = 0;
  if (GetFileStatus(path, &status) != 0) return 0;
  auto needRevert = Export<NeedRevertFunc>("IsNeedRevert");
  return needRevert && needRevert(static_cast<unsigned int>(status)) == 1 ? 1 : 0;
}

LONG CGitClient::IsNeedMergeCommit(std::u16string* message) {
  if (!m_repository) return 0;
  auto needMerge = Export<NeedMergeFunc>("IsNeedMergeCommit");
  if (!needMerge) return 0;
  std::string text;
  // The library fills a std::string owned by this side, so both must be built with compatible C++
  // runtimes that share a heap.
  const int answer = needMerge(m_repository, message ? &text : nullptr);
  // Written whatever the answer, so a caller's old text is replaced even when no merge commit is
  // needed. The early returns above leave it alone.
  if (message) *message = text::FromUtf8(text);
  return answer == 1 ? 1 : 0;
}

BYTE CGitClient::IsCanShowDiff(LPCWSTR path) {
  if (!m_initialised) return 0;
  auto canShow = Export<PathQuestionFunc>("IsCanShowDiff");
  // Keeps the low byte of the answer: 1 stays 1, while 256 would become 0.
  return canShow ? static_cast<BYTE>(canShow(m_repository, Utf8(path).c_str()) & 0xFF) : 0;
}

BYTE CGitClient::IsCanShowLog(LPCWSTR path) {
  if (!m_initialised) return 0;
  auto canShow = Export<PathQuestionFunc>("IsCanShowLog");
  return canShow ? static_cast<BYTE>(canShow(m_repository, Utf8(path).c_str()) & 0xFF) : 0;
}

bool CGitClient::OpenRepository(LPCWSTR path) {
  // The last result is put back after the attempt, so opening a repository this way does not hide
  // the code of the operation before it. Unlike ReopenRepository, a failure here does not unload
  // the library.
  const LONG kept = m_lastResult;
  const bool opened = OpenInto("repository_open", path) == 0;
  m_lastResult = kept;
  return opened;
}

LONG CGitClient::SetServerInfo(LPCWSTR folder, LPCWSTR url, LPCWSTR user, LPCWSTR password) {
  if (!m_initialised) return kNotInitialised;
  // An open repository is used as it is and the folder is then ignored. Otherwise the folder is
  // opened, and a new repository is created there only if that fails, so this call can leave a new
  // repository behind.
  if (!m_repository && OpenInto("repository_open", folder) != 0 && OpenInto("create_local_repo", folder) != 0)
    return -1;
  LONG rc = Call<SetServerInfoFunc>("setserverinfo", m_repository, Utf8(url).c_str(), Utf8(user).c_str(),
                                    Utf8(password).c_str());
  return rc == 0 ? 0 : -1;
}

// Success is 1 and failure 0, the reverse of the operations that answer 0 for success. The three
// texts are assigned after the library call has succeeded, so a failure leaves the caller's values
// unchanged.
LONG CGitClient::GetServerInfo(std::u16string& url, std::u16string& user, std::u16string& password) {
  if (!m_initialised || !m_repository) return 0;
  char urlBuffer[kTextCapacity] = {};
  char userBuffer[kTextCapacity] = {};
  char passwordBuffer[kTextCapacity] = {};
  if (Call<GetServerInfoFunc>("getserverinfo", m_repository, urlBuffer, kTextCapacity, userBuffer, kTextCapacity,
                              passwordBuffer, kTextCapacity) != 0)
    return 0;
  url = FromBuffer(urlBuffer, kTextCapacity);
  user = FromBuffer(userBuffer, kTextCapacity);
  password = FromBuffer(passwordBuffer, kTextCapacity);
  return 1;
}

LONG CGitClient::SaveSignatureConfig(LPCWSTR author, LPCWSTR email) {
  if (!m_initialised) return kNotInitialised;
  LONG rc = Call<SaveSignatureFunc>("savesignatureconfig", m_repository, Utf8(author).c_str(), Utf8(email).c_str());
  return rc == 0 ? 0 : -1;
}

LONG CGitClient::GetSignatureConfig(std::u16string& author, std::u16string& email) {
  // An uninitialised client gives -1 here, where SaveSignatureConfig gives 11.
  if (!m_initialised) return -1;
  char authorBuffer[kTextCapacity] = {};
  char emailBuffer[kTextCapacity] = {};
  if (Call<GetSignatureFunc>("getsignatureconfig", m_repository, authorBuffer, kTextCapacity, emailBuffer,
                             kTextCapacity) != 0)
    return -1;
  author = FromBuffer(authorBuffer, kTextCapacity);
  email = FromBuffer(emailBuffer, kTextCapacity);
  return 0;
}

// Holds the raw code of the latest start-up or Call. Exports called directly, such as those for
// closing, shutdown, the proxy and the merge question, do not change it.
LONG CGitClient::GetLastResult() { return m_lastResult; }

// The port travels as text, 80 becoming "80", and the timeout is not passed on. The result is
// dropped, so a proxy that cannot be set fails neither start-up nor an open.
void CGitClient::ApplyProxySettings() {
  ProxySettings proxy;
  if (!ReadProxySettings(proxy) || !m_initialised) return;
  auto setProxy = Export<SetProxyFunc>("setproxy");
  if (!setProxy) return;
  setProxy(m_repository, text::ToUtf8(proxy.url).c_str(), std::to_string(proxy.port).c_str(),
           text::ToUtf8(proxy.user).c_str(), text::ToUtf8(proxy.password).c_str());
}

// Takes the client back to a state without a library, in the destructor's order, but clears the
// members so that another build can be loaded into the same object. m_lastResult is kept.
void CGitClient::GiveUpLibrary() {
  CloseRepository();
  if (m_initialised) {
    if (auto shutdown = Export<ShutdownFunc>("libgit_shutdown")) shutdown();
  }
  if (m_library) FreeLibrary(m_library);
  m_library = nullptr;
  m_initialised = 0;
}

// Each other build in the folder is tried in turn, by its full path, until one opens the repository.
LONG CGitClient::ReloadFromAlternativeFolder(LPCWSTR path) {
  LONG result = kNoWorkingBuild;
  // The list is complete before the first turn, so clearing m_alternativeFolder inside the loop
  // does not cut the search short. Once a build has been loaded, a later search finds no folder
  // unless it has been set again.
  for (const std::u16string& build : ListOtherLibraryBuilds(m_alternativeFolder, u"gitclient*.dll", kLibraryName)) {
    m_library = LoadLibraryW(build.c_str());
    if (!m_library) continue;
    auto start = Export<StartFunc>("libgit_int");
    m_lastResult = start ? start() : -1;
    m_alternativeFolder.clear();
    // Start-up answers its count of start-ups: any count is success, as at construction.
    if (!start || m_lastResult < 0) {
      // m_initialised is still 0 at this point, so this unloads the module without calling
      // shutdown on a library that did not start.
      GiveUpLibrary();
      continue;
    }
    m_initialised = 1;
    // Opens directly instead of through OpenInto, as GiveUpLibrary has already closed any earlier
    // repository.
    if (Call<OpenFunc>("repository_open", &m_repository, Utf8(path).c_str()) == 0) {
      result = 0;
      ApplyProxySettings();
      break;
    }
    // Cleared first so that GiveUpLibrary does not close a handle from an open that failed; it
    // then shuts this build down and unloads it before the next is tried.
    m_repository = nullptr;
    GiveUpLibrary();
  }
  return result;
}

}  // namespace SourceControlNS
