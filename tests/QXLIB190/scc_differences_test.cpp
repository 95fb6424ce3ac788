// scc_differences_test.cpp - Show Differences, Show History and source-control Properties from the painter over
// the scripted client: what is compared and kept, the entries a Perforce provider refuses, and the reload of
// an entry whose file the provider changed.
#include <qxshr190.h>
#include <qxsys190.h>
#include <win/text.h>

#include <algorithm>
#include <cstring>

#include "fakes/sms_fakes.h"
#include "scc_view_fixture.h"
#include "testkit/automation_guard.h"

namespace paintertest {
namespace {

constexpr WORD kDifferencesCommand = 1632;
constexpr WORD kHistoryCommand = 20036;
constexpr WORD kSccPropertiesCommand = 20110;

class SccDifferencesTest : public SccViewTest {
 protected:
  void SetUp() override {
    SccViewTest::SetUp();
    fakes::ResetSmsFakes();
    fakes::Sms().diffAnswer = 2;
  }
  void TearDown() override {
    fakes::ResetSmsFakes();
    SccViewTest::TearDown();
  }

  // The UTF-16 text of an export with one piece replaced.
  static std::string ReplacedInText(const std::string& bytes, const std::u16string& from, const std::u16string& to) {
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    size_t at = text.find(from);
    EXPECT_NE(std::u16string::npos, at);
    if (at != std::u16string::npos) text.replace(at, from.size(), to);
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  }
  std::vector<std::u16string> DiffedPaths() const {
    std::vector<std::u16string> paths;
    for (const auto& call : fakes::Sms().calls)
      if (call.function == "SMS_Diff") paths.push_back(call.path);
    return paths;
  }
};

TEST_F(SccDifferencesTest, AnExportFileThatExistedIsKeptAndOneMadeForTheComparisonGoes) {
  const std::u16string main = SamplePath(u"w_main.srw");
  const std::u16string total = SamplePath(u"f_total.srf");
  MakeFile("sample/w_main.srw", "the user's own export");
  SelectSampleEntries({u"w_main", u"f_total"});
  SccCommand(kDifferencesCommand);
  // In selection order; the delete flag is 0 for the file that was there, 1 for the one written for the
  // comparison, and the provider shows its visual report, not the quick one.
  std::vector<std::u16string> diffed = DiffedPaths();
  std::sort(diffed.begin(), diffed.end());
  ASSERT_EQ((std::vector<std::u16string>{total, main}), diffed);
  for (const auto& call : fakes::Sms().calls) {
    EXPECT_EQ(call.path == main ? 0 : 1, call.first) << text::ToUtf8(call.path);
    EXPECT_EQ(0, call.second);
  }
  // The comparison sees the library's source in both files.
  EXPECT_EQ(SampleEntryText(u"w_main.srw"), FileText(SamplePath(u"w_main.srw")));
}

TEST_F(SccDifferencesTest, AFailedWriteEndsTheWalkBeforeAnythingIsCompared) {
  struct Case {
    const char* name;
    HRESULT written;
  };
  // 0x80000003 once read as 3 ("replaced"), and a stale file was compared.
  const Case cases[] = {{"could not create", static_cast<HRESULT>(0x80000003)},
                        {"declined", static_cast<HRESULT>(0x80000004)},
                        {"text not written", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::ResetSmsFakes();
    SelectSampleEntries({u"w_main", u"f_total"});
    NewOperations();
    m_client->Script("WriteLocalFile", c.written);
    SccCommand(kDifferencesCommand);
    EXPECT_TRUE(DiffedPaths().empty());
    EXPECT_EQ(std::vector<std::string>{"WriteLocalFile"}, NewOperations()) << "the second entry was written";
  }
}

TEST_F(SccDifferencesTest, PerforceComparesOnlyEntriesCheckedOutByTheUser) {
  m_client->providerName = u"Perforce SCM";
  CheckOutSampleFile(u"f_total.srf");
  MakeFile("sample/w_main.srw", "controlled, not checked out");
  m_client->Control(SamplePath(u"w_main.srw"));
  m_client->AddStatusBits(SamplePath(u"w_main.srw"), kSccOutOther);
  SelectSampleEntries({u"w_main", u"f_total"});
  testkit::AutomationGuard guard;
  std::u16string caption;
  guard.On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& box) {
    caption = box.caption;
    EXPECT_EQ(u"This operation is allowed only for objects that are checked out by you.", box.text);
    automation::ClickButton(box.window, u"OK");
  });
  SccCommand(kDifferencesCommand);
  EXPECT_EQ(u"Compare Object with Archived Version", caption);
  EXPECT_EQ((std::vector<std::u16string>{SamplePath(u"f_total.srf")}), DiffedPaths());
}

TEST_F(SccDifferencesTest, AFileIsComparedThroughTheConnection) {
  SelectSampleTarget();
  SccCommand(kDifferencesCommand);
  EXPECT_EQ((std::vector<std::u16string>{SamplePath(u"app.qxt")}), DiffedPaths());
  EXPECT_TRUE(NewOperations().empty()) << "a plain file is not written";
}

TEST_F(SccDifferencesTest, AnEntryTheProviderChangedIsReloaded) {
  struct Case {
    const char* name;
    WORD command;
    std::string operation;
    const char16_t* member;  // as the library has it, and as the provider's file has it
    const char16_t* renamed;
  };
  const Case cases[] = {{"history", kHistoryCommand, "History", u"long id", u"long number"},
                        {"properties", kSccPropertiesCommand, "Properties", u"long number", u"long serial"}};
  const std::u16string order = SamplePath(u"s_order.srs");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // What the provider left in the local file: the entry's source with a member renamed.
    std::string changed = ReplacedInText(SampleEntryText(u"s_order.srs"), c.member, c.renamed);
    MakeFile("sample/s_order.srs", "\xFF\xFE" + changed);
    SelectSampleEntries({u"s_order"});
    NewOperations();
    m_client->Script(c.operation, 0x10004);
    SccCommand(c.command);
    auto calls = m_client->Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(c.operation, calls.back().operation);
    EXPECT_EQ(std::vector<std::u16string>{order}, calls.back().paths);
    EXPECT_EQ((std::vector<std::u16string>{u"Reloading " + order + u" into QXL", u"Operation Completed"}), LogLines());
    // The library's entry holds what the provider wrote; the workspace lets a reloaded file go.
    const std::u16string renamedText(c.renamed);
    const std::string renamed(reinterpret_cast<const char*>(renamedText.data()), renamedText.size() * 2);
    EXPECT_NE(std::string::npos, SampleEntryText(u"s_order.srs").find(renamed));
    EXPECT_FALSE(Exists(order));
  }
}

TEST_F(SccDifferencesTest, HistoryOfAPlainFileOrAnUnchangedEntryReloadsNothing) {
  MakeFile("sample/w_main.srw", "kept");
  SelectSampleEntries({u"w_main"});
  m_client->Script("History", 3);
  SccCommand(kHistoryCommand);
  SelectSampleTarget();
  m_client->Script("History", 4);
  SccCommand(kHistoryCommand);
  EXPECT_TRUE(LogLines().empty());
  EXPECT_EQ("History", m_client->Calls().back().operation);
  EXPECT_EQ(std::vector<std::u16string>{SamplePath(u"app.qxt")}, m_client->Calls().back().paths);
  EXPECT_EQ("kept", HostContents("sample/w_main.srw"));
}

}  // namespace
}  // namespace paintertest
