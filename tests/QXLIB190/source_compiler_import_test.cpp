// Sources brought back into the libraries after a real git pull and svn update through the painter: changed
// and new objects imported and compiled, objects whose file is gone deleted (never the application object,
// never one open in a painter), a compile failure kept or rolled back, and the rollback images kept apart per
// library in the user's private folder.
#include <module_export.h>
#include <gtest/gtest.h>

#include <automation.h>
#include <qxhost/workspace_files.h>
#include <qxshr190.h>
#include <qxsys190/ide_messages.h>
#include <qxsys190/profile.h>
#include <win/module_stand_in.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "entrydialogs/importrebuild/import_rebuild.h"
#include "entrydialogs/records/entry_records.h"
#include "source_control_e2e.h"
#include "sourcecontrolui/source_control_compiler.h"
#include "testkit/automation_guard.h"
#include "testkit/sample_repositories.h"

namespace sctest {
namespace {

namespace fs = std::filesystem;

constexpr UINT kGitPull = 1648;
constexpr UINT kSvnUpdate = 1649;
constexpr UINT kRefresh = 1655;
constexpr UINT kSvnRevert = 1653;
constexpr UINT kGitRevert = 1654;
constexpr char16_t kPulled[] = u"Git pull completed.";
constexpr char16_t kUpdated[] = u"SVN update completed.";
constexpr char kBroken[] = "\r\nthis is not orvalang\r\n";

// The compiler service of the painter module the engine loads.
SourceControlNS::ISourceControlCompiler* NewCompiler() {
  auto create = QX_EXPORT(LoadLibraryW(u"QXLIB190.dll"), CreateSourceControlInterface);
  return create ? static_cast<SourceControlNS::ISourceControlCompiler*>(create(2)) : nullptr;
}

std::string Window(const std::string& name) { return "global type " + name + " from window\r\nend type\r\n"; }

class ImportAfterCheckoutTest : public PainterCommandTest {
 protected:
  void TearDown() override {
    SysWriteProfileString(m_context, u"library", u"sccRBimport", nullptr);
    PainterCommandTest::TearDown();
  }

  std::u16string App() const { return Path(u"ws\\app.qxl"); }
  std::u16string Shared() const { return Path(u"ws\\shared.qxl"); }

  // A second working copy where another person changes the sources and sends them to the repository.
  void StartOther(bool svn) {
    m_svn = svn;
    m_other = std::make_unique<OtherCopy>(HostPath(), Home(), svn);
  }
  void Write(const std::string& relative, const std::string& text) const { m_other->Write(relative, text); }
  void Append(const std::string& relative, const std::string& text) const { m_other->Append(relative, text); }
  void Remove(const std::string& relative) const { m_other->Remove(relative); }
  void Send(const std::string& message) const { m_other->Send(message); }
  // Brings the other person's work in through the workspace's menu.
  Lines Fetch() const {
    return m_svn ? Run(u"", kSvnUpdate, u"", {}, kUpdated) : Run(u"", kGitPull, u"", {}, kPulled);
  }

