// The property sheet of a library entry: the facts of each kind, the comment stored, cleared or left alone,
// the source-control version, and a library that is not there.
#include <automation.h>
#include <qxsys190.h>
#include <win/text.h>

#include <functional>
#include <string>

#include "entry_test_support.h"
#include "entrydialogs/properties/property_pages.h"
#include "entrydialogs/properties/property_texts.h"
#include "fakeengine/fake_engine.h"
#include "fakes/scc_fakes.h"
#include "testkit/automation_guard.h"

namespace {

using entrytest::ControlText;

// The kind codes handed to PL_DlgEntryProp. In these tests each goes with one source suffix: 16
// with .srw, 25 with .srd, 26 with .srq and 2 with .srf. The object name is passed without any
// suffix, so the kind alone has to tell the sheet which entries to read.
constexpr LONG kWindowKind = 16;
constexpr LONG kReportKind = 25;
constexpr LONG kQueryKind = 26;
constexpr LONG kFunctionKind = 2;

bool Enabled(HWND root, int id) { return IsWindowEnabled(automation::FindControl(root, id)) != FALSE; }

// Gives every test a freshly made app.qxl. A test drives the sheet through RunSheet and afterwards
// reads the library again through Info, so that it judges what was stored and not what the page
// displayed.
class EntryPropertiesTest : public entrytest::EntryFixture {
 protected:
  void SetUp() override {
    EntryFixture::SetUp();
    // Each pair is an entry name and its comment. The blanks around "main window" are deliberate:
    // the sheet shows the comment trimmed, while a sheet that stores nothing must leave the blanks
    // in place. The query and f_new have no compiled partner, which gives the two cases where the
    // compiled facts come from elsewhere or are blank.
    m_library = MakeLibrary(u"app.qxl", {{u"w_main.srw", u"  main window  "},
                                         {u"w_main.win", u"compiled"},
                                         {u"d_rep.srd", u"a report"},
                                         {u"d_rep.gto", u""},
                                         {u"q_orders.srq", u"orders"},
                                         {u"f_new.srf", u"never compiled"}});
    // Compiled entries larger than their sources, so that the page shows which one it read.
    HLIBRARY handle = ShrLibraryOpen(m_context.pool, m_library.c_str(), SHR_LIBRARY_READWRITE, 0);
    // Only the contents are replaced. The null comment passed to ShrEntryOpen leaves the comment
    // from MakeLibrary standing, since a later test still reads "compiled" from w_main.win. The
    // 1000 bytes compare with 40 for the source text "source of w_main.srw", which is 20
    // characters of two bytes.
    for (const char16_t* compiled : {u"w_main.win", u"d_rep.gto"}) {
      std::string code(1000, 'c');
      ASSERT_EQ(0, ShrEntryOpen(handle, compiled, SHR_ENTRY_WRITE, nullptr));
      ASSERT_EQ(1000, ShrEntryWrite(handle, code.data(), 1000));
      ASSERT_EQ(0, ShrEntryClose(handle));
    }
    ShrLibraryClose(handle);
  }

  // Opens the library anew on each call, so the answer reflects what is stored at that moment. A
  // library or entry that cannot be read is marked by the name "<missing>"; a caller that relies
  // on the other fields should check the name first, as the test of the kinds does.
  ShrEntryInfo Info(const std::u16string& library, const char16_t* entry) {
    ShrEntryInfo info{};
    HLIBRARY handle = ShrLibraryOpen(m_context.pool, library.c_str(), SHR_LIBRARY_READ, 0);
    if (!handle || ShrEntryGetInfo(handle, entry, &info) != 0) lstrcpyW(info.name, u"<missing>");
    ShrLibraryClose(handle);
    return info;
  }

  // Runs the sheet of the entry; the answer acts on it and closes it. False when no sheet came.
  bool RunSheet(const char16_t* object, LONG kind, LONG readOnly, std::function<void(HWND sheet)> answer,
                const std::u16string& library = {}) {
    // Set by the handler and returned at the end, so that a test whose checks sit inside the
    // answer cannot pass without the answer having run. It is declared before the guard and
    // therefore outlives the handler that refers to it.
    bool answered = false;
    testkit::AutomationGuard guard;
    // The handler must be in place before PL_DlgEntryProp is called, because the sheet is answered
    // while that call is still running. For the same reason the answer may capture the caller's
    // locals by reference.
    guard.OnDialog(u"Properties", [&](const automation::Modal& modal) {
      answered = true;
      answer(modal.window);
    });
    // An empty library argument stands for the fixture's own library; a test that wants another
    // one passes its full path.
    PL_DlgEntryProp(&m_context, nullptr, object, (library.empty() ? m_library : library).c_str(), kind, readOnly);
    return answered;
  }

