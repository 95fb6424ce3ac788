// painter_export_import_test.cpp - Export of the selected entries and Import of export files, run from the
// painter's menus on the sample workspace, with the files and libraries read back as the product reads them.
#include <qxshr190.h>
#include <qxvm190.h>
#include <win/dlgs.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "entrydialogs/painter/painter_record.h"
#include "browser_fixture.h"
#include "fakes/export_entry_fakes.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/view.h"
#include "painter_fixture.h"
#include "testkit/automation_guard.h"

namespace paintertest {
namespace {

class PainterExportImportTest : public PainterTest {
 protected:
  void SetUp() override {
    PainterTest::SetUp();
    fakes::ResetExportEntryFakes();
    fakes::ExportedEntries().realExport = true;
    std::filesystem::create_directories(HostPath() / "out");
  }
  void TearDown() override {
    fakes::ResetExportEntryFakes();
    PainterTest::TearDown();
  }
  void OpenOnSample(DWORD flags = kContextWorkspace) {
    StartHost(flags);
    OpenPainter();
    SelectSampleLibrary();
  }
  void SelectLibrary(const std::u16string& name) const {
    HTREEITEM library = ExpandPath(TreeControl(), u"Computer/Local Disk (T:)/sample/" + name);
    ASSERT_NE(nullptr, library);
    ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), library));
    automation::PumpMessages();
  }
  // An export file's text: UTF-16 after its byte-order mark.
  std::u16string ExportText(const char* file) const {
    std::string bytes = HostContents(file);
    std::u16string text;
    for (size_t at = 2; at + 1 < bytes.size(); at += 2)
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8)));
    return text;
  }
  // The ancestor an export file's source names on its "global type ... from ..." line.
  std::u16string AncestorOf(const std::u16string& file) const {
    const std::u16string text = ExportText(text::ToUtf8(file).c_str());
    const size_t from = text.find(u" from ", text.find(u"global type "));
    if (from == std::u16string::npos) return {};
    const size_t end = text.find_first_of(u" \r\n", from + 6);
    return text.substr(from + 6, end == std::u16string::npos ? std::u16string::npos : end - from - 6);
  }
  // Answers the next export dialog: keeps the name it proposes, then saves under it in T:\out (or cancels).
  void AnswerExport(testkit::AutomationGuard& guard, bool save) {
    guard.On(automation::ModalKind::FileDialog, u"", [this, save](const automation::Modal& chooser) {
      WCHAR proposed[MAX_PATH] = {};
      GetDlgItemTextW(chooser.window, edt1, proposed, MAX_PATH);
      m_proposed.emplace_back(proposed);
      m_startFolders.push_back(automation::FileDialogFolder(chooser.window));
      if (save)
        automation::ChooseFiles(chooser.window, {Path(u"out\\") + proposed});
      else
        chooser.cancel();
    });
  }
  bool LibraryHolds(const std::u16string& library, const std::u16string& entry) const {
    HLIBRARY open = ShrLibraryOpen(m_context->pool, library.c_str(), SHR_LIBRARY_READ, 0);
    if (!open) return false;
    bool found = ShrEntryFind(open, entry.c_str()) == 0;
    ShrLibraryClose(open);
    return found;
  }
  void DeleteEntry(const std::u16string& library, const std::u16string& entry) const {
    HLIBRARY open = ShrLibraryOpen(m_context->pool, library.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, open);
    EXPECT_EQ(0, ShrEntryDelete(open, entry.c_str()));
    ShrLibraryClose(open);
  }
  std::vector<std::u16string> m_proposed;
  std::vector<std::u16string> m_startFolders;
};

