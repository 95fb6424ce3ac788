// vexa_refresh_test.cpp - RefreshTarget of open-library-API sessions on the sample's target: the rebuild kinds,
// everything or only what bob changed fetched and imported, alice's checked-out object left alone online and
// offline, a library without a map file passed over, versions recorded in the libraries, and the fetched
// sources deleted for what was imported only.
#include <gtest/gtest.h>
#include <qxshr190/key_store.h>
#include <win/text.h>

#include <filesystem>
#include <set>

#include "framework/holders/interface_ptr.h"
#include "vexa_target_fixture.h"

namespace scctest {
namespace {

const std::u16string kAppSources[] = {u"f_total.srf", u"m_main.srm",   u"m_orders.srm", u"orvdemo.sra",
                                      u"s_order.srs", u"u_toolbar.sru", u"w_main.srw",   u"w_orders.srw"};
// The namespaced ones lie in files with "~" for each ":" of their names.
const std::u16string kSharedSources[] = {u"d_orders.srd",
                                         u"f_round.srf",
                                         u"j_build.srj",
                                         u"j_publish.srj",
                                         u"p_copy.srp",
                                         u"q_orders.srq",
                                         u"x_service.srx",
                                         u"sales::f_discount.srf",
                                         u"sales::m_customers.srm",
                                         u"sales::w_customers.srw",
                                         u"sales::reports::f_total.srf",
                                         u"sales::reports::m_daily.srm",
                                         u"sales::reports::w_daily.srw"};

class VexaRefreshTest : public VexaTargetFixture {
 protected:
  // Every mapped source with its library's file name.
  static std::vector<std::pair<std::u16string, std::u16string>> Sources() {
    std::vector<std::pair<std::u16string, std::u16string>> sources;
    for (const std::u16string& entry : kAppSources) sources.emplace_back(u"app.qxl", entry);
    for (const std::u16string& entry : kSharedSources) sources.emplace_back(u"shared.qxl", entry);
    return sources;
  }
  // The source files, as the session names them, of the sources except those given.
  std::set<std::u16string> SourceFiles(const std::set<std::u16string>& except = {}) const {
    std::set<std::u16string> files;
    for (const auto& [library, entry] : Sources())
      if (!except.count(entry)) files.insert(Alice(ExportFileNameOnDisk(entry)));
    return files;
  }
  // The files the import's result table (log level 2) shows as taking part.
  static std::set<std::u16string> Imported(const std::vector<std::u16string>& log) {
    std::set<std::u16string> files;
    for (const std::u16string& line : log) {
      if (!line.starts_with(u"     ") || line.size() < 6 || line[5] == u' ') continue;
      std::u16string rest = line.substr(5);
      size_t blank = rest.find(u' ');
      if (blank == std::u16string::npos) continue;
      std::u16string results = rest.substr(rest.find_first_not_of(u' ', blank));
      if (!results.starts_with(u"N/A")) files.insert(rest.substr(0, blank));
    }
    return files;
  }
  static std::u16string Trimmed(const std::u16string& text) {
    size_t first = text.find_first_not_of(u' '), last = text.find_last_not_of(u' ');
    return first == std::u16string::npos ? std::u16string() : text.substr(first, last - first + 1);
  }
  static bool Has(const std::vector<std::u16string>& log, const std::u16string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  // The export text with another comment line.
  static std::u16string WithComment(const std::u16string& text, const std::u16string& comment) {
    const std::u16string key = u"$QXExportComments$";
    size_t at = text.find(key);
    if (at == std::u16string::npos) return text;
    size_t end = text.find(u"\r\n", at);
    return text.substr(0, at + key.size()) + comment + text.substr(end);
  }
  // The comment of the entry as its library holds it now.
  std::u16string CommentOf(const std::u16string& library, const std::u16string& entry) const {
    std::u16string text = ExportText(library, entry);
    const std::u16string key = u"$QXExportComments$";
    size_t at = text.find(key);
    if (at == std::u16string::npos) return {};
    at += key.size();
    return text.substr(at, text.find(u"\r\n", at) - at);
  }
  std::u16string LocalText(const std::u16string& entry) const {
    std::string bytes = HostContents("alice/" + text::ToUtf8(entry));
    return bytes.size() < 2 ? u"" : std::u16string(reinterpret_cast<const char16_t*>(bytes.data()) + 1, bytes.size() / 2 - 1);
  }
  bool LocalExists(const std::u16string& entry) const {
    return std::filesystem::exists(HostPath() / "alice" / text::ToUtf8(entry));
  }
  // The lines a library without a map file gives.
  std::vector<std::u16string> NoMapLines() const {
    return {u"Unable to process map file: " + Alice(u"dxstyletradition190.qxg"),
            Alice(u"dxstyletradition190.qxl") + u" cannot be refreshed."};
  }
  // A session of the kind, connected, with the sample's target set with the flags.
  void Ready(Kind kind, LONG flags, const char16_t* logLevel, LONG offline = 0) {
    Open(kind, offline, logLevel);
    ASSERT_EQ(0, m_session->Connect());
    TakeLog();  // the connection's own lines
    ASSERT_EQ(0, SetTarget(Target(), flags));
    TakeLog();
  }
};

bool Contains(const std::vector<std::u16string>& log, const std::vector<std::u16string>& lines) {
  return std::search(log.begin(), log.end(), lines.begin(), lines.end()) != log.end();
}

TEST_F(VexaRefreshTest, TheRebuildKindsGiveTheirRebuildCodes) {
  struct Case {
    LONG kind;
    std::u16string header;
    std::u16string rebuild;
    bool regenerates;  // rebuild code 4: the import's regeneration pass runs unattended too
  };
  const Case cases[] = {
      {1, u"QXVEXA_SccRefreshTarget. Incremental Rebuild ", u"Calling cm_rebuild_application(CM_REBUILD_INCREMENTAL).", false},
      {0, u"QXVEXA_SccRefreshTarget. Full Rebuild ", u"Calling cm_rebuild_application(CM_REBUILD_FULL).", false},
      {2, u"QXVEXA_SccRefreshTarget. Migrate and Full Rebuild ", u"Calling cm_rebuild_application(CM_REBUILD_MIGRATE).", false},
      {3, u"QXVEXA_SccRefreshTarget. ", u"Calling cm_rebuild_application(CM_REBUILD_MIGRATE).", true},
  };
  Ready(Kind::kFileMap, 5, u"2");
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    EXPECT_EQ(0, m_session->RefreshTarget(c.kind));
    std::vector<std::u16string> log = TakeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(c.header, log.front());
    EXPECT_TRUE(Contains(log, NoMapLines())) << "the library without a map file";
    EXPECT_EQ(SourceFiles(), Imported(log)) << "the other libraries go on";
    EXPECT_TRUE(Has(log, c.rebuild));
    EXPECT_EQ(c.regenerates, Has(log, u"Regenerating f_round.srf . . ."));
    EXPECT_FALSE(Has(log, u"Errors encountered during import/compile.  Check SMS log."));
  }
  // With every library excluded there is nothing to refresh.
  std::vector<std::u16string> names{Alice(u"app.qxl"), Alice(u"shared.qxl"), Alice(u"dxstyletradition190.qxl")};
  std::vector<LPCWSTR> pointers;
  for (const std::u16string& name : names) pointers.push_back(name.c_str());
  ASSERT_EQ(0, m_session->ExcludeLibraryList(pointers.data(), 3));
  TakeLog();
  EXPECT_EQ(0, m_session->RefreshTarget(1));
  EXPECT_EQ((std::vector<std::u16string>{u"QXVEXA_SccRefreshTarget. Incremental Rebuild ",
                                         u"There are no libraries in the Refresh Library List."}),
            TakeLog());
}

TEST_F(VexaRefreshTest, RefreshAllFetchesEveryMappedObjectAndRecordsTheProvidersVersions) {
  ASSERT_TRUE(BobChanges(u"f_round.srf", WithComment(ExportText(u"shared.qxl", u"f_round.srf"), u"bob's rounding")));
  for (const auto& [library, entry] : Sources())
    std::filesystem::remove(HostPath() / "alice" / text::ToUtf8(ExportFileNameOnDisk(entry)));
  {
    HLIBRARY library = ShrLibraryOpen(m_pool, Path(u"alice\\app.qxl").c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    ShrEntryWriteComment(library, u"f_total.srf", u"alice's local comment");
    ShrLibraryClose(library);
  }
  FillRecord(m_info, 1);
  Ready(Kind::kProviderDriven, 1, u"3");
  EXPECT_EQ(0, m_session->RefreshTarget(1));
  std::vector<std::u16string> log = TakeLog();
  EXPECT_EQ(SourceFiles(), Imported(log));
  EXPECT_TRUE(Contains(log, NoMapLines()));
  EXPECT_TRUE(Has(log, u"Refreshing SccMetadata in QXLs ..."));
  EXPECT_EQ(u"bob's rounding", CommentOf(u"shared.qxl", u"f_round.srf"));
  EXPECT_EQ(u"Sum of an order's lines", CommentOf(u"app.qxl", u"f_total.srf"));
  for (const auto& [library, entry] : Sources()) {
    SCOPED_TRACE(text::ToUtf8(entry));
    std::u16string version = entry == u"f_round.srf" ? u"1.2" : u"1.1";
    EXPECT_EQ(version, StoredVersion(library, entry));
    EXPECT_TRUE(Has(log, Alice(library) + u"(" + entry + u")   Version=" + version));
    EXPECT_FALSE(LocalExists(ExportFileNameOnDisk(entry))) << "a fetched and imported source is deleted";
  }
}

TEST_F(VexaRefreshTest, OutOfDateFetchesAndImportsOnlyWhatBobChanged) {
  Ready(Kind::kProviderDriven, 1, u"2");
  ASSERT_EQ(0, m_session->RefreshTarget(1));  // the libraries learn the versions
  struct Case {
    LONG flags;
    std::u16string settings;
  };
  const Case cases[] = {
      {0, u"Target settings: REFRESH OUT OF DATE (Implicit) "},
      {2, u"Target settings: REFRESH OUT OF DATE "},
      {3, u"Target settings: REFRESH ALL "},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("flags " + std::to_string(c.flags));
    std::u16string bobs = WithComment(ExportText(u"shared.qxl", u"f_round.srf"), u"bob's round " + text::FromUtf8(std::to_string(++round)));
    ASSERT_TRUE(BobChanges(u"f_round.srf", bobs));
    ASSERT_EQ(0, SetTarget(Target(), c.flags));
    EXPECT_TRUE(Has(TakeLog(), c.settings));
    EXPECT_EQ(0, m_session->RefreshTarget(1));
    EXPECT_EQ((std::set<std::u16string>{Alice(u"f_round.srf")}), Imported(TakeLog()));
    EXPECT_EQ(u"bob's round " + text::FromUtf8(std::to_string(round)), CommentOf(u"shared.qxl", u"f_round.srf"));
    EXPECT_EQ(bobs, LocalText(u"f_round.srf")) << "fetched, and kept without DelGenFiles";
    EXPECT_EQ(u"1." + text::FromUtf8(std::to_string(round + 1)), StoredVersion(u"shared.qxl", u"f_round.srf"));
  }
}

TEST_F(VexaRefreshTest, ExcludeCheckoutLeavesAlicesCheckedOutObjectAndItsSource) {
  ASSERT_TRUE(AliceChecksOut(u"w_main.srw"));
  std::u16string alices = WithComment(ExportText(u"app.qxl", u"w_main.srw"), u"alice's work");
  WriteExport(Path(u"alice\\w_main.srw"), alices);
  FillRecord(m_info, 1);
  Ready(Kind::kProviderDriven, 0x9, u"2");
  EXPECT_EQ(0, m_session->RefreshTarget(1));
  EXPECT_EQ(SourceFiles({u"w_main.srw"}), Imported(TakeLog()));
  EXPECT_EQ(alices, LocalText(u"w_main.srw")) << "neither fetched nor deleted";
  EXPECT_EQ(u"Main window", CommentOf(u"app.qxl", u"w_main.srw"));
  EXPECT_FALSE(LocalExists(u"w_orders.srw")) << "imported, so deleted";
}

// With delete-generated-files set, a source whose import failed stays on disk, named in the log; the sources
// imported without failure go.
TEST_F(VexaRefreshTest, ASourceThatFailedItsImportIsKeptWhenTheOthersAreDeleted) {
  std::u16string broken = ExportTextWith(u"app.qxl", u"s_order.srs", u"long id\r\n", u"this is not orvalang (\r\n");
  ASSERT_FALSE(broken.empty());
  WriteExport(Path(u"alice\\s_order.srs"), broken);
  FillRecord(m_info, 1);
  Ready(Kind::kFileMap, kVexaRefreshAll, u"2");
  EXPECT_EQ(kVexaListFailed, m_session->RefreshTarget(1));
  std::vector<std::u16string> log = TakeLog();
  EXPECT_TRUE(Has(log, u"Source file kept, its import failed: " + Alice(u"s_order.srs")));
  EXPECT_EQ(broken, LocalText(u"s_order.srs"));
  for (const auto& [library, entry] : Sources()) {
    if (entry == u"s_order.srs") continue;
    EXPECT_FALSE(LocalExists(ExportFileNameOnDisk(entry))) << text::ToUtf8(entry);
  }
}

// Offline the checked-out state comes from the status-cache file named before connecting; IMPORT ONLY keeps
// every source.
TEST_F(VexaRefreshTest, ImportOnlyOfflineTakesTheCheckoutsFromTheStatusCacheFile) {
  std::u16string cache = u"\xFEFF" + Alice(u"w_main.srw") + u",4099\r\n";
  MakeFile("ws/app.qxc", std::string(reinterpret_cast<const char*>(cache.data()), cache.size() * 2));
  std::u16string alices = WithComment(ExportText(u"app.qxl", u"w_main.srw"), u"alice's work");
  WriteExport(Path(u"alice\\w_main.srw"), alices);
  FillRecord(m_info, 1);
  for (Kind kind : {Kind::kFileMap, Kind::kProviderDriven}) {
    SCOPED_TRACE(kind == Kind::kFileMap ? "file-map session" : "provider-driven session");
    Open(kind, 1, u"2");
    ASSERT_EQ(S_OK, m_session->SetStatusCacheFile(Path(u"ws\\app.qxw").c_str()));
    ASSERT_EQ(0, m_session->Connect());
    TakeLog();  // the connection's own lines
    ASSERT_EQ(0, SetTarget(Target(), 0xD));
    TakeLog();
    EXPECT_EQ(0, m_session->RefreshTarget(1));
    EXPECT_EQ(SourceFiles({u"w_main.srw"}), Imported(TakeLog()));
    EXPECT_EQ(u"Main window", CommentOf(u"app.qxl", u"w_main.srw"));
    for (const auto& [library, entry] : Sources())
      EXPECT_TRUE(LocalExists(ExportFileNameOnDisk(entry))) << text::ToUtf8(entry);
  }
}

// A structure with a member of a type nobody declared: its declarations compile, its regeneration, which
// resolves names, fails (7079).
TEST_F(VexaRefreshTest, ARecordThatFailedRegenerationIsNotLoggedWithItsVersion) {
  std::u16string broken =
      ExportTextWith(u"app.qxl", u"s_order.srs", u"long id\r\n", u"u_nobody_declared_this extra\r\n");
  ASSERT_FALSE(broken.empty());
  WriteExport(Path(u"alice\\s_order.srs"), broken);
  Ready(Kind::kFileMap, 5, u"3");
  EXPECT_EQ(kVexaListFailed, m_session->RefreshTarget(3));
  std::vector<std::u16string> log = TakeLog();
  EXPECT_TRUE(Has(log, u"Errors encountered during import/compile.  Check SMS log."));
  EXPECT_FALSE(Has(log, Alice(u"app.qxl") + u"(s_order.srs)   Version=1.1"));
  EXPECT_TRUE(Has(log, Alice(u"shared.qxl") + u"(f_round.srf)   Version=1.1"));
  // Its import and its declarations passed: the result table (which shows no third pass unattended) has no
  // failure for it.
  auto row = std::find_if(log.begin(), log.end(), [&](const std::u16string& line) {
    return line.starts_with(u"     " + Alice(u"s_order.srs") + u" ");
  });
  ASSERT_NE(log.end(), row);
  EXPECT_EQ(std::u16string::npos, row->find(u"FAILED")) << text::ToUtf8(*row);
}

// app.qxl's map also lists a second source of f_total in a subfolder, whose declarations do not compile: it
// is imported after the first one and breaks the entry, so the first one fails its second pass (7078). Such a
// record is logged with its version like a successful one.
TEST_F(VexaRefreshTest, ARecordThatFailedItsSecondPassIsLoggedWithItsVersion) {
  std::u16string broken = ExportText(u"app.qxl", u"f_total.srf");
  size_t at = broken.find(u"end prototypes");
  ASSERT_NE(std::u16string::npos, at);
  broken.insert(at, u"global function decimal (((\r\n");
  std::filesystem::create_directories(HostPath() / "alice" / "sub");
  WriteExport(Path(u"alice\\sub\\f_total.srf"), broken);
  {
    // The checked-in map file is read-only on disk.
    SetFileAttributesW(Path(u"alice\\app.qxg").c_str(), FILE_ATTRIBUTE_NORMAL);
    InterfacePtr<IShrKeyStore> root, objects;
    ASSERT_EQ(S_OK, ShrKeyStoreOpen(Path(u"alice\\app.qxg").c_str(), 0x20006, root.Out()));
    ASSERT_EQ(S_OK, root->OpenSubKey(u"Objects", 0x2001F, objects.Out()));
    ASSERT_EQ(S_OK, objects->SetValue(u"sub\\f_total.srf", u"app.qxl"));
  }
  Ready(Kind::kFileMap, 5, u"3");
  EXPECT_EQ(kVexaListFailed, m_session->RefreshTarget(1));
  std::vector<std::u16string> log = TakeLog();
  auto row = [&](const std::u16string& file) {
    auto found = std::find_if(log.begin(), log.end(),
                              [&](const std::u16string& line) { return line.starts_with(u"     " + file + u" "); });
    return found == log.end() ? std::u16string() : found->substr(5 + file.size());
  };
  EXPECT_EQ(u"OK      FAILED      N/A", Trimmed(row(Alice(u"f_total.srf"))));
  EXPECT_EQ(u"FAILED      N/A       N/A", Trimmed(row(Alice(u"sub\\f_total.srf"))));
  EXPECT_TRUE(Has(log, Alice(u"app.qxl") + u"(f_total.srf)   Version=1.1"));
  EXPECT_TRUE(Has(log, u"Errors encountered during import/compile.  Check SMS log."));
}

TEST_F(VexaRefreshTest, ARefreshNeedsAConnectedClientAndATarget) {
  Open(Kind::kProviderDriven);
  EXPECT_EQ(kVexaNoClient, m_session->RefreshTarget(1)) << "not connected";
  Open(Kind::kFileMap);
  ASSERT_EQ(0, m_session->Connect());
  TakeLog();  // the connection's own lines
  EXPECT_EQ(kVexaNoApplication, m_session->RefreshTarget(1)) << "no target";
  EXPECT_EQ(std::vector<std::u16string>{}, TakeLog());
}

}  // namespace
}  // namespace scctest
