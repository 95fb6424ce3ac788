// The client's status cache and request queue over the folder-server provider: the cache's questions, its
// backup beside the workspace, and the queue's hand-over to the user-interface thread or its own drain.
#include <automation.h>
#include <gtest/gtest.h>
#include <qxsys190/ide_messages.h>
#include <qxsys190/profile.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "framework/holders/interface_ptr.h"
#include "framework/utilities/service_query.h"
#include "scc/request_queue.h"
#include "scc/source_control.h"
#include "scc/status_cache.h"
#include "scc_fixture.h"

namespace scctest {
namespace {

// What reached the frame window: the client's messages, with the thread that handled them.
struct QueueFrameRecord {
  // Both watched messages in order of arrival, so a test can compare the whole sequence.
  std::vector<UINT> messages;
  // The lParam of each refreshed message: the number of files in that drain.
  std::vector<LPARAM> refreshedCounts;
  bool holdQueuePosts = false;     // keep 0x45F for the test instead of handing it on
  // The lParam of each message held back, which a test can deliver later itself.
  std::vector<LPARAM> heldQueues;
};
// Kept outside the fixture because the window procedure gets no pointer to it. SetUp and
// ConnectClient both reset it.
QueueFrameRecord g_queueFrame;
// The time that the clock callback of the cache test hands out; the callback captures nothing, so
// the value has to live here.
ShrTime g_requestQueueNow{};
// The procedure the spy replaced, for forwarding and for TearDown.
WNDPROC g_queueFrameProcedure = nullptr;

// Notes the two client messages and forwards them with the rest. Only a held queue message stops
// here, so the host does not start the drain for it.
LRESULT CALLBACK QueueFrameSpy(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kSccMessageProcessQueue || message == kSccMessageStatusRefreshed) {
    g_queueFrame.messages.push_back(message);
    if (message == kSccMessageStatusRefreshed) g_queueFrame.refreshedCounts.push_back(lParam);
    if (message == kSccMessageProcessQueue && g_queueFrame.holdQueuePosts) {
      g_queueFrame.heldQueues.push_back(lParam);
      return 0;
    }
  }
  return CallWindowProcW(g_queueFrameProcedure, window, message, wParam, lParam);
}

// Gives each test a client of its own, a short wait step and a watched frame. Connecting is left
// to the test, since the thread setting has to be chosen before the client is made.
class RequestQueueTest : public SccFixture {
 protected:
  void SetUp() override {
    SccFixture::SetUp();
    g_queueFrame = {};
    // The wait step is static, so the old value is put back in TearDown for the tests that follow.
    m_previousStep = RequestQueue::WaitStep();
    RequestQueue::SetWaitStep(20);
    m_frame = m_host->Context()->frameWindow;
    ASSERT_TRUE(m_frame);
    g_queueFrameProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(QueueFrameSpy)));
  }
  // A test that has disconnected already gets a second Disconnect here. The spy stays in place
  // until the client is gone, so messages sent while it closes still find a valid procedure.
  void TearDown() override {
    if (m_sourceControl) {
      m_sourceControl->Disconnect();
      m_sourceControl->Release();
      m_sourceControl = nullptr;
    }
    SetWindowLongPtrW(m_frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_queueFrameProcedure));
    RequestQueue::SetWaitStep(m_previousStep);
    SccFixture::TearDown();
  }

  // A client of the workspace connected to "proj" as alice; "sccmultithread" as given.
  void ConnectClient(int multithread) {
    // Written before the client is made, so that it connects with the value the test asked for.
    SysWriteProfileString(m_host->Context(), u"library", u"sccmultithread",
                          text::FromUtf8(std::to_string(multithread)).c_str());
    InterfacePtr<IUnknown> workspace = qxlib::QueryServiceAs<IUnknown>(m_host->Services(), IID_IQX_IdeWorkspace);
    ASSERT_TRUE(workspace);
    m_sourceControl = new CQX_SourceControl(workspace.Get(), kProvider, u"alice", u"proj", Path(u"server").c_str(),
                                            Path(u"alice").c_str(), nullptr);
    ASSERT_EQ(S_OK, m_sourceControl->Connect());
    // The first refresh has to be over before the records are cleared; otherwise its texts and
    // messages would mix with the test's.
    ASSERT_TRUE(WaitForState(kSccStateIdle)) << "the first refresh ends";
    qxsys::TakeIdeEvents();
    // This resets holdQueuePosts too, so a test sets that flag after connecting.
    g_queueFrame = {};
  }

  // Gives access to the connection record. Tests write its connected word to put the client into a
  // state without going through the events that lead there.
  QX_SccConnection* Pair() {
    QX_SccConnection* pair = nullptr;
    m_sourceControl->GetConnection(&pair);
    return pair;
  }

  // Pumps the UI thread's messages until the state word is reached; false after ten seconds.
  bool WaitForState(LONG state) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 10000;) {
      automation::PumpMessages();
      // The state alone is not enough: the word can already match while the queue thread is still
      // finishing its work.
      if (m_sourceControl->State() == state && !m_sourceControl->IsQueueThreadRunning()) {
        // What the ended thread posted after the pump above is still queued.
        automation::PumpMessages();
        return true;
      }
      Sleep(2);
    }
    return false;
  }

  // Takes the pending events and keeps only the status texts. The others are dropped, so a later
  // call sees just what came after this one.
  std::vector<std::u16string> StatusTexts() {
    std::vector<std::u16string> texts;
    for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents())
      if (event.call == "SysShowStatus") texts.push_back(event.text);
    return texts;
  }

  HWND m_frame = nullptr;
  DWORD m_previousStep = 1000;
  CQX_SourceControl* m_sourceControl = nullptr;
};