  std::u16string m_library;
};

TEST_F(EntryPropertiesTest, EachKindShowsItsSourceAndCompiledFacts) {
  struct Case {
    const char* name;
    const char16_t* object;
    LONG kind;
    const char16_t* source;
    const char16_t* compiled;  // whose size and time are shown; null when nothing is
    std::u16string comment;
  };
  // The report's compiled entry has an empty comment, yet "a report" is expected: the comment
  // comes from the source entry. The query names its source twice because its size and time are
  // shown as the compiled ones. For f_new, null means that both fields stay blank.
  const Case kCases[] = {
      {"window", u"w_main", kWindowKind, u"w_main.srw", u"w_main.win", u"main window"},
      {"report, stored as a Gridlet", u"d_rep", kReportKind, u"d_rep.srd", u"d_rep.gto", u"a report"},
      {"query, which has no compiled entry", u"q_orders", kQueryKind, u"q_orders.srq", u"q_orders.srq", u"orders"},
      {"function not compiled yet", u"f_new", kFunctionKind, u"f_new.srf", nullptr, u"never compiled"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ShrEntryInfo source = Info(m_library, c.source);
    ASSERT_NE(std::u16string(u"<missing>"), source.name);
    EXPECT_TRUE(RunSheet(c.object, c.kind, 0, [&](HWND sheet) {
      EXPECT_EQ(c.object, ControlText(sheet, qxlib::kPropertyNameText));
      EXPECT_EQ(m_library, ControlText(sheet, qxlib::kEntryLibraryText));
      EXPECT_EQ(c.comment, ControlText(sheet, qxlib::kEntryCommentEdit));
      EXPECT_EQ(qxlib::EntryStampText(source.modifiedTime), ControlText(sheet, qxlib::kEntryModifiedText));
      if (c.compiled) {
        ShrEntryInfo compiled = Info(m_library, c.compiled);
        EXPECT_EQ(text::Format(u"%lu", static_cast<unsigned long>(compiled.size)),
                  ControlText(sheet, qxlib::kEntrySizeText));
        EXPECT_EQ(qxlib::EntryStampText(compiled.modifiedTime), ControlText(sheet, qxlib::kEntryCompiledText));
      } else {
        EXPECT_EQ(u"", ControlText(sheet, qxlib::kEntrySizeText));
        EXPECT_EQ(u"", ControlText(sheet, qxlib::kEntryCompiledText));
      }
      EXPECT_TRUE(Enabled(sheet, qxlib::kEntryCommentEdit));
      EXPECT_FALSE(Enabled(sheet, qxlib::kEntryVersionEdit));  // no source control
      EXPECT_TRUE(automation::ClickButton(sheet, u"Cancel"));
    }));
  }
}

TEST_F(EntryPropertiesTest, TheCommentIsStoredAndAnEmptyOneBecomesABlank) {
  struct Case {
    std::u16string typed;
    std::u16string stored;
  };
  // The outer blanks go and the inner line break stays. Three blanks trim to nothing, and nothing
  // is stored as a single blank, just as for an empty field. The cases share one library, so each
  // sheet opens on the comment that the case before it left.
  const Case kCases[] = {{u"  the main window\r\nof orders ", u"the main window\r\nof orders"}, {u"   ", u" "}, {u"", u" "}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.typed));
    EXPECT_TRUE(RunSheet(u"w_main", kWindowKind, 0, [&](HWND sheet) {
      EXPECT_TRUE(automation::ReplaceText(automation::FindControl(sheet, qxlib::kEntryCommentEdit), c.typed));
      EXPECT_TRUE(automation::ClickButton(sheet, u"OK"));
    }));
    EXPECT_EQ(c.stored, Info(m_library, u"w_main.srw").comment);
    EXPECT_EQ(u"compiled", std::u16string(Info(m_library, u"w_main.win").comment));  // only the source's
  }
  // Storing a comment must not disturb the contents of the entry. ShrEntryRead answers in bytes,
  // so the 40 bytes read are halved to 20 characters before the comparison.
  HLIBRARY handle = ShrLibraryOpen(m_context.pool, m_library.c_str(), SHR_LIBRARY_READ, 0);
  ASSERT_EQ(0, ShrEntryOpen(handle, u"w_main.srw", SHR_ENTRY_READ, nullptr));
  char16_t data[64] = {};
  int read = ShrEntryRead(handle, data, sizeof(data));
  ShrLibraryClose(handle);
  EXPECT_EQ(u"source of w_main.srw", std::u16string(data, static_cast<size_t>(read) / sizeof(char16_t)));
}

