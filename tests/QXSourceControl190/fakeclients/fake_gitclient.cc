// fake_gitclient.cc - a scripted stand-in of the Git client library: every export answers what the script
// says and records what it was given. Built a second time with FAKE_STARTUP_ONLY, it has nothing but its
// start-up and shut-down.
#include <gitclient.h>
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "fake_client_script.h"

namespace {

using fakeclient::Call;

// Stands in for the Git library with exports that do no repository work. Each export packs its
// arguments into a Call, and Record stores it in the one script of this library and looks up the
// return code by name. Texts and numbers handed back come from the same script, which a test
// reaches through FakeClient_Script. Callbacks are recorded but not called. Repository handles are
// made-up numbers, and status lists are real objects counted in liveObjects, so a test can see
// whether they were given back.
fakeclient::Script& TheScript() {
  static fakeclient::Script script;
  return script;
}

// The call is stored before the answer is looked up, so failing calls appear in the record as
// well. Adding a call can move the stored ones, so a reference to an earlier call must not be used
// after this.
int Record(const char* name, Call call) {
  call.name = name;
  TheScript().calls.push_back(std::move(call));
  return TheScript().Answer(name);
}

// A null pointer becomes a visible mark, so a test can tell it from an empty string.
std::u16string Text(const char* text) { return text ? text::FromUtf8(text) : u"<null>"; }

[[maybe_unused]] std::vector<std::u16string> Texts(const char* const* files, int count) {
  std::vector<std::u16string> texts;
  // A null array gives no texts whatever the count says; the exports record the count separately,
  // so that case can still be told.
  for (int i = 0; files && i < count; ++i) texts.push_back(Text(files[i]));
  return texts;
}

[[maybe_unused]] GitRepoHandle NewHandle() {
  // The first handle is 0x7010, the next 0x7020. The number keeps growing across a script reset,
  // so a handle from an earlier test does not come back. Handles are only compared, never
  // followed.
  static uintptr_t next = 0x7000;
  next += 0x10;
  return reinterpret_cast<GitRepoHandle>(next);
}

// Copies the scripted text, cut to the buffer, as UTF-8.
[[maybe_unused]] void CopyOut(const std::string& name, char* buffer, int size) {
  if (!buffer || size <= 0) return;
  std::string text = text::ToUtf8(TheScript().Text(name));
  // One byte is kept for the terminator, and the limit counts UTF-8 bytes: with size 4, "abcdef"
  // is cut to "abc" and the copy below writes four bytes.
  text.resize(std::min<size_t>(text.size(), static_cast<size_t>(size) - 1));
  std::memcpy(buffer, text.c_str(), text.size() + 1);
}

// Turns a callback of whichever type into a plain address, so that one field of Call can hold it
// and a test can compare it with the function it expects.
template <typename Callback>
[[maybe_unused]] const void* Fn(Callback callback) {
  return reinterpret_cast<const void*>(callback);
}

// Owns copies of its entries as UTF-8, so the caller's text may go away after Append.
class StatusList final : public GitStatusList {
 public:
  void Clear() override { m_entries.clear(); }
  void Append(const char* path) override { m_entries.emplace_back(path); }
  int Count() const override { return static_cast<int>(m_entries.size()); }
  std::string Entry(int index) const override {
    // An index outside the list gives an empty string rather than failing.
    return index >= 0 && index < Count() ? m_entries[static_cast<size_t>(index)] : std::string();
  }

 private:
  std::vector<std::string> m_entries;
};

}  // namespace

// The pointer stays good as long as the library is loaded, so whoever reads the script needs a
// reference on the library.
extern "C" __attribute__((visibility("default"))) fakeclient::Script* FakeClient_Script() { return &TheScript(); }

// These two exist in both builds. With FAKE_STARTUP_ONLY the later exports are left out, so
// looking one of them up fails while the library itself loads and starts.
int libgit_int() { return Record("libgit_int", {}); }
int libgit_shutdown() { return Record("libgit_shutdown", {}); }

#ifndef FAKE_STARTUP_ONLY

namespace {

// Shared by the exports that make a repository. The new handle has to be part of the recorded
// call, so the answer is read first and the call recorded last; what Record returns is the same
// answer and is not needed.
int Open(const char* name, GitRepoHandle* repo, std::vector<std::u16string> texts) {
  // Cleared first, so a scripted failure leaves the caller with null and not with an old handle.
  if (repo) *repo = nullptr;
  Call call{.texts = std::move(texts)};
  const int rc = TheScript().Answer(name);
  if (rc == 0 && repo) {
    *repo = NewHandle();
    call.handle = *repo;
  }
  Record(name, std::move(call));
  return rc;
}

}  // namespace