// Walks the modes of QueueControl: 1 comes from the thread, 2 finishes and 3 begins. Calls that do
// not fit the state, and an unknown mode, still return S_OK but change nothing and show no text.
TEST_F(RequestQueueTest, QueueControlMovesTheStateByItsTable) {
  ConnectClient(1);
  // The thread that a start makes waits until the test ends it.
  RequestQueue::SetWaitStep(60000);
  struct Case {
    const char* name;
    LONG state;
    LONG mode;
    LONG after;
    std::vector<std::u16string> texts;
  };
  // The row that begins from idle stands last, because it starts a queue thread and the checks
  // after the loop need that thread waiting.
  const Case kCases[] = {
      {"finish from a refresh", kSccStateRefreshing, 2, kSccStateIdle, {u"Completed in finding files."}},
      {"finish after a drain", kSccStateRefreshed, 2, kSccStateIdle, {u"Completed in finding files."}},
      {"finish while idle", kSccStateIdle, 2, kSccStateIdle, {}},
      {"finish while offline", kSccStateOffline, 2, kSccStateOffline, {}},
      {"begin while refreshing", kSccStateRefreshing, 3, kSccStateRefreshing, {}},
      {"from the thread while idle", kSccStateIdle, 1, kSccStateIdle, {}},
      {"unknown mode", kSccStateIdle, 7, kSccStateIdle, {}},
      {"begin while idle", kSccStateIdle, 3, kSccStateRefreshing, {u"Refreshing source control status........"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each row sets its own starting state, so no row depends on where the one before ended.
    Pair()->connected = c.state;
    EXPECT_EQ(S_OK, m_sourceControl->QueueControl(c.mode));
    EXPECT_EQ(c.after, Pair()->connected);
    // Reading the texts also removes them, so the next row starts with none.
    EXPECT_EQ(c.texts, StatusTexts());
  }
  EXPECT_TRUE(m_sourceControl->IsQueueThreadRunning()) << "begin starts the queue thread";
  // The wait step is 60,000 ms here. Ending in under 5,000 ms shows that Disconnect wakes the
  // thread and does not sit out the step.
  DWORD start = GetTickCount();
  EXPECT_EQ(S_OK, m_sourceControl->Disconnect());
  EXPECT_LT(GetTickCount() - start, 5000u) << "the waiting thread ends at once";
  EXPECT_TRUE(g_queueFrame.messages.empty()) << "a stopped thread hands nothing over";
}

// Add returns 0 for a file it queues and 1 for one that is already waiting. Three calls for two
// files therefore leave a count of 2.
TEST_F(RequestQueueTest, AddQueuesEachFileOnceWithoutTouchingTheCallersText) {
  ConnectClient(1);
  RequestQueue* queue = m_sourceControl->EnsureRequestQueue();
  ASSERT_NE(nullptr, queue);
  // A writable array, so that a change of case made in place would show in the comparison below.
  char16_t name[] = u"T:\\Alice\\W_Main.SRW";
  EXPECT_EQ(0, queue->Add(name, u"T:\\Alice\\app.qxl", u"w_main.srw"));
  EXPECT_EQ(std::u16string(u"T:\\Alice\\W_Main.SRW"), name);
  EXPECT_EQ(1, queue->Add(u"t:\\alice\\w_main.srw", nullptr, nullptr)) << "the same file in other letters";
  EXPECT_EQ(0, queue->Add(u"T:\\Alice\\notes.txt", nullptr, nullptr));
  EXPECT_EQ(2u, queue->Count());
}

// Each request of two drains in a row, one of them with a 9,000-character path, reaches the provider and the
// cache by its own path: a request's texts lie in its own block, behind its record.
TEST_F(RequestQueueTest, EveryRequestOfSeveralDrainsIsRefreshedByItsOwnPath) {
  ConnectClient(1);
  RequestQueue* queue = m_sourceControl->EnsureRequestQueue();
  ASSERT_NE(nullptr, queue);
  // The second round uses other names, so a path left over from the first drain cannot pass for
  // one of its own.
  for (const char16_t* prefix : {u"f", u"g"}) {
    SCOPED_TRACE(text::ToUtf8(prefix));
    std::vector<std::u16string> paths;
    for (int i = 0; i < 300; ++i) paths.push_back(u"T:\\alice\\" + std::u16string(prefix) + text::FromUtf8(std::to_string(i)) + u".txt");
    // The long path goes into the middle, with 150 short ones on each side, to show whether it
    // disturbs its neighbours. With folder and extension it has 9 + 9,000 + 4 = 9,013 characters,
    // and the round has 301 paths.
    paths.insert(paths.begin() + 150, u"T:\\alice\\" + std::u16string(9000, prefix[0]) + u".txt");
    for (const std::u16string& path : paths) {
      ASSERT_EQ(0, queue->Add(path.c_str(), nullptr, nullptr));
      // The same path in capitals is refused as a duplicate, so the count stays at 301.
      ASSERT_EQ(1, queue->Add(text::ToUpper(path).c_str(), nullptr, nullptr)) << "queued before";
    }
    EXPECT_EQ(paths.size(), queue->Count());
    // Forgets the first round's count, so each round is compared with exactly one.
    g_queueFrame = {};
    // Drains directly on the test's thread. The count is posted to the frame, which is why a pump
    // follows before it is read.
    ASSERT_EQ(S_OK, m_sourceControl->DrainQueue());
    automation::PumpMessages();
    EXPECT_EQ((std::vector<LPARAM>{static_cast<LPARAM>(paths.size())}), g_queueFrame.refreshedCounts);
    // Asks for each path by itself: one refreshed under another request's text would be missing
    // from the cache.
    for (size_t i = 0; i < paths.size(); ++i) {
      LONG status = -7;
      WCHAR version[MAX_PATH] = {};
      EXPECT_EQ(S_OK, m_sourceControl->GetCachedStatus(paths[i].c_str(), &status, version)) << text::ToUtf8(paths[i]).substr(0, 40);
    }
  }
}

// With the setting at 0, the queue thread only waits and then posts the queue to the frame; the
// drain runs when the UI thread dispatches that message.
TEST_F(RequestQueueTest, TheUiThreadDrainsWhatTheThreadHandsOverWhileItsTimerKeepsFiring) {
  ConnectClient(0);
  // Starts at the opposite value, so a call that wrote nothing would fail the check.
  LONG multithreaded = 1;
  m_sourceControl->IsMultiThreaded(&multithreaded);
  ASSERT_EQ(0, multithreaded);
  // Static because the timer's callback captures nothing. It is set to 0 separately, since a
  // static keeps its value if the test runs again in the same process.
  static std::atomic<int> ticks{0};
  ticks = 0;
  // A timer without a window ticks only while this thread dispatches messages, so the ticks show
  // that the wait did not block it. KillTimer needs the returned id.
  UINT_PTR timer = SetTimer(nullptr, 0, 5, [](HWND, UINT, UINT_PTR, DWORD) { ++ticks; });
  RequestQueue* queue = m_sourceControl->EnsureRequestQueue();
  for (const char16_t* file : {u"T:\\alice\\a.txt", u"T:\\alice\\b.txt", u"T:\\alice\\c.txt"})
    queue->Add(file, nullptr, nullptr);
  ASSERT_EQ(S_OK, m_sourceControl->QueueControl(3));
  EXPECT_TRUE(WaitForState(kSccStateIdle));
  KillTimer(nullptr, timer);
  EXPECT_GT(ticks.load(), 0) << "the UI thread kept running while the queue waited";
  // One hand-over and then one report, in that order; a second drain would add messages.
  EXPECT_EQ((std::vector<UINT>{kSccMessageProcessQueue, kSccMessageStatusRefreshed}), g_queueFrame.messages);
  EXPECT_EQ((std::vector<LPARAM>{3}), g_queueFrame.refreshedCounts);
  EXPECT_EQ(0u, queue->Count());
  // Starts at -1, so the 0 expected below must have been written by the call.
  SHORT progress = -1;
  m_sourceControl->GetProgress(&progress);
  EXPECT_EQ(0, progress);
}

// The counterpart of the hand-over test: with the setting at 1 the queue thread drains by itself,
// and the frame gets only the report.
TEST_F(RequestQueueTest, AMultithreadedClientDrainsOnTheQueueThread) {
  ConnectClient(1);
  RequestQueue* queue = m_sourceControl->EnsureRequestQueue();
  for (int i = 0; i < 60; ++i)
    queue->Add((u"T:\\alice\\f" + text::FromUtf8(std::to_string(i)) + u".txt").c_str(), nullptr, nullptr);
  ASSERT_EQ(S_OK, m_sourceControl->QueueControl(3));
  EXPECT_TRUE(WaitForState(kSccStateIdle));
  // No queue message appears in the record, so the UI thread was not asked to drain.
  EXPECT_EQ((std::vector<UINT>{kSccMessageStatusRefreshed}), g_queueFrame.messages) << "no hand-over";
  EXPECT_EQ((std::vector<LPARAM>{60}), g_queueFrame.refreshedCounts);
  std::vector<std::u16string> texts = StatusTexts();
  ASSERT_FALSE(texts.empty());
  // The finishing text must come last; if it overtook a progress text, the user would be left
  // looking at the older one.
  EXPECT_EQ(u"Completed in finding files.", texts.back()) << "status texts reach the UI thread in order";
}

// Covers ProcessQueue in three states: idle it drains at once, during a refresh it waits for the
// end, and offline it fails.
TEST_F(RequestQueueTest, ProcessQueueDrainsAPairWithWhatWaitsAndAfterARefreshUnderWay) {
  ConnectClient(1);
  ShrPool* pool = m_host->Context()->pool;
  // Builds a request as a list of records and a table of the same paths, both from the host's
  // pool.
  auto makePair = [pool](std::initializer_list<const char16_t*> files) {
    SccStatusRequest pair{ShrListCreate(pool, 0), ShrTableCreate(121, nullptr, 0, 0, pool, 0)};
    for (const char16_t* file : files) {
      auto* record = static_cast<SccFileRecord*>(ShrHeapAlloc(pool, sizeof(SccFileRecord), 0));
      record->fullPath = ShrHeapStrDup(pool, file, 0);
      ShrListAppend(pair.records, record);
      ShrTableInsert(pair.keys, file);
    }
    return pair;
  };
  // Requests that wait for their thread go along with the pair.
  m_sourceControl->EnsureRequestQueue()->Add(u"T:\\alice\\waiting.txt", nullptr, nullptr);
  // One file waits in the queue and one comes with the pair, so a single report of 2 is expected.
  SccStatusRequest busy = makePair({u"T:\\alice\\x.txt"});
  EXPECT_EQ(S_OK, m_sourceControl->ProcessQueue(&busy));
  EXPECT_EQ(kSccStateIdle, m_sourceControl->State());
  EXPECT_EQ(0u, m_sourceControl->Queue()->Count());
  automation::PumpMessages();
  EXPECT_EQ((std::vector<LPARAM>{2}), g_queueFrame.refreshedCounts);
  // Drops the first report, so the check after the next step sees only the later one.
  g_queueFrame.refreshedCounts.clear();

  // A refresh under way (the first one after opening): the pair joins its queue and is drained once it ends.
  Pair()->connected = kSccStateRefreshing;
  // The refreshing state was only written into the record, so nothing ends it until
  // QueueControl(2) is called below.
  SccStatusRequest refreshing = makePair({u"T:\\alice\\y.txt", u"T:\\alice\\z.txt"});
  // E_PENDING stands for a call that has not come back yet.
  std::atomic<HRESULT> result{E_PENDING};
  // ProcessQueue blocks until the refresh has ended. On the test's own thread it would wait for a
  // call that comes after it.
  std::thread worker([&] { result = m_sourceControl->ProcessQueue(&refreshing); });
  // Waits until both files have joined the queue, for 5 seconds at most.
  for (DWORD start = GetTickCount(); m_sourceControl->Queue()->Count() < 2 && GetTickCount() - start < 5000;) Sleep(2);
  // Gives a drain that starts too early the time to show itself before the count is checked.
  Sleep(50);
  EXPECT_EQ(2u, m_sourceControl->Queue()->Count()) << "nothing is drained beside the refresh under way";
  EXPECT_EQ(E_PENDING, result.load());
  // Ends the refresh and returns the state to idle, which lets the worker go on to drain y.txt and
  // z.txt.
  m_sourceControl->QueueControl(2);
  // The worker uses the local request by reference, so it has to end before that goes out of
  // scope.
  worker.join();
  EXPECT_EQ(S_OK, result.load());
  EXPECT_EQ(0u, m_sourceControl->Queue()->Count());
  EXPECT_EQ(kSccStateIdle, m_sourceControl->State());
  automation::PumpMessages();
  EXPECT_EQ((std::vector<LPARAM>{2}), g_queueFrame.refreshedCounts);

  // Offline there is no refresh to join.
  Pair()->connected = kSccStateOffline;
  SccStatusRequest offline = makePair({u"T:\\alice\\w.txt"});
  EXPECT_EQ(E_FAIL, m_sourceControl->ProcessQueue(&offline));
  // Puts the idle state back, so TearDown closes the client from there and not from the state set
  // by hand.
  Pair()->connected = kSccStateIdle;
}

// Plays a message that arrives after its queue is gone: the spy holds the hand-over, the client
// disconnects, and only then is the message carried out.
TEST_F(RequestQueueTest, AQueueHandedOverBeforeADisconnectIsLetGoSafely) {
  ConnectClient(0);
  // Set after ConnectClient, which clears the whole record including this flag.
  g_queueFrame.holdQueuePosts = true;
  RequestQueue* queue = m_sourceControl->EnsureRequestQueue();
  queue->Add(u"T:\\alice\\a.txt", nullptr, nullptr);
  ASSERT_EQ(S_OK, m_sourceControl->QueueControl(3));
  // The queue thread posts the hand-over once its wait is over; pumping brings it to the spy.
  for (DWORD start = GetTickCount(); g_queueFrame.heldQueues.empty() && GetTickCount() - start < 10000;) {
    automation::PumpMessages();
    Sleep(2);
  }
  ASSERT_EQ(1u, g_queueFrame.heldQueues.size());
  ASSERT_EQ(S_OK, m_sourceControl->Disconnect());
  // Disconnect drops the queue, so the local queue pointer must not be used from here on.
  EXPECT_EQ(nullptr, m_sourceControl->Queue());
  // The late message finds its client alive and its queue gone: nothing is drained.
  EXPECT_EQ(S_OK, QX_LaunchProcessSccQueue(reinterpret_cast<void*>(g_queueFrame.heldQueues[0])));
  // A report from a wrongly started drain would only be posted, so it has to be dispatched before
  // the check.
  automation::PumpMessages();
  EXPECT_TRUE(g_queueFrame.refreshedCounts.empty());
}

// A drain held up in a provider call that does not return for long: Disconnect stops waiting within ten
// seconds, says so, and the client and its provider go once the call is back.
TEST_F(RequestQueueTest, DisconnectGivesUpOnAProviderCallThatDoesNotReturn) {
  ConnectClient(1);
  // One line for each of the first 40 calls of both status functions, 80 in all, so the delay
  // strikes whichever function and call number the drain reaches. At 14,000 ms it is longer than
  // the 10 seconds Disconnect may take.
  std::string inject;
  for (int call = 1; call <= 40; ++call)
    for (const char* function : {"SccQueryInfo", "SccQueryInfoEx"})
      inject += std::string(function) + " " + std::to_string(call) + " delay 14000\n";
  // Written after connecting, so the first refresh is not held up.
  MakeFile("server/inject", inject);
  m_sourceControl->EnsureRequestQueue()->Add(u"T:\\alice\\a.txt", nullptr, nullptr);
  ASSERT_EQ(S_OK, m_sourceControl->QueueControl(3));
  // The drain is in the provider once its line of the inject file was used.
  bool inCall = false;
  // Compares the file with what was written; any difference means that the provider has used a
  // line and is inside the delayed call.
  for (DWORD start = GetTickCount(); !inCall && GetTickCount() - start < 10000; Sleep(10)) {
    automation::PumpMessages();
    std::stringstream now;
    now << std::ifstream(HostPath() / "server" / "inject").rdbuf();
    inCall = now.str() != inject;
  }
  ASSERT_TRUE(inCall);
  // Puts a known entry into the cache while the drain is stuck, to look for it in the backup.
  m_sourceControl->SetRefreshStatus(u"T:\\alice\\w_main.srw", 3, u"1.4");
  // Removes a backup saved earlier, so the file read below must come from this Disconnect.
  std::filesystem::remove(HostPath() / "ws" / "app.qxc");

  const DWORD started = GetTickCount();
  EXPECT_EQ(S_OK, m_sourceControl->Disconnect());
  const DWORD took = GetTickCount() - started;
  // Ten seconds is less than the delay of 14, so staying within it means that Disconnect did not
  // wait for the call to return.
  EXPECT_LE(took, 10000u);
  EXPECT_EQ(kSccStateNotConnected, m_sourceControl->State());
  const std::vector<std::u16string> log = m_host->OutputLines(u"Default", u"Source Control");
  EXPECT_NE(log.end(), std::find(log.begin(), log.end(),
                                 u"Source control was closed without waiting further: the provider is still busy "
                                 u"with a call and is released when it returns."));
  // The backup holds two-byte characters, so the byte count is halved for the text. The search is
  // for one line, as other entries may stand beside it.
  const std::string saved = HostContents("ws/app.qxc");
  EXPECT_NE(std::u16string::npos, std::u16string(reinterpret_cast<const char16_t*>(saved.data()), saved.size() / 2)
                                      .find(u"T:\\alice\\w_main.srw,3,1.4\r\n"))
      << "the statuses known so far are saved on that path too";
  // The call comes back to a client that is still there; the test's release is then the last.
  for (DWORD start = GetTickCount(); m_sourceControl->IsQueueThreadRunning() && GetTickCount() - start < 20000;)
    automation::PumpMessages(), Sleep(10);
  // The 20 seconds of waiting cover what is left of the 14-second delay.
  EXPECT_FALSE(m_sourceControl->IsQueueThreadRunning());
}

// Asks the cache under a clock the test sets. GetCachedStatus ignores the age, QueryStatus takes a
// limit in minutes, and GetStatus goes by the refresh rate; offline, the last two answer whatever
// the age.
TEST_F(RequestQueueTest, CacheQuestionsAnswerByTheirTable) {
  ConnectClient(1);
  // The entries are stamped at 10:00 and asked about at 10:30, so they are exactly 30 minutes old:
  // a limit of 30 accepts them, and 29 does not.
  g_requestQueueNow = {126, 2, 1, 10, 0, 0};
  // The clock source is shared beyond this client, so the previous one is kept and set again at
  // the end.
  ShrClockSource previous = ShrSetClockSource([](ShrTime* out) { *out = g_requestQueueNow; });
  m_sourceControl->SetRefreshStatus(u"T:\\alice\\w_main.srw", 3, u"1.4");
  m_sourceControl->SetRefreshStatus(u"T:\\alice\\stale.srw", 1, nullptr);
  // A marked entry is refused even under a limit of 600 minutes, though its age of 30 would pass.
  m_sourceControl->MarkStatusStale(u"T:\\alice\\stale.srw");
  // Moves the clock only after the entries are stored, which is what gives them an age.
  g_requestQueueNow = {126, 2, 1, 10, 30, 0};
  struct Case {
    const char* name;
    LONG state;
    std::function<HRESULT(LONG*, LPWSTR)> ask;
    HRESULT result;
    LONG status;
    std::u16string version;
  };
  CQX_SourceControl* client = m_sourceControl;
  // A refused answer still clears both outputs, to 0 and an empty text. A missing name or out
  // pointer returns E_FAIL before anything is written.
  const Case kCases[] = {
      {"cached", kSccStateIdle, [&](LONG* s, LPWSTR v) { return client->GetCachedStatus(u"T:\\ALICE\\W_MAIN.SRW", s, v); },
       S_OK, 3, u"1.4"},
      {"not cached", kSccStateIdle, [&](LONG* s, LPWSTR v) { return client->GetCachedStatus(u"T:\\alice\\x", s, v); },
       kSccNotCached, 0, u""},
      {"fresh enough", kSccStateIdle, [&](LONG* s, LPWSTR v) { return client->QueryStatus(u"T:\\alice\\w_main.srw", s, v, 30); },
       S_OK, 3, u"1.4"},
      {"too old", kSccStateIdle, [&](LONG* s, LPWSTR v) { return client->QueryStatus(u"T:\\alice\\w_main.srw", s, v, 29); },
       kSccStatusTooOld, 0, u""},
      {"stale", kSccStateIdle, [&](LONG* s, LPWSTR v) { return client->QueryStatus(u"T:\\alice\\stale.srw", s, v, 600); },
       kSccStatusStale, 0, u""},
      {"by the refresh rate of five minutes", kSccStateIdle,
       [&](LONG* s, LPWSTR v) { return client->GetStatus(u"T:\\alice\\w_main.srw", s, v); }, kSccStatusTooOld, 0, u""},
      {"offline answers from the cache", kSccStateOffline,
       [&](LONG* s, LPWSTR v) { return client->GetStatus(u"T:\\alice\\stale.srw", s, v); }, S_OK, 1, u""},
      {"offline query too", kSccStateOffline,
       [&](LONG* s, LPWSTR v) { return client->QueryStatus(u"T:\\alice\\w_main.srw", s, v, 0); }, S_OK, 3, u"1.4"},
      {"no out pointer", kSccStateIdle, [&](LONG*, LPWSTR v) { return client->GetStatus(u"T:\\a", nullptr, v); },
       E_FAIL, -7, u"-"},
      {"no name", kSccStateIdle, [&](LONG* s, LPWSTR v) { return client->QueryStatus(nullptr, s, v, 5); }, E_FAIL, -7, u"-"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Pair()->connected = c.state;
    // The values -7 and "-" are not among the answers expected from the cache, so they show
    // whether a call wrote its outputs or left them alone.
    LONG status = -7;
    WCHAR version[MAX_PATH] = u"-";
    EXPECT_EQ(c.result, c.ask(&status, version));
    EXPECT_EQ(c.status, status);
    EXPECT_EQ(c.version, version);
  }
  // The last rows may leave another state behind; the checks below and TearDown start from idle.
  Pair()->connected = kSccStateIdle;
  // Marking does not create an entry: an unknown file is reported as not cached, and a null name
  // fails.
  EXPECT_EQ(kSccNotCached, m_sourceControl->MarkStatusStale(u"T:\\alice\\x"));
  EXPECT_EQ(E_FAIL, m_sourceControl->MarkStatusStale(nullptr));
  ShrSetClockSource(previous);
}

// Saves the cache beside the workspace, then restores it into new offline clients, from the good
// file, from two damaged ones and from none.
TEST_F(RequestQueueTest, TheBackupGoesBesideTheWorkspaceAndComesBackOffline) {
  ConnectClient(1);
  const std::u16string backup = Path(u"ws\\app.qxc");
  // An entry for the workspace library itself, which the backup must leave out: three are cached
  // and two are saved.
  m_sourceControl->SetRefreshStatus(m_workspace.c_str(), 1, u"3");
  m_sourceControl->SetRefreshStatus(u"T:\\alice\\w_main.srw", 3, u"1.4");
  m_sourceControl->SetRefreshStatus(u"T:\\alice\\notes.txt", 1, nullptr);
  // The pane keeps its earlier lines, so only those after this count are searched.
  size_t before = PaneLines().size();
  ASSERT_EQ(S_OK, m_sourceControl->UpdateOfflineStatusCache(0, 1));
  std::vector<std::u16string> lines = PaneLinesSince(before);
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), u"2 status entries saved in " + backup + u"."));
  std::string saved = HostContents("ws/app.qxc");
  // The file starts with a byte order mark and has one line per entry: path, status, version.
  // Without a version the second comma is missing too, as in the notes.txt line.
  EXPECT_EQ(u"\xFEFF" u"T:\\alice\\w_main.srw,3,1.4\r\nT:\\alice\\notes.txt,1\r\n",
            std::u16string(reinterpret_cast<const char16_t*>(saved.data()), saved.size() / 2))
      << "the workspace's own entry stays out";

  struct Case {
    const char* name;
    std::string bytes;  // written over the backup first; empty: leave it
    HRESULT result;
    std::u16string logged;
    LONG mainStatus;
  };
  // The good file has to come first, because the later rows overwrite it. The 8-bit text has 14
  // bytes, an even number, so its length alone would not give it away. The last one has 2 + 4 + 3
  // = 9 bytes, which leaves half a character; its length is given because the text contains zero
  // bytes.
  const Case kCases[] = {
      {"the saved file", "", S_OK, u"2 entries restored to SCC offline status cache.", 3},
      {"8-bit text is rejected whole", "w_main.srw,3\r\n", HRESULT_FROM_WIN32(ERROR_INVALID_DATA),
       u"Unable to initialize SCC status cache from backup " + backup + u".", 0},
      {"an odd byte count is rejected", std::string("\xFF\xFE" "a\0,\0" "1\0x", 9), HRESULT_FROM_WIN32(ERROR_INVALID_DATA),
       u"Unable to initialize SCC status cache from backup " + backup + u".", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The path is the one the client restores from, so the damaged bytes take the place of the
    // backup.
    if (!c.bytes.empty()) MakeFile("ws/app.qxc", c.bytes);
    InterfacePtr<IUnknown> workspace = qxlib::QueryServiceAs<IUnknown>(m_host->Services(), IID_IQX_IdeWorkspace);
    // A new client for each row starts without entries, so a status it returns can only come from
    // the restored file.
    auto* offline = new CQX_SourceControl(workspace.Get(), kProvider, u"alice", u"proj", Path(u"server").c_str(),
                                          Path(u"alice").c_str(), nullptr);
    QX_SccConnection* pair = nullptr;
    offline->GetConnection(&pair);
    // Set by hand without connecting. Offline, GetStatus answers from the cache without regard to
    // age.
    pair->connected = kSccStateOffline;
    size_t start = PaneLines().size();
    EXPECT_EQ(c.result, offline->RestoreStatusCache(backup.c_str(), 1));
    std::vector<std::u16string> logged = PaneLinesSince(start);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(u"Restoring SCC Offline Status Cache from last backup.", logged.front());
    EXPECT_EQ(c.logged, logged.back());
    LONG status = 0;
    WCHAR version[MAX_PATH];
    // Asks in other letters than those saved. A rejected file must give 0, which shows that no
    // part of it was taken over.
    offline->GetStatus(u"t:\\alice\\W_MAIN.srw", &status, version);
    EXPECT_EQ(c.mainStatus, status);
    if (!c.bytes.empty()) {
      // Set aside whole, so the next save does not write over it.
      EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(backup.c_str()));
      // Collects the files with the set-aside prefix; there must be exactly one, with the damaged
      // bytes unchanged.
      std::vector<std::filesystem::path> aside;
      for (const auto& entry : std::filesystem::directory_iterator(HostPath() / "ws"))
        if (entry.path().filename().string().rfind("app.qxc.corrupt-", 0) == 0) aside.push_back(entry.path());
      ASSERT_EQ(1u, aside.size());
      EXPECT_EQ(c.bytes, HostContents(std::filesystem::relative(aside.front(), HostPath())));
      // Removed so that the next damaged row again finds just its own.
      std::filesystem::remove(aside.front());
    }
    offline->Disconnect();
    offline->Release();
  }
  // Makes sure there is no backup at the path for the last check.
  DeleteFileW(backup.c_str());
  InterfacePtr<IUnknown> workspace = qxlib::QueryServiceAs<IUnknown>(m_host->Services(), IID_IQX_IdeWorkspace);
  auto* missing = new CQX_SourceControl(workspace.Get(), kProvider, u"alice", u"proj", Path(u"server").c_str(),
                                        Path(u"alice").c_str(), nullptr);
  // Any failure code will do here, and failures are the negative results.
  EXPECT_LT(missing->RestoreStatusCache(backup.c_str(), 1), 0) << "a missing backup";
  missing->Release();
}

}  // namespace
}  // namespace scctest
