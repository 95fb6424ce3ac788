// fake_svnclient.cc - a scripted stand-in of the Subversion client library: every export answers what the
// script says and records what it was given. Built a second time with FAKE_STARTUP_ONLY, it has nothing but
// its start-up and shut-down.
#include <svnclient.h>
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "fake_client_script.h"

namespace {

using fakeclient::Call;

// Stands in for the Subversion library with exports that do no work on a working copy or server.
// Arguments go into a Call, which Record keeps in this library's one script before giving the
// return code scripted under the export's name. Init hands out a made-up session number that the
// other exports merely record. Output texts and flags come from the script too, cut to the
// caller's buffer where there is one. Status lists and proxies are real objects that share the
// counter liveObjects, so one left undestroyed shows.
fakeclient::Script& TheScript() {
  static fakeclient::Script script;
  return script;
}

// Returns 0 for a name the script does not mention, which most exports pass on as success. The
// call is kept whatever the answer is.
int32_t Record(const char* name, Call call) {
  call.name = name;
  TheScript().calls.push_back(std::move(call));
  return TheScript().Answer(name);
}

// The library takes UTF-16, so the text is copied as it is; only null is replaced, to keep it
// apart from an empty string.
std::u16string Text(const char16_t* text) { return text ? std::u16string(text) : u"<null>"; }

[[maybe_unused]] std::vector<std::u16string> Texts(const char16_t* const* files, int32_t count) {
  std::vector<std::u16string> texts;
  // The null check guards the array itself, and Text handles a null entry within it.
  for (int32_t i = 0; files && i < count; ++i) texts.push_back(Text(files[i]));
  return texts;
}

// Copies the scripted text into a buffer of capacity characters, cut to fit.
[[maybe_unused]] void CopyOut(const std::string& name, char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity <= 0) return;
  std::u16string text = TheScript().Text(name);
  // The capacity includes the terminator: with 4 and "abcdef", three characters are kept and the
  // terminator goes to index 3. A capacity of 0 or less has already returned, so the subtraction
  // cannot go below zero.
  text.resize(std::min<size_t>(text.size(), static_cast<size_t>(capacity) - 1));
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = u'\0';
}

template <typename Callback>
[[maybe_unused]] const void* Fn(Callback callback) {
  return reinterpret_cast<const void*>(callback);
}

[[maybe_unused]] void Set(const std::string& name, uint8_t* out) {
  // Null means the caller does not want the flag. The value is cut to one byte, so a scripted 256
  // would come out as 0.
  if (out) *out = static_cast<uint8_t>(TheScript().Value(name));
}

}  // namespace

// Tests keep the library loaded while they use this pointer, as the script is a static inside it.
extern "C" __attribute__((visibility("default"))) fakeclient::Script* FakeClient_Script() { return &TheScript(); }

SvnSessionHandle Init() {
  Record("Init", {});
  // A failed start is scripted by this flag and not by an answer, because the export returns a
  // handle. The call is recorded with a null handle in that case.
  if (TheScript().Value("Init.null")) return nullptr;
  static uintptr_t next = 0x5000;
  next += 0x10;
  // The call was recorded before the handle was made, so the handle is added to the entry at the
  // back. The first session is 0x5010 and the next 0x5020, also across script resets, since the
  // counter is not part of the script.
  TheScript().calls.back().handle = reinterpret_cast<void*>(next);
  return reinterpret_cast<SvnSessionHandle>(next);
}

// Nothing is freed, as a session is just a number. A test compares the recorded handle with the
// one from Init.
int32_t UnInit(SvnSessionHandle session) { return Record("UnInit", {.handle = session}); }

#ifndef FAKE_STARTUP_ONLY

namespace {

// Adds Fill to the library's interface, through which WalkStatus puts in the scripted entries in
// one go.
class StatusList final : public ISvnStatusList {
 public:
  void Clear() override { m_entries.clear(); }
  int32_t Count() override { return static_cast<int32_t>(m_entries.size()); }
  const char16_t* Entry(int32_t index) override {
    // The pointer leads into the list's own string, so it is good only until the list is cleared,
    // filled again or destroyed. An index out of range gives null.
    return index >= 0 && index < Count() ? m_entries[static_cast<size_t>(index)].c_str() : nullptr;
  }
  void Fill(const std::vector<std::u16string>& entries) { m_entries = entries; }

 private:
  std::vector<std::u16string> m_entries;
};

// Of its methods just Set is recorded and scripted; the other three return 0 and leave no trace.
class Proxy final : public ISvnProxy {
 public:
  uint8_t Disable() override { return 0; }
  uint8_t IsEnabled() override { return 0; }
  int32_t Port() override { return 0; }
  uint8_t Set(const char16_t* url, int32_t port, const char16_t* user, const char16_t* password,
              int32_t timeout) override {
    return static_cast<uint8_t>(
        Record("ISvnProxy::Set", {.texts = {Text(url), Text(user), Text(password)}, .values = {port, timeout}}));
  }
};

}  // namespace