TEST_F(EntryPropertiesTest, AReadOnlySheetOnlyShows) {
  EXPECT_TRUE(RunSheet(u"w_main", kWindowKind, 1, [&](HWND sheet) {
    HWND comment = automation::FindControl(sheet, qxlib::kEntryCommentEdit);
    EXPECT_FALSE(Enabled(sheet, qxlib::kEntryCommentEdit));
    EXPECT_FALSE(automation::ReplaceText(comment, u"typed"));
    // ReplaceText refuses the disabled field, but SetWindowTextW changes its text all the same. OK
    // is then pressed with a differing text on the page, so the stored comment survives only if
    // the page itself honours the read-only flag. The outer blanks in the final check would also
    // reveal a trimmed copy being written back.
    SetWindowTextW(comment, u"changed behind the page's back");
    EXPECT_TRUE(automation::ClickButton(sheet, u"OK"));
  }));
  EXPECT_EQ(u"  main window  ", std::u16string(Info(m_library, u"w_main.srw").comment));
}

TEST_F(EntryPropertiesTest, ALibraryThatIsNotThereShowsNothingAndRefusesTheComment) {
  const std::u16string missing = Path(u"gone.qxl");
  bool refused = false;
  EXPECT_TRUE(RunSheet(
      u"w_main", kWindowKind, 0,
      [&](HWND sheet) {
        for (int id : {qxlib::kEntryModifiedText, qxlib::kEntryCompiledText, qxlib::kEntrySizeText,
                       qxlib::kEntryCommentEdit})
          EXPECT_EQ(u"", ControlText(sheet, id)) << id;
        EXPECT_EQ(missing, ControlText(sheet, qxlib::kEntryLibraryText));
        // The message box comes up during the click on OK, inside the handler of the sheet, so a
        // second guard has to be set before that click.
        testkit::AutomationGuard inner;
        inner.OnMessageBox(u"Modification of comments failed.", IDOK);
        EXPECT_TRUE(automation::ReplaceText(automation::FindControl(sheet, qxlib::kEntryCommentEdit), u"note"));
        EXPECT_TRUE(automation::ClickButton(sheet, u"OK"));
        // The sheet stays open after the refusal.
        refused = IsWindow(sheet) && inner.Seen().size() == 1;
        // The refused sheet is still open, and RunSheet cannot return until it is closed.
        EXPECT_TRUE(automation::ClickButton(sheet, u"Cancel"));
      },
      missing));
  EXPECT_TRUE(refused);
  // Neither showing the sheet nor trying to store the comment may create the library file.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(missing.c_str()));
}

