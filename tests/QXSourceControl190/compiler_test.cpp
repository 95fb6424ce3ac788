// The compiler object: object sources written out of and read into their libraries, and deleted.
#include <gtest/gtest.h>

#include "compiler.h"
#include "engine_factory.h"
#include "engine_fixture.h"
#include "paths/paths.h"

using namespace SourceControlNS;
using namespace enginetest;

class CompilerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MakeFile(u"ws\\sales.qxw");
    MakeFile(u"ws\\lib\\app.qxl");
    m_workspace->SetPath(Path(u"ws\\sales.qxw"));
    m_compiler = CCompiler::Create();
  }
  void TearDown() override {
    m_compiler->Release();
    EngineTest::TearDown();
  }
  void Activate(const char16_t* type = u"Git") {
    InitializeEngine();
    State().SetText(u"Type", type);
  }

  const std::u16string m_library = Path(u"ws\\lib\\app.qxl");
  const std::u16string m_sources = Path(u"ws\\ws_objects\\lib\\app.qxl.src");
  CCompiler* m_compiler = nullptr;
};

TEST_F(CompilerTest, TheFactoryMakesANewOneEachTime) {
  auto* first = static_cast<ICompiler*>(CreateEngineObject(4));
  auto* second = static_cast<ICompiler*>(CreateEngineObject(4));
  ASSERT_NE(nullptr, first);
  EXPECT_NE(first, second);
  EXPECT_EQ(-1, first->Reserved2());
  first->Release();
  second->Release();
}

TEST_F(CompilerTest, GuardsComeFirst) {
  EXPECT_EQ(1, m_compiler->ExportObjects(m_library.c_str(), u"w_main.win", 1));
  InitializeEngine();
  EXPECT_EQ(14, m_compiler->ExportObjects(m_library.c_str(), u"w_main.win", 1)) << "no system: nothing to keep";
  EXPECT_EQ(14, m_compiler->ImportObjects(m_library.c_str(), u"w_main", 1002, 1, nullptr, nullptr));
  EXPECT_EQ(14, m_compiler->DeleteObjectSource(m_library.c_str(), u"w_main.win"));
  EXPECT_TRUE(m_fake->compilerCalls.empty());
}

TEST_F(CompilerTest, ExportsAnEntryIntoItsLibrarysSourceFolder) {
  Activate();
  EXPECT_EQ(0, m_compiler->ExportObjects(m_library.c_str(), u"w_main.win", 1));
  ASSERT_EQ(1u, m_fake->compilerCalls.size());
  EXPECT_EQ("export-entry", m_fake->compilerCalls[0].operation);
  EXPECT_EQ(m_library, m_fake->compilerCalls[0].first);
  EXPECT_EQ(u"w_main.srw|" + m_sources, m_fake->compilerCalls[0].second);
  EXPECT_TRUE(IsExistingFolder(m_sources));
  EXPECT_TRUE(OutputTexts().empty());

  EXPECT_EQ(0, m_compiler->ExportObjects(m_library.c_str(), u"w_main.srw", 0));
  EXPECT_EQ(u"w_main.srw|" + m_sources, m_fake->compilerCalls.back().second);
}

TEST_F(CompilerTest, ExportRefusalsAndFailures) {
  Activate();
  MakeFile(u"other\\x.qxl");
  EXPECT_EQ(-1, m_compiler->ExportObjects(Path(u"other\\x.qxl").c_str(), u"w.win", 1)) << "outside the workspace";
  EXPECT_EQ(-1, m_compiler->ExportObjects(Path(u"ws\\notes.txt").c_str(), u"w.win", 1));
  EXPECT_EQ(-1, m_compiler->ExportObjects(m_library.c_str(), u"noname", 1));
  EXPECT_TRUE(m_fake->compilerCalls.empty());
  EXPECT_TRUE(OutputTexts().empty());

  m_fake->entryExportAnswer = 0;
  m_fake->exportError = 302;
  EXPECT_EQ(-1, m_compiler->ExportObjects(m_library.c_str(), u"w_main.win", 1));
  EXPECT_EQ((std::vector<std::u16string>{u"Failed to export file: w_main.srw\tError code: Failed to open the QXL.."}),
            OutputTexts());
}

