// The status cache's nodes, their ages by a test clock, and the backup file: its lines, its parsing and
// its replacement that a killed writer cannot leave half done.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <tuple>
#include <vector>

#include "framework/holders/interface_ptr.h"
#include "scc/source_control.h"
#include "scc/status_cache.h"
#include "testkit/testkit.h"

namespace {

// The time the cache sees. It stands still until a test assigns a new one, so ages come out exact
// however long the test runs.
ShrTime g_statusCacheNow{};

void StatusCacheTestClock(ShrTime* out) { *out = g_statusCacheNow; }

// Only day, hour and minute vary; the other parts are fixed, so differences between two such times
// come from these three.
ShrTime StatusCacheTime(int day, int hour, int minute) { return {126, 2, day, hour, minute, 0}; }

// The cache as the client makes it, with the clock of the test.
class StatusCacheTest : public testkit::DriveSandbox {
 protected:
  // The clock is replaced and set before the cache is made, so entries stored by a test carry the
  // test's time. The collection ignores letter case, which the lookups in another case rely on.
  void SetUp() override {
    DriveSandbox::SetUp();
    m_previousClock = ShrSetClockSource(StatusCacheTestClock);
    g_statusCacheNow = StatusCacheTime(1, 9, 0);
    m_cache = InterfacePtr<IKeyedCollectionObject>::Adopt(ShrKeyedCollectionCreate(101, kShrKeysIgnoreCase));
    ASSERT_TRUE(m_cache);
  }
  // Puts the earlier clock back; otherwise tests that run later in this process would go on
  // reading the frozen time.
  void TearDown() override {
    ShrSetClockSource(m_previousClock);
    DriveSandbox::TearDown();
  }

  // Status and version of a path; the answer's code goes to *result.
  std::pair<LONG, std::u16string> Cached(LPCWSTR path, HRESULT* result = nullptr) {
    // The outputs start with values no test stores, so a miss that leaves them untouched does not
    // pass for the expected 0 and empty version.
    LONG status = 12345;
    WCHAR version[MAX_PATH] = u"junk";
    HRESULT answer = qxlib::ReadCachedStatus(m_cache.Get(), path, &status, version);
    if (result) *result = answer;
    return {status, version};
  }

  // Gives the units in the machine's byte order without a terminator. On a little-endian machine
  // the mark U+FEFF becomes the bytes FF FE that open a backup.
  std::string Bytes(std::u16string_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
  }

  // A client that is offline, so that its cache alone answers.
  static CQX_SourceControl* NewOfflineClient() {
    auto* client = new CQX_SourceControl(nullptr, u"Test", u"alice", u"p", u"T:\\server", u"T:\\", nullptr);
    QX_SccConnection* pair = nullptr;
    client->GetConnection(&pair);
    // Sets the state directly on the client's own connection record instead of going through a
    // connection attempt. The caller must release the client.
    if (pair) pair->connected = kSccStateOffline;
    return client;
  }

