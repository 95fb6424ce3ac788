// The compiler object: object sources written out of and read into their libraries, and deleted.
#include <gtest/gtest.h>

#include "compiler.h"
#include "engine_factory.h"
#include "engine_fixture.h"
#include "paths/paths.h"

using namespace SourceControlNS;
using namespace enginetest;

// Drives the compiler object against a scripted painter (m_fake) and checks three things side by
// side: the result code, the calls the painter received and the texts the engine put out. SetUp
// lays out a workspace and a library with two objects; a test then calls Activate, without which
// export, import and delete are refused. Exports go to the library's folder below ws_objects, and
// the import and delete tests place or change files at that same spot. The last tests reach the
// painter through free functions that read library lists or import one file.
class CompilerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The files stand for objects without being their source: the painter's answer is scripted.
    m_fake->importForReal = false;
    MakeFile(u"ws\\sales.qxw");
    // Two kinds of object, so that the tests can follow both suffix pairs: .win to .srw and .men
    // to .srm.
    MakeLibrary(u"ws\\lib\\app.qxl", {{u"w_main.srw", u"forward\r\nglobal type w_main from window\r\n"},
                                        {u"m_menu.srm", u"forward\r\nglobal type m_menu from menu\r\n"}});
    m_workspace->SetPath(Path(u"ws\\sales.qxw"));
    m_compiler = CCompiler::Create();
  }
  void TearDown() override {
    // The compiler goes before the base fixture takes down its own part.
    m_compiler->Release();
    EngineTest::TearDown();
  }
  // Both steps count: GuardsComeFirst gets 1 from an export before the engine is initialized and
  // 14 once it is but no type is set.
  void Activate(const char16_t* type = u"Git") {
    InitializeEngine();
    State().SetText(u"Type", type);
  }

  const std::u16string m_library = Path(u"ws\\lib\\app.qxl");
  // The library's path below the workspace folder is repeated under ws_objects with .src added:
  // ws\lib\app.qxl gives ws\ws_objects\lib\app.qxl.src.
  const std::u16string m_sources = Path(u"ws\\ws_objects\\lib\\app.qxl.src");
  // One reference, taken in SetUp and given back in TearDown; a test that released it itself would
  // release it twice.
  CCompiler* m_compiler = nullptr;
};

TEST_F(CompilerTest, TheFactoryMakesANewOneEachTime) {
  auto* first = static_cast<ICompiler*>(CreateEngineObject(4));
  auto* second = static_cast<ICompiler*>(CreateEngineObject(4));
  ASSERT_NE(nullptr, first);
  // Both objects are still held here, so different addresses do mean different objects.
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
  // The refusals come before the painter is reached, so it has recorded nothing.
  EXPECT_TRUE(m_fake->compilerCalls.empty());
}

TEST_F(CompilerTest, ExportsAnEntryIntoItsLibrarysSourceFolder) {
  Activate();
  // With a last argument of 1 the name comes as w_main.win and is turned into w_main.srw; the call
  // with 0 further down passes the source name as it is.
  EXPECT_EQ(0, m_compiler->ExportObjects(m_library.c_str(), u"w_main.win", 1));
  ASSERT_EQ(1u, m_fake->compilerCalls.size());
  EXPECT_EQ("export-entry", m_fake->compilerCalls[0].operation);
  EXPECT_EQ(m_library, m_fake->compilerCalls[0].first);
  // The fake records the entry and the target folder as one text with a bar between them.
  EXPECT_EQ(u"w_main.srw|" + m_sources, m_fake->compilerCalls[0].second);
  EXPECT_TRUE(IsExistingFolder(m_sources));
  EXPECT_TRUE(OutputTexts().empty());
  EXPECT_EQ(1, QX_IsObjectSrcSame(m_workspace.get(), m_library.c_str(), 0, u"w_main.srw")) << "the export file is real";

  EXPECT_EQ(0, m_compiler->ExportObjects(m_library.c_str(), u"w_main.srw", 0));
  EXPECT_EQ(u"w_main.srw|" + m_sources, m_fake->compilerCalls.back().second);
}