TEST_F(CompilerTest, ImportsChangedSourcesOnly) {
  Activate();
  EXPECT_EQ(0, m_compiler->ImportObjects(m_library.c_str(), u"w_main", 1002, 1, nullptr, nullptr));
  EXPECT_TRUE(m_fake->compilerCalls.empty()) << "no source file";

  MakeFile(u"ws\\ws_objects\\lib\\app.qxl.src\\w_main.srw");
  m_fake->objectSourceSame = 1;
  EXPECT_EQ(0, m_compiler->ImportObjects(m_library.c_str(), u"w_main", 1002, 1, nullptr, nullptr));
  EXPECT_TRUE(m_fake->compilerCalls.empty()) << "the library holds that source already";

  m_fake->objectSourceSame = 0;
  EXPECT_EQ(0, m_compiler->ImportObjects(m_library.c_str(), u"w_main", 1010, 1, nullptr, nullptr))
      << "a kind without an export suffix";
  EXPECT_TRUE(m_fake->compilerCalls.empty());

  LONG exportDuringImport = 0;
  m_fake->duringImport = [&] { exportDuringImport = m_compiler->ExportObjects(m_library.c_str(), u"w_main.win", 1); };
  EXPECT_EQ(0, m_compiler->ImportObjects(m_library.c_str(), u"w_main", 1002, 1, nullptr, nullptr));
  ASSERT_EQ(1u, m_fake->compilerCalls.size());
  EXPECT_EQ(m_sources + u"\\w_main.srw", m_fake->compilerCalls[0].first);
  EXPECT_EQ(-1, exportDuringImport) << "no export while the painter imports";
  EXPECT_EQ(0, m_compiler->ExportObjects(m_library.c_str(), u"w_main.win", 1)) << "and again afterwards";
}

TEST_F(CompilerTest, RejectedImportsAreWorded) {
  Activate();
  MakeFile(u"ws\\ws_objects\\lib\\app.qxl.src\\w_main.srw");
  m_fake->importAnswer = 0;
  m_fake->importError = 115;
  EXPECT_EQ(-1, m_compiler->ImportObjects(m_library.c_str(), u"w_main", 1002, 1, nullptr, nullptr));
  m_fake->importError = 313;
  EXPECT_EQ(-1, m_compiler->ImportObjects(m_library.c_str(), u"w_main", 1002, 1, nullptr, nullptr));
  EXPECT_EQ((std::vector<std::u16string>{
                u"Failed to open [ w_main ]due to illegal code in it. Please open the source file of [ w_main ] in the "
                u"checkout directory, and locate and fix the illegal code.",
                u"Failed to import file..Error code: Failed to import the QXL object file.."}),
            OutputTexts());
}

TEST_F(CompilerTest, DeletesThroughTheClientOrFromTheDisk) {
  Activate();
  EXPECT_EQ(13, m_compiler->DeleteObjectSource(m_library.c_str(), u""));
  MakeFile(u"ws\\ws_objects\\lib\\app.qxl.src\\w_main.srw");
  Helper().SetObject(kGitClientName, new FakeGitClient());
  EXPECT_EQ(0, m_compiler->DeleteObjectSource(m_library.c_str(), u"w_main.win"));
  EXPECT_EQ((std::vector<std::u16string>{m_sources + u"\\w_main.srw"}), g_git.deleted);
  EXPECT_TRUE(PathExists(m_sources + u"\\w_main.srw")) << "the client removes it, not the engine";

  g_git.deleteAnswer = -1;
  EXPECT_EQ(0, m_compiler->DeleteObjectSource(m_library.c_str(), u"w_main.win"));
  EXPECT_FALSE(PathExists(m_sources + u"\\w_main.srw")) << "the client failed, so it goes from the disk";

  MakeFile(u"ws\\ws_objects\\lib\\app.qxl.src\\m_menu.srm");
  State().SetText(u"Type", u"Subversion (SVN)");
  Helper().SetObject(kSvnClientName, nullptr);
  EXPECT_EQ(0, m_compiler->DeleteObjectSource(m_library.c_str(), u"m_menu.men"));
  EXPECT_FALSE(PathExists(m_sources + u"\\m_menu.srm"));
}

TEST_F(CompilerTest, ListsTheLibrarysObjects) {
  EXPECT_EQ(-1, m_compiler->ListObjects(m_library.c_str(), nullptr, nullptr)) << "the painter lists nothing";
  m_fake->libraryObjects = {u"w_main.srw", u"app.sra"};
  WCHAR first[32], second[32];
  LPWSTR names[] = {first, second};
  LONG count = 0;
  EXPECT_EQ(0, m_compiler->ListObjects(m_library.c_str(), names, &count));
  EXPECT_EQ(2, count);
  EXPECT_EQ(std::u16string(u"w_main.srw"), first);
  EXPECT_EQ(std::u16string(u"app.sra"), second);
}

TEST_F(CompilerTest, ASourceFileIsWrittenAgainFromItsLibrary) {
  Activate();
  MakeFolder(u"ws\\ws_objects\\lib\\app.qxl.src");
  EXPECT_EQ(1, ExportSourceFileFromLibrary(m_sources + u"\\w_main.srw", *m_compiler));
  ASSERT_EQ(1u, m_fake->compilerCalls.size());
  EXPECT_EQ(u"w_main.srw|" + m_sources, m_fake->compilerCalls[0].second);
  EXPECT_EQ(0, ExportSourceFileFromLibrary(Path(u"ws\\ws_objects\\lib\\gone.qxl.src\\x.srw"), *m_compiler));
}
