// task_common.h - what the workspace, pull, push, commit and update tasks share: their lines, the client
// error line, the file state of a path, the open-painter check and the workspace of the host.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "ISourceControl/Workflow/source_control_async_task.h"
#include "ISourceControl/Workflow/task_data.h"
#include "output/output.h"
#include "output/resource_strings.h"
#include "paths/file_status_tree.h"
#include "paths/object_sources.h"

namespace SourceControlNS {

class IGitClient;
class ISvnClient;

inline std::u16string TaskText(const ResourceText& text) { return LoadResourceString(text); }
inline void WriteTaskLine(const ResourceText& text, LONG kind = kOutputProgress) {
  WriteOutputMessage(TaskText(text), kind);
}
// The text directly followed by the rest, as one progress line.
inline void WriteTaskLine(const ResourceText& text, const std::u16string& rest) {
  WriteOutputMessage(TaskText(text) + rest, kOutputProgress);
}

// Marks the run failed, so that whoever hosts the engine can tell a failed task from one that went well.
void MarkTaskFailure();
// A failure's line (the text, then the rest), the run marked failed.
void WriteTaskFailure(const ResourceText& text, const std::u16string& rest = {});

// "Git client error code: " / "SVN client error code: " with the text of the client's last error.
void WriteGitErrorLine(IGitClient& client);
// The same line for a code kept before later client calls replaced the client's last result.
void WriteGitErrorLine(LONG code);
void WriteSvnErrorLine(ISvnClient& client);

// The workspace's client of the task's system. Null when the workspace is not connected to that system: the
// line says so and the run is marked failed, since a command that could do nothing must not look done.
std::shared_ptr<IGitClient> ConnectedGitClient();
std::shared_ptr<ISvnClient> ConnectedSvnClient();

// Before a task reaches a Subversion server that asks who calls: true when the server takes the workspace's
// log-on, or, after it refused it, the one the log-on dialog gave; false when the user cancelled the dialog.
// Other failures are left to the task's own call to report.
bool EnsureSvnLogOn(IUnknown* host, ISvnClient& client);

// While it lives, the SVN client's calls made on this thread end early once the task is asked to stop.
class SvnStopScope {
 public:
  SvnStopScope(ISvnClient& client, CSourceControlAsyncTask& task);
  ~SvnStopScope();
  SvnStopScope(const SvnStopScope&) = delete;
  SvnStopScope& operator=(const SvnStopScope&) = delete;

 private:
  ISvnClient& m_client;
};

// The engine state of a path (at most 259 characters of it are asked about).
LONG TaskFileStatus(const std::u16string& path);

// When painters are open in the IDE: the line ("Please close all the open painters." unless another text is
// given) and a warning box with it on the IDE's window; true then.
bool StopForOpenPainters(IUnknown* host, const ResourceText* text = nullptr);
// The window of the IDE that the host's context names: where its dialogs sit, else its frame; null when the
// host answers no context.
HWND IdeWindowOf(IUnknown* host);

// The host's workspace file; empty when it gives none.
std::u16string HostWorkspaceFile(IUnknown* host);

// The Subversion client library's report, as the client adapters hand it on.
typedef void (*SvnReportFunc)(const char16_t* path, uint32_t action, int32_t kind, const char16_t* lockOwner,
                              int32_t error, const char16_t* message, void* context);
// Writes the report's line; library files give none when skipLibraries.
void ReportSvnNotification(const char16_t* path, uint32_t action, int32_t kind, bool skipLibraries);

// Appends each path a status list reports to the vector of paths that is its context.
void AppendStatusPath(LPCWSTR path, void* paths);
// Paths told apart without regard to case, each looked up in constant time (a candidate list may hold
// thousands of sources).
class PathSetNoCase {
 public:
  // False when the set held the path already.
  bool Insert(const std::u16string& path) { return m_keys.insert(text::ToUpper(path)).second; }
  bool Contains(const std::u16string& path) const { return m_keys.count(text::ToUpper(path)) != 0; }

 private:
  std::unordered_set<std::u16string> m_keys;
};
// Imports one object source into the library its folder belongs to; false when there is none or the import
// failed (with its line).
bool ImportSourceIntoItsLibrary(IUnknown* host, IUnknown* selection, const std::u16string& source);

// A task over the painter's selection: it holds the selection's reference from Execute until Reset.
class CSelectionTask : public CSourceControlTask {
 public:
  void Reset() override;
  void Close() override { Reset(); }

 protected:
  // The start of every run: Reset, the engine busy, selection and host kept, and the title line when given.
  void BeginRun(IUnknown* selection, IUnknown* host, const ResourceText* title);
  // The completion line, and the engine no longer busy.
  static void EndRun(const ResourceText& completion);
  // The painter hands its browser's selection in as the enumerator it is.
  IQX_EnumObjects* Items() const { return AsSelection(m_selection); }
  // The host's workspace file reduced to its folder, when the selection and the host are there.
  std::u16string WorkspaceFolder() const;
  // After a revert: the workspace or the target compiled, else the one picked source or the first source
  // folder imported into its library. 1 on success, also when there is nothing to do.
  LONG PutRevertedSourcesBack(bool reopening, bool bare, const std::vector<std::u16string>& paths,
                              const std::vector<std::u16string>& sourceFolders);
  // After a resolve a library holds neither side of the conflict: each resolved object source is imported and
  // compiled into its library. A failed import marks the run failed; false then.
  bool ImportResolvedSources(const std::vector<std::u16string>& resolved);

  IUnknown* m_selection = nullptr;  // one reference, passed in with Execute
  IUnknown* m_host = nullptr;
};

// A task whose worker collects the files that a painter's dialog then shows for the user's choice.
class CFileDialogTask : public CSelectionTask {
 public:
  enum : LONG { kCollectStep = 1 };
  ~CFileDialogTask() override;
  void Reset() override;

 protected:
  // Builds the dialog's tree of the paths below the folder and hands it over. The dialog always gets its
  // answer, an empty tree included, so that it never waits for a list that does not come.
  void HandOver(const std::u16string& folder, const std::vector<std::u16string>& paths);
  // The same for paths whose states the task found already: files are not asked for again.
  void HandOver(const std::u16string& folder, const std::vector<FileStatusEntry>& entries);
  void HandOver(FileStatusNode* tree);
  // The paths the user left ticked in the tree.
  std::vector<std::u16string> CheckedPaths() const;
  void OnRunFailed(LONG step) override;
  virtual LONG CollectStep() const { return kCollectStep; }

  CTaskData m_taskData;
  FileStatusNode* m_fileTree = nullptr;  // owned
};

// The files of the list that a painter's dialog showed, found by their count line.
void WriteFoundLine(const ResourceText& text, size_t found);

}  // namespace SourceControlNS