int repository_open(GitRepoHandle* repo, const char* folder) { return Open("repository_open", repo, {Text(folder)}); }
int create_local_repo(GitRepoHandle* repo, const char* folder) {
  return Open("create_local_repo", repo, {Text(folder)});
}
int repository_close(GitRepoHandle repo) { return Record("repository_close", {.handle = repo}); }
int repository_free(GitRepoHandle repo) { return Record("repository_free", {.handle = repo}); }

int CloneRepository(GitRepoHandle* repo, const char* url, const char* folder, GitTransferCallback callback,
                    void* context) {
  // Recorded and scripted under "clone", not under the export's own name, so tests must use that
  // key for the answer and for Last.
  const int rc = Open("clone", repo, {Text(url), Text(folder)});
  // This is the call Open has just added. Open takes no callback, so the two fields are filled in
  // afterwards, before another call can be recorded.
  Call& call = TheScript().calls.back();
  call.callback = Fn(callback);
  call.context = context;
  return rc;
}

int add(GitRepoHandle repo, const char* const* files, int count, GitFileCallback callback, void* context) {
  return Record("add", {.texts = Texts(files, count), .values = {count}, .handle = repo, .callback = Fn(callback),
                        .context = context});
}

int commit(GitRepoHandle repo, const char* const* files, int count, const char* comment, GitFileCallback callback,
           void* context) {
  auto texts = Texts(files, count);
  // The comment goes behind the files: files "a" and "b" with comment "c" give the texts a, b, c
  // and the value 2, which tells where the files end.
  texts.push_back(Text(comment));
  return Record("commit",
                {.texts = texts, .values = {count}, .handle = repo, .callback = Fn(callback), .context = context});
}

int push(GitRepoHandle repo, const char* url, GitTransferCallback callback, void* context) {
  return Record("push", {.texts = {Text(url)}, .handle = repo, .callback = Fn(callback), .context = context});
}

int pull(GitRepoHandle repo, const char* const* files, int count, GitFileProgressCallback callback, void* context) {
  return Record("pull", {.texts = Texts(files, count), .values = {count}, .handle = repo, .callback = Fn(callback),
                         .context = context});
}

int revert(GitRepoHandle repo, const char* const* files, int count, GitFileProgressCallback callback,
           void* context) {
  return Record("revert", {.texts = Texts(files, count), .values = {count}, .handle = repo,
                           .callback = Fn(callback), .context = context});
}

int resolve(GitRepoHandle repo, const char* const* files, int count, GitFileCallback callback, void* context) {
  return Record("resolve", {.texts = Texts(files, count), .values = {count}, .handle = repo,
                            .callback = Fn(callback), .context = context});
}

int git_remove(GitRepoHandle repo, const char* const* files, int count, int keepWorkFiles, GitFileCallback callback,
               void* context) {
  // The values are the count and then the keep flag, which shows whether the working files were to
  // stay.
  return Record("git_remove", {.texts = Texts(files, count), .values = {count, keepWorkFiles}, .handle = repo,
                               .callback = Fn(callback), .context = context});
}

int status_select(GitRepoHandle repo, const char* const* files, int count, unsigned int* status) {
  const int rc = Record("status_select", {.texts = Texts(files, count), .values = {count}, .handle = repo});
  // The same name is used in two maps: answers holds the return code, values the status. The
  // status is written only when the code is 0.
  if (rc == 0 && status) *status = static_cast<unsigned int>(TheScript().Value("status_select"));
  return rc;
}

GitStatusList* CreateStatusListObject() {
  Record("CreateStatusListObject", {});
  // The refusal comes before the count goes up, so a null result leaves nothing to destroy and
  // liveObjects stays balanced.
  if (TheScript().Value("CreateStatusListObject.null")) return nullptr;
  ++TheScript().liveObjects;
  return new StatusList;
}

int status_list(GitRepoHandle repo, const char* const* files, int count, unsigned int options, GitStatusList* list) {
  const int rc = Record("status_list", {.texts = Texts(files, count), .values = {count, options}, .handle = repo});
  if (rc == 0 && list) {
    // Old entries are dropped first, so a list used twice holds only the latest result. On a
    // failure it keeps what it had.
    list->Clear();
    for (const auto& entry : TheScript().entries) list->Append(text::ToUtf8(entry).c_str());
  }
  return rc;
}

