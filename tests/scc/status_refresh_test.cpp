// status_refresh_test.cpp - the status refresh over the folder-server provider: the painter's refresh in
// batches, the cache-only states, failing chunks, version comparison, the out-of-date flag, a disconnect
// during a slow drain, alice's statuses as bob works, and whether a target may be edited.
#include <automation.h>
#include <qxsys190.h>
#include <win/text.h>

#include <algorithm>

#include "framework/holders/interface_ptr.h"
#include "entrydialogs/exportfile/export_file.h"
#include "scc/request_queue.h"
#include "scc/source_control_exports.h"
#include "refresh_fixture.h"
#include "testkit/automation_guard.h"

namespace scctest {
namespace {

// Written into status words before a call, so a test can tell a word the call left alone from one
// it set to 0.
constexpr LONG kRefreshNoStatus = 0x7777;

std::vector<std::string> RefreshNames(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("f" + std::to_string(100 + i) + ".srw");
  return names;
}

// Counts lines equal to the wanted text as a whole; a longer line that merely contains it does not
// count.
size_t CountLines(const std::vector<std::u16string>& lines, std::u16string_view wanted) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), wanted));
}

// Adds to RefreshFixture the two lookups that several tests need once alice is connected: which
// status call to expect in the journal, and the connection record whose state a test can set by
// hand.
class StatusRefreshTest : public RefreshFixture {
 protected:
  // The journal records the provider function by name, and the client picks the extended one when
  // the provider has it. Tests that accept either take the expected name from here. The flag
  // starts at 0, so if the query writes nothing the plain name is returned.
  std::string StatusFunction() {
    LONG extended = 0;
    m_scc->IsQueryInfoExSupported(&extended);
    return extended ? "SccQueryInfoEx" : "SccQueryInfo";
  }
  // Returns the client's own connection record, not a copy: tests write its connected field to put
  // the client in the offline, refreshing or idle state with no real refresh under way.
  QX_SccConnection* Pair() {
    QX_SccConnection* pair = nullptr;
    m_scc->GetConnection(&pair);
    return pair;
  }
};

// With at most 4 names a call, 10 files go out as 4, 4 and 2. The second round expects the same
// three calls, so files already in the cache are asked about again, while the ready line must
// still appear just once over both rounds.
TEST_F(StatusRefreshTest, ThePaintersRefreshAsksTheProviderInBatchesAndAnnouncesReadyOnce) {
  ClientOptions options;
  options.interactive = true;
  options.maxArraySize = u"4";
  ConnectAlice(options);
  std::vector<std::u16string> paths = AddAliceFiles(RefreshNames(10));
  const std::string function = StatusFunction();
  // Drops the calls made by connecting and adding, so that only those of the refresh are compared
  // below.
  TakeJournal();

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    RefreshAsThePainter(paths);
    // The requests are answered on the queue thread, so calls, counts and cache can be read only
    // after it has gone idle.
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ((std::vector<RefreshProviderCall>{{function, 4, 0}, {function, 4, 0}, {function, 2, 0}}), StatusCalls());
    EXPECT_EQ(std::vector<LPARAM>{10}, TakeRefreshedCounts()) << "the frame is told how many files were refreshed";
    for (const std::u16string& path : paths) {
      const LONG status = CachedStatus(path);
      // The mask also covers out of date and both checkout bits, so a stray one of these fails the
      // test as well as a missing controlled bit.
      EXPECT_EQ(kSccControlled, status & (kSccControlled | kSccOutOfDate | kSccOutByUser | kSccOutOther)) << text::ToUtf8(path);
    }
  }
  EXPECT_EQ(1u, CountLines(PaneLines(), u"Source control is ready."));
}