  InterfacePtr<IKeyedCollectionObject> m_cache;
  ShrClockSource m_previousClock = nullptr;
};

TEST_F(StatusCacheTest, NodeKeepsStatusVersionStaleFlagAndStamp) {
  InterfacePtr<IQX_RefreshStatusCacheNode> node;
  ASSERT_EQ(S_OK, CreateStatusNode(3, u"1.4", node.Out()));
  // Status and stale flag start at the opposite of what is expected, so both must really be
  // written.
  LONG status = 0, stale = 1;
  WCHAR version[MAX_PATH];
  ASSERT_EQ(S_OK, node->GetNodeStatus(&status, version));
  EXPECT_EQ(3, status);
  EXPECT_EQ(std::u16string(u"1.4"), version);
  ASSERT_EQ(S_OK, node->IsStale(&stale));
  EXPECT_EQ(0, stale);

  node->MarkStale();
  // The clock moves on before the refused and the accepted change, so the stamp read further down
  // can only come from the accepted one.
  g_statusCacheNow = StatusCacheTime(1, 9, 30);
  EXPECT_EQ(E_FAIL, node->SetNodeStatus(-1)) << "a negative status changes nothing";
  node->IsStale(&stale);
  EXPECT_EQ(1, stale);
  ASSERT_EQ(S_OK, node->SetNodeStatus(0x801));
  node->IsStale(&stale);
  EXPECT_EQ(0, stale) << "a new status is trusted";
  node->GetNodeStatus(&status, version);
  EXPECT_EQ(0x801, status);
  EXPECT_EQ(std::u16string(u"1.4"), version) << "the version stays";
  InterfacePtr<IUnknown> held;
  InterfacePtr<IShrTimeStamp> stamp;
  // The stamp is handed out as a plain IUnknown, so its own interface has to be asked for before
  // the minute can be read.
  ASSERT_EQ(S_OK, node->GetTimeStamp(held.Out()));
  ASSERT_EQ(S_OK, held->QueryInterface(IID_IShrTimeStamp, reinterpret_cast<void**>(stamp.Out())));
  LONG minute = 0;
  stamp->GetMinute(&minute);
  EXPECT_EQ(30, minute) << "stamped when the status changed";

  // 400 characters do not fit: MAX_PATH - 1 = 259 are kept and the last place holds the
  // terminator.
  std::u16string longVersion(400, u'v');
  ASSERT_EQ(S_OK, node->SetNodeStatusAndVersion(1, longVersion.c_str()));
  node->GetNodeStatus(&status, version);
  EXPECT_EQ(std::u16string(MAX_PATH - 1, u'v'), version) << "cut to the buffer";
  // On a node a null version empties the stored one. StoreRefreshStatus differs: there a null
  // version can keep it, as the next test shows.
  ASSERT_EQ(S_OK, node->SetNodeStatusAndVersion(1, nullptr));
  node->GetNodeStatus(&status, version);
  EXPECT_EQ(std::u16string(), version);
  EXPECT_EQ(E_FAIL, node->GetNodeStatus(nullptr, version));
  EXPECT_EQ(E_FAIL, node->IsStale(nullptr));
  void* other = nullptr;
  EXPECT_EQ(E_NOINTERFACE, node->QueryInterface(IID_IStringObject, &other));
  EXPECT_EQ(nullptr, other);
}

TEST_F(StatusCacheTest, StoredStatusesAndVersionsFollowTheirRules) {
  // The rows build on each other, so their order matters. "new version again" is there because the
  // row before it has emptied the version, and the deleted row would otherwise have nothing to
  // clear.
  struct Case {
    const char* name;
    LONG status;
    LPCWSTR version;  // given to the store
    LONG expectStatus;
    std::u16string expectVersion;
  };
  // In order, on one cached file that starts with status 1 and version "1.1".
  const Case kCases[] = {
      {"status without version keeps it", 3, nullptr, 3, u"1.1"},
      {"version given replaces it", 1, u"1.2", 1, u"1.2"},
      {"not controlled clears it", 0, nullptr, 0, u""},
      {"new version again", 1, u"1.3", 1, u"1.3"},
      {"deleted clears it", kSccDeleted, nullptr, kSccDeleted, u""},
  };
  qxlib::StoreRefreshStatus(m_cache.Get(), u"T:\\Alice\\a.txt", 1, u"1.1");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    qxlib::StoreRefreshStatus(m_cache.Get(), u"T:\\Alice\\a.txt", c.status, c.version);
    HRESULT result = E_FAIL;
    // Stored with one spelling and asked for with another, which works only because the collection
    // ignores letter case.
    auto [status, version] = Cached(u"t:\\alice\\A.TXT", &result);
    EXPECT_EQ(S_OK, result) << "found in any letter case";
    EXPECT_EQ(c.expectStatus, status);
    EXPECT_EQ(c.expectVersion, version);
  }
  HRESULT result = S_OK;
  // A path that was not stored gives status 0 and an empty version, the same values as a file that
  // is not controlled; only the returned code tells the two apart.
  EXPECT_EQ((std::pair<LONG, std::u16string>{0, u""}), Cached(u"T:\\Alice\\b.txt", &result));
  EXPECT_EQ(kSccNotCached, result);
  // Marking an unknown path reports the miss.
  EXPECT_EQ(kSccNotCached, qxlib::MarkCachedStatusStale(m_cache.Get(), u"T:\\Alice\\b.txt"));
}

