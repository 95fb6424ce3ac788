// The engine's factory: which objects it hands out and how each is given back.
#include <gtest/gtest.h>
#include <module_export.h>

#include "engine_factory.h"
#include "engine_fixture.h"
#include "settings/settings.h"

using namespace SourceControlNS;
using enginetest::EngineTest;

// Asks the engine for objects by number and checks what kind of lifetime each one has. Numbers 0,
// 1 and 3 give one shared object, 2 gives a new object per call, and the unknown numbers tried
// give null. The factory returns void*, so each test casts to the interface that belongs to the
// number before using it. The last test repeats the checks through the export of the loaded
// module, which keeps instances of its own.
class FactoryTest : public EngineTest {};

TEST_F(FactoryTest, SingleInstancesAreTheSameObjectEveryTime) {
  for (SHORT type : {0, 1, 3}) {
    SCOPED_TRACE(type);
    void* first = CreateEngineObject(type);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, CreateEngineObject(type));
  }
  // The cast to the interface comes before the comparison, because the factory's void* holds the
  // interface's address, which need not equal that of the whole object.
  EXPECT_EQ(static_cast<IHelper*>(CHelper::GetInstance()), CreateEngineObject(3));
  EXPECT_EQ(static_cast<IState*>(CState::GetInstance()), CreateEngineObject(1));
}

TEST_F(FactoryTest, ConfigurationObjectsAreNewEachTimeAndFreedByRelease) {
  auto* first = static_cast<IConfig*>(CreateEngineObject(2));
  auto* second = static_cast<IConfig*>(CreateEngineObject(2));
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  EXPECT_NE(first, second);
  // Both work on the one state: what one sets, the other reads.
  InitializeEngine();
  const char16_t url[] = u"https://server/repo";
  EXPECT_EQ(0, first->SetProperty(kSettingServerUrl, kKindText, url, 0));
  WCHAR read[64] = {};
  EXPECT_EQ(0, second->GetProperty(kSettingServerUrl, kKindText, read, 64));
  EXPECT_EQ(std::u16string(url), read);
  first->Release();
  second->Release();
}

TEST_F(FactoryTest, UnknownTypesGiveNothing) {
  for (SHORT type : {-1, 5, 100}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(nullptr, CreateEngineObject(type));
  }
}

TEST_F(FactoryTest, ReleasingASingleInstanceLeavesNoDanglingInstanceBehind) {
  auto* helper = static_cast<IHelper*>(CreateEngineObject(3));
  // The busy mark tells old from new even if the allocator reuses the same address, which
  // comparing pointers could not.
  helper->SetBusy(1);
  helper->Release();
  auto* fresh = static_cast<IHelper*>(CreateEngineObject(3));
  ASSERT_NE(nullptr, fresh);
  EXPECT_EQ(0, fresh->IsBusy()) << "a fresh helper, not the freed one";

  auto* state = static_cast<IState*>(CreateEngineObject(1));
  CState::GetInstance()->SetText(u"Type", u"Git");
  state->Release();
  EXPECT_EQ(u"", CState::GetInstance()->GetText(u"Type"));
}

TEST_F(FactoryTest, TheModuleExportsTheFactory) {
  HMODULE engine = LoadLibraryW(u"QXSourceControl190.dll");
  ASSERT_NE(nullptr, engine);
  auto create = QX_EXPORT(engine, CreateSourceControlInterface);
  ASSERT_NE(nullptr, create);
  EXPECT_NE(nullptr, create(0));
  EXPECT_EQ(create(3), create(3));
  EXPECT_EQ(nullptr, create(5));
  auto* config = static_cast<IConfig*>(create(2));
  ASSERT_NE(nullptr, config);
  WCHAR buffer[16] = {};
  // The fixture's engine does not count here: the module has its own helper, so the same request
  // that gave 0 above gives 1.
  EXPECT_EQ(1, config->GetProperty(kSettingServerUrl, kKindText, buffer, 16)) << "the module's own helper is not "
                                                                                   "initialised";
  // Released before FreeLibrary, since the code that Release runs lives in the module.
  config->Release();
  // The module's own string table, as any other module would read it.
  WCHAR text[64] = {};
  // LoadStringW returns the length without the terminator: 10 letters, a space, "file:" and a last
  // space make 17.
  EXPECT_EQ(17, LoadStringW(engine, 128, text, 64));
  EXPECT_EQ(std::u16string(u"Committing file: "), text);
  FreeLibrary(engine);
}
