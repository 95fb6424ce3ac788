// scc_fixture.h - a server on the test drive with the users alice and bob, each with a context and a local
// folder of their own.
#pragma once

#include <scc_api.h>

#include <string>
#include <vector>

#include "server.h"
#include "testkit/scc_server.h"
#include "testkit/testkit.h"

namespace scctest {

// Texts the provider sent to the text-out callback, as "kind: text".
std::vector<std::string>& TextOutLines();
LONG CollectTextOut(LPCSTR text, DWORD kind);

// One user's connection.
struct Client {
  LPVOID context = nullptr;
  std::string user;
  std::string local;  // the local project folder, "T:\\alice"

  std::string PathOf(const std::string& name) const { return local + "\\" + name; }
};

class SccTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the server again with these settings (before any connection).
  void RemakeServer(bool multipleCheckout, bool caseSensitive);
  // A context initialised and opened for the user; the open result goes to *opened when asked.
  Client Connect(const std::string& user, const char* password = nullptr, LONG* opened = nullptr,
                 const char* project = "proj", LONG flags = 0);
  void Disconnect(Client& client);

  // One-file calls.
  LONG Add(Client& client, const std::string& name, const char* comment = "first");
  LONG Checkout(Client& client, const std::string& name);
  LONG Checkin(Client& client, const std::string& name, const char* comment = "change");
  LONG Uncheckout(Client& client, const std::string& name);
  LONG Get(Client& client, const std::string& name);
  LONG Remove(Client& client, const std::string& name);
  LONG Status(Client& client, const std::string& name);

  // The local copy (host side): its bytes, writing it, and whether it is read-only.
  void WriteLocal(const Client& client, const std::string& name, const std::string& bytes);
  std::string ReadLocal(const Client& client, const std::string& name);
  bool IsReadOnly(const Client& client, const std::string& name);

  // The server's view of an archive file.
  sccprovider::FileRecord Record(const std::string& key);
  std::string VersionBytes(const std::string& key, const std::string& version);

  std::string ServerHost() const { return (HostPath() / "server").string(); }
  static constexpr const char* kServer = "T:\\server";

  // Disconnected when the test ends.
  Client alice, bob;
};

}  // namespace scctest
