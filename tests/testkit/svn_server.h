// svn_server.h - a Subversion server of the test's own: svnserve on a free loopback port serving one
// repository to its users, stopped when the object goes. A machine without svnserve fails the test.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

// A port nobody listens on right now.
int FreeLoopbackPort();
// Whether something accepts connections on the loopback port.
bool LoopbackAccepts(int port);

class SvnServer {
 public:
  // Serves the repository (a host folder made by svnadmin) to the user with the password, nobody else.
  SvnServer(const std::filesystem::path& repository, const std::string& user, const std::string& password);
  // The same for several users, each with a password.
  SvnServer(const std::filesystem::path& repository, const std::vector<std::pair<std::string, std::string>>& users);
  ~SvnServer();
  SvnServer(const SvnServer&) = delete;
  SvnServer& operator=(const SvnServer&) = delete;

  // Whether the server runs and takes connections; the reason is a failure of the test already.
  bool Running() const { return m_pid > 0; }
  int Port() const { return m_port; }
  // "svn://127.0.0.1:<port>" and the path inside the repository.
  std::u16string Url(const std::string& inside = "") const;

 private:
  int m_port = 0;
  int m_pid = 0;
};

}  // namespace testkit
