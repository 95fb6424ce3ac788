// target_context_test.cpp - each target of the open workspace hands out a context record of its own, as
// callers reach it: target operation 6 gives a container whose operation 3 answers the record, whose VM
// session runs over the target's libraries and then the machine's own.
#include <module_export.h>
#include <qxvm190.h>

#include "host_fixture.h"

namespace {

class TargetContextTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    m_machine = LoadLibraryW(u"qxvm190.dll");
    ASSERT_NE(nullptr, m_machine);
    m_getLibraryList = QX_EXPORT(m_machine, VmGetLibraryList);
    m_free = QX_EXPORT(m_machine, VmFree);
    ASSERT_TRUE(m_getLibraryList && m_free);
    ASSERT_TRUE(CreateDirectoryW(Path(u"sub").c_str(), nullptr));
    MakeLibrary(Path(u"app.qxl"), {u"app.apl"});
    MakeLibrary(Path(u"shared.qxl"), {});
    MakeLibrary(Path(u"sub\\tools.qxl"), {u"tools.apl"});
    ASSERT_TRUE(qxhost::WriteTargetFile(
        {Path(u"app.qxt"), u"app", Path(u"app.qxl"), {Path(u"app.qxl"), Path(u"shared.qxl")}}));
    ASSERT_TRUE(qxhost::WriteTargetFile(
        {Path(u"sub\\tools.qxt"), u"tools", Path(u"sub\\tools.qxl"), {Path(u"shared.qxl"), Path(u"sub\\tools.qxl")}}));
    ASSERT_TRUE(qxhost::WriteWorkspaceFile({Path(u"demo.qxw"), {Path(u"app.qxt"), Path(u"sub\\tools.qxt")}, {}}));
    ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"demo.qxw")));
  }
  void TearDown() override {
    HostTest::TearDown();
    if (m_machine) FreeLibrary(m_machine);
  }
  static void MakeLibrary(const std::u16string& path, std::initializer_list<const char16_t*> entries) {
    ASSERT_EQ(0, ShrLibraryCreate(nullptr, path.c_str(), u""));
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    for (const char16_t* name : entries) {
      ASSERT_EQ(0, ShrEntryOpen(library, name, SHR_ENTRY_WRITE, nullptr));
      ASSERT_EQ(0, ShrEntryClose(library));
    }
    ShrLibraryClose(library);
  }
  // The workspace's targets in file order, each with a reference for the caller.
  std::vector<IUnknown*> Targets() {
    std::vector<IUnknown*> targets;
    auto* workspace = QueryService<IUnknown>(Services(), IID_IQX_IdeWorkspace);
    if (!workspace) return targets;
    IEnumObjects* items = nullptr;
    if (SUCCEEDED(CallSlot<HRESULT>(workspace, 10, &items))) {
      IUnknown* item = nullptr;
      ULONG fetched = 0;
      while (items->Next(1, &item, &fetched) == S_OK && fetched == 1) targets.push_back(item);
      items->Release();
    }
    workspace->Release();
    return targets;
  }
  // As callers reach a target's record: operation 6, then the container's operation 3; the container is
  // released before the record is used.
  static IdeContext* RecordOf(IUnknown* target) {
    IUnknown* provider = nullptr;
    if (FAILED(CallSlot<HRESULT>(target, 6, &provider)) || !provider) return nullptr;
    void* record = nullptr;
    if (FAILED(CallSlot<HRESULT>(provider, 3, &IID_IQX_IdeContext, &record))) record = nullptr;
    provider->Release();
    return static_cast<IdeContext*>(record);
  }
  std::vector<std::u16string> Libraries(void* session) {
    LONG count = 0;
    LPWSTR* list = m_getLibraryList(session, &count);
    std::vector<std::u16string> paths(list, list + count);
    m_free(session, list);
    return paths;
  }
  // Where the machine was loaded from, under the name it knows itself by.
  std::u16string MachineLibrary() {
    WCHAR module[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(m_machine, module, MAX_PATH);
    std::u16string file(module, length);
    EXPECT_NE(std::u16string::npos, file.rfind(u'\\'));
    return file.substr(0, file.rfind(u'\\') + 1) + u"qxvm190.dll";
  }
  static void ReleaseAll(const std::vector<IUnknown*>& objects) {
    for (IUnknown* object : objects) object->Release();
  }

  HMODULE m_machine = nullptr;
  decltype(&VmGetLibraryList) m_getLibraryList = nullptr;
  decltype(&VmFree) m_free = nullptr;
};

