// scc_fixture.cpp - the SCC client's test set-up.
#include "scc_fixture.h"

#include <automation.h>
#include <ide_services.h>
#include <win/text.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "entrydialogs/log/sms_log.h"
#include "framework/utilities/service_query.h"
#include "server_setup.h"
#include "testkit/scc_server.h"

namespace scctest {

// Builds what each SCC test runs on: a folder server, its registered provider, an IDE host with an
// open workspace, and a connection record over them. Connect fills that record, and AliceFile
// needs it connected before it can add a file. BindClient instead hands the host a client whose
// connection pair the test controls, and Client finds whichever client the workspace holds. The
// pane, log and journal readers then show what the code under test left behind, and TearDown
// undoes it all from the connection outwards.
HRESULT BoundClient::QueryInterface(REFIID riid, void** out) {
  *out = nullptr;
  // The properties are a separate object, so that request is forwarded and returns at once.
  // Falling through would add a reference to this client instead of the object handed out.
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IQX_SourceControl))
    *out = static_cast<IQX_SourceControl*>(this);
  else if (m_withOperations && IsEqualIID(riid, IID_IQX_SourceControlOperations))
    *out = static_cast<IQX_SourceControlOperations*>(this);
  else if (m_properties && IsEqualIID(riid, IID_IQX_SourceControlProperties))
    return m_properties->QueryInterface(riid, out);
  if (!*out) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

HRESULT CreateWorkspaceClient(IUnknown* workspace, IUnknown** out) {
  // Starts null so that *out is defined even when the creation leaves the pointer unset.
  IQX_SourceControl* client = nullptr;
  HRESULT result = QX_CreateSourceControl(workspace, &client);
  *out = client;
  return result;
}

void SccFixture::SetUp() {
  // The base goes first here and last in TearDown, so the folders and files below are made and
  // used within its lifetime.
  DriveSandbox::SetUp();
  testkit::MakeSccServer((HostPath() / "server").string(), {"alice", "bob:secret"}, "proj");
  std::filesystem::create_directories(HostPath() / "alice");
  std::filesystem::create_directories(HostPath() / "ws");
  std::filesystem::create_directories(HostPath() / "log");
  MakeFile("ws/app.qxw", "Save Format v1.0\r\n@begin Targets\r\n@end;\r\n");
  // Gives TakeJournal an empty file to read even before the provider has written a line.
  MakeFile("server/journal", "");
  Register(kProvider);
  m_host = qxhost::IdeHost::Create();
  // A fatal failure here skips the test body, so tests use m_host without checking it.
  ASSERT_TRUE(m_host);
  m_workspace = Path(u"ws\\app.qxw");
  ASSERT_EQ(u"", m_host->OpenWorkspace(m_workspace));
  m_pool = ShrHeapCreate(0);
  m_connection = SMS_Connection{};
  m_connection.ideContext = m_host->Context();
  m_connection.pool = m_pool;
}

void SccFixture::TearDown() {
  // Disconnects while the pool and the host context held in the record still exist.
  SMS_Disconnect(&m_connection);
  // The host lets go of the client before the fixture gives up its own reference.
  qxhost::BindSccClient(nullptr);
  if (m_client) m_client->Release();
  m_client = nullptr;
  PL_UtilWriteSmsLog(nullptr, 4, 2);
  // Messages still waiting are handled while the host exists to receive them.
  automation::PumpMessages();
  m_host.reset();
  ShrHeapDestroy(m_pool);
  DriveSandbox::TearDown();
}

void SccFixture::Register(const std::u16string& name, const std::map<std::u16string, unsigned>& numbers,
                          const std::string& module) {
  testkit::RegisterSccProvider(name, numbers, module);
}

std::u16string SccFixture::ProviderKey(const std::u16string& name) { return sccprovider::ProviderKeyOf(name); }

LONG SccFixture::Connect(const std::u16string& provider, LONG openProject, LONG deleteAllowed,
                         const std::u16string& user, const std::u16string& project) {
  return SMS_Connect(&m_connection, provider.c_str(), user.c_str(), project.c_str(), Path(u"server").c_str(),
                     Path(u"alice").c_str(), openProject, deleteAllowed);
}