// Only cached.srw gets a cached status at first; other.srw is controlled but not cached. That
// difference lets the cases tell an answer from the cache from a gap in it.
TEST_F(StatusRefreshTest, TheCacheOnlyStatesAnswerWithoutTheProvider) {
  ConnectAlice();
  std::vector<std::u16string> paths = AddAliceFiles({"cached.srw", "other.srw"});
  LONG refreshed[1] = {0};
  LPCWSTR cachedName[] = {paths[0].c_str()};
  ASSERT_EQ(S_OK, m_scc->RefreshStatus(1, cachedName, 0x05, refreshed, nullptr, nullptr));
  ASSERT_EQ(kSccControlled, refreshed[0] & kSccControlled);
  const LONG cached = CachedStatus(paths[0]);
  TakeJournal();

  const std::u16string missing = Path(u"alice\\missing.srw");
  // The same file in another case: together with the repeated name it must still make a single
  // request, so queued names are matched without regard to case.
  const std::u16string missingUpper = text::ToUpper(missing);
  struct Case {
    const char* name;
    LONG state;
    std::vector<std::u16string> files;
    HRESULT result;
    std::vector<LONG> statuses;
    ULONG queued;  // requests waiting afterwards
  };
  // The cases run in this order on one queue, so the counts add up: offline queues nothing, the
  // third case leaves 1 request for its three spellings of the missing file, and the fourth adds
  // other.srw to make 2. A single uncached file gives kSccNotCached, whereas a call for several
  // gives S_OK with 0 for each gap.
  const Case kCases[] = {
      {"offline, one file not cached", kSccStateOffline, {missing}, kSccNotCached, {0}, 0},
      {"offline, two files", kSccStateOffline, {missing, paths[0]}, S_OK, {0, cached}, 0},
      {"refreshing: what the cache lacks is queued once", kSccStateRefreshing, {paths[0], missing, missingUpper, missing},
       S_OK, {cached, 0, 0, 0}, 1},
      {"refreshing, one file not cached", kSccStateRefreshing, {paths[1]}, kSccNotCached, {0}, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Pair()->connected = c.state;
    std::vector<LPCWSTR> names = Pointers(c.files);
    // Prefilled with the marker, so the zeros expected for uncached files must have been written
    // by the call.
    std::vector<LONG> statuses(c.files.size(), kRefreshNoStatus);
    EXPECT_EQ(c.result, m_scc->RefreshStatus(static_cast<LONG>(names.size()), names.data(), 0x05, statuses.data(),
                                             nullptr, nullptr));
    EXPECT_EQ(c.statuses, statuses);
    RequestQueue* queue = m_scc->Queue();
    // The queue may not exist yet when nothing has been queued, which counts as no waiting
    // requests.
    EXPECT_EQ(c.queued, queue ? queue->Count() : 0u);
    EXPECT_EQ(std::vector<RefreshProviderCall>{}, StatusCalls()) << "the provider is not asked";
  }
  // The refresh under way does not keep a caller that asks anyway from the provider.
  LONG asked[1] = {kRefreshNoStatus};
  LPCWSTR otherName[] = {paths[1].c_str()};
  // The state is still refreshing and the file is the one the last case could not answer; only the
  // mode differs, and now the provider is called once.
  EXPECT_EQ(S_OK, m_scc->RefreshStatus(1, otherName, 0x21, asked, nullptr, nullptr));
  EXPECT_EQ(1u, StatusCalls().size());
  EXPECT_EQ(kSccControlled, asked[0] & kSccControlled);
  // Back to idle, so the checks below are not answered by the refreshing state.
  Pair()->connected = kSccStateIdle;

  // A count of zero succeeds even with null arrays and makes no provider call.
  EXPECT_EQ(S_OK, m_scc->RefreshStatus(0, nullptr, 0x05, nullptr, nullptr, nullptr)) << "no files";
  EXPECT_EQ(std::vector<RefreshProviderCall>{}, StatusCalls());
  m_scc->Disconnect();
  LONG none[1] = {kRefreshNoStatus};
  EXPECT_EQ(E_FAIL, m_scc->RefreshStatus(1, cachedName, 0x05, none, nullptr, nullptr)) << "not connected";
  EXPECT_EQ(E_FAIL, m_scc->RefreshStatusList(1, cachedName, nullptr, nullptr, 0x05, 0, none, nullptr));
  // Both failed calls were given this same word, so one check shows that neither wrote to it.
  EXPECT_EQ(kRefreshNoStatus, none[0]);
}

// Through the plain query, 60 files go out as 25, 25 and 10. The second call fails with -11, yet
// the third is made and the whole refresh still returns S_OK.
TEST_F(StatusRefreshTest, AFailingChunkIsLoggedOnceAndTheNextChunkIsStillAsked) {
  ClientOptions options;
  // Turns the extended query off, so the calls go to SccQueryInfo, the function the injected
  // failure names.
  options.extended = false;
  ConnectAlice(options);
  std::vector<std::u16string> paths = AddAliceFiles(RefreshNames(60));
  Inject("SccQueryInfo 2 -11\n");
  // Connecting and adding may already have written to the pane; only lines after this point are
  // compared, so one extra message from the refresh would fail.
  const size_t before = PaneLines().size();
  std::vector<LPCWSTR> names = Pointers(paths);
  std::vector<LONG> statuses(paths.size(), kRefreshNoStatus);
  EXPECT_EQ(S_OK, m_scc->RefreshStatus(60, names.data(), 0x01, statuses.data(), nullptr, nullptr));
  EXPECT_EQ((std::vector<RefreshProviderCall>{{"SccQueryInfo", 25, 0}, {"SccQueryInfo", 25, -11}, {"SccQueryInfo", 10, 0}}),
            StatusCalls());
  EXPECT_EQ(std::vector<std::u16string>{u"Unexpected RC. Srcctl::Status(). SccQueryInfo RC=-11"}, PaneLinesSince(before));
  // The first and last files of the two chunks that succeeded: 0 and 24 from the first, 50 and 59
  // from the third.
  for (size_t i : {0u, 24u, 50u, 59u}) EXPECT_EQ(kSccControlled | kSccDiffNotDone, statuses[i]) << i;
  // Index 25 is the first file of the failed chunk. Its word is still the marker, with
  // kSccDiffNotDone or'ed in as for the other files.
  EXPECT_EQ(kRefreshNoStatus | kSccDiffNotDone, statuses[25]) << "a failed chunk's words stay as the provider left them";
}

// Three files at 1.1 on the server, with 1.1, 1.0 and no version in the cache, cover equal,
// different and undecidable.
TEST_F(StatusRefreshTest, VersionsAreComparedWhenTheProviderGivesThem) {
  ConnectAlice();
  LONG extended = 0;
  ASSERT_EQ(S_OK, m_scc->IsQueryInfoExSupported(&extended));
  ASSERT_EQ(1, extended) << "the folder server has the extended query";
  std::vector<std::u16string> paths = AddAliceFiles({"same.srw", "newer.srw", "unknown.srw"});
  // Each file is at 1.1 on the server; the cache holds what the libraries recorded.
  m_scc->SetRefreshStatus(paths[0].c_str(), kSccControlled, u"1.1");
  m_scc->SetRefreshStatus(paths[1].c_str(), kSccControlled, u"1.0");
  m_scc->SetRefreshStatus(paths[2].c_str(), kSccControlled, nullptr);
  std::vector<LPCWSTR> names = Pointers(paths);
  LONG statuses[3] = {};
  // One buffer for each file and each kind of version; the call receives them through the pointer
  // arrays below.
  WCHAR cached[3][MAX_PATH] = {}, provider[3][MAX_PATH] = {};
  LPWSTR versions[] = {cached[0], cached[1], cached[2]};
  LPWSTR sccVersions[] = {provider[0], provider[1], provider[2]};
  ASSERT_EQ(S_OK, m_scc->RefreshStatus(3, names.data(), 0x15, statuses, versions, sccVersions));

  // The first two strings are what the call hands back, the cached and the provider's version;
  // stored is what the cache holds afterwards.
  struct Expected {
    LONG status;
    std::u16string cached, provider, stored;
  };
  // Equal versions leave the file plainly controlled. 1.0 against 1.1 sets kSccOutOfDate, and the
  // cache keeps 1.0, so the next comparison can still see the gap. With no recorded version
  // nothing can be decided, so kSccDiffNotDone is set and the provider's 1.1 is not stored in its
  // place.
  const Expected kExpected[] = {
      {kSccControlled, u"1.1", u"1.1", u"1.1"},
      {kSccControlled | kSccOutOfDate, u"1.0", u"1.1", u"1.0"},
      {kSccControlled | kSccDiffNotDone, u"", u"1.1", u""},
  };
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The modified bit is not part of the version comparison, so it is masked out here; the cache
    // check below compares the full word.
    EXPECT_EQ(kExpected[i].status, statuses[i] & ~kSccModified);
    EXPECT_EQ(kExpected[i].cached, std::u16string(cached[i]));
    EXPECT_EQ(kExpected[i].provider, std::u16string(provider[i])) << "the provider's version stays the provider's";
    std::u16string stored;
    EXPECT_EQ(statuses[i], CachedStatus(paths[i], &stored));
    EXPECT_EQ(kExpected[i].stored, stored);
  }
}

