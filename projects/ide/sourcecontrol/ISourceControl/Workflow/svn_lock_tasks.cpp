// svn_lock_tasks.cpp - SVN Get Lock with its retry after an update, and SVN Release Lock.
#include "ISourceControl/Workflow/svn_lock_tasks.h"

#include <module_export.h>

#include "bridges/painter_bridge.h"
#include "clients/status_converters.h"
#include "clients/svn_notify_text.h"
#include "compiler.h"
#include "helper.h"
#include "output/error_texts.h"
#include "paths/object_sources.h"
#include "paths/paths.h"
#include "source_control_context.h"

namespace SourceControlNS {
namespace {

// Runs the two Subversion lock commands as tasks: a worker collects the files that can be locked
// or released, a dialog lets the user tick some, and a further worker step does the work on them.
// The collect worker hands its list to the dialog, and the ticked paths come back through the
// shared chosen list, which is read once that worker has ended. Files go to the client in one
// batch, whereas libraries are switched through their file attributes. Get Lock also gathers
// out-of-date files in its notify callback and can update them, import them and lock again, as
// often as the user agrees. Steps that touch the painter's libraries stay on the thread that
// called Execute.
constexpr ResourceText kSvnErrorCode{119, u"SVN client error code: "};
constexpr ResourceText kPaintersOpen{172, u"Update cannot be completed because either the edit source window or "
                                          u"object painter window is open. Please close the window and try again."};
constexpr ResourceText kUserCancelled{381, u"User has cancelled the operation."};
constexpr ResourceText kLockTitle{491, u"SVN Get Lock"};
constexpr ResourceText kLockCompleted{492, u"SVN Get Lock completed."};
constexpr ResourceText kLockFailed{493, u"SVN Get Lock failed."};
constexpr ResourceText kLockedBy{494, u"Locked by %s."};
constexpr ResourceText kRetrying{495, u"Notice: Updating and retrying the lock..."};
constexpr ResourceText kRetryUpdate{496, u"Update \nUpdate the selected files to the latest version and then lock."
                                         u"Note that the update won't apply to any file that you did not select."};
constexpr ResourceText kRetryCancel{497, u"Cancel"};
constexpr ResourceText kRetryInstruction{498, u"Locking failed"};
constexpr ResourceText kRetryContent{499, u"Locking failed because a newer version exists!\n Do you want to Update "
                                          u"and try again?"};
constexpr ResourceText kReleaseTitle{510, u"SVN Release Lock"};
constexpr ResourceText kReleaseCompleted{511, u"SVN Release Lock completed."};
constexpr ResourceText kReleaseFailed{512, u"SVN Release Lock failed."};
constexpr ResourceText kReleaseSucceeded{513, u"SVN Release Lock succeeded."};
constexpr DWORD kCollectCancelWait = 2000;
// Subversion's error numbers that the lock report tells apart.
constexpr int32_t kPathAlreadyLocked = 160035;
constexpr int32_t kLockOwnerMismatch = 160039;
constexpr int32_t kOutOfDate = 160042;
constexpr int32_t kWorkingCopyLocked = 155010;
constexpr uint32_t kUpdateDeleted = 8;
constexpr int kUpdateButton = 1;
// A result of Update that means neither failure nor change; the retry accepts it just like 0.
constexpr LONG kNothingNew = 15;

bool IsReadOnly(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing file would pass
  // as read-only.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

bool IsMarked(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_TEMPORARY);
}

// The client's failure: its last error's text, or for a locked working copy the client's own message.
void WriteLockErrorLine(ISvnClient& client) {
  if (client.GetLastResult() == kWorkingCopyLocked) {
    std::u16string message;
    client.GetLastErrorStr(message);
    WriteTaskLine(kSvnErrorCode, message);
    return;
  }
  WriteSvnErrorLine(client);
}

// The folder whose sources go back into the library of the item: a library's source folder, or the folder of
// an object source; empty for anything else.
std::u16string SourceFolderOfItem(const std::u16string& item) {
  if (IsLibraryFile(item)) return GetSourceFolderOrDefault(item);
  // ResolveFolderPath rewrites its argument, so it works on a copy and the item itself stays
  // intact for the test before it.
  std::u16string folder = item;
  if (IsObjectSourceFile(item) && ResolveFolderPath(folder)) return folder;
  return {};
}

}  // namespace

// ---- Shared ----

void CSvnLockTaskBase::Reset() {
  CFileDialogTask::Reset();
  m_chosen.clear();
  m_svnClient.reset();
}

void CSvnLockTaskBase::Collect() {
  std::vector<std::u16string> items, offered;
  LONG count = 0;
  CollectItemsForCommand(m_host, Items(), items, count);
  // A stop request ends the queries but not the hand-over: the remaining paths are passed over and
  // the dialog still gets what was found so far.
  for (const auto& path : items)
    if (!IsStopRequested() && Offers(path)) offered.push_back(path);
  // The dialog gets its list even when nothing is offered: an empty tree, never a wait without end.
  HandOver(WorkspaceFolder(), offered);
}

void CSvnLockTaskBase::TakeChosen() {
  m_chosen.clear();
  for (auto& path : CheckedPaths())
    if (!IsExistingFolder(path)) m_chosen.push_back(std::move(path));
}

LONG CSvnLockTaskBase::QueryLock(const std::u16string& path, BYTE& lockable, BYTE& lockedHere) {
  std::u16string owner, comment;
  // Both flags start at 0, so a flag the client does not write reads as "no". Callers still test
  // the result before they trust a flag.
  lockable = lockedHere = 0;
  return m_svnClient->GetLockInfo(path.substr(0, MAX_PATH - 1).c_str(), &lockable, &lockedHere, owner, comment);
}

bool CSvnLockTaskBase::NeedsLock(const std::u16string& path) {
  BYTE needsLock = 0;
  // Two things must hold: the query succeeded (0) and the flag is set. A failed query therefore
  // counts as "needs no lock", and the library is not offered.
  return m_svnClient->HasPropOfNeedsLock(path.c_str(), &needsLock) == 0 && needsLock;
}

// ---- Get lock ----

CSvnGetLockTask::~CSvnGetLockTask() {
  // The worker uses this object's members and its virtual Run, so it has to end before they go.
  // That is why each final class does this in its own destructor: in the base's, the derived part
  // would already be destroyed.
  Cancel(INFINITE);
  Reset();
}

// Drives the whole command from the calling thread. Each Start runs one step of Run on a worker;
// with true it returns after the step is done, so the members that step wrote can be read on the
// next line.
void CSvnGetLockTask::Execute(IUnknown* selection, IUnknown* host) {
  BeginRun(selection, host, &kLockTitle);
  m_retry.clear();
  m_svnClient = ConnectedSvnClient();
  if (!m_svnClient) return EndRun(kLockCompleted);
  if (!EnsureSvnLogOn(host, *m_svnClient)) {
    WriteTaskLine(kUserCancelled);
    return EndRun(kLockCompleted);
  }
  // Started without waiting, so that the dialog can open while the worker is still querying the
  // files.
  if (!Start(kCollectStep, false)) return;
  m_chosen.clear();
  m_comment.clear();
  if (ConfirmSvnGetLock(m_comment, host, &m_taskData) != kConfirmed) {
    WriteTaskLine(kUserCancelled);
    EndRun(kLockCompleted);
    // Unlike the destructor, this passes a limited wait, so a slow query cannot hold up the return
    // from a cancelled dialog without end.
    Cancel(kCollectCancelWait);
    return;
  }
  // The collect worker has handed over its list; it is read once that worker has ended.
  if (!FinishWorker()) return EndRun(kLockCompleted);
  TakeChosen();
  Start(kLockStep, true);
  // Lock fills m_retry through its callback with the files that were out of date. Each round may
  // find new ones, so the question can come up again; an empty list ends the loop.
  while (!m_retry.empty()) {
    if (!AskRetry() || StopForOpenPainters(host, &kPaintersOpen)) break;
    // The order matters: the update must have run, then every file must have updated, and only
    // then are the sources imported. If one of these fails, the lock is not tried again.
    if (!Start(kUpdateStep, true) || !m_retryUpdated || !ImportUpdatedSources()) break;
    BringLibrariesInLine();
    // Only the out-of-date files are locked again; those locked in the first round are left alone.
    m_chosen = std::move(m_retry);
    // Lock clears this list too, but if the next Start fails Lock does not run, and the loop has
    // to see an empty list to end.
    m_retry.clear();
    Start(kLockStep, true);
  }
  EndRun(kLockCompleted);
  Close();
}

void CSvnGetLockTask::Run(LONG step) {
  if (step == kCollectStep) Collect();
  if (step == kLockStep) Lock();
  if (step == kUpdateStep) UpdateForRetry();
}

bool CSvnGetLockTask::Offers(const std::u16string& path) {
  // A library is "locked" by making it writable: only a read-only one that needs a lock is offered.
  if (IsLibraryFile(path)) return NeedsLock(path) && IsReadOnly(path);
  BYTE lockable = 0, lockedHere = 0;
  // A failed query hides the file from the dialog instead of reporting an error.
  return QueryLock(path, lockable, lockedHere) == 0 && lockable;
}

// Runs on the worker. Libraries are handled one by one through their attributes, and what remains
// in m_chosen goes to the client in a single call.
void CSvnGetLockTask::Lock() {
  std::vector<std::u16string> files;
  for (const auto& path : m_chosen) {
    if (!IsLibraryFile(path)) {
      files.push_back(path);
      continue;
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) continue;
    // The XOR toggles the read-only bit, which relies on Offers having let through only read-only
    // libraries. For example, 0x21 (archive, read-only) becomes 0x20, and the second call makes it
    // 0x120 by adding the temporary bit. That bit is the mark the release task looks for later.
    SetFileAttributesW(path.c_str(), attributes ^ FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(path.c_str(), (attributes ^ FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_TEMPORARY);
  }
  m_chosen = std::move(files);
  m_retry.clear();
  // With only libraries chosen the list is empty by now and the client is not called at all.
  if (!m_chosen.empty() &&
      m_svnClient->Lock(m_chosen, m_comment.c_str(), m_lockFlag, reinterpret_cast<void*>(&OnLockNotify), this) != 0) {
    WriteLockErrorLine(*m_svnClient);
    WriteTaskFailure(kLockFailed);
  }
  // Refreshed after a failure as well, since library attributes may have changed before the client
  // call failed.
  CHelper::GetInstance()->NotifyTreeview();
}

// Called by the client during Lock, on the worker, with the task as context. An out-of-date file
// is both queued and reported: 160042 goes into m_retry and then falls through to the last branch,
// which writes its error text.
void CSvnGetLockTask::OnLockNotify(const char16_t* path, uint32_t action, int32_t kind, const char16_t* lockOwner,
                                   int32_t error, const char16_t* message, void* context) {
  auto* task = static_cast<CSvnGetLockTask*>(context);
  const std::u16string file = path ? path : u"";
  if (error == kOutOfDate && task) task->m_retry.push_back(file);
  ReportSvnNotification(path, action, kind, false);
  if (error == 0) {
    WriteOutputMessage(text::Format(TaskText(kLockedBy).c_str(), lockOwner ? lockOwner : u""), kOutputProgress);
  } else if (error == kPathAlreadyLocked) {
    WriteOutputMessage(message ? message : u"", kOutputProgress);
  } else if (error == kLockOwnerMismatch) {
    // This error's text is used as a format that takes the file name, so it cannot be written as
    // it is like the others.
    WriteOutputMessage(text::Format(GetErrorText(kSvnError, error).c_str(), GetFileNamePart(file).c_str()),
                       kOutputProgress);
  } else {
    WriteOutputMessage(GetErrorText(kSvnError, error), kOutputProgress);
  }
}

bool CSvnGetLockTask::AskRetry() {
  // The function is looked up at run time because only newer versions of the common controls
  // export it. If the library or the export is missing, the answer is "no" and the lock is not
  // retried.
  HMODULE comctl = LoadLibraryW(u"comctl32.dll");
  if (!comctl) return false;
  auto show = QX_EXPORT(comctl, TaskDialogIndirect);
  int pressed = 0;
  if (show) {
    // The config holds bare pointers into these strings, so they must live until the dialog has
    // returned.
    const std::u16string title = TaskText(kLockTitle), instruction = TaskText(kRetryInstruction),
                         content = TaskText(kRetryContent), update = TaskText(kRetryUpdate),
                         cancel = TaskText(kRetryCancel);
    // The id 2 is the system's IDCANCEL, so this link, the common Cancel button and Escape give
    // the same answer.
    const TASKDIALOG_BUTTON buttons[] = {{kUpdateButton, update.c_str()}, {2, cancel.c_str()}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = IdeWindowOf(m_host);
    // With command links, the text before the first line break is the link's heading and the rest
    // its note; the Update text is written for that.
    config.dwFlags = TDF_USE_COMMAND_LINKS;
    config.dwCommonButtons = TDCBF_CANCEL_BUTTON;
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = TD_WARNING_ICON;
    config.pszMainInstruction = instruction.c_str();
    config.pszContent = content.c_str();
    config.cButtons = 2;
    config.pButtons = buttons;
    if (FAILED(show(&config, &pressed, nullptr, nullptr))) pressed = 0;
  }
  FreeLibrary(comctl);
  return pressed == kUpdateButton;
}

void CSvnGetLockTask::OnUpdateNotify(const char16_t* path, uint32_t action, int32_t kind, const char16_t*, int32_t,
                                     const char16_t*, void* context) {
  if (!path || IsLibraryFile(path)) return;
  // The flag is read by BringLibrariesInLine after the worker has ended, where a deletion calls
  // for importing the whole source folder.
  if (action == kUpdateDeleted && context) static_cast<CSvnGetLockTask*>(context)->m_deletedFile = 1;
  ReportSvnNotification(path, action, kind, false);
}

void CSvnGetLockTask::UpdateForRetry() {
  WriteTaskLine(kRetrying);
  m_deletedFile = 0;
  // Set to 1 only at the very end, so that the early return below leaves it 0 and Execute gives up
  // the retry.
  m_retryUpdated = 0;
  // For a workspace or target, BringLibrariesInLine imports everything at once, so single files
  // are noted only for other selections.
  const bool perFile = !ContainsWorkspaceItem(Items()) && !ContainsTargetItem(Items());
  m_retryImports.clear();
  for (const auto& path : m_retry) {
    const LONG updated = m_svnClient->Update(path.c_str(), reinterpret_cast<void*>(&OnUpdateNotify), this);
    if (updated != 0 && updated != kNothingNew) return;
    std::u16string folder = path;
    if (perFile && ResolveFolderPath(folder) && IsObjectSourceFile(path)) m_retryImports.push_back(path);
  }
  m_retryUpdated = 1;
}

bool CSvnGetLockTask::ImportUpdatedSources() {
  // The first failed import ends the loop, and Execute then leaves the files unlocked.
  for (const auto& path : m_retryImports)
    if (!ImportSourceIntoItsLibrary(m_host, m_selection, path)) return false;
  return true;
}

// Chooses by the widest item selected: the workspace, else the target, else the item's source
// folder, and that last one only if the update deleted a file.
void CSvnGetLockTask::BringLibrariesInLine() {
  CHelper* helper = CHelper::GetInstance();
  std::u16string item;
  if (ContainsWorkspaceItem(Items())) {
    helper->ImportAndCompile1(m_host, HostWorkspaceFile(m_host));
  } else if (ContainsTargetItem(Items())) {
    if (CollectItemPaths(m_host, Items(), item)) helper->ImportAndCompile2(m_host, item);
  } else if (m_deletedFile && CollectItemPaths(m_host, Items(), item)) {
    const std::u16string folder = SourceFolderOfItem(item);
    if (!folder.empty()) helper->ImportIntoLibrary(m_host, m_selection, folder);
  }
}

// ---- Release lock ----

CSvnReleaseLockTask::~CSvnReleaseLockTask() {
  Cancel(INFINITE);
  Reset();
}

void CSvnReleaseLockTask::Execute(IUnknown* selection, IUnknown* host) {
  BeginRun(selection, host, &kReleaseTitle);
  m_svnClient = ConnectedSvnClient();
  if (!m_svnClient) return EndRun(kReleaseCompleted);
  if (!EnsureSvnLogOn(host, *m_svnClient)) {
    WriteTaskLine(kUserCancelled);
    return EndRun(kReleaseCompleted);
  }
  if (!Start(kCollectStep, false)) return;
  m_chosen.clear();
  if (ConfirmSvnReleaseLock(host, &m_taskData) != kConfirmed) {
    WriteTaskLine(kUserCancelled);
    EndRun(kReleaseCompleted);
    Cancel(kCollectCancelWait);
    return;
  }
  if (!FinishWorker()) return EndRun(kReleaseCompleted);
  TakeChosen();
  // Not waited for: Release ends the run itself from the worker. Only if the step cannot start
  // does the run have to be ended here.
  if (!Start(kUnlockStep, false)) EndRun(kReleaseCompleted);
}

void CSvnReleaseLockTask::Run(LONG step) {
  if (step == kCollectStep) Collect();
  if (step == kUnlockStep) Release();
}

bool CSvnReleaseLockTask::Offers(const std::u16string& path) {
  BYTE lockable = 0, lockedHere = 0;
  if (QueryLock(path, lockable, lockedHere) == 0 && lockedHere) return true;
  // A library without a server lock counts as held only if it is writable and marked: 0x120 is
  // offered, while 0x20 (no mark) and 0x21 (read-only) are not.
  return IsLibraryFile(path) && NeedsLock(path) && !IsReadOnly(path) && IsMarked(path);
}

void CSvnReleaseLockTask::OnUnlockNotify(const char16_t* path, uint32_t action, int32_t kind, const char16_t*,
                                         int32_t error, const char16_t*, void*) {
  ReportSvnNotification(path, action, kind, false);
  // Errors add no line here; Unlock reports them from the client's result.
  if (error == 0) WriteTaskLine(kReleaseSucceeded);
}

void CSvnReleaseLockTask::Unlock(const std::vector<std::u16string>& paths) {
  if (m_svnClient->UnLock(paths, m_unlockFlag, reinterpret_cast<void*>(&OnUnlockNotify), this) != 0) {
    WriteSvnErrorLine(*m_svnClient);
    WriteTaskFailure(kReleaseFailed);
  }
}

// Tries each library in two ways, first as a lock on the server and then as a marked file.
// Whatever fits neither joins the ordinary files for the final client call.
void CSvnReleaseLockTask::Release() {
  std::vector<std::u16string> files;
  for (const auto& path : m_chosen) {
    if (!IsLibraryFile(path)) {
      files.push_back(path);
      continue;
    }
    BYTE lockable = 0, lockedHere = 0;
    if (QueryLock(path, lockable, lockedHere) == 0 && lockedHere) {
      Unlock({path});
      continue;
    }
    if (NeedsLock(path) && IsMarked(path)) {
      // The reverse of the switch in Lock: 0x120 becomes 0x121, then 0x21. Read-only comes back
      // before the mark goes, so a failure between the two leaves the mark in place. If either
      // call fails, the library goes on to the client with the files.
      const DWORD attributes = GetFileAttributesW(path.c_str()) | FILE_ATTRIBUTE_READONLY;
      if (SetFileAttributesW(path.c_str(), attributes) &&
          SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_TEMPORARY}))
        continue;
    }
    files.push_back(path);
  }
  if (!files.empty()) Unlock(files);
  CHelper::GetInstance()->NotifyTreeview();
  EndRun(kReleaseCompleted);
  Close();
}

}  // namespace SourceControlNS
