// version_diff_test.cpp - the versions libraries record for their entries: loaded into the cache when alice
// connects, compared with the provider's for an entry list, recorded where they changed, and the batched
// refresh of a list.
#include <automation.h>
#include <qxsys190.h>
#include <win/text.h>

#include <algorithm>
#include <filesystem>

#include "entrydialogs/records/entry_records.h"
#include "framework/holders/interface_ptr.h"
#include "refresh_fixture.h"

namespace scctest {
namespace {

// One entry of the painter's list as the client reads and writes it.
struct VersionEntry {
  std::u16string exportName;
  // The record's status bits; the tests mask out the ones they check, as a refresh may set others.
  LONG status = 0;
  std::u16string version;  // "<none>" for no text
  INT_PTR flags = 0;
};

// Drives alice's client with a list of file records, as the painter would pass it. MakeWorkspace
// comes first, because it creates the library that AddEntries opens; MakeList then builds the
// records, the client changes them in place, and Entries copies them out for comparison. Bob's
// changes on the server are what make a version differ from the one the client knows.
class VersionDiffTest : public RefreshFixture {
 protected:
  void TearDown() override {
    // The records are blocks of the fixture's pool, so they are freed before the base class tears
    // down.
    if (m_list) PL_UtilFreeRecordList(m_pool, m_list);
    RefreshFixture::TearDown();
  }

  // The workspace's one target holds the library T:\alice\app.qxl; alice's export files go beside it.
  void MakeWorkspace() {
    // The workspace names the target, and the target names the library both as its application
    // library and as the only item of its list.
    MakeFile("ws/app.qxw", "Save Format v1.0\r\n@begin Targets\r\n 0 \"app.qxt\";\r\n@end;\r\n");
    MakeFile("ws/app.qxt", "appname \"app\";\r\napplib \"" + text::ToUtf8(Library()) + "\";\r\nliblist \"" +
                               text::ToUtf8(Library()) + "\";\r\n");
    ASSERT_EQ(u"", m_host->OpenWorkspace(m_workspace));
    ASSERT_EQ(0, ShrLibraryCreate(nullptr, Library().c_str(), u""));
  }
  std::u16string Library() const { return Path(u"alice\\app.qxl"); }
  // Entries of the library with their export files, added to the server by alice.
  std::vector<std::u16string> AddEntries(const std::vector<std::string>& names) {
    HLIBRARY handle = ShrLibraryOpen(nullptr, Library().c_str(), SHR_LIBRARY_READWRITE, 0);
    // EXPECT is used here because the ASSERT macros return without a value, which a function with
    // a result cannot do.
    EXPECT_TRUE(handle);
    for (const std::string& name : names) {
      EXPECT_EQ(0, ShrEntryOpen(handle, text::FromUtf8(name).c_str(), SHR_ENTRY_WRITE, nullptr));
      // The write returns the number of bytes written, hence 4 for "text".
      EXPECT_EQ(4, ShrEntryWrite(handle, "text", 4));
      EXPECT_EQ(0, ShrEntryClose(handle));
    }
    ShrLibraryClose(handle);
    return AddAliceFiles(names);
  }
  // alice checks her file out and in until the server holds the version "1.<minor>".
  void CheckInUntil(const std::string& name, int minor) {
    const std::u16string path = Path(u"alice\\" + text::FromUtf8(name));
    LPCWSTR names[] = {path.c_str()};
    // A file just added is at 1.1, so counting starts at 1: for a minor of 4 three rounds lead to
    // 1.4, and for 1 nothing is done.
    for (int at = 1; at < minor; ++at) {
      ASSERT_EQ(S_OK, m_scc->Checkout(1, names, nullptr, nullptr));
      // The round number goes into the text, so each round checks in different content.
      MakeFile("alice/" + name, "text " + std::to_string(at) + "\r\n");
      ASSERT_EQ(S_OK, m_scc->Checkin(1, names, u"again", nullptr));
    }
  }