// Bob's check-in leaves alice's changed.srw behind the server while kept.srw stays current. The
// list call reports this without comparing any file; the second call, with another mode, returns
// the same file with the out-of-date bit removed.
TEST_F(StatusRefreshTest, TheOutOfDateFlagIsClearedInsteadOfCheckingDifferences) {
  ClientOptions options;
  options.diffStrategy = u"16";  // the provider's own comparison, one call per file
  ConnectAlice(options);
  std::vector<std::u16string> paths = AddAliceFiles({"changed.srw", "kept.srw"});
  ConnectBob();
  ASSERT_EQ(SCC_OK, Bob(kSccCheckout, "changed.srw"));
  // New text between checkout and check-in gives the server a revision that alice's copy does not
  // have.
  MakeFile("bob/changed.srw", "bob's text\r\n");
  ASSERT_EQ(SCC_OK, Bob(kSccCheckin, "changed.srw"));
  TakeJournal();

  std::vector<LPCWSTR> names = Pointers(paths);
  LONG statuses[2] = {};
  ASSERT_EQ(S_OK, m_scc->RefreshStatusList(2, names.data(), nullptr, nullptr, 0x0D, 1, statuses, nullptr));
  EXPECT_EQ(0u, CallsOf(TakeJournal(), "SccDiff")) << "no file is compared";
  EXPECT_EQ(kSccOutOfDate, statuses[0] & (kSccOutOfDate | kSccDiffNotDone)) << "bob's check-in shows";
  EXPECT_EQ(0, statuses[1] & (kSccOutOfDate | kSccDiffNotDone)) << "undecided, not compared, not out of date";
  // What the caller receives and what the cache keeps must be the same word, bit for bit.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(statuses[i], CachedStatus(paths[i])) << i;

  LONG cleared[2] = {};
  ASSERT_EQ(S_OK, m_scc->RefreshStatus(2, names.data(), 0x09, cleared, nullptr, nullptr));
  EXPECT_EQ(0, cleared[0] & (kSccOutOfDate | kSccDiffNotDone)) << "the provider's out-of-date bit is cleared";
  EXPECT_EQ(kSccControlled, cleared[1] & (kSccControlled | kSccDiffNotDone));
}