TEST_F(PainterExportImportTest, ExportWritesEachSelectedEntryUnderItsExportName) {
  OpenOnSample();
  SelectEntries({u"w_main"});
  {
    testkit::AutomationGuard guard;
    AnswerExport(guard, true);
    Command(1614);
  }
  SelectLibrary(u"shared.qxl");
  // A namespaced object's name is proposed with "~" for each ":", which a file name cannot hold; its header
  // keeps the object's name.
  for (const char16_t* entry : {u"d_orders", u"sales::w_customers"}) {
    SelectEntries({entry});
    testkit::AutomationGuard guard;
    AnswerExport(guard, true);
    Command(1614);
  }
  EXPECT_EQ((std::vector<std::u16string>{u"w_main.srw", u"d_orders.srd", u"sales~~w_customers.srw"}), m_proposed);
  EXPECT_NE(std::u16string::npos, ExportText("out/w_main.srw").find(u"global type w_main from window"));
  EXPECT_NE(std::u16string::npos, ExportText("out/d_orders.srd").find(u"Orders by customer"));
  EXPECT_EQ(0u, ExportText("out/sales~~w_customers.srw").find(u"$QXExportHeader$sales::w_customers.srw\r\n"));
  // The painter's record keeps no handle of a library it closed, nor its entry.
  EXPECT_EQ(nullptr, Painter()->Record()->library);
}

// Every object of both sample libraries, the namespaced ones too, exported from the painter, deleted and
// imported back from the painter: each source, comment and binary entry comes back byte for byte. The files go
// in kind by kind, ancestors first, as a person imports objects that need each other.
TEST_F(PainterExportImportTest, TheWholeSampleSurvivesExportDeleteAndImport) {
  struct Entry {
    std::u16string name, comment;
    std::string data;
    bool operator==(const Entry&) const = default;
  };
  // The source and binary entries of a library, with their comments and data.
  auto kept = [this](const std::u16string& library) {
    std::vector<Entry> entries;
    HLIBRARY open = ShrLibraryOpen(m_context->pool, library.c_str(), SHR_LIBRARY_READ, 0);
    EXPECT_NE(nullptr, open);
    ShrLibraryListEntriesEx(
        open, u"^.*$",
        [](const ShrEntryListRecordEx* record, void* list) {
          const std::u16string_view name = record->name;
          if (name.ends_with(u".bin") || name.substr(name.rfind(u'.') + 1).starts_with(u"sr"))
            static_cast<std::vector<Entry>*>(list)->push_back({record->name, record->comment, {}});
          return 1;
        },
        &entries);
    for (Entry& entry : entries) {
      ShrEntryInfo info{};
      EXPECT_EQ(0, ShrEntryGetInfo(open, entry.name.c_str(), &info));
      EXPECT_EQ(0, ShrEntryOpen(open, entry.name.c_str(), SHR_ENTRY_READ, nullptr));
      entry.data.resize(info.size);
      if (info.size) ShrEntryRead(open, entry.data.data(), info.size);
      ShrEntryClose(open);
    }
    ShrLibraryClose(open);
    return entries;
  };
  OpenOnSample();
  const std::vector<std::u16string> libraries = {u"app.qxl", u"shared.qxl"};
  std::map<std::u16string, std::vector<Entry>> before;
  std::map<std::u16string, std::vector<std::u16string>> files;  // of each library, by name in T:\out
  for (const std::u16string& library : libraries) {
    const std::u16string path = Path(u"sample\\" + library);
    before[library] = kept(path);
    std::vector<std::u16string> objects;
    for (const Entry& entry : before[library])
      if (!entry.name.ends_with(u".bin")) objects.push_back(entry.name.substr(0, entry.name.rfind(u'.')));
    ASSERT_FALSE(objects.empty());
    ShowLibraryEntries(library);
    SelectEntries(objects);
    m_proposed.clear();
    {
      testkit::AutomationGuard guard;
      for (size_t i = 0; i < objects.size(); ++i) AnswerExport(guard, true);
      Command(1614);
    }
    ASSERT_EQ(objects.size(), m_proposed.size());
    files[library] = m_proposed;
    HLIBRARY open = ShrLibraryOpen(m_context->pool, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, open);
    std::vector<std::u16string> names;
    ShrLibraryListEntriesEx(
        open, u"^.*$",
        [](const ShrEntryListRecordEx* record, void* list) {
          static_cast<std::vector<std::u16string>*>(list)->push_back(record->name);
          return 1;
        },
        &names);
    for (const std::u16string& name : names) EXPECT_EQ(0, ShrEntryDelete(open, name.c_str())) << text::ToUtf8(name);
    ShrLibraryClose(open);
  }
  VmResetSession(m_context->vm);

  // Kinds that others use go first; within a kind an ancestor goes before its descendants.
  constexpr std::u16string_view kKinds = u"sfumwdqpjxa";
  for (char16_t kind : kKinds) {
    for (const std::u16string& library : libraries) {
      std::vector<std::u16string> chosen;
      for (const std::u16string& file : files[library])
        if (file.ends_with(std::u16string(u".sr") + kind)) chosen.push_back(file);
      if (chosen.empty()) continue;
      // Each object by its short name (after its namespace), with the ancestor its source names.
      std::map<std::u16string, std::u16string> ancestors;
      auto shortName = [](const std::u16string& file) {
        const size_t tilde = file.rfind(u'~');
        const std::u16string name = file.substr(tilde == std::u16string::npos ? 0 : tilde + 1);
        return name.substr(0, name.rfind(u'.'));
      };
      for (const std::u16string& file : chosen) ancestors[shortName(file)] = AncestorOf(u"out/" + file);
      auto depth = [&](const std::u16string& file) {
        size_t levels = 0;
        for (auto at = ancestors.find(ancestors[shortName(file)]); at != ancestors.end() && levels < chosen.size();
             at = ancestors.find(at->second))
          ++levels;
        return levels;
      };
      std::stable_sort(chosen.begin(), chosen.end(),
                       [&](const std::u16string& a, const std::u16string& b) { return depth(a) < depth(b); });
      SCOPED_TRACE(text::ToUtf8(library + u" " + chosen.front()));
      std::vector<std::u16string> choice{Path(u"out\\") + chosen.front()};
      choice.insert(choice.end(), chosen.begin() + 1, chosen.end());
      SelectLibrary(library);
      testkit::AutomationGuard guard;  // a refused file or a failed compile shows a window no answer expects
      guard.OnFileDialog(u"Select Import Files", choice);
      Command(1616);
      EXPECT_EQ(1u, guard.Seen().size());
    }
  }
  for (const std::u16string& library : libraries) {
    SCOPED_TRACE(text::ToUtf8(library));
    const std::vector<Entry> after = kept(Path(u"sample\\" + library));
    ASSERT_EQ(before[library].size(), after.size());
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(before[library][i].name, after[i].name);
      EXPECT_EQ(before[library][i].comment, after[i].comment) << text::ToUtf8(after[i].name);
      EXPECT_TRUE(before[library][i].data == after[i].data) << text::ToUtf8(after[i].name);
    }
  }
}

