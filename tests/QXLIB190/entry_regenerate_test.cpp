// Regenerating one entry: a Gridlet through the compiler, queries, pipelines and projects not at all, every
// other object made again from its source; the engine, the browsers and the "Regenerate" tab are told.
#include <ide_services.h>
#include <qxsys190/ide_messages.h>
#include <win/text.h>

#include <algorithm>
#include <string>

#include "entrydialogs/regenerate/regenerate.h"
#include "export_import_fixture.h"
#include "fakes/counted.h"
#include "framework/holders/interface_ptr.h"
#include "framework/utilities/service_query.h"

namespace {

constexpr char16_t kWindow[] = u"global type w_main from window\r\nend type\r\n";
// The third line is no declaration, so this source fails to compile: the tests expect E_FAIL for
// w_bad.srw and no w_bad.win.
constexpr char16_t kBrokenWindow[] = u"global type w_bad from window\r\nend type\r\nthis is not orvalang\r\n";
constexpr char16_t kStructure[] = u"global type s_demo from structure\r\nlong a\r\nend type\r\n";
constexpr char16_t kGridlet[] = u"gridlet(units=0)\r\ncolumn(name=id type=long dbname=\"orders.id\")\r\n";

// Counts the refresh broadcasts the browsers would obey.
class RefreshCounter final : public fakes::Counted<IQX_Subscriber> {
 public:
  // Every interface is refused, so the publisher has to work through the IQX_Subscriber pointer
  // passed to Subscribe. The out pointer is nulled as COM requires of a failed query.
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT OnNotify(LONG event, LPARAM, LPARAM) override {
    // Other events are accepted with S_OK and not counted, so unrelated notifications cannot
    // disturb the expected refresh count.
    if (event == 0x70000057) ++refreshes;
    return S_OK;
  }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  int refreshes = 0;
};

// Fixture that fills the library m_app with seven source entries and listens to the IDE's event
// publisher. A test calls PL_Regen and then looks at three traces: the entries in the library, the
// engine's recorded ExportObjects calls and the refreshes counted by m_counter.
class RegenerateTest : public exportimport::ExportImportTest {
 protected:
  void SetUp() override {
    ExportImportTest::SetUp();
    m_events = qxlib::QueryServiceAs<IQX_Publisher>(m_context->serviceProvider, IID_IQX_IdeEventSource);
    // A failed assertion leaves SetUp early while TearDown still runs, which is why TearDown tests
    // m_events before it unsubscribes.
    ASSERT_TRUE(m_events);
    m_counter = InterfacePtr<RefreshCounter>::Adopt(new RefreshCounter);
    m_events->Subscribe(m_counter.Get());
    Store(m_app, u"w_main.srw", kWindow);
    Store(m_app, u"w_bad.srw", kBrokenWindow);
    Store(m_app, u"s_demo.srs", kStructure);
    Store(m_app, u"d_orders.srd", kGridlet);
    // These three hold text that no compiler would accept. They succeed all the same, because
    // queries, pipelines and projects are not compiled.
    for (auto name : {u"q_all.srq", u"p_copy.srp", u"j_exe.srj"}) Store(m_app, name, u"source");
  }
  void TearDown() override {
    if (m_events) m_events->Unsubscribe(m_counter.Get());
    // The publisher came from the context's service provider, so its reference is given up before
    // the base fixture takes its own state down.
    m_events = {};
    ExportImportTest::TearDown();
  }
  // The engine's ExportObjects calls with their flag, as "<library>|<entry>|<flag>".
  std::vector<std::u16string> TakeEngineExports() {
    // Reading also clears the engine's whole call list, not just the ExportObjects calls, so the
    // next call returns only what was recorded since. Callers use it both to check and to start
    // from an empty list.
    std::vector<std::u16string> texts;
    for (const fakeengine::Call& call : (*m_engine)->CallsOf("ExportObjects"))
      texts.push_back(call.text + u"|" + text::FromUtf8(std::to_string(call.value)));
    (*m_engine)->calls.clear();
    return texts;
  }