int32_t Clear(SvnSessionHandle session, const char16_t* path, int32_t breakLocks, int32_t fixTimestamps,
              int32_t clearDavCache, int32_t vacuumPristines, int32_t includeExternals) {
  // The five flags are kept in parameter order, so a test checks them by position.
  return Record("Clear", {.texts = {Text(path)},
                          .values = {breakLocks, fixTimestamps, clearDavCache, vacuumPristines, includeExternals},
                          .handle = session});
}

int32_t List(SvnSessionHandle session, const char16_t* url, const char16_t* user, const char16_t* password) {
  // The url comes first here, ahead of user and password, and the record keeps that order.
  return Record("List", {.texts = {Text(url), Text(user), Text(password)}, .handle = session});
}

int32_t MkDir(SvnSessionHandle session, const char16_t* url, const char16_t* comment) {
  return Record("MkDir", {.texts = {Text(url), Text(comment)}, .handle = session});
}

int32_t CheckOut(SvnSessionHandle session, const char16_t* url, const char16_t* folder, SvnNotifyFunc notify,
                 void* context) {
  return Record("CheckOut", {.texts = {Text(url), Text(folder)}, .handle = session, .callback = Fn(notify),
                             .context = context});
}

int32_t Commit(SvnSessionHandle session, const char16_t* const* files, int32_t count, const char16_t* comment,
               int32_t keepLocks, SvnNotifyFunc notify, void* context) {
  auto texts = Texts(files, count);
  // The comment is added as the last text, so the count in the values says how many of the texts
  // are files.
  texts.push_back(Text(comment));
  return Record("Commit", {.texts = texts, .values = {count, keepLocks}, .handle = session, .callback = Fn(notify),
                           .context = context});
}

int32_t Add(SvnSessionHandle session, const char16_t* const* files, int32_t count, SvnNotifyFunc notify,
            void* context) {
  return Record("Add", {.texts = Texts(files, count), .values = {count}, .handle = session, .callback = Fn(notify),
                        .context = context});
}

int32_t Delete(SvnSessionHandle session, const char16_t* path, int32_t force, int32_t keepLocal) {
  // Both flags are recorded, force before keepLocal, so a test can see whether the local file was
  // meant to stay.
  return Record("Delete", {.texts = {Text(path)}, .values = {force, keepLocal}, .handle = session});
}

int32_t Update(SvnSessionHandle session, const char16_t* path, SvnNotifyFunc notify, void* context) {
  return Record("Update", {.texts = {Text(path)}, .handle = session, .callback = Fn(notify), .context = context});
}

int32_t Revert(SvnSessionHandle session, const char16_t* const* files, int32_t count, SvnNotifyFunc notify,
               void* context) {
  return Record("Revert", {.texts = Texts(files, count), .values = {count}, .handle = session,
                           .callback = Fn(notify), .context = context});
}

int32_t Resolve(SvnSessionHandle session, const char16_t* path, SvnNotifyFunc notify, void* context) {
  return Record("Resolve", {.texts = {Text(path)}, .handle = session, .callback = Fn(notify), .context = context});
}

int32_t Lock(SvnSessionHandle session, const char16_t* const* files, int32_t count, const char16_t* comment,
             int32_t stealLock, SvnNotifyFunc notify, void* context) {
  auto texts = Texts(files, count);
  // Laid out as for Commit: files "a" and "b" with comment "c" give the texts a, b, c and the
  // values 2 and the steal flag.
  texts.push_back(Text(comment));
  return Record("Lock", {.texts = texts, .values = {count, stealLock}, .handle = session, .callback = Fn(notify),
                         .context = context});
}

int32_t UnLock(SvnSessionHandle session, const char16_t* const* files, int32_t count, int32_t breakLock,
               SvnNotifyFunc notify, void* context) {
  return Record("UnLock", {.texts = Texts(files, count), .values = {count, breakLock}, .handle = session,
                           .callback = Fn(notify), .context = context});
}

int32_t GetLockInfo(SvnSessionHandle session, const char16_t* path, uint8_t* lockable, uint8_t* lockedHere,
                    char16_t* owner, int32_t ownerSize, char16_t* comment, int32_t commentSize) {
  const int32_t rc =
      Record("GetLockInfo", {.texts = {Text(path)}, .values = {ownerSize, commentSize}, .handle = session});
  // On a scripted failure neither flags nor texts are written, so the caller keeps whatever it had
  // set before.
  if (rc != 0) return rc;
  Set("GetLockInfo.lockable", lockable);
  Set("GetLockInfo.lockedHere", lockedHere);
  // A size of 0 is taken as 260 characters, so a caller that passes 0 must still have a buffer of
  // that length. The record holds the 0 as it was given.
  CopyOut("GetLockInfo.owner", owner, ownerSize ? ownerSize : 260);
  CopyOut("GetLockInfo.comment", comment, commentSize ? commentSize : 260);
  return rc;
}

