// svn_server.cpp - svnserve for the tests that need a Subversion server with passwords.
#include "testkit/svn_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace testkit {

// Runs svnserve as a background daemon for one repository, from writing its access files to ending
// it by process id. The constructor picks a port by letting the kernel assign one, starts the
// daemon on it and polls until it both has a process id and accepts connections. A positive m_pid
// is the mark of success that Running() and the destructor rely on.
int FreeLoopbackPort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(s);
  return ntohs(address.sin_port);
}

bool LoopbackAccepts(int port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(s);
  return ok;
}

SvnServer::SvnServer(const std::filesystem::path& repository, const std::string& user, const std::string& password)
    : SvnServer(repository, {{user, password}}) {}

SvnServer::SvnServer(const std::filesystem::path& repository,
                     const std::vector<std::pair<std::string, std::string>>& users) {
  // Anonymous access is off, so even reading needs one of the listed users; password-db is looked
  // up relative to the conf folder.
  std::ofstream(repository / "conf" / "svnserve.conf")
      << "[general]\nanon-access = none\nauth-access = write\npassword-db = passwd\nrealm = test\n";
  std::ofstream passwd(repository / "conf" / "passwd");
  passwd << "[users]\n";
  for (const auto& [user, password] : users) passwd << user << " = " << password << "\n";
  // Closed here so that the user list is on disk before the daemon starts.
  passwd.close();
  const std::filesystem::path pidFile = repository / "svnserve.pid";
  // The free port may be taken by another test before the server binds it: another port is tried then.
  for (int attempt = 0; attempt < 3 && m_pid <= 0; ++attempt) {
    // A file left from an earlier attempt would pass for the new daemon's process id.
    std::filesystem::remove(pidFile);
    m_port = FreeLoopbackPort();
    const std::string command = "svnserve -d --listen-host 127.0.0.1 --listen-port " + std::to_string(m_port) +
                                " --pid-file '" + pidFile.string() + "' -r '" + repository.string() + "'";
    // With -d svnserve detaches, so the shell returns while the server is still starting; its
    // process id can only be learned from the pid file.
    if (std::system(command.c_str()) != 0) continue;
    int pid = 0;
    // Up to 250 rounds of 20 ms, about 5 seconds. A pid file that is missing or still empty resets
    // pid to 0, and the wait goes on.
    for (int i = 0; i < 250 && (pid <= 0 || !LoopbackAccepts(m_port)); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::ifstream pidText(pidFile);
      if (!(pidText >> pid)) pid = 0;
    }
    if (pid > 0 && LoopbackAccepts(m_port)) {
      m_pid = pid;
    } else if (pid > 0) {
      ::kill(pid, SIGTERM);
    }
  }
  if (m_pid <= 0) ADD_FAILURE() << "svnserve does not serve " << repository << " (is it installed?)";
}

SvnServer::~SvnServer() {
  if (m_pid > 0) ::kill(m_pid, SIGTERM);
}

// The inner path goes without a leading slash, since one is added: "trunk" ends the URL in /trunk,
// and an empty path adds nothing.
std::u16string SvnServer::Url(const std::string& inside) const {
  return text::FromUtf8("svn://127.0.0.1:" + std::to_string(m_port) + (inside.empty() ? "" : "/" + inside));
}

}  // namespace testkit
