// The current library of a context: its application library until one is made current, by any of the
// three ways the IDE is told, for that context only.
#include "dev_fixture.h"

namespace {

using devtest::DemoWorkspaceTest;

class CurrentLibraryTest : public DemoWorkspaceTest {
 protected:
  static std::u16string Current(IdeContext* context) {
    WCHAR buffer[DEV_PATH_CHARS];
    DevGetObjectLibrary(context, buffer);
    return buffer;
  }
};

TEST_F(CurrentLibraryTest, StartsAsTheApplicationLibraryOfTheContextsTarget) {
  WCHAR buffer[DEV_PATH_CHARS] = u"stale";
  EXPECT_EQ(1, DevGetObjectLibrary(m_appRecord, buffer));
  EXPECT_EQ(m_app, std::u16string(buffer));
  EXPECT_EQ(m_tools, Current(m_toolsRecord));
  // The IDE's own record stands for the workspace's current target.
  EXPECT_EQ(m_app, Current(m_host->Context()));
}

TEST_F(CurrentLibraryTest, EachWayOfMakingALibraryCurrentHoldsForThatContextOnly) {
  const std::pair<const char*, std::function<LONG(IdeContext*, LPCWSTR)>> ways[] = {
      {"chosen in a dialog", DevSetObjectLibrary},
      {"the working library", [](IdeContext* c, LPCWSTR l) { return DevSetWorkingLibrary(c, 0, l, 0, 0, 0); }},
      {"saved into", DevGetObjectName},
  };
  for (const auto& [way, makeCurrent] : ways) {
    SCOPED_TRACE(way);
    EXPECT_EQ(1, makeCurrent(m_appRecord, m_shared.c_str()));
    EXPECT_EQ(m_shared, Current(m_appRecord));
    EXPECT_EQ(m_tools, Current(m_toolsRecord));
    EXPECT_EQ(1, makeCurrent(m_appRecord, m_app.c_str()));
    EXPECT_EQ(m_app, Current(m_appRecord));
    // Nothing to make current: the library stays.
    EXPECT_EQ(0, makeCurrent(m_appRecord, u""));
    EXPECT_EQ(0, makeCurrent(m_appRecord, nullptr));
    EXPECT_EQ(0, makeCurrent(nullptr, m_shared.c_str()));
    EXPECT_EQ(m_app, Current(m_appRecord));
  }
}

TEST_F(CurrentLibraryTest, ALongPathIsCutToTheCallersBuffer) {
  std::u16string longPath = Path(std::u16string(300, u'x') + u".qxl");
  ASSERT_EQ(1, DevSetObjectLibrary(m_appRecord, longPath.c_str()));
  std::u16string current = Current(m_appRecord);
  EXPECT_EQ(static_cast<size_t>(DEV_PATH_CHARS - 1), current.size());
  EXPECT_EQ(longPath.substr(0, DEV_PATH_CHARS - 1), current);
}

TEST_F(CurrentLibraryTest, AContextWithoutTargetHasNoneUntilOneIsMadeCurrent) {
  ASSERT_TRUE(m_host->CloseWorkspace());
  IdeContext alone = {};
  alone.serviceProvider = m_host->Services();
  WCHAR buffer[DEV_PATH_CHARS] = u"stale";
  EXPECT_EQ(0, DevGetObjectLibrary(&alone, buffer));
  EXPECT_EQ(u"", std::u16string(buffer));
  EXPECT_EQ(0, DevGetObjectLibrary(nullptr, buffer));
  EXPECT_EQ(0, DevGetObjectLibrary(&alone, nullptr));
  // Without a pool of its own a record cannot keep one: a later record at its place would find it.
  EXPECT_EQ(0, DevSetObjectLibrary(&alone, m_shared.c_str()));
  EXPECT_EQ(u"", Current(&alone));
  alone.pool = ShrHeapCreate(0);
  ASSERT_EQ(1, DevSetObjectLibrary(&alone, m_shared.c_str()));
  EXPECT_EQ(m_shared, Current(&alone));
  ShrHeapDestroy(alone.pool);
}

// A record goes with its pool: one made later at the same place starts afresh.
TEST_F(CurrentLibraryTest, ARecordsLibraryGoesWithItsPool) {
  IdeContext record = {};
  record.pool = ShrHeapCreate(0);
  ASSERT_EQ(1, DevSetObjectLibrary(&record, m_shared.c_str()));
  EXPECT_EQ(m_shared, Current(&record));
  ShrHeapDestroy(record.pool);
  record.pool = ShrHeapCreate(0);
  EXPECT_EQ(u"", Current(&record)) << "a record of no target has no application library";
  ShrHeapDestroy(record.pool);
}

}  // namespace
