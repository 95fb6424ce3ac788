// compiler_context_test.cpp - every context record the host makes has a compiler record: a target's takes
// the messages of compiles in the target's session, the IDE's those of the session its context gets.
#include <module_export.h>
#include <qxcmp190.h>
#include <qxvm190.h>

#include "host_fixture.h"

namespace {

class CompilerContextTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    m_compiler = LoadLibraryW(u"qxcmp190.dll");
    ASSERT_NE(nullptr, m_compiler);
    m_getErrorList = QX_EXPORT(m_compiler, CmpGetErrorList);
    m_regenerate = QX_EXPORT(GetModuleHandleW(u"qxvm190.dll"), VmRegenerateEntry);
    ASSERT_TRUE(m_getErrorList && m_regenerate);
    m_app = Path(u"app.qxl");
    ASSERT_EQ(0, ShrLibraryCreate(nullptr, m_app.c_str(), u""));
    HLIBRARY library = ShrLibraryOpen(nullptr, m_app.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    std::u16string source = u"global type u_orphan from u_missing\r\nend type\r\n";
    auto bytes = static_cast<DWORD>(source.size() * sizeof(char16_t));
    ASSERT_EQ(0, ShrEntryOpen(library, u"u_orphan.sru", SHR_ENTRY_WRITE, nullptr));
    ASSERT_EQ(static_cast<int>(bytes), ShrEntryWrite(library, source.data(), bytes));
    ASSERT_EQ(0, ShrEntryClose(library));
    ShrLibraryClose(library);
    ASSERT_TRUE(qxhost::WriteTargetFile({Path(u"app.qxt"), u"app", m_app, {m_app}}));
    ASSERT_TRUE(qxhost::WriteWorkspaceFile({Path(u"demo.qxw"), {Path(u"app.qxt")}, {}}));
    ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"demo.qxw")));
  }
  void TearDown() override {
    HostTest::TearDown();
    if (m_compiler) FreeLibrary(m_compiler);
  }
  // The current target's record, reached as callers reach it: target operation 6, then operation 3.
  IdeContext* TargetRecord() {
    auto* workspace = QueryService<IUnknown>(Services(), IID_IQX_IdeWorkspace);
    IUnknown* target = nullptr;
    if (!workspace || FAILED(CallSlot<HRESULT>(workspace, 12, &target)) || !target) return nullptr;
    workspace->Release();
    IUnknown* provider = nullptr;
    void* record = nullptr;
    if (SUCCEEDED(CallSlot<HRESULT>(target, 6, &provider)) && provider) {
      if (FAILED(CallSlot<HRESULT>(provider, 3, &IID_IQX_IdeContext, &record))) record = nullptr;
      provider->Release();
    }
    target->Release();
    return static_cast<IdeContext*>(record);
  }
  std::vector<std::u16string> Messages(void* compiler) {
    std::vector<std::u16string> texts;
    for (CmpMessage* message = m_getErrorList(static_cast<CmpCompiler*>(compiler)); message; message = message->next)
      texts.emplace_back(message->text);
    return texts;
  }

  HMODULE m_compiler = nullptr;
  decltype(&CmpGetErrorList) m_getErrorList = nullptr;
  decltype(&VmRegenerateEntry) m_regenerate = nullptr;
  std::u16string m_app;
};

TEST_F(CompilerContextTest, ATargetsCompilerTakesTheMessagesOfItsSession) {
  IdeContext* target = TargetRecord();
  ASSERT_NE(nullptr, target);
  ASSERT_NE(nullptr, target->compiler);
  ASSERT_NE(nullptr, target->vm);
  // The IDE's own record works on the open workspace's current target: its session and that session's compiler.
  IdeContext* ide = m_host->Context();
  EXPECT_EQ(target->vm, ide->vm);
  EXPECT_EQ(target->compiler, ide->compiler);

  EXPECT_EQ(0, m_regenerate(target->vm, m_app.c_str(), u"u_orphan.udo"));
  std::vector<std::u16string> expected = {m_app + u"(u_orphan.udo) line 1: unknown ancestor \"u_missing\""};
  EXPECT_EQ(expected, Messages(target->compiler));
}

TEST_F(CompilerContextTest, TheIdesCompilerFollowsTheSessionItsContextGets) {
  IdeContext* ide = m_host->Context();
  ASSERT_NE(nullptr, ide->compiler);
  IdeContext* target = TargetRecord();
  ASSERT_NE(nullptr, target);
  // The IDE's compiler takes the messages of the session its context has.
  ide->vm = target->vm;
  EXPECT_EQ(0, m_regenerate(ide->vm, m_app.c_str(), u"u_orphan.udo"));
  EXPECT_EQ(1u, Messages(ide->compiler).size());
  ide->vm = nullptr;
}

}  // namespace