// Each file is put in a different situation by alice or bob, and one refresh must then tell them
// apart. Alice's own checkout is made first; bob's work happens without her client taking part.
TEST_F(StatusRefreshTest, AlicesStatusesFollowWhatSheAndBobDo) {
  ConnectAlice();
  std::vector<std::u16string> paths = AddAliceFiles({"mine.srw", "bobs.srw", "behind.srw", "gone.srw", "plain.srw"});
  LPCWSTR mine[] = {paths[0].c_str()};
  ASSERT_EQ(S_OK, m_scc->Checkout(1, mine, u"editing", nullptr));
  ConnectBob();
  ASSERT_EQ(SCC_OK, Bob(kSccCheckout, "bobs.srw"));
  ASSERT_EQ(SCC_OK, Bob(kSccCheckout, "behind.srw"));
  MakeFile("bob/behind.srw", "bob's text\r\n");
  ASSERT_EQ(SCC_OK, Bob(kSccCheckin, "behind.srw"));
  ASSERT_EQ(SCC_OK, Bob(kSccGet, "gone.srw"));
  ASSERT_EQ(SCC_OK, Bob(kSccRemove, "gone.srw"));

  RefreshAsThePainter(paths);
  ASSERT_TRUE(WaitUntilIdle());
  EXPECT_EQ(std::vector<LPARAM>{5}, TakeRefreshedCounts());
  // Exactly these bits are compared, so a flag that belongs to another file's situation fails the
  // test too.
  constexpr LONG kSeen = kSccControlled | kSccCheckedOut | kSccOutOther | kSccOutOfDate | kSccDeleted | kSccOutByUser;
  // In the order of paths: out to alice, out to bob, checked in by bob, removed by bob, untouched.
  // The removed file keeps its controlled bit beside kSccDeleted.
  const LONG kExpected[] = {kSccControlled | kSccCheckedOut | kSccOutByUser, kSccControlled | kSccOutOther,
                            kSccControlled | kSccOutOfDate, kSccControlled | kSccDeleted, kSccControlled};
  for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(kExpected[i], CachedStatus(paths[i]) & kSeen) << text::ToUtf8(paths[i]);
}

