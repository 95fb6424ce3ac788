// What the engine lets go when it is uninitialised: the selection of every task's last run, those of the
// lock and viewer tasks included, so that the IDE's items never outlive the painter that made them.
#include <gtest/gtest.h>

#include "ISourceControl/Workflow/task_dispatch.h"
#include "engine_fixture.h"

namespace {

using namespace SourceControlNS;
using namespace enginetest;

class TaskShutdownTest : public EngineTest {};

TEST_F(TaskShutdownTest, LockAndViewerTasksGiveTheirSelectionBack) {
  InitializeEngine();
  // Without a client each of these ends its run at once and keeps the selection it was handed.
  for (LONG command : {1659, 1660}) {
    SCOPED_TRACE(command);
    FakeSelection& selection = m_selections[0];
    selection.AddRef();  // the reference the caller hands over
    DispatchSourceControlCommand(command, &selection, m_host.get());
    EXPECT_EQ(2u, selection.Refs()) << "kept by the task after its run";
    ShutdownAllTasks();
    EXPECT_EQ(1u, selection.Refs());
    ShutdownAllTasks();
    EXPECT_EQ(1u, selection.Refs()) << "released once only";
  }
}

}  // namespace