TEST_F(CompilerTest, ExportRefusalsAndFailures) {
  Activate();
  // These three are turned away before the painter is called and leave no text: a library outside
  // the workspace folder, a path that is no .qxl, and an object name without a suffix.
  MakeFile(u"other\\x.qxl");
  EXPECT_EQ(-1, m_compiler->ExportObjects(Path(u"other\\x.qxl").c_str(), u"w.win", 1)) << "outside the workspace";
  EXPECT_EQ(-1, m_compiler->ExportObjects(Path(u"ws\\notes.txt").c_str(), u"w.win", 1));
  EXPECT_EQ(-1, m_compiler->ExportObjects(m_library.c_str(), u"noname", 1));
  EXPECT_TRUE(m_fake->compilerCalls.empty());
  EXPECT_TRUE(OutputTexts().empty());

  // From here the arguments pass the checks and the failure comes from the work itself, so each
  // one leaves a text. The text names the source file, w_gone.srw, and not the w_gone.win that was
  // passed.
  EXPECT_EQ(-1, m_compiler->ExportObjects(m_library.c_str(), u"w_gone.win", 1));
  MakeFile(u"ws\\text.qxl", "a text file, not a library");
  EXPECT_EQ(-1, m_compiler->ExportObjects(Path(u"ws\\text.qxl").c_str(), u"w_main.win", 1));
  EXPECT_EQ((std::vector<std::u16string>{
                u"Failed to export file: w_gone.srw\tError code: Failed to export the QXL object file.",
                u"Failed to export file: w_main.srw\tError code: Failed to open the QXL."}),
            OutputTexts());
}

TEST_F(CompilerTest, ImportsChangedSourcesOnly) {
  Activate();
  // Kind 1002 stands for the suffix .srw and 1004 for .srm. Having nothing to import is a success,
  // so 0 alone does not tell whether the painter was called.
  EXPECT_EQ(0, m_compiler->ImportObjects(m_library.c_str(), u"w_main", 1002, 1, nullptr, nullptr));
  EXPECT_TRUE(m_fake->compilerCalls.empty()) << "no source file";

  ASSERT_EQ(0, m_compiler->ExportObjects(m_library.c_str(), u"w_main.win", 1));
  // The export just made is dropped from the record, or it would count as a call of the import
  // below.
  m_fake->compilerCalls.clear();
  EXPECT_EQ(0, m_compiler->ImportObjects(m_library.c_str(), u"w_main", 1002, 1, nullptr, nullptr));
  EXPECT_TRUE(m_fake->compilerCalls.empty()) << "the library holds that source already";

  // The file now differs from the library, so the imports that follow are skipped for their own
  // reasons and not because the sources match.
  MakeFile(u"ws\\ws_objects\\lib\\app.qxl.src\\w_main.srw", "changed");
  EXPECT_EQ(0, m_compiler->ImportObjects(m_library.c_str(), u"w_main", 1010, 1, nullptr, nullptr))
      << "a kind without an export suffix";
  EXPECT_EQ(0, m_compiler->ImportObjects(m_library.c_str(), u"", 1002, 1, nullptr, nullptr)) << "no object";
  EXPECT_EQ(0, m_compiler->ImportObjects(m_library.c_str(), nullptr, 1002, 1, nullptr, nullptr));
  MakeFolder(u"ws\\ws_objects\\lib\\app.qxl.src\\m_menu.srm");
  EXPECT_EQ(0, m_compiler->ImportObjects(m_library.c_str(), u"m_menu", 1004, 1, nullptr, nullptr))
      << "a folder is no source file";
  EXPECT_TRUE(m_fake->compilerCalls.empty());

  // Starts at 0, which is also the answer of a successful export; the -1 below therefore proves
  // that the nested call ran and was refused.
  LONG exportDuringImport = 0;
  m_fake->duringImport = [&] { exportDuringImport = m_compiler->ExportObjects(m_library.c_str(), u"w_main.win", 1); };
  // The same changed file as before, now with a kind that has a suffix, so it reaches the painter.
  EXPECT_EQ(0, m_compiler->ImportObjects(m_library.c_str(), u"w_main", 1002, 1, nullptr, nullptr));
  // One call only: the nested export was refused before it got to the painter.
  ASSERT_EQ(1u, m_fake->compilerCalls.size());
  EXPECT_EQ(m_sources + u"\\w_main.srw", m_fake->compilerCalls[0].first);
  EXPECT_EQ(-1, exportDuringImport) << "no export while the painter imports";
  EXPECT_EQ(0, m_compiler->ExportObjects(m_library.c_str(), u"w_main.win", 1)) << "and again afterwards";
}