TEST_F(TargetContextTest, EachTargetHasARecordWithASessionOverItsLibraries) {
  std::vector<IUnknown*> targets = Targets();
  ASSERT_EQ(2u, targets.size());
  IdeContext* app = RecordOf(targets[0]);
  IdeContext* tools = RecordOf(targets[1]);
  ASSERT_NE(nullptr, app);
  ASSERT_NE(nullptr, tools);
  EXPECT_NE(app, tools);
  EXPECT_EQ(app, RecordOf(targets[0]));  // the same record every time
  ASSERT_NE(nullptr, app->vm);
  ASSERT_NE(nullptr, tools->vm);
  EXPECT_NE(app->vm, tools->vm);
  EXPECT_EQ((std::vector<std::u16string>{Path(u"app.qxl"), Path(u"shared.qxl"), MachineLibrary()}),
            Libraries(app->vm));
  EXPECT_EQ((std::vector<std::u16string>{Path(u"shared.qxl"), Path(u"sub\\tools.qxl"), MachineLibrary()}),
            Libraries(tools->vm));

  // Each record has a pool of its own and describes the IDE it runs in.
  IdeContext* ide = m_host->Context();
  EXPECT_NE(nullptr, app->pool);
  EXPECT_NE(ide->pool, app->pool);
  EXPECT_NE(tools->pool, app->pool);
  EXPECT_EQ(ide->ContextFlags, app->ContextFlags);
  EXPECT_EQ(ide->frameWindow, app->frameWindow);
  EXPECT_EQ(ide->menuExtender, app->menuExtender);

  // The record's own container answers the record, and the IDE's services besides.
  void* record = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(app->serviceProvider, 3, &IID_IQX_IdeContext, &record));
  EXPECT_EQ(app, record);
  auto* workspace = QueryService<IUnknown>(app->serviceProvider, IID_IQX_IdeWorkspace);
  auto* fromIde = QueryService<IUnknown>(Services(), IID_IQX_IdeWorkspace);
  ASSERT_NE(nullptr, workspace);
  EXPECT_EQ(fromIde, workspace);
  workspace->Release();
  fromIde->Release();
  ReleaseAll(targets);
}

TEST_F(TargetContextTest, SessionFollowsTheTargetWhenItIsReadAgain) {
  std::vector<IUnknown*> targets = Targets();
  ASSERT_EQ(2u, targets.size());
  IdeContext* app = RecordOf(targets[0]);
  ASSERT_NE(nullptr, app);
  void* session = app->vm;
  ASSERT_TRUE(qxhost::WriteTargetFile({Path(u"app.qxt"), u"tools", Path(u"sub\\tools.qxl"), {Path(u"sub\\tools.qxl")}}));
  auto* workspace = QueryService<IUnknown>(Services(), IID_IQX_IdeWorkspace);
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(workspace, 11, targets[0]));
  workspace->Release();
  EXPECT_EQ(app, RecordOf(targets[0]));
  EXPECT_EQ(session, app->vm);
  EXPECT_EQ((std::vector<std::u16string>{Path(u"sub\\tools.qxl"), MachineLibrary()}), Libraries(app->vm));
  ReleaseAll(targets);
}

TEST_F(TargetContextTest, RecordLivesWhileItsContainerIsHeld) {
  std::vector<IUnknown*> targets = Targets();
  ASSERT_EQ(2u, targets.size());
  IUnknown* provider = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(targets[1], 6, &provider));
  ASSERT_TRUE(m_host->CloseWorkspace());
  ReleaseAll(targets);
  // Closed, but still held through its container: the record and its session still answer.
  void* record = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(provider, 3, &IID_IQX_IdeContext, &record));
  EXPECT_EQ(3u, Libraries(static_cast<IdeContext*>(record)->vm).size());
  provider->Release();
}

}  // namespace
