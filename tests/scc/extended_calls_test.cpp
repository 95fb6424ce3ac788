// extended_calls_test.cpp - the extended status query and check-in, check-out and undo against the
// folder-server provider: chunks and their callbacks in every order and format, failed chunks, the entry
// list's versions, and the capability probes that decide whether the extended calls are used.
#include <automation.h>

#include <algorithm>

#include "client_fixture.h"
#include "scc/extended_calls.h"

namespace scctest {
namespace {

// This is -14 as an unsigned 32-bit number: 0x100000000 - 14 = 0xFFFFFFF2. The client returns
// SCC_E_OPNOTSUPPORTED in this form so that callers can tell it from E_FAIL.
constexpr HRESULT kExtendedUnsupported = static_cast<HRESULT>(0xFFFFFFF2);

using ProbeCall = HRESULT (CQX_SourceControl::*)(LONG*);

// Pairs the provider function's name, as the journal records it, with the client method that
// probes for it, so one loop can cover the four.
struct ProbeKind {
  const char* function;
  ProbeCall probe;
};
const ProbeKind kProbes[] = {
    {"SccQueryInfoEx", &CQX_SourceControl::IsQueryInfoExSupported},
    {"SccCheckoutEx", &CQX_SourceControl::IsCheckoutExSupported},
    {"SccCheckinEx", &CQX_SourceControl::IsCheckinExSupported},
    {"SccUncheckoutEx", &CQX_SourceControl::IsUncheckoutExSupported},
};

// Tests connect as alice, put files on the server and call the client, then compare three things:
// what the ExtendedRequest collected, what the provider journal (Calls) says was really sent, and
// what reached the message pane or the log. Reading Calls() also empties it, so a bare call
// discards earlier entries. InjectNextCalls queues result codes for the next calls of one
// function, where 0 lets the call run.
class ExtendedCallsTest : public ClientFixture {
 protected:
  // The query of the files through the client, with a fresh request.
  HRESULT Query(const std::vector<std::u16string>& paths, ExtendedRequest& request, std::vector<LONG>& statuses) {
    // The pointers refer to the strings in paths, which must stay alive and unchanged until the
    // call returns.
    std::vector<LPCWSTR> pointers = Pointers(paths);
    statuses.assign(paths.size(), 0);
    return m_scc->QueryInfoEx(static_cast<LONG>(paths.size()), pointers.data(), statuses.data(), &request.record);
  }
  // Asks the server through the extended query, so it adds a SccQueryInfoEx entry to the journal.
  // A test that counts calls has to empty the journal after using it.
  std::u16string VersionOf(const std::u16string& path) {
    ExtendedRequest request(m_pool, 1);
    std::vector<LONG> statuses;
    EXPECT_EQ(S_OK, Query({path}, request, statuses));
    return request.Versions()[0];
  }
  LONG MessageLevel() {
    // Starts at -1 so that a level that was never written can't be taken for the expected 1.
    LONG level = -1;
    m_scc->PropertiesObject()->GetTextOutLevel(&level);
    return level;
  }
};

TEST_F(ExtendedCallsTest, EachProbeTriesItsFunctionOnceOnAFileNoProjectFileHas) {
  ConnectAlice();
  // A project file of the name a probe would once have used keeps its version.
  std::vector<std::u16string> files = AliceFiles({"testscc.txt", "w_main.srw"}, true);
  const std::u16string before = VersionOf(files[0]);
  // Connecting probed the status query already.
  std::vector<JournalCall> calls = Calls();
  std::vector<std::string> probeNames;
  // VersionOf has just added a status query of its own. The probe ran at connection and so comes
  // earlier, and find_if returns the first match.
  auto queried = std::find_if(calls.begin(), calls.end(), [](const JournalCall& c) { return c.function == "SccQueryInfoEx"; });
  ASSERT_NE(calls.end(), queried);
  ASSERT_EQ(1u, queried->names.size());
  probeNames.push_back(queried->names[0]);

  for (const ProbeKind& kind : kProbes) {
    SCOPED_TRACE(kind.function);
    // Neither yes (1) nor no (0), so a probe that succeeds without writing its answer is noticed.
    LONG supported = -1;
    std::vector<std::u16string> pane = PaneLinesOf([&] { EXPECT_EQ(S_OK, (m_scc->*kind.probe)(&supported)); });
    EXPECT_EQ(1, supported);
    EXPECT_EQ(1, MessageLevel()) << "the level goes back after the trial";
    EXPECT_TRUE(pane.empty()) << "the trial's failure stays out of the pane: " << text::ToUtf8(pane.empty() ? u"" : pane[0]);
    calls = Calls();
    // The status query already had its trial during ConnectAlice, so its journal stays empty here;
    // each of the other three sends exactly one call with one file name.
    if (kind.function != std::string("SccQueryInfoEx")) {
      ASSERT_EQ(1u, calls.size());
      EXPECT_EQ(kind.function, calls[0].function);
      ASSERT_EQ(1u, calls[0].names.size());
      probeNames.push_back(calls[0].names[0]);
    } else {
      EXPECT_TRUE(calls.empty()) << "probed at connection";
    }
    // Asked again: the answer stands, no second trial.
    EXPECT_EQ(S_OK, (m_scc->*kind.probe)(&supported));
    EXPECT_EQ(1, supported);
    EXPECT_TRUE(Calls().empty());
  }
  for (const std::string& name : probeNames) {
    EXPECT_TRUE(name.starts_with("testscc-")) << name;
    EXPECT_NE("testscc.txt", name);
    EXPECT_NE("w_main.srw", name);
  }
  // Sorting brings equal names together, which is what adjacent_find needs to spot a repeated one.
  std::sort(probeNames.begin(), probeNames.end());
  EXPECT_EQ(probeNames.end(), std::adjacent_find(probeNames.begin(), probeNames.end())) << "one name per probe";
  // The trials include a check-in, a check-out and an undo, so an unchanged version shows that
  // they did not touch the project file.
  EXPECT_EQ(before, VersionOf(files[0]));
  // Without a place for the answer the probe fails, even though the answer is already known.
  EXPECT_EQ(E_FAIL, m_scc->IsCheckinExSupported(nullptr));
}

TEST_F(ExtendedCallsTest, AProviderWithoutTheFunctionsAnswersNoAndIsNeverTriedAgain) {
  struct Case {
    const char* name;
    std::map<std::u16string, unsigned> numbers;
    std::map<std::u16string, std::u16string> profile;
    std::string module;
    bool tried;  // each function tried once (and answered -14)
  };
  // Only the first case has functions to try, and they answer -14. In the other two the client
  // says no without sending anything to the provider.
  const Case cases[] = {
      {"not supported", {{u"Extended", 0}}, {}, "sccprovider.so", true},
      {"extensions off", {}, {{u"sccextensions", u"0"}}, "sccprovider.so", false},
      {"basic build", {}, {}, "sccprovider-basic.so", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectAlice(c.numbers, c.profile, c.module);
    // Empties the journal of what the connection sent, including the status query's trial, before
    // the calls are counted.
    Calls();
    // The second round must find the journal empty in each case: a "no" is remembered just as a
    // "yes" is.
    for (int round = 0; round < 2; ++round) {
      for (const ProbeKind& kind : kProbes) {
        SCOPED_TRACE(std::string(kind.function) + " round " + std::to_string(round));
        LONG supported = -1;
        EXPECT_EQ(S_OK, (m_scc->*kind.probe)(&supported));
        EXPECT_EQ(0, supported);
        if (c.tried) {
          EXPECT_EQ(1, MessageLevel()) << "back after the trial";
        }
        std::vector<JournalCall> calls = Calls();
        // The status query was tried at connection.
        bool triedNow = c.tried && round == 0 && kind.function != std::string("SccQueryInfoEx");
        ASSERT_EQ(triedNow ? 1u : 0u, calls.size());
        if (triedNow) {
          EXPECT_EQ(SCC_E_OPNOTSUPPORTED, calls[0].result);
        }
      }
    }
    // A disabled function is not there any more.
    ExtendedRequest request(m_pool, 1);
    std::vector<std::u16string> files = AliceFiles({"a.srw"});
    std::vector<LPCWSTR> pointers = Pointers(files);
    // Once the probe has said no, the call fails in the client and the journal stays empty. That
    // differs from kExtendedUnsupported, which comes from a provider that was really asked.
    EXPECT_EQ(E_FAIL, m_scc->CheckinEx(1, pointers.data(), nullptr, nullptr, &request.record));
    EXPECT_TRUE(Calls().empty());
    DisconnectAlice();
    // The profile entry outlasts the connection. If it stayed, "extensions off" would also switch
    // off the extensions in the next case and hide what the basic build does.
    SysWriteProfileString(nullptr, u"library", u"sccextensions", nullptr);
  }
}

TEST_F(ExtendedCallsTest, AProbeWhoseTrialFailsOtherwiseAnswersYes) {
  ConnectAlice();
  // An access failure still proves that the function exists; only -14 counts as a no. The journal
  // check below confirms that the trial really ran into this code.
  InjectNextCalls("SccCheckinEx", {SCC_E_ACCESSFAILURE});
  LONG supported = -1;
  EXPECT_EQ(S_OK, m_scc->IsCheckinExSupported(&supported));
  EXPECT_EQ(1, supported);
  std::vector<JournalCall> calls = Calls();
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(SCC_E_ACCESSFAILURE, calls[0].result);
}

TEST_F(ExtendedCallsTest, AnUnsupportedAnswerComesBackAsItsOwnCodeWithoutAMessage) {
  ConnectAlice({{u"Extended", 0}});
  // Messages are switched on, so the empty pane means that none was produced and not that one was
  // held back.
  m_scc->PropertiesObject()->SetTextOutLevel(1);
  std::vector<std::u16string> files = AliceFiles({"a.srw", "b.srw"}, true);
  std::vector<LPCWSTR> pointers = Pointers(files);
  ExtendedRequest request(m_pool, 2);
  std::vector<std::u16string> pane = PaneLinesOf([&] {
    EXPECT_EQ(kExtendedUnsupported, m_scc->CheckinEx(2, pointers.data(), u"done", nullptr, &request.record));
  });
  EXPECT_TRUE(pane.empty());
  EXPECT_FALSE(LogHas(u"SccCheckinEx()"));
}

TEST_F(ExtendedCallsTest, TheQueryGoesInChunksAndFindsEveryAnswerInAnyOrderAndFormat) {
  struct Case {
    const char* name;
    std::map<std::u16string, unsigned> numbers;
    LONG format;  // the client's word afterwards
  };
  // Reversed callbacks show that an answer is matched by file name and not by the order of
  // arrival. The older record format must be recognized from the callback itself.
  const Case cases[] = {
      {"sized, in order", {}, kSccCallbackFormatSized},
      {"sized, reversed", {{u"ReverseCallbacks", 1}}, kSccCallbackFormatSized},
      {"older format, reversed", {{u"ReverseCallbacks", 1}, {u"CallbackFormat", 2}}, kSccCallbackFormatOlder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous case's log, whose identical lines would otherwise satisfy LogHas.
    std::filesystem::remove(HostPath() / "log" / "scc.log");
    ConnectAlice(c.numbers, {{u"sccloglevel", u"2"}});
    // One more than the 25 files that go into a chunk by default, so the query needs a second call
    // holding a single file.
    std::vector<std::u16string> files = AliceFiles(Numbered("q", 26), true);
    Calls();
    ExtendedRequest request(m_pool, 26);
    std::vector<LONG> statuses;
    EXPECT_EQ(S_OK, Query(files, request, statuses));
    EXPECT_EQ(std::vector<std::u16string>(26, u"1.1"), request.Versions());
    // A count of 1 for each file means that no answer was lost and none was filed twice.
    EXPECT_EQ(std::vector<LONG>(26, 1), request.Answered());
    // Tests a single bit, since a status may carry other flags as well.
    EXPECT_TRUE(std::all_of(statuses.begin(), statuses.end(), [](LONG s) { return (s & kSccControlled) != 0; }));
    std::vector<JournalCall> calls = Calls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(25, calls[0].files);
    EXPECT_EQ(1, calls[1].files);
    EXPECT_EQ(Numbered("q", 26).back(), calls[1].names.at(0));
    EXPECT_TRUE(LogHas(u"SccQueryInfoEx(): 25 files."));
    EXPECT_TRUE(LogHas(u"SccQueryInfoEx(): 1 files."));
    EXPECT_EQ(c.format, m_scc->CallbackFormat());
    DisconnectAlice();
    // A fresh server lets the next case add the same file names again and find them at version
    // 1.1.
    RemakeServer();
  }
}

TEST_F(ExtendedCallsTest, AShortAnswerIsLoggedAndLeavesItsFileUnanswered) {
  ConnectAlice({{u"SkipCallbacks", 1}}, {{u"sccloglevel", u"2"}});
  // Exactly one full chunk, so the single skipped callback gives 24 of 25 and falls on the last
  // file.
  std::vector<std::u16string> files = AliceFiles(Numbered("s", 25), true);
  ExtendedRequest request(m_pool, 25);
  std::vector<LONG> statuses;
  // A missing callback is no error for the query. The caller has to look at the answered counts to
  // see which file got nothing.
  EXPECT_EQ(S_OK, Query(files, request, statuses));
  EXPECT_TRUE(LogHas(u"Info: SccQueryInfoEx called with 25 files.  24 callbacks processed."));
  std::vector<LONG> answered(25, 1);
  answered.back() = 0;
  EXPECT_EQ(answered, request.Answered());
  EXPECT_EQ(u"(none)", request.Versions().back());
  EXPECT_EQ(u"1.1", request.Versions().front());
}

TEST_F(ExtendedCallsTest, NamesDifferingOnlyInCaseEachGetTheirOwnAnswer) {
  ConnectAlice();
  std::vector<std::u16string> files = AliceFiles({"Mixed.srw"}, true);
  const std::u16string lower = Path(u"alice\\mixed.srw");
  ExtendedRequest request(m_pool, 2);
  std::vector<LONG> statuses;
  // Both names match either answer when case is ignored. A search that stopped at the first match
  // would count 2 and 0, so a file that already has its answer must be passed over.
  EXPECT_EQ(S_OK, Query({files[0], lower}, request, statuses));
  EXPECT_EQ((std::vector<LONG>{1, 1}), request.Answered());
  EXPECT_EQ((std::vector<std::u16string>{u"1.1", u"1.1"}), request.Versions());
}

TEST_F(ExtendedCallsTest, AFailedChunkFailsTheQueryWhicheverChunkIsLast) {
  struct Case {
    const char* name;
    std::vector<long> codes;  // per chunk of two; 0 runs the chunk
    HRESULT result;
  };
  // A failing code gets the top bit set so that it tests as a failure: 2 becomes 0x80000002.
  // Negative codes have that bit already, so -8 stays 0xFFFFFFF8 and -14 stays
  // kExtendedUnsupported. In the third case the failure has to survive a good last chunk.
  const Case cases[] = {
      {"code 2", {SCC_I_OPERATIONCANCELED}, static_cast<HRESULT>(0x80000002)},
      {"-14 stays", {SCC_E_OPNOTSUPPORTED}, kExtendedUnsupported},
      {"first of two fails", {SCC_E_ACCESSFAILURE, 0}, static_cast<HRESULT>(0x80000000u | static_cast<ULONG>(-8))},
      {"last of two fails", {0, SCC_I_OPERATIONCANCELED}, static_cast<HRESULT>(0x80000002)},
  };
  // Chunks of two keep the cases short: four files are enough for two calls.
  ConnectAlice({}, {{u"sccmaxarraysize", u"2"}});
  std::vector<std::u16string> files = AliceFiles(Numbered("f", 4), true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two files for each code, so there are as many chunks as codes: one code asks for 2 files,
    // two codes for 4.
    std::vector<std::u16string> asked(files.begin(), files.begin() + static_cast<long>(c.codes.size() * 2));
    InjectNextCalls("SccQueryInfoEx", c.codes);
    ExtendedRequest request(m_pool, asked.size());
    std::vector<LONG> statuses;
    EXPECT_EQ(c.result, Query(asked, request, statuses));
    EXPECT_EQ(c.codes.size(), Calls().size()) << "every chunk is sent";
  }
  ExtendedRequest request(m_pool, 1);
  // A query for no files is refused before it reaches the provider.
  EXPECT_EQ(E_FAIL, m_scc->QueryInfoEx(0, nullptr, nullptr, &request.record));
  EXPECT_TRUE(Calls().empty());
}

TEST_F(ExtendedCallsTest, CheckOutAndInHandBackTheRevisionsTheServerGaveAndUpdateTheEntryList) {
  ConnectAlice();
  m_scc->PropertiesObject()->SetTextOutLevel(1);
  std::vector<std::u16string> files = AliceFiles({"w_main.srw", "w_frame.srw"}, true);
  std::vector<LPCWSTR> pointers = Pointers(files);
  // Each file a version ahead: 1.2 on the server.
  ASSERT_EQ(S_OK, m_scc->Checkout(2, pointers.data(), nullptr, nullptr));
  ASSERT_EQ(S_OK, m_scc->Checkin(2, pointers.data(), u"second", nullptr));

  // The painter's list holds the entries the other way round.
  ShrList* list = ShrListCreate(m_pool, 0);
  // The records live on the stack and borrow their names from files. Only the version strings
  // filled in by the calls belong to the pool.
  SccFileRecord records[2] = {};
  records[0].fullPath = const_cast<LPWSTR>(files[1].c_str());
  records[1].fullPath = const_cast<LPWSTR>(files[0].c_str());
  ShrListAppend(list, &records[0]);
  ShrListAppend(list, &records[1]);

  ExtendedRequest out(m_pool, 2);
  // Attaching the list is what makes the call write the revisions into the entries as well as into
  // the request's own array.
  out.record.records = list;
  const std::u16string comment(100, u'c');
  EXPECT_EQ(S_OK, m_scc->CheckoutEx(2, pointers.data(), comment.c_str(), nullptr, &out.record));
  EXPECT_EQ((std::vector<std::u16string>{u"1.2", u"1.2"}), out.Versions());
  EXPECT_EQ(u"1.2", std::u16string(records[0].version));
  EXPECT_EQ(u"1.2", std::u16string(records[1].version));
  // The journal still holds the earlier check-out and check-in, so the extended check-out is its
  // last entry.
  std::vector<JournalCall> calls = Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(text::ToAnsi(comment), calls.back().comment) << "the whole comment, not cut to the check-out length";

  // Only w_main.srw gets new content, yet both files are expected at 1.3 after the check-in.
  MakeFile("alice/w_main.srw", "changed\r\n");
  ExtendedRequest in(m_pool, 2);
  in.record.records = list;
  EXPECT_EQ(S_OK, m_scc->CheckinEx(2, pointers.data(), u"third", nullptr, &in.record));
  EXPECT_EQ((std::vector<std::u16string>{u"1.3", u"1.3"}), in.Versions()) << "the check-in's new revision";
  // Entry 1 is w_main.srw, because the list is in the opposite order to the request.
  EXPECT_EQ(u"1.3", std::u16string(records[1].version));
  EXPECT_EQ(u"1.3", VersionOf(files[0]));

  ASSERT_EQ(S_OK, m_scc->Checkout(1, pointers.data(), nullptr, nullptr));
  ExtendedRequest undo(m_pool, 1);
  EXPECT_EQ(S_OK, m_scc->UncheckoutEx(1, pointers.data(), nullptr, &undo.record));
  // An undo makes no new revision, so it hands back 1.3, the version the file had before the
  // check-out.
  EXPECT_EQ(std::vector<std::u16string>{u"1.3"}, undo.Versions());
  // The versions are freed one by one and then the list alone, because the records are stack
  // variables and not the list's to free.
  for (SccFileRecord& record : records) ShrHeapFree(m_pool, record.version);
  ShrListDestroy(list);
}

TEST_F(ExtendedCallsTest, AFailedChunkOfAnOperationFailsItAndItsMessageRepeatsAfterLaterChunks) {
  ConnectAlice({}, {{u"sccmaxarraysize", u"2"}});
  m_scc->PropertiesObject()->SetTextOutLevel(1);
  std::vector<std::u16string> files = AliceFiles(Numbered("c", 6), true);
  std::vector<LPCWSTR> pointers = Pointers(files);
  // The files are checked out first so that the chunks left to run normally can check them in.
  ASSERT_EQ(S_OK, m_scc->Checkout(6, pointers.data(), nullptr, nullptr));
  // Six files in chunks of two make three calls, and only the middle one fails, so the failure is
  // neither the first nor the last result.
  InjectNextCalls("SccCheckinEx", {0, SCC_E_ACCESSFAILURE, 0});
  ExtendedRequest request(m_pool, 6);
  HRESULT result = S_OK;
  const std::u16string line = u"Access to SCC Provider failed during SccCheckinEx(). Try again.";
  // The line is expected twice: once when the chunk fails and once more at the end, where later
  // output can't push it out of sight.
  EXPECT_EQ((std::vector<std::u16string>{line, line}),
            PaneLinesOf([&] { result = m_scc->CheckinEx(6, pointers.data(), u"in", nullptr, &request.record); }));
  EXPECT_EQ(E_FAIL, result) << "a good last chunk does not hide the failed one";
  EXPECT_EQ(3u, Calls().size());
  // Indexes 0 and 5 belong to the good outer chunks and 2 to the failed middle one, so a failure
  // costs only its own chunk the revisions.
  std::vector<std::u16string> versions = request.Versions();
  EXPECT_EQ(u"1.2", versions[0]);
  EXPECT_EQ(u"(none)", versions[2]) << "the failed chunk's files got no revision";
  EXPECT_EQ(u"1.2", versions[5]);
}

TEST_F(ExtendedCallsTest, OperationCodesTakeTheirOwnMessagesSomeAtOnce) {
  struct Case {
    const char* operation;
    long code;
    std::vector<std::u16string> lines;
    HRESULT result;
  };
  // Errors end as E_FAIL whatever their code, and the pane line tells them apart. A cancellation
  // returns 1, which is not a failure code, although the extended query turns the same code into
  // 0x80000002.
  const Case cases[] = {
      {"CheckoutEx", SCC_E_FILENOTCONTROLLED, {u"SccCheckoutEx() failed because object is not under source control."}, E_FAIL},
      {"CheckoutEx", SCC_E_PROJNOTOPEN, {u"Project proj is not open."}, E_FAIL},
      {"CheckinEx", SCC_E_CHECKINCONFLICT, {u"  could not be checked in because of a conflict."}, E_FAIL},
      {"CheckinEx", SCC_E_NOTCHECKEDOUT, {u"SccCheckinEx() failed because object is not checked out."}, E_FAIL},
      {"UncheckoutEx", SCC_E_NOTAUTHORIZED, {u"User Not Authorized to Perform SccUncheckoutEx()"}, E_FAIL},
      {"UncheckoutEx", -99, {u"Nonspecific Error Performing SccUncheckoutEx()"}, E_FAIL},
      {"CheckinEx", SCC_I_OPERATIONCANCELED, {u"SccCheckinEx() operation was canceled before completion."}, 1},
  };
  ConnectAlice();
  m_scc->PropertiesObject()->SetTextOutLevel(1);
  std::vector<std::u16string> files = AliceFiles({"m.srw"}, true);
  std::vector<LPCWSTR> pointers = Pointers(files);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.code));
    const std::string function = std::string("Scc") + c.operation;
    InjectNextCalls(function, {c.code});
    ExtendedRequest request(m_pool, 1);
    HRESULT result = S_OK;
    // The three calls take different parameters (the undo has no comment), so the name picks one
    // of them here instead of a member pointer as in kProbes.
    std::vector<std::u16string> pane = PaneLinesOf([&] {
      if (function == "SccCheckoutEx") result = m_scc->CheckoutEx(1, pointers.data(), nullptr, nullptr, &request.record);
      if (function == "SccCheckinEx") result = m_scc->CheckinEx(1, pointers.data(), nullptr, nullptr, &request.record);
      if (function == "SccUncheckoutEx") result = m_scc->UncheckoutEx(1, pointers.data(), nullptr, &request.record);
    });
    // Compares the whole pane, so a second message or a repeated line would fail the case too.
    EXPECT_EQ(c.lines, pane);
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(1u, Calls().size());
  }
}

TEST(UpdateEntryVersions, EachNameFindsItsEntryFromTheFirstUnmatchedOne) {
  struct Case {
    const char* name;
    std::vector<std::u16string> list;   // the entries' files, in list order
    std::vector<std::u16string> names;  // the request's names
    std::vector<const char16_t*> revisions;
    std::vector<std::u16string> expected;  // per entry; "" for none
  };
  // Names match without regard to case. An entry that has been matched is used up: with A, A
  // against one A, the second name finds nothing and 1.1 stays. A name without a revision or
  // without an entry leaves the list as it was, and the names after it are still handled.
  const Case cases[] = {
      {"in order", {u"A", u"B", u"C"}, {u"a", u"b", u"c"}, {u"1.1", u"1.2", u"1.3"}, {u"1.1", u"1.2", u"1.3"}},
      {"reversed", {u"A", u"B", u"C"}, {u"c", u"b", u"a"}, {u"1.3", u"1.2", u"1.1"}, {u"1.1", u"1.2", u"1.3"}},
      {"A, A against one A", {u"A"}, {u"A", u"A"}, {u"1.1", u"1.2"}, {u"1.1"}},
      {"a name without revision", {u"A", u"B"}, {u"A", u"B"}, {nullptr, u"1.2"}, {u"", u"1.2"}},
      {"a name not in the list", {u"A"}, {u"X", u"A"}, {u"9.9", u"1.1"}, {u"1.1"}},
  };
  ShrPool* pool = ShrHeapCreate(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShrList* list = ShrListCreate(pool, 0);
    // The vector gets its final size first, because the list keeps pointers to its elements and
    // growing it would move them.
    std::vector<SccFileRecord> records(c.list.size());
    for (size_t i = 0; i < records.size(); ++i) {
      records[i].fullPath = const_cast<LPWSTR>(c.list[i].c_str());
      ShrListAppend(list, &records[i]);
    }
    std::vector<LPWSTR> revisions;
    for (const char16_t* revision : c.revisions) revisions.push_back(ShrHeapStrDup(pool, revision, 0));
    std::vector<LPCWSTR> names;
    for (const std::u16string& name : c.names) names.push_back(name.c_str());
    QueryInfoExCallbackRecord request{};
    request.pool = pool;
    request.count = static_cast<LONG>(names.size());
    request.records = list;
    // The revisions run parallel to the names passed as the last argument: index i of one belongs
    // to index i of the other, and count covers both.
    request.versions = revisions.data();
    EXPECT_EQ(0, UpdateEntryVersions(nullptr, &request, names.data()));
    std::vector<std::u16string> got;
    // An entry that got no revision has a null version, which is shown as the empty text used in
    // the expected column.
    for (const SccFileRecord& record : records) got.push_back(record.version ? record.version : u"");
    EXPECT_EQ(c.expected, got);
    // Destroys only the list, since the records belong to the vector. The revision strings stay in
    // the pool until it is destroyed after the last case.
    ShrListDestroy(list);
  }
  ShrHeapDestroy(pool);
}

// Calls the callback directly with hand-made provider records, one after another on the same
// request, so the counts build up from step to step and the order of the calls matters.
TEST(QueryInfoExCallback, FilesTheChosenTextAndCountsEveryCall) {
  ShrPool* pool = ShrHeapCreate(0);
  // Writable arrays, because the request holds its file names as char* and not as pointers to
  // constant text.
  char first[] = "T:\\a\\One.srw";
  char second[] = "T:\\a\\two.srw";
  char* files[] = {first, second};
  LONG answered[2] = {};
  LPWSTR versions[2] = {};
  QueryInfoExCallbackRecord record{};
  record.pool = pool;
  record.textChoice = 1;
  record.count = 2;
  record.answered = answered;
  record.files = files;
  record.versions = versions;
  // Starts as unknown so that the first callback has to recognize the format from the record's
  // leading size.
  record.format = kSccCallbackFormatUnknown;

  // The path differs from the requested one only in case and still has to find index 0. Of its two
  // texts, "1.4" and "1.5", choice 1 takes the latter.
  SccRevisionInfo sized{SCC_REVISION_INFO_SIZE, 0, 1, "t:\\A\\one.SRW", "1.4", "1.5"};
  EXPECT_EQ(1, QueryInfoExCallback(&record, &sized));
  EXPECT_EQ(kSccCallbackFormatSized, record.format);
  EXPECT_EQ(u"1.5", std::u16string(versions[0])) << "text choice 1 keeps the second text";
  SccRevisionInfo otherKind{SCC_REVISION_INFO_SIZE, 0, 2, second, "1.1", "1.2"};
  // The callback returns 1 here as well, so a record that it ignores doesn't look like an error to
  // the provider.
  EXPECT_EQ(1, QueryInfoExCallback(&record, &otherKind));
  EXPECT_EQ(1, record.processed) << "a kind other than 1 is ignored";
  EXPECT_EQ(0, answered[1]);
  // No requested file has this name. The call is counted as processed, but no answered entry goes
  // up.
  SccRevisionInfo unknown{SCC_REVISION_INFO_SIZE, 0, 1, "T:\\a\\three.srw", "1.1", "1.2"};
  EXPECT_EQ(1, QueryInfoExCallback(&record, &unknown));
  // The file counts as answered although there is no text to keep, so its version stays null. A
  // caller has to check both.
  SccRevisionInfo noText{SCC_REVISION_INFO_SIZE, 0, 1, second, nullptr, nullptr};
  EXPECT_EQ(1, QueryInfoExCallback(&record, &noText));
  // The calls for one.SRW, three.srw and the record without texts make 3; the record of kind 2 is
  // left out.
  EXPECT_EQ(3, record.processed) << "unknown files and missing texts are counted too";
  EXPECT_EQ(1, answered[1]);
  EXPECT_EQ(nullptr, versions[1]);
  ShrHeapDestroy(pool);
}

}  // namespace
}  // namespace scctest
