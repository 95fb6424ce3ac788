// "default.srj", the wizard's memory of its last run, and the style library chosen for the build.
#include <gtest/gtest.h>
#include <qxvm190.h>

#include <string>
#include <vector>

#include "entrydialogs/exewizard/exe_wizard.h"

namespace {

using qxlib::exe::ExeProject;
using qxlib::exe::ExeProjectItem;
using qxlib::exe::ParseExeProject;

// Checks the wizard's project text and its choice of style library as plain function calls, with
// no wizard window. Project lines are parsed on their own first, then a whole project is
// formatted, compared character by character and parsed again. The style library is chosen once
// from a plain vector and once from the library list of a VM session, where the rewritten list has
// to be read back from the session. Strings are converted to UTF-8 before most comparisons so that
// a failure prints readable text.
std::string ProjectUtf8(std::u16string_view value) { return text::ToUtf8(value); }

TEST(ExeWizardProject, ExeLinesKeepWhatTheyHoldAndDefaultTheRest) {
  struct Case {
    const char* name;
    std::u16string line;
    std::u16string fileName, icon, title;
    bool hasIcon, hasTitle;
    LONG visualStyle;
  };
  // The title takes what lies between the second comma and the last one, so "Sales, Inc., West"
  // survives whole while the 0 behind it is still the style flag. Missing fields fall back to
  // empty, with visualStyle 1. The last row has no CR at its end, so nothing of that line is read.
  const Case cases[] = {
      {"whole", u"EXE:T:\\a.exe,T:\\a.ico,Sales,0\r\n", u"T:\\a.exe", u"T:\\a.ico", u"Sales", true, true, 0},
      {"name only", u"EXE:T:\\a.exe\r\n", u"T:\\a.exe", u"", u"", false, false, 1},
      {"no flag", u"EXE:T:\\a.exe,T:\\a.ico,Sales\r\n", u"T:\\a.exe", u"T:\\a.ico", u"Sales", true, true, 1},
      {"title with commas", u"EXE:T:\\a.exe,T:\\a.ico,Sales, Inc., West,0\r\n", u"T:\\a.exe", u"T:\\a.ico",
       u"Sales, Inc., West", true, true, 0},
      {"after the last CR", u"EXE:T:\\a.exe,i,t,0", u"", u"", u"", false, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The CR LF in front puts the line second, as in a written project, whose text opens with an
    // empty line.
    ExeProject project = ParseExeProject(u"\r\n" + c.line);
    EXPECT_EQ(ProjectUtf8(c.fileName), ProjectUtf8(project.fileName));
    EXPECT_EQ(ProjectUtf8(c.icon), ProjectUtf8(project.iconPath));
    EXPECT_EQ(ProjectUtf8(c.title), ProjectUtf8(project.title));
    EXPECT_EQ(c.hasIcon, project.hasIcon);
    EXPECT_EQ(c.hasTitle, project.hasTitle);
    EXPECT_EQ(c.visualStyle, project.visualStyle);
  }
}

TEST(ExeWizardProject, ObjLinesGiveSurplusFieldsToTheMicrohelp) {
  struct Case {
    const char* name;
    std::u16string line;
    bool read;
    ExeProjectItem item;
  };
  // With six fields or more, name, kind and toolbar text are counted from the left, hide flag and
  // picture from the right, and the microhelp is what remains. The fourth row splits into eight
  // fields, so three of them make up "help, with, commas". Five fields mean no flag, read as 0;
  // four give no item.
  const Case cases[] = {
      {"six fields", u"OBJ:w_a,f,Open,Opens it,Save!,1", true, {u"w_a", u'f', u"Open", u"Opens it", u"Save!", 1}},
      {"five fields", u"OBJ:d_r,r,,,Print!", true, {u"d_r", u'r', u"", u"", u"Print!", 0}},
      {"four fields", u"OBJ:d_r,r,,", false, {}},
      {"comma in microhelp", u"OBJ:w_a,f,Open,help, with, commas,Save!,0", true,
       {u"w_a", u'f', u"Open", u"help, with, commas", u"Save!", 0}},
      {"older kind", u"OBJ:f_x,?,,,,0", true, {u"f_x", u'?', u"", u"", u"", 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExeProject project = ParseExeProject(c.line + u"\r\n");
    ASSERT_EQ(c.read ? 1u : 0u, project.items.size());
    // A refused line leaves items empty, so items[0] must not be touched.
    if (!c.read) continue;
    const ExeProjectItem& item = project.items[0];
    EXPECT_EQ(ProjectUtf8(c.item.name), ProjectUtf8(item.name));
    EXPECT_EQ(c.item.kind, item.kind);
    EXPECT_EQ(ProjectUtf8(c.item.toolbarText), ProjectUtf8(item.toolbarText));
    EXPECT_EQ(ProjectUtf8(c.item.microhelp), ProjectUtf8(item.microhelp));
    EXPECT_EQ(ProjectUtf8(c.item.picture), ProjectUtf8(item.picture));
    EXPECT_EQ(c.item.hide, item.hide);
  }
}

TEST(ExeWizardProject, WrittenProjectReadsBackWithItsExactLayout) {
  ExeProject project;
  project.fileName = u"T:\\out\\sales.exe";
  project.iconPath = u"T:\\sales.ico";
  project.title = u"Sales, Inc.";
  project.visualStyle = 1;
  // The array order is the order of the PVS, PVN, FVS and FVN lines. The numbers hold commas
  // themselves, so these lines cannot be split into fields.
  const std::u16string versions[] = {u"Product", u"1,2,3,4", u"File", u"5,6,7,8"};
  for (int i = 0; i < 4; ++i) project.versions[i] = versions[i];
  project.items = {{u"w_emp", u'f', u"Emp", u"Staff, all", u"Save!", 0}, {u"d_sum", u'r', u"", u"", u"", 1}};
  std::u16string written = qxlib::exe::FormatExeProject(project);
  EXPECT_EQ(ProjectUtf8(u"\r\nEXE:T:\\out\\sales.exe,T:\\sales.ico,Sales, Inc.,1\r\nPVS:Product\r\nPVN:1,2,3,4\r\n"
                 u"FVS:File\r\nFVN:5,6,7,8\r\nOBJ:w_emp,f,Emp,Staff, all,Save!,0\r\nOBJ:d_sum,r,,,,1\r\n"),
            ProjectUtf8(written));
  ExeProject read = ParseExeProject(written);
  EXPECT_EQ(ProjectUtf8(project.title), ProjectUtf8(read.title));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ProjectUtf8(versions[i]), ProjectUtf8(read.versions[i]));
  ASSERT_EQ(2u, read.items.size());
  EXPECT_EQ(ProjectUtf8(u"Staff, all"), ProjectUtf8(read.items[0].microhelp));
  EXPECT_EQ(u"Save!", read.items[0].picture);
  EXPECT_EQ(1, read.items[1].hide);
}

TEST(ExeWizardProject, StyleLibraryFollowsTheChosenStyle) {
  const std::u16string longFolder = u"T:\\" + std::u16string(150, u'f') + u"\\";
  struct Case {
    const char* name;
    std::vector<std::u16string> list;
    bool contemporary;
    std::vector<std::u16string> rewritten;
    std::u16string chosen;
  };
  // File names match without regard to case, and a match is replaced in its place in the list with
  // its folder kept. When both styles are listed, each entry is rewritten to the chosen style and
  // the path of the last one is the answer.
  const Case cases[] = {
      {"none", {u"T:\\app.qxl"}, true, {u"T:\\app.qxl"}, u""},
      {"traditional to contemporary", {u"T:\\app.qxl", u"T:\\s\\DXStyleTradition190.qxl"}, true,
       {u"T:\\app.qxl", u"T:\\s\\dxstylecontemp190.qxl"}, u"T:\\s\\dxstylecontemp190.qxl"},
      {"already chosen", {u"T:\\s\\dxstyletradition190.qxl"}, false, {u"T:\\s\\dxstyletradition190.qxl"},
       u"T:\\s\\dxstyletradition190.qxl"},
      {"both, last wins", {u"T:\\a\\dxstylecontemp190.qxl", u"T:\\b\\dxstyletradition190.qxl"}, false,
       {u"T:\\a\\dxstyletradition190.qxl", u"T:\\b\\dxstyletradition190.qxl"}, u"T:\\b\\dxstyletradition190.qxl"},
      {"long path kept whole", {longFolder + u"dxstyletradition190.qxl"}, true, {longFolder + u"dxstylecontemp190.qxl"},
       longFolder + u"dxstylecontemp190.qxl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::u16string> list = c.list;
    EXPECT_EQ(ProjectUtf8(c.chosen), ProjectUtf8(qxlib::exe::SelectStyleLibrary(list, c.contemporary)));
    EXPECT_EQ(c.rewritten, list);
  }
}

TEST(ExeWizardProject, SelectStyleLibraryRewritesTheSessionList) {
  // Long but still within MAX_PATH: the folder has 204 characters, and the longer file name adds
  // 23, which makes 227.
  const std::u16string longFolder = u"T:\\" + std::u16string(200, u'g') + u"\\";
  const std::u16string paths[] = {u"T:\\app.qxl", longFolder + u"dxstyletradition190.qxl"};
  LPCWSTR table[] = {paths[0].c_str(), paths[1].c_str()};
  ShrPool* pool = ShrHeapCreate(0);
  void* session = VmOpenSession(nullptr, 0, table, 2, pool, 0, nullptr, nullptr);
  ASSERT_NE(nullptr, session);
  IdeContext ide{};
  ide.pool = pool;
  ide.vm = session;
  ExeWizardState state{};
  state.pool = pool;
  state.ide = &ide;
  // The second pass starts from the list the first one rewrote, so it covers the way back from
  // contemporary to traditional.
  for (LONG contemporary : {1, 0}) {
    SCOPED_TRACE(contemporary);
    // The preset text makes a call that writes no path fail the comparison below.
    WCHAR path[MAX_PATH] = u"unchanged";
    PL_ExeSelectStyleLibrary(&state, contemporary, path);
    std::u16string expected = longFolder + (contemporary ? u"dxstylecontemp190.qxl" : u"dxstyletradition190.qxl");
    EXPECT_EQ(ProjectUtf8(expected), ProjectUtf8(path));
    LONG count = 0;
    LPWSTR* list = VmGetLibraryList(session, &count);
    ASSERT_EQ(2, count);
    EXPECT_EQ(ProjectUtf8(paths[0]), ProjectUtf8(list[0]));
    EXPECT_EQ(ProjectUtf8(expected), ProjectUtf8(list[1]));
    VmFree(session, list);
  }
  // An empty list: the path stays.
  ExeWizardState empty = state;
  // This context has no VM session at all, so there is no list to search.
  IdeContext none{};
  empty.ide = &none;
  WCHAR path[MAX_PATH] = u"kept";
  PL_ExeSelectStyleLibrary(&empty, 1, path);
  EXPECT_EQ(u"kept", std::u16string(path));
  ShrHeapDestroy(pool);
}

}  // namespace
