// The SCC provider's server folder as another process or person may have left it: the input is a file
// record, the users and settings files and the injected results, and its first line names a record folder.
// A record that reads writes back to a file that reads as the same record, and its next version is new to
// it; nothing read throws, and the folder names list as keys whose folders hold their records.
#include <sys/stat.h>

#include <exception>
#include <string>
#include <vector>

#include "context.h"
#include "fuzz_support.h"
#include "server.h"
#include "test_aids.h"

namespace {

[[noreturn]] void Fail(const char* what) { fuzz::Fail("sccserver", what); }

constexpr char kProject[] = "project";
constexpr char kKey[] = "fuzz\\input.srw";
constexpr char kCopyKey[] = "fuzz\\copy.srw";

std::string Root() { return fuzz::Prepare().drive + "/server"; }

bool SameRecord(const sccprovider::FileRecord& a, const sccprovider::FileRecord& b) {
  auto sameHistory = [](const sccprovider::HistoryLine& x, const sccprovider::HistoryLine& y) {
    return x.version == y.version && x.user == y.user && x.time == y.time && x.action == y.action &&
           x.comment == y.comment;
  };
  auto sameOut = [](const sccprovider::CheckoutLine& x, const sccprovider::CheckoutLine& y) {
    return x.user == y.user && x.localFolder == y.localFolder && x.exclusive == y.exclusive &&
           x.baseVersion == y.baseVersion;
  };
  auto sameLocal = [](const sccprovider::LocalCopyLine& x, const sccprovider::LocalCopyLine& y) {
    return x.user == y.user && x.localFolder == y.localFolder && x.version == y.version && x.size == y.size &&
           x.modified == y.modified;
  };
  return a.name == b.name && a.removed == b.removed && a.locked == b.locked && a.pinned == b.pinned &&
         std::equal(a.history.begin(), a.history.end(), b.history.begin(), b.history.end(), sameHistory) &&
         std::equal(a.checkouts.begin(), a.checkouts.end(), b.checkouts.begin(), b.checkouts.end(), sameOut) &&
         std::equal(a.locals.begin(), a.locals.end(), b.locals.begin(), b.locals.end(), sameLocal);
}

void ReadRecord(const sccprovider::Server& server, const std::string& bytes) {
  const std::string folder = server.RecordFolder(kKey);
  ::mkdir(folder.c_str(), 0755);
  if (!fuzz::WriteHostFile(folder + "/record", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
    Fail("cannot write the record");
  sccprovider::FileRecord record;
  sccprovider::ServerError error;
  if (!server.ReadRecord(kKey, record, error)) {
    if (error.code != -8) Fail("a record that does not read is not reported damaged");
    return;
  }
  if (record.history.empty()) Fail("a record without versions reads");
  // A check-in and a new version after the latest.
  const std::string next = sccprovider::NextVersion(record.Latest());
  if (next.empty() || record.HasVersion(next)) Fail("the next version is one the record has");
  if (!server.WriteRecord(kCopyKey, record, error)) Fail("a record that reads cannot be written");
  sccprovider::FileRecord again;
  if (!server.ReadRecord(kCopyKey, again, error)) Fail("a written record does not read");
  if (!SameRecord(record, again)) Fail("a written record reads as another");
}

void ReadSettings(const sccprovider::Server& server, const std::string& bytes) {
  for (const char* name : {"/users", "/config"})
    if (!fuzz::WriteHostFile(Root() + name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
      Fail("cannot write a settings file");
  std::vector<sccprovider::UserEntry> users;
  sccprovider::ServerConfig config;
  sccprovider::ServerError error;
  if (server.ReadUsers(users, error)) {
    for (const auto& user : users)
      if (user.name.empty() || user.name.find_first_of(" \t\n") != std::string::npos) Fail("a user name reads blank");
  } else if (error.code != -8) {
    Fail("users that do not read are not reported damaged");
  }
  if (!server.ReadConfig(config, error) && error.code != -8) Fail("settings that do not read are not reported damaged");
}

void ReadInjections(const std::string& bytes) {
  // A delay is what the file asks for: the run would only wait.
  if (bytes.find("delay") != std::string::npos) return;
  if (!fuzz::WriteHostFile(Root() + "/inject", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
    Fail("cannot write the injections");
  sccprovider::Context context;
  context.settings.lockWait = 100;
  // Each name a line may give, called twice: the first and second calls of each.
  for (const char* function : {"SccGet", "SccCheckin", "SccCheckout"})
    for (int call = 0; call < 2; ++call) sccprovider::ApplyInjection(context, function, Root());
  ::unlink((Root() + "/inject").c_str());
}

// The first line as one folder name of the project, beside the record's.
void ListKeys(const sccprovider::Server& server, const std::string& bytes) {
  std::string name = bytes.substr(0, bytes.find('\n'));
  for (char& c : name)
    if (c == '/' || c == '\0') c = '_';
  if (name.empty() || name.size() > 200 || name == "." || name == "..") return;
  const std::string folder = server.ProjectFolder() + "/" + name;
  if (::mkdir(folder.c_str(), 0755) != 0) return;
  for (const std::string& key : server.Keys()) {
    struct stat info {};
    if (::stat(server.RecordFolder(key).c_str(), &info) != 0) Fail("a listed key names no folder");
  }
  ::rmdir(folder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Prepare();
  ::mkdir(Root().c_str(), 0755);
  sccprovider::Server server(Root(), kProject);
  sccprovider::ServerError error;
  if (!server.CreateProject(error)) Fail("cannot create the project");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  sccprovider::Server server(Root(), kProject);
  try {
    ReadRecord(server, bytes);
    ReadSettings(server, bytes);
    ReadInjections(bytes);
    ListKeys(server, bytes);
  } catch (const std::exception& thrown) {
    Fail(thrown.what());
  }
  return 0;
}
