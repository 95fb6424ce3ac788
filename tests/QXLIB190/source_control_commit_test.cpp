// The sample under Git and Subversion as the workspace upload leaves it: the real engine, attached to the IDE
// that shows the painter, knows the workspace's system and sees an edit of the clone or working copy.
#include <gtest/gtest.h>
#include <module_export.h>

#include <string>

#include "source_control_painter_fixture.h"

namespace sctest {
namespace {

// The engine's states of a file.
enum : LONG { kModified = 1, kUnchanged = 4 };

class SampleUnderControlTest : public SourceControlPainterTest {
 protected:
  LONG StatusOf(const std::u16string& relative) {
    auto create = QX_EXPORT(Engine(), CreateSourceControlInterface);
    auto* state = create ? static_cast<SourceControlNS::IState*>(create(1)) : nullptr;
    return state ? state->GetFileStatus(Path(u"ws\\ws_objects\\app.qxl.src\\" + relative).c_str()) : -1;
  }
  void EditAndCheck(LONG system) {
    auto create = QX_EXPORT(Engine(), CreateSourceControlInterface);
    ASSERT_NE(nullptr, create);
    EXPECT_EQ(system, static_cast<SourceControlNS::IState*>(create(1))->GetSystemType());
    EXPECT_TRUE(IsWindow(m_painter));
    EXPECT_EQ(kUnchanged, StatusOf(u"w_main.srw"));
    Edit("ws_objects/app.qxl.src/w_main.srw");
    // The engine reads the status afresh when the workspace is set up again, as after an upload.
    auto* config = static_cast<SourceControlNS::IConfig*>(create(2));
    ASSERT_NE(nullptr, config);
    EXPECT_EQ(0, config->ApplyServerInfo());
    config->Release();
    EXPECT_EQ(kModified, StatusOf(u"w_main.srw"));
    EXPECT_EQ(kUnchanged, StatusOf(u"w_orders.srw"));
  }
};

TEST_F(SampleUnderControlTest, GitCloneOfABareRemote) {
  UseGit();
  EXPECT_NE(std::string::npos, Git("remote -v").find("remote.git"));
  EXPECT_EQ("seed\n", Git("log -1 --format=%s"));
  EditAndCheck(SourceControlNS::kSystemGit);
}

TEST_F(SampleUnderControlTest, SubversionWorkingCopyThroughTheServer) {
  UseSvn(true);
  EXPECT_NE(std::string::npos, Svn("info --show-item url").find("svn://127.0.0.1:"));
  EditAndCheck(SourceControlNS::kSystemSubversion);
}

TEST_F(SampleUnderControlTest, SubversionWorkingCopyByFile) {
  UseSvn(false);
  EXPECT_NE(std::string::npos, Svn("info --show-item url").find("file://"));
  EditAndCheck(SourceControlNS::kSystemSubversion);
}

}  // namespace
}  // namespace sctest