  // The painter's list of the entries (import flag set), and the target's library collection.
  void MakeList(const std::vector<std::u16string>& paths) {
    m_list = ShrListCreate(m_pool, 0);
    for (const std::u16string& path : paths) {
      // The record and its strings come from the same pool that PL_UtilFreeRecordList is later
      // given to free them.
      auto* record = static_cast<SccFileRecord*>(ShrHeapAlloc(m_pool, sizeof(SccFileRecord), 0));
      *record = SccFileRecord{};
      // Keeps what follows the last backslash: T:\alice\a.srw gives a.srw. With no backslash rfind
      // returns npos, and npos + 1 wraps to 0, so the whole path is the name.
      record->exportName = ShrHeapStrDup(m_pool, path.substr(path.rfind(u'\\') + 1).c_str(), 0);
      record->libraryPath = ShrHeapStrDup(m_pool, Library().c_str(), 0);
      record->fullPath = ShrHeapStrDup(m_pool, path.c_str(), 0);
      record->flags = kSccRecordImport;
      ShrListAppend(m_list, record);
    }
  }
  // The tests pass Libraries().Get() straight into a call; the temporary holder keeps the
  // collection alive until that statement ends.
  InterfacePtr<ICollectionObject> Libraries() {
    InterfacePtr<ICollectionObject> libraries;
    EXPECT_EQ(S_OK, ShrCollectionCreate(libraries.Out()));
    IStringObject* path = nullptr;
    ShrStringCreate(Library().c_str(), &path);
    libraries->Append(path);
    path->Release();
    return libraries;
  }
  std::vector<VersionEntry> Entries() const {
    std::vector<VersionEntry> entries;
    for (ShrListNode* node = m_list->first; node; node = node->next) {
      auto* record = static_cast<SccFileRecord*>(node->data);
      entries.push_back({record->exportName, static_cast<LONG>(record->status),
                         record->version ? record->version : u"<none>", record->flags});
    }
    return entries;
  }

