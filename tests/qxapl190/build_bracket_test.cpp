// The build bracket's "Building" window, its status line, and the cancel a person gives with its Cancel button
// or with Escape in the IDE's frame.
#include "build_fixture.h"

namespace {

using apltest::AplBuildFixture;

TEST_F(AplBuildFixture, BracketShowsTheBuildingWindowOverTheFrame) {
  EXPECT_EQ(0, AplIsBuildWindowOpen());
  EXPECT_EQ(0, AplCloseBuildWindow());
  HWND requester = CreateWindowExW(0, u"AplTestFrame", u"Build Runtime Library", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                   0, 300, 200, m_frame, nullptr, Instance(), nullptr);
  ASSERT_EQ(1, AplOpenBuildWindow(requester, requester));
  EXPECT_EQ(1, AplIsBuildWindowOpen());
  HWND building = BuildingWindow();
  ASSERT_NE(nullptr, building);
  EXPECT_EQ(m_frame, GetWindow(building, GW_OWNER));
  EXPECT_EQ(1, AplOpenBuildWindow(requester, requester)) << "open already";
  EXPECT_EQ(building, BuildingWindow());

  ASSERT_EQ(1, AplReportStatus(&m_ide, Instance(), 30059, 0, u"T:\\app.qxl", u"w_main"));
  EXPECT_EQ(u"Writing T:\\app.qxl(w_main) . . .", TextOf(automation::FindControlByClass(building, u"Static")));
  EXPECT_EQ(u"Writing T:\\app.qxl(w_main) . . .", TextOf(m_frame)) << "the IDE's status line";
  EXPECT_EQ(0, AplReportStatus(&m_ide, Instance(), 1, 0));
  EXPECT_EQ(DWORD{ERROR_RESOURCE_NAME_NOT_FOUND}, GetLastError());

  EXPECT_EQ(1, AplCloseBuildWindow());
  EXPECT_EQ(nullptr, BuildingWindow());
  EXPECT_FALSE(IsWindow(building));
  EXPECT_EQ(0, AplIsBuildWindowOpen());
  EXPECT_EQ(requester, GetFocus());
  // Shown where no window is open, the status still reaches the IDE.
  ASSERT_EQ(1, AplReportStatus(nullptr, Instance(), 30058, 0));
  EXPECT_EQ(u"Inspecting application libraries...", TextOf(m_frame));

  // An IDE without a frame: the window belongs to the one who asked.
  m_ide.frameWindow = nullptr;
  ASSERT_EQ(1, AplOpenBuildWindow(requester, nullptr));
  EXPECT_EQ(requester, GetWindow(BuildingWindow(), GW_OWNER));
  EXPECT_EQ(1, AplCloseBuildWindow());
  DestroyWindow(requester);
}

TEST_F(AplBuildFixture, CancelInTheBuildingWindowCancelsItsBuild) {
  ASSERT_EQ(1, AplOpenBuildWindow(m_frame, m_frame));
  EXPECT_EQ(0, AplGetExecutableState());
  HWND building = BuildingWindow();
  ASSERT_TRUE(automation::ClickButton(building, u"Cancel"));
  EXPECT_EQ(1, AplGetExecutableState());
  EXPECT_EQ(1, AplGetExecutableState()) << "the build runs on until the bracket closes";
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(building, IDCANCEL))) << "a cancel is given once";
  EXPECT_EQ(1, AplIsBuildWindowOpen());
  ASSERT_EQ(1, AplCloseBuildWindow());
  EXPECT_EQ(1, AplGetExecutableState()) << "the caller learns of the cancel after the bracket";
  EXPECT_EQ(0, AplGetExecutableState()) << "and only once";

  // The close box is a Cancel too; the next bracket starts clean.
  ASSERT_EQ(1, AplOpenBuildWindow(m_frame, m_frame));
  EXPECT_EQ(0, AplGetExecutableState());
  ASSERT_TRUE(automation::Close(BuildingWindow()));
  automation::PumpMessages();
  EXPECT_EQ(1, AplGetExecutableState());
  ASSERT_EQ(1, AplCloseBuildWindow());
  ASSERT_EQ(1, AplOpenBuildWindow(m_frame, m_frame));
  EXPECT_EQ(0, AplGetExecutableState());
}

TEST_F(AplBuildFixture, EscapeInTheFrameCancelsOnlyWhileABuildRuns) {
  SetFocus(m_frame);
  auto original = GetWindowLongPtrW(m_frame, GWLP_WNDPROC);
  ASSERT_TRUE(automation::PressKey(VK_ESCAPE));
  EXPECT_EQ(0, AplGetExecutableState()) << "no build runs";

  AplStartBuild();
  ASSERT_TRUE(automation::PressKey(VK_RETURN));
  EXPECT_EQ(0, AplGetExecutableState()) << "another key";
  ASSERT_TRUE(automation::PressKey(VK_ESCAPE));
  EXPECT_EQ(1, AplGetExecutableState());
  // Builds nest: the inner one neither forgets the cancel nor ends the watch.
  AplStartBuild();
  EXPECT_EQ(1, AplGetExecutableState());
  AplFinishBuild();
  EXPECT_EQ(1, AplGetExecutableState());
  AplFinishBuild();
  EXPECT_EQ(original, GetWindowLongPtrW(m_frame, GWLP_WNDPROC)) << "the frame is left as it was";
  EXPECT_EQ(1, AplGetExecutableState());
  EXPECT_EQ(0, AplGetExecutableState());

  // A cancel not yet asked for is forgotten when the next build starts.
  AplStartBuild();
  ASSERT_TRUE(automation::PressKey(VK_ESCAPE));
  AplFinishBuild();
  AplStartBuild();
  EXPECT_EQ(0, AplGetExecutableState());
  AplFinishBuild();
  AplFinishBuild();  // one finish too many changes nothing
  AplStartBuild();
  ASSERT_TRUE(automation::PressKey(VK_ESCAPE));
  EXPECT_EQ(1, AplGetExecutableState());
  AplFinishBuild();
}

}  // namespace
