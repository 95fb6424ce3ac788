// build_progress.h - what a build tells its progress callback, and whether the person cancelled it.
#pragma once

#include <qxvm190.h>

#include <string>
#include <string_view>

namespace qxvm {

enum class BuildPhase : LONG { Inspecting = 0, Writing = 1, Compiling = 2, Finishing = 4 };

// Lives for one build. The cancel comes from qxapl190's executable state when that module is loaded;
// qxapl190 is told when the build starts and ends, so that it watches for the person's cancel meanwhile.
class BuildProgress {
 public:
  BuildProgress(ExeBuildRecord* record, ExeBuildProgress callback);
  ~BuildProgress();
  BuildProgress(const BuildProgress&) = delete;
  BuildProgress& operator=(const BuildProgress&) = delete;

  // Reports a phase with its name and second text; false once the build was cancelled.
  [[nodiscard]] bool Report(BuildPhase phase, std::u16string_view name = {}, std::u16string_view text = {});
  bool Cancelled() const { return m_cancelled; }

 private:
  ExeBuildRecord* m_record;
  ExeBuildProgress m_callback;
  LONG (*m_executableState)() = nullptr;
  void (*m_finishBuild)() = nullptr;
  std::u16string m_name, m_text;
  bool m_cancelled = false;
};

}  // namespace qxvm