  // Null until MakeList sets it; TearDown frees the list it points to at the end.
  ShrList* m_list = nullptr;
};

// The library records 1.1 for all three entries, then bob moves w_three.srw to 1.2 on the server.
// A new client must load 1.1 from the library, and the comparison with the server must then mark
// that one entry alone.
TEST_F(VersionDiffTest, AReconnectLoadsTheVersionsAndTheListMarksOnlyWhatBobChanged) {
  MakeWorkspace();
  ClientOptions options;
  options.logLevel = u"3";
  ConnectAlice(options);
  std::vector<std::u16string> paths = AddEntries({"w_one.srw", "w_three.srw", "w_a_name_long_enough_for_two_spaces_only.srw"});
  for (const char16_t* name : {u"w_one.srw", u"w_three.srw", u"w_a_name_long_enough_for_two_spaces_only.srw"})
    ASSERT_EQ(0, ShrEntrySetSccVersion(nullptr, Library().c_str(), name, u"1.1"));
  ConnectBob();
  ASSERT_EQ(SCC_OK, Bob(kSccCheckout, "w_three.srw"));
  MakeFile("bob/w_three.srw", "bob's text\r\n");
  ASSERT_EQ(SCC_OK, Bob(kSccCheckin, "w_three.srw"));

  // The old client is unbound from the host and released, so the versions found later cannot be
  // left over from its cache.
  m_scc->Disconnect();
  qxhost::BindSccClient(nullptr);
  m_scc->Release();
  m_scc = nullptr;
  // Removed between the two clients, so the lines read below come from the new connection.
  std::filesystem::remove(HostPath() / "log" / "scc.log");
  ConnectAlice(options);
  const std::vector<std::u16string> log = LogLines();
  // The entries are listed by name, not in the order they were added. 9 characters and 38 spaces,
  // or 11 and 36, both make 47; the long name has 44 characters and gets just two spaces, which
  // puts its version at 46.
  const std::vector<std::u16string> block = {
      u"Scc Metadata block for: " + Library(),
      u"\tENTRY NAME\t\tVERSION ",
      u"w_a_name_long_enough_for_two_spaces_only.srw  1.1",
      u"w_one.srw" + std::u16string(38, u' ') + u"1.1",  // a name shorter than 41: the version at column 47
      u"w_three.srw" + std::u16string(36, u' ') + u"1.1",
  };
  auto at = std::search(log.begin(), log.end(), block.begin(), block.end());
  EXPECT_NE(log.end(), at) << "the loaded versions are listed in the log";
  for (const std::u16string& path : paths) {
    std::u16string version;
    // w_three.srw still shows 1.1 although the server holds 1.2: the cache was filled from the
    // library.
    EXPECT_EQ(0, CachedStatus(path, &version)) << text::ToUtf8(path);
    EXPECT_EQ(u"1.1", version);
  }

  MakeList(paths);
  LONG flags = 0;
  EXPECT_EQ(S_OK, m_scc->DiffEntryList(m_list, Libraries().Get(), &flags));
  EXPECT_EQ(0x20, flags) << "the statuses were refreshed";
  std::vector<VersionEntry> entries = Entries();
  ASSERT_EQ(3u, entries.size());
  // The records keep the order of paths, so index 1 is w_three.srw. Only there does the version
  // differ from the cached one, and only there is kSccRecordVersionKnown added to the flags.
  EXPECT_EQ(0, entries[0].status & (kSccOutOfDate | kSccDiffNotDone));
  EXPECT_EQ(u"1.1", entries[0].version);
  EXPECT_EQ(kSccRecordImport, entries[0].flags);
  EXPECT_EQ(kSccOutOfDate, entries[1].status & (kSccOutOfDate | kSccDiffNotDone)) << "bob checked it in";
  EXPECT_EQ(u"1.2", entries[1].version);
  EXPECT_EQ(kSccRecordImport | kSccRecordVersionKnown, entries[1].flags);
  EXPECT_EQ(0, entries[2].status & (kSccOutOfDate | kSccDiffNotDone));
  EXPECT_EQ(kSccRecordImport, entries[2].flags);
}

// Each row compares the cached version of one file with the server's. The files are picked by
// their index in paths, where loose.srw comes last, as 5.
TEST_F(VersionDiffTest, BatchDiffByVersionRecordsWhatChangedAndChecksContentWhenAsked) {
  MakeWorkspace();
  ConnectAlice();
  std::vector<std::u16string> paths =
      AddEntries({"same.srw", "newer.srw", "fresh.srw", "undecided.srw", "behind.srw"});
  MakeFile("alice/loose.srw", "not under control\r\n");
  paths.push_back(Path(u"alice\\loose.srw"));
  CheckInUntil("same.srw", 4);
  CheckInUntil("newer.srw", 5);
  // Both files are cached at 1.4 while the server holds 1.4 and 1.5, which gives one equal and one
  // differing pair.
  m_scc->SetRefreshStatus(paths[0].c_str(), kSccControlled, u"1.4");
  m_scc->SetRefreshStatus(paths[1].c_str(), kSccControlled, u"1.4");
  ConnectBob();
  ASSERT_EQ(SCC_OK, Bob(kSccCheckout, "behind.srw"));
  ASSERT_EQ(SCC_OK, Bob(kSccCheckin, "behind.srw"));

  struct Case {
    const char* name;
    size_t file;
    LONG flags;
    LONG status;  // of the out-of-date and undetermined bits
    std::u16string version;
    INT_PTR recordFlags;
  };
  constexpr INT_PTR kRecorded = kSccRecordImport | kSccRecordVersionKnown;
  // A version that differs from the cached one, or was not cached, is recorded and flagged.
  // fresh.srw and undecided.srw both stand at 1.1 and uncached; only the 0x100 asking for a
  // content check makes the second out of date.
  const Case kCases[] = {
      {"1.4 cached, 1.4 on the server", 0, 0, 0, u"1.4", kSccRecordImport},
      {"1.4 cached, 1.5 on the server", 1, 0, kSccOutOfDate, u"1.5", kRecorded},
      {"not cached, a version on the server", 2, 0, 0, u"1.1", kRecorded},
      {"not cached, no version", 5, 0, 0, u"<none>", kSccRecordImport},
      {"content checked, undecided", 3, 0x100, kSccOutOfDate, u"1.1", kRecorded},
      {"content checked, out of date", 4, 0x100, kSccOutOfDate, u"1.2", kRecorded},
      {"1.4 and 1.4, content asked: the import flag goes", 0, 0x100, 0, u"1.4", 0},
  };
  // Only the out-of-date flag decides a content check here.
  m_scc->PropertiesObject()->SetDiffStrategy(0x4);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (m_list) PL_UtilFreeRecordList(m_pool, m_list);
    MakeList({paths[c.file]});
    // A copy, because the call takes the flags by address and the table is constant.
    LONG flags = c.flags;
    EXPECT_EQ(S_OK, m_scc->BatchDiffByVersion(m_list, Libraries().Get(), &flags));
    std::vector<VersionEntry> entries = Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(c.status, entries[0].status & (kSccOutOfDate | kSccDiffNotDone));
    EXPECT_EQ(c.version, entries[0].version);
    EXPECT_EQ(c.recordFlags, entries[0].flags);
  }
  // A target whose library list cannot be read changes nothing.
  MakeList({paths[1]});
  // A string object stands in for the collection; it cannot be enumerated, which forces the error
  // path.
  IStringObject* notACollection = nullptr;
  ShrStringCreate(u"x", &notACollection);
  LONG flags = 0;
  // The number of lines so far is cut off below, leaving only what this call logged.
  const size_t before = LogLines().size();
  EXPECT_EQ(E_FAIL, m_scc->BatchDiffByVersion(m_list, notACollection, &flags));
  notACollection->Release();
  std::vector<std::u16string> lines = LogLines();
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(before));
  EXPECT_EQ(std::vector<std::u16string>{u"ERROR BatchDiffByVersion. Unable to enumerate library list."}, lines);
  EXPECT_EQ(u"<none>", Entries()[0].version);
}