// 15 files at 5 a call would take three batches. Each call is slowed to half a second, so the
// disconnect arrives while the first is running, and the other two must never be sent.
TEST_F(StatusRefreshTest, ADisconnectDuringASlowDrainStopsBetweenBatches) {
  ClientOptions options;
  options.interactive = true;
  options.maxArraySize = u"5";
  ConnectAlice(options);
  std::vector<std::u16string> paths = AddAliceFiles(RefreshNames(15));
  const std::string function = StatusFunction();
  // Whichever call of the session the drain's first one is, it is slow.
  std::string slow;
  for (int call = 1; call <= 10; ++call) slow += function + " " + std::to_string(call) + " delay 500\n";
  Inject(slow);
  TakeJournal();

  // What the views asked for while a refresh ran waits in the queue; then the queue thread drains it.
  QX_SccConnection* pair = Pair();
  // In this state a refresh queues what the cache lacks instead of asking, which is how all 15
  // files come to wait in the queue.
  pair->connected = kSccStateRefreshing;
  std::vector<LPCWSTR> names = Pointers(paths);
  std::vector<LONG> statuses(paths.size(), 0);
  ASSERT_EQ(S_OK, m_scc->RefreshStatus(15, names.data(), 0, statuses.data(), nullptr, nullptr));
  ASSERT_EQ(15u, m_scc->Queue()->Count());
  // The state goes back to idle before the queue is started, so the drain does not begin under the
  // pretended refresh.
  pair->connected = kSccStateIdle;
  ASSERT_EQ(S_OK, m_scc->QueueControl(3));
  // The count falls to 0 when the drain takes the requests, before the provider has answered. The
  // five-second limit keeps a drain that never starts from hanging the test, and the unsigned
  // subtraction holds even if the tick count wraps.
  for (DWORD start = GetTickCount(); m_scc->Queue()->Count() > 0 && GetTickCount() - start < 5000;) Sleep(5);
  ASSERT_EQ(0u, m_scc->Queue()->Count()) << "the drain took the requests";
  // Gives the drain time to enter its first 500 ms call. A disconnect before that could leave no
  // batch at all in the journal instead of the one expected.
  Sleep(100);

  EXPECT_EQ(S_OK, m_scc->Disconnect());
  const std::vector<std::u16string> lines = PaneLines();
  EXPECT_EQ(1u, CountLines(lines, u"Quitting refresh SCC status..."));
  EXPECT_EQ((std::vector<RefreshProviderCall>{{function, 5, 0}}), StatusCalls()) << "no batch after the stop";
  // A drain that was cut short does not announce a count, not even for the batch that finished.
  EXPECT_EQ(std::vector<LPARAM>{}, TakeRefreshedCounts());
}