  InterfacePtr<IQX_Publisher> m_events;
  InterfacePtr<RefreshCounter> m_counter;
};

TEST_F(RegenerateTest, EachKindIsRegeneratedItsWay) {
  struct Case {
    const char16_t* entry;
    HRESULT result;
    const char16_t* built;     // the compiled entry made, or null
    const char16_t* exported;  // what the engine is told, or null
  };
  // An entry may be named by its source suffix or its compiled one: w_main.srw and w_main.win both
  // end in w_main.win. The last two rows fail for different reasons, a source that does not
  // compile and an entry that has no source.
  const Case kCases[] = {
      {u"w_main.srw", S_OK, u"w_main.win", u"w_main.win"},
      {u"w_main.win", S_OK, u"w_main.win", u"w_main.win"},
      {u"s_demo.str", S_OK, u"s_demo.str", u"s_demo.str"},
      {u"d_orders.srd", S_OK, u"d_orders.gto", nullptr},
      {u"d_orders.gto", S_OK, u"d_orders.gto", nullptr},
      {u"q_all.srq", S_OK, nullptr, u"q_all.qry"},
      {u"p_copy.pip", S_OK, nullptr, u"p_copy.pip"},
      {u"j_exe.srj", S_OK, nullptr, u"j_exe.jjj"},
      {u"w_bad.srw", E_FAIL, nullptr, nullptr},
      {u"w_none.win", E_FAIL, nullptr, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.entry));
    // The counter and the engine's list start empty for each row, so the single refresh and the
    // single export expected below belong to this row.
    m_counter->refreshes = 0;
    TakeEngineExports();
    // A stale compiled entry is made again, never kept.
    if (c.built && std::u16string(c.built) != u"d_orders.gto") Store(m_app, c.built, u"stale");
    EXPECT_EQ(c.result, PL_Regen(m_context, m_app.c_str(), c.entry));
    if (c.built) {
      EXPECT_TRUE(Holds(m_app, c.built));
      // The text differs from the planted "stale", so the entry was written anew. For d_orders.gto
      // nothing was planted, and there the check above, that the entry exists, carries the weight.
      EXPECT_NE(u"stale", LoadText(m_app, c.built));
    }
    std::vector<std::u16string> exported;
    // For w_main.srw this gives m_app + "|w_main.win|1". Rows without an exported name expect an
    // empty list, so an export too many fails as well.
    if (c.exported) exported.push_back(m_app + u"|" + c.exported + u"|1");
    EXPECT_EQ(exported, TakeEngineExports());
    EXPECT_EQ(1, m_counter->refreshes) << "the browsers refresh whatever the outcome";
  }
  // The failed compile must not leave a half-made compiled entry behind.
  EXPECT_FALSE(Holds(m_app, u"w_bad.win"));
}

TEST_F(RegenerateTest, ProgressAndMessagesGoToTheRegenerateTab) {
  ASSERT_EQ(S_OK, PL_Regen(m_context, m_app.c_str(), u"w_main.srw"));
  std::vector<std::u16string> tabs = m_host->OutputTabs(u"Default");
  EXPECT_EQ(1, std::count(tabs.begin(), tabs.end(), u"Regenerate"));
  std::vector<std::u16string> lines = OutputLines(u"Regenerate");
  ASSERT_FALSE(lines.empty());
  // The progress line names the object without its suffix and comes before anything the compiler
  // says.
  EXPECT_EQ(u"Regenerating Object w_main", lines.front());

  ASSERT_EQ(E_FAIL, PL_Regen(m_context, m_app.c_str(), u"w_bad.srw"));
  tabs = m_host->OutputTabs(u"Default");
  EXPECT_EQ(1, std::count(tabs.begin(), tabs.end(), u"Regenerate")) << "the tab is reused";
  lines = OutputLines(u"Regenerate");
  // The tab is reused and may still hold lines of the first run, so the second progress line is
  // searched for instead of being expected at the front.
  auto progress = std::find(lines.begin(), lines.end(), u"Regenerating Object w_bad");
  ASSERT_NE(lines.end(), progress);
  // Stepping one past the progress line is valid because the assertion above has ruled out the end
  // iterator.
  EXPECT_NE(lines.end(), progress + 1) << "the compiler's messages follow the progress line";
}

// Covers a name with no suffix and one with an unknown suffix. Both are turned down before any
// work begins: no export, no refresh, no lock.
TEST_F(RegenerateTest, ANameWithoutSuffixIsRefused) {
  // Drops the events recorded so far, so that the final check sees only those of the two refused
  // calls.
  qxsys::TakeIdeEvents();
  for (auto entry : {u"w_main", u"w_main.xyz"}) {
    SCOPED_TRACE(text::ToUtf8(entry));
    EXPECT_EQ(E_FAIL, PL_Regen(m_context, m_app.c_str(), entry));
  }
  EXPECT_TRUE(TakeEngineExports().empty());
  EXPECT_EQ(0, m_counter->refreshes);
  EXPECT_TRUE(qxsys::TakeIdeEvents().empty()) << "the painters were not locked";
}

TEST_F(RegenerateTest, ThePaintersAreLockedForTheRunOnly) {
  qxsys::TakeIdeEvents();
  ASSERT_EQ(S_OK, PL_Regen(m_context, m_app.c_str(), u"q_all.srq"));
  std::vector<UINT> locks;
  for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents())
    if (event.call == "SysLockPainters") locks.push_back(event.message);
  // Comparing the whole vector asks for exactly one lock (1) followed by one unlock (0); a missing
  // unlock, a second lock or the reverse order fails.
  EXPECT_EQ((std::vector<UINT>{1, 0}), locks);
}

}  // namespace
