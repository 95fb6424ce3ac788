// vexa_target_fixture.cpp - the sample's target under source control and the sessions that drive it.
#include "vexa_target_fixture.h"

#include <automation.h>
#include <ide_services.h>
#include <qxsys190.h>
#include <win/text.h>

#include <cstring>
#include <filesystem>

#include "entrydialogs/exportfile/export_file.h"
#include "framework/holders/interface_ptr.h"
#include "framework/utilities/service_query.h"
#include "framework/utilities/source_control_map.h"
#include "refresh_fixture.h"
#include "scc/source_control.h"
#include "scc/source_control_map.h"
#include "scc/source_control_properties.h"
#include "testkit/scc_server.h"

namespace scctest {
namespace {

// The sample's libraries that have map files.
const std::u16string kMappedLibraries[] = {u"app.qxl", u"shared.qxl"};

// Cuts a value that is too long instead of failing and always ends it with a null: a 32-unit field
// takes at most 31 characters. The capacity must be at least 1, since the terminator is written
// even when nothing is copied.
void CopyText(WCHAR* field, size_t capacity, std::u16string_view value) {
  size_t length = 0;
  for (; length < value.size() && length + 1 < capacity; ++length) field[length] = value[length];
  field[length] = 0;
}

// Called once per listed entry; the context must be the vector whose address Entries hands to
// ShrLibraryListEntries.
int CollectName(const ShrEntryListRecord* record, void* context) {
  static_cast<std::vector<std::u16string>*>(context)->push_back(record->name);
  return 1;
}

}  // namespace

// A failed ASSERT leaves SetUp at once, and TearDown still runs, so members set further down may
// still be null there.
void VexaTargetFixture::SetUp() {
  SccFixture::SetUp();
  testkit::MakeSccServer((HostPath() / "server").string(), {"alice", "bob:secret"}, "sample");
  // bob works without a password, so no log-in window asks for it.
  MakeFile("server/users", "alice\nbob\n");
  // The local project folder that BobChanges connects with.
  std::filesystem::create_directories(HostPath() / "bob");
  qxhost::SetSccClientEntries({nullptr, QX_LaunchProcessSccQueue});
  ASSERT_EQ(0, testkit::RunProgramBesideTests("orvanta", {"sample", (HostPath() / "alice").string()},
                                              HostPath() / "orvanta.out", HostPath() / "orvanta.err"));
  m_logFile = Path(u"log\\vexa.log");

  // alice exports every source of the two mapped libraries beside them and puts them under control with the
  // target file and the two map files.
  InterfacePtr<IUnknown> workspace = qxlib::QueryServiceAs<IUnknown>(m_host->Services(), IID_IQX_IdeWorkspace);
  ASSERT_TRUE(workspace);
  // The fixture holds this client until TearDown disconnects and releases it. It is separate from
  // the client of each session that Open makes.
  m_alice = new CQX_SourceControl(workspace.Get(), kProvider, u"alice", u"sample", Path(u"server").c_str(),
                                  Path(u"alice").c_str(), nullptr);
  m_alice->PropertiesObject()->SetUnattended(1, 0);
  ASSERT_EQ(S_OK, m_alice->Connect());
  // Holds the target file and the exports, but not the map files, which are built through
  // GetTargetMap further down.
  std::vector<std::u16string> files{Target()};
  for (const std::u16string& library : kMappedLibraries)
    for (const std::u16string& entry : Entries(library)) {
      WriteExport(Path(u"alice\\" + ExportFileNameOnDisk(entry)), ExportText(library, entry));
      files.push_back(Path(u"alice\\" + ExportFileNameOnDisk(entry)));
    }
  // Taken only once the list is complete: a push_back can move the strings and leave earlier c_str
  // pointers dangling.
  std::vector<LPCWSTR> pointers;
  for (const std::u16string& file : files) pointers.push_back(file.c_str());
  ASSERT_EQ(S_OK, m_alice->Add(static_cast<LONG>(pointers.size()), pointers.data(), u"the sample", nullptr, nullptr));
  // The map cache finds the client through the workspace, as the painter's maps do.
  qxhost::BindSccClient(static_cast<IQX_SourceControl*>(m_alice));
  for (const std::u16string& library : kMappedLibraries) {
    std::u16string libraryPath = Path(u"alice\\" + library);
    InterfacePtr<IStringObject> mapPath;
    ASSERT_EQ(S_OK, ShrStringCreate(qxlib::MapFilePathOf(libraryPath).c_str(), mapPath.Out()));
    InterfacePtr<IQX_SourceControlMap> map;
    ASSERT_EQ(S_OK, m_alice->GetTargetMap(workspace.Get(), mapPath.Get(), 4, map.Out()));
    ASSERT_TRUE(map);
    // Accepts any success code, where the calls around it insist on S_OK.
    ASSERT_TRUE(SUCCEEDED(map->Open(workspace.Get(), 1)));
    InterfacePtr<IStringObject> libraryText;
    ShrStringCreate(libraryPath.c_str(), libraryText.Out());
    // One pair per entry, from its exported source to the library that holds it. The path must be
    // composed exactly as for the export above, or the map would name files that were never added.
    for (const std::u16string& entry : Entries(library)) {
      InterfacePtr<IStringObject> source;
      ShrStringCreate(Path(u"alice\\" + ExportFileNameOnDisk(entry)).c_str(), source.Out());
      ASSERT_EQ(S_OK, map->AddPaths(source.Get(), libraryText.Get()));
    }
    ASSERT_EQ(S_OK, map->Close(1));
  }
  // Leaves the workspace without a client, so that Open binds the one of its own session.
  qxhost::BindSccClient(nullptr);
  TakeJournal();
}

// The session goes before the owner it was made on, and alice's client before the client entries
// are reset. The base fixture comes last because the steps above still use what it set up.
void VexaTargetFixture::TearDown() {
  CloseSession();
  if (m_owner) m_owner->Release();
  m_owner = nullptr;
  if (m_alice) {
    m_alice->Disconnect();
    m_alice->Release();
    m_alice = nullptr;
  }
  qxhost::SetSccClientEntries({});
  SccFixture::TearDown();
}

// Resets the whole record first, so earlier changes to it are lost. A test that wants generated
// files deleted calls this on m_info with 1 before Open, which then leaves the record as it is.
void VexaTargetFixture::FillRecord(VexaConnectInfo& info, LONG deleteGenerated) const {
  info = VexaConnectInfo{};
  CopyText(info.providerName, 32, kProvider);
  CopyText(info.userId, 32, u"alice");
  CopyText(info.project, kVexaPathCapacity, u"sample");
  CopyText(info.localProjectPath, kVexaPathCapacity, Path(u"alice"));
  CopyText(info.auxProjectPath, kVexaPathCapacity, Path(u"server"));
  CopyText(info.logFile, kVexaPathCapacity, m_logFile);
  // TakeLog counts lines over the whole file, so earlier sessions' lines must stay. If a new
  // session began the file afresh with 4 lines after 10 were seen, TakeLog would return none of
  // them.
  info.logAppend = 1;
  info.deleteGeneratedFiles = deleteGenerated;
}

// Replaces a session that is still open but keeps the owner, so the virtual machine's library list
// and application carry over from one session to the next within a test.
void VexaTargetFixture::Open(Kind kind, LONG offline, const char16_t* logLevel) {
  CloseSession();
  if (!m_owner) m_owner = VexaOwner::Create();
  ASSERT_NE(nullptr, m_owner);
  // An empty provider name marks a record that no test has filled yet.
  if (!m_info.providerName[0]) FillRecord(m_info);
  SysWriteProfileString(m_host->Context(), u"library", u"sccloglevel", logLevel);
  HRESULT created = kind == Kind::kFileMap
                        ? QX_CreateVexaSourceControlExUsingExtendedInfo(m_owner, &m_info, &m_session, nullptr, offline)
                        : QX_CreateVexaSourceControlUsingExtendedInfo(m_owner, &m_info, &m_session, nullptr, offline);
  ASSERT_EQ(S_OK, created);
  ASSERT_NE(nullptr, m_session);
  IQX_SourceControl* client = nullptr;
  ASSERT_EQ(S_OK, m_session->GetSourceControl(&client));
  qxhost::BindSccClient(client);
  // Gives back the reference that GetSourceControl handed out.
  client->Release();
  // Drops the lines logged while the session was made; those of Connect come later and are left to
  // the test.
  TakeLog();
}

// Does nothing without a session, so Open and TearDown can call it freely. Close runs while the
// client is still bound; the workspace is unbound before Release, so it does not keep a client
// whose session is gone.
void VexaTargetFixture::CloseSession() {
  if (!m_session) return;
  m_session->Close();
  qxhost::BindSccClient(nullptr);
  m_session->Release();
  m_session = nullptr;
}

// Needs an open session. The list is cleared even when the call fails, and an enumerator is
// drained and released whatever the result.
HRESULT VexaTargetFixture::SetTarget(const std::u16string& target, LONG flags, std::vector<std::u16string>* libraries) {
  InterfacePtr<IStringObject> path;
  ShrStringCreate(target.c_str(), path.Out());
  IEnumObjects* enumerator = nullptr;
  HRESULT result = m_session->SetTarget(path.Get(), flags, &enumerator);
  if (libraries) libraries->clear();
  if (enumerator) {
    IUnknown* item = nullptr;
    while (enumerator->Next(1, &item, nullptr) == S_OK && item) {
      InterfacePtr<IStringObject> text;
      LPCWSTR buffer = nullptr;
      // Items that are not string objects are skipped. The check for a wanted list sits inside the
      // loop so that each item is released either way.
      if (SUCCEEDED(item->QueryInterface(IID_IStringObject, reinterpret_cast<void**>(text.Out()))) && text &&
          SUCCEEDED(text->GetBuffer(&buffer)) && buffer && libraries)
        libraries->push_back(buffer);
      item->Release();
      // Keeps the loop condition from seeing the released pointer if Next leaves it untouched.
      item = nullptr;
    }
    enumerator->Release();
  }
  return result;
}

// Reads the whole log each time and returns what lies past m_logSeen: with 12 lines seen and 15 in
// the file, the last 3.
std::vector<std::u16string> VexaTargetFixture::TakeLog() {
  std::vector<std::u16string> lines;
  std::error_code error;
  std::filesystem::path host = HostPath() / "log" / "vexa.log";
  if (std::filesystem::exists(host, error)) {
    std::string bytes = HostContents("log/vexa.log");
    // The log holds two-byte characters; an odd last byte is dropped, so 7 bytes give 3
    // characters.
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    size_t start = 0;
    // Only lines ended by a line break count, so an unfinished last line is returned by a later
    // call, once it is complete.
    for (size_t end; (end = text.find(u"\r\n", start)) != std::u16string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
  }
  // The minimum keeps the start within the range when the file has fewer lines than before or is
  // gone.
  std::vector<std::u16string> fresh(lines.begin() + static_cast<std::ptrdiff_t>(std::min(m_logSeen, lines.size())),
                                    lines.end());
  m_logSeen = lines.size();
  return fresh;
}

// The suffix is a pattern: the default matches orvdemo.sra but not orvdemo.apl. A library that
// cannot be opened gives an empty list.
std::vector<std::u16string> VexaTargetFixture::Entries(const std::u16string& library, const std::u16string& suffix) const {
  std::vector<std::u16string> names;
  HLIBRARY handle = ShrLibraryOpen(m_pool, Path(u"alice\\" + library).c_str(), 0, 0);
  if (!handle) return names;
  ShrLibraryListEntries(handle, suffix.c_str(), CollectName, &names);
  ShrLibraryClose(handle);
  return names;
}

std::u16string VexaTargetFixture::ExportText(const std::u16string& library, const std::u16string& entry) const {
  HLIBRARY handle = ShrLibraryOpen(m_pool, Path(u"alice\\" + library).c_str(), 0, 0);
  if (!handle) return {};
  LPWSTR text = nullptr;
  int length = 0;
  std::u16string composed;
  // The length comes back in bytes, so 24 bytes make 12 characters.
  if (PL_UtilReadEntrySource(m_pool, handle, entry.c_str(), &text, &length, nullptr) == 2 && text)
    composed.assign(text, static_cast<size_t>(length) / sizeof(char16_t));
  // Freed whenever a buffer came back, even if the result was not the one accepted above.
  if (text) ShrHeapFree(m_pool, text);
  ShrLibraryClose(handle);
  return composed;
}

std::u16string VexaTargetFixture::ExportTextWith(const std::u16string& library, const std::u16string& entry,
                                                 std::u16string_view before, std::u16string_view line) const {
  std::u16string text = ExportText(library, entry);
  size_t at = text.find(before);
  if (at == std::u16string::npos) return {};
  // The text goes in as it stands, so the caller's line must bring its own line break.
  return text.insert(at, line);
}

std::u16string VexaTargetFixture::StoredVersion(const std::u16string& library, const std::u16string& entry) const {
  WCHAR buffer[260] = {};
  if (ShrEntryGetSccVersion(m_pool, Path(u"alice\\" + library).c_str(), entry.c_str(), buffer) != 0) return {};
  return buffer;
}

void VexaTargetFixture::WriteExport(const std::u16string& path, const std::u16string& text) const {
  // Opening a read-only file for writing with CREATE_ALWAYS fails, so the attribute is cleared
  // first. The result is ignored because the file may not exist yet.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file) << text::ToUtf8(path);
  // EXPECT rather than ASSERT, so that a failed write still reaches CloseHandle.
  EXPECT_TRUE(ShrFileWriteText(nullptr, file, text.data(), static_cast<int>(text.size()), nullptr, 0,
                               SHR_ENCODING_UNICODE_LE));
  CloseHandle(file);
}

// Connects bob on first use and keeps the connection for later calls. The text is written after
// the get, which would otherwise overwrite it. Alice's copy on disk stays as it was, so her
// session finds a newer version on the server.
bool VexaTargetFixture::BobChanges(const std::u16string& fileName, const std::u16string& text) {
  if (!m_connection.binding &&
      SMS_Connect(&m_connection, kProvider, u"bob", u"sample", Path(u"server").c_str(), Path(u"bob").c_str(), 1, 1) != 0)
    return false;
  std::u16string file = Path(u"bob\\" + fileName);
  if (ProviderFileCall(m_connection.binding, kSccGet, file) != 0 ||
      ProviderFileCall(m_connection.binding, kSccCheckout, file) != 0)
    return false;
  WriteExport(file, text);
  return ProviderFileCall(m_connection.binding, kSccCheckin, file) == 0;
}

// The file must already be in alice's folder. Any result but S_OK counts as refusal, as does a
// client that was never made.
bool VexaTargetFixture::AliceAdds(const std::u16string& fileName) {
  std::u16string file = Path(u"alice\\" + fileName);
  LPCWSTR paths[] = {file.c_str()};
  return m_alice && m_alice->Add(1, paths, u"alice's", nullptr, nullptr) == S_OK;
}

bool VexaTargetFixture::AliceChecksOut(const std::u16string& fileName) {
  std::u16string file = Path(u"alice\\" + fileName);
  LPCWSTR paths[] = {file.c_str()};
  return m_alice && m_alice->Checkout(1, paths, u"alice's", nullptr) == S_OK;
}

// For comparing with logged paths and library lists: App.QXT and app.qxt give the same text.
std::u16string VexaTargetFixture::Alice(const std::u16string& name) const { return text::ToLower(Path(u"alice\\" + name)); }

}  // namespace scctest
