// scc_fixture.cpp - the server, the registration and the users' connections of every test.
#include "scc_fixture.h"

#include <fstream>
#include <sstream>

namespace scctest {

// Gives each test its own server folder, a registered provider and users' connections, and wraps
// the provider's calls so that a test can name one file at a time. SetUp builds the server and the
// registration before a test connects; Connect makes the context that the call helpers pass on
// until Disconnect ends it. The helpers turn a name into the user's local path, while Record and
// VersionBytes read the server's storage directly, so results can be checked without the
// provider's calls. Text output gathers in one list shared by all connections.
std::vector<std::string>& TextOutLines() {
  static std::vector<std::string> lines;
  return lines;
}

// Keeps the kind in front of the text, so kind 2 with "done" is stored as "2: done".
LONG CollectTextOut(LPCSTR text, DWORD kind) {
  TextOutLines().push_back(std::to_string(kind) + ": " + text);
  return SCC_MSG_RTN_OK;
}

void SccTest::SetUp() {
  DriveSandbox::SetUp();
  // The list is a static that outlives a single test, so lines from the previous one must be
  // dropped.
  TextOutLines().clear();
  testkit::MakeSccServer(ServerHost(), {"alice", "bob:b0b"}, "proj");
  testkit::RegisterSccProvider(u"SCC Folder Server");
  std::filesystem::create_directories(HostPath() / "alice");
  std::filesystem::create_directories(HostPath() / "bob");
}

// Connections end before the sandbox they work in is taken down. Disconnect passes over a client
// without a context, so a test may have disconnected already or not connected at all.
void SccTest::TearDown() {
  Disconnect(alice);
  Disconnect(bob);
  DriveSandbox::TearDown();
}

// Writes the same users and project with other settings. It does not register the provider again
// or touch open connections.
void SccTest::RemakeServer(bool multipleCheckout, bool caseSensitive) {
  testkit::MakeSccServer(ServerHost(), {"alice", "bob:b0b"}, "proj", multipleCheckout, caseSensitive);
}

Client SccTest::Connect(const std::string& user, const char* password, LONG* opened, const char* project,
                        LONG flags) {
  Client client;
  client.user = user;
  client.local = "T:\\" + user;
  char name[32], label[32];
  LONG caps = 0, checkoutLength = 0, commentLength = 0;
  EXPECT_EQ(SCC_OK, SccInitialize(&client.context, nullptr, "Orvanta", name, &caps, label, &checkoutLength,
                                  &commentLength));
  // Credentials belong between initialising and opening, as the password is checked when the
  // project opens. A null password skips the call altogether.
  if (password) SccSetCredentials(client.context, user.c_str(), password, project, kServer, 0);
  std::string userText = user, projectText = project, aux = kServer;
  // The open call takes writable buffers, so the strings are grown to fixed sizes. The added
  // characters are zeros, which also end the text.
  userText.resize(66);
  projectText.resize(261);
  aux.resize(261);
  LONG result = SccOpenProject(client.context, nullptr, userText.data(), projectText.data(), client.local.c_str(),
                               aux.data(), nullptr, CollectTextOut, flags);
  // A caller that passes opened judges the result itself; otherwise a refused opening fails the
  // test. The client is returned either way and still has to be disconnected.
  if (opened) *opened = result;
  else EXPECT_EQ(SCC_OK, result) << "opening for " << user;
  return client;
}

void SccTest::Disconnect(Client& client) {
  if (!client.context) return;
  SccCloseProject(client.context);
  SccUninitialize(client.context);
  // Cleared so that a second Disconnect, such as the one in TearDown, does nothing.
  client.context = nullptr;
}

namespace {
// The pointer borrows from path, so callers keep the string in a local variable until the
// provider's call returns.
LPCSTR Names(const std::string& path) { return path.c_str(); }
}  // namespace

LONG SccTest::Add(Client& client, const std::string& name, const char* comment) {
  std::string path = client.PathOf(name);
  LPCSTR names[] = {Names(path)};
  LONG flags[] = {0};
  return SccAdd(client.context, nullptr, 1, names, comment, flags, nullptr);
}

LONG SccTest::Checkout(Client& client, const std::string& name) {
  std::string path = client.PathOf(name);
  LPCSTR names[] = {path.c_str()};
  return SccCheckout(client.context, nullptr, 1, names, "out", 0, nullptr);
}

LONG SccTest::Checkin(Client& client, const std::string& name, const char* comment) {
  std::string path = client.PathOf(name);
  LPCSTR names[] = {path.c_str()};
  return SccCheckin(client.context, nullptr, 1, names, comment, 0, nullptr);
}

LONG SccTest::Uncheckout(Client& client, const std::string& name) {
  std::string path = client.PathOf(name);
  LPCSTR names[] = {path.c_str()};
  return SccUncheckout(client.context, nullptr, 1, names, 0, nullptr);
}

LONG SccTest::Get(Client& client, const std::string& name) {
  std::string path = client.PathOf(name);
  LPCSTR names[] = {path.c_str()};
  return SccGet(client.context, nullptr, 1, names, 0, nullptr);
}

LONG SccTest::Remove(Client& client, const std::string& name) {
  std::string path = client.PathOf(name);
  LPCSTR names[] = {path.c_str()};
  return SccRemove(client.context, nullptr, 1, names, "gone", 0, nullptr);
}

LONG SccTest::Status(Client& client, const std::string& name) {
  std::string path = client.PathOf(name);
  LPCSTR names[] = {path.c_str()};
  // An unlikely starting value: the query's own result is dropped, so a status that was never
  // filled in shows up as 12345 in the comparison.
  LONG status = 12345;
  SccQueryInfo(client.context, 1, names, &status);
  return status;
}

void SccTest::WriteLocal(const Client& client, const std::string& name, const std::string& bytes) {
  std::u16string path = text::FromAnsi(client.PathOf(name));
  // Adding or checking in leaves the local copy read-only, which could stop the stream from
  // opening it. For a file that does not exist yet the call fails, and that is ignored.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  std::string host;
  ASSERT_TRUE(platform::ToHostPath(path, host));
  std::ofstream(host, std::ios::binary) << bytes;
}

std::string SccTest::ReadLocal(const Client& client, const std::string& name) {
  std::string host;
  // Failures come back as marker texts, so a comparison shows whether the path or the file was the
  // trouble.
  if (!platform::ToHostPath(text::FromAnsi(client.PathOf(name)), host)) return "<no path>";
  std::ifstream in(host, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool SccTest::IsReadOnly(const Client& client, const std::string& name) {
  DWORD attributes = GetFileAttributesW(text::FromAnsi(client.PathOf(name)).c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing file would count
  // as read-only.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// Takes the server's key, not a local path, and opens the server anew each time so that it sees
// what is stored now. If reading fails, the test is marked as failed but goes on with an empty
// record.
sccprovider::FileRecord SccTest::Record(const std::string& key) {
  sccprovider::FileRecord record;
  sccprovider::ServerError error;
  EXPECT_TRUE(sccprovider::Server(ServerHost(), "proj").ReadRecord(key, record, error)) << key << " " << error.message;
  return record;
}

std::string SccTest::VersionBytes(const std::string& key, const std::string& version) {
  std::string bytes;
  sccprovider::ServerError error;
  EXPECT_TRUE(sccprovider::Server(ServerHost(), "proj").ReadVersion(key, version, bytes, error)) << error.message;
  return bytes;
}

}  // namespace scctest