TEST_F(StatusCacheTest, AgeCountsTheDate) {
  struct Case {
    const char* name;
    ShrTime stamped, asked;
    LONG age;
  };
  // Ages are in minutes and include the day. From 10:50 to 10:20 the next day is 1440 - 30 = 1410;
  // comparing the clock times alone would give -30, and the last row would give 0.
  const Case kCases[] = {
      {"half an hour", StatusCacheTime(1, 10, 20), StatusCacheTime(1, 10, 50), 30},
      {"next day, earlier on the clock", StatusCacheTime(1, 10, 50), StatusCacheTime(2, 10, 20), 1410},
      {"over midnight", StatusCacheTime(1, 23, 58), StatusCacheTime(2, 0, 3), 5},
      {"same minute of the next day", StatusCacheTime(1, 8, 0), StatusCacheTime(2, 8, 0), 1440},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_cache->RemoveAll();
    // Set before storing, because the entry is stamped with the clock's time at that moment. The
    // time of asking is passed in separately.
    g_statusCacheNow = c.stamped;
    qxlib::StoreRefreshStatus(m_cache.Get(), u"T:\\f.srw", 5, u"2.0");
    LONG status = 0;
    WCHAR version[MAX_PATH];
    // The limit is inclusive: an entry exactly as old as the limit is still used, and with a limit
    // one minute lower it is too old.
    EXPECT_EQ(S_OK, qxlib::ReadFreshStatus(m_cache.Get(), u"T:\\f.srw", &status, version, c.age, c.asked));
    EXPECT_EQ(5, status);
    EXPECT_EQ(std::u16string(u"2.0"), version);
    EXPECT_EQ(kSccStatusTooOld, qxlib::ReadFreshStatus(m_cache.Get(), u"T:\\f.srw", &status, version, c.age - 1, c.asked));
    // A refused entry must not leak its old values, so status and version are both cleared.
    EXPECT_EQ(0, status);
    EXPECT_EQ(std::u16string(), version);
  }
  // The entry is the one left by the last row. Its age is 0 at the time asked and the limit is
  // huge, so only the stale mark can cause the refusal.
  ASSERT_EQ(S_OK, qxlib::MarkCachedStatusStale(m_cache.Get(), u"T:\\F.SRW"));
  LONG status = 0;
  EXPECT_EQ(kSccStatusStale, qxlib::ReadFreshStatus(m_cache.Get(), u"T:\\f.srw", &status, nullptr, 100000, g_statusCacheNow));
  EXPECT_EQ(kSccNotCached, qxlib::ReadFreshStatus(m_cache.Get(), u"T:\\g.srw", &status, nullptr, 100000, g_statusCacheNow));
}