// Two library entries get controlled, read-only exports, and only w_other.srw differs from its
// entry. The drain must compare and remove the first, and leave the second unchanged and marked as
// not compared, without showing a question.
TEST_F(StatusRefreshTest, TheDrainNeverAsksAboutAReadOnlyExport) {
  ClientOptions options;
  options.interactive = true;
  options.diffStrategy = u"16";  // the provider compares the entry's export with the archive
  ConnectAlice(options);
  // Library entries whose exports are under control and lie read-only beside the library, as a killed
  // Check In leaves them: one still holds the entry's text, the other was changed since.
  const std::u16string library = Path(u"alice\\app.qxl");
  ASSERT_EQ(0, ShrLibraryCreate(nullptr, library.c_str(), u""));
  HLIBRARY handle = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_TRUE(handle);
  for (const char16_t* name : {u"w_same.srw", u"w_other.srw"}) {
    const std::u16string source =
        std::u16string(u"forward\r\nglobal type ") + name + u" from window\r\nend type\r\nend forward\r\n" + u'\0';
    ASSERT_EQ(0, ShrEntryOpen(handle, name, SHR_ENTRY_WRITE, nullptr));
    // The length is in bytes, two for each character, and includes the terminating null appended
    // to the source above.
    ASSERT_GE(ShrEntryWrite(handle, source.data(), static_cast<DWORD>(source.size() * 2)), 0);
    ASSERT_EQ(0, ShrEntryClose(handle));
  }
  ShrLibraryClose(handle);
  const std::u16string same = Path(u"alice\\w_same.srw");
  const std::u16string other = Path(u"alice\\w_other.srw");
  // Exported as the painter's commands export them; the other one changed since.
  for (const std::u16string* path : {&same, &other}) {
    HLIBRARY read = ShrLibraryOpen(m_scc->IdePool(), library.c_str(), SHR_LIBRARY_READ, 0);
    ASSERT_TRUE(read);
    LPWSTR source = nullptr;
    // The entry name is the part of the path after the last backslash, so the export of w_same.srw
    // is read back from the entry w_same.srw.
    int bytes = 0;
    PL_UtilReadEntrySource(m_scc->IdePool(), read, path->substr(path->rfind(u'\\') + 1).c_str(), &source, &bytes,
                           nullptr);
    ShrLibraryClose(read);
    ASSERT_TRUE(source);
    EXPECT_EQ(kSccWriteCreated, m_scc->WriteLocalFile(path->c_str(), source, bytes, 0));
    // The source was allocated from the IDE pool, so it is freed to that same pool.
    ShrHeapFree(m_scc->IdePool(), source);
  }
  // Must come before the Add, which leaves the file read-only. The archive therefore receives the
  // changed text, and it is the library entry that the file no longer matches.
  MakeFile("alice/w_other.srw", HostContents("alice/w_other.srw") + "// changed here\r\n");
  LPCWSTR names[] = {same.c_str(), other.c_str()};
  ASSERT_EQ(S_OK, m_scc->Add(2, names, u"first", nullptr, nullptr));
  ASSERT_NE(0u, GetFileAttributesW(other.c_str()) & FILE_ATTRIBUTE_READONLY);
  const std::string otherBefore = HostContents("alice/w_other.srw");
  TakeJournal();

  testkit::AutomationGuard guard;  // any question shown fails the test
  // These requests carry the library and entry name, which the drain needs to set the entry's text
  // against the file; a request for a plain file passes null for both.
  ASSERT_EQ(0, m_scc->EnsureRequestQueue()->Add(same.c_str(), library.c_str(), u"w_same.srw"));
  ASSERT_EQ(0, m_scc->EnsureRequestQueue()->Add(other.c_str(), library.c_str(), u"w_other.srw"));
  ASSERT_EQ(S_OK, m_scc->QueueControl(3));
  ASSERT_TRUE(WaitUntilIdle());
  EXPECT_EQ(1u, CallsOf(TakeJournal(), "SccDiff")) << "only the export holding the entry's text is compared";
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(same.c_str())) << "the compared export goes like any export";
  EXPECT_EQ(kSccControlled, CachedStatus(same));
  EXPECT_EQ(otherBefore, HostContents("alice/w_other.srw")) << "a file that differs is left as it is";
  // The file is known to be controlled, but whether the entry differs from the archive was not
  // settled, and the status says so.
  EXPECT_EQ(kSccControlled | kSccDiffNotDone, CachedStatus(other));
}