  // The export text of a library's source entry; "<none>" when the entry is missing.
  std::u16string EntryText(const std::u16string& library, const std::u16string& entry) const {
    return LibraryEntryText(library, entry);
  }
  bool Holds(const std::u16string& library, const std::u16string& entry) const {
    ShrPool* pool = ShrHeapCreate(0);
    HLIBRARY opened = ShrLibraryOpen(pool, library.c_str(), SHR_LIBRARY_READ, 0);
    ShrEntryInfo info{};
    const bool found = opened && ShrEntryGetInfo(opened, entry.c_str(), &info) == 0;
    if (opened) ShrLibraryClose(opened);
    ShrHeapDestroy(pool);
    return found;
  }
  static Lines ExportNames(const std::u16string& library) {
    Lines names;
    auto* compiler = NewCompiler();
    compiler->ListLibraryObjects(
        library.c_str(), [](LPCWSTR name, void* context) { static_cast<Lines*>(context)->push_back(name); }, &names);
    compiler->Release();
    return names;
  }
  static bool Has(const Lines& lines, const std::u16string& line) { return Count(lines, line) > 0; }
  std::u16string Deleted(const std::u16string& library, const std::u16string& name, bool failed = false) const {
    return u"Delete file: " + library + u"(" + name + u")" + (failed ? u" failure" : u"");
  }
  std::u16string Got(const std::u16string& library, const std::u16string& name) const {
    return ImportedLine(library, name);
  }
  static fs::path RollbackFolder() { return fs::path(platform::DataFolder()) / "rollback"; }
  // The names of the rollback images left, sorted.
  static std::vector<std::string> Images() {
    std::vector<std::string> names;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(RollbackFolder(), ignored); it != fs::end(it); ++it)
      if (it->is_regular_file()) names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Changed, new and gone sources after the other person's work came in: the log's lines exactly, the
  // library after them.
  void ExpectChangedNewAndGoneSources() {
    const std::string folder = "ws_objects/app.qxl.src/";
    Append(folder + "w_orders.srw", "\r\n// reviewed\r\n");
    Write(folder + "w_new.srw", Window("w_new"));
    Remove(folder + "m_orders.srm");
    Remove(folder + "orvdemo.sra");
    // Differs from an object's name only in case: a new object, and the other spelling is gone.
    Write(folder + "F_Total.srf", "global type F_Total from globalfunction\r\nend type\r\n");
    Remove(folder + "f_total.srf");
    Send("Work of another person");

    const Lines lines = Fetch();
    EXPECT_TRUE(Has(lines, Deleted(App(), u"m_orders.srm"))) << testing::PrintToString(lines);
    EXPECT_TRUE(Has(lines, Deleted(App(), u"orvdemo.sra", true))) << testing::PrintToString(lines);
    EXPECT_TRUE(Has(lines, Deleted(App(), u"f_total.srf"))) << testing::PrintToString(lines);
    for (const char16_t* name : {u"w_orders.srw", u"w_new.srw", u"F_Total.srf"})
      EXPECT_TRUE(Has(lines, Got(App(), name))) << text::ToUtf8(name) << testing::PrintToString(lines);
    EXPECT_EQ(0u, Count(lines, Got(App(), u"w_main.srw"))) << "an unchanged object is not imported";

    EXPECT_FALSE(Holds(App(), u"m_orders.men"));
    EXPECT_FALSE(Holds(App(), u"m_orders.srm"));
    EXPECT_TRUE(Holds(App(), u"orvdemo.apl"));
    EXPECT_TRUE(Holds(App(), u"w_new.win"));
    // The library's names are exact: the new spelling replaced the old one.
    const Lines names = ExportNames(App());
    EXPECT_EQ(1u, Count(names, u"F_Total.srf")) << testing::PrintToString(names);
    EXPECT_EQ(0u, Count(names, u"f_total.srf")) << testing::PrintToString(names);
    EXPECT_EQ(1, QX_IsObjectSrcSame(nullptr, App().c_str(), 0, u"w_orders.srw"));
  }

  // The library's copy of a source edited and refreshed in, then the library reverted: the file and the
  // library hold the committed text again.
  void ExpectRevertImports(UINT command, const std::u16string& caption, const std::u16string& completed,
                           size_t imports) {
    const std::u16string committed = EntryText(App(), u"w_orders.srw");
    Edit("ws_objects/app.qxl.src/w_orders.srw", "// not to keep");
    Run(u"", kRefresh, u"", {}, u"Refresh completed.");
    ASSERT_NE(committed, EntryText(App(), u"w_orders.srw"));
    const Lines lines = Run(u"app/app.qxl (T:\\ws)", command, caption, [](HWND dialog) {
      ASSERT_TRUE(WaitForList(dialog));
      ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
    }, completed);
    EXPECT_EQ(imports, Count(lines, Got(App(), u"w_orders.srw"))) << testing::PrintToString(lines);
    EXPECT_EQ(committed, EntryText(App(), u"w_orders.srw"));
    EXPECT_EQ(1, QX_IsObjectSrcSame(nullptr, App().c_str(), 0, u"w_orders.srw"));
  }