TEST_F(StatusCacheTest, BackupRoundTripSkipsTheWorkspaceAndSourceVersionsOnline) {
  // The ten entries cover the writer's rules one by one, and five of them are expected in the
  // file, in the order they were stored.
  qxlib::StoreRefreshStatus(m_cache.Get(), u"T:\\ws\\app.qxw", 1, u"1.0");
  qxlib::StoreRefreshStatus(m_cache.Get(), u"T:\\Alice\\w_main.srw", 3, u"1.4");
  qxlib::StoreRefreshStatus(m_cache.Get(), u"T:\\Alice\\notes.txt", 0x1001, nullptr);
  qxlib::StoreRefreshStatus(m_cache.Get(), u"T:\\Alice\\app.qxl", 1, u"7");
  // A comma separates the fields of a line, so a name containing one could not be read back.
  qxlib::StoreRefreshStatus(m_cache.Get(), u"T:\\Alice\\odd,name.txt", 1, nullptr);
  qxlib::StoreRefreshStatus(m_cache.Get(), (u"T:\\" + std::u16string(300, u'x')).c_str(), 1, u"1.1");
  // This line just fits: 3 + 287 characters of name, 7 for ",1,1.12" and 2 for the line end make
  // 299. The next entry is one character longer, comes to 300 and is left out.
  qxlib::StoreRefreshStatus(m_cache.Get(), (u"T:\\" + std::u16string(287, u'y')).c_str(), 1, u"1.12");
  qxlib::StoreRefreshStatus(m_cache.Get(), (u"T:\\" + std::u16string(288, u'z')).c_str(), 1, u"1.12");
  // A line break inside the version would split the entry into two lines, so it is left out as a
  // whole.
  qxlib::StoreRefreshStatus(m_cache.Get(), u"T:\\Alice\\broken.txt", 1, u"1.1\r\n");
  qxlib::StoreRefreshStatus(m_cache.Get(), u"T:\\Alice\\minus.txt", 1, nullptr);
  InterfacePtr<IQX_RefreshStatusCacheNode> minus;
  // The smallest 32-bit value is written as a difference because 2147483648 does not fit an int
  // before the minus sign is applied. As text it is the longest status, eleven characters with its
  // sign.
  ASSERT_EQ(S_OK, CreateStatusNode(-2147483647 - 1, nullptr, minus.Out()));
  // Replaces the node stored under this name just above, which is how a negative status gets into
  // the cache; SetNodeStatus would refuse it.
  ASSERT_EQ(S_OK, qxlib::InsertStatusNode(m_cache.Get(), u"T:\\Alice\\minus.txt", minus.Get()));
  LONG lines = 0;
  ASSERT_EQ(0u, qxlib::WriteStatusBackup(m_cache.Get(), Path(u"app.qxc").c_str(), &lines));
  std::string file = HostContents("app.qxc");
  EXPECT_EQ(Bytes(std::u16string(u"\xFEFF"
                                 u"T:\\Alice\\w_main.srw,3,1.4\r\n"
                                 u"T:\\Alice\\notes.txt,4097\r\n"
                                 u"T:\\Alice\\app.qxl,1,7\r\n") +
                  u"T:\\" + std::u16string(287, u'y') + u",1,1.12\r\n" +
                  u"T:\\Alice\\minus.txt,-2147483648\r\n"),
            file)
      << "no .qxw entry, no name or version that cannot be read back, no line longer than its buffer";
  EXPECT_EQ(5, lines);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(Path(u"app.qxc.new").c_str())) << "nothing left beside";
  LONG none = 7;
  // The writer has to fail before it touches the existing file, and it sets the count to 0 even
  // then.
  EXPECT_NE(0u, qxlib::WriteStatusBackup(nullptr, Path(u"app.qxc").c_str(), &none));
  EXPECT_EQ(0, none);
  EXPECT_EQ(file, HostContents("app.qxc")) << "a cache that cannot be walked leaves the old backup";

  struct Case {
    const char* name;
    bool offline;
    std::u16string mainVersion;
  };
  for (const Case& c : {Case{"offline", true, u"1.4"}, Case{"online", false, u""}}) {
    SCOPED_TRACE(c.name);
    std::vector<qxlib::StatusBackupLine> parsed;
    ASSERT_TRUE(qxlib::ParseStatusBackup(file, c.offline, &parsed));
    auto restored = InterfacePtr<IKeyedCollectionObject>::Adopt(ShrKeyedCollectionCreate(101, kShrKeysIgnoreCase));
    // This entry is in the cache before the restore and has a version, while its line in the
    // backup has none. It shows that applying a line updates an entry without wiping what the line
    // does not tell.
    qxlib::StoreRefreshStatus(restored.Get(), u"T:\\Alice\\notes.txt", 1, u"0.9");
    LONG applied = 0;
    for (const auto& line : parsed) applied += qxlib::ApplyStatusBackupLine(restored.Get(), line, true) ? 1 : 0;
    // Five lines were written. The name of 287 letters is 290 characters with its drive, beyond
    // the 260 that are read, so four remain.
    EXPECT_EQ(4, applied) << "the long name is written, but names of 261 characters or more are not read";
    // Cached reads m_cache, so the restored cache takes its place for the checks and is swapped
    // out again at the end of the round.
    std::swap(m_cache, restored);
    // The .srw file's version comes back only offline, while app.qxl below keeps its "7" in both
    // rounds.
    EXPECT_EQ((std::pair<LONG, std::u16string>{3, c.mainVersion}), Cached(u"T:\\Alice\\w_main.srw"));
    EXPECT_EQ((std::pair<LONG, std::u16string>{0x1001, u"0.9"}), Cached(u"T:\\Alice\\notes.txt"))
        << "a cached file keeps its version when the line has none";
    EXPECT_EQ((std::pair<LONG, std::u16string>{1, u"7"}), Cached(u"T:\\Alice\\app.qxl"));
    EXPECT_EQ((std::pair<LONG, std::u16string>{0, u""}), Cached(u"T:\\Alice\\minus.txt")) << "a sign is not read";
    InterfacePtr<IQX_RefreshStatusCacheNode> node;
    ASSERT_EQ(S_OK, qxlib::LookupStatusNode(m_cache.Get(), u"T:\\Alice\\notes.txt", node.Out()));
    LONG stale = 0;
    node->IsStale(&stale);
    EXPECT_EQ(1, stale) << "restored statuses are asked again";
    std::swap(m_cache, restored);
  }
}