// With at most 2 files to a call, the three entries must take two calls, of 2 and then 1.
TEST_F(VersionDiffTest, TheListIsRefreshedInBatches) {
  ClientOptions options;
  options.maxArraySize = u"2";
  ConnectAlice(options);
  std::vector<std::u16string> paths = AddAliceFiles({"a.srw", "b.srw", "c.srw"});
  ConnectBob();
  // Bob's checkout gives the middle entry a status of its own, so a batch whose results went to
  // the wrong records would show.
  ASSERT_EQ(SCC_OK, Bob(kSccCheckout, "b.srw"));
  MakeList(paths);
  EXPECT_EQ(S_OK, m_scc->RefreshEntryListStatus(m_list, 3));
  EXPECT_EQ((std::vector<RefreshProviderCall>{{"SccQueryInfo", 2, 0}, {"SccQueryInfo", 1, 0}}), StatusCalls())
      << "the plain query: the mode asks for no versions";
  constexpr LONG kSeen = kSccControlled | kSccOutOther;
  std::vector<LONG> seen;
  for (const VersionEntry& entry : Entries()) seen.push_back(entry.status & kSeen);
  EXPECT_EQ((std::vector<LONG>{kSccControlled, kSccControlled | kSccOutOther, kSccControlled}), seen);
  EXPECT_EQ(S_OK, m_scc->RefreshEntryListStatus(nullptr, 3)) << "no list, no call";
  EXPECT_EQ(std::vector<RefreshProviderCall>{}, StatusCalls());
}

}  // namespace
}  // namespace scctest