TEST_F(CompilerTest, RejectedImportsAreWorded) {
  Activate();
  // No export came first; the text differs from the library's entry, so the import is not skipped
  // as unchanged.
  MakeFile(u"ws\\ws_objects\\lib\\app.qxl.src\\w_main.srw", "changed");
  // An answer of 0 is a refusal, and importError gives its reason: 115 has a text of its own that
  // names the object, while 313 gets the general one.
  m_fake->importAnswer = 0;
  m_fake->importError = 115;
  EXPECT_EQ(-1, m_compiler->ImportObjects(m_library.c_str(), u"w_main", 1002, 1, nullptr, nullptr));
  m_fake->importError = 313;
  EXPECT_EQ(-1, m_compiler->ImportObjects(m_library.c_str(), u"w_main", 1002, 1, nullptr, nullptr));
  EXPECT_EQ((std::vector<std::u16string>{
                u"Failed to open [ w_main ]due to illegal code in it. Please open the source file of [ w_main ] in the "
                u"checkout directory, and locate and fix the illegal code.",
                u"Failed to import file. Error code: Failed to import the QXL object file."}),
            OutputTexts());
}

TEST_F(CompilerTest, DeletesThroughTheClientOrFromTheDisk) {
  Activate();
  // An empty name has its own code, apart from the 14 of a missing type and the -1 of a failed
  // delete.
  EXPECT_EQ(13, m_compiler->DeleteObjectSource(m_library.c_str(), u""));
  MakeFile(u"ws\\ws_objects\\lib\\app.qxl.src\\w_main.srw");
  Helper().SetObject(kGitClientName, new FakeGitClient());
  // The result follows what is on the disk afterwards, not the client's answer. The fake notes the
  // path and removes nothing, so its success still ends in -1.
  EXPECT_EQ(-1, m_compiler->DeleteObjectSource(m_library.c_str(), u"w_main.win"))
      << "the client answered success but left the file";
  EXPECT_EQ((std::vector<std::u16string>{m_sources + u"\\w_main.srw"}), g_git.deleted);
  EXPECT_TRUE(PathExists(m_sources + u"\\w_main.srw")) << "the client removes it, not the engine";

  g_git.deleteAnswer = -1;
  EXPECT_EQ(0, m_compiler->DeleteObjectSource(m_library.c_str(), u"w_main.win"));
  EXPECT_FALSE(PathExists(m_sources + u"\\w_main.srw")) << "the client failed, so it goes from the disk";

  MakeFile(u"ws\\ws_objects\\lib\\app.qxl.src\\m_menu.srm");
  State().SetText(u"Type", u"Subversion (SVN)");
  // With no client object for the chosen type the file is deleted straight from the disk.
  Helper().SetObject(kSvnClientName, nullptr);
  EXPECT_EQ(0, m_compiler->DeleteObjectSource(m_library.c_str(), u"m_menu.men"));
  EXPECT_FALSE(PathExists(m_sources + u"\\m_menu.srm"));

  MakeFolder(u"ws\\ws_objects\\lib\\app.qxl.src\\m_menu.srm");
  EXPECT_EQ(-1, m_compiler->DeleteObjectSource(m_library.c_str(), u"m_menu.men")) << "a folder in the file's place stays";
}

TEST_F(CompilerTest, ListsTheLibrarysObjects) {
  EXPECT_EQ(-1, m_compiler->ListObjects(m_library.c_str(), nullptr, nullptr)) << "the painter lists nothing";
  m_fake->libraryObjects = {u"w_main.srw", u"app.sra"};
  WCHAR first[32], second[32];
  LPWSTR names[] = {first, second};
  // Purely an output: it goes in as 0 and both names still arrive. The caller supplies the
  // buffers; w_main.srw needs 11 of the 32 characters with its terminator.
  LONG count = 0;
  EXPECT_EQ(0, m_compiler->ListObjects(m_library.c_str(), names, &count));
  EXPECT_EQ(2, count);
  EXPECT_EQ(std::u16string(u"w_main.srw"), first);
  EXPECT_EQ(std::u16string(u"app.sra"), second);
}

TEST_F(CompilerTest, ASourceFileIsWrittenAgainFromItsLibrary) {
  Activate();
  MakeFolder(u"ws\\ws_objects\\lib\\app.qxl.src");
  // Library and entry are worked out from the file's path, and success is 1 here, unlike the 0 of
  // ExportObjects.
  EXPECT_EQ(1, ExportSourceFileFromLibrary(m_sources + u"\\w_main.srw", *m_compiler));
  ASSERT_EQ(1u, m_fake->compilerCalls.size());
  EXPECT_EQ(u"w_main.srw|" + m_sources, m_fake->compilerCalls[0].second);
  // There is no gone.qxl for this path to lead back to, so the answer is 0.
  EXPECT_EQ(0, ExportSourceFileFromLibrary(Path(u"ws\\ws_objects\\lib\\gone.qxl.src\\x.srw"), *m_compiler));
  // A namespaced entry's file holds "~" where its name holds ":"; the library knows it only by its name.
  EXPECT_EQ(1, ExportSourceFileFromLibrary(m_sources + u"\\sales~~reports~~w_daily.srw", *m_compiler));
  // Each "~" became ":", so "~~" gives "::". The library from SetUp has no such entry; what counts
  // is the name handed over.
  EXPECT_EQ(u"sales::reports::w_daily.srw|" + m_sources, m_fake->compilerCalls.back().second);
}

