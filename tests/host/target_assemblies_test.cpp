// target_assemblies_test.cpp - a target's .NET assemblies, named by the "assemblies" key of its file, through
// the .NET assemblies interface as the browsers use it: the list of assemblies and the table of their types.
#include <qxmt190.h>

#include "host_fixture.h"

namespace {

class TargetAssembliesTest : public HostTest {
 protected:
  // A workspace with a target that references two assemblies and one that references none.
  void SetUp() override {
    HostTest::SetUp();
    for (auto name : {"app.qxl", "tools.qxl"}) MakeFile(name, "");
    qxhost::TargetDefinition app{Path(u"app.qxt"), u"app", Path(u"app.qxl"), {Path(u"app.qxl")}};
    app.assemblies = {Path(u"net\\Sales.Orders.qxm"), Path(u"common.qxm")};
    ASSERT_TRUE(qxhost::WriteTargetFile(app));
    ASSERT_TRUE(qxhost::WriteTargetFile({Path(u"tools.qxt"), u"tools", Path(u"tools.qxl"), {Path(u"tools.qxl")}}));
    ASSERT_TRUE(qxhost::WriteWorkspaceFile({Path(u"demo.qxw"), {Path(u"app.qxt"), Path(u"tools.qxt")}, {}}));
    ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"demo.qxw")));
    m_workspace = QueryService<IUnknown>(Services(), IID_IQX_IdeWorkspace);
    ASSERT_NE(nullptr, m_workspace);
  }
  void TearDown() override {
    if (m_workspace) m_workspace->Release();
    HostTest::TearDown();
  }
  // The target of that label (workspace operation 9), referenced.
  IUnknown* Target(const char16_t* label) {
    IUnknown* target = nullptr;
    return SUCCEEDED(CallSlot<HRESULT>(m_workspace, 9, static_cast<LPCWSTR>(label), &target)) ? target : nullptr;
  }
  // The target's .NET assemblies interface, asked as the browsers ask it (operation 0); null when not answered.
  IUnknown* Assemblies(IUnknown* target) {
    void* out = nullptr;
    return SUCCEEDED(CallSlot<HRESULT>(target, 0, &IID_IQX_DotNetAssemblies, &out)) ? static_cast<IUnknown*>(out)
                                                                                   : nullptr;
  }
  // What operation 3 adds to a new list: "target text | path" per record.
  std::vector<std::u16string> Listed(IUnknown* assemblies) {
    ShrPool* pool = ShrHeapCreate(0);
    ShrList* list = ShrListCreate(pool, 0);
    std::vector<std::u16string> lines;
    EXPECT_EQ(S_OK, CallSlot<HRESULT>(assemblies, 3, list));
    while (auto* record = static_cast<QX_DotNetAssemblyRecord*>(ShrListNext(list)))
      lines.push_back(std::u16string(record->target) + u" | " + record->path);
    ShrListDestroy(list);
    ShrHeapDestroy(pool);
    return lines;
  }
  IUnknown* m_workspace = nullptr;
};

TEST_F(TargetAssembliesTest, TheTargetListsItsAssembliesInFileOrder) {
  IUnknown* app = Target(u"app");
  ASSERT_NE(nullptr, app);
  IUnknown* assemblies = Assemblies(app);
  ASSERT_NE(nullptr, assemblies);
  EXPECT_EQ((std::vector<std::u16string>{u"Sales.Orders.qxm | " + Path(u"net\\Sales.Orders.qxm"),
                                         u"common.qxm | " + Path(u"common.qxm")}),
            Listed(assemblies));
  EXPECT_EQ(E_POINTER, CallSlot<HRESULT>(assemblies, 3, static_cast<ShrList*>(nullptr)));
  // The interface is the target's own: asked back, it gives the same target.
  void* back = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(assemblies, 0, &IID_IQX_Target, &back));
  EXPECT_EQ(static_cast<void*>(app), back);
  static_cast<IUnknown*>(back)->Release();
  assemblies->Release();
  app->Release();

  IUnknown* tools = Target(u"tools");
  ASSERT_NE(nullptr, tools);
  EXPECT_EQ(nullptr, Assemblies(tools));
  tools->Release();
}

TEST_F(TargetAssembliesTest, TypesRegisteredInTheTableAreFoundAgain) {
  IUnknown* app = Target(u"app");
  ASSERT_NE(nullptr, app);
  IUnknown* assemblies = Assemblies(app);
  ASSERT_NE(nullptr, assemblies);
  IUnknown* table = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(assemblies, 7, &table));
  IStringObject* node = nullptr;
  ASSERT_EQ(S_OK, ShrStringCreate(u"stands for a type node", &node));
  IUnknown* found = nullptr;
  EXPECT_EQ(E_FAIL, CallSlot<HRESULT>(table, 8, static_cast<LPCWSTR>(u"Order"), &found));
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(table, 3, static_cast<LPCWSTR>(u"Order"), static_cast<IUnknown*>(node)));
  node->Release();
  table->Release();
  assemblies->Release();

  // Another asking, later, gets the same table.
  assemblies = Assemblies(app);
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(assemblies, 7, &table));
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(table, 8, static_cast<LPCWSTR>(u"Order"), &found));
  EXPECT_EQ(static_cast<IUnknown*>(node), found);
  found->Release();
  table->Release();
  EXPECT_EQ(E_POINTER, CallSlot<HRESULT>(assemblies, 7, static_cast<IUnknown**>(nullptr)));
  assemblies->Release();
  app->Release();
}

TEST_F(TargetAssembliesTest, TheKeyIsReadBackAndFollowsTheFile) {
  std::string file = HostContents("app.qxt");
  EXPECT_NE(std::string::npos, file.find("assemblies \"net\\Sales.Orders.qxm;common.qxm\";")) << file;
  qxhost::TargetDefinition read;
  ASSERT_EQ(u"", qxhost::ReadTargetFile(Path(u"app.qxt"), read));
  EXPECT_EQ((std::vector<std::u16string>{Path(u"net\\Sales.Orders.qxm"), Path(u"common.qxm")}), read.assemblies);
  // A target without the key writes none.
  EXPECT_EQ(std::string::npos, HostContents("tools.qxt").find("assemblies"));

  // The target's file read again (workspace operation 11) without its assemblies: no interface any more; and
  // with one, the list follows.
  IUnknown* app = Target(u"app");
  ASSERT_NE(nullptr, app);
  ASSERT_TRUE(qxhost::WriteTargetFile({Path(u"app.qxt"), u"app", Path(u"app.qxl"), {Path(u"app.qxl")}}));
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(m_workspace, 11, app));
  EXPECT_EQ(nullptr, Assemblies(app));
  MakeFile("app.qxt", "appname \"app\";\napplib \"app.qxl\";\nliblist \"app.qxl\";\nASSEMBLIES \"one.qxm;;\";\n");
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(m_workspace, 11, app));
  IUnknown* assemblies = Assemblies(app);
  ASSERT_NE(nullptr, assemblies);
  EXPECT_EQ((std::vector<std::u16string>{u"one.qxm | " + Path(u"one.qxm")}), Listed(assemblies));
  assemblies->Release();
  // A key without a quoted value is a problem of the file, as for the other keys.
  MakeFile("app.qxt", "appname \"app\";\napplib \"app.qxl\";\nassemblies one.qxm;\n");
  EXPECT_EQ(E_FAIL, CallSlot<HRESULT>(m_workspace, 11, app));
  app->Release();
}

}  // namespace
