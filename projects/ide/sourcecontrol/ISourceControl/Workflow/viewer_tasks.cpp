// viewer_tasks.cpp - Git and SVN Show Log, Git and SVN Diff.
#include "ISourceControl/Workflow/viewer_tasks.h"

#include "bridges/diff_viewer.h"
#include "bridges/ide_queries.h"
#include "bridges/painter_bridge.h"
#include "helper.h"
#include "paths/object_sources.h"
#include "paths/paths.h"
#include "source_control_context.h"

namespace SourceControlNS {
namespace {

// Runs the log and diff viewers for the selected item, each run in two steps: the first finds the
// item's path, the second starts the outside program on it. Execute starts the steps through Start
// and Run carries them out, so the path travels from one to the other in a member, and the second
// step is started only when the first Start succeeds. The Git and SVN classes differ in their
// texts, setting keys and step numbers and in the helper call they make; the shared work sits in
// CShowLogTask and CDiffTask.
constexpr ResourceText kSvnDiffTitle{520, u"SVN Diff"};
constexpr ResourceText kSvnDiffCompleted{521, u"SVN Diff completed."};
constexpr ResourceText kGitDiffTitle{530, u"Git Diff"};
constexpr ResourceText kGitDiffCompleted{531, u"Git Diff completed."};
constexpr ResourceText kSvnLogTitle{540, u"SVN Show Log"};
constexpr ResourceText kSvnLogCompleted{541, u"SVN Show Log completed."};
constexpr ResourceText kSvnLogFailed{542, u"Failed to start the log viewer. Error code: %d."};
constexpr ResourceText kSvnLogStarted{543, u"Started the log viewer successfully."};
constexpr ResourceText kSvnNoLogProgram{544,
                                        u"Please first specify the show log in the Source Control Advanced Settings of "
                                        u"the workspace."};
constexpr ResourceText kGitLogTitle{550, u"Git Show Log"};
constexpr ResourceText kGitLogCompleted{551, u"Git Show Log completed."};
constexpr ResourceText kGitLogFailed{552, u"Failed to start the log viewer. Error code : %d."};
constexpr ResourceText kGitLogStarted{553, u"Started the log viewer successfully."};
constexpr ResourceText kGitNoLogProgram{554,
                                        u"Please first specify the show log program in the Source Control Advanced "
                                        u"Settings of the workspace."};
constexpr ResourceText kPathNotFound{561, u"The system cannot find the path specified."};
constexpr ResourceText kLogAccessDenied{563, u"Access to the log viewer is denied."};
constexpr ResourceText kLogNotFound{566, u"Executable of the log viewer is not found."};
constexpr ResourceText kBadExecutable{567, u"It is not a valid Win32 application."};

}  // namespace

// A setting with a blank and no quotes is taken as one path: C:\My Tools\log.exe gets quotes
// around the whole of it. A setting that already holds a quote is used as it stands, so one that
// carries arguments has to quote its program itself.
std::u16string BuildLogViewerCommand(const std::u16string& program, const std::u16string& path) {
  // Unquoted, a program path with a blank would start the program its first word names.
  const bool quote = program.find(u' ') != std::u16string::npos && program.find(u'"') == std::u16string::npos;
  const std::u16string shown = quote ? u"\"" + program + u"\"" : program;
  return text::Format(kDefaultLogCommand, shown.c_str(), path.c_str());
}

DWORD RunLogViewerProcess(const std::u16string& commandLine) { return StartDiffViewer(commandLine); }

// Four common Windows start errors get a text of their own; the others put the number into
// otherText, which therefore needs exactly one %d. Code 1450 with the SVN text gives "Failed to
// start the log viewer. Error code: 1450."
std::u16string GetLogViewerErrorText(DWORD code, const ResourceText& otherText) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND: return TaskText(kLogNotFound);
    case ERROR_PATH_NOT_FOUND: return TaskText(kPathNotFound);
    case ERROR_ACCESS_DENIED: return TaskText(kLogAccessDenied);
    case ERROR_BAD_EXE_FORMAT: return TaskText(kBadExecutable);
    default: return text::Format(TaskText(otherText).c_str(), static_cast<int>(code));
  }
}

// ---- Show log ----

void CShowLogTask::Reset() {
  CSelectionTask::Reset();
  m_logProgram.clear();
  m_logPath.clear();
}

bool CShowLogTask::PrepareShowLog(const char16_t* key) {
  auto file = CreatePainterFile();
  WCHAR program[MAX_PATH + 1] = {};
  // On failure m_logProgram keeps its former value, so the callers must not start the viewer after
  // false.
  if (!file || !file->GetSetting(key, program)) return false;
  m_logProgram = program;
  return true;
}