// The files exist only on disk, so the provider's answer to the drain is that they are not
// controlled. It arrives after a command has recorded them as controlled at 1.1, and must not
// overwrite that in the cache or in the saved copy.
TEST_F(StatusRefreshTest, ADrainsAnswerOlderThanACommandsStatusNeverReplacesIt) {
  ClientOptions options;
  options.interactive = true;
  ConnectAlice(options);
  std::vector<std::u16string> paths;
  for (const std::string& name : RefreshNames(5)) {
    MakeFile("alice/" + name, name + "\r\n");
    paths.push_back(Path(u"alice\\" + text::FromUtf8(name)));
  }
  const std::string function = StatusFunction();
  std::string slow;
  for (int call = 1; call <= 10; ++call) slow += function + " " + std::to_string(call) + " delay 400\n";
  Inject(slow);
  TakeJournal();

  // The drain asks about the files while they are not yet controlled; the answer is slow to come.
  for (const std::u16string& path : paths) ASSERT_EQ(0, m_scc->EnsureRequestQueue()->Add(path.c_str(), nullptr, nullptr));
  ASSERT_EQ(S_OK, m_scc->QueueControl(3));
  for (DWORD start = GetTickCount(); m_scc->Queue()->Count() > 0 && GetTickCount() - start < 5000;) Sleep(5);
  ASSERT_EQ(0u, m_scc->Queue()->Count()) << "the drain took the requests";
  // Lets the drain get into its 400 ms call, so the statuses below are set after the question was
  // put and before its answer is back.
  Sleep(100);
  // Meanwhile the painter's Add gives every file its new status and version.
  testkit::AutomationGuard guard;
  for (const std::u16string& path : paths) {
    // These two calls stand in for what the Add does to the cache, without a provider call that
    // would add to the journal or be slowed as well.
    m_scc->MarkStatusStale(path.c_str());
    m_scc->SetRefreshStatus(path.c_str(), kSccControlled, u"1.1");
  }
  ASSERT_TRUE(WaitUntilIdle());
  // Proves that the drain really asked; without that call the cached values would survive with
  // nothing to threaten them.
  ASSERT_EQ(1u, StatusCalls().size()) << "the drain's answer came after the Add";

  ASSERT_EQ(S_OK, m_scc->UpdateOfflineStatusCache(0, 1));
  const std::string saved = HostContents("ws/app.qxc");
  // The saved cache is UTF-16 text read as raw bytes, so two bytes make one character.
  const std::u16string backup(reinterpret_cast<const char16_t*>(saved.data()), saved.size() / 2);
  for (const std::u16string& path : paths) {
    SCOPED_TRACE(text::ToUtf8(path));
    std::u16string version;
    EXPECT_EQ(kSccControlled, CachedStatus(path, &version));
    EXPECT_EQ(u"1.1", version);
    // The line break is part of the search, so a version that merely starts with 1.1, such as
    // 1.10, does not match.
    EXPECT_NE(std::u16string::npos, backup.find(path + u",1,1.1\r\n"));
  }
}

