// vexa_target_test.cpp - SetTarget of open-library-API sessions on the sample's target under source control:
// the flags as logged and kept, offline rules, the target file fetched or required, the library list resolved
// and created, the virtual machine's library list and application, and the application bootstrap.
#include <gtest/gtest.h>
#include <qxvm190.h>
#include <win/text.h>

#include <filesystem>

#include "vexa_target_fixture.h"

namespace scctest {
namespace {

class VexaSetTargetTest : public VexaTargetFixture {
 protected:
  // The lines SetTarget logs for the sample's target after its settings line(s), the target being read.
  std::vector<std::u16string> SampleLines(const std::vector<std::u16string>& settings) const {
    std::vector<std::u16string> lines{u"QXVEXA_SccSetTarget: " + Alice(u"app.qxt")};
    lines.insert(lines.end(), settings.begin(), settings.end());
    lines.push_back(u"\tApp Name: orvdemo    App Lib: " + Alice(u"app.qxl"));
    lines.push_back(u"\tLibrary List: ");
    for (const char16_t* library : {u"app.qxl", u"shared.qxl", u"dxstyletradition190.qxl"})
      lines.push_back(u"\t" + Alice(library));
    return lines;
  }
  std::vector<std::u16string> SampleLibraries() const {
    return {Alice(u"app.qxl"), Alice(u"shared.qxl"), Alice(u"dxstyletradition190.qxl")};
  }
  // The library list and the application the virtual machine's session of the owner has now.
  std::vector<std::u16string> MachineLibraries() const {
    std::vector<std::u16string> paths;
    LONG count = 0;
    LPWSTR* list = VmGetLibraryList(m_owner->Context()->vm, &count);
    for (LONG i = 0; i < count; ++i) paths.push_back(list[i]);
    VmFree(m_owner->Context()->vm, list);
    return paths;
  }
  std::pair<std::u16string, std::u16string> MachineApplication() const {
    LPCWSTR library = nullptr, name = nullptr;
    VmGetApplication(m_owner->Context()->vm, &library, &name);
    return {library ? library : u"", name ? name : u""};
  }
  // The lines from the first that equals `first` to the end; none when no line does.
  static std::vector<std::u16string> From(const std::vector<std::u16string>& log, const std::u16string& first) {
    auto at = std::find(log.begin(), log.end(), first);
    return std::vector<std::u16string>(at, log.end());
  }
  // The sample's application library without its application object.
  void DropApplication() {
    HLIBRARY library = ShrLibraryOpen(m_pool, Path(u"alice\\app.qxl").c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    ShrEntryDelete(library, u"orvdemo.apl");
    ShrEntryDelete(library, u"orvdemo.sra");
    ShrLibraryClose(library);
  }
  LONG ImportOnly() const {
    LONG importOnly = -1;
    EXPECT_EQ(S_OK, m_session->GetImportOnly(&importOnly));
    return importOnly;
  }
};

constexpr Kind kBothKinds[] = {Kind::kProviderDriven,
                                                  Kind::kFileMap};

const char* KindName(Kind kind) {
  return kind == Kind::kFileMap ? "file-map session" : "provider-driven session";
}

TEST_F(VexaSetTargetTest, TheFlagsAreLoggedAndKeptWithTheImplicitRefreshKind) {
  struct Case {
    LONG flags;
    std::vector<std::u16string> settings;
    LONG importOnly;  // what the provider-driven session answers afterwards; the file-map one always 1
  };
  const Case cases[] = {
      {0, {u"Target settings: REFRESH OUT OF DATE (Implicit) "}, 0},
      {4, {u"Target settings: IMPORT ONLY | REFRESH ALL (Implicit)"}, 1},
      {3, {u"Target settings: REFRESH ALL "}, 0},
      {5, {u"Target settings: REFRESH ALL   |  IMPORT ONLY"}, 1},
      {6,
       {u"Target settings: REFRESH OUT OF DATE   |  IMPORT ONLY",
        u"NOTE: Out of date processing will compare the QXL source with objects on local project path."},
       1},
      {0xA, {u"Target settings: REFRESH OUT OF DATE   |  EXCLUDE CHECKOUT "}, 0},
  };
  for (Kind kind : kBothKinds) {
    Open(kind);
    ASSERT_EQ(0, m_session->Connect());
    TakeLog();  // the connection's own lines
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(KindName(kind)) + ", flags " + std::to_string(c.flags));
      TakeLog();
      std::vector<std::u16string> libraries;
      EXPECT_EQ(0, SetTarget(Target(), c.flags, &libraries));
      EXPECT_EQ(SampleLines(c.settings), TakeLog());
      EXPECT_EQ(SampleLibraries(), libraries);
      EXPECT_EQ(kind == Kind::kFileMap ? 1 : c.importOnly, ImportOnly());
    }
  }
}

TEST_F(VexaSetTargetTest, TheTargetBecomesTheMachinesLibraryListAndApplication) {
  for (Kind kind : kBothKinds) {
    SCOPED_TRACE(KindName(kind));
    Open(kind);
    ASSERT_EQ(0, m_session->Connect());
    TakeLog();  // the connection's own lines
    VmSetApplication(m_owner->Context()->vm, u"qxvm190.dll", u"__qx_default_application");
    EXPECT_EQ(0, SetTarget(Path(u"alice\\App.QXT"), 5));
    EXPECT_EQ(SampleLibraries(), MachineLibraries());
    EXPECT_EQ(std::make_pair(Alice(u"app.qxl"), std::u16string(u"orvdemo")), MachineApplication());
  }
}

TEST_F(VexaSetTargetTest, OfflineSessionsNeedImportOnlyAndForExcludeCheckoutAStatusCache) {
  struct Case {
    LONG flags;
    const char16_t* cacheFile;  // given to SetStatusCacheFile; null: not called
    HRESULT result;
    std::vector<std::u16string> lines;  // after the settings line; the client's own lines of the restore first
  };
  const Case cases[] = {
      {0, nullptr, kVexaOfflineNeedsImportOnly, {u"ERROR:  IMPORTONLY is a required refresh option if you connect offline."}},
      {0xD, nullptr, kVexaOfflineNoCacheFile,
       {u"ERROR:  To use EXCLUDE CHECKOUT when connecting offline, you must call QXVEXA_SccGetConnectProperties."}},
      {0xD, u"T:\\ws\\none.qxw", kVexaOfflineCacheUnreadable,
       {u"Restoring SCC Offline Status Cache from last backup.",
        u"Unable to initialize SCC status cache from backup T:\\ws\\none.qxc.",
        u"ERROR:  To use EXCLUDE CHECKOUT when connecting offline, T:\\ws\\none.qxc must exist."}},
  };
  const std::u16string settings[] = {u"Target settings: REFRESH OUT OF DATE (Implicit) ",
                                     u"Target settings: REFRESH ALL   |  IMPORT ONLY  |  EXCLUDE CHECKOUT "};
  for (Kind kind : kBothKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(KindName(kind)) + ", flags " + std::to_string(c.flags));
      Open(kind, 1);
      if (c.cacheFile) {
        ASSERT_EQ(S_OK, m_session->SetStatusCacheFile(c.cacheFile));
      }
      ASSERT_EQ(0, m_session->Connect());
      TakeLog();  // the connection's own lines
      std::vector<std::u16string> machine = MachineLibraries();
      EXPECT_EQ(c.result, SetTarget(Target(), c.flags));
      std::vector<std::u16string> expected{u"QXVEXA_SccSetTarget: " + Alice(u"app.qxt"), settings[c.flags ? 1 : 0]};
      expected.insert(expected.end(), c.lines.begin(), c.lines.end());
      EXPECT_EQ(expected, TakeLog());
      EXPECT_EQ(machine, MachineLibraries()) << "nothing reached the machine";
    }
    // IMPORT ONLY without EXCLUDE CHECKOUT goes on as online.
    Open(kind, 1);
    ASSERT_EQ(0, m_session->Connect());
    TakeLog();  // the connection's own lines
    EXPECT_EQ(0, SetTarget(Target(), 4));
    EXPECT_EQ(SampleLines({u"Target settings: IMPORT ONLY | REFRESH ALL (Implicit)"}), TakeLog());
  }
}

