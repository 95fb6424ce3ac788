// An entry in front of the workspace's provider: the export suffix asked for by kind code in both schemes,
// the overwrite answer and the warning flag, and the provider calls of the painter's commands.
#include <windows.h>

#include <string>

#include "entry_test_support.h"
#include "entrydialogs/sccchecks/entry_scc_checks.h"
#include "fakes/scc_fakes.h"
#include "fakes/sms_fakes.h"
#include "testkit/automation_guard.h"

namespace {

constexpr LONG kControlled = 0x1;       // "r": not checked out
// Bit 0x1 is set here and in kMine too, so that bit alone does not tell the three states apart.
constexpr LONG kOtherUser = 0x5;        // "d": checked out by another user
constexpr LONG kMine = 0x1001;          // checked out here
// Lies outside the flag values the tests pass (-1, 0 and 1). Check turns it into a null pointer.
constexpr LONG kNoFlag = -1000;         // no warning flag passed

// Fixture whose tests set the provider's state in the fakes, call one entry point and read back
// its answer and what the fakes recorded. The fakes are shared by all tests, so they are reset on
// both sides of each one.
class EntrySccChecksTest : public entrytest::EntryFixture {
 protected:
  void SetUp() override {
    EntryFixture::SetUp();
    fakes::ResetSmsFakes();
    fakes::Scc().workspaceHasClient = true;
  }
  void TearDown() override {
    fakes::ResetSmsFakes();
    EntryFixture::TearDown();
  }

  struct Checked {
    // No case expects 99, so a result that was never written shows up as a failure.
    LONG result = 99;
    LONG flag = kNoFlag;
    std::u16string asked = u"<nothing>";  // the file the provider was asked about
  };
  // Runs one check for T:\app.qxl and w_main and gathers its three outcomes: the result, the flag
  // as the call left it, and the file whose status was refreshed last. The refresh list is cleared
  // first, so "<nothing>" means that this call asked nobody.
  Checked Check(LONG kind, LONG flag) {
    fakes::Scc().refreshes.clear();
    Checked checked;
    LONG warning = flag;
    PL_IsEntryCheckedOut(&m_context, nullptr, u"T:\\app.qxl", u"w_main", kind, &checked.result,
                         flag == kNoFlag ? nullptr : &warning);
    // The sentinel is handed back when no flag was passed, so a caller can compare the flag before
    // and after in the same way for every case.
    checked.flag = flag == kNoFlag ? kNoFlag : warning;
    if (!fakes::Scc().refreshes.empty()) checked.asked = fakes::Scc().refreshes.back().path;
    return checked;
  }
  IUnknown* IdeObject() { return reinterpret_cast<IUnknown*>(m_services); }
};

TEST_F(EntrySccChecksTest, TheKindCodeNamesTheSourceAskedFor) {
  struct Case {
    LONG kind;
    LONG flag;
    const char16_t* suffix;  // null: nobody is asked
  };
  // The flag picks the scheme in which the kind is read: null or 0 means painter codes, -1 means
  // IDE object types. Kind 16 shows the difference, asking for srw in the first and for nothing in
  // the second. An unknown painter code such as 4711 falls back to srw, while an unknown IDE code
  // such as 1010 asks nobody.
  const Case kCases[] = {
      // Painter kind codes, without a flag or with one holding 0.
      {0, kNoFlag, u"sra"}, {1, 0, u"srd"}, {2, kNoFlag, u"srf"}, {7, kNoFlag, u"srm"}, {9, kNoFlag, u"srs"},
      {15, kNoFlag, u"sru"}, {25, kNoFlag, u"srd"}, {26, kNoFlag, u"srq"}, {34, kNoFlag, u"srp"},
      {35, kNoFlag, u"srj"}, {36, kNoFlag, u"srx"}, {16, kNoFlag, u"srw"}, {23, kNoFlag, u"srw"},
      {4711, kNoFlag, u"srw"},
      // IDE object-type codes, with a flag that asks nothing.
      {1000, -1, u"sra"}, {1002, -1, u"srw"}, {1004, -1, u"srm"}, {1006, -1, u"srd"}, {1008, -1, u"srs"},
      {1018, -1, u"srf"}, {1022, -1, u"sru"}, {1030, -1, u"srw"}, {1032, -1, u"srq"}, {1034, -1, u"srd"},
      {1064, -1, u"srp"}, {1076, -1, u"srj"}, {16, -1, nullptr}, {1010, -1, nullptr},
  };
  // With the entry checked out here the result is 0 in every row, whether or not the provider was
  // asked, so the rows differ only in the file.
  fakes::Scc().status = kMine;
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " flag " << c.flag);
    Checked checked = Check(c.kind, c.flag);
    EXPECT_EQ(0, checked.result);
    // Kind 1 with flag 0, for example, has to ask about T:\app.qxl\w_main.srd: the library path
    // serves as the folder of the entry's source.
    EXPECT_EQ(c.suffix ? u"T:\\app.qxl\\w_main." + std::u16string(c.suffix) : u"<nothing>", checked.asked);
  }
}

