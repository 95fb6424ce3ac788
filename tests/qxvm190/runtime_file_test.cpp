// The session a context record keeps for its runtime files: kept when it runs, opened when it does not.
#include <qxvm190/runtime.h>

#include "source/vm_session.h"
#include "testkit/testkit.h"

namespace {

class RuntimeFileTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    m_pool = ShrHeapCreate(0);
    m_runtime = Path(u"bin\\qxvm190.dll");
  }
  void TearDown() override {
    ShrHeapDestroy(m_pool);
    DriveSandbox::TearDown();
  }
  static std::vector<std::u16string> List(void* session) {
    LONG count = 0;
    LPWSTR* list = VmGetLibraryList(session, &count);
    std::vector<std::u16string> paths(list, list + count);
    VmFree(session, list);
    return paths;
  }

  ShrPool* m_pool = nullptr;
  std::u16string m_runtime;
  int m_vmObject = 0;  // stands for the record's machine object
};

TEST_F(RuntimeFileTest, OpensASessionOverTheRuntimeFilesWhenTheRecordHasNone) {
  LPCWSTR files[] = {m_runtime.c_str()};
  // No session yet, or a value that is not one: a new session in the record's pool.
  qxvm::VmSessionRecord notASession{};
  for (void* current : {static_cast<void*>(nullptr), static_cast<void*>(&notASession)}) {
    LONG error = -1;
    void* session = VmFindRuntimeFile(&m_vmObject, 0, files, 1, m_pool, 0, current, &error);
    ASSERT_NE(nullptr, session);
    EXPECT_NE(current, session);
    EXPECT_EQ(0, error);
    EXPECT_EQ(std::vector<std::u16string>{m_runtime}, List(session));
    qxvm::VmSessionRecord* record = qxvm::VmSessionFromHandle(session);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(m_pool, record->pool);
    EXPECT_EQ(&m_vmObject, record->opener);
    // The machine's own library answers its default application.
    EXPECT_EQ(1, VmSetApplication(session, m_runtime.c_str(), u"__qx_default_application"));
  }
}

TEST_F(RuntimeFileTest, KeepsTheSessionTheRecordRuns) {
  std::u16string library = Path(u"app.qxl");
  LPCWSTR own[] = {library.c_str()};
  void* running = VmOpenSession(nullptr, 0, own, 1, m_pool, 0, nullptr, nullptr);
  ASSERT_NE(nullptr, running);
  LPCWSTR files[] = {m_runtime.c_str()};
  LONG error = -1;
  EXPECT_EQ(running, VmFindRuntimeFile(&m_vmObject, 0, files, 1, m_pool, 0, running, &error));
  EXPECT_EQ(0, error);
  EXPECT_EQ(std::vector<std::u16string>{library}, List(running));
  // Even when the files given would not open a new one.
  EXPECT_EQ(running, VmFindRuntimeFile(&m_vmObject, 0, nullptr, 0, m_pool, 0, running, &error));
  EXPECT_EQ(0, error);
}

TEST_F(RuntimeFileTest, RefusesFilesItCannotOpen) {
  LPCWSTR good[] = {m_runtime.c_str()};
  LPCWSTR empty[] = {u""};
  LPCWSTR missing[] = {nullptr};
  const struct {
    const char* name;
    const LPCWSTR* files;
    LONG count;
  } kCases[] = {
      {"no list", nullptr, 1},     {"no files", good, 0},          {"negative count", good, -1},
      {"empty path", empty, 1},    {"null path", missing, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    LONG error = 0;
    SetLastError(0);
    EXPECT_EQ(nullptr, VmFindRuntimeFile(&m_vmObject, 0, c.files, c.count, m_pool, 0, nullptr, &error));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, static_cast<DWORD>(error));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
  }
  // Without an out word the answer is the same.
  EXPECT_EQ(nullptr, VmFindRuntimeFile(&m_vmObject, 0, nullptr, 1, m_pool, 0, nullptr, nullptr));
}

}  // namespace