// Gives an empty pointer when the workspace service or the client is missing. A success code other
// than S_OK also counts as no client.
InterfacePtr<IQX_SourceControl> SccFixture::Client() const {
  InterfacePtr<IQX_SourceControl> client;
  auto workspace = qxlib::QueryServiceAs<IQX_Workspace>(m_host->Services(), IID_IQX_IdeWorkspace);
  InterfacePtr<IUnknown> held;
  if (workspace && workspace->GetSccClient(held.Out()) == S_OK && held)
    held->QueryInterface(IID_IQX_SourceControl, reinterpret_cast<void**>(client.Out()));
  return client;
}

LONG SccFixture::StateOf(IQX_SourceControl* client) {
  QX_SccConnection* pair = nullptr;
  // -1 stands for no client, a failed GetConnection or a null pair. A BoundClient whose pair has
  // no provider therefore reads as -1.
  return client && SUCCEEDED(client->GetConnection(&pair)) && pair ? pair->connected : -1;
}

BoundClient* SccFixture::BindClient(bool withOperations) {
  // The BoundClient takes this reference over and releases it in its destructor, so it is not
  // released here.
  auto* properties = new CQX_SourceControlProperties(m_host->Services(), kProvider, u"alice", u"proj",
                                                     Path(u"server").c_str(), Path(u"alice").c_str(), nullptr);
  IStringObject* logFile = nullptr;
  ShrStringCreate(Path(u"log\\scc.log").c_str(), &logFile);
  properties->SetLogFile(logFile);
  logFile->Release();
  m_client = new BoundClient(properties, withOperations);
  qxhost::BindSccClient(static_cast<IQX_SourceControl*>(m_client));
  return m_client;
}

std::vector<std::u16string> SccFixture::PaneLines() {
  automation::PumpMessages();
  return m_host->OutputLines(u"Default", u"Source Control");
}

std::vector<std::u16string> SccFixture::PaneLinesSince(size_t before) {
  std::vector<std::u16string> lines = PaneLines();
  // The count is clamped: with three lines and before = 5 all three go and the result is empty,
  // while before = 1 leaves two.
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(before, lines.size())));
  return lines;
}

void SccFixture::RemakeServer() {
  // The record must not stay connected to a project whose folder is about to go.
  SMS_Disconnect(&m_connection);
  std::filesystem::remove_all(HostPath() / "server" / "proj");
  testkit::MakeSccServer((HostPath() / "server").string(), {"alice", "bob:secret"}, "proj");
}

std::vector<std::u16string> SccFixture::LogLines() const {
  std::error_code error;
  if (!std::filesystem::exists(HostPath() / "log" / "scc.log", error)) return {};
  std::string bytes = HostContents("log/scc.log");
  // Two bytes make one character, so 14 bytes give 7 and an odd last byte is dropped.
  std::u16string text(bytes.size() / 2, u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * 2);
  std::vector<std::u16string> lines;
  size_t start = 0;
  // Text after the last line break is left out: "a\r\nb" yields just "a".
  for (size_t end; (end = text.find(u"\r\n", start)) != std::u16string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

std::vector<std::string> SccFixture::TakeJournal() {
  std::istringstream in(HostContents("server/journal"));
  // Emptied after reading, so the next call returns just the lines written since.
  MakeFile("server/journal", "");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void SccFixture::Inject(const std::string& lines) { MakeFile("server/inject", lines); }

std::u16string SccFixture::AliceFile(const std::string& name, const std::string& bytes, bool add) {
  MakeFile("alice/" + name, bytes);
  std::u16string path = Path(u"alice\\" + text::FromUtf8(name));
  if (add) {
    auto sccAdd = qxlib::SmsProviderFunction<decltype(&SccAdd)>(m_connection.binding, kSccAdd);
    EXPECT_TRUE(sccAdd) << "connect before adding files";
    // The expectation above does not stop the function, so a missing entry must return before the
    // call through it.
    if (!sccAdd) return path;
    std::string ansi = text::ToAnsi(path);
    // The name points into ansi, which has to outlive the call. Both arrays hold one entry to
    // match the count of 1.
    LPCSTR names[] = {ansi.c_str()};
    LONG flags[] = {0};
    EXPECT_EQ(SCC_OK, sccAdd(m_connection.binding->providerContext, nullptr, 1, names, "first", flags, nullptr));
  }
  return path;
}

}  // namespace scctest