TEST_F(VexaSetTargetTest, TheTargetFileIsFetchedFromTheProviderUnlessImportOnly) {
  std::filesystem::remove(HostPath() / "alice" / "app.qxt");
  Open(Kind::kProviderDriven);
  ASSERT_EQ(0, m_session->Connect());
  TakeLog();  // the connection's own lines
  EXPECT_EQ(kVexaTargetMissing, SetTarget(Target(), 4));
  EXPECT_EQ((std::vector<std::u16string>{u"QXVEXA_SccSetTarget: " + Alice(u"app.qxt"),
                                         u"Target settings: IMPORT ONLY | REFRESH ALL (Implicit)",
                                         u"Target file not found: " + Alice(u"app.qxt")}),
            TakeLog());
  EXPECT_EQ(0, SetTarget(Target(), 0));
  EXPECT_EQ(SampleLines({u"Target settings: REFRESH OUT OF DATE (Implicit) "}), TakeLog());
  EXPECT_TRUE(std::filesystem::is_regular_file(HostPath() / "alice" / "app.qxt"));

  // The file-map session never fetches: without the file the target reader fails.
  std::filesystem::remove(HostPath() / "alice" / "app.qxt");
  Open(Kind::kFileMap);
  ASSERT_EQ(0, m_session->Connect());
  TakeLog();  // the connection's own lines
  EXPECT_EQ(kVexaTargetMissing, SetTarget(Target(), 0));
  EXPECT_EQ((std::vector<std::u16string>{
                u"QXVEXA_SccSetTarget: " + Alice(u"app.qxt"), u"Target settings: REFRESH OUT OF DATE (Implicit) ",
                u"Unable to obtain required information from the target file.  Operation cannot continue."}),
            TakeLog());
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "alice" / "app.qxt"));
}