// A backup as the client wrote it before its lines were streamed in blocks: it restores the same, and saving
// the restored cache writes the same bytes.
TEST_F(StatusCacheTest, AnEarlierBackupRestoresAndSavesTheSameBytes) {
  // The length is passed explicitly because the bytes contain zeros; built from the pointer alone,
  // the string would end at the first of them.
  const std::string earlier(
    "\xFF\xFE\x54\x00\x3A\x00\x5C\x00\x41\x00\x6C\x00\x69\x00\x63\x00\x65\x00\x5C\x00\x57\x00\x5F\x00"
    "\x4D\x00\x61\x00\x69\x00\x6E\x00\x2E\x00\x73\x00\x72\x00\x77\x00\x2C\x00\x33\x00\x2C\x00\x31\x00"
    "\x2E\x00\x34\x00\x0D\x00\x0A\x00\x54\x00\x3A\x00\x5C\x00\x41\x00\x6C\x00\x69\x00\x63\x00\x65\x00"
    "\x5C\x00\x4E\x00\x6F\x00\x74\x00\x65\x00\x73\x00\x2E\x00\x54\x00\x58\x00\x54\x00\x2C\x00\x34\x00"
    "\x30\x00\x39\x00\x39\x00\x0D\x00\x0A\x00\x54\x00\x3A\x00\x5C\x00\x61\x00\x6C\x00\x69\x00\x63\x00"
    "\x65\x00\x5C\x00\xDC\x00\x62\x00\x65\x00\x72\x00\x2E\x00\x73\x00\x72\x00\x64\x00\x2C\x00\x32\x00"
    "\x31\x00\x34\x00\x37\x00\x34\x00\x38\x00\x33\x00\x36\x00\x34\x00\x37\x00\x2C\x00\x32\x00\x2E\x00"
    "\x31\x00\x30\x00\x0D\x00\x0A\x00\x54\x00\x3A\x00\x5C\x00\x61\x00\x6C\x00\x69\x00\x63\x00\x65\x00"
    "\x5C\x00\x61\x00\x70\x00\x70\x00\x2E\x00\x71\x00\x78\x00\x6C\x00\x2C\x00\x31\x00\x2C\x00\x37\x00"
    "\x0D\x00\x0A\x00",
      220);
  MakeFile("ws/app.qxc", earlier);
  CQX_SourceControl* client = NewOfflineClient();
  // The first way back: the client reads the file itself, and since it is offline the answers
  // below can only come from the restored cache.
  ASSERT_EQ(S_OK, client->RestoreStatusCache(Path(u"ws\\app.qxc").c_str(), 1));
  struct Case {
    LPCWSTR path;  // asked in another letter case than written
    LONG status;
    std::u16string version;
  };
  const Case kCases[] = {
      {u"t:\\alice\\w_main.SRW", 3, u"1.4"},
      {u"T:\\ALICE\\notes.txt", 4099, u""},
      {u"T:\\alice\\\u00DCber.srd", 2147483647, u"2.10"},
      {u"T:\\Alice\\App.qxl", 1, u"7"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.path));
    LONG status = 0;
    WCHAR version[MAX_PATH];
    ASSERT_EQ(S_OK, client->GetCachedStatus(c.path, &status, version));
    EXPECT_EQ(c.status, status);
    EXPECT_EQ(c.version, version);
  }
  client->Release();
  std::vector<qxlib::StatusBackupLine> parsed;
  ASSERT_TRUE(qxlib::ParseStatusBackup(earlier, true, &parsed));
  // The second way back, into the test's own cache, which can then be saved. Equal bytes at the
  // end mean that the order of the lines and the letter case of the names survive as well.
  for (const auto& line : parsed) ASSERT_TRUE(qxlib::ApplyStatusBackupLine(m_cache.Get(), line, true));
  LONG lines = 0;
  ASSERT_EQ(0u, qxlib::WriteStatusBackup(m_cache.Get(), Path(u"ws\\again.qxc").c_str(), &lines));
  EXPECT_EQ(4, lines);
  EXPECT_EQ(earlier, HostContents("ws/again.qxc"));
}