void DestoryStatusListObject(GitStatusList* list) {
  Record("DestoryStatusListObject", {});
  // A null list is recorded but not counted. A list made before a script reset and destroyed after
  // it would take liveObjects below zero.
  if (!list) return;
  --TheScript().liveObjects;
  delete static_cast<StatusList*>(list);
}

int remote_connect(GitRemoteHandle* remote, const char* url, const char* user, const char* password) {
  if (remote) *remote = nullptr;
  const int rc = Record("remote_connect", {.texts = {Text(url), Text(user), Text(password)}});
  // The handle depends on its own script value and not on the return code, so a test can script a
  // failed connection that still hands back a handle to be freed.
  if (remote && TheScript().Value("remote_connect.handle"))
    *remote = reinterpret_cast<GitRemoteHandle>(static_cast<uintptr_t>(TheScript().Value("remote_connect.handle")));
  return rc;
}

int remote_free(GitRemoteHandle remote) { return Record("remote_free", {.handle = remote}); }

int setproxy(GitRepoHandle repo, const char* url, const char* port, const char* user, const char* password) {
  return Record("setproxy", {.texts = {Text(url), Text(port), Text(user), Text(password)}, .handle = repo});
}

int setserverinfo(GitRepoHandle repo, const char* url, const char* user, const char* password) {
  return Record("setserverinfo", {.texts = {Text(url), Text(user), Text(password)}, .handle = repo});
}

int getserverinfo(GitRepoHandle repo, char* url, int urlSize, char* user, int userSize, char* password,
                  int passwordSize) {
  const int rc = Record("getserverinfo", {.values = {urlSize, userSize, passwordSize}, .handle = repo});
  // A scripted failure leaves the three buffers as they were. The sizes are recorded first, so
  // they can be checked in that case too.
  if (rc != 0) return rc;
  CopyOut("getserverinfo.0", url, urlSize);
  CopyOut("getserverinfo.1", user, userSize);
  CopyOut("getserverinfo.2", password, passwordSize);
  return rc;
}

int savesignatureconfig(GitRepoHandle repo, const char* author, const char* email) {
  return Record("savesignatureconfig", {.texts = {Text(author), Text(email)}, .handle = repo});
}

int getsignatureconfig(GitRepoHandle repo, char* author, int authorSize, char* email, int emailSize) {
  const int rc = Record("getsignatureconfig", {.values = {authorSize, emailSize}, .handle = repo});
  if (rc != 0) return rc;
  CopyOut("getsignatureconfig.0", author, authorSize);
  CopyOut("getsignatureconfig.1", email, emailSize);
  return rc;
}

int IsNeedRevert(unsigned int status) { return Record("IsNeedRevert", {.values = {status}}); }

int IsNeedMergeCommit(GitRepoHandle repo, std::string* message) {
  const int rc = Record("IsNeedMergeCommit", {.values = {message != nullptr}, .handle = repo});
  // The text is handed back whatever the return code says; the record keeps 1 or 0 for whether a
  // message was asked for.
  if (message) *message = text::ToUtf8(TheScript().Text("IsNeedMergeCommit"));
  return rc;
}

int GetBaseTempFilePath(GitRepoHandle repo, const char* path, char* buffer, int size) {
  const int rc = Record("GetBaseTempFilePath", {.texts = {Text(path)}, .values = {size}, .handle = repo});
  // The export's name is the key for both the return code and the path. With no path scripted the
  // caller gets an empty string and a 0.
  if (rc == 0) CopyOut("GetBaseTempFilePath", buffer, size);
  return rc;
}

int GetBaseFileVision(GitRepoHandle repo, const char* path, char* buffer, int size) {
  const int rc = Record("GetBaseFileVision", {.texts = {Text(path)}, .values = {size}, .handle = repo});
  if (rc == 0) CopyOut("GetBaseFileVision", buffer, size);
  return rc;
}

int IsCanShowDiff(GitRepoHandle repo, const char* path) {
  return Record("IsCanShowDiff", {.texts = {Text(path)}, .handle = repo});
}

int IsCanShowLog(GitRepoHandle repo, const char* path) {
  return Record("IsCanShowLog", {.texts = {Text(path)}, .handle = repo});
}

#endif  // FAKE_STARTUP_ONLY