// A target in a subfolder whose list has an empty piece and libraries that do not exist yet; one of them lies
// in a folder that does not exist, so it cannot be created.
TEST_F(VexaSetTargetTest, ListedLibrariesAreResolvedAgainstTheTargetsFolderAndMissingOnesCreated) {
  MakeFile("alice/sub/two.qxt", "appname \"orvdemo\";\r\napplib \"..\\\\app.qxl\";\r\nliblist \"a.qxl;;b.qxl;..\\\\app.qxl\";\r\n");
  MakeFile("alice/sub/three.qxt",
           "appname \"orvdemo\";\r\napplib \"..\\\\app.qxl\";\r\nliblist \"c.qxl;nowhere\\\\lost.qxl;..\\\\app.qxl\";\r\n");
  const std::u16string a = Alice(u"sub\\a.qxl"), b = Alice(u"sub\\b.qxl"), c = Alice(u"sub\\c.qxl"),
                       lost = Alice(u"sub\\nowhere\\lost.qxl");
  for (Kind kind : kBothKinds) {
    SCOPED_TRACE(KindName(kind));
    std::filesystem::remove(HostPath() / "alice" / "sub" / "a.qxl");
    std::filesystem::remove(HostPath() / "alice" / "sub" / "b.qxl");
    std::filesystem::remove(HostPath() / "alice" / "sub" / "c.qxl");
    Open(kind);
    ASSERT_EQ(0, m_session->Connect());
    TakeLog();  // the connection's own lines
    std::vector<std::u16string> libraries;
    EXPECT_EQ(0, SetTarget(Path(u"alice\\sub\\two.qxt"), 5, &libraries));
    EXPECT_EQ((std::vector<std::u16string>{a, b, Alice(u"app.qxl")}), libraries);
    EXPECT_EQ(libraries, MachineLibraries());
    std::vector<std::u16string> log = TakeLog();
    for (const std::u16string& created : {a, b}) {
      EXPECT_NE(log.end(), std::find(log.begin(), log.end(), u"Successfully created library: " + created));
      EXPECT_EQ(1, ShrLibraryListable(m_pool, created.c_str())) << text::ToUtf8(created);
    }

    EXPECT_EQ(kVexaLibraryFailed, SetTarget(Path(u"alice\\sub\\three.qxt"), 5));
    log = TakeLog();
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(), u"Unable to create library: " + lost));
    EXPECT_EQ((std::vector<std::u16string>{a, b, Alice(u"app.qxl")}), MachineLibraries()) << "the list stays";
    // The library that could not be made left the refresh list, once; the others are still on it.
    LPCWSTR gone[] = {lost.c_str()};
    EXPECT_EQ(kVexaNotInRefreshList, m_session->ExcludeLibraryList(gone, 1));
    LPCWSTR kept[] = {c.c_str()};
    EXPECT_EQ(0, m_session->ExcludeLibraryList(kept, 1));
    EXPECT_EQ((std::vector<std::u16string>{u"QXVEXA_SccExcludeLibraryList: ",
                                           u"\tERROR: " + lost + u" not found in library refresh list.",
                                           u"QXVEXA_SccExcludeLibraryList: ", u"\t" + c + u" excluded."}),
              TakeLog());
  }
}