TEST_F(PainterExportImportTest, CancelInTheSecondOfThreeExportsKeepsTheFirstAndRestoresTheState) {
  OpenOnSample();
  PainterRecord* record = Painter()->Record();
  record->lastExportDirectory = ShrHeapStrDup(record->pool, u"T:\\before", 0);
  // The IDE's last-used file folder is where each export dialog starts.
  InterfacePtr<IQX_ValueStore> store;
  m_context->application->QueryInterface(IID_IQX_ValueStore, reinterpret_cast<void**>(store.Out()));
  ASSERT_TRUE(store);
  store->SetValue(kValueLastFileFolder, Path(u"out").c_str());
  SelectEntries({u"w_main", u"s_order", u"f_total"});
  qxsys::TakeIdeEvents();
  {
    testkit::AutomationGuard guard;  // a third dialog would fail the test
    AnswerExport(guard, true);
    AnswerExport(guard, false);
    Command(1614);
  }
  ASSERT_EQ(2u, m_proposed.size());
  for (const auto& folder : m_startFolders) EXPECT_TRUE(text::EqualNoCase(Path(u"out"), folder)) << text::ToUtf8(folder);
  EXPECT_TRUE(std::filesystem::exists(HostPath() / "out" / text::ToUtf8(m_proposed[0])));
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "out" / text::ToUtf8(m_proposed[1])));
  size_t files = 0;
  for (auto& entry : std::filesystem::directory_iterator(HostPath() / "out")) files += entry.is_regular_file();
  EXPECT_EQ(1u, files);
  EXPECT_EQ(u"T:\\before", std::u16string(text::View(record->lastExportDirectory)));
  EXPECT_EQ(nullptr, record->library);
  bool idleStatus = false, refreshed = false;
  for (const auto& event : qxsys::TakeIdeEvents()) {
    idleStatus = idleStatus || (event.call == "SysShowStatus" && event.message == 150);
    refreshed = refreshed || event.call == "SysRefreshIde";
  }
  EXPECT_TRUE(idleStatus);
  EXPECT_TRUE(refreshed);
}

