// context.h - one caller's connection: the provider's own settings, the user, the open project and the
// choices of the options windows. Several contexts live side by side; each has its own lock.
#pragma once

#include <scc_api.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "server.h"

namespace sccprovider {

// The provider key's values, read at SccInitialize.
struct ProviderSettings {
  std::string name = "SCC Folder Server";
  std::string auxLabel = "Server folder";
  LONG capabilities = 0;
  LONG checkoutCommentLength = 60;
  LONG commentLength = 250;
  bool olderCallbackFormat = false;  // "CallbackFormat" 2
  bool reverseCallbacks = false;
  DWORD skipCallbacks = 0;  // the last n files of a call get no callback
  bool extended = true;     // "Extended" 0: the Ex calls answer -14
  DWORD lockWait = 10000;   // milliseconds a change waits for the server lock
  LONG initializeResult = 0;  // "InitializeResult": SccInitialize fails with it when not 0 (a test aid)
  bool journalArguments = false;  // "JournalArguments" 1: the file calls journal their arguments (a test aid)
};

// Every capability bit the client tests.
constexpr LONG kDefaultCapabilities =
    SCC_CAP_REMOVE | SCC_CAP_DIFF | SCC_CAP_HISTORY | SCC_CAP_PROPERTIES | SCC_CAP_RUNSCC |
    SCC_CAP_GETCOMMANDOPTIONS | SCC_CAP_QUERYINFO | SCC_CAP_GETPROJPATH | SCC_CAP_ADDFROMSCC |
    SCC_CAP_COMMENTCHECKOUT | SCC_CAP_COMMENTCHECKIN | SCC_CAP_COMMENTADD | SCC_CAP_COMMENTREMOVE | SCC_CAP_TEXTOUT |
    SCC_CAP_POPULATELIST;

// What an options window chose; the next call of that command honours it once.
struct CommandOptions {
  bool chosen = false;
  std::string version;      // get: a version other than the latest
  bool exclusive = false;   // check out: exclusively even where several may check out
  bool keepOut = false;     // check in: keep the file checked out
};

// A file name of a call, resolved against the local project folder.
struct FileName {
  std::u16string full;  // full Windows path
  std::string archive;  // the name below the local project folder, UTF-8
  std::string key;      // the archive name as compared
  std::string shown;    // the caller's multibyte text
};

struct Context {
  std::recursive_mutex lock;
  ProviderSettings settings;
  std::optional<std::string> credentialUser, credentialPassword;

  bool open = false;
  std::string user;
  std::string project;
  std::u16string localRoot;  // full Windows path without a trailing separator
  std::string localRootUtf8;
  std::string localRootHost;  // its host folder
  int localRootFd = -1;       // that folder, open: a status query looks its files up from there

  Context() = default;
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  // Keeps the local project folder; the folder is opened when it exists.
  void SetLocalRoot(const std::u16string& full);
  std::unique_ptr<Server> server;
  ServerConfig config;
  LPTEXTOUTPROC textOut = nullptr;

  std::map<std::string, int> calls;  // per export, for the injected results
  CommandOptions options[SCC_COMMAND_OPTIONS + 1];

  // Reads the provider key named by the installed-provider registry values.
  void ReadSettings();
  // Resolves a caller's name: 0, or -24 outside the local project folder.
  long Resolve(LPCSTR name, FileName& file) const;
  // A message to the caller's text-out callback, when it gave one and announced it.
  void Report(DWORD kind, const std::string& utf8) const;
  // A failed server call: its text goes out as an error; the code is answered.
  long Fail(const ServerError& error) const;
  // Takes the options chosen for a command, once.
  CommandOptions TakeOptions(LONG command);
};

Context* AsContext(LPVOID context);

}  // namespace sccprovider
