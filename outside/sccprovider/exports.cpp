// exports.cpp - the provider's functions. Each call takes its context's lock, counts itself for the injected
// results, and writes its journal line.
#include <scc_api.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "archive_operations.h"
#include "context.h"
#include "line_diff.h"
#include "provider_windows.h"
#include "test_aids.h"

using namespace sccprovider;

namespace {

// Runs one export: the lock, the injected result or delay, the body, the journal line.
template <typename Body>
SCCRTN RunCall(LPVOID handle, const char* function, LONG files, LONG flags, Body body,
               const std::string& closedRoot = {}) {
  // A null handle has no lock or journal, so it is answered before either is touched. The lock is
  // recursive, which lets SccPopulateList hold it already when it comes here.
  Context* context = AsContext(handle);
  if (!context) return SCC_E_NONSPECIFICERROR;
  std::lock_guard<std::recursive_mutex> hold(context->lock);
  std::optional<long> injected = ApplyInjection(*context, function, closedRoot);
  // An injected result replaces the body altogether, so the operation does not run and its options
  // stay untaken. The journal line is written in both cases, with the result the caller will see.
  long result = injected ? *injected : body(*context);
  WriteJournal(*context, function, files, flags, result);
  return static_cast<SCCRTN>(result);
}

// Copies a text into a caller's buffer of the given size, always ending it.
void CopyOut(LPSTR buffer, size_t size, const std::string& value) {
  // With size 32, a 40-byte value is cut to 31 bytes and the end goes at index 31. A null buffer
  // or a size of 0 writes nothing, which also keeps size - 1 from wrapping round.
  if (!buffer || !size) return;
  size_t length = std::min(value.size(), size - 1);
  std::memcpy(buffer, value.data(), length);
  buffer[length] = 0;
}

// A file call's arguments in the journal, when the provider key asks for them.
void JournalArguments(LPVOID handle, const char* function, HWND window, LONG count, LPCSTR* names, LPCSTR comment,
                      const LONG* fileFlags, LPCMDOPTS options) {
  Context* context = AsContext(handle);
  if (!context) return;
  // The lock covers this one line and is released on return; RunCall then takes it again for the
  // call itself.
  std::lock_guard<std::recursive_mutex> hold(context->lock);
  WriteJournalArguments(*context, function, window, count, names, comment, fileFlags, options);
}

std::string CommentText(LPCSTR comment) { return comment ? text::ToUtf8(text::FromAnsi(comment)) : std::string(); }

// Calls back once per controlled file: in order or reversed, the last n files left out when asked.
void CallBack(const Context& context, LONG count, LPCSTR* names, const std::vector<Revision>& revisions,
              SCCREVISIONPROC callback, LPVOID callerData) {
  if (!callback) return;
  // The order is built as indexes into names, so each revision stays paired with its own name.
  // With four files of which the second is not controlled, one skipped and the order reversed:
  // 0,2,3 becomes 0,2 and then 2,0. When the arguments were refused, revisions is empty, so names
  // is not read at all.
  std::vector<LONG> order;
  for (LONG i = 0; i < count && static_cast<size_t>(i) < revisions.size(); ++i)
    if (revisions[i].controlled) order.push_back(i);
  // Limiting the skip to the list's size keeps the subtraction below from wrapping; a larger
  // setting simply leaves no callbacks. The cut comes before the reversal, so it is the last files
  // in the caller's order that go without one.
  size_t skip = std::min<size_t>(context.settings.skipCallbacks, order.size());
  order.resize(order.size() - skip);
  if (context.settings.reverseCallbacks) std::reverse(order.begin(), order.end());
  bool sized = !context.settings.olderCallbackFormat;
  for (LONG i : order) {
    const Revision& revision = revisions[i];
    // The older format sends 0 in the first and third fields, where the current one sends the
    // structure size and 1. The text pointers lead into names and revisions, so they hold only
    // while those live; a callback that wants to keep a text must copy it. An empty second text
    // goes out as null.
    SccRevisionInfo info{sized ? static_cast<DWORD>(SCC_REVISION_INFO_SIZE) : 0u, 0, sized ? 1u : 0u, names[i],
                         revision.revision.c_str(), revision.second.empty() ? nullptr : revision.second.c_str()};
    // A false answer from the callback ends the round, but the operation itself has already been
    // carried out for the files.
    if (!callback(callerData, &info)) return;
  }
}

// An extended call: "Extended" 0 answers that it is not supported; otherwise the operation, then one
// callback per controlled file.
template <typename Operation>
SCCRTN RunExtended(LPVOID handle, const char* function, LONG count, LPCSTR* names, LONG flags,
                   SCCREVISIONPROC callback, LPVOID callerData, Operation operation) {
  // The operation and the callbacks both run inside RunCall's body, so the context's lock is held
  // while the caller's code runs. A callback may call the provider again on the same thread, but
  // one that waits for another thread using this context would block.
  return RunCall(handle, function, count, flags, [&](Context& context) -> long {
    if (!context.settings.extended) return SCC_E_OPNOTSUPPORTED;
    std::vector<Revision> revisions;
    long result = operation(context, revisions);
    // A failed result does not stop the callbacks: files that were marked controlled are still
    // reported when another file of the same call failed.
    if (result != SCC_E_PROJNOTOPEN) CallBack(context, count, names, revisions, callback, callerData);
    return result;
  });
}

// Applies an operation to each file; the first failure is the answer, the other files still run.
template <typename Operation>
long ForEachFile(Context& context, LONG count, LPCSTR* names, std::vector<Revision>& revisions,
                 Operation operation) {
  if (!context.open) return SCC_E_PROJNOTOPEN;
  // names may be null only when count is 0; the call then does nothing and succeeds.
  if (count < 0 || (count > 0 && !names)) return SCC_E_NONSPECIFICERROR;
  // One entry per name is made up front, so revisions[i] belongs to names[i] even when that file
  // fails. An entry that is not filled in stays uncontrolled and gets no callback.
  revisions.assign(static_cast<size_t>(count), Revision());
  long result = SCC_OK;
  for (LONG i = 0; i < count; ++i) {
    FileName file;
    long one = context.Resolve(names[i], file);
    if (one == SCC_OK) one = operation(file, revisions[i]);
    // Results of 0, -24 and -11 for three files answer -24, and the third file has still been
    // tried.
    if (one != SCC_OK && result == SCC_OK) result = one;
  }
  return result;
}

long Checkout(Context& context, LONG count, LPCSTR* names, std::vector<Revision>& revisions) {
  // SccCheckout and SccCheckoutEx both come through here. The options are taken before ForEachFile
  // checks for an open project, so a call refused there uses up the window's choice too.
  CommandOptions options = context.TakeOptions(SCC_COMMAND_CHECKOUT);
  return ForEachFile(context, count, names, revisions, [&](const FileName& file, Revision& revision) {
    return CheckoutFile(context, file, options.exclusive, revision);
  });
}

long Checkin(Context& context, LONG count, LPCSTR* names, LPCSTR comment, std::vector<Revision>& revisions) {
  CommandOptions options = context.TakeOptions(SCC_COMMAND_CHECKIN);
  // The comment is converted once and shared by all files of the call. A null comment becomes an
  // empty text.
  std::string text = CommentText(comment);
  return ForEachFile(context, count, names, revisions, [&](const FileName& file, Revision& revision) {
    return CheckinFile(context, file, text, options.keepOut, revision);
  });
}

long Uncheckout(Context& context, LONG count, LPCSTR* names, std::vector<Revision>& revisions) {
  // The result is dropped on purpose: nothing in the choice applies to an undo, but taking it
  // clears it, so it does not linger for a later call.
  context.TakeOptions(SCC_COMMAND_UNCHECKOUT);
  return ForEachFile(context, count, names, revisions,
                     [&](const FileName& file, Revision& revision) { return UncheckoutFile(context, file, revision); });
}

// The status of each name, invalid for a name outside the project.
long StatusOfEach(Context& context, LONG count, LPCSTR* names, LPLONG statuses, std::vector<Revision>& revisions) {
  if (!context.open) return SCC_E_PROJNOTOPEN;
  // Unlike ForEachFile, this also needs the caller's statuses array, which must have room for
  // count entries.
  if (count < 0 || (count > 0 && (!names || !statuses))) return SCC_E_NONSPECIFICERROR;
  revisions.assign(static_cast<size_t>(count), Revision());
  long result = SCC_OK;
  for (LONG i = 0; i < count; ++i) {
    FileName file;
    long one = context.Resolve(names[i], file);
    // The entry is set before the query so that a name that fails to resolve is left with a
    // defined status instead of whatever the caller's array held.
    statuses[i] = SCC_STATUS_INVALID;
    if (one == SCC_OK) one = QueryFile(context, file, statuses[i], revisions[i]);
    if (one != SCC_OK && result == SCC_OK) result = one;
  }
  return result;
}

// The version a local copy is compared with: the checked-out base, else the version the user last took.
std::string ComparedVersion(const Context& context, const FileRecord& record) {
  // User and folder must both match, because one user can have the same file checked out to one
  // folder and merely fetched to another. With a checkout of base 3 in C:\a and a copy of version
  // 5 in C:\b, a project opened on C:\b compares with 5. Comparing with the base, not the latest,
  // keeps other users' later check-ins out of the difference.
  for (const CheckoutLine& out : record.checkouts)
    if (out.user == context.user && text::EqualNoCase(text::FromUtf8(out.localFolder), context.localRoot))
      return out.baseVersion;
  for (const LocalCopyLine& local : record.locals)
    if (local.user == context.user && text::EqualNoCase(text::FromUtf8(local.localFolder), context.localRoot))
      return local.version;
  // Neither list knows this user and folder, so the latest version is all there is to compare
  // with.
  return record.Latest();
}

// Reads a controlled file's record: 0, -11, or the failure.
long ReadControlled(Context& context, const FileName& file, FileRecord& record) {
  ServerError error;
  // A false answer with code 0 means there is no such record, which is an ordinary "not
  // controlled" and sends no message. With a code set it is a real failure and goes through Fail.
  // A removed file still has a record, so the flag must be checked after a successful read as
  // well.
  if (!context.server->ReadRecord(file.key, record, error)) return error.code ? context.Fail(error) : SCC_E_FILENOTCONTROLLED;
  return record.removed ? SCC_E_FILENOTCONTROLLED : SCC_OK;
}

std::vector<std::string> HistoryLines(const FileRecord& record) {
  std::vector<std::string> lines;
  // The fields are joined by two spaces, as in "3  user  time  action  comment". An empty comment
  // drops its separator too, so no line ends in blanks.
  for (const HistoryLine& line : record.history)
    lines.push_back(line.version + "  " + line.user + "  " + line.time + "  " + line.action +
                    (line.comment.empty() ? "" : "  " + line.comment));
  return lines;
}

// The server projects: the folders of the server folder.
std::vector<std::string> ProjectsOf(const std::string& root) {
  std::vector<std::string> projects;
  std::error_code error;
  // The error_code form makes a folder that cannot be opened an empty list instead of an
  // exception. Directory order is unspecified, hence the sort.
  for (const auto& entry : std::filesystem::directory_iterator(root, error))
    if (entry.is_directory(error)) projects.push_back(entry.path().filename().string());
  std::sort(projects.begin(), projects.end());
  return projects;
}

}  // namespace