TEST_F(PainterExportImportTest, ImportIntoTheSelectedLibraryBringsTheEntryBack) {
  OpenOnSample();
  SelectEntries({u"f_total"});
  {
    testkit::AutomationGuard guard;
    AnswerExport(guard, true);
    Command(1614);
  }
  const std::u16string app = Path(u"sample\\app.qxl");
  DeleteEntry(app, u"f_total.srf");
  DeleteEntry(app, u"f_total.fun");
  ASSERT_FALSE(LibraryHolds(app, u"f_total.srf"));
  SelectSampleLibrary();
  std::u16string caption;
  testkit::AutomationGuard guard;  // no destination box: the library is chosen already
  guard.On(automation::ModalKind::FileDialog, u"", [&](const automation::Modal& chooser) {
    caption = chooser.caption;
    automation::ChooseFiles(chooser.window, {Path(u"out\\f_total.srf")});
  });
  EXPECT_EQ(1, RefreshesDuring(1616));
  EXPECT_EQ(u"Select Import Files", caption);
  EXPECT_TRUE(LibraryHolds(app, u"f_total.srf"));
  EXPECT_TRUE(LibraryHolds(app, u"f_total.fun"));
}

// An export file whose name ends in "." or " " beside one without that ending: the import reads the file chosen,
// never its sibling, and leaves the sibling as it was.
TEST_F(PainterExportImportTest, ImportOfAFileNamedWithAFinalDotOrBlankReadsThatFileNotItsSibling) {
  OpenOnSample();
  SelectEntries({u"f_total"});
  {
    testkit::AutomationGuard guard;
    AnswerExport(guard, true);
    Command(1614);
  }
  const std::string exported = HostContents("out/f_total.srf");
  const std::string sibling = "not an export file";
  MakeFile("out/f_total.srf", sibling);
  const std::u16string app = Path(u"sample\\app.qxl");
  for (const char* ending : {".", " "}) {
    SCOPED_TRACE(std::string("ending '") + ending + "'");
    const std::string chosen = std::string("f_total.srf") + ending;
    MakeFile("out/" + chosen, exported);
    DeleteEntry(app, u"f_total.srf");
    DeleteEntry(app, u"f_total.fun");
    ASSERT_FALSE(LibraryHolds(app, u"f_total.srf"));
    SelectSampleLibrary();
    {
      testkit::AutomationGuard guard;
      guard.OnFileDialog(u"Select Import Files", {Path(u"out\\") + text::FromUtf8(chosen)});
      EXPECT_EQ(1, RefreshesDuring(1616));
    }
    EXPECT_TRUE(LibraryHolds(app, u"f_total.srf"));
    EXPECT_TRUE(LibraryHolds(app, u"f_total.fun"));
    EXPECT_EQ(sibling, HostContents("out/f_total.srf"));
    EXPECT_EQ(exported, HostContents("out/" + chosen));
    std::filesystem::remove(HostPath() / "out" / chosen);
  }
}

