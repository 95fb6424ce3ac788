// painter_window_test.cpp - the painter window and its stored layout as a new user finds them and as they come
// back, the views the layout manager makes, and the tables of the window: toolbar lists, font, columns and
// browse categories.
#include "painter_fixture.h"

#include <win/text.h>

#include <filesystem>

#include "framework/browser/browser.h"
#include "librarypainter/browser_views.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/view_factory.h"

namespace paintertest {
namespace {

using qxlib::kDefaultLayout;

// Each test drives the painter from outside, through the layout string, the view objects, the
// window's messages or the static helpers that build fonts and columns. Most start the host, set
// up a stored layout or a context, open the painter, act on it and compare what it reports. The
// order counts: a layout has to be stored before OpenPainter to be picked up, and what the painter
// stores is read after ClosePainter. In a layout string each view is its kind, a braced state and,
// after the closing brace, its share, as in "}64 }".
class PainterWindowTest : public PainterTest {};

// With nothing stored, the tree takes 36 and the list 64, which together make 100. Closing must
// store the very string the open painter reported, so a default layout passes through the profile
// unchanged.
TEST_F(PainterWindowTest, AFreshProfileShowsTheDefaultLayoutAndKeepsItOnClose) {
  StartHost();
  ASSERT_NE(nullptr, OpenPainter());
  EXPECT_EQ(kDefaultLayout, CurrentLayout());
  auto views = Views();
  ASSERT_EQ(2u, views.size());
  EXPECT_EQ(u"_PL_TVBV_", views[0].kind);
  EXPECT_EQ(36, views[0].share);
  EXPECT_EQ(u"_PL_LVBV_", views[1].kind);
  EXPECT_EQ(64, views[1].share);
  EXPECT_EQ(u"Computer", views[0].title);
  // The caption is read from the parent of m_painter, since that window carries the title.
  WCHAR title[64] = {};
  GetWindowTextW(GetParent(m_painter), title, 64);
  EXPECT_EQ(u"Library", std::u16string(title));
  ClosePainter();
  EXPECT_EQ(kDefaultLayout, StoredLayout());
}

TEST_F(PainterWindowTest, ALibrarySelectedInTheTreeListsItsEntriesAndBothViewsComeBack) {
  StartHost();
  OpenPainter();
  SelectSampleLibrary();
  std::string list = automation::RenderUtf8(ListControl());
  EXPECT_NE(std::string::npos, list.find("\"w_main\"")) << list;
  // A fresh list sorts by "0,tna,"; one click on that same column turns it into the "0,tnd,"
  // expected below.
  ASSERT_TRUE(automation::ClickColumn(ListControl(), 0));
  ASSERT_TRUE(automation::SelectListRow(ListControl(), 0));
  // Lets messages still queued by the click and the selection arrive before the painter closes and
  // stores its state.
  automation::PumpMessages();
  ClosePainter();

  std::u16string stored = StoredLayout();
  std::u16string library = Path(u"sample\\app.qxl");
  // The tree keeps its root and the library it selected; the list the library it shows, its row, its sort
  // and its widths.
  EXPECT_NE(std::u16string::npos, stored.find(u"_PL_TVBV_{1 [file://?type=Computer][")) << text::ToUtf8(stored);
  // The path is looked for anywhere in the string, so this passes whether the tree's selection or
  // the list's root carries it.
  EXPECT_NE(std::u16string::npos, stored.find(library)) << text::ToUtf8(stored);
  // The click turned the first column's order round; the first column was fitted to the entries' names.
  EXPECT_NE(std::u16string::npos, stored.find(u"&type=Window][0,tnd,][")) << text::ToUtf8(stored);
  // The match starts at the second width because the first depends on the entries' names. It runs
  // to the end of the layout, so it also pins the list's share of 64.
  EXPECT_NE(std::u16string::npos, stored.find(u",105,105,45,550,]}64 }")) << text::ToUtf8(stored);

  // The reopened painter has to report exactly what was stored: a view that normalised or dropped
  // a part of its state on loading would show up here.
  OpenPainter();
  EXPECT_EQ(stored, CurrentLayout());
}

TEST_F(PainterWindowTest, AnotherProcessRestoresTheStoredColumns) {
  StartHost();
  // These values all differ from a fresh layout: sort "1,a," instead of "0,tna,", a first width of
  // 99 instead of 135 and shares of 50 and 50 instead of 36 and 64. Finding them in the other
  // program's output therefore proves a restore and not a default.
  StoreLayout(u"QXTV{0 _PL_TVBV_{1 [file://?type=Computer][]}50 _PL_LVBV_{1 [file://?type=Computer][][1,a,][99,105,105,45,550,]}50 }");
  ASSERT_EQ(0, testkit::RunProgramBesideTests("orvanta", {"painter", (HostPath() / "sample" / "sample.qxw").string()},
                                              HostPath() / "painter.txt", HostPath() / "painter-err.txt"))
      << HostContents("painter-err.txt");
  std::string printed = HostContents("painter.txt");
  EXPECT_NE(std::string::npos, printed.find("[1,a,][99,105,105,45,550,]}50 }")) << printed;
}

TEST_F(PainterWindowTest, ClosingThePainterLetsGoOfEverythingItMade) {
  StartHost();
  OpenPainter();
  // Adds a third view to the two of the default layout, hence the count of 3, so closing is also
  // checked with a view made by command.
  Command(qxlib::kCommandNewTreeView);
  EXPECT_EQ(1, CPL_Painter::LiveCount());
  EXPECT_EQ(3, CPL_View::ViewCount());
  EXPECT_EQ(1, CPL_ViewFactory::LiveCount());
  ClosePainter();
  EXPECT_EQ(0, CPL_Painter::LiveCount());
  EXPECT_EQ(0, CPL_View::ViewCount());
  EXPECT_EQ(0, CPL_ViewFactory::LiveCount());
  // The IDE's services outlive the painter, and the painter's own are gone from them.
  InterfacePtr<IUnknown> painterService;
  EXPECT_TRUE(FAILED(m_host->Services()->QueryService(qxlib::kPainterService, reinterpret_cast<void**>(painterService.Out()))));
}

TEST_F(PainterWindowTest, AStoredLayoutTheManagerRejectsGivesTheDefault) {
  StartHost();
  // The brace is never closed, so the string cannot be read as a layout at all.
  StoreLayout(u"QXTV{not a layout");
  OpenPainter();
  EXPECT_EQ(kDefaultLayout, CurrentLayout());
}

TEST_F(PainterWindowTest, AStoredLayoutWithoutViewsGivesTheDefault) {
  StartHost();
  // Unlike the malformed string, this one is complete and merely holds no view; the painter must
  // still come up with its two.
  StoreLayout(u"QXTV{0 }");
  OpenPainter();
  EXPECT_EQ(kDefaultLayout, CurrentLayout());
  EXPECT_EQ(2u, Views().size());
}

// What a view keeps of the state it was given: the root, the selection and, for a list, the sorting and the
// column widths, each one "[...]" group.
TEST_F(PainterWindowTest, ViewStatesKeepWhatTheyCanUse) {
  // A "]" is legal in a folder name but also ends a group in the state string. The state therefore
  // has to carry it as %5D, or the root would be cut off at "odd".
  std::filesystem::create_directories(HostPath() / "odd]name");
  StartHost();
  OpenPainter();
  CPL_View* tree = Painter()->GetTreeView();
  CPL_View* list = Painter()->GetListView();
  // The folder "odd]name" as its group keeps it.
  const std::u16string odd = u"[file://" + Path(u"odd%5Dname") + u"?type=Folders]";
  struct Case {
    const char* name;
    CPL_View* view;
    std::u16string given;
    std::u16string kept;
  };
  // The cases share one tree and one list, so their order matters. A width of 0, "wide" or -5 is
  // expected to leave the column as it was: the Name column stays at the 99 loaded by the
  // four-group case, not at the 135 of fresh columns. Keep that case ahead of the two that rely on
  // it.
  const Case cases[] = {
      {"tree, nothing given", tree, u"", u"[file://?type=Computer][]"},
      {"tree, no closing bracket", tree, u"[file://?type=Computer", u"[file://?type=Computer][]"},
      {"tree, a root", tree, u"[file://" + Path(u"sample") + u"?type=Folders]",
       u"[file://" + Path(u"sample") + u"?type=Folders][]"},
      {"tree, a root with a bracket in its name", tree, odd, odd + u"[]"},
      {"list, one group", list, odd, odd + u"[][0,tna,][135,105,105,45,550,]"},
      {"list, two groups", list, u"[file://?type=Computer][]", u"[file://?type=Computer][][0,tna,][135,105,105,45,550,]"},
      {"list, three groups", list, u"[file://?type=Computer][][1,a,]",
       u"[file://?type=Computer][][1,a,][135,105,105,45,550,]"},
      {"list, four groups", list, u"[file://?type=Computer][][1,d,][99,105,105,45,550,]",
       u"[file://?type=Computer][][1,d,][99,105,105,45,550,]"},
      {"list, a Name column of no width", list, u"[file://?type=Computer][][0,tna,][0,105,105,45,550,]",
       u"[file://?type=Computer][][0,tna,][99,105,105,45,550,]"},
      {"list, widths that are no numbers", list, u"[file://?type=Computer][][0,tna,][wide,-5,105,45,550,]",
       u"[file://?type=Computer][][0,tna,][99,105,105,45,550,]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loading succeeds even for empty or damaged states; the unusable part is dropped and the rest
    // is filled in, as the kept text shows.
    EXPECT_EQ(S_OK, c.view->LoadState(StringObjectPtr(c.given.c_str()).Get()));
    InterfacePtr<IStringObject> state;
    ASSERT_EQ(S_OK, c.view->SaveState(state.Out()));
    EXPECT_EQ(c.kept, std::u16string(text::View(StringObjectPtr::Share(state.Get()).GetText())));
  }
  // The bracket survives the painter's next start with the whole layout.
  ClosePainter();
  OpenPainter();
  // The tree still has the odd folder from its last case, while the list's last case moved it back
  // to Computer, so the match comes from the tree.
  EXPECT_NE(std::u16string::npos, CurrentLayout().find(odd)) << text::ToUtf8(CurrentLayout());
  EXPECT_EQ(2u, Views().size());
}

TEST_F(PainterWindowTest, NewViewsJoinTheLayoutAndReportWhichIsCurrentAndActive) {
  StartHost();
  OpenPainter();
  CPL_LibraryPainter* painter = Painter();
  CPL_View* firstTree = painter->GetTreeView();
  CPL_View* firstList = painter->GetListView();
  Command(qxlib::kCommandNewTreeView);
  Command(qxlib::kCommandNewListView);
  auto views = Views();
  ASSERT_EQ(4u, views.size());
  EXPECT_EQ(u"_PL_TVBV_", views[2].kind);
  EXPECT_EQ(u"_PL_LVBV_", views[3].kind);
  // After the two commands the getters return the new views: creating a view makes it the current
  // one of its kind.
  CPL_View* secondTree = painter->GetTreeView();
  CPL_View* secondList = painter->GetListView();
  ASSERT_NE(firstTree, secondTree);
  ASSERT_NE(firstList, secondList);
  // Separates the two notions: the first tree becomes current again although it is older, and the
  // second list, already current, also becomes active.
  painter->SetTreeView(firstTree);
  painter->SetActiveView(secondList);
  struct Case {
    const char* name;
    CPL_View* view;
    DWORD flags;
  };
  // The flags add up: 3 is on every view here, 4 marks the active view and 8 the current one of
  // its kind. So a current tree has 8 + 3 = 11, and the active, current list 8 + 4 + 3 = 15.
  const Case kCases[] = {{"current tree view", firstTree, 11},
                         {"other tree view", secondTree, 3},
                         {"active and current list view", secondList, 15},
                         {"other list view", firstList, 3}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DWORD flags = 0;
    EXPECT_EQ(S_OK, c.view->GetViewFlags(&flags));
    EXPECT_EQ(c.flags, flags);
  }
  painter->SetActiveView(firstTree);
  DWORD flags = 0;
  secondTree->GetViewFlags(&flags);
  EXPECT_EQ(3u, flags);
  // Makes the second tree current while the first is active. The first then has 4 + 3 = 7, without
  // the 8, so being active does not imply being current.
  painter->SetTreeView(secondTree);
  painter->SetActiveView(firstTree);
  firstTree->GetViewFlags(&flags);
  EXPECT_EQ(7u, flags);
}

TEST_F(PainterWindowTest, TheToolbarListsFollowTheEditionAndTheRequest) {
  constexpr WORD S = 65535;
  struct Case {
    const char* name;
    DWORD flags;
    WPARAM request;
    std::vector<WORD> words;
  };
  // Request 17 gives the list of request 0 with more entries in it: the full one gains 1438, 1632,
  // 1322 and 1634, the reduced one 1322, the project one 1610 and 1322. Another request, or flags
  // of 0, gives an empty list.
  const std::vector<Case> kCases = {
      {"full, 0", 0x1, 0, {1610, 1268, S, 1630, 1262, 1618, 1266, 1614, 1616, 1620, 1612, 1456, S, 1622, 1624, S, 1640, S, 2290}},
      {"full, 17", 0x20, 17,
       {1610, 1268, S, 1630, 1262, 1618, 1266, 1614, 1616, 1620, 1438, 1612, 1456, S, 1622, 1624, 1632, S, 1322, 1634, S,
        1640, S, 2290}},
      {"reduced, 0", 0x2, 0, {1268, S, 1630, 1262, 1618, 1266, 1620, 1456, S, 1640, S, 2290}},
      {"reduced, 17", 0x4, 17, {1268, S, 1630, 1262, 1618, 1266, 1620, 1456, S, 1322, S, 1640, S, 2290}},
      {"project, 0", 0x8, 0, {1268, S, 1630, 1262, 1618, 1266, 1614, 1616, 1620, 1456, S, 1640, S, 2290}},
      {"project, 17", 0x8, 17, {1610, 1268, S, 1630, 1262, 1618, 1266, 1614, 1616, 1620, 1456, S, 1322, S, 1640, S, 2290}},
      {"full, other request", 0x1, 1, {}},
      {"no edition", 0x0, 0, {}},
  };
  StartHost(kContextWorkspace, false);
  OpenPainter();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DWORD saved = m_context->ContextFlags;
    m_context->ContextFlags = c.flags;
    // The longest list has 24 words, so 32 leave room to look one past the end. The filler 7
    // occurs in no list, which makes a write beyond the list visible.
    std::vector<WORD> buffer(32, 7);
    LRESULT copied = SendMessageW(m_painter, qxlib::kMessageToolbarList, c.request, reinterpret_cast<LPARAM>(buffer.data()));
    // Put back before the assertions, because a failing ASSERT_EQ leaves the test at once and the
    // shared context would keep the case's flags.
    m_context->ContextFlags = saved;
    // The message answers with the number of words copied, not bytes.
    ASSERT_EQ(static_cast<LRESULT>(c.words.size()), copied);
    EXPECT_EQ(c.words, std::vector<WORD>(buffer.begin(), buffer.begin() + copied));
    EXPECT_EQ(7, buffer[copied]) << "nothing past the list";
  }
}

TEST_F(PainterWindowTest, ThePainterFontFollowsTheProfile) {
  StartHost(kContextWorkspace, false);
  HDC dc = GetDC(nullptr);
  int pixels = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  struct Case {
    const char* name;
    const char16_t* height;
    const char16_t* face;
    int points;
    const char16_t* expectedFace;
  };
  // The two ends are treated differently: 5 is raised to the minimum of 6, while 73 is not cut to
  // 72 but replaced by 16. The last case also has an empty face name, which comes out as Tahoma.
  const Case kCases[] = {{"too small", u"5", u"Courier", 6, u"Courier"},
                         {"largest", u"72", u"Arial", 72, u"Arial"},
                         {"too large", u"73", u"", 16, u"Tahoma"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SysWriteProfileString(m_context, u"qx", u"FontHeight", c.height);
    SysWriteProfileString(m_context, u"qx", u"FontName", c.face);
    HFONT font = CPL_LibraryPainter::ReadPainterFont(m_context);
    ASSERT_NE(nullptr, font);
    LOGFONTW made = {};
    GetObjectW(font, sizeof(made), &made);
    // GetObjectW has copied the description into the local structure, so the font, which the
    // caller has to delete, can go before the checks.
    DeleteObject(font);
    // A negative height asks for the character height without internal leading. At 96 pixels per
    // inch, 6 points give -8 and 72 points give -96.
    EXPECT_EQ(-MulDiv(c.points, pixels, 72), made.lfHeight);
    EXPECT_EQ(std::u16string(c.expectedFace), std::u16string(made.lfFaceName));
  }
}

TEST_F(PainterWindowTest, TheListColumnsFollowTheDisplayOptions) {
  struct Case {
    const char* name;
    LONG version, modified, compiled, sizes, comments;
    const char16_t* layout;
    const char16_t* widths;
  };
  // Each column adds four fields to the layout (name, type, sort order, label) and one number to
  // the widths, both ending in a comma. The two strings must stay in step: with sizes only, the
  // width 45 follows 135 directly, without gaps for the columns left out.
  const Case kCases[] = {
      {"none", 0, 0, 0, 0, 0, u"Name,string,tna,Label,", u"135,"},
      {"sizes only", 0, 0, 0, 1, 0, u"Name,string,tna,Label,Size,numeric,a,Size,", u"135,45,"},
      {"all", 1, 1, 1, 1, 1,
       u"Name,string,tna,Label,Version,string,a,Version,Modification Date,date,a,Modification Date,Compilation Date,"
       u"date,a,CompilationDate,Size,numeric,a,Size,Comment,string,a,Comment,",
       u"135,40,105,105,45,550,"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PainterRecord record = {};
    record.displayVersion = c.version;
    record.displayModificationDate = c.modified;
    record.displayCompilationDate = c.compiled;
    record.displaySizes = c.sizes;
    record.displayComments = c.comments;
    std::u16string layout, widths;
    // Works from the record alone, which is why this test needs neither host nor painter.
    CPL_ListBrowserView::BuildColumns(record, layout, widths);
    EXPECT_EQ(c.layout, layout);
    EXPECT_EQ(c.widths, widths);
  }
}

TEST_F(PainterWindowTest, TheBrowseCategoriesFollowTheIncludeOptions) {
  StartHost(kContextWorkspace, false);
  OpenPainter();
  CPL_LibraryPainter* painter = Painter();
  // A reference to the painter's own record, so the changes below are what the next rebuild reads.
  PainterRecord& record = *painter->Record();
  auto categories = [painter] {
    // The text has to be rebuilt after each change to the record; the getter on its own would be
    // asked about the earlier options.
    painter->BuildBrowseCategories();
    StringObjectPtr text;
    painter->GetObjectTypeConfiguration(text);
    return std::u16string(text::View(text.GetText()));
  };
  // Clears every option first, so the expected texts do not depend on what the profile had
  // switched on.
  std::fill(std::begin(record.includeFlags), std::end(record.includeFlags), 0);
  std::fill(std::begin(record.includeItems), std::end(record.includeItems), 0);
  EXPECT_EQ(u"Library,None,*,^Containing Folder,Forms;Workspaces,None,*,^Containing Folder,;"
            u"Targets,None,*,^Containing Folder,;Folders,None,*,^Containing Folder,;Drive,None,*,^Containing Folder,;"
            u".NET Assembly,None,*,^Containing Folder,;",
            categories());
  // One flag shows in two places: Library lists "Windows" among its contents, and a "Window" entry
  // of its own appears after it.
  record.includeFlags[9] = 1;  // windows
  EXPECT_EQ(u"Library,None,*,^Containing Folder,Windows,Forms;"
            u"Window,None,*,^Containing Libraries,Browse Categories;Workspaces,None,*,^Containing Folder,;"
            u"Targets,None,*,^Containing Folder,;Folders,None,*,^Containing Folder,;Drive,None,*,^Containing Folder,;"
            u".NET Assembly,None,*,^Containing Folder,;",
            categories());
  record.includeFlags[9] = 0;
  // Items add no entry of their own but extend existing ones: Targets joins Workspaces, Targets,
  // Folders and Drive, while the assemblies join Targets alone.
  record.includeItems[2] = 1;  // targets
  record.includeItems[5] = 1;  // assemblies
  EXPECT_EQ(u"Library,None,*,^Containing Folder,Forms;Workspaces,None,*,^Containing Folder,Targets,;"
            u"Targets,None,*,^Containing Folder,Targets,.NET Assemblies,;Folders,None,*,^Containing Folder,Targets,;"
            u"Drive,None,*,^Containing Folder,Targets,;.NET Assembly,None,*,^Containing Folder,;",
            categories());
}

TEST_F(PainterWindowTest, TheFactoryMakesViewsOfItsTwoKindsOnly) {
  StartHost(kContextWorkspace, false);
  OpenPainter();
  InterfacePtr<IVS_ViewFactory> factory =
      InterfacePtr<IVS_ViewFactory>::Adopt(new CPL_ViewFactory(Painter()->Services(), Painter()));
  // Near misses of the real kinds: wrong case, one character short, one too many, and empty. The
  // name must match whole and in its exact case.
  for (const char16_t* name : {u"_pl_tvbv_", u"_PL_TVBV", u"_PL_LVBV_x", u""}) {
    SCOPED_TRACE(text::ToUtf8(name));
    InterfacePtr<IVS_ViewWindow> view;
    EXPECT_EQ(E_FAIL, factory->CreateView(nullptr, m_painter, StringObjectPtr(name).Get(), view.Out()));
    // A refused kind must also leave the caller's pointer empty.
    EXPECT_FALSE(view);
  }
}

}  // namespace
}  // namespace paintertest