extern "C" {

// These four take no handle, so they neither lock a context nor write a journal line.
LONG SccGetVersion() { return SCC_E_OPNOTSUPPORTED; }
SCCRTN SccRename() { return SCC_E_OPNOTSUPPORTED; }
SCCRTN SccGetEvents() { return SCC_E_OPNOTSUPPORTED; }
SCCRTN SccSetOption() { return SCC_E_OPNOTSUPPORTED; }

// The context made here belongs to the caller through the handle until SccUninitialize deletes it.
// There is no context to lock beforehand, so this call does not go through RunCall.
SCCRTN SccInitialize(LPVOID* handle, HWND, LPCSTR, LPSTR providerName, LPLONG caps, LPSTR auxPathLabel,
                     LPLONG checkoutCommentLength, LPLONG commentLength) {
  if (!handle) return SCC_E_INITIALIZEFAILED;
  auto* context = new Context();
  context->ReadSettings();
  // The configured failure is tested before any output is written. The context is deleted and the
  // handle set to null, so the caller is not left with a pointer to freed memory.
  if (LONG failure = context->settings.initializeResult) {
    delete context;
    *handle = nullptr;
    return failure;
  }
  *handle = context;
  // Both buffers are taken to be 32 bytes, so at most 31 bytes of text arrive. The caller must
  // supply that much room or pass null.
  CopyOut(providerName, 32, context->settings.name);
  CopyOut(auxPathLabel, 32, context->settings.auxLabel);
  if (caps) *caps = context->settings.capabilities;
  if (checkoutCommentLength) *checkoutCommentLength = context->settings.checkoutCommentLength;
  if (commentLength) *commentLength = context->settings.commentLength;
  return SCC_OK;
}

SCCRTN SccUninitialize(LPVOID handle) {
  Context* context = AsContext(handle);
  if (!context) return SCC_E_NONSPECIFICERROR;
  {
    // The inner block ends the lock's scope before the delete, since destroying a mutex that is
    // still held is undefined. The caller must have no other call running on this handle, because
    // nothing guards the context after that point.
    std::lock_guard<std::recursive_mutex> hold(context->lock);
    WriteJournal(*context, "SccUninitialize", 0, 0, SCC_OK);
  }
  delete context;
  return SCC_OK;
}

SCCRTN SccSetCredentials(LPVOID handle, LPCSTR user, LPCSTR password, LPCSTR, LPCSTR, LONG) {
  return RunCall(handle, "SccSetCredentials", 0, 0, [&](Context& context) -> long {
    // A null user or password clears what an earlier call stored. The texts are kept in the
    // caller's multibyte form and are used when SccOpenProject looks for a password.
    context.credentialUser = user ? std::optional<std::string>(user) : std::nullopt;
    context.credentialPassword = password ? std::optional<std::string>(password) : std::nullopt;
    return SCC_OK;
  });
}

SCCRTN SccOpenProject(LPVOID handle, HWND window, LPSTR user, LPSTR project, LPCSTR localPath, LPSTR auxPath,
                      LPCSTR, LPTEXTOUTPROC textOut, LONG flags) {
  // Before a project is open, its injections come from the server folder the call names.
  std::string injectionRoot;
  // This is worked out ahead of RunCall because the injection is applied before the body runs.
  // Without a server folder the root stays empty.
  if (auxPath) platform::ToHostPath(text::FromAnsi(auxPath), injectionRoot);
  return RunCall(handle, "SccOpenProject", 0, flags, [&](Context& context) -> long {
    if (context.open) return SCC_E_PROJECTALREADYOPEN;
    // The callback is stored after the check for an open project, so a second open cannot replace
    // the one in use. It is stored before the remaining checks so that their messages can reach
    // the caller.
    context.textOut = textOut;
    if (!user || !*user) return SCC_E_INVALIDUSER;
    if (!project || !*project || !auxPath || !*auxPath || !localPath || !*localPath) return SCC_E_PROJSYNTAXERR;
    std::string root;
    std::u16string local;
    if (!platform::ToHostPath(text::FromAnsi(auxPath), root) || !platform::FullPath(text::FromAnsi(localPath), local))
      return SCC_E_INVALIDFILEPATH;
    while (local.size() > 3 && local.back() == u'\\') local.pop_back();
    // The server is held in a local pointer and handed to the context only at the end, so a failed
    // open leaves context.server as it was.
    auto server = std::make_unique<Server>(root, text::ToUtf8(text::FromAnsi(project)));
    if (!Server::ValidProjectName(text::ToUtf8(text::FromAnsi(project)))) return SCC_E_PROJSYNTAXERR;
    std::vector<UserEntry> users;
    ServerError error;
    if (!server->ReadUsers(users, error) || !server->ReadConfig(context.config, error)) return context.Fail(error);
    std::string name = text::ToUtf8(text::FromAnsi(user));
    // The name must match the entry exactly, including case.
    auto entry = std::find_if(users.begin(), users.end(), [&](const UserEntry& u) { return u.name == name; });
    if (entry == users.end()) return SCC_E_INVALIDUSER;
    // An entry without a password needs none, and stored credentials are then not looked at.
    if (entry->password) {
      std::string given;
      // Stored credentials count only when they were given for this same user and include a
      // password. Otherwise the password is asked for, which needs a window; without one, or when
      // the prompt is cancelled, the answer is not authorized. A stored password that turns out
      // wrong is refused without a prompt.
      bool have = context.credentialUser && *context.credentialUser == user && context.credentialPassword;
      if (have) given = text::ToUtf8(text::FromAnsi(*context.credentialPassword));
      if (!have && (!window || !AskPassword(window, name, given))) return SCC_E_NOTAUTHORIZED;
      if (given != *entry->password) return SCC_E_NOTAUTHORIZED;
    }
    if (!server->ProjectExists()) {
      // An unknown project is made only when the caller passes SCC_OP_CREATEIFNEW; otherwise the
      // message names it and nothing is created.
      if (!(flags & SCC_OP_CREATEIFNEW)) {
        context.Report(SCC_MSG_ERROR, "unknown project " + text::ToUtf8(text::FromAnsi(project)));
        return SCC_E_COULDNOTCREATEPROJECT;
      }
      if (!server->CreateProject(error)) return context.Fail(error);
    }
    // Everything that can refuse the call is behind this point. The open flag goes up last, once
    // the user, root and server that the other calls rely on are in place.
    context.user = name;
    context.project = text::ToUtf8(text::FromAnsi(project));
    context.SetLocalRoot(local);
    context.server = std::move(server);
    context.open = true;
    context.Report(SCC_MSG_INFO, "project " + context.project + " opened for " + name);
    return SCC_OK;
  }, injectionRoot);
}

SCCRTN SccCloseProject(LPVOID handle) {
  return RunCall(handle, "SccCloseProject", 0, 0, [&](Context& context) -> long {
    if (!context.open) return SCC_E_PROJNOTOPEN;
    // Only the flag changes. The server, user and folder stay until the next open replaces them,
    // so calls must test open and not whether server is set.
    context.open = false;
    return SCC_OK;
  });
}

SCCRTN SccGet(LPVOID handle, HWND window, LONG count, LPCSTR* names, LONG flags, LPCMDOPTS options) {
  JournalArguments(handle, "SccGet", window, count, names, nullptr, nullptr, options);
  return RunCall(handle, "SccGet", count, flags, [&](Context& context) -> long {
    // This local hides the parameter of the same name. The caller's options pointer is only
    // journaled; the version comes from the options window, and empty means the latest.
    CommandOptions options = context.TakeOptions(SCC_COMMAND_GET);
    std::vector<Revision> revisions;
    return ForEachFile(context, count, names, revisions, [&](const FileName& file, Revision& revision) {
      return GetFile(context, file, options.version, revision);
    });
  });
}

SCCRTN SccCheckout(LPVOID handle, HWND window, LONG count, LPCSTR* names, LPCSTR comment, LONG flags,
                   LPCMDOPTS options) {
  JournalArguments(handle, "SccCheckout", window, count, names, comment, nullptr, options);
  return RunCall(handle, "SccCheckout", count, flags, [&](Context& context) -> long {
    std::vector<Revision> revisions;
    return Checkout(context, count, names, revisions);
  });
}

SCCRTN SccCheckin(LPVOID handle, HWND window, LONG count, LPCSTR* names, LPCSTR comment, LONG flags,
                  LPCMDOPTS options) {
  JournalArguments(handle, "SccCheckin", window, count, names, comment, nullptr, options);
  return RunCall(handle, "SccCheckin", count, flags, [&](Context& context) -> long {
    std::vector<Revision> revisions;
    return Checkin(context, count, names, comment, revisions);
  });
}

SCCRTN SccUncheckout(LPVOID handle, HWND window, LONG count, LPCSTR* names, LONG flags, LPCMDOPTS options) {
  JournalArguments(handle, "SccUncheckout", window, count, names, nullptr, nullptr, options);
  return RunCall(handle, "SccUncheckout", count, flags, [&](Context& context) -> long {
    std::vector<Revision> revisions;
    return Uncheckout(context, count, names, revisions);
  });
}

SCCRTN SccAdd(LPVOID handle, HWND window, LONG count, LPCSTR* names, LPCSTR comment, LONG* fileFlags,
              LPCMDOPTS options) {
  JournalArguments(handle, "SccAdd", window, count, names, comment, fileFlags, options);
  return RunCall(handle, "SccAdd", count, 0, [&](Context& context) -> long {
    // The file flags reach only the argument journal: AddFile is not given them, and the call's
    // own line shows 0 for flags.
    context.TakeOptions(SCC_COMMAND_ADD);
    std::string text = CommentText(comment);
    std::vector<Revision> revisions;
    return ForEachFile(context, count, names, revisions,
                       [&](const FileName& file, Revision& revision) { return AddFile(context, file, text, revision); });
  });
}

SCCRTN SccRemove(LPVOID handle, HWND window, LONG count, LPCSTR* names, LPCSTR comment, LONG flags,
                 LPCMDOPTS options) {
  JournalArguments(handle, "SccRemove", window, count, names, comment, nullptr, options);
  return RunCall(handle, "SccRemove", count, flags, [&](Context& context) -> long {
    // The choice is cleared, not used, as removal reads none of its fields.
    context.TakeOptions(SCC_COMMAND_REMOVE);
    std::string text = CommentText(comment);
    std::vector<Revision> revisions;
    return ForEachFile(context, count, names, revisions, [&](const FileName& file, Revision& revision) {
      return RemoveFile(context, file, text, revision);
    });
  });
}

SCCRTN SccDiff(LPVOID handle, HWND window, LPCSTR name, LONG flags, LPCMDOPTS) {
  return RunCall(handle, "SccDiff", 1, flags, [&](Context& context) -> long {
    if (!context.open) return SCC_E_PROJNOTOPEN;
    FileName file;
    FileRecord record;
    // A null name needs no check here, because Resolve refuses it.
    if (long resolved = context.Resolve(name, file)) return resolved;
    if (long read = ReadControlled(context, file, record)) return read;
    std::string local, archived;
    // A file that is controlled but has no readable local copy is answered as missing before the
    // server's version is fetched.
    if (!ReadLocalFile(file.full, local)) return SCC_E_FILENOTEXIST;
    std::string version = ComparedVersion(context, record);
    ServerError error;
    if (!context.server->ReadVersion(file.key, version, archived, error)) return context.Fail(error);
    // The archived text goes first and the local copy second, matching the title of the report
    // below.
    LineDiff diff = CompareLines(archived, local, flags & SCC_DIFF_IGNORESPACE);
    // SCC_DIFF_QD_CONTENTS asks for the answer alone, so no report opens even when a window is
    // given. Without a window the call works the same way.
    if (!(flags & SCC_DIFF_QD_CONTENTS) && window)
      ShowDiffReport(window, file.archive + " " + version + " / local copy",
                     diff.differs ? diff.report : "The files are identical.\n");
    // A difference is reported as an informational result, not as a failure; callers must not
    // treat every non-zero answer as an error.
    return diff.differs ? SCC_I_FILEDIFFERS : SCC_OK;
  });
}

SCCRTN SccHistory(LPVOID handle, HWND window, LONG count, LPCSTR* names, LONG flags, LPCMDOPTS) {
  return RunCall(handle, "SccHistory", count, flags, [&](Context& context) -> long {
    context.TakeOptions(SCC_COMMAND_HISTORY);
    std::vector<Revision> revisions;
    return ForEachFile(context, count, names, revisions, [&](const FileName& file, Revision&) -> long {
      FileRecord record;
      if (long read = ReadControlled(context, file, record)) return read;
      // With a window, each file opens its own history window in turn. Without one the lines go to
      // the text-out callback, and are lost if there is none or the capability is not announced.
      if (window) return ShowHistoryWindow(context, window, file, record);
      for (const std::string& line : HistoryLines(record)) context.Report(SCC_MSG_INFO, file.archive + "  " + line);
      return SCC_OK;
    });
  });
}

SCCRTN SccProperties(LPVOID handle, HWND window, LPCSTR name) {
  return RunCall(handle, "SccProperties", 1, 0, [&](Context& context) -> long {
    if (!context.open) return SCC_E_PROJNOTOPEN;
    FileName file;
    FileRecord record;
    if (long resolved = context.Resolve(name, file)) return resolved;
    if (long read = ReadControlled(context, file, record)) return read;
    std::vector<std::string> lines = {"Name: " + record.name, "Latest version: " + record.Latest()};
    // Where several users may check out, each checkout gets its own line.
    for (const CheckoutLine& out : record.checkouts)
      lines.push_back("Checked out by " + out.user + " to " + out.localFolder + (out.exclusive ? " (exclusive)" : ""));
    if (window) ShowTextWindow(window, "Properties of " + file.archive, lines);
    else for (const std::string& line : lines) context.Report(SCC_MSG_INFO, line);
    return SCC_OK;
  });
}

// The project's files, whichever files the caller names.
SCCRTN SccRunScc(LPVOID handle, HWND window, LONG count, LPCSTR*) {
  return RunCall(handle, "SccRunScc", count, 0, [&](Context& context) -> long {
    if (!context.open) return SCC_E_PROJNOTOPEN;
    std::vector<std::string> lines;
    for (const std::string& key : context.server->Keys()) {
      FileRecord record;
      ServerError error;
      // Records that cannot be read, and removed files, are left out without a message, and the
      // answer is still success.
      if (context.server->ReadRecord(key, record, error) && !record.removed)
        lines.push_back(record.name + "  " + record.Latest());
    }
    std::sort(lines.begin(), lines.end());
    if (window) ShowTextWindow(window, "Project " + context.project, lines);
    else for (const std::string& line : lines) context.Report(SCC_MSG_INFO, line);
    return SCC_OK;
  });
}

SCCRTN SccGetCommandOptions(LPVOID handle, HWND window, LONG command, LPCMDOPTS* options) {
  return RunCall(handle, "SccGetCommandOptions", 0, command, [&](Context& context) -> long {
    // The command later indexes context.options, so limiting it to these values also keeps the
    // index inside the array.
    bool known = command == SCC_COMMAND_GET || command == SCC_COMMAND_CHECKOUT || command == SCC_COMMAND_CHECKIN ||
                 command == SCC_COMMAND_UNCHECKOUT || command == SCC_COMMAND_ADD || command == SCC_COMMAND_REMOVE ||
                 command == SCC_COMMAND_HISTORY || command == SCC_COMMAND_OPTIONS;
    if (!known) return SCC_E_OPNOTSUPPORTED;
    // A null options pointer only asks whether the command has an options window, so none is
    // opened.
    if (!options) return SCC_I_ADV_SUPPORT;
    // On success the caller receives a pointer into the context itself. It must not be freed, it
    // ends with the context, and its contents are reset when the next call of that command takes
    // them.
    if (!window || !ShowOptionsWindow(context, window, command)) return SCC_I_OPERATIONCANCELED;
    *options = &context.options[command];
    return SCC_OK;
  });
}

// The command number changes nothing here; the journal shows it.
SCCRTN SccPopulateList(LPVOID handle, LONG command, LONG count, LPCSTR* names, POPLISTFUNC callback,
                       LPVOID callerData, LPLONG statuses, LONG flags) {
  // Declared outside the if so that it lasts to the end of the function, over RunCall's own
  // locking. With a null handle it stays empty and RunCall gives the error.
  std::unique_lock<std::recursive_mutex> hold;
  if (Context* context = AsContext(handle)) {
    // Held through the call's own line, so that the two lines stay together.
    hold = std::unique_lock<std::recursive_mutex>(context->lock);
    WriteJournalCommand(*context, "SccPopulateList", command);
  }
  return RunCall(handle, "SccPopulateList", count, flags, [&](Context& context) -> long {
    if (!context.open) return SCC_E_PROJNOTOPEN;
    if (!callback || count < 0 || (count > 0 && !names)) return SCC_E_NONSPECIFICERROR;
    // Without SCC_PL_DIR the names are files to be checked one by one. With it they are folders to
    // list, and a count of 0 lists the whole project in either case.
    if (count > 0 && !(flags & SCC_PL_DIR)) {
      // Named files: each is kept when controlled, with its status.
      std::vector<LONG> own(static_cast<size_t>(count));
      std::vector<Revision> revisions;
      long result = StatusOfEach(context, count, names, statuses ? statuses : own.data(), revisions);
      for (LONG i = 0; i < count; ++i) {
        LONG status = statuses ? statuses[i] : own[i];
        // Only a status above 0 asks for the name to be kept. An unresolved name has
        // SCC_STATUS_INVALID, which is negative, and is passed with false. Stopping early loses no
        // statuses, as they are all filled in by then.
        if (!callback(callerData, status > 0, status, names[i])) break;
      }
      return result;
    }
    std::vector<std::u16string> folders;
    for (LONG i = 0; i < count; ++i) {
      std::u16string folder;
      // One bad folder name fails the whole call before the first callback, so the caller never
      // gets a partial list from it.
      if (!names[i] || !platform::FullPath(text::FromAnsi(names[i]), folder)) return SCC_E_INVALIDFILEPATH;
      while (!folder.empty() && folder.back() == u'\\') folder.pop_back();
      folders.push_back(folder + u"\\");
    }
    long result = SCC_OK;
    context.Report(SCC_MSG_STATUS, "listing the files of project " + context.project);
    std::vector<std::string> keys = context.server->Keys();
    std::sort(keys.begin(), keys.end());
    for (const std::string& key : keys) {
      FileRecord record;
      ServerError error;
      if (!context.server->ReadRecord(key, record, error)) {
        // One damaged record does not end the listing. The first failure is reported and becomes
        // the answer; later ones are passed over silently. A record that is simply gone has code 0
        // and does not count.
        if (error.code && result == SCC_OK) result = context.Fail(error);
        continue;
      }
      if (record.removed) continue;
      FileName file;
      // The path is built from the recorded name and not from the key, because the key may be
      // folded to lower case.
      file.full = LocalPathOf(context, record.name);
      file.archive = record.name;
      file.key = key;
      bool below = folders.empty() || std::any_of(folders.begin(), folders.end(), [&](const std::u16string& folder) {
                     return file.full.size() > folder.size() &&
                            text::EqualNoCase(std::u16string_view(file.full).substr(0, folder.size()), folder);
                   });
      if (!below) continue;
      std::string shown = text::ToAnsi(file.full);
      // The text lives only for this turn of the loop, so the callback must copy a name it wants
      // to keep.
      if (!callback(callerData, TRUE, StatusOf(context, file, record), shown.c_str())) break;
    }
    return result;
  });
}

SCCRTN SccQueryInfo(LPVOID handle, LONG count, LPCSTR* names, LPLONG statuses) {
  return RunCall(handle, "SccQueryInfo", count, 0, [&](Context& context) -> long {
    std::vector<Revision> revisions;
    return StatusOfEach(context, count, names, statuses, revisions);
  });
}

// The user stays as given; the project is chosen or made.
SCCRTN SccGetProjPath(LPVOID handle, HWND window, LPSTR, LPSTR project, LPSTR, LPSTR auxPath, BOOL,
                      LPBOOL isNew) {
  return RunCall(handle, "SccGetProjPath", 0, 0, [&](Context& context) -> long {
    // No project has to be open here, but a window does, because the choice can only be made by
    // the user.
    if (!window) return SCC_I_OPERATIONCANCELED;
    if (!project || !auxPath || !*auxPath) return SCC_E_PROJSYNTAXERR;
    std::string root;
    if (!platform::ToHostPath(text::FromAnsi(auxPath), root)) return SCC_E_INVALIDFILEPATH;
    std::string chosen;
    bool created = false;
    // On the way in, isNew asks for a new project; on the way out it tells whether one was made. A
    // cancelled choice leaves project and isNew untouched.
    if (!ChooseProject(window, ProjectsOf(root), isNew && *isNew, chosen, created)) return SCC_I_OPERATIONCANCELED;
    if (created) {
      ServerError error;
      // A temporary server object makes the project, so context.server and any open project are
      // not disturbed.
      if (!Server(root, chosen).CreateProject(error)) return context.Fail(error);
    }
    // The caller's buffer must hold 261 bytes; a longer name is cut to 260 and ended.
    CopyOut(project, 261, text::ToAnsi(text::FromUtf8(chosen)));
    if (isNew) *isNew = created;
    return SCC_OK;
  });
}

SCCRTN SccAddFromScc(LPVOID handle, HWND window, LPLONG count, LPCSTR** names) {
  return RunCall(handle, "SccAddFromScc", 0, 0, [&](Context& context) -> long {
    if (!context.open) return SCC_E_PROJNOTOPEN;
    if (!window) return SCC_I_OPERATIONCANCELED;
    std::vector<std::string> archived, chosen;
    for (const std::string& key : context.server->Keys()) {
      FileRecord record;
      ServerError error;
      if (context.server->ReadRecord(key, record, error) && !record.removed) archived.push_back(record.name);
    }
    std::sort(archived.begin(), archived.end());
    if (!ChooseFiles(window, archived, chosen)) return SCC_I_OPERATIONCANCELED;
    long result = SCC_OK;
    for (const std::string& name : chosen) {
      FileName file;
      file.archive = name;
      file.full = LocalPathOf(context, name);
      // The key must follow the same rule as Context::Resolve, or the record would not be found:
      // without case sensitivity, Src\Main.c is looked up as src\main.c.
      file.key = context.config.caseSensitive ? name : text::ToUtf8(text::ToLower(text::FromUtf8(name)));
      Revision revision;
      // The empty version asks for the latest. As in ForEachFile, a failure does not stop the
      // remaining files.
      long one = GetFile(context, file, {}, revision);
      if (one != SCC_OK && result == SCC_OK) result = one;
    }
    // The chosen files have been fetched here already, so the caller gets an empty list and has
    // nothing to release.
    if (count) *count = 0;
    if (names) *names = nullptr;
    return result;
  });
}

SCCRTN SccQueryInfoEx(LPVOID handle, LONG count, LPCSTR* names, LPLONG statuses, SCCREVISIONPROC callback,
                      LPVOID callerData) {
  // The arguments are journaled before RunExtended looks at the "Extended" setting, so even an
  // unsupported call leaves them in the journal.
  JournalArguments(handle, "SccQueryInfoEx", nullptr, count, names, nullptr, nullptr, nullptr);
  return RunExtended(handle, "SccQueryInfoEx", count, names, 0, callback, callerData,
                     [&](Context& context, std::vector<Revision>& revisions) {
                       return StatusOfEach(context, count, names, statuses, revisions);
                     });
}

SCCRTN SccCheckoutEx(LPVOID handle, HWND window, LONG count, LPCSTR* names, LPCSTR comment, LONG flags, LPCMDOPTS options,
                     SCCREVISIONPROC callback, LPVOID callerData) {
  JournalArguments(handle, "SccCheckoutEx", window, count, names, comment, nullptr, options);
  return RunExtended(handle, "SccCheckoutEx", count, names, flags, callback, callerData,
                     [&](Context& context, std::vector<Revision>& revisions) {
                       return Checkout(context, count, names, revisions);
                     });
}

SCCRTN SccCheckinEx(LPVOID handle, HWND window, LONG count, LPCSTR* names, LPCSTR comment, LONG flags, LPCMDOPTS options,
                    SCCREVISIONPROC callback, LPVOID callerData) {
  JournalArguments(handle, "SccCheckinEx", window, count, names, comment, nullptr, options);
  return RunExtended(handle, "SccCheckinEx", count, names, flags, callback, callerData,
                     [&](Context& context, std::vector<Revision>& revisions) {
                       // The same Checkin serves the plain call; the difference is that
                       // RunExtended hands the revisions on to the callback, where SccCheckin
                       // drops them.
                       return Checkin(context, count, names, comment, revisions);
                     });
}

SCCRTN SccUncheckoutEx(LPVOID handle, HWND window, LONG count, LPCSTR* names, LONG flags, LPCMDOPTS options,
                       SCCREVISIONPROC callback, LPVOID callerData) {
  JournalArguments(handle, "SccUncheckoutEx", window, count, names, nullptr, nullptr, options);
  return RunExtended(handle, "SccUncheckoutEx", count, names, flags, callback, callerData,
                     [&](Context& context, std::vector<Revision>& revisions) {
                       return Uncheckout(context, count, names, revisions);
                     });
}

SCCRTN SccIsMultiCheckoutEnabled(LPVOID handle, LPBOOL enabled) {
  return RunCall(handle, "SccIsMultiCheckoutEnabled", 0, 0, [&](Context& context) -> long {
    // On either failure the caller's value is left as it was, so it must look at the result first.
    // The setting is the one read when the project was opened.
    if (!enabled) return SCC_E_NONSPECIFICERROR;
    if (!context.open) return SCC_E_PROJNOTOPEN;
    *enabled = context.config.multipleCheckout ? TRUE : FALSE;
    return SCC_OK;
  });
}

}  // extern "C"