TEST_F(EntrySccChecksTest, TheStateDecidesTheResult) {
  struct Case {
    const char* name;
    bool client;
    LONG status;
    LONG result;
  };
  // The last row keeps a status that would give -22 with a provider; without one the entry counts
  // as free and the result is 0.
  const Case kCases[] = {{"not checked out", true, kControlled, -22},
                         {"another user's", true, kOtherUser, -20},
                         {"checked out here", true, kMine, 0},
                         {"not under control", true, 0x40, 0},
                         {"no provider", false, kControlled, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fakes::Scc().workspaceHasClient = c.client;
    fakes::Scc().status = c.status;
    // The braces give all three elements the type LONG, which a range-for over a braced list
    // needs.
    for (LONG flag : {kNoFlag, LONG{0}, LONG{-1}}) {
      SCOPED_TRACE(flag);
      // 1002 and 16 both lead to the srw suffix, each in the scheme its flag selects, so only the
      // provider's state can change the result.
      Checked checked = Check(flag == -1 ? 1002 : 16, flag);
      EXPECT_EQ(c.result, checked.result);
      EXPECT_EQ(flag, checked.flag);
    }
  }
}

TEST_F(EntrySccChecksTest, AWarningFlagAsksAndADeclineClearsIt) {
  struct Case {
    const char* name;
    LONG status;
    const char16_t* question;
    int answer;
    LONG flagAfter;
    LONG result;
  };
  // The answer goes into the flag, not into the result: after a yes the flag stays 1 but the
  // result is still -22. A caller that wants to go on after a yes therefore has to read both.
  const Case kCases[] = {
      {"declined", kControlled, u"'w_main' is not checked out", IDNO, 0, -22},
      {"accepted", kControlled, u"'w_main' is not checked out", IDYES, 1, -22},
      {"another user's, declined", kOtherUser, u"'w_main' is checked out by another user", IDNO, 0, -20},
      {"nothing to ask", kMine, nullptr, 0, 1, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fakes::Scc().status = c.status;
    testkit::AutomationGuard guard;
    // A handler is set only where a question is expected. The count of boxes seen then proves that
    // one box came, or none for an entry checked out here.
    if (c.question) guard.OnMessageBox(c.question, c.answer);
    Checked checked = Check(1002, 1);
    EXPECT_EQ(c.result, checked.result);
    EXPECT_EQ(c.flagAfter, checked.flag);
    EXPECT_EQ(c.question ? 1u : 0u, guard.Seen().size());
  }
}

TEST_F(EntrySccChecksTest, DiffGoesToAConnectedProviderWithTheOwner) {
  HWND owner = reinterpret_cast<HWND>(0x1234);
  struct Case {
    const char* name;
    bool client;
    bool connection;
    LONG connected;
    LONG answer;
    size_t calls;
  };
  // Without a provider the answer is 0; with one that has no connection record or is not connected
  // it is -1. The 7 is expected only where SMS_Diff was reached.
  const Case kCases[] = {{"no provider", false, true, 1, 0, 0},
                         {"no connection record", true, false, 1, -1, 0},
                         {"not connected", true, true, 2, -1, 0},
                         {"connected", true, true, 1, 7, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Comes before the settings of the row, because a reset after them would wipe them out.
    fakes::ResetSmsFakes();
    fakes::Scc().workspaceHasClient = c.client;
    fakes::Scc().hasConnection = c.connection;
    fakes::Scc().connected = c.connected;
    EXPECT_EQ(c.answer, PL_EntrySccDiff(IdeObject(), owner, u"T:\\ws\\w_main.srw", 3));
    // Has to be an assertion that stops the test, since the code below reads the first call.
    ASSERT_EQ(c.calls, fakes::Sms().calls.size());
    if (c.calls == 0) continue;
    const fakes::SmsCall& call = fakes::Sms().calls[0];
    EXPECT_EQ("SMS_Diff", call.function);
    EXPECT_EQ(owner, call.ownerWindow);
    EXPECT_EQ(u"T:\\ws\\w_main.srw", call.path);
    EXPECT_EQ(0, call.first);
    // The 3 passed as the last argument arrives as the second number; the first is a fixed 0.
    EXPECT_EQ(3, call.second);
  }
}

TEST_F(EntrySccChecksTest, AdvancedOptionsAndOwnerWindowFollowTheProviderState) {
  HWND owner = reinterpret_cast<HWND>(0x4321);
  fakes::Scc().connected = 2;
  PL_SccShowAdvancedOptions(IdeObject());
  EXPECT_TRUE(fakes::Sms().calls.empty()) << "not connected: no options";
  fakes::Scc().connected = 1;
  PL_SccShowAdvancedOptions(IdeObject());
  ASSERT_EQ(1u, fakes::Sms().calls.size());
  EXPECT_EQ("SMS_ShowAdvancedOptions", fakes::Sms().calls[0].function);
  EXPECT_EQ(10, fakes::Sms().calls[0].first);
  EXPECT_EQ(0, fakes::Sms().calls[0].second);

  fakes::ResetSmsFakes();
  // 0x80 alone holds back the new owner. The value 0x7F further down sets every lower bit and
  // leaves that one clear, so no other bit may have this effect.
  fakes::Scc().providerState = 0x80;
  PL_SccSetOwnerWindow(IdeObject(), owner);
  EXPECT_TRUE(fakes::Sms().calls.empty()) << "a fixed owner stays";
  fakes::Scc().providerState = 0x7F;
  fakes::Scc().connected = 2;  // the owner is handed over even while not connected
  PL_SccSetOwnerWindow(IdeObject(), owner);
  ASSERT_EQ(1u, fakes::Sms().calls.size());
  EXPECT_EQ("SMS_NoOp", fakes::Sms().calls[0].function);
  EXPECT_EQ(owner, fakes::Sms().calls[0].ownerWindow);

  fakes::ResetSmsFakes();
  // Without a client neither command may reach the provider, whatever the connection says.
  fakes::Scc().workspaceHasClient = false;
  PL_SccSetOwnerWindow(IdeObject(), owner);
  PL_SccShowAdvancedOptions(IdeObject());
  EXPECT_TRUE(fakes::Sms().calls.empty());
}

}  // namespace