// Restoring reads the file in blocks: lines that cross a block's end, and a unit split between two pieces,
// are read as in one piece.
TEST_F(StatusCacheTest, BackupsReadInPiecesGiveTheSameLines) {
  // Forty generated lines vary everything that could meet the end of a piece: names of 1 to 23
  // characters, every third line without a version, every fourth ended by two line feeds. The
  // empty lines this makes yield no entry.
  std::u16string text(1, u'\xFEFF');
  for (int i = 0; i < 40; ++i)
    text += u"T:\\" + std::u16string(i * 7 % 23 + 1, u'a' + i % 26) + u",42" + (i % 3 ? u",1." + std::u16string(i % 5 + 1, u'9') : u"") +
            (i % 4 ? u"\r\n" : u"\n\n");
  // The last line has no line end, so it becomes complete only when the input does. With it there
  // are 40 + 1 = 41 entries.
  text += u"T:\\last,7";
  std::vector<qxlib::StatusBackupLine> whole;
  ASSERT_TRUE(qxlib::ParseStatusBackup(Bytes(text), true, &whole));
  ASSERT_EQ(41u, whole.size());
  // Turns the parsed lines into tuples, which can be compared as a whole, including whether a
  // version was given at all.
  auto fields = [](const std::vector<qxlib::StatusBackupLine>& lines) {
    std::vector<std::tuple<std::u16string, LONG, bool, std::u16string>> out;
    for (const auto& line : lines) out.emplace_back(line.name, line.status, line.hasVersion, line.version);
    return out;
  };
  const std::string bytes = Bytes(text);
  // Pieces of 1, 3, 7 and 1001 bytes cut through the middle of 16-bit units; those of 2 and 64 cut
  // only between them.
  for (size_t piece : {1u, 2u, 3u, 7u, 64u, 1001u}) {
    SCOPED_TRACE(piece);
    // A parser carries the unfinished rest of one piece over to the next, so each piece size
    // starts with a fresh one.
    qxlib::StatusBackupParser parser(true);
    std::vector<qxlib::StatusBackupLine> lines;
    auto keep = [&](const qxlib::StatusBackupLine& line) { lines.push_back(line); };
    for (size_t at = 0; at < bytes.size(); at += piece) parser.Feed(std::string_view(bytes).substr(at, piece), keep);
    // Without this call the last line, which has no line end, would be missing from the result.
    parser.Finish(keep);
    EXPECT_EQ(fields(whole), fields(lines));
  }

  // Through the client, over many of its blocks, with names of every length.
  for (int i = 0; i < 3000; ++i)
    qxlib::StoreRefreshStatus(m_cache.Get(), (u"T:\\f\\" + std::u16string(i % 97 + 1, u'n') + u"." + text::FromUtf8(std::to_string(i))).c_str(),
                              i, i % 2 ? u"1.1" : nullptr);
  LONG lines = 0;
  ASSERT_EQ(0u, qxlib::WriteStatusBackup(m_cache.Get(), Path(u"big.qxc").c_str(), &lines));
  ASSERT_EQ(3000, lines);
  CQX_SourceControl* client = NewOfflineClient();
  ASSERT_EQ(S_OK, client->RestoreStatusCache(Path(u"big.qxc").c_str(), 1));
  for (int i = 0; i < 3000; ++i) {
    // Must build the path by the same formula as the loop that stored it.
    std::u16string path = u"T:\\f\\" + std::u16string(i % 97 + 1, u'n') + u"." + text::FromUtf8(std::to_string(i));
    LONG status = -1;
    WCHAR version[MAX_PATH];
    ASSERT_EQ(S_OK, client->GetCachedStatus(path.c_str(), &status, version)) << i;
    ASSERT_EQ(i, status);
    ASSERT_EQ(std::u16string(i % 2 ? u"1.1" : u""), version);
  }
  client->Release();
}

