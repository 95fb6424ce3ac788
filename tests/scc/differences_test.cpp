// differences_test.cpp - whether a file differs from its archive, on a real library and real files under the
// folder-server provider: the entry-to-file comparison, each difference strategy, the quick answer from the
// status cache, the question a refresh thread asks on the user-interface thread, and the provider's
// history, properties, status query and tool.
#include <automation.h>

#include <atomic>
#include <thread>

#include "client_fixture.h"
#include "entrydialogs/exportfile/export_file.h"
#include "scc/request_queue.h"
#include "testkit/automation_guard.h"

namespace scctest {
namespace {

// The same name serves as the library entry here and as the file w_main.srw in alice's folder,
// which is what pairs the two sides of a comparison.
constexpr char16_t kEntry[] = u"w_main.srw";
// These five constants are bits of one strategy argument and are combined with OR, so
// kVersionNumber | kCallerKnows is 0x22. With kCallerKnows the caller supplies the status bit or
// the archive version itself, and the cases below expect no provider call at all.
constexpr LONG kOutOfDateFlag = 0x4;
constexpr LONG kVersionNumber = 0x2;
constexpr LONG kTempVsLocal = 0x8;
constexpr LONG kSccDiffStrategy = 0x10;
constexpr LONG kCallerKnows = 0x20;

// Builds the bytes of a UTF-16 little-endian file: a two-byte order mark, then each character with
// its low byte first. A text of n characters gives 2 + 2n bytes, and 'w' (0x0077) becomes 77 00.
// Appending single chars keeps the zero high bytes, which a C string append would stop at.
std::string Utf16Bytes(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// Each test starts with a library holding one entry and with no exported file. A test connects
// alice first, then usually calls AddExportedEntry so that entry, local file and archive agree,
// and changes one of the three to see which strategy notices.
class DifferencesTest : public ClientFixture {
 protected:
  // The base class runs first because the paths used here lie in the folder tree it provides. A
  // fatal failure in SetUp keeps the test body from running, so the tests can rely on the library
  // being there.
  void SetUp() override {
    ClientFixture::SetUp();
    // bob without a password, so that his connection asks nothing.
    MakeFile("server/users", "alice\nbob\n");
    // MakeFile is not used for bob's folder because it has to exist while still empty: it is the
    // local project path of his connection, and his files arrive there through SccGet.
    std::filesystem::create_directories(HostPath() / "bob");
    m_library = Path(u"ws\\app.qxl");
    ASSERT_EQ(0, ShrLibraryCreate(nullptr, m_library.c_str(), u""));
    WriteEntry(u"forward\r\nglobal type w_main from window\r\nend type\r\nend forward\r\n");
    m_local = Path(u"alice\\w_main.srw");
  }

  // Stores the source as the whole text of kEntry. Calling it again replaces the text in the
  // library only; the exported file and the archive keep the old one, and several tests use
  // exactly that to create a difference.
  void WriteEntry(const std::u16string& source) {
    HLIBRARY library = ShrLibraryOpen(nullptr, m_library.c_str(), 2, 0);
    ASSERT_NE(nullptr, library);
    // The terminator becomes part of the string so that size() counts it. The write takes a length
    // in bytes, hence the doubling: a source of 10 characters is stored as 22 bytes.
    std::u16string stored = source + u'\0';
    ASSERT_EQ(0, ShrEntryOpen(library, kEntry, SHR_ENTRY_WRITE, u"main window"));
    ASSERT_GE(ShrEntryWrite(library, stored.data(), static_cast<DWORD>(stored.size() * 2)), 0);
    ASSERT_EQ(0, ShrEntryClose(library));
    ShrLibraryClose(library);
  }
  // The entry's text as the comparison reads it: its whole export text.
  std::u16string EntryText() {
    HLIBRARY library = ShrLibraryOpen(m_pool, m_library.c_str(), 1, 0);
    LPWSTR text = nullptr;
    int bytes = 0;
    EXPECT_EQ(2, PL_UtilReadEntrySource(m_pool, library, kEntry, &text, &bytes, nullptr));
    ShrLibraryClose(library);
    // The length comes back in bytes, so half of it is the number of characters. The text has to
    // be copied before the next line releases the buffer, which belongs to m_pool; a failed read
    // leaves the pointer null and yields an empty string.
    std::u16string copy = text ? std::u16string(text, static_cast<size_t>(bytes / 2)) : std::u16string();
    ShrHeapFree(m_pool, text);
    return copy;
  }
  // alice's export of the entry, put under control: the archive holds what the client exports.
  void AddExportedEntry() {
    std::u16string text = EntryText();
    // The created result also proves that no export was there before, so this helper fits once per
    // test and only before anything else writes m_local.
    ASSERT_EQ(kSccWriteCreated, m_scc->WriteLocalFile(m_local.c_str(), text.c_str(), static_cast<LONG>(text.size() * 2), 0));
    LPCWSTR names[] = {m_local.c_str()};
    ASSERT_EQ(S_OK, m_scc->Add(1, names, u"first", nullptr, nullptr));
    // The read-only attribute is what makes a later export of the entry ask for permission in
    // interactive mode. Without it the tests that wait for the message box would never see one.
    SetFileAttributesW(m_local.c_str(), FILE_ATTRIBUTE_READONLY);
  }
  // bob's copy of the project with one change checked in.
  void BobChecksIn(const std::string& name, const std::string& text) {
    // bob gets a connection of his own beside alice's, sharing only the host's context and the
    // pool. His steps go straight to the provider's functions through his binding, so alice's
    // client and its status cache learn nothing of the change until they ask.
    SMS_Connection bob{};
    bob.ideContext = m_host->Context();
    bob.pool = m_pool;
    ASSERT_EQ(0, SMS_Connect(&bob, kProvider, u"bob", u"proj", Path(u"server").c_str(), Path(u"bob").c_str(), 1, 1));
    // The provider's functions take narrow strings, unlike the client's methods. The converted
    // path must stay alive for all three calls, since names only points into it.
    std::string path = text::ToAnsi(Path(u"bob\\" + text::FromUtf8(name)));
    LPCSTR names[] = {path.c_str()};
    LPVOID context = bob.binding->providerContext;
    // The order matters: the get brings the archive's file into bob's empty folder, the checkout
    // entitles him to change it, and only then is the new text written and checked in.
    ASSERT_EQ(SCC_OK, qxlib::SmsProviderFunction<decltype(&SccGet)>(bob.binding, kSccGet)(context, nullptr, 1, names, 0, nullptr));
    ASSERT_EQ(SCC_OK, qxlib::SmsProviderFunction<decltype(&SccCheckout)>(bob.binding, kSccCheckout)(
                          context, nullptr, 1, names, nullptr, 0, nullptr));
    // Lifts a read-only attribute that the get may have left, because overwriting the file would
    // fail on it.
    SetFileAttributesW(Path(u"bob\\" + text::FromUtf8(name)).c_str(), FILE_ATTRIBUTE_NORMAL);
    MakeFile("bob/" + name, text);
    ASSERT_EQ(SCC_OK, qxlib::SmsProviderFunction<decltype(&SccCheckin)>(bob.binding, kSccCheckin)(
                          context, nullptr, 1, names, "bob's change", 0, nullptr));
    SMS_Disconnect(&bob);
  }
  // The provider's status word of a file, as the client's plain query gives it.
  LONG ProviderStatus(const std::u16string& path) {
    LPCWSTR names[] = {path.c_str()};
    LONG status = 0;
    EXPECT_EQ(S_OK, m_scc->QueryInfo(1, names, &status));
    return status;
  }
  // Turns unattended mode off, so that the client may ask before it replaces a read-only export.
  // Tests call it after ConnectAlice, since it works on the connected client's properties.
  void Interactive() { m_scc->PropertiesObject()->SetUnattended(0, 0); }

  std::u16string m_library;
  // Only the path is set in SetUp. The file itself appears when a test exports the entry or writes
  // it with MakeFile.
  std::u16string m_local;
};

// The size check comes first and tolerates 20 characters; only texts within it are compared with
// white space left out. The cases sit on both sides of that limit and cover the encodings, because
// the character count has to be worked out differently for each.
TEST_F(DifferencesTest, TheEntryAndTheFileAreComparedBySizeThenByTextWithoutWhiteSpace) {
  ConnectAlice();
  const std::u16string entry = EntryText();
  std::u16string spaced = entry;
  // The replacement contains no CR LF pair, so the search runs out and the loop ends. Every line
  // break grows from two characters to three, which keeps the text inside the 20-character
  // allowance while changing all its white space.
  for (size_t at; (at = spaced.find(u"\r\n")) != std::u16string::npos;) spaced.replace(at, 2, u"\n\t ");
  std::u16string cased = entry;
  // One letter changes and the length does not, so the size check cannot tell the texts apart and
  // only a case-sensitive comparison can.
  cased[cased.find(u"w_main")] = u'W';
  struct Case {
    const char* name;
    std::string bytes;  // the local file; "-" for none
    HRESULT result;
    // The expected words show which step decided. A match removes 0x20 and keeps the rest, 0x1021
    // to 0x1001; a text difference leaves 0x1021; a size difference or a missing side replaces the
    // whole word with 0x20.
    LONG status;        // from 0x1021
  };
  const Case cases[] = {
      {"same text", text::ToAnsi(entry), S_OK, 0x1001},
      {"white space only", text::ToAnsi(spaced), S_OK, 0x1001},
      {"letter case", text::ToAnsi(cased), S_OK, 0x1021},
      {"20 characters longer in white space", text::ToAnsi(entry + std::u16string(20, u' ')), S_OK, 0x1001},
      {"21 characters longer", text::ToAnsi(entry + std::u16string(21, u' ')), S_OK, 0x20},
      {"UTF-16: half the bytes are characters", Utf16Bytes(entry), S_OK, 0x1001},
      {"UTF-16 differing", Utf16Bytes(cased), S_OK, 0x1021},
      {"UTF-8: no size check", "\xEF\xBB\xBF" + text::ToUtf8(entry + std::u16string(40, u' ')), S_OK, 0x1001},
      {"no local file", "-", 1, 0x20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without a file, so that the "-" case really finds none and no case reads
    // the bytes of the one before.
    std::filesystem::remove(HostPath() / "alice" / "w_main.srw");
    if (c.bytes != "-") MakeFile("alice/w_main.srw", c.bytes);
    LONG status = 0x1021;
    EXPECT_EQ(c.result, m_scc->CompareEntryWithFile(m_library.c_str(), kEntry, m_local.c_str(), &status));
    EXPECT_EQ(c.status, status);
  }
  // The last case left no local file, so one is written again. Now the entry is the missing side,
  // and the answer must be the same 1 and 0x20 as for a missing file.
  MakeFile("alice/w_main.srw", text::ToAnsi(entry));
  LONG status = 0x1021;
  EXPECT_EQ(1, m_scc->CompareEntryWithFile(m_library.c_str(), u"w_gone.srw", m_local.c_str(), &status))
      << "the file without an entry";
  EXPECT_EQ(0x20, status);
  status = 0x1021;
  EXPECT_EQ(E_FAIL, m_scc->CompareEntryWithFile(m_library.c_str(), u"w_gone.srw", Path(u"alice\\w_gone.srw").c_str(),
                                                &status));
  EXPECT_EQ(0x1021, status) << "neither there: nothing changes";
}

// The table runs each strategy alone and in combination, checking the verdict, the caller's
// remaining bits and the exact provider calls spent on it. The steps after the table depend on its
// files and cached versions, so new cases belong in the table or at the end.
TEST_F(DifferencesTest, EachStrategyDecidesOnRealFilesAndLibraries) {
  ConnectAlice();
  std::vector<std::u16string> files = AliceFiles({"shared.srw", "same.srw", "cased.srw"}, true);
  AddExportedEntry();
  const std::u16string& shared = files[0];
  BobChecksIn("shared.srw", "bob's text\r\n");
  const LONG outOfDate = ProviderStatus(shared);
  ASSERT_NE(0, outOfDate & kSccOutOfDate) << "bob checked in";
  const LONG current = ProviderStatus(files[1]);
  ASSERT_EQ(0, current & kSccOutOfDate);
  // The cache is the client's side of the version comparison. shared.srw is recorded as 1.1
  // although bob's check-in has made a newer one, and cased.srw gets "v1.1" so that the caller's
  // "V1.1" differs in letter case only.
  m_scc->SetRefreshStatus(shared.c_str(), outOfDate, u"1.1");
  m_scc->SetRefreshStatus(files[1].c_str(), current, u"1.1");
  m_scc->SetRefreshStatus(files[2].c_str(), current, u"v1.1");

  struct Case {
    const char* name;
    LONG strategy;
    std::u16string file;
    bool withEntry;
    LONG status;                  // handed in
    const char16_t* archive;      // with 0x20
    HRESULT result;
    bool differs;
    std::vector<std::string> calls;  // the provider calls it made
  };
  // Several rows hand in a status that contradicts the verdict, so that a result merely passed
  // through would be caught. The version row for bob's file goes in as 0x1 and must come out
  // different; the next goes in as 0x21 and must lose 0x20.
  const Case cases[] = {
      {"out-of-date flag from the caller", kOutOfDateFlag | kCallerKnows, shared, false, outOfDate, nullptr, S_OK, true, {}},
      {"versions: bob's is newer", kVersionNumber, shared, false, 0x1, nullptr, S_OK, true, {"SccQueryInfoEx"}},
      {"versions: the same", kVersionNumber, files[1], false, 0x21, nullptr, S_OK, false, {"SccQueryInfoEx"}},
      {"versions from the caller, case apart", kVersionNumber | kCallerKnows, files[2], false, 0x21, u"V1.1", S_OK, false, {}},
      {"versions from the caller, different", kVersionNumber | kCallerKnows, files[1], false, 0x1, u"1.2", S_OK, true, {}},
      {"provider's diff: the same", kSccDiffStrategy, files[1], false, 0x21, nullptr, S_OK, false, {"SccDiff"}},
      {"entry against file", kTempVsLocal, m_local, true, 0x21, nullptr, S_OK, false, {}},
      {"no entry: the flag said enough", kTempVsLocal | kOutOfDateFlag | kCallerKnows, files[1], false, 0x1, nullptr,
       S_OK, false, {}},
      {"source exported, then the provider's diff", kSccDiffStrategy, m_local, true, 0x21, nullptr, S_OK, false,
       {"SccDiff"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reading the journal also empties it, so the calls read after the comparison belong to this
    // case alone.
    Calls();
    // The undecided bit is set on the way in, which lets the check below prove that a reached
    // verdict clears it.
    LONG status = c.status | kSccDiffNotDone;
    EXPECT_EQ(c.result, m_scc->DiffEntries(c.file.c_str(), c.withEntry ? m_library.c_str() : nullptr,
                                           c.withEntry ? kEntry : nullptr, c.strategy, &status, c.archive));
    EXPECT_EQ(c.differs, (status & kSccOutOfDate) != 0);
    EXPECT_EQ(0, status & kSccDiffNotDone);
    EXPECT_EQ(c.status & kSccControlled, status & kSccControlled) << "the caller's bits stay";
    std::vector<std::string> functions;
    for (const JournalCall& call : Calls()) functions.push_back(call.function);
    EXPECT_EQ(c.calls, functions);
  }

  // The out-of-date bit asked of the provider: it decides for bob's file only, and the word gets the verdict.
  LONG asked = 0x1 | kSccDiffNotDone;
  // Without kCallerKnows the flag is fetched from the provider, not taken from the word handed in:
  // asked carries no 0x20 beforehand and has it afterwards.
  EXPECT_EQ(S_OK, m_scc->DiffEntries(shared.c_str(), nullptr, nullptr, kOutOfDateFlag, &asked, nullptr));
  EXPECT_EQ(0x21, asked);
  asked = 0x1;
  EXPECT_EQ(E_FAIL, m_scc->DiffEntries(files[1].c_str(), nullptr, nullptr, kOutOfDateFlag, &asked, nullptr));
  EXPECT_EQ(0x4001, asked) << "not out of date: nothing else was to decide";

  // alice changes the entry in the painter: the export written before and the archive hold the old text.
  WriteEntry(u"forward\r\nglobal type w_main from window\r\ninteger ii_count\r\nend type\r\nend forward\r\n");
  LONG status = 0x4001;
  // This comparison has to come before the next one. It sets the new entry against the old export,
  // while kSccDiffStrategy writes the entry's new text over that export, after which entry and
  // file would match.
  EXPECT_EQ(S_OK, m_scc->DiffEntries(m_local.c_str(), m_library.c_str(), kEntry, kTempVsLocal, &status, nullptr));
  EXPECT_EQ(0x21, status);
  status = 0x4001;
  // The export is refreshed first and the provider then compares it with the archive. A difference
  // is found only because the new source reached the file; the old export would have equalled the
  // archive.
  EXPECT_EQ(S_OK, m_scc->DiffEntries(m_local.c_str(), m_library.c_str(), kEntry, kSccDiffStrategy, &status, nullptr));
  EXPECT_EQ(0x21, status);
}

// A queued request keeps the library and the entry it was queued with: the drain compares that entry with
// the export, which the archive alone would find unchanged.
TEST_F(DifferencesTest, AQueuedEntryIsComparedWithTheEntryItWasQueuedWith) {
  ConnectAlice();
  AddExportedEntry();
  // The change comes after the export, so file and archive still agree with each other and only
  // the library differs. A drain that forgot the queued entry would store 0x1 instead of 0x21.
  WriteEntry(u"forward\r\nglobal type w_main from window\r\ninteger ii_count\r\nend type\r\nend forward\r\n");
  const std::u16string plain = Path(u"alice\\notes.txt");
  MakeFile("alice/notes.txt", "notes\n");
  LPCWSTR names[] = {plain.c_str()};
  ASSERT_EQ(S_OK, m_scc->Add(1, names, u"first", nullptr, nullptr));
  RequestQueue* queue = m_scc->EnsureRequestQueue();
  ASSERT_NE(nullptr, queue);
  ASSERT_EQ(0, queue->Add(m_local.c_str(), m_library.c_str(), kEntry));
  // With neither library nor entry the request is for a plain file, and the same drain must treat
  // it by the other route.
  ASSERT_EQ(0, queue->Add(plain.c_str(), nullptr, nullptr));
  ASSERT_EQ(S_OK, m_scc->DrainQueue());
  LONG status = 0;
  WCHAR version[MAX_PATH] = {};
  ASSERT_EQ(S_OK, m_scc->GetCachedStatus(m_local.c_str(), &status, version));
  EXPECT_EQ(0x21, status) << "the entry differs from its export";
  ASSERT_EQ(S_OK, m_scc->GetCachedStatus(plain.c_str(), &status, version));
  EXPECT_EQ(0x1, status) << "a plain file is compared with its archive";
}

TEST_F(DifferencesTest, AnEntryThatCannotBeReadIsLoggedAndStaysUndecided) {
  ConnectAlice();
  AddExportedEntry();
  LONG status = 0x1;
  // The entry's name is wrong while the library and the local file are fine, so the failure comes
  // from reading the source. The word goes from 0x1 to 0x4001: marked undecided, with no
  // difference claimed.
  EXPECT_EQ(E_FAIL, m_scc->DiffEntries(m_local.c_str(), m_library.c_str(), u"w_gone.srw", kSccDiffStrategy, &status,
                                       nullptr));
  EXPECT_EQ(0x4001, status);
  EXPECT_TRUE(LogHas(u"Srcctl::Diff() SccDiff error.  Unable to read QXL source for  " + m_library + u"(w_gone.srw)"));
}

TEST_F(DifferencesTest, AReadOnlyExportIsReplacedOnlyWhenTheUserAgrees) {
  ConnectAlice();
  AddExportedEntry();
  Interactive();
  // The refusal must come first. It leaves the read-only export in place, so the second round
  // meets the same question; after an agreement the file has been replaced.
  for (int answer : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(answer == IDOK ? "agreed" : "refused");
    testkit::AutomationGuard guard;
    int asked = 0;
    // The handler recognises the box by part of its text and presses the button whose control id
    // is the answer, IDCANCEL or IDOK.
    guard.On(automation::ModalKind::MessageBox, u"already exists in the local project path", [&](const automation::Modal& box) {
      ++asked;
      automation::Click(GetDlgItem(box.window, answer));
    });
    // Discards the calls made while the export was added, since the refused round requires an
    // empty journal.
    Calls();
    LONG status = 0x1;
    HRESULT result = m_scc->DiffEntries(m_local.c_str(), m_library.c_str(), kEntry, kSccDiffStrategy, &status, nullptr);
    EXPECT_EQ(1, asked);
    std::vector<JournalCall> calls = Calls();
    if (answer == IDCANCEL) {
      // The file left as it was is not the entry's text: nothing is compared.
      EXPECT_EQ(E_FAIL, result);
      EXPECT_EQ(0x4001, status);
      EXPECT_TRUE(calls.empty());
    } else {
      EXPECT_EQ(S_OK, result);
      // The export written after the agreement has the same text as the archive, so the provider
      // reports no difference and the word stays 0x1.
      EXPECT_EQ(0x1, status);
      ASSERT_EQ(1u, calls.size());
      EXPECT_EQ("SccDiff", calls[0].function);
    }
  }
}

TEST_F(DifferencesTest, TheQueueThreadsQuestionIsAskedOnTheUserInterfaceThread) {
  ConnectAlice();
  AddExportedEntry();
  Interactive();
  const DWORD uiThread = GetCurrentThreadId();
  testkit::AutomationGuard guard;
  DWORD askedOn = 0;
  guard.On(automation::ModalKind::MessageBox, u"already exists in the local project path", [&](const automation::Modal& box) {
    askedOn = GetCurrentThreadId();
    automation::Click(GetDlgItem(box.window, IDOK));
  });
  // The flag ends the message loop below and is therefore atomic. result and status are plain
  // variables, read only after the join.
  std::atomic<bool> done{false};
  LONG status = 0x1;
  HRESULT result = E_NOTIMPL;
  std::thread drain([&] {
    result = m_scc->DiffEntries(m_local.c_str(), m_library.c_str(), kEntry, kSccDiffStrategy, &status, nullptr);
    done = true;
  });
  const DWORD started = GetTickCount();
  // The worker waits for an answer that only this thread can give, so this thread has to keep
  // handling messages; joining at once would leave both waiting. The unsigned subtraction keeps
  // the 20-second limit right even when the tick count wraps.
  while (!done && GetTickCount() - started < 20000) {
    automation::PumpMessages();
    // Sleeps until a message arrives but for no more than 10 ms, so that the end of the worker,
    // which sends no message of its own, is noticed soon.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  drain.join();
  EXPECT_EQ(uiThread, askedOn);
  EXPECT_EQ(S_OK, result);
  EXPECT_EQ(0x1, status);
}

TEST_F(DifferencesTest, APendingQuestionIsAnsweredCancelWithoutBeingShown) {
  ConnectAlice();
  AddExportedEntry();
  Interactive();
  // Empties the message queue beforehand. A leftover message would otherwise end the wait below
  // before the question has arrived.
  automation::PumpMessages();
  testkit::AutomationGuard guard;  // a box shown now would fail the test
  LONG status = 0x1;
  HRESULT result = E_NOTIMPL;
  std::thread drain(
      [&] { result = m_scc->DiffEntries(m_local.c_str(), m_library.c_str(), kEntry, kSccDiffStrategy, &status, nullptr); });
  // The user-interface thread does not handle its messages until the question is withdrawn: it only sees
  // the question arrive.
  MSG message;
  // PM_NOREMOVE leaves the question's message in the queue, so it is still unhandled when the
  // question is withdrawn.
  const DWORD started = GetTickCount();
  while (!PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) && GetTickCount() - started < 20000) Sleep(5);
  m_scc->CancelPendingQuestion();
  drain.join();
  // Only now is the leftover message handled. The question is already answered, so handling it
  // must not open a box, and the guard is still in place to catch one.
  automation::PumpMessages();
  // A withdrawn question ends like a refused one: nothing is compared, and the word is marked
  // undecided.
  EXPECT_EQ(E_FAIL, result);
  EXPECT_EQ(0x4001, status);
}

// A cached word without 0x4000 is answered directly, 1 for different and 0 for the same, with no
// provider call. With that bit the provider is asked once and its verdict is stored: 0x4021
// becomes 0x01 on a match, losing the old 0x20 as well.
TEST_F(DifferencesTest, AQuickDiffAnswersFromTheCacheAndAMatchClearsTheOldDifference) {
  ConnectAlice();
  std::vector<std::u16string> files = AliceFiles({"quick.srw"}, true);
  struct Case {
    const char* name;
    LONG cached;
    bool changeLocal;
    HRESULT result;
    LONG stored;
    size_t providerCalls;
  };
  // The row that changes the local file has to stay last, because nothing restores the file and
  // the rows above it need it equal to the archive.
  const Case cases[] = {
      {"differs in the cache", 0x21, false, 1, 0x21, 0},
      {"matches in the cache", 0x01, false, 0, 0x01, 0},
      {"undecided, matches", 0x4021, false, 0, 0x01, 1},
      {"undecided, differs", 0x4001, true, 1, 0x21, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.changeLocal) {
      SetFileAttributesW(files[0].c_str(), FILE_ATTRIBUTE_NORMAL);
      MakeFile("alice/quick.srw", "alice's change\r\n");
    }
    // Every case sets the cached word anew, since the comparison before may have stored its own
    // verdict there.
    m_scc->SetRefreshStatus(files[0].c_str(), c.cached, nullptr);
    Calls();
    EXPECT_EQ(c.result, m_scc->Diff(files[0].c_str(), 0, 1));
    EXPECT_EQ(c.providerCalls, Calls().size());
    LONG stored = 0;
    EXPECT_EQ(S_OK, m_scc->GetCachedStatus(files[0].c_str(), &stored, nullptr));
    EXPECT_EQ(c.stored, stored);
  }
}

TEST_F(DifferencesTest, HistoryPropertiesQueryAndTheProvidersToolAnswerAsTheProviderDoes) {
  // The limit of 25 files per call makes the 30 files below go out as 25 and 5, so the status
  // query has two calls that can fail separately.
  ConnectAlice({}, {{u"sccmaxarraysize", u"25"}});
  m_scc->PropertiesObject()->SetTextOutLevel(1);
  std::vector<std::u16string> files = AliceFiles(Numbered("h", 30), true);
  // The pointers refer to the strings in files, which must therefore stay alive and unchanged
  // until the end of the test.
  std::vector<LPCWSTR> pointers = Pointers(files);

  struct HistoryCase {
    const char* name;
    long code;
    LONG count;
    HRESULT result;
    std::vector<std::u16string> pane;
    // Tells whether the first file's cached status is gone afterwards. A reload drops it for a
    // single file, while for two files the cache is expected to keep answering.
    bool stale;
  };
  const HistoryCase histories[] = {
      {"one file reloaded", SCC_I_RELOADFILE, 1, 4, {}, true},
      {"two files reloaded", SCC_I_RELOADFILE, 2, 4, {}, false},
      {"cancelled", SCC_I_OPERATIONCANCELED, 1, 1, {u"SccHistory() operation was canceled before completion."}, false},
      {"access failed", SCC_E_ACCESSFAILURE, 1, E_FAIL, {u"Access to SCC Provider failed during SccHistory(). Try again."},
       false},
  };
  for (const HistoryCase& c : histories) {
    SCOPED_TRACE(c.name);
    // Puts the statuses back in the cache for every case, because the reload of a single file has
    // just dropped one and the next case expects an answer.
    for (LONG i = 0; i < c.count; ++i) m_scc->SetRefreshStatus(files[i].c_str(), 0x1, nullptr);
    InjectNextCalls("SccHistory", {c.code});
    HRESULT result = S_OK;
    EXPECT_EQ(c.pane, PaneLinesOf([&] { result = m_scc->History(c.count, pointers.data(), nullptr); }));
    EXPECT_EQ(c.result, result);
    std::vector<JournalCall> calls = Calls();
    ASSERT_EQ(1u, calls.size()) << "one call for all files";
    EXPECT_EQ(c.count, calls[0].files);
    LONG status = 0;
    EXPECT_EQ(c.stale, m_scc->GetStatus(files[0].c_str(), &status, nullptr) != S_OK);
  }
  Calls();
  EXPECT_EQ(S_OK, m_scc->History(1, pointers.data(), nullptr)) << "the history's lines go to the pane";

  std::vector<LONG> statuses(30, 0);
  // A failure in either batch makes the whole query fail, yet both batches are always sent: with
  // the first one failing, the remaining 5 files are still asked about.
  for (std::vector<long> codes : {std::vector<long>{0, 0}, {SCC_E_ACCESSFAILURE, 0}, {0, SCC_E_ACCESSFAILURE}}) {
    SCOPED_TRACE(std::to_string(codes[0]) + "," + std::to_string(codes[1]));
    InjectNextCalls("SccQueryInfo", codes);
    const bool fails = codes[0] != 0 || codes[1] != 0;
    EXPECT_EQ(fails ? E_FAIL : S_OK, m_scc->QueryInfo(30, pointers.data(), statuses.data()));
    std::vector<JournalCall> calls = Calls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(25, calls[0].files);
    EXPECT_EQ(5, calls[1].files);
  }
  // Checked after the failing rounds as well, so a failed batch must not have wiped the words that
  // the successful round filled in.
  EXPECT_TRUE(std::all_of(statuses.begin(), statuses.end(), [](LONG s) { return (s & kSccControlled) != 0; }));

  EXPECT_EQ(S_OK, m_scc->Properties(files[0].c_str()));
  EXPECT_EQ(1u, Calls().size());
  EXPECT_EQ(S_OK, m_scc->RunScc());
  std::vector<JournalCall> calls = Calls();
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ("SccRunScc", calls[0].function);
  InjectNextCalls("SccRunScc", {SCC_E_ACCESSFAILURE});
  // An access failure of the tool is reported by the result alone, unlike the same code from the
  // history, which also writes a line to the pane.
  std::vector<std::u16string> pane = PaneLinesOf([&] { EXPECT_EQ(E_FAIL, m_scc->RunScc()); });
  EXPECT_TRUE(pane.empty()) << "no message";
}

TEST_F(DifferencesTest, PropertiesNeedTheProvidersPropertiesCapability) {
  // SCC_CAP_PROPERTIES is the bit left out here. The long list keeps other capabilities present,
  // so that the refusal can be put down to that one.
  const unsigned withoutProperties = SCC_CAP_REMOVE | SCC_CAP_DIFF | SCC_CAP_HISTORY | SCC_CAP_RUNSCC |
                                     SCC_CAP_GETCOMMANDOPTIONS | SCC_CAP_QUERYINFO | SCC_CAP_GETPROJPATH |
                                     SCC_CAP_ADDFROMSCC | SCC_CAP_COMMENTCHECKOUT | SCC_CAP_COMMENTCHECKIN |
                                     SCC_CAP_COMMENTADD | SCC_CAP_COMMENTREMOVE | SCC_CAP_TEXTOUT | SCC_CAP_POPULATELIST;
  ConnectAlice({{u"Capabilities", withoutProperties}});
  std::vector<std::u16string> files = AliceFiles({"p.srw"}, true);
  // Clears the calls made while adding the file; the empty journal below then shows that the
  // client refused by itself, without asking the provider.
  Calls();
  EXPECT_EQ(E_FAIL, m_scc->Properties(files[0].c_str()));
  EXPECT_TRUE(Calls().empty());
}

}  // namespace
}  // namespace scctest
