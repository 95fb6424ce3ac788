// client_settings_test.cpp - the client's properties object, the workspace's "SourceControl" settings,
// finding a workspace's client, the editable checks, the source I/O objects and the library source folder.
#include <qxsys190.h>
#include <win/text.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "scc/source_control_exports.h"
#include "scc_fixture.h"

namespace scctest {
namespace {

// A null object, a failed GetBuffer and a null buffer all come back as "<null>", so a comparison
// with u"" passes for a text that is present but empty and fails for one that is absent.
std::u16string TextOf(IStringObject* text) {
  LPCWSTR buffer = nullptr;
  return text && SUCCEEDED(text->GetBuffer(&buffer)) && buffer ? std::u16string(buffer) : std::u16string(u"<null>");
}

// The returned holder owns the reference that ShrStringCreate hands out. Used as a temporary, as
// in SetLogFile(NewText(...).Get()), it lets go at the end of that statement, so the receiver must
// hold a reference of its own.
InterfacePtr<IStringObject> NewText(LPCWSTR text) {
  InterfacePtr<IStringObject> object;
  ShrStringCreate(text, object.Out());
  return object;
}

// Calls the getter by its position in the interface's method table instead of by name, so a method
// that moves to another slot fails these tests. The value starts at -99, which no test expects, so
// a getter that writes nothing is noticed too.
LONG ReadNumberSlot(IQX_SourceControlProperties* properties, int slot) {
  LONG value = -99;
  EXPECT_EQ(S_OK, testkit::CallSlot<HRESULT>(properties, slot, &value)) << slot;
  return value;
}

using ClientSettingsTest = SccFixture;

TEST_F(ClientSettingsTest, PropertiesWithoutASectionHoldTheDefaultsInTheirSlots) {
  // The object is counted: it starts with the reference taken here and goes away through Release
  // at the end, not through delete.
  auto* properties = new CQX_SourceControlProperties(m_host->Services(), u"P", u"U", nullptr, nullptr, nullptr, nullptr);
  struct Case {
    int slot;
    LONG value;
  };
  // Logging, log append, check-in comments, offline, delete generated files, refresh rate, diff files, log
  // level, unattended, unattended offline, diff strategy, clobber, array size, changed, text-out level.
  const Case cases[] = {{16, 1}, {18, 1}, {20, 0}, {21, 0}, {23, 1}, {24, 5}, {26, 0}, {27, 1},  {29, 0},
                        {30, 0}, {32, 0}, {33, 0}, {34, 25}, {37, 0}, {39, 1}, {40, 10}};
  for (const Case& c : cases) EXPECT_EQ(c.value, ReadNumberSlot(properties, c.slot)) << c.slot;
  // A second pass over the same slots, this time without an out pointer: the getter has to answer
  // E_FAIL instead of writing through null.
  for (const Case& c : cases) {
    if (c.slot == 40) continue;  // the one getter that trusts its out pointer
    EXPECT_EQ(E_FAIL, testkit::CallSlot<HRESULT>(properties, c.slot, static_cast<LONG*>(nullptr))) << c.slot;
  }
  InterfacePtr<IStringObject> text;
  EXPECT_EQ(S_OK, testkit::CallSlot<HRESULT>(properties, 6, text.Out()));
  EXPECT_EQ(u"P", TextOf(text.Get()));
  // Two ways of having no text: slot 10 succeeds with a null object, while slot 35 below succeeds
  // with an empty text. Callers of slot 10 therefore have to check the object as well as the
  // result.
  EXPECT_EQ(S_OK, testkit::CallSlot<HRESULT>(properties, 10, text.Out()));
  EXPECT_EQ(nullptr, text.Get());
  EXPECT_EQ(S_OK, testkit::CallSlot<HRESULT>(properties, 35, text.Out()));
  EXPECT_EQ(u"", TextOf(text.Get()));  // no credential text: an empty one
  EXPECT_EQ(E_FAIL, testkit::CallSlot<HRESULT>(properties, 3, text.Out()));
  EXPECT_EQ(nullptr, text.Get());
  // The properties object does not answer for the client's interface; the two are separate
  // objects.
  IUnknown* asked = nullptr;
  EXPECT_EQ(E_NOINTERFACE, properties->QueryInterface(IID_IQX_SourceControl, reinterpret_cast<void**>(&asked)));
  properties->Release();
}

TEST_F(ClientSettingsTest, SettersKeepTheirObjectsAndLoggingFollowsTheLogFile) {
  // The level goes into the profile before the object exists, so it counts whether it is read at
  // construction or later. Slot 27 then gives 3 instead of the default 1.
  SysWriteProfileString(nullptr, u"library", u"sccloglevel", u"3");
  auto* properties = new CQX_SourceControlProperties(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, u"pw");
  InterfacePtr<IStringObject> project = NewText(u"proj");
  // Setting the object it already holds must leave the reference count balanced. The test then
  // drops its own reference, so a setter that released once too often would have lost the text by
  // the time GetProject asks for it.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(S_OK, properties->SetProject(project.Get()));  // the same object twice
  project.Reset();
  InterfacePtr<IStringObject> held;
  properties->GetProject(held.Out());
  EXPECT_EQ(u"proj", TextOf(held.Get()));
  EXPECT_EQ(3, ReadNumberSlot(properties, 27));
  // With logging off, slot 27 reports level 0, but the 3 is kept underneath: it comes back below
  // as soon as logging is on again.
  properties->SetLogging(0);
  EXPECT_EQ(0, ReadNumberSlot(properties, 27));
  EXPECT_EQ(0, ReadNumberSlot(properties, 16));
  // A null log file is refused. A real one is kept and also turns logging back on, which is why
  // slot 16 goes from 0 to 1 without a call to SetLogging.
  EXPECT_EQ(E_FAIL, properties->SetLogFile(nullptr));
  EXPECT_EQ(S_OK, properties->SetLogFile(NewText(u"T:\\log\\x.log").Get()));
  EXPECT_EQ(1, ReadNumberSlot(properties, 16));
  EXPECT_EQ(3, ReadNumberSlot(properties, 27));
  InterfacePtr<IStringObject> logFile;
  EXPECT_EQ(S_OK, properties->GetLogFile(logFile.Out()));
  EXPECT_EQ(u"T:\\log\\x.log", TextOf(logFile.Get()));
  properties->Release();
}

TEST_F(ClientSettingsTest, ConnectionChangedComparesWithTheLastConnection) {
  struct Case {
    const char* name;
    const char16_t* lastProvider;
    const char16_t* lastProject;
    LONG changed;
  };
  // The object below is built for provider P and project proj. A difference in either one counts
  // as changed, but without a stored last project there is nothing to compare with, so the last
  // case gives 0 although Q differs from P.
  const Case cases[] = {
      {"same", u"P", u"proj", 0},
      {"another provider", u"Q", u"proj", 1},
      {"another project", u"P", u"other", 1},
      {"no last project", u"Q", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InterfacePtr<IQX_WorkspaceSettings> store;
    ASSERT_EQ(S_OK, SysOpenWorkspaceSettings(m_workspace.c_str(), nullptr, KEY_WRITE, store.Out()));
    // The section is emptied for each case. Otherwise the last one, which writes no LastProject,
    // would still find "other" from the case before it and report a change.
    store->DeleteKey(u"SourceControl");
    InterfacePtr<IQX_WorkspaceSettingsKey> key;
    ASSERT_EQ(S_OK, store->CreateKey(u"SourceControl", KEY_WRITE, key.Out()));
    key->SetText(u"LastProvider", c.lastProvider);
    if (c.lastProject) key->SetText(u"LastProject", c.lastProject);
    // Built after the keys are written, and without a host: the stored section is found through
    // the open workspace.
    auto* properties = new CQX_SourceControlProperties(nullptr, u"P", nullptr, u"proj", nullptr, nullptr, nullptr);
    EXPECT_EQ(c.changed, ReadNumberSlot(properties, 37));
    properties->Release();
  }
}

TEST_F(ClientSettingsTest, OptionsMakeTheRoundTripThroughTheStoreAndAWorkspacePath) {
  struct Case {
    LONG written, stored;
  };
  // The refresh rate is accepted from 1 to 600. The values 1 and 600 at the two ends come back
  // unchanged, while 0 and 601, just outside, come back as the default 5.
  for (const Case& c : {Case{0, 5}, Case{1, 1}, Case{600, 600}, Case{601, 5}}) {
    SCOPED_TRACE(c.written);
    SCC_OptionSettings options{};
    options.logging = 0;
    options.checkinComments = 1;
    options.offline = 1;
    options.deleteGeneratedFiles = 0;
    options.logAppend = 0;
    options.refreshRate = c.written;
    options.diffFiles = 1;
    options.clobberFiles = 1;
    ASSERT_EQ(S_OK, ShrStringCreate(u"T:\\log\\opt.log", &options.logFile));
    ASSERT_EQ(S_OK, SCC_WriteOptionSettings(nullptr, &options));
    // The caller keeps ownership of the log file text it passes in. Releasing it before the reads
    // shows that the name comes from the store and not from this object.
    options.logFile->Release();
    // A null path stands for the open workspace, and the second round names the same workspace by
    // its file. Both ways must lead to the same section.
    for (LPCWSTR path : {static_cast<LPCWSTR>(nullptr), m_workspace.c_str()}) {
      SCC_OptionSettings read{};
      ASSERT_EQ(S_OK, SCC_ReadOptionSettings(path, &read));
      EXPECT_EQ(0, read.logging);
      EXPECT_EQ(1, read.checkinComments);
      EXPECT_EQ(1, read.offline);
      EXPECT_EQ(0, read.deleteGeneratedFiles);
      EXPECT_EQ(0, read.logAppend);
      EXPECT_EQ(c.stored, read.refreshRate);
      EXPECT_EQ(1, read.diffFiles);
      EXPECT_EQ(1, read.clobberFiles);
      EXPECT_EQ(u"T:\\log\\opt.log", TextOf(read.logFile));
      // Reading hands out a new reference to the log file text, which the caller has to release.
      read.logFile->Release();
    }
  }
}

TEST_F(ClientSettingsTest, WritingOptionsReachesTheLiveClientAndFailsWithoutAStore) {
  BoundClient* client = BindClient();
  ASSERT_EQ(0, Connect(kProvider, 0));
  // The bound client is made to look connected, with the fixture's real connection as its
  // provider, so that writing the options has a live connection to update.
  client->pair.connected = 1;
  client->pair.provider = &m_connection;
  SCC_OptionSettings options{};
  options.logging = 1;
  options.refreshRate = 9;
  options.deleteGeneratedFiles = 0;
  ASSERT_EQ(S_OK, SCC_WriteOptionSettings(nullptr, &options));
  InterfacePtr<IQX_SourceControlProperties> properties;
  ASSERT_EQ(S_OK, QX_GetSourceControlProperties(m_host->Services(), properties.Out()));
  EXPECT_EQ(9, ReadNumberSlot(properties.Get(), 24));
  // Besides the store and the properties object, the write reaches the connection's binding:
  // deleteGeneratedFiles 0 arrives there as deleteAllowed 0.
  EXPECT_EQ(0, m_connection.binding->deleteAllowed);
  // Detached before the workspace closes, so the client no longer points at the fixture's
  // connection during the failing calls below.
  client->pair.provider = nullptr;
  m_host->CloseWorkspace();
  EXPECT_EQ(E_FAIL, SCC_WriteOptionSettings(nullptr, &options));
  SCC_OptionSettings read{};
  EXPECT_EQ(E_FAIL, SCC_ReadOptionSettings(nullptr, &read));
  // The structure was zeroed before the call, so this 5 was written by the failed read: callers
  // get usable defaults even with E_FAIL.
  EXPECT_EQ(5, read.refreshRate);
}

TEST_F(ClientSettingsTest, ConnectionTextsAreStoredAndNoneRemovesTheSection) {
  LPWSTR provider = nullptr;
  EXPECT_EQ(0, QX_IsSourceControlConfigured(m_host->Context()));
  // These calls return 1 for success and 0 for failure, not an HRESULT, so SUCCEEDED would take
  // both for success.
  ASSERT_EQ(1, SCC_StoreConnectionSettings(m_workspace.c_str(), u"P", nullptr, u"proj", u"T:\\server", u"T:\\alice"));
  EXPECT_EQ(1, QX_IsSourceControlConfigured(m_host->Context()));
  LPWSTR user = nullptr, local = nullptr;
  // Texts the caller does not want may be passed as null, here the project and the server folder.
  // The others are allocated from the given pool.
  ASSERT_EQ(1, SCC_ReadConnectionSettings(m_pool, nullptr, &provider, &user, nullptr, nullptr, &local));
  EXPECT_EQ(u"P", std::u16string(provider));
  // The user was stored as null and reads back as an empty text, not as a null pointer.
  EXPECT_EQ(u"", std::u16string(user));
  EXPECT_EQ(u"T:\\alice", std::u16string(local));
  BoundClient* client = BindClient();
  (void)client;
  // The provider name "(none)" is the request to remove the section; it is not stored as a
  // provider. A client is bound at this point, so the checks below can show what happens to its
  // live texts.
  EXPECT_EQ(1, SCC_StoreConnectionSettings(nullptr, u"(none)", nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(0, QX_IsSourceControlConfigured(m_host->Context()));
  // The live texts stay as they were.
  InterfacePtr<IQX_SourceControlProperties> properties;
  ASSERT_EQ(S_OK, QX_GetSourceControlProperties(m_host->Services(), properties.Out()));
  InterfacePtr<IStringObject> text;
  properties->GetProvider(text.Out());
  EXPECT_EQ(std::u16string(kProvider), TextOf(text.Get()));
  m_host->CloseWorkspace();
  EXPECT_EQ(0, SCC_StoreConnectionSettings(nullptr, u"P", nullptr, nullptr, nullptr, nullptr));
}

// Holds the process's file-size limit (which binds root as well) low, so a store that grows past it fails to
// write; a refused write is an error code, not a signal.
class SettingsFileSizeLimit {
 public:
  // The signal is ignored before the limit drops, because the default action of SIGXFSZ ends the
  // process. With it ignored, the write that crosses the limit fails with an error code instead.
  explicit SettingsFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_previous);
    m_handler = signal(SIGXFSZ, SIG_IGN);
    // Lowers just the soft limit and keeps the hard one, since an unprivileged process could not
    // raise a lowered hard limit again in the destructor.
    const rlimit limited{bytes, m_previous.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  // Undoes the two steps in reverse: the limit goes back up while the signal is still ignored, so
  // there is no moment with the low limit and the default action together.
  ~SettingsFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_previous);
    signal(SIGXFSZ, m_handler);
  }
  // Not copyable, because a copy would restore the limit and the handler a second time, possibly
  // in the middle of another holder's life.
  SettingsFileSizeLimit(const SettingsFileSizeLimit&) = delete;
  SettingsFileSizeLimit& operator=(const SettingsFileSizeLimit&) = delete;

 private:
  rlimit m_previous{};
  sighandler_t m_handler = nullptr;
};

// The third text makes the store too large to write: the call says so, the section is what it was before
// (gone when the call made it), and the live texts keep theirs.
TEST_F(ClientSettingsTest, AConnectionThatFailsToWriteIsReportedAndUndone) {
  BindClient();
  // Reads provider, user and project through the same lookup the product code uses. An absent text
  // becomes "<null>", so two snapshots can be compared as plain vectors.
  auto LiveTexts = [this] {
    InterfacePtr<IQX_SourceControlProperties> properties;
    EXPECT_EQ(S_OK, QX_GetSourceControlProperties(m_host->Services(), properties.Out()));
    std::vector<std::u16string> texts;
    for (auto getter : {&IQX_SourceControlProperties::GetProvider, &IQX_SourceControlProperties::GetUserId,
                        &IQX_SourceControlProperties::GetProject}) {
      InterfacePtr<IStringObject> text;
      if (properties) (properties.Get()->*getter)(text.Out());
      texts.push_back(TextOf(text.Get()));
    }
    return texts;
  };
  // At one byte per character, 8000 characters are already more than the 4096 bytes allowed below,
  // whereas the provider and user written before them are short enough to fit.
  const std::u16string tooLong(8000, u'p');
  struct Case {
    const char* name;
    bool sectionBefore;
  };
  const Case cases[] = {{"over stored texts", true}, {"without a section", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both branches write through the normal path while there is no limit yet. The "(none)" branch
    // also clears what the first case left, so the second one really starts without a section.
    if (c.sectionBefore)
      ASSERT_EQ(1, SCC_StoreConnectionSettings(m_workspace.c_str(), u"Old", u"olduser", u"oldproj", u"OA", u"OL"));
    else
      ASSERT_EQ(1, SCC_StoreConnectionSettings(m_workspace.c_str(), u"(none)", nullptr, nullptr, nullptr, nullptr));
    const std::vector<std::u16string> live = LiveTexts();
    // Starts at -1, which is neither of the call's answers, so the 0 checked below must come from
    // the call.
    LONG stored = -1;
    {
      // The limit holds for the whole process, so it is confined to this block. It has to be gone
      // before the checks, whose output or files could otherwise run into it as well.
      SettingsFileSizeLimit limit(4096);
      stored = SCC_StoreConnectionSettings(nullptr, u"New", u"newuser", tooLong.c_str(), u"NA", u"NL");
    }
    EXPECT_EQ(0, stored);
    LPWSTR texts[5] = {};
    const LONG read = SCC_ReadConnectionSettings(m_pool, nullptr, &texts[0], &texts[1], &texts[2], &texts[3], &texts[4]);
    if (c.sectionBefore) {
      ASSERT_EQ(1, read);
      const std::u16string expected[] = {u"Old", u"olduser", u"oldproj", u"OA", u"OL"};
      for (int i = 0; i < 5; ++i) EXPECT_EQ(expected[i], std::u16string(texts[i] ? texts[i] : u"<null>")) << i;
    } else {
      EXPECT_EQ(0, read);
      EXPECT_EQ(0, QX_IsSourceControlConfigured(m_host->Context()));
    }
    // The live texts are compared with the snapshot taken before the attempt: a failed store must
    // not leave the client with "New" while the section still says "Old".
    EXPECT_EQ(live, LiveTexts());
  }
}

TEST_F(ClientSettingsTest, FindingTheClientAnswersEachWay) {
  // The out pointers in this test start as the invalid address 1, so the null checks show that a
  // failing call clears its result instead of leaving it alone.
  IQX_SourceControl* client = reinterpret_cast<IQX_SourceControl*>(1);
  EXPECT_EQ(E_INVALIDARG, QX_GetSourceControl(nullptr, &client));
  EXPECT_EQ(nullptr, client);
  IQX_SourceControlProperties* properties = reinterpret_cast<IQX_SourceControlProperties*>(1);
  // No client has been bound yet, which gives E_FAIL; a missing host, as above, gives
  // E_INVALIDARG.
  EXPECT_EQ(E_FAIL, QX_GetSourceControlProperties(m_host->Services(), &properties));
  EXPECT_EQ(nullptr, properties);
  // A client without the operations interface answers the query's failure, not S_OK with null.
  BindClient(false);
  IQX_SourceControlOperations* operations = reinterpret_cast<IQX_SourceControlOperations*>(1);
  EXPECT_EQ(E_NOINTERFACE, QX_GetSourceControlOperations(m_host->Services(), &operations));
  EXPECT_EQ(nullptr, operations);
  ASSERT_EQ(S_OK, QX_GetSourceControl(m_host->Services(), &client));
  EXPECT_EQ(static_cast<IQX_SourceControl*>(m_client), client);
  // The lookup adds a reference for its caller, so each successful one is paired with a Release.
  client->Release();
  ASSERT_EQ(S_OK, QX_GetSourceControlProperties(m_host->Services(), &properties));
  properties->Release();
}

// An open-library-API session: not a workspace, it hands out the client it owns through slot 7.
class SessionObject final : public fakes::Counted<IQX_VexaSourceControl> {
 public:
  // The client is borrowed without a reference, so whoever creates the session must keep the
  // client alive for longer than the session.
  explicit SessionObject(IQX_SourceControl* client) : m_client(client) {}
  HRESULT QueryInterface(REFIID riid, void** out) override {
    *out = nullptr;
    // Answers for its own interface alone, not even for IUnknown. A lookup that tried the
    // workspace first gets E_NOINTERFACE and a null pointer.
    if (!IsEqualIID(riid, IID_IQX_VexaSourceControl)) return E_NOINTERFACE;
    *out = static_cast<IQX_VexaSourceControl*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT Connect() override { return E_NOTIMPL; }
  HRESULT SetTarget(IStringObject*, LONG, IEnumObjects**) override { return E_NOTIMPL; }
  HRESULT ExcludeLibraryList(LPCWSTR*, LONG) override { return E_NOTIMPL; }
  HRESULT RefreshTarget(LONG) override { return E_NOTIMPL; }
  // With no client, the out pointer is set to null before E_FAIL is returned. Otherwise the caller
  // gets a reference of its own, although the session itself holds none.
  HRESULT GetSourceControl(IQX_SourceControl** out) override {
    *out = m_client;
    if (!m_client) return E_FAIL;
    m_client->AddRef();
    return S_OK;
  }
  HRESULT GetImportOnly(LONG*) override { return E_NOTIMPL; }
  HRESULT Close() override { return E_NOTIMPL; }
  HRESULT GetLatestVersion(LONG, LPCWSTR*) override { return E_NOTIMPL; }
  HRESULT GetOffline(LONG*) override { return E_NOTIMPL; }
  HRESULT SetStatusCacheFile(LPCWSTR) override { return E_NOTIMPL; }
  void DeletingDestructor(UINT) override {}

 private:
  IQX_SourceControl* m_client;
};

TEST_F(ClientSettingsTest, ASessionObjectHandsOutItsOwnClient) {
  auto* properties = new CQX_SourceControlProperties(nullptr, u"V", nullptr, nullptr, nullptr, nullptr, nullptr);
  auto* owned = new BoundClient(properties, true);
  auto* session = new SessionObject(static_cast<IQX_SourceControl*>(owned));
  IQX_SourceControl* client = nullptr;
  ASSERT_EQ(S_OK, QX_GetSourceControl(session, &client));
  EXPECT_EQ(static_cast<IQX_SourceControl*>(owned), client);
  client->Release();
  IQX_SourceControlOperations* operations = nullptr;
  ASSERT_EQ(S_OK, QX_GetSourceControlOperations(session, &operations));
  operations->Release();
  session->Release();
  // After the Release above, the variable still holds the old address, so the null check below
  // proves that the failing call overwrote it.
  auto* empty = new SessionObject(nullptr);
  EXPECT_EQ(E_FAIL, QX_GetSourceControl(empty, &client));
  EXPECT_EQ(nullptr, client);
  empty->Release();
  // Released last, after both sessions are gone, because the first session points at this client
  // without holding it.
  owned->Release();
}

TEST_F(ClientSettingsTest, AReadOnlyWorkspaceFileIsNotEditableButTakesSettings) {
  EXPECT_EQ(1, QX_IsWorkspaceEditable(m_host->Services()));
  SetFileAttributesW(m_workspace.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(0, QX_IsWorkspaceEditable(m_host->Services()));
  // Its settings live apart from it.
  EXPECT_EQ(1, SCC_StoreConnectionSettings(nullptr, u"P", u"U", u"proj", u"A", u"L"));
  EXPECT_EQ(1, QX_IsSourceControlConfigured(m_host->Context()));
  // The file is still read-only here, so the 1 comes from the missing host: without one, the
  // answer is editable.
  EXPECT_EQ(1, QX_IsWorkspaceEditable(nullptr));
}

TEST_F(ClientSettingsTest, FileIoObjectsChangeOnlyTheReadOnlyAttribute) {
  InterfacePtr<IQX_SourceControlIOObject> io;
  ASSERT_EQ(S_OK, QX_CreateSourceIOFile(io.Out()));
  MakeFile("f.txt", "x");
  const std::u16string file = Path(u"f.txt");
  // The temporary attribute is there as a witness: it must survive when the read-only one is
  // cleared, which a setter that wrote the whole attribute word would not manage.
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_TEMPORARY);
  LONG readOnly = -1;
  EXPECT_EQ(S_OK, io->IsReadOnly(file.c_str(), 0, &readOnly));
  EXPECT_EQ(1, readOnly);
  EXPECT_EQ(S_OK, io->SetReadOnly(file.c_str(), 0, 0));
  EXPECT_EQ(S_OK, io->IsReadOnly(file.c_str(), 0, &readOnly));
  EXPECT_EQ(0, readOnly);
  DWORD attributes = 0;
  EXPECT_EQ(S_OK, io->GetAttributes(file.c_str(), 0, &attributes));
  EXPECT_EQ(DWORD{FILE_ATTRIBUTE_TEMPORARY}, attributes & (FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_READONLY));
  const std::u16string missing = Path(u"none.txt");
  // Asking about a missing file is not an error: it counts as writable and has no attributes.
  // Changing it does fail, as the SetReadOnly call below shows.
  EXPECT_EQ(S_OK, io->IsReadOnly(missing.c_str(), 0, &readOnly));
  EXPECT_EQ(0, readOnly);
  EXPECT_EQ(S_OK, io->GetAttributes(missing.c_str(), 0, &attributes));
  EXPECT_EQ(0u, attributes);
  EXPECT_EQ(E_FAIL, io->SetReadOnly(missing.c_str(), 0, 1));
  IUnknown* other = nullptr;
  EXPECT_EQ(E_NOINTERFACE, io->QueryInterface(IID_IQX_SourceControl, reinterpret_cast<void**>(&other)));
}

TEST_F(ClientSettingsTest, LibraryIoObjectsSupportNothingAndHoldTheirHostOnce) {
  // The object can be created with or without a host and behaves the same in both cases.
  for (IUnknown* host : {static_cast<IUnknown*>(nullptr), static_cast<IUnknown*>(m_host->Services())}) {
    InterfacePtr<IQX_SourceControlIOObject> io;
    ASSERT_EQ(S_OK, QX_CreateSourceIOQXL(host, io.Out()));
    LONG flag = 0;
    DWORD attributes = 0;
    // Two different refusals: the read-only calls answer E_FAIL, the attribute calls E_NOTIMPL.
    // Callers that tell the codes apart depend on this.
    EXPECT_EQ(E_FAIL, io->IsReadOnly(u"x", 0, &flag));
    EXPECT_EQ(E_FAIL, io->SetReadOnly(u"x", 0, 1));
    EXPECT_EQ(E_NOTIMPL, io->GetAttributes(u"x", 0, &attributes));
    EXPECT_EQ(E_NOTIMPL, io->SetAttributes(u"x", 0, 0));
  }
  // The client's count goes from 1 to 2 while the object lives and back to 1 when the block ends,
  // so the last Release returns 0. A reference left behind would make it return 1.
  auto* owned = new BoundClient(nullptr);
  {
    InterfacePtr<IQX_SourceControlIOObject> io;
    ASSERT_EQ(S_OK, QX_CreateSourceIOQXL(static_cast<IQX_SourceControl*>(owned), io.Out()));
  }
  EXPECT_EQ(0u, owned->Release());  // the object released the host it held, once
}

TEST_F(ClientSettingsTest, TheLibrarySourceFolderLiesBelowTheWorkspaceFolder) {
  WCHAR buffer[260] = u"untouched";
  // The workspace folder is matched without regard to case and the result takes the workspace's
  // own spelling: WS\lib\a.qxl becomes ws\ws_objects\lib\a.qxl.src.
  EXPECT_EQ(S_OK, QX_SourceControl_GetQXLSrcPath(Path(u"WS\\lib\\a.qxl").c_str(), buffer));
  EXPECT_EQ(Path(u"ws\\ws_objects\\lib\\a.qxl.src"), std::u16string(buffer));
  // The marker text is put back, so the failing calls below can show that they leave the caller's
  // buffer alone.
  std::memcpy(buffer, u"untouched", sizeof(u"untouched"));
  EXPECT_EQ(E_FAIL, QX_SourceControl_GetQXLSrcPath(Path(u"other\\a.qxl").c_str(), buffer));
  EXPECT_EQ(u"untouched", std::u16string(buffer));
  // A source path that would not fit the caller's 260 characters is refused.
  std::u16string deep = Path(u"ws\\") + std::u16string(240, u'd') + u"\\a.qxl";
  EXPECT_EQ(E_FAIL, QX_SourceControl_GetQXLSrcPath(deep.c_str(), buffer));
  EXPECT_EQ(u"untouched", std::u16string(buffer));
  EXPECT_EQ(E_FAIL, QX_SourceControl_GetQXLSrcPath(deep.c_str(), nullptr));
  m_host->CloseWorkspace();
  // The same kind of path that worked above fails once the workspace is closed, because there is
  // no folder left to place it under.
  EXPECT_EQ(E_FAIL, QX_SourceControl_GetQXLSrcPath(Path(u"ws\\lib\\a.qxl").c_str(), buffer));
  // Without the Git/SVN user interface's compiler object there is no entry information.
  EXPECT_EQ(E_FAIL, QX_SourceControl_GetQxlEntryInfo(nullptr, nullptr, nullptr, nullptr, nullptr));
}

}  // namespace
}  // namespace scctest