TEST_F(CompilerTest, TheReadersReportTheLibrariesThePainterReads) {
  const std::u16string shared = Path(u"ws\\lib\\shared.qxl");
  MakeLibrary(u"ws\\lib\\shared.qxl", {});
  const std::u16string sales = Path(u"ws\\sales.qxt"), stock = Path(u"ws\\stock.qxt");
  ASSERT_TRUE(qxhost::WriteTargetFile({sales, u"sales", m_library, {m_library, shared}}));
  ASSERT_TRUE(qxhost::WriteTargetFile({stock, u"stock", shared, {shared}}));
  ASSERT_TRUE(qxhost::WriteWorkspaceFile({Path(u"ws\\sales.qxw"), {sales, stock}, sales}));

  std::vector<std::u16string> libraries;
  EXPECT_EQ(1, ReadWorkspaceTargets(libraries, m_host.get()));
  // The lists are joined in target order and repeats are kept: sales gives app.qxl and shared.qxl,
  // stock gives shared.qxl again.
  EXPECT_EQ((std::vector<std::u16string>{m_library, shared, shared}), libraries) << "every target's libraries";
  ASSERT_FALSE(m_fake->compilerCalls.empty());
  EXPECT_EQ("workspace-libraries", m_fake->compilerCalls[0].operation);
  EXPECT_EQ(Path(u"ws\\sales.qxw"), m_fake->compilerCalls[0].first) << "the painter gets the workspace file";

  libraries.clear();
  EXPECT_EQ(1, ReadTargetLibraries(libraries, stock));
  EXPECT_EQ(std::vector<std::u16string>{shared}, libraries);

  libraries.clear();
  // Only the second item has a path, so the first must be passed over without ending the search.
  m_fake->itemPaths[&m_items[1]] = sales;
  FakeSelection selection({&m_items[0], &m_items[1]});
  EXPECT_EQ(1, ReadSelectionLibraries(&selection, m_host.get(), libraries)) << "the first item with a path";
  EXPECT_EQ((std::vector<std::u16string>{m_library, shared}), libraries);
  FakeSelection nothing({&m_items[0]});
  libraries.clear();
  EXPECT_EQ(0, ReadSelectionLibraries(&nothing, m_host.get(), libraries));
  EXPECT_TRUE(libraries.empty());

  libraries.clear();
  SetLibraryNamesForTesting(u"nopainter.dll", kSystemLibrary);
  // The result stays 1, so the empty list is the only sign that nothing was read.
  EXPECT_EQ(1, ReadTargetLibraries(libraries, stock)) << "without a painter nothing is read";
  EXPECT_TRUE(libraries.empty());
}

TEST_F(CompilerTest, ImportFileGivesThePainterTheItemsTargetOrNone) {
  Activate();
  MakeFile(u"ws\\ws_objects\\lib\\app.qxl.src\\w_main.srw", "changed");
  const std::u16string source = m_sources + u"\\w_main.srw";
  m_fake->itemTarget = Path(u"ws\\sales.qxt");
  EXPECT_EQ(0, ImportFile(m_host.get(), source, *m_compiler, &m_items[0], m_library));
  m_fake->itemTarget.clear();
  // The scripted painter leaves the library as it was, so the file still differs and the second
  // import is not skipped.
  EXPECT_EQ(0, ImportFile(m_host.get(), source, *m_compiler, &m_items[0], m_library));
  ASSERT_EQ(2u, m_fake->compilerCalls.size());
  EXPECT_EQ(Path(u"ws\\sales.qxt"), m_fake->compilerCalls[0].target);
  EXPECT_EQ(u"<none>", m_fake->compilerCalls[1].target) << "no target: none, never a result word";
  EXPECT_EQ(static_cast<IUnknown*>(m_host.get()), m_fake->compilerCalls[1].ideObject);
  SetLibraryNamesForTesting(u"nopainter.dll", kSystemLibrary);
  EXPECT_EQ(-1, ImportFile(m_host.get(), source, *m_compiler, &m_items[0], m_library)) << "no painter library";
  // The missing painter shows in the result alone; no text is put out.
  EXPECT_TRUE(OutputTexts().empty());
}
