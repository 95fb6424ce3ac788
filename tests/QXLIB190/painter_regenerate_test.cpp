// painter_regenerate_test.cpp - Regenerate from the painter's menus on the sample workspace: the walk over the
// selection with its session resets, the questions and where they stop it, the entries that have nothing to
// regenerate, libraries outside the library list, menus whose ancestors lost items, the "Regenerate" page and
// the selection afterwards.
#include <qxcmp190.h>
#include <ide_services.h>
#include <qxshr190.h>
#include <qxvm190/compile.h>

#include <map>
#include <string>
#include <vector>

#include "framework/utilities/service_query.h"
#include "ide/qxvm190/source/vm_session.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"
#include "painter_fixture.h"
#include "testkit/automation_guard.h"

namespace paintertest {
namespace {

// The id given to Command() in each test here, always after SelectRows() has chosen what the walk
// covers.
constexpr WORD kRegenerateTestCommand = 1620;

// Every entry of a library with its data.
std::map<std::u16string, std::string> RegenerateTestSnapshot(const std::u16string& path) {
  // The map is keyed by entry name, so two snapshots are equal exactly when names and bytes agree,
  // in whatever order the library lists them. A library that cannot be opened gives an empty map,
  // the same as one without entries.
  std::map<std::u16string, std::string> entries;
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
  if (!library) return entries;
  std::vector<std::u16string> names;
  // The names are gathered first and the entries opened only when the listing is over. The lambda
  // captures nothing, because it is passed as a plain callback, and reaches the vector through the
  // last argument.
  ShrLibraryListEntries(
      library, u"^.*$",
      [](const ShrEntryListRecord* record, void* into) {
        static_cast<std::vector<std::u16string>*>(into)->emplace_back(record->name);
        return 1;
      },
      &names);
  for (const auto& name : names) {
    // An entry that cannot be opened still gets its name in the map, with empty data, so it counts
    // when snapshots are compared.
    std::string data;
    if (ShrEntryOpen(library, name.c_str(), SHR_ENTRY_READ, nullptr) == 0) {
      char buffer[4096];
      // Reading goes on until a call returns zero or less. With full reads an entry of 10000 bytes
      // takes 4096, 4096 and 1808; a negative result ends the loop too and keeps what was read so
      // far.
      int read = 0;
      while ((read = ShrEntryRead(library, buffer, sizeof(buffer))) > 0) data.append(buffer, static_cast<size_t>(read));
      ShrEntryClose(library);
    }
    entries[name] = data;
  }
  ShrLibraryClose(library);
  return entries;
}

// The ASSERT macros return from this function only, so a failed write marks the test as failed but
// the calling test runs on.
void RegenerateTestWrite(const std::u16string& path, const std::u16string& name, const std::u16string& data) {
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_WRITE, 0);
  ASSERT_NE(nullptr, library);
  ASSERT_EQ(0, ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, u"written by the test"));
  // The length is in bytes and leaves out the terminator: the 22 characters of "not a compiled
  // gridlet" are written as 44 bytes.
  ASSERT_GE(ShrEntryWrite(library, data.data(), static_cast<DWORD>(data.size() * sizeof(char16_t))), 0);
  ASSERT_EQ(0, ShrEntryClose(library));
  ShrLibraryClose(library);
}

// The snapshot's bytes are read as UTF-16, two to a character. A missing entry and an empty one
// both give an empty string, so a caller that relies on the text has to check it first.
std::u16string RegenerateTestSource(const std::u16string& path, const std::u16string& name) {
  const auto entries = RegenerateTestSnapshot(path);
  auto found = entries.find(name);
  if (found == entries.end()) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(found->second.data()), found->second.size() / 2);
}

