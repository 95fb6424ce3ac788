// The IDE enable switch disables and enables the IDE's frame window, and answers its state.
#include <qxsys190/context.h>
#include <qxvm190.h>

namespace {

// An IDE context with a real frame window for the time of a test.
class EnableSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_frame = CreateWindowExW(0, u"static", u"Orvanta", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(nullptr, m_frame);
    m_context.frameWindow = m_frame;
    SysSetContext(&m_context);
  }
  void TearDown() override {
    QX_EnableIDE(1);
    SysSetContext(nullptr);
    DestroyWindow(m_frame);
  }
  IdeContext m_context{};
  HWND m_frame = nullptr;
};

TEST_F(EnableSwitchTest, DisablesAndEnablesTheFrame) {
  EXPECT_EQ(1, QX_IsEnableIDE());
  EXPECT_EQ(1, QX_EnableIDE(0));
  EXPECT_FALSE(IsWindowEnabled(m_frame));
  EXPECT_EQ(0, QX_IsEnableIDE());
  // The frame's own state is what is answered, whoever changed it.
  EnableWindow(m_frame, TRUE);
  EXPECT_EQ(1, QX_IsEnableIDE());
  EXPECT_EQ(1, QX_EnableIDE(0));
  EXPECT_EQ(1, QX_EnableIDE(1));
  EXPECT_TRUE(IsWindowEnabled(m_frame));
  EXPECT_EQ(1, QX_IsEnableIDE());
}

TEST(EnableSwitch, WithoutAFrameTheSwitchKeepsItsState) {
  SysSetContext(nullptr);
  EXPECT_EQ(1, QX_EnableIDE(0));
  EXPECT_EQ(0, QX_IsEnableIDE());
  EXPECT_EQ(1, QX_EnableIDE(1));
  EXPECT_EQ(1, QX_IsEnableIDE());
}

}  // namespace
