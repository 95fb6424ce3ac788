// source_control_engine.h - the Git/Subversion engine loaded for the open workspace, as the IDE loads it.
#pragma once

#include <qxsys190/context.h>

#include <memory>
#include <string>

namespace SourceControlNS {
class IHelper;
}

class SourceControlEngine {
 public:
  // Loads QXSourceControl190 beside the program, initialises it on the IDE's workspace object with its
  // settings under the IDE's key and opens the workspace in it, so a workspace that was put under Git or
  // Subversion comes back with its connection. Null, with the reason in problem, when that fails.
  static std::unique_ptr<SourceControlEngine> Attach(IdeContext* context, std::u16string& problem);
  ~SourceControlEngine();
  SourceControlEngine(const SourceControlEngine&) = delete;
  SourceControlEngine& operator=(const SourceControlEngine&) = delete;

  // True while one of the engine's tasks runs.
  bool Busy() const;
  // True once a task's Git or Subversion client call failed.
  bool Failed() const;

 private:
  SourceControlEngine() = default;

  IdeContext* m_context = nullptr;
  HMODULE m_module = nullptr;
  HMODULE m_previousModule = nullptr;
  IUnknown* m_workspace = nullptr;
  SourceControlNS::IHelper* m_helper = nullptr;
  bool m_opened = false;
};