// Libraries of 260 and 261 characters whose first 259 characters name another library: the import goes into
// the selected library, and the other one keeps every byte.
TEST_F(PainterExportImportTest, ImportIntoALibraryPastTheOldLimitWritesThatLibraryAndNoOther) {
  std::u16string folder = u"deep", treePath = u"deep";
  for (char16_t letter : {u'a', u'b', u'c', u'd'}) {
    folder += u"\\" + std::u16string(40, letter);
    treePath += u"/" + std::u16string(40, letter);
  }
  const std::u16string windowsFolder = Path(folder);
  std::string hostFolder = text::ToUtf8(folder);
  std::replace(hostFolder.begin(), hostFolder.end(), '\\', '/');
  struct Deep {
    size_t length;
    std::u16string library, name;
    std::filesystem::path neighbour;
    std::string neighbourBytes;
  };
  std::vector<Deep> deep;
  for (size_t length : {size_t(260), size_t(261)}) {
    Deep made{length, {}, std::u16string(length - windowsFolder.size() - 1 - 4, u'n') + u".qxl", {}, {}};
    made.library = windowsFolder + u"\\" + made.name;
    ASSERT_EQ(length, made.library.size());
    // What the first 259 characters name, as the platform reads a path of that length.
    std::u16string neighbour = made.name.substr(0, 259 - windowsFolder.size() - 1);
    while (neighbour.back() == u'.') neighbour.pop_back();
    made.neighbour = HostPath() / hostFolder / text::ToUtf8(neighbour);
    std::filesystem::create_directories(HostPath() / hostFolder);
    std::filesystem::copy_file(HostPath() / "sample" / "app.qxl", HostPath() / hostFolder / text::ToUtf8(made.name));
    std::filesystem::copy_file(HostPath() / "sample" / "app.qxl", made.neighbour);
    made.neighbourBytes = HostContents(made.neighbour);
    deep.push_back(std::move(made));
  }
  // A Gridlet's export file, written by the full edition; the report-only edition then imports it into a library
  // of no target.
  OpenOnSample();
  SelectLibrary(u"shared.qxl");
  SelectEntries({u"d_orders"});
  {
    testkit::AutomationGuard guard;
    AnswerExport(guard, true);
    Command(1614);
  }
  ClosePainter();
  m_host.reset();
  StartHost(0, false);
  OpenPainter();
  WCHAR program[MAX_PATH] = {};
  const std::u16string self(program, GetModuleFileNameW(nullptr, program, MAX_PATH));
  const std::u16string extension = self.substr(0, self.rfind(u'\\') + 1) + u"cmpext_good.so";
  for (const Deep& d : deep) {
    SCOPED_TRACE(d.length);
    // The folder in the tree, the library in the list.
    HTREEITEM item = ExpandPath(TreeControl(), u"Computer/Local Disk (T:)/" + treePath);
    ASSERT_NE(nullptr, item) << automation::RenderUtf8(TreeControl());
    ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), item));
    automation::PumpMessages();
    ASSERT_NO_FATAL_FAILURE(SelectEntries({d.name}));
    Painter()->SetActiveView(Painter()->GetListView());
    {
      testkit::AutomationGuard guard;
      guard.OnFileDialog(u"Select Import Files", {Path(u"out\\d_orders.srd")});
      Command(1616);
    }
    EXPECT_EQ(d.neighbourBytes, HostContents(d.neighbour)) << "the library the cut path names is untouched";
    EXPECT_TRUE(LibraryHolds(d.library, u"d_orders.srd"));
    // Import QX Extension takes the same selected library.
    {
      testkit::AutomationGuard guard;
      guard.OnFileDialog(u"Select QX Extension Files", {extension});
      Command(1642);
    }
    EXPECT_EQ(d.neighbourBytes, HostContents(d.neighbour)) << "the library the cut path names is untouched";
    EXPECT_TRUE(LibraryHolds(d.library, u"u_ext_math.udo"));
  }
}