int32_t GetWcStatus(SvnSessionHandle session, const char16_t* path, int32_t* status) {
  const int32_t rc = Record("GetWcStatus", {.texts = {Text(path)}, .handle = session});
  // The return code comes from answers and the status from values, both under this name; the
  // caller's status changes only on code 0.
  if (rc == 0 && status) *status = static_cast<int32_t>(TheScript().Value("GetWcStatus"));
  return rc;
}

ISvnStatusList* CreateStatusListObject() {
  Record("CreateStatusListObject", {});
  // Checked before anything is made or counted, so a scripted null needs no matching destroy.
  if (TheScript().Value("CreateStatusListObject.null")) return nullptr;
  ++TheScript().liveObjects;
  return new StatusList;
}

int32_t WalkStatus(SvnSessionHandle session, const char16_t* path, int32_t depth, ISvnStatusList* list) {
  const int32_t rc = Record("WalkStatus", {.texts = {Text(path)}, .values = {depth}, .handle = session});
  // The cast holds only for a list made by CreateStatusListObject of this library. The entries are
  // copied, so changing the script later does not alter a list already filled.
  if (rc == 0 && list) static_cast<StatusList*>(list)->Fill(TheScript().entries);
  return rc;
}

void DestoryStatusListObject(ISvnStatusList* list) {
  Record("DestoryStatusListObject", {});
  // The call is recorded even for null, but the counter goes down only for a real list, which
  // keeps it in step with the creations.
  if (!list) return;
  --TheScript().liveObjects;
  // Deleted as the type that was created, by the same library that allocated it.
  delete static_cast<StatusList*>(list);
}

int32_t ReadAuthData(SvnSessionHandle session, const char16_t* url, char16_t* user, int32_t* userSize,
                     char16_t* password, int32_t* passwordSize) {
  // A null size pointer is recorded as -1, which keeps it apart from a size of 0.
  const int32_t answer = Record("ReadAuthData", {.texts = {Text(url)},
                                                 .values = {userSize ? *userSize : -1, passwordSize ? *passwordSize : -1},
                                                 .handle = session});
  // Non-zero means that data was found, the reverse of most exports here. Without a scripted
  // answer nothing is copied. The sizes are capacities with the terminator included, and they are
  // not updated.
  if (answer) {
    CopyOut("ReadAuthData.0", user, userSize ? *userSize : 0);
    CopyOut("ReadAuthData.1", password, passwordSize ? *passwordSize : 0);
  }
  return answer;
}

int32_t HasPropOfNeedsLock(SvnSessionHandle session, const char16_t* path, uint8_t* needsLock) {
  const int32_t rc = Record("HasPropOfNeedsLock", {.texts = {Text(path)}, .handle = session});
  // The flag is written whatever the return code is, so a test can script a failure together with
  // a flag and see which one the caller goes by.
  Set("HasPropOfNeedsLock", needsLock);
  return rc;
}

// Works in two steps: a call without a buffer gives the length, a second one with a buffer gives
// the text. For "abc" the first stores and returns 3, and the second with length 3 copies "abc"
// and returns 3; with length 2 it copies "ab" and returns 2. The return value is a length, so an
// answer scripted for this name has no effect.
int32_t GetLastErrorStr(SvnSessionHandle session, char16_t* buffer, int32_t* length) {
  Record("GetLastErrorStr", {.values = {buffer != nullptr, length ? *length : -1}, .handle = session});
  const std::u16string text = TheScript().Text("GetLastErrorStr");
  if (!length) return 0;
  if (!buffer) return *length = static_cast<int32_t>(text.size());
  // The length leaves out the terminator, so the buffer must hold one character more than it says.
  CopyOut("GetLastErrorStr", buffer, *length + 1);
  return static_cast<int32_t>(std::min<size_t>(text.size(), static_cast<size_t>(*length)));
}

int32_t SetServerInfo(SvnSessionHandle session, const char16_t* folder, const char16_t* url, const char16_t* user,
                      const char16_t* password) {
  return Record("SetServerInfo", {.texts = {Text(folder), Text(url), Text(user), Text(password)}, .handle = session});
}