class PainterRegenerateTest : public PainterTest {
 protected:
  // The host has to run before the painter can open in it. Tests that need extra entries in the
  // libraries write them before calling this.
  void OpenSample(DWORD flags = kContextWorkspace, bool workspace = true) {
    StartHost(flags, workspace);
    OpenPainter();
  }
  void SelectRows(const std::vector<std::u16string>& labels) {
    SelectEntries(labels);
    Painter()->SetActiveView(Painter()->GetListView());
  }
  // The context of the workspace's current target: the sample's entries are regenerated in its session.
  IdeContext* TargetContext() const {
    // Without a workspace or a current target the result is null, which callers check before they
    // use it. The pointer is borrowed: the references taken here end with the function.
    InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host->Services());
    InterfacePtr<IQX_Target> target;
    if (!workspace || FAILED(workspace->GetCurrentTarget(target.Out())) || !target) return nullptr;
    return qxlib::ContextOfTarget(target.Get());
  }
  // How often the session forgot what it derived (resets and new library lists).
  static DWORD SessionGeneration(IdeContext* context) {
    // No context or no session counts as generation 0. Tests use only the difference between two
    // readings, never the number itself.
    qxvm::VmSessionRecord* session = context ? qxvm::VmSessionFromHandle(context->vm) : nullptr;
    return session ? session->generation : 0;
  }
  // The "Regenerate" page made beforehand, so that it stays with its lines after the run.
  void KeepRegeneratePage() {
    // This needs the running host, so it comes after OpenSample(). The window's reference is
    // released by hand, while the page stays in the window.
    auto service = qxlib::QueryServiceAs<IQX_OutputService>(m_host->Services(), IID_IQX_OutputService);
    ASSERT_TRUE(service);
    IQX_OutputWindow* window = nullptr;
    ASSERT_EQ(S_OK, service->GetWindow(u"Default", 0, &window));
    window->AddTab(u"Regenerate", 0);
    window->Release();
  }
  std::vector<std::u16string> RegenerateLines() const { return m_host->OutputLines(u"Default", u"Regenerate"); }
  bool RowSelected(const std::u16string& label) const {
    // A label that is not in the list counts as not selected, and no message is sent for row -1.
    const int row = automation::FindListRow(ListControl(), label);
    return row >= 0 && (SendMessageW(ListControl(), LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) &
                        LVIS_SELECTED) != 0;
  }
  std::u16string SelectedLabel() const {
    // With nothing selected the label is empty. Taken before a run, it tells which of the chosen
    // rows the view hands out first, since that need not be the first label given to SelectRows().
    InterfacePtr<IUB_ProviderItem> item;
    std::u16string label;
    if (SUCCEEDED(Painter()->GetListView()->GetFirstSelectedItem(item.Out())))
      qxlib::ReadItemText(item.Get(), u"Label", label);
    return label;
  }
  std::u16string App() const { return Path(u"sample\\app.qxl"); }
  std::u16string Shared() const { return Path(u"sample\\shared.qxl"); }
};

TEST_F(PainterRegenerateTest, ALongSelectionResetsTheSessionOnTheWayAndTheSelectionStaysOnThePage) {
  // Sixty queries beside the sample's own.
  std::vector<std::u16string> many;
  // This gives q_r00 to q_r59, each with its source and its compiled entry, in place before the
  // painter lists the library.
  for (int i = 0; i < 60; ++i) {
    const std::u16string name = text::Format(u"q_r%02d", i);
    for (const char16_t* suffix : {u".srq", u".qry"})
      ASSERT_EQ(0, ShrEntryCopy(nullptr, (u"q_orders" + std::u16string(suffix)).c_str(), (name + suffix).c_str(),
                                Shared().c_str(), Shared().c_str()));
    many.push_back(name);
  }
  OpenSample();
  ShowLibraryEntries(u"shared.qxl");
  IdeContext* target = TargetContext();
  ASSERT_NE(nullptr, target);
  KeepRegeneratePage();

  SelectRows({u"q_r00", u"q_r01", u"q_r02"});
  std::vector<std::u16string> expected;
  // The expected lines follow the order of the view's selection rather than the order of the
  // labels above.
  for (const auto& label : ListSelectionOrder()) expected.push_back(u"Regenerating Object " + label);
  std::u16string first = SelectedLabel();
  DWORD before = SessionGeneration(target);
  Command(kRegenerateTestCommand);
  // A short run shows how far the generation moves in any case; the long run is measured against
  // it, so only the resets on the way remain. Sixty entries pass the 26-entry step twice, after 26
  // and after 52.
  const DWORD few = SessionGeneration(target) - before;
  EXPECT_EQ(expected, RegenerateLines()) << "one line per entry, in the walk's order";
  EXPECT_TRUE(RowSelected(first));

  SelectRows(many);
  first = SelectedLabel();
  before = SessionGeneration(target);
  Command(kRegenerateTestCommand);
  EXPECT_EQ(few + 2, SessionGeneration(target) - before) << "before the 27th and the 53rd entry";
  // The page is not emptied between runs: 3 lines from the first and 60 from the second.
  EXPECT_EQ(63u, RegenerateLines().size());
  EXPECT_TRUE(RowSelected(first)) << "the first selected entry is selected again";
}

