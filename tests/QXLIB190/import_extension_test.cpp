// Importing extension modules: one output line per module in the tab "Import QX Extension", the engine told
// of exactly the entries an import added, silence without output, and the Help of the open dialogs of
// export files and of extensions.
#include <automation.h>
#include <qxsys190.h>
#include <qxsys190/ide_messages.h>
#include <win/dlgs.h>
#include <win/text.h>

#include "entrydialogs/exportimport/export_import.h"
#include "entrydialogs/prototypes/file_dialog_hook.h"
#include "export_import_fixture.h"
#include "framework/module_instance.h"

namespace {

using exportimport::ExportImportTest;

constexpr char16_t kTab[] = u"Import QX Extension";

class ImportExtensionTest : public ExportImportTest {
 protected:
  // The base fixture is set up first, then the folder of the running test program is taken as the
  // place of the modules. A skip here keeps the test body from running.
  void SetUp() override {
    ExportImportTest::SetUp();
    WCHAR program[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::u16string path(program, length);
    // The + 1 keeps the trailing backslash, so a module's file name can be appended directly.
    m_modules = path.substr(0, path.rfind(u'\\') + 1);
    // This one file stands for the whole set of test modules. The probe looks for the .so name,
    // while Module() gives the import a .dll name.
    if (GetFileAttributesW((m_modules + u"cmpext_good.so").c_str()) == INVALID_FILE_ATTRIBUTES)
      GTEST_SKIP() << "the compiler's test modules are built with its tests";
  }
  std::u16string Module(std::u16string_view variant) const {
    return m_modules + u"cmpext_" + std::u16string(variant) + u".dll";
  }
  // The number of modules the import reports imported.
  LONG Import(const std::vector<std::u16string>& files, const std::u16string& library) {
    // The list gets copies of the names made in the pool, not pointers into files. It has to live
    // until the import has returned.
    ShrList* list = ShrListCreate(m_pool, 0);
    for (const std::u16string& file : files) ShrListAppend(list, ShrHeapStrDup(m_pool, file.c_str(), 0));
    LONG imported = PL_ImportExtension(m_context->serviceProvider, nullptr, m_context, library.c_str(), list);
    ShrListDestroyAll(list);
    return imported;
  }
  bool HasTab() {
    for (const std::u16string& tab : m_host->OutputTabs(u"Default"))
      if (tab == kTab) return true;
    return false;
  }

  std::u16string m_modules;
};

TEST_F(ImportExtensionTest, EachModuleGetsItsOutcomeLine) {
  MakeFile("notes.qxx", "not a module at all");
  // The good module comes last on purpose: the count of 1 shows that the three failing files
  // before it did not stop the run.
  EXPECT_EQ(1, Import({Path(u"notes.qxx"), Module(u"no_description"), Module(u"bad_description"), Module(u"good")},
                      m_app));
  // The same good module now fails because of its target: the library does not exist, so no entry
  // can be created and nothing is counted.
  EXPECT_EQ(0, Import({Module(u"good")}, Path(u"missing.qxl")));
  // The lines of both runs are expected in one tab and in call order, so the second import must
  // add to the tab and not clear it. The comparison is exact, down to the space after "Success.".
  std::vector<std::u16string> expected = {
      u"Importing " + Path(u"notes.qxx") + u"  -  Error: The file is not a valid dll or qxx file.",
      u"Importing " + Module(u"no_description") +
          u"  -  Error: Cannot find exported function \"GetDescription\" in this file.",
      u"Importing " + Module(u"bad_description") +
          u"  -  Error: The string returned by function \"GetDescription\" has a syntax error.",
      u"Importing " + Module(u"good") + u"  -  Success. ",
      u"Importing " + Module(u"good") + u"  -  Error: Cannot create an entry in qxl for this extension.",
  };
  EXPECT_EQ(expected, OutputLines(kTab));
}

// The engine exports the entries the import added, and none that were there before.
TEST_F(ImportExtensionTest, ExactlyTheAddedEntriesAreExported) {
  // An entry that is there before the import. If the whole library were exported, w_main.srw would
  // turn up in the list and the comparison would fail.
  Store(m_app, u"w_main.srw", u"global type w_main from window\r\nend type\r\n");
  Import({Module(u"good")}, m_app);
  std::vector<std::u16string> exported = EngineExports();
  // Sorting makes the check independent of the order in which the entries were exported. The
  // expected names are already written in ascending order.
  std::sort(exported.begin(), exported.end());
  std::vector<std::u16string> expected;
  // The good module brings two objects, each stored as a .sru and a .udo entry, which makes four
  // exports.
  for (const char16_t* entry : {u"u_ext_clock.sru", u"u_ext_clock.udo", u"u_ext_math.sru", u"u_ext_math.udo"})
    expected.push_back(m_app + u"|" + entry);
  EXPECT_EQ(expected, exported);

  // Without the engine the import goes on alone.
  m_engine->Detach();
  Import({Module(u"good")}, m_other);
  EXPECT_TRUE(Holds(m_other, u"u_ext_math.udo"));
  // These are still the four exports of the first import: reading them earlier did not clear the
  // record, and the import into m_other added none.
  EXPECT_EQ(4u, EngineExports().size());
}

TEST_F(ImportExtensionTest, WithoutOutputTheImportIsSilent) {
  DWORD flags = m_context->ContextFlags;
  // Replaces all the context's flags for this one import. The old value is put back before the
  // checks, which look at the library and at the output tabs.
  m_context->ContextFlags = kContextReducedA;
  Import({Module(u"good")}, m_app);
  m_context->ContextFlags = flags;
  EXPECT_TRUE(Holds(m_app, u"u_ext_math.udo"));
  EXPECT_FALSE(HasTab());
}

// The open dialogs of export files and of extensions show their own Help topics from the chooser's button.
TEST_F(ImportExtensionTest, TheOpenDialogsShowTheirHelp) {
  // Both hooks run through the same dialog setup, so the only differences between the cases are
  // the hook and the help topic it must report.
  struct Case {
    const char* name;
    LPOFNHOOKPROC hook;
    UINT topic;
  } cases[] = {{"export files", PL_DlgImpBoxProc, qxlib::kImportFilesHelpTopic},
               {"extensions", PL_ImportExtensionHookProc, qxlib::kImportExtensionHelpTopic}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the events recorded so far, so that the list collected below holds only the help calls
    // of this dialog.
    qxsys::TakeIdeEvents();
    FileDialogHookRecord record{m_context, m_pool, 0, nullptr};
    WCHAR file[MAX_PATH] = {};
    OPENFILENAMEW chooser{};
    chooser.lStructSize = sizeof(chooser);
    chooser.hInstance = qxlib::ModuleInstance();
    chooser.lpstrFile = file;
    chooser.nMaxFile = MAX_PATH;
    chooser.lpstrTitle = u"Select Files";
    // OFN_SHOWHELP puts the Help button into the dialog, and OFN_ENABLEHOOK makes it call
    // lpfnHook. Without either flag the click below could not reach the hook.
    chooser.Flags = OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_SHOWHELP | OFN_ENABLEHOOK;
    chooser.lpfnHook = c.hook;
    // lCustData is how the hook gets its record. The record is a local variable, which is enough
    // because the dialog is modal and ends before the loop body does.
    chooser.lCustData = reinterpret_cast<LPARAM>(&record);
    // The handler must be registered before the dialog opens, since ShrFileDialog does not return
    // until the dialog is closed. Help leaves the dialog open, and Cancel then ends it with a
    // false result.
    m_guard->On(automation::ModalKind::FileDialog, u"Select Files", [](const automation::Modal& modal) {
      automation::Click(automation::FindControl(modal.window, pshHelp));
      automation::ClickButton(modal.window, u"Cancel");
    });
    EXPECT_FALSE(ShrFileDialog(&chooser));
    std::vector<UINT> helps;
    for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents())
      if (event.call == "SysShowDialogHelp") helps.push_back(event.message);
    // Comparing whole lists also catches a second help call or none at all, not just a wrong
    // topic.
    EXPECT_EQ(std::vector<UINT>{c.topic}, helps);
  }
}

}  // namespace