// Both files get the same cached status, but only out.srw is checked out by alice. For it the
// cached word must come back unchanged, without the checkout bits a provider's answer would bring;
// in.srw takes the provider's answer.
TEST_F(StatusRefreshTest, ForTheIglooProviderAFileCheckedOutHereShowsItsCachedStatus) {
  ClientOptions options;
  options.providerName = u"Jalindi Igloo";  // the name the client treats apart
  ConnectAlice(options);
  std::vector<std::u16string> paths = AddAliceFiles({"out.srw", "in.srw"});
  LPCWSTR out[] = {paths[0].c_str()};
  ASSERT_EQ(S_OK, m_scc->Checkout(1, out, nullptr, nullptr));
  constexpr LONG kCached = kSccControlled | kSccModified;
  for (const std::u16string& path : paths) m_scc->SetRefreshStatus(path.c_str(), kCached, nullptr);
  for (LONG mode : {0x05, 0x04}) {
    SCOPED_TRACE(mode);
    // Repeated for each mode, because the round before has just refreshed the entries.
    for (const std::u16string& path : paths) m_scc->MarkStatusStale(path.c_str());
    std::vector<LPCWSTR> names = Pointers(paths);
    LONG statuses[2] = {};
    ASSERT_EQ(S_OK, m_scc->RefreshStatusList(2, names.data(), nullptr, nullptr, mode, 0, statuses, nullptr));
    EXPECT_EQ(kCached, statuses[0]) << "checked out here: the cached status";
    EXPECT_EQ(kCached, CachedStatus(paths[0])) << "and the cache keeps it";
    EXPECT_EQ(kSccControlled, statuses[1] & (kSccControlled | kSccOutByUser)) << "the provider's answer";
    EXPECT_EQ(statuses[1], CachedStatus(paths[1]));
  }
}

// With a client, a controlled file needs alice's own checkout, and an uncontrolled one only needs
// to be writable. Without a client the file attribute alone decides.
TEST_F(StatusRefreshTest, ATargetIsEditableWhenSourceControlLetsItAndTheFileIsWritable) {
  ConnectAlice();
  std::vector<std::u16string> paths = AddAliceFiles({"held.qxt", "mine.qxt", "bobs.qxt"});
  LPCWSTR mine[] = {paths[1].c_str()};
  ASSERT_EQ(S_OK, m_scc->Checkout(1, mine, nullptr, nullptr));
  ConnectBob();
  ASSERT_EQ(SCC_OK, Bob(kSccCheckout, "bobs.qxt"));
  MakeFile("alice/loose.qxt", "target\r\n");
  MakeFile("alice/locked.qxt", "target\r\n");
  ASSERT_TRUE(SetFileAttributesW(Path(u"alice\\locked.qxt").c_str(), FILE_ATTRIBUTE_READONLY));
  // Checked in: the provider leaves it read-only; make it writable so only the status decides.
  ASSERT_TRUE(SetFileAttributesW(paths[0].c_str(), FILE_ATTRIBUTE_NORMAL));

  struct Case {
    const char* name;
    std::u16string path;
    bool withClient;
    LONG editable;
  };
  // held.qxt appears twice with the same writable file: 0 with the client, where its status blocks
  // it, and 1 without, where nobody asks for the status.
  const Case kCases[] = {
      {"controlled, not checked out", paths[0], true, 0},
      {"checked out by alice", paths[1], true, 1},
      {"checked out by bob", paths[2], true, 0},
      {"not controlled, writable", Path(u"alice\\loose.qxt"), true, 1},
      {"not controlled, read-only", Path(u"alice\\locked.qxt"), true, 0},
      {"no client: controlled but writable", paths[0], false, 1},
      {"no client: read-only", Path(u"alice\\locked.qxt"), false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A null client makes the host behave as if no source control were present, while m_scc itself
    // stays connected.
    qxhost::BindSccClient(c.withClient ? static_cast<IQX_SourceControl*>(m_scc) : nullptr);
    IStringObject* path = nullptr;
    ASSERT_EQ(S_OK, ShrStringCreate(c.path.c_str(), &path));
    EXPECT_EQ(c.editable, QX_IsTargetEditable(m_host->Services(), path));
    path->Release();
  }
  // The last two cases leave the host without a client, so the fixture's client is bound again
  // before the test ends.
  qxhost::BindSccClient(static_cast<IQX_SourceControl*>(m_scc));
}

}  // namespace
}  // namespace scctest