  // ImportAndCompile of the painter module's compiler service, with the IDE's object or none; the lines it wrote.
  Lines ImportDirectly(bool withIdeObject, LONG mode, const std::u16string& path, const std::u16string& text) const {
    const size_t before = OutputLines().size();
    auto* compiler = NewCompiler();
    EXPECT_EQ(1, compiler->ImportAndCompile(withIdeObject ? m_context->serviceProvider : nullptr, mode, path.c_str(),
                                            text.c_str()));
    compiler->Release();
    const Lines all = OutputLines();
    return Lines(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }

  bool m_svn = false;
  std::unique_ptr<OtherCopy> m_other;
};

TEST_F(ImportAfterCheckoutTest, ChangedNewAndGoneSourcesAfterGitPull) {
  UseGit();
  StartOther(false);
  ExpectChangedNewAndGoneSources();
}

TEST_F(ImportAfterCheckoutTest, ChangedNewAndGoneSourcesAfterSvnUpdate) {
  UseSvn();
  StartOther(true);
  ExpectChangedNewAndGoneSources();
}

// Refresh of the workspace, of its target and of a library brings a source edited on disk into its library.
TEST_F(ImportAfterCheckoutTest, RefreshImportsWhatChangedOnDisk) {
  UseGit();
  struct Case {
    const char* name;
    std::u16string item;
  };
  const Case cases[] = {{"workspace", u""}, {"target", u"app"}, {"library", u"app/app.qxl (T:\\ws)"}};
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Edit("ws_objects/app.qxl.src/w_orders.srw", "// refreshed " + std::to_string(++round));
    const Lines lines = Run(c.item, kRefresh, u"", {}, u"Refresh completed.");
    EXPECT_EQ(1u, Count(lines, Got(App(), u"w_orders.srw"))) << testing::PrintToString(lines);
    EXPECT_EQ(1, QX_IsObjectSrcSame(nullptr, App().c_str(), 0, u"w_orders.srw"));
  }
}

// Reverting a library puts the committed text back on disk and then into the library, for either system.
TEST_F(ImportAfterCheckoutTest, GitRevertOfALibraryImportsTheCommittedText) {
  UseGit();
  ExpectRevertImports(kGitRevert, u"Git Revert", u"Git revert completed.", 1);
}

TEST_F(ImportAfterCheckoutTest, SvnRevertOfALibraryImportsTheCommittedText) {
  UseSvn();
  // The library file is under version control too, and Subversion reverts it whole: nothing is left to import.
  ExpectRevertImports(kSvnRevert, u"SVN Revert", u"SVN revert completed.", 0);
}

// An object open in a painter is never deleted (the engine's fetches refuse to run then, so the library's
// import is asked for directly, as a single-library refresh does), and its file's absence is logged as a failure.
TEST_F(ImportAfterCheckoutTest, AnObjectOpenInAPainterStays) {
  UseGit();
  KeepOutputTab();
  ASSERT_TRUE(DeleteFileW((Path(u"ws\\ws_objects\\app.qxl.src\\w_orders.srw")).c_str()));
  qxsys::AddOpenPainter(App() + u"\\w_orders.win");
  const Lines lines = ImportDirectly(true, 3, App(), Path(u"ws\\app.qxt"));
  qxsys::RemoveOpenPainter(App() + u"\\w_orders.win");
  EXPECT_EQ(Lines{Deleted(App(), u"w_orders.srw", true)}, lines);
  EXPECT_TRUE(Holds(App(), u"w_orders.win"));
  EXPECT_TRUE(Holds(App(), u"w_orders.srw"));
}

// A compile error pushed from another clone: OK keeps what came, Cancel reads the old sources back from the
// images, keeps the new objects and deletes the images.
TEST_F(ImportAfterCheckoutTest, ACompileFailureIsKeptOrRolledBack) {
  UseGit();
  StartOther(false);
  struct Case {
    const char* name;
    int button;
    const char* newObject;
  };
  const Case cases[] = {{"Cancel rolls back", IDCANCEL, "w_first"}, {"OK keeps", IDOK, "w_second"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string before = EntryText(App(), u"w_main.srw");
    Append("ws_objects/app.qxl.src/w_main.srw", kBroken);
    Write("ws_objects/app.qxl.src/" + std::string(c.newObject) + ".srw", Window(c.newObject));
    Send(c.name);
    std::u16string prompt;
    testkit::AutomationGuard guard;
    guard.On(automation::ModalKind::MessageBox, u"Compile failure", [&](const automation::Modal& box) {
      prompt = box.text;
      automation::Click(GetDlgItem(box.window, c.button));
    });
    const Lines lines = Fetch();
    EXPECT_EQ(0u, prompt.find(u"One or more Orvanta objects failed to compile")) << text::ToUtf8(prompt);
    EXPECT_NE(std::u16string::npos, prompt.find(u"Press Cancel to roll back this entire SCC operation."));
    const std::u16string object = text::FromUtf8(c.newObject) + u".srw";
    EXPECT_TRUE(Holds(App(), object)) << "a new object stays";
    if (c.button == IDOK) {
      EXPECT_NE(before, EntryText(App(), u"w_main.srw"));
      EXPECT_TRUE(Has(lines, Got(App(), object))) << testing::PrintToString(lines);
      // Images of the objects that existed are kept until the next run; a new object has none.
      const std::vector<std::string> images = Images();
      EXPECT_EQ(1, std::count(images.begin(), images.end(), "w_main.srw")) << testing::PrintToString(images);
      EXPECT_EQ(0, std::count(images.begin(), images.end(), "w_second.srw")) << testing::PrintToString(images);
    } else {
      EXPECT_EQ(before, EntryText(App(), u"w_main.srw"));
      EXPECT_TRUE(Has(lines, u"Attempting to rollback this entire SCC operation.")) << testing::PrintToString(lines);
      EXPECT_TRUE(Has(lines, u"Rollback succeeded.")) << testing::PrintToString(lines);
      EXPECT_EQ(std::vector<std::string>{}, Images());
    }
  }
}

// Equal export names in two libraries of one target: each library gets its own old source back, and the
// images lie in the user's own folder, readable by nobody else.
TEST_F(ImportAfterCheckoutTest, RollbackKeepsTheImagesOfTwoLibrariesApart) {
  UseGit();
  StartOther(false);
  const std::string both[] = {"ws_objects/app.qxl.src/w_twin.srw", "ws_objects/shared.qxl.src/w_twin.srw"};
  Write(both[0], Window("w_twin") + "// app\r\n");
  Write(both[1], Window("w_twin") + "// shared\r\n");
  Send("twins");
  Fetch();
  const std::u16string app = EntryText(App(), u"w_twin.srw"), shared = EntryText(Shared(), u"w_twin.srw");
  ASSERT_NE(app, shared);
  for (const std::string& file : both) Append(file, kBroken);
  Send("broken twins");
  testkit::AutomationGuard guard;
  guard.OnMessageBox(u"Compile failure", IDCANCEL);
  const Lines lines = Fetch();
  EXPECT_TRUE(Has(lines, u"Rollback succeeded.")) << testing::PrintToString(lines);
  EXPECT_EQ(app, EntryText(App(), u"w_twin.srw"));
  EXPECT_EQ(shared, EntryText(Shared(), u"w_twin.srw"));
  struct stat status {};
  ASSERT_EQ(0, stat(RollbackFolder().c_str(), &status));
  EXPECT_EQ(0700u, status.st_mode & 0777u);
}

// The profile's "sccRBimport" picks the rebuild that follows a rollback, by its first letters in any case.
TEST_F(ImportAfterCheckoutTest, RollbackRebuildModeFromTheProfile) {
  UseGit();
  StartOther(false);
  const std::u16string full = u"Calling cm_rebuild_application(CM_REBUILD_FULL).";
  const std::u16string incremental = u"Calling cm_rebuild_application(CM_REBUILD_INCREMENTAL).";
  struct Case {
    const char16_t* value;
    size_t full;
    size_t incremental;
  };
  const Case cases[] = {{u"FULL", 1, 0}, {u"Incremental", 0, 1}, {u"fulL rebuild", 1, 0}, {u"other", 0, 0}, {u"", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.value));
    SysWriteProfileString(m_context, u"library", u"sccRBimport", c.value);
    Append("ws_objects/app.qxl.src/w_main.srw", kBroken);
    Send("broken");
    Lines lines;
    {
      testkit::AutomationGuard guard;
      guard.OnMessageBox(u"Compile failure", IDCANCEL);
      lines = Fetch();
    }
    EXPECT_TRUE(Has(lines, u"Attempting to rollback this entire SCC operation.")) << testing::PrintToString(lines);
    EXPECT_EQ(c.full, Count(lines, full)) << testing::PrintToString(lines);
    EXPECT_EQ(c.incremental, Count(lines, incremental)) << testing::PrintToString(lines);
    // The source is mended for the next round.
    testkit::RunTool(HostPath() / "other", "git revert --no-edit HEAD >/dev/null && git push -q");
    Fetch();
  }
}


// Sources changed on disk with no fetch: w_orders edited, w_new added, m_orders gone. What each way of
// calling the import does with them.
struct ImportCallCase {
  const char* name;
  LONG mode;
  const char16_t* path;  // below T:\ws
  const char16_t* text;  // below T:\ws, or null
  bool withIdeObject;
  const char16_t* systemLibrary;  // what loads in its place; empty: the IDE's own
  bool deletes;
  bool importsNew;
  bool importsChanged;
};

class ImportCallTest : public ImportAfterCheckoutTest, public testing::WithParamInterface<ImportCallCase> {
 protected:
  void TearDown() override {
    platform::SetModuleStandIn(u"qxSYS190.dll", u"");
    ImportAfterCheckoutTest::TearDown();
  }
};

TEST_P(ImportCallTest, DoesWhatItsArgumentsAllow) {
  const ImportCallCase& c = GetParam();
  UseGit();
  KeepOutputTab();
  Edit("ws_objects/app.qxl.src/w_orders.srw", "// edited here");
  const fs::path folder = HostPath() / "ws" / "ws_objects" / "app.qxl.src";
  std::ofstream(folder / "w_new.srw", std::ios::binary) << Window("w_new");
  ASSERT_TRUE(fs::remove(folder / "m_orders.srm"));
  ASSERT_EQ(0, QX_IsObjectSrcSame(nullptr, App().c_str(), 0, u"w_orders.srw"));
  platform::SetModuleStandIn(u"qxSYS190.dll", c.systemLibrary);
  const Lines lines = ImportDirectly(c.withIdeObject, c.mode, Path(std::u16string(u"ws\\") + c.path),
                                     c.text ? Path(std::u16string(u"ws\\") + c.text) : u"");
  EXPECT_EQ(c.deletes, Has(lines, Deleted(App(), u"m_orders.srm"))) << testing::PrintToString(lines);
  EXPECT_EQ(c.deletes, !Holds(App(), u"m_orders.srm"));
  EXPECT_EQ(c.importsNew, Has(lines, Got(App(), u"w_new.srw"))) << testing::PrintToString(lines);
  EXPECT_EQ(c.importsNew, Holds(App(), u"w_new.srw"));
  EXPECT_EQ(c.importsChanged, Has(lines, Got(App(), u"w_orders.srw"))) << testing::PrintToString(lines);
  EXPECT_EQ(c.importsChanged ? 1 : 0, QX_IsObjectSrcSame(nullptr, App().c_str(), 0, u"w_orders.srw"));
  if (!c.importsNew) {
    // Nothing was compiled, so nothing was backed up either.
    EXPECT_EQ(c.deletes ? Lines{Deleted(App(), u"m_orders.srm")} : Lines{}, lines);
    EXPECT_EQ(std::vector<std::string>{}, Images());
  }
}

const ImportCallCase kImportCalls[] = {
    {"ATarget", 2, u"app.qxt", nullptr, true, u"", true, true, true},
    {"ALibraryOfATarget", 3, u"app.qxl", u"app.qxt", true, u"", true, true, true},
    {"AWorkspaceThatDoesNotExist", 1, u"none.qxw", nullptr, true, u"", false, false, false},
    {"ModeZero", 0, u"app.qxt", nullptr, true, u"", false, false, false},
    {"ModeFour", 4, u"app.qxt", u"app.qxt", true, u"", false, false, false},
    {"ASystemLibraryThatDoesNotLoad", 2, u"app.qxt", nullptr, true, u"nosuchsystem.dll", false, false, false},
    // Without the comparison only names count: the edited object stays as it was.
    {"ASystemLibraryWithoutTheComparison", 2, u"app.qxt", nullptr, true, u"qxshr190.dll", true, true, false},
    // The compile step refuses without the IDE's object: gone objects still go, nothing comes in.
    {"NoIdeObject", 2, u"app.qxt", nullptr, false, u"", true, false, false},
};

INSTANTIATE_TEST_SUITE_P(Calls, ImportCallTest, testing::ValuesIn(kImportCalls),
                         [](const testing::TestParamInfo<ImportCallCase>& info) { return std::string(info.param.name); });

// Two targets of one workspace share both libraries: the first brings the changes in, the second then finds
// the libraries equal to their sources and neither imports nor deletes again.
TEST_F(ImportAfterCheckoutTest, TwoTargetsSharingLibrariesImportOnce) {
  UseGit();
  KeepOutputTab();
  const std::u16string second = Path(u"ws\\second.qxt"), workspace = Path(u"ws\\two.qxw");
  ASSERT_TRUE(qxhost::WriteTargetFile({second, u"second", App(), {App(), Shared()}}));
  ASSERT_TRUE(qxhost::WriteWorkspaceFile({workspace, {Path(u"ws\\app.qxt"), second}, {}}));
  const Lines shared = ExportNames(Shared());
  ASSERT_GE(shared.size(), 2u);
  const std::string folder = "ws_objects/shared.qxl.src/";
  Edit(folder + text::ToUtf8(shared[0]), "// edited here");
  ASSERT_TRUE(DeleteFileW(Path(u"ws\\ws_objects\\shared.qxl.src\\" + shared[1]).c_str()));
  const Lines lines = ImportDirectly(true, 1, workspace, u"");
  EXPECT_EQ(1u, Count(lines, Got(Shared(), shared[0]))) << testing::PrintToString(lines);
  EXPECT_EQ(1u, Count(lines, Deleted(Shared(), shared[1]))) << testing::PrintToString(lines);
  EXPECT_EQ(0u, Count(lines, Deleted(Shared(), shared[1], true))) << testing::PrintToString(lines);
  EXPECT_EQ(1, QX_IsObjectSrcSame(nullptr, Shared().c_str(), 0, shared[0].c_str()));
}

// A source folder left without sources empties its library, all but the application object, which is
// never deleted.
TEST_F(ImportAfterCheckoutTest, AnEmptySourceFolderKeepsOnlyTheApplicationObject) {
  UseGit();
  KeepOutputTab();
  const Lines names = ExportNames(App());
  ASSERT_NE(0u, Count(names, u"orvdemo.sra"));
  fs::remove_all(HostPath() / "ws" / "ws_objects" / "app.qxl.src");
  fs::create_directory(HostPath() / "ws" / "ws_objects" / "app.qxl.src");
  const Lines lines = ImportDirectly(true, 3, App(), Path(u"ws\\app.qxt"));
  Lines expected;
  for (const std::u16string& name : names) expected.push_back(Deleted(App(), name, name == u"orvdemo.sra"));
  EXPECT_EQ(expected, lines);
  EXPECT_EQ(Lines{u"orvdemo.sra"}, ExportNames(App()));
}

// Rollback images are taken only where the library opens for writing: a read-only library's record carries
// 7097 and no image, so a rollback has nothing of it to bring back; an object the library lacks is new.
TEST_F(ImportAfterCheckoutTest, RollbackImagesNeedAWritableLibrary) {
  UseGit();
  const Lines shared = ExportNames(Shared());
  ASSERT_FALSE(shared.empty());
  ShrPool* pool = m_context->pool;
  ShrList* records = ShrListCreate(pool, 0);
  auto add = [&](const std::u16string& library, const std::u16string& name) {
    auto* record = static_cast<ImportItem*>(ShrHeapAlloc(pool, sizeof(ImportItem), 0));
    record->entryName = ShrHeapStrDup(pool, name.c_str(), 0);
    record->libraryPath = ShrHeapStrDup(pool, library.c_str(), 0);
    record->flags = kImportItemSelected;
    ShrListAppend(records, record);
    return record;
  };
  ImportItem* kept = add(App(), u"w_main.srw");
  ImportItem* added = add(App(), u"w_none.srw");
  ImportItem* locked = add(Shared(), shared[0]);
  ASSERT_TRUE(SetFileAttributesW(Shared().c_str(), FILE_ATTRIBUTE_READONLY));
  SourceControlNS::BackupLibrarySources(m_context, records);
  SetFileAttributesW(Shared().c_str(), FILE_ATTRIBUTE_NORMAL);

  EXPECT_EQ(0, kept->statusMessage);
  EXPECT_EQ(kImportItemSelected | 0x4, kept->flags);
  EXPECT_EQ(0, added->statusMessage);
  EXPECT_EQ(kImportItemSelected | 0x20, added->flags);
  EXPECT_EQ(7097, locked->statusMessage);
  EXPECT_EQ(kImportItemSelected, locked->flags);
  EXPECT_EQ(nullptr, locked->reserved[1]);
  EXPECT_EQ(std::vector<std::string>{"w_main.srw"}, Images());
  PL_UtilFreeRecordList(pool, records);
}

}  // namespace
}  // namespace sctest