TEST_F(EntryPropertiesTest, TheSourceControlVersionIsShownStoredAndCleared) {
  // The workspace has an SCC client whose provider reports version numbers.
  IStringObject* workspace = nullptr;
  ASSERT_EQ(S_OK, ShrStringCreate(u"T:\\demo.qxw", &workspace));
  ASSERT_EQ(S_OK, m_services->RegisterService(IID_IQX_IdeWorkspace, workspace));
  workspace->Release();
  // These three settings decide what the page does: with queryInfoEx at 1 the version field is
  // enabled, with 0 it is disabled further down. The cached status 0x1001 has to come back
  // unchanged in the status update.
  fakes::Scc().workspaceHasClient = true;
  fakes::Scc().queryInfoEx = 1;
  fakes::Scc().cachedStatus = 0x1001;
  ASSERT_EQ(0, ShrEntrySetSccVersion(m_context.pool, m_library.c_str(), u"w_main.srw", u"1.4"));
  // A status update names the entry by library path, backslash and source entry name.
  const std::u16string key = m_library + u"\\w_main.srw";

  struct Case {
    std::u16string shown, typed, stored, told;
  };
  // The order matters, since each case opens on the version stored by the one before: 1.4 becomes
  // 1.5, 1.5 is cleared, and the cleared one is confirmed. A cleared version is stored as an empty
  // text but reported to source control as one blank.
  const Case kCases[] = {{u"1.4", u"1.5", u"1.5", u"1.5"}, {u"1.5", u"", u"", u" "}, {u"", u"", u"", u" "}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.typed));
    // Emptied for each case because the check below expects exactly one update, also when the
    // version did not change.
    fakes::Scc().statusUpdates.clear();
    EXPECT_TRUE(RunSheet(u"w_main", kWindowKind, 0, [&](HWND sheet) {
      EXPECT_TRUE(Enabled(sheet, qxlib::kEntryVersionEdit));
      EXPECT_EQ(c.shown, ControlText(sheet, qxlib::kEntryVersionEdit));
      EXPECT_TRUE(automation::ReplaceText(automation::FindControl(sheet, qxlib::kEntryVersionEdit), c.typed));
      EXPECT_TRUE(automation::ClickButton(sheet, u"OK"));
    }));
    WCHAR version[MAX_PATH] = {};
    ASSERT_EQ(0, ShrEntryGetSccVersion(m_context.pool, m_library.c_str(), u"w_main.srw", version));
    EXPECT_EQ(c.stored, std::u16string(version));
    EXPECT_EQ((std::vector<fakes::SccFakes::StatusUpdate>{{key, 0x1001, c.told}}), fakes::Scc().statusUpdates);
  }

  // A provider without version numbers leaves the version alone.
  fakes::Scc().queryInfoEx = 0;
  fakes::Scc().statusUpdates.clear();
  EXPECT_TRUE(RunSheet(u"w_main", kWindowKind, 0, [&](HWND sheet) {
    EXPECT_FALSE(Enabled(sheet, qxlib::kEntryVersionEdit));
    EXPECT_TRUE(automation::ClickButton(sheet, u"OK"));
  }));
  EXPECT_TRUE(fakes::Scc().statusUpdates.empty());
}

TEST_F(EntryPropertiesTest, OnlyAStoredCommentIsHandedToTheEngine) {
  // The engine is the IDE's: the context of this process must be the test's while it runs.
  struct CurrentContext {
    // Remembers the context that was current and puts it back on leaving, even when an assertion
    // ends the test early. The object is declared before the engine, so the engine is destroyed
    // while the test's context is still current.
    explicit CurrentContext(IdeContext* context) : previous(SysGetContext()) { SysSetContext(context); }
    ~CurrentContext() { SysSetContext(previous); }
    IdeContext* previous;
  } current(&m_context);
  fakeengine::FakeEngine engine(&m_context);
  ASSERT_TRUE(engine.Loaded()) << "qxtestengine.so must lie beside the test program";
  struct Case {
    const char* name;
    LONG readOnly;
    std::u16string library;
    bool told;
  };
  const Case kCases[] = {
      {"stored", 0, m_library, true},
      {"read only", 1, m_library, false},
      {"refused", 0, Path(u"gone.qxl"), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    engine->Reset();
    EXPECT_TRUE(RunSheet(
        u"w_main", kWindowKind, c.readOnly,
        [&](HWND sheet) {
          const bool refused = c.library != m_library;
          testkit::AutomationGuard inner;
          if (refused) inner.OnMessageBox(u"Modification of comments failed.", IDOK);
          // The result is left unchecked on purpose: the field is disabled in the read-only case,
          // where ReplaceText fails.
          automation::ReplaceText(automation::FindControl(sheet, qxlib::kEntryCommentEdit), u"note");
          EXPECT_TRUE(automation::ClickButton(sheet, u"OK"));
          if (refused) {
            EXPECT_TRUE(automation::ClickButton(sheet, u"Cancel"));
          }
        },
        c.library));
    // The compiler object of the engine is asked for after the library is closed.
    auto calls = engine->CallsOf("CreateSourceControlInterface");
    EXPECT_EQ(c.told ? 1u : 0u, calls.size());
    // The loop has no turns in the cases where nothing is told; only the stored comment yields a
    // call whose value is compared.
    for (const auto& call : calls) EXPECT_EQ(4, call.value);
  }
}

TEST_F(EntryPropertiesTest, HelpShowsTheEntryPage) {
  qxsys::TakeIdeEvents();
  EXPECT_TRUE(RunSheet(u"w_main", kWindowKind, 0, [&](HWND sheet) {
    EXPECT_TRUE(automation::ClickButton(sheet, u"Help"));
    // Help leaves the sheet open, so it still has to be closed here before RunSheet can return.
    EXPECT_TRUE(automation::ClickButton(sheet, u"Cancel"));
  }));
  EXPECT_TRUE(entrytest::HelpPageShown(63));
}

}  // namespace