// KeepRegeneratePage() is deliberately not called here, so the run has to make the page itself.
TEST_F(PainterRegenerateTest, ThePageMadeForTheRunGoesWithIt) {
  OpenSample();
  ShowLibraryEntries(u"shared.qxl");
  SelectRows({u"q_orders"});
  Command(kRegenerateTestCommand);
  for (const auto& tab : m_host->OutputTabs(u"Default")) EXPECT_NE(u"Regenerate", tab);
}

TEST_F(PainterRegenerateTest, NoOnTheFailureQuestionLeavesTheRestOfTheSelectionUntouched) {
  const std::u16string garbage = u"not a compiled gridlet";
  // Each copy has a good source and a worthless compiled entry, so a regenerated entry shows by
  // its changed bytes and an untouched one by the same garbage.
  for (int i = 1; i <= 5; ++i) {
    const std::u16string name = text::Format(u"d_g%d", i);
    ASSERT_EQ(0, ShrEntryCopy(nullptr, u"d_orders.srd", (name + u".srd").c_str(), Shared().c_str(), Shared().c_str()));
    RegenerateTestWrite(Shared(), name + u".gto", garbage);
  }
  OpenSample();
  ShowLibraryEntries(u"shared.qxl");
  SelectRows({u"d_g1", u"d_g2", u"d_g3", u"d_g4", u"d_g5"});
  // The second in the walk's order cannot be regenerated.
  const auto order = ListSelectionOrder();
  ASSERT_EQ(5u, order.size());
  // The source is spoiled only now, because the selection has to exist before it is known which
  // entry comes second. The size check above also covers the indexes used below.
  RegenerateTestWrite(Shared(), order[1] + u".srd", u"gridlet(units=0\r\ncolumn(name=\r\n");
  {
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"Regeneration of library entry failed. Continue?", IDNO);
    Command(kRegenerateTestCommand);
  }
  const auto entries = RegenerateTestSnapshot(Shared());
  // Snapshots hold bytes, so the garbage text is turned into its 44 bytes for the comparison.
  const std::string stale(reinterpret_cast<const char*>(garbage.data()), garbage.size() * sizeof(char16_t));
  EXPECT_NE(stale, entries.at(order[0] + u".gto")) << "regenerated";
  for (size_t i = 2; i < order.size(); ++i) EXPECT_EQ(stale, entries.at(order[i] + u".gto")) << text::ToUtf8(order[i]);
}

TEST_F(PainterRegenerateTest, QueriesPipelinesAndProjectsHaveNothingToRegenerate) {
  struct Case {
    std::vector<std::u16string> rows;
    size_t lines;  // the page's lines afterwards
  };
  // The project alone first: its target is found through the target's project test.
  const Case cases[] = {{{u"j_build"}, 1}, {{u"p_copy", u"q_orders", u"j_build"}, 4}};
  OpenSample();
  ShowLibraryEntries(u"shared.qxl");
  KeepRegeneratePage();
  // One snapshot serves both cases, as neither run may change anything in the library.
  const auto before = RegenerateTestSnapshot(Shared());
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.rows.front()));
    SelectRows(c.rows);
    Command(kRegenerateTestCommand);
    EXPECT_EQ(before, RegenerateTestSnapshot(Shared()));
    // The counts add up over the cases because the page is kept: 1 line, then 3 more make 4.
    EXPECT_EQ(c.lines, RegenerateLines().size()) << "each entry is reported, none is asked about";
  }
  EXPECT_EQ(u"Regenerating Object j_build", RegenerateLines().front());
}

