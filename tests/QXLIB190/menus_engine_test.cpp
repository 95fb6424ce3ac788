// menus_engine_test.cpp - reaching the source-control engine through the IDE context: the factory export is
// looked up on every use, the engine's single instances are borrowed and never given back (giving one back
// ends it, with the engine's state), and a missing engine or export makes nothing.
#include <qxhost/host.h>

#include "fakeengine/fake_engine.h"
#include "framework/menus/source_control_engine.h"
#include "testkit/testkit.h"

namespace {

class EngineLookupTest : public testkit::Sandbox {
 protected:
  void SetUp() override {
    Sandbox::SetUp();
    m_host = qxhost::IdeHost::Create();
    ASSERT_TRUE(m_host);
  }
  void TearDown() override {
    m_host.reset();
    Sandbox::TearDown();
  }

  std::unique_ptr<qxhost::IdeHost> m_host;
};

TEST_F(EngineLookupTest, WithoutEngineModuleNothingIsMade) {
  ASSERT_EQ(nullptr, SysGetContext()->engineModule);
  EXPECT_EQ(nullptr, qxlib::EngineFactory());
  EXPECT_FALSE(qxlib::EngineHelper());
  EXPECT_FALSE(qxlib::EngineState());
  EXPECT_EQ(0, qxlib::EngineSystemType());
}

TEST_F(EngineLookupTest, ModuleWithoutTheExportMakesNothing) {
  // A module the IDE could hold that is not an engine.
  HMODULE other = LoadLibraryW(u"qxshr190.dll");
  ASSERT_NE(nullptr, other);
  SysGetContext()->engineModule = other;
  EXPECT_EQ(nullptr, qxlib::EngineFactory());
  EXPECT_FALSE(qxlib::EngineHelper());
  EXPECT_EQ(0, qxlib::EngineSystemType());
  SysGetContext()->engineModule = nullptr;
  FreeLibrary(other);
}

TEST_F(EngineLookupTest, SystemTypeComesFromTheStateWhichIsNeverGivenBack) {
  fakeengine::FakeEngine engine;
  ASSERT_TRUE(engine.Loaded()) << "qxtestengine.so must lie beside the test program";
  for (LONG system : {0, 1, 2}) {
    SCOPED_TRACE(system);
    engine->Reset();
    engine->system = system;
    EXPECT_EQ(system, qxlib::EngineSystemType());
    ASSERT_EQ(1, engine->CountOf("CreateSourceControlInterface"));
    EXPECT_EQ(1, engine->CallsOf("CreateSourceControlInterface")[0].value);
    EXPECT_EQ(0, engine->CountOf("State.Release"));
  }
}

TEST_F(EngineLookupTest, TheHelperIsBorrowed) {
  fakeengine::FakeEngine engine;
  ASSERT_TRUE(engine.Loaded());
  EXPECT_NE(nullptr, qxlib::EngineHelper());
  EXPECT_EQ(3, engine->CallsOf("CreateSourceControlInterface").at(0).value);
  EXPECT_EQ(0, engine->CountOf("Helper.Release"));
}

TEST_F(EngineLookupTest, EngineIsLookedUpOnEveryUse) {
  fakeengine::FakeEngine engine;
  ASSERT_TRUE(engine.Loaded());
  engine->system = 2;
  EXPECT_EQ(2, qxlib::EngineSystemType());
  // The IDE lets the engine go: the next use finds none.
  SysGetContext()->engineModule = nullptr;
  EXPECT_EQ(0, qxlib::EngineSystemType());
  SysGetContext()->engineModule = engine.Module();
  EXPECT_EQ(2, qxlib::EngineSystemType());
  EXPECT_EQ(2, engine->CountOf("CreateSourceControlInterface"));
}

TEST_F(EngineLookupTest, EngineThatMakesNoObjectIsSkipped) {
  fakeengine::FakeEngine engine;
  ASSERT_TRUE(engine.Loaded());
  engine->handsOutState = false;
  engine->handsOutHelper = false;
  engine->system = 2;
  EXPECT_EQ(0, qxlib::EngineSystemType());
  EXPECT_FALSE(qxlib::EngineHelper());
}

}  // namespace