TEST_F(PainterExportImportTest, AMissingFileOfThreeImportsNoneAndSaysWhich) {
  OpenOnSample();
  SelectEntries({u"f_total", u"u_toolbar", u"s_order"});
  {
    testkit::AutomationGuard guard;
    for (int i = 0; i < 3; ++i) AnswerExport(guard, true);
    Command(1614);
  }
  std::sort(m_proposed.begin(), m_proposed.end());
  ASSERT_EQ((std::vector<std::u16string>{u"f_total.srf", u"s_order.srs", u"u_toolbar.sru"}), m_proposed);
  const std::u16string shared = Path(u"sample\\shared.qxl");
  SelectLibrary(u"shared.qxl");
  std::u16string caption, message;
  testkit::AutomationGuard guard;
  guard.On(automation::ModalKind::FileDialog, u"", [&](const automation::Modal& chooser) {
    automation::ChooseFiles(chooser.window, {Path(u"out\\f_total.srf"), u"s_order.srs", u"u_toolbar.sru"});
    // Gone between the choice and the import.
    std::filesystem::remove(HostPath() / "out" / "s_order.srs");
  });
  guard.On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& box) {
    caption = box.caption;
    message = box.text;
    automation::Click(GetDlgItem(box.window, IDOK));
  });
  EXPECT_EQ(0, RefreshesDuring(1616));
  EXPECT_EQ(u"Select Import Files", caption);
  EXPECT_EQ(u"Import of file '" + Path(u"out\\s_order.srs") +
                u"' failed. Please make sure the file exists and try again.",
            message);
  EXPECT_FALSE(LibraryHolds(shared, u"f_total.srf"));
  EXPECT_FALSE(LibraryHolds(shared, u"u_toolbar.sru"));
}

TEST_F(PainterExportImportTest, ImportQxExtensionHandsTheChosenModulesToTheSelectedLibrary) {
  OpenOnSample();
  MakeFile("out/notes.qxx", "not a module at all");
  std::u16string caption;
  auto chooseNotes = [&](testkit::AutomationGuard& guard) {
    guard.On(automation::ModalKind::FileDialog, u"", [&](const automation::Modal& chooser) {
      caption = chooser.caption;
      automation::ChooseFiles(chooser.window, {Path(u"out\\notes.qxx")});
    });
  };
  {
    testkit::AutomationGuard guard;
    chooseNotes(guard);
    // The module was refused: nothing changed, so nothing is refreshed.
    EXPECT_EQ(0, RefreshesDuring(1642));
  }
  EXPECT_EQ(u"Select QX Extension Files", caption);
  EXPECT_EQ((std::vector<std::u16string>{u"Importing " + Path(u"out\\notes.qxx") +
                                         u"  -  Error: The file is not a valid dll or qxx file."}),
            m_host->OutputLines(u"Default", u"Import QX Extension"));
  // With an entry selected the IDE's context works on the current target: the chooser is offered, and without a
  // library to import into nothing is imported.
  SelectEntries({u"f_total"});
  testkit::AutomationGuard guard;
  guard.OnFileDialog(u"Select QX Extension Files", {Path(u"out\\notes.qxx")});
  EXPECT_EQ(0, RefreshesDuring(1642));
  EXPECT_EQ(1u, guard.Seen().size());
  EXPECT_EQ(1u, m_host->OutputLines(u"Default", u"Import QX Extension").size());
}

// A module that imports adds its objects to the selected library, and the browsers are refreshed to show them.
TEST_F(PainterExportImportTest, ImportQxExtensionOfAGoodModuleAddsItsObjectsAndRefreshes) {
  WCHAR program[MAX_PATH] = {};
  const std::u16string self(program, GetModuleFileNameW(nullptr, program, MAX_PATH));
  const std::u16string folder = self.substr(0, self.rfind(u'\\') + 1);
  const std::u16string module = folder + u"cmpext_good.so";
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(module.c_str()))
      << "the compiler's test modules are built with these tests";
  OpenOnSample();
  const std::u16string app = Path(u"sample\\app.qxl");
  ASSERT_FALSE(LibraryHolds(app, u"u_ext_math.udo"));
  testkit::AutomationGuard guard;
  guard.OnFileDialog(u"Select QX Extension Files", {module});
  EXPECT_EQ(1, RefreshesDuring(1642));
  for (const char16_t* entry : {u"u_ext_math.sru", u"u_ext_math.udo", u"u_ext_clock.sru", u"u_ext_clock.udo"})
    EXPECT_TRUE(LibraryHolds(app, entry)) << text::ToUtf8(entry);
  EXPECT_EQ((std::vector<std::u16string>{u"Importing " + module + u"  -  Success. "}),
            m_host->OutputLines(u"Default", u"Import QX Extension"));
}