TEST_F(PainterRegenerateTest, MenusWhoseAncestorLostItemsAreAskedAboutAndOtherwiseLeftAlone) {
  struct Case {
    const char* name;
    bool ancestorMissing;
    const char16_t* warning;  // how it begins
    int answer;
    bool itemsRemoved;
  };
  const Case cases[] = {
      {"items of a deleted ancestor item, Cancel", false, u"Some menu items inherit from items removed from an "
       u"ancestor and will be deleted.Click Cancel\r\nif you want to make a backup copy of  m_orders and its scripts "
       u"before continuing.", IDCANCEL, false},
      {"items of a deleted ancestor item, OK", false, u"Some menu items inherit", IDOK, true},
      {"no ancestor at all", true, u"There are inconsistencies in the inheritance hierarchy for this menu", IDOK,
       false},
  };
  OpenSample();
  ShowLibraryEntries(u"app.qxl");
  IdeContext* target = TargetContext();
  ASSERT_NE(nullptr, target);
  KeepRegeneratePage();
  const std::u16string original = RegenerateTestSource(App(), u"m_orders.srm");
  // Without this inherited item at the start, finding it gone later would prove nothing.
  ASSERT_NE(std::u16string::npos, original.find(u"from m_main`m_file"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The OK case removes items from m_orders, so each case starts again from the original source.
    // Nothing puts the original m_main back, which is why the case that deletes it comes last.
    RegenerateTestWrite(App(), u"m_orders.srm", original);
    if (c.ancestorMissing) {
      HLIBRARY library = ShrLibraryOpen(nullptr, App().c_str(), SHR_LIBRARY_WRITE, 0);
      ASSERT_NE(nullptr, library);
      ShrEntryDelete(library, u"m_main.men");
      ShrEntryDelete(library, u"m_main.srm");
      ShrLibraryClose(library);
    } else {
      // The ancestor without its File menu.
      RegenerateTestWrite(App(), u"m_main.srm",
                          u"global type m_main from menu\r\nend type\r\nglobal m_main m_main\r\n\r\non "
                          u"m_main.create\r\nm_main = this\r\nend on\r\n");
      // The rewritten source is imported in the target's own session, the one in which m_orders is
      // then regenerated.
      ASSERT_EQ(1, VmImportEntry(target->vm, App().c_str(), u"m_main.men", 0));
    }
    const size_t lines = RegenerateLines().size();
    SelectRows({u"m_orders", u"s_order"});
    std::u16string shown;
    {
      testkit::AutomationGuard guard;
      // The box is recognised by at most 30 characters of the warning; the shorter "Some menu
      // items inherit" is used whole. The full beginning is compared after the run.
      guard.On(automation::ModalKind::MessageBox, std::u16string(c.warning).substr(0, 30), [&](const automation::Modal& box) {
        shown = box.text;
        EXPECT_EQ(u"Warning", box.caption);
        EXPECT_TRUE(automation::Click(GetDlgItem(box.window, c.answer)));
      });
      Command(kRegenerateTestCommand);
    }
    // If no box came, shown is empty and find() gives npos, so this fails as well.
    EXPECT_EQ(0u, shown.find(c.warning)) << text::ToUtf8(shown);
    const std::u16string source = RegenerateTestSource(App(), u"m_orders.srm");
    EXPECT_EQ(c.itemsRemoved, source.find(u"from m_main`m_file") == std::u16string::npos) << text::ToUtf8(source);
    EXPECT_EQ(lines + 2, RegenerateLines().size()) << "the walk went on to the next entry";
  }
}

TEST_F(PainterRegenerateTest, AnEntryOfALibraryOutsideTheWorkspaceIsNamedAndLeftAlone) {
  const std::u16string other = Path(u"sample\\other.qxl");
  ASSERT_EQ(0, ShrLibraryCreate(nullptr, other.c_str(), u"outside the targets"));
  // Both the compiled entry and the source are copied, so the snapshots below show a change to
  // either.
  for (const char16_t* name : {u"f_total.fun", u"f_total.srf"})
    ASSERT_EQ(0, ShrEntryCopy(nullptr, name, nullptr, App().c_str(), other.c_str()));
  OpenSample();
  ShowLibraryEntries(u"other.qxl");
  const auto before = RegenerateTestSnapshot(other);
  SelectRows({u"f_total"});
  {
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"f_total is not in ", IDOK);
    Command(kRegenerateTestCommand);
  }
  EXPECT_EQ(before, RegenerateTestSnapshot(other));
}

}  // namespace
}  // namespace paintertest