void CShowLogTask::FindLogPath() {
  m_logPath.clear();
  if (!CollectItemPaths(m_host, Items(), m_logPath) || !IsLibraryFile(m_logPath)) return;
  std::u16string folder;
  ComRef<IQX_IdeWorkspace> workspace = QueryWorkspace(m_host);
  // When no workspace or source folder is found, the library's own path stays and the viewer is
  // started on that.
  if (workspace && GetObjectSourceFolder(m_logPath, workspace.Get(), folder) && !folder.empty()) m_logPath = folder;
}

void CShowLogTask::StartLogViewer(const ResourceText& started, const ResourceText& otherError) {
  const DWORD code = RunLogViewerProcess(BuildLogViewerCommand(m_logProgram, m_logPath));
  // Zero means the viewer was started; any other value is the error code that picks the text.
  if (code != 0) MarkTaskFailure();
  WriteOutputMessage(code == 0 ? TaskText(started) : GetLogViewerErrorText(code, otherError), kOutputProgress);
}

CGitShowLogTask::~CGitShowLogTask() {
  // The worker calls the virtual Run, so it has to be stopped here, before this class's part of
  // the object is gone; a base destructor would be too late.
  Cancel(INFINITE);
  Reset();
}

void CGitShowLogTask::Execute(IUnknown* selection, IUnknown* host) {
  BeginRun(selection, host, &kGitLogTitle);
  if (!PrepareShowLog(u"GitShowLogProgram")) {
    WriteTaskLine(kGitNoLogProgram);
    return EndRun(kGitLogCompleted);
  }
  // The path step has to come first, because it fills m_logPath, from which the start step builds
  // its command line.
  if (Start(kPathStep, true)) Start(kStartStep, true);
  EndRun(kGitLogCompleted);
  Close();
}

void CGitShowLogTask::Run(LONG step) {
  if (step == kPathStep) FindLogPath();
  if (step == kStartStep) StartLogViewer(kGitLogStarted, kGitLogFailed);
}

CSvnShowLogTask::~CSvnShowLogTask() {
  Cancel(INFINITE);
  Reset();
}

void CSvnShowLogTask::Execute(IUnknown* selection, IUnknown* host) {
  BeginRun(selection, host, &kSvnLogTitle);
  if (!PrepareShowLog(u"SvnShowLogProgram")) {
    WriteTaskLine(kSvnNoLogProgram);
  } else if (Start(kPathStep, true)) {
    Start(kStartStep, true);
  }
  EndRun(kSvnLogCompleted);
  Close();
}

void CSvnShowLogTask::Run(LONG step) {
  if (step == kPathStep) FindLogPath();
  if (step == kStartStep) StartLogViewer(kSvnLogStarted, kSvnLogFailed);
}

// ---- Diff ----

void CDiffTask::Reset() {
  CSelectionTask::Reset();
  m_path.clear();
}

void CDiffTask::Close() {
  // This task never calls EndRun, so the busy mark is taken back here, also when no path was
  // found.
  CHelper::GetInstance()->SetBusy(0);
  Reset();
}

void CDiffTask::Execute(IUnknown* selection, IUnknown* host) {
  // No title is given because ShowDiff writes the title and completion lines itself; a run without
  // a file to compare writes neither.
  BeginRun(selection, host, nullptr);
  if (Start(kPathStep, true)) Start(DiffStep(), true);
  Close();
}

void CDiffTask::Run(LONG step) {
  if (step == kPathStep) {
    m_path.clear();
    // A library has no text of its own to compare.
    if (CollectItemPaths(m_host, Items(), m_path) && IsLibraryFile(m_path)) m_path.clear();
  }
  // An empty path, from an empty selection or a library, ends the run here without a viewer.
  if (step == DiffStep() && !m_path.empty()) ShowDiff(m_path);
}

CGitDiffrentTask::~CGitDiffrentTask() {
  Cancel(INFINITE);
  Reset();
}

void CGitDiffrentTask::ShowDiff(const std::u16string& path) {
  WriteTaskLine(kGitDiffTitle, kOutputStart);
  CHelper::GetInstance()->ShowGitDiff(path.c_str(), 0);
  WriteTaskLine(kGitDiffCompleted, kOutputEnd);
}

CSvnDiffrentTask::~CSvnDiffrentTask() {
  Cancel(INFINITE);
  Reset();
}

void CSvnDiffrentTask::ShowDiff(const std::u16string& path) {
  WriteTaskLine(kSvnDiffTitle, kOutputStart);
  CHelper::GetInstance()->ShowSvnDiff(path.c_str(), 0);
  WriteTaskLine(kSvnDiffCompleted, kOutputEnd);
}

}  // namespace SourceControlNS