int32_t GetServerInfo(SvnSessionHandle session, const char16_t* path, char16_t* url, int32_t* urlLength,
                      char16_t* user, int32_t* userLength, char16_t* password, int32_t* passwordLength) {
  int32_t* lengths[] = {urlLength, userLength, passwordLength};
  char16_t* buffers[] = {url, user, password};
  Call call{.texts = {Text(path)}, .handle = session};
  // The record tells three cases apart for url, user and password: -2 for no buffer, -1 for a
  // buffer without a length, and otherwise the length given.
  for (int i = 0; i < 3; ++i) call.values.push_back(buffers[i] ? (lengths[i] ? *lengths[i] : -1) : -2);
  const int32_t rc = Record("GetServerInfo", std::move(call));
  if (rc != 0) return rc;
  for (int i = 0; i < 3; ++i) {
    // The texts are scripted as "GetServerInfo.0" for the url, ".1" for the user and ".2" for the
    // password.
    const std::string name = "GetServerInfo." + std::to_string(i);
    // Without a length there is neither a place for the size nor a limit for the copy, so this
    // text is passed over and the others still go through.
    if (!lengths[i]) continue;
    if (!buffers[i])
      *lengths[i] = static_cast<int32_t>(TheScript().Text(name).size());
    else
      CopyOut(name, buffers[i], *lengths[i] + 1);
  }
  return rc;
}

int32_t IsFileSuffixExistByUrl(SvnSessionHandle session, const char16_t* url, const char16_t* suffix,
                               int32_t recursive, uint8_t* found) {
  const int32_t rc =
      Record("IsFileSuffixExistByUrl", {.texts = {Text(url), Text(suffix)}, .values = {recursive}, .handle = session});
  // The return code and the flag are scripted apart, and the flag is written even on a failure
  // code.
  Set("IsFileSuffixExistByUrl", found);
  return rc;
}

int32_t IsNeedUpgrade(SvnSessionHandle session, const char16_t* path, uint8_t* needsUpgrade) {
  const int32_t rc = Record("IsNeedUpgrade", {.texts = {Text(path)}, .handle = session});
  // Written regardless of the return code, so a flag that was not scripted comes out as 0.
  Set("IsNeedUpgrade", needsUpgrade);
  return rc;
}

int32_t IsStatusCanRevert(SvnSessionHandle session, int32_t status) {
  // The return value is the yes or no itself, so an unscripted call says no. The status asked
  // about is recorded as a value.
  return Record("IsStatusCanRevert", {.values = {status}, .handle = session});
}

int32_t GetBaseFilePath(SvnSessionHandle session, const char16_t* path, int32_t expandKeywords, char16_t* buffer,
                        int32_t size) {
  const int32_t rc =
      Record("GetBaseFilePath", {.texts = {Text(path)}, .values = {expandKeywords, size}, .handle = session});
  // As with the lock texts, a size of 0 is taken as room for 260 characters. On a failure code the
  // buffer is left alone.
  if (rc == 0) CopyOut("GetBaseFilePath", buffer, size ? size : 260);
  return rc;
}

int32_t GetBaseRevision(SvnSessionHandle session, const char16_t* path, int32_t lastChanged) {
  // The scripted answer is the revision itself, so an unscripted call gives revision 0. The flag
  // shows which of the two revisions was asked for.
  return Record("GetBaseRevision", {.texts = {Text(path)}, .values = {lastChanged}, .handle = session});
}

int32_t IsCanShowDiff(SvnSessionHandle session, const char16_t* path) {
  // The answer is the yes or no, so a test that wants a diff to be offered must script a non-zero
  // one; the log question below has its own.
  return Record("IsCanShowDiff", {.texts = {Text(path)}, .handle = session});
}

int32_t IsCanShowLog(SvnSessionHandle session, const char16_t* path) {
  return Record("IsCanShowLog", {.texts = {Text(path)}, .handle = session});
}

int32_t IsValidWorkingcopy(SvnSessionHandle session, const char16_t* path) {
  return Record("IsValidWorkingcopy", {.texts = {Text(path)}, .handle = session});
}

int32_t ValidateWorkingcopy(SvnSessionHandle session, const char16_t* path, int32_t checkUsable) {
  // The flag is recorded, so a test can tell the stricter check from the plain one.
  return Record("ValidateWorkingcopy", {.texts = {Text(path)}, .values = {checkUsable}, .handle = session});
}

ISvnProxy* CreateProxyObject(SvnSessionHandle session) {
  Record("CreateProxyObject", {.handle = session});
  // Lets a test run the case without a proxy object; nothing is counted, so there is nothing to
  // destroy.
  if (TheScript().Value("CreateProxyObject.null")) return nullptr;
  ++TheScript().liveObjects;
  return new Proxy;
}

void DestroyProxyObject(ISvnProxy* proxy) {
  Record("DestroyProxyObject", {});
  if (!proxy) return;
  // Status lists use the same counter, so a value above zero at the end means that something was
  // kept, though not which kind.
  --TheScript().liveObjects;
  delete static_cast<Proxy*>(proxy);
}

#endif  // FAKE_STARTUP_ONLY
