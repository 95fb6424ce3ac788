// helper_files.cpp - the helper's operations on single files and items: server probes, menu gates,
// deletion through the client, the merge message, workspace membership and hand-offs to the painter's
// compiler service.
#include "helper.h"

#include <module_export.h>
#include <qxsys190/ide_messages.h>

#include "clients/client_factory.h"
#include "compiler.h"
#include "bridges/diff_viewer.h"
#include "output/error_texts.h"
#include "bridges/ide_queries.h"
#include "bridges/library_binding.h"
#include "paths/object_sources.h"
#include "output/output.h"
#include "bridges/painter_bridge.h"
#include "paths/paths.h"
#include "output/resource_strings.h"

namespace SourceControlNS {
namespace {

// The texts of one deletion, by step.
struct DeleteTexts {
  // The initialisers below are positional: six ids, six default texts in the same order, then the
  // error kind. In kSvnDelete the fourth id, 119, belongs to the fourth text, the error prefix, so
  // a new step must be added at the same place in both rows.
  UINT start, progress, success, errorPrefix, failure, end;
  const char16_t *startDefault, *progressDefault, *successDefault, *errorPrefixDefault, *failureDefault, *endDefault;
  LONG errorKind;
};

constexpr DeleteTexts kSvnDelete = {460, 461, 462, 119, 463, 464,
                                    u"SVN delete", u"SVN client is deleting files. Please wait...",
                                    u"SVN delete success", u"SVN client error code: ", u"Failed to do SVN delete.",
                                    u"SVN delete completed.", kSvnError};
constexpr DeleteTexts kGitDelete = {340, 341, 342, 118, 343, 344,
                                    u"Git delete", u"Git client is deleting file. Please wait...",
                                    u"Git delete success.", u"Git client error code: ", u"Failed to do Git delete.",
                                    u"Git delete completed.", kGitError};

// Takes the id first, while LoadResourceString takes the text first.
void Line(UINT id, const char16_t* defaultText, LONG kind) {
  WriteOutputMessage(LoadResourceString(defaultText, id), kind);
}

// Writes the start and end lines around the client's delete; 1 after a successful delete, else -1.
template <typename Delete>
LONG DeleteThroughClient(const DeleteTexts& texts, LPCWSTR path, bool haveClient, Delete&& remove) {
  Line(texts.start, texts.startDefault, kOutputStart);
  LONG result = -1;
  // The client is checked first because remove uses it without a check of its own. With no client
  // or no such file, just the start and end lines appear and the result stays -1.
  if (haveClient && IsExistingFile(path)) {
    Line(texts.progress, texts.progressDefault, kOutputProgress);
    LONG lastResult = 0;
    // The callback fills lastResult by reference, so the error text below is looked up from the
    // client's own code and not from the return value tested here.
    if (remove(lastResult) == 0) {
      Line(texts.success, texts.successDefault, kOutputProgress);
      result = 1;
    } else {
      WriteOutputMessage(LoadResourceString(texts.errorPrefixDefault, texts.errorPrefix) +
                             GetErrorText(texts.errorKind, lastResult),
                         kOutputProgress);
      Line(texts.failure, texts.failureDefault, kOutputProgress);
    }
  }
  Line(texts.end, texts.endDefault, kOutputEnd);
  return result;
}

// The gate of a menu entry: the client's answer for the item's path, -1 when it cannot be asked.
template <typename Client, typename Ask>
LONG AskClientAboutItem(CHelper* helper, const char16_t* name, IUnknown* owner, IUnknown* item, Ask&& ask) {
  if (!owner || !item) return -1;
  std::u16string path;
  if (!GetItemPath(owner, item, path)) return -1;
  // The share is held until the client has answered, so replacing the named client meanwhile does
  // not destroy it under the call.
  std::shared_ptr<Client> client = helper->GetObjectAs<Client>(name);
  return client ? ask(client.get(), path) : -1;
}

// Both settings of the system's viewer, through the painter's settings object.
bool ReadDiffSettings(const char16_t* programKey, const char16_t* argumentsKey, DiffSettings& settings) {
  auto file = CreatePainterFile();
  if (!file) return false;
  WCHAR program[MAX_PATH + 1] = {};
  WCHAR arguments[MAX_PATH + 1] = {};
  // Both values must be read before either is stored, so on false the caller's settings are as
  // they were.
  if (!file->GetSetting(programKey, program) || !file->GetSetting(argumentsKey, arguments)) return false;
  settings.program = program;
  settings.arguments = arguments;
  return true;
}

// Takes the code from StartDiffViewer, where 0 means that the viewer was started; codes without a
// text of their own are written as a number.
void ReportDiffStart(DWORD error) {
  switch (error) {
    case 0: Line(523, u"Started the diff viewer successfully.", kOutputProgress); break;
    case ERROR_FILE_NOT_FOUND: Line(560, u"Executable of the diff viewer is not found.", kOutputProgress); break;
    case ERROR_PATH_NOT_FOUND: Line(561, u"The system cannot find the path specified.", kOutputProgress); break;
    case ERROR_ACCESS_DENIED: Line(562, u"Access to the diff viewer is denied.", kOutputProgress); break;
    case ERROR_BAD_EXE_FORMAT: Line(567, u"It is not a valid Win32 application.", kOutputProgress); break;
    default: {
      std::u16string format = LoadResourceString(u"Failed to start the diff viewer. Error code : %d.", 522);
      // The cast matches the %d in the format, which expects an int and not a DWORD.
      WriteOutputMessage(text::Format(format.c_str(), static_cast<int>(error)), kOutputProgress);
    }
  }
}

// Starts the viewer of the command, or says that none is configured.
template <typename Build>
void ShowDiff(const char16_t* programKey, const char16_t* argumentsKey, Build&& build) {
  DiffSettings settings;
  // The same line also appears when the painter's settings object cannot be made, as
  // ReadDiffSettings answers false for both.
  if (!ReadDiffSettings(programKey, argumentsKey, settings)) {
    Line(524, u"Please first specify the diff viewer in the Source Control Advanced Settings of the workspace.",
         kOutputProgress);
    return;
  }
  std::u16string command = build(settings);
  // An empty command starts nothing and writes no line here.
  if (!command.empty()) ReportDiffStart(StartDiffViewer(command));
}


// Mode is 1 from ImportAndCompile1 and 2 from ImportAndCompile2, each with an empty target. The
// answer is 1 whatever the painter's compiler does, so it says nothing about the outcome of the
// import.
LONG ImportAndCompileThroughPainter(IUnknown* owner, LONG mode, const std::u16string& path,
                                    const std::u16string& target) {
  if (auto compiler = CreatePainterCompiler()) compiler->ImportAndCompile(owner, mode, path.c_str(), target.c_str());
  return 1;
}

}  // namespace

// Works on a client of its own that goes away on return, so a probe changes neither the helper's
// named client nor the stored log-on, and needs no context. Only null arguments are refused; empty
// ones go through, and LogOnOf may fill them from the URL.
LONG CHelper::ListSvnRepository(LPCWSTR user, LPCWSTR password, LPCWSTR url) {
  if (!user || !password || !url) return -1;
  std::unique_ptr<ISvnClient> client = CreateSvnClient();
  const UrlCredentials logOn = LogOnOf(user, password, url);
  return client ? client->List(logOn.user.c_str(), logOn.password.c_str(), logOn.url.c_str()) : -1;
}

LONG CHelper::SvnUrlHasWorkspace(LPCWSTR url, LPCWSTR user, LPCWSTR password) {
  if (!user || !password || !url) return -1;
  std::unique_ptr<ISvnClient> client = CreateSvnClient();
  if (!client) return -1;
  const UrlCredentials logOn = LogOnOf(user, password, url);
  LONG rc = client->List(logOn.user.c_str(), logOn.password.c_str(), logOn.url.c_str());
  // A failed listing returns its own code, and the search for a .qxw file is made only after a
  // successful one. That search gets just the URL, without user or password, and runs on the same
  // client that has listed it.
  return rc == 0 ? client->IsFileSuffixExistByUrl(logOn.url.c_str(), u".qxw", 0) : rc;
}

// Like ListSvnRepository, it asks a temporary client and leaves the stored one alone; -1 also
// stands for a client that could not be made.
LONG CHelper::TestGitConnection(LPCWSTR user, LPCWSTR password, LPCWSTR url) {
  if (!user || !password || !url) return -1;
  std::unique_ptr<IGitClient> client = CreateGitClient();
  const UrlCredentials logOn = LogOnOf(user, password, url);
  return client ? client->TestConnection(logOn.user.c_str(), logOn.password.c_str(), logOn.url.c_str()) : -1;
}

LONG CHelper::GetSvnLockInfo(IUnknown* owner, IUnknown* item, LPWSTR, BYTE* lockable, BYTE* locked) {
  return AskClientAboutItem<ISvnClient>(this, kSvnClientName, owner, item, [&](ISvnClient* client, auto& path) {
    std::u16string lockOwner, comment;
    // Local values take the client's answers, so either output pointer may be null. They start at
    // 0, which is what the caller sees if the client sets nothing. When the item has no path or
    // there is no client, this code is not reached and the caller's bytes stay untouched.
    BYTE first = 0, second = 0;
    LONG rc = client->GetLockInfo(path.c_str(), &first, &second, lockOwner, comment);
    if (lockable) *lockable = first;
    if (locked) *locked = second;
    return rc;
  });
}

// The client's answer is passed on as a number, while -1 means that it could not be asked. As -1
// is not zero, a caller must not test the result for truth alone; the same holds for the three
// gates below.
LONG CHelper::CanShowSvnDiff(IUnknown* owner, IUnknown* item) {
  return AskClientAboutItem<ISvnClient>(this, kSvnClientName, owner, item, [](ISvnClient* client, auto& path) {
    return static_cast<LONG>(client->IsCanShowDiff(path.c_str()));
  });
}

LONG CHelper::CanShowSvnLog(IUnknown* owner, IUnknown* item) {
  return AskClientAboutItem<ISvnClient>(this, kSvnClientName, owner, item, [](ISvnClient* client, auto& path) {
    return static_cast<LONG>(client->IsCanShowLog(path.c_str()));
  });
}

LONG CHelper::CanShowGitDiff(IUnknown* owner, IUnknown* item) {
  return AskClientAboutItem<IGitClient>(this, kGitClientName, owner, item, [](IGitClient* client, auto& path) {
    return static_cast<LONG>(client->IsCanShowDiff(path.c_str()));
  });
}

LONG CHelper::CanShowGitLog(IUnknown* owner, IUnknown* item) {
  return AskClientAboutItem<IGitClient>(this, kGitClientName, owner, item, [](IGitClient* client, auto& path) {
    return static_cast<LONG>(client->IsCanShowLog(path.c_str()));
  });
}

// A successful delete answers 1, unlike the log-on methods, where 0 is success. A null path is
// refused before any output line is written.
LONG CHelper::SvnDelete(LPCWSTR path) {
  if (!path) return -1;
  auto client = GetObjectAs<ISvnClient>(kSvnClientName);
  return DeleteThroughClient(kSvnDelete, path, client != nullptr, [&](LONG& lastResult) {
    LONG rc = client->Delete(path, 0, 0);
    // Read straight after the delete, while the client's last result still belongs to it.
    lastResult = client->GetLastResult();
    return rc;
  });
}

LONG CHelper::GitDelete(LPCWSTR path) {
  if (!path) return -1;
  auto client = GetObjectAs<IGitClient>(kGitClientName);
  // A null client may be captured here, as DeleteThroughClient does not run the callback when told
  // that there is none.
  return DeleteThroughClient(kGitDelete, path, client != nullptr, [&](LONG& lastResult) {
    LONG rc = client->Remove(path, nullptr, nullptr);
    lastResult = client->GetLastResult();
    return rc;
  });
}

// The callback runs only when the viewer's settings could be read, so the client is not asked for
// a base file that nothing would show.
void CHelper::ShowSvnDiff(LPCWSTR path, LONG mode) {
  if (!path) return;
  ShowDiff(u"SvnDiffProgram", u"SvnDiffProgramArguments", [&](const DiffSettings& settings) {
    auto client = GetObjectAs<ISvnClient>(kSvnClientName);
    std::u16string base;
    // Emptied on failure, so that nothing a failed call left in it can reach the command line.
    if (client && client->GetBaseFilePath(path, 1, &base) != 0) base.clear();
    // The revision is asked for only when there is a base file; otherwise it is 0, and the command
    // is still built, with an empty base.
    LONG revision = client && !base.empty() ? client->GetBaseRevision(path, 1) : 0;
    return BuildSvnDiffCommand(settings, path, base, revision, mode);
  });
}

// Follows ShowSvnDiff, but the base comes from a temporary file of the client and no revision goes
// into the command.
void CHelper::ShowGitDiff(LPCWSTR path, LONG mode) {
  if (!path) return;
  ShowDiff(u"GitDiffProgram", u"GitDiffProgramArguments", [&](const DiffSettings& settings) {
    auto client = GetObjectAs<IGitClient>(kGitClientName);
    std::u16string base;
    if (client && client->GetBaseTempFilePath(path, base) != 0) base.clear();
    return BuildGitDiffCommand(settings, path, base, mode);
  });
}

LONG CHelper::GetGitMergeMessageLength(LONG* length) {
  auto client = GetObjectAs<IGitClient>(kGitClientName);
  if (!client) return 0;
  std::u16string message;
  LONG answer = client->IsNeedMergeCommit(&message);
  // Counts UTF-16 units without a terminator, and is set even when the answer is 0. Without a
  // client the method has returned already and the caller's length is unchanged.
  if (length) *length = static_cast<LONG>(message.size());
  return answer;
}

// Asks the client afresh and does not reuse the text of GetGitMergeMessageLength. The buffer is
// written only when the answer is not zero; with a null buffer the answer still comes back.
LONG CHelper::GetGitMergeMessage(LPWSTR buffer) {
  auto client = GetObjectAs<IGitClient>(kGitClientName);
  if (!client) return 0;
  std::u16string message;
  LONG answer = client->IsNeedMergeCommit(&message);
  if (answer && buffer) message.copy(buffer, message.size());
  return answer;
}

// Says 0 both for an item outside the workspace and for one whose path cannot be found, so there
// is no separate error value. With a workspace file in C:\work, an item in C:\work2 is outside,
// although its path begins with the same text.
LONG CHelper::IsItemInWorkspace(IUnknown* owner, IUnknown* item) {
  if (!owner || !item) return 0;
  std::u16string workspacePath, itemPath;
  QueryIdeItem(owner, workspacePath);
  if (!GetItemPath(owner, item, itemPath)) return 0;
  // A path inside the workspace folder, not merely one that contains its text.
  return IsPathInFolder(itemPath, GetParentPath(workspacePath)) ? 1 : 0;
}

LONG CHelper::ReopenWorkspace(bool withPath, IUnknown* ideObject) {
  ScopedLibrary system(SystemLibraryName());
  auto setAutoClear = QX_EXPORT(system.Get(), QX_SourceControl_SetAutoClearOutput);
  auto open = QX_EXPORT(system.Get(), QX_OpenWorkspace_SrcCtrl);
  auto close = QX_EXPORT(system.Get(), QX_CloseWorkspace_SrcCtrl);
  // All three exports are needed before anything is touched; otherwise a workspace could be closed
  // with no means to open it again.
  if (!setAutoClear || !open || !close) return 0;
  // The output pane keeps what the operation wrote while the workspace goes and comes back.
  LONG previous = setAutoClear(0);
  std::u16string path;
  // The path is asked for while the workspace is still open; without withPath the open call gets
  // an empty string.
  if (withPath) QueryIdeItem(ideObject, path);
  LONG result = 0;
  IdeContextRef context = QueryIdeItemInterface(ideObject);
  // The order of the tests matters: opening is tried only after a successful close, and the result
  // is 1 only when both succeed.
  if (context && close(context.Get()) && open(context.Get(), path.c_str())) result = 1;
  if (previous == E_FAIL) setAutoClear(1);
  return result;
}

void ReportReopenFailure() {
  WriteOutputMessage(LoadResourceString(u"Failed to reopen workspace.", 131), kOutputProgress);
}

LONG CHelper::ImportAndCompile1(IUnknown* owner, std::u16string sourcePath) {
  return ImportAndCompileThroughPainter(owner, 1, sourcePath, u"");
}

LONG CHelper::ImportAndCompile2(IUnknown* owner, std::u16string sourcePath) {
  return ImportAndCompileThroughPainter(owner, 2, sourcePath, u"");
}

LONG CHelper::ImportIntoLibrary(IUnknown* owner, IUnknown* target, std::u16string sourcePath) {
  // The arguments go on in reverse order, and unlike the two methods above this one returns the
  // callee's own result.
  return ImportLibrarySources(sourcePath, target, owner);
}

}  // namespace SourceControlNS