// The sample's application library without its application: SetTarget brings it in from its source.
TEST_F(VexaSetTargetTest, AMissingApplicationIsBootstrappedFromItsSource) {
  auto hasApplication = [&] {
    HLIBRARY library = ShrLibraryOpen(m_pool, Path(u"alice\\app.qxl").c_str(), 0, 0);
    bool found = library && ShrEntryFind(library, u"orvdemo.apl") == 0 && ShrEntryFind(library, u"orvdemo.sra") == 0;
    if (library) ShrLibraryClose(library);
    return found;
  };
  const std::filesystem::path source = HostPath() / "alice" / "orvdemo.sra";
  const std::u16string applicationSource = ExportText(u"app.qxl", u"orvdemo.sra");
  const std::u16string bootstrap = u"Bootstrapping Application...";

  // Provider-driven: fetched from the provider, imported, made current and deleted ("DelGenFiles").
  FillRecord(m_info, 1);
  DropApplication();
  std::filesystem::remove(source);
  Open(Kind::kProviderDriven);
  ASSERT_EQ(0, m_session->Connect());
  TakeLog();  // the connection's own lines
  EXPECT_EQ(0, SetTarget(Target(), 0));
  std::vector<std::u16string> log = TakeLog();
  std::vector<std::u16string> expected = SampleLines({u"Target settings: REFRESH OUT OF DATE (Implicit) "});
  ASSERT_GE(log.size(), expected.size() + 1);
  EXPECT_EQ(expected, std::vector<std::u16string>(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(expected.size())));
  EXPECT_EQ(bootstrap, log[expected.size()]);
  EXPECT_TRUE(hasApplication());
  EXPECT_EQ(std::make_pair(Alice(u"app.qxl"), std::u16string(u"orvdemo")), MachineApplication());
  EXPECT_FALSE(std::filesystem::exists(source)) << "the fetched source is deleted";

  // File-map, IMPORT ONLY: the source on disk is imported and kept.
  DropApplication();
  Open(Kind::kFileMap);
  ASSERT_EQ(0, m_session->Connect());
  TakeLog();  // the connection's own lines
  VmSetApplication(m_owner->Context()->vm, u"qxvm190.dll", u"__qx_default_application");
  ASSERT_FALSE(std::filesystem::exists(source));
  EXPECT_EQ(kVexaNoApplication, SetTarget(Target(), 4)) << "its source is not on disk";
  log = TakeLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(u"Application object not found: " + Alice(u"orvdemo.sra"), log.back());
  WriteExport(Path(u"alice\\orvdemo.sra"), applicationSource);
  ASSERT_EQ(0, SetTarget(Target(), 4));
  EXPECT_EQ(bootstrap, From(TakeLog(), bootstrap).front());
  EXPECT_TRUE(hasApplication());
  EXPECT_EQ(std::make_pair(Alice(u"app.qxl"), std::u16string(u"orvdemo")), MachineApplication());
  EXPECT_TRUE(std::filesystem::exists(source)) << "IMPORT ONLY keeps the source";
}

// With delete-generated-files set, an application source fetched for the bootstrap that does not compile stays
// on disk, named in the log.
TEST_F(VexaSetTargetTest, AFetchedApplicationSourceThatFailsItsImportIsKept) {
  std::u16string broken = ExportTextWith(u"app.qxl", u"orvdemo.sra", u"end type\r\n", u"this is not orvalang (\r\n");
  ASSERT_FALSE(broken.empty());
  ASSERT_TRUE(BobChanges(u"orvdemo.sra", broken));
  FillRecord(m_info, 1);
  DropApplication();
  Open(Kind::kProviderDriven);
  ASSERT_EQ(0, m_session->Connect());
  TakeLog();  // the connection's own lines
  SetTarget(Target(), 0);
  std::vector<std::u16string> log = TakeLog();
  EXPECT_NE(log.end(), std::find(log.begin(), log.end(), u"Source file kept, its import failed: " + Alice(u"orvdemo.sra")));
  EXPECT_TRUE(std::filesystem::exists(HostPath() / "alice" / "orvdemo.sra"));
}

// The application's source is missing from the provider and from the disk.
TEST_F(VexaSetTargetTest, AnApplicationWithoutSourceCannotBeBootstrapped) {
  MakeFile("alice/nosuch.qxt", "appname \"nosuch\";\r\napplib \"app.qxl\";\r\nliblist \"app.qxl\";\r\n");
  // The provider-driven session fetches the target first, so it is under control.
  ASSERT_TRUE(AliceAdds(u"nosuch.qxt"));
  struct Case {
    Kind kind;
    LONG flags;
    std::vector<std::u16string> lines;  // after "Bootstrapping Application..."
  };
  const Case cases[] = {
      {Kind::kProviderDriven,
       0,
       {u"SccGetLatest() failed because object is not under source control.",
        u"ERROR. BootstrapApplication: GetLatestVersion failed for " + Alice(u"nosuch.sra")}},
      {Kind::kProviderDriven, 4, {u"Application object not found: " + Alice(u"nosuch.sra")}},
      {Kind::kFileMap, 4, {u"Application object not found: " + Alice(u"nosuch.sra")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(KindName(c.kind)) + ", flags " + std::to_string(c.flags));
    Open(c.kind);
    ASSERT_EQ(0, m_session->Connect());
    TakeLog();  // the connection's own lines
    EXPECT_EQ(kVexaNoApplication, SetTarget(Path(u"alice\\nosuch.qxt"), c.flags));
    std::vector<std::u16string> log = TakeLog();
    ASSERT_GE(log.size(), 2u);
    std::vector<std::u16string> expected{u"Bootstrapping Application..."};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(expected, From(log, u"Bootstrapping Application..."));
    EXPECT_EQ(std::make_pair(std::u16string(u"qxvm190.dll"), std::u16string(u"__qx_default_application")),
              MachineApplication())
        << "the machine's own application stays current";
  }
}

}  // namespace
}  // namespace scctest
