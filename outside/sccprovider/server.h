// server.h - the folder that plays the server: users, settings, one record per archive file with its
// versions, history and check-outs, and the lock that serialises changes across processes.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sccprovider {

struct UserEntry {
  std::string name;
  std::optional<std::string> password;
};

struct ServerConfig {
  bool multipleCheckout = false;
  bool caseSensitive = false;
};

struct HistoryLine {
  std::string version;  // "1.1", "1.2", ...
  std::string user;
  std::string time;     // UTC, "YYYY-MM-DD hh:mm:ss"
  std::string action;   // "add", "checkin", "remove"
  std::string comment;
};

struct CheckoutLine {
  std::string user;
  std::string localFolder;  // the user's local project folder, UTF-8 Windows path
  bool exclusive = false;
  std::string baseVersion;
};

// What a user's local copy was when the provider last wrote or took it.
struct LocalCopyLine {
  std::string user;
  std::string localFolder;
  std::string version;
  int64_t size = -1;
  int64_t modified = -1;  // nanoseconds
};

struct FileRecord {
  std::string name;  // the archive name as first given, UTF-8, '\' separated
  bool removed = false;
  bool locked = false;
  bool pinned = false;
  std::vector<HistoryLine> history;
  std::vector<CheckoutLine> checkouts;
  std::vector<LocalCopyLine> locals;

  // The latest version, or empty when none.
  std::string Latest() const;
  bool HasVersion(const std::string& version) const;
};

// The version after this one: "1.9" -> "1.10"; empty -> "1.1".
std::string NextVersion(const std::string& version);

// Why a server call failed: the result code to answer and, for a damaged or unreadable file, its path.
struct ServerError {
  long code = 0;
  std::string file;
  std::string message;
};

// An open descriptor, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor& operator=(Descriptor&&) = delete;
  int Get() const { return m_fd; }

 private:
  int m_fd;
};

class Server {
 public:
  // root: host folder of the server; project: the project's folder name in it.
  Server(std::string root, std::string project);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // A project is one folder of the server folder.
  static bool ValidProjectName(const std::string& project);

  const std::string& Root() const { return m_root; }
  std::string ProjectFolder() const;
  bool ProjectExists() const;
  bool CreateProject(ServerError& error) const;

  bool ReadUsers(std::vector<UserEntry>& users, ServerError& error) const;
  bool ReadConfig(ServerConfig& config, ServerError& error) const;

  // The folder of an archive file's record by its key (the name as compared).
  std::string RecordFolder(const std::string& key) const;
  // Reads a record; false with error.code 0 when the file is not controlled, -8 when damaged.
  bool ReadRecord(const std::string& key, FileRecord& record, ServerError& error) const;
  // Writes the record as a new file renamed into place.
  bool WriteRecord(const std::string& key, const FileRecord& record, ServerError& error) const;
  // Version copies: written as new files renamed into place, before the record that names them.
  bool WriteVersion(const std::string& key, const std::string& version, const std::string& bytes,
                    ServerError& error) const;
  bool ReadVersion(const std::string& key, const std::string& version, std::string& bytes,
                   ServerError& error) const;
  // Every record key of the project.
  std::vector<std::string> Keys() const;

 private:
  int ProjectDescriptor() const;
  Descriptor OpenRecordFolder(const std::string& key, bool create) const;
  bool WriteInRecordFolder(const std::string& key, const std::string& name, const std::string& bytes,
                           ServerError& error) const;

  std::string m_root;
  std::string m_project;
  // The project folder, opened once: a record is then found below it, not from the root of the host.
  mutable int m_projectFd = -1;
};

// The change lock: held across processes on "server.lock" in the server folder, and within the process.
class ServerLock {
 public:
  ServerLock(const std::string& root, int waitMilliseconds);
  ~ServerLock();
  ServerLock(const ServerLock&) = delete;
  ServerLock& operator=(const ServerLock&) = delete;
  bool Held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
  bool m_inProcess = false;
};

// Whole-file helpers on host paths.
bool ReadWholeFile(const std::string& path, std::string& bytes);
// The same for a path relative to an open folder (-1: the current directory); a link as the last part of the
// path is refused (ELOOP) unless followed.
bool ReadWholeFileAt(int folder, const std::string& path, std::string& bytes, bool followLink = true);
// Writes to a new file beside the target and renames it into place. The new file is created exclusively and
// never through a link, so that names planted in a shared folder redirect nothing.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);
// The same for a name in an open folder.
bool WriteFileAtomicallyAt(int folder, const std::string& name, const std::string& bytes);
// A name safe as one host file name, the same for the same key: '%', '/', '\\', control characters and a
// leading '.' become %XX.
std::string EncodeKey(const std::string& key);

}  // namespace sccprovider