// More files than the chooser's buffer holds: the person is told, and nothing is imported.
TEST_F(PainterExportImportTest, AChoiceTooLongForTheChoosersBufferIsReported) {
  OpenOnSample();
  std::vector<std::u16string> chosen;
  for (int i = 0; i < 500; ++i) {
    const std::string name = "f" + std::to_string(1000 + i) + ".srf";
    MakeFile("out/" + name, "x");
    chosen.push_back(Path(u"out\\") + text::FromUtf8(name));
  }
  std::u16string message;
  testkit::AutomationGuard guard;
  guard.OnFileDialog(u"Select Import Files", chosen);
  guard.On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& box) {
    message = box.caption + u": " + box.text;
    automation::Click(GetDlgItem(box.window, IDOK));
  });
  EXPECT_EQ(0, RefreshesDuring(1616));
  EXPECT_EQ(u"Library: The files chosen do not fit in one import (4000 characters at most): nothing was imported. "
            u"Choose fewer files.",
            message);
  EXPECT_EQ(2u, guard.Seen().size());
  EXPECT_FALSE(LibraryHolds(Path(u"sample\\app.qxl"), u"f1000.srf"));
}

TEST_F(PainterExportImportTest, ImportWithoutALibraryAsksForTheDestination) {
  // The report-only edition needs no target: the painter's own context imports.
  StartHost(0, false);
  OpenPainter();
  SelectSampleLibrary();
  MakeFile("out/d_new.srd", "x");
  SelectEntries({u"w_main"});  // an entry, not a library
  std::u16string box;
  testkit::AutomationGuard guard;
  guard.OnFileDialog(u"Select Import Files", {Path(u"out\\d_new.srd")});
  guard.OnDialog(u"", [&](const automation::Modal& dialog) {
    box = dialog.caption;
    automation::ClickButton(dialog.window, u"Cancel");
  });
  Command(1616);
  EXPECT_EQ(u"Import File Into Library Entry", box);
}

TEST_F(PainterExportImportTest, ImportWithAnEntryInTheFullEditionUsesTheCurrentTargetsSession) {
  OpenOnSample();
  SelectEntries({u"w_main"});
  std::u16string caption;
  testkit::AutomationGuard guard;  // the IDE's context has the current target's session: the chooser, no refusal
  guard.On(automation::ModalKind::FileDialog, u"", [&](const automation::Modal& chooser) {
    caption = chooser.caption;
    chooser.cancel();
  });
  Command(1616);
  EXPECT_EQ(u"Select Import Files", caption);
  EXPECT_EQ(1u, guard.Seen().size());
}

TEST_F(PainterExportImportTest, TheReportOnlyEditionOffersGridletsAndNeedsNoWorkspace) {
  StartHost(0, false);
  OpenPainter();
  SelectSampleLibrary();
  std::u16string rendered;
  testkit::AutomationGuard guard;
  guard.On(automation::ModalKind::FileDialog, u"Select Import Files", [&](const automation::Modal& chooser) {
    rendered = automation::Render(chooser.window);
    chooser.cancel();
  });
  Command(1616);
  EXPECT_NE(std::u16string::npos, rendered.find(u"Gridlets (*.srd)")) << text::ToUtf8(rendered);
  EXPECT_EQ(std::u16string::npos, rendered.find(u"QX Export Files")) << text::ToUtf8(rendered);
}

TEST_F(PainterExportImportTest, ImportInTheFullEditionWithoutAWorkspaceSaysSo) {
  StartHost(kContextWorkspace, false);
  OpenPainter();
  SelectSampleLibrary();
  std::u16string message;
  testkit::AutomationGuard guard;  // no chooser
  guard.On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& box) {
    message = box.caption + u": " + box.text;
    automation::Click(GetDlgItem(box.window, IDOK));
  });
  Command(1616);
  EXPECT_EQ(u"Library: There must be an open workspace with Orvanta targets to complete this operation.", message);
}

}  // namespace
}  // namespace paintertest
