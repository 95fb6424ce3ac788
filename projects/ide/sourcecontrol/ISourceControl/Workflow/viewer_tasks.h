// viewer_tasks.h - the tasks that hand the selected item to an outside program: Git and SVN Show Log start
// the configured log viewer, Git and SVN Diff the configured diff viewer.
#pragma once

#include <string>

#include "ISourceControl/Workflow/log_viewer.h"
#include "ISourceControl/Workflow/task_common.h"

namespace SourceControlNS {

// What both show-log tasks share: the program from the settings, the item's path, the start.
class CShowLogTask : public CSelectionTask {
 public:
  enum : LONG { kPathStep = 1 };
  void Reset() override;

 protected:
  // The configured program under the settings key; true when there is one.
  bool PrepareShowLog(const char16_t* key);
  // The selected item's path; a library's source folder stands for the library.
  void FindLogPath();
  void StartLogViewer(const ResourceText& started, const ResourceText& otherError);

  std::u16string m_logProgram;
  std::u16string m_logPath;
};

class CGitShowLogTask final : public CShowLogTask {
 public:
  enum : LONG { kStartStep = 25 };
  CGitShowLogTask() = default;
  ~CGitShowLogTask() override;
  void Execute(IUnknown* selection, IUnknown* host) override;
  void Run(LONG step) override;
};

class CSvnShowLogTask final : public CShowLogTask {
 public:
  enum : LONG { kStartStep = 24 };
  CSvnShowLogTask() = default;
  ~CSvnShowLogTask() override;
  void Execute(IUnknown* selection, IUnknown* host) override;
  void Run(LONG step) override;
};

// What both diff tasks share: the selected file's path found, then its viewer started.
class CDiffTask : public CSelectionTask {
 public:
  enum : LONG { kPathStep = 1 };
  void Execute(IUnknown* selection, IUnknown* host) override;
  void Reset() override;
  // The engine is no longer busy once the run is closed.
  void Close() override;
  void Run(LONG step) override;

 protected:
  virtual LONG DiffStep() const = 0;
  // Starts the viewer of the system on the path, between the title and completion lines.
  virtual void ShowDiff(const std::u16string& path) = 0;

  std::u16string m_path;
};

class CGitDiffrentTask final : public CDiffTask {
 public:
  enum : LONG { kDiffStep = 23 };
  CGitDiffrentTask() = default;
  ~CGitDiffrentTask() override;

 private:
  LONG DiffStep() const override { return kDiffStep; }
  void ShowDiff(const std::u16string& path) override;
};

class CSvnDiffrentTask final : public CDiffTask {
 public:
  enum : LONG { kDiffStep = 22 };
  CSvnDiffrentTask() = default;
  ~CSvnDiffrentTask() override;

 private:
  LONG DiffStep() const override { return kDiffStep; }
  void ShowDiff(const std::u16string& path) override;
};

}  // namespace SourceControlNS
