// vexa_session_test.cpp - open-library-API sessions as the API creates, connects and closes them: the record
// made absolute, the owner's registration, the client's settings, Connect's codes, the file-map program,
// the client handed out and gone, files fetched by relative names, libraries excluded, the status-cache file.
#include <gtest/gtest.h>
#include <win/text.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "framework/holders/interface_ptr.h"
#include "framework/utilities/source_control_properties.h"
#include "scc/source_control.h"
#include "vexa_target_fixture.h"

namespace scctest {
namespace {

using CreateFunction = std::function<HRESULT(IQX_ServiceContainer*, VexaConnectInfo*, IQX_VexaSourceControl**)>;

// One way of creating a session, with what the session must report straight after creation. A new
// export joins the checks by adding a row to kExports.
struct Export {
  const char* name;
  CreateFunction create;
  // The value GetOffline must give, and also the one the client's GetUnattendedOffline must give.
  LONG offline;
  LONG importOnly;  // before any target is set
};

// The extended functions take two more arguments than CreateFunction allows, so a lambda fills
// them in with nullptr and 1. Both rows that pass this 1 expect offline 1, and both file-map rows
// expect import-only 1 whatever their offline value.
const Export kExports[] = {
    {"provider-driven, plain", QX_CreateVexaSourceControlUsingInfo, 0, 0},
    {"provider-driven, extended",
     [](IQX_ServiceContainer* o, VexaConnectInfo* i, IQX_VexaSourceControl** s) {
       return QX_CreateVexaSourceControlUsingExtendedInfo(o, i, s, nullptr, 1);
     },
     1, 0},
    {"file-map, plain", QX_CreateVexaSourceControlExUsingInfo, 0, 1},
    {"file-map, extended",
     [](IQX_ServiceContainer* o, VexaConnectInfo* i, IQX_VexaSourceControl** s) {
       return QX_CreateVexaSourceControlExUsingExtendedInfo(o, i, s, nullptr, 1);
     },
     1, 1},
};

// The id the owner writes into its "register" and "unregister" events. It is the same for all four
// exports, so the events don't tell the two session kinds apart.
const std::string kSessionId = "{10605061-A381-43F2-97DF-69782F6A00EA}";

// Copies at most capacity - 1 characters and then terminates, so an overlong value is cut: with
// capacity 32 a 40-character name keeps its first 31. The capacity must be at least 1, because 0 -
// 1 wraps to a huge size_t. Characters behind the terminator keep their old values.
void SetField(WCHAR* field, size_t capacity, std::u16string_view value) {
  size_t length = std::min(value.size(), capacity - 1);
  std::copy_n(value.data(), length, field);
  field[length] = 0;
}

// The characters are copied into the result, which therefore outlives the string object. A null
// object skips GetBuffer and leaves the buffer pointer null.
std::u16string Text(IStringObject* object) {
  LPCWSTR buffer = nullptr;
  if (object) object->GetBuffer(&buffer);
  return std::u16string(text::View(buffer));
}

// Puts the current directory back when the test leaves.
class CurrentDirectory {
 public:
  // The old directory is read before the change, since it can't be recovered afterwards. A failed
  // change is recorded as a test failure but doesn't stop the test, which then runs on in the old
  // directory.
  explicit CurrentDirectory(const std::u16string& path) {
    WCHAR buffer[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH, buffer);
    m_saved = buffer;
    EXPECT_TRUE(SetCurrentDirectoryW(path.c_str())) << text::ToUtf8(path);
  }
  // The current directory belongs to the whole process, so leaving it changed would alter how
  // later tests resolve relative names. As a destructor this also runs when an ASSERT returns
  // early.
  ~CurrentDirectory() { SetCurrentDirectoryW(m_saved.c_str()); }

