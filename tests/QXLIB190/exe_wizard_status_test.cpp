// The progress callback of executable builds: one status line per phase, the IDE kept responsive, and a
// cancelled build that shows only that it is being cleaned up.
#include <automation.h>
#include <gtest/gtest.h>
#include <qxapl190.h>

#include <string>
#include <vector>

#include "entrydialogs/exewizard/exe_wizard.h"
#include "testkit/testkit.h"

namespace {

// Runs the build's progress callback against a real top-level window that stands in for the IDE
// frame. SetUp hangs that window and a shared heap on m_ide and makes m_ide the current context,
// so the status calls and the message pump have something to work on. Tests then compare what
// Shown() collected.
class ExeStatusTest : public testkit::Sandbox {
 protected:
  void SetUp() override {
    Sandbox::SetUp();
    // The static initializer registers the class once per process. Registering the same name again
    // for the second test would return 0 and trip the assertion below.
    static const ATOM frameClass = [] {
      WNDCLASSW frame = {};
      frame.lpfnWndProc = FrameProc;
      frame.lpszClassName = u"ExeStatusFrame";
      return RegisterClassW(&frame);
    }();
    ASSERT_NE(0, frameClass);
    m_frame = CreateWindowExW(0, u"ExeStatusFrame", u"Orvanta", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600,
                              nullptr, nullptr, nullptr, nullptr);
    m_ide.frameWindow = m_frame;
    m_ide.pool = ShrHeapCreate(0);
    SysSetContext(&m_ide);
    qxsys::TakeIdeEvents();
    s_posted = 0;
  }
  void TearDown() override {
    AplGetExecutableState();
    // The context is cleared before the window and the pool that m_ide refers to are destroyed.
    SysSetContext(nullptr);
    DestroyWindow(m_frame);
    ShrHeapDestroy(m_ide.pool);
    Sandbox::TearDown();
  }
  static LRESULT FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) ++s_posted;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // The status lines the call showed, as "call id text".
  static std::vector<std::string> Shown() {
    std::vector<std::string> lines;
    for (const auto& event : qxsys::TakeIdeEvents())
      if (event.call == "AplReportStatus" || event.call == "SysShowStatus")
        lines.push_back(event.call + " " + std::to_string(event.message) + " " + text::ToUtf8(event.text));
    return lines;
  }

  IdeContext m_ide{};
  HWND m_frame = nullptr;
  static inline int s_posted = 0;
};

TEST_F(ExeStatusTest, EachPhaseShowsItsLine) {
  struct Case {
    const char* name;
    LONG phase;
    LPCWSTR phaseName;
    LPCWSTR second;
    std::vector<std::string> shown;
  };
  // The message id is 30058 plus the phase. Phases 1 and 2 show the second text followed by the
  // name cut at its last dot, so a.b.win gives lib(a.b), while phases 3 and 4 keep the name whole.
  // Phase 0 needs no name.
  const Case cases[] = {
      {"inspecting", 0, nullptr, nullptr, {"AplReportStatus 30058 Inspecting application libraries..."}},
      {"writing", 1, u"w_main.win", u"T:\\app.qxl", {"AplReportStatus 30059 Writing T:\\app.qxl(w_main) . . ."}},
      {"last dot only", 2, u"a.b.win", u"lib", {"AplReportStatus 30060 Generating code for object lib(a.b)..."}},
      {"no dot", 1, u"w_main", u"lib", {"AplReportStatus 30059 Writing lib(w_main) . . ."}},
      {"compiling", 3, u"obj.pbd", nullptr, {"AplReportStatus 30061 Compiling generated code obj.pbd..."}},
      {"linking", 4, u"T:\\app.exe", nullptr, {"AplReportStatus 30062 Linking T:\\app.exe..."}},
      {"null name", 1, nullptr, u"lib", {}},
      {"null name linking", 4, nullptr, nullptr, {}},
      {"unknown phase", 5, u"x.win", u"lib", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExeBuildRecord record = {};
    record.ideObject = &m_ide;
    record.phase = c.phase;
    record.phaseName = c.phaseName;
    record.phaseText = c.second;
    PL_ExeStatus(&record);
    EXPECT_EQ(c.shown, Shown());
  }
  // No IDE object: nothing at all.
  ExeBuildRecord none = {};
  PL_ExeStatus(&none);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(ExeStatusTest, PumpsMessagesAndNoticesTheCancelItLetThrough) {
  ExeBuildRecord record = {};
  record.ideObject = &m_ide;
  record.phase = 0;
  // Posting merely queues the message, so s_posted reaches 1 only if the callback itself
  // dispatches it.
  PostMessageW(m_frame, WM_APP, 0, 0);
  PL_ExeStatus(&record);
  EXPECT_EQ(1, s_posted) << "waiting messages are dispatched";
  Shown();

  // Escape in the frame while the build runs: the same call sees the cancel.
  AplStartBuild();
  SetFocus(m_frame);
  // Escape is still queued when the callback starts. Seeing the abort line instead of "Writing
  // lib(w_main) . . ." proves that the cancel is checked after pumping.
  PostMessageW(m_frame, WM_KEYDOWN, VK_ESCAPE, 0);
  record.phase = 1;
  record.phaseName = u"w_main.win";
  record.phaseText = u"lib";
  PL_ExeStatus(&record);
  EXPECT_EQ((std::vector<std::string>{"SysShowStatus 30068 Build aborted, cleaning up..."}), Shown());
  // No new key is posted here: the cancel stays in force for the rest of the build.
  PL_ExeStatus(&record);
  EXPECT_EQ((std::vector<std::string>{"SysShowStatus 30068 Build aborted, cleaning up..."}), Shown());
  AplFinishBuild();
}

}  // namespace
