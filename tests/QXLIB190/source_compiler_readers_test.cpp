// The workspace and target readers of the compiler service: hand-written files (LF or CR LF, UTF-8 or ANSI
// bytes, long lines) and files the host writes, read directly and through the service's library lists.
#include <painter_exports.h>
#include <gtest/gtest.h>

#include <qxhost/host.h>
#include <qxhost/workspace_files.h>
#include <qxshr190.h>
#include <win/crt_files.h>

#include <memory>
#include <string>
#include <vector>

#include "sourcecontrol_interfaces.h"
#include "sourcecontrolui/source_control_compiler.h"
#include "sourcecontrolui/workspace_readers.h"
#include "testkit/testkit.h"


namespace {

using SourceControlNS::ParseTargetFile;
using SourceControlNS::ParseWorkspaceTargets;
using Texts = std::vector<std::u16string>;

// Each test gets its own drive folder and its own pool. The context handed to the readers is
// zeroed except for that pool, so these tests call the readers without a running IDE; the one test
// that needs the IDE creates it itself.
class SourceReadersTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    m_context.pool = ShrHeapCreate(0);
  }
  void TearDown() override {
    ShrHeapDestroy(m_context.pool);
    DriveSandbox::TearDown();
  }

  IdeContext m_context{};
};

TEST_F(SourceReadersTest, WorkspaceTargets) {
  struct Case {
    const char* name;
    std::string contents;
    Texts targets;
  };
  const std::u16string sub = Path(u"work\\sub\\app.qxt");
  // Each file's text is written out with C++ escapes, so "sub\\\\app.qxt" is two backslashes in
  // the file and comes back as one. Where the closing quote is missing, the path runs to the end
  // of the line as read: CR LF has already become LF, so the expected target is the path plus one
  // LF.
  const Case cases[] = {
      {"marker in capitals, doubled backslash collapsed, CR LF",
       "Save Format v1.0\r\n@BEGIN TARGETS\r\n 0 \"sub\\\\app.qxt\";\r\n@end;\r\n", {sub}},
      {"marker anywhere in its line", "  @Begin Targets\n 0 \"a.qxt\";\n@end;\n", {Path(u"work\\a.qxt")}},
      {"an end marker in capitals ends only for want of a quote",
       "@begin targets\n 0 \"a.qxt\";\n@END\n 0 \"b.qxt\";\n", {Path(u"work\\a.qxt")}},
      {"an end marker in capitals with a quoted path is a target", "@begin targets\n@END \"b.qxt\"\n",
       {Path(u"work\\b.qxt")}},
      {"a blank line ends the block", "@begin targets\n 0 \"a.qxt\";\n\n 0 \"b.qxt\";\n", {Path(u"work\\a.qxt")}},
      {"the last character of a last line keeps its case", "x\r\n@begin targetS", {}},
      {"a quoted path holding the end marker ends the block", "@begin targets\n 0 \"a@end.qxt\";\n 0 \"b.qxt\";\n",
       {}},
      {"a single quote takes the rest with its line end", "@begin targets\n 0 \"sub\\app.qxt\r\n", {sub + u"\n"}},
      {"no target block", "Save Format v1.0\r\nDefaultTarget \"a.qxt\";\r\n", {}},
      {"an absolute target is still put below the folder", "@begin targets\n 0 \"C:\\x\\a.qxt\";\n",
       {Path(u"work\\C:\\x\\a.qxt")}},
      {"UTF-8 and ANSI bytes read as the same name", "@begin targets\n 0 \"caf\xC3\xA9.qxt\";\n 0 \"caf\xE9.qxt\";\n",
       {Path(u"work\\caf\u00E9.qxt"), Path(u"work\\caf\u00E9.qxt")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same file is written anew for each case, and the target list starts empty, so no case
    // sees the targets of the one before.
    MakeFile("work/app.qxw", c.contents);
    Texts targets;
    // The answer 1 means that the file was read, not that it named a target: the case without a
    // block expects 1 with an empty list.
    EXPECT_EQ(1, ParseWorkspaceTargets(Path(u"work\\app.qxw").c_str(), &m_context, targets));
    EXPECT_EQ(c.targets, targets);
  }
  // A missing file, an empty path and a missing context each answer 0. The entry put in beforehand
  // shows that a failed call neither clears the caller's list nor adds to it.
  Texts untouched{u"kept"};
  EXPECT_EQ(0, ParseWorkspaceTargets(Path(u"work\\missing.qxw").c_str(), &m_context, untouched));
  EXPECT_EQ(0, ParseWorkspaceTargets(u"", &m_context, untouched));
  EXPECT_EQ(0, ParseWorkspaceTargets(Path(u"work\\app.qxw").c_str(), nullptr, untouched));
  EXPECT_EQ(Texts{u"kept"}, untouched);
}

TEST_F(SourceReadersTest, TargetFiles) {
  struct Case {
    const char* name;
    std::string contents;
    std::u16string application;
    std::u16string library;  // relative to the target's folder, empty for none
    Texts libraries;         // the same
  };
  // Pushes the key 10239 characters into its line, so that it is found in a later piece of the
  // line and not in the first.
  const std::string longLine(10239, 'x');
  // The order of the keys decides what stays in the list. A piece is dropped when it equals the
  // application library known so far, whatever its case. Before any applib line that library is
  // empty, so "app.qxl" stays and empty pieces go; after it "APP.qxl" goes and an empty piece
  // stays. In "a.qxl;;b.qxl;" the closing semicolon adds no fourth piece.
  const Case cases[] = {
      {"keys in mixed case: the value is lowered, the folder is not", "AppName \"MyApp\";\r\nAppLib \"MyApp.qxl\";\r\n",
       u"myapp", u"myapp.qxl", {}},
      {"a list before the application library keeps it", "liblist \"a.qxl;app.qxl\";\napplib \"app.qxl\";\n", u"",
       u"app.qxl", {u"a.qxl", u"app.qxl"}},
      {"a list after the application library drops it", "applib \"app.qxl\";\nliblist \"a.qxl;APP.qxl\";\n", u"",
       u"app.qxl", {u"a.qxl"}},
      {"empty pieces without an application library are dropped", "liblist \"a.qxl;;b.qxl;\";\n", u"", u"",
       {u"a.qxl", u"b.qxl"}},
      {"an empty piece after the application library stays", "applib \"app.qxl\";\nliblist \"a.qxl;;b.qxl;\";\n",
       u"", u"app.qxl", {u"a.qxl", u"<empty>", u"b.qxl"}},
      {"the application name key is tested first, anywhere in the line", "LibList \"applib.qxl;x.qxl\";\n", u"",
       u"applib.qxl;x.qxl", {}},
      {"a key line without a quote ends the reading", "appname \"a\";\napplib\napplib \"b.qxl\";\n", u"a", u"", {}},
      {"later lines replace the name and add to the list",
       "appname \"a\";\nliblist \"x.qxl\";\nappname \"b\";\nliblist \"y.qxl\";\n", u"b", u"", {u"x.qxl", u"y.qxl"}},
      {"a key in the second piece of a long line", longLine + "liblist \"a.qxl\";\n", u"", u"", {u"a.qxl"}},
      {"full paths in the list stay as they are", "liblist \"c:\\lib\\a.qxl\";\n", u"", u"", {u"<c:\\lib\\a.qxl>"}},
  };
  const std::u16string folder = Path(u"w\\t\\");
  // Turns the table's short names into the paths expected: "<empty>" is an empty piece, a name in
  // angle brackets is taken as it stands without them, and anything else is put below the target's
  // folder. "<empty>" has to be tested first, because the bracket rule would make "empty" of it.
  auto full = [&](const std::u16string& name) {
    if (name == u"<empty>") return std::u16string();
    if (name.size() > 2 && name.front() == u'<') return name.substr(1, name.size() - 2);
    return folder + name;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeFile("w/t/x.qxt", c.contents);
    std::u16string application, library;
    Texts libraries;
    EXPECT_EQ(1, ParseTargetFile(Path(u"w\\t\\x.qxt").c_str(), &m_context, application, library, libraries));
    EXPECT_EQ(c.application, application);
    // A target without an application library must give an empty text, not the bare folder. A
    // value holding a semicolon, as in "applib.qxl;x.qxl", is expected as one path and is not
    // split.
    EXPECT_EQ(c.library.empty() ? u"" : full(c.library), library);
    Texts expected;
    for (const auto& name : c.libraries) expected.push_back(full(name));
    EXPECT_EQ(expected, libraries);
  }
  std::u16string application, library;
  Texts libraries;
  EXPECT_EQ(0, ParseTargetFile(Path(u"w\\t\\missing.qxt").c_str(), &m_context, application, library, libraries));
}

TEST_F(SourceReadersTest, CollapsingAndSplitting) {
  // A run of backslashes becomes one wherever it stands, at the start as well, so the two before
  // "srv" end as one.
  EXPECT_EQ(u"\\srv\\x\\a.qxt", SourceControlNS::CollapseDoubledSeparators(u"\\\\srv\\x\\\\\\a.qxt"));
  // Slashes collapse in the same way but are not turned into backslashes; each run keeps its own
  // kind.
  EXPECT_EQ(u"a/b\\c/d", SourceControlNS::CollapseDoubledSeparators(u"a//b\\\\c///d"));
  Texts pieces;
  // The second argument is the application library to leave out. When it is empty, the empty piece
  // between the semicolons matches it and is dropped.
  EXPECT_EQ(1, SourceControlNS::SplitLibraryList(u"a.qxl;;b.qxl;", u"", pieces));
  EXPECT_EQ((Texts{u"a.qxl", u"b.qxl"}), pieces);
  pieces.clear();
  // Here "B.QXL" matches without regard to case and goes, while the empty piece no longer matches
  // and stays. The last piece counts without a semicolon after it.
  SourceControlNS::SplitLibraryList(u"a.qxl;;B.QXL;c", u"b.qxl", pieces);
  EXPECT_EQ((Texts{u"a.qxl", u"", u"c"}), pieces);
}

// What the host writes, the readers read as the host itself does.
TEST_F(SourceReadersTest, HostWrittenFilesReadAsTheHostReadsThem) {
  const std::u16string app = Path(u"ws\\app.qxt"), tools = Path(u"ws\\sub\\tools.qxt");
  // CreateDirectoryW makes one level only, so the parent has to come first.
  ASSERT_TRUE(CreateDirectoryW(Path(u"ws").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(Path(u"ws\\sub").c_str(), nullptr));
  // This target names its own application library in its list and the next one does not, so both
  // forms are compared.
  ASSERT_TRUE(qxhost::WriteTargetFile({app, u"App", Path(u"ws\\app.qxl"), {Path(u"ws\\lib\\a.qxl"), Path(u"ws\\app.qxl")}}));
  ASSERT_TRUE(qxhost::WriteTargetFile({tools, u"tools", Path(u"ws\\sub\\tools.qxl"), {Path(u"ws\\shared.qxl")}}));
  ASSERT_TRUE(qxhost::WriteWorkspaceFile({Path(u"ws\\w.qxw"), {app, tools}, tools}));

  Texts targets;
  ASSERT_EQ(1, ParseWorkspaceTargets(Path(u"ws\\w.qxw").c_str(), &m_context, targets));
  qxhost::WorkspaceDefinition workspace;
  // The host's reader answers with a text that is empty when the file was read.
  ASSERT_EQ(u"", qxhost::ReadWorkspaceFile(Path(u"ws\\w.qxw"), workspace));
  EXPECT_EQ(workspace.targets, targets);
  for (const std::u16string& target : targets) {
    SCOPED_TRACE(text::ToUtf8(target));
    std::u16string application, library;
    Texts libraries;
    ASSERT_EQ(1, ParseTargetFile(target.c_str(), &m_context, application, library, libraries));
    qxhost::TargetDefinition read;
    ASSERT_EQ(u"", qxhost::ReadTargetFile(target, read));
    EXPECT_EQ(read.applicationName, application);
    EXPECT_EQ(read.applicationLibrary, library);
    libraries.push_back(library);
    Texts hostLibraries = read.libraries;
    // The host's list may name the application library anywhere, so it is taken out and put last.
    // The parsed list only has it added at the end: had the parser left it in the list, it would
    // be there twice and the comparison would fail.
    std::erase(hostLibraries, read.applicationLibrary);
    hostLibraries.push_back(read.applicationLibrary);
    EXPECT_EQ(hostLibraries, libraries);
  }
}

// Through the module's factory: every target's libraries, application library last; nothing without the IDE.
TEST_F(SourceReadersTest, LibraryListsOfTheCompilerService) {
  // The callback has no context argument and its lambda captures nothing, so it can only reach a
  // static list. That list outlives each call and is cleared before the next one.
  static Texts reported;
  auto collect = [](LPCWSTR library, LPCWSTR textArgument) {
    EXPECT_EQ(std::u16string(), std::u16string(textArgument));
    reported.push_back(library);
  };
  MakeFile("w/a.qxt", "applib \"a.qxl\";\nliblist \"shared.qxl;a.qxl\";\n");
  // The list comes before the application library here, so b.qxl stays in the list and is reported
  // a second time as the application library. In a.qxt the order is reversed and a.qxl is reported
  // once.
  MakeFile("w/b.qxt", "liblist \"shared.qxl;b.qxl\";\napplib \"b.qxl\";\n");
  // The missing target in the middle is passed over: the reading still answers 1 and goes on to
  // b.qxt.
  MakeFile("w/w.qxw", "@begin targets\n 0 \"a.qxt\";\n 0 \"missing.qxt\";\n 0 \"b.qxt\";\n@end;\n");

  {
    SourceControlNS::CSourceControlCompiler alone;
    reported.clear();
    EXPECT_EQ(0, alone.ReadWorkspaceLibraryList(Path(u"w\\w.qxw").c_str(), collect));
    EXPECT_EQ(0, alone.ReadTargetLibraryList(Path(u"w\\a.qxt").c_str(), collect));
    EXPECT_TRUE(reported.empty());
  }

  // The IDE has to exist before the calls below; the same calls answered 0 above without it.
  auto host = qxhost::IdeHost::Create();
  ASSERT_TRUE(host);
  auto* compiler = static_cast<SourceControlNS::ISourceControlCompiler*>(new SourceControlNS::CSourceControlCompiler);
  reported.clear();
  EXPECT_EQ(1, compiler->ReadWorkspaceLibraryList(Path(u"w\\w.qxw").c_str(), collect));
  EXPECT_EQ((Texts{Path(u"w\\shared.qxl"), Path(u"w\\a.qxl"), Path(u"w\\shared.qxl"), Path(u"w\\b.qxl"),
                   Path(u"w\\b.qxl")}),
            reported);
  reported.clear();
  EXPECT_EQ(1, compiler->ReadTargetLibraryList(Path(u"w\\a.qxt").c_str(), collect));
  EXPECT_EQ((Texts{Path(u"w\\shared.qxl"), Path(u"w\\a.qxl")}), reported);
  reported.clear();
  EXPECT_EQ(0, compiler->ReadWorkspaceLibraryList(Path(u"w\\missing.qxw").c_str(), collect));
  EXPECT_EQ(0, compiler->ReadTargetLibraryList(Path(u"w\\missing.qxt").c_str(), collect));
  EXPECT_TRUE(reported.empty());
  compiler->Release();
}

// Type 2 is a new compiler service each time, freed by its own last operation.
TEST_F(SourceReadersTest, FactoryMakesANewCompilerServiceEachTime) {
  auto* first = static_cast<SourceControlNS::ISourceControlCompiler*>(CreateSourceControlInterface(2));
  auto* second = static_cast<SourceControlNS::ISourceControlCompiler*>(CreateSourceControlInterface(2));
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  // Both are still held here, so different addresses mean different objects. After a release the
  // second could be given the first one's address.
  EXPECT_NE(first, second);
  first->Release();
  second->Release();
  EXPECT_EQ(nullptr, CreateSourceControlInterface(3));
}

// The runtime's text mode: CR LF arrives as LF, a lone CR stays, lines keep their ends, pieces are cut at the
// buffer's size, and a folder does not open.
TEST_F(SourceReadersTest, WideTextFilesInTextMode) {
  MakeFile("t.txt", "ab\r\ncd\re\n\xE2\x82\xAC\xFF");
  FILE* file = _wfopen(Path(u"t.txt").c_str(), u"r");
  ASSERT_NE(nullptr, file);
  // Room for three characters and the terminator. "ab" and its line end fill one piece; "cd" and
  // the lone CR are cut off by the size, leaving "e" and its LF for the next. The last byte is not
  // valid UTF-8 and is read as the ANSI character U+00FF.
  WCHAR line[4] = {};
  Texts lines;
  while (fgetws(line, 4, file)) lines.push_back(line);
  std::fclose(file);
  EXPECT_EQ((Texts{u"ab\n", u"cd\r", u"e\n", u"\u20AC\u00FF"}), lines);

  file = _wfopen(Path(u"t.txt").c_str(), u"rb");
  ASSERT_NE(nullptr, file);
  ASSERT_NE(nullptr, fgetws(line, 2, file));
  // In binary mode nothing is converted: two bytes make one character, 'a' (0x61) low and 'b'
  // (0x62) high, which is 0x6261.
  EXPECT_EQ(u'a' | (u'b' << 8), line[0]);
  std::fclose(file);

  CreateDirectoryW(Path(u"folder").c_str(), nullptr);
  EXPECT_EQ(nullptr, _wfopen(Path(u"folder").c_str(), u"r"));
  EXPECT_EQ(nullptr, _wfopen(Path(u"missing.txt").c_str(), u"r"));
  // The file exists, so it is the mode that is refused: this call does not open files for writing.
  EXPECT_EQ(nullptr, _wfopen(Path(u"t.txt").c_str(), u"w"));
}

}  // namespace