 private:
  std::u16string m_saved;
};

class VexaSessionTest : public VexaTargetFixture {
 protected:
  // The result holds its own reference, while the client reference taken here ends on return. It
  // is empty if the session hands out no client, so callers assert it before use.
  InterfacePtr<IQX_SourceControlProperties> SessionProperties(IQX_VexaSourceControl* session) {
    InterfacePtr<IQX_SourceControl> client;
    InterfacePtr<IQX_SourceControlProperties> properties;
    EXPECT_EQ(S_OK, session->GetSourceControl(client.Out()));
    if (client) client->QueryInterface(IID_IQX_SourceControlProperties, reinterpret_cast<void**>(properties.Out()));
    return properties;
  }
  // Returns a bare pointer, null if there is no client. The client reference taken here is gone on
  // return, so the tests read the connection before they close the session.
  QX_SccConnection* ConnectionOf(IQX_VexaSourceControl* session) {
    InterfacePtr<IQX_SourceControl> client;
    QX_SccConnection* pair = nullptr;
    if (SUCCEEDED(session->GetSourceControl(client.Out())) && client) client->GetConnection(&pair);
    return pair;
  }
};

// Runs each of the four exports with each of the four records, 16 sessions in all, from creation
// through Close to the last Release.
TEST_F(VexaSessionTest, EveryExportResolvesTheRecordRegistersAndConfiguresItsClient) {
  struct Record {
    const char* name;
    std::u16string provider;
    std::u16string project;
    std::u16string localPath;
    std::u16string expectedProject;
    std::u16string expectedLocalPath;
  };
  // Set before any session is created, because creation resolves the relative paths: "Work\Proj"
  // becomes alice's folder plus "work\proj".
  CurrentDirectory current(Path(u"alice"));
  const Record records[] = {
      {"lower-cased, trailing backslash dropped", kProvider, u"Sample", u"C:\\Work\\Proj\\", u"Sample",
       u"c:\\work\\proj"},
      {"case-sensitive provider keeps the case", u"CM Synergy", u"Sample", u"C:\\Work\\Proj\\", u"Sample",
       u"C:\\Work\\Proj"},
      {"relative paths against the current directory", kProvider, u"Sample", u"Work\\Proj", u"Sample",
       Alice(u"work\\proj")},
      {"the folder provider's project made absolute", u"DU Dovezi", u"Repo\\Main\\", u"C:\\Work\\Proj",
       Alice(u"repo\\main"), u"c:\\work\\proj"},
  };
  // One owner serves all 16 rounds. TakeEvents empties its list, so each comparison sees just what
  // happened since the previous one.
  VexaOwner* owner = VexaOwner::Create();
  ASSERT_NE(nullptr, owner);
  for (const Export& e : kExports)
    for (const Record& r : records) {
      SCOPED_TRACE(std::string(e.name) + ": " + r.name);
      VexaConnectInfo info{};
      SetField(info.providerName, 32, r.provider);
      SetField(info.userId, 32, u"alice");
      SetField(info.project, kVexaPathCapacity, r.project);
      SetField(info.localProjectPath, kVexaPathCapacity, r.localPath);
      SetField(info.logFile, kVexaPathCapacity, m_logFile);
      // Both flags are set to 1 in a zeroed record, so reading 1 back from the client shows that
      // they were carried over.
      info.logAppend = 1;
      info.deleteGeneratedFiles = 1;
      IQX_VexaSourceControl* session = nullptr;
      ASSERT_EQ(S_OK, e.create(owner, &info, &session));
      ASSERT_NE(nullptr, session);
      // Creation writes the resolved paths back into the caller's own record, which is why info is
      // compared here and not a copy.
      EXPECT_EQ(r.expectedLocalPath, std::u16string(info.localProjectPath));
      EXPECT_EQ(r.expectedProject, std::u16string(info.project));
      EXPECT_EQ(std::vector<std::string>{"register " + kSessionId}, owner->TakeEvents());
      EXPECT_EQ(static_cast<IUnknown*>(session), owner->Registered(IID_IQX_VexaSourceControl));

      // Starts at -1, since both 0 and 1 are valid answers and a getter that wrote nothing would
      // otherwise pass unnoticed.
      LONG value = -1;
      EXPECT_EQ(S_OK, session->GetOffline(&value));
      EXPECT_EQ(e.offline, value);
      EXPECT_EQ(S_OK, session->GetImportOnly(&value));
      EXPECT_EQ(e.importOnly, value);
      EXPECT_EQ(E_FAIL, session->GetOffline(nullptr));
      EXPECT_EQ(E_FAIL, session->GetImportOnly(nullptr));

      InterfacePtr<IQX_SourceControlProperties> properties = SessionProperties(session);
      ASSERT_TRUE(properties);
      InterfacePtr<IStringObject> logFile;
      properties->GetLogFile(logFile.Out());
      EXPECT_EQ(m_logFile, Text(logFile.Get()));
      InterfacePtr<IStringObject> localRoot;
      properties->GetLocalRoot(localRoot.Out());
      EXPECT_EQ(r.expectedLocalPath, Text(localRoot.Get()));
      LONG append = 0, deleteGenerated = 0, unattended = 0, unattendedOffline = -1;
      properties->GetLogAppend(&append);
      properties->GetDelGenFiles(&deleteGenerated);
      properties->GetUnattended(&unattended);
      properties->GetUnattendedOffline(&unattendedOffline);
      EXPECT_EQ(1, append);
      EXPECT_EQ(1, deleteGenerated);
      EXPECT_EQ(1, unattended);
      EXPECT_EQ(e.offline, unattendedOffline);
      // Drops the test's hold on the client's properties before the session closes.
      properties.Reset();

      EXPECT_EQ(S_OK, session->Close());
      EXPECT_EQ(std::vector<std::string>{"unregister " + kSessionId}, owner->TakeEvents());
      EXPECT_EQ(nullptr, owner->Registered(IID_IQX_VexaSourceControl));
      // A count of 0 shows that after Close nobody, the owner's registration included, still holds
      // a reference to the session.
      EXPECT_EQ(0u, session->Release());
    }
  owner->Release();
}

TEST_F(VexaSessionTest, WithoutALogFileTheClientGetsNoLogSettings) {
  VexaOwner* owner = VexaOwner::Create();
  ASSERT_NE(nullptr, owner);
  VexaConnectInfo info{};
  FillRecord(info);
  info.logFile[0] = 0;
  IQX_VexaSourceControl* session = nullptr;
  ASSERT_EQ(S_OK, QX_CreateVexaSourceControlExUsingInfo(owner, &info, &session));
  InterfacePtr<IQX_SourceControlProperties> properties = SessionProperties(session);
  ASSERT_TRUE(properties);
  InterfacePtr<IStringObject> logFile;
  properties->GetLogFile(logFile.Out());
  EXPECT_EQ(u"", Text(logFile.Get()));
  properties.Reset();
  session->Close();
  session->Release();
  owner->Release();
}

TEST_F(VexaSessionTest, ConnectOnlineFillsTheRecordOnlyForTheProviderDrivenSession) {
  for (Kind kind : {Kind::kProviderDriven, Kind::kFileMap}) {
    SCOPED_TRACE(kind == Kind::kFileMap ? "file-map" : "provider-driven");
    // Filled afresh in each round: the provider-driven round has capabilities written into m_info,
    // and the file-map round that follows expects 0 there.
    FillRecord(m_info);
    Open(kind);
    ASSERT_EQ(S_OK, m_session->Connect());
    QX_SccConnection* pair = ConnectionOf(m_session);
    // The checks are chained so that a null link fails the assertion before the lines below
    // dereference it.
    ASSERT_TRUE(pair && pair->provider && pair->provider->binding);
    EXPECT_EQ(kSccStateIdle, pair->connected);
    const SMS_Binding& binding = *pair->provider->binding;
    // If the provider reported 0, the next comparison would hold even for a session that never
    // filled the record.
    ASSERT_NE(0, binding.capabilities);
    EXPECT_EQ(kind == Kind::kProviderDriven ? binding.capabilities : 0, m_info.capabilities);
    EXPECT_EQ(kind == Kind::kProviderDriven ? binding.commentLength : 0, m_info.commentLength);
    CloseSession();
  }
}

TEST_F(VexaSessionTest, ConnectOfflineReachesTheOfflineState) {
  for (Kind kind : {Kind::kProviderDriven, Kind::kFileMap}) {
    SCOPED_TRACE(kind == Kind::kFileMap ? "file-map" : "provider-driven");
    // Lives for one round, so each session kind gets its own record of program runs; the offline
    // file-map session does start that program.
    BrevoltRecord brevolt(HostPath());
    FillRecord(m_info);
    Open(kind, 1);
    EXPECT_EQ(S_OK, m_session->Connect());
    QX_SccConnection* pair = ConnectionOf(m_session);
    ASSERT_TRUE(pair);
    EXPECT_EQ(kSccStateOffline, pair->connected);
    EXPECT_EQ(0, m_info.capabilities);
    CloseSession();
  }
}

TEST_F(VexaSessionTest, ConnectFailuresGiveTheirCodesButTheFileMapSessionReportsNone) {
  struct Case {
    const char* name;
    std::function<void(VexaConnectInfo&)> arrange;
    // The code expected from the provider-driven session only; the file-map session must return
    // S_OK for the same failure.
    HRESULT providerDriven;
  };
  const Case cases[] = {
      {"provider not installed", [](VexaConnectInfo& i) { SetField(i.providerName, 32, u"Nobody"); },
       kVexaProviderRegistry},
      {"provider library missing", [&](VexaConnectInfo&) { Register(kProvider, {}, "no-such-provider.so"); },
       kVexaProviderLibrary},
      {"project not open", [](VexaConnectInfo& i) { SetField(i.project, kVexaPathCapacity, u"nope"); },
       kVexaProjectNotOpen},
      {"initialisation failed", [&](VexaConnectInfo&) { Register(kProvider, {{u"InitializeResult", 0xFFFFFFFFu}}); },
       kVexaConnectFailed},
  };
  for (const Case& c : cases)
    for (Kind kind : {Kind::kProviderDriven, Kind::kFileMap}) {
      SCOPED_TRACE(std::string(c.name) + (kind == Kind::kFileMap ? ", file-map" : ", provider-driven"));
      // Undoes the previous case, which may have registered a missing library or a failing
      // initialisation. The order matters: defaults first, then the case's change, then Open,
      // which creates the session from the record.
      Register(kProvider);
      FillRecord(m_info);
      c.arrange(m_info);
      Open(kind);
      EXPECT_EQ(kind == Kind::kProviderDriven ? c.providerDriven : S_OK, m_session->Connect());
      EXPECT_EQ(0, m_info.capabilities);
      CloseSession();
    }
  // Offline 2 is not offline for the client: it connects online, which a session told offline refuses.
  Register(kProvider);
  // The registration is restored just above because the last case left one that fails
  // initialisation with the very code expected below; the check would then pass whatever offline 2
  // did.
  FillRecord(m_info);
  Open(Kind::kProviderDriven, 2);
  EXPECT_EQ(kVexaConnectFailed, m_session->Connect());
}

TEST_F(VexaSessionTest, TheFileMapProgramRunsAroundAnOfflineFileMapSessionOnly) {
  struct Case {
    const char* name;
    Kind kind;
    LONG offline;
    bool runs;
  };
  const Case cases[] = {
      {"file-map offline 1", Kind::kFileMap, 1, true},
      {"file-map offline 2", Kind::kFileMap, 2, false},
      {"file-map online", Kind::kFileMap, 0, false},
      {"provider-driven offline 1", Kind::kProviderDriven, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A failing run changes nothing for the caller.
    BrevoltRecord brevolt(HostPath(), 3);
    FillRecord(m_info);
    Open(c.kind, c.offline);
    // Read after Open, because creating the session lower-cases the path in the record, and the
    // program is given that form.
    const std::string local = text::ToUtf8(m_info.localProjectPath);
    EXPECT_EQ(text::ToUtf8(text::ToLower(Path(u"alice"))), local);
    // The result is left unchecked, as it differs between the cases and only the program's runs
    // matter here.
    m_session->Connect();
    using Runs = std::vector<std::vector<std::string>>;
    // Connecting runs the program with the local path as its sole argument; Close runs it again
    // with "-u" before the path. TakeRuns empties the record, so the second check sees only the
    // run made by Close.
    EXPECT_EQ((c.runs ? Runs{{local}} : Runs{}), brevolt.TakeRuns());
    EXPECT_EQ(S_OK, m_session->Close());
    EXPECT_EQ((c.runs ? Runs{{"-u", local}} : Runs{}), brevolt.TakeRuns());
    CloseSession();
  }
}

TEST_F(VexaSessionTest, AfterCloseTheSessionHasNoClientToHandOut) {
  Open(Kind::kFileMap);
  ASSERT_EQ(S_OK, m_session->Connect());
  TakeLog();
  EXPECT_EQ(S_OK, m_session->Close());
  std::vector<std::u16string> closing = TakeLog();
  ASSERT_FALSE(closing.empty());
  EXPECT_EQ(u"QXVEXA_SccClose", closing.front());

  // A non-null start value, so that the null check below proves the failing call cleared the
  // pointer.
  IQX_SourceControl* client = reinterpret_cast<IQX_SourceControl*>(1);
  EXPECT_EQ(static_cast<HRESULT>(0x80004002), m_session->GetSourceControl(&client));
  EXPECT_EQ(nullptr, client);
  EXPECT_EQ(std::vector<std::u16string>{u"Unable to obtain required Source Control Interface.    Operation cannot "
                                        u"continue."},
            TakeLog());
  // A second Close has no client to disconnect.
  EXPECT_EQ(S_OK, m_session->Close());
  EXPECT_EQ(std::vector<std::u16string>{u"QXVEXA_SccClose"}, TakeLog());
  // QX_GetSourceControl reaches a session's client through it, and nothing once it is closed.
  EXPECT_EQ(E_NOINTERFACE, QX_GetSourceControl(m_session, &client));
  Open(Kind::kProviderDriven);
  IQX_SourceControl* direct = nullptr;
  ASSERT_EQ(S_OK, m_session->GetSourceControl(&direct));
  ASSERT_EQ(S_OK, QX_GetSourceControl(m_session, &client));
  // Both routes must lead to the same client object. Each call added a reference, hence the two
  // releases.
  EXPECT_EQ(direct, client);
  client->Release();
  direct->Release();
}

TEST_F(VexaSessionTest, GetLatestVersionFetchesNamesRelativeToTheCurrentDirectory) {
  const std::u16string entry = u"notes.txt";
  const std::u16string file = Path(u"alice\\" + entry);
  WriteExport(file, u"alice's notes\r\n");
  // The bytes on disk are kept for the comparison after the fetch, since the local file is deleted
  // in between.
  const std::string archived = HostContents("alice/notes.txt");
  LPCWSTR adding[] = {file.c_str()};
  ASSERT_EQ(S_OK, m_alice->Add(1, adding, u"notes", nullptr, nullptr));
  Open(Kind::kProviderDriven, 0, u"2");
  ASSERT_EQ(S_OK, m_session->Connect());
  TakeLog();
  // DeleteFileW refuses a read-only file, so the attribute is cleared first.
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_TRUE(DeleteFileW(file.c_str()));
  {
    CurrentDirectory current(Path(u"alice"));
    LPCWSTR names[] = {entry.c_str()};
    EXPECT_EQ(S_OK, m_session->GetLatestVersion(1, names));
  }
  EXPECT_EQ(archived, HostContents("alice/notes.txt"));
  std::vector<std::u16string> log = TakeLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(u"QXVEXA_SccGetLatestVer", log.front());
  // The name was given as plain "notes.txt", yet the log shows it with alice's full path, which
  // proves where it was resolved.
  EXPECT_EQ(u"\t" + Alice(entry), log.back());
}

TEST_F(VexaSessionTest, ExcludeLibraryListTakesKnownLibrariesOffAndReportsTheRest) {
  Open(Kind::kFileMap);
  ASSERT_EQ(S_OK, m_session->Connect());
  // Serves three calls through its count: 0 is refused, 2 reaches the empty name and is refused,
  // and 1 covers only app.qxl and succeeds at the end.
  LPCWSTR oneEmpty[] = {u"app.qxl", u""};
  LPCWSTR oneNull[] = {u"app.qxl", nullptr};
  struct Refused {
    const char* name;
    LPCWSTR* names;
    LONG count;
  };
  // These are tried before any target is set and must leave the log empty. A bad second name
  // refuses the whole list, although app.qxl before it is a proper name.
  const Refused refused[] = {
      {"count 0", oneEmpty, 0}, {"no array", nullptr, 1}, {"an empty name", oneEmpty, 2}, {"a null name", oneNull, 2}};
  TakeLog();
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(kVexaNoNames, m_session->ExcludeLibraryList(r.names, r.count));
    EXPECT_TRUE(TakeLog().empty());
  }

  ASSERT_EQ(S_OK, SetTarget(Target(), kVexaImportOnly));
  TakeLog();
  CurrentDirectory current(Path(u"alice"));
  // The unknown library comes first to show that the loop goes on after it. "Shared.qxl" is found
  // despite its capital letter.
  LPCWSTR names[] = {u"nothere.qxl", u"Shared.qxl"};
  // One missing name decides the code for the whole call, even though the other library was taken
  // off.
  EXPECT_EQ(kVexaNotInRefreshList, m_session->ExcludeLibraryList(names, 2));
  EXPECT_EQ((std::vector<std::u16string>{u"QXVEXA_SccExcludeLibraryList: ",
                                         u"\tERROR: " + Alice(u"nothere.qxl") + u" not found in library refresh list.",
                                         u"\t" + Alice(u"shared.qxl") + u" excluded."}),
            TakeLog());
  // Taken off once: the second time it is not there.
  EXPECT_EQ(kVexaNotInRefreshList, m_session->ExcludeLibraryList(names + 1, 1));
  EXPECT_EQ(S_OK, m_session->ExcludeLibraryList(oneEmpty, 1));
}

TEST_F(VexaSessionTest, TheStatusCacheFileTakesTheCacheExtension) {
  struct Case {
    LPCWSTR given;
    std::u16string kept;
  };
  // A name containing ".qxw" is cut there and gets ".qxc", so "app.qxwx" gives "app.qxc" and not
  // "app.qxcx". Names with no extension or a shorter one stay as they are. None of these files may
  // exist on disk, because the test relies on the error for a missing one.
  const Case cases[] = {
      {u"c:\\ws\\app.qxw", u"c:\\ws\\app.qxc"},
      {u"c:\\ws\\app", u"c:\\ws\\app"},
      {u"c:\\ws\\app.q", u"c:\\ws\\app.q"},
      {u"c:\\ws\\app.qxwx", u"c:\\ws\\app.qxc"},
  };
  BrevoltRecord brevolt(HostPath());
  Open(Kind::kFileMap, 1);
  EXPECT_EQ(E_FAIL, m_session->SetStatusCacheFile(nullptr));
  // With no name kept, the refused null included, the target gets a different code from the one
  // for a named but missing file.
  EXPECT_EQ(kVexaOfflineNoCacheFile, SetTarget(Target(), kVexaImportOnly | kVexaExcludeCheckout));
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.given));
    EXPECT_EQ(S_OK, m_session->SetStatusCacheFile(c.given));
    TakeLog();
    // The name kept is the one a missing cache file is reported by.
    EXPECT_EQ(kVexaOfflineCacheUnreadable, SetTarget(Target(), kVexaImportOnly | kVexaExcludeCheckout));
    std::vector<std::u16string> log = TakeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(u"ERROR:  To use EXCLUDE CHECKOUT when connecting offline, " + c.kept + u" must exist.", log.back());
  }
}

}  // namespace
}  // namespace scctest