TEST_F(StatusCacheTest, BackupLinesParseByTheirRules) {
  struct Case {
    const char* name;
    std::string bytes;
    bool accepted;
    std::vector<std::tuple<std::u16string, LONG, std::u16string>> lines;  // name, status, version
  };
  auto utf16 = [this](std::u16string_view text) { return Bytes(text); };
  // These two names lie on either side of the longest name that is read, 260 characters.
  const std::u16string name260(260, u'n');
  const std::u16string name261(261, u'n');
  // The status is read as an unsigned 32-bit number and kept as a signed one: 4294967295 becomes
  // -1, and 4294967296 no longer fits, which costs only its own line. Reading "-1" stops at the
  // sign and gives 0. The 8-bit text has six bytes, so it is not refused for an odd length but for
  // its content.
  const Case kCases[] = {
      {"digits only", utf16(u"\xFEFF" u"a,7"), true, {{u"a", 7, u""}}},
      {"a sign is not read", utf16(u"\xFEFF" u"a,-1\r\n"), true, {{u"a", 0, u""}}},
      {"largest 32-bit status", utf16(u"\xFEFF" u"a,4294967295,1.1\r\n"), true, {{u"a", -1, u"1.1"}}},
      {"a status beyond 32 bits skips its line", utf16(u"\xFEFF" u"a,4294967296,1.1\r\nb,2\r\n"), true, {{u"b", 2, u""}}},
      {"empty and overlong names skipped, 260 kept",
       utf16(u"\xFEFF,5\r\n" + name261 + u",1\r\n" + name260 + u",2\n\n\r"),
       true,
       {{name260, 2, u""}}},
      {"without the mark, plain UTF-16", utf16(u"ab,1\r\n"), true, {{u"ab", 1, u""}}},
      {"8-bit text", std::string("ab,1\r\n"), false, {}},
      {"an odd number of bytes", utf16(u"\xFEFF" u"a,1\r\n") + "x", false, {}},
      {"empty file", std::string(), true, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<qxlib::StatusBackupLine> parsed;
    ASSERT_EQ(c.accepted, qxlib::ParseStatusBackup(c.bytes, true, &parsed));
    std::vector<std::tuple<std::u16string, LONG, std::u16string>> got;
    for (const auto& line : parsed) got.emplace_back(line.name, line.status, line.version);
    // Compared for refused input too, where no lines may be handed out, not even the good one
    // ahead of the odd byte.
    EXPECT_EQ(c.lines, got);
  }
  std::vector<qxlib::StatusBackupLine> parsed;
  // Parsed as online. The name ending in .SRU shows that the extension is recognised in capitals
  // as well.
  ASSERT_TRUE(qxlib::ParseStatusBackup(utf16(u"\xFEFF" u"T:\\a\\x.SRU,3,1.4\r\nT:\\a\\x.sr,3,1.4\r\n"), false, &parsed));
  ASSERT_EQ(2u, parsed.size());
  EXPECT_FALSE(parsed[0].hasVersion) << "an export file's version is kept offline only";
  EXPECT_TRUE(parsed[1].hasVersion) << "two letters are no export extension";
}

TEST_F(StatusCacheTest, AKilledWriterLeavesTheOldBackupWhole) {
  const std::u16string path = Path(u"app.qxc");
  // Two caches of the same files in other versions, each many blocks long.
  auto cacheOf = [](char16_t digit) {
    // The caches differ only in one digit of each version, so both files have the same length and
    // number of lines, and a mixture of the two would show only in the bytes.
    auto cache = InterfacePtr<IKeyedCollectionObject>::Adopt(ShrKeyedCollectionCreate(101, kShrKeysIgnoreCase));
    for (int i = 0; i < 4000; ++i)
      qxlib::StoreRefreshStatus(cache.Get(), (u"T:\\alice\\file" + text::FromUtf8(std::to_string(i)) + u".srw").c_str(), 1,
                                (u"1." + std::u16string(1, digit)).c_str());
    return cache;
  };
  auto oldCache = cacheOf(u'1');
  auto newCache = cacheOf(u'2');
  LONG lines = 0;
  // The new content is written first and only to learn its bytes. The old one is written last, so
  // it is what lies on disk when the child starts.
  ASSERT_EQ(0u, qxlib::WriteStatusBackup(newCache.Get(), path.c_str(), &lines));
  const std::string newFile = HostContents("app.qxc");
  ASSERT_EQ(0u, qxlib::WriteStatusBackup(oldCache.Get(), path.c_str(), &lines));
  const std::string oldFile = HostContents("app.qxc");
  ASSERT_NE(oldFile, newFile);

  // The pipe lets the child report that it is writing; without it the kill could come before its
  // first write and prove nothing.
  int started[2];
  ASSERT_EQ(0, pipe(started));
  // The child gets its own copy of both caches, so it can write without building them again.
  pid_t child = fork();
  ASSERT_NE(-1, child);
  if (child == 0) {
    close(started[0]);
    // Writes the new file again and again; the parent kills it somewhere in between.
    for (int round = 0;; ++round) {
      // Sent once, after the first round is complete. The negation and cast only quiet the
      // compiler about the unused result of write.
      if (round == 1) (void)!write(started[1], "x", 1);
      LONG written = 0;
      // Even rounds write the old content and odd ones the new, so at the moment of the kill
      // either may be the last complete file. The loop has no exit, so the child does not run on
      // into the rest of the test.
      qxlib::WriteStatusBackup(round % 2 ? newCache.Get() : oldCache.Get(), path.c_str(), &written);
    }
  }
  // The parent must close its own writing end, or read below would wait forever if the child died
  // before sending its byte.
  close(started[1]);
  char byte = 0;
  ASSERT_EQ(1, read(started[0], &byte, 1));
  close(started[0]);
  // Gives the child two milliseconds to get into further rounds, so the kill falls at some
  // arbitrary point of a write.
  usleep(2000);
  // SIGKILL cannot be caught, so no cleanup of the writer runs; whatever is on disk at that
  // instant is what counts.
  kill(child, SIGKILL);
  int status = 0;
  // Waits until the child is gone, so the file can no longer change while it is read.
  ASSERT_EQ(child, waitpid(child, &status, 0));
  std::string bytes = HostContents("app.qxc");
  EXPECT_TRUE(bytes == oldFile || bytes == newFile) << "a file of " << bytes.size() << " bytes";
  std::vector<qxlib::StatusBackupLine> parsed;
  ASSERT_TRUE(qxlib::ParseStatusBackup(bytes, true, &parsed));
  // The file must parse to its full count as well, as a backup that a client can restore from.
  EXPECT_EQ(4000u, parsed.size());
}

}  // namespace
