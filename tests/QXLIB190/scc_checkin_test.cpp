// scc_checkin_test.cpp - Check In from the painter over the scripted client: the entries' library sources go in
// with the versions the provider reports, plain files end read-only, and the runs the provider cancels or an
// export stops.
#include <qxshr190.h>
#include <qxsys190.h>
#include <win/text.h>

#include <algorithm>

#include "scc_view_fixture.h"
#include "testkit/automation_guard.h"

namespace paintertest {
namespace {

constexpr WORD kCheckInCommand = 1622;

using SccCheckInTest = SccViewTest;

TEST_F(SccCheckInTest, EntriesGoInWithTheVersionsTheProviderReports) {
  struct Case {
    const char* name;
    LONG checkinEx, queryInfoEx;
    std::vector<std::string> operations;
    bool versions;
  };
  const Case cases[] = {
      {"plain calls", 0, 0, {"WriteLocalFile", "WriteLocalFile", "Checkin", "QueryInfo"}, false},
      {"versions from the check in", 1, 1, {"WriteLocalFile", "WriteLocalFile", "CheckinEx", "QueryInfo"}, true},
      {"versions from the status query", 0, 1, {"WriteLocalFile", "WriteLocalFile", "Checkin", "QueryInfoEx"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CheckOutSampleFile(u"w_main.srw");
    CheckOutSampleFile(u"f_total.srf");
    m_client->checkinExSupported = c.checkinEx;
    m_client->queryInfoExSupported = c.queryInfoEx;
    const std::string source = SampleEntryText(u"w_main.srw");
    SelectSampleEntries({u"w_main", u"f_total"});
    fakes::AnswerSccDialog({true, {}, u"nightly", 0});
    SccCommand(kCheckInCommand);

    EXPECT_EQ(c.operations, NewOperations());
    EXPECT_EQ(std::vector<LONG>{kSccCommandCheckin}, fakes::SccDialogCommands());
    const std::u16string main = SamplePath(u"w_main.srw");
    const std::u16string total = SamplePath(u"f_total.srf");
    const std::u16string mainVersion = m_client->VersionOf(main);
    const std::u16string totalVersion = m_client->VersionOf(total);
    std::vector<std::u16string> expected{u"Checking in selected items..."};
    for (const auto& [path, version] : {std::pair{main, mainVersion}, std::pair{total, totalVersion}})
      expected.push_back(c.versions ? path + u" version " + version + u" successfully checked in"
                                    : u"Successfully checked in " + path);
    expected.push_back(u"Operation Completed");
    // The files' lines come in selection order; the first and last lines frame them.
    std::vector<std::u16string> lines = LogLines();
    ASSERT_EQ(expected.size(), lines.size()) << testing::PrintToString(lines);
    EXPECT_EQ(expected.front(), lines.front());
    EXPECT_EQ(expected.back(), lines.back());
    std::sort(expected.begin(), expected.end());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(expected, lines);
    // The export files are gone, as the workspace allows; the client's cache knows the new state.
    EXPECT_FALSE(Exists(main));
    EXPECT_FALSE(Exists(total));
    auto updates = m_client->CacheUpdates();
    ASSERT_EQ(2u, updates.size());
    const fakes::ScriptedSccClient::CacheUpdate mainUpdate{main, kSccControlled, c.versions ? mainVersion : u"<null>"};
    EXPECT_TRUE(updates[0] == mainUpdate || updates[1] == mainUpdate) << text::ToUtf8(updates[0].version);
    // The server holds the library's source, not the local text the check out brought.
    EXPECT_EQ(u"2", mainVersion);
    EXPECT_EQ(source, FetchedText(main));
    RebindClient();
  }
}

TEST_F(SccCheckInTest, ATargetCheckedOutByTheUserMayGoInAloneAndEndsReadOnly) {
  CheckOutSampleFile(u"app.qxt", "");
  SelectSampleTarget();
  EXPECT_EQ(u"SCC Check In", RunOnTargetFileOnly(u"SCC Check In", [this] { SccCommand(kCheckInCommand); }));
  EXPECT_TRUE(fakes::SccDialogCommands().empty()) << "the command dialog was shown";
  auto calls = m_client->Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ("QueryInfo", calls.back().operation);
  EXPECT_EQ("Checkin", calls[calls.size() - 2].operation);
  EXPECT_EQ(u"", calls[calls.size() - 2].comment);
  EXPECT_EQ((std::vector<std::u16string>{SamplePath(u"app.qxt")}), calls[calls.size() - 2].paths);
  EXPECT_TRUE(IsReadOnly(SamplePath(u"app.qxt")));
  EXPECT_EQ((std::vector<std::u16string>{u"Checking in selected items...",
                                         u"Successfully checked in " + SamplePath(u"app.qxt"), u"Operation Completed"}),
            LogLines());
}

TEST_F(SccCheckInTest, RunsThatStopEarlyCheckNothingIn) {
  struct Case {
    const char* name;
    std::string scriptedOperation;
    HRESULT scripted;
    std::vector<std::u16string> lines;
    std::vector<std::string> operations;
  };
  const std::u16string main = SamplePath(u"w_main.srw");
  const std::u16string exportFailed = u". Check if QX library is read-only or disk is read-only";
  const Case cases[] = {
      // The first entry cannot be exported: no entry goes in, and the run has no end line.
      {"export refused",
       "WriteLocalFile",
       static_cast<HRESULT>(0x80000003),
       {u"Checking in selected items...", u"Unable to export " + main + exportFailed},
       {"WriteLocalFile"}},
      {"write failed",
       "WriteLocalFile",
       4,
       {u"Checking in selected items...", u"Unable to export " + main + exportFailed},
       {"WriteLocalFile"}},
      // The user cancelled in the provider: one line instead of the files'.
      {"provider cancel",
       "Checkin",
       1,
       {u"Checking in selected items...", u"Operation canceled"},
       {"WriteLocalFile", "Checkin", "QueryInfo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CheckOutSampleFile(u"w_main.srw");
    SelectSampleEntries({u"w_main"});
    m_client->Script(c.scriptedOperation, c.scripted);
    fakes::AnswerSccDialog({true, {}, u"", 0});
    qxsys::TakeIdeEvents();
    SccCommand(kCheckInCommand);
    EXPECT_EQ(c.lines, LogLines());
    EXPECT_EQ(c.operations, NewOperations());
    EXPECT_TRUE(m_client->CacheUpdates().empty());
    EXPECT_EQ(u"1", m_client->VersionOf(main));
    // No refresh follows a run that checked nothing in.
    for (const auto& event : qxsys::TakeIdeEvents()) EXPECT_NE("SysNotifyIde", event.call);
    RebindClient();
  }
}

TEST_F(SccCheckInTest, AFileStillCheckedOutAfterTheCallFails) {
  CheckOutSampleFile(u"w_main.srw");
  SelectSampleEntries({u"w_main"});
  // The provider answers success but keeps the file checked out to this user.
  m_client->OverrideStatus(SamplePath(u"w_main.srw"), kSccControlled | kSccCheckedOut | kSccOutByUser);
  fakes::AnswerSccDialog({true, {}, u"", 0});
  SccCommand(kCheckInCommand);
  EXPECT_EQ((std::vector<std::u16string>{u"Checking in selected items...",
                                         u"Failed to check in " + SamplePath(u"w_main.srw"), u"Operation Completed"}),
            LogLines());
  EXPECT_TRUE(m_client->CacheUpdates().empty());
}

}  // namespace
}  // namespace paintertest
