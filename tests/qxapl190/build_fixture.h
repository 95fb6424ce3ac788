// build_fixture.h - an IDE context with a frame window of its own, as the build bracket and the builds see it.
#pragma once

#include <automation.h>
#include <qxapl190.h>

#include <string>

#include "testkit/testkit.h"

namespace apltest {

class AplBuildFixture : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    static const ATOM frameClass = [] {
      WNDCLASSW frame = {};
      frame.lpfnWndProc = DefWindowProcW;
      frame.hInstance = Instance();
      frame.lpszClassName = u"AplTestFrame";
      return RegisterClassW(&frame);
    }();
    ASSERT_NE(0, frameClass);
    m_frame = CreateWindowExW(0, u"AplTestFrame", u"Orvanta", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600,
                              nullptr, nullptr, Instance(), nullptr);
    ASSERT_NE(nullptr, m_frame);
    m_ide.frameWindow = m_frame;
    m_ide.pool = ShrHeapCreate(0);
    SysSetContext(&m_ide);
  }
  void TearDown() override {
    AplCloseBuildWindow();
    AplGetExecutableState();  // a cancel of this test's build does not reach the next test
    SysSetContext(nullptr);
    DestroyWindow(m_frame);
    ShrHeapDestroy(m_ide.pool);
    DriveSandbox::TearDown();
  }
  // The test program, whose string table holds the status texts the tests report.
  static HINSTANCE Instance() {
    static const HINSTANCE instance = [] {
      HINSTANCE program = platform::ModuleOf(reinterpret_cast<const void*>(&Instance));
      platform::RegisterStrings(program, {{30058, u"Inspecting application libraries..."},
                                          {30059, u"Writing %s(%s) . . ."}});
      return program;
    }();
    return instance;
  }
  static HWND BuildingWindow() { return automation::FindTopLevel(u"Building"); }
  static std::u16string TextOf(HWND window) {
    WCHAR buffer[512] = {};
    GetWindowTextW(window, buffer, 512);
    return buffer;
  }

  IdeContext m_ide{};
  HWND m_frame = nullptr;
};

}  // namespace apltest
