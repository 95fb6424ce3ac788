// task_common.cpp - what several tasks share.
#include "ISourceControl/Workflow/task_common.h"

#include <module_export.h>
#include <new>
#include <vector>

#include "bridges/com_ref.h"
#include "bridges/ide_queries.h"
#include "bridges/library_binding.h"
#include "bridges/painter_bridge.h"
#include "compiler.h"
#include "clients/client_interfaces.h"
#include "helper.h"
#include "ide_objects.h"
#include "output/error_texts.h"
#include "paths/object_sources.h"
#include "paths/paths.h"
#include "settings/reg_info.h"
#include "source_control_context.h"
#include "state.h"

#include <qxsys190/context.h>

namespace SourceControlNS {
namespace {

// These helpers let the tasks report a failure, fetch a connected client, get past a refused
// Subversion log-on and import sources back into libraries; the base-class parts of the selection
// and file-dialog tasks follow. Client, settings and busy state are reached through the CHelper
// and CState singletons. BeginRun takes over the selection's reference and sets the engine busy,
// EndRun clears only the busy state, and Reset gives the reference back. In a dialog task,
// HandOver publishes the file tree through m_taskData, and CheckedPaths later reads the user's
// ticks from that same tree.
constexpr ResourceText kGitErrorCode{118, u"Git client error code: "};
constexpr ResourceText kSvnErrorCode{119, u"SVN client error code: "};
constexpr ResourceText kCloseOpenPainters{124, u"Please close all the open painters."};
constexpr ResourceText kSourceControlCaption{162, u"Source Control"};
constexpr size_t kMaxPath = 260;
// The Subversion error of a server that refused the log-on.
constexpr LONG kSvnLogOnRefused = 170001;


// Carries no data: its presence in the helper under kTaskFailureMarkName is the whole message.
class CTaskFailureMark final : public INamedObject {};

}  // namespace

void MarkTaskFailure() {
  CHelper* helper = CHelper::GetInstance();
  // Several failures in one run share one mark, as none is created while the name is taken.
  if (helper && !helper->GetObject(kTaskFailureMarkName))
    helper->SetObject(kTaskFailureMarkName, new (std::nothrow) CTaskFailureMark());
}

void WriteTaskFailure(const ResourceText& text, const std::u16string& rest) {
  MarkTaskFailure();
  WriteTaskLine(text, rest);
}

HWND IdeWindowOf(IUnknown* host) {
  if (!QueryIdeItemInterface(host)) return nullptr;
  ScopedLibrary system(SystemLibraryName());
  auto get = QX_EXPORT(system.Get(), SysGetContext);
  IdeContext* context = get ? get() : nullptr;
  if (!context) return nullptr;
  return context->dialogParent ? context->dialogParent : context->frameWindow;
}

void WriteGitErrorLine(IGitClient& client) { WriteGitErrorLine(client.GetLastResult()); }

void WriteGitErrorLine(LONG code) {
  MarkTaskFailure();
  WriteTaskLine(kGitErrorCode, GetErrorText(kGitError, code));
}

void WriteSvnErrorLine(ISvnClient& client) {
  MarkTaskFailure();
  WriteTaskLine(kSvnErrorCode, GetErrorText(kSvnError, client.GetLastResult()));
}

namespace {

template <typename Client>
std::shared_ptr<Client> ConnectedClient(const char16_t* name, const char16_t* system) {
  CHelper* helper = CHelper::GetInstance();
  auto client = helper ? helper->GetObjectAs<Client>(name) : nullptr;
  // A missing helper and a missing client end in the same line and the same null, so callers need
  // to test only the pointer.
  if (!client) {
    MarkTaskFailure();
    WriteOutputMessage(std::u16string(u"The workspace is not connected to ") + system + u".", kOutputProgress);
  }
  return client;
}

}  // namespace

std::shared_ptr<IGitClient> ConnectedGitClient() { return ConnectedClient<IGitClient>(kGitClientName, u"Git"); }
std::shared_ptr<ISvnClient> ConnectedSvnClient() {
  return ConnectedClient<ISvnClient>(kSvnClientName, u"Subversion");
}

bool EnsureSvnLogOn(IUnknown* host, ISvnClient& client) {
  CState* state = CState::GetInstance();
  // Without a state object the URL is empty and the function returns just below, which is why the
  // loop can use state unchecked.
  const std::u16string url = state ? state->GetText(u"ServerURL") : std::u16string();
  // A repository reached through the file system asks no one for a password.
  if (url.empty() || StartsWithNoCase(url, u"file:")) return true;
  const std::u16string workspaceFile = HostWorkspaceFile(host);
  for (;;) {
    const std::u16string user = state->GetText(u"Name"), password = state->GetText(u"Password");
    // GetLastResult is asked only after List failed. For example, a first List that fails with
    // 170001 opens the dialog, and once that is confirmed the next round's List returns 0 and ends
    // the loop with true. A failure with another code returns true at once, without a dialog.
    if (client.List(user.c_str(), password.c_str(), url.c_str()) == 0 || client.GetLastResult() != kSvnLogOnRefused)
      return true;
    if (AskSvnLogin(workspaceFile, host) != kConfirmed) return false;
    // The dialog names the repository it logged on to; the workspace stays on its own URL below it.
    state->SetText(u"ServerURL", url);
    const std::u16string localPath = state->GetText(u"LocalPath");
    // Name and password are read from the state again, because the locals above still hold the
    // log-on that was refused.
    client.SetServerInfo(localPath.c_str(), url.c_str(), state->GetText(u"Name").c_str(),
                         state->GetText(u"Password").c_str());
    if (auto info = CHelper::GetInstance()->GetObjectAs<ISourceControlRegInfo>(kRegInfoName))
      info->Save(workspaceFile);
  }
}

// The client keeps a plain pointer to the task as callback context, so both client and task must
// outlive the scope.
SvnStopScope::SvnStopScope(ISvnClient& client, CSourceControlAsyncTask& task) : m_client(client) {
  m_client.SetStopCallback(&CSourceControlAsyncTask::AnswerStop, &task);
}

// Clears the callback instead of restoring an earlier one, so two scopes on the same client must
// not be nested.
SvnStopScope::~SvnStopScope() { m_client.SetStopCallback(nullptr, nullptr); }

LONG TaskFileStatus(const std::u16string& path) {
  CState* state = CState::GetInstance();
  return state ? state->GetFileStatus(path.substr(0, kMaxPath - 1).c_str()) : 0;
}

bool StopForOpenPainters(IUnknown* host, const ResourceText* message) {
  std::vector<std::u16string> painters;
  ListOpenPainterPaths(painters, host);
  if (painters.empty()) return false;
  const std::u16string text = TaskText(message ? *message : kCloseOpenPainters);
  WriteOutputMessage(text, kOutputProgress);
  MessageBoxW(IdeWindowOf(host), text.c_str(), TaskText(kSourceControlCaption).c_str(), MB_OK | MB_ICONEXCLAMATION);
  return true;
}

std::u16string HostWorkspaceFile(IUnknown* host) {
  std::u16string path;
  // Cleared on failure, so that nothing QueryIdeItem may have left in path passes for a workspace
  // file.
  if (!host || !QueryIdeItem(host, path)) path.clear();
  return path;
}

void ReportSvnNotification(const char16_t* path, uint32_t action, int32_t kind, bool skipLibraries) {
  if (!path) return;
  if (skipLibraries && IsLibraryFile(path)) return;
  ReportClientMessage(action, path, kind);
}

// The cast is unchecked: the context must be a vector of std::u16string. Null paths are skipped
// because a string cannot be built from null.
void AppendStatusPath(LPCWSTR path, void* paths) {
  if (path) static_cast<std::vector<std::u16string>*>(paths)->push_back(path);
}

bool ImportSourceIntoItsLibrary(IUnknown* host, IUnknown* selection, const std::u16string& source) {
  std::u16string folder = source;
  if (!ResolveFolderPath(folder)) return false;
  const std::u16string library = GetLibraryOfSourceFile(folder);
  if (library.empty()) return false;
  std::unique_ptr<CCompiler> compiler(CCompiler::Create());
  // ImportFile answers 0 for success, the reverse of the 1 that PutRevertedSourcesBack returns.
  return compiler && ImportFile(host, source, *compiler, selection, library) == 0;
}

void CSelectionTask::Reset() {
  if (m_selection) m_selection->Release();
  // Nulled so that a second Reset or Close does not release the same reference again.
  m_selection = nullptr;
}

void CSelectionTask::BeginRun(IUnknown* selection, IUnknown* host, const ResourceText* title) {
  // Must come before the new selection is stored, or it would release the reference just passed
  // in. The call is virtual and clears the derived task's state too, so a task sets its own run
  // fields after BeginRun.
  Reset();
  CHelper::GetInstance()->SetBusy(1);
  m_selection = selection;
  m_host = host;
  if (title) WriteTaskLine(*title, kOutputStart);
}

void CSelectionTask::EndRun(const ResourceText& completion) {
  WriteTaskLine(completion, kOutputEnd);
  CHelper::GetInstance()->SetBusy(0);
}

std::u16string CSelectionTask::WorkspaceFolder() const {
  if (!m_selection || !m_host) return {};
  std::u16string folder = HostWorkspaceFile(m_host);
  if (!folder.empty()) ResolveFolderPath(folder);
  return folder;
}

// The cases are tried in order and the first match decides. With a workspace selected and
// reopening true, the result is 1 without compiling; with a target selected, reopening is not
// looked at and the target is compiled.
LONG CSelectionTask::PutRevertedSourcesBack(bool reopening, bool bare, const std::vector<std::u16string>& paths,
                                            const std::vector<std::u16string>& sourceFolders) {
  CHelper* helper = CHelper::GetInstance();
  std::u16string item;
  if (ContainsWorkspaceItem(Items())) {
    if (reopening || !CollectItemPaths(m_host, Items(), item)) return 1;  // the reopen imports it
    return helper->ImportAndCompile1(m_host, item) ? 1 : 0;
  }
  if (ContainsTargetItem(Items())) {
    if (!CollectItemPaths(m_host, Items(), item)) return 1;
    return helper->ImportAndCompile2(m_host, item) ? 1 : 0;
  }
  if (bare && !paths.empty() && IsObjectSourceFile(paths.front())) {
    // A picked source settles the result here: when its import fails, the source folders are not
    // tried instead.
    if (ImportSourceIntoItsLibrary(m_host, m_selection, paths.front())) return 1;
    WriteOutputMessage(u"Import file failed.", kOutputProgress);
    return 0;
  }
  if (sourceFolders.empty()) return 1;
  std::u16string folder = sourceFolders.front();
  if (!ResolveFolderPath(folder) || !IsLibrarySourceFolder(folder)) return 1;
  return helper->ImportIntoLibrary(m_host, m_selection, folder) ? 1 : 0;
}

// One failed import does not stop the rest. Given a path that no longer exists, a source whose
// import fails and one that imports, the first is skipped, the third is still imported and the
// result is false.
bool CSelectionTask::ImportResolvedSources(const std::vector<std::u16string>& resolved) {
  bool imported = true;
  for (const auto& path : resolved) {
    std::u16string folder = path;
    // The order of the tests matters: ResolveFolderPath reduces folder in place before
    // GetLibraryOfSourceFile reads it.
    if (!IsExistingFile(path) || !IsObjectSourceFile(path) || !ResolveFolderPath(folder) ||
        GetLibraryOfSourceFile(folder).empty())
      continue;
    if (!ImportSourceIntoItsLibrary(m_host, m_selection, path)) {
      MarkTaskFailure();
      imported = false;
    }
  }
  return imported;
}

CFileDialogTask::~CFileDialogTask() { FreeFileStatusTree(m_fileTree); }

void CFileDialogTask::Reset() {
  // The published pointer is withdrawn before the tree is freed, since m_taskData does not own the
  // list and would otherwise hand out freed memory.
  m_taskData.Reset();
  FreeFileStatusTree(m_fileTree);
  m_fileTree = nullptr;
  CSelectionTask::Reset();
}

void CFileDialogTask::HandOver(const std::u16string& folder, const std::vector<std::u16string>& paths) {
  FileStatusNode* root = nullptr;
  CollectFilesWithStatus(&root, folder, paths);
  HandOver(root);
}

void CFileDialogTask::HandOver(const std::u16string& folder, const std::vector<FileStatusEntry>& entries) {
  FileStatusNode* root = nullptr;
  CollectFilesWithKnownStatus(&root, folder, entries);
  HandOver(root);
}

// Takes ownership of the tree and overwrites m_fileTree without freeing it, so a Reset must lie
// between two calls; BeginRun sees to that. The list is set before the flag, or a polling dialog
// could see ready and still read a null list.
void CFileDialogTask::HandOver(FileStatusNode* tree) {
  m_fileTree = tree;
  m_taskData.SetList(m_fileTree);
  m_taskData.SetReady(1);
}

// Call it after the dialog is done and before Reset, which frees the tree that holds the ticks.
std::vector<std::u16string> CFileDialogTask::CheckedPaths() const {
  std::vector<std::u16string> paths;
  CollectCheckedPaths(paths, static_cast<const FileStatusNode*>(m_fileTree));
  return paths;
}

// If the step failed before HandOver, the dialog finds the flag set and a null list.
void CFileDialogTask::OnRunFailed(LONG step) {
  // A dialog waiting for the file list would wait for ever.
  if (step == CollectStep()) m_taskData.SetReady(1);
}

// The resource text is itself the format pattern and takes the count as an int, hence the cast
// from size_t.
void WriteFoundLine(const ResourceText& text, size_t found) {
  WriteOutputMessage(text::Format(TaskText(text).c_str(), static_cast<int>(found)), kOutputProgress);
}

}  // namespace SourceControlNS
